// Conversions of doubles to 32-bit integers: truncation and rounding half away from zero,
// saturating so that no out-of-range double ever reaches an integer cast.
#include "numeric_controls/integer_conversion.h"

#include <climits>
#include <cmath>

namespace kinomat {

Int32Conversion TruncateToInt32(double x) {
  if (std::isnan(x)) return {0, true};
  const double t = std::trunc(x);
  if (t < static_cast<double>(INT_MIN)) return {INT_MIN, true};
  if (t > static_cast<double>(INT_MAX)) return {INT_MAX, true};
  return {static_cast<int>(t), false};
}

double RoundHalfAwayFromZero(double x) {
  return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

int RoundToInt32(double x) {
  return TruncateToInt32(RoundHalfAwayFromZero(x)).value;
}

}  // namespace kinomat
