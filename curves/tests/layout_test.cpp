// Curvano's curve window offscreen at its opening size with the pinned fonts, on the example
// curves: no text cut or elided, no control over another, every column of values headed with
// its unit. One row per window.
#include "curves/curvefiles.h"
#include "curves/curvano.h"
#include "curves/curvanodlg.h"
#include "curves/seams.h"
#include "curves/tests/window_support.h"
#include "platform/tests/layout_check.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace curvano_test;

/// One window: the example curve files the curve window opens, together in one chart or as
/// a table; with `command`, the dialog that command of the curve window opens is read
/// instead, each of its pages when it has tabs.
struct CurveWindowRow {
  const char* name;
  std::vector<const char*> files;
  bool together;
  std::function<void(CCurvanoDlg&)> command = {};
};

const std::vector<const char*> kPiston{"piston-position.crb", "piston-speed.crb", "piston-acceleration.crb"};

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
    {"Options", kPiston, true, [](CCurvanoDlg& window) { window.findChild<QPushButton*>("1047")->click(); }},
    {"Units", kPiston, true, [](CCurvanoDlg& window) { window.OnCommand(CCurvanoDlg::ID_CHOOSE_UNITS); }},
    {"Report", kPiston, true, [](CCurvanoDlg& window) { window.OnCommand(CCurvanoDlg::ID_CREATE_REPORT); }},
    {"About", kPiston, true,
     [](CCurvanoDlg& window) {
       // As the window's own menu opens it.
       CAboutDlg box(&window);
       curvano::RunDialog(box);
     }},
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
  tvk_test::LayoutCheckOptions options;
  // The display coefficients have no unit; the two rulers share their corner square.
  options.unitlessHeaders.insert("Echelle");
  options.overlapsAllowed.insert({"FHRuler", "FVRuler"});
  const auto readWindow = [&](QDialog& window) {
    window.show();
    QApplication::processEvents();
    auto* tabs = window.findChild<QTabWidget*>();
    if (row.command && tabs != nullptr) {
      for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        for (const std::string& fault : tvk_test::LayoutFaults(window, options))
          faults.push_back(tabs->tabText(page).toStdString() + ": " + fault);
      }
    } else {
      faults = tvk_test::LayoutFaults(window, options);
    }
    shown = true;
  };
  answers.Set({.runDialog = [&](QDialog& window) {
    auto* curves = dynamic_cast<CCurvanoDlg*>(&window);
    if (curves != nullptr && row.command) {
      window.show();
      QApplication::processEvents();
      row.command(*curves);
    } else {
      readWindow(window);
    }
    window.reject();
    return 0;
  }});
  ShowGraph(nullptr, &block, 0, 1, 0);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(faults.empty()) << row.name << ":\n" << tvk_test::JoinFaults(faults);
}

INSTANTIATE_TEST_SUITE_P(Windows, CurveWindowLayout, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<CurveWindowRow>& info) { return std::string(info.param.name); });

}  // namespace
