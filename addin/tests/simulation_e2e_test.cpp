// The player on the four-bar's kinematic study run by the solver (crank AB = 0.1 m at one turn
// a second about A (0, 0), coupler BC = 0.35 m, rocker DC = 0.25 m about D (0.3, 0), C above
// the frame): every component where the result file puts it, the rocker turned about D by
// the loop equation's angle, the loop's positions with an increment of 3 either way, Escape,
// and the assembly put back on closing. A synchronised curve window's points place the model
// as the player's positions do.
#include "addin/bridge/graph_callback.h"
#include "addin/model/result_file.h"
#include "addin/model/trajectory.h"
#include "addin/results/curves.h"
#include "addin/results/simulbase.h"
#include "addin/ui/chart_dlg.h"
#include "addin/ui/controls/chart_ctrl.h"
#include "addin/ui/sim_crb_dlg.h"
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/simulation_pages.h"
#include "four_bar_kinematic_fixture.h"
#include "platform/tests/qt_test_app.h"
#include "recording_rule.h"
#include "shared/tables/tvktable.h"

#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <map>

namespace tvk_model_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

using tvk_four_bar::RockerAngle;

class SimulationE2eTest : public FourBarKinematicTest {
 protected:
  void Run(int positions)
  {
    RunKinematicStudy(positions);
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().GetAt(i));
      part->SetComponentName(part->GetName() + L"<1>");
      assembly.components[part->GetComponentName()] = {};
      initial[part->GetComponentName()] = assembly.components[part->GetComponentName()].placement;
    }
  }
  std::unique_ptr<CTvkTable> MotionTable()
  {
    CTvkResult store(mechanism.get());
    EXPECT_TRUE(store.Open(CTvkResult::kReading));
    std::vector<std::array<double, 16>> blocks;
    std::vector<const double*> placements;
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      placements.push_back(initial[static_cast<CPart*>(mechanism->GetParts().GetAt(i))->GetComponentName()].data());
    }
    std::unique_ptr<CTvkTable> table(store.GetPartMotionTable(L"Bati", placements));
    store.Close();
    return table;
  }
  /// Every component against values 0-15 of its block in the record.
  void ExpectRecord(const CTvkTable& table, int record)
  {
    SCOPED_TRACE(record);
    const double* row = table.GetRecord(record);
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      const auto& placement = assembly.components[static_cast<CPart*>(mechanism->GetParts().GetAt(i))->GetComponentName()].placement;
      for (int v = 0; v < 16; ++v) EXPECT_NEAR(placement[v], row[1 + 28 * i + v], 1e-12) << i << " " << v;
    }
  }
  /// The rocker's component: turned by φ(t) − φ(0) about z through D.
  void ExpectRockerAngle(double t)
  {
    // The atan2 branches of φ may differ by a turn.
    const double turn = std::remainder(RockerAngle(2 * kPi * t) - RockerAngle(0.0), 2 * kPi);
    const auto& p = assembly.components[L"Balancier<1>"].placement;
    EXPECT_NEAR(std::atan2(p[1], p[0]), turn, 1e-9);
    EXPECT_NEAR(p[9], 0.3 - 0.3 * std::cos(turn), 1e-9);
    EXPECT_NEAR(p[10], -0.3 * std::sin(turn), 1e-9);
    EXPECT_NEAR(p[11], 0.0, 1e-12);
  }
  bool AtInitialPlace()
  {
    for (const auto& [name, placement] : initial) {
      if (assembly.components[name].placement != placement) return false;
    }
    return true;
  }

  std::map<std::wstring, std::array<double, 16>> initial;
};

TEST_F(SimulationE2eTest, ThePlayerMovesEveryComponentAsTheResultFileAndTheLoopEquationSay)
{
  Run(10);
  auto table = MotionTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetRecordNumber(), 11);

  double now = 0.0;
  RecordingRule rule;
  QPointer<CSimulationDlg> player = new CSimulationDlg;
  player->setAttribute(Qt::WA_DeleteOnClose);
  player->SetClock([&now] { return now; });
  player->show();
  EXPECT_EQ(player->CurrentPosition(), 0);
  EXPECT_EQ(player->LastPosition(), 10);
  auto* list = player->GetSelectionPage()->findChild<QTableWidget*>(QString::number(CSimSelDlg::kIdList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rowCount(), 4);
  ExpectRecord(*table, 0);

  player->GetMovementPage()->OnSpinDelta(2);
  ASSERT_EQ(player->GetIncrement(), 3);
  std::vector<int> shown;
  player->AddPositionListener([&](int record) {
    shown.push_back(record);
    ExpectRecord(*table, record);
    ExpectRockerAngle(record / 10.0);
  });
  // The player holds the application's rule; while it plays, with its animation flag.
  EXPECT_EQ(rule.open, player.data());
  EXPECT_EQ(rule.playing, 0);
  player->OnPlay();
  EXPECT_EQ(rule.playing, 1);
  for (int i = 0; i < 5; ++i) {
    now = player->GetFrameDeadline();
    player->LoopTurn();
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 6, 9, 0, 3, 6}));
  // Backwards from 9.
  player->OnPause();
  EXPECT_EQ(rule.playing, 0);
  player->GoToPosition(9);
  player->SetReverse(1);
  player->OnPause();
  shown.clear();
  for (int i = 0; i < 4; ++i) {
    now = player->GetFrameDeadline();
    player->LoopTurn();
  }
  EXPECT_EQ(shown, (std::vector<int>{6, 3, 10, 7}));
  // Escape while playing: stopped at 0.
  QTest::keyClick(player.data(), Qt::Key_Escape);
  EXPECT_TRUE(player->IsStopped());
  EXPECT_EQ(rule.playing, 0);
  EXPECT_EQ(player->CurrentPosition(), 0);
  ExpectRecord(*table, 0);
  EXPECT_FALSE(mechanism->IsVisible());

  player->GoToPosition(7);
  EXPECT_FALSE(AtInitialPlace());
  player->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(player.isNull());
  EXPECT_EQ(rule.open, nullptr);
  EXPECT_TRUE(AtInitialPlace());
  EXPECT_TRUE(mechanism->IsVisible());
  EXPECT_TRUE(mechanism->GetParts().GetAt(2)->IsVisible());
}

TEST_F(SimulationE2eTest, AQuarterSecondIntoTheExampleStudyTheRockerHasTurnedByTheLoopEquationsAngle)
{
  Run(0);  // 36 positions over 1 s
  CSimulationDlg* player = new CSimulationDlg;
  player->setAttribute(Qt::WA_DeleteOnClose);
  player->show();
  EXPECT_EQ(player->LastPosition(), 36);
  player->GoToPosition(9);
  ExpectRockerAngle(0.25);
  const auto& p = assembly.components[L"Balancier<1>"].placement;
  EXPECT_NEAR(std::atan2(p[1], p[0]), 0.135368868, 1e-9);
  player->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SimulationE2eTest, ASynchronisedCurvePointPlacesTheModelAsThePlayerPosition)
{
  Run(10);
  auto table = MotionTable();
  ASSERT_NE(table, nullptr);
  mechanism->SetShowSymbols(1);
  {
    CGraphCallback callback;
    callback.AttachWindow();
    EXPECT_TRUE(context.dialogOpen);
    EXPECT_EQ(mechanism->GetShowSymbols(), 0);
    callback.ShowPosition(9);
    ExpectRecord(*table, 9);
    ExpectRockerAngle(0.9);
  }
  // Closed: record 0 placed, then the assembly and the symbols as they were.
  EXPECT_TRUE(AtInitialPlace());
  EXPECT_EQ(mechanism->GetShowSymbols(), 1);
  EXPECT_FALSE(context.dialogOpen);
}

TEST_F(SimulationE2eTest, TheCurvesPageFollowsThePlayerAndItsChartPointsMoveIt)
{
  Run(10);
  auto* curve = new CSimpleCurve;
  mechanism->GetCurves().Add(curve);
  curve->SetName(L"Vitesse balancier");
  curve->SetDefinition(mechanism.get(), L"Balancier", L"Bati", 1, 1 | 8, 1078, 0);

  double now = 0.0;
  QPointer<CSimulationDlg> player = new CSimulationDlg;
  player->setAttribute(Qt::WA_DeleteOnClose);
  player->SetClock([&now] { return now; });
  player->show();
  auto* page = player->findChild<CSimCrbDlg*>(QStringLiteral("17967"));
  ASSERT_NE(page, nullptr);
  auto* tabs = player->GetTabs();
  EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), QString("Courbes"));
  ASSERT_EQ(page->GetRowCount(), 1);
  page->SetRowChecked(0, true);
  CChartDlg* chart = page->GetChart(0);
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());

  // The positions the player shows move the chart's cursor; a point of the chart moves the player.
  player->GoToPosition(9);
  EXPECT_EQ(chart->GetChart()->GetCursorIndex(), 9);
  player->GoToPosition(4);
  EXPECT_EQ(chart->GetChart()->GetCursorIndex(), 4);
  page->GetChart(0)->GetChart()->onPoint(7);
  EXPECT_EQ(player->CurrentPosition(), 7);
  ExpectRockerAngle(0.7);

  player->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(AtInitialPlace());
}

// A visible trajectory seen from a moving part is carried by that part at each position; a
// hidden one, or one seen from another part, stays where it is.
TEST_F(SimulationE2eTest, TheTrajectoriesSeenFromAMovedPartFollowIt)
{
  Run(10);
  auto table = MotionTable();
  ASSERT_NE(table, nullptr);
  auto part = [this](const wchar_t* name) { return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE)); };
  auto add = [&](const wchar_t* reference, bool visible) {
    auto trajectory = std::make_shared<CTrajectory>();
    trajectory->SetPart(part(L"Bielle"));
    trajectory->SetReferencePart(part(reference));
    trajectory->SetPoint(part(L"Bielle")->GetCentreOfGravity());
    trajectory->SetVisible(visible ? TRUE : FALSE);
    mechanism->GetTrajectories().AddItem(trajectory);
    return trajectory;
  };
  auto onRocker = add(L"Balancier", true);
  auto hidden = add(L"Balancier", false);
  auto onCrank = add(L"Manivelle", true);
  int rocker = -1;
  for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
    if (mechanism->GetParts().GetAt(i) == part(L"Balancier")) rocker = i;
  }
  ASSERT_GE(rocker, 0);

  CSimulBase engine;
  std::vector<std::int32_t> moved{rocker};
  engine.SetMovedParts(L"Bati", moved);
  ASSERT_GT(engine.ShowPosition(9, 1), 0);
  const double* record = table->GetRecord(9);
  EXPECT_EQ(onRocker->GetPlacementMatrix(), CTrajectory::PlacementMatrix(record + 1 + 28 * rocker + 16));
  EXPECT_NE(onRocker->GetPlacementMatrix(), CTrajectory().GetPlacementMatrix());
  EXPECT_EQ(hidden->GetPlacementMatrix(), CTrajectory().GetPlacementMatrix());
  EXPECT_EQ(onCrank->GetPlacementMatrix(), CTrajectory().GetPlacementMatrix());
}

}  // namespace
}  // namespace tvk_model_test
