// The formula language in which the user types every number: a parser class built on the
// muParser engine with the language's characters, numbers, functions, operators and constants.
#pragma once

#include <muParserBase.h>

namespace kinomat {

/// Parser of the formula language. It lives in its own namespace so that it never collides
/// with the engine library's own `mu::Parser`; every library that evaluates formulas (the
/// calculation window, the curve manager, the add-in) builds its parsers from this class.
///
/// Use: define variables by name and address of a double (`DefineVar`), set the text
/// (`SetExpr`), then `Eval`. A text that does not parse, or a call that fails, raises the
/// engine's error object `mu::ParserError` (message, token, position); callers that must not
/// fail catch that type. Names are case-sensitive ("pi" is a constant, "PI" is undefined).
///
/// Every binary operator groups to the left (2^3^2 = 64) and a prefix operator binds tighter
/// than "*", "/", "%", "+" and "-" but looser than "^" and the shifts (-2^2 = -4). Numbers are
/// read with "." as decimal point whatever the process locale is.
class Parser : public mu::ParserBase {
 public:
  Parser();

  using mu::ParserBase::Eval;

  /// Evaluates the current text (parsing it first when it is new). A call of "sum", "avg",
  /// "min" or "max" without argument raises `mu::ParserError` with the message
  /// "too few arguments for function <name>."; other errors are the engine's own.
  double Eval() const;

  /// Numeric derivative of the current text with respect to the variable at `variable`, at
  /// `position`: a five-point central difference with step 1e-10 at 0, epsilon * position
  /// elsewhere. The variable's value is restored before returning; evaluation errors raise
  /// `mu::ParserError` as Eval does.
  double Diff(double* variable, double position) const;

 protected:
  void InitCharSets() override;
  void InitFun() override;
  void InitConst() override;
  void InitOprt() override;

 private:
  /// Relative step of the numeric derivative.
  double epsilon_ = 1e-7;
};

}  // namespace kinomat
