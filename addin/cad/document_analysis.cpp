// The recomputations the model asks of the assembly: links by mates and by objects, load
// points, jack anchors and frames, through the analysers over the document's entities.
#include "addin/cad/document_assembly.h"
#include "addin/cad/mate.h"
#include "addin/cad/mate_analyser.h"

#include <algorithm>
#include <memory>

namespace torvik_10102006 {

bool CDocumentAssembly::CollectMates(const std::wstring& component1, const std::wstring& component2,
                                     std::vector<std::wstring>& mates)
{
  m_mateComponents[0] = component1;
  m_mateComponents[1] = component2;
  std::vector<std::unique_ptr<CTvkMate>> records;
  torvik_10102006::CollectMates(m_data, records, component1, component2);
  for (const auto& record : records) mates.push_back(record->GetName());
  return m_document != nullptr;
}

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
  return analyser.GetResultCount();
}

}  // namespace torvik_10102006
