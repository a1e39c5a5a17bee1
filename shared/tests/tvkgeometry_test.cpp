// Tests of the geometry value classes: null and parallel tests, index fallbacks, 2-D angles,
// nearest points, frame completion, inversion (singular refused) and the archive forms.
#include "shared/geometry/tvkgeometry.h"

#include "platform/archive/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Exercises points, vectors, 3x3 and 4x4 matrices, lines and their archive form against results
// worked out by hand. expectPoint and expectRows compare coordinate by coordinate, while memcmp is
// used where a refused operation must leave every bit as it was. Operations that can fail return 1
// or 0, and the tests check that flag along with the values. Matrix values are given row by row,
// and a 4x4 placement takes nine rotation values followed by three of translation.
constexpr double kPi = std::numbers::pi;
constexpr double kTight = 1e-12;

void expectPoint(const CTvkPoint3d& p, double x, double y, double z, double tol = kTight) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

// The flat index runs row by row: k = 5 is row 5 / 3 = 1, column 5 % 3 = 2.
void expectRows(const CTvkMatrix3x3& m, const double (&rows)[9]) {
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m(k / 3, k % 3), rows[k], kTight) << "element " << k;
}

TEST(TvkVector, NullVectorsAreNotNormalised) {
  // The second vector is not exactly zero, but 1e-21 is short enough to count as null. Normalize
  // must then return 0 and keep x, rather than divide by the tiny length.
  for (const CTvkVector3d& original : {CTvkVector3d(0, 0, 0), CTvkVector3d(1e-21, 0, 0)}) {
    CTvkVector3d v = original;
    EXPECT_EQ(v.Normalize(), 0);
    EXPECT_EQ(v.x, original.x);
    EXPECT_TRUE(v.IsNull());
  }
  CTvkVector3d v(3, 4, 0);
  EXPECT_EQ(v.Normalize(), 1);
  expectPoint(v, 0.6, 0.8, 0);
}

TEST(TvkVector, IndexFallbacks) {
  CTvkPoint3d p(1, 2, 3);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[3], 3);
  // An index outside 0 to 2 falls back to z, below zero as well as above two.
  EXPECT_EQ(p[-1], 3);
  p[1] = 7;
  EXPECT_EQ(p.GetCoord(1), 7);
  const double* raw = p;
  EXPECT_EQ(raw[2], 3);

  CTvkMatrix3x3 m;
  m(0, 0) = 5;
  CTvkVector3d row;
  // The fallbacks differ: an out-of-range row means row 0, which is why the 5 comes back here,
  // while an out-of-range element such as (3, 0) means the last one, (2, 2).
  m.GetVector(5, row);
  expectPoint(row, 5, 0, 0);
  m(3, 0) = 9;
  EXPECT_EQ(m(2, 2), 9);
  m.SetVector(-1, CTvkVector3d(4, 4, 4));
  EXPECT_EQ(m(0, 1), 4);
}

// Expected relations of one pair of vectors. A null vector counts as both parallel and
// perpendicular to the other, with angle 0, and a deviation of 1e-7 from the right angle still
// counts as perpendicular.
struct PairCase {
  CTvkVector3d u, v;
  bool parallel, perpendicular;
  double angle;
};

TEST(TvkVector, ParallelPerpendicularAndAngle) {
  const PairCase cases[] = {
      {{1, 2, 3}, {0, 0, 0}, true, true, 0},
      {{1, 0, 0}, {1e-7, 1, 0}, false, true, kPi / 2 - 1e-7},
      {{1, 0, 0}, {-2, 0, 0}, true, false, kPi},
      {{1, 0, 0}, {1, 1, 0}, false, false, kPi / 4},
      // Rounding takes the cosine of these just beyond 1: the angle must stay a number.
      {{0.1, 0.2, 0.3}, {0.30000000000000004, 0.6000000000000001, 0.9}, true, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.u.IsParallelTo(c.v), c.parallel) << c.v.x;
    EXPECT_EQ(c.u.IsPerpendicularTo(c.v), c.perpendicular) << c.v.x;
    double angle = c.u.Angle(c.v);
    // acos of a value above 1 is NaN, which the last pair would give if its cosine were not
    // limited first.
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.angle, 1e-7) << c.v.x;
  }
}

TEST(TvkVector, PerpendicularAndProjection) {
  CTvkVector3d perpendicular;
  // The result is perpendicular but not of unit length: (1, 2, 3) gives (2, -1, 0), and 1 * 2 + 2
  // * (-1) = 0. The same pattern would give a null vector for (0, 0, 3), so that direction needs
  // another answer, (0, -3, 0).
  perpendicular.SetPerpendicularTo(CTvkVector3d(1, 2, 3));
  expectPoint(perpendicular, 2, -1, 0);
  perpendicular.SetPerpendicularTo(CTvkVector3d(0, 0, 3));
  expectPoint(perpendicular, 0, -3, 0);

  // The length 2 must not matter: with p * n = 6 and n * n = 4, z becomes 3 - 6 / 4 * 2 = 0.
  CTvkVector3d normal(0, 0, 2);
  CTvkPoint3d p(1, 2, 3);
  normal.ProjectInPlane(p);
  expectPoint(p, 1, 2, 0);
  CTvkPoint3d along(0, 0, -5);
  normal.ProjectInPlane(along);
  expectPoint(along, 0, 0, 0);
}

TEST(TvkPoint, ProjectOnALine) {
  CTvkPoint3d base(1, 1, 0), result;
  CTvkVector3d dir(1, 0, 0);
  CTvkPoint3d onLine(3, 1, 0);
  EXPECT_EQ(onLine.Project(base, dir, result), 1);
  expectPoint(result, 3, 1, 0);
  CTvkPoint3d off(4, 5, 6);
  // From the base, off lies at (3, 4, 6); its part along dir is 3, so the foot is (1 + 3, 1, 0).
  off.Project(base, dir, result);
  expectPoint(result, 4, 1, 0);
  // A point this close to the base must not be snapped onto it: the offset of 1e-7 is far above
  // the tolerance of 1e-12.
  CTvkPoint3d nearBase(1 + 1e-7, 1, 0);
  nearBase.Project(base, dir, result);
  expectPoint(result, 1 + 1e-7, 1, 0);
}

TEST(TvkPoint2d, AnglesWithTruncatedConstants) {
  CTvkPoint2d origin(0, 0);
  // Compared exactly: the half turn is the shortened constant, about 9e-14 below pi, and a y of
  // 1e-21 counts as zero.
  EXPECT_EQ(origin.Angle(CTvkPoint2d(-1, 1e-21)), 3.1415926535897);
  // Angles run on past pi: straight down is 3 * pi / 2, not -pi / 2.
  EXPECT_NEAR(origin.Angle(CTvkPoint2d(0, -1)), 3 * kPi / 2, 1e-12);
  EXPECT_EQ(origin.Angle(CTvkPoint2d(2, 0)), 0);
  CTvkPoint2d q(2, 0);
  // The object is the centre and q is turned in place: (2, 0) is (1, 0) from the centre, becomes
  // (0, 1) and lands on (1, 1).
  CTvkPoint2d(1, 0).Rotate(q, kPi / 2);
  EXPECT_NEAR(q.x, 1, 1e-12);
  EXPECT_NEAR(q.y, 1, 1e-12);
}

// Coordinates too large for an int are scaled down together. For (4e9, 1e9), x becomes 2147483647
// and y a quarter of it, 536870911.75, cut to 536870911; limiting x alone would tilt the
// direction. Values that fit are cut toward zero, so -2.9 gives -2.
TEST(TvkPoint2d, IntegerCoordinatesKeepTheDirection) {
  const struct {
    double x, y;
    int ix, iy;
  } cases[] = {
      {4e9, 1e9, 2147483647, 536870911},
      {-4e9, 1e9, -2147483647, 536870911},
      {1.9, -2.9, 1, -2},
  };
  for (const auto& c : cases) {
    int ix, iy;
    long lx, ly;
    CTvkPoint2d p(c.x, c.y);
    p.GetCoord(ix, iy);
    // The long overload keeps to the int range too, even where a long could hold 4e9.
    p.GetCoord(lx, ly);
    EXPECT_EQ(ix, c.ix);
    EXPECT_EQ(iy, c.iy);
    EXPECT_EQ(lx, c.ix);
    EXPECT_EQ(ly, c.iy);
  }
}

TEST(TvkLine, NearestPoints) {
  const struct {
    CTvkLine3d other;
    CTvkPoint3d p1, p2;
  } cases[] = {
      {{{0, 1, 5}, {0, 0, 1}}, {0, 0, 0}, {0, 1, 0}},         // crossing at right angles
      {{{3, 2, -4}, {0, 1, 1}}, {3, 0, 0}, {3, 3, -3}},       // skew
      {{{5, 2, 0}, {-3, 0, 0}}, {0, 0, 0}, {0, 2, 0}},        // parallel
      {{{7, 0, 0}, {2, 0, 0}}, {0, 0, 0}, {0, 0, 0}},         // collinear
  };
  // The x axis is the first line in every case. For the skew one, the points (3, 2 + t, t - 4)
  // come nearest to the axis at t = 1, giving (3, 3, -3). Parallel and collinear lines have no
  // single nearest pair, so the axis's own base point is expected as p1.
  CTvkLine3d xAxis({0, 0, 0}, {1, 0, 0});
  for (const auto& c : cases) {
    CTvkPoint3d p1, p2;
    ASSERT_EQ(xAxis.GetNearestPoints(c.other, p1, p2), 1);
    expectPoint(p1, c.p1.x, c.p1.y, c.p1.z, 1e-9);
    expectPoint(p2, c.p2.x, c.p2.y, c.p2.z, 1e-9);
  }
  // The nearest points (3, 0, 0) and (3, 3, -3) are sqrt(9 + 9) = 3 * sqrt(2) apart.
  EXPECT_NEAR(xAxis.Distance(cases[1].other), 3 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(xAxis.Distance(CTvkPoint3d(2, 3, 4)), 5, kTight);
  EXPECT_TRUE(xAxis.IsCollinear(cases[3].other));
  EXPECT_TRUE(xAxis.IsPerpendicularTo(cases[0].other));
}

TEST(TvkMatrix3x3, FrameCompletion) {
  CTvkMatrix3x3 m;
  ASSERT_EQ(m.CalculateY(), 1);
  // The completed frame is right-handed: (1, 0, 0) x (0, -1, 0) = (0, 0, -1).
  expectRows(m, {1, 0, 0, 0, -1, 0, 0, 0, -1});

  // The second row is parallel to the first and gives no direction of its own, so it is replaced
  // by one that completes the frame.
  const double parallelRows[9] = {1, 0, 0, 2, 0, 0, 0, 0, 1};
  m.SetValue(parallelRows);
  ASSERT_EQ(m.SetToCoordSystem(), 1);
  expectRows(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});

  const double nullRow[9] = {1, 0, 0, 0, 0, 0, 0, 0, 1};
  m.SetValue(nullRow);
  // A null row cannot be repaired this way: the call returns 0 and the matrix keeps its values.
  EXPECT_EQ(m.SetToCoordSystem(), 0);
  expectRows(m, {1, 0, 0, 0, 0, 0, 0, 0, 1});

  const double skewed[9] = {2, 0, 0, 1, 1, 0, 0, 0, 0};
  m.SetValue(skewed);
  ASSERT_EQ(m.CalculateZ(), 1);
  expectRows(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // Set again because CalculateZ has already made the rows orthogonal and of unit length.
  m.SetValue(skewed);
  ASSERT_EQ(m.CalculateYZ(), 1);
  expectRows(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  const double yz[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
  m.SetValue(yz);
  ASSERT_EQ(m.CalculateX(), 1);
  expectRows(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST(TvkMatrix3x3, SingularMatricesAreReportedAndKept) {
  const double zeroRow[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
  // The third row is the sum of the first two, so the determinant is zero up to rounding.
  // tinyScale is the same matrix times 1e-9.
  const double rankTwo[9] = {1, 2, 3, 4, 5, 6, 5, 7, 9};
  const double tinyScale[9] = {1e-9, 2e-9, 3e-9, 4e-9, 5e-9, 6e-9, 5e-9, 7e-9, 9e-9};
  for (const double* values : {zeroRow, rankTwo, tinyScale}) {
    CTvkMatrix3x3 m;
    m.SetValue(values);
    EXPECT_EQ(m.Inverse(), 0) << values[0];
    double back[9];
    m.GetValue(back);
    EXPECT_EQ(std::memcmp(back, values, sizeof back), 0);
  }
  // The determinant is 1e-9 * 1e9 * 1 = 1. Small elements alone must not make a matrix count as
  // singular.
  const double scaled[9] = {1e-9, 0, 0, 0, 1e9, 0, 0, 0, 1};
  CTvkMatrix3x3 m;
  m.SetValue(scaled);
  ASSERT_EQ(m.Inverse(), 1) << "a regular matrix of mixed scales stays invertible";
  EXPECT_NEAR(m(0, 0), 1e9, 1e-3);
}

// A turn by a about z combined with one by b about x, giving an orthogonal matrix with no zero
// pattern that could hide swapped rows and columns.
CTvkMatrix3x3 rotation(double a, double b) {
  CTvkMatrix3x3 rz, rx;
  const double z[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
  const double x[9] = {1, 0, 0, 0, std::cos(b), std::sin(b), 0, -std::sin(b), std::cos(b)};
  rz.SetValue(z);
  rx.SetValue(x);
  return rz * rx;
}

TEST(TvkMatrix4x4, Transform2UndoesTransformAfterInverse) {
  const double values[][12] = {
      {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, -2, 3},
      {2, 1, 0, -1, 3, 1, 0.5, 0, 4, 0.1, 0.2, -0.3},  // not orthogonal: a general frame
  };
  CTvkMatrix4x4 rotated;
  rotated.SetTransformation(rotation(0.7, -1.3));
  rotated.SetTranslation(CTvkVector3d(10, 20, 30));
  std::vector<CTvkMatrix4x4> placements = {rotated};
  for (const auto& v : values) {
    placements.emplace_back();
    placements.back().SetValue(v);
  }
  // The inverse is taken on a copy, because m0 must still carry the point forward before
  // Transform2 of the inverse brings it back.
  for (const CTvkMatrix4x4& m0 : placements) {
    CTvkMatrix4x4 m = m0;
    ASSERT_EQ(m.Inverse(), 1);
    for (const CTvkPoint3d& p : {CTvkPoint3d(1, 2, 3), CTvkPoint3d(-7, 0.5, 1e3)}) {
      CTvkPoint3d q = p;
      m0.Transform(q);
      m.Transform2(q);
      expectPoint(q, p.x, p.y, p.z, 1e-9);
    }
  }
  double got[12];
  placements[1].GetValue(got);
  EXPECT_EQ(std::memcmp(got, values[0], sizeof got), 0);
  // A direction is turned but not moved: with an identity rotation it stays (1, 0, 0) despite the
  // translation (5, -2, 3).
  CTvkVector3d direction(1, 0, 0);
  placements[1].Transform(direction);
  expectPoint(direction, 1, 0, 0);
}

TEST(TvkMatrix4x4, SingularRotationLeavesThePlacement) {
  // The rotation rows have rank two, the third being the sum of the others. The translation must
  // survive the refused inversion as well.
  const double singular[12] = {1, 2, 3, 4, 5, 6, 5, 7, 9, 1, 1, 1};
  CTvkMatrix4x4 m;
  m.SetValue(singular);
  EXPECT_EQ(m.Inverse(), 0);
  double got[12];
  m.GetValue(got);
  EXPECT_EQ(std::memcmp(got, singular, sizeof got), 0);
}

// The little-endian bytes of doubles, as the archive stores them.
std::vector<std::uint8_t> littleEndian(std::initializer_list<double> values) {
  std::vector<std::uint8_t> bytes;
  for (double v : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Shifting takes the low byte first whatever the byte order of the machine: 1.5 is
    // 0x3FF8000000000000, stored as six zero bytes, then F8 and 3F.
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

TEST(TvkArchive, PointIs24BytesAndMatrix72) {
  CTvkPoint3d p(1.5, -2, 1e300);
  CTvkMatrix3x3 m;
  const double rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9.25};
  m.SetValue(rows);
  CMemFile file;
  {
    // The inner block ends the storing archive before the file's bytes are looked at.
    CArchive ar(file, CArchive::store);
    p.Serialize(ar);
    m.Serialize(ar);
  }
  std::vector<std::uint8_t> expected = littleEndian({1.5, -2, 1e300});
  std::vector<std::uint8_t> matrixBytes = littleEndian({1, 2, 3, 4, 5, 6, 7, 8, 9.25});
  expected.insert(expected.end(), matrixBytes.begin(), matrixBytes.end());
  ASSERT_EQ(file.Bytes().size(), 24u + 72u);
  EXPECT_EQ(file.Bytes(), expected);

  file.SeekToBegin();
  CArchive in(file, CArchive::load);
  CTvkPoint3d q;
  CTvkMatrix3x3 n;
  q.Serialize(in);
  n.Serialize(in);
  // Zero tolerance: a stored double must come back exactly, even 1e300.
  expectPoint(q, 1.5, -2, 1e300, 0);
  expectRows(n, rows);
}

TEST(TvkArchive, TruncatedStreamThrowsTheArchiveError) {
  // Twenty bytes hold two doubles and half of the third, so reading z runs out of data.
  CMemFile file(std::vector<std::uint8_t>(20, 0));
  CArchive in(file, CArchive::load);
  CTvkPoint3d q;
  EXPECT_THROW(q.Serialize(in), CArchiveException);
}

}  // namespace
