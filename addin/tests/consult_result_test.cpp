// The consultation dialog offscreen on the four-bar's kinematic study run by the solver: the
// rocker's rate and acceleration handed to Curvano, the pages refused by the study kind, the
// nothing-ticked message.
#include "addin/results/curvano_bridge.h"
#include "addin/services/open_dialog.h"
#include "addin/bridge/vorta.h"
#include "addin/host/fmview.h"
#include "addin/model/part.h"
#include "addin/ui/consult_result.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/mixed_result.h"
#include "addin/ui/multi_result.h"
#include "addin/results/curve_items.h"
#include "addin/model/result_file.h"
#include "addin/results/result_node.h"
#include "curves/curvanodlg.h"
#include "curves/datafile.h"
#include "curves/seams.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"
#include "four_bar_kinematic_fixture.h"
#include "dialog_controls.h"
#include "shared/pictures/pictures.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <cmath>
#include <functional>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

using tvk_dialog_test::Control;

// While a test runs, the bridge sends its curves to a recorder instead of opening windows, and the
// sink that was there before comes back at the end. A test computes the study with
// RunKinematicStudy, builds a CConsultResult, works its controls by numeric identifier as a user
// would, then reads the outcome from the recorder, from a bound curve or from the message list.
// The study has to be run first where stored values are compared, because the dialog only consults
// results and does not compute them.
class ConsultDialogTest : public FourBarKinematicTest {
 protected:
  // SetWindows hands back the sink it replaces. The constructor body runs after the member
  // initialisers, so the nullptr default of previous does not overwrite that value.
  ConsultDialogTest() { previous = CCurvano::SetWindows(&curvano); }
  // The body runs before curvano is destroyed, so the bridge is not left pointing at a dead
  // recorder. It also puts things right after a test that has itself called SetWindows(nullptr).
  ~ConsultDialogTest() override { CCurvano::SetWindows(previous); }
  /// The kinematic study computed, its results taken as the calculation's end takes them.
  void RunKinematicStudy()
  {
    // The qualified name is needed: unqualified, the call would find this same method and recurse
    // without end.
    FourBarKinematicTest::RunKinematicStudy();
    // With this flag FALSE, ShowResults returns no dialog, as the test of the link's command
    // checks.
    mechanism->SetResultsValid(TRUE);
    // Kind 1 is the kinematic study. The dialog decides from it which pages and quantities it
    // offers.
    mechanism->SetResultStudyKind(1);
  }
  RecordingCurvano curvano;
  ICurvanoWindows* previous = nullptr;
};

TEST_F(ConsultDialogTest, TheRockersRotationRateAndAccelerationReachCurvanoOverTheDialog)
{
  RunKinematicStudy();
  CConsultResult dialog;
  // Constructing the dialog is enough to raise the flag; it is not shown here.
  EXPECT_TRUE(context.dialogOpen);
  dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
  EXPECT_EQ(dialog.GetPage(), 0);
  // Each pass ends with a click on 1071 and so adds one record: shown[0] holds quantity 1078, the
  // rate, and shown[1] holds 1079, the acceleration.
  for (int quantity : {1078, 1079}) {
    SCOPED_TRACE(quantity);
    Control<QRadioButton>(dialog, quantity)->click();
    Control<QRadioButton>(dialog, 1528)->click();  // "Rotation"
    // With 1526 alone left ticked, a row has two columns: the time, then one component.
    for (int id : {1524, 1525, 1527}) Control<QCheckBox>(dialog, id)->setChecked(false);
    Control<QCheckBox>(dialog, 1526)->setChecked(true);
    Control<QPushButton>(dialog, 1071)->click();
  }
  // Fatal, because the loop below indexes shown[0] and shown[1].
  ASSERT_EQ(curvano.shown.size(), 2u);
  // The expected values are read straight from the stored records, so the dialog's path is checked
  // against a second, independent reading.
  CTvkResult store(mechanism.get());
  ASSERT_TRUE(store.Open(CTvkResult::kReading));
  std::vector<std::vector<res_piece_struct>> parts;
  ASSERT_TRUE(store.SeekRecord(0));
  for (int k = 0; k < store.GetRecordCount(); ++k) {
    // ReadRecord writes into the buffer it is given, so the four pieces must exist before the
    // call. The one at index 3 is compared with the rocker below.
    parts.emplace_back(4);
    double parameter = 0;
    ASSERT_TRUE(store.ReadRecord(&parameter, parts.back().data(), nullptr, nullptr));
  }
  store.Close();
  for (int n = 0; n < 2; ++n) {
    const RecordingCurvano::Shown& shown = curvano.shown[static_cast<std::size_t>(n)];
    EXPECT_EQ(shown.parent, reinterpret_cast<QWidget*>(&dialog));
    EXPECT_EQ(shown.mode, 0);
    ASSERT_NE(shown.data, nullptr);
    ASSERT_EQ(shown.data->m_rows.size(), 37u);
    ASSERT_GE(shown.data->m_columnHeads.size(), 2u);
    // Only the nine characters of Temps(#x) are compared, so whatever follows them in the head
    // does not matter. The unit is still the mark #x here, while Curvano's own window shows
    // Temps(s) in a later test.
    EXPECT_EQ(shown.data->m_columnHeads[0].substr(0, 9), L"Temps(#x)");
    for (std::size_t k = 0; k < 37; ++k) {
      const auto& row = shown.data->m_rows[k];
      ASSERT_EQ(row.size(), 2u);
      // Check box 1526 corresponds to index 2 of the angular vectors: the rate for the first
      // record, the acceleration for the second.
      const double stored = n == 0 ? parts[k][3].vitesse_angulaire[2] : parts[k][3].acceleration_angulaire[2];
      EXPECT_NEAR(row[1], stored, 1e-12);
    }
  }
  // Fixed numbers catch what the comparison with the file cannot, namely a wrong value both stored
  // and shown. 37 times make 36 intervals, so row 9 lies a quarter of the way through the study (9
  // / 36).
  EXPECT_NEAR(curvano.shown[0].data->m_rows[0][1], -M_PI, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[0][1], 30.219368432, 1e-9);
  EXPECT_NEAR(curvano.shown[0].data->m_rows[9][1], 2.599892961, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[9][1], 3.987674497, 1e-9);
}

TEST_F(ConsultDialogTest, TheLoadsPageIsRefusedInAKinematicStudyAndNothingTickedShowsNothing)
{
  RunKinematicStudy();
  CConsultResult dialog;
  auto* tab = Control<QTabBar>(dialog, 1085);
  tab->setCurrentIndex(1);
  EXPECT_EQ(dialog.GetPage(), 1);
  // A quantity is chosen before the forbidden page is tried, so that the refusal can be seen to
  // keep it.
  Control<QRadioButton>(dialog, 1078)->click();
  // The refusal puts the tab bar back: index 2 is asked for, yet the bar, the page and the
  // quantity all stay as they were on page 1.
  tab->setCurrentIndex(2);
  EXPECT_EQ(tab->currentIndex(), 1);
  EXPECT_EQ(dialog.GetPage(), 1);
  EXPECT_EQ(dialog.GetQuantity(), 1078);
  // Power and forces are not computed in a kinematic study.
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1081)->isEnabled());

  // Giving the dialog a part brings it back from page 1 to page 0 without a click on the tab bar.
  dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
  EXPECT_EQ(tab->currentIndex(), 0);
  // The potential energy needs gravity; the kinetic energy is there in a kinematic study.
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1082)->isEnabled());
  // The radio buttons are shared by the pages, so one identifier can mean different quantities:
  // 1081 is greyed on page 1 and enabled on page 0 in the same study.
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1081)->isEnabled());
  // With no component ticked, the click must end in a message and leave the recorder empty.
  for (int id : {1524, 1525, 1526, 1527}) Control<QCheckBox>(dialog, id)->setChecked(false);
  Control<QPushButton>(dialog, 1071)->click();
  EXPECT_TRUE(curvano.shown.empty());
  // Fatal, because back() on an empty list is undefined.
  ASSERT_FALSE(messages->Messages().empty());
  EXPECT_EQ(messages->Messages().back().text, L"Rien à afficher !!");
}

// Curvano's own window, offscreen, with the shipped unit file (SI display units): each
// The components' box follows the rotation buttons: a part's position (no rotation) greys
// its title, its check boxes still usable; a part's velocity gives it back.
TEST_F(ConsultDialogTest, TheComponentsBoxFollowsTheRotationButtons)
{
  RunKinematicStudy();
  CConsultResult dialog;
  dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
  QWidget* box = Control<QWidget>(dialog, CConsultResult::kComponentsBox);
  Control<QRadioButton>(dialog, 1077)->click();  // the position
  EXPECT_FALSE(Control<QRadioButton>(dialog, CConsultResult::kRotation)->isEnabled());
  // The greyed title is carried by a property and not by disabling the box: Qt disables the
  // children of a disabled widget, and the check boxes inside have to stay usable.
  EXPECT_TRUE(box->property(CConsultResult::kTitleGreyedProperty).toBool());
  EXPECT_TRUE(Control<QCheckBox>(dialog, CConsultResult::kX)->isEnabled());
  // Going back to a quantity that has a rotation must undo both effects, the disabled button and
  // the greyed title.
  Control<QRadioButton>(dialog, 1078)->click();  // the velocity
  EXPECT_TRUE(Control<QRadioButton>(dialog, CConsultResult::kRotation)->isEnabled());
  EXPECT_FALSE(box->property(CConsultResult::kTitleGreyedProperty).toBool());
}

// "Consulter..." opens it over the dialog on one page of the 37 stored times.
TEST_F(ConsultDialogTest, EachConsultationOpensCurvanosWindowOnOnePageOfThirtySevenTimes)
{
  const fs::path home = UseFreshConfigHome();
  const fs::path support = home / "support";
  fs::create_directories(support);
  fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "curves" / "support" / "Units.ini", support / "Units.ini");
  // The Support setting points at the directory just filled, which is where the copied Units.ini
  // lies.
  tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                           L"Support", support.wstring());
  RunKinematicStudy();
  // Without the recorder a consultation goes on to Curvano's real window. The fixture's destructor
  // still restores the sink that was there before the test.
  CCurvano::SetWindows(nullptr);
  // Plain values are copied out of each window while it is at hand, so the checks below do not
  // touch a window that may be gone.
  struct Seen {
    QWidget* parent;
    int pages;
    std::int64_t points;
    std::wstring xHeading;
    double first;
    double quarter;
  };
  std::vector<Seen> seen;
  // The hook receives the window in place of a modal loop and returns at once, so the click that
  // opened it returns too and the test does not block.
  const curvano::Seams previousSeams = curvano::SetSeams({.runDialog = [&](QDialog& window) {
    auto* curves = dynamic_cast<CCurvanoDlg*>(&window);
    // A window of another type, or one without a first curve, is recorded with -1 pages and -1
    // points. The checks below then fail cleanly instead of following a null pointer.
    if (curves == nullptr || curves->GetDataFile() == nullptr || curves->GetDataFile()->GetCurve(0) == nullptr) {
      seen.push_back({window.parentWidget(), -1, -1, {}, 0, 0});
      return 0;
    }
    const CDataBlock* curve = curves->GetDataFile()->GetCurve(0);
    Seen entry{window.parentWidget(), curves->GetPageCount(), curve->GetPointCount(), curve->GetXHeading(), 0, 0};
    double x = 0;
    curve->GetPoint(0, x, entry.first);
    // Point 9 of 37 is the same quarter of the study as row 9 in the recorder test.
    curve->GetPoint(9, x, entry.quarter);
    seen.push_back(entry);
    return 0;
  }});
  {
    CConsultResult dialog;
    dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
    for (int quantity : {1078, 1079}) {
      Control<QRadioButton>(dialog, quantity)->click();
      Control<QRadioButton>(dialog, 1528)->click();  // "Rotation"
      for (int id : {1524, 1525, 1527}) Control<QCheckBox>(dialog, id)->setChecked(false);
      Control<QCheckBox>(dialog, 1526)->setChecked(true);
      Control<QPushButton>(dialog, 1071)->click();
    }
    // Both the loop and the checks at the end rely on exactly two windows, one for each quantity.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& window : seen) {
      EXPECT_EQ(window.parent, reinterpret_cast<QWidget*>(&dialog));
      EXPECT_EQ(window.pages, 1);
      EXPECT_EQ(window.points, 37);
      // The heads are written in fixed-width columns: the window keeps their trailing blanks.
      EXPECT_EQ(window.xHeading.substr(0, window.xHeading.find_last_not_of(L' ') + 1), L"Temps(s)");
    }
  }
  // The hook captures seen by reference, so it has to leave the seams before the test's locals go.
  curvano::SetSeams(previousSeams);
  // The same four numbers as in the recorder test, this time read from the data file behind the
  // real window.
  EXPECT_NEAR(seen[0].first, -M_PI, 1e-9);
  EXPECT_NEAR(seen[0].quarter, 2.599892961, 1e-9);
  EXPECT_NEAR(seen[1].first, 30.219368432, 1e-9);
  EXPECT_NEAR(seen[1].quarter, 3.987674497, 1e-9);
}

/// A simple curve that records what the dialog stores in it.
struct Curve : ISimpleCurveDefinition {
  void SetDefinition(CMechanism*, const std::wstring& o, const std::wstring& r, int rot, int m, int q, int p) override
  {
    object = o;
    reference = r;
    rotation = rot;
    mask = m;
    quantity = q;
    page = p;
    // Counting the calls lets a test tell that nothing was stored from the same values having been
    // stored again.
    ++defined;
  }
  std::wstring GetObjectName() const override { return object; }
  std::wstring GetReferenceName() const override { return reference; }
  int GetRotation() const override { return rotation; }
  int GetComponentMask() const override { return mask; }
  int GetQuantity() const override { return quantity; }
  int GetPage() const override { return page; }
  void OnModified() override { ++modified; }
  void Refresh() override { ++refreshed; }
  std::wstring object, reference;
  int rotation = 0, mask = 0, quantity = 0, page = 0;
  int defined = 0, modified = 0, refreshed = 0;
};

// The event is delivered at once and needs neither a visible widget nor an active window, which
// suits an offscreen run. Only the widget's own handling of the event runs; Qt's focus widget does
// not change.
void Focus(QWidget* edit)
{
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(edit, &in);
}

TEST_F(ConsultDialogTest, HelpPicksAndTheActiveEdit)
{
  RunKinematicStudy();
  // The recording service is in place for the one click only, and the previous service is put back
  // before the checks.
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previousHelp = tvk::help::SetHelpService(help);
  CConsultResult dialog;
  Control<QPushButton>(dialog, 9)->click();
  tvk::help::SetHelpService(previousHelp);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].topic, L"hlp_dlg_resultat");
  // The base's item helpers, by identifier; an item the dialog lacks is left alone.
  dialog.EnableItem(1071, false);
  EXPECT_FALSE(Control<QPushButton>(dialog, 1071)->isEnabled());
  EXPECT_EQ(dialog.ShowItem(1, true), 0);  // "Ajout" was hidden
  // ShowItem returns the visibility before the call: 0 when the hidden button was shown just
  // above, 1 now that it is hidden again. The unknown identifier 4242 also gives 0.
  EXPECT_EQ(dialog.ShowItem(1, false), 1);
  EXPECT_EQ(dialog.SetItemReadOnly(1075, true), 1);
  EXPECT_TRUE(Control<CColorEdit>(dialog, 1075)->isReadOnly());
  // A push button has no read-only state, so the call answers 0 where the edit answered 1.
  EXPECT_EQ(dialog.SetItemReadOnly(1071, true), 0);
  EXPECT_EQ(dialog.ShowItem(4242, true), 0);
  dialog.EnableItem(4242, false);
  EXPECT_EQ(dialog.objectName(), QStringLiteral("17793"));

  CTvkObject* crank = mechanism->GetParts().FindByName(L"Manivelle", FALSE);
  CTvkObject* rod = mechanism->GetParts().FindByName(L"Bielle", FALSE);
  CTvkObject* pivot = mechanism->GetLinks().FindByName(L"Pivot D", FALSE);
  dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
  auto* object = Control<CColorEdit>(dialog, 1025);
  auto* reference = Control<CColorEdit>(dialog, 1075);
  // The object edit is the active one until another edit receives the focus, so picks go there
  // first.
  EXPECT_EQ(dialog.GetActiveEdit(), 1025);
  Focus(reference);
  EXPECT_EQ(dialog.GetActiveEdit(), 1075);
  EXPECT_TRUE(reference->IsActive());
  EXPECT_FALSE(object->IsActive());
  // The reference edit takes the last part picked.
  dialog.OnTreeCommand(32858, {rod, crank, pivot});
  // Of the three picks Pivot D is a link and is passed over, which leaves Manivelle as the last
  // part. The object edit is not active and keeps its text.
  EXPECT_EQ(reference->GetText(), L"Manivelle");
  EXPECT_EQ(object->GetText(), L"Balancier");
  Focus(object);
  EXPECT_TRUE(object->IsActive());
  EXPECT_FALSE(reference->IsActive());
  // A link picked while the part page is shown changes nothing.
  dialog.OnTreeCommand(32858, {pivot});
  EXPECT_EQ(object->GetText(), L"Balancier");
  dialog.OnTreeCommand(32858, {rod, pivot});
  EXPECT_EQ(object->GetText(), L"Bielle");
  Control<QTabBar>(dialog, 1085)->setCurrentIndex(1);
  // The same two picks as just before: page 0 took the part Bielle, page 1 takes the link Pivot D.
  dialog.OnTreeCommand(32858, {rod, pivot});
  EXPECT_EQ(object->GetText(), L"Pivot D");
}

TEST_F(ConsultDialogTest, ABoundCurveIsDefinedThenEditedInsteadOfShown)
{
  RunKinematicStudy();
  // Declared outside the blocks because each dialog is given its address and the checks read it
  // after the dialogs are gone.
  Curve curve;
  {
    CConsultResult dialog;
    // Binding a curve reveals button 1, which is hidden otherwise. The second argument selects the
    // mode: false labels it Ajout, true labels it Modifier.
    dialog.SetCurve(&curve, false);
    auto* ok = Control<QPushButton>(dialog, 1);
    EXPECT_FALSE(ok->isHidden());
    EXPECT_EQ(ok->text(), QString::fromUtf8("Ajout"));
    dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
    Control<QRadioButton>(dialog, 1078)->click();
    Control<QRadioButton>(dialog, 1528)->click();
    for (int id : {1524, 1525, 1526, 1527}) Control<QCheckBox>(dialog, id)->setChecked(false);
    ok->click();  // nothing ticked: nothing stored
    EXPECT_EQ(curve.defined, 0);
    Control<QCheckBox>(dialog, 1526)->setChecked(true);
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(curvano.shown.empty());
  ASSERT_EQ(curve.defined, 1);
  EXPECT_EQ(curve.refreshed, 1);
  EXPECT_EQ(curve.object, L"Balancier");
  // No reference was picked, so Bati is what the dialog stores by default.
  EXPECT_EQ(curve.reference, L"Bati");
  EXPECT_EQ(curve.rotation, 1);
  // Bit 8 comes from check box 1526. Bit 1 is set as well, although no other box is ticked.
  EXPECT_EQ(curve.mask, 1 | 8);
  EXPECT_EQ(curve.quantity, 1078);
  EXPECT_EQ(curve.page, 0);

  // Edited: the link's centre in X and Norme, read back into the controls.
  curve.object = L"Pivot D";
  curve.reference = L"Manivelle";
  // In this mask, 2 ticks 1524 and 16 ticks 1527, while 1525 stays clear, as the three checks on
  // the boxes show.
  curve.mask = 1 | 2 | 16;
  curve.quantity = 1080;
  curve.page = 1;
  {
    CConsultResult dialog;
    dialog.SetCurve(&curve, true);
    EXPECT_EQ(Control<QPushButton>(dialog, 1)->text(), QString::fromUtf8("Modifier"));
    EXPECT_EQ(dialog.GetPage(), 1);
    EXPECT_EQ(dialog.GetQuantity(), 1080);
    EXPECT_EQ(Control<CColorEdit>(dialog, 1025)->GetText(), L"Pivot D");
    EXPECT_EQ(Control<CColorEdit>(dialog, 1075)->GetText(), L"Manivelle");
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1524)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1525)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1527)->isChecked());
    Control<QPushButton>(dialog, 1)->click();
  }
  // The edit stores the definition a second time and then calls OnModified, not Refresh. So
  // defined goes from 1 to 2 and modified from 0 to 1, while refreshed stays at the 1 left by the
  // first definition.
  EXPECT_EQ(curve.defined, 2);
  EXPECT_EQ(curve.modified, 1);
  EXPECT_EQ(curve.refreshed, 1);
  // Saving without touching a control must give back the mask that was read, with bit 1 included.
  EXPECT_EQ(curve.mask, 1 | 2 | 16);
  EXPECT_EQ(curve.quantity, 1080);
}

TEST_F(ConsultDialogTest, TheResultCommandOfALinkOpensTheDialogOnItsPage)
{
  RunKinematicStudy();
  CTvkObject* pivot = mechanism->GetLinks().FindByName(L"Pivot D", FALSE);
  mechanism->SetResultsValid(FALSE);
  EXPECT_EQ(CConsultResult::ShowResults(pivot, nullptr), nullptr);
  mechanism->SetResultsValid(TRUE);
  // Valid results are not enough: the mechanism itself is neither a part nor a link, and no dialog
  // opens for it.
  EXPECT_EQ(CConsultResult::ShowResults(mechanism.get(), nullptr), nullptr);
  // A QPointer becomes null when its object is deleted, which is how the test sees that a closed
  // dialog has really gone.
  QPointer<CConsultResult> dialog;
  // Opened by a command of a tab, inside its context; closed later, outside it.
  ModelContext tabContext = context;
  {
    // The scope makes the copy current while the dialog opens, so the flag is raised in tabContext
    // and must later be cleared there, though the scope has ended by then.
    ModelContextScope inTab(tabContext);
    dialog = CConsultResult::ShowResults(pivot, nullptr);
  }
  EXPECT_TRUE(tabContext.dialogOpen);
  ASSERT_FALSE(dialog.isNull());
  dialog->close();
  // close() only posts the deletion. No event loop runs here, so the posted deletions have to be
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The menus of that tab come back.
  EXPECT_FALSE(tabContext.dialogOpen);
  EXPECT_FALSE(context.dialogOpen);
  dialog = CConsultResult::ShowResults(pivot, nullptr);
  ASSERT_FALSE(dialog.isNull());
  EXPECT_EQ(dialog->GetPage(), 1);
  EXPECT_EQ(Control<CColorEdit>(*dialog, 1025)->GetText(), L"Pivot D");
  EXPECT_EQ(COpenDialog::Get(), dialog.data());
  // One dialog at a time.
  EXPECT_EQ(CConsultResult::ShowResults(pivot, nullptr), nullptr);
  // Button 2 cancels. Like close(), it must delete the dialog and free the single place for an
  // open one.
  Control<QPushButton>(*dialog, 2)->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(COpenDialog::Get(), nullptr);
  EXPECT_FALSE(context.dialogOpen);

  // "Simples..." of the results node, with no dialog service: the dialog on the part page,
  // over the add-in's tab.
  QWidget tab;
  QWidget* previousTab = COpenDialog::SetTabWindow(&tab);
  context.dialogs = nullptr;
  EXPECT_TRUE(CResult::GetTreeNode()->OnCommand(32781, CResult::GetTreeNode()));
  dialog = dynamic_cast<CConsultResult*>(COpenDialog::Get());
  ASSERT_FALSE(dialog.isNull());
  EXPECT_EQ(dialog->parentWidget(), &tab);
  EXPECT_EQ(dialog->GetPage(), 0);
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  // Put back before the local tab is destroyed, so that no later dialog takes a dead widget as its
  // parent.
  COpenDialog::SetTabWindow(previousTab);
  // Each call hands out the same node object.
  EXPECT_EQ(CResult::GetTreeNode(), CResult::GetTreeNode());
  EXPECT_EQ(CResult::GetTreeNode()->GetName(), L"Résultats");
}

TEST_F(ConsultDialogTest, TheTabOpensTheDialogOnTheSelectedPartAndHandsItThePicks)
{
  auto app = tvk::cad::CreateApplication();
  CFMView view(NewExampleDocument(app), nullptr);
  CMechanism* own = view.GetCurrentMechanism();
  ASSERT_NE(own, nullptr);
  std::vector<CTvkObject*> parts;
  for (const wchar_t* name : {L"Socle", L"Bras", L"Doigt"}) {
    // The list gets shared ownership of the part, and the test keeps only the plain pointer it
    // needs for the selections.
    auto* part = static_cast<CPart*>(own->GetParts().Add(std::make_shared<CPart>()));
    part->SetName(name);
    parts.push_back(part);
  }
  // The flag alone lets the dialog open. No study is run, because this test reads object names and
  // no values.
  own->SetResultsValid(TRUE);
  view.SelectObjects({parts[1]});
  view.OnCommand(32787);
  QPointer<CConsultResult> dialog = dynamic_cast<CConsultResult*>(COpenDialog::Get());
  ASSERT_FALSE(dialog.isNull());
  EXPECT_EQ(dialog->GetPage(), 0);
  auto* object = Control<CColorEdit>(*dialog, 1025);
  EXPECT_EQ(object->GetText(), L"Bras");
  // A pick in the tree reaches the open dialog (the notice the tab sends on a selection).
  view.SelectObjects({parts[2]});
  // 32858 is the command that the picks test passes to OnTreeCommand directly; here it comes
  // through the tab with the current selection.
  view.SendToOpenDialog(32858);
  EXPECT_EQ(object->GetText(), L"Doigt");
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  own->SetResultsValid(FALSE);
}


// The part page's energies in each study kind, with and without gravity: the kinetic energy
// greyed in kinds 0 and 2 yet kept when it was chosen; the potential energy's variation only
// with gravity and a study that computes loads (kind 2 and above).
TEST_F(ConsultDialogTest, ThePartPagesEnergiesFollowTheStudyKindAndGravity)
{
  RunKinematicStudy();
  CTvkObject* rocker = mechanism->GetParts().FindByName(L"Balancier", FALSE);
  for (const bool gravity : {false, true}) {
    mechanism->GetLoads().GetGravity().SetVector(gravity ? CTvkVector3d(0, -9.81, 0) : CTvkVector3d(0, 0, 0));
    for (int kind = 0; kind <= 4; ++kind) {
      SCOPED_TRACE(testing::Message() << "gravity " << gravity << ", kind " << kind);
      // Under kind 1 button 1081 is enabled, so the click can choose it. The kind under test is
      // set only afterwards, and SelectPage makes the dialog look at it.
      mechanism->SetResultStudyKind(1);
      CConsultResult dialog;
      dialog.SetObject(rocker, 0);
      Control<QRadioButton>(dialog, 1081)->click();
      mechanism->SetResultStudyKind(kind);
      dialog.SelectPage(0, 1);
      const bool timed = kind == 1 || kind == 3 || kind == 4;
      EXPECT_EQ(Control<QRadioButton>(dialog, 1081)->isEnabled(), timed);
      // The choice survives even when its button has just been greyed, as in kinds 0 and 2.
      EXPECT_EQ(dialog.GetQuantity(), 1081);
      EXPECT_TRUE(Control<QRadioButton>(dialog, 1081)->isChecked());
      // The two energies follow separate rules. In kind 2 with gravity, for example, 1082 is
      // enabled while 1081 is greyed.
      EXPECT_EQ(Control<QRadioButton>(dialog, 1082)->isEnabled(), gravity && kind >= 2);
    }
  }
}

}  // namespace

// The curve dialogs' buttons show their icons, the second one while pushed, with the hand.
TEST_F(ConsultDialogTest, TheCurveDialogsButtonsShowTheirIcons)
{
  mechanism = std::make_unique<CMechanism>();
  mechanism->AttachDocument();
  mechanism->SetResultsValid(TRUE);
  // The context holds a plain pointer, so it must follow whenever mechanism is replaced.
  context.mechanism = mechanism.get();
  const auto set = [](int id) { return pictures::Bitmap(pictures::PictureOwner::Torvik, id, 16).toImage(); };
  // The images are compared with the pictures loaded by number: the Off state is the button at
  // rest, On the button pushed. An ASSERT in a lambda leaves only the lambda, so a missing button
  // does not stop the checks of the others.
  const auto check = [&](QWidget& dialog, int control, int icon, int pushed) {
    auto* button = dialog.findChild<QPushButton*>(QString::number(control));
    ASSERT_NE(button, nullptr) << control;
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << control;
    EXPECT_EQ(button->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off).toImage(), set(icon)) << control;
    EXPECT_EQ(button->icon().pixmap(16, 16, QIcon::Normal, QIcon::On).toImage(), set(pushed)) << control;
  };
  {
    CMultiResult multiple;
    // The chosen curves' list draws grid lines.
    auto* list = multiple.findChild<CListCtrlEx*>(QString::number(CMultiResult::kList));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetGridLines());
    check(multiple, CMultiResult::kSelect, 18181, 18190);
    check(multiple, CMultiResult::kPreview, 18185, 18194);
    check(multiple, CMultiResult::kRemove, 18182, 18218);
    CMixedResult mixed;
    check(mixed, CMixedResult::kAbscissaPreview, 18185, 18194);
    check(mixed, CMixedResult::kOrdinatePreview, 18185, 18194);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A result window whose mechanism goes while it is open (a last resort: the CAD program's
// interface is blocked under the window) closes with a message instead of reading it, and
// gives the open dialog back.
TEST_F(ConsultDialogTest, AResultWindowWhoseMechanismGoesClosesWithAMessage)
{
  // These two windows are created with new and shown here. Deletion on close makes the QPointer
  // below go null once they shut.
  const auto shown = [](QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
  };
  const struct {
    const wchar_t* title;
    std::function<QWidget*()> open;
  } cases[] = {
      {L"Consultation de résultats", [] { return static_cast<QWidget*>(CConsultResult::Open(nullptr, nullptr)); }},
      {L"Courbes paramétrées", [&] { return shown(new CMixedResult); }},
      {L"Courbes multiples", [&] { return shown(new CMultiResult); }},
  };
  for (const auto& c : cases) {
    // Every round destroys its mechanism, so each one starts from a new one.
    mechanism = std::make_unique<CMechanism>();
    mechanism->AttachDocument();
    mechanism->SetResultsValid(TRUE);
    context.mechanism = mechanism.get();
    const QPointer<QWidget> window = c.open();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(COpenDialog::Get(), window.data());
    // The context lets go first, so nothing can reach the mechanism through it during or after its
    // destruction.
    context.mechanism = nullptr;
    mechanism.reset();
    // The window closes from the event loop and not inside reset(). processEvents does not deliver
    // deferred deletions, hence the separate call after it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), std::wstring(L"Un objet de la fenêtre « ") + c.title +
                                  L" » a été effacé avec son mécanisme : la fenêtre se ferme.");
    EXPECT_EQ(COpenDialog::Get(), nullptr);
    EXPECT_FALSE(context.dialogOpen);
  }
  // The last round left no mechanism and a null pointer in the context; both are filled again
  // before the fixture is torn down.
  mechanism = std::make_unique<CMechanism>();
  context.mechanism = mechanism.get();
}

}  // namespace tvk_model_test
