// Tests of the geometry helpers (clipping box, circle tangents, symmetric eigenvalues) and
// of the tree icons.
#include "addin/cad/cad_math.h"
#include "addin/cad/geometry.h"
#include "addin/model/icons.h"
#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "shared/geometry/georoutines.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <set>

namespace tvk_model_test {
namespace {

using namespace torvik_10102006;

// clip_segment moves the ends it is given, so p and q carry their clipped values from one check to
// the next. A box limits only the axes that were restricted or extended.
TEST(CadGeometry, BoxClipsSegments)
{
  // With no axis bounded yet, the segment must pass through unchanged.
  box3 fresh;
  vec3 p(-5, 3, 7), q(5, 3, 7);
  EXPECT_TRUE(fresh.clip_segment(p, q));
  EXPECT_EQ(p[0], -5.0);

  box3 box;
  // Bounds x to 0..10 and leaves y and z free: p moves from x = -5 to 0 and keeps y = 3, while q
  // at x = 5 is already inside.
  box.restrict(0, 0, 10);
  EXPECT_TRUE(box.clip_segment(p, q));
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[1], 3.0);
  EXPECT_EQ(q[0], 5.0);
  // Both ends lie below x = 0, so nothing of the segment is left.
  vec3 a(-5, 0, 0), b(-1, 0, 0);
  EXPECT_FALSE(box.clip_segment(a, b));
  box3 both;
  both.restrict(0, 0, 10);
  both.restrict(1, 0, 10);
  vec3 e(-5, 5, 0), f(15, 5, 0);
  EXPECT_TRUE(both.clip_segment(e, f));
  EXPECT_EQ(e[0], 0.0);
  EXPECT_EQ(f[0], 10.0);

  // An end outside across a face its line hardly crosses ends on the box.
  vec3 g(-4e-10, -5, 5), h(4e-10, 5, 5);
  // The line crosses x = 0 and y = 0 at the same point, halfway along. Rounding in the
  // interpolation must not leave an end slightly outside, hence the outcode of exactly 0 and the
  // exact y.
  ASSERT_TRUE(both.clip_segment(g, h));
  EXPECT_EQ(both.outcode(g), 0);
  EXPECT_EQ(both.outcode(h), 0);
  EXPECT_EQ(g[1], 0.0);
  // A segment of zero length gives no direction to divide by; outside the box it must simply be
  // rejected.
  vec3 same(20, 20, 0), same2(20, 20, 0);
  EXPECT_FALSE(both.clip_segment(same, same2));

  box3 inflated;
  inflated.restrict(0, 0, 10);
  // The argument is a factor about the centre, not a margin: 0..10 has centre 5 and half width 5,
  // doubled to 10, which gives -5..15. The free axis stays free.
  inflated.inflate(2);
  EXPECT_EQ(inflated.min(0), -5.0);
  EXPECT_EQ(inflated.max(0), 15.0);
  EXPECT_FALSE(inflated.is_bounded(1));

  box3 grown;
  // The two values may come in either order: 2, 1 gives 1..2. The next call with 5, 3 widens the
  // range to 1..5 rather than replacing it.
  grown.extend(0, 2, 1);
  EXPECT_EQ(grown.min(0), 1.0);
  EXPECT_EQ(grown.max(0), 2.0);
  grown.extend(0, 5, 3);
  EXPECT_EQ(grown.min(0), 1.0);
  EXPECT_EQ(grown.max(0), 5.0);
  grown.reset();
  EXPECT_FALSE(grown.is_bounded(0));

  vec3 v(3, 4, 0);
  EXPECT_EQ(v.length(), 5.0);
  v.normalize();
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  vec3 zero(0, 0, 0);
  // A zero vector has no direction; normalising leaves it at zero instead of dividing by its
  // length.
  zero.normalize();
  EXPECT_EQ(zero[0], 0.0);
}

// The result is 1 when the requested tangent exists and 0 otherwise. p0 lies on the first circle
// given, p1 on the second, and d is the direction of the line.
TEST(CadGeometry, TangentsOfTwoCircles)
{
  const double big[3] = {0, 0, 0};
  const double small[3] = {30, 0, 0};
  // Equal signs mean an outer tangent, touching both circles on the same side (kinds 1 and 8);
  // opposite signs mean an inner tangent that crosses between them (kinds 2 and 4).
  struct Case {
    int kind;
    int ySignOnA;  // side of the tangent point on the large circle
    int ySignOnB;
  } cases[] = {{1, 1, 1}, {8, -1, -1}, {2, 1, -1}, {4, -1, 1}};
  for (const Case& c : cases) {
    GeoLine line{};
    // The centres are 30 apart, more than the radii's sum of 15, so all four tangents exist.
    ASSERT_EQ(CircleTangentLine(big, 10, small, 5, c.kind, &line), 1) << c.kind;
    EXPECT_NEAR(std::hypot(line.p0[0], line.p0[1]), 10, 1e-9) << c.kind;
    EXPECT_NEAR(std::hypot(line.p1[0] - 30, line.p1[1]), 5, 1e-9) << c.kind;
    // The distance and perpendicularity checks hold for all four tangents; only the sides tell
    // which one was returned.
    EXPECT_EQ(line.p0[1] > 0 ? 1 : -1, c.ySignOnA) << c.kind;
    EXPECT_EQ(line.p1[1] > 0 ? 1 : -1, c.ySignOnB) << c.kind;
    // Tangent: the radius at each point is perpendicular to the line.
    EXPECT_NEAR(line.p0[0] * line.d[0] + line.p0[1] * line.d[1], 0, 1e-9);
    EXPECT_NEAR((line.p1[0] - 30) * line.d[0] + line.p1[1] * line.d[1], 0, 1e-9);
  }
  // The smaller circle first: the line still runs from A to B.
  GeoLine swapped{};
  ASSERT_EQ(CircleTangentLine(small, 5, big, 10, 1, &swapped), 1);
  EXPECT_NEAR(std::hypot(swapped.p0[0] - 30, swapped.p0[1]), 5, 1e-9);

  GeoLine line{};
  const double inside[3] = {2, 0, 0};
  // The centres are 2 apart, less than the radii's difference of 5, so the small circle lies
  // inside the large one.
  EXPECT_EQ(CircleTangentLine(big, 10, inside, 5, 1, &line), 0);  // nested
  EXPECT_EQ(CircleTangentLine(big, 10, big, 5, 1, &line), 0);     // same centre
  const double overlapping[3] = {12, 0, 0};
  // At distance 12 the circles overlap, being less than 10 + 5 apart, so no inner tangent exists.
  EXPECT_EQ(CircleTangentLine(big, 10, overlapping, 5, 2, &line), 0);
  // Kind 3 is not one of the four kinds and is refused even where the tangents exist.
  EXPECT_EQ(CircleTangentLine(big, 10, small, 5, 3, &line), 0);
  // Touching circles: the tangent through the touching point.
  const double touching[3] = {15, 0, 0};
  // At distance 15, exactly 10 + 5, the inner tangent is the vertical line x = 10; this limit
  // counts as a solution.
  ASSERT_EQ(CircleTangentLine(big, 10, touching, 5, 2, &line), 1);
  EXPECT_NEAR(line.p0[0], 10, 1e-9);
  EXPECT_NEAR(line.d[0], 0, 1e-9);
}

// Eigenvalues come in ascending order, and the vector of d[k] is column k of V, stored by rows as
// V[3 * row + k].
TEST(CadGeometry, EigenvaluesOfSymmetricMatrices)
{
  const double diagonal[9] = {3, 0, 0, 0, 1, 0, 0, 0, 2};
  double V[9], d[3];
  EigenSymmetric3x3(diagonal, V, d);
  EXPECT_EQ(d[0], 1.0);
  EXPECT_EQ(d[1], 2.0);
  EXPECT_EQ(d[2], 3.0);
  // An eigenvector's sign is arbitrary, so only the magnitude is compared.
  EXPECT_EQ(std::abs(V[1 * 3 + 0]), 1.0);  // column 0 is the y axis
  EXPECT_EQ(std::abs(V[2 * 3 + 1]), 1.0);
  EXPECT_EQ(std::abs(V[0 * 3 + 2]), 1.0);

  // The fixed seed makes a failing trial repeatable.
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> value(-10, 10);
  for (int trial = 0; trial < 200; ++trial) {
    Eigen::Matrix3d m;
    for (int i = 0; i < 3; ++i) {
      for (int j = i; j < 3; ++j) m(i, j) = m(j, i) = value(random);
    }
    double M[9];
    for (int i = 0; i < 9; ++i) M[i] = m(i / 3, i % 3);
    // Kept to show that the solver leaves its input matrix untouched.
    const double before[9] = {M[0], M[1], M[2], M[3], M[4], M[5], M[6], M[7], M[8]};
    EigenSymmetric3x3(M, V, d);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(M[i], before[i]);
    // Eigen also sorts the eigenvalues of this solver in increasing order, so they can be compared
    // index by index.
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(m);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(d[k], solver.eigenvalues()(k), 1e-9) << trial;
      const Eigen::Vector3d v(V[k], V[3 + k], V[6 + k]);
      EXPECT_NEAR(v.norm(), 1.0, 1e-9);
      // Checks m * v = d * v directly, which holds for either sign of v.
      EXPECT_NEAR((m * v - d[k] * v).norm(), 0.0, 1e-8) << trial;
    }
  }
}

TEST(CadIcons, ImagesAndOverlays)
{
  CTvkImageList list;
  ASSERT_TRUE(CTvkIconManager::CreateImageList(list, 0x00FF00FF));
  ASSERT_EQ(list.images.size(), 165u);
  EXPECT_EQ(list.overlays, (std::map<int, int>{{1, 123}, {2, 124}, {3, 125}, {5, 163}}));
  // A set drops equal images, so a full count proves that no two are the same.
  std::set<std::vector<std::uint32_t>> distinct(list.images.begin(), list.images.end());
  EXPECT_EQ(distinct.size(), 165u);
  EXPECT_EQ(CTvkIconManager::BuildStrip(0).size(), 165u * 256u);

  ModelContext model;
  CMechanism mechanism;
  model.mechanism = &mechanism;
  // The icon of a part depends on its place in the mechanism, which is reached through this
  // context.
  ModelContextScope scope(model);
  auto frame = std::make_shared<CPart>();
  auto other = std::make_shared<CPart>();
  EXPECT_EQ(CTvkIconManager::GetImageIndex(frame.get()), 132);  // no part yet
  mechanism.GetParts().Add(frame);
  mechanism.GetParts().Add(other);
  EXPECT_EQ(CTvkIconManager::GetImageIndex(frame.get()), 132);
  EXPECT_EQ(CTvkIconManager::GetSelectedImageIndex(frame.get()), 133);
  // The first part added keeps 132 while a later one gets 12, with its selected and expanded
  // images following at 13 and 14.
  EXPECT_EQ(CTvkIconManager::GetImageIndex(other.get()), 12);
  EXPECT_EQ(CTvkIconManager::GetSelectedImageIndex(other.get()), 13);
  EXPECT_EQ(CTvkIconManager::GetExpandedImageIndex(other.get()), 14);
  EXPECT_EQ(CTvkIconManager::GetStateOverlay(other.get()), 1);

  // Images do not follow the order of the kinds (38 gives 99, 39 gives 96), and kinds 51 and 78
  // share 129.
  const std::pair<int, int> kinds[] = {{9, 15},   {13, 27},  {14, 33},  {15, 30},  {16, 36},  {19, 45},
                                       {35, 87},  {38, 99},  {39, 96},  {40, 102}, {51, 129}, {52, 126},
                                       {60, 147}, {73, 156}, {74, 159}, {78, 129}};
  for (const auto& [kind, image] : kinds) {
    CLink each;
    each.SetKind(kind, 0);
    EXPECT_EQ(CTvkIconManager::GetImageIndex(&each), image) << kind;
  }
  CLink link;
  link.SetKind(16, 0);
  EXPECT_EQ(CTvkIconManager::GetStateOverlay(&link), 1);
  // The states build up on one link: friction changes the overlay from 1 to 3, then the error flag
  // gives 2 although the friction is still set, so errors take precedence.
  link.GetFriction().dry = 0.1;
  EXPECT_EQ(CTvkIconManager::GetStateOverlay(&link), 3);
  link.SetErrorFlags(1);
  EXPECT_EQ(CTvkIconManager::GetStateOverlay(&link), 2);
  EXPECT_EQ(CTvkIconManager::GetImageIndex(nullptr), 0);
}

// The math objects: a point takes rotation and translation, a vector the rotation alone,
// the scale is never applied, and the inverse brings points back.
TEST(CadMath, PointsVectorsAndTransformsFollowThePlacementArray)
{
  // The placement holds the images of the three axes, then the translation, then the scale at
  // index 12.
  struct Case {
    std::array<double, 13> placement;
    std::array<double, 3> point, vector;  // the images of (1, 2, 3)
  };
  // The second case differs from the first only in its scale of 2 and expects the same images. In
  // the third, (1, 2, 3) turns to (-2, 1, 3), and the translation raises the point alone to z = 4.
  const Case cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 1}, {6, 8, 10}, {1, 2, 3}},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 2}, {6, 8, 10}, {1, 2, 3}},
      // A quarter turn about Z: the X axis goes to Y, the Y axis to -X.
      {{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 1}, {-2, 1, 4}, {-2, 1, 3}},
  };
  const double xyz[3] = {1, 2, 3};
  CMathUtility utility;
  for (const Case& c : cases) {
    std::unique_ptr<CMathTransform> transform;
    // These calls return 0 on success; ASSERT stops here because the pointer is used next.
    ASSERT_EQ(utility.CreateTransform(c.placement.data(), transform), 0);
    EXPECT_EQ(transform->At(3, 3), c.placement[12]);
    EXPECT_EQ(transform->At(1, 0), c.placement[1]);  // M[r][c] = a[3c + r]
    std::unique_ptr<CMathPoint> point;
    std::unique_ptr<CMathVector> vector;
    ASSERT_EQ(utility.CreatePoint(xyz, point), 0);
    ASSERT_EQ(utility.CreateVector(xyz, vector), 0);
    std::unique_ptr<CMathPoint> moved;
    std::unique_ptr<CMathVector> turned;
    ASSERT_EQ(point->TransformedCopy(*transform, moved), 0);
    ASSERT_EQ(vector->TransformedCopy(*transform, turned), 0);
    double out[3];
    moved->GetArrayData(out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.point[static_cast<std::size_t>(i)], 1e-12);
    turned->GetArrayData(out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.vector[static_cast<std::size_t>(i)], 1e-12);
    double length = 0;
    turned->GetLength(length);
    // A rotation keeps the length, sqrt(1 + 4 + 9), also in the case with scale 2.
    EXPECT_NEAR(length, std::sqrt(14.0), 1e-12);
    std::unique_ptr<CMathTransform> inverse;
    ASSERT_EQ(transform->Inverse(inverse), 0);
    // Unlike TransformedCopy, this changes the point itself, which must return to (1, 2, 3).
    ASSERT_EQ(moved->MultiplyTransform(*inverse), 0);
    moved->GetArrayData(out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], xyz[i], 1e-12);
  }
  CMathVector scaled(1, 2, 2);
  scaled.Scale(2);
  double length = 0;
  scaled.GetLength(length);
  EXPECT_DOUBLE_EQ(length, 6);
  // The first two axes are equal, so the determinant is 0: Inverse must report an error and leave
  // the result null.
  const double singular[13] = {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1};
  CMathTransform flat;
  flat.SetArrayData(singular);
  std::unique_ptr<CMathTransform> none;
  EXPECT_NE(flat.Inverse(none), 0);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace tvk_model_test
