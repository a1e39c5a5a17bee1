// Curvano's curve window offscreen at its opening size with the pinned fonts, on the example
// curves: no text cut or elided, no control over another, every column of values headed with
// its unit. One row per window.
#include "curves/curvefiles.h"
#include "curves/curvano.h"
#include "curves/tests/window_support.h"
#include "platform/tests/layout_check.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace curvano_test;

/// One window: the example curve files it opens, together in one chart or as a table.
struct CurveWindowRow {
  const char* name;
  std::vector<const char*> files;
  bool together;
};

class CurveWindowLayout : public ::testing::TestWithParam<CurveWindowRow> {
 protected:
  void SetUp() override { UseShippedUnits(); }
  ApplicationScope application;
  Answers answers;
};

const CurveWindowRow kWindows[] = {
    {"ThreeCurvesTogether",
     {"piston-position.crb", "piston-speed.crb", "piston-acceleration.crb"}, true},
    {"OneCurve", {"piston-position.crb"}, true},
    {"ThreeCurvesAsATable",
     {"piston-position.crb", "piston-speed.crb", "piston-acceleration.crb"}, false},
};

TEST_P(CurveWindowLayout, ShowsEveryTextWholeAndEveryControlApart) {
  const CurveWindowRow& row = GetParam();
  std::vector<std::wstring> files;
  for (const char* file : row.files)
    files.push_back((std::filesystem::path(TORVIK_SOURCE_DIR) / "examples" / "curves" / file).wstring());
  CCrbDataStruct block;
  std::wstring error;
  const bool read = row.together ? curvano::DataBlockFromCurveFiles(files, block, error)
                                 : curvano::TableFromCurveFiles(files, block, error);
  ASSERT_TRUE(read) << std::string(error.begin(), error.end());
  std::vector<std::string> faults;
  bool shown = false;
  answers.Set({.runDialog = [&](QDialog& window) {
    window.show();
    QApplication::processEvents();
    tvk_test::LayoutCheckOptions options;
    // The display coefficients have no unit; the two rulers share their corner square.
    options.unitlessHeaders.insert("Echelle");
    options.overlapsAllowed.insert({"FHRuler", "FVRuler"});
    faults = tvk_test::LayoutFaults(window, options);
    shown = true;
    window.reject();
    return 1;
  }});
  ShowGraph(nullptr, &block, 0, 1, 0);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(faults.empty()) << row.name << ":\n" << tvk_test::JoinFaults(faults);
}

INSTANTIATE_TEST_SUITE_P(Windows, CurveWindowLayout, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<CurveWindowRow>& info) { return std::string(info.param.name); });

}  // namespace
