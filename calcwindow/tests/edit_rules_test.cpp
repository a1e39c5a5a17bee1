// Tests of the formula edits' rules: evaluation of typed texts by the shared parser, value
// and tooltip texts, and the saturating integer conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "numeric_controls/edit_rules.h"

namespace {

using kinomat::DoubleEditRules;
using kinomat::IntegerEditRules;

// Empty text counts as a valid entry: the result is 0 and the old value 5 is overwritten, unlike
// an invalid text, which keeps it.
TEST(Evaluate, EmptyTextIsZero) {
  double value = 5;
  EXPECT_EQ(DoubleEditRules::Evaluate(L"", value), 0);
  EXPECT_EQ(value, 0);
}

// The parser knows its functions and constants by their lower-case names, so capitals typed by the
// user reach it already converted.
TEST(Evaluate, TextIsLowerCasedFirst) {
  double value = 0;
  EXPECT_EQ(DoubleEditRules::Evaluate(L"Sin(PI/2)", value), 0);
  EXPECT_DOUBLE_EQ(value, 1);
  EXPECT_EQ(DoubleEditRules::Evaluate(L"2*PI", value), 0);
  EXPECT_DOUBLE_EQ(value, 2 * std::numbers::pi);
}

TEST(Evaluate, InvalidTextLeavesTheValueUntouched) {
  // The texts cover a missing operand, a call without arguments, two numbers without an operator,
  // a lone blank, a letter outside ASCII and the typographic minus sign. The blank is refused
  // although empty text is accepted.
  for (const wchar_t* text : {L"1+", L"sum()", L"2 3", L" ", L"\u00e9", L"1+\u2212"}) {
    double value = 7;
    EXPECT_EQ(DoubleEditRules::Evaluate(text, value), -1);
    EXPECT_EQ(value, 7);
  }
}

// A field lower-cases its text before evaluating it, so the capital-only step functions
// cannot be used there: the text is refused and the last value kept.
TEST(Evaluate, StepFunctionsAreRefusedInFields) {
  for (const wchar_t* text : {L"Hp(1.7, 1, 0.5)", L"hp(1.7, 1, 0.5)", L"H(2, 1)", L"h(1)"}) {
    double value = 7;
    EXPECT_EQ(DoubleEditRules::Evaluate(text, value), -1) << static_cast<const void*>(text);
    EXPECT_EQ(value, 7);
  }
}

// The power operator groups from the left: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512. A failed
// evaluation afterwards leaves that 64 in place.
TEST(Evaluate, FormulaTextEntryPointAgrees) {
  double value = 3;
  EXPECT_EQ(EvaluateFormulaText(L"", value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(EvaluateFormulaText(L"2^3^2", value), 0);
  EXPECT_EQ(value, 64);
  EXPECT_NE(EvaluateFormulaText(L"1+", value), 0);
  EXPECT_EQ(value, 64);
}

struct FormatCase {
  double value;
  const wchar_t* text;
};

// GoogleTest finds this overload by its name and argument type. Without it a failing case would be
// listed by the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value; }


class FormatText : public testing::TestWithParam<FormatCase> {};

// The digits are significant digits, not decimals, and trailing zeros are dropped.
TEST_P(FormatText, WritesSixSignificantDigits) {
  std::wstring text;
  DoubleEditRules::FormatText(GetParam().value, text);
  EXPECT_EQ(text, GetParam().text);
}

// The rows include the switches to exponent form: 100000 and 0.0001 are still written plainly, 1e6
// and 1e-5 are not.
INSTANTIATE_TEST_SUITE_P(DoubleEdit, FormatText, testing::Values(
    FormatCase{2 * std::numbers::pi, L"6.28319"}, FormatCase{0, L"0"},
    FormatCase{-2.5, L"-2.5"}, FormatCase{1.0 / 3, L"0.333333"},
    FormatCase{100000, L"100000"}, FormatCase{1e6, L"1e+06"}, FormatCase{1234567, L"1.23457e+06"},
    FormatCase{0.0001, L"0.0001"}, FormatCase{1e-5, L"1e-05"},
    FormatCase{std::numeric_limits<double>::infinity(), L"inf"}));

// The first argument is the result of Evaluate. When it is not 0 the value and the unit are
// ignored, and an empty unit leaves no trailing blank.
TEST(TooltipText, ShowsValueAndUnit) {
  double value = 0;
  ASSERT_EQ(DoubleEditRules::Evaluate(L"2*pi", value), 0);
  EXPECT_EQ(DoubleEditRules::TooltipText(0, value, L""), L"6.28319");
  EXPECT_EQ(DoubleEditRules::TooltipText(0, value, L"rad"), L"6.28319 rad");
  EXPECT_EQ(DoubleEditRules::TooltipText(-1, value, L"rad"), L"expression invalide");
}

// The report is 0 when the truncated value fits an int and -1 when it had to be replaced.
struct IntegerCase {
  double value;
  int n;
  int report;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.value; }


class DoubleToInteger : public testing::TestWithParam<IntegerCase> {};

// n starts at a value no case expects, so a conversion that leaves it unwritten is caught, for NaN
// in particular.
TEST_P(DoubleToInteger, TruncatesAndSaturates) {
  int n = 12345;
  EXPECT_EQ(DoubleEditRules::DoubleToInteger(GetParam().value, n), GetParam().report);
  EXPECT_EQ(n, GetParam().n);
}

// The range check applies after truncation: 2147483647.9 becomes INT_MAX and still counts as
// fitting, while 2147483648.0 is the first value reported as too large. NaN gives 0 with a report
// of -1.
INSTANTIATE_TEST_SUITE_P(DoubleEdit, DoubleToInteger, testing::Values(
    IntegerCase{2.9, 2, 0}, IntegerCase{-3.7, -3, 0}, IntegerCase{-3, -3, 0},
    IntegerCase{2147483647.0, INT_MAX, 0}, IntegerCase{-2147483648.0, INT_MIN, 0},
    IntegerCase{2147483647.9, INT_MAX, 0}, IntegerCase{1e10, INT_MAX, -1},
    IntegerCase{2147483648.0, INT_MAX, -1}, IntegerCase{-1e10, INT_MIN, -1},
    IntegerCase{std::numeric_limits<double>::infinity(), INT_MAX, -1},
    IntegerCase{std::numeric_limits<double>::quiet_NaN(), 0, -1}));

// Negative values become 0 when read as unsigned instead of wrapping round to a large number.
TEST(IntegerEdit, ReadsIntAndUnsigned) {
  EXPECT_EQ(IntegerEditRules::IntegerValue(2.9), 2);
  EXPECT_EQ(IntegerEditRules::IntegerValue(-3), -3);
  EXPECT_EQ(IntegerEditRules::UnsignedValue(-3), 0u);
  EXPECT_EQ(IntegerEditRules::UnsignedValue(7.5), 7u);
  EXPECT_EQ(IntegerEditRules::IntegerValue(1e10), 2147483647);
}

// Both the integer and its text are outputs, and the text shows the truncated or saturated
// integer, not the double passed in.
TEST(IntegerEdit, FormatsTheTruncatedValue) {
  int n = 0;
  std::wstring text;
  IntegerEditRules::FormatText(-2.9, n, text);
  EXPECT_EQ(n, -2);
  EXPECT_EQ(text, L"-2");
  IntegerEditRules::FormatText(1e10, n, text);
  EXPECT_EQ(text, L"2147483647");
}

}  // namespace
