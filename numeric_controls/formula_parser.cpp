// The formula language's parser class: installs the language's characters, number reader,
// functions, constants and left-grouping operators on the muParser engine, and differentiates.
#include "numeric_controls/formula_parser.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>

#include "numeric_controls/formula_functions.h"

namespace kinomat {
namespace {

constexpr char kNameChars[] = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kOperatorChars[] = "/+-*^?<>=!%&|~'";
constexpr char kPrefixOperatorChars[] = "/+-*^?<>=#!$%&|~'_";

// The engine checks operator names against the operator characters when they are defined;
// "and", "or" and "xor" need the letters then. It reads spelled operators from the text
// without them, so the language's set is restored afterwards.
constexpr char kOperatorDefinitionChars[] = "/+-*^?<>=!%&|~'abcdefghijklmnopqrstuvwxyz";

// Step of the derivative at position 0, where a step relative to the position vanishes.
constexpr double kDiffStepAtZero = 1e-10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(const char* s, std::size_t i) {
  while (IsDigit(s[i])) ++i;
  return i;
}

// Length of the number at the start of s as a stream extraction of a double in the classic
// locale reads it: [sign] digits [. digits] [e|E [sign] digits]; 0 when there is none.
std::size_t NumberLength(const char* s) {
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  const std::size_t integerStart = i;
  i = SkipDigits(s, i);
  bool hasDigits = i > integerStart;
  if (s[i] == '.') {
    const std::size_t fractionStart = i + 1;
    i = SkipDigits(s, fractionStart);
    hasDigits = hasDigits || i > fractionStart;
  }
  if (!hasDigits) return 0;
  if (s[i] != 'e' && s[i] != 'E') return i;
  std::size_t j = i + 1;
  if (s[j] == '+' || s[j] == '-') ++j;
  const std::size_t exponentEnd = SkipDigits(s, j);
  return exponentEnd > j ? exponentEnd : 0;  // an exponent mark without digits reads nothing
}

// Number reader of the engine: reads the number at `text`, moves `position` past it. A number
// beyond the double range is not a number.
int ReadNumber(const char* text, int* position, double* value) {
  const std::size_t length = NumberLength(text);
  if (length == 0) return 0;
  const char* first = text[0] == '+' ? text + 1 : text;
  double x = 0;
  const auto [end, error] = std::from_chars(first, text + length, x);
  if (error != std::errc() || end != text + length) return 0;
  *position += static_cast<int>(length);
  *value = x;
  return 1;
}

bool IsVariadicFunction(const std::string& name) {
  const auto functions = formula::VariadicFunctions();
  return std::any_of(functions.begin(), functions.end(),
                     [&](const auto& f) { return name == f.name; });
}

// Restores a variable's value when a derivative ends, also by an exception.
class VariableRestorer {
 public:
  explicit VariableRestorer(double* variable) : variable_(variable), saved_(*variable) {}
  ~VariableRestorer() { *variable_ = saved_; }
  VariableRestorer(const VariableRestorer&) = delete;
  VariableRestorer& operator=(const VariableRestorer&) = delete;

 private:
  double* variable_;
  double saved_;
};

template <typename Fn>
void DefineFunctions(mu::ParserBase& parser, std::span<const formula::Function<Fn>> table) {
  for (const auto& f : table) parser.DefineFun(f.name, f.fn, f.foldable);
}

}  // namespace

Parser::Parser() {
  AddValIdent(ReadNumber);
  InitCharSets();
  InitFun();
  InitConst();
  InitOprt();
}

void Parser::InitCharSets() {
  DefineNameChars(kNameChars);
  DefineOprtChars(kOperatorChars);
  DefineInfixOprtChars(kPrefixOperatorChars);
}

void Parser::InitFun() {
  DefineFunctions(*this, formula::UnaryFunctions());
  DefineFunctions(*this, formula::BinaryFunctions());
  DefineFunctions(*this, formula::TernaryFunctions());
  DefineFunctions(*this, formula::VariadicFunctions());
}

void Parser::InitConst() {
  for (const auto& c : formula::Constants()) DefineConst(c.name, c.value);
}

// The engine's built-in operators group "^" to the right and rank "&&", "||" and the
// comparisons differently; they are switched off and the language defines all its own.
void Parser::InitOprt() {
  EnableBuiltInOprt(false);
  DefineOprtChars(kOperatorDefinitionChars);
  for (const auto& op : formula::BinaryOperators())
    DefineOprt(op.name, op.fn, op.precedence, mu::oaLEFT, op.foldable);
  DefineOprtChars(kOperatorChars);
  for (const auto& op : formula::PrefixOperators())
    DefineInfixOprt(op.name, op.fn, op.precedence, true);
}

double Parser::Eval() const {
  try {
    return mu::ParserBase::Eval();
  } catch (const mu::ParserError& error) {
    if (error.GetCode() != mu::ecTOO_FEW_PARAMS || !IsVariadicFunction(error.GetToken())) throw;
    const std::string message = "too few arguments for function " + error.GetToken() + ".";
    mu::ParserError tooFew(message.c_str(), error.GetPos(), error.GetToken());
    tooFew.SetFormula(error.GetExpr());
    throw tooFew;
  }
}

double Parser::Diff(double* variable, double position) const {
  if (variable == nullptr) throw mu::ParserError(mu::ecINVALID_VAR_PTR);
  const VariableRestorer restorer(variable);
  const double h = position == 0 ? kDiffStepAtZero : epsilon_ * position;
  const auto valueAt = [&](double offset) {
    *variable = position + offset * h;
    return Eval();
  };
  const double f1 = valueAt(2), f2 = valueAt(1), f3 = valueAt(-1), f4 = valueAt(-2);
  return (8 * f2 - f1 - 8 * f3 + f4) / (12 * h);
}

}  // namespace kinomat
