// Link geometry from the entities picked on the two parts of a link: the frame kinds
// (pivots, sliders, ball joints, linear contacts, generalised) and the contact kinds (point
// contact, gear pairs, rack and pinion, bevel gears, belts).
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

  void SplitByPart(List& first, List& second) const;
  List Collect() const;
  bool AddFrameResult(const CTvkPoint3d& centre, const CTvkMatrix3x3& frame, double swap,
                      const std::vector<void*>& entities, const double* values = nullptr);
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
  bool AnalyseBelt();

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
