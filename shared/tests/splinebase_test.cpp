// Tests of the splines: every kind interpolates its points, its derivatives match finite
// differences and its integral matches quadrature; range handling, periodic wrapping.
#include "shared/splines/splinebase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kTight = 1e-12;

CSplineBase makeSpline(spl_type kind, const std::vector<std::pair<double, double>>& points,
                       bool periodic = false) {
  CSplineBase s(static_cast<int>(points.size()));
  for (auto [x, y] : points) s.Add(x, y);
  s.SetType(kind);
  s.setPeriodic(periodic);
  EXPECT_TRUE(s.ComputeCoeffs());
  return s;
}

// Irregularly spaced samples of a curve with bumps and a flat stretch.
const std::vector<std::pair<double, double>> kSamples = {
    {-1.0, 0.5}, {-0.2, 1.5}, {0.4, 1.1}, {1.0, 1.1}, {2.5, -0.7}, {3.0, 0.2}, {4.2, 2.0}};

class EveryKind : public ::testing::TestWithParam<spl_type> {};

TEST_P(EveryKind, PassesThroughItsPoints) {
  CSplineBase s = makeSpline(GetParam(), kSamples);
  for (auto [x, y] : kSamples) {
    double at = x;
    EXPECT_NEAR(s.y(at), y, kTight) << x;
    EXPECT_EQ(at, x);
  }
  EXPECT_FALSE(s.isOutside());
}

TEST_P(EveryKind, DerivativesMatchFiniteDifferences) {
  CSplineBase s = makeSpline(GetParam(), kSamples);
  const double h = 1e-5;
  for (double x = -0.9; x < 4.1; x += 0.137) {
    double xm = x - h, xp = x + h, x0 = x;
    double slope = (s.y(xp) - s.y(xm)) / (2 * h);
    double curvature = (s.yprim(xp) - s.yprim(xm)) / (2 * h);
    double v, d1, d2;
    ASSERT_TRUE(s.evaluate(0, x0, v, d1, d2));
    // Central differences of a cubic: error h^2 times the third derivative.
    EXPECT_NEAR(d1, slope, 1e-6) << x;
    if (GetParam() != SPL_NONE) {
      EXPECT_NEAR(d2, curvature, 1e-5) << x;
    }
  }
}

// Simpson's rule of the spline's value from a to b, applied between consecutive knots so
// that each panel holds one cubic piece, on which the rule is exact.
double simpson(CSplineBase& s, double a, double b) {
  std::vector<double> cuts = {a};
  for (auto [x, y] : kSamples) {
    if (x > a && x < b) cuts.push_back(x);
  }
  cuts.push_back(b);
  double sum = 0;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    double lo = cuts[k], hi = cuts[k + 1], mid = (lo + hi) / 2;
    sum += (hi - lo) / 6 * (s.y(lo) + 4 * s.y(mid) + s.y(hi));
  }
  return sum;
}

TEST_P(EveryKind, IntegralMatchesQuadrature) {
  CSplineBase s = makeSpline(GetParam(), kSamples);
  for (double x : {-0.7, 0.0, 0.9, 2.2, 4.2}) {
    double at = x, integral, value, slope;
    ASSERT_TRUE(s.evaluate(1, at, integral, value, slope));
    double expected = x >= 0 ? simpson(s, 0, x) : -simpson(s, x, 0);
    EXPECT_NEAR(integral, expected, 1e-12) << x;
  }
}

TEST_P(EveryKind, PeriodicCurveWraps) {
  CSplineBase s = makeSpline(GetParam(), {{0, 0}, {0.5, 1}, {1.2, 0.5}, {2, 0}}, true);
  double oneTurn = 0.8, v0, v1, i0, i1, d;
  ASSERT_TRUE(s.evaluate(0, oneTurn, v0, d, d));
  for (double x : {0.8 + 2, 0.8 + 20, 0.8 - 2, 0.8 - 2e6}) {
    double at = x;
    ASSERT_TRUE(s.evaluate(0, at, v1, d, d));
    EXPECT_NEAR(v1, v0, 1e-9) << x;
    EXPECT_NEAR(at, 0.8, 1e-9) << x;
  }
  // An abscissa far beyond the range wraps in one step, into the range.
  for (double far : {1e300, -1e300}) {
    double at = far, integral;
    ASSERT_TRUE(s.evaluate(1, at, integral, v1, d));
    EXPECT_GE(at, 0);
    EXPECT_LE(at, 2);
  }
  // The integral grows by one period's integral per turn.
  double period = 2, x0 = 0.8, x1 = 0.8 + 3 * period, full = 2;
  ASSERT_TRUE(s.evaluate(1, x0, i0, v0, d));
  ASSERT_TRUE(s.evaluate(1, x1, i1, v1, d));
  ASSERT_TRUE(s.evaluate(1, full, v1, d, d));
  EXPECT_NEAR(i1 - i0, 3 * v1, 1e-9);
  EXPECT_TRUE(s.isOutside());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind,
                         ::testing::Values(SPL_NONE, SPL_CUBIC, SPL_AKIMA, SPL_CARLSON));

struct MiddleSlopeCase {
  spl_type kind;
  double start, middle, end;
};

TEST(SplineSlopes, HatShapedPoints) {
  const MiddleSlopeCase cases[] = {
      {SPL_CUBIC, 2, 0, -2},
      {SPL_CARLSON, 2, 0, -2},
      {SPL_AKIMA, 2, 0, -2},
  };
  for (const auto& c : cases) {
    CSplineBase s = makeSpline(c.kind, {{0, 0}, {1, 1}, {2, 0}});
    const double xs[] = {0, 1, 2}, slopes[] = {c.start, c.middle, c.end};
    for (int i = 0; i < 3; ++i) {
      double x = xs[i];
      EXPECT_NEAR(s.yprim(x), slopes[i], kTight) << c.kind << " point " << i;
    }
  }
}

TEST(SplineSlopes, CarlsonStaysMonotone) {
  CSplineBase s = makeSpline(SPL_CARLSON, {{0, 0}, {1, 0.1}, {1.5, 3}, {3, 3.05}, {4, 10}});
  double previous = -1;
  for (double x = 0; x <= 4; x += 0.01) {
    double at = x, v = s.y(at);
    EXPECT_GE(v, previous - kTight) << x;
    previous = v;
  }
}

TEST(SplineSlopes, ExportedCarlsonCoefficientsMatchTheSpline) {
  const double x[] = {0, 1, 1.5, 3}, y[] = {0, 0.1, 3, 3.05};
  double records[16];
  ComputeCarlsonCoeffs(4, x, y, records);
  CSplineBase s = makeSpline(SPL_CARLSON, {{0, 0}, {1, 0.1}, {1.5, 3}, {3, 3.05}});
  for (int i = 0; i < 4; ++i) {
    double at = x[i];
    EXPECT_NEAR(records[4 * i], y[i], kTight);
    EXPECT_NEAR(records[4 * i + 1], s.yprim(at), kTight);
  }
  double one[4] = {9, 9, 9, 9}, two[8];
  ComputeCarlsonCoeffs(1, x, y, one);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(one[1], 0);
  ComputeCarlsonCoeffs(2, x, y, two);
  EXPECT_NEAR(two[1], 0.1, kTight);
  EXPECT_NEAR(two[5], 0.1, kTight);
  EXPECT_EQ(two[2], 0);
}

TEST(SplineRange, OutsideANonPeriodicCurve) {
  CSplineBase s = makeSpline(SPL_CUBIC, {{1, 1}, {2, 3}, {3, 2}});
  double x = 5, v, d1, d2;
  ASSERT_TRUE(s.evaluate(0, x, v, d1, d2));
  EXPECT_EQ(x, 3);
  EXPECT_NEAR(v, 2, kTight);
  EXPECT_EQ(d1, 0);
  EXPECT_EQ(d2, 0);
  EXPECT_TRUE(s.isOutside());
  x = 2;
  s.evaluate(0, x, v, d1, d2);
  EXPECT_TRUE(s.isOutside()) << "the flag is sticky";
  s.setOutside(false);

  x = 3 + 5e-7;
  ASSERT_TRUE(s.evaluate(0, x, v, d1, d2));
  EXPECT_EQ(x, 3 + 5e-7);
  EXPECT_FALSE(s.isOutside());

  x = 5;
  double endSlope = s.yprim(x);
  EXPECT_NE(endSlope, 0) << "y, yprim, ysec keep the end polynomial's derivatives";
}

TEST(SplineIntegral, ConstantContinuationOutsideTheRange) {
  CSplineBase s = makeSpline(SPL_CUBIC, {{1, 2}, {2, 2}, {3, 2}});
  const double cases[][2] = {{0.5, 1}, {4, 8}, {2, 4}, {-1, -2}};
  for (const auto& c : cases) {
    double x = c[0], integral, v, d;
    ASSERT_TRUE(s.evaluate(1, x, integral, v, d));
    EXPECT_NEAR(integral, c[1], kTight) << c[0];
  }
  // Below a range that starts before 0, the same continuation by the first value.
  CSplineBase t = makeSpline(SPL_CUBIC, {{-1, 2}, {0, 2}, {1, 2}});
  double x = -3, integral, v, d;
  ASSERT_TRUE(t.evaluate(1, x, integral, v, d));
  EXPECT_NEAR(integral, -6, kTight);
}

// A broken line wholly below 0: the integral from 0 runs back along the last segment's
// line prolonged to 0 (its integral from -1 to 0 is 0.5, and -3 to -1 gives 3).
TEST(SplineIntegral, CurveBelowZeroMeasuresFromZeroAlongItsLastPolynomial) {
  CSplineBase s = makeSpline(SPL_NONE, {{-3, 1}, {-2, 2}, {-1, 1}});
  const double cases[][2] = {
      {-2.5, -2.875},       // inside: I(-2.5) - I(0) = 0.625 - 3.5
      {-1, 3 - 3.5},        // the last point
      {1, 3 - 3.5 + 2},     // above: then the last value over 2
  };
  for (const auto& c : cases) {
    double x = c[0], integral, v, d;
    ASSERT_TRUE(s.evaluate(1, x, integral, v, d));
    EXPECT_NEAR(integral, c[1], kTight) << c[0];
  }
  // A curve across 0 measures from 0 inside its range, whatever its kind.
  CSplineBase across = makeSpline(SPL_CUBIC, {{-1, 2}, {0, 2}, {1, 2}});
  double x = 0.5, integral, v, d;
  ASSERT_TRUE(across.evaluate(1, x, integral, v, d));
  EXPECT_NEAR(integral, 1, kTight);
}

TEST(SplineIntegral, PeriodicTwoPeriodsAndABit) {
  CSplineBase s = makeSpline(SPL_NONE, {{0, 0}, {1, 2}, {2, 0}}, true);
  double x = 5, integral, v, d;
  ASSERT_TRUE(s.evaluate(1, x, integral, v, d));
  EXPECT_NEAR(integral, 2 * 2 + 1, kTight);  // two triangles of area 2, then 0..1 area 1
  EXPECT_NEAR(v, 2, kTight);
}

TEST(SplineIntegral, PeriodicFromZeroOutsideItsRangeIsTheRepeatedCurves) {
  // A tent on [1, 3] repeated every 2: from 0 to 2 the curve is its [2, 3] half moved down a
  // period (area 1.5), then its [1, 2] half (area 1.5). The first interval's line carried back
  // to 0 would give 2.0, an area the repeated curve never has.
  CSplineBase s = makeSpline(SPL_NONE, {{1, 1}, {2, 2}, {3, 1}}, true);
  double x = 2, integral, v, d;
  ASSERT_TRUE(s.evaluate(1, x, integral, v, d));
  EXPECT_NEAR(integral, 3.0, kTight);
  EXPECT_NEAR(v, 2, kTight);
}

TEST(SplinePoints, CapacityAndIndices) {
  CSplineBase s(3);
  EXPECT_TRUE(s.Add(0, 0));
  EXPECT_TRUE(s.Add(1, 1));
  EXPECT_TRUE(s.Add(2, 4));
  EXPECT_FALSE(s.Add(3, 9));
  EXPECT_FALSE(s.SetValue(5, 1));
  EXPECT_FALSE(s.SetValue(-1, 1));
  double x, y;
  EXPECT_FALSE(s.GetPoint(3, x, y));
  s.SetType(SPL_NONE);
  ASSERT_TRUE(s.ComputeCoeffs());
  ASSERT_TRUE(s.SetValue(1, 3));
  double at = 0.5;
  EXPECT_NEAR(s.y(at), 1.5, kTight);
}

TEST(SplinePoints, FewerThanTwoPointsOrBadDataAreNotEvaluated) {
  CSplineBase one = makeSpline(SPL_CUBIC, {{1, 5}});
  double x = 1, v = -1, d;
  EXPECT_FALSE(one.evaluate(0, x, v, d, d));
  EXPECT_EQ(one.y(x), 0);

  CSplineBase repeated(3);
  repeated.Add(0, 0);
  repeated.Add(1, 1);
  repeated.Add(1, 2);
  repeated.SetType(SPL_CUBIC);
  EXPECT_FALSE(repeated.ComputeCoeffs());
  EXPECT_FALSE(repeated.evaluate(0, x, v, d, d));
}

TEST(SplineCopy, CopiesAreIndependent) {
  CSplineBase a = makeSpline(SPL_AKIMA, kSamples);
  CSplineBase b = a;
  b.SetValue(2, 10);
  double x = 0.4;
  EXPECT_NEAR(a.y(x), 1.1, kTight);
  EXPECT_NEAR(b.y(x), 10, kTight);
  a = b;
  EXPECT_NEAR(a.y(x), 10, kTight);
}

}  // namespace
