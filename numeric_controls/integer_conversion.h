// Conversions of doubles to 32-bit integers used by the formula language and the integer
// edits: rounding half away from zero and truncation, both saturating at the 32-bit bounds.
#pragma once

namespace kinomat {

/// Result of a conversion: the integer and whether the double lay outside the 32-bit range
/// (or was not a number), in which case `value` is the nearest bound (0 for NaN).
struct Int32Conversion {
  int value = 0;
  bool overflow = false;
};

/// Truncates toward zero; out-of-range values give the nearest bound, NaN gives 0.
Int32Conversion TruncateToInt32(double x);

/// Rounds half away from zero: trunc(x + 0.5) for x > 0, trunc(x - 0.5) otherwise, with the
/// same saturation as TruncateToInt32. The bitwise, shift and remainder operators use it.
int RoundToInt32(double x);

/// Rounds half away from zero without leaving the double range (the "round" function).
double RoundHalfAwayFromZero(double x);

}  // namespace kinomat
