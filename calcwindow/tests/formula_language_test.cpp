// Tests of the formula language: its functions, operators and constants with values fixed
// by closed forms, precedence and grouping, number reading, errors and the derivative.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "numeric_controls/formula_parser.h"

namespace {

using kinomat::Parser;

// Values of transcendental functions agree with their closed forms to a few ulps.
constexpr double kTolerance = 1e-12;

// A new Parser for each call means that no variable or expression carries over from one text to
// the next. A mu::ParserError raised by SetExpr or Eval passes through to the caller, which the
// EXPECT_THROW checks below rely on.
double Evaluate(const std::string& text) {
  Parser parser;
  parser.SetExpr(text);
  return parser.Eval();
}

// A text that evaluates normally yields "no error", so a test expecting a message fails with a
// readable comparison.
std::string ErrorMessageOf(const std::string& text) {
  try {
    Evaluate(text);
  } catch (const mu::ParserError& error) {
    return error.GetMsg();
  }
  return "no error";
}

struct Case {
  const char* text;
  double expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the formula text as the
// parameter instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.text; }

class FormulaValue : public testing::TestWithParam<Case> {};

// The tolerance is absolute, so it is tightest for large results: neighbouring doubles near
// fact(10) = 3628800 are about 5e-10 apart, and such a value must therefore match exactly.
TEST_P(FormulaValue, EvaluatesToItsClosedForm) {
  const Case& c = GetParam();
  EXPECT_NEAR(Evaluate(c.text), c.expected, kTolerance) << c.text;
}

const double kPi = std::numbers::pi;
const double kLn2 = std::numbers::ln2;

// The hyperbolic cases follow from e^ln 2 = 2: sinh gives (2 - 1/2)/2 = 0.75 and cosh (2 + 1/2)/2
// = 1.25. Other rows fix edge cases: if() does not take 2 as true, fact(5.9) drops the fraction
// and gives 5! = 120, and rint sends -2.5 up to -2 where round goes away from zero to -3. Hp(1.2,
// 1, r) sees the fraction 0.2 of its period, so it is 1 for r = 0.1 and 0 for r = 0.5; a zero
// period or a fraction above 1 gives 0.
INSTANTIATE_TEST_SUITE_P(Functions, FormulaValue, testing::Values(
    Case{"sin(pi/2)", 1}, Case{"cos(pi)", -1}, Case{"tan(pi/4)", 1},
    Case{"asin(1)", kPi / 2}, Case{"acos(-1)", kPi}, Case{"atan(1)", kPi / 4},
    Case{"sinh(ln(2))", 0.75}, Case{"cosh(ln(2))", 1.25}, Case{"tanh(ln(2))", 0.6},
    Case{"asinh(0.75)", kLn2}, Case{"acosh(1.25)", kLn2}, Case{"atanh(0.6)", kLn2},
    Case{"log2(8)", 3}, Case{"log10(100)", 2}, Case{"log(e)", 1}, Case{"ln(e)", 1},
    Case{"exp(ln(5))", 5}, Case{"sqrt(16)", 4},
    Case{"sign(-3)", -1}, Case{"sign(0)", 0}, Case{"sign(0.1)", 1},
    Case{"rint(-2.5)", -2}, Case{"rint(2.5)", 3}, Case{"abs(-3)", 3},
    Case{"if(1, 2, 3)", 2}, Case{"if(2, 2, 3)", 3}, Case{"if(0.999, 2, 3)", 3},
    Case{"if(3 > 2, 10, 20)", 10},
    Case{"sum(1, 2, 3)", 6}, Case{"sum(4)", 4}, Case{"avg(1, 2, 6)", 3},
    Case{"min(3, 1, 2)", 1}, Case{"max(3, 1, 2)", 3},
    Case{"rad(180)", kPi}, Case{"deg(pi)", 180}, Case{"sqr(-3)", 9},
    Case{"ceil(1.2)", 2}, Case{"floor(-1.2)", -2},
    Case{"fact(0)", 1}, Case{"fact(5.9)", 120}, Case{"fact(10)", 3628800},
    Case{"round(-2.5)", -3}, Case{"round(2.5)", 3}, Case{"round(2.4)", 2},
    Case{"j0(0)", 1}, Case{"j1(0)", 0}, Case{"jn(2, 0)", 0}, Case{"jn(1, 2.5) - j1(2.5)", 0},
    Case{"jn(0.4, 2.5) - j0(2.5)", 0}, Case{"yn(1, 2) - y1(2)", 0},
    // Wronskian of the Bessel functions: J1(x) Y0(x) - J0(x) Y1(x) = 2 / (pi x).
    Case{"j1(2)*y0(2) - j0(2)*y1(2)", 1 / kPi},
    Case{"H(1, 1)", 1}, Case{"H(0.99, 1)", 0},
    Case{"clamp(5, 0, 3)", 3}, Case{"clamp(-1, 0, 3)", 0}, Case{"clamp(2, 0, 3)", 2},
    Case{"Hp(1.2, 1, 0.1)", 1}, Case{"Hp(1.2, 1, 0.5)", 0}, Case{"Hp(1, 0, 0.5)", 0},
    Case{"Hp(0.5, 1, 1.5)", 0}));

// Operands are rounded to the nearest integer before the bits are combined: __xor(2.5, 1) is 3 xor
// 1 = 2, and 0.4 counts as 0 in __logand. Shifting right keeps the sign, so -8 becomes -4.
INSTANTIATE_TEST_SUITE_P(OperatorFunctions, FormulaValue, testing::Values(
    Case{"__modulo(7, 3)", 1}, Case{"__bwor(5, 2)", 7}, Case{"__bwand(6, 3)", 2},
    Case{"__xor(6, 3)", 5}, Case{"__xor(2.5, 1)", 2}, Case{"__logor(0, 0)", 0},
    Case{"__logor(0, 2)", 1}, Case{"__logand(1, 2)", 1}, Case{"__logand(1, 0.4)", 0},
    Case{"__bwnot(0)", -1}, Case{"__lognot(0)", 1}, Case{"__lognot(3)", 0},
    Case{"__shl(1, 3)", 8}, Case{"__shr(-8, 1)", -4},
    Case{"__supequal(2, 2)", 1}, Case{"__infequal(3, 2)", 0}, Case{"__equal(2, 2)", 1},
    Case{"__notequal(2, 2)", 0}, Case{"__sup(3, 2)", 1}, Case{"__inf(3, 2)", 0},
    Case{"__mul(2, 3)", 6}, Case{"__div(1, 4)", 0.25}, Case{"__pow(2, 10)", 1024}));

INSTANTIATE_TEST_SUITE_P(Operators, FormulaValue, testing::Values(
    Case{"2^3^2", 64}, Case{"-2^2", -4}, Case{"-2*3", -6}, Case{"2-3-4", -5},
    Case{"8/4/2", 1}, Case{"2*3^2", 18}, Case{"1+2*3", 7}, Case{"2^-1", 0.5},
    Case{"-(2)^2", -4}, Case{"2*-3", -6}, Case{"+5", 5}, Case{"(1+2)*3", 9},
    Case{"7 % 0", 0}, Case{"-7 % 3", -1}, Case{"7.6 % 3", 2}, Case{"2+7%4", 5},
    Case{"1 << 33", 2}, Case{"1 << 2+1", 5}, Case{"-8 >> 1", -4}, Case{"-2^2 >> 1", -2},
    Case{"3 and 5", 1}, Case{"3 & 5", 1}, Case{"3 && 5", 1},
    Case{"2.7 and 3", 2}, Case{"2.7 & 3", 3}, Case{"5 or 2", 7}, Case{"6 xor 3", 5},
    Case{"1 | 2", 3}, Case{"0 || 0", 0}, Case{"0 || 3", 1}, Case{"0.4 && 1", 0},
    Case{"1 | 2+1", 3}, Case{"1 and 3 < 2", 0},
    Case{"!0", 1}, Case{"!2", 0}, Case{"!0.4", 1}, Case{"~0", -1}, Case{"~2.6", -4},
    Case{"1 < 2", 1}, Case{"2 <= 2", 1}, Case{"3 >= 4", 0}, Case{"2 == 2", 1},
    Case{"2 != 2", 0}, Case{"3 > 2", 1}, Case{"3 > 2 > 1", 0}, Case{"1 < 2+1", 1}));

// Digits may be absent on one side of the point and the exponent letter may be of either case, yet
// a lone e remains the constant.
INSTANTIATE_TEST_SUITE_P(Numbers, FormulaValue, testing::Values(
    Case{".5", 0.5}, Case{"5.", 5}, Case{"1.5e3", 1500}, Case{"1E-2", 0.01},
    Case{"2.5e+1", 25}, Case{"2 * e", 2 * std::numbers::e}));

// The integer operators saturate doubles outside the 32-bit range instead of trapping.
INSTANTIATE_TEST_SUITE_P(OutOfRangeIntegers, FormulaValue, testing::Values(
    Case{"1e10 & 1", 1}, Case{"-1e10 | 0", -2147483648.0}, Case{"-2147483648 % -1", 0},
    Case{"1 << -1", -2147483648.0}, Case{"1e300 >> 31", 0}));

TEST(FormulaLanguage, ConstantsAreTheDoublesOfPiAndE) {
  EXPECT_EQ(Evaluate("pi"), 3.141592653589793);
  EXPECT_EQ(Evaluate("e"), 2.718281828459045);
}

TEST(FormulaLanguage, NamesAreCaseSensitive) {
  EXPECT_THROW(Evaluate("PI"), mu::ParserError);
  EXPECT_THROW(Evaluate("Sin(1)"), mu::ParserError);
}

// 170! is the largest factorial a double can hold; 171! is about 1.24e309, past the limit near
// 1.8e308. A negative argument gives NaN, not an error.
TEST(FormulaLanguage, FactorialFrom171IsInfinite) {
  EXPECT_EQ(Evaluate("fact(171)"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Evaluate("fact(1e300)"), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(Evaluate("fact(-1)")));
}

TEST(FormulaLanguage, BesselOrdersBeyondAMillionAreNotComputed) {
  EXPECT_TRUE(std::isnan(Evaluate("jn(1e9, 1)")));
  EXPECT_TRUE(std::isnan(Evaluate("yn(-1e12, 1)")));
}

// NaN is unequal even to itself, so it has to be tested with isnan, while infinity can be compared
// directly.
TEST(FormulaLanguage, DomainErrorsAreValues) {
  EXPECT_TRUE(std::isnan(Evaluate("sqrt(-1)")));
  EXPECT_EQ(Evaluate("1/0"), std::numeric_limits<double>::infinity());
}

TEST(FormulaLanguage, RandomValuesLieBetweenTheBounds) {
  for (int i = 0; i < 100; ++i) {
    const double r = Evaluate("rand(2, 3)");
    EXPECT_GE(r, 2);
    EXPECT_LE(r, 3);
  }
}

// Over a whole period [k T, (k+1) T) the periodic step is 0 before the fraction r of the
// period and 1 from there on, in every period including negative times.
TEST(FormulaLanguage, PeriodicStepHoldsOverEveryWholePeriod) {
  Parser parser;
  double t = 0;
  parser.DefineVar("t", &t);
  parser.SetExpr("Hp(t, 0.5, 0.25)");
  for (int period = -2; period <= 3; ++period) {
    for (int eighth = 0; eighth < 8; ++eighth) {
      // Each t is a multiple of 1/16 and hence exact in binary, so the jump is hit without
      // rounding. For period -1 and eighth 2, t = -0.375 is -0.75 periods, whose fraction above
      // the floor of -1 is exactly 0.25, and the step is already 1.
      t = 0.5 * period + 0.5 * eighth / 8.0;
      EXPECT_EQ(parser.Eval(), eighth >= 2 ? 1 : 0) << "t = " << t;
    }
  }
}

// The step functions are named in capitals only; "h" and "hp" are no names of the language.
TEST(FormulaLanguage, StepFunctionsHaveNoLowerCaseSpellings) {
  // The capital spellings are evaluated with the same arguments first, so the errors below can
  // only come from the names.
  EXPECT_EQ(Evaluate("Hp(1.7, 1, 0.5)"), 1);
  EXPECT_EQ(Evaluate("H(2, 1)"), 1);
  EXPECT_THROW(Evaluate("hp(1.7, 1, 0.5)"), mu::ParserError);
  EXPECT_THROW(Evaluate("h(2, 1)"), mu::ParserError);
}

TEST(FormulaLanguage, VariadicFunctionsWithoutArgumentNameThemselves) {
  EXPECT_EQ(ErrorMessageOf("sum()"), "too few arguments for function sum.");
  EXPECT_EQ(ErrorMessageOf("avg()"), "too few arguments for function avg.");
  EXPECT_EQ(ErrorMessageOf("1 + min()"), "too few arguments for function min.");
  EXPECT_EQ(ErrorMessageOf("max()"), "too few arguments for function max.");
}

TEST(FormulaLanguage, SyntaxErrorsRaiseTheEngineError) {
  // 1e999 exceeds the range of a double and is refused instead of being read as infinity; the last
  // text is a non-ASCII letter in UTF-8.
  for (const char* text : {"1+", "2 3", "sin(", "sin()", "1e999", "x", "(1", "1)", "\xc3\xa9"})
    EXPECT_THROW(Evaluate(text), mu::ParserError) << text;
}

TEST(FormulaLanguage, VariablesAreReadAtEachEvaluation) {
  Parser parser;
  double t = 0, c0 = 2, c1 = 1;
  // The parser is bound to the address of t, so a later assignment to t reaches Eval without
  // another SetExpr.
  parser.DefineVar("t", &t);
  parser.DefineVar("c0", &c0);
  parser.DefineVar("c1", &c1);
  parser.SetExpr("c0*t + c1");
  EXPECT_EQ(parser.Eval(), 1);
  t = 3;
  EXPECT_EQ(parser.Eval(), 7);
}

TEST(FormulaLanguage, DerivativeOfACubeIsThreeSquares) {
  Parser parser;
  double x = 5;
  parser.DefineVar("x", &x);
  parser.SetExpr("x^3");
  // The derivative is taken at the point passed in, 3 * 2^2 = 12, and not at the current x = 5,
  // which would give 75.
  EXPECT_NEAR(parser.Diff(&x, 2), 12, 1e-6);
  EXPECT_EQ(x, 5);
}

TEST(FormulaLanguage, DerivativeAtZeroUsesAnAbsoluteStep) {
  Parser parser;
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr("sin(x) + x^2");
  // A step proportional to x would vanish here. The expected slope is cos(0) + 2 * 0 = 1.
  EXPECT_NEAR(parser.Diff(&x, 0), 1, 1e-6);
}

TEST(FormulaLanguage, FailedDerivativeRestoresTheVariable) {
  Parser parser;
  double x = 4;
  parser.DefineVar("x", &x);
  parser.SetExpr("x + sum()");
  EXPECT_THROW(parser.Diff(&x, 1), mu::ParserError);
  EXPECT_EQ(x, 4);
  // A null variable is reported as an engine error too, so callers need only one kind of catch.
  EXPECT_THROW(parser.Diff(nullptr, 1), mu::ParserError);
}

// Texts a user types with a decimal comma, the engine's conditional and an assignment: each
// gives what the language gives, a value or a refusal, never another number.
struct TypedCase {
  const char* text;
  // When true, the text must throw from Eval and the expected value is ignored.
  bool refused;
  double expected;  // the value, and the variable x afterwards for an assignment
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.text; }

class TypedText : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedText, GivesTheLanguagesValueOrARefusal) {
  const TypedCase& c = GetParam();
  Parser parser;
  double x = 1;
  parser.DefineVar("x", &x);
  // This call stands outside EXPECT_THROW: even a refused text must be accepted here, the refusal
  // coming only from Eval.
  parser.SetExpr(c.text);
  if (c.refused) {
    EXPECT_THROW(parser.Eval(), mu::ParserError) << c.text;
    // A refused text such as "x = 1,5" must not have stored a partial value before failing.
    EXPECT_EQ(x, 1) << c.text;
    return;
  }
  EXPECT_EQ(parser.Eval(), c.expected) << c.text;
  // The spaces around the sign keep comparisons such as "x == 1" and "x <= 1" out of this check;
  // an assignment row needs them to have x compared as well.
  if (std::string(c.text).find(" = ") != std::string::npos) {
    EXPECT_EQ(x, c.expected) << c.text;
  }
}

// A comma is accepted between function arguments but not at top level or in plain parentheses. The
// target of an assignment must be a defined variable alone on its side, which rules out y, 2*x and
// pi. Comparisons see x = 1.
INSTANTIATE_TEST_SUITE_P(CommaConditionalAssignment, TypedText, testing::Values(
    TypedCase{"2,75", true, 0}, TypedCase{"1,5", true, 0}, TypedCase{"2,5*2", true, 0},
    TypedCase{"-9,81", true, 0}, TypedCase{"max(1,2), 3", true, 0}, TypedCase{"2*(1,5)", true, 0},
    TypedCase{"1 ? 2 : 3", true, 0}, TypedCase{"x > 0 ? 2 : 3", true, 0},
    TypedCase{"max(1,2)", false, 2}, TypedCase{"if(1, 2, 3)", false, 2},
    TypedCase{"x = 3", false, 3}, TypedCase{"x = 2*3 + 1", false, 7}, TypedCase{"x=2^3", false, 8},
    TypedCase{"x == 1", false, 1}, TypedCase{"x <= 1", false, 1}, TypedCase{"x != 1", false, 0},
    TypedCase{"y = 3", true, 0}, TypedCase{"2*x = 3", true, 0}, TypedCase{"pi = 3", true, 0},
    TypedCase{"x = 1,5", true, 0}, TypedCase{"x = ", true, 0}, TypedCase{"= 3", true, 0}));

TEST(FormulaLanguage, RefusalsSayWhereTheTextGoesWrong) {
  const auto positionOf = [](const std::string& text) {
    try {
      Evaluate(text);
    } catch (const mu::ParserError& error) {
      return error.GetPos();
    }
    // No expected position is negative, so -2 marks a text that raised nothing.
    return -2;
  };
  // Positions count from zero: the comma is at index 1 here, and the question mark at index 2 in
  // the next text.
  EXPECT_EQ(positionOf("2,75"), 1);
  EXPECT_EQ(positionOf("1 ? 2 : 3"), 2);
  Parser parser;
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr("x = 1+");
  try {
    parser.Eval();
    ADD_FAILURE() << "no error";
  } catch (const mu::ParserError& error) {
    // Only the six typed characters are compared, so whatever the engine's expression holds after
    // them does not matter.
    EXPECT_EQ(error.GetExpr().substr(0, 6), "x = 1+");
    // The right-hand side begins at index 4, so the position must refer to the whole text and not
    // restart after the equals sign.
    EXPECT_GE(error.GetPos(), 4);
  }
}

TEST(FormulaLanguage, AssignmentsChainAndDifferentiate) {
  Parser parser;
  double x = 0, y = 0;
  parser.DefineVar("x", &x);
  parser.DefineVar("y", &y);
  // The chain is resolved from the right: y takes 4, and x then takes the value of that
  // assignment.
  parser.SetExpr("x = y = 4");
  EXPECT_EQ(parser.Eval(), 4);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 4);
  parser.SetExpr("y = x^2");
  // Differentiating an assignment gives the slope of the assigned value, 2 * 3 = 6, and x returns
  // to the 4 stored by the chain above.
  EXPECT_NEAR(parser.Diff(&x, 3), 6, 1e-6);
  EXPECT_EQ(x, 4);
}

TEST(FormulaLanguage, CopiesEvaluateLikeTheOriginal) {
  Parser parser;
  parser.SetExpr("2^3^2");
  // The copy is taken before the original has been evaluated, so it must carry the expression
  // itself. The result 64, not 2^9 = 512, shows that it keeps the left grouping of powers too.
  const Parser copy(parser);
  EXPECT_EQ(copy.Eval(), 64);
}

}  // namespace
