// Axis scales: world and device coordinates, decade exponents, tick steps and the ticks of
// an axis, computed exactly as the labels and the grid expect them.
#include "curves/axisscale.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision candidates of the tick steps: the labels depend on their rounding.
constexpr double kTenth = static_cast<double>(0.1f);
// 0.2f widens to about 0.200000003, slightly above 0.2, so a quotient of exactly 0.2 still selects
// this step.
constexpr double kFifth = static_cast<double>(0.2f);
constexpr double kStepMultipliers[] = {kTenth, kFifth, 0.5, 1.0, 2.0, 5.0};
// A scaled range narrower than this is widened by lowering the exponent ...
constexpr double kNarrowRange = kFifth;
// ... unless its scaled values reach this.
constexpr double kNarrowCeiling = 100.0;

}  // namespace

// The slope is world units per device unit; a flat screen range gets 0 here instead of a division
// by zero, and ToScreen tests for it.
CAxisScale::CAxisScale(double screenStart, double screenEnd, double worldStart, double worldEnd)
    : m_screenStart(screenStart),
      m_screenEnd(screenEnd),
      m_worldStart(worldStart),
      m_worldEnd(worldEnd),
      m_slope(screenStart == screenEnd ? 0.0 : (worldEnd - worldStart) / (screenEnd - screenStart)) {}

double CAxisScale::ToScreen(double world) const {
  // A flat range on either side maps every value to the screen start.
  if (m_screenStart == m_screenEnd || m_slope == 0.0) return m_screenStart;
  return (world - m_worldStart) / m_slope + m_screenStart;
}

double CAxisScale::ToWorld(double screen) const {
  if (m_worldStart == m_worldEnd) return m_worldStart;
  return (screen - m_screenStart) * m_slope + m_worldStart;
}

bool CAxisScale::IsBetween(double v, double a, double b) { return a < b ? (a <= v && v <= b) : (b <= v && v <= a); }

int CAxisScale::DecadeExponent(double x) {
  if (x == 0.0) return 0;
  const double decades = std::log(std::fabs(x)) / std::log(10.0);
  if (std::fabs(x) >= 1.0) return static_cast<int>(std::trunc(decades));
  // Below 1 the exponent is rounded away from zero: 0.05 has a logarithm of about -1.3, so
  // trunc(1.3 + 1) gives 2 and the result is -2.
  return -static_cast<int>(std::trunc(std::fabs(decades) + 1.0));
}

double CAxisScale::TickStep(int n, double a, double b) {
  if (n == 0) return kTenth;
  const double r = std::fabs(a - b) / n;
  // An infinity or NaN is handed back unchanged; a NaN would otherwise pass the negated comparison
  // below at the first candidate and come out as 0.1.
  if (!std::isfinite(r)) return r;
  for (double power = 1.0;; power *= 10.0) {
    for (double m : kStepMultipliers) {
      if (!(power * m < r)) return power * m;
    }
  }
}

void CAxisScale::ComputeTicks(int n, int& exponent, double& step, int& count, double*& screen,
                              double*& world) const {
  // The outputs are set before any return, so every early exit leaves null arrays and a count of 0
  // unless ticks were made.
  screen = world = nullptr;
  count = 0;
  step = 0.0;
  exponent = DecadeExponent(std::fabs(m_worldEnd) > std::fabs(m_worldStart) ? m_worldEnd : m_worldStart);
  // A flat world range yields n identical ticks, held within 0 to kMaxTicks, with a step of 0.
  if (m_worldStart == m_worldEnd) {
    count = std::clamp(n, 0, kMaxTicks);
    if (count == 0) return;
    screen = new double[count];
    world = new double[count];
    std::fill(screen, screen + count, ToScreen(m_worldStart));
    std::fill(world, world + count, m_worldStart);
    return;
  }
  if (!std::isfinite(m_worldStart) || !std::isfinite(m_worldEnd)) return;

  auto scaled = [&](double& lo, double& hi) {
    const double f = std::exp(-exponent * std::log(10.0));
    lo = f * m_worldStart;
    hi = f * m_worldEnd;
  };
  double lo, hi;
  scaled(lo, hi);
  // Each pass multiplies both scaled ends by ten. For 50 to 51 the exponent starts at 1 and gives
  // 5 to 5.1, too narrow; at 0 it gives 50 to 51 and the loop ends.
  while (std::fabs(lo - hi) < kNarrowRange && lo < kNarrowCeiling && hi < kNarrowCeiling) {
    --exponent;
    scaled(lo, hi);
  }
  step = TickStep(n, lo, hi);
  // With n = 1 a scaled range of 3 gets step 5, which exceeds the range, so no tick is made.
  if (!(step <= std::fabs(lo - hi)) || !(step > 0.0)) return;

  const double k0 = std::trunc(lo / step);
  double chosen = 0.0;
  bool found = false;
  // trunc rounds towards zero, so the first multiple inside the range may lie on either side of
  // k0; the one nearest to lo wins. For 50 to 51 with n = 5, k0 is 249 and 250 is chosen.
  for (int k = -2; k <= 2; ++k) {
    const double c = (k0 + k) * step;
    if (IsBetween(c, lo, hi) && (!found || std::fabs(c - lo) < std::fabs(chosen - lo))) {
      chosen = c;
      found = true;
    }
  }
  if (!found) return;

  const double factor = std::exp(exponent * std::log(10.0));
  const double increment = m_worldEnd > m_worldStart ? step : -step;
  double positions[kMaxTicks], values[kMaxTicks];
  // The walk stays in scaled units and runs towards hi, descending when the world range does; the
  // factor restores each value.
  for (double c = chosen; IsBetween(c, lo, hi) && count < kMaxTicks; c += increment) {
    values[count] = factor * c;
    positions[count] = ToScreen(factor * c);
    ++count;
  }
  if (count == 0) return;
  screen = new double[count];
  world = new double[count];
  std::copy(positions, positions + count, screen);
  std::copy(values, values + count, world);
}
