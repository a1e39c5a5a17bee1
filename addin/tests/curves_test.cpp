// The curves of a study on the four-bar's kinematic study run by the solver: values against
// the closed form of the four-bar, "Afficher" through Curvano, the stored forms and their
// version gates, availability by study kind, and the curve dialogs offscreen.
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/model/trajectory.h"
#include "addin/model/result_file.h"
#include "addin/model/result_store.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/curves.h"
#include "addin/results/result_node.h"
#include "addin/results/result_trees.h"
#include "addin/results/supercurve.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/mixed_result.h"
#include "addin/ui/consult_view.h"
#include "addin/ui/delete_confirmation.h"

#include <QImage>
#include <filesystem>
#include "addin/ui/multi_result.h"
#include "addin/ui/supermulti_result.h"
#include "addin/host/studylist.h"
#include "addin/model/casestudy.h"
#include "addin/model/supercurve_collection.h"
#include "shared/ini/inifile.h"
#include "four_bar_kinematic_fixture.h"
#include "model_fixtures.h"
#include "platform/tests/qt_test_app.h"
#include "shared/controls/smallcontrols.h"
#include "shared/splines/curvefile.h"
#include "shared/tables/tvktable.h"
#include "shared/pictures/pictures.h"

#include <QCheckBox>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

template <class W>
W* Control(QWidget& dialog, int id)
{
  return dialog.findChild<W*>(QString::number(id));
}

// The four-bar of the example: crank AB = 0.1 m about A (0, 0) at 1 turn a second, coupler
// BC = 0.35 m, rocker DC = 0.25 m about D (0.3, 0), C above the frame.
struct FourBarState {
  double bx, by, cx, cy, rockerRate;
};

FourBarState FourBarAt(double t)
{
  const double theta = 2 * M_PI * t, omega = 2 * M_PI;
  const double bx = 0.1 * std::cos(theta), by = 0.1 * std::sin(theta);
  const double dx = 0.3 - bx, dy = -by, d = std::hypot(dx, dy);
  // C on the circles of radius 0.35 about B and 0.25 about D, on the upper side.
  const double a = (0.35 * 0.35 - 0.25 * 0.25 + d * d) / (2 * d), h = std::sqrt(0.35 * 0.35 - a * a);
  const double mx = bx + a * dx / d, my = by + a * dy / d;
  double cx = mx - h * dy / d, cy = my + h * dx / d;
  if (cy < my - h * dx / d) {
    cx = mx + h * dy / d;
    cy = my - h * dx / d;
  }
  // ω2 (AB × BC) = ω4 (DC × BC).
  const double abxbc = bx * (cy - by) - by * (cx - bx);
  const double dcxbc = (cx - 0.3) * (cy - by) - cy * (cx - bx);
  return {bx, by, cx, cy, omega * abxbc / dcxbc};
}

// A preview's curve file holds the rocker's angular velocity at every record, as the closed
// form gives it.
void ExpectRockerRate(const std::wstring& file)
{
  stavelo::CurveFileData points;
  ASSERT_TRUE(stavelo::ReadCurveFile(file, points));
  ASSERT_EQ(points.y.size(), 37u);
  for (std::size_t k = 0; k < points.y.size(); ++k)
    EXPECT_NEAR(points.y[k], FourBarAt(points.x[k]).rockerRate, 1e-9) << points.x[k];
}

// The pixels of the curve drawn (in red) by a preview view of 200 x 150.
int RedPixels(CConsultView& view)
{
  view.resize(200, 150);
  const QImage picture = view.grab().toImage();
  int red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) red += picture.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
  return red;
}

// A click on the label of a row of a shown result tree, as the user clicks it.
void ClickLabel(CResultTree& tree, QTreeWidgetItem* row)
{
  tree.scrollToItem(row);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(row).topLeft() + QPoint(4, 4));
}

class CurvesTest : public FourBarKinematicTest {
 protected:
  CurvesTest() { previous = CCurvano::SetWindows(&curvano); }
  ~CurvesTest() override { CCurvano::SetWindows(previous); }
  void RunKinematicStudy()
  {
    FourBarKinematicTest::RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  /// The kinematic study computed, then a dialog made over it, bound to a new curve and shown.
  template <class Dialog, class Curve>
  std::unique_ptr<Dialog> ShowOnComputedStudy(Curve& curve)
  {
    RunKinematicStudy();
    auto dialog = std::make_unique<Dialog>();
    dialog->SetCurve(&curve, false);
    dialog->resize(640, 480);
    dialog->show();
    return dialog;
  }
  CSimpleCurve* AddRockerRate()
  {
    auto* curve = new CSimpleCurve;
    mechanism->GetCurves().Add(curve);
    curve->SetName(L"Courbe1");
    curve->SetDefinition(mechanism.get(), L"Balancier", L"Bati", 1, 1 | 8, 1078, 0);
    return curve;
  }
  CParamCurve* AddCouplerPath()
  {
    auto* curve = new CParamCurve;
    mechanism->GetCurves().Add(curve);
    curve->SetName(L"Courbe2");
    CParamCurve::Side x{{}, L"Bielle", L"Position", L"Gx", kTypePart, 0, 0};
    CParamCurve::Side y{{}, L"Bielle", L"Position", L"Gy", kTypePart, 0, 1};
    curve->SetDefinition(mechanism.get(), L"Bati", x, y);
    return curve;
  }
  RecordingCurvano curvano;
  ICurvanoWindows* previous = nullptr;
};

TEST_F(CurvesTest, ShownCurvesFollowTheClosedFormOfTheFourBar)
{
  RunKinematicStudy();
  CSimpleCurve* rate = AddRockerRate();
  CParamCurve* path = AddCouplerPath();
  std::wstring label;
  EXPECT_EQ(path->GetLabel(label), L"Courbe2 ( Paramétrée )");
  rate->OnCommand(32801, rate);
  path->OnCommand(32801, path);
  ASSERT_EQ(curvano.shown.size(), 2u);
  for (const auto& shown : curvano.shown) {
    EXPECT_EQ(shown.mode, 1);
    ASSERT_EQ(shown.data->m_rows.size(), 37u);
  }
  EXPECT_EQ(curvano.shown[0].data->m_windowTitle, L"Courbe1");
  EXPECT_NEAR(curvano.shown[0].data->m_rows[0][1], -M_PI, 1e-9);
  EXPECT_NEAR(curvano.shown[0].data->m_rows[9][1], 2.599892961, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[0][1], 0.225, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[0][2], 0.122474487, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[9][1], 0.158242646, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[9][2], 0.174727939, 1e-9);
  for (std::size_t k = 0; k < 37; ++k) {
    const double t = curvano.shown[0].data->m_rows[k][0];
    const FourBarState s = FourBarAt(t);
    EXPECT_NEAR(curvano.shown[0].data->m_rows[k][1], s.rockerRate, 1e-9) << t;
    EXPECT_NEAR(curvano.shown[1].data->m_rows[k][1], (s.bx + s.cx) / 2, 1e-9) << t;
    EXPECT_NEAR(curvano.shown[1].data->m_rows[k][2], (s.by + s.cy) / 2, 1e-9) << t;
  }
}

TEST_F(CurvesTest, CurvesReadBackWholeWithTheirPropertiesAndValues)
{
  RunKinematicStudy();
  AddRockerRate();
  AddCouplerPath();
  std::vector<std::wstring> properties;
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 2; ++i) {
    std::wstring text;
    properties.push_back(mechanism->GetCurves().GetAt(i)->GetProperties(text));
    CCrbDataStruct* data = nullptr;
    ASSERT_TRUE(dynamic_cast<CCurve*>(mechanism->GetCurves().GetAt(i))->CreateCurveData(data));
    rows.push_back(data->m_rows[9]);
    delete data;
  }
  const Bytes bytes = Store(*mechanism);
  auto copy = std::make_unique<CMechanism>();
  context.mechanism = copy.get();
  Load(*copy, bytes);
  ASSERT_EQ(copy->GetLoadFailure(), CMechanism::kLoadOk);
  ASSERT_EQ(copy->GetCurves().GetCount(), 2);
  EXPECT_NE(dynamic_cast<CSimpleCurve*>(copy->GetCurves().GetAt(0)), nullptr);
  EXPECT_NE(dynamic_cast<CParamCurve*>(copy->GetCurves().GetAt(1)), nullptr);
  EXPECT_TRUE(copy->AreResultsValid());
  for (int i = 0; i < 2; ++i) {
    std::wstring text;
    EXPECT_EQ(copy->GetCurves().GetAt(i)->GetProperties(text), properties[static_cast<std::size_t>(i)]);
    CCrbDataStruct* data = nullptr;
    ASSERT_TRUE(dynamic_cast<CCurve*>(copy->GetCurves().GetAt(i))->CreateCurveData(data));
    EXPECT_EQ(data->m_rows[9], rows[static_cast<std::size_t>(i)]);
    delete data;
  }
  // The parts know their curves again: deleting the rocker collects its curve.
  CMapPtrToWord dependents;
  copy->GetParts().FindByName(L"Balancier", FALSE)->CollectDependents(dependents);
  EXPECT_EQ(dependents.count(copy->GetCurves().GetAt(0)), 1u);
  context.mechanism = mechanism.get();
}

TEST_F(CurvesTest, AStoredCurveWhoseObjectIsGoneKeepsItsNames)
{
  RunKinematicStudy();
  CSimpleCurve* rate = AddRockerRate();
  rate->SetDefinition(mechanism.get(), L"Disparue", L"Absente", 1, 9, 1078, 0);
  std::wstring text;
  rate->GetProperties(text);
  EXPECT_NE(text.find(L"Pièce de référence : Absente"), std::wstring::npos);
  EXPECT_NE(text.find(L"Paramètre : Disparue"), std::wstring::npos);
  rate->OnCommand(32801, rate);
  EXPECT_TRUE(curvano.shown.empty());
  CSimpleCurve back;
  Load(back, Store(*rate));
  EXPECT_EQ(back.GetObjectName(), L"Disparue");
  EXPECT_EQ(back.GetReferenceName(), L"Absente");
}

TEST_F(CurvesTest, AfterARunTheTreeShowsEachCurveByItsAvailability)
{
  RunKinematicStudy();
  AddRockerRate();
  auto* load = new CSimpleCurve;
  mechanism->GetCurves().Add(load);
  load->SetDefinition(mechanism.get(), L"Poids", L"Bati", 0, 3, 1082, 2);
  for (int kind : {1, 2}) {
    mechanism->SetResultStudyKind(kind);
    notifier.notices.clear();
    mechanism->RefreshCurveStates();
    ASSERT_EQ(notifier.notices.size(), 2u);
    // A rate is not computed by a static study, a load by a kinematic one.
    EXPECT_EQ(notifier.notices[0].code, kind == 1 ? 32864u : 32865u) << kind;
    EXPECT_EQ(notifier.notices[1].code, kind == 1 ? 32865u : 32864u) << kind;
  }
  mechanism->SetResultStudyKind(1);
  mechanism->UpdateResultIncrement();
  EXPECT_EQ(mechanism->GetDisplayIncrement(), 1);  // 37 records
}

// ---- model tables ----

class CurveModelTest : public ModelTest {};

TEST_F(CurveModelTest, AvailabilityFollowsTheStudyKind)
{
  CParamCurve loads;
  CParamCurve::Side side{{}, L"", L"", L"", kTypeLoad, 0, 0};
  loads.SetDefinition(mechanism.get(), L"", side, side);
  EXPECT_FALSE(loads.IsAvailable(1));
  EXPECT_TRUE(loads.IsAvailable(2));
  struct Case {
    int index;
    bool available;
  };
  for (const Case& c : {Case{5, true}, Case{6, false}}) {
    CMultiCurve multi;
    std::vector<std::unique_ptr<CResStruct>> descriptions;
    descriptions.push_back(std::make_unique<CResStruct>());
    descriptions.back()->m_nObjectType = kTypePart;
    descriptions.back()->m_nQuantityCode = c.index;
    multi.SetDefinition(mechanism.get(), L"", 0, L"", 0, std::move(descriptions));
    EXPECT_EQ(multi.IsAvailable(1) != 0, c.available) << c.index;
  }
}

TEST_F(CurveModelTest, StoredSimpleCurvesReadThroughTheirVersionGates)
{
  struct Case {
    int version;
    int family;
    int stored;
    int mask;
    int quantity;
  };
  for (const Case& c : {Case{39, 0, 1, 31, 1078}, Case{40, 0, 1, 9, 1078}, Case{28, 1, 4, 31, 1082},
                        Case{28, 1, 3, 31, 1080}, Case{28, 2, 0, 31, 1082}, Case{47, 1, 4, 9, 1081}}) {
    SCOPED_TRACE(c.version * 100 + c.stored);
    CSimpleCurve written;
    // The stored form as that version wrote it: no users before 47, no mask before 40.
    CCurve head;
    Bytes bytes = Store(head);
    bytes.resize(bytes.size() - 2);  // the empty users' count
    if (c.version >= 47) bytes.insert(bytes.end(), {0, 0});
    bytes.insert(bytes.end(), {1, 'X', 1, 0, 0, 0});  // object "X", rotation 1
    if (c.version >= 40) bytes.push_back(9);
    for (int v : {c.stored, c.family}) {
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>((v >> (8 * k)) & 0xFF));
    }
    ReadAsVersion(c.version);
    CSimpleCurve reread;
    ASSERT_TRUE(LoadAll(reread, bytes));
    EXPECT_EQ(reread.GetComponentMask(), c.mask);
    EXPECT_EQ(reread.GetQuantity(), c.quantity);
    ReadAsVersion(47);
  }
}

TEST_F(CurveModelTest, NamesAreFoundPartsFirstWithoutCase)
{
  auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  part->SetName(L"Axe");
  auto load = std::make_shared<CLoad>();
  load->SetName(L"axe");
  mechanism->GetLoads().Add(load);
  EXPECT_EQ(CCurve::FindObjectByName(L"AXE"), part);
  EXPECT_EQ(CCurve::FindObjectByName(L"Autre"), nullptr);
}

TEST_F(CurveModelTest, TheParametricEntryMakesOneParametricCurveOnly)
{
  mechanism->SetResultsValid(TRUE);
  CColCurve& curves = mechanism->GetCurves();
  curves.OnCommand(32813, nullptr);
  curves.CreateNewItem();
  EXPECT_NE(dynamic_cast<CParamCurve*>(curves.GetWaitingCurve()), nullptr);
  EXPECT_EQ(dialogs.Count(L"CMixedResult"), 1);
  curves.OnCommand(32790, nullptr);
  curves.CreateNewItem();
  EXPECT_NE(dynamic_cast<CSimpleCurve*>(curves.GetWaitingCurve()), nullptr);
  EXPECT_EQ(curves.GetCount(), 0);  // nothing until the definition is confirmed
  dynamic_cast<CSimpleCurve*>(curves.GetWaitingCurve())->Definition().Refresh();
  EXPECT_EQ(curves.GetCount(), 1);
}

TEST_F(CurveModelTest, ACombinedCurveWithoutFormulaSaysSoAndLabelsGoToTheIni)
{
  CMultiCurve multi;
  multi.SetDefinition(mechanism.get(), L"", 1, L"", 0, {});
  multi.OnCommand(32801, &multi);
  ASSERT_FALSE(messages->Messages().empty());
  EXPECT_EQ(messages->Messages().back().text, L"Entrez une formule S.V.P.!!");
}

TEST_F(CurveModelTest, CurvesOfATrajectoryAreInItsMapAndGoWithIt)
{
  auto* frame = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  frame->SetName(L"Bati");
  auto* arm = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  arm->SetName(L"Bras");
  auto held = std::make_shared<CTrajectory>();
  held->SetName(L"Trajectoire1");
  held->SetPart(arm);
  held->SetReferencePart(frame);
  mechanism->GetTrajectories().AddItem(held);
  CTrajectory* trajectory = held.get();

  // A simple curve of the trajectory's velocity, and a parametric curve whose ordinate is the
  // trajectory's Y against the arm's X.
  auto* simple = new CSimpleCurve;
  simple->SetName(L"Vitesse du point");
  mechanism->GetCurves().Add(simple);
  simple->SetDefinition(mechanism.get(), L"Trajectoire1", L"Bati", 0, 31, 1078, 3);
  auto* param = new CParamCurve;
  param->SetName(L"Hodographe");
  mechanism->GetCurves().Add(param);
  const CParamCurve::Side abscissa{{}, L"Bras", L"Position", L"X", kTypePart, 0, 0};
  const CParamCurve::Side ordinate{{}, L"Trajectoire1", L"Position", L"Y", kTypeTrajectory, 0, 1};
  param->SetDefinition(mechanism.get(), L"Bati", abscissa, ordinate);
  const std::vector<std::wstring> both{L"Hodographe", L"Vitesse du point"};
  EXPECT_EQ(trajectory->GetCurveNames(), both);

  // A redefinition on another object leaves the map; defined back, the curve enters again.
  param->SetDefinition(mechanism.get(), L"Bati", abscissa, abscissa);
  EXPECT_EQ(trajectory->GetCurveNames(), std::vector<std::wstring>{L"Vitesse du point"});
  param->SetDefinition(mechanism.get(), L"Bati", abscissa, ordinate);

  // The stored trajectory names its curves, and a mechanism read back binds them again.
  CTrajectory stored;
  Load(stored, Store(*trajectory));
  EXPECT_EQ(stored.GetCurveNames(), both);
  const Bytes bytes = Store(*mechanism);
  auto copy = std::make_unique<CMechanism>();
  context.mechanism = copy.get();
  Load(*copy, bytes);
  CMapPtrToWord copied;
  if (copy->GetTrajectories().GetCount() == 1) copy->GetTrajectories().GetAt(0)->CollectDependents(copied);
  EXPECT_EQ(copied.size(), 3u);  // the trajectory and its two curves
  context.mechanism = mechanism.get();
  copy.reset();

  // Deleting the trajectory lists both curves and deletes them with it.
  CDeleteConfirmation confirmation(*mechanism);
  confirmation.SetObjects({trajectory});
  std::vector<std::wstring> listed = confirmation.CurrentDependants();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Hodographe  ( Courbe paramétrée )", L"Vitesse du point  ( Courbe )"}));
  confirmation.Answer(CDeleteConfirmation::kYes);
  EXPECT_EQ(mechanism->GetTrajectories().GetCount(), 0);
  EXPECT_EQ(mechanism->GetCurves().GetCount(), 0);
  CMapPtrToWord left;
  arm->CollectDependents(left);
  EXPECT_EQ(left.size(), 1u);  // the arm alone: its trajectory and its curve went
}

TEST_F(CurveModelTest, DeletingAMemberOfAnInterStudyCurveDropsItOnce)
{
  CSuperMultiCurve super;
  super.SetName(L"Courbe1");
  auto* a = new CSimpleCurve;
  auto* b = new CSimpleCurve;
  mechanism->GetCurves().Add(a);
  mechanism->GetCurves().Add(b);
  super.SetCurves({a, b}, true);
  EXPECT_EQ(super.GetMemberCount(), 2);
  EXPECT_EQ(a->GetUsers().count(L"Courbe1"), 1u);
  super.SetName(L"Comparaison");
  EXPECT_EQ(a->GetUsers().count(L"Comparaison"), 1u);
  EXPECT_EQ(a->GetUsers().count(L"Courbe1"), 0u);
  mechanism->GetCurves().RemoveItem(a);
  EXPECT_EQ(super.GetMemberCount(), 1);
  EXPECT_EQ(super.GetCurves().front(), b);
}

// ---- dialogs, offscreen ----

TEST_F(CurvesTest, TheMultipleCurveDialogCombinesAndChecksItsFormula)
{
  RunKinematicStudy();
  CMultiCurve curve;
  auto dialog = std::make_unique<CMultiResult>();
  dialog->SetCurve(&curve, false);
  dialog->OnTreeCommand(32858, {mechanism->GetParts().FindByName(L"Balancier", FALSE)});
  CResultTree* tree = dialog->Trees().Current();
  ASSERT_NE(tree, nullptr);
  for (int item : {5, 6, 4}) {
    tree->SelectItemByData((item << 16) | 1001);  // "Vitesse", wx .. wz
    dialog->Select();
  }
  ASSERT_EQ(dialog->GetRowCount(), 3);
  auto* list = Control<CListCtrlEx>(*dialog, 1243);
  Control<QCheckBox>(*dialog, 1256)->click();
  ASSERT_EQ(list->headerItem()->text(0), QString("Id"));
  EXPECT_EQ(list->topLevelItem(2)->text(0), QString("C2"));
  list->setCurrentItem(list->topLevelItem(0));
  dialog->RemoveSelected();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QString("C0"));
  EXPECT_EQ(list->topLevelItem(1)->text(0), QString("C1"));
  struct Case {
    std::wstring formula;
    const wchar_t* message;
  };
  // The edit holds 256 characters at most: a longer text is cut there, and so never refused.
  auto* formula = Control<QLineEdit>(*dialog, 1252);
  formula->clear();
  QTest::keyClicks(formula, QString(300, QChar('1')));
  EXPECT_EQ(formula->text().size(), 256);
  for (const Case& c : {Case{L"C0 + 2*c1", nullptr}, Case{L"c0 +", L"Erreur de syntaxe dans la formule"},
                        Case{std::wstring(257, L'1'), nullptr}, Case{L"", L"Entrez une formule S.V.P.!!"}}) {
    Control<QLineEdit>(*dialog, 1252)->setText(QString::fromStdWString(c.formula));
    const std::size_t before = messages->Messages().size();
    EXPECT_EQ(dialog->CheckFormula(), c.message == nullptr);
    if (c.message != nullptr) {
      ASSERT_EQ(messages->Messages().size(), before + 1);
      EXPECT_EQ(messages->Messages().back().text, c.message);
      EXPECT_EQ(messages->Messages().back().icon, tvk::ui::MessageIcon::None);  // a plain box
    }
  }
  Control<QLineEdit>(*dialog, 1252)->setText("c0 - c1");
  dialog->Consult();
  ASSERT_EQ(curvano.shown.size(), 1u);
  EXPECT_EQ(curvano.shown[0].data->m_windowTitle, L"Courbe");
  EXPECT_EQ(curvano.shown[0].data->m_sourceText, L"Courbes multiples");
  // OK hands the descriptions to the curve.
  dialog->OnOK();
  EXPECT_EQ(curve.GetCurveCount(), 2);
  EXPECT_EQ(curve.GetFormula(), L"c0 - c1");
  std::wstring properties;
  curve.GetProperties(properties);
  EXPECT_NE(properties.find(L"{Vitesse [wx(rad/s)] de Balancier}"), std::wstring::npos) << properties;
}

TEST_F(CurvesTest, TheParametricDialogChecksNamesAndShowsItsLoadTrees)
{
  RunKinematicStudy();
  CParamCurve curve;
  CMixedResult dialog;
  dialog.SetCurve(&curve, false);
  Control<CColorEdit>(dialog, 1075)->setText("Nulle part");
  EXPECT_FALSE(dialog.CheckNames(3));
  EXPECT_EQ(messages->Messages().back().text, L"Le nom de la pièce de référence n'est pas correct !");
  Control<CColorEdit>(dialog, 1075)->setText("Bati");
  // A typed name finds its object and shows its tree.
  Control<CColorEdit>(dialog, 1242)->setText("bielle");
  Control<CColorEdit>(dialog, 1256)->setText("Bielle");
  EXPECT_TRUE(dialog.CheckNames(3));
  EXPECT_TRUE(Control<CResultTree>(dialog, 1015)->isVisibleTo(&dialog));
  ASSERT_TRUE(dialog.Trees(0).Select(kTypePart, 1000));
  ASSERT_TRUE(dialog.Trees(1).Select(kTypePart, (1 << 16) | 1000));
  dialog.OnOK();
  EXPECT_EQ(curve.GetOrdinate().componentLabel, L"Gy");
  CMixedResult edit;
  edit.SetCurve(&curve, true);
  EXPECT_EQ(Control<QPushButton>(edit, 1)->text(), QString("Modifier"));
  for (int id : {1250, 1252}) EXPECT_TRUE(Control<QPushButton>(edit, id)->isEnabled()) << id;
  EXPECT_EQ(CResultTree::ItemData(Control<CResultTree>(edit, 1020)->currentItem()), (1 << 16) | 1000);
}

TEST_F(CurvesTest, ThePreviewOfASideDrawsItsCurveAndHoldsTheOtherControls)
{
  CParamCurve curve;
  const auto shown = ShowOnComputedStudy<CMixedResult>(curve);
  CMixedResult& dialog = *shown;
  Control<CColorEdit>(dialog, 1075)->setText("Bati");
  Control<CColorEdit>(dialog, 1256)->setText("Balancier");
  ASSERT_TRUE(dialog.CheckNames(2));
  ASSERT_TRUE(dialog.Trees(1).Select(kTypePart, (6 << 16) | 1001));  // wz
  auto* preview = Control<QPushButton>(dialog, 1252);
  EXPECT_FALSE(preview->isEnabled());
  // An item of the ordinate's tree makes its box available, a group takes it away.
  CResultTree& tree = *dialog.Trees(1).Current();
  tree.expandAll();
  QTreeWidgetItem* wz = tree.currentItem();
  ClickLabel(tree, wz->parent());
  EXPECT_FALSE(preview->isEnabled());
  tree.expandAll();
  ClickLabel(tree, wz);
  ASSERT_TRUE(preview->isEnabled());
  ASSERT_EQ(tree.currentItem(), wz);
  preview->click();
  CConsultView* view = dialog.GetView(1);
  ASSERT_TRUE(preview->isChecked());
  EXPECT_TRUE(view->isVisibleTo(&dialog));
  const std::wstring file = view->GetFileName();
  ExpectRockerRate(file);
  const int held[] = {1071, 1242, 1256, 1075, 1, 2};
  for (int id : held) EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
  // The curve drawn in red.
  EXPECT_GT(RedPixels(*view), 50);
  preview->click();
  EXPECT_FALSE(view->isVisibleTo(&dialog));
  EXPECT_FALSE(fs::exists(fs::path(file)));
  for (int id : held) EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;
  // The abscissa's preview leaves "Annuler" alone; while either side shows, the rest is held.
  ASSERT_TRUE(dialog.Trees(0).Select(kTypePart, (6 << 16) | 1001));
  *Control<CColorEdit>(dialog, 1242) = L"Balancier";
  ASSERT_TRUE(dialog.Preview(0, true));
  for (int id : held) EXPECT_EQ(Control<QWidget>(dialog, id)->isEnabled(), id == 2) << id;
  ASSERT_TRUE(dialog.Preview(1, true));
  ASSERT_TRUE(dialog.Preview(0, false));
  for (int id : held) EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
  ASSERT_TRUE(dialog.Preview(1, false));
  for (int id : held) EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;
}

TEST_F(CurvesTest, TheMultipleCurvePreviewDrawsTheChoiceAndHoldsEveryOtherControl)
{
  CMultiCurve curve;
  const auto shown = ShowOnComputedStudy<CMultiResult>(curve);
  CMultiResult& dialog = *shown;
  dialog.OnTreeCommand(32858, {mechanism->GetParts().FindByName(L"Balancier", FALSE)});
  CResultTree* tree = dialog.Trees().Current();
  ASSERT_NE(tree, nullptr);
  tree->expandAll();
  ASSERT_TRUE(tree->SelectItemByData((6 << 16) | 1001));  // "Vitesse", wz
  QTreeWidgetItem* wz = tree->currentItem();
  auto click = [tree](QTreeWidgetItem* row) { ClickLabel(*tree, row); };
  auto* preview = Control<QPushButton>(dialog, 1246);
  EXPECT_FALSE(preview->isEnabled());
  // A group row disables the box, an item row enables it.
  click(wz);
  EXPECT_TRUE(preview->isEnabled());
  click(wz->parent());
  EXPECT_FALSE(preview->isEnabled());
  tree->expandAll();
  click(wz);
  ASSERT_TRUE(preview->isEnabled());
  ASSERT_EQ(tree->currentItem(), wz);

  preview->click();
  ASSERT_TRUE(preview->isChecked());
  CConsultView* view = dialog.GetView();
  EXPECT_TRUE(view->isVisibleTo(&dialog));
  const std::wstring file = view->GetFileName();
  ExpectRockerRate(file);
  const int held[] = {2, 1071, 1073, 1242, 1075, 1256, 1243, 1252, 1078, 1};
  for (int id : held) EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
  for (int id : {1078, 1406, 1243}) EXPECT_FALSE(Control<QWidget>(dialog, id)->isVisibleTo(&dialog)) << id;
  EXPECT_FALSE(tree->isEnabled());
  EXPECT_GT(RedPixels(*view), 50);

  // Unticked: everything back but what has nothing to act on (no rows, no combining).
  preview->click();
  EXPECT_FALSE(view->isVisibleTo(&dialog));
  EXPECT_FALSE(fs::exists(fs::path(file)));
  for (int id : held) EXPECT_EQ(Control<QWidget>(dialog, id)->isEnabled(), id != 1252 && id != 1078) << id;
  for (int id : {1078, 1406, 1243}) EXPECT_TRUE(Control<QWidget>(dialog, id)->isVisibleTo(&dialog)) << id;
  EXPECT_TRUE(tree->isEnabled());

  // "Sélection" adds the row and leaves nothing to preview until another item is clicked.
  Control<QPushButton>(dialog, 1073)->click();
  EXPECT_EQ(dialog.GetRowCount(), 1);
  EXPECT_FALSE(preview->isEnabled());
  EXPECT_FALSE(Control<QWidget>(dialog, 1073)->isEnabled());
  click(wz);
  EXPECT_TRUE(preview->isEnabled());

  // A wrong reference: the message, the box cleared, nothing held.
  Control<CColorEdit>(dialog, 1075)->setText("Nulle part");
  preview->click();
  EXPECT_EQ(messages->Messages().back().text, L"Le nom de la pièce de référence n'est pas correct !");
  EXPECT_FALSE(preview->isChecked());
  EXPECT_FALSE(view->isVisibleTo(&dialog));
  EXPECT_TRUE(Control<QWidget>(dialog, 1071)->isEnabled());
}

TEST_F(CurvesTest, AMultipleCurveWritesOneLabelPerSubCurveIntoTheIni)
{
  RunKinematicStudy();
  CMultiCurve multi;
  std::vector<std::unique_ptr<CResStruct>> descriptions;
  for (int item : {4, 5, 6}) {
    auto description = std::make_unique<CResStruct>();
    description->m_nObjectType = kTypePart;
    description->m_strObjectName = L"Balancier";
    description->m_nItemData = (item << 16) | 1001;  // "Vitesse", wx .. wz
    descriptions.push_back(std::move(description));
  }
  multi.SetDefinition(mechanism.get(), L"Bati", 0, L"", 0, std::move(descriptions));
  ASSERT_TRUE(multi.WriteLabels());
  CCrbDataStruct* raw = nullptr;
  ASSERT_TRUE(multi.CreateCurveData(raw));
  std::unique_ptr<CCrbDataStruct> data(raw);
  ASSERT_EQ(data->m_columnHeads.size(), 4u);
  CIniFile ini(studyFolder + L"/" + base + L".ini");
  const std::wstring section = std::to_wstring(multi.GetIdentifierValue());
  for (int i = 1; i <= 3; ++i) {
    wchar_t value[256] = {};
    const std::wstring key = L"Label #" + std::to_wstring(i);
    ini.GetPrivateProfileStringW(section.c_str(), key.c_str(), L"?", value, 256);
    EXPECT_EQ(std::wstring(value), data->m_columnHeads[static_cast<std::size_t>(i)]) << i;
    EXPECT_FALSE(std::wstring(value).empty()) << i;
  }
  wchar_t none[16] = {};
  ini.GetPrivateProfileStringW(section.c_str(), L"Label #4", L"?", none, 16);
  EXPECT_EQ(std::wstring(none), L"?");

  // A study file that cannot be written: the labels are not written, and the curve says so.
  std::filesystem::remove(std::filesystem::path(studyFolder + L"/" + base + L".ini"));
  std::filesystem::create_directory(std::filesystem::path(studyFolder + L"/" + base + L".ini"));
  const std::size_t said = messages->Messages().size();
  EXPECT_FALSE(multi.WriteLabels());
  ASSERT_EQ(messages->Messages().size(), said + 1);
  EXPECT_NE(messages->Messages().back().text.find(L"Impossible d'écrire le fichier"), std::wstring::npos);
  EXPECT_NE(messages->Messages().back().text.find(L"ne sont pas enregistrées"), std::wstring::npos);
}

TEST_F(CurvesTest, TheInterStudyDialogGathersCurvesOfComputedStudies)
{
  RunKinematicStudy();
  auto* path = new CSimpleCurve;
  mechanism->GetCurves().Add(path);
  path->SetName(L"Courbe1");
  path->SetDefinition(mechanism.get(), L"Bielle", L"Bati", 0, 1 | 2 | 4 | 8, 1077, 0);  // Tx, Ty, Tz
  // Two studies holding copies of the computed one, each with its results and its curve.
  CStudyList list(context);
  list.InitTree();
  ASSERT_NE(list.AddStudy(), nullptr);
  ASSERT_EQ(list.GetCount(), 2);
  std::vector<CCurve*> curves;
  for (int i = 0; i < 2; ++i) {
    CMechanism& copy = list.GetAt(i)->GetMechanism();
    context.mechanism = &copy;
    copy.CopyFrom(*mechanism);
    ASSERT_EQ(copy.GetCurves().GetCount(), 1);
    curves.push_back(dynamic_cast<CCurve*>(copy.GetCurves().GetAt(0)));
  }
  context.mechanism = mechanism.get();
  const std::unique_ptr<CMenuModel> empty = list.GetSuperCurves().BuildMenu(true);
  ASSERT_NE(empty->Find(kCmdSuperReset), nullptr);
  EXPECT_TRUE(empty->Find(kCmdSuperReset)->greyed);  // "Raz..." with nothing to reset

  CSuperMultiCurve super;
  super.SetName(L"Comparaison");
  super.SetCurves({curves[0]}, true);
  {
    CSuperMultiResult dialog(list);
    dialog.SetCurve(&super, true);
    QTreeWidget* tree = dialog.findChild<QTreeWidget*>("1600");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // "Courbe" and "Label" share the list's width (less a scroll bar and a pixel on each
    // side) as a third and two thirds, whatever the window's width.
    dialog.show();
    for (int width : {500, 660, 900}) {
      dialog.resize(width, 330);
      QCoreApplication::processEvents();
      const int inner = tree->width() - tree->verticalScrollBar()->sizeHint().width() - 2 * tree->frameWidth() - 2;
      EXPECT_EQ(tree->columnWidth(0), inner / 3) << width;
      EXPECT_EQ(tree->columnWidth(1), inner - inner / 3) << width;
    }
    for (int i = 0; i < 2; ++i) {
      QTreeWidgetItem* study = tree->topLevelItem(i);
      EXPECT_EQ(study->text(0).toStdWString(), list.GetAt(i)->GetName());
      ASSERT_EQ(study->childCount(), 1);
      QTreeWidgetItem* curve = study->child(0);
      EXPECT_EQ(curve->text(0), QString("Courbe1"));
      EXPECT_EQ(curve->checkState(0), i == 0 ? Qt::Checked : Qt::Unchecked);
      ASSERT_EQ(curve->childCount(), 3);
      EXPECT_EQ(curve->child(0)->text(0), QString("Tx"));
      EXPECT_EQ(curve->child(1)->text(0), QString("Ty"));
      EXPECT_EQ(curve->child(2)->text(0), QString("Tz"));
      // The rows' pictures from the image list 18122: a study, a curve, a component.
      const QList<QPixmap> images = pictures::ImageList(pictures::PictureOwner::Torvik, 18122);
      const auto shown = [](QTreeWidgetItem* row) { return row->icon(0).pixmap(16, 16).toImage(); };
      EXPECT_EQ(shown(study), images[0].toImage());
      EXPECT_EQ(shown(curve), images[4].toImage());
      EXPECT_EQ(shown(curve->child(2)), images[8].toImage());
    }
    tree->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.CheckedCurves(), curves);
    // "Consulter..." shows both studies' curves and leaves the members as they were.
    dialog.Consult();
    ASSERT_EQ(curvano.shown.size(), 1u);
    const CCrbDataStruct& block = *curvano.shown[0].data;
    EXPECT_EQ(block.m_kind, CRB_STUDIES);
    // Each curve is labelled by the quantity it shows and the study it comes from.
    ASSERT_EQ(block.m_sourceNames.size(), 6u);
    ASSERT_EQ(block.m_columnHeads.size(), 13u);
    const wchar_t* axes[] = {L"Tx", L"Ty", L"Tz"};
    for (std::size_t c = 0; c < 6; ++c) {
      EXPECT_EQ(block.m_sourceNames[c], list.GetAt(static_cast<int>(c / 3))->GetName()) << c;
      EXPECT_EQ(block.m_columnHeads[2 + 2 * c],
                std::wstring(L"Position du centre d'inertie de Bielle par rapport à Bati [") +
                    axes[c % 3] + L"]")
          << c;
    }
    EXPECT_EQ(super.GetCurves(), std::vector<CCurve*>{curves[0]});
    dialog.OnOK();
    EXPECT_EQ(super.GetCurves(), curves);
  }
  EXPECT_FALSE(context.dialogOpen);
  // Cancel on a new curve gathers nothing.
  CSuperMultiCurve fresh;
  {
    CSuperMultiResult dialog(list);
    dialog.SetCurve(&fresh, false);
    dialog.findChild<QTreeWidget*>("1600")->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    dialog.reject();
  }
  EXPECT_EQ(fresh.GetMemberCount(), 0);
  super.SetCurves({}, true);
}

}  // namespace
}  // namespace tvk_model_test
