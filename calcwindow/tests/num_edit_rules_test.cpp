// Tests of the plain-number edit's rules: classification of typed texts within a range,
// values, written texts with decimals and trimming, stepping and the decimals seen.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "numeric_controls/num_edit_rules.h"

namespace {

using kinomat::NumEditRules;

// Drives the number rules directly, with no widget, so that what an edit accepts and writes can be
// checked text by text. Two parameterised tables pair a typed text with its expected code and a
// number with its expected written form. The single tests after them cover the default range,
// fallback values, messages, stepping and the decimals remembered. Range, step, decimals and
// trimming are state of the rules object, so the tests that depend on them build their own object
// and set it first.
struct ClassifyCase {
  const wchar_t* text;
  int code;
};

// Found by gtest through argument-dependent lookup, so a failing case is named by its quoted text
// instead of by raw bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << testing::PrintToString(std::wstring(c.text)); }


class Classify : public testing::TestWithParam<ClassifyCase> {};

// A text must first be a number and then lie in 0..10: "91" and "1e999" are numbers out of range,
// while "nan" and "5x" are no numbers at all.
TEST_P(Classify, WithinZeroToTen) {
  NumEditRules rules;
  rules.SetRange(0, 10);
  EXPECT_EQ(rules.Classify(GetParam().text), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(NumEdit, Classify, testing::Values(
    ClassifyCase{L"9", NumEditRules::kValid}, ClassifyCase{L"91", NumEditRules::kOutOfRange},
    ClassifyCase{L"-", NumEditRules::kSignOnly}, ClassifyCase{L"+", NumEditRules::kSignOnly},
    ClassifyCase{L"-1", NumEditRules::kOutOfRange}, ClassifyCase{L"", NumEditRules::kNotANumber},
    ClassifyCase{L"  ", NumEditRules::kNotANumber}, ClassifyCase{L"abc", NumEditRules::kNotANumber},
    ClassifyCase{L"1 2", NumEditRules::kNotANumber}, ClassifyCase{L"5x", NumEditRules::kNotANumber},
    ClassifyCase{L" 5 ", NumEditRules::kValid}, ClassifyCase{L"1e1", NumEditRules::kValid},
    ClassifyCase{L"2.5", NumEditRules::kValid}, ClassifyCase{L"2,5", NumEditRules::kNotANumber},
    ClassifyCase{L"--1", NumEditRules::kNotANumber}, ClassifyCase{L"nan", NumEditRules::kNotANumber},
    ClassifyCase{L"inf", NumEditRules::kOutOfRange}, ClassifyCase{L"1e999", NumEditRules::kOutOfRange},
    ClassifyCase{L"\u0661", NumEditRules::kNotANumber}));

// The largest float is about 3.4e38, so 1e38 passes and 1e39 does not, although a double could
// hold both.
TEST(NumEdit, DefaultRangeIsTheSinglePrecisionRange) {
  NumEditRules rules;
  double minimum = 0, maximum = 0;
  rules.GetRange(minimum, maximum);
  EXPECT_EQ(minimum, -static_cast<double>(std::numeric_limits<float>::max()));
  EXPECT_EQ(maximum, static_cast<double>(std::numeric_limits<float>::max()));
  EXPECT_EQ(rules.Classify(L"1e38"), NumEditRules::kValid);
  EXPECT_EQ(rules.Classify(L"1e39"), NumEditRules::kOutOfRange);
}

// The minimum stands in for a sign alone, a number out of range and a text that is no number. A
// result of -4 is therefore ambiguous, and only Classify tells the cases apart.
TEST(NumEdit, ValueOfAnInvalidTextIsTheMinimum) {
  NumEditRules rules;
  rules.SetRange(-4, 10);
  EXPECT_EQ(rules.ValueOf(L"7.5"), 7.5);
  EXPECT_EQ(rules.ValueOf(L"-"), -4);
  EXPECT_EQ(rules.ValueOf(L"12"), -4);
  EXPECT_EQ(rules.ValueOf(L"x"), -4);
}

TEST(NumEdit, MessagesOfTheInvalidCodes) {
  EXPECT_EQ(NumEditRules::ValidityMessage(NumEditRules::kOutOfRange), L"Given value is out of range.\n");
  EXPECT_EQ(NumEditRules::ValidityMessage(NumEditRules::kNotANumber), L"Characters must be a number.\n");
  EXPECT_EQ(NumEditRules::ValidityMessage(NumEditRules::kValid), L"");
  EXPECT_EQ(NumEditRules::ValidityMessage(NumEditRules::kSignOnly), L"");
}

struct FormatCase {
  double x;
  int decimals;
  bool trim;
  const wchar_t* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.x << " with " << c.decimals << (c.trim ? " trimmed" : ""); }


class Format : public testing::TestWithParam<FormatCase> {};

// With decimals given, very large or small numbers switch to an exponent: 1234567 with 3 gives
// 1.235e+06. Exact halves round to the even digit, as 1234.5 with 0 gives 1234. With -1, six
// significant digits are written.
TEST_P(Format, WritesDecimalsOrExponent) {
  std::wstring text;
  NumEditRules::Format(GetParam().x, text, GetParam().decimals, GetParam().trim);
  EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(NumEdit, Format, testing::Values(
    FormatCase{2.5, 3, true, L"2.5"}, FormatCase{3, 3, true, L"3"},
    FormatCase{2.71828, 3, true, L"2.718"}, FormatCase{2.5, 3, false, L"2.500"},
    FormatCase{-0.25, 1, true, L"-0.2"}, FormatCase{1234.5, 0, true, L"1234"},
    FormatCase{1.5e10, 3, true, L"1.5e+10"}, FormatCase{1.5e10, 3, false, L"1.500e+10"},
    FormatCase{3e-7, 3, true, L"3e-07"}, FormatCase{1234567, 3, true, L"1.235e+06"},
    FormatCase{100, 3, true, L"100"}, FormatCase{2.5, -1, true, L"2.5"},
    FormatCase{1e-5, -1, false, L"1e-05"}, FormatCase{1.0 / 3, -1, true, L"0.333333"}));

TEST(NumEdit, TextOfUsesTheEditsDecimals) {
  NumEditRules rules;
  EXPECT_EQ(rules.TextOf(2.71828), L"2.718");
  rules.SetNumDecimals(1);
  EXPECT_EQ(rules.TextOf(2.71828), L"2.7");
  rules.TrimTrailingZeros(false);
  rules.SetNumDecimals(3);
  EXPECT_EQ(rules.TextOf(3), L"3.000");
}

// Steps are multiples of the delta, clamped at both ends: 0.5 with -3 steps of 0.5 would be -1 and
// gives 0.
TEST(NumEdit, StepsStopAtTheRange) {
  NumEditRules rules;
  rules.SetDelta(0.5);
  rules.SetRange(0, 2);
  EXPECT_EQ(rules.Stepped(1, 1), 1.5);
  EXPECT_EQ(rules.Stepped(1.5, 1), 2);
  EXPECT_EQ(rules.Stepped(2, 1), 2);
  EXPECT_EQ(rules.Stepped(0.5, -3), 0);
}

// The calls build on each other: 2.5 raises the decimals to 1, 7 cannot lower them, 1.125 raises
// them to 3.
TEST(NumEdit, ConstructFormatKeepsTheLargestDecimalsSeen) {
  NumEditRules rules;
  std::wstring format;
  EXPECT_EQ(rules.ConstructFormat(format, 3), L"%.0lf");
  EXPECT_EQ(rules.ConstructFormat(format, 2.5), L"%.1lf");
  EXPECT_EQ(format, L"%.1lf");
  EXPECT_EQ(rules.ConstructFormat(format, 7), L"%.1lf");
  EXPECT_EQ(rules.ConstructFormat(format, 1.125), L"%.3lf");
  EXPECT_EQ(rules.ConstructFormat(format, 1.5e-7), L"%.3lf");
}

}  // namespace
