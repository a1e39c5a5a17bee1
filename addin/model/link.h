// A link between two parts: its kind with the kind table, the two parts, its ideal frame,
// friction, the loads and curves that use it, its graph record and its kind data.
#pragma once

#include "addin/services/displaylist.h"
#include "addin/linksloads/linkdata.h"
#include "addin/model/tvkobject.h"
#include "graph/rerero.h"
#include "shared/geometry/tvkgeometry.h"

#include <memory>
#include <string>

namespace torvik_10102006 {

class CPart;

/// Component bits of a link's ideal frame.
enum ComponentBit : int { kRx = 1, kRy = 2, kRz = 4, kTx = 8, kTy = 16, kTz = 32 };

/// One row of the link kind table. A mask of -1 hangs on the kind data (see CLink).
struct LinkKindInfo {
  int code;
  const wchar_t* name;
  const char* dataClass;
  CLinkData* (*create)();
  int freedom;
  int motion;
  int transmitted;
  int frictionMask;  ///< 0: the kind takes no friction
};

class CLink : public CTvkObject {
  DECLARE_SERIAL(CLink)

 public:
  /// Error flags without kind data.
  static constexpr std::uint16_t kNoData = 16;
  /// The modes of a link definition sheet request: a new link that the sheet keeps until
  /// Finish or Cancel, or a link of the mechanism modified in place.
  static constexpr int kSheetAdd = 0;
  static constexpr int kSheetModify = 1;

  /// A link named "Liaison" in the options' link colour.
  CLink();
  ~CLink() override;

  /// The kind table, in code order, and the row of a code (null outside it).
  static const std::vector<LinkKindInfo>& KindTable();
  static const LinkKindInfo* FindKind(int code);
  static std::wstring GetKindName(int code);
  static BOOL HasFriction(int code);

  /// Keeps the data when keep is set, the code is the current kind and data exist; else new
  /// data of the table's class (none for a code outside the table).
  void SetKind(int code, BOOL keep);
  using CTvkObject::SetKind;
  CLinkData* GetData() const { return m_pData.get(); }
  std::wstring GetSubKindName() const;
  int GetFreedomMask() const;
  int GetMotionMask() const;
  int GetTransmittedComponents() const;

  void SetPart(int which, CPart* part);
  CPart* GetPart(int which) const;
  const std::wstring& GetPartName(int which) const { return which == 0 ? m_strPart1 : m_strPart2; }
  int ComparePart(const std::wstring& name) const;
  void SwapParts(BOOL swap);

  const CTvkPoint3d& GetPoint() const { return m_point; }
  const CTvkPoint3d& GetSecondPoint() const { return m_secondPoint; }
  const CTvkMatrix3x3& GetOrientation() const { return m_orientation; }
  void SetPoint(const CTvkPoint3d& p);
  void SetOrientation(const CTvkMatrix3x3& m);
  /// Orientation rows [0..8], point [9..11], second point [12..14].
  void SetPlacement(const double* values);
  /// Point [0..2], orientation rows [3..11]; the second point becomes the point.
  void SetPositionFromRecord(const double* record);
  int GetPlacementMode() const { return 0; }
  int GetFlip() const { return m_nFlip; }
  void SetFlip(int flip) { m_nFlip = flip; }

  CFrottement& GetFriction() { return m_friction; }
  double GetDryFriction() const { return m_friction.dry; }
  double GetViscousFriction() const { return m_friction.viscous; }
  double GetEquivalentRadius() const { return m_friction.radius; }
  double GetEquivalentLength() const { return m_friction.length; }
  void SetDryFriction(double v) { m_friction.dry = v; }
  void SetViscousFriction(double v) { m_friction.viscous = v; }
  void SetEquivalentRadius(double v) { m_friction.radius = v; }
  void SetEquivalentLength(double v) { m_friction.length = v; }

  void AddLoad(CTvkObject* load);
  void RemoveLoad(const std::wstring& name) { m_loads.erase(name); }
  void AddCurve(CTvkObject* curve);
  void RemoveCurve(const std::wstring& name) { m_curves.erase(name); }
  int GetLoadCount() const { return static_cast<int>(m_loads.size()); }
  const CNameMap& GetLoadUsers() const { return m_loads; }
  const CNameMap& GetCurveUsers() const { return m_curves; }

  /// The axis text of a component bit ("Rx" ... "Tz"), its axis (rows X and Z reversed
  /// when flipped) and, with coordinates, " ( x , y , z)".
  std::wstring& GetAxisText(int bit, std::wstring& text, BOOL withCoordinates, CTvkVector3d* axis = nullptr) const;
  /// The same with 'F' for 'T' and 'M' otherwise as first letter.
  std::wstring& GetAxisShortText(int bit, std::wstring& text, BOOL withCoordinates) const;

  CLinkGraf& GetGraf() { return m_graf; }
  /// The frame symbol's matrix (rows X, Y, Z with the flip sign, scaled; the point last).
  const std::array<double, 16>& GetSymbolMatrix() const { return m_symbol; }

  void Serialize(CArchive& ar) override;
  /// Copies the other link whole; the copy then enters its parts' maps of links under its
  /// name, unless `registerWithParts` is FALSE (a copy renamed before it enters them).
  BOOL CopyFrom(const CLink& other, BOOL registerWithParts = TRUE);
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
  std::wstring& GetTreeLabel(std::wstring& text) override;
  std::wstring& GetLabel(std::wstring& text) override;
  void Highlight() override;
  std::wstring& GetProperties(std::wstring& text) override;
  void ResolveReferences() override;
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  /// Opens the link definition sheet on this link, modified in place (parts page); FALSE
  /// when no sheet could be shown.
  BOOL Edit() override;
  /// The result consultation window on this link.
  BOOL ShowResults() override;
  /// Opens the sheet on a new link (the sheet keeps it) at that page; FALSE when none shows.
  BOOL DefineOnPage(int page);
  /// The friction dialog (kinds that take friction): the values come back on OK, and the
  /// link is then modified; FALSE when cancelled or not shown.
  BOOL EditFriction();
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  // ---- symbol: the frame triad of the ideal frame, in the link's colour ----
  void Render(int position) override;
  void BuildSymbol(int position) override;
  void CreateDisplayList() override;
  const CDisplayList* GetDisplayList() const { return m_pDisplayList.get(); }

 private:
  void RefreshPartNames();
  void AimGraf();
  /// Row i of the orientation with the flip sign applied to X and Z.
  CTvkVector3d Axis(int row) const;

  CLinkGraf m_graf;
  CTvkPoint3d m_point;
  CTvkMatrix3x3 m_orientation;
  CTvkRef m_part1;
  CTvkRef m_part2;
  CTvkPoint3d m_secondPoint;
  std::int32_t m_nFlip = 0;
  std::wstring m_strPart1;
  std::wstring m_strPart2;
  CNameMap m_loads;
  CNameMap m_curves;
  std::unique_ptr<CLinkData> m_pData;
  CFrottement m_friction;
  std::array<double, 16> m_symbol{};
  std::unique_ptr<CDisplayList> m_pDisplayList;
};

}  // namespace torvik_10102006
