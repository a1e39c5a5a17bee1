// What the validating numeric edit computes without a window: its range, step and number of
// decimals, the classification of a typed text, its value, and the text written for a value.
#pragma once

#include <string>

namespace kinomat {

/// State and text rules of the plain-number edit `CNumEdit` (no formulas), which inherits
/// them and adds the window: message boxes, key handling and the window text.
class NumEditRules {
 public:
  /// Largest single-precision magnitude: the default range is [-this, this].
  static constexpr double kLargestSingle = 3.4028234663852886e38;

  /// Classification of a text, as IsValid reports it.
  enum Validity : int {
    kValid = 0,
    kOutOfRange = 1,
    kNotANumber = 2,
    kSignOnly = 3,  ///< "+" or "-" alone: a sign still being typed
  };

  /// Classifies a text: kSignOnly for "+" or "-" alone; kNotANumber unless the text reads as
  /// exactly one number as "%lf%s" scans it in the C locale (an empty text, trailing
  /// characters, or NaN); kOutOfRange outside [minimum, maximum]; kValid otherwise.
  int Classify(const std::wstring& text) const;

  /// Message shown in verbose mode for kOutOfRange ("Given value is out of range.\n") and
  /// kNotANumber ("Characters must be a number.\n"); empty for the other codes.
  static std::wstring ValidityMessage(int code);

  /// Value of a text: the number it holds when it classifies as kValid, the minimum otherwise.
  double ValueOf(const std::wstring& text) const;

  /// Text written for a value: Format with the number of decimals and the trimming flag.
  std::wstring TextOf(double x) const;

  /// Value after `steps` steps of delta from `value`, kept within [minimum, maximum].
  double Stepped(double value, int steps) const;

  /// Writes x: decimals -1 (or any negative) gives "%g"; otherwise "%.<decimals>f" when the
  /// "%g" form of x has no exponent, else "%.<decimals>e". With `trim`, trailing "0" and then
  /// a trailing "." are removed from the mantissa when it holds a "."; the exponent follows.
  static void Format(double x, std::wstring& text, int decimals, bool trim);

  /// Counts the digits after "." in the "%G" form of x, keeps the largest count seen so far,
  /// and returns (also in `format`) the format "%.<count>lf".
  std::wstring ConstructFormat(std::wstring& format, double x);

  double GetDelta() const { return delta_; }
  void SetDelta(double delta) { delta_ = delta; }
  void GetRange(double& minimum, double& maximum) const;
  void SetRange(double minimum, double maximum);
  int Verbose() const { return verbose_; }
  void Verbose(int verbose) { verbose_ = verbose; }
  int GetNumDecimals() const { return decimals_; }
  void SetNumDecimals(int decimals) { decimals_ = decimals; }
  void TrimTrailingZeros(bool trim) { trim_ = trim; }

 private:
  double delta_ = 1.0;
  double minimum_ = -kLargestSingle;
  double maximum_ = kLargestSingle;
  int largestDecimalsSeen_ = 0;
  int verbose_ = 0;
  int decimals_ = 3;
  bool trim_ = true;
};

}  // namespace kinomat
