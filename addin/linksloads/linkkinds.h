// The link kinds that add values to the common link data: gear pairs and friction wheels,
// rack and pinion, cam, belt, point contact, freewheel, helical, free and elastic links.
#pragma once

#include "addin/linksloads/linkdata.h"
#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <memory>

class CGLBelt;

namespace torvik_10102006 {

/// Gear pair (18); the bevel gear (35), worm and wheel (36), cylindrical (37) and conical
/// (38) friction wheels share its record and stored form and report its class.
class CPignonRoueData : public CLinkData {
  DECLARE_SERIAL(CPignonRoueData)

 public:
  CPignonRoueData();
  /// Base, then radii, angles, tangency (always), helix direction (version 8 on: older
  /// files give the hand by the helix angle's sign), teeth counts (version 11 on).
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CPignonRoueData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CPignonRoueDataPage"); }
  BOOL Recompute() override;
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  void ApplyFrame(const LinkRecord& record) override;

  double* GetPinionRadius() { return &m_dRadius1; }
  double* GetWheelRadius() { return &m_dRadius2; }
  double GetPressureAngle() const { return m_dPressureAngle; }
  double* GetHelixAngle() { return &m_dHelixAngle; }
  int IsExternal() const { return m_nTangency; }
  int GetHelixDirection() const { return m_nHelixDirection; }
  int GetTeethCount1() const { return m_nTeeth1; }
  int GetTeethCount2() const { return m_nTeeth2; }
  void SetPinionRadius(double r) { m_dRadius1 = r; }
  void SetWheelRadius(double r) { m_dRadius2 = r; }
  void SetPressureAngle(double a) { m_dPressureAngle = a; }
  void SetHelixAngle(double a) { m_dHelixAngle = a; }
  void SetExternal(int external) { m_nTangency = external; }
  void SetHelixDirection(int right) { m_nHelixDirection = right; }
  void SetTeethCount1(int n) { m_nTeeth1 = n; }
  void SetTeethCount2(int n) { m_nTeeth2 = n; }

 protected:
  /// Which description lines the kind shows: tangency, angles, worm text.
  virtual bool ShowsTangency() const { return true; }
  virtual bool ShowsAngles() const { return true; }
  virtual bool IsWorm() const { return false; }

  std::int32_t m_nTeeth1 = 0;
  std::int32_t m_nTeeth2 = 0;
  double m_dRadius1;
  double m_dRadius2;
  double m_dPressureAngle;
  double m_dHelixAngle;
  std::int32_t m_nTangency;
  std::int32_t m_nHelixDirection;
};

class CEngrenageConiqueData : public CPignonRoueData {
 public:
  const char* GetClassName() const override { return "CEngrenageConiqueData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CEngrenageConiqueDataPage"); }
 protected:
  bool ShowsTangency() const override { return false; }
};

class CRoueVisData : public CPignonRoueData {
 public:
  /// The helix angle starts at the worm's option.
  CRoueVisData();
  /// As the gear pair; a worm defined by mates in a file of version 11 on adds a warning.
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CRoueVisData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CRoueVisDataPage"); }
 protected:
  bool ShowsTangency() const override { return false; }
  bool IsWorm() const override { return true; }
};

class CFrictionCylindriqueData : public CPignonRoueData {
 public:
  const char* GetClassName() const override { return "CFrictionCylindriqueData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CFrictionCylindriqueDataPage"); }
 protected:
  bool ShowsAngles() const override { return false; }
};

class CFrictionConiqueData : public CFrictionCylindriqueData {
 public:
  const char* GetClassName() const override { return "CFrictionConiqueData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CFrictionConiqueDataPage"); }
 protected:
  bool ShowsTangency() const override { return false; }
};

/// Rack and pinion (19); the cylinder-on-plane friction drive (39) reports its class.
class CPignonCremData : public CLinkData {
  DECLARE_SERIAL(CPignonCremData)

 public:
  CPignonCremData();
  /// Base, radius, angles, helix direction (version 8 on; older: sign of the helix angle).
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CPignonCremData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CPignonCremDataPage"); }
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  void ApplyFrame(const LinkRecord& record) override;

  double* GetPinionRadius() { return &m_dRadius; }
  double* GetPressureAngle() { return &m_dPressureAngle; }
  double* GetHelixAngle() { return &m_dHelixAngle; }
  int GetHelixDirection() const { return m_nHelixDirection; }
  void SetPinionRadius(double r) { m_dRadius = r; }
  void SetPressureAngle(double a) { m_dPressureAngle = a; }
  void SetHelixAngle(double a) { m_dHelixAngle = a; }
  void SetHelixDirection(int right) { m_nHelixDirection = right; }

 protected:
  virtual bool ShowsAngles() const { return true; }

  double m_dRadius;
  double m_dPressureAngle;
  double m_dHelixAngle;
  std::int32_t m_nHelixDirection;
};

class CFrictionCylindrePlanData : public CPignonCremData {
 public:
  const char* GetClassName() const override { return "CFrictionCylindrePlanData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CFrictionCylindrePlanDataPage"); }
 protected:
  bool ShowsAngles() const override { return false; }
};

/// The shock options of a contact link (cam, point contact): the coefficient of
/// restitution, the limit rebound (a velocity, or a height with its flag) and forced contact.
class CContactShockOptions {
 public:
  double GetRestitution() const { return m_dRestitution; }
  void SetRestitution(double r) { m_dRestitution = r; }
  double GetLimitRebound() const { return m_dLimitRebound; }
  void SetLimitRebound(double v) { m_dLimitRebound = v; }
  int GetForcedContact() const { return m_nForcedContact; }
  void SetForcedContact(int forced) { m_nForcedContact = forced; }
  int GetLimitAsHeight() const { return m_nLimitAsHeight; }
  void SetLimitAsHeight(int height) { m_nLimitAsHeight = height; }

 protected:
  double m_dRestitution = 0.0;
  double m_dLimitRebound = 0.001;
  std::int32_t m_nForcedContact = 1;
  std::int32_t m_nLimitAsHeight = 1;
};

/// Cam (52): follower shape and radius, contact options, the cam faces and transforms.
class CCameData : public CLinkData, public CContactShockOptions {
  DECLARE_SERIAL(CCameData)

 public:
  /// The plane follower's radius, added once to the analysed contact distance.
  static constexpr double kPlaneFollowerRadius = 10.0;

  CCameData();
  /// Base, then centre at contact (16 on), reserved (17 on), forced contact, restitution,
  /// limit rebound (21 on), contact distance, limit as height (22 on), option 2 (46 on).
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CCameData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CCameDataPage"); }
  /// Hints, base recomputation; 0 when objects are missing, else UpdateCamGeometry.
  BOOL Recompute() override;
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  void ApplyFrame(const LinkRecord& record) override;
  /// Follower shape and radius from the first entity, transforms, cam faces; 1 on success.
  BOOL UpdateCamGeometry();

  int GetContactMode() const { return m_nCentreAtContact; }
  void SetContactMode(int centre) { m_nCentreAtContact = centre; }
  double GetFollowerRadius() const { return m_dFollowerRadius; }
  int GetFollowerShape() const { return m_nFollowerShape; }
  double GetContactDistance() const { return m_dContactDistance; }
  void SetContactDistance(double d) { m_dContactDistance = d; }
  int GetContactOption2() const { return m_nContactOption2; }
  void SetContactOption2(int option) { m_nContactOption2 = option; }
  int GetReserved() const { return m_nReserved; }
  const std::vector<std::wstring>& GetCamFaces() const { return m_faces; }
  const std::array<double, 16>& GetCamTransform() const { return m_camTransform; }
  const std::array<double, 16>& GetFollowerTransform() const { return m_followerTransform; }

 private:
  std::int32_t m_nFollowerShape = 0;
  double m_dFollowerRadius = 0.0;
  std::array<double, 16> m_camTransform{};
  std::array<double, 16> m_followerTransform{};
  std::vector<std::wstring> m_faces;
  std::wstring m_follower;
  double m_dContactDistance = 0.0;
  std::int32_t m_nContactOption2 = 0;
  std::int32_t m_nCentreAtContact = 0;
  std::int32_t m_nReserved = 59;
  bool m_bFreshDistance = false;  ///< the contact distance came from an analysis not yet offset
};

/// Belt (60): two pulley radii, centre distance and belt type.
class CCourroieData : public CLinkData {
  DECLARE_SERIAL(CCourroieData)

 public:
  CCourroieData();
  ~CCourroieData() override;
  /// A new belt shape between the pulleys found at the ends of the first two marked
  /// entities; none when they cannot be read.
  void BuildRepresentation() override;
  /// With the option "afficher lien souple filaire" and the drawing enabled: the belt placed
  /// on the pulleys again when either moved by more than 1e-6, drawn green when
  /// highlighted, else in its colour.
  void DrawRepresentation(COLORREF colour, BOOL highlighted, int position) override;
  /// The belt shape (null when none is built).
  const CGLBelt* GetBelt() const { return m_belt.get(); }
  /// Base, radii, distance, two display values, colour, type and force flag as doubles,
  /// four reserved zeros. A stored type other than 1, 2, 4 or 8 reads as 1.
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CCourroieData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CCourroieDataPage"); }
  BOOL Recompute() override;
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  void ApplyFrame(const LinkRecord& record) override;

  double* GetFirstRadius() { return &m_dRadius1; }
  double* GetSecondRadius() { return &m_dRadius2; }
  double* GetCentreDistance() { return &m_dDistance; }
  int GetBeltType() const { return m_nType; }
  void SetFirstRadius(double r) { m_dRadius1 = r; }
  void SetSecondRadius(double r) { m_dRadius2 = r; }
  void SetCentreDistance(double d) { m_dDistance = d; }
  void SetBeltType(int type) { m_nType = type; }
  int GetForceValues() const { return m_nForceValues; }
  void SetForceValues(int force) { m_nForceValues = force; }
  std::int32_t GetColour() const { return m_nColour; }
  const CTvkMatrix3x3& GetAxes() const { return m_axes; }
  /// Whether the belt may be drawn (off while its page is open).
  int GetDrawingEnabled() const { return m_nDrawing; }
  void SetDrawingEnabled(int enabled) { m_nDrawing = enabled; }

 private:
  /// The pulley points A and B and the first pulley's axis u from the assembly; false
  /// (the belt shape then dropped) when they cannot be read.
  bool ReadPulleys(CTvkPoint3d& a, CTvkPoint3d& b, CTvkVector3d& u);
  /// The belt's placement: origin A, first axis AB, third axis u.
  void PlaceBelt(const CTvkPoint3d& a, const CTvkPoint3d& b, const CTvkVector3d& u);

  double m_dRadius1 = 0.0;
  double m_dRadius2 = 0.0;
  double m_dDistance = 0.0;
  CTvkMatrix3x3 m_axes;
  std::int32_t m_nForceValues = 0;
  std::int32_t m_nDrawing = 1;
  std::int32_t m_nColour = 12632256;
  std::int32_t m_nDisplay1 = 1;
  std::int32_t m_nDisplay2 = 1;
  std::int32_t m_nType = 1;
  std::unique_ptr<CGLBelt> m_belt;
  CTvkPoint3d m_lastA;
  CTvkPoint3d m_lastB;
};

/// Point contact (9): the surface and its dimensions, and the shock options.
class CPonctuelleData : public CLinkData, public CContactShockOptions {
  DECLARE_SERIAL(CPonctuelleData)

 public:
  enum Surface : int { kPlane = 9, kCylinder = 45, kSphere = 46, kCone = 47 };

  CPonctuelleData();
  /// Base, surface, radii, side (version 10 on), cone angle (cone only), offset and the
  /// shock options (version 20 on).
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CPonctuelleData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CPonctuelleDataPage"); }
  int GetSubKind() const override { return m_nSurface; }
  std::wstring& GetSubKindName(std::wstring& text) const override;
  BOOL Recompute() override;
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  void ApplyFrame(const LinkRecord& record) override;

  double* GetRadius1() { return &m_dRadius1; }
  double* GetRadius2() { return &m_dRadius2; }
  double* GetConeAngle() { return &m_dConeAngle; }
  int GetContactSide() const { return m_nSide; }
  double GetContactOffset() const { return m_dOffset; }
  void SetSurface(int surface) { m_nSurface = surface; }
  void SetRadius1(double r) { m_dRadius1 = r; }
  void SetRadius2(double r) { m_dRadius2 = r; }
  void SetConeAngle(double a) { m_dConeAngle = a; }
  void SetContactSide(int side) { m_nSide = side; }
  void SetContactOffset(double d) { m_dOffset = d; }

 private:
  std::int32_t m_nSurface = kPlane;
  double m_dRadius1 = 0.0;
  double m_dRadius2 = 0.0;
  double m_dConeAngle = 0.0;
  std::int32_t m_nSide = 0;
  double m_dOffset = 0.0;
};

/// Freewheel pivot (73) or slider (74): the allowed direction, one byte.
class CAntiRetourData : public CLinkData {
  DECLARE_SERIAL(CAntiRetourData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CAntiRetourData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CAntiRetourDataPage"); }
  BOOL CopyFrom(const CLinkData& other) override;
  std::uint8_t GetDirection() const { return m_direction; }
  void SetDirection(std::uint8_t direction) { m_direction = direction; }

 private:
  std::uint8_t m_direction = 1;
};

/// Helical link (17): thread pitch (m) and hand.
class CHelicoidaleData : public CLinkData {
  DECLARE_SERIAL(CHelicoidaleData)

 public:
  CHelicoidaleData();
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CHelicoidaleData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CHelicoidaleDataPage"); }
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  /// Base; in mates mode the pitch takes the record's first kind value when above 1e-20.
  void ApplyFrame(const LinkRecord& record) override;
  double* GetPitch() { return &m_dPitch; }
  int IsRightHanded() const { return m_nRightHand; }
  void SetPitch(double pitch) { m_dPitch = pitch; }
  void SetRightHanded(int right) { m_nRightHand = right; }

 private:
  double m_dPitch;
  std::int32_t m_nRightHand;
};

/// Free link (51): the free components.
class CMobilityData : public CLinkData {
  DECLARE_SERIAL(CMobilityData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CMobilityData"; }
  CLinkDataPage* CreatePage() override { return MakePage("CMobilityDataPage"); }
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  int GetMobilityMask() const { return m_nMask; }
  void SetMobilityMask(int mask) { m_nMask = mask; }

 private:
  std::int32_t m_nMask = 63;
};

/// Elastic link (78): active components, stiffness and damping (6x6, rows), six further
/// values (read from version 44 on).
class CElasticData : public CLinkData {
  DECLARE_SERIAL(CElasticData)

 public:
  void Serialize(CArchive& ar) override;
  const char* GetClassName() const override { return "CElasticData"; }
  /// The elastic link has no page: only the construction from the mates makes it.
  CLinkDataPage* CreatePage() override { return nullptr; }
  BOOL CopyFrom(const CLinkData& other) override;
  std::wstring& AppendDescription(std::wstring& text) const override;
  int GetActiveComponents() const { return m_nMask; }
  void SetActiveComponents(int mask) { m_nMask = mask; }
  std::array<double, 36>& GetStiffness() { return m_stiffness; }
  std::array<double, 36>& GetDamping() { return m_damping; }
  std::array<double, 6>& GetFurtherValues() { return m_further; }

 private:
  std::int32_t m_nMask = 63;
  std::array<double, 36> m_stiffness{};
  std::array<double, 36> m_damping{};
  std::array<double, 6> m_further{};
};

/// The lines "\n   Rx" ... "\n   Tz" of the set bits of a component mask.
std::wstring& AppendMaskLines(int mask, std::wstring& text);

}  // namespace torvik_10102006
