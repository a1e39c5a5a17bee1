// Evaluation of typed formulas by the library's shared parser, and the value texts and
// integer conversions of the formula edits.
#include "numeric_controls/edit_rules.h"

#include <algorithm>
#include <mutex>

#include "numeric_controls/formula_parser.h"
#include "numeric_controls/integer_conversion.h"
#include "numeric_controls/number_format.h"

namespace kinomat {
namespace {

// Significant digits of a double written by a default output stream.
constexpr int kStreamPrecision = 6;

// The library's one parser, with no variables; the mutex keeps its evaluations one at a time.
struct SharedParser {
  std::mutex mutex;
  Parser parser;
};

SharedParser& TheSharedParser() {
  static SharedParser shared;
  return shared;
}

std::wstring LowerCased(const std::wstring& text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; });
  return lower;
}

// A text holding a character the language does not have is not a formula.
int EvaluateLowerCased(const std::wstring& text, double& value) {
  const auto narrow = numtext::NarrowAscii(LowerCased(text));
  if (!narrow) return -1;
  SharedParser& shared = TheSharedParser();
  const std::lock_guard lock(shared.mutex);
  try {
    shared.parser.SetExpr(*narrow);
    value = shared.parser.Eval();
    return 0;
  } catch (...) {
    return -1;
  }
}

}  // namespace

int DoubleEditRules::Evaluate(const std::wstring& text, double& value) {
  if (text.empty()) {
    value = 0;
    return 0;
  }
  return EvaluateLowerCased(text, value);
}

void DoubleEditRules::FormatText(double value, std::wstring& text) {
  text = numtext::Widen(numtext::General(value, kStreamPrecision));
}

int DoubleEditRules::DoubleToInteger(double value, int& n) {
  const Int32Conversion conversion = TruncateToInt32(value);
  n = conversion.value;
  return conversion.overflow ? -1 : 0;
}

std::wstring DoubleEditRules::TooltipText(int error, double value, const std::wstring& unit) {
  if (error == -1) return kInvalidExpressionText;
  std::wstring text;
  FormatText(value, text);
  return unit.empty() ? text : text + L" " + unit;
}

int IntegerEditRules::IntegerValue(double value) { return TruncateToInt32(value).value; }

unsigned int IntegerEditRules::UnsignedValue(double value) {
  return static_cast<unsigned int>(std::max(IntegerValue(value), 0));
}

void IntegerEditRules::FormatText(double value, int& n, std::wstring& text) {
  DoubleEditRules::DoubleToInteger(value, n);
  text = std::to_wstring(n);
}

}  // namespace kinomat

int EvaluateFormulaText(const std::wstring& text, double& value) {
  return kinomat::DoubleEditRules::Evaluate(text, value);
}
