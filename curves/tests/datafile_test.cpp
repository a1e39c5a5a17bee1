// Tests of the curve model: the four kinds of data block, units and headings, the Y-against-X
// merge, constant curves, formula curves and their names, and blocks that are refused.
#include "curves/datafile.h"

#include "curves/units.h"
#include "platform/ui/message_service.h"
#include "shared/tables/tvktable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// Records every message box shown while it lives.
class Messages {
 public:
  // SetMessageService hands back the service it replaces. It is kept so that the destructor can
  // restore it, even when a failed ASSERT leaves the test early.
  Messages() : m_service(std::make_shared<tvk::ui::ScriptedMessageService>()) {
    m_previous = tvk::ui::SetMessageService(m_service);
  }
  ~Messages() { tvk::ui::SetMessageService(m_previous); }
  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> texts;
    for (const auto& m : m_service->Messages()) texts.push_back(m.text);
    return texts;
  }

 private:
  std::shared_ptr<tvk::ui::ScriptedMessageService> m_service;
  std::shared_ptr<tvk::ui::MessageService> m_previous;
};

// A table block of `curves` curves over `points` abscissas 0, 1, 2 ...; curve k has
// ordinates (k + 1) * x.
CCrbDataStruct table(int curves, int points, int kind = CDataFile::kTable) {
  // Each row holds the abscissa and then one ordinate per curve, so heads and cells both number
  // curves + 1. For example, table(2, 3) gives the rows {0,0,0}, {1,1,2} and {2,2,4}.
  CCrbDataStruct block;
  block.m_kind = kind;
  block.m_sourceNames = {L"étude"};
  block.m_refSystems = {L"R0"};
  block.m_columnHeads = {L"Temps (#x)"};
  // The text before the bar becomes the curve's name and the text after it the ordinate heading,
  // where #y stands for the unit. "C0|Y0 (#y)" with unit N reads as name "C0" and heading "Y0
  // (N)".
  for (int k = 0; k < curves; ++k) block.m_columnHeads.push_back(L"C" + std::to_wstring(k) + L"|Y" + std::to_wstring(k) + L" (#y)");
  for (int p = 0; p < points; ++p) {
    std::vector<double> row{static_cast<double>(p)};
    for (int k = 0; k < curves; ++k) row.push_back((k + 1) * p);
    block.m_rows.push_back(row);
  }
  return block;
}

// When there are fewer units than curves, the last one serves the remaining curves: with m, N and
// rad for five curves, curves 3 and 4 also get rad. With no units at all, the axes fall back to
// "x" and "y", and the headings show these letters too.
TEST(CurveModel, UnitsAndNamesOfTableCurves) {
  const struct {
    const char* what;
    int curves;
    std::vector<std::wstring> xUnits, yUnits;
    std::vector<std::wstring> expectedY;
  } cases[] = {
      {"no units", 2, {}, {}, {L"y", L"y"}},
      {"three units for five curves", 5, {L"s", L"s", L"s"}, {L"m", L"N", L"rad"}, {L"m", L"N", L"rad", L"rad", L"rad"}},
  };
  for (const auto& c : cases) {
    CCrbDataStruct block = table(c.curves, 3);
    block.m_xUnits = c.xUnits;
    block.m_yUnits = c.yUnits;
    CDataFile file;
    ASSERT_EQ(file.Load(&block), 1) << c.what;
    ASSERT_EQ(file.GetCurveCount(), c.curves);
    for (int k = 0; k < c.curves; ++k) {
      const CDataBlock* curve = file.GetCurve(k);
      EXPECT_EQ(curve->GetYUnit(), c.expectedY[k]) << c.what << k;
      EXPECT_EQ(curve->GetXUnit(), c.xUnits.empty() ? L"x" : L"s");
      EXPECT_EQ(curve->GetYHeading(), L"Y" + std::to_wstring(k) + L" (" + c.expectedY[k] + L")");
      EXPECT_EQ(curve->GetName(), L"C" + std::to_wstring(k));
      EXPECT_EQ(curve->GetPointCount(), 3);
    }
  }
}

TEST(CurveModel, YAgainstXMergesTwoCurves) {
  // The last row of the block is {9, 9, 18}. Merging takes curve 0 as abscissa and curve 1 as
  // ordinate, so one curve remains and its point 9 is (9, 18). Its name is built from both
  // headings, ordinate first, each with its own unit.
  CCrbDataStruct block = table(2, 10, CDataFile::kYAgainstX);
  block.m_columnHeads = {L"t (#x)", L"Fx|Force X (#y)", L"Fy|Force Y (#y)"};
  block.m_xUnits = {L"s", L"s"};
  block.m_yUnits = {L"N", L"m"};
  CDataFile file;
  ASSERT_EQ(file.Load(&block), 1);
  ASSERT_EQ(file.GetCurveCount(), 1);
  const CDataBlock* c = file.GetCurve(0);
  EXPECT_EQ(c->GetPointCount(), 10);
  EXPECT_EQ(c->GetName(), L"Force Y (m) / Force X (N)");
  double x, y;
  c->GetPoint(9, x, y);
  EXPECT_EQ(x, 9);   // the first curve's ordinate
  EXPECT_EQ(y, 18);  // the second's
  double xMin, yMin, xMax, yMax;
  // The raw range is the bare extent of the points, without the widening that GetRange applies in
  // ConstantCurveReadsItsMean.
  c->GetRawRange(xMin, yMin, xMax, yMax);
  EXPECT_EQ(xMin, 0);
  EXPECT_EQ(xMax, 9);
}

// A wrong curve count makes Load return 0, leaves the model without curves and shows one message.
TEST(CurveModel, YAgainstXNeedsExactlyTwoCurves) {
  Messages messages;
  CCrbDataStruct block = table(3, 4, CDataFile::kYAgainstX);
  CDataFile file;
  EXPECT_EQ(file.Load(&block), 0);
  EXPECT_EQ(file.GetCurveCount(), 0);
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{L"Fichier incorrect pour ce type de courbe"});
}

TEST(CurveModel, ConstantCurveReadsItsMean) {
  CCrbDataStruct block = table(1, 4);
  // Only the row at abscissa 2 differs, by 1e-8, which is small enough for the curve to count as
  // constant. Its points then read as the mean, about 5 + 0.25e-8, instead of their own ordinates.
  for (auto& row : block.m_rows) row[1] = 5.0 + (row[0] == 2 ? 1e-8 : 0.0);
  CDataFile file;
  ASSERT_EQ(file.Load(&block), 1);
  const CDataBlock* curve = file.GetCurve(0);
  double x, y, xMin, yMin, xMax, yMax;
  curve->GetPoint(2, x, y);
  EXPECT_DOUBLE_EQ(y, curve->GetMean());
  EXPECT_NEAR(y, 5.0, 1e-8);
  curve->GetRange(xMin, yMin, xMax, yMax, false);
  // The range still comes from the stored ordinates, not from the mean: their span of 1e-8 is
  // widened by 2/50, giving 1.04e-8.
  EXPECT_NEAR(yMax - yMin, 1e-8 * 52 / 50, 1e-12);
  // Valid indexes run from 0 to 3 here, so 4 is the first one past the end and must throw.
  EXPECT_THROW(curve->GetPoint(4, x, y), std::invalid_argument);
}

TEST(CurveModel, HugeValuesAreLimited) {
  CCrbDataStruct block = table(1, 2);
  // An ordinate beyond the limit is brought back to it with its sign kept, and the block is still
  // accepted.
  block.m_rows[1][1] = -1e300;
  CDataFile file;
  ASSERT_EQ(file.Load(&block), 1);
  double x, y;
  file.GetCurve(0)->GetPoint(1, x, y);
  EXPECT_EQ(y, -1e60);
}

TEST(CurveModel, FactorsComeFromTheCatalogueGiven) {
  // The catalogue is written in a single-byte encoding, where \xE8 is the accented e, with CRLF
  // line ends. The number after the equals sign is how many of the unit make one base unit.
  std::ofstream("units.ini", std::ios::binary) << "[Distance]\r\nmillim\xE8tre(mm)=1000\r\n";
  CUnitTranslator units(std::filesystem::absolute("units.ini").wstring());
  CCrbDataStruct block = table(1, 3);
  block.m_xUnits = {L"s"};
  block.m_yUnits = {L"mm"};
  CDataFile file(&units);
  ASSERT_EQ(file.Load(&block), 1);
  double x, y;
  file.GetCurve(0)->GetPoint(2, x, y);
  // The stored ordinate is 2 and the factor for mm is 1000, so the point reads 2000. Changing the
  // units below changes only the factor applied on reading, and the same point then reads 2.
  EXPECT_EQ(y, 2000);
  file.GetCurve(0)->SetUnits(L"s", L"m");
  file.GetCurve(0)->GetPoint(2, x, y);
  EXPECT_EQ(y, 2);
}

TEST(CurveModel, FormulaCurves) {
  CCrbDataStruct block = table(2, 5);
  block.m_columnHeads = {L"t", L"Fx", L"Fy"};
  block.m_formulaFlag = 1;
  // The formula names curves by index, with either case of the letter c. The display name replaces
  // each reference by the curve's name in parentheses.
  block.m_formula = L"C0+c1";
  CDataFile file;
  ASSERT_EQ(file.Load(&block), 1);
  // The two loaded curves have indexes 0 and 1, so the formula curve is built at index 2, just
  // after them.
  file.BuildFormulaCurve(2, true);
  ASSERT_EQ(file.GetCurveCount(), 3);
  const CDataBlock* f = file.GetCurve(2);
  EXPECT_EQ(f->GetName(), L"(Fx)+(Fy)");
  EXPECT_EQ(f->GetYUnit(), L"Unité");
  double x, y;
  f->GetPoint(4, x, y);
  EXPECT_EQ(y, 12);  // 4 + 8

  // An index is read with all its digits: c10 is not c1 followed by a 0. As there is no curve 10,
  // that reference stays as typed.
  EXPECT_EQ(curvano::FormulaDisplayName(L"c1+c10", {L"A", L"B"}), L"(B)+c10");
  // A long name is cut to 125 characters plus three dots, 128 in all, while one of 127 characters
  // is left whole.
  const std::wstring name = curvano::FormulaDisplayName(std::wstring(200, L'x'), {});
  EXPECT_EQ(name, std::wstring(125, L'x') + L"...");
  EXPECT_EQ(curvano::FormulaDisplayName(std::wstring(127, L'x'), {}).size(), 127u);
}

// A formula that cannot be parsed does not make Load refuse the block. The curve is still built
// with all its points, each with ordinate 0, and the message appears once, not once per point.
TEST(CurveModel, UnparsableFormulaGivesOneMessageAndZeros) {
  Messages messages;
  CCrbDataStruct block = table(1, 4);
  block.m_formulaFlag = 1;
  block.m_formula = L"c0+*";
  CDataFile file;
  ASSERT_EQ(file.Load(&block), 1);
  file.BuildFormulaCurve(1, true);
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{L"Syntaxe incorrecte dans la formule <c0+*>"});
  const CDataBlock* f = file.GetCurve(1);
  ASSERT_EQ(f->GetPointCount(), 4);
  for (int i = 0; i < 4; ++i) {
    double x, y;
    f->GetPoint(i, x, y);
    EXPECT_EQ(y, 0);
  }
}

TEST(CurveModel, SeveralStudies) {
  CCrbDataStruct block;
  block.m_kind = CDataFile::kStudies;
  block.m_sourceNames = {L"A", L"B"};
  block.m_refSystems = {L"R", L"R"};
  block.m_columnHeads = {L"t (#x)", L"y (#y)", L"first", L"y (#y)", L"second"};
  // There is one row per study, starting with its point count and followed by two values per
  // point: a count of 2 needs 5 cells. The row {0} is a valid study without points. The heads hold
  // the abscissa, then a heading and a name for each study.
  block.m_rows = {{2, 0, 1, 1, 3}, {0}};
  CDataFile file;
  ASSERT_EQ(file.Load(&block), 1);
  ASSERT_EQ(file.GetCurveCount(), 2);
  EXPECT_EQ(file.GetCurve(0)->GetPointCount(), 2);
  EXPECT_EQ(file.GetCurve(1)->GetPointCount(), 0);
  EXPECT_EQ(file.GetCurve(1)->GetSourceName(), L"B");
  double xMin, yMin, xMax, yMax;
  // An empty curve still answers with a usable abscissa range of 0 to 1, but its yMin is 1e30, so
  // callers must not take that for an ordinate.
  file.GetCurve(1)->GetRange(xMin, yMin, xMax, yMax, false);
  EXPECT_EQ(xMin, 0);
  EXPECT_EQ(xMax, 1);
  EXPECT_EQ(yMin, 1e30);
}

TEST(CurveModel, BlocksThatDoNotFitAreRefused) {
  Messages messages;
  // Each case breaks one rule of the block layout. Most start from a table that would load and
  // spoil a single part of it.
  const struct {
    const char* what;
    CCrbDataStruct block;
  } cases[] = {
      {"no source name", [] { auto b = table(2, 3); b.m_sourceNames.clear(); return b; }()},
      {"one head", table(0, 3)},
      {"short row", [] { auto b = table(2, 3); b.m_rows[1].pop_back(); return b; }()},
      {"fewer Y units", [] { auto b = table(2, 3); b.m_xUnits = {L"s", L"s"}; b.m_yUnits = {L"m"}; return b; }()},
      {"no reference system", [] { auto b = table(2, 3); b.m_refSystems.clear(); return b; }()},
      {"reference systems per curve", [] { auto b = table(2, 3, CDataFile::kCurves); return b; }()},
      {"257 curves", table(257, 2)},
      {"study count beyond its row", [] {
         // The row announces 3 points, which would take 7 cells, but holds only 3. The count must
         // be checked against the row before any point is read.
         CCrbDataStruct b;
         b.m_kind = CDataFile::kStudies;
         b.m_sourceNames = {L"A"};
         b.m_refSystems = {L"R"};
         b.m_columnHeads = {L"t", L"y", L"a"};
         b.m_rows = {{3, 0, 1}};
         return b;
       }()},
      {"study without its row", [] {
         // The heads and names describe one study, but there is no row to hold its count.
         CCrbDataStruct b;
         b.m_kind = CDataFile::kStudies;
         b.m_sourceNames = {L"A"};
         b.m_refSystems = {L"R"};
         b.m_columnHeads = {L"t", L"y", L"a"};
         return b;
       }()},
  };
  for (const auto& c : cases) {
    CDataFile file;
    EXPECT_EQ(file.Load(&c.block), 0) << c.what;
    EXPECT_EQ(file.GetCurveCount(), 0) << c.what;
  }
  // These refusals are silent, unlike the wrong curve count of a Y-against-X block.
  EXPECT_TRUE(messages.Texts().empty());
  // 256 curves is the largest count accepted, just below the refused case of 257.
  CDataFile most;
  CCrbDataStruct block = table(256, 2);
  EXPECT_EQ(most.Load(&block), 1);
  EXPECT_EQ(most.GetCurveCount(), 256);
}

}  // namespace

namespace {

TEST(CurveModelRobustness, RandomBlocksLoadOrAreRefused) {
  Messages messages;  // 0x4003 blocks of other sizes show their message
  // The fixed seed makes every run produce the same blocks, so a failure can be repeated. The
  // shift drops the low bits, which vary least in this kind of generator. The bound must be at
  // least 1 because of the modulo.
  std::uint32_t state = 28;
  auto next = [&](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  const double values[] = {0, 1, -1, 2.5, 3, 7, 1e300, -1e300, std::nan(""), INFINITY, -INFINITY, 1e-320};
  const int kinds[] = {CDataFile::kTable, CDataFile::kCurves, CDataFile::kYAgainstX, CDataFile::kStudies, 0};
  // List lengths run from 0 to the given maximum and are drawn separately, so heads, units and
  // names often disagree in number.
  auto strings = [&](std::uint32_t most) {
    std::vector<std::wstring> list(next(most + 1));
    for (auto& s : list) s = next(2) ? L"a|#y b" : L"#x";
    return list;
  };
  for (int copy = 0; copy < 3000; ++copy) {
    CCrbDataStruct block;
    block.m_kind = kinds[next(std::size(kinds))];
    block.m_xUnits = strings(3);
    block.m_yUnits = strings(3);
    block.m_sourceNames = strings(3);
    block.m_refSystems = strings(3);
    block.m_columnHeads = strings(6);
    block.m_formulaFlag = static_cast<int>(next(2));
    block.m_formula = next(2) ? L"c0*c1+t" : L"c0+";
    block.m_rows.resize(next(6));
    for (auto& row : block.m_rows) {
      row.resize(next(8));
      for (double& v : row) v = values[next(std::size(values))];
    }
    CDataFile file;
    const int loaded = file.Load(&block);
    ASSERT_TRUE(loaded == 0 || loaded == 1);
    // A refused block must leave no half-built curves behind.
    if (!loaded) {
      ASSERT_EQ(file.GetCurveCount(), 0);
      continue;
    }
    const std::int64_t curves = file.GetCurveCount();
    // The formula curve goes just after the loaded ones. The formula may be incomplete or name a
    // curve that does not exist, and building must cope with both.
    if (file.GetKind() != CDataFile::kStudies && !file.GetFormula().empty()) file.BuildFormulaCurve(curves, true);
    for (std::int64_t c = 0; c < file.GetCurveCount(); ++c) {
      const CDataBlock* curve = file.GetCurve(c);
      for (std::int64_t i = 0; i < curve->GetPointCount(); ++i) {
        double x, y;
        curve->GetPoint(i, x, y);
        // A NaN may pass through, but infinities and huge values must come out within the limit.
        ASSERT_TRUE(std::isnan(x) || std::fabs(x) <= CDataBlock::kLimit);
      }
      // The result is not compared: the call only has to return for whatever heads the block had.
      curve->GetName();
    }
  }
}

}  // namespace
