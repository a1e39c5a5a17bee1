// The formula language's parser class: installs the language's characters, number reader,
// functions, constants and left-grouping operators on the muParser engine, and differentiates.
#include "numeric_controls/formula_parser.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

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

// A "=" alone, not part of "<=", ">=", "==" or "!=".
bool IsAssignmentSign(const std::string& text, std::size_t i) {
  const bool joinedBefore = i > 0 && std::string_view("<>=!").find(text[i - 1]) != std::string_view::npos;
  const bool joinedAfter = i + 1 < text.size() && text[i + 1] == '=';
  return !joinedBefore && !joinedAfter;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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

// The engine would read a comma outside a function's brackets as the end of one text and the
// start of another, and keep the last value: "2,75" would be 75. A comma inside brackets that
// belong to no function is the engine's own error.
void Parser::SetExpr(const std::string& text) {
  mu::ParserBase::SetExpr(text);
  refusedCode_ = 0;
  refusedPosition_ = -1;
  refusedToken_.clear();
  assignment_ = std::string::npos;
  int depth = 0;
  for (std::size_t i = 0; i < text.size() && refusedCode_ == 0; ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '?' || c == ':') {
      refusedCode_ = c == '?' ? mu::ecUNEXPECTED_CONDITIONAL : mu::ecMISPLACED_COLON;
    } else if (c == ',' && depth <= 0) {
      refusedCode_ = mu::ecUNEXPECTED_ARG_SEP;
    } else if (c == '=' && depth == 0 && assignment_ == std::string::npos && IsAssignmentSign(text, i)) {
      assignment_ = i;
    }
    if (refusedCode_ != 0) {
      refusedPosition_ = static_cast<int>(i);
      refusedToken_ = std::string(1, c);
    }
  }
}

void Parser::RefuseOutsideLanguage() const {
  if (refusedCode_ == 0) return;
  throw mu::ParserError(static_cast<mu::EErrorCodes>(refusedCode_), refusedToken_, GetExpr(), refusedPosition_);
}

// "name = rest": the name must be a variable the caller defined; rest is evaluated by a copy
// of this parser (which knows the same variables at the same addresses) and its value stored.
double Parser::EvalAssignment() const {
  const std::string& text = GetExpr();
  const int sign = static_cast<int>(assignment_);
  const auto& variables = GetVar();
  const auto variable = variables.find(Trimmed(text.substr(0, assignment_)));
  if (variable == variables.end()) throw mu::ParserError(mu::ecUNEXPECTED_OPERATOR, "=", text, sign);
  Parser rest(*this);
  rest.SetExpr(text.substr(assignment_ + 1));
  try {
    const double value = rest.Eval();
    *variable->second = value;
    return value;
  } catch (const mu::ParserError& error) {
    // The position is the one in the whole text.
    const int position = error.GetPos() < 0 ? -1 : error.GetPos() + sign + 1;
    if (error.GetCode() != mu::ecGENERIC) throw mu::ParserError(error.GetCode(), error.GetToken(), text, position);
    mu::ParserError shifted(error.GetMsg().c_str(), position, error.GetToken());
    shifted.SetFormula(text);
    throw shifted;
  }
}

double Parser::Eval() const {
  RefuseOutsideLanguage();
  if (assignment_ != std::string::npos) return EvalAssignment();
  try {
    const double value = mu::ParserBase::Eval();
    if (GetNumResults() > 1) throw mu::ParserError(mu::ecUNEXPECTED_ARG_SEP, ",", GetExpr());
    return value;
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
