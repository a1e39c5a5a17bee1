// Every window of the add-in a user reads, opened offscreen at the size it opens with on the
// four-bar computed, with the pinned fonts: no text cut or elided, no control over another,
// no column of numbers without its unit. One row per window.
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/model/trajectory.h"
#include "addin/services/dyn_params.h"
#include "addin/results/curves.h"
#include "addin/ui/axoides_dlg.h"
#include "addin/ui/consult_result.h"
#include "addin/ui/consult_trajectory.h"
#include "addin/ui/equiprojectivite_dlg.h"
#include "addin/ui/loads_on_part_dlg.h"
#include "addin/ui/mixed_result.h"
#include "addin/ui/options_sheet.h"
#include "addin/ui/multi_result.h"
#include "addin/ui/torseur_cin_dlg.h"
#include "addin/ui/link_define_sheet.h"
#include "addin/ui/load_define_sheet.h"
#include "addin/ui/part_define_sheet.h"
#include "four_bar_kinematic_fixture.h"
#include "platform/tests/layout_check.h"
#include "platform/tests/qt_test_app.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

namespace tvk_model_test {
namespace {

using namespace torvik_10102006;

class WindowLayoutTest;

/// One window: its name and how it opens on the fixture. The window returned is checked as
/// shown; `close` (when given) ends it.
struct WindowRow {
  const char* name;
  std::function<QWidget*(WindowLayoutTest&)> open;
  std::function<void(QWidget*)> close;
};

class WindowLayoutTest : public FourBarKinematicTest, public ::testing::WithParamInterface<WindowRow> {
 protected:
  ~WindowLayoutTest() override
  {
    if (CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen()) delete sheet;
    if (CLoadDefineSheet* sheet = CLoadDefineSheet::GetOpen()) delete sheet;
    CPartDefineSheet::CloseFor(&context);
    CDynParams::Get() = CDynParams();
  }

 public:
  void Build() { BuildFourBar(); }
  CMechanism& Mechanism() { return *mechanism; }
  void Compute()
  {
    RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  CPart* Part(const std::wstring& name) { return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE)); }
  CLink* Link(const std::wstring& name) { return dynamic_cast<CLink*>(mechanism->GetLinks().FindByName(name, FALSE)); }

  std::shared_ptr<CTrajectory> trajectory;
  CMultiCurve multipleCurve;
  CParamCurve parametricCurve;
  QWidget parent;
};

/// Shows the window as a user opens it and lets its layout settle.
void ShowSettled(QWidget& window)
{
  window.show();
  QApplication::processEvents();
  QApplication::processEvents();
}

/// The part sheet on the four-bar's rod, on that page.
QWidget* PartSheetOn(WindowLayoutTest& test, int page)
{
  test.Build();
  CPartDefineSheet* sheet = CPartDefineSheet::ShowModeless(&test.parent);
  sheet->SetPart(test.Part(L"Bielle"), true);
  sheet->SetActivePage(page);
  return sheet;
}

/// A consultation dialog over the computed four-bar, set up by `set`, deleted once read.
template <class Dialog>
WindowRow Consultation(const char* name, void (*set)(WindowLayoutTest&, Dialog&))
{
  return {name,
          [set](WindowLayoutTest& test) -> QWidget* {
            test.Compute();
            auto* dialog = new Dialog;
            set(test, *dialog);
            return dialog;
          },
          [](QWidget* window) { delete window; }};
}

/// The sheet's kind button pressed, then Next, the objects picked in the tree, Next: its
/// data page.
QWidget* ToDataPage(CModelessSheet* sheet, QWidget& kinds, int kindButton, const std::vector<CTvkObject*>& picked)
{
  kinds.findChild<QToolButton*>(QString::number(kindButton))->click();
  sheet->findChild<QPushButton*>(QString::number(CModelessSheet::kIdWizardNext))->click();
  sheet->OnTreeCommand(32858, picked);
  sheet->findChild<QPushButton*>(QString::number(CModelessSheet::kIdWizardNext))->click();
  return sheet;
}

/// The link sheet's data page of the kind of that button, between the crank and the rod.
WindowRow LinkDataPage(const char* name, int kindButton)
{
  return {name,
          [kindButton](WindowLayoutTest& test) -> QWidget* {
            test.Build();
            CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
            sheet->SetLink(new CLink, false);
            return ToDataPage(sheet, sheet->GetTypePage(), kindButton, {test.Part(L"Manivelle"), test.Part(L"Bielle")});
          },
          {}};
}

/// The load sheet's data page of the kind of that button, on the rod or on pivot B.
WindowRow LoadDataPage(const char* name, int kindButton, bool onLink)
{
  return {name,
          [kindButton, onLink](WindowLayoutTest& test) -> QWidget* {
            test.Build();
            CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
            auto* load = new CLoad;
            load->SetName(L"Effort1");
            sheet->SetLoad(load, false);
            CTvkObject* object = onLink ? static_cast<CTvkObject*>(test.Link(L"Pivot B")) : test.Part(L"Bielle");
            return ToDataPage(sheet, sheet->GetTypePage(), kindButton, {object});
          },
          {}};
}

/// The options sheet over the four-bar in millimetres, on that page.
WindowRow OptionsPage(const char* name, int page)
{
  return {name,
          [page](WindowLayoutTest& test) -> QWidget* {
            test.Build();
            auto* sheet = new COptionsSheet(&test.Mechanism(), LengthUnit{0.001, L"mm"});
            sheet->Tabs()->setCurrentIndex(page);
            return sheet;
          },
          [](QWidget* window) { delete window; }};
}

const WindowRow kWindows[] = {
    {"LinkKinds",
     [](WindowLayoutTest&) -> QWidget* {
       CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
       sheet->SetLink(new CLink, false);
       return sheet;
     },
     {}},
    {"LoadKinds",
     [](WindowLayoutTest&) -> QWidget* {
       CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
       auto* load = new CLoad;
       load->SetName(L"Effort1");
       sheet->SetLoad(load, false);
       return sheet;
     },
     {}},
    LinkDataPage("GearPage", 17714),
    LinkDataPage("PivotPage", 17712),
    LinkDataPage("CamPage", 17736),
    LoadDataPage("KnownForcePage", 17716, false),
    LoadDataPage("MotorPage", 17723, true),
    {"PartDefinition", [](WindowLayoutTest& test) { return PartSheetOn(test, 0); }, {}},
    {"PartKinetics", [](WindowLayoutTest& test) { return PartSheetOn(test, 1); }, {}},
    {"TrajectoryConsultation",
     [](WindowLayoutTest& test) -> QWidget* {
       test.Compute();
       test.trajectory = std::make_shared<CTrajectory>();
       test.trajectory->SetPart(test.Part(L"Bielle"));
       test.trajectory->SetReferencePart(test.Part(L"Bati"));
       test.trajectory->SetPoint(test.Part(L"Bielle")->GetCentreOfGravity());
       test.Mechanism().GetTrajectories().AddItem(test.trajectory);
       auto* dialog = new CDlgConsultTrajectory;
       dialog->SetTrajectory(test.trajectory.get());
       return dialog;
     },
     [](QWidget* window) {
       static_cast<CDlgConsultTrajectory*>(window)->OnCommand(CHelpDialog::kIdCancel);
       delete window;
     }},
    OptionsPage("OptionsLinks", 0),
    OptionsPage("OptionsSymbols", 1),
    OptionsPage("OptionsMisc", 2),
    Consultation<CConsultTorseurCinDlg>("KinematicTorsor",
                                        [](WindowLayoutTest& test, CConsultTorseurCinDlg& dialog) {
                                          dialog.SetObject(test.Link(L"Pivot B"));
                                        }),
    Consultation<CEquiprojectiviteDlg>("Equiprojectivity",
                                       [](WindowLayoutTest& test, CEquiprojectiviteDlg& dialog) {
                                         dialog.OnTreeCommand(32858, {test.Part(L"Bielle")});
                                         dialog.SetPoints({L"Point I", L"Point II"},
                                                          {vec3(0.15, 0.02, 0), vec3(0.21, 0.1, 0)});
                                       }),
    Consultation<CConsultLoadsOnPartDlg>("LoadsOnPart",
                                         [](WindowLayoutTest& test, CConsultLoadsOnPartDlg& dialog) {
                                           dialog.AddPart(test.Part(L"Bielle"));
                                         }),
    Consultation<CConsultResult>("ResultsOfAPart",
                                 [](WindowLayoutTest& test, CConsultResult& dialog) {
                                   dialog.SetObject(test.Part(L"Balancier"), 0);
                                 }),
    Consultation<CConsultResult>("ResultsOfALink",
                                 [](WindowLayoutTest& test, CConsultResult& dialog) {
                                   dialog.SetObject(test.Link(L"Pivot B"), 0);
                                 }),
    Consultation<CMultiResult>("MultipleCurves",
                               [](WindowLayoutTest& test, CMultiResult& dialog) {
                                 dialog.SetCurve(&test.multipleCurve, false);
                                 dialog.OnTreeCommand(32858, {test.Part(L"Balancier")});
                               }),
    Consultation<CMixedResult>("ParametricCurves",
                               [](WindowLayoutTest& test, CMixedResult& dialog) {
                                 dialog.SetCurve(&test.parametricCurve, false);
                               }),
    Consultation<CAxoidesDlg>("Axoids", [](WindowLayoutTest& test, CAxoidesDlg& dialog) {
      dialog.SetLink(test.Link(L"Pivot B"));
    }),
};

TEST_P(WindowLayoutTest, ShowsEveryTextWholeAndEveryControlApart)
{
  const WindowRow& row = GetParam();
  QWidget* window = row.open(*this);
  ASSERT_NE(window, nullptr) << row.name;
  // A data page's row reaches its data page, the third of the wizard.
  if (auto* sheet = dynamic_cast<CModelessSheet*>(window); sheet != nullptr && std::string(row.name).ends_with("Page")) {
    EXPECT_EQ(sheet->GetActiveIndex(), 2) << row.name;
  }
  ShowSettled(*window);
  const std::vector<std::string> faults = tvk_test::LayoutFaults(*window);
  EXPECT_TRUE(faults.empty()) << row.name << ":\n" << tvk_test::JoinFaults(faults);
  if (row.close) row.close(window);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowLayoutTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk_model_test
