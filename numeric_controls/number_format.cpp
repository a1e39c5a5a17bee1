// C-locale number text through std::to_chars, which writes exactly as printf does in the C
// locale, and ASCII conversions between the wide texts of the controls and 8-bit texts.
#include "numeric_controls/number_format.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace kinomat::numtext {
namespace {

// Characters a double needs besides its requested digits: sign, 309 integer digits of the
// largest double, point and exponent.
constexpr int kDoubleTextOverhead = 330;

// Digits after the point beyond which a double has nothing left to show (its smallest
// subnormal has 1074 of them); larger requests are cut to this.
constexpr int kLargestDecimals = 1074;

std::string Write(double x, std::chars_format format, int precision) {
  precision = std::clamp(precision, 0, kLargestDecimals);
  std::vector<char> buffer(static_cast<std::size_t>(kDoubleTextOverhead + precision));
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, format, precision);
  return std::string(buffer.data(), result.ptr);
}

// The C locale as an object, so that reading numbers never depends on the process locale.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string General(double x, int precision) { return Write(x, std::chars_format::general, precision); }
std::string Fixed(double x, int decimals) { return Write(x, std::chars_format::fixed, decimals); }
std::string Scientific(double x, int decimals) {
  return Write(x, std::chars_format::scientific, decimals);
}

std::optional<double> ScanSingleNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double x = strtod_l(begin, &end, CLocale());
  if (end == begin) return std::nullopt;
  if (!std::all_of(static_cast<const char*>(end), begin + text.size(), IsBlank)) return std::nullopt;
  return x;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::optional<std::string> NarrowAscii(const std::wstring& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 128; });
  if (!ascii) return std::nullopt;
  return std::string(text.begin(), text.end());
}

}  // namespace kinomat::numtext
