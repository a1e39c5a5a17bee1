// The polyline smoothing: refusals, a straight line sampled exactly, point counts of open
// and closed polylines, and every failed allocation answered as a failure.
#include "addin/model/splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace torvik_10102006;

// Exercises the spline code at two levels: SplineSample, which fills a caller's buffer and answers
// 1 or 0, and SplineSmoothPolyline, which hands back a buffer the caller releases with std::free
// and answers its point count, negative on failure. SplineHermiteValue is checked alone, as the
// value on one segment. The allocation failure set by the last test is state outside the call, so
// it is reset before anything else is checked.
TEST(SplineTest, TooFewValuesOrThreeWithEqualEndsAreRefused)
{
  std::vector<double> out(16);
  const std::vector<std::vector<double>> refused = {{0, 1}, {0, 1, 0}};
  for (const auto& values : refused) {
    EXPECT_EQ(SplineSample(static_cast<int>(values.size()), values.data(), out.data(), 2), 0);
  }
  const double three[] = {0, 1, 2};
  EXPECT_EQ(SplineSample(3, three, out.data(), 2), 1);
}

TEST(SplineTest, AStraightLineIsSampledExactly)
{
  const double values[] = {0, 1, 2, 3};
  // Three intervals of 2 samples need 6 doubles; each interval gives its start but not its end, so
  // the last value, 3, is not written.
  std::vector<double> out(6);
  ASSERT_EQ(SplineSample(4, values, out.data(), 2), 1);
  const double expected[] = {0, 0.5, 1, 1.5, 2, 2.5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[static_cast<std::size_t>(i)], expected[i], 1e-12) << i;
}

TEST(SplineTest, HermiteSegmentMeetsItsEndsAndSlopes)
{
  EXPECT_DOUBLE_EQ(SplineHermiteValue(2, 5, 1, -1, 0), 2);
  // The end is approached from just below 1.
  EXPECT_NEAR(SplineHermiteValue(2, 5, 1, -1, 1 - 1e-12), 5, 1e-9);
  const double h = 1e-6;
  // A cubic with these ends and slopes starts as 2 + h + 8h², so the quotient is off by about
  // 8e-6, well within 1e-4.
  EXPECT_NEAR((SplineHermiteValue(2, 5, 1, -1, h) - 2) / h, 1, 1e-4);
}

TEST(SplineTest, OpenAndClosedPolylinesGiveTheirPointCounts)
{
  const struct {
    std::vector<SplinePoint> points;
    int closed;
    // Open: 6 points per segment plus the final end, so 4 points give 19. Closed: the segment back
    // to the start counts too and the start is not repeated, so 4 * 6 = 24.
    int expected;
  } cases[] = {{{{0, 0}, {1, 2}, {3, 1}, {4, 4}}, 0, 6 * 3 + 1},
               {{{0, 0}, {1, 2}, {3, 1}, {4, 4}, {6, 0}, {7, 3}}, 0, 6 * 5 + 1},
               {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 24}};
  for (const auto& c : cases) {
    SplinePoint* out = nullptr;
    const int count = SplineSmoothPolyline(static_cast<int>(c.points.size()), c.points.data(), &out, 6, c.closed);
    ASSERT_EQ(count, c.expected);
    ASSERT_NE(out, nullptr);
    EXPECT_DOUBLE_EQ(out[0].x, c.points.front().x);
    if (!c.closed) {
      EXPECT_DOUBLE_EQ(out[count - 1].x, c.points.back().x);
      EXPECT_DOUBLE_EQ(out[count - 1].y, c.points.back().y);
    } else {
      // Periodic: the curve comes back to its start smoothly and by symmetry passes
      // through the corners.
      EXPECT_DOUBLE_EQ(out[6].x, 1.0);
      EXPECT_DOUBLE_EQ(out[6].y, 0.0);
      // The steps on either side of the start must match, the last one running from the final
      // sample back to out[0].
      const double stepIn = std::hypot(out[1].x - out[0].x, out[1].y - out[0].y);
      const double stepOut = std::hypot(out[0].x - out[count - 1].x, out[0].y - out[count - 1].y);
      EXPECT_NEAR(stepIn, stepOut, 1e-12);
    }
    std::free(out);
  }
}

TEST(SplineTest, EveryFailedAllocationAnswersFailure)
{
  const SplinePoint points[] = {{0, 0}, {1, 2}, {3, 1}, {4, 4}, {4, 0}};
  int failures = 0;
  for (int k = 1; k <= 16; ++k) {
    SetSplineAllocationFailure(k);
    SplinePoint* out = nullptr;
    const int count = SplineSmoothPolyline(5, points, &out, 6, 0);
    // Disarmed at once, so that the setting cannot reach later calls.
    SetSplineAllocationFailure(0);
    if (count < 0) {
      EXPECT_EQ(out, nullptr);
      ++failures;
    } else {
      // Once k exceeds the allocations made, the call succeeds: 4 segments * 6 + 1.
      EXPECT_EQ(count, 25);
      std::free(out);
    }
  }
  EXPECT_GE(failures, 9);  // five arrays, then per coordinate the derivatives, rows, fill column
}

}  // namespace
