// The selection analyser over the active assembly's document wrapper.
#include "addin/cad/selection_analyser.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"

#include <algorithm>

namespace torvik_10102006 {

namespace {

// Null when there is no current CAD context or when it hands out no assembly wrapper; callers test
// the result before using it.
CAssemblyDocData* DocData()
{
  CCadContext* context = CurrentCadContext();
  return context != nullptr ? context->GetAssemblyDocData() : nullptr;
}

}  // namespace

CSelectionAnalyser::CSelectionAnalyser(CAnalyser* analyser, const wchar_t* part1, const wchar_t* part2)
    : m_pAnalyser(analyser)
{
  SetPartNames(part1, part2);
}

CSelectionAnalyser::~CSelectionAnalyser() = default;

// The names are copied, so the caller's buffers need not outlive the call. Null is stored as an
// empty text, which Part turns back into null for the document wrapper and the analyser.
void CSelectionAnalyser::SetPartNames(const wchar_t* part1, const wchar_t* part2)
{
  m_part[0] = part1 != nullptr ? part1 : L"";
  m_part[1] = part2 != nullptr ? part2 : L"";
}

// The pointer refers to the member string and holds only until the next SetPartNames.
const wchar_t* CSelectionAnalyser::Part(int i) const
{
  return m_part[i].empty() ? nullptr : m_part[i].c_str();
}

// Without an analyser, out is left as the caller set it.
void CSelectionAnalyser::GetResult(double* out, int index) const
{
  if (m_pAnalyser != nullptr) m_pAnalyser->GetResult(out, index);
}

// Shared last step of the Analyse methods, which have checked m_pAnalyser and added the entities
// beforehand. Names of all results go into one flat list: two results made from 2 and 1 entities
// give count 2 but three names, and an entity used by two results is listed twice.
void CSelectionAnalyser::Run(std::vector<std::wstring>& names, int& count)
{
  names.clear();
  m_pAnalyser->Analyse(m_nAnalyseFlag);
  count = m_pAnalyser->GetResultCount();
  for (int i = 0; i < count; ++i) {
    if (const std::vector<void*>* sources = m_pAnalyser->GetResultEntities(i)) {
      // The cast relies on the analyser's sources being the CTvkEntity pointers given to
      // AddEntity, so those records must still be alive here.
      for (void* source : *sources) names.push_back(static_cast<CTvkEntity*>(source)->GetName());
    }
  }
}

// The return value is 1 even when there is nothing to work with, so callers judge by count. The
// analyser receives raw pointers into entities; the list has to live as long as the results'
// entities are read.
int CSelectionAnalyser::AnalyseSelection(std::vector<std::unique_ptr<CTvkEntity>>& entities,
                                          std::vector<std::wstring>& names, int& count)
{
  count = 0;
  CAssemblyDocData* data = DocData();
  if (m_pAnalyser == nullptr || data == nullptr) return 1;
  entities.clear();
  data->GetSelectedEntities(entities, Part(0), Part(1));
  m_pAnalyser->SetPartNames(Part(0), Part(1));
  for (const auto& entity : entities) m_pAnalyser->AddEntity(entity.get());
  Run(names, count);
  return 1;
}

int CSelectionAnalyser::AnalyseEntities(std::vector<std::wstring>& names, const std::vector<CTvkEntity*>& entities,
                                         int& count)
{
  count = 0;
  names.clear();
  if (m_pAnalyser == nullptr) return 1;
  for (CTvkEntity* entity : entities) m_pAnalyser->AddEntity(entity);
  m_pAnalyser->SetPartNames(Part(0), Part(1));
  Run(names, count);
  return 1;
}

int CSelectionAnalyser::AnalyseNamedEntities(std::vector<std::unique_ptr<CTvkEntity>>& entities,
                                              std::vector<std::wstring>& names,
                                              const std::vector<std::wstring>& stored, int& count)
{
  count = 0;
  names.clear();
  entities.clear();
  CAssemblyDocData* data = DocData();
  if (m_pAnalyser == nullptr || data == nullptr) return 1;
  // The names the user's picks registered stay: only the stored names are added.
  m_pAnalyser->SetPartNames(Part(0), Part(1));
  for (const std::wstring& name : stored) {
    std::wstring display;
    std::unique_ptr<CTvkEntity> record;
    // GetMarkerName comes first because it registers the entity that GetNamedEntity then looks up.
    // A registered name whose geometry can't be read still answers 1 with a null record, hence the
    // last test.
    if (data->GetMarkerName(name, display) && data->GetNamedEntity(display, record) && record != nullptr) {
      m_pAnalyser->AddEntity(record.get());
      // Moving the unique_ptr leaves the record at the same address, so the pointer just given to
      // the analyser stays good.
      entities.push_back(std::move(record));
    }
  }
  Run(names, count);
  return 1;
}

int CSelectionAnalyser::AnalyseNames(const std::vector<std::wstring>& stored, std::vector<std::uint16_t>& flags,
                                      int& count)
{
  count = 0;
  CAssemblyDocData* data = DocData();
  if (m_pAnalyser == nullptr || data == nullptr) return 1;
  // The selection manager starts again filtered on the two parts, so a stored entity that now
  // lies on another component is not found and keeps its flag.
  data->AddNamedEntity(Part(0), Part(1), true);
  m_pAnalyser->SetPartNames(Part(0), Part(1));
  for (std::size_t i = 0; i < stored.size(); ++i) {
    std::wstring display;
    std::unique_ptr<CTvkEntity> record;
    if (data->GetMarkerName(stored[i], display) && data->GetNamedEntity(display, record) && record != nullptr) {
      // Only resolved names are cleared: flags {1, 1, 1} with the second name not found become {0,
      // 1, 0}. The size test allows a flags list shorter than stored.
      if (i < flags.size()) flags[i] = 0;
      m_pAnalyser->AddEntity(record.get());
      m_records.push_back(std::move(record));
      // Pushed together with the record, so that ResultNames can pair the two lists by index.
      m_recordNames.push_back(stored[i]);
    }
  }
  std::vector<std::wstring> names;
  Run(names, count);
  return 1;
}

std::vector<std::vector<std::wstring>> CSelectionAnalyser::ResultNames() const
{
  std::vector<std::vector<std::wstring>> results;
  const int count = m_pAnalyser != nullptr ? m_pAnalyser->GetResultCount() : 0;
  for (int r = 0; r < count; ++r) {
    // Added before the null test so that entry r stays the names of result r, empty if it has no
    // sources.
    std::vector<std::wstring>& names = results.emplace_back();
    const std::vector<void*>* sources = m_pAnalyser->GetResultEntities(r);
    if (sources == nullptr) continue;
    // Walking the records rather than the sources gives the names in stored order, whatever order
    // the analyser used.
    for (std::size_t i = 0; i < m_records.size(); ++i) {
      if (std::find(sources->begin(), sources->end(), m_records[i].get()) != sources->end())
        names.push_back(m_recordNames[i]);
    }
  }
  return results;
}

}  // namespace torvik_10102006
