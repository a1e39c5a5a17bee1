// Link geometry from the entities picked on the two parts of a link: the frame kinds
// (pivots, sliders, ball joints, linear contacts, generalised) and the contact kinds (point
// contact, gear pairs, rack and pinion, bevel and worm gears, belts, cams).
#pragma once

#include "addin/cad/entity_records.h"

#include <array>
#include <vector>

namespace torvik_10102006 {

/// The link-analysis settings a link's pages and data write just before an analysis.
struct CLinkAnalysisSettings {
  int centreAtContact = 0;
  int forcedContact = 0;
  double helixAngle = 0.0;  ///< degrees
  double radius1 = 0.0;     ///< metres
  double radius2 = 0.0;
  int teeth1 = 0;
  int teeth2 = 0;
  int beltType = 1;
  /// Written by the belt analysis: pulley centres 1 and 2, tangent points 1 and 2.
  std::array<double, 12> beltPoints{};
};

/// The one block of settings of the add-in.
CLinkAnalysisSettings& LinkAnalysisSettings();

/// A contact between a cam and its follower, assembly coordinates: the point (the query
/// point on input), the unit normal from the cam, the tangent and the distance.
struct CamContact {
  std::array<double, 3> point{};
  std::array<double, 3> normal{};
  std::array<double, 3> tangent{};
  double distance = 0.0;
};

/// The cam contact searches over the cam's faces (entity names), each placed by its
/// component: true when a contact was found, the record then filled.
class ICamSearch {
 public:
  virtual ~ICamSearch() = default;
  /// The nearest point of the faces to record.point, with the normal there.
  virtual bool FindClosestPoint(const std::vector<std::wstring>& faces, CamContact& record) = 0;
  /// A plane follower's contact by minimum distance; mode 1 takes the point on the face.
  virtual bool FindContactAlongRay(const std::wstring& follower, const std::vector<std::wstring>& faces, int mode,
                                   CamContact& record) = 0;
  /// A cylinder or line follower's contact, record.point holding its origin.
  virtual bool FindFollowerContact(const std::wstring& follower, const std::vector<std::wstring>& faces,
                                   int centreAtContact, int mode, CamContact& record) = 0;
};

/// The searches the cam analysis uses (none: cams give no result); installing returns the
/// previous one.
ICamSearch* CurrentCamSearch();
ICamSearch* SetCamSearch(ICamSearch* search);

/// The analyser of picked entities for one link kind. Inputs are CTvkEntity pointers (not
/// owned); the first part name is part 1. Results hold 19 doubles: centre, rows X Y Z,
/// geometry code, swap flag, values 14-18 of the kind.
class CEntityAnalyser : public CAnalyser {
 public:
  explicit CEntityAnalyser(int linkKind) : m_nKind(linkKind) {}
  ~CEntityAnalyser() override;

  /// Nonzero when a result was added.
  int Analyse(int flag) override;
  int GetResultSize() const override { return 19; }

  /// Whether the link kind takes entities of that kind.
  static bool Accepts(int linkKind, int entityKind);

 private:
  using List = std::vector<CTvkEntity*>;

  /// The accepted entities of the first part into `first`, the others into `second`; whether
  /// both got one.
  bool SplitByPart(List& first, List& second) const;
  List Collect() const;
  bool AddFrameResult(const CTvkPoint3d& centre, const CTvkMatrix3x3& frame, double swap,
                      const std::vector<void*>& entities, const double* values = nullptr);
  /// A gear result: the contact, the frame, values 14 and 15 the two pitch radii.
  bool AddRadiiResult(const CTvkPoint3d& contact, const CTvkMatrix3x3& frame, CTvkEntity* first, CTvkEntity* second,
                      double rho1, double rho2);
  bool EntityFrameResult(CTvkEntity* entity, CTvkEntity* at = nullptr);
  bool FallbackFrame();

  bool AnalyseLinearAnnular();
  bool AnalyseLinearRectilinear();
  bool AnalyseAxisJoint();
  bool AnalyseSlider();
  bool AnalyseBallJoint();
  bool AnalyseGeneralised();
  bool AnalysePointContact();
  bool AnalyseGearPair();
  bool AnalyseRackPinion();
  bool AnalyseBevelGear();
  bool AnalyseWormGear();
  bool AnalyseBelt();
  bool AnalyseCam();

  bool PlaneContact(CTvkEntity* surface, CTvkEntity* body, double swap);
  bool CylinderContact(CTvkEntity* surface, CTvkEntity* body, double swap);
  bool SphereContact(CTvkEntity* surface, CTvkEntity* body, double swap);
  bool ConeContact(CTvkEntity* surface, CTvkEntity* body, double swap);
  /// A gear of list a against a flat of list b; the contact point comes out.
  static bool GearAgainstFlat(const List& gears, const List& flats, bool tangency, CTvkEntity*& gear,
                              CTvkEntity*& flat, CTvkPoint3d& contact);

  int m_nKind;
};

/// One or two points from the picked entities (load points, jack anchors): 3 doubles each.
class CPointAnalyser : public CAnalyser {
 public:
  explicit CPointAnalyser(int points) : m_nPoints(points) {}
  ~CPointAnalyser() override;
  int Analyse(int flag) override;
  int GetResultSize() const override { return 3; }

 private:
  int m_nPoints;
};

/// A frame from a picked plane, circle, reference plane or sketch: rows X Y Z, then the
/// origin, with the entity's axis as Z.
class CUCSAnalyser : public CAnalyser {
 public:
  CUCSAnalyser() = default;
  ~CUCSAnalyser() override;
  int Analyse(int flag) override;
  int GetResultSize() const override { return 12; }
};

}  // namespace torvik_10102006
