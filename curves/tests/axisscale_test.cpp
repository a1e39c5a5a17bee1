// Tests of the axis scales: the ticks of the usual ranges (single-precision steps included),
// decade exponents, flat ranges and the bound on the tick count.
#include "curves/axisscale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Checks how CAxisScale maps world values to screen positions and which ticks it derives. The
// tests hand a scale and an interval count to the helper below, which copies the raw arrays of
// ComputeTicks into these vectors, so that whole containers can be compared.
struct Ticks {
  int exponent = 0, count = 0;
  double step = 0;
  std::vector<double> screen, world;
};

// ComputeTicks hands over two arrays that the caller must free; the unique_ptrs do so after the
// copies are made. With no ticks both pointers must be null, and the assigns then copy empty
// ranges.
Ticks ticks(const CAxisScale& scale, int n) {
  Ticks t;
  double *screen = nullptr, *world = nullptr;
  scale.ComputeTicks(n, t.exponent, t.step, t.count, screen, world);
  std::unique_ptr<double[]> s(screen), w(world);
  if (t.count == 0) {
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(world, nullptr);
  }
  t.screen.assign(screen, screen + t.count);
  t.world.assign(world, world + t.count);
  return t;
}

TEST(AxisScale, TicksOfTheUsualRanges) {
  // The expected steps are floats widened to double: 0.1f becomes about 0.1000000015, so an exact
  // comparison with the double 0.1 would fail.
  const double tenth = static_cast<double>(0.1f), fifth = static_cast<double>(0.2f);
  const struct {
    double start, end;
    int n;
    int exponent;
    double step;
    std::vector<double> world;
  } cases[] = {
      {0, 10, 8, 1, fifth, {0, 2, 4, 6, 8}},
      {0, 7, 8, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
      {-5, 5, 8, 0, 2, {-4, -2, 0, 2, 4}},
      {0, 1000, 8, 2, 2, {0, 200, 400, 600, 800}},
      {1000, 1000.1, 8, 1, tenth, {}},
      {-0.001, 0.001, 8, -3, 0.5, {-0.001, -0.0005, 0, 0.0005, 0.001}},
      {0, 10, 0, 1, tenth, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  // The distance between ticks is the step times ten to the exponent: 0.2 at exponent 1 gives
  // ticks 2 apart, 0.5 at exponent -3 gives 0.0005.
  for (const auto& c : cases) {
    const Ticks t = ticks(CAxisScale(0, 500, c.start, c.end), c.n);
    EXPECT_EQ(t.exponent, c.exponent) << c.start << " " << c.end << " " << c.n;
    EXPECT_EQ(t.step, c.step) << c.start << " " << c.end;
    ASSERT_EQ(t.world.size(), c.world.size()) << c.start << " " << c.end << " " << c.n;
    // The tolerance grows with the value: 1e-6 at 0, about 0.0008 at 800.
    for (size_t i = 0; i < c.world.size(); ++i) EXPECT_NEAR(t.world[i], c.world[i], 1e-6 * (1 + std::fabs(c.world[i])));  // single-precision steps
  }
}

TEST(AxisScale, ReversedScreenGivesDecreasingPositions) {
  const Ticks t = ticks(CAxisScale(400, 15, -5, 5), 8);
  ASSERT_EQ(t.count, 5);
  for (int i = 1; i < t.count; ++i) EXPECT_LT(t.screen[i], t.screen[i - 1]);
  // Tick 2 is world 0, the middle of -5 to 5, hence 400 + (15 - 400) / 2 = 207.5.
  EXPECT_DOUBLE_EQ(t.screen[2], 207.5);
}

TEST(AxisScale, DecadeExponents) {
  const std::pair<double, int> cases[] = {{0, 0},     {1, 0},      {100, 2},   {1000, 2},   {1e6, 5},
                                          {-1000, 2}, {0.5, -1},   {0.05, -2}, {0.001, -3}, {9.99, 0}};
  // The exact results are pinned, 1000 giving 2 and 1e6 giving 5; the sign plays no part, as -1000
  // also gives 2.
  for (const auto& [x, e] : cases) EXPECT_EQ(CAxisScale::DecadeExponent(x), e) << x;
}

TEST(AxisScale, TickSteps) {
  EXPECT_EQ(CAxisScale::TickStep(0, 0, 10), static_cast<double>(0.1f));
  EXPECT_EQ(CAxisScale::TickStep(8, 0, 0.1), static_cast<double>(0.1f));
  // 3 / 8 = 0.375 goes up to 0.5, and below 700 / 8 = 87.5 goes up to 100.
  EXPECT_EQ(CAxisScale::TickStep(8, 0, 3), 0.5);
  EXPECT_EQ(CAxisScale::TickStep(8, 0, 700), 100);
}

TEST(AxisScale, FlatRangesMapToTheStart) {
  const CAxisScale flatWorld(10, 110, 3, 3);
  EXPECT_EQ(flatWorld.ToScreen(3), 10);
  EXPECT_EQ(flatWorld.ToScreen(7), 10);
  EXPECT_EQ(flatWorld.ToWorld(50), 3);
  const Ticks t = ticks(flatWorld, 4);
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(t.step, 0);
  EXPECT_EQ(t.screen, std::vector<double>(4, 10));
  EXPECT_EQ(t.world, std::vector<double>(4, 3));
  const CAxisScale flatScreen(20, 20, 0, 1);
  EXPECT_EQ(flatScreen.ToScreen(0.7), 20);
  // A flat range yields as many ticks as requested, up to the cap.
  EXPECT_EQ(ticks(flatWorld, 100000).count, CAxisScale::kMaxTicks);
}

TEST(AxisScale, AtMost128Ticks) {
  // A wide range with no interval count asks for steps of 0.1 over about 20 scaled units, 200 ticks.
  EXPECT_EQ(ticks(CAxisScale(0, 1000, -999, 999), 0).count, CAxisScale::kMaxTicks);
  // The bounds may come in either order, and both count as inside.
  EXPECT_TRUE(CAxisScale::IsBetween(2, 3, 1));
  EXPECT_TRUE(CAxisScale::IsBetween(3, 3, 1));
  EXPECT_FALSE(CAxisScale::IsBetween(0.5, 3, 1));
}

}  // namespace
