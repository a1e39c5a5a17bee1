// "Aide" and F1 in every window of the add-in, Kinomat, Curvano and Rerero that has them: the
// help window opens on the window's own page (the page's title names the window), never on
// the contents page; an unknown topic shows the contents page. (Parlux, a program of its own
// with its own help box, is pressed in its tests.)
#include "addin/host/fmview.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/studylist.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/tests/model_fixtures.h"
#include "addin/ui/link_data_page.h"
#include "addin/ui/load_data_pages.h"
#include "addin/ui/axoides_dlg.h"
#include "addin/ui/consult_result.h"
#include "addin/ui/consult_trajectory.h"
#include "addin/ui/dlg_delete.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/ui/dlg_property.h"
#include "addin/ui/equiprojectivite_dlg.h"
#include "addin/ui/link_define_sheet.h"
#include "addin/ui/load_define_sheet.h"
#include "addin/ui/load_gravity_dialog.h"
#include "addin/ui/load_spring_dialog.h"
#include "addin/ui/loads_on_part_dlg.h"
#include "addin/ui/mechanism_dialogs.h"
#include "addin/ui/mixed_result.h"
#include "addin/ui/multi_result.h"
#include "addin/ui/options_for_avi.h"
#include "addin/ui/options_sheet.h"
#include "addin/ui/part_define_sheet.h"
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/supermulti_result.h"
#include "addin/ui/hyperstaticite.h"
#include "addin/ui/torseur_cin_dlg.h"
#include "addin/ui/trajectory_dlg.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/cursor_properties.h"
#include "calcwindow/tests/scripted_condition.h"
#include "calcwindow/calcul/grid_message_box.h"
#include "numeric_controls/error_list_dialog.h"
#include "curves/configsheet.h"
#include "curves/curvano.h"
#include "curves/tests/window_support.h"
#include "graph/rerero.h"
#include "graph/window.h"
#include "platform/help/help_service.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/help_window.h"
#include "shared/utility/utility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace torvik_10102006;
using tvk_model_test::ModelTest;
using Objects = std::vector<CTvkObject*>;

// Declared ahead because the rows hold functions that take the fixture, and the fixture in turn
// takes a Row as its parameter.
class HelpWindows;

// One window: how to open it, how to ask for help in it (the returned widget receives F1, or
// the button of that identifier is clicked), and the words its page's title holds.
struct Row {
  // Names the row in failure messages; it is not compared with anything.
  const char* window;
  // Whatever it opens must be released by the fixture: through Keep, a cleanup, or one of the
  // sheets its destructor closes. A null result fails the row.
  std::function<QWidget*(HelpWindows&)> open;
  int button;  // 0: F1
  // UTF-8 text that the page's title and the help window's title must contain; a part of the title
  // is enough.
  const char* title;
};

// GoogleTest calls this to print a parameter. Without it, a failure would show the raw bytes of
// the row.
void PrintTo(const Row& row, std::ostream* out) { *out << row.window; }

// Finds a control by its identifier, which the windows set as the object name in decimal: 1369 is
// looked up as "1369". The result is null when no descendant has that name and the type T.
template <class T>
T* Control(QWidget& parent, int id)
{
  return parent.findChild<T*>(QString::number(id));
}

// Opens the windows on a small model and takes them down again. The helpers are public because the
// functions in kRows stand outside the class. A test that is not parameterised may use the fixture
// too, as long as it does not call GetParam.
class HelpWindows : public ModelTest, public ::testing::WithParamInterface<Row> {
 protected:
  HelpWindows()
  {
    // The order matters to the helpers below, which pick the parts by index: 0 is Bâti, 1
    // Manivelle, 2 Bielle.
    for (const wchar_t* name : {L"Bâti", L"Manivelle", L"Bielle"}) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
      part->SetName(name);
      // Gives "Manivelle-1" and "Bielle-1", the names under which the mates are entered below.
      part->SetComponentName(std::wstring(name) + L"-1");
      parts.push_back(part);
    }
    assembly.unit = LengthUnit{0.001, L"mm"};
    // These are parts[1] and parts[2], the same two that LinkPage picks for a new link.
    assembly.mates[{L"Manivelle-1", L"Bielle-1"}] = {L"Coïncidence1", L"Concentrique1"};
    LinkRecord record{};
    const double axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    // Fills entries 3 to 11 of the record with three perpendicular unit vectors: (0, 1, 0), (-1,
    // 0, 0) and (0, 0, 1). The entries before them keep their initial value.
    std::copy(std::begin(axes), std::end(axes), record.begin() + 3);
    assembly.linkResults = {record};
    // An existing link between the first two parts, for the loads that LoadPage applies to a link
    // instead of a part.
    auto* pivot = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
    pivot->SetName(L"Pivot1");
    pivot->SetKind(14, FALSE);
    pivot->SetPart(0, parts[0]);
    pivot->SetPart(1, parts[1]);
    links.push_back(pivot);
  }

  // Takes the windows down while the model they show still exists, since the base class is
  // destroyed after this body. The members go after it too, so a window that must disappear before
  // one of them needs a cleanup.
  ~HelpWindows() override
  {
    // Last registered, first undone.
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) (*it)();
    // Deleting null does nothing, so a test that opened no help needs no check. Removing the
    // window here also means that the next test cannot mistake it for its own.
    delete tvk::help::OpenHelpWindow();
    if (CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen()) delete sheet;
    if (CLoadDefineSheet* sheet = CLoadDefineSheet::GetOpen()) delete sheet;
    CPartDefineSheet::CloseFor(&context);
    // Objects given to deleteLater wait for an event loop, which does not run here. This deletes
    // them now, before the model goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 public:
  CMechanism& Mechanism() { return *mechanism; }
  CDlgDelete* DeleteDialog() { return new CDlgDelete(*mechanism); }
  // Keeps a window for the test's length.
  QWidget* Keep(QWidget* window)
  {
    // Takes ownership: the window must not be deleted by a cleanup or by a parent as well.
    owned.emplace_back(window);
    window->show();
    return window;
  }

  // The link sheet on a new link, at the data page of the kind of that button.
  QWidget* LinkPage(int kindButton)
  {
    // The argument also says where to stop. 0 stays on the type page, a negative identifier
    // presses its button and stops at the parts page, and a positive one goes on to the data page.
    // So -17712 and 17712 choose the same kind but return different pages.
    CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
    sheet->SetLink(new CLink, false);
    if (kindButton == 0) return &sheet->GetTypePage();
    // The identifier must belong to a tool button of the type page, as the result is used without
    // a check.
    sheet->GetTypePage().findChild<QToolButton*>(QString::number(std::abs(kindButton)))->click();
    Control<QPushButton>(*sheet, CModelessSheet::kIdWizardNext)->click();
    if (kindButton < 0) return &sheet->GetPartPage();
    // The tree's selection grows by one part a pick, and each pick adds its part.
    sheet->OnTreeCommand(32858, Objects{parts[1]});
    // The whole selection is passed again, with the second part added. The load sheet below gets
    // its two parts in separate calls of one object.
    sheet->OnTreeCommand(32858, Objects{parts[1], parts[2]});
    Control<QPushButton>(*sheet, CModelessSheet::kIdWizardNext)->click();
    // The data page is asked for after the last step, once the kind and the parts are chosen.
    return sheet->GetDataPage();
  }

  // The load sheet on a new load, at the data page of the kind of that button (its curve box
  // ticked when asked).
  QWidget* LoadPage(int kindButton, bool byCurve = false)
  {
    // Same convention as LinkPage: 0 for the type page, a negative identifier for the application
    // page, a positive one for the data page.
    CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
    auto* load = new CLoad;
    load->SetName(L"Effort1");
    sheet->SetLoad(load, false);
    if (kindButton == 0) return &sheet->GetTypePage();
    sheet->GetTypePage().findChild<QToolButton*>(QString::number(std::abs(kindButton)))->click();
    Control<QPushButton>(*sheet, CModelessSheet::kIdWizardNext)->click();
    if (kindButton < 0) return &sheet->GetComponentPage();
    // What has to be picked depends on the kind: two parts here, a link for those on the next
    // line, and one part for the others. A new kind that needs two parts or a link must be added
    // to its list, or it falls into the one-part case.
    const bool twoParts = kindButton == 17722 || kindButton == 17733 || kindButton == 17726 ||
                          kindButton == 17741 || kindButton == 17743 || kindButton == 17744;
    const bool onLink = kindButton == 17723 || kindButton == 17734 || kindButton == 17727;
    if (onLink) {
      // Pivot1, made by the constructor.
      sheet->OnTreeCommand(32858, Objects{links[0]});
    } else if (twoParts) {
      // The first and the third part, which no link of the model joins.
      sheet->OnTreeCommand(32858, Objects{parts[0]});
      sheet->OnTreeCommand(32858, Objects{parts[2]});
    } else {
      sheet->OnTreeCommand(32858, Objects{parts[1]});
    }
    Control<QPushButton>(*sheet, CModelessSheet::kIdWizardNext)->click();
    CLoadDataPage* page = sheet->GetDataPage();
    // click() goes through the box's own signals as a user's press does, so the page reacts to it.
    // A null page skips this and is returned, and ShowHelp then fails the row.
    if (byCurve && page != nullptr) Control<QCheckBox>(*page, 1369)->click();
    return page;
  }

  // The options sheet at its tab of that index.
  QWidget* OptionsTab(int index)
  {
    // Tabs 0, 1 and 2 are Liaisons, Symboles and Divers. The sheet is returned and not the tab's
    // page, so F1 and "Aide" are both asked of the sheet, which has to find the topic of its
    // current tab.
    auto* sheet = new COptionsSheet(mechanism.get(), LengthUnit{0.001, L"mm"});
    Keep(sheet);
    sheet->findChild<QTabWidget*>()->setCurrentIndex(index);
    return sheet;
  }

  // The curve window on a block of one curve.
  QWidget* CurveWindow()
  {
    curvano_test::UseShippedUnits();
    const CCrbDataStruct block = curvano_test::Block(0x3000, 1, {0.0, 0.5, 1.0});
    // The window is not returned: its address comes as the second value of the first notice sent
    // to the owner. Without a notice there is no window, and the row fails on the null result.
    ShowGraph(nullptr, &block, 1, 1, 0, curveOwner.Notify());
    if (curveOwner.notices.empty()) return nullptr;
    auto* window = reinterpret_cast<CCurvanoDlg*>(curveOwner.notices.front().second);
    // Closes the window by its own command, then carries out the deletions this may have posted,
    // while curveOwner still exists.
    cleanups.push_back([window] {
      window->OnCommand(1044);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    return window;
  }

  // The calculation window over a scripted condition, its analysis box answered at once.
  QWidget* CalculationWindow()
  {
    // The box would otherwise wait for a user. The replacement answers 1 without showing it.
    kinomat::CalcSeams seams;
    seams.runDialog = [](QDialog&) { return 1; };
    // The seams are shared by the whole program, so the previous ones are kept and put back by the
    // cleanup.
    const kinomat::CalcSeams previous = kinomat::SetCalcSeams(seams);
    // The pointer becomes null if the window is deleted by something else first, and the cleanup
    // then deletes nothing.
    QPointer<QWidget> window = static_cast<QWidget*>(DoCalculation(nullptr, &condition, nullptr));
    cleanups.push_back([window, previous] {
      delete window.data();
      kinomat::SetCalcSeams(previous);
    });
    return window.data();
  }

  // The mechanism tree of a view without a document.
  QWidget* Tree()
  {
    // The tree is built on a reference to this view, so the view comes first. The cleanup deletes
    // the tree in the destructor's body, before the member that holds the view is destroyed.
    fmView = std::make_unique<CFMView>(nullptr, nullptr);
    auto* tree = new CTvkTreeWidget(*fmView, nullptr);
    tree->show();
    cleanups.push_back([tree] { delete tree; });
    return tree;
  }

  QWidget* InterStudyCurves()
  {
    // Held by the fixture because the dialog is built on a reference to it.
    studies = std::make_unique<CStudyList>(context);
    return Keep(new CSuperMultiResult(*studies));
  }

  // Plain pointers to objects added to the mechanism; the fixture does not delete them.
  std::vector<CPart*> parts;
  std::vector<CLink*> links;
  // The windows given to Keep, deleted with the fixture's members.
  std::vector<std::unique_ptr<QWidget>> owned;
  // Run by the destructor in reverse order, for windows that need more than a plain delete or must
  // go before a member.
  std::vector<std::function<void()>> cleanups;
  curvano_test::Owner curveOwner;
  CScriptedCondition condition;
  std::unique_ptr<CStudyList> studies;
  std::unique_ptr<CFMView> fmView;
};

// For dialogs that can be built without arguments. It returns a function and not a dialog because
// kRows is filled before main runs, when there is no QApplication yet and no widget may be
// created.
template <class Dialog>
std::function<QWidget*(HelpWindows&)> Plain()
{
  return [](HelpWindows& t) { return t.Keep(new Dialog); };
}

// Each row is run by both parameterised tests below. The tests are numbered by position, so a row
// put in the middle changes the names of those after it. A button in a row must be a QPushButton
// whose object name is that number.
const Row kRows[] = {
    // The add-in's mechanism tree: F1.
    {"Arbre du mécanisme", [](HelpWindows& t) { return t.Tree(); }, 0, "Arbre du mécanisme"},
    // The add-in's dialogs: "Aide" (9).
    {"Pesanteur", [](HelpWindows& t) { return t.Keep(new CDlgGravity(t.Mechanism().GetLoads())); }, 9, "Pesanteur"},
    {"Représentation des ressorts", Plain<CDlgRessort>(), 9, "Représentation des ressorts"},
    {"Affichage des symboles", Plain<CDlgSymbole>(), 9, "Affichage des symboles"},
    {"Changer le bâti", Plain<CDlgChangeSupport>(), 9, "Changer le bâti"},
    {"Redéfinition de la position de référence", Plain<CChangeRefPos>(), 9, "Redéfinition de la position de référence"},
    {"Confirmer effacer", [](HelpWindows& t) { return t.Keep(t.DeleteDialog()); }, 9, "Confirmer effacer"},
    {"Propriétés des objets Torvik", Plain<CDlgProperty>(), 9, "Propriétés des objets Torvik"},
    {"Qu'est ce qui ne va pas ?", Plain<CDlgError>(), 9, "Qu'est ce qui ne va pas ?"},
    {"Options avancées AVI", Plain<COptionsForAVI>(), 9, "Options avancées AVI"},
    {"Options liaisons", Plain<CDlgLinkOptions>(), 9, "Options liaisons"},
    {"Trajectoire", Plain<CTrajectoryDlg>(), 9, "Trajectoire"},
    {"Consultation de trajectoire", Plain<CDlgConsultTrajectory>(), 9, "Consultation de trajectoire"},
    {"Simulation", Plain<CSimulationDlg>(), 9, "Simulation"},
    {"Consultation de résultats", Plain<CConsultResult>(), 9, "Consultation de résultats"},
    {"Courbes paramétrées", Plain<CMixedResult>(), 9, "Courbes paramétrées"},
    {"Courbes multiples", Plain<CMultiResult>(), 9, "Courbes multiples"},
    {"Isolement de pièces", Plain<CConsultLoadsOnPartDlg>(), 9, "Isolement de pièces"},
    {"Torseur(s) cinématique(s)", Plain<CConsultTorseurCinDlg>(), 9, "Torseur(s) cinématique(s)"},
    {"Surfaces axoïdes", Plain<CAxoidesDlg>(), 9, "Surfaces axoïdes"},
    {"Equiprojectivité", Plain<CEquiprojectiviteDlg>(), 9, "Equiprojectivité"},
    {"Courbes Inter Etudes", [](HelpWindows& t) { return t.InterStudyCurves(); }, 9, "Courbes Inter Etudes"},
    {"Réduction de l'hyperstaticité", Plain<CHyperstaticite>(), CHyperstaticite::kHelp, "Réduction de l'hyperstaticité"},
    {"Options de Torvik, Liaisons", [](HelpWindows& t) { return t.OptionsTab(0); }, 9, "Options de Torvik - Liaisons"},
    {"Options de Torvik, Symboles", [](HelpWindows& t) { return t.OptionsTab(1); }, 9, "Options de Torvik - Symboles"},
    {"Options de Torvik, Divers", [](HelpWindows& t) { return t.OptionsTab(2); }, 9, "Options de Torvik - Divers"},
    // F1 in the options sheet: the active page's topic, as "Aide".
    {"Options de Torvik, Liaisons, F1", [](HelpWindows& t) { return t.OptionsTab(0); }, 0, "Options de Torvik - Liaisons"},
    {"Options de Torvik, Symboles, F1", [](HelpWindows& t) { return t.OptionsTab(1); }, 0, "Options de Torvik - Symboles"},
    {"Options de Torvik, Divers, F1", [](HelpWindows& t) { return t.OptionsTab(2); }, 0, "Options de Torvik - Divers"},
    // The part sheet: "Aide" of the sheet (32862).
    {"Ajout de la pièce", [](HelpWindows&) -> QWidget* { return CPartDefineSheet::ShowModeless(nullptr); },
     CModelessSheet::kIdHelpButton, "Ajout de la pièce"},
    // The link sheet's pages: F1.
    {"Liaison, type", [](HelpWindows& t) { return t.LinkPage(0); }, 0, "type de liaison"},
    {"Liaison, pièces", [](HelpWindows& t) { return t.LinkPage(-17712); }, 0, "Ajout de la liaison - pièces"},
    {"Liaison Pivot", [](HelpWindows& t) { return t.LinkPage(17712); }, 0, "Définition de données géométriques"},
    {"Liaison Ponctuelle", [](HelpWindows& t) { return t.LinkPage(17705); }, 0, "Ponctuelle"},
    {"Liaison Hélicoïdale", [](HelpWindows& t) { return t.LinkPage(17713); }, 0, "Hélicoïdale"},
    {"Liaison Engrenage cylindrique", [](HelpWindows& t) { return t.LinkPage(17714); }, 0, "Engrenage cylindrique"},
    {"Liaison Engrenage conique", [](HelpWindows& t) { return t.LinkPage(17728); }, 0, "Engrenage conique"},
    {"Liaison Roue / Vis", [](HelpWindows& t) { return t.LinkPage(17729); }, 0, "Roue / Vis"},
    {"Liaison Pignon / Crémaillère", [](HelpWindows& t) { return t.LinkPage(17715); }, 0, "Pignon / Crémaillère"},
    {"Liaison Friction cylindrique", [](HelpWindows& t) { return t.LinkPage(17730); }, 0, "Friction cylindrique"},
    {"Liaison Friction conique", [](HelpWindows& t) { return t.LinkPage(17731); }, 0, "Friction conique"},
    {"Liaison Friction cylindre / plan", [](HelpWindows& t) { return t.LinkPage(17732); }, 0, "Friction cylindre / plan"},
    {"Liaison Came", [](HelpWindows& t) { return t.LinkPage(17736); }, 0, "Came"},
    {"Liaison Généralisée", [](HelpWindows& t) { return t.LinkPage(17737); }, 0, "Généralisée"},
    {"Liaison Lien souple", [](HelpWindows& t) { return t.LinkPage(17739); }, 0, "Lien souple"},
    {"Liaison Glissière Anti Retour", [](HelpWindows& t) { return t.LinkPage(17745); }, 0, "Glissière Anti Retour"},
    {"Liaison Pivot Anti Retour", [](HelpWindows& t) { return t.LinkPage(17746); }, 0, "Pivot Anti Retour"},
    // The load sheet's pages: F1.
    {"Effort, type", [](HelpWindows& t) { return t.LoadPage(0); }, 0, "type d'effort"},
    {"Effort, application", [](HelpWindows& t) { return t.LoadPage(-17716); }, 0, "Ajout d'effort - application"},
    {"Effort Constant fixe", [](HelpWindows& t) { return t.LoadPage(17716); }, 0, "Effort constant"},
    {"Effort Variable fixe", [](HelpWindows& t) { return t.LoadPage(17718); }, 0, "Effort variable"},
    {"Effort Inconnu fixe", [](HelpWindows& t) { return t.LoadPage(17724); }, 0, "Effort inconnu"},
    {"Effort Verin", [](HelpWindows& t) { return t.LoadPage(17722); }, 0, "Vérin"},
    {"Effort Verin variable", [](HelpWindows& t) { return t.LoadPage(17733); }, 0, "Vérin variable"},
    {"Effort Verin inconnu", [](HelpWindows& t) { return t.LoadPage(17726); }, 0, "Vérin inconnu"},
    {"Effort Moteur", [](HelpWindows& t) { return t.LoadPage(17723); }, 0, "Moteur"},
    {"Effort Moteur variable", [](HelpWindows& t) { return t.LoadPage(17734); }, 0, "Moteur variable"},
    {"Effort Ressort", [](HelpWindows& t) { return t.LoadPage(17741); }, 0, "Ressort"},
    {"Effort Ressort variable", [](HelpWindows& t) { return t.LoadPage(17741, true); }, 0, "Ressort variable"},
    {"Effort Amortisseur", [](HelpWindows& t) { return t.LoadPage(17743); }, 0, "Amortisseur"},
    {"Effort Amortisseur variable", [](HelpWindows& t) { return t.LoadPage(17743, true); }, 0, "Amortisseur variable"},
    {"Effort Barre de torsion", [](HelpWindows& t) { return t.LoadPage(17744); }, 0, "Barre de torsion"},
    // Kinomat.
    {"Choix des paramètres de calcul", [](HelpWindows& t) { return t.CalculationWindow(); }, CCalculCfgPage::IDC_HELP,
     "Choix des paramètres de calcul"},
    {"Propriétés Curseur", Plain<CScrollBarPropertyDlg>(), CScrollBarPropertyDlg::IDC_HELP, "Propriétés Curseur"},
    {"Suggestions du calcul", Plain<CGridMessageBox>(), CGridMessageBox::IDC_HELP, "Suggestions du calcul"},
    // Curvano.
    {"Curvano", [](HelpWindows& t) { return t.CurveWindow(); }, 1042, "Curvano"},
    {"Options de Curvano", [](HelpWindows& t) { return t.Keep(new CConfigSheet(QStringLiteral("Options de Curvano"))); },
     9, "Options de Curvano"},
};

// Opens the row's window and asks it for its help as the row says (F1, or its help button
// clicked); the window and the help window shown.
void ShowHelp(HelpWindows& test, const Row& row, QWidget*& window, tvk::help::HelpWindow*& help)
{
  // The results come back through references because the ASSERT macros need a function that
  // returns void. The caller has to look at HasFatalFailure before it uses them.
  window = row.open(test);
  ASSERT_NE(window, nullptr) << row.window;
  if (row.button == 0) {
    window->setFocus();
    // The key is sent to the returned widget itself. If a page does not handle it, Qt passes it on
    // to the parents, so the sheet around the page may answer.
    QTest::keyClick(window, Qt::Key_F1);
  } else {
    // The search goes down through all levels, so the button may sit on a page inside the window.
    auto* button = Control<QPushButton>(*window, row.button);
    ASSERT_NE(button, nullptr) << row.button;
    button->click();
  }
  // The fixture of the test before closed its help window, so one found here comes from this
  // request.
  help = tvk::help::OpenHelpWindow();
  ASSERT_NE(help, nullptr) << "no help window";
}

TEST_P(HelpWindows, AideOrFOneOpensTheWindowsPage)
{
  const Row& row = GetParam();
  QWidget* window = nullptr;
  tvk::help::HelpWindow* help = nullptr;
  ShowHelp(*this, row, window, help);
  // A failed ASSERT leaves ShowHelp but not this test, and help may still be null.
  if (HasFatalFailure()) return;
  EXPECT_TRUE(help->isVisible());
  // An unknown topic opens a visible window as well, on the contents page, so being visible is not
  // enough.
  EXPECT_NE(help->Page().filename(), tvk::help::kHelpContentsPage) << help->Page();
  EXPECT_TRUE(help->PageTitle().contains(QString::fromUtf8(row.title))) << help->PageTitle().toStdString();
  EXPECT_TRUE(help->windowTitle().contains(QString::fromUtf8(row.title))) << help->windowTitle().toStdString();
}

// A name as a page or a window writes it, to compare: without markup or entities, "&", a
// closing ":" or "...", blanks folded, lower case.
QString Comparable(QString text)
{
  // Tags go before the entities are turned back, or "&lt;b&gt;" would become a tag and be lost.
  // For example "<b>&amp;Aide :</b>" becomes "&amp;Aide :", then "&Aide :", then "Aide :", and in
  // the end "aide".
  text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  // Removing "&" last also drops the mark of a keyboard shortcut in a button's text.
  text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).remove('&');
  // Done before the loop, so that a blank at the end does not hide a closing ":". The loop trims
  // after each character it cuts, which takes "Options ..." down to "Options".
  text = text.simplified();
  while (text.endsWith(':') || text.endsWith('.') || text.endsWith(QChar(0x2026))) text = text.chopped(1).trimmed();
  return text.toLower();
}

// The buttons a help page names: each name in bold in its "Boutons" list, "Pause, Stop"
// naming two; "A / B" names the two texts one button shows in turn (or two buttons of which
// the window may show one), any of which is enough.
std::vector<QStringList> NamedButtons(const QString& page)
{
  // One entry for each button, holding the texts it may have: "Pause, Stop" gives two entries of
  // one text, "A / B" gives one entry of two.
  std::vector<QStringList> names;
  const int start = page.indexOf(QStringLiteral("<h2>Boutons</h2>"));
  // A page without this heading names no buttons, and the caller's loop has nothing to compare.
  if (start < 0) return names;
  // The list ends at the first closing tag after the heading, so it must not contain another list.
  // Without a closing tag the rest of the page is read.
  const int end = page.indexOf(QStringLiteral("</ul>"), start);
  // The short match ends at the first closing tag, which keeps two items on one line apart. Bold
  // text further on in an item is not taken for a name.
  const QRegularExpression bold(QStringLiteral("<li><b>(.*?)</b>"));
  for (auto it = bold.globalMatch(page.mid(start, end < 0 ? -1 : end - start)); it.hasNext();) {
    for (const QString& name : it.next().captured(1).split(QStringLiteral(", ")))
      names.push_back(name.split(QStringLiteral(" / ")));
  }
  return names;
}

// Every text a window shows a user, its hidden pages included: titles, labels, buttons,
// tooltips, group titles, tabs, list choices and column headers.
std::vector<QString> WindowTexts(QWidget& window)
{
  // The window's own title is added here because findChildren returns the descendants without the
  // window itself.
  std::vector<QString> texts{Comparable(window.windowTitle())};
  auto add = [&texts](const QString& text) {
    // Split before Comparable, which would fold the line breaks into blanks and join the lines
    // into one text.
    for (const QString& line : text.split('\n')) texts.push_back(Comparable(line));
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    // Tooltips and accessible names count as well, for buttons that show an icon and no text.
    add(w->toolTip());
    add(w->accessibleName());
    if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title());
    if (auto* bar = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < bar->count(); ++i) add(bar->tabText(i));
    }
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < box->count(); ++i) add(box->itemText(i));
    }
    // A view may have no model yet; it then has no headers to read.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view != nullptr && view->model() != nullptr) {
      for (int c = 0; c < view->model()->columnCount(); ++c) add(view->model()->headerData(c, Qt::Horizontal).toString());
      // At most 64 row headers are read, to bound the work on a long table.
      for (int r = 0; r < std::min(view->model()->rowCount(), 64); ++r)
        add(view->model()->headerData(r, Qt::Vertical).toString());
    }
  }
  return texts;
}

// Each button the window's help page names is one the window shows, by its own text.
TEST_P(HelpWindows, ThePageNamesTheButtonsOfItsWindow)
{
  const Row& row = GetParam();
  QWidget* window = nullptr;
  tvk::help::HelpWindow* help = nullptr;
  ShowHelp(*this, row, window, help);
  if (HasFatalFailure()) return;
  // The file is read again from disk because NamedButtons looks for the HTML tags themselves.
  QFile file(QString::fromStdString(help->Page().string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << help->Page();
  const QString page = QString::fromUtf8(file.readAll());
  // The row's widget may be just a page of a sheet. window() gives the top-level window, so the
  // buttons of the sheet around the page are found too.
  const std::vector<QString> texts = WindowTexts(*window->window());
  for (const QStringList& alternatives : NamedButtons(page)) {
    const bool shown = std::any_of(alternatives.begin(), alternatives.end(), [&texts](const QString& name) {
      const QString wanted = Comparable(name);
      // The window's text may be longer than the name on the page, but not the reverse: a button
      // "Suivant >" satisfies the name "Suivant".
      return std::any_of(texts.begin(), texts.end(), [&wanted](const QString& text) { return text.contains(wanted); });
    });
    EXPECT_TRUE(shown) << help->Page().filename() << " names the button \"" << alternatives.join(" / ").toStdString()
                       << "\", which " << row.window << " does not show";
  }
}

// The calculation window's page names the study kinds as its box shows them, each of them.
using CalculationHelp = HelpWindows;
// The other name for the fixture gives this test a suite of its own, since it runs once and takes
// no row.
TEST_F(CalculationHelp, ThePageNamesTheStudyKindsOfTheBox)
{
  QWidget* window = CalculationWindow();
  ASSERT_NE(window, nullptr);
  auto* kinds = Control<QComboBox>(*window, CCalculCfgPage::IDC_KIND);
  ASSERT_NE(kinds, nullptr);
  QFile file(QString::fromStdString((tvk::help::InstalledHelpFolder() / "hlp_calcul_cfg.html").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString page = QString::fromUtf8(file.readAll());
  // The row has three cells: the label, a second one that may hold any plain text, and the names,
  // which are captured.
  const QRegularExpression kindRow(QStringLiteral("<tr><td>Type d'étude</td><td>[^<]*</td><td>([^<]*)</td></tr>"));
  // Without a match the captured text is empty, which the next line reports.
  const QString named = kindRow.match(page).captured(1);
  ASSERT_FALSE(named.isEmpty()) << "no row \"Type d'étude\" in the page";
  QStringList shown;
  for (int i = 0; i < kinds->count(); ++i) shown << kinds->itemText(i);
  // The names must come in the order of the box, with commas and a final "ou": for A, B and C, "A,
  // B ou C". This form needs at least two kinds.
  EXPECT_EQ(named, shown.mid(0, shown.size() - 1).join(", ") + " ou " + shown.back());
}

// Test names may hold only letters, digits and underscores, so the position is used in place of
// the window's name: the first row is Row0.
INSTANTIATE_TEST_SUITE_P(Windows, HelpWindows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return "Row" + std::to_string(info.index); });

TEST(HelpWindow, AnUnknownTopicShowsTheContentsPageAndItsLinksFollowInside)
{
  // There is no fixture here to close a help window that an earlier test left open.
  delete tvk::help::OpenHelpWindow();
  // Asking for an unknown topic still counts as a success, since the contents page is shown.
  ASSERT_TRUE(CUtility::OnHelp(L"hlp_dlg_sans_page"));
  tvk::help::HelpWindow* help = tvk::help::OpenHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Page().filename(), tvk::help::kHelpContentsPage);
  EXPECT_TRUE(help->PageTitle().contains(QStringLiteral("Sommaire")));
  // The contents page's title names the help itself: the window does not say it twice.
  EXPECT_EQ(help->windowTitle(), QString::fromUtf8("Aide de Torvik - Sommaire"));
  // A link of the contents opens its page in the same window; "Sommaire" comes back.
  emit help->Browser()->anchorClicked(
      QUrl::fromLocalFile(QString::fromStdString((help->Page().parent_path() / "hlp_dlg_ressort.html").string())));
  // The signal emitted above stands for a click on the link, and the page must have changed by the
  // time emit returns.
  EXPECT_EQ(help->Page().filename(), "hlp_dlg_ressort.html");
  for (auto* button : help->findChildren<QPushButton*>())
    if (button->text() == QString::fromUtf8("Sommaire")) button->click();
  EXPECT_EQ(help->Page().filename(), tvk::help::kHelpContentsPage);
  // "Rubriques d'aide": the help file without a topic, the contents too.
  ASSERT_TRUE(CUtility::OnHelp(L""));
  // The same pointer as before: the open window is used again, not joined by a second one.
  EXPECT_EQ(tvk::help::OpenHelpWindow(), help);
  EXPECT_EQ(help->Page().filename(), tvk::help::kHelpContentsPage);
  delete help;
}

TEST(HelpWindow, AHelpFileOfAnotherFolderWithoutPagesStillShowsTheInstalledOnes)
{
  delete tvk::help::OpenHelpWindow();
  // Asks the service directly, because this request has to name its own help file and folder.
  ASSERT_TRUE(tvk::help::CurrentHelpService()->Show({"/nowhere/Curvano.hlp", L"hlp_curvano", std::nullopt}));
  tvk::help::HelpWindow* help = tvk::help::OpenHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Page().filename(), "hlp_curvano.html");
  delete help;
}

// The error list: a double click on a message with a help context opens the errors' page.
TEST(HelpWindow, AMessageOfTheErrorListOpensTheErrorsPage)
{
  delete tvk::help::OpenHelpWindow();
  // 701 is the number that the pages' test maps to the page of calculation errors for
  // XR_Errors.chm.
  std::vector<CErrorItem*> items{new CErrorItem(L"Choix des mouvements pilotes incorrect.", 1, 701)};
  CDlgGlobalErrors dialog;
  // The dialog is handed the address of the list, so the list is declared first and outlives it.
  dialog.SetError(&items);
  // Needed before help is asked for, as a number is looked up together with its help file.
  dialog.SetHelpFile(L"/opt/torvik/XR_Errors.chm");
  dialog.show();
  // Called directly in place of the double click; rows count from 0.
  dialog.OpenHelpOfRow(0);
  tvk::help::HelpWindow* help = tvk::help::OpenHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->PageTitle().contains(QString::fromUtf8("Messages d'erreur du calcul")));
  delete help;
}

// Rerero's window: F1 (its "Aide" shows the about box).
TEST(HelpWindow, FOneInTheStructureGraphOpensItsPage)
{
  UseFreshConfigHome();
  delete tvk::help::OpenHelpWindow();
  void* handle = CreateRereroPropFrame(nullptr, L"", L"Torvik", [](int, std::intptr_t) {});
  ASSERT_NE(handle, nullptr);
  // The frame comes back as an untyped handle, so this cast must name the class that the function
  // really creates.
  auto* sheet = static_cast<rerero::CModelessGrafPropSheet*>(handle);
  sheet->show();
  sheet->activateWindow();
  // The window system may activate the window later, so the test waits for it before it sends the
  // key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  // Sent to the view inside the page, not to the sheet, so F1 has to work from there.
  QTest::keyClick(sheet->Page()->View(), Qt::Key_F1);
  tvk::help::HelpWindow* help = tvk::help::OpenHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->PageTitle().contains(QString::fromUtf8("Rerero de structure")));
  delete help;
  // The frame is given back through the counterpart of the function that made it, not with delete.
  DestroyRereroPropFrame(handle);
}

}  // namespace
