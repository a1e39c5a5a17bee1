// Tests of the plain geometric routines: normalisation and point tests, signed angles,
// plane frames and projections, 4x4 inversion (singular matrices refused), 2-D intersections.
#include "shared/geometry/georoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Results computed through a few roundings of unit-sized numbers.
constexpr double kTight = 1e-12;

void expectVec(const double* v, double x, double y, double z, double tol = kTight) {
  EXPECT_NEAR(v[0], x, tol);
  EXPECT_NEAR(v[1], y, tol);
  EXPECT_NEAR(v[2], z, tol);
}

TEST(GeoNormalize, RefusesShortVectorsAndKeepsOutput) {
  double r[3] = {7, 7, 7};
  // A length of 1e-11 is refused and 2e-10 accepted, so the limit lies between them.
  double tiny[3] = {1e-11, 0, 0};
  EXPECT_EQ(GeoNormalize(r, tiny), 0);
  // A refusal leaves the output as it was, so a caller that ignores the result goes on with its
  // old vector.
  expectVec(r, 7, 7, 7);
  double small[3] = {2e-10, 0, 0};
  EXPECT_EQ(GeoNormalize(r, small), kGeoOk);
  expectVec(r, 1, 0, 0);
}

struct SamePointCase {
  double a[3], b[3];
  int same;
};

// At 1e6 a gap of 1e-5 is only 1e-11 of the coordinate and counts as the same point, while near 1
// a much smaller gap of 1e-9 already separates two points.
TEST(GeoSamePoint, AbsoluteNearOriginRelativeElsewhere) {
  const SamePointCase cases[] = {
      {{0, 0, 0}, {1e-11, 0, 0}, 1},
      {{1e6, 0, 0}, {1e6 + 1e-5, 0, 0}, 1},
      {{1, 0, 0}, {1 + 1e-9, 0, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GeoSamePoint(c.a, c.b), c.same) << c.a[0];
}

struct AngleCase {
  double axis[3];
  int result;
  double angle;
};

TEST(GeoAngleAround, SignFollowsTheAxis) {
  const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  // The last axis is at right angles to the normal of u and v, so it cannot give a sign: the
  // result is 0, but the unsigned angle is written all the same.
  const AngleCase cases[] = {
      {{0, 0, 1}, kGeoOk, kPi / 2},
      {{0, 0, -1}, kGeoOk, -kPi / 2},
      {{1, 0, 0}, 0, kPi / 2},
  };
  for (const auto& c : cases) {
    double angle = 0;
    EXPECT_EQ(GeoAngleAround(&angle, u, v, c.axis), c.result);
    EXPECT_NEAR(angle, c.angle, kTight);
  }
}

TEST(GeoAngleAround, RoundedParallelVectorsGiveZeroNotNaN) {
  // The cosine of these two rounds to just above 1.
  const double u[3] = {0.1, 0.2, 0.3}, v[3] = {0.30000000000000004, 0.6000000000000001, 0.9};
  const double axis[3] = {0, 0, 1};
  // Starts at a value that is not the answer, so an angle left unwritten also fails.
  double angle = -1;
  GeoAngleAround(&angle, u, v, axis);
  EXPECT_FALSE(std::isnan(angle));
  // Looser than elsewhere because the arc cosine magnifies rounding near 1: an error of 1e-16 in
  // the cosine becomes about 1e-8 in the angle.
  EXPECT_NEAR(angle, 0.0, 1e-7);
}

TEST(GeoAngleNormalize, BringsIntoOneTurn) {
  const double twoPi = 2 * kPi;
  // Zero stays 0 but minus one turn becomes a full turn, so both ends of the range can come back.
  // 7 becomes about 0.717.
  const double cases[][2] = {{7, 7 - twoPi}, {0, 0}, {-twoPi, twoPi}, {-0.5, twoPi - 0.5}};
  for (const auto& c : cases) EXPECT_NEAR(GeoAngleNormalize(c[0]), c[1], kTight) << c[0];
}

TEST(GeoPerpendicular, UsesYAxisNearZ) {
  double r[3];
  const double nearZ[3] = {0.01, 0.01, 1};
  ASSERT_EQ(GeoPerpendicular(r, nearZ), kGeoOk);
  double len = std::hypot(1.0, 0.01);
  // Y x n = (1, 0, -0.01) before scaling. The direction counts as near Z at 0.01 and no longer at
  // 0.02, where Z x n gives (0, 1, 0).
  expectVec(r, 1 / len, 0, -0.01 / len);
  const double tilted[3] = {0.02, 0, 1};
  ASSERT_EQ(GeoPerpendicular(r, tilted), kGeoOk);
  expectVec(r, 0, 1, 0);
}

TEST(GeoFrameFromNormal, NegativeZGivesIdentity) {
  double M[16], I[16];
  const double n[3] = {0, 0, -1};
  EXPECT_EQ(GeoFrameFromNormal(M, n), kGeoOk);
  GeoMatrix4Identity(I);
  // For this normal the third column is +Z and not the normal given; a caller that needs the
  // direction must allow for it.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(M[i], I[i]);
}

TEST(GeoFrameFromNormal, ColumnsAreOrthonormalRightHanded) {
  const double n0[3] = {1, 2, 3};
  double n[3], M[16];
  GeoNormalize(n, n0);
  ASSERT_EQ(GeoFrameFromNormal(M, n), kGeoOk);
  // Matrices are stored by rows, so column j is found at j, j + 4 and j + 8.
  double u[3] = {M[0], M[4], M[8]}, v[3] = {M[1], M[5], M[9]}, w[3] = {M[2], M[6], M[10]};
  double uxv[3];
  EXPECT_NEAR(GeoDot(u, v), 0, kTight);
  GeoCross(uxv, u, v);
  expectVec(uxv, w[0], w[1], w[2]);
}

TEST(GeoMatrix4Inverse, ZeroRowFailsAndDiagonalInverts) {
  double M[16], R[16];
  GeoMatrix4Identity(M);
  M[5] = 0;  // row 1 all zeros
  // A recognisable value, to show that a refused inversion leaves the output alone.
  for (int i = 0; i < 16; ++i) R[i] = 42;
  EXPECT_EQ(GeoMatrix4Inverse(R, M), 0);
  EXPECT_EQ(R[0], 42);
  GeoMatrix4Identity(M);
  M[0] = 2, M[5] = 4;
  ASSERT_EQ(GeoMatrix4Inverse(R, M), kGeoOk);
  EXPECT_DOUBLE_EQ(R[0], 0.5);
  EXPECT_DOUBLE_EQ(R[5], 0.25);
  EXPECT_DOUBLE_EQ(R[10], 1);
  EXPECT_DOUBLE_EQ(R[15], 1);
}

TEST(GeoMatrix4Inverse, SingularWithoutZeroRowIsRefused) {
  // Rank 2 in the rotation block, every row non-zero, at several scales.
  for (double scale : {1e-6, 1.0, 1e6}) {
    // The third row is the sum of the first two. Scaling by s multiplies the block's determinant
    // by s cubed, so a fixed bound on rounding residue could not serve all three scales.
    double M[16] = {1, 2, 3, 0, 4, 5, 6, 0, 5, 7, 9, 0, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i) M[i] *= scale;
    double R[16];
    EXPECT_EQ(GeoMatrix4Inverse(R, M), 0) << scale;
  }
}

TEST(GeoMatrix4Inverse, ProductWithInverseIsIdentity) {
  double Rx[16], Rz[16], T[16], A[16], M[16], Mi[16], P[16];
  GeoMatrix4RotationX(Rx, 0.3);
  GeoMatrix4RotationZ(Rz, -1.1);
  GeoMatrix4Translation(T, 1, -2, 3);
  GeoMatrix4Product(A, Rx, Rz);
  GeoMatrix4Product(M, T, A);
  ASSERT_EQ(GeoMatrix4Inverse(Mi, M), kGeoOk);
  GeoMatrix4Product(P, M, Mi);
  // Multiples of 5 are the diagonal: 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(P[i], i % 5 == 0 ? 1 : 0, kTight);
  // Rotations and a translation keep volumes, hence a determinant of 1.
  EXPECT_NEAR(GeoMatrix4Determinant(M), 1.0, kTight);
}

TEST(GeoProjectOnPlane, DropsTheNormalComponent) {
  const double Q[3] = {1, 2, 3}, A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {0, 1, 0};
  double r[3];
  ASSERT_EQ(GeoProjectOnPlane(r, Q, A, B, C), kGeoOk);
  expectVec(r, 1, 2, 0);
  EXPECT_DOUBLE_EQ(Q[2], 3);
  const double collinear[3] = {2, 0, 0};
  // Three points on one line define no plane, so the projection is refused.
  EXPECT_EQ(GeoProjectOnPlane(r, Q, A, B, collinear), 0);
  const double tilted[3] = {0, 1, 1};
  ASSERT_EQ(GeoProjectOnPlane(r, Q, A, B, tilted), kGeoOk);
  expectVec(r, 1, 2.5, 2.5);  // foot on the plane y = z
  // Q is one unit off y = z measured along z, which is 1 / sqrt(2) measured along the normal.
  EXPECT_NEAR(GeoDistanceToPlane(Q, A, B, tilted), std::sqrt(0.5), kTight);
}

TEST(GeoRotationZAbout, KeepsTheCentreFixed) {
  const double p[3] = {1, 1, 0};
  double M[16], r[3];
  GeoRotationZAbout(M, p, kPi / 2);
  GeoTransformPoint(r, p, M, 0);
  expectVec(r, 1, 1, 0);
  const double q[3] = {2, 1, 5};
  GeoTransformPoint(r, q, M, 0);
  // From the centre (1, 1) the offset (1, 0) turns into (0, 1), and z passes through unchanged.
  expectVec(r, 1, 2, 5);
  EXPECT_NEAR(GeoAngleZ(M), kPi / 2, kTight);
}

TEST(GeoIntersections2d, LinesAndCircles) {
  GeoLine l1{}, l2{};
  const double a0[3] = {0, 0, 0}, a1[3] = {2, 2, 0}, b0[3] = {0, 2, 0}, b1[3] = {2, 0, 0};
  ASSERT_EQ(GeoLineEquation2d(&l1, a0, a1), kGeoOk);
  ASSERT_EQ(GeoLineEquation2d(&l2, b0, b1), kGeoOk);
  double r[3];
  ASSERT_EQ(GeoLineIntersect2d(r, &l1, &l2), kGeoOk);
  // The lines are y = x and x + y = 2.
  expectVec(r, 1, 1, 0);
  // A line against itself has no single meeting point, the same answer as a failure.
  EXPECT_EQ(GeoLineIntersect2d(r, &l1, &l1), 0);

  GeoArc unit{{0, 0, 0}, 1.0}, shifted{{1, 0, 0}, 1.0};
  double out[6];
  ASSERT_EQ(GeoLineCircle2d(out, &l1, &unit), 2);
  EXPECT_NEAR(std::hypot(out[0], out[1]), 1.0, kTight);
  EXPECT_NEAR(out[0], out[1], kTight);
  ASSERT_EQ(GeoCircleCircle2d(out, &unit, &shifted), 2);
  // Unit circles one apart meet halfway, at x = 0.5, where y is plus or minus sqrt(1 - 0.25); the
  // order of the two points is left open.
  EXPECT_NEAR(out[0], 0.5, kTight);
  EXPECT_NEAR(std::fabs(out[1]), std::sqrt(0.75), kTight);
  // Identical circles share all their points and have their own code, distinct from a count of
  // points.
  EXPECT_EQ(GeoCircleCircle2d(out, &unit, &unit), -1);
  // Exactly tangent, the discriminant and its bound both 0: not below the bound, so the
  // double root comes twice.
  GeoArc tangent{{2, 0, 0}, 1.0};
  EXPECT_EQ(GeoCircleCircle2d(out, &unit, &tangent), 2);
  expectVec(out, 1, 0, 0, 1e-9);
  expectVec(out + 3, 1, 0, 0, 1e-9);
}

// One root when |B² - 4AC| < 1e-10 max(B², |4AC|): on the x axis a circle of radius r about
// (1, 0) gives x² - 2x + 1 - r² = 0, discriminant 4r² against a bound of 4e-10.
TEST(GeoLineCircle2d, OneRootBelowTheRelativeBoundOnly) {
  GeoLine axis{};
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  ASSERT_EQ(GeoLineEquation2d(&axis, p0, p1), kGeoOk);
  double out[6];
  GeoArc small{{1, 0, 0}, 1e-6};
  // The discriminant 4e-12 lies under the bound of 4e-10. With the larger radius below it is 4e-8,
  // above the bound, and two roots come back.
  ASSERT_EQ(GeoLineCircle2d(out, &axis, &small), 1);
  expectVec(out, 1, 0, 0, 1e-9);
  // With one root the second point is set to zero, not left over from an earlier call.
  expectVec(out + 3, 0, 0, 0);
  GeoArc larger{{1, 0, 0}, 1e-4};
  ASSERT_EQ(GeoLineCircle2d(out, &axis, &larger), 2);
  EXPECT_NEAR(out[0], 1 - 1e-4, 1e-12);
  EXPECT_NEAR(out[3], 1 + 1e-4, 1e-12);
}

TEST(GeoConicOfFrame, CircleSeenFromATranslatedFrame) {
  double M[16];
  GeoMatrix4Translation(M, 1, 0, 0);  // u = X - 1, v = Y
  double conic[6];
  ASSERT_EQ(GeoConicOfFrame(conic, M, 2.0), kGeoOk);
  GeoLine axis{};
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  GeoLineEquation2d(&axis, p0, p1);
  double out[6];
  ASSERT_EQ(GeoLineConic2d(out, &axis, conic), 2);
  // The roots come in increasing x. They are 4 apart with their middle at -1, which is a circle of
  // radius 2 about (-1, 0) in the coordinates of the line.
  EXPECT_NEAR(out[0], -3, kTight);
  EXPECT_NEAR(out[3], 1, kTight);
}

TEST(GeoNearestOnSegment, ClampsToTheEnds) {
  const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0};
  struct {
    double P[3], expected[3];
  } cases[] = {{{1, 1, 1}, {1, 0, 0}}, {{-3, 1, 0}, {0, 0, 0}}, {{5, 0, 2}, {2, 0, 0}}};
  // The second and third points project at -1.5 and 2.5 times the segment's length, outside 0 to
  // 1, so each takes the nearer end.
  for (const auto& c : cases) {
    double r[3];
    ASSERT_EQ(GeoNearestOnSegment(r, c.P, p0, p1), kGeoOk);
    expectVec(r, c.expected[0], c.expected[1], c.expected[2], 1e-9);
  }
}

TEST(GeoPolyline, EdgesWithArcs) {
  // A half-circle bulge (1) from (0, 0) to (2, 0), then a straight edge back.
  const double vertices[] = {0, 0, 0, 1, 2, 0, 0, 0};
  // Each vertex takes four numbers, the fourth being the bulge of the edge that leaves it. Closing
  // two vertices gives two edges.
  ASSERT_EQ(GeoPolylineToList(vertices, 2, true), kGeoOk);
  // The list belongs to the library and is reached through its head, so it has to be emptied at
  // the end of the test.
  GeoNode* first = GeoPolylineList();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->arcSign, 1);
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means a half-turn: the chord of
  // length 2 is the diameter, giving radius 1 about its middle.
  expectVec(first->arc.centre, 1, 0, 0);
  EXPECT_NEAR(first->arc.radius, 1, kTight);
  EXPECT_EQ(first->next->arcSign, 0);
  // Removing only unlinks the node, which the caller then owns: a second removal finds nothing,
  // and the node is freed separately because clearing the list no longer reaches it.
  EXPECT_EQ(GeoNodeRemove(&GeoPolylineList(), first), kGeoOk);
  EXPECT_EQ(GeoNodeRemove(&GeoPolylineList(), first), 0);
  GeoNodeFree(first);
  GeoPolylineListClear();
  EXPECT_EQ(GeoPolylineList(), nullptr);
  static_assert(sizeof(GeoNode) == 144);
}

}  // namespace
