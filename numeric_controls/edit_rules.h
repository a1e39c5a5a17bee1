// What the formula edits compute without a window: evaluating a typed text, writing a value
// as text, the tooltip text, and the conversions of the integer edit.
#pragma once

#include <string>

/// Evaluates a text typed by the user with the formula language, lower-cased first (so that
/// "Sin(PI/2)" is 1). Returns 0 with the value on success, 0 with value 0 for an empty text,
/// and -1 leaving `value` untouched when the text is not a valid formula. Never throws.
int EvaluateFormulaText(const std::wstring& text, double& value);

namespace kinomat {

/// Class-wide rules of the formula edit `CDoubleEdit`, which inherits them; none needs a
/// window. All evaluations go through one parser shared by the library.
class DoubleEditRules {
 public:
  /// Text shown in the tooltip while the text is not a valid formula.
  static constexpr const wchar_t* kInvalidExpressionText = L"expression invalide";

  /// Same as EvaluateFormulaText: 0 and the value (0 for an empty text), or -1 and the value
  /// untouched when the text does not parse or its evaluation fails.
  static int Evaluate(const std::wstring& text, double& value);

  /// Writes `value` as an output stream writes a double by default: general notation, six
  /// significant digits, "." as decimal separator in every locale (2*pi gives "6.28319").
  static void FormatText(double value, std::wstring& text);

  /// Converts to a 32-bit integer, truncating toward zero. Returns 0, or -1 when the value
  /// lies outside the 32-bit range (`n` is then the nearest bound) or is not a number (`n` 0).
  static int DoubleToInteger(double value, int& n);

  /// Tooltip of the edit: kInvalidExpressionText while `error` is -1; otherwise the value
  /// as FormatText writes it, followed by a blank and the unit when there is one.
  static std::wstring TooltipText(int error, double value, const std::wstring& unit);
};

/// Rules of the integer edit `CIntegerEdit`, which reads its double value as an integer.
class IntegerEditRules {
 public:
  /// The value as int: DoubleToInteger without its report (1e10 reads 2147483647).
  static int IntegerValue(double value);

  /// The value as unsigned int: the int value, negative results giving 0.
  static unsigned int UnsignedValue(double value);

  /// The integer edit's text: DoubleToInteger of the value into `n`, text "%d" of it.
  static void FormatText(double value, int& n, std::wstring& text);
};

}  // namespace kinomat
