// The calculation window's windows on the four-bar example, offscreen at their opening size
// with the pinned fonts: no text cut or elided, no control over another, every column of
// values headed with its unit. One row per window.
#include "addin/bridge/vorta.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/calcul_info_page.h"
#include "calcwindow/calcul/cursor_properties.h"
#include "calcwindow/calcul/grids.h"
#include "calcwindow/calcul/piloting.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/error_list_dialog.h"
#include "numeric_controls/num_edit.h"
#include "four_bar_fixture.h"
#include "platform/tests/layout_check.h"
#include "platform/tests/qt_test_app.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <functional>

namespace tvk_model_test {
namespace {

namespace fs = std::filesystem;

class CalculationLayoutTest;

/// The grids' columns of values are headed by their names alone: a cell's unit is told by
/// the tip of its numeric editor.
tvk_test::LayoutCheckOptions GridOptions()
{
  tvk_test::LayoutCheckOptions options;
  for (const char* heading : {"Pos. Init", "Pos. Fin.", "Vitesse", "Effort"}) options.unitlessHeaders.insert(heading);
  return options;
}

/// One window: its name, the example's study file and what is done to the calculation
/// window before the window is read; with `dialog`, the modal dialog of that title that the
/// window opens (at its start or by `prepare`) is read instead.
struct CalculationRow {
  const char* name;
  const char* study;
  std::function<void(CalculationLayoutTest&)> prepare;
  const char* dialog = nullptr;
};

class CalculationLayoutTest : public FourBarTest, public ::testing::WithParamInterface<CalculationRow> {
 protected:
  CalculationLayoutTest()
  {
    kinomat::CalcSeams seams;
    seams.runDialog = [this](QDialog& dialog) {
      const char* title = GetParam().dialog;
      if (title == nullptr || dialog.windowTitle() != QString::fromUtf8(title)) return 1;
      dialog.show();
      QApplication::processEvents();
      dialogFaults = tvk_test::LayoutFaults(dialog);
      dialogRead = true;
      dialog.hide();
      // The analysis at the start goes on to the window; a dialog read is left unchanged.
      return dynamic_cast<CCalculInfoPage*>(&dialog) != nullptr ? 1 : 0;
    };
    previous = kinomat::SetCalcSeams(seams);
  }
  ~CalculationLayoutTest() override
  {
    delete window.data();
    kinomat::SetCalcSeams(previous);
  }

 public:
  template <class W = QWidget>
  W* Control(int id)
  {
    return kinomat::FindControl<W>(window.data(), id);
  }
  void ChooseKind(int kind)
  {
    auto* kinds = Control<QComboBox>(CCalculCfgPage::IDC_KIND);
    kinds->setCurrentIndex(kinds->findData(kind));
    emit kinds->activated(kinds->currentIndex());
  }
  void Run()
  {
    Control<QPushButton>(CCalculCfgPage::IDC_RUN)->click();
    ASSERT_TRUE(tvk_test::WaitUntil([this] { return !window->IsRunning(); }, 60000));
  }
  void Open(const char* study)
  {
    BuildFourBar();
    const fs::path folder = this->folder / "etude";
    fs::create_directories(folder);
    fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / study, folder / "four-bar.vsc");
    bridge = std::make_unique<CTvkVorta>(mechanism.get(), folder.string(), L"four-bar");
    ASSERT_TRUE(bridge->PrepareConditions(true));
    window = static_cast<CCalculCfgPage*>(
        DoCalculation(bridge->GetModule(), static_cast<CCondition*>(bridge->GetCondition()), nullptr));
    ASSERT_TRUE(window);
  }

  std::unique_ptr<CTvkVorta> bridge;
  QPointer<CCalculCfgPage> window;
  std::vector<std::string> dialogFaults;
  bool dialogRead = false;
  /// A window of the calculation window's that `prepare` opened, read in its place.
  QPointer<QWidget> shown;
  kinomat::CalcSeams previous;
};

const CalculationRow kWindows[] = {
    {"GeometricStudy", "four-bar.vsc", {}},
    {"KinematicStudy", "four-bar-kinematic.vsc", {}},
    {"KinematicLayoutChosen", "four-bar.vsc", [](CalculationLayoutTest& test) { test.ChooseKind(1); }},
    {"HyperstatismGrid", "four-bar.vsc",
     [](CalculationLayoutTest& test) {
       test.Control<QTabWidget>(CCalculCfgPage::IDC_GRID_TABS)->setCurrentIndex(1);
     }},
    {"AfterARun", "four-bar.vsc", [](CalculationLayoutTest& test) { test.Run(); }},
    {"AnalysisSummary", "four-bar.vsc", {}, "Analyse du mécanisme"},
    {"ParameterExport", "four-bar-kinematic.vsc", [](CalculationLayoutTest& test) { test.window->ExportParameters(); },
     "Export de paramètres"},
    {"MobilitySuggestion", "four-bar.vsc",
     [](CalculationLayoutTest& test) { test.window->SuggestMobilityChoices(false); }, "Mobilités"},
    {"CursorProperties", "four-bar.vsc",
     [](CalculationLayoutTest& test) {
       // The crank's cursor between 0 and 360 degrees.
       CScrollBarPropertyDlg dialog(test.window.data());
       kinomat::CursorSettings settings;
       settings.maximum = 360.0;
       dialog.SetInput(30.0, settings, 8);
       kinomat::RunModal(dialog);
     },
     "Propriétés Curseur"},
    {"Piloting", "four-bar.vsc",
     [](CalculationLayoutTest& test) {
       // "Pilotage" as a run with two cursors opens it, a bar per cursor-driven motion.
       auto* piloting = new CScrollBarControlDlg(test.window.data());
       piloting->AddCursor(0, L"Pivot A[Rz]", 0xFFFF, 0, 360, 100, 5, 30, false, 0, 0, 20, 0.01);
       piloting->AddCursor(1, L"Pivot B[Rz]", 0xFFFF, -90, 90, 100, 5, 0, false, 0, 0, 20, 0.01);
       piloting->Create();
       test.shown = piloting;
     }},
    {"ProblemList", "four-bar.vsc",
     [](CalculationLayoutTest& test) {
       std::vector<CErrorItem*> items{
           new CErrorItem(L"Pivot A : la composante Rz pilotée n'est pas libre dans cette liaison", 1, -1),
           new CErrorItem(L"Position initiale hors de l'intervalle du curseur", 0, -1)};
       CDlgGlobalErrors dialog(test.window.data());
       dialog.SetLabel(L"Problèmes rencontrés :");
       dialog.SetError(&items);
       kinomat::RunModal(dialog);
     },
     "Informations"},
};

TEST_P(CalculationLayoutTest, ShowsEveryTextWholeAndEveryControlApart)
{
  const CalculationRow& row = GetParam();
  Open(row.study);
  ASSERT_TRUE(window);
  window->show();
  QApplication::processEvents();
  if (row.prepare) row.prepare(*this);
  QApplication::processEvents();
  if (row.dialog != nullptr) {
    EXPECT_TRUE(dialogRead) << row.name << ": no dialog \"" << row.dialog << "\" opened";
  }
  const std::vector<std::string> faults = row.dialog != nullptr ? dialogFaults
                                         : shown            ? tvk_test::LayoutFaults(*shown)
                                                            : tvk_test::LayoutFaults(*window, GridOptions());
  EXPECT_TRUE(faults.empty()) << row.name << ":\n" << tvk_test::JoinFaults(faults);
}

INSTANTIATE_TEST_SUITE_P(Windows, CalculationLayoutTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<CalculationRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk_model_test
