// Robustness of the formula language: damaged copies of valid formulas, through the parser and
// through the edits' evaluation, give a value or an error, never a fault.
#include <gtest/gtest.h>

#include <string>

#include "numeric_controls/edit_rules.h"
#include "numeric_controls/formula_parser.h"
#include "platform/tests/mutations.h"

namespace {

// Damaged copies per valid formula: every kind of damage hits most of each formula.
constexpr std::size_t kCopiesPerFormula = 600;

const char* const kFormulas[] = {
    "2*sin(pi/6)+sqrt(16)/(1+t)^2-ln(exp(1))+fact(5)",
    "sum(1,2.5e-3,3)%7 + max(-4,4)<<3 | (5&3) ^ 2 >> 1",
    "jn(2, 0.5) + yn(1, 2) + round(-2.5) + rint(2.5) + Hp(t, 0.5, 0.25) + H(t, 0.5)",
    "if(t >= 0.5, atan2(1, 2), deg(acos(-0.5))) + avg(1, 2, 3) * min(4, 5)",
    "1.5E+003",
};

std::wstring Widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

TEST(Robustness, DamagedFormulasGiveAValueOrAnError) {
  std::uint32_t seed = 300;
  for (const char* formula : kFormulas) {
    tvk_test::Mutator mutations(formula, seed++);
    for (std::size_t k = 0; k < kCopiesPerFormula; ++k) {
      const std::string text = mutations.Next();
      kinomat::Parser parser;
      double t = 0.75;
      parser.DefineVar("t", &t);
      try {
        parser.SetExpr(text);
        parser.Eval();
        parser.Diff(&t, 0.25);
      } catch (const mu::ParserError&) {
      }
      double value = 0.0;
      const int status = EvaluateFormulaText(Widened(text), value);
      EXPECT_TRUE(status == 0 || status == -1) << text;
    }
  }
}

TEST(Robustness, DeeplyNestedFormulaIsEvaluatedOrRefused) {
  for (std::size_t depth : {100u, 10000u, 100000u}) {
    const std::wstring text = std::wstring(depth, L'(') + L"2" + std::wstring(depth, L')');
    double value = 0.0;
    const int status = EvaluateFormulaText(text, value);
    EXPECT_TRUE(status == 0 || status == -1) << depth;
  }
}
