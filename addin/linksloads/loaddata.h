// The data of every load kind: the application objects (parts or links) with their names,
// and the kinds: unknown and known loads, variable loads and their curve-file mixin,
// motors and old dampers, jacks and the elastic load, springs and torsion bars, weights.
#pragma once

#include "addin/services/displaylist.h"
#include "addin/model/namelists.h"
#include "addin/linksloads/linkdata.h"
#include "addin/model/tvkobject.h"
#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <memory>

class CGLSpring;
#include <string>
#include <vector>

namespace torvik_10102006 {

class CLink;
class CLoad;
class CLoadDataPage;

/// A load's two symbol lists (the force, the moment); either may be missing.
using CLoadSymbolLists = std::array<std::unique_ptr<CDisplayList>, 2>;

/// The base of every load kind's data. The owner load writes it by a direct call.
class CLoadData : public CObject {
  DECLARE_SERIAL(CLoadData)

 public:
  /// Status flags: defining entities missing, frame failed, a needed curve file missing.
  static constexpr std::int32_t kEntitiesMissing = 4;
  static constexpr std::int32_t kFrameFailed = 8;
  static constexpr std::int32_t kCurveMissing = 0x20;

  CLoadData();
  ~CLoadData() override;
  CLoadData(const CLoadData&) = delete;
  CLoadData& operator=(const CLoadData&) = delete;

  /// The application object names (refreshed from the live objects when storing).
  void Serialize(CArchive& ar) override;

  virtual const char* GetClassName() const { return "CLoadData"; }
  virtual void GetFileNames(std::vector<std::wstring>& names) const;
  virtual BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName);
  virtual void SetPosition(const double* record);
  virtual int FindNameIndex(const std::wstring& name) const;
  virtual void DrawRepresentation(COLORREF colour, BOOL highlighted, int position);
  virtual void BuildRepresentation();
  virtual void OnRepresentation3D();
  virtual void RegisterUsers(BOOL enter);
  /// Entries equal to the object become null; the names then drop theirs.
  virtual void DropReference(CTvkObject* object);
  virtual std::wstring& AppendStatusText(std::wstring& text) const;
  virtual void CollectEntityNames(CNameMap& names) const;
  /// The allowed kinds of application object (6 parts, else link kinds) and their number.
  virtual void GetComponentKinds(std::vector<unsigned>& kinds, int& count) const;
  virtual BOOL Verify();
  virtual void SelectComponents();
  /// Rebuilds the application objects from the names, in order; null where not found.
  virtual void ResolveComponents();
  virtual std::wstring& AppendDescription(std::wstring& text) const;
  virtual BOOL CopyFrom(const CLoadData& other);
  /// Fills the load's symbol lists at the symbol length (metres); the base draws nothing.
  virtual void BuildDisplayLists(CLoadSymbolLists& lists, double length) const;
  /// Draws each list that exists in the COLORREF colour, smoothed when highlighted.
  void DrawDisplayLists(const CLoadSymbolLists& lists, BOOL highlighted, COLORREF colour) const;
  /// The page that edits the data in the load definition sheet, the caller's; null when the
  /// kind has none.
  virtual CLoadDataPage* CreatePage() { return nullptr; }

  /// Builds a load data page by its class name ("CInconnuDataPage", ...); the windows
  /// install it, and without it no page is made. Returns the previous factory.
  using PageFactory = CLoadDataPage* (*)(const char* pageClass);
  static PageFactory SetPageFactory(PageFactory factory);
  /// The installed factory's page of that class, or null.
  static CLoadDataPage* MakePage(const char* pageClass);

  void SetLoad(CLoad* load) { m_pLoad = load; }
  CLoad* GetLoad() const { return m_pLoad; }
  std::int32_t GetStatusFlags() const { return m_nStatus; }
  void SetStatusFlags(std::int32_t flags) { m_nStatus = flags; }
  std::vector<CTvkObject*> GetComponents() const;
  void SetComponents(const std::vector<CTvkObject*>& components);
  /// Object i (null when out of range or gone).
  CTvkObject* GetComponent(int i) const;
  /// Name i (empty when out of range).
  std::wstring GetComponentName(int i) const;
  int GetComponentCount() const { return static_cast<int>(m_components.size()); }
  const std::vector<std::wstring>& GetNames() const { return m_names; }
  void RefreshNames();
  std::wstring GetOwnerName() const;

 protected:
  std::vector<std::wstring> m_names;
  std::vector<CTvkRef> m_components;
  CLoad* m_pLoad = nullptr;
  std::int32_t m_nStatus = 0;
  /// False between reading the names and binding them: the names then stand as read.
  bool m_bBound = true;
};

/// Unknown load (28, 29): a reduction point, a reference frame and two directions on one
/// part; the base of the known (20, 21) and variable (22, 23) loads.
class CInconnuData : public CLoadData {
  DECLARE_SERIAL(CInconnuData)

 public:
  CInconnuData();
  /// Base, point, frame, resultant, moment, point names, frame names.
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CInconnuData"; }
  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  void SetPosition(const double* record) override;
  std::wstring& AppendStatusText(std::wstring& text) const override;
  void CollectEntityNames(CNameMap& names) const override;
  /// The frame and point entities, then the parts and links it acts on.
  void SelectComponents() override;
  BOOL Verify() override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  BOOL CopyFrom(const CLoadData& other) override;
  /// An arrow along the resultant and a rotation arrow about the moment, at the point.
  void BuildDisplayLists(CLoadSymbolLists& lists, double length) const override;
  CLoadDataPage* CreatePage() override { return MakePage("CInconnuDataPage"); }
  virtual BOOL IsUnknown() const { return TRUE; }

  const CTvkPoint3d& GetReductionPoint() const { return m_point; }
  void SetReductionPoint(const CTvkPoint3d& p) { m_point = p; }
  const CTvkMatrix3x3& GetFrame() const { return m_frame; }
  void SetFrame(const CTvkMatrix3x3& m) { m_frame = m; }
  const CTvkVector3d& GetResultant() const { return m_resultant; }
  void SetResultant(const CTvkVector3d& v) { m_resultant = v; }
  const CTvkVector3d& GetMoment() const { return m_moment; }
  void SetMoment(const CTvkVector3d& v) { m_moment = v; }
  CTvkVector3d GetResultantDirection() const { return ToVector(m_resultant); }
  CTvkVector3d GetMomentDirection() const { return ToVector(m_moment); }
  const std::vector<std::wstring>& GetPointNames() const { return m_pointNames; }
  const std::vector<std::wstring>& GetFrameNames() const { return m_frameNames; }
  void SetPointNames(const std::vector<std::wstring>& names);
  void SetFrameNames(const std::vector<std::wstring>& names);
  const std::vector<std::uint16_t>& GetPointFlags() const { return m_pointFlags; }
  const std::vector<std::uint16_t>& GetFrameFlags() const { return m_frameFlags; }

 protected:
  /// v mapped to assembly axes by the reference frame.
  CTvkVector3d ToVector(const CTvkVector3d& v) const;

  CTvkPoint3d m_point;
  CTvkMatrix3x3 m_frame;
  CTvkVector3d m_resultant;
  CTvkVector3d m_moment;
  std::vector<std::wstring> m_pointNames;
  std::vector<std::wstring> m_frameNames;
  std::vector<std::uint16_t> m_pointFlags;
  std::vector<std::uint16_t> m_frameFlags;
};

/// Known load (20, 21): the vectors are the force (N) and moment (N.m); reports the
/// unknown load's class.
class CConnuData : public CInconnuData {
 public:
  const char* GetClassName() const override { return "CConnuData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CConnuDataPage"); }
  BOOL IsUnknown() const override { return FALSE; }
};

/// The curve-file second base of the variable kinds: two curve files and the parameter
/// (time when no link; else a link component's position or velocity).
class CVariableDataBase {
 public:
  virtual ~CVariableDataBase();

  virtual void ResolveLink();
  virtual BOOL RefreshLinkName();
  virtual void RegisterWithLink(BOOL enter, CLoad* load);
  virtual void DropReference(CTvkObject* object);
  virtual std::wstring& AppendDescription(std::wstring& text) const;
  /// Link name, component, first and second file, mode (read above version 5).
  virtual void Serialize(CArchive& ar);

  BOOL IsTimeParameter() const { return GetLink() == nullptr; }
  /// The parameter link (null: the time).
  CLink* GetLink() const;
  void SetLink(CLink* link);
  const std::wstring& GetLinkName() const { return m_strLink; }
  int GetComponent() const { return m_nComponent; }
  void SetComponent(int component) { m_nComponent = component; }
  const std::wstring& GetCurveFile() const { return m_strFile1; }
  void SetCurveFile(const std::wstring& file) { m_strFile1 = file; }
  const std::wstring& GetSecondCurveFile() const { return m_strFile2; }
  void SetSecondCurveFile(const std::wstring& file) { m_strFile2 = file; }
  int GetMode() const { return m_nMode; }
  void SetMode(int mode) { m_nMode = mode; }
  BOOL CopyVariableFrom(const CVariableDataBase& other);

 protected:
  /// After reading or writing: each missing curve file is sought under the document's
  /// folder and the finding reported to the mechanism.
  void CheckCurveFiles(const std::wstring& loadName, bool second);
  /// Description lines of the curve file.
  static std::wstring FileLines(const std::wstring& file);

  std::wstring m_strFile1;
  std::wstring m_strFile2;
  std::wstring m_strLink;
  CTvkRef m_link;
  std::int32_t m_nComponent = 1;
  std::int32_t m_nMode = 1;
  /// False between reading the link name and looking it up: the name then stands as read.
  bool m_bLinkBound = true;
};

/// The pattern every variable kind follows over its primary base: the link registered
/// and dropped with the application objects, the link resolved after them, the status
/// line of a missing curve file, the copy of the mixin's fields, the stored form (primary
/// body, mixin body, then the search for curve files that moved).
template <class Primary>
class CVariableKind : public Primary, public CVariableDataBase {
 public:
  /// Application object i, and the parameter link's component.
  using Primary::GetComponent;
  using CVariableDataBase::GetComponent;

  /// The first file.
  void GetFileNames(std::vector<std::wstring>& names) const override { names.assign(1, m_strFile1); }
  void RegisterUsers(BOOL enter) override
  {
    Primary::RegisterUsers(enter);
    RegisterWithLink(enter, this->m_pLoad);
  }
  void DropReference(CTvkObject* object) override
  {
    Primary::DropReference(object);
    CVariableDataBase::DropReference(object);
  }
  std::wstring& AppendStatusText(std::wstring& text) const override
  {
    Primary::AppendStatusText(text);
    if (this->m_nStatus & CLoadData::kCurveMissing) text += L"\nFichier de courbe non trouvé !";
    return text;
  }
  void ResolveComponents() override
  {
    Primary::ResolveComponents();
    ResolveLink();
  }
  BOOL CopyFrom(const CLoadData& other) override
  {
    Primary::CopyFrom(other);
    if (const auto* o = dynamic_cast<const CVariableDataBase*>(&other)) CopyVariableFrom(*o);
    return 1;
  }

 protected:
  void SerializeVariable(CArchive& ar, bool secondFile)
  {
    Primary::Serialize(ar);
    CVariableDataBase::Serialize(ar);
    CheckCurveFiles(this->GetOwnerName(), secondFile);
  }
  /// The primary verification and the link's name; bit 0x20 when a needed file is missing.
  void VerifyFiles(bool firstNeeded, bool secondNeeded = false)
  {
    Primary::Verify();
    RefreshLinkName();
    if ((firstNeeded && !CTvkModelUtility::FileExists(m_strFile1)) ||
        (secondNeeded && !CTvkModelUtility::FileExists(m_strFile2))) {
      this->m_nStatus |= CLoadData::kCurveMissing;
    }
  }
};

/// Variable force or moment (22, 23).
class CVariableData : public CVariableKind<CInconnuData> {
  DECLARE_SERIAL(CVariableData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CVariableData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CVariableDataPage"); }
  /// Second file, then first file.
  void GetFileNames(std::vector<std::wstring>& names) const override;
  /// The unknown load's recomputation; bit 0x20 when a file needed by a non-null direction
  /// does not exist.
  BOOL Verify() override;
  std::wstring& AppendDescription(std::wstring& text) const override;
};

/// Unknown motor torque (31) on one pivot; base of the motors and the old damper.
class CMoteurIncData : public CLoadData {
  DECLARE_SERIAL(CMoteurIncData)

 public:
  const char* GetClassName() const override { return "CMoteurIncData"; }
  /// The side of the first application link that joins the part (0 or 1), or -1.
  int FindNameIndex(const std::wstring& name) const override;
  void GetComponentKinds(std::vector<unsigned>& kinds, int& count) const override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  /// A rotation arrow about the first link's X axis at its point.
  void BuildDisplayLists(CLoadSymbolLists& lists, double length) const override;
 protected:
  void BuildRotationArrow(CLoadSymbolLists& lists, double length, bool reversed) const;
};

/// Constant motor torque (27).
class CMoteurData : public CMoteurIncData {
  DECLARE_SERIAL(CMoteurData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CMoteurData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CMoteurDataPage"); }
  std::wstring& AppendDescription(std::wstring& text) const override;
  BOOL CopyFrom(const CLoadData& other) override;
  double* GetTorque() { return &m_dTorque; }
  /// The rotation arrow, reversed for a negative torque.
  void BuildDisplayLists(CLoadSymbolLists& lists, double length) const override;
  void SetTorque(double t) { m_dTorque = t; }

 private:
  double m_dTorque = 0.0;
};

/// Variable motor torque (42).
class CMoteurVarData : public CVariableKind<CMoteurIncData> {
  DECLARE_SERIAL(CMoteurVarData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CMoteurVarData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CMoteurVarDataPage"); }
  BOOL Verify() override;
  std::wstring& AppendDescription(std::wstring& text) const override;
};

/// The constant damper of older documents (25), turned into link friction after reading.
class CAmortisseurData : public CMoteurIncData {
  DECLARE_SERIAL(CAmortisseurData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CAmortisseurData"; }
  /// Never defined in the sheet: says so, and gives no page.
  CLoadDataPage* CreatePage() override;
  void GetComponentKinds(std::vector<unsigned>& kinds, int& count) const override;
  std::wstring& AppendDescription(std::wstring& text) const override { return text; }
  double* GetDampingCoefficient() { return &m_dCoefficient; }
  void SetDampingCoefficient(double c) { m_dCoefficient = c; }

 private:
  double m_dCoefficient = 0.0;
};

/// Unknown jack (30): two anchor points on two parts; base of the jacks, springs and the
/// elastic load.
class CVerinIncData : public CLoadData {
  DECLARE_SERIAL(CVerinIncData)

 public:
  /// Base, A, B, anchor names (versions below 7 converted).
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CVerinIncData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CVerinIncDataPage"); }
  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  std::wstring& AppendStatusText(std::wstring& text) const override;
  void CollectEntityNames(CNameMap& names) const override;
  /// The anchor entities, then the two parts.
  void SelectComponents() override;
  void GetComponentKinds(std::vector<unsigned>& kinds, int& count) const override;
  /// Anchors from the two-point analysis on both parts; a missing part keeps them.
  BOOL Verify() override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  BOOL CopyFrom(const CLoadData& other) override;
  /// An arrow at A towards B and one at B towards A.
  void BuildDisplayLists(CLoadSymbolLists& lists, double length) const override;

  const CTvkPoint3d& GetAnchorPoint(int i) const { return i == 0 ? m_a : m_b; }
  void SetAnchorPoint(int i, const CTvkPoint3d& p) { (i == 0 ? m_a : m_b) = p; }
  const std::vector<std::wstring>& GetAnchorEntityNames() const { return m_anchorNames; }
  void SetAnchorEntityNames(const std::vector<std::wstring>& names);
  const std::vector<std::uint16_t>& GetAnchorFlags() const { return m_anchorFlags; }

 protected:
  CTvkPoint3d m_a;
  CTvkPoint3d m_b;
  std::vector<std::wstring> m_anchorNames;
  std::vector<std::uint16_t> m_anchorFlags;
};

/// Constant jack (26).
class CVerinData : public CVerinIncData {
  DECLARE_SERIAL(CVerinData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CVerinData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CVerinDataPage"); }
  std::wstring& AppendDescription(std::wstring& text) const override;
  BOOL CopyFrom(const CLoadData& other) override;
  double* GetThrust() { return &m_dThrust; }
  void SetThrust(double t) { m_dThrust = t; }

 private:
  double m_dThrust = 0.0;
};

/// Variable jack (41).
class CVerinVarData : public CVariableKind<CVerinIncData> {
  DECLARE_SERIAL(CVerinVarData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CVerinVarData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CVerinVarDataPage"); }
  BOOL Verify() override;
  std::wstring& AppendDescription(std::wstring& text) const override;
};

/// The load that stands for an elastic link while a mechanism goes to the solver (78);
/// never stored by itself.
class CElasticLoadData : public CVerinIncData {
 public:
  const char* GetClassName() const override { return "CElasticLoadData"; }
  CLoadDataPage* CreatePage() override { return nullptr; }
  std::array<double, 36>* stiffness = nullptr;
  std::array<double, 36>* damping = nullptr;
  std::array<double, 6>* further = nullptr;
  CLink* link = nullptr;
};

/// The constant spring of older documents (24), turned into a variable spring after reading.
class CRessortData : public CVerinIncData {
  DECLARE_SERIAL(CRessortData)

 public:
  /// The jack body, then, when reading, the free length and the stiffness; storing one says it
  /// should not happen and writes the jack body alone.
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CRessortData"; }
  /// Converted to a variable spring after reading: never defined in the sheet nor described;
  /// asked for either, it says so and gives nothing.
  CLoadDataPage* CreatePage() override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  /// The jack's verification; always valid.
  BOOL Verify() override;
  BOOL CopyFrom(const CLoadData& other) override;
  double GetFreeLength() const { return m_dFreeLength; }
  double GetStiffness() const { return m_dStiffness; }
  void SetValues(double freeLength, double stiffness)
  {
    m_dFreeLength = freeLength;
    m_dStiffness = stiffness;
  }

 private:
  double m_dFreeLength = 0.0;
  double m_dStiffness = 0.0;
};

/// Spring (56), and through its kind field the variable damper (57) and torsion bar (48).
class CRessortVarData : public CVariableKind<CVerinIncData> {
  DECLARE_SERIAL(CRessortVarData)

 public:
  enum Kind : int { kSpring = 0, kDamper = 1, kTorsionBar = 2 };

  CRessortVarData();
  ~CRessortVarData() override;
  /// The helix of a spring whose drawing is ready, along A to B (none otherwise).
  void BuildRepresentation() override;
  /// The helix placed on the anchors when either moved by more than 1e-6, drawn green when
  /// highlighted, else in its colour.
  void DrawRepresentation(COLORREF colour, BOOL highlighted, int position) override;
  /// "Représentation 3D": the spring drawing dialog on this data (through the dialog
  /// service), its values set back on OK.
  void OnRepresentation3D() override;
  /// The helix (null when none is built).
  const CGLSpring* GetSpring() const { return m_spring.get(); }
  /// Jack body, mixin, free length, coefficient, by curve, kind, drawing values; a stored
  /// quality 0 reads as 20.
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CRessortVarData"; }
  CLoadDataPage* CreatePage() override { return MakePage("CRessortVarDataPage"); }
  BOOL Verify() override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  BOOL CopyFrom(const CLoadData& other) override;

  int GetKind() const { return m_nKind; }
  double* GetFreeLength() { return &m_dFreeLength; }
  double* GetCoefficient() { return &m_dCoefficient; }
  int IsByCurve() const { return m_nByCurve; }
  void SetCharacteristic(int byCurve, double freeLength, double coefficient);
  int GetShow3D() const { return m_nShow3D; }
  void SetShow3D(int show) { m_nShow3D = show; }
  int GetQuality() const { return m_nQuality; }
  bool IsDrawingReady() const { return m_nReady != 0; }
  /// Show 3-D, type, end, colour, De and d (metres), turns and quality.
  void SetDrawingValues(int show, int type, int end, std::int32_t colour, double outer, double wire, int turns,
                        int quality);
  /// The same values as stored (De and d in metres).
  void GetDrawingValues(int& show, int& type, int& end, std::int32_t& colour, double& outer, double& wire, int& turns,
                        int& quality) const
  {
    show = m_nShow3D, type = m_nType, end = m_nEnd, colour = m_nColour;
    outer = m_dOuter, wire = m_dWire, turns = m_nTurns, quality = m_nQuality;
  }

 protected:
  void UpdateReady();

  std::int32_t m_nKind = kSpring;
  double m_dFreeLength = 0.0;
  double m_dCoefficient = 0.0;
  std::int32_t m_nByCurve = 0;
  std::int32_t m_nReady = 0;
  std::int32_t m_nColour = 12632256;
  std::int32_t m_nShow3D = 1;
  std::int32_t m_nType = 0;
  std::int32_t m_nEnd = 0;
  double m_dOuter = 0.0;
  double m_dWire = 0.0;
  std::int32_t m_nTurns = 0;
  std::int32_t m_nQuality = 20;

 private:
  /// The helix's placement: origin A, its axis along AB, turned about it so that the
  /// reference direction r (when perpendicular to AB) is its second column.
  void PlaceFrame(const CTvkPoint3d& a, const CTvkPoint3d& b, const CTvkVector3d& r = CTvkVector3d());
  /// The anchors where the CAD model has them now (they follow their parts as the mechanism
  /// moves) and the first anchor's reference direction; false, nothing given, when the model
  /// cannot give them (fewer than two anchor names, a part or the assembly missing).
  bool ReadAnchors(CTvkPoint3d& a, CTvkPoint3d& b, CTvkVector3d& r) const;

  std::unique_ptr<CGLSpring> m_spring;
  CTvkPoint3d m_lastA;
  CTvkPoint3d m_lastB;
};

class CAmortisseurVarData : public CRessortVarData {
  DECLARE_SERIAL(CAmortisseurVarData)

 public:
  CAmortisseurVarData() { m_nKind = kDamper; }
  const char* GetClassName() const override { return "CAmortisseurVarData"; }
};

class CBarreTorsionVarData : public CRessortVarData {
  DECLARE_SERIAL(CBarreTorsionVarData)

 public:
  CBarreTorsionVarData() { m_nKind = kTorsionBar; }
  const char* GetClassName() const override { return "CBarreTorsionVarData"; }
  /// A rotation arrow at A about A to B and one at B about B to A.
  void BuildDisplayLists(CLoadSymbolLists& lists, double length) const override;
};

/// The weight of one part (32): gravity times mass at the centre of gravity.
class CWeightData : public CLoadData {
 public:
  const char* GetClassName() const override { return "CWeightData"; }
  /// The part's centre of gravity; unchanged without a part.
  void GetApplicationPoint(CTvkPoint3d& point) const;
  /// The gravity in the assembly frame times the mass; unchanged without a part.
  void GetForce(CTvkVector3d& force) const;
  /// The gravity as stored times the mass, and the gravity's frame.
  void GetReferenceFrame(CTvkVector3d& vector, CTvkMatrix3x3& frame) const;
  std::wstring& AppendDescription(std::wstring& text) const override;
  /// An arrow at the centre of gravity along the force.
  void BuildDisplayLists(CLoadSymbolLists& lists, double length) const override;
};

}  // namespace torvik_10102006
