// The consultation windows over the model offscreen, on the four-bar's kinematic study run by
// the solver (60 tr/min, 37 records): the axis of the coupler relative to the frame passes
// through the instant centre at every position, the coupler turns about the crank pin without
// sliding, two points of the coupler have equal projected velocities, and closing puts every
// component and display switch back. Then the windows' faces and their bad input.
#include "addin/bridge/vorta.h"
#include "addin/model/icons.h"
#include "addin/model/link.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/ui/axoides_dlg.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/equiprojectivite_dlg.h"
#include "addin/ui/image_list.h"
#include "addin/ui/loads_on_part_dlg.h"
#include "addin/ui/position_group.h"
#include "addin/ui/torseur_cin_dlg.h"
#include "platform/tests/qt_test_app.h"
#include "shared/pictures/pictures.h"
#include "shared/tables/tvktable.h"
#include "dialog_controls.h"
#include "four_bar_kinematic_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>

namespace tvk_model_test {
namespace {

using tvk_dialog_test::Control;
constexpr double kPi = std::numbers::pi;

class ModelConsultationTest : public FourBarKinematicTest {
 protected:
  void RunKinematicStudy()
  {
    FourBarKinematicTest::RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  CPart* Part(const wchar_t* name) { return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE)); }
  CLink* Link(const wchar_t* name) { return dynamic_cast<CLink*>(mechanism->GetLinks().FindByName(name, FALSE)); }
  /// Every part a component of its own in the scripted assembly, placed apart.
  void GiveComponents()
  {
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      auto* part = dynamic_cast<CPart*>(mechanism->GetParts().GetAt(i));
      part->SetComponentName(part->GetName() + L"-1");
      ScriptedAssembly::Component component;
      component.placement[9] = 0.01 * i;
      assembly.components[part->GetName() + L"-1"] = component;
    }
    assembly.boxes[0] = {-0.05, 0.4, -0.1, 0.3, -0.02, 0.02};
  }
  /// The centres of the pivots at every record, in the frame.
  std::vector<std::array<vec3, 4>> PivotCentres()
  {
    CTvkResult store(mechanism.get());
    EXPECT_TRUE(store.Open(CTvkResult::kReading));
    std::unique_ptr<CTvkTable> links(store.GetLinkMotionTable(L"Bati", 4));
    std::vector<std::array<vec3, 4>> centres;
    for (int k = 0; links && k < links->GetRecordNumber(); ++k) {
      std::array<vec3, 4> row;
      for (int l = 0; l < 4; ++l) row[static_cast<std::size_t>(l)] = vec3(links->GetRecord(k) + 1 + 15 * l + 9);
      centres.push_back(row);
    }
    return centres;
  }
  /// The four-bar swinging freely under gravity along -y (the example's dynamic study), run
  /// by the solver; `prepare` changes the model built before the run.
  void RunGravitySwing(const std::function<void()>& prepare = {})
  {
    namespace fs = std::filesystem;
    BuildFourBar();
    mechanism->GetLoads().GetGravity().SetVector(CTvkVector3d(0, -9.81, 0));
    mechanism->GetLoads().CreateWeights();
    if (prepare) prepare();
    application = tvk::cad::CreateApplication();
    context.document = NewExampleDocument(application);
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
    fs::create_directories(fs::path(studyFolder));
    fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar-gravity" / "four-bar-gravity.vsc",
                  fs::path(studyFolder) / (base + L".vsc"), fs::copy_options::overwrite_existing);
    {
      CTvkVorta bridge(mechanism.get(), fs::path(studyFolder).string(), base);
      ASSERT_TRUE(bridge.IsReady());
      ASSERT_TRUE(bridge.PrepareConditions(true));
      // The swing runs until the solver stops it; the positions computed are kept.
      DriveRun(*bridge.GetCondition());
      ASSERT_TRUE(bridge.AreResultsAvailable());
      mechanism->SetResultStudyKind(bridge.GetCondition()->GetStudyKind());
    }
    mechanism->SetResultsValid(TRUE);
  }
  /// The angular rates (z) of the crank and the coupler at every record.
  std::vector<std::array<double, 2>> Rates()
  {
    CTvkResult store(mechanism.get());
    EXPECT_TRUE(store.Open(CTvkResult::kReading));
    std::unique_ptr<CTvkTable> table(store.GetPartKinematicsTable({L"Manivelle", L"Bielle"}, nullptr));
    std::vector<std::array<double, 2>> rates;
    for (int k = 0; table && k < table->GetRecordNumber(); ++k)
      rates.push_back({table->GetRecord(k)[3 + 8], table->GetRecord(k)[3 + 9 + 8]});
    return rates;
  }
};

// Where lines AB and DC meet.
vec3 Intersection(const vec3& A, const vec3& B, const vec3& D, const vec3& C)
{
  const double ux = B[0] - A[0], uy = B[1] - A[1], wx = C[0] - D[0], wy = C[1] - D[1];
  const double t = ((D[0] - A[0]) * wy - (D[1] - A[1]) * wx) / (ux * wy - uy * wx);
  return vec3(A[0] + t * ux, A[1] + t * uy, 0);
}

double Distance(const vec3& a, const vec3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

}  // namespace

TEST_F(ModelConsultationTest, TheCouplersAxisPassesThroughTheInstantCentreAtEveryPosition)
{
  RunKinematicStudy();
  CAxoidesDlg dialog;
  dialog.SetTarget(CAxoidesDlg::kIdFirstPart);
  dialog.OnTreeCommand(32858, {Part(L"Bati")});
  dialog.SetTarget(CAxoidesDlg::kIdSecondPart);
  dialog.OnTreeCommand(32858, {Part(L"Bielle")});
  EXPECT_EQ(Control<QLineEdit>(dialog, 1482)->text(), QString("Bati"));
  EXPECT_EQ(Control<QLineEdit>(dialog, 1076)->text(), QString("Bielle"));
  const auto pivots = PivotCentres();
  ASSERT_EQ(pivots.size(), 37u);
  ASSERT_EQ(dialog.GetAxisCount(), 37);
  EXPECT_EQ(dialog.GetLastPosition(), 36);
  for (int j = 0; j < 37; ++j) {
    SCOPED_TRACE(j);
    const CCentralAxis* axis = dialog.GetAxis(CAxoidesDlg::kFrame, j);
    ASSERT_NE(axis, nullptr);
    EXPECT_NEAR(std::fabs(axis->GetDirection()[2]), 1.0, 1e-12);
    const auto& p = pivots[static_cast<std::size_t>(j)];
    // The axis point lies in the plane of the motion: its distance to the instant centre.
    vec3 I = axis->GetPoint();
    I[2] = 0;
    EXPECT_LT(Distance(I, Intersection(p[0], p[1], p[3], p[2])), 1e-9);
  }
  EXPECT_LT(Distance(vec3(dialog.GetAxis(CAxoidesDlg::kFrame, 0)->GetPoint()[0],
                          dialog.GetAxis(CAxoidesDlg::kFrame, 0)->GetPoint()[1], 0),
                     vec3(0.3, 0, 0)),
            1e-9);
  EXPECT_NEAR(Rates()[0][1], -kPi, 1e-6);
  // The overlay: the current axis clipped, and the two strips, one quad per pair of positions
  // whose axes both cross the clipping volume (the instant centre runs far off near the
  // dead points, breaking the strips).
  dialog.BuildOverlay();
  EXPECT_EQ(dialog.GetAxisLine().GetPointCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(dialog.GetAxoid(i).GetPrimitiveCount(), 5);
    EXPECT_LE(dialog.GetAxoid(i).GetPrimitiveCount(), 36);
    EXPECT_EQ(dialog.GetAxoid(i).GetPrimitive(0).points.size(), 4u);
  }
}

TEST_F(ModelConsultationTest, TheCouplerTurnsAboutTheCrankPinWithoutSliding)
{
  RunKinematicStudy();
  CConsultTorseurCinDlg dialog;
  ASSERT_EQ(dialog.SetObject(Link(L"Pivot B")), 0);
  EXPECT_EQ(Control<QLineEdit>(dialog, 1075)->text(), QString("Manivelle"));
  EXPECT_EQ(dialog.GetListedParts(), std::vector<std::wstring>{L"Bielle"});
  EXPECT_FALSE(Control<QWidget>(dialog, 1046)->isEnabled());
  const auto rates = Rates();
  ASSERT_EQ(rates.size(), 37u);
  for (int j = 0; j <= dialog.GetLastPosition(); ++j) {
    SCOPED_TRACE(j);
    dialog.GetPositionGroup()->GoTo(j);
    ASSERT_EQ(dialog.GetReductions().size(), 1u);
    const auto& reduction = dialog.GetReductions()[0];
    EXPECT_LT(reduction.torsor.velocity.length(), 1e-9);
    const double expected = std::fabs(rates[static_cast<std::size_t>(j)][1] - rates[static_cast<std::size_t>(j)][0]);
    EXPECT_NEAR(reduction.torsor.omega.length(), expected, 1e-9);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(dialog.CellText(row, 2).trimmed(), QString("0.000e+00"));
  }
  dialog.GetPositionGroup()->GoTo(0);
  EXPECT_NEAR(dialog.GetReductions()[0].torsor.omega.length(), 3 * kPi, 1e-6);
  // Six significant digits of the rate: 3π rad/s.
  EXPECT_EQ(dialog.CellText(4, 1).trimmed(), QString("9.425e+00"));
}

TEST_F(ModelConsultationTest, TwoPointsOfTheCouplerHaveEqualProjectedVelocities)
{
  RunKinematicStudy();
  CEquiprojectiviteDlg dialog;
  dialog.OnTreeCommand(32858, {Part(L"Bielle")});  // the points part takes the pick
  EXPECT_EQ(Control<QLineEdit>(dialog, 1072)->text(), QString("Bielle"));
  // Two points of the coupler 0.1 m apart, along and across it.
  dialog.SetPoints({L"Point I", L"Point II"}, {vec3(0.15, 0.02, 0), vec3(0.21, 0.1, 0)});
  EXPECT_EQ(dialog.GetLastPosition(), 36);
  double largest = 0;
  for (int j = 0; j <= dialog.GetLastPosition(); ++j) {
    SCOPED_TRACE(j);
    dialog.GetPositionGroup()->GoTo(j);
    vec3 a, b, va, vb, pa, pb;
    ASSERT_TRUE(dialog.GetState(a, b, va, vb, pa, pb));
    EXPECT_NEAR(Distance(a, b), 0.1, 1e-9);
    const double scale = std::max(pa.length(), 1e-12);
    EXPECT_LT(Distance(pa, pb) / scale, 1e-9);
    // The support line reaches 0.02 m beyond each point.
    const CLaf2& line = dialog.GetSupportLine();
    ASSERT_EQ(line.GetPointCount(), 2);
    EXPECT_NEAR(Distance(vec3(line.points[0].data()), a), 0.02, 1e-12);
    EXPECT_NEAR(Distance(vec3(line.points[1].data()), b), 0.02, 1e-12);
    // The rows " Vitesse" of both points show the same projected vector.
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(dialog.CellText(2, c), dialog.CellText(6, c));
    largest = std::max({largest, va.length(), vb.length()});
  }
  // The longest arrow at size 1 is as long as the model.
  EXPECT_NEAR(dialog.GetVelocityFactor() * largest, mechanism->GetModelDiagonal(), 1e-9);
  EXPECT_EQ(dialog.GetTrajectory(0).GetPointCount(), 37);
}

TEST_F(ModelConsultationTest, ClosingPutsBackEveryComponentAndDisplaySwitch)
{
  RunKinematicStudy();
  GiveComponents();
  const auto before = assembly.components;
  mechanism->SetShowSymbols(TRUE);
  mechanism->SetDisplayFlagB(FALSE);
  mechanism->SetShowTrajectories(TRUE);
  {
    auto* dialog = new CAxoidesDlg;
    EXPECT_TRUE(context.dialogOpen);
    EXPECT_TRUE(mechanism->IsResultDialogOpen());
    EXPECT_FALSE(mechanism->GetShowSymbols());
    dialog->SetTarget(CAxoidesDlg::kIdFirstPart);
    dialog->OnTreeCommand(32858, {Part(L"Bati")});
    dialog->SetTarget(CAxoidesDlg::kIdSecondPart);
    dialog->OnTreeCommand(32858, {Part(L"Bielle")});
    // "Fin" moves every component to the last record.
    Control<QPushButton>(*dialog, 1179)->click();
    const double* last = dialog->GetMotionTable()->GetRecord(36);
    for (int i = 1; i < 4; ++i) {
      const auto& moved = assembly.components[mechanism->GetParts().GetAt(i)->GetName() + L"-1"].placement;
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(moved[static_cast<std::size_t>(k)], last[1 + 28 * i + k], 1e-12) << i;
    }
    Control<QAbstractButton>(*dialog, 1191)->click();  // Auto
    EXPECT_TRUE(dialog->GetPositionGroup()->IsAnimating());
    delete dialog;
  }
  EXPECT_FALSE(context.dialogOpen);
  EXPECT_FALSE(mechanism->IsResultDialogOpen());
  for (const auto& [name, component] : before) EXPECT_EQ(assembly.components[name].placement, component.placement) << name.c_str();
  EXPECT_TRUE(mechanism->GetShowSymbols());
  EXPECT_FALSE(mechanism->GetDisplayFlagB());
  EXPECT_TRUE(mechanism->GetShowTrajectories());
}

TEST_F(ModelConsultationTest, EachWindowOpensWithItsCaptionAndPlaceholders)
{
  RunKinematicStudy();
  struct Face {
    const char* caption;
    int grid;  // 0: no grid
    QString placeholder;
  };
  auto check = [](CModelConsultation& dialog, const Face& face) {
    SCOPED_TRACE(face.caption);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(face.caption));
    if (face.grid == 0) {
      EXPECT_EQ(Control<QWidget>(dialog, 1317), nullptr);
      return;
    }
    EXPECT_EQ(dialog.CellText(1, 1), face.placeholder);
    auto* plus = Control<QAbstractButton>(dialog, 1317);
    ASSERT_NE(plus, nullptr);
    // The picture set's "+" box beside the "+", with the hand.
    EXPECT_EQ(plus->text(), QString("+"));
    EXPECT_EQ(plus->icon().pixmap(16, 16).toImage(),
              pictures::Icon(pictures::PictureOwner::Torvik, 17895).pixmap(16, 16).toImage());
    EXPECT_EQ(plus->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(dialog.IsExpanded());
    EXPECT_FALSE(Control<QWidget>(dialog, 1435)->isVisibleTo(&dialog));
    plus->click();
    EXPECT_TRUE(dialog.IsExpanded());
    EXPECT_TRUE(Control<QWidget>(dialog, 1435)->isVisibleTo(&dialog));
    EXPECT_EQ(plus->toolTip(), QString::fromUtf8("Cacher les valeurs numériques"));
  };
  { CAxoidesDlg d; check(d, {"Surfaces axoïdes", 0, {}}); }
  { CConsultLoadsOnPartDlg d; check(d, {"Isolement de pièces", 1, " Rx"}); EXPECT_EQ(d.CellText(1, 2), " Mx"); }
  { CConsultTorseurCinDlg d; check(d, {"Torseur(s) cinématique(s)", 1, " Rx"}); EXPECT_EQ(d.CellText(1, 3), " Px"); }
  { CEquiprojectiviteDlg d; check(d, {"Equiprojectivité", 1, " X"}); EXPECT_EQ(d.CellText(2, 1), " Vx"); }
}

TEST_F(ModelConsultationTest, WithoutResultsTheWindowsOpenAndDrawNothing)
{
  BuildFourBar();
  mechanism->SetResultsValid(FALSE);
  CAxoidesDlg axoids;
  EXPECT_EQ(axoids.SetLink(Link(L"Pivot B")), 0);
  EXPECT_EQ(axoids.GetAxisCount(), 0);
  axoids.DrawOverlay();
  CConsultTorseurCinDlg torsor;
  (void)torsor;
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ModelConsultationTest, TheReferencePartCannotJoinTheListedParts)
{
  RunKinematicStudy();
  CConsultTorseurCinDlg dialog;
  dialog.OnTreeCommand(32858, {Part(L"Bielle")});
  EXPECT_EQ(dialog.GetListedParts(), std::vector<std::wstring>{L"Bielle"});
  dialog.OnTreeCommand(32858, {Part(L"Bati")});  // the reference
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), L"La pièce de référence ne peut pas être sélectionnée !");
  EXPECT_EQ(dialog.GetListedParts(), std::vector<std::wstring>{L"Bielle"});
  // A second part listed: the reduction points are refused.
  dialog.OnTreeCommand(32858, {Part(L"Balancier")});
  EXPECT_EQ(dialog.GetListedParts().size(), 2u);
  EXPECT_FALSE(Control<QWidget>(dialog, 1109)->isEnabled());
}

TEST_F(ModelConsultationTest, IsolatingTheCouplerListsItsPinsAndTheGeneralFrameOnlyForTwoParts)
{
  RunKinematicStudy();
  CConsultLoadsOnPartDlg dialog;
  dialog.AddPart(Part(L"Bielle"));
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1502)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1503)->isChecked());
  // Pivots B and C hold the coupler; the loads come first (its weight where the model has one).
  int links = 0;
  for (int i = 0; i < dialog.GetEntryCount(); ++i) links += dialog.GetEntry(i).GetType() == 7;
  EXPECT_EQ(links, 2);
  dialog.OnTreeCommand(32858, {Part(L"Manivelle")});
  ASSERT_EQ(dialog.GetIsolatedParts().size(), 2u);
  // Pivot B joins the two isolated parts: dropped. Pivots A and C remain.
  links = 0;
  for (int i = 0; i < dialog.GetEntryCount(); ++i) {
    if (dialog.GetEntry(i).GetType() != 7) continue;
    ++links;
    EXPECT_NE(dialog.GetEntry(i).GetObject()->GetName(), L"Pivot B");
  }
  EXPECT_EQ(links, 2);
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1502)->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1503)->isEnabled());
  EXPECT_EQ(Control<QListWidget>(dialog, 1031)->count(), dialog.GetEntryCount());
  // Each action's row shows its object's tree icon.
  for (int i = 0; i < dialog.GetEntryCount(); ++i) {
    const QIcon icon = Control<QListWidget>(dialog, 1031)->item(i)->icon();
    ASSERT_FALSE(icon.isNull()) << i;
    const QImage wanted = TreeImage(CTvkIconManager::GetImageIndex(dialog.GetEntry(i).GetObject()));
    EXPECT_EQ(icon.pixmap(wanted.size()).toImage().convertToFormat(wanted.format()), wanted) << i;
  }
}

TEST_F(ModelConsultationTest, WithTheIsolatedPartAloneTheOtherComponentsAreHiddenThenShownAsTheyWere)
{
  RunKinematicStudy();
  GiveComponents();
  COptionsData& options = COptions::GetData();
  const auto option = options.isolatedPartAlone;
  options.isolatedPartAlone = 1;
  assembly.components[L"Balancier-1"].hidden = true;  // the user's own, before opening
  using Names = std::set<std::wstring>;
  auto hidden = [&] {
    Names names;
    for (const auto& [name, component] : assembly.components) {
      if (component.hidden) names.insert(name);
    }
    return names;
  };
  {
    CConsultLoadsOnPartDlg dialog;
    EXPECT_EQ(hidden(), Names{L"Balancier-1"});  // nothing isolated yet
    dialog.AddPart(Part(L"Bielle"));
    EXPECT_EQ(hidden(), (Names{L"Balancier-1", L"Bati-1", L"Manivelle-1"}));
    dialog.OnTreeCommand(32858, {Part(L"Manivelle")});
    EXPECT_EQ(hidden(), (Names{L"Balancier-1", L"Bati-1"}));
    // The option unticked: what the window hid is shown again, the rest drawn see-through.
    options.isolatedPartAlone = 0;
    dialog.AddPart(nullptr);
    EXPECT_EQ(hidden(), Names{L"Balancier-1"});
    options.isolatedPartAlone = 1;
    dialog.AddPart(nullptr);
    EXPECT_EQ(hidden(), (Names{L"Balancier-1", L"Bati-1"}));
  }
  // Closed: only the user's own hidden component stays hidden.
  EXPECT_EQ(hidden(), Names{L"Balancier-1"});
  {
    auto* dialog = new CAxoidesDlg;
    dialog->SetTarget(CAxoidesDlg::kIdFirstPart);
    dialog->OnTreeCommand(32858, {Part(L"Bati")});
    dialog->SetTarget(CAxoidesDlg::kIdSecondPart);
    dialog->OnTreeCommand(32858, {Part(L"Bielle")});
    EXPECT_EQ(hidden(), (Names{L"Balancier-1", L"Manivelle-1"}));
    delete dialog;
  }
  EXPECT_EQ(hidden(), Names{L"Balancier-1"});
  options.isolatedPartAlone = option;
}

TEST_F(ModelConsultationTest, AResultFileOfAnotherStampDrawsNothingAndSaysNothing)
{
  RunKinematicStudy();
  mechanism->OnModified(TRUE);  // the file's stamp no longer matches
  mechanism->SetResultsValid(TRUE);
  const std::size_t before = Texts().size();
  CAxoidesDlg axoids;
  EXPECT_EQ(axoids.SetLink(Link(L"Pivot B")), 0);
  EXPECT_EQ(axoids.GetAxisCount(), 0);
  EXPECT_EQ(axoids.GetMotionTable(), nullptr);
  axoids.BuildOverlay();
  EXPECT_EQ(axoids.GetAxisLine().GetPointCount(), 0);
  EXPECT_EQ(Texts().size(), before);
}

TEST_F(ModelConsultationTest, EdgeCasesOfTheTorsorWindow)
{
  RunKinematicStudy();
  {
    // A cam link lists its first part over its second, the reference.
    CLink* cam = Link(L"Pivot C");
    cam->SetKind(52, FALSE);
    CConsultTorseurCinDlg dialog;
    ASSERT_EQ(dialog.SetObject(cam), 0);
    EXPECT_EQ(Control<QLineEdit>(dialog, 1075)->text(), QString("Balancier"));
    EXPECT_EQ(dialog.GetListedParts(), std::vector<std::wstring>{L"Bielle"});
    // A pick while a link is studied changes nothing.
    dialog.OnTreeCommand(32858, {Part(L"Manivelle")});
    EXPECT_EQ(dialog.GetListedParts(), std::vector<std::wstring>{L"Bielle"});
    // Another object than a part or a link is refused.
    EXPECT_NE(dialog.SetObject(mechanism.get()), 0);
  }
  {
    // Every refresh of the clipping box starts again from the assembly's box, doubled: it
    // does not grow from one object to the next.
    assembly.boxes[0] = {0, 0.4, -0.1, 0.3, -0.01, 0.01};
    CConsultTorseurCinDlg dialog;
    for (int round = 0; round < 3; ++round) {
      dialog.SetObject(round == 0 ? Part(L"Bielle") : nullptr);
      const box3& box = dialog.GetClipBox();
      EXPECT_NEAR(box.min(0), -0.2, 1e-12);
      EXPECT_NEAR(box.max(0), 0.6, 1e-12);
      EXPECT_NEAR(box.min(1), -0.3, 1e-12);
      EXPECT_NEAR(box.max(1), 0.5, 1e-12);
    }
    // The axis of the coupler relative to the frame reduced at its centre of gravity.
    dialog.GetPositionGroup()->GoTo(0);
    ASSERT_EQ(dialog.GetReductions().size(), 1u);
    EXPECT_TRUE(dialog.GetReductions()[0].axis.exists);
  }
}

TEST_F(ModelConsultationTest, ThePickOnTheAxoidsWindowIgnoresTheOtherPartsOwnPart)
{
  RunKinematicStudy();
  CAxoidesDlg dialog;
  dialog.SetTarget(CAxoidesDlg::kIdSecondPart);
  dialog.OnTreeCommand(32858, {Part(L"Bielle")});
  dialog.SetTarget(CAxoidesDlg::kIdFirstPart);
  dialog.OnTreeCommand(32858, {Part(L"Bielle")});  // the second part's own: ignored
  EXPECT_EQ(Control<QLineEdit>(dialog, 1482)->text(), QString());
  // A link studied: picks are ignored and the part edits disabled.
  CAxoidesDlg onLink;
  onLink.SetLink(Link(L"Pivot B"));
  EXPECT_FALSE(Control<QLineEdit>(onLink, 1482)->isEnabled());
  onLink.OnTreeCommand(32858, {Part(L"Balancier")});
  EXPECT_EQ(Control<QLineEdit>(onLink, 1482)->text(), QString("Manivelle"));
  EXPECT_EQ(Control<QLineEdit>(onLink, 1076)->text(), QString("Bielle"));
  // Multiplier 0 keeps the box and the sphere's radius is the half diagonal.
  assembly.boxes[0] = {0, 0.4, -0.1, 0.3, -0.01, 0.01};
  Control<QLineEdit>(onLink, 1231)->setText("1");
  const box3 kept = onLink.GetClipVolume().box;
  Control<QLineEdit>(onLink, 1231)->setText("0");
  const double half = 0.5 * std::sqrt(0.4 * 0.4 + 0.4 * 0.4 + 0.02 * 0.02);
  EXPECT_NEAR(onLink.GetClipVolume().radius, half, 1e-12);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(onLink.GetClipVolume().box.min(axis), kept.min(axis));
    EXPECT_EQ(onLink.GetClipVolume().box.max(axis), kept.max(axis));
  }
  // A multiplier outside 0 to 10 changes nothing (an edit given it otherwise than typed).
  Control<QLineEdit>(onLink, 1231)->setText("-2");
  EXPECT_NEAR(onLink.GetClipVolume().radius, half, 1e-12);
}

TEST_F(ModelConsultationTest, TheAxoidsMultiplierTypedKeyByKeyReadsAsTyped)
{
  // "0.5" typed digit by digit: the "0" that starts it is kept, the text reads as typed and
  // the sphere's radius is half the half diagonal of the assembly's box.
  RunKinematicStudy();
  assembly.boxes[0] = {0, 0.4, -0.1, 0.3, -0.01, 0.01};
  CAxoidesDlg dialog;
  dialog.SetLink(Link(L"Pivot B"));
  QLineEdit* edit = Control<QLineEdit>(dialog, 1231);
  edit->clear();
  QTest::keyClicks(edit, "0.5");
  EXPECT_EQ(edit->text(), QString("0.5"));
  const double half = 0.5 * std::sqrt(0.4 * 0.4 + 0.4 * 0.4 + 0.02 * 0.02);
  EXPECT_NEAR(dialog.GetClipVolume().radius, 0.5 * half, 1e-12);
  EXPECT_DOUBLE_EQ(dialog.GetMultiplier(), 0.5);
}

TEST_F(ModelConsultationTest, TheActionsOnTheIsolatedCouplerSumToItsMassTimesItsAcceleration)
{
  RunGravitySwing();
  ASSERT_FALSE(HasFatalFailure());
  CTvkResult store(mechanism.get());
  ASSERT_TRUE(store.Open(CTvkResult::kReading));
  std::unique_ptr<CTvkTable> linear(store.GetPartAccelerationTable(L"Bielle", L"Bati", 0));
  std::unique_ptr<CTvkTable> angular(store.GetPartAccelerationTable(L"Bielle", L"Bati", 1));
  std::unique_ptr<CTvkTable> centres(store.GetPartPositionTable(L"Bielle", L"Bati", 0));
  store.Close();
  ASSERT_NE(linear, nullptr);
  ASSERT_NE(angular, nullptr);
  ASSERT_NE(centres, nullptr);

  CConsultLoadsOnPartDlg dialog;
  dialog.AddPart(Part(L"Bielle"));
  // The coupler's weight, then the pins B and C.
  ASSERT_EQ(dialog.GetEntryCount(), 3);
  EXPECT_EQ(dialog.GetEntry(0).GetType(), 8);
  const double m = 2.0, weight = m * 9.81;
  const CTvkPoint3d g0 = Part(L"Bielle")->GetCentreOfGravity();
  const double izz = 0.02 - m * (g0.x * g0.x + g0.y * g0.y);  // about G, from the origin's
  ASSERT_GT(dialog.GetLastPosition(), 2);
  // Within 1e-7 of the weight: some of the solver's stored values carry single precision
  // (differences of a few 2^-21 N are met).
  for (int j = 0; j <= dialog.GetLastPosition(); ++j) {
    SCOPED_TRACE(j);
    dialog.GetPositionGroup()->GoTo(j);
    const vec3 G(centres->GetRecord(j) + 1);
    vec3 force(0, 0, 0), moment(0, 0, 0);
    for (int i = 0; i < dialog.GetEntryCount(); ++i) {
      const auto action = dialog.GetAction(i);
      ASSERT_TRUE(action.present);
      force += action.force;
      // The moment about G: its own plus that of the force applied at its point.
      const vec3 r(action.point[0] - G[0], action.point[1] - G[1], action.point[2] - G[2]);
      const vec3 f = action.force;
      moment += action.moment;
      moment += vec3(r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]);
    }
    const double* a = linear->GetRecord(j);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(force[k], m * a[1 + k], 1e-7 * weight) << k;
    EXPECT_NEAR(moment[2], izz * angular->GetRecord(j)[3], 1e-7 * weight);
  }
}

// The coupler's own frame turned a quarter turn about z from its axes ("Pièce"): each action
// shown is the world one on that frame's axes (x along the coupler's y, y along its -x), its
// point measured from the frame's origin; in both frames the actions sum to m a.
TEST_F(ModelConsultationTest, TheIsolatedPartsValuesAreGivenOnItsOwnFrame)
{
  const CTvkPoint3d framePoint(0.02, -0.01, 0.0);
  RunGravitySwing([&] {
    CTvkMatrix3x3 quarter;
    quarter(0, 0) = 0, quarter(0, 1) = 1, quarter(0, 2) = 0;
    quarter(1, 0) = -1, quarter(1, 1) = 0, quarter(1, 2) = 0;
    quarter(2, 0) = 0, quarter(2, 1) = 0, quarter(2, 2) = 1;
    Part(L"Bielle")->SetFrameMatrix(quarter);
    Part(L"Bielle")->SetFramePoint(framePoint);
  });
  ASSERT_FALSE(HasFatalFailure());
  CTvkResult store(mechanism.get());
  ASSERT_TRUE(store.Open(CTvkResult::kReading));
  std::unique_ptr<CTvkTable> linear(store.GetPartAccelerationTable(L"Bielle", L"Bati", 0));
  store.Close();
  ASSERT_NE(linear, nullptr);

  CConsultLoadsOnPartDlg dialog;
  dialog.AddPart(Part(L"Bielle"));
  ASSERT_EQ(dialog.GetEntryCount(), 3);
  Control<QRadioButton>(dialog, 1502)->click();
  ASSERT_TRUE(Control<QRadioButton>(dialog, 1502)->isChecked());
  const CTvkTable* motion = dialog.GetMotionTable();
  ASSERT_NE(motion, nullptr);
  const int coupler = mechanism->GetParts().FindIndexByName(L"Bielle", FALSE);
  const double m = 2.0, weight = m * 9.81;
  ASSERT_GT(dialog.GetLastPosition(), 2);
  for (int j = 0; j <= dialog.GetLastPosition(); ++j) {
    SCOPED_TRACE(j);
    dialog.GetPositionGroup()->GoTo(j);
    // The coupler's axes and origin at this position, from its placement seen from the frame.
    const double* placement = motion->GetRecord(j) + 1 + 28 * coupler + 16;
    const vec3 xPart(placement), yPart(placement + 3), zPart(placement + 6);
    vec3 origin(placement + 9);
    for (int k = 0; k < 3; ++k) origin[k] += framePoint.x * xPart[k] + framePoint.y * yPart[k] + framePoint.z * zPart[k];
    const vec3 axes[3] = {yPart, vec3(-xPart[0], -xPart[1], -xPart[2]), zPart};
    auto on = [&](const vec3& v) {
      vec3 out(0, 0, 0);
      for (int a = 0; a < 3; ++a) out[a] = v[0] * axes[a][0] + v[1] * axes[a][1] + v[2] * axes[a][2];
      return out;
    };
    vec3 worldSum(0, 0, 0), partSum(0, 0, 0);
    for (int i = 0; i < dialog.GetEntryCount(); ++i) {
      const auto world = dialog.GetAction(i);
      const auto shown = dialog.GetShownAction(i);
      ASSERT_TRUE(world.present);
      ASSERT_TRUE(shown.present);
      const vec3 f = on(world.force), mo = on(world.moment), p = on(vec3(world.point[0] - origin[0],
                                                                         world.point[1] - origin[1],
                                                                         world.point[2] - origin[2]));
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(shown.force[k], f[k], 1e-12) << i << " " << k;
        EXPECT_NEAR(shown.moment[k], mo[k], 1e-12) << i << " " << k;
        EXPECT_NEAR(shown.point[k], p[k], 1e-12) << i << " " << k;
      }
      worldSum += world.force;
      partSum += shown.force;
    }
    const vec3 a(linear->GetRecord(j) + 1);
    const vec3 ma = on(vec3(m * a[0], m * a[1], m * a[2]));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(worldSum[k], m * a[k], 1e-7 * weight) << k;
      EXPECT_NEAR(partSum[k], ma[k], 1e-7 * weight) << k;
    }
  }
  // The general frame gives the world values again.
  Control<QRadioButton>(dialog, 1503)->click();
  for (int i = 0; i < dialog.GetEntryCount(); ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(dialog.GetShownAction(i).force[k], dialog.GetAction(i).force[k]);
  }
}


TEST_F(ModelConsultationTest, TheTorsorsComponentArrowsFollowTheSelectedRowOfEitherList)
{
  RunKinematicStudy();
  CConsultTorseurCinDlg dialog;
  ASSERT_EQ(dialog.SetObject(Part(L"Bielle")), 0);
  dialog.GetPositionGroup()->GoTo(3);
  EXPECT_EQ(dialog.GetComponentArrowCount(), 0);  // no row selected
  // One reduction point: selecting its row in the reduction list (its notice 4025) selects
  // the row; the coupler turns about z and its point moves in the plane: three arrows.
  dialog.SetReductionPoints({L"P"}, {vec3(0.1, 0.05, 0)});
  EXPECT_EQ(dialog.GetComponentArrowCount(), 0);
  Control<CSymbolList>(dialog, CConsultTorseurCinDlg::kIdReductionList)->SetItemSelected(0, true);
  EXPECT_EQ(dialog.GetComponentArrowCount(), 3);
  Control<CSymbolList>(dialog, CConsultTorseurCinDlg::kIdReductionList)->SetItemSelected(0, false);
  EXPECT_EQ(dialog.GetComponentArrowCount(), 0);
}

// "Auto" of the torsor and isolation windows: nothing without a studied or isolated part; a
// scale or multiplier made invalid while animating stops the animation and unticks "Auto",
// a valid one keeps it running.
TEST_F(ModelConsultationTest, AutoRunsOnlyWithAPartAndStopsOnAnInvalidScale)
{
  RunKinematicStudy();
  CConsultTorseurCinDlg torsor;
  CConsultLoadsOnPartDlg isolation;
  struct Case {
    CModelConsultation* dialog;
    std::function<void()> addPart;  ///< empty: the dialog has its part already
    int scale;
  };
  const Case cases[] = {
      {&torsor, [&] { torsor.SetObject(Part(L"Bielle")); }, CConsultTorseurCinDlg::kIdResultantScale},
      {&torsor, {}, CConsultTorseurCinDlg::kIdMomentScale},
      {&isolation, [&] { isolation.AddPart(Part(L"Bielle")); }, CConsultLoadsOnPartDlg::kIdResultantScale},
      {&isolation, {}, CConsultLoadsOnPartDlg::kIdMomentScale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    CPositionGroup& group = *c.dialog->GetPositionGroup();
    auto* autoButton = Control<QAbstractButton>(*c.dialog, CPositionGroup::kIdAuto);
    auto* scale = Control<QLineEdit>(*c.dialog, c.scale);
    if (c.addPart) {
      autoButton->click();
      EXPECT_FALSE(group.IsAnimating());
      EXPECT_FALSE(autoButton->isChecked());
      c.addPart();
    }
    autoButton->click();
    ASSERT_TRUE(group.IsAnimating());
    scale->setText("2.5");
    EXPECT_TRUE(group.IsAnimating());
    scale->setText("-1");
    EXPECT_FALSE(group.IsAnimating());
    EXPECT_FALSE(autoButton->isChecked());
    // Refused while a value is invalid; running again once it is mended.
    autoButton->click();
    EXPECT_FALSE(group.IsAnimating());
    scale->setText("1");
    autoButton->click();
    EXPECT_TRUE(group.IsAnimating());
    group.SetAnimating(false);
  }
}

// The value table's positions are the point tables' metres, whatever the document's unit
// (here millimetres): the same numbers the velocities in m/s sit beside.
TEST_F(ModelConsultationTest, TheEqualProjectionPositionsAreInMetresInAMillimetreDocument)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  RunKinematicStudy();
  CEquiprojectiviteDlg dialog;
  dialog.OnTreeCommand(32858, {Part(L"Bielle")});
  dialog.SetPoints({L"Point I", L"Point II"}, {vec3(0.15, 0.02, 0), vec3(0.21, 0.1, 0)});
  dialog.GetPositionGroup()->GoTo(5);
  vec3 a, b, va, vb, pa, pb;
  ASSERT_TRUE(dialog.GetState(a, b, va, vb, pa, pb));
  // Four significant digits of the metres: within half a unit of the last one.
  for (int k = 0; k < 3; ++k) {
    for (const auto& [row, expected] : {std::pair{1, a[k]}, std::pair{5, b[k]}}) {
      bool read = false;
      const double shown = dialog.CellText(row, k + 1).toDouble(&read);
      ASSERT_TRUE(read) << dialog.CellText(row, k + 1).toStdString();
      EXPECT_NEAR(shown, expected, 5e-4 * std::fabs(expected) + 1e-12) << row << " " << k;
    }
  }
}

// The values as " %-12.3e" writes them, each table with its own zero: the kinematic torsor's
// and the equal projections' write a value below 1e-12 in magnitude as 0, the part isolation's
// a value of magnitude 1e-6 or less.
TEST(ModelConsultationFormat, ValuesAreWrittenWithFourDigitsAndTinyOnesAreZero)
{
  using Format = QString (*)(double);
  const Format torsor = &CModelConsultation::FormatValue, isolation = &CModelConsultation::FormatLoadValue;
  const struct {
    Format format;
    double value;
    const char* text;
  } cases[] = {
      {torsor, 9.42477796076938, " 9.425e+00   "},  // 3 pi
      {torsor, -0.000123456, " -1.235e-04  "},
      {torsor, 1e-12, " 1.000e-12   "},
      {torsor, -1e-12, " -1.000e-12  "},
      {torsor, 9.99e-13, " 0.000e+00   "},
      {torsor, -5e-13, " 0.000e+00   "},
      {torsor, 1e-6, " 1.000e-06   "},
      {torsor, std::nan(""), " 0.000e+00   "},
      {isolation, 9.42477796076938, " 9.425e+00   "},
      {isolation, 1e-6, " 0.000e+00   "},
      {isolation, -1e-6, " 0.000e+00   "},
      {isolation, 5e-7, " 0.000e+00   "},
      {isolation, 1.001e-6, " 1.001e-06   "},
      {isolation, -1.001e-6, " -1.001e-06  "},
      {isolation, 1e-12, " 0.000e+00   "},
      {isolation, std::numeric_limits<double>::infinity(), " 0.000e+00   "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.format(c.value), QString(c.text)) << (c.format == torsor ? "torsor " : "isolation ") << c.value;
  }
}

namespace {

// The four windows, each with what it needs to animate: the axoids of pin B, the coupler
// studied, isolated, or carrying the two points.
class ConsultationControlsTest : public ModelConsultationTest {
 public:
  enum Window { kAxoids, kTorsor, kIsolation, kEqualProjections };
  std::unique_ptr<CModelConsultation> Open(Window window)
  {
    if (window == kAxoids) {
      auto axoids = std::make_unique<CAxoidesDlg>();
      axoids->SetLink(Link(L"Pivot B"));
      return axoids;
    }
    if (window == kTorsor) {
      auto torsor = std::make_unique<CConsultTorseurCinDlg>();
      torsor->SetObject(Part(L"Bielle"));
      return torsor;
    }
    if (window == kIsolation) {
      auto isolation = std::make_unique<CConsultLoadsOnPartDlg>();
      isolation->AddPart(Part(L"Bielle"));
      return isolation;
    }
    auto points = std::make_unique<CEquiprojectiviteDlg>();
    points->OnTreeCommand(32858, {Part(L"Bielle")});
    points->SetPoints({L"Point I", L"Point II"}, {vec3(0.15, 0.02, 0), vec3(0.21, 0.1, 0)});
    return points;
  }
  /// Lets the 1 ms timer of the top speed tick a few times.
  static void LetTheTimerRun() { QTest::qWait(40); }
  /// Waits until the animation has moved the position, however loaded the machine.
  static bool Moved(CPositionGroup& group)
  {
    return tvk_test::WaitUntil([&] { return group.GetPosition() > 0; });
  }
};

}  // namespace

// "Auto" starts only on values that read: with a position, an interval, a scale, a
// multiplier or a size that does not, the box is unticked, nothing moves and the text stays;
// once mended the animation runs.
TEST_F(ConsultationControlsTest, AutoStartsOnlyWhenEveryValueReads)
{
  RunKinematicStudy();
  struct Case {
    Window window;
    int id;
    const char* bad;
    const char* good;
  };
  const Case cases[] = {
      {kAxoids, 1092, "abc", "0"},          {kAxoids, 1230, "abc", "1"},
      {kAxoids, 1231, "abc", "1"},          {kTorsor, 1092, "7x", "0"},
      {kTorsor, 1230, "0", "2"},            {kTorsor, 1186, "abc", "1"},
      {kTorsor, 1189, "", "1"},             {kIsolation, 1092, "100001", "0"},
      {kIsolation, 1186, "abc", "1"},       {kIsolation, 1189, "-2", "1"},
      {kEqualProjections, 1092, "abc", "0"}, {kEqualProjections, 1230, "101", "1"},
      {kEqualProjections, 1186, "abc", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " " << c.id << " " << c.bad);
    auto dialog = Open(c.window);
    CPositionGroup& group = *dialog->GetPositionGroup();
    ASSERT_GT(group.GetLast(), 0);
    auto* autoButton = Control<QAbstractButton>(*dialog, CPositionGroup::kIdAuto);
    auto* edit = Control<QLineEdit>(*dialog, c.id);
    ASSERT_NE(edit, nullptr);
    edit->setText(c.bad);
    autoButton->click();
    EXPECT_FALSE(group.IsAnimating());
    EXPECT_FALSE(autoButton->isChecked());
    LetTheTimerRun();
    EXPECT_EQ(group.GetPosition(), 0);
    EXPECT_EQ(edit->text(), QString(c.bad));
    edit->setText(c.good);
    autoButton->click();
    EXPECT_TRUE(group.IsAnimating());
    EXPECT_TRUE(Moved(group)) << group.GetPosition();
    group.SetAnimating(false);
  }
}

// A value typed while the animation runs: the torsor's scales, the isolation's multipliers
// and the points' size stop it and untick "Auto" when they do not read, and keep it running
// when they do; the axoids' multiplier that does not read is not taken (the clipping volume
// stays) and the animation goes on.
TEST_F(ConsultationControlsTest, AValueTypedWhileAnimatingStopsItOnlyWhereItMust)
{
  RunKinematicStudy();
  struct Case {
    Window window;
    int id;
    bool stops;
  };
  const Case cases[] = {{kTorsor, 1186, true},      {kTorsor, 1189, true},
                        {kIsolation, 1186, true},   {kIsolation, 1189, true},
                        {kEqualProjections, 1186, true}, {kAxoids, 1231, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " " << c.id);
    auto dialog = Open(c.window);
    CPositionGroup& group = *dialog->GetPositionGroup();
    auto* autoButton = Control<QAbstractButton>(*dialog, CPositionGroup::kIdAuto);
    auto* edit = Control<QLineEdit>(*dialog, c.id);
    edit->setText("2");
    autoButton->click();
    ASSERT_TRUE(group.IsAnimating());
    edit->setText("3");
    EXPECT_TRUE(group.IsAnimating());
    const double radius =
        c.window == kAxoids ? static_cast<CAxoidesDlg&>(*dialog).GetClipVolume().radius : 0.0;
    edit->setText("abc");
    EXPECT_EQ(group.IsAnimating(), !c.stops);
    EXPECT_EQ(autoButton->isChecked(), !c.stops);
    if (c.window == kAxoids) {
      EXPECT_EQ(static_cast<CAxoidesDlg&>(*dialog).GetClipVolume().radius, radius);
    }
    group.SetAnimating(false);
  }
}

// Picking another part in the axoids window stops the timer only: "Auto" stays ticked, the
// steps hidden and the slider shown, and the window stays at position 0 until "Auto" is
// clicked, which gives the steps back.
TEST_F(ConsultationControlsTest, APickInTheAxoidsWindowStopsTheTimerAndKeepsAuto)
{
  RunKinematicStudy();
  CAxoidesDlg dialog;
  dialog.show();
  dialog.SetTarget(CAxoidesDlg::kIdFirstPart);
  dialog.OnTreeCommand(32858, {Part(L"Bati")});
  dialog.SetTarget(CAxoidesDlg::kIdSecondPart);
  dialog.OnTreeCommand(32858, {Part(L"Balancier")});
  CPositionGroup& group = *dialog.GetPositionGroup();
  auto* autoButton = Control<QAbstractButton>(dialog, CPositionGroup::kIdAuto);
  autoButton->click();
  ASSERT_TRUE(Moved(group)) << group.GetPosition();
  dialog.OnTreeCommand(32858, {Part(L"Bielle")});
  EXPECT_EQ(Control<QLineEdit>(dialog, 1076)->text(), QString("Bielle"));
  EXPECT_TRUE(autoButton->isChecked());
  EXPECT_FALSE(Control<QWidget>(dialog, CPositionGroup::kIdNext)->isVisible());
  EXPECT_FALSE(Control<QWidget>(dialog, CPositionGroup::kIdPosition)->isEnabled());
  EXPECT_TRUE(Control<QSlider>(dialog, CPositionGroup::kIdSpeed)->isVisible());
  LetTheTimerRun();
  EXPECT_EQ(group.GetPosition(), 0);
  autoButton->click();
  EXPECT_FALSE(autoButton->isChecked());
  EXPECT_TRUE(Control<QWidget>(dialog, CPositionGroup::kIdNext)->isVisible());
  EXPECT_TRUE(Control<QWidget>(dialog, CPositionGroup::kIdPosition)->isEnabled());
  LetTheTimerRun();
  EXPECT_EQ(group.GetPosition(), 0);
}

// The spin beside each scale, multiplier, size and interval is the edit's arrows: it shows
// no number of its own, steps the number typed in the edit, and a keystroke that makes no
// number is undone.
TEST_F(ConsultationControlsTest, EachSpinStepsTheNumberItsEditHolds)
{
  RunKinematicStudy();
  struct Case {
    Window window;
    int edit, spin;
    const char* up;    ///< after "3" typed, one step up
    const char* down;  ///< then two steps down
  };
  const Case cases[] = {
      {kTorsor, 1186, 1187, "3.5", "2.5"},    {kTorsor, 1189, 1190, "3.5", "2.5"},
      {kIsolation, 1186, 1187, "3.5", "2.5"}, {kIsolation, 1189, 1190, "3.5", "2.5"},
      {kEqualProjections, 1186, 1187, "3.5", "2.5"}, {kAxoids, 1231, 1011, "3.25", "2.75"},
      {kAxoids, 1230, 1010, "4", "2"},         {kTorsor, 1230, 1010, "4", "2"},
      {kIsolation, 1230, 1010, "4", "2"},      {kEqualProjections, 1230, 1010, "4", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " " << c.edit);
    auto dialog = Open(c.window);
    auto* edit = Control<QLineEdit>(*dialog, c.edit);
    auto* spin = Control<QWidget>(*dialog, c.spin);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(edit->text(), QString("1"));
    EXPECT_TRUE(spin->findChildren<QLineEdit*>().isEmpty());
    edit->selectAll();
    QTest::keyClicks(edit, "3");
    EXPECT_EQ(edit->text(), QString("3"));
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), QString("3"));
    auto* up = spin->findChild<QToolButton*>("up");
    auto* down = spin->findChild<QToolButton*>("down");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    up->click();
    EXPECT_EQ(edit->text(), QString(c.up));
    down->click();
    down->click();
    EXPECT_EQ(edit->text(), QString(c.down));
  }
}

// A pick in the isolation and torsor windows replaces every selected row, going where the
// first of them was, or is appended when none is selected; a part listed already is not
// taken, whether picked or given again.
TEST_F(ConsultationControlsTest, APickReplacesEverySelectedRowAtTheFirstOfThem)
{
  RunKinematicStudy();
  using Names = std::vector<std::wstring>;
  struct Case {
    Window window;
    Names listed;
    std::vector<int> selected;
    const wchar_t* picked;
    Names expected;
  };
  const Case cases[] = {
      {kIsolation, {L"Manivelle", L"Balancier"}, {0, 1}, L"Bielle", {L"Bielle"}},
      {kIsolation, {L"Manivelle", L"Bielle", L"Balancier"}, {1, 2}, L"Bati", {L"Manivelle", L"Bati"}},
      {kIsolation, {L"Manivelle", L"Bielle", L"Balancier"}, {0, 2}, L"Bati", {L"Bati", L"Bielle"}},
      {kIsolation, {L"Manivelle", L"Bielle"}, {1}, L"Manivelle", {L"Manivelle", L"Bielle"}},
      {kIsolation, {L"Manivelle"}, {}, L"Bielle", {L"Manivelle", L"Bielle"}},
      {kIsolation, {L"Bielle", L"Bielle"}, {}, L"Bielle", {L"Bielle"}},
      {kTorsor, {L"Manivelle", L"Balancier"}, {0, 1}, L"Bielle", {L"Bielle"}},
      {kTorsor, {L"Bielle", L"Balancier"}, {1}, L"Manivelle", {L"Bielle", L"Manivelle"}},
      {kTorsor, {L"Bielle", L"Balancier"}, {0}, L"Balancier", {L"Bielle", L"Balancier"}},
      {kTorsor, {L"Bielle", L"Bielle"}, {}, L"Bielle", {L"Bielle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " " << c.listed.size() << " " << c.selected.size());
    std::unique_ptr<CModelConsultation> dialog;
    std::function<Names()> studied;
    if (c.window == kIsolation) {
      auto isolation = std::make_unique<CConsultLoadsOnPartDlg>();
      for (const std::wstring& name : c.listed) isolation->AddPart(Part(name.c_str()));
      studied = [d = isolation.get()] {
        Names names;
        for (CPart* part : d->GetIsolatedParts()) names.push_back(part->GetName());
        return names;
      };
      dialog = std::move(isolation);
    } else {
      auto torsor = std::make_unique<CConsultTorseurCinDlg>();
      for (const std::wstring& name : c.listed) torsor->SetObject(Part(name.c_str()));
      studied = [d = torsor.get()] { return d->GetListedParts(); };
      dialog = std::move(torsor);
    }
    auto* list = Control<CSymbolList>(*dialog, 1046);
    for (int row : c.selected) list->SetItemSelected(row, true);
    dialog->OnTreeCommand(32858, {Part(c.picked)});
    Names rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdWString());
    EXPECT_EQ(rows, c.expected);
    EXPECT_EQ(studied(), c.expected);
  }
}

// The last listed part deleted (the Delete key in list 1046): no table and no last position
// remain ("Fin [0]"), and the steps and "Auto" move nothing.
TEST_F(ConsultationControlsTest, WithNoPartListedTheStepsMoveNothing)
{
  RunKinematicStudy();
  for (Window window : {kIsolation, kTorsor}) {
    SCOPED_TRACE(window);
    auto dialog = Open(window);
    CPositionGroup& group = *dialog->GetPositionGroup();
    Control<QPushButton>(*dialog, CPositionGroup::kIdNext)->click();
    ASSERT_EQ(group.GetPosition(), 1);
    EXPECT_EQ(Control<QPushButton>(*dialog, CPositionGroup::kIdLast)->toolTip(), QString("Fin [36]"));
    auto* list = Control<CSymbolList>(*dialog, 1046);
    list->SetItemSelected(0, true);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->count(), 0);
    EXPECT_EQ(dialog->GetMotionTable(), nullptr);
    EXPECT_EQ(dialog->GetLastPosition(), 0);
    EXPECT_EQ(Control<QPushButton>(*dialog, CPositionGroup::kIdLast)->toolTip(), QString("Fin [0]"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, CPositionGroup::kIdPosition)->text(), QString("0"));
    for (int id : {CPositionGroup::kIdNext, CPositionGroup::kIdPrevious, CPositionGroup::kIdLast,
                   CPositionGroup::kIdAuto}) {
      Control<QAbstractButton>(*dialog, id)->click();
      EXPECT_EQ(group.GetPosition(), 0) << id;
    }
    EXPECT_FALSE(group.IsAnimating());
  }
}

// The value grid: its first column keeps its width (or its labels' when wider) and the
// three value columns share the rest of the grid's client width equally (the equal projections' one pixel less each), as
// the window is widened; the grid is never too narrow for the longest value.
TEST_F(ConsultationControlsTest, TheValueColumnsShareTheWidthAfterTheFirst)
{
  RunKinematicStudy();
  struct Case {
    Window window;
    int first, less;
  };
  const Case cases[] = {{kTorsor, 45, 0}, {kIsolation, 45, 0}, {kEqualProjections, 55, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window);
    auto dialog = Open(c.window);
    dialog->show();
    Control<QAbstractButton>(*dialog, 1317)->click();
    auto* grid = Control<QTableWidget>(*dialog, 1435);
    ASSERT_NE(grid, nullptr);
    const int longest = grid->fontMetrics().horizontalAdvance(CModelConsultation::FormatNumber(-1.0e-100));
    int previous = 0;
    for (int wider : {0, 90, 301}) {
      SCOPED_TRACE(wider);
      dialog->resize(dialog->minimumSizeHint().width() + wider, dialog->height());
      QApplication::processEvents();
      const int client = grid->viewport()->width();
      // Its own width unless its bold labels need more in this font, and no more than they do.
      const int first = grid->columnWidth(0);
      int labels = 0;
      for (int row = 0; row < grid->rowCount(); ++row) {
        labels = std::max(labels, QFontMetrics(grid->item(row, 0)->font()).horizontalAdvance(grid->item(row, 0)->text()));
      }
      EXPECT_GE(first, c.first);
      EXPECT_GT(first, labels);
      EXPECT_LE(first, std::max(c.first, labels + 24));
      for (int column = 1; column < 4; ++column) {
        EXPECT_EQ(grid->columnWidth(column), (client - first) / 3 - c.less) << column;
      }
      EXPECT_GT(grid->columnWidth(1), longest);
      EXPECT_GT(grid->columnWidth(1), previous);
      previous = grid->columnWidth(1);
    }
  }
}

}  // namespace tvk_model_test
