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
#include "addin/results/supercurve.h"
#include "addin/host/about_dialog.h"
#include "addin/host/advice_dialog.h"
#include "addin/host/studylist.h"
#include "addin/host/url_download_dialog.h"
#include "addin/model/casestudy.h"
#include "addin/ui/axoides_dlg.h"
#include "addin/ui/chart_dlg.h"
#include "addin/ui/dlg_delete.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/ui/dlg_property.h"
#include "addin/ui/export_vk_dialog.h"
#include "addin/ui/hyperstaticite.h"
#include "addin/ui/load_gravity_dialog.h"
#include "addin/ui/load_spring_dialog.h"
#include "addin/ui/mechanism_dialogs.h"
#include "addin/ui/options_for_avi.h"
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/study_dialogs.h"
#include "addin/ui/supermulti_result.h"
#include "addin/ui/model_consultation.h"
#include "addin/ui/trajectory_dlg.h"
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

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <memory>

namespace tvk_model_test {
namespace {

using namespace torvik_10102006;

// Opens the add-in's windows one after another and reads each for layout faults, driven by a table
// of rows. A row's function receives the fixture, brings the four-bar to the state the window
// needs, and returns the window; the single parameterised test then shows it, checks it,
// optionally saves a picture, and does the same again expanded if it opened collapsed. The helpers
// before the table build rows for families of windows that open alike. Windows use objects held by
// the fixture, so they have to be gone before it is: either the row's close function deletes them
// or the fixture's destructor does.
class WindowLayoutTest;

/// One window: its name and how it opens on the fixture. The window returned is checked as
/// shown; `close` (when given) ends it.
struct WindowRow {
  // Also the suffix of the test's name and part of the picture's file name, so it must be unique
  // and hold only characters that GoogleTest accepts there. For a wizard sheet an ending in "Page"
  // has a meaning too: the test then requires the data page to be the active one.
  const char* name;
  // Called inside the running test, once per row; it has to build or compute the mechanism itself
  // if the window needs one.
  std::function<QWidget*(WindowLayoutTest&)> open;
  // Left empty for the link, load and part sheets, which the fixture's destructor closes; the
  // other rows delete their window here.
  std::function<void(QWidget*)> close;
};

// Carries the four-bar and the objects the windows are given by address. The row functions are not
// members, so what they need of the protected fixture is offered through the public methods.
class WindowLayoutTest : public FourBarKinematicTest, public ::testing::WithParamInterface<WindowRow> {
 protected:
  // Closes the sheets that have no close function in their row. This runs before the members and
  // the base class are destroyed, so the sheets go while the mechanism and the parent widget still
  // exist.
  ~WindowLayoutTest() override
  {
    if (CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen()) delete sheet;
    if (CLoadDefineSheet* sheet = CLoadDefineSheet::GetOpen()) delete sheet;
    CPartDefineSheet::CloseFor(&context);
    // The parameters are shared by the whole process; resetting them keeps values set through one
    // window out of the next test.
    CDynParams::Get() = CDynParams();
  }

 public:
  // Gives the row functions access to the protected BuildFourBar. A row calls either this or
  // Compute, not both.
  void Build() { BuildFourBar(); }
  CMechanism& Mechanism() { return *mechanism; }
  // Runs the study first and only then marks the results as valid, with study kind 1, so that the
  // consultation windows find results to show.
  void Compute()
  {
    RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  /// The coupler's centre of gravity's trajectory relative to the frame.
  void AddTrajectory()
  {
    trajectory = std::make_shared<CTrajectory>();
    trajectory->SetPart(Part(L"Bielle"));
    trajectory->SetReferencePart(Part(L"Bati"));
    trajectory->SetPoint(Part(L"Bielle")->GetCentreOfGravity());
    // The fixture keeps its own shared pointer, from which a row can hand the raw pointer to a
    // dialog.
    mechanism->GetTrajectories().AddItem(trajectory);
  }
  /// The coupler's position relative to the frame, "Courbe1".
  void AddCurve()
  {
    auto* curve = new CSimpleCurve;
    // The curve joins the mechanism's collection before it is named and defined, and nothing here
    // deletes it afterwards.
    mechanism->GetCurves().Add(curve);
    curve->SetName(L"Courbe1");
    curve->SetDefinition(mechanism.get(), L"Bielle", L"Bati", 0, 1 | 2 | 4 | 8, 1077, 0);
  }
  // Gives null when the name is unknown or belongs to something other than a part; LoadDataPage
  // relies on this to tell parts from links.
  CPart* Part(const std::wstring& name) { return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE)); }
  CLink* Link(const std::wstring& name) { return dynamic_cast<CLink*>(mechanism->GetLinks().FindByName(name, FALSE)); }

  std::shared_ptr<CTrajectory> trajectory;
  // This curve and the two other curve members below are passed to their dialogs by address, so
  // they live here and not in the row's function, which returns while the dialog is still open.
  CMultiCurve multipleCurve;
  CParamCurve parametricCurve;
  // Owns the studies that the merge dialog receives as plain pointers.
  std::vector<std::unique_ptr<CCaseStudy>> studies;
  // Created only by the inter-study row, whose dialog is built on a reference to it.
  std::unique_ptr<CStudyList> studyList;
  CSuperMultiCurve interStudyCurve;
  ModelContext& Context() { return context; }
  // Parent of the windows that need one. It is declared last and so destroyed first among the
  // members; a child still open would be deleted with it.
  QWidget parent;
};

/// Whether the window is one of those that open collapsed with a "+" (the consultation windows
/// with a value grid and the trajectory definition) and is so now.
bool IsCollapsed(QWidget& window)
{
  // Without the "+" button a window cannot be collapsed, whatever its type.
  if (window.findChild<QAbstractButton*>(QString::number(CModelConsultation::kIdExpand)) == nullptr) return false;
  // The two kinds of window are asked separately, each through its own IsExpanded. A window with
  // the button but of neither type counts as expanded.
  if (auto* consultation = dynamic_cast<CModelConsultation*>(&window)) return !consultation->IsExpanded();
  if (auto* trajectory = dynamic_cast<CTrajectoryDlg*>(&window)) return !trajectory->IsExpanded();
  return false;
}

/// Shows the window as a user opens it and lets its layout settle.
void ShowSettled(QWidget& window)
{
  window.show();
  // The second pass handles events that were posted while the first was running, such as a layout
  // request following a resize.
  QApplication::processEvents();
  QApplication::processEvents();
}

/// The part sheet on the four-bar's rod, on that page.
QWidget* PartSheetOn(WindowLayoutTest& test, int page)
{
  test.Build();
  CPartDefineSheet* sheet = CPartDefineSheet::ShowModeless(&test.parent);
  // The part is set before the page is chosen, so the page comes up with the rod's data. The sheet
  // is closed by the fixture's destructor.
  sheet->SetPart(test.Part(L"Bielle"), true);
  sheet->SetActivePage(page);
  return sheet;
}

/// A dialog over the computed four-bar (made by `make`, else by its default constructor), set
/// up by `set` when given, deleted once read.
template <class Dialog>
WindowRow Consultation(const char* name, void (*set)(WindowLayoutTest&, Dialog&), Dialog* (*make)(WindowLayoutTest&) = nullptr)
{
  // The order is fixed: compute, make the dialog, then set it up. Both functions can therefore
  // look up parts and links of the computed mechanism.
  return {name,
          [set, make](WindowLayoutTest& test) -> QWidget* {
            test.Compute();
            Dialog* dialog = nullptr;
            // The test has to be made at compile time, since `new Dialog` would not compile for a
            // dialog that needs arguments. For such a dialog `make` must be given, because it is
            // called without a check.
            if constexpr (std::is_default_constructible_v<Dialog>) dialog = make != nullptr ? make(test) : new Dialog;
            else dialog = make(test);
            if (set != nullptr) set(test, *dialog);
            return dialog;
          },
          [](QWidget* window) { delete window; }};
}

/// The simulation player over the computed four-bar with a trajectory and a curve, its pages
/// shown, on that page.
WindowRow SimulationPage(const char* name, int page)
{
  return {name,
          [page](WindowLayoutTest& test) -> QWidget* {
            test.Compute();
            // The trajectory and the curve are added before the player is constructed, so they are
            // already in the mechanism when it opens.
            test.AddTrajectory();
            test.AddCurve();
            // Opened with its pages shown ("+").
            auto* player = new CSimulationDlg;
            // The tabs belong to the part that the "+" button reveals, so the player is expanded
            // before the page is selected.
            player->findChild<QAbstractButton*>(QString::number(CSimulationDlg::kIdOptions))->click();
            EXPECT_TRUE(player->IsExpanded());
            player->findChild<QTabWidget*>(QString::number(CSimulationDlg::kIdTabs))->setCurrentIndex(page);
            return player;
          },
          [](QWidget* window) { delete window; }};
}

/// The sheet's kind button pressed, then Next, the objects picked in the tree (each added to
/// the tree's selection, or each alone in it), Next: its data page.
QWidget* ToDataPage(CModelessSheet* sheet, QWidget& kinds, int kindButton, const std::vector<CTvkObject*>& picked,
                    bool oneByOne = false)
{
  // Walks the wizard as a user does: kind, Next, objects, Next. The kind button is looked up in
  // the type page, the Next button in the sheet itself.
  kinds.findChild<QToolButton*>(QString::number(kindButton))->click();
  sheet->findChild<QPushButton*>(QString::number(CModelessSheet::kIdWizardNext))->click();
  if (oneByOne) {
    // For picked objects A and B this sends {A}, then {B}: each command carries one object.
    for (CTvkObject* object : picked) sheet->OnTreeCommand(32858, {object});
  } else {
    for (std::size_t n = 1; n <= picked.size(); ++n) {
      // For picked objects A and B this sends {A}, then {A, B}, as a selection that grows with
      // each click would.
      sheet->OnTreeCommand(32858, std::vector<CTvkObject*>(picked.begin(), picked.begin() + static_cast<std::ptrdiff_t>(n)));
    }
  }
  // Leads from the objects to the data page, provided the sheet has accepted the picks; the test
  // checks this through the active index.
  sheet->findChild<QPushButton*>(QString::number(CModelessSheet::kIdWizardNext))->click();
  return sheet;
}

/// The link sheet's data page of the kind of that button, between the crank and the rod.
WindowRow LinkDataPage(const char* name, int kindButton)
{
  // The lambda copies the button's number because it runs long after this function has returned.
  return {name,
          [kindButton](WindowLayoutTest& test) -> QWidget* {
            test.Build();
            CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
            sheet->SetLink(new CLink, false);
            return ToDataPage(sheet, sheet->GetTypePage(), kindButton, {test.Part(L"Manivelle"), test.Part(L"Bielle")});
          },
          {}};
}

/// The load sheet's data page of the kind of that button, applied on the four-bar's parts or
/// links of those names.
WindowRow LoadDataPage(const char* name, int kindButton, std::vector<const wchar_t*> on)
{
  // The list of names is captured by copy for the same reason as the button: the row is called
  // much later. The names themselves are string literals and stay valid.
  return {name,
          [kindButton, on](WindowLayoutTest& test) -> QWidget* {
            test.Build();
            CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
            auto* load = new CLoad;
            load->SetName(L"Effort1");
            sheet->SetLoad(load, false);
            std::vector<CTvkObject*> objects;
            for (const wchar_t* object : on) {
              // Each name is tried as a part first and as a link only if that fails: "Bielle" is
              // found as a part, "Pivot B" as a link. A name that is neither would put a null
              // pointer in the list, so a new row must use names of the four-bar.
              if (CPart* part = test.Part(object)) objects.push_back(part);
              else objects.push_back(test.Link(object));
            }
            return ToDataPage(sheet, sheet->GetTypePage(), kindButton, objects, true);
          },
          {}};
}

/// The options sheet over the four-bar in millimetres, on that page.
WindowRow OptionsPage(const char* name, int page)
{
  return {name,
          [page](WindowLayoutTest& test) -> QWidget* {
            test.Build();
            // The unit is given as its length in metres with its label: 0.001 for "mm".
            auto* sheet = new COptionsSheet(&test.Mechanism(), LengthUnit{0.001, L"mm"});
            sheet->Tabs()->setCurrentIndex(page);
            return sheet;
          },
          [](QWidget* window) { delete window; }};
}

// The table is built during static initialisation, before any test runs, so its rows hold
// functions only. No window may be created while it is being filled, since Qt needs a running
// application object for widgets.
const WindowRow kWindows[] = {
    {"LinkKinds",
     [](WindowLayoutTest&) -> QWidget* {
       // Stops on the sheet's first page with no kind pressed, so no mechanism is built and the
       // name does not end in "Page".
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
    LinkDataPage("PointContactPage", 17705),
    LinkDataPage("HelicalPage", 17713),
    LinkDataPage("RackPage", 17715),
    LinkDataPage("BeltPage", 17739),
    LinkDataPage("GeneralisedPage", 17737),
    LinkDataPage("OneWayPivotPage", 17746),
    LoadDataPage("KnownForcePage", 17716, {L"Bielle"}),
    LoadDataPage("MotorPage", 17723, {L"Pivot B"}),
    LoadDataPage("JackPage", 17722, {L"Bielle", L"Balancier"}),
    LoadDataPage("VariableForcePage", 17718, {L"Bielle"}),
    LoadDataPage("VariableJackPage", 17733, {L"Bielle", L"Balancier"}),
    LoadDataPage("VariableMotorPage", 17734, {L"Pivot B"}),
    LoadDataPage("UnknownForcePage", 17724, {L"Bielle"}),
    LoadDataPage("SpringPage", 17741, {L"Bielle", L"Balancier"}),
    {"PartDefinition", [](WindowLayoutTest& test) { return PartSheetOn(test, 0); }, {}},
    {"PartKinetics", [](WindowLayoutTest& test) { return PartSheetOn(test, 1); }, {}},
    {"TrajectoryConsultation",
     [](WindowLayoutTest& test) -> QWidget* {
       test.Compute();
       test.AddTrajectory();
       auto* dialog = new CDlgConsultTrajectory;
       dialog->SetTrajectory(test.trajectory.get());
       return dialog;
     },
     [](QWidget* window) {
       // The consultation is cancelled through its own command before it is deleted, which the
       // other deleted windows do without.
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
    Consultation<CSuperMultiResult>("InterStudyCurves", [](WindowLayoutTest& test, CSuperMultiResult& dialog) {
      dialog.SetCurve(&test.interStudyCurve, false);
    }, [](WindowLayoutTest& test) {
      // The computed study and a copy of it, each with the coupler's curve.
      test.AddCurve();
      // The curve is added to the mechanism first, so that the copies made below carry it too. The
      // list is kept by the fixture because the dialog returned at the end refers to it.
      test.studyList = std::make_unique<CStudyList>(test.Context());
      test.studyList->InitTree();
      test.studyList->AddStudy();
      for (int i = 0; i < test.studyList->GetCount(); ++i) {
        CMechanism& copy = test.studyList->GetAt(i)->GetMechanism();
        // Each study of the list receives the content of the computed mechanism, so the curves to
        // be compared exist under the same names in all of them.
        copy.CopyFrom(test.Mechanism());
      }
      return new CSuperMultiResult(*test.studyList);
    }),
    {"HyperstatismAssistant",
     [](WindowLayoutTest& test) -> QWidget* {
       test.Compute();
       // Create hands over ownership; it is released here because the row's close function deletes
       // the window.
       return CHyperstaticite::Create(&test.parent).release();
     },
     [](QWidget* window) { delete window; }},
    {"HyperstatismSolutions",
     [](WindowLayoutTest& test) -> QWidget* {
       // The four pivots ticked, no hyperstatism left: a page per solution.
       test.Compute();
       CHyperstaticite* dialog = CHyperstaticite::Create(&test.parent).release();
       // Four ticks stay below the six at which the long search asks for confirmation, so no
       // question interrupts Analyse.
       for (int row = 0; row < 4; ++row) dialog->SetTicked(row, true);
       dialog->findChild<QLineEdit*>(QString::number(CHyperstaticite::kMaximum))->setText("0");
       dialog->Analyse();
       // Makes sure that there are several tabs to read; with too few solutions the layout check
       // would say little about the row of tabs.
       EXPECT_GT(dialog->GetPageCount(), 2);
       return dialog;
     },
     [](QWidget* window) { delete window; }},
    SimulationPage("SimulationSelection", 0),
    SimulationPage("SimulationMovement", 1),
    SimulationPage("SimulationVideo", 2),
    SimulationPage("SimulationTrajectories", 3),
    SimulationPage("SimulationCurves", 4),
    Consultation<CConfigDlg>("StudyConfigurations", [](WindowLayoutTest&, CConfigDlg& dialog) {
      dialog.SetConfiguration(L"Défaut");
    }),
    Consultation<CDlgEditor>("StudyComment", [](WindowLayoutTest&, CDlgEditor& dialog) {
      dialog.SetText(L"Quadrilatère articulé : la manivelle à 60 tr/min.");
    }),
    Consultation<CEditorChoiceDlg>("CurveEditorChoice", nullptr),
    {"StudyMerge",
     [](WindowLayoutTest& test) -> QWidget* {
       test.Compute();
       // Three empty studies are enough for the list; the middle one is passed as the study
       // concerned. They stay in the fixture because the dialog gets plain pointers.
       for (int i = 0; i < 3; ++i) test.studies.push_back(std::make_unique<CCaseStudy>());
       std::vector<CCaseStudy*> listed;
       for (const auto& study : test.studies) listed.push_back(study.get());
       return new CMergeStudyDlg(listed[1], listed);
     },
     [](QWidget* window) { delete window; }},
    Consultation<CPassword>("StudyPassword", nullptr, [](WindowLayoutTest&) { return new CPassword(L"Etude 1", L"bielle"); }),
    Consultation<CUnlockPassword>("StudyUnlock", nullptr, [](WindowLayoutTest&) { return new CUnlockPassword(L"Etude 1"); }),
    Consultation<CUnfragAndZipDlg>("Archive", [](WindowLayoutTest&, CUnfragAndZipDlg& dialog) {
      // A long path, which the check must find shown whole or properly handled by its field.
      dialog.SetArchiveName(L"/home/utilisateur/etudes/quadrilatere/four-bar-mechanism.zip");
    }),
    Consultation<CExportVKDlg>("ExportToVelkora", [](WindowLayoutTest&, CExportVKDlg& dialog) {
      dialog.SetPath(L"/home/utilisateur/etudes/quadrilatere/four-bar-mechanism.tdf");
    }),
    Consultation<CDlgAbout>("About", nullptr, [](WindowLayoutTest&) { return new CDlgAbout(nullptr, 21); }),
    Consultation<CAdviceDlg>("Advice", nullptr),
    Consultation<CDlgDelete>("Delete", [](WindowLayoutTest& test, CDlgDelete& dialog) {
      dialog.SetObject(test.Link(L"Pivot B"));
    }, [](WindowLayoutTest& test) { return new CDlgDelete(test.Mechanism()); }),
    Consultation<CDlgLinkOptions>("LinkFriction", [](WindowLayoutTest&, CDlgLinkOptions& dialog) {
      dialog.SetFriction(7, 14, 0.1, 0.01, 0.005, 0.02);
    }),
    Consultation<CDlgParamChoice>("ParameterChoice", nullptr),
    Consultation<CDlgProperty>("Properties", [](WindowLayoutTest& test, CDlgProperty& dialog) {
      dialog.SetObject(test.Link(L"Pivot B"));
    }),
    Consultation<CDlgPropertyComposant>("PartProperties", [](WindowLayoutTest& test, CDlgPropertyComposant& dialog) {
      dialog.SetObject(test.Part(L"Bielle"));
    }),
    Consultation<CDlgError>("WhatIsWrong", [](WindowLayoutTest& test, CDlgError& dialog) {
      dialog.SetObject(test.Link(L"Pivot B"));
    }),
    Consultation<CDlgRessort>("SpringDrawing", nullptr),
    Consultation<CDlgRessort>("SpringDrawingTraction", [](WindowLayoutTest&, CDlgRessort& dialog) {
      dialog.SetDrawing(1, 1, 1, 0xC0C0C0, 100.0, 20.0, 2.0, 10, 20);
    }),
    Consultation<CDlgGravity>("Gravity", nullptr,
                              [](WindowLayoutTest& test) { return new CDlgGravity(test.Mechanism().GetLoads()); }),
    Consultation<CTrajFactorDlg>("TrajectoryScale", nullptr, [](WindowLayoutTest& test) {
      // The trajectory is added before the dialog is made, as its constructor receives the
      // collection.
      test.AddTrajectory();
      return new CTrajFactorDlg(&test.Mechanism().GetTrajectories());
    }),
    Consultation<CChartDlg>("ResultChart", [](WindowLayoutTest& test, CChartDlg& dialog) {
      test.AddCurve();
      // The curve just added is fetched back from the collection by its place, 0, as the base type
      // the chart takes.
      dialog.BuildChart(dynamic_cast<CCurve*>(test.Mechanism().GetCurves().GetAt(0)));
    }),
    Consultation<CChangeRefPos>("ReferencePosition", nullptr),
    Consultation<CDlgChangeSupport>("FrameChange", [](WindowLayoutTest& test, CDlgChangeSupport& dialog) {
      dialog.SetMechanism(&test.Mechanism());
    }),
    Consultation<CDlgSymbole>("Symbols", [](WindowLayoutTest& test, CDlgSymbole& dialog) {
      dialog.SetMechanism(&test.Mechanism());
    }),
    Consultation<CDlgDocument>("Documents", [](WindowLayoutTest&, CDlgDocument& dialog) {
      dialog.SetBaseFolder(L"/home/utilisateur/etudes/quadrilatere");
      dialog.SetDocuments({L"../curves/piston-position.crb", L"notices/montage du quadrilatère.pdf"});
    }),
    Consultation<COptionsForAVI>("VideoOptions", nullptr),
    Consultation<CTrajectoryDlg>("TrajectoryDefinition", nullptr),
    Consultation<CUpdateVersionBox>("UpdateAvailable", nullptr, [](WindowLayoutTest&) {
      return new CUpdateVersionBox(L"Une nouvelle version de Torvik est disponible. Voulez-vous la télécharger ?",
                                   L"Version 4.1 : corrections.");
    }),
    Consultation<CURLDownloadDlg>("Download", nullptr),
};

// Reads the window as it opens, then once more expanded if it opened collapsed. Faults are
// gathered with EXPECT, so a window with faults still gets its picture and its second reading.
TEST_P(WindowLayoutTest, ShowsEveryTextWholeAndEveryControlApart)
{
  const WindowRow& row = GetParam();
  QWidget* window = row.open(*this);
  ASSERT_NE(window, nullptr) << row.name;
  // A data page's row reaches its data page, the third of the wizard.
  if (auto* sheet = dynamic_cast<CModelessSheet*>(window); sheet != nullptr && std::string(row.name).ends_with("Page")) {
    // The index counts from 0, so 2 is the third page. A kind button or a pick that was not
    // accepted leaves the wizard on an earlier page and is caught here, before the wrong page is
    // checked.
    EXPECT_EQ(sheet->GetActiveIndex(), 2) << row.name;
  }
  // The check works on real positions and sizes, which are settled only once the window has been
  // shown and its events handled.
  ShowSettled(*window);
  // The presets' "Coefficient" of dry friction (the preset choice's first kind, now that the
  // shipped presets fill it) is a pure number.
  tvk_test::LayoutCheckOptions options;
  options.unitlessHeaders.insert("Coefficient");
  const std::vector<std::string> faults = tvk_test::LayoutFaults(*window, options);
  EXPECT_TRUE(faults.empty()) << row.name << ":\n" << tvk_test::JoinFaults(faults);
  // The picture of the window as it opens, to be looked at, when a folder is named for it.
  if (const char* folder = std::getenv("TORVIK_LAYOUT_PICTURES")) {
    // The second placeholder is the row's name, so "GearPage" is saved as layout-GearPage.png in
    // the named folder.
    const QString file = QString("%1/layout-%2.png").arg(QString::fromLocal8Bit(folder), row.name);
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
  }
  // A window that opens collapsed is read expanded too ("+"), its value grid shown.
  if (IsCollapsed(*window)) {
    auto* expand = window->findChild<QAbstractButton*>(QString::number(CModelConsultation::kIdExpand));
    ASSERT_NE(expand, nullptr) << row.name;
    expand->click();
    // Expanding changes the window's size and shows more controls, so the layout must settle again
    // before it is read.
    ShowSettled(*window);
    EXPECT_FALSE(IsCollapsed(*window)) << row.name;
    // Read with the default options: the exception made above for "Coefficient" does not apply to
    // this second reading.
    const std::vector<std::string> expanded = tvk_test::LayoutFaults(*window);
    EXPECT_TRUE(expanded.empty()) << row.name << " expanded:\n" << tvk_test::JoinFaults(expanded);
    // The value grid shows all its rows: none behind a scroll bar.
    if (auto* grid = window->findChild<QTableWidget*>(QString::number(CModelConsultation::kIdValueGrid))) {
      EXPECT_FALSE(grid->verticalScrollBar()->isVisible()) << row.name;
      EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << row.name;
    }
    // The picture of the window expanded, to be looked at, when a folder is named for it.
    if (const char* folder = std::getenv("TORVIK_LAYOUT_PICTURES")) {
      const QString file = QString("%1/layout-%2-expanded.png").arg(QString::fromLocal8Bit(folder), row.name);
      EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
  }
  // Comes last because the window is used up to here. An empty function would throw when called,
  // hence the test; those windows are left to the fixture's destructor.
  if (row.close) row.close(window);
}

// Names each test after its row instead of its index, so a single window can be selected with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Windows, WindowLayoutTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvk_model_test
