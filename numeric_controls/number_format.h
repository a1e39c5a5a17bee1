// Numbers written as text the way C's "%g", "%f" and "%e" write them in the C locale,
// whatever the process locale is, and the ASCII conversions between wide and 8-bit texts.
#pragma once

#include <optional>
#include <string>

namespace kinomat::numtext {

/// "%.<precision>g": general notation with `precision` significant digits.
std::string General(double x, int precision);
/// "%.<decimals>f": fixed notation with `decimals` digits after the point.
std::string Fixed(double x, int decimals);
/// "%.<decimals>e": exponent notation with `decimals` digits after the point.
std::string Scientific(double x, int decimals);

/// The number a text holds when "%lf%s" scans exactly one field from it in the C locale:
/// leading blanks, a number as strtod reads it, then nothing but blanks. Nothing otherwise.
std::optional<double> ScanSingleNumber(const std::string& text);

/// Widens an ASCII text.
std::wstring Widen(const std::string& text);
/// Narrows a text made only of characters 1 to 127; nothing for any other character.
std::optional<std::string> NarrowAscii(const std::wstring& text);

}  // namespace kinomat::numtext
