// The curves of a study: a simple curve (one quantity of one object), a parametric curve (a
// quantity plotted against another) and a multiple curve (several quantities over one
// abscissa, optionally combined by a formula). Their values are never kept: every "Afficher"
// reads the study's result file again and hands the block to Curvano.
#pragma once

#include "addin/model/collections.h"
#include "addin/model/tvkobject.h"
#include "addin/results/curve_items.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCrbDataStruct;

namespace torvik_10102006 {

class CMechanism;
class CPart;
class CResStruct;

/// The base of the three kinds: the reference part, the mechanism and the inter-study curves
/// that gather this curve. Objects referred to are held by reference and by name, so a curve
/// whose object was deleted keeps its name as text: it is stored, described and shown
/// without ever reading a missing object.
class CCurve : public CTvkObject, public ICurveState, public ISuperCurveMember {
  DECLARE_SERIAL(CCurve)

 public:
  static constexpr std::int32_t kSimpleKind = 66;
  static constexpr std::int32_t kParamKind = 67;
  static constexpr std::int32_t kMultiKind = 68;
  /// Commands of the curve menu (17779).
  static constexpr std::uint32_t kMenuId = 17779;

  CCurve();
  ~CCurve() override;

  /// Header, reference part's name, the users' names (read from version 47 on).
  void Serialize(CArchive& ar) override;
  BOOL RenameReference(int, const std::wstring&, const std::wstring&) override { return 0; }
  BOOL AffectsStructure() override { return 0; }
  /// Enters or leaves the reference part's map of curves.
  void Register(BOOL enter) override;
  void ResetUsers() override;
  std::wstring GetTypeName() override { return L"Courbe"; }
  /// The curve, then every live inter-study curve that gathers it.
  void CollectDependents(CMapPtrToWord& map) override;
  /// Binds the users to the tree's inter-study curves of their names; each takes the curve in.
  void ResolveReferences() override;
  void DropReference(CTvkObject* object) override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// 32801 "Afficher": the curve in Curvano's window (modeless).
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  /// After a definition: a new curve joins its collection, then takes its place in the tree.
  BOOL Refresh() override;
  /// The kind's copy, then the base's (header, current mechanism, reference part).
  BOOL CopyFrom(const CTvkObject& other) override;
  using CTvkObject::CopyFrom;

  /// After a dialog's confirmation: an edited curve tells the model it changed, a new one
  /// takes its place in the collection and the tree.
  void AfterDefinition(bool edited) { edited ? OnModified() : Refresh(); }

  // ---- the curve's own operations ----
  virtual BOOL RemoveUser(const std::wstring& name);
  virtual void AddUser(CTvkObject* user);
  /// A block with titles, heads and units and no records; the caller owns it. 0 here.
  virtual BOOL CreateEmptyCurveData(CCrbDataStruct*& data);
  /// The curve's block from the study's results; the caller owns it. 0 here.
  virtual BOOL CreateCurveData(CCrbDataStruct*& data);
  /// Whether its quantities exist in results of that study kind. 0 here.
  BOOL IsAvailable(int studyKind) override;

  /// The model object of the current mechanism with that name (without case): active parts,
  /// active links, loads, trajectories, in that order; null when none.
  static CTvkObject* FindObjectByName(const std::wstring& name);
  /// The object of that name among the collection of its type (6, 7, 8, 34); null when none.
  static CTvkObject* FindObjectOfType(int type, const std::wstring& name);
  /// Whether results of the study kind hold quantity index q of an object type.
  static bool IsQuantityAvailable(int objectType, int studyKind, int q);

  CMechanism* GetMechanism() const { return m_pMechanism; }
  /// The reference part while it lives, else null.
  CPart* GetReferencePart() const;
  /// Its name, live or as stored.
  std::wstring GetReferenceName() const;
  const CNameMap& GetUsers() const { return m_users; }

  // ---- ISuperCurveMember ----
  int GetKindCode() const override { return GetKind(); }
  CCrbDataStruct* BuildResultCurveData() override;
  std::wstring GetStudyLabel() const override;
  int GetComponentMask() const override { return 31; }
  bool IsRotation() const override { return false; }

 protected:
  /// The kind's own fields copied from a curve of the same class.
  virtual BOOL CopyOwnFields(const CCurve& other);
  /// Sets the mechanism and binds the reference part by name.
  void BindReference(CMechanism* mechanism, const std::wstring& reference);
  /// The first properties lines: name, type, state, reference part.
  std::wstring& AppendHead(std::wstring& text);
  /// Enters (or removes) the curve in the map of curves of an object of type 6, 7 or 8.
  void RegisterWith(CTvkObject* object, BOOL enter);
  /// Shows the curve's block in Curvano (modeless); nothing without data.
  void Show();

  CMechanism* m_pMechanism = nullptr;
  CTvkRef m_reference;
  std::wstring m_strReference;
  CNameMap m_users;
};

/// One quantity of one object, relative to the reference part (kind 66).
class CSimpleCurve : public CCurve {
  DECLARE_SERIAL(CSimpleCurve)

 public:
  CSimpleCurve();
  ~CSimpleCurve() override;
  void Serialize(CArchive& ar) override;
  void Register(BOOL enter) override;
  std::wstring& GetProperties(std::wstring& text) override;
  /// Opens the consultation dialog bound to the curve (edit: filled with its choice).
  BOOL Define() override;
  BOOL Edit() override;
  BOOL CreateEmptyCurveData(CCrbDataStruct*& data) override;
  BOOL CreateCurveData(CCrbDataStruct*& data) override;
  BOOL IsAvailable(int studyKind) override;

  /// Binds the object and the reference part by name, stores the choice and registers.
  void SetDefinition(CMechanism* mechanism, const std::wstring& object, const std::wstring& reference, int rotation,
                     int mask, int quantity, int family);
  std::wstring GetObjectName() const;
  int GetRotation() const { return m_nRotation; }
  int GetComponentMask() const override { return m_nMask; }
  int GetQuantity() const { return m_nQuantity; }
  int GetFamily() const { return m_nFamily; }
  bool IsRotation() const override { return m_nRotation != 0; }
  /// The curve as the consultation dialog defines or edits it.
  ISimpleCurveDefinition& Definition() { return m_definition; }

  /// The label of a quantity button (1077 to 1083), empty otherwise.
  static std::wstring QuantityLabel(int quantity);

 protected:
  BOOL CopyOwnFields(const CCurve& other) override;

 private:
  class DefinitionAdapter : public ISimpleCurveDefinition {
   public:
    explicit DefinitionAdapter(CSimpleCurve& curve) : m_curve(curve) {}
    void SetDefinition(CMechanism* mechanism, const std::wstring& object, const std::wstring& reference, int rotation,
                       int mask, int quantity, int page) override
    {
      m_curve.SetDefinition(mechanism, object, reference, rotation, mask, quantity, page);
    }
    std::wstring GetObjectName() const override { return m_curve.GetObjectName(); }
    std::wstring GetReferenceName() const override { return m_curve.GetReferenceName(); }
    int GetRotation() const override { return m_curve.GetRotation(); }
    int GetComponentMask() const override { return m_curve.GetComponentMask(); }
    int GetQuantity() const override { return m_curve.GetQuantity(); }
    int GetPage() const override { return m_curve.GetFamily(); }
    void OnModified() override { m_curve.OnModified(); }
    void Refresh() override { m_curve.Refresh(); }

   private:
    CSimpleCurve& m_curve;
  };

  DefinitionAdapter m_definition{*this};

  int m_nMask = 31;
  int m_nFamily = 0;
  int m_nQuantity = 1077;
  int m_nRotation = 0;
  CTvkRef m_object;
  std::wstring m_strObject;
};

/// One quantity plotted against another (kind 67).
class CParamCurve : public CCurve {
  DECLARE_SERIAL(CParamCurve)

 public:
  /// One side: its object, the labels of its quantity and component, the object's type, the
  /// quantity group of its result tree and the component code.
  struct Side {
    CTvkRef object;
    std::wstring name;
    std::wstring quantityLabel;
    std::wstring componentLabel;
    int type = 0;
    int quantity = 0;
    int component = 0;
    std::wstring ObjectName() const;
  };

  CParamCurve();
  ~CParamCurve() override;
  void Serialize(CArchive& ar) override;
  void Register(BOOL enter) override;
  std::wstring GetTypeName() override { return L"Courbe paramétrée"; }
  std::wstring& GetLabel(std::wstring& text) override;
  std::wstring& GetProperties(std::wstring& text) override;
  /// Opens "Courbes paramétrées" bound to the curve (edit: filled).
  BOOL Define() override;
  BOOL Edit() override;
  BOOL CreateCurveData(CCrbDataStruct*& data) override;
  BOOL IsAvailable(int studyKind) override;

  void SetDefinition(CMechanism* mechanism, const std::wstring& reference, const Side& abscissa, const Side& ordinate);
  const Side& GetAbscissa() const { return m_sides[0]; }
  const Side& GetOrdinate() const { return m_sides[1]; }

 protected:
  BOOL CopyOwnFields(const CCurve& other) override;

 private:
  Side m_sides[2];
};

/// Several quantities over one abscissa, optionally combined by a formula (kind 68). The
/// curve owns its descriptions.
class CMultiCurve : public CCurve, public IMultiCurveDefinition {
  DECLARE_SERIAL(CMultiCurve)

 public:
  CMultiCurve();
  ~CMultiCurve() override;
  void Serialize(CArchive& ar) override;
  void Register(BOOL enter) override;
  std::wstring GetTypeName() override { return L"Courbes multiples"; }
  std::wstring& GetLabel(std::wstring& text) override;
  std::wstring& GetProperties(std::wstring& text) override;
  /// Opens "Courbes multiples" bound to the curve (edit: filled with copies).
  BOOL Define() override;
  BOOL Edit() override;
  /// Writes the labels first.
  BOOL Refresh() override;
  BOOL OnModified() override;
  /// "Afficher": refused with "Entrez une formule S.V.P.!!" when combined without formula.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  /// Refuses, like the other kinds, results that are not valid.
  BOOL CreateCurveData(CCrbDataStruct*& data) override;
  BOOL IsAvailable(int studyKind) override;
  /// The sub-curves' heads as "Label #n" in the section of the curve's identifier of the
  /// study's ".ini"; 0 when the curve data cannot be made or the file cannot be written.
  virtual BOOL WriteLabels();

  /// Takes the descriptions over (the previous ones are deleted).
  void SetDefinition(CMechanism* mechanism, const std::wstring& reference, int combine, const std::wstring& formula,
                     int combinedOnly, std::vector<std::unique_ptr<CResStruct>> descriptions);
  const std::vector<std::unique_ptr<CResStruct>>& GetDescriptions() const { return m_descriptions; }

  // ---- IMultiCurveDefinition ----
  CMechanism* GetResultMechanism() const override { return m_pMechanism; }
  int GetCurveCount() const override { return static_cast<int>(m_descriptions.size()); }
  int GetCombine() const override { return m_nCombine; }
  int GetFormulaOption() const override { return m_nCombinedOnly; }
  std::wstring GetFormula() const override { return m_strFormula; }

 protected:
  BOOL CopyOwnFields(const CCurve& other) override;

 private:
  int m_nCombine = 0;
  int m_nCombinedOnly = 0;
  std::wstring m_strFormula;
  std::vector<std::unique_ptr<CResStruct>> m_descriptions;
};

}  // namespace torvik_10102006
