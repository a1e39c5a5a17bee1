// The inter-study curve: simple and multiple curves of several studies of one assembly shown
// together in one curve window.
#pragma once

#include "addin/model/tvkobject.h"
#include "addin/results/curve_items.h"

#include <map>
#include <string>
#include <vector>

class CCrbDataStruct;

namespace torvik_10102006 {

class CCurve;
class CMechanism;
class CTvkCollection;

/// Object type 79. Its members are held by the decimal text of their identifier; the curve
/// owns none of them and skips those no longer live. The members are not stored: each member
/// stores the names of the inter-study curves that gather it.
class CSuperMultiCurve : public CTvkObject, public ISuperCurve {
  DECLARE_SERIAL(CSuperMultiCurve)

 public:
  CSuperMultiCurve();
  ~CSuperMultiCurve() override;

  /// The object header only.
  void Serialize(CArchive& ar) override;
  /// 32943 shows the curves, 32944 edits the members.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  BOOL AffectsStructure() override { return 0; }
  /// Enters (or leaves) the users of every live member.
  void Register(BOOL enter) override;
  void DropReference(CTvkObject* object) override;
  std::wstring GetTypeName() override { return L"Courbes Inter Etudes"; }
  std::wstring& GetLabel(std::wstring& text) override;
  std::wstring& GetProperties(std::wstring& text) override;
  /// The member dialog for a new curve (modal); whether it was confirmed.
  BOOL Define() override;
  /// The member dialog with the current members ticked.
  BOOL Edit() override;
  /// A new name: every live member files this curve under it.
  void SetName(const std::wstring& name) override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;

  /// The members become the curves given (registered with them when asked).
  void SetCurves(const std::vector<CCurve*>& curves, bool registerWithThem);
  /// One member more, without registration (a member taking itself back after reading).
  void AddCurve(CCurve* curve);
  /// The live members in the order of the map.
  std::vector<CCurve*> GetCurves() const;
  /// The block of every member's data (kind 0x4004) titled with the name; the caller owns
  /// it. False with no member or no data.
  BOOL BuildCurveData(CCrbDataStruct*& data);
  /// The block in Curvano's window (modal).
  void Show();

  // ---- ISuperCurve ----
  int GetMemberCount() const override { return static_cast<int>(m_members.size()); }
  ISuperCurveMember* GetMember(int i) const override;

 private:
  std::map<std::wstring, CTvkRef> m_members;
};

/// Whether a curve of a study may be shown: its mechanism's results up to date, the curve
/// active and available for the study kind of those results.
bool IsCurveShowable(CCurve& curve);

/// After a tree was read: each curve of the mechanisms finds the inter-study curves named in
/// its users among the collection's items, and each of them takes the curve back in.
void BindInterStudyCurves(const std::vector<CMechanism*>& mechanisms, CTvkCollection& superCurves);

}  // namespace torvik_10102006
