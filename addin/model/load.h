// A load of the mechanism: its kind with the kind table, the curves that use it, its graph
// record and its kind data, which hold the parts or links it acts on.
#pragma once

#include "addin/linksloads/loaddata.h"
#include "addin/model/tvkobject.h"
#include "graph/rerero.h"

#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CPart;

/// One row of the load kind table; create is null for a kind without data.
struct LoadKindInfo {
  int code;
  const wchar_t* name;
  const char* dataClass;
  CLoadData* (*create)();
};

class CLoad : public CTvkObject {
  DECLARE_SERIAL(CLoad)

 public:
  static constexpr std::uint16_t kNoData = 16;
  static constexpr int kWeight = 32;
  /// Below this mass (kg) a part gets no weight load.
  static constexpr double kMinimumMass = 1e-8;

  /// A load named "Effort" in the options' load colour.
  CLoad();
  ~CLoad() override;

  static const std::vector<LoadKindInfo>& KindTable();
  static const LoadKindInfo* FindKind(int code);
  static std::wstring GetKindName(int code);

  /// As the link's: keeps the data for the same kind with the keep flag, else new data of
  /// the table's class (none for 62 or a code outside the table).
  void SetKind(int code, BOOL keep);
  using CTvkObject::SetKind;
  CLoadData* GetData() const { return m_pData.get(); }
  /// A weight load of the part (null below 1e-8 kg), registered; the caller inserts it.
  static CLoad* CreateWeight(const std::wstring& name, CPart* part);
  int FindNameIndex(const std::wstring& name) const;
  void SetPositionFromRecord(const double* record);
  void AddCurve(CTvkObject* curve);
  void RemoveCurve(const std::wstring& name) { m_curves.erase(name); }
  const CNameMap& GetCurveUsers() const { return m_curves; }
  CLoadGraf& GetGraf() { return m_graf; }

  void Serialize(CArchive& ar) override;
  BOOL CopyFrom(const CLoad& other);
  using CTvkObject::CopyFrom;
  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  void UpdateDisplay() override;
  void OnRepresentation3D() override;
  void Register(BOOL enter) override;
  std::wstring& GetErrorText(std::wstring& text) override;
  void ResetUsers() override;
  void CollectEntityNames(CNameMap& names) override;
  BOOL Verify() override;
  void DropReference(CTvkObject* object) override;
  std::wstring GetTypeName() override { return GetKindName(m_nKind); }
  void CollectDependents(CMapPtrToWord& map) override;
  std::wstring& GetLabel(std::wstring& text) override;
  void Highlight() override;
  std::wstring& GetProperties(std::wstring& text) override;
  void ResolveReferences() override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// The load definition sheet on this load: a new one (the sheet keeps it until Finish
  /// hands it to its collection), or one modified in place; FALSE when no sheet is shown.
  BOOL Define() override;
  BOOL Edit() override;
  /// The result consultation window on this load.
  BOOL ShowResults() override;
  /// "Propriétés...": the property window of a symbol, the curve files of the kind data
  /// listed in it so that pointing at one shows its preview.
  void ShowPropertiesDialog() override;
  /// The sheet request's modes.
  static constexpr int kSheetAdd = 0, kSheetModify = 1;
  // ---- symbol: the kind's arrows, in the load's colour ----
  void Render(int position) override;
  void BuildSymbol(int position) override;
  void CreateDisplayList() override;
  const CLoadSymbolLists& GetDisplayLists() const { return m_lists; }

 private:
  CLoadGraf m_graf;
  CNameMap m_curves;
  std::unique_ptr<CLoadData> m_pData;
  CLoadSymbolLists m_lists;
};

}  // namespace torvik_10102006
