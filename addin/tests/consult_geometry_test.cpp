// The computations of the consultation windows over the model, checked against closed forms:
// the four-bar's instant centre, the relative motion of its coupler about the crank pin, the
// equiprojectivity of a rigid body's velocity field, the clipping to a sphere, the stepping of
// the position group, the entries of isolated parts and the sampling of a face with a hole.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "addin/results/consult_geometry.h"
#include "cad_fixtures.h"

using namespace torvik_10102006;

namespace {

constexpr double kPi = std::numbers::pi;

double Distance(const vec3& a, const vec3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

/// A planar four-bar: frame pivots A = 0 and D = (d, 0), crank AB (length a, angle θ, speed
/// θ'), coupler BC (b), rocker DC (c), assembled with C above the line BD. The velocities come
/// from the loop closure V_C = V_B + β' k × (C - B) = φ' k × (C - D).
struct FourBar {
  double a = 0.1, b = 0.35, c = 0.2, d = 0.3;
  vec3 A{0, 0, 0}, B, C, D{0.3, 0, 0};
  double crankRate = 0, couplerRate = 0, rockerRate = 0;

  FourBar(double theta, double thetaRate) {
    D = {d, 0, 0};
    B = {a * std::cos(theta), a * std::sin(theta), 0};
    const double ex = D[0] - B[0], ey = D[1] - B[1];
    const double L = std::hypot(ex, ey);
    const double along = (b * b - c * c + L * L) / (2 * L);
    const double across = std::sqrt(b * b - along * along);
    C = {B[0] + (along * ex - across * ey) / L, B[1] + (along * ey + across * ex) / L, 0};
    crankRate = thetaRate;
    // V_B + β' k×(C-B) - φ' k×(C-D) = 0, k×r = (-r_y, r_x)
    const double vbx = -thetaRate * B[1], vby = thetaRate * B[0];
    const double m11 = -(C[1] - B[1]), m12 = (C[1] - D[1]);
    const double m21 = (C[0] - B[0]), m22 = -(C[0] - D[0]);
    const double det = m11 * m22 - m12 * m21;
    couplerRate = (-vbx * m22 + vby * m12) / det;
    rockerRate = (-m11 * vby + m21 * vbx) / det;
  }
  /// The instant centre of the coupler relative to the frame: lines AB and DC meet there.
  vec3 InstantCentre() const {
    const double ux = B[0] - A[0], uy = B[1] - A[1], wx = C[0] - D[0], wy = C[1] - D[1];
    const double den = ux * wy - uy * wx;
    const double t = ((D[0] - A[0]) * wy - (D[1] - A[1]) * wx) / den;
    return {A[0] + t * ux, A[1] + t * uy, 0};
  }
  vec3 CouplerCentre() const { return {(B[0] + C[0]) / 2, (B[1] + C[1]) / 2, 0}; }
  vec3 CouplerCentreVelocity() const {
    const vec3 vb{-crankRate * B[1], crankRate * B[0], 0};
    const vec3 r{CouplerCentre()[0] - B[0], CouplerCentre()[1] - B[1], 0};
    return {vb[0] - couplerRate * r[1], vb[1] + couplerRate * r[0], 0};
  }
};

const vec3 kZero{0, 0, 0};

}  // namespace

TEST(ConsultGeometryTest, CouplerAxisPassesThroughTheInstantCentreAtEveryPosition) {
  for (int j = 0; j < 36; ++j) {
    const double theta = 0.3 + 2 * kPi * j / 36;  // away from the frame's line, where AB ∥ DC
    const FourBar bar(theta, 2 * kPi);
    const vec3 G = bar.CouplerCentre();
    // Coupler relative to the frame, reduced at the coupler's centre.
    const KinematicTorsor t = RelativeTorsor(G, kZero, kZero, kZero, G, bar.CouplerCentreVelocity(),
                                             vec3{0, 0, bar.couplerRate});
    const CentralAxis axis = CentralAxisOf(t);
    ASSERT_TRUE(axis.exists) << j;
    EXPECT_NEAR(std::fabs(axis.direction[2]), 1.0, 1e-12);
    EXPECT_LT(Distance(axis.point, bar.InstantCentre()), 1e-9) << j;
    EXPECT_NEAR(axis.pitch, 0.0, 1e-12);
  }
}

TEST(ConsultGeometryTest, CouplerAboutTheCrankPinTurnsWithoutSliding) {
  for (double theta : {0.0, 0.7, 2.0, 4.1}) {
    const FourBar bar(theta, 2 * kPi);
    // Bielle relative to Manivelle at the pin B: the crank's centre is A, the coupler's is G.
    const KinematicTorsor t =
        RelativeTorsor(bar.B, kZero, kZero, vec3{0, 0, bar.crankRate}, bar.CouplerCentre(),
                       bar.CouplerCentreVelocity(), vec3{0, 0, bar.couplerRate});
    EXPECT_LT(t.velocity.length(), 1e-9);
    EXPECT_NEAR(t.omega.length(), std::fabs(bar.couplerRate - bar.crankRate), 1e-12);
    const CentralAxis axis = CentralAxisOf(t);
    EXPECT_LT(Distance(axis.point, bar.B), 1e-9);
  }
}

TEST(ConsultGeometryTest, ScrewMotionHasItsPitchAndAxis) {
  // Turning at 2 rad/s about the line x = 1, y = 0 (along z) while moving 0.5 m/s along it:
  // the origin moves at ω × (O - P) + 0.5 k = (0, -2, 0.5).
  KinematicTorsor t;
  t.point = kZero;
  t.omega = {0, 0, 2};
  t.velocity = {0, -2, 0.5};
  const CentralAxis axis = CentralAxisOf(t);
  ASSERT_TRUE(axis.exists);
  EXPECT_NEAR(axis.point[0], 1, 1e-15);
  EXPECT_NEAR(axis.point[1], 0, 1e-15);
  EXPECT_NEAR(axis.pitch, 0.25, 1e-15);
  // A pure translation has no axis: the central point is the reduction point.
  t.point = {0.2, 0.3, 0.4};
  t.omega = kZero;
  const CentralAxis none = CentralAxisOf(t);
  EXPECT_FALSE(none.exists);
  EXPECT_EQ(Distance(none.point, t.point), 0);
}

TEST(ConsultGeometryTest, AnAxoidKeepsItsAxisDownToARateOf1e12) {
  // The torsor's axis needs |ω| above 1e-9 (|ω|² >= 1e-18); the axoid's only |ω| >= 1e-12.
  struct Case {
    double rate;
    bool torsor, axoid;
  };
  for (const Case& c : {Case{2.0, true, true}, Case{1e-10, false, true}, Case{1.5e-12, false, true},
                        Case{0.9e-12, false, false}, Case{0.0, false, false}}) {
    SCOPED_TRACE(c.rate);
    KinematicTorsor t;
    t.point = {0.2, 0.3, 0.4};
    t.omega = {0, 0, c.rate};
    t.velocity = {0.1, 0, 0};
    EXPECT_EQ(CentralAxisOf(t).exists, c.torsor);
    const CentralAxis axis = AxoidAxisOf(t);
    EXPECT_EQ(axis.exists, c.axoid);
    if (c.axoid) {
      EXPECT_NEAR(axis.direction[2], 1.0, 1e-15);
    }
  }
}

TEST(ConsultGeometryTest, VelocitiesOfTwoPointsOfOneBodyHaveEqualProjections) {
  for (double theta : {0.0, 1.0, 2.5, 5.0}) {
    const FourBar bar(theta, 2 * kPi);
    const vec3 G = bar.CouplerCentre(), VG = bar.CouplerCentreVelocity(), W{0, 0, bar.couplerRate};
    vec3 u{bar.C[0] - bar.B[0], bar.C[1] - bar.B[1], 0};
    u.normalize();
    const vec3 P1{G[0] - 0.05 * u[0], G[1] - 0.05 * u[1], 0}, P2{G[0] + 0.05 * u[0], G[1] + 0.05 * u[1], 0};
    const vec3 p1 = ProjectOnLine(PointVelocity(G, VG, W, P1), P1, P2);
    const vec3 p2 = ProjectOnLine(PointVelocity(G, VG, W, P2), P1, P2);
    const double scale = std::max(p1.length(), 1e-300);
    EXPECT_LT(Distance(p1, p2) / scale, 1e-12) << theta;
    // The support line reaches 2 L² beyond each point: 0.02 m for points 0.1 m apart.
    const auto line = SupportLine(P1, P2);
    EXPECT_NEAR(Distance(line[0], P1), 0.02, 1e-15);
    EXPECT_NEAR(Distance(line[1], P2), 0.02, 1e-15);
  }
}

TEST(ConsultGeometryTest, ClipToSphereMeasuresBothEndsFromTheOriginalA) {
  struct Case {
    vec3 a, b;
    int result;
    vec3 newA, newB;
  } cases[] = {
      {{-10, 0, 0}, {10, 0, 0}, 2, {1, 0, 0}, {-1, 0, 0}},    // crossing: both ends on the sphere
      {{-10, 1, 0}, {10, 1, 0}, 1, {0, 1, 0}, {10, 1, 0}},    // touching from outside: A moves
      {{0, 1, 0}, {10, 1, 0}, 1, {0, 1, 0}, {10, 1, 0}},      // touching with A on it: A stays
      {{-10, 2, 0}, {10, 2, 0}, 0, {-10, 2, 0}, {10, 2, 0}},  // missing: untouched
      {{3, 3, 3}, {3, 3, 3}, 0, {3, 3, 3}, {3, 3, 3}},        // degenerate
  };
  for (const auto& c : cases) {
    vec3 a = c.a, b = c.b;
    EXPECT_EQ(ClipToSphere(a, b, kZero, 1.0), c.result);
    EXPECT_LT(Distance(a, c.newA), 1e-12);
    EXPECT_LT(Distance(b, c.newB), 1e-12);
  }
  // A inside, touching line impossible (a line through an inner point always crosses twice).
  vec3 a{0.5, 0, 0}, b{0.6, 0, 0};
  EXPECT_EQ(ClipToSphere(a, b, kZero, 1.0), 2);
  EXPECT_NEAR(a[0], 1, 1e-12);
  EXPECT_NEAR(b[0], -1, 1e-12);
}

TEST(ConsultGeometryTest, ClipVolumeAndAxisFollowTheMultiplier) {
  const std::array<double, 6> box{0, 2, 0, 2, 0, 1};  // half diagonal 1.5
  ClipVolume v = MakeClipVolume(box, 2.0);
  EXPECT_NEAR(v.radius, 3.0, 1e-15);
  EXPECT_NEAR(v.box.min(0), 1 - 3.0, 1e-12);
  EXPECT_NEAR(v.box.max(2), 0.5 + 3.0, 1e-12);
  // Multiplier 0 keeps the box and gives the half diagonal as radius.
  const ClipVolume kept = MakeClipVolume({0, 10, 0, 10, 0, 10}, 0.0, v);
  EXPECT_EQ(kept.box.min(0), v.box.min(0));
  EXPECT_NEAR(kept.radius, 0.5 * std::sqrt(300.0), 1e-12);
  vec3 e1, e2;
  ASSERT_TRUE(ClipAxis(v, {1, 1, 0.5}, {0, 0, 1}, e1, e2));
  EXPECT_NEAR(std::fabs(e2[2] - e1[2]), 6.0, 1e-12);
  v.spherical = true;
  ASSERT_TRUE(ClipAxis(v, {1, 1, 0.5}, {0, 0, 1}, e1, e2));
  EXPECT_NEAR(Distance(e1, e2), 6.0, 1e-12);
  EXPECT_FALSE(ClipAxis(v, {1, 5, 0.5}, {0, 0, 1}, e1, e2));
}

TEST(ConsultGeometryTest, ScalesOfTheArrows) {
  // The longest velocity arrow at size factor 1 is as long as the model, whatever the speed.
  for (double vmax : {0.01, 2.0, 50.0}) EXPECT_NEAR(VelocityFactor(1.0, vmax) * vmax, 1.0, 1e-12);
  EXPECT_EQ(VelocityFactor(1.0, 1e-9), 1.0);
  EXPECT_NEAR(TorsorResultantFactor(2.0, 4.0, 3.0), 0.075, 1e-15);
  EXPECT_NEAR(TorsorMomentFactor(2.0, 0.0, 3.0), 3.0, 1e-15);
  EXPECT_EQ(ShownValue(5e-7, 1e-6), 0.0);
  EXPECT_EQ(ShownValue(-2e-13), 0.0);
  EXPECT_EQ(ShownValue(1e-11), 1e-11);
}

TEST(ConsultGeometryTest, PositionGroupStepsWrapAndTheTimerFollowsTheSpeed) {
  const int last = 36;
  EXPECT_EQ(NextPosition(36, 5, last), 0);
  EXPECT_EQ(NextPosition(30, 5, last), 35);
  EXPECT_EQ(NextPosition(32, 5, last), 0);
  EXPECT_EQ(PreviousPosition(2, 5, last), last);
  EXPECT_EQ(PreviousPosition(0, 1, last), last);
  EXPECT_EQ(PreviousPosition(7, 5, last), 2);
  EXPECT_EQ(AutoTimerPeriod(100), 1);
  EXPECT_EQ(AutoTimerPeriod(50), 751);
  EXPECT_EQ(AutoTimerPeriod(0), 1501);
  EXPECT_EQ(IsolationTimerPeriod(100), 1);
  EXPECT_EQ(IsolationTimerPeriod(50), 251);
  EXPECT_EQ(IsolationTimerPeriod(0), 1001);
  EXPECT_EQ(ParsePosition(L"12", last), 12);
  EXPECT_EQ(ParsePosition(L"abc", last), -1);
  EXPECT_EQ(ParsePosition(L"100001", last), -1);
  EXPECT_EQ(ParsePosition(L"", last), -1);
  EXPECT_EQ(ParsePosition(L"-1", last), -1);
}

TEST(ConsultGeometryTest, EntriesOfIsolatedParts) {
  // Loads: a weight on Bielle, an inactive load, a spring between Bielle and Manivelle.
  const std::vector<ActingObject> loads{{true, L"Bielle", L""}, {false, L"Bielle", L""},
                                        {true, L"Manivelle", L"Bielle"}};
  // Links: an inactive one first, then Bati-Manivelle, Manivelle-Bielle, Bielle-Balancier.
  const std::vector<ActingObject> links{{false, L"Bati", L"Bielle"}, {true, L"Bati", L"Manivelle"},
                                        {true, L"Manivelle", L"Bielle"}, {true, L"Bielle", L"Balancier"}};
  const auto one = IsolatedPartEntries({L"Bielle"}, loads, links);
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[0].kind, 8);
  EXPECT_EQ(one[1].kind, 8);
  EXPECT_EQ(one[1].resultIndex, 1);  // the inactive load takes no slot
  EXPECT_EQ(one[1].side, 1);
  // A link's slot is its rank among the active links: the inactive first link takes none.
  EXPECT_EQ(one[2].kind, 7);
  EXPECT_EQ(one[2].resultIndex, 1);
  EXPECT_EQ(one[2].object, 2);
  EXPECT_EQ(one[2].side, 1);
  EXPECT_EQ(one[3].resultIndex, 2);
  EXPECT_EQ(one[3].side, 0);
  // Two isolated parts: the link between them is internal and dropped; the spring between
  // them is listed once for each.
  const auto two = IsolatedPartEntries({L"Bielle", L"Manivelle"}, loads, links);
  int springs = 0, internal = 0;
  for (const auto& e : two) {
    springs += e.kind == 8 && e.object == 2;
    internal += e.kind == 7 && e.object == 2;
  }
  EXPECT_EQ(springs, 2);
  EXPECT_EQ(internal, 0);
  EXPECT_EQ(two.size(), 5u);  // weight, spring twice, Bati-Manivelle, Bielle-Balancier
}

TEST(ConsultGeometryTest, LineOfActionComponentsAndFrictionCone) {
  box3 box;
  for (int k = 0; k < 3; ++k) box.restrict(k, -1, 1);
  std::array<vec3, 2> line;
  ASSERT_TRUE(LineOfAction(box, {0, 0.5, 0}, {3, 0, 0}, line));
  EXPECT_NEAR(line[0][0], -1 - 2 * 2 * 2, 1e-12);  // clipped to x = ±1, then 2 L (B - A) beyond
  EXPECT_NEAR(line[1][0], 1 + 2 * 2 * 2, 1e-12);
  EXPECT_FALSE(LineOfAction(box, kZero, kZero, line));
  EXPECT_FALSE(LineOfAction(box, {0, 5, 0}, {1, 0, 0}, line));

  const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<bool, 3> present;
  const auto parts = AxisComponents({2, 5e-7, -1}, identity, present);
  EXPECT_TRUE(present[0]);
  EXPECT_FALSE(present[1]);
  EXPECT_TRUE(present[2]);
  EXPECT_EQ(parts[2][2], -1);

  FrictionCone cone;
  ASSERT_TRUE(FrictionConeOf(1.0, 2.0, {0, 0, -3}, {0, 0, 1}, cone));
  EXPECT_NEAR(cone.halfAngle, kPi / 4, 1e-15);
  EXPECT_NEAR(cone.height, std::sqrt(0.5) * 6, 1e-12);
  EXPECT_EQ(cone.axis[2], -1);  // turned to point along the resultant
  EXPECT_FALSE(FrictionConeOf(0.0, 2.0, {0, 0, 1}, {0, 0, 1}, cone));
  // A spur gear (no helix) with a pressure angle of 90 degrees: z turns onto -y.
  const vec3 g = GearConeAxis(identity, 0, 90);
  EXPECT_NEAR(g[1], -1, 1e-12);
  const vec3 h = GearConeAxis(identity, 90, 0);
  EXPECT_NEAR(h[0], 1, 1e-12);
}

namespace {

// The rotation of a frame turned by `degrees` about z, its axes as rows (as the results give
// a part's and a link's frames): x = (cos, sin, 0), y = (-sin, cos, 0), z = (0, 0, 1).
std::array<double, 9> TurnedAboutZ(double degrees) {
  const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  return {c, s, 0, -s, c, 0, 0, 0, 1};
}

void ExpectVector(const vec3& got, const vec3& expected) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 1e-12) << "component " << k;
}

}  // namespace

TEST(ConsultGeometryTest, ProjectionsAndGearConeGoAlongThePartsOwnAxes) {
  const double c30 = std::sqrt(3.0) / 2, s20 = std::sin(20 * kPi / 180), c20 = std::cos(20 * kPi / 180);
  std::array<bool, 3> present;
  // A unit force along the general x, on a part turned 30 degrees: 0.866 along its x axis,
  // -0.5 along its y axis, nothing along z.
  auto parts = AxisComponents({1, 0, 0}, TurnedAboutZ(30), present);
  ExpectVector(parts[0], {0.75, c30 / 2, 0});
  ExpectVector(parts[1], {0.25, -c30 / 2, 0});
  EXPECT_FALSE(present[2]);
  // Turned 90 degrees: its x is the general y, its y the general -x.
  parts = AxisComponents({1, 2, 3}, TurnedAboutZ(90), present);
  ExpectVector(parts[0], {0, 2, 0});
  ExpectVector(parts[1], {1, 0, 0});
  ExpectVector(parts[2], {0, 0, 3});
  // A spur gear with a 20 degree pressure angle: z turned about x towards -y.
  ExpectVector(GearConeAxis(TurnedAboutZ(90), 0, 20), {s20, 0, c20});
  ExpectVector(GearConeAxis(TurnedAboutZ(30), 0, 20), {s20 / 2, -s20 * c30, c20});
  // With a 30 degree helix: z first turned towards x, to (0, 0.5, 0.866) at 90 degrees.
  ExpectVector(GearConeAxis(TurnedAboutZ(90), 30, 20), {s20, 0.5 * c20, c30 * c20});
}

TEST(ConsultGeometryTest, FaceSamplingDropsTheHoleAndStraightEdgesGiveFivePoints) {
  // A plane square [-1, 1]² with a round hole of radius 0.35 at its centre: a point of the
  // hole projects onto the hole's rim, so its parameters come back different.
  const SurfacePoint evaluate = [](double u, double v, vec3& p) {
    p = {u, v, 0};
    return true;
  };
  const FaceParameters parameters = [](const vec3& p, double& u, double& v) {
    const double r = std::hypot(p[0], p[1]);
    const double s = r < 0.35 && r > 0 ? 0.35 / r : 1.0;
    u = p[0] * s;
    v = p[1] * s;
    if (r == 0) u = 0.35;
    return true;
  };
  const auto points = SampleFace({-1, 1, -1, 1}, evaluate, parameters);
  EXPECT_EQ(points.size(), 121u - 9u);  // the 3 x 3 grid points within 0.35 of the centre
  for (const auto& p : points) EXPECT_GE(std::hypot(p[0], p[1]), 0.35);

  const auto line = SampleLine({1, 2, 3}, {0, 0, 2}, 0.4);
  ASSERT_EQ(line.size(), 5u);
  EXPECT_NEAR(line[3][2], 3.2, 1e-15);
  EXPECT_NEAR(line[4][2], 2.8, 1e-15);
}

// The bar of the gallery: 0.1 long between its two holes of radius 0.005 (centres (0, 0) and
// (0.1, 0)), 0.01 thick. Its top face keeps the grid points of its material only.
class ConsultSamplingTest : public tvk_model_test::CadFixture {};

TEST_F(ConsultSamplingTest, ReductionPointsOfTheBarsTopFaceAndHoleEdge) {
  const auto document = OpenText(tvk_model_test::GalleryAssembly());
  const auto face = tvk::cad::As<tvk::cad::Face>(EntityOf(document, "Barre-1", "top"));
  ASSERT_NE(face, nullptr);
  const auto points = SampleFace(*face);
  EXPECT_GT(points.size(), 10u);
  EXPECT_LT(points.size(), 121u);
  for (const auto& p : points) {
    EXPECT_NEAR(p[2], 0.01, 1e-12);
    EXPECT_GE(std::hypot(p[0], p[1]), 0.005 - 1e-12);
    EXPECT_GE(std::hypot(p[0] - 0.1, p[1]), 0.005 - 1e-12);
    tvk::cad::Vec3 closest{};
    ASSERT_TRUE(face->GetClosestPointOn({p[0], p[1], p[2]}, closest));
    EXPECT_LT(std::hypot(closest[0] - p[0], closest[1] - p[1], closest[2] - p[2]), 1e-12);
  }
  const auto edge = tvk::cad::As<tvk::cad::Edge>(EntityOf(document, "Barre-1", "hole_b_top"));
  ASSERT_NE(edge, nullptr);
  const auto rim = SampleEdge(*edge);
  EXPECT_GE(rim.size(), 3u);
  for (const auto& p : rim) EXPECT_NEAR(std::hypot(p[0] - 0.1, p[1]), 0.005, 1e-12);
}
