// The trajectory dialogs offscreen on the four-bar's kinematic study run by the solver: the
// definition dialog's preview, positions, checks, OK and Cancel; the vector scale dialog.
#include "addin/model/collections.h"
#include "addin/model/object_guard.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/model/trajectory.h"
#include "addin/results/curvano_bridge.h"
#include "addin/services/dyn_params.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/position_group.h"
#include "addin/ui/trajectory_dlg.h"
#include "recording_rule.h"
#include "addin/ui/consult_trajectory.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/controls/small_controls.h"
#include "platform/settings/settings.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"
#include "curves/curvanodlg.h"
#include "curves/datafile.h"
#include "curves/seams.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "four_bar_kinematic_fixture.h"
#include "numeric_controls/num_edit.h"
#include "dialog_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>

namespace tvk_model_test {
namespace {

using tvk_dialog_test::Control;

class TrajectoryDialogTest : public FourBarKinematicTest {
 protected:
  void Compute()
  {
    RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  ~TrajectoryDialogTest() override { CDynParams::Get() = CDynParams(); }
  CPart* Part(const std::wstring& name) { return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE)); }
  /// Every part's component known to the assembly, at a placement of its own.
  void PlaceComponents()
  {
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      auto* part = dynamic_cast<CPart*>(mechanism->GetParts().GetAt(i));
      if (part->GetComponentName().empty()) part->SetComponentName(part->GetName() + L"-1");
      ScriptedAssembly::Component component;
      component.placement[9] = 0.01 * (i + 1);
      assembly.components[part->GetComponentName()] = component;
    }
  }
  std::array<double, 16> Placement(CPart* part) { return assembly.components[part->GetComponentName()].placement; }
  /// A trajectory of the coupler's origin seen from the frame.
  std::shared_ptr<CTrajectory> AddCouplerTrajectory()
  {
    auto trajectory = std::make_shared<CTrajectory>();
    trajectory->SetPart(Part(L"Bielle"));
    trajectory->SetReferencePart(Part(L"Bati"));
    mechanism->GetTrajectories().AddItem(trajectory);
    return trajectory;
  }
  /// A trajectory of the coupler's centre of gravity seen from the frame.
  std::shared_ptr<CTrajectory> AddCouplerCentreTrajectory()
  {
    auto trajectory = std::make_shared<CTrajectory>();
    trajectory->SetPart(Part(L"Bielle"));
    trajectory->SetReferencePart(Part(L"Bati"));
    trajectory->SetPoint(Part(L"Bielle")->GetCentreOfGravity());
    mechanism->GetTrajectories().AddItem(trajectory);
    return trajectory;
  }
};

TEST_F(TrajectoryDialogTest, ANewTrajectoryIsPreviewedMovedThroughThePositionsAndAddedByOK)
{
  Compute();
  PlaceComponents();
  const auto before = Placement(Part(L"Bielle"));
  auto* trajectory = new CTrajectory();
  trajectory->SetName(L"Trajectoire1");
  CTrajectoryDlg dialog;
  EXPECT_TRUE(context.dialogOpen);
  EXPECT_EQ(mechanism->GetShowSymbols(), FALSE);
  dialog.SetTrajectory(trajectory, false);
  // The reference edit starts on the frame.
  EXPECT_EQ(Control<CColorEdit>(dialog, 1482)->GetText(), L"Bati");
  ASSERT_NE(dialog.GetMotionTable(), nullptr);
  EXPECT_EQ(dialog.GetPositionGroup()->GetLast(), 36);
  *Control<CColorEdit>(dialog, 1498) = L"Bielle";
  emit Control<CColorEdit>(dialog, 1498)->editingFinished();
  EXPECT_TRUE(dialog.GetPositionGroup()->isEnabled());
  // The preview: 37 points, the middle of B and C at t = 0.25 s.
  ASSERT_EQ(dialog.GetPreviewPolyline().GetPointCount(), 37);
  EXPECT_NEAR(dialog.GetPreviewPolyline().points[9][0], 0.158242646, 1e-9);
  EXPECT_NEAR(dialog.GetPreviewPolyline().points[9][1], 0.174727939, 1e-9);
  EXPECT_EQ(dialog.GetPreviewArrows().GetSize(), 0);
  auto* field = Control<QComboBox>(dialog, 1026);
  auto* scale = Control<CNumEdit>(dialog, 1159);
  auto* arrows = Control<CNumSpinCtrl>(dialog, 1011);
  ASSERT_NE(scale, nullptr);
  ASSERT_NE(arrows, nullptr);
  EXPECT_EQ(scale->text(), QStringLiteral("1"));
  EXPECT_FALSE(scale->isEnabled());
  EXPECT_FALSE(arrows->isEnabled());
  field->setCurrentIndex(field->findText(QStringLiteral("Vitesse")));
  EXPECT_TRUE(scale->isEnabled());
  EXPECT_TRUE(arrows->isEnabled());
  // The arrows step the scale by 0.1 within 0 to 100.
  struct Step {
    const char* from;
    int steps;
    const char* to;
  };
  for (const Step& step : {Step{"1", 1, "1.1"}, Step{"0.15", -1, "0.05"}, Step{"0.05", -1, "0"}, Step{"99.95", 1, "100"}}) {
    scale->setText(QString::fromLatin1(step.from));
    arrows->Step(step.steps);
    EXPECT_EQ(scale->text(), QString::fromLatin1(step.to)) << step.from;
  }
  // A text that is no number is refused at OK, naming the field.
  scale->clear();
  dialog.OnCommand(CHelpDialog::kIdOk);
  EXPECT_EQ(Texts().back(), L"Le champ « Echelle » doit contenir un nombre !");
  EXPECT_EQ(mechanism->GetTrajectories().GetCount(), 0);
  scale->SetValue(0.1);
  EXPECT_EQ(dialog.GetPreviewArrows().GetSize(), 37);
  // A position moves the components to that record.
  dialog.GetPositionGroup()->GoTo(9);
  EXPECT_NE(Placement(Part(L"Bielle")), before);
  dialog.OnCommand(CHelpDialog::kIdOk);
  ASSERT_EQ(mechanism->GetTrajectories().GetCount(), 1);
  EXPECT_EQ(mechanism->GetTrajectories().GetAt(0), trajectory);
  EXPECT_EQ(trajectory->GetPart(), Part(L"Bielle"));
  EXPECT_EQ(trajectory->GetReferencePart(), Part(L"Bati"));
  EXPECT_EQ(trajectory->GetFieldType(), CTrajectory::kVelocity);
  EXPECT_EQ(trajectory->GetScale(), 0.1);
  EXPECT_TRUE(trajectory->IsVisible());
  EXPECT_EQ(Part(L"Bielle")->GetTrajectoryUsers().count(L"Trajectoire1"), 1u);
  // Closed: the components back where they were, the switches and the dialog flag restored.
  EXPECT_EQ(Placement(Part(L"Bielle")), before);
  EXPECT_EQ(mechanism->GetShowSymbols(), TRUE);
  EXPECT_FALSE(context.dialogOpen);
}

TEST_F(TrajectoryDialogTest, PickedEntitiesAreSelectedInTheModelUntilDeletedOrClosed)
{
  Compute();
  PlaceComponents();
  // Two vertices picked on the coupler; the first analysed point is B, the crank pin, where
  // the first record puts it.
  assembly.selectedEntities = {L"Sommet1@Bielle-1", L"Sommet2@Bielle-1"};
  for (const std::wstring& name : assembly.selectedEntities) assembly.entities[name].component = L"Bielle-1";
  const double z = Part(L"Bielle")->GetCentreOfGravity().z;
  assembly.pointResults = {{0.1, 0.0, z}};
  auto* trajectory = new CTrajectory();
  CTrajectoryDlg dialog;
  dialog.SetTrajectory(trajectory, false);
  // Shown as a user opens it: the entity list keeps the focus and the first pick.
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.GetSelectionReceiver(), CTrajectoryDlg::kEntities);
  EXPECT_EQ(dialog.focusWidget(), Control<CSymbolList>(dialog, 1484));
  dialog.OnTreeCommand(32791, {});
  // The point's part is the one of the component that holds them.
  EXPECT_EQ(Control<CColorEdit>(dialog, 1498)->GetText(), L"Bielle");
  auto* list = Control<CSymbolList>(dialog, 1484);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(assembly.highlightedEntities, assembly.selectedEntities);
  // B turns about A on the crank's circle: a quarter turn at 0.25 s.
  ASSERT_EQ(dialog.GetPreviewPolyline().GetPointCount(), 37);
  EXPECT_NEAR(dialog.GetPreviewPolyline().points[9][0], 0.0, 1e-9);
  EXPECT_NEAR(dialog.GetPreviewPolyline().points[9][1], 0.1, 1e-9);
  // Delete: the entry and its entity go, the model shows the other alone; then none, and the
  // point is the coupler's centre of gravity again.
  struct Case {
    std::vector<std::wstring> left;
    double x, y;  // the preview at 0.25 s
  };
  const Case cases[] = {{{L"Sommet2@Bielle-1"}, 0.0, 0.1}, {{}, 0.158242646, 0.174727939}};
  for (const Case& c : cases) {
    list->setCurrentRow(0);
    list->SetItemSelected(0, true);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(dialog.GetEntityNames(), c.left);
    EXPECT_EQ(list->count(), static_cast<int>(c.left.size()));
    EXPECT_EQ(assembly.highlightedEntities, c.left);
    ASSERT_EQ(dialog.GetPreviewPolyline().GetPointCount(), 37);
    EXPECT_NEAR(dialog.GetPreviewPolyline().points[9][0], c.x, 1e-9);
    EXPECT_NEAR(dialog.GetPreviewPolyline().points[9][1], c.y, 1e-9);
  }
  // Picked again, then the dialog closes: the model's selection is given up.
  dialog.OnTreeCommand(32791, {});
  EXPECT_EQ(assembly.highlightedEntities.size(), 2u);
  dialog.OnCommand(CHelpDialog::kIdCancel);
  EXPECT_TRUE(assembly.highlightedEntities.empty());
}

// The point stands on the analysis's entity: the rows it stands on are checked and OK stores
// their names alone; a pick the analysis finds no point on stays listed unchecked and is not
// stored, and the point stays the part's centre of gravity.
TEST_F(TrajectoryDialogTest, OKStoresOnlyTheNamesThePointStandsOn)
{
  Compute();
  PlaceComponents();
  const struct {
    std::vector<std::array<double, 3>> points;
    bool held;
  } cases[] = {{{{0.1, 0.0, Part(L"Bielle")->GetCentreOfGravity().z}}, true}, {{}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    assembly.selectedEntities = {L"Face1@Bielle-1"};
    assembly.entities[L"Face1@Bielle-1"].component = L"Bielle-1";
    assembly.pointResults = c.points;
    auto* trajectory = new CTrajectory();
    trajectory->SetName(c.held ? L"Tenue" : L"Vide");
    CTrajectoryDlg dialog;
    dialog.SetTrajectory(trajectory, false);
    dialog.OnTreeCommand(32791, {});
    auto* list = Control<CSymbolList>(dialog, 1484);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->IsItemChecked(0), c.held);
    dialog.OnCommand(CHelpDialog::kIdOk);
    EXPECT_EQ(trajectory->GetEntityNames(), c.held ? assembly.selectedEntities : std::vector<std::wstring>{});
    if (!c.held) {
      const CTvkPoint3d centre = Part(L"Bielle")->GetCentreOfGravity();
      EXPECT_NEAR(trajectory->GetPoint().x, centre.x, 1e-12);
      EXPECT_NEAR(trajectory->GetPoint().y, centre.y, 1e-12);
    }
  }
}

TEST_F(TrajectoryDialogTest, ThePlusButtonShowsAndHidesTheOptions)
{
  Compute();
  CTrajectoryDlg dialog;
  dialog.SetTrajectory(new CTrajectory(), false);
  auto* plus = Control<QAbstractButton>(dialog, 1317);
  ASSERT_NE(plus, nullptr);
  struct Case {
    bool expanded;
    const char* tip;  // what the next click does
  };
  const Case cases[] = {{false, "Afficher les options"}, {true, "Cacher les options"}, {false, "Afficher les options"}};
  for (const Case& c : cases) {
    EXPECT_EQ(dialog.IsExpanded(), c.expanded);
    EXPECT_EQ(plus->toolTip(), QString::fromUtf8(c.tip));
    for (int id : {1499, 1026, 1500, 1159, 1299})
      EXPECT_EQ(Control<QWidget>(dialog, id)->isVisibleTo(&dialog), c.expanded) << id;
    EXPECT_TRUE(Control<QWidget>(dialog, 1484)->isVisibleTo(&dialog));
    plus->click();
  }
  dialog.OnCommand(CHelpDialog::kIdCancel);
}

TEST_F(TrajectoryDialogTest, TheChecksOfThePartNamesKeepTheDialogOpen)
{
  Compute();
  auto* trajectory = new CTrajectory();
  CTrajectoryDlg dialog;
  dialog.SetTrajectory(trajectory, false);
  struct Case {
    const wchar_t* point;
    const wchar_t* reference;
    const wchar_t* message;
  };
  const Case cases[] = {
      {L"Bati", L"Bati", CTrajectoryDlg::kSameParts},
      {L"bati", L"Bati", CTrajectoryDlg::kSameParts},
      {L"Bati", L"BATI", CTrajectoryDlg::kSameParts},
      {L"bIELLE", L"Bielle", CTrajectoryDlg::kSameParts},
      {L"Nulle", L"Bati", CTrajectoryDlg::kBadPointPart},
      {L"Bielle", L"Nulle", CTrajectoryDlg::kBadReference},
  };
  for (const Case& c : cases) {
    *Control<CColorEdit>(dialog, 1498) = c.point;
    *Control<CColorEdit>(dialog, 1482) = c.reference;
    dialog.OnCommand(CHelpDialog::kIdOk);
    EXPECT_EQ(Texts().back(), c.message);
    EXPECT_EQ(mechanism->GetTrajectories().GetCount(), 0);
    EXPECT_EQ(dialog.GetTrajectory(), trajectory);
  }
  dialog.OnCommand(CHelpDialog::kIdCancel);
}

TEST_F(TrajectoryDialogTest, CancelAfterAnEditLeavesTheTrajectoryAsItWas)
{
  Compute();
  auto trajectory = std::make_shared<CTrajectory>();
  trajectory->SetPart(Part(L"Bielle"));
  trajectory->SetReferencePart(Part(L"Bati"));
  trajectory->SetScale(2.0);
  const std::vector<std::wstring> entities{L"Sommet1@Bielle-1"};
  trajectory->SetEntityNames(entities);
  mechanism->GetTrajectories().AddItem(trajectory);
  {
    CTrajectoryDlg dialog;
    dialog.SetTrajectory(trajectory.get(), true);
    EXPECT_FALSE(trajectory->IsVisible());
    // Its entities shown selected in the model while the dialog lives.
    EXPECT_EQ(assembly.highlightedEntities, entities);
    auto* field = Control<QComboBox>(dialog, 1026);
    field->setCurrentIndex(3);
    Control<CNumEdit>(dialog, 1159)->SetValue(0.5);
    *Control<CColorEdit>(dialog, 1498) = L"Balancier";
    auto* list = Control<CSymbolList>(dialog, 1484);
    list->SetItemSelected(0, true);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(dialog.GetEntityNames().empty());
    dialog.OnCommand(CHelpDialog::kIdCancel);
  }
  EXPECT_TRUE(assembly.highlightedEntities.empty());
  EXPECT_EQ(trajectory->GetEntityNames(), entities);
  EXPECT_TRUE(trajectory->IsVisible());
  EXPECT_EQ(trajectory->GetPart(), Part(L"Bielle"));
  EXPECT_EQ(trajectory->GetScale(), 2.0);
  EXPECT_EQ(trajectory->GetFieldType(), 0);
}

TEST_F(TrajectoryDialogTest, WithoutAResultFileTheDialogStaysUsableAndOKKeepsThePickedPoint)
{
  BuildFourBar();
  mechanism->SetResultsValid(TRUE);
  auto* trajectory = new CTrajectory();
  trajectory->SetPoint(CTvkPoint3d(1, 2, 3));
  trajectory->SetEntityNames({L"Sommet1@Bielle-1"});
  CTrajectoryDlg dialog;
  EXPECT_FALSE(dialog.HasResultStore());
  EXPECT_EQ(Texts().back(), CTrajectoryDlg::kStoreFailed);
  dialog.SetTrajectory(trajectory, false);
  EXPECT_FALSE(dialog.GetPositionGroup()->isEnabled());
  *Control<CColorEdit>(dialog, 1498) = L"Bielle";
  dialog.OnCommand(CHelpDialog::kIdOk);
  ASSERT_EQ(mechanism->GetTrajectories().GetCount(), 1);
  EXPECT_EQ(trajectory->GetPoint().x, 1.0);
  EXPECT_EQ(trajectory->GetPoint().z, 3.0);
}

TEST_F(TrajectoryDialogTest, ThePositionsStepAroundAndTheSpeedSetsThePeriod)
{
  // "Rembobiner" and "Avance rapide" repeat at the display options' delay.
  const int savedRepeat = CDynParams::Get().repeatInterval;
  CDynParams::Get().repeatInterval = 37;
  {
    CPositionGroup repeating;
    for (int id : {CPositionGroup::kIdPrevious, CPositionGroup::kIdNext}) {
      auto* button = Control<QAbstractButton>(repeating, id);
      EXPECT_TRUE(button->autoRepeat()) << id;
      EXPECT_EQ(button->autoRepeatDelay(), 37) << id;
      EXPECT_EQ(button->autoRepeatInterval(), 37) << id;
    }
  }
  CDynParams::Get().repeatInterval = savedRepeat;
  CPositionGroup group;
  group.SetLast(11);
  group.SetInterval(5);
  struct Case {
    int from;
    bool next;
    int to;
  };
  for (const Case& c : {Case{10, true, 0}, Case{3, false, 11}, Case{5, true, 10}}) {
    group.GoTo(c.from);
    c.next ? group.GoNext() : group.GoPrevious();
    EXPECT_EQ(group.GetPosition(), c.to) << c.from;
  }
  for (auto [speed, period] : {std::pair{100, 1}, std::pair{0, 1501}}) {
    group.SetSpeed(speed);
    EXPECT_EQ(group.GetTimerPeriod(), period);
  }
}

TEST_F(TrajectoryDialogTest, TheVectorScaleDialogActsAtOnceOKKeepsItCancelPutsItBack)
{
  CDynParams& params = CDynParams::Get();
  params.vectorParameter = 2;
  params.vectorScale = 1.5;
  auto small = std::make_shared<CTrajectory>();
  small->SetScale(0.2);
  auto large = std::make_shared<CTrajectory>();
  large->SetScale(4.0);
  mechanism->GetTrajectories().AddItem(small);
  mechanism->GetTrajectories().AddItem(large);
  {
    CTrajFactorDlg dialog(&mechanism->GetTrajectories());
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1399)->isChecked());
    EXPECT_TRUE(Control<CNumEdit>(dialog, 1077)->isEnabled());
    EXPECT_TRUE(Control<CNumSpinCtrl>(dialog, 1010)->isEnabled());
    EXPECT_EQ(Control<CNumEdit>(dialog, 1077)->text(), QStringLiteral("1.5"));
    // The arrows step the typed scale by 0.25 within 0 to 1000, and it acts at once.
    Control<CNumSpinCtrl>(dialog, 1010)->Step(1);
    EXPECT_EQ(params.vectorScale, 1.75);
    Control<CNumEdit>(dialog, 1077)->setText(QStringLiteral("999.9"));
    Control<CNumSpinCtrl>(dialog, 1010)->Step(1);
    EXPECT_EQ(params.vectorScale, 1000.0);
    Control<QCheckBox>(dialog, 1401)->click();
    EXPECT_EQ(params.uniformisation, 1);
    Control<QCheckBox>(dialog, 1398)->click();  // the largest
    EXPECT_EQ(params.vectorParameter, 0);
    EXPECT_EQ(params.vectorScale, 4.0);
    EXPECT_FALSE(Control<CNumEdit>(dialog, 1077)->isEnabled());
    EXPECT_FALSE(Control<CNumSpinCtrl>(dialog, 1010)->isEnabled());
    Control<QCheckBox>(dialog, 1397)->click();  // the smallest
    EXPECT_EQ(params.vectorScale, 0.2);
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1398)->isChecked());
    dialog.OnCommand(CHelpDialog::kIdCancel);
  }
  EXPECT_EQ(params.uniformisation, 0);
  EXPECT_EQ(params.vectorParameter, 2);
  EXPECT_EQ(params.vectorScale, 1.5);
  // Escape and the title bar's cross put them back as Cancel does.
  for (bool escape : {true, false}) {
    CTrajFactorDlg dialog(&mechanism->GetTrajectories());
    dialog.show();
    Control<QCheckBox>(dialog, 1401)->click();
    Control<QCheckBox>(dialog, 1398)->click();
    EXPECT_EQ(params.vectorScale, 4.0) << escape;
    if (escape) QTest::keyClick(&dialog, Qt::Key_Escape);
    else dialog.close();
    EXPECT_FALSE(dialog.isVisible()) << escape;
    EXPECT_EQ(params.uniformisation, 0) << escape;
    EXPECT_EQ(params.vectorParameter, 2) << escape;
    EXPECT_EQ(params.vectorScale, 1.5) << escape;
  }
  {
    CTrajFactorDlg dialog(&mechanism->GetTrajectories());
    Control<QCheckBox>(dialog, 1401)->click();
    Control<CNumEdit>(dialog, 1077)->SetValue(0.5);
    dialog.OnCommand(CHelpDialog::kIdOk);
  }
  // The three values stored; a new record reads them.
  CDynParams reread;
  EXPECT_EQ(reread.uniformisation, 1);
  EXPECT_EQ(reread.vectorParameter, 2);
  EXPECT_EQ(reread.vectorScale, 0.5);
  // A typed scale of 0 lies within 0 to 1000: OK stores it and closes.
  {
    CTrajFactorDlg dialog(&mechanism->GetTrajectories());
    dialog.show();
    Control<CNumEdit>(dialog, 1077)->SetValue(0.0);
    const std::size_t mark = Texts().size();
    dialog.OnCommand(CHelpDialog::kIdOk);
    EXPECT_EQ(Texts().size(), mark);
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_EQ(CDynParams().vectorScale, 0.0);
}

TEST_F(TrajectoryDialogTest, TheConsultationListsAQuantityAndMarksTheSelectedPosition)
{
  Compute();
  const std::shared_ptr<CTrajectory> trajectory = AddCouplerCentreTrajectory();
  {
    CDlgConsultTrajectory dialog;
    EXPECT_TRUE(context.dialogOpen);
    // "Aide" (9) is the default button, alone.
    for (auto* button : dialog.findChildren<QPushButton*>())
      EXPECT_EQ(button->isDefault(), button->objectName() == "9") << button->objectName().toStdString();
    dialog.SetTrajectory(trajectory.get());
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1167)->isChecked());
    const QString title = Control<QLabel>(dialog, 1180)->text();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Position de ( "))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QString::fromUtf8(") appartenant à Bielle"))) << title.toStdString();
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 37);
    // "Vitesse" alone, then clicked again: the four others, the position shown first.
    Control<QCheckBox>(dialog, 1168)->click();
    for (int id = 1167; id <= 1171; ++id) EXPECT_EQ(Control<QCheckBox>(dialog, id)->isChecked(), id == 1168) << id;
    EXPECT_TRUE(Control<QLabel>(dialog, 1180)->text().startsWith(QStringLiteral("Vitesse")));
    Control<QCheckBox>(dialog, 1168)->click();
    for (int id = 1167; id <= 1171; ++id) EXPECT_EQ(Control<QCheckBox>(dialog, id)->isChecked(), id != 1168) << id;
    EXPECT_TRUE(Control<QLabel>(dialog, 1180)->text().startsWith(QStringLiteral("Position")));
    // ">" on the last row selects the first; the row is marked on the trajectory.
    Control<QPushButton>(dialog, 1179)->click();
    EXPECT_EQ(dialog.GetCurrentRow(), 36);
    EXPECT_EQ(trajectory->GetShownPosition(), 36);
    Control<QPushButton>(dialog, 1178)->click();
    EXPECT_EQ(dialog.GetCurrentRow(), 0);
    dialog.OnCommand(CHelpDialog::kIdCancel);
  }
  EXPECT_EQ(trajectory->GetShownPosition(), -1);
  EXPECT_FALSE(context.dialogOpen);
}

// "Courbes..." opens Curvano's own window (offscreen, SI display units) on the quantity listed:
// one curve per field, titled by the table, each point the table's.
TEST_F(TrajectoryDialogTest, TheConsultationsCurvesAreThoseOfItsTable)
{
  namespace fs = std::filesystem;
  const fs::path support = UseFreshConfigHome() / "support";
  fs::create_directories(support);
  fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "curves" / "support" / "Units.ini", support / "Units.ini");
  tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                           L"Support", support.wstring());
  Compute();
  const std::shared_ptr<CTrajectory> trajectory = AddCouplerCentreTrajectory();
  ICurvanoWindows* previousWindows = CCurvano::SetWindows(nullptr);
  struct Seen {
    bool loaded = false;
    QString banner;
    std::vector<std::vector<std::pair<double, double>>> curves;
  } seen;
  const curvano::Seams previousSeams = curvano::SetSeams({.runDialog = [&](QDialog& window) {
    auto* curves = dynamic_cast<CCurvanoDlg*>(&window);
    if (curves == nullptr || curves->GetDataFile() == nullptr) return 0;
    seen.loaded = true;
    if (auto* banner = window.findChild<QLabel*>("1095")) seen.banner = banner->text();
    for (std::int64_t c = 0; c < curves->GetDataFile()->GetCurveCount(); ++c) {
      const CDataBlock* curve = curves->GetDataFile()->GetCurve(c);
      std::vector<std::pair<double, double>> points(static_cast<std::size_t>(curve->GetPointCount()));
      for (std::size_t i = 0; i < points.size(); ++i)
        curve->GetPoint(static_cast<std::int64_t>(i), points[i].first, points[i].second);
      seen.curves.push_back(std::move(points));
    }
    return 0;
  }});
  {
    CDlgConsultTrajectory dialog;
    dialog.SetTrajectory(trajectory.get());
    // An icon button with the hand cursor, as in the other consultations.
    EXPECT_FALSE(Control<QPushButton>(dialog, 1181)->icon().isNull());
    EXPECT_EQ(Control<QPushButton>(dialog, 1181)->cursor().shape(), Qt::PointingHandCursor);
    Control<QPushButton>(dialog, 1181)->click();
    dialog.OnCommand(CHelpDialog::kIdCancel);
  }
  curvano::SetSeams(previousSeams);
  CCurvano::SetWindows(previousWindows);
  ASSERT_TRUE(seen.loaded);

  CTvkResult result(mechanism.get());
  ASSERT_TRUE(result.Open(CTvkResult::kReading));
  std::unique_ptr<CTvkTable> table(CTrajectory::BuildFieldTable(result, Part(L"Bielle")->GetCentreOfGravity(),
                                                                L"Bielle", L"Bati", CTrajectory::kFieldNone));
  result.Close();
  ASSERT_NE(table, nullptr);
  std::wstring title;
  EXPECT_EQ(seen.banner.toStdWString(), table->GetTitle(title));
  ASSERT_EQ(seen.curves.size(), static_cast<std::size_t>(table->GetFieldNumber() - 1));
  ASSERT_EQ(table->GetRecordNumber(), 37);
  for (std::size_t c = 0; c < seen.curves.size(); ++c) {
    ASSERT_EQ(seen.curves[c].size(), 37u) << c;
    for (int r = 0; r < 37; ++r) {
      const double* record = table->GetRecord(r);
      EXPECT_NEAR(seen.curves[c][r].first, record[0], 1e-12) << c << " " << r;
      EXPECT_NEAR(seen.curves[c][r].second, record[c + 1], 1e-12) << c << " " << r;
    }
  }
}

TEST_F(TrajectoryDialogTest, TheConsultationOutlivingItsTrajectoryDrawsAndMarksNothing)
{
  // The document closed with the consultation open: the trajectory is gone, the dialog stays
  // until it is closed, and the view's repaints and the list reach nothing freed.
  Compute();
  auto trajectory = AddCouplerTrajectory();
  CDlgConsultTrajectory dialog;
  dialog.SetTrajectory(trajectory.get());
  Control<QPushButton>(dialog, 1179)->click();
  ASSERT_EQ(dialog.GetCurrentRow(), 36);
  mechanism->GetTrajectories().RemoveAt(0);
  trajectory.reset();
  dialog.DrawOverlay();
  dialog.GetList()->topLevelItem(3)->setSelected(true);
  dialog.OnCommand(CHelpDialog::kIdCancel);
  EXPECT_FALSE(context.dialogOpen);
}

// The consultation holds its mechanism and trajectory: emptying the mechanism (its rebuild,
// its study's deletion) waits for it, with the message naming it; closed, nothing waits.
TEST_F(TrajectoryDialogTest, TheMechanismsRebuildWaitsForTheConsultation)
{
  Compute();
  auto trajectory = AddCouplerTrajectory();
  {
    CDlgConsultTrajectory dialog;
    dialog.SetTrajectory(trajectory.get());
    EXPECT_TRUE(mechanism->RefuseRebuild(false));
    EXPECT_EQ(Texts().back(), CObjectGuard::RefusalText(mechanism->GetName(), L"Consultation de trajectoire"));
    EXPECT_NE(CObjectGuard::HolderOf(trajectory.get()), nullptr);
    EXPECT_EQ(mechanism->GetTrajectories().GetCount(), 1);
  }
  EXPECT_FALSE(mechanism->RefuseRebuild(true));
}

TEST_F(TrajectoryDialogTest, TheConsultationOpenedFromAnotherDialogGivesItBackOnClosing)
{
  Compute();
  auto trajectory = AddCouplerTrajectory();
  QDialog previous;
  COpenDialogRegistration registration;
  registration.Register(&previous);
  {
    CDlgConsultTrajectory dialog(&previous);
    dialog.SetTrajectory(trajectory.get());
    EXPECT_EQ(COpenDialog::Get(), &dialog);
    dialog.OnCommand(CHelpDialog::kIdCancel);
  }
  EXPECT_EQ(COpenDialog::Get(), &previous);
  EXPECT_TRUE(context.dialogOpen);
  registration.Release();
  EXPECT_FALSE(context.dialogOpen);
}

// The application's rule: the trajectory dialog holds it while open, with its animation
// flag while "Auto" plays; a consultation opened over it gives it back on closing.
TEST_F(TrajectoryDialogTest, TheWindowsHoldTheApplicationsRuleWithTheirAnimation)
{
  RecordingRule rule;
  Compute();
  {
    auto* trajectory = new CTrajectory();
    trajectory->SetName(L"Trajectoire1");
    CTrajectoryDlg dialog;
    EXPECT_EQ(rule.open, &dialog);
    dialog.SetTrajectory(trajectory, false);
    *Control<CColorEdit>(dialog, 1498) = L"Bielle";
    emit Control<CColorEdit>(dialog, 1498)->editingFinished();
    dialog.GetPositionGroup()->SetAnimating(true);
    EXPECT_EQ(rule.playing, 1);
    dialog.GetPositionGroup()->SetAnimating(false);
    EXPECT_EQ(rule.playing, 0);
    auto consulted = AddCouplerTrajectory();
    {
      CDlgConsultTrajectory consultation(&dialog);
      consultation.SetTrajectory(consulted.get());
      EXPECT_EQ(rule.open, &consultation);
      consultation.OnCommand(CHelpDialog::kIdCancel);
    }
    EXPECT_EQ(rule.open, &dialog);
    dialog.OnCommand(CHelpDialog::kIdCancel);
  }
  EXPECT_EQ(rule.open, nullptr);
}

// Windows that end in another order than they opened (a window closed with its parent):
// the rule never goes back to a window that ended.
TEST_F(TrajectoryDialogTest, TheRuleGoesBackOnlyToAWindowStillOpen)
{
  RecordingRule rule;
  QDialog first, second, third;
  COpenDialogRegistration a, b, c;
  a.Register(&first);
  b.Register(&second);
  EXPECT_EQ(rule.open, &second);
  a.Release();
  EXPECT_EQ(rule.open, &second);
  b.Release();
  EXPECT_EQ(rule.open, nullptr);
  a.Register(&first);
  b.Register(&second);
  c.Register(&third);
  b.Release();
  c.Release();
  EXPECT_EQ(rule.open, &first);
  a.Release();
  EXPECT_EQ(rule.open, nullptr);
}

}  // namespace
}  // namespace tvk_model_test
