// Classification, value and text of the plain-number edit: numbers are scanned and written
// in the C locale, within the edit's range and with its number of decimals.
#include "numeric_controls/num_edit_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "numeric_controls/number_format.h"

namespace kinomat {
namespace {

// Significant digits of "%g".
constexpr int kGeneralPrecision = 6;

constexpr struct {
  int code;
  const wchar_t* message;
} kValidityMessages[] = {
    {NumEditRules::kOutOfRange, L"Given value is out of range.\n"},
    {NumEditRules::kNotANumber, L"Characters must be a number.\n"},
};

// A NaN lies in no range: it is not taken as a number.
std::optional<double> NumberIn(const std::wstring& text) {
  const auto narrow = numtext::NarrowAscii(text);
  if (!narrow) return std::nullopt;
  const auto x = numtext::ScanSingleNumber(*narrow);
  if (!x || std::isnan(*x)) return std::nullopt;
  return x;
}

// Removes trailing zeros, then a trailing point, from the mantissa of a number that has a
// point; the exponent part stays as it is.
std::string TrimmedMantissa(const std::string& text) {
  const std::size_t exponent = std::min(text.find('e'), text.size());
  std::string mantissa = text.substr(0, exponent);
  if (mantissa.find('.') == std::string::npos) return text;
  mantissa.erase(mantissa.find_last_not_of('0') + 1);
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + text.substr(exponent);
}

std::size_t DigitsAfterPoint(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return 0;
  const std::size_t end = text.find_first_not_of("0123456789", point + 1);
  return std::min(end, text.size()) - point - 1;
}

}  // namespace

int NumEditRules::Classify(const std::wstring& text) const {
  if (text == L"+" || text == L"-") return kSignOnly;
  const auto x = NumberIn(text);
  if (!x) return kNotANumber;
  if (*x < minimum_ || *x > maximum_) return kOutOfRange;
  return kValid;
}

std::wstring NumEditRules::ValidityMessage(int code) {
  for (const auto& entry : kValidityMessages)
    if (entry.code == code) return entry.message;
  return {};
}

double NumEditRules::ValueOf(const std::wstring& text) const {
  return Classify(text) == kValid ? *NumberIn(text) : minimum_;
}

std::wstring NumEditRules::TextOf(double x) const {
  std::wstring text;
  Format(x, text, decimals_, trim_);
  return text;
}

double NumEditRules::Stepped(double value, int steps) const {
  const double stepped = value + steps * delta_;
  return std::min(std::max(stepped, minimum_), maximum_);
}

void NumEditRules::Format(double x, std::wstring& text, int decimals, bool trim) {
  const std::string general = numtext::General(x, kGeneralPrecision);
  if (decimals < 0) {
    text = numtext::Widen(general);
    return;
  }
  const bool exponentForm = general.find('e') != std::string::npos;
  const std::string written =
      exponentForm ? numtext::Scientific(x, decimals) : numtext::Fixed(x, decimals);
  text = numtext::Widen(trim ? TrimmedMantissa(written) : written);
}

std::wstring NumEditRules::ConstructFormat(std::wstring& format, double x) {
  const int digits = static_cast<int>(DigitsAfterPoint(numtext::General(x, kGeneralPrecision)));
  largestDecimalsSeen_ = std::max(largestDecimalsSeen_, digits);
  format = L"%." + std::to_wstring(largestDecimalsSeen_) + L"lf";
  return format;
}

void NumEditRules::GetRange(double& minimum, double& maximum) const {
  minimum = minimum_;
  maximum = maximum_;
}

void NumEditRules::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

}  // namespace kinomat
