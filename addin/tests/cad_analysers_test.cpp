// The entity, point and frame analysers over hand-made entity records.
#include "addin/cad/entity_analyser.h"
#include "addin/cad/entity_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tvk_model_test {

using namespace torvik_10102006;

namespace {

// Feeds analysers with records built in memory and checks the numeric arrays they return, so no
// CAD document is needed. Each test keeps its records in a Picks store and passes raw pointers to
// RunOn, which names the two parts, adds the picks in order, analyses and returns the result
// count. The test then reads a result by index. The link analyses also depend on the global
// LinkAnalysisSettings, so the tests that use them reset it first. Lengths are in metres, and kMm
// converts from millimetres.
constexpr double kMm = 0.001;

/// Entities of one test, owned here.
class Picks {
 public:
  // The returned pointer stays valid as long as this Picks lives. The default second axis x suits
  // the default axis z; callers whose axis is x pass another one so that the two stay
  // perpendicular.
  CTvkEntity* Add(int kind, const wchar_t* owner, std::array<double, 3> p, std::array<double, 3> axis = {0, 0, 1},
                  double radius = 0.0, double angle = 0.0, std::array<double, 3> second = {1, 0, 0})
  {
    auto e = std::make_unique<CTvkEntity>();
    e->SetKind(kind);
    e->SetOwnerName(owner);
    // Numbered before the insertion, so names run e0, e1 and so on and are unique within one
    // store. The cam test relies on this to recognise a face by name.
    e->SetName(std::wstring(L"e") + std::to_wstring(m_entities.size()));
    // Record layout: point in 0 to 2, axis in 3 to 5, radius in 6, angle in 7, second axis in 9 to
    // 11. Slot 8 stays zero here.
    const double g[12] = {p[0], p[1], p[2], axis[0], axis[1], axis[2], radius, angle, 0.0,
                          second[0], second[1], second[2]};
    e->SetGeometry(g);
    m_entities.push_back(std::move(e));
    return m_entities.back().get();
  }
  std::vector<CTvkEntity*> All() const
  {
    std::vector<CTvkEntity*> all;
    for (const auto& e : m_entities) all.push_back(e.get());
    return all;
  }

 private:
  // Held by pointer because growth of the vector moves the pointers, not the records; pointers
  // handed out earlier keep working.
  std::vector<std::unique_ptr<CTvkEntity>> m_entities;
};

/// Runs an analyser of the kind over the picks in order; the result count.
int RunOn(CAnalyser& analyser, const std::vector<CTvkEntity*>& picks)
{
  // These must match the owner names given to Picks::Add, since the analysers work between these
  // two parts.
  analyser.SetPartNames(L"P1<1>", L"P2<1>");
  for (CTvkEntity* e : picks) analyser.AddEntity(e);
  analyser.Analyse(0);
  return analyser.GetResultCount();
}

}  // namespace

TEST(EntityAnalyserTest, FrameKindsAndContacts)
{
  using E = CTvkEntity;
  LinkAnalysisSettings() = CLinkAnalysisSettings();
  struct Case {
    const char* what;
    int kind;
    std::vector<CTvkEntity*> picks;
    int count;
    std::array<double, 3> centre;
    // Expected r[12] and r[13]. The code can differ from the kind asked for: the vertex outside a
    // cylinder is analysed as 9 and reported as 45.
    double code, swap;
    // Pairs of an index into the result array and the value expected there.
    std::vector<std::pair<int, double>> values;
  };
  Picks p;
  CTvkEntity* cylinder = p.Add(E::kCylinder, L"P1<1>", {0, 0, 0}, {0, 0, 1}, 5 * kMm);
  CTvkEntity* vertex = p.Add(E::kPoint, L"P2<1>", {0, 0, 3 * kMm}, {1, 0, 0}, 0, 0, {0, 1, 0});
  CTvkEntity* plane = p.Add(E::kPlane, L"P1<1>", {0, 0, 0}, {0, 0, 1});
  CTvkEntity* sphere = p.Add(E::kSphere, L"P2<1>", {0, 0, 10 * kMm}, {1, 0, 0}, 10 * kMm, 0, {0, 1, 0});
  CTvkEntity* c20 = p.Add(E::kCircle, L"P1<1>", {0, 0, 0}, {0, 0, 1}, 20 * kMm);
  // 20 + 30 = 50 mm, the centre distance, so the circles touch externally at x = 20 mm and r[16]
  // is 1.
  CTvkEntity* c30 = p.Add(E::kCircle, L"P2<1>", {50 * kMm, 0, 0}, {0, 0, 1}, 30 * kMm);
  // 50 - 20 = 30 mm, the centre distance, so the small circle touches from inside, at x = 30 - 50
  // = -20 mm, and r[16] is 0.
  CTvkEntity* c50 = p.Add(E::kCircle, L"P2<1>", {30 * kMm, 0, 0}, {0, 0, 1}, 50 * kMm);
  // The radius is 25 mm: 20 + 25 leaves a gap of 5 mm over the 50 mm between centres.
  CTvkEntity* c30far = p.Add(E::kCircle, L"P2<1>", {50 * kMm, 0, 0}, {0, 0, 1}, 25 * kMm);
  const double half = std::sqrt(0.5);
  // Cones of half-angles 30 and 60 degrees whose apex is the origin, axes x and y.
  const double a30 = M_PI / 6, a60 = M_PI / 3;
  // The radius belongs to the record's point, 0.1 m before the apex. As 30 + 60 = 90 degrees, the
  // angle between the axes, the two cones share a line, and the contact (-0.1, -0.0577, 0) lies on
  // it.
  CTvkEntity* cone30 = p.Add(E::kCone, L"P1<1>", {-0.1, 0, 0}, {1, 0, 0}, 0.1 * std::tan(a30), a30, {0, 1, 0});
  CTvkEntity* cone60 = p.Add(E::kCone, L"P2<1>", {0, -0.1, 0}, {0, 1, 0}, 0.1 * std::tan(a60), a60, {1, 0, 0});
  (void)half;
  const double a45 = M_PI / 4;
  // 30 + 45 degrees falls short of the 90 between the axes, so the cones share no line. The
  // expected contact (-0.1, -0.1, 0) is 0.1 from both axes, as for equal teeth counts.
  CTvkEntity* cone45 = p.Add(E::kCone, L"P2<1>", {0, -0.1, 0}, {0, 1, 0}, 0.1 * std::tan(a45), a45, {1, 0, 0});
  CTvkEntity* worm = p.Add(E::kCylinder, L"P1<1>", {0, 0, 0}, {1, 0, 0}, 0.01, 0, {0, 1, 0});
  // The radii 0.01 and 0.04 add up to the distance 0.05, yet the expected split is 0.025 each: the
  // radii do not set it.
  CTvkEntity* wheel = p.Add(E::kCylinder, L"P2<1>", {0, 0.05, 0}, {0, 0, 1}, 0.04, 0, {1, 0, 0});
  // 10 mm from the axis of a cylinder of radius 5 mm, which leaves the 5 mm expected in r[18].
  CTvkEntity* outside = p.Add(E::kPoint, L"P2<1>", {10 * kMm, 0, 0}, {1, 0, 0}, 0, 0, {0, 1, 0});
  const std::vector<Case> cases = {
      {"pivot: cylinder then vertex", 14, {cylinder, vertex}, 1, {0, 0, 3 * kMm}, 14, 0, {}},
      {"pivot: vertex then cylinder", 14, {vertex, cylinder}, 1, {0, 0, 3 * kMm}, 14, 0, {}},
      {"pivot: vertex alone", 14, {vertex}, 0, {}, 0, 0, {}},
      {"sphere 10 above a plane", 9, {plane, sphere}, 1, {0, 0, 10 * kMm}, 9, 0, {{15, 10 * kMm}, {18, 10 * kMm}}},
      {"circles 20 and 30, 50 apart", 18, {c20, c30}, 1, {20 * kMm, 0, 0}, 18, 0,
       {{14, 20 * kMm}, {15, 30 * kMm}, {16, 1}}},
      {"circles 20 and 50, 30 apart", 18, {c20, c50}, 1, {-20 * kMm, 0, 0}, 18, 0, {{16, 0}}},
      {"cones with a common apex", 35, {cone30, cone60}, 1, {-0.1, -0.1 * std::tan(a30), 0}, 35, 0, {}},
      {"vertex outside a cylinder", 9, {outside, cylinder}, 1, {10 * kMm, 0, 0}, 45, 0,
       {{14, 5 * kMm}, {16, 1}, {18, 5 * kMm}}},
      {"cones 30 and 45 degrees: the pitch cones of 2 and 2 teeth", 35, {cone30, cone45}, 1,
       {-0.1, -0.1, 0}, 35, 0, {{14, 0.1}, {15, 0.1}}},
      {"worm and wheel without teeth: half the distance each", 36, {worm, wheel}, 1, {0, 0.025, 0}, 36, 0,
       {{14, 0.025}, {15, 0.025}}},
      {"elastic: no result", 78, {cylinder, vertex}, 0, {}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // A new analyser for each row, so no picks carry over from the previous one.
    CEntityAnalyser analyser(c.kind);
    ASSERT_EQ(RunOn(analyser, c.picks), c.count) << c.what;
    if (c.count == 0) continue;
    // Slots 0 to 2 hold the contact point, 12 the kind code, 13 the swap flag; the meaning of 14
    // to 18 depends on the kind.
    double r[19];
    analyser.GetResult(r, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], c.centre[i], 1e-12) << c.what << " " << i;
    EXPECT_EQ(r[12], c.code) << c.what;
    EXPECT_EQ(r[13], c.swap) << c.what;
    for (const auto& [index, value] : c.values) EXPECT_NEAR(r[index], value, 1e-12) << c.what << " " << index;
  }
  // Circles that do not fit, before any teeth count: a contact on the first circle, so that
  // the page learns the wheels do not touch and asks for the counts.
  {
    CEntityAnalyser apart(18);
    ASSERT_EQ(RunOn(apart, {c20, c30far}), 1);
    double r[19];
    apart.GetResult(r, 0);
    EXPECT_NEAR(r[0], 20 * kMm, 1e-12);
  }
  // Circles that do not fit: the contact from the teeth counts, 20 from the first axis.
  LinkAnalysisSettings().teeth1 = 20;
  LinkAnalysisSettings().teeth2 = 30;
  CEntityAnalyser gears(18);
  ASSERT_EQ(RunOn(gears, {c20, c30far}), 1);
  double r[19];
  gears.GetResult(r, 0);
  EXPECT_NEAR(r[0], 20 * kMm, 1e-12);
  LinkAnalysisSettings() = CLinkAnalysisSettings();
}

TEST(EntityAnalyserTest, ABeltOnTwoPulleys)
{
  LinkAnalysisSettings() = CLinkAnalysisSettings();
  Picks p;
  CTvkEntity* big = p.Add(CTvkEntity::kCylinder, L"P1<1>", {0, 0, 0.015}, {0, 0, 1}, 0.1, 0, {1, 0, 0});
  CTvkEntity* small = p.Add(CTvkEntity::kCylinder, L"P2<1>", {0.3, 0, 0.015}, {0, 0, 1}, 0.05, 0, {1, 0, 0});
  CEntityAnalyser belt(60);
  ASSERT_EQ(RunOn(belt, {big, small}), 1);
  double r[19];
  belt.GetResult(r, 0);
  EXPECT_NEAR(r[14], 0.1, 1e-12);
  EXPECT_NEAR(r[15], 0.05, 1e-12);
  EXPECT_NEAR(r[16], 0.3, 1e-12);
  // The analysis leaves the belt's points in the global settings, not in the result array. Slots 6
  // to 8 and 9 to 11 are the two ends of one straight strand.
  const auto& points = LinkAnalysisSettings().beltPoints;
  const double strand = std::hypot(points[9] - points[6], points[10] - points[7], points[11] - points[8]);
  // An open belt: the strand's length uses the difference of the radii, 0.1 - 0.05, giving about
  // 0.2958. A crossed belt would use their sum.
  EXPECT_NEAR(strand, std::sqrt(0.3 * 0.3 - 0.05 * 0.05), 1e-9);
}

TEST(PointAndFrameAnalysersTest, PointsAndFrames)
{
  Picks p;
  CTvkEntity* vertex = p.Add(CTvkEntity::kPoint, L"P1<1>", {1, 2, 3});
  CTvkEntity* sphere = p.Add(CTvkEntity::kSphere, L"P2<1>", {4, 5, 6}, {1, 0, 0}, 0.5, 0, {0, 1, 0});
  CTvkEntity* vertex2 = p.Add(CTvkEntity::kPoint, L"P1<1>", {7, 8, 9});
  {
    CPointAnalyser two(2);
    ASSERT_EQ(RunOn(two, {vertex, sphere}), 2);
    double r[3];
    two.GetResult(r, 1);
    // Results follow the pick order, and a sphere counts as a point through its centre.
    EXPECT_EQ(r[0], 4);
  }
  {
    CPointAnalyser two(2);
    // Both vertices belong to P1<1>, and a pair on one part gives no result.
    EXPECT_EQ(RunOn(two, {vertex, vertex2}), 0);
  }
  CTvkEntity* face = p.Add(CTvkEntity::kPlane, L"P1<1>", {0, 0, 1}, {0, 0, 1}, 0, 0, {1, 0, 0});
  CUCSAnalyser frame;
  ASSERT_EQ(RunOn(frame, {face}), 1);
  // Unlike the link results, this array starts with the axes: X in 0 to 2, from the plane's second
  // axis, and Z in 6 to 8, from its normal.
  double r[12];
  frame.GetResult(r, 0);
  EXPECT_NEAR(r[6], 0, 1e-12);
  EXPECT_NEAR(r[7], 0, 1e-12);
  EXPECT_NEAR(r[8], 1, 1e-12);
  EXPECT_NEAR(r[0], 1, 1e-12);
  CTvkEntity* cylinder = p.Add(CTvkEntity::kCylinder, L"P1<1>", {0, 0, 0}, {0, 0, 1}, 1.0);
  CUCSAnalyser none;
  EXPECT_EQ(RunOn(none, {cylinder}), 0);
}

namespace {

/// A cam whose faces answer as one plane y = 0, normal +y.
class ScriptedCamSearch : public ICamSearch {
 public:
  bool FindClosestPoint(const std::vector<std::wstring>& faces, CamContact& record) override
  {
    // The parameter hides the member of the same name, hence the explicit this.
    this->faces = faces;
    // Projects the input point on the plane: x and z keep the values the analyser passed in.
    record.point[1] = 0.0;
    record.normal = {0, 1, 0};
    return true;
  }
  bool FindContactAlongRay(const std::wstring&, const std::vector<std::wstring>&, int mode, CamContact& record) override
  {
    modes.push_back(mode);
    record.point = {0.1, 0, 0};
    record.normal = {0, 1, 0};
    // Not derived from the geometry; the flat follower case expects to find this number in r[18].
    record.distance = 0.002;
    return true;
  }
  bool FindFollowerContact(const std::wstring&, const std::vector<std::wstring>&, int, int, CamContact&) override
  {
    return false;
  }
  std::vector<std::wstring> faces;
  std::vector<int> modes;
};

}  // namespace

TEST(EntityAnalyserTest, CamsThroughTheContactSearches)
{
  LinkAnalysisSettings() = CLinkAnalysisSettings();
  Picks p;
  CTvkEntity* ball = p.Add(CTvkEntity::kSphere, L"P1<1>", {0.02, 0.03, 0}, {1, 0, 0}, 0.005, 0, {0, 1, 0});
  CTvkEntity* face = p.Add(CTvkEntity::kCylinder, L"P2<1>", {0, -0.04, 0}, {0, 0, 1}, 0.04);
  {
    CEntityAnalyser none(52);
    // Has to run before SetCamSearch below, as it checks the case without a search.
    EXPECT_EQ(RunOn(none, {ball, face}), 0);  // no search installed
  }
  ScriptedCamSearch search;
  ICamSearch* previous = SetCamSearch(&search);
  LinkAnalysisSettings().centreAtContact = 1;
  LinkAnalysisSettings().forcedContact = 0;
  CEntityAnalyser cam(52);
  ASSERT_EQ(RunOn(cam, {ball, face}), 1);
  double r[19];
  cam.GetResult(r, 0);
  EXPECT_EQ(r[12], 59);
  // The ball's centre is at y = 0.03 and its radius is 0.005, so the contact is at 0.025. r[18]
  // keeps the full 0.03 from the centre to the cam plane.
  EXPECT_NEAR(r[1], 0.025, 1e-12);  // 5 mm from the ball's centre towards the cam
  EXPECT_NEAR(r[18], 0.03, 1e-12);
  EXPECT_EQ(search.faces, std::vector<std::wstring>{face->GetName()});
  CTvkEntity* plane = p.Add(CTvkEntity::kPlane, L"P1<1>", {0, 0.002, 0}, {0, -1, 0});
  CEntityAnalyser flat(52);
  ASSERT_EQ(RunOn(flat, {plane, face}), 1);
  flat.GetResult(r, 0);
  EXPECT_NEAR(r[18], 0.002, 1e-12);
  // One entry after both runs: the flat follower used the ray search once, with mode 1, and the
  // ball did not use it.
  EXPECT_EQ(search.modes, std::vector<int>{1});
  // The search is a local object, so the global pointer must be put back before it goes out of
  // scope.
  SetCamSearch(previous);
  LinkAnalysisSettings() = CLinkAnalysisSettings();
}

}  // namespace tvk_model_test
