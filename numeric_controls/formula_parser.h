// The formula language in which the user types every number: a parser class built on the
// muParser engine with the language's characters, numbers, functions, operators and constants.
#pragma once

#include <muParserBase.h>

#include <string>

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
///
/// "," only separates a function's arguments: "2,75" is no number of the language (it would
/// otherwise read as two texts of which the engine keeps the last, 75), and the engine's
/// "a ? b : c" is no part of it either; both raise `mu::ParserError`. "=" assigns to a
/// variable the caller defined and binds looser than every operator: "x = 2*3" stores 6 in x
/// and evaluates to 6.
class Parser : public mu::ParserBase {
 public:
  Parser();

  using mu::ParserBase::Eval;

  /// Sets the text to evaluate (what the engine's SetExpr does), and notes the parts of it
  /// that the language reads otherwise than the engine: a comma outside a function call, the
  /// "?" and ":" of the engine's conditional, and a leading assignment "name =".
  void SetExpr(const std::string& text);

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
  /// Raises the refusal noted by SetExpr, if any.
  void RefuseOutsideLanguage() const;
  /// Evaluates "name = rest": rest with a copy of this parser, stored into the variable.
  double EvalAssignment() const;

  /// Relative step of the numeric derivative.
  double epsilon_ = 1e-7;
  /// What SetExpr found in the text: a character that the language refuses (its error code
  /// and position, code 0 when none), and the position of a leading assignment's "=" (npos
  /// when none).
  int refusedCode_ = 0;
  int refusedPosition_ = -1;
  std::string refusedToken_;
  std::string::size_type assignment_ = std::string::npos;
};

}  // namespace kinomat
