// Tests that formulas and number texts read and write "." as decimal separator while the
// process runs under a comma-decimal locale.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "numeric_controls/edit_rules.h"
#include "numeric_controls/formula_parser.h"
#include "numeric_controls/num_edit_rules.h"

namespace {

class CommaDecimalLocale : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    previous_ = std::locale::global(std::locale("fr_FR.UTF-8"));
  }
  void TearDown() override {
    std::locale::global(previous_);
    std::setlocale(LC_ALL, "C");
  }

 private:
  std::locale previous_;
};

TEST_F(CommaDecimalLocale, ParserReadsPointDecimals) {
  kinomat::Parser parser;
  parser.SetExpr("1.5*2 + sum(0.25, 0.5)");
  EXPECT_EQ(parser.Eval(), 3.75);
  // Even where the process writes decimal commas, "2,5" is no number of the language: it is
  // refused, never read as 5.
  parser.SetExpr("2,5");
  EXPECT_THROW(parser.Eval(), mu::ParserError);
}

TEST_F(CommaDecimalLocale, FormulaEditsEvaluateAndWritePointDecimals) {
  double value = 0;
  EXPECT_EQ(kinomat::DoubleEditRules::Evaluate(L"2.5e-1 + Sin(PI/2)", value), 0);
  EXPECT_EQ(value, 1.25);
  std::wstring text;
  kinomat::DoubleEditRules::FormatText(1.25, text);
  EXPECT_EQ(text, L"1.25");
  EXPECT_EQ(kinomat::DoubleEditRules::TooltipText(0, 0.5, L"m"), L"0.5 m");
}

TEST_F(CommaDecimalLocale, NumEditScansAndWritesPointDecimals) {
  kinomat::NumEditRules rules;
  EXPECT_EQ(rules.Classify(L"2.5"), kinomat::NumEditRules::kValid);
  EXPECT_EQ(rules.ValueOf(L"2.5"), 2.5);
  EXPECT_EQ(rules.Classify(L"2,5"), kinomat::NumEditRules::kNotANumber);
  EXPECT_EQ(rules.TextOf(2.71828), L"2.718");
  EXPECT_EQ(rules.TextOf(1.5e10), L"1.5e+10");
}

}  // namespace
