// Drives an analyser from what the user picked: the current CAD selection, a list of
// entity records, or the stored names of a definition.
#pragma once

#include "addin/cad/entity_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CSelectionAnalyser {
 public:
  /// The analyser is not owned; part names may be null.
  CSelectionAnalyser(CAnalyser* analyser, const wchar_t* part1, const wchar_t* part2);
  virtual ~CSelectionAnalyser();
  CSelectionAnalyser(const CSelectionAnalyser&) = delete;
  CSelectionAnalyser& operator=(const CSelectionAnalyser&) = delete;

  void SetAnalyser(CAnalyser* analyser) { m_pAnalyser = analyser; }
  void SetPartNames(const wchar_t* part1, const wchar_t* part2);
  /// The analyser's result.
  void GetResult(double* out, int index) const;

  /// The current CAD selection's entities of the two parts into the list (owned by it),
  /// analysed; the names of the results' entities and the result count come out.
  int AnalyseSelection(std::vector<std::unique_ptr<CTvkEntity>>& entities, std::vector<std::wstring>& names,
                        int& count);
  /// The caller's records analysed.
  int AnalyseEntities(std::vector<std::wstring>& names, const std::vector<CTvkEntity*>& entities, int& count);
  /// The records of stored names built into the list (owned by it) and analysed.
  int AnalyseNamedEntities(std::vector<std::unique_ptr<CTvkEntity>>& entities, std::vector<std::wstring>& names,
                            const std::vector<std::wstring>& stored, int& count);
  /// Stored names resolved and analysed: the flag of each name resolved becomes 0. The
  /// records stay with this object, so the results' entity lists stay readable while it
  /// lives.
  int AnalyseNames(const std::vector<std::wstring>& stored, std::vector<std::uint16_t>& flags, int& count);
  /// After `AnalyseNames`: the stored names of the entities that each result was made
  /// from, in the order given; none for a result that names none.
  std::vector<std::vector<std::wstring>> ResultNames() const;

  int m_nAnalyseFlag = 0;

 private:
  void Run(std::vector<std::wstring>& names, int& count);
  const wchar_t* Part(int i) const;

  CAnalyser* m_pAnalyser;
  std::wstring m_part[2];
  std::vector<std::unique_ptr<CTvkEntity>> m_records;
  /// The stored name of each of `m_records`.
  std::vector<std::wstring> m_recordNames;
};

}  // namespace torvik_10102006
