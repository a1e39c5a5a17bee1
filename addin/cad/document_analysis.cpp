// The recomputations the model asks of the assembly: links by mates and by objects, load
// points, jack anchors, belt ends and frames, through the analysers over the document's
// entities.
#include "addin/cad/document_assembly.h"
#include "addin/cad/cad_utility.h"
#include "addin/cad/entity_analyser.h"
#include "addin/cad/mate.h"
#include "addin/cad/mate_analyser.h"
#include "addin/cad/selection_analyser.h"

#include <algorithm>
#include <utility>
#include <memory>

namespace torvik_10102006 {

// Remembers the component pair, which FilterMates and AnalyseMates use to read the mates again, so
// this call has to come before either of them. Names are appended to what the caller's list
// already holds. The answer tells whether there is a document, not whether a mate was found.
bool CDocumentAssembly::CollectMates(const std::wstring& component1, const std::wstring& component2,
                                     std::vector<std::wstring>& mates)
{
  m_mateComponents[0] = component1;
  m_mateComponents[1] = component2;
  std::vector<std::unique_ptr<CTvkMate>> records;
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the namespace's function.
  torvik_10102006::CollectMates(m_data, records, component1, component2);
  for (const auto& record : records) mates.push_back(record->GetName());
  return m_document != nullptr;
}

// The names serve as input and output: they are matched to freshly collected records, and the list
// is then rewritten with those the analyser keeps. A name without a record for the remembered pair
// drops out.
void CDocumentAssembly::FilterMates(int linkKind, std::vector<std::wstring>& mates)
{
  std::vector<std::unique_ptr<CTvkMate>> records;
  torvik_10102006::CollectMates(m_data, records, m_mateComponents[0], m_mateComponents[1]);
  // These are borrowed pointers; the records must stay alive until the kept names have been copied
  // out.
  std::vector<CTvkMate*> input;
  for (const std::wstring& name : mates) {
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const std::unique_ptr<CTvkMate>& m) { return m->GetName() == name; });
    if (found != records.end()) input.push_back(found->get());
  }
  std::vector<CTvkMate*> kept;
  CMateAnalyser(linkKind).FilterMates(input, kept, false);
  mates.clear();
  for (const CTvkMate* mate : kept) mates.push_back(mate->GetName());
}

// Answers from the latest analysis: each analysing method here replaces m_resultNames, so ask
// before starting another.
std::vector<std::wstring> CDocumentAssembly::ResultNames(int records) const
{
  return NamesOfRecords(m_resultNames, records);
}

// Results are appended, while m_resultNames starts afresh. With 2 records already in the list and
// 3 found, the list grows to 5, but the answer is 3 and the name lists are numbered 0 to 2.
int CDocumentAssembly::AnalyseMates(int linkKind, const std::vector<std::wstring>& mates,
                                    std::vector<LinkRecord>& results)
{
  std::vector<std::unique_ptr<CTvkMate>> records;
  torvik_10102006::CollectMates(m_data, records, m_mateComponents[0], m_mateComponents[1]);
  CMateAnalyser analyser(linkKind);
  for (const std::wstring& name : mates) {
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const std::unique_ptr<CTvkMate>& m) { return m->GetName() == name; });
    if (found != records.end()) analyser.AddEntity(found->get());
  }
  analyser.Analyse(0);
  for (int i = 0; i < analyser.GetResultCount(); ++i) {
    LinkRecord record{};
    analyser.GetResult(record.data(), i);
    results.push_back(record);
  }
  m_resultNames.clear();
  for (int i = 0; i < analyser.GetResultCount(); ++i) {
    // An entry is added even for a result without sources, so that entry i keeps belonging to
    // result i.
    std::vector<std::wstring>& names = m_resultNames.emplace_back();
    if (const std::vector<void*>* sources = analyser.GetResultEntities(i)) {
      // The cast holds because the analyser was fed only CTvkMate pointers, and their records are
      // still alive here.
      for (void* source : *sources) names.push_back(static_cast<const CTvkMate*>(source)->GetName());
    }
  }
  return analyser.GetResultCount();
}

}  // namespace torvik_10102006

namespace torvik_10102006 {

namespace {

// The pointer belongs to the string passed in and is valid only while that string lives unchanged.
// An empty name becomes null.
const wchar_t* NameOrNull(const std::wstring& name)
{
  return name.empty() ? nullptr : name.c_str();
}

}  // namespace

void CDocumentAssembly::PrepareEntitySelection(const std::wstring& component1, const std::wstring& component2)
{
  m_data.AddNamedEntity(NameOrNull(component1), NameOrNull(component2), true);
}

// The settings are one shared object, not a member of this document: the values stay in force
// after the call, for other documents too, until they are set again.
void CDocumentAssembly::SetAnalysisHints(const AnalysisHints& hints)
{
  CLinkAnalysisSettings& settings = LinkAnalysisSettings();
  settings.centreAtContact = hints.centreAtContact;
  settings.forcedContact = hints.forcedContact;
  settings.helixAngle = hints.helixAngle;
  settings.radius1 = hints.radius1;
  settings.radius2 = hints.radius2;
  settings.teeth1 = hints.teeth1;
  settings.teeth2 = hints.teeth2;
  settings.beltType = hints.beltType;
}

int CDocumentAssembly::AnalyseEntities(int linkKind, const std::wstring& component1, const std::wstring& component2,
                                       const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                                       std::vector<LinkRecord>& results)
{
  // Declared before the selection, which holds its address, so it is destroyed after it; the
  // selection fills it and the results are read from it directly.
  CEntityAnalyser analyser(linkKind);
  CSelectionAnalyser selection(&analyser, NameOrNull(component1), NameOrNull(component2));
  int count = 0;
  selection.AnalyseNames(names, flags, count);
  m_resultNames = selection.ResultNames();
  for (int i = 0; i < count; ++i) {
    LinkRecord record{};
    analyser.GetResult(record.data(), i);
    results.push_back(record);
  }
  return count;
}

int CDocumentAssembly::MarkSelectedEntities(const std::wstring& component1, const std::wstring& component2,
                                            std::vector<std::wstring>& names)
{
  // Cleared first, so that a failed reading of the selection leaves an empty list to go with the
  // 0.
  names.clear();
  m_data.AddNamedEntity(NameOrNull(component1), NameOrNull(component2), true);
  std::vector<std::unique_ptr<CTvkEntity>> entities;
  if (!m_data.GetSelectedEntities(entities, NameOrNull(component1), NameOrNull(component2))) return 0;
  std::vector<std::wstring> display;
  for (const auto& entity : entities) display.push_back(entity->GetName());
  m_data.MarkEntities(display, names);
  return static_cast<int>(names.size());
}

int CDocumentAssembly::AnalysePoints(const std::vector<std::wstring>& components,
                                     const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                                     std::vector<std::array<double, 3>>& points)
{
  // Names beyond the second are ignored: three components give the analyser 2, while one or none
  // gives it 1, with null for each component not named.
  const bool two = components.size() >= 2;
  CPointAnalyser analyser(two ? 2 : 1);
  CSelectionAnalyser selection(&analyser, components.empty() ? nullptr : NameOrNull(components[0]),
                               two ? NameOrNull(components[1]) : nullptr);
  int count = 0;
  selection.AnalyseNames(names, flags, count);
  m_resultNames = selection.ResultNames();
  for (int i = 0; i < count; ++i) {
    std::array<double, 3> point{};
    analyser.GetResult(point.data(), i);
    points.push_back(point);
  }
  return count;
}

bool CDocumentAssembly::GetAttachmentPoints(const std::wstring& component1, const std::wstring& component2,
                                            const std::wstring& name1, const std::wstring& name2,
                                            AttachmentPoints& points)
{
  m_data.AddNamedEntity(NameOrNull(component1), NameOrNull(component2), true);
  const std::wstring* names[2] = {&name1, &name2};
  // The records own the entities and the ends only borrow them. Both arrays last for the whole
  // method, as the geometry call reads through the ends.
  std::unique_ptr<CTvkEntity> records[2];
  AttachmentEnd ends[2];
  for (int i = 0; i < 2; ++i) {
    std::wstring display;
    // The stored name is first turned into a display name, which both following lookups need.
    // Failure at either end returns before the caller's points are touched.
    if (!m_data.GetMarkerName(*names[i], display) ||
        !m_data.GetNamedEntityPath(display, ends[i].entity, ends[i].selectionType, ends[i].componentName) ||
        !m_data.GetNamedEntity(display, records[i]) || records[i] == nullptr) {
      return false;
    }
    ends[i].record = records[i].get();
  }
  // The entities come in picking order: the end on the first component goes first.
  if (records[0]->GetOwnerName() != component1 && records[1]->GetOwnerName() == component1) {
    // Only the ends change places, not the records. With component1 "A", owners B and A are
    // swapped; A and A, or B and C, keep their order.
    std::swap(ends[0], ends[1]);
  }
  CTvkPoint3d a, b;
  CTvkVector3d direction, second;
  if (!CTvkCadUtility::GetAttachmentPoints(ends[0], ends[1], a, b, direction, second)) return false;
  points.a = {a.x, a.y, a.z};
  points.b = {b.x, b.y, b.z};
  // Only the first end's direction is handed on, which after a swap is that of the end on
  // component1.
  points.direction = {direction.x, direction.y, direction.z};
  return true;
}

bool CDocumentAssembly::FindFrame(const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                                  std::array<double, 12>& frame)
{
  CUCSAnalyser analyser;
  CSelectionAnalyser selection(&analyser, nullptr, nullptr);
  int count = 0;
  selection.AnalyseNames(names, flags, count);
  // Stored before the count is tested, so a search without a frame still replaces the former
  // names, while the caller's frame stays as it was.
  m_resultNames = selection.ResultNames();
  if (count < 1) return false;
  analyser.GetResult(frame.data(), 0);
  return true;
}

}  // namespace torvik_10102006
