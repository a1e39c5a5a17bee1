// Collisions in the player, the add-in loaded as the CAD program loads it, on the stored
// four-bar whose kinematic study (10 positions over 1 s, the crank at one turn a second) is
// run by the solver: the plain four-bar, every part marked, touches nothing at any position
// (faces in contact and pins in their holes are no collision); with a ball kept on the frame
// across the crank's path, frame and crank marked, playing pauses at the first touch with
// the "Message" page, and the player's buttons do nothing until "Ok". A synchronised curve
// window's point (1024 to the tab) places the model at that position.
#include "addin/bridge/vorta.h"
#include "addin/results/simulbase.h"
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/simulation_pages.h"
#include "addin_on_screen.h"
#include "four_bar_fixture.h"
#include "platform/tests/qt_test_app.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

namespace fs = std::filesystem;

namespace {

using namespace torvik_10102006;

class SimulationCollisions : public AddinOnScreen {
 protected:
  /// The stored four-bar (with a ball on its frame when asked), its kinematic study of 10
  /// positions computed.
  void OpenAndCompute(bool ball)
  {
    OpenExample("four-bar-mechanism.tvkasm", "four-bar-collisions.tvkasm", [ball](std::string& text) {
      if (!ball) return;
      // A second body of the frame: a ball of 1 cm at (0, 6 cm), level with the crank.
      const std::string bodies = "\"bodies\": [";
      const auto at = text.find(bodies);
      ASSERT_NE(at, std::string::npos);
      text.insert(at + bodies.size(),
                  R"({"name": "Bille", "generator": {"kind": "sphere", "radius": 0.01},
                      "placement": {"origin": [0.0, 0.06, 0.015], "x_dir": [1.0, 0.0, 0.0], "y_dir": [0.0, 1.0, 0.0]}},)");
    });
    ASSERT_FALSE(HasFatalFailure());
    ModelContextScope scope(view->Context());
    std::wstring folder, base;
    ASSERT_TRUE(mechanism->GetStudyFolder(folder, base));
    fs::create_directories(fs::path(folder));
    fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / "four-bar-kinematic.vsc",
                  fs::path(folder) / (base + L".vsc"), fs::copy_options::overwrite_existing);
    CTvkVorta bridge(mechanism, fs::path(folder).string(), base);
    ASSERT_TRUE(bridge.IsReady());
    ASSERT_TRUE(bridge.PrepareConditions(true));
    bridge.GetCondition()->SetPositionCount(10);
    ASSERT_EQ(tvk_model_test::DriveRun(*bridge.GetCondition()), 0);
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  std::vector<std::int32_t> AllParts() const
  {
    std::vector<std::int32_t> parts;
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) parts.push_back(i);
    return parts;
  }
};

TEST_F(SimulationCollisions, ThePlainFourBarTouchesNothing)
{
  OpenAndCompute(false);
  ModelContextScope scope(view->Context());
  CSimulBase engine;
  engine.SetParts(L"Bati<1>", AllParts(), AllParts());
  ASSERT_EQ(engine.GetLastPositionIndex(), 10);
  for (int position = 0; position <= 10; ++position) {
    SCOPED_TRACE(position);
    ASSERT_EQ(engine.ShowPosition(position, 1), position + 1);
    std::wstring text;
    EXPECT_EQ(engine.CheckCollision(text), 0) << text;
  }
}

TEST_F(SimulationCollisions, AFirstTouchPausesThePlayerWithItsMessage)
{
  OpenAndCompute(true);
  QPointer<CSimulationDlg> player;
  {
    ModelContextScope scope(view->Context());
    player = new CSimulationDlg;
  }
  player->setAttribute(Qt::WA_DeleteOnClose);
  double now = 0.0;
  player->SetClock([&now] { return now; });
  player->show();
  auto* list = player->GetSelectionPage()->findChild<QTableWidget*>(QString::number(CSimSelDlg::kIdList));
  ASSERT_NE(list, nullptr);
  // Track selection: the row under the pointer is the selected one.
  emit list->entered(list->model()->index(1, CSimSelDlg::kColumnName));
  EXPECT_TRUE(list->selectionModel()->isRowSelected(1, {}));
  EXPECT_FALSE(list->selectionModel()->isRowSelected(0, {}));
  list->item(0, CSimSelDlg::kColumnCollision)->setCheckState(Qt::Checked);
  list->item(1, CSimSelDlg::kColumnCollision)->setCheckState(Qt::Checked);
  ASSERT_TRUE(player->IsCollisionTesting());
  EXPECT_FALSE(player->GetTabs()->isTabEnabled(CSimulationDlg::kTabAvi));

  player->OnPlay();
  for (int turn = 0; turn < 12 && !player->IsPaused(); ++turn) {
    now = player->GetFrameDeadline();
    player->LoopTurn();
  }
  // The crank turned by 72° reaches the ball (by 36° it is 4.9 cm from the ball's centre,
  // by 72° 1.9 cm, less than its half width and the radius).
  ASSERT_TRUE(player->IsPaused());
  EXPECT_EQ(player->CurrentPosition(), 2);
  ASSERT_NE(player->GetMessagePage(), nullptr);
  EXPECT_EQ(player->GetMessagePage()->GetText(), L" Collision détectée entre <Bati-1> et <Manivelle-1>");
  EXPECT_EQ(player->GetTabs()->currentWidget(), player->GetMessagePage());
  EXPECT_EQ(player->GetTabs()->tabText(player->GetTabs()->currentIndex()), "Message");
  EXPECT_FALSE(player->findChild<CButtonST*>(QString::number(CSimulationDlg::kIdPlay))->isVisibleTo(player));
  auto* animation = player->findChild<pictures::CAnimatedPicture*>(QString::number(CSimulationDlg::kIdPicture));
  ASSERT_NE(animation, nullptr);
  EXPECT_TRUE(animation->isVisibleTo(player));
  EXPECT_TRUE(animation->IsPlaying());  // the collision animation 17913 plays
  EXPECT_EQ(animation->FrameCount(), pictures::FindPicture(pictures::PictureOwner::Torvik, 17913)->count);
  // Nothing moves until "Ok".
  player->OnStepForward();
  now = player->GetFrameDeadline();
  player->LoopTurn();
  EXPECT_TRUE(player->IsFrameLocked());
  EXPECT_EQ(player->CurrentPosition(), 2);
  EXPECT_EQ(view->Context().mechanism->GetShownPosition(), 2);

  player->GetMessagePage()->findChild<QPushButton*>(QString::number(CSimMsgDlg::kIdOk))->click();
  EXPECT_FALSE(player->IsFrameLocked());
  EXPECT_FALSE(animation->IsPlaying());
  EXPECT_FALSE(animation->isVisibleTo(player));
  EXPECT_TRUE(player->findChild<CButtonST*>(QString::number(CSimulationDlg::kIdPlay))->isVisibleTo(player));
  EXPECT_EQ(player->GetTabs()->indexOf(player->GetMessagePage()), -1);
  player->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(player.isNull());
}

TEST_F(SimulationCollisions, ASynchronisedCurveWindowPlacesTheModelAtItsPoint)
{
  OpenAndCompute(false);
  auto rocker = tvk::cad::FindComponentByPath(view->Context().document, "Balancier-1");
  ASSERT_NE(rocker, nullptr);
  const tvk::cad::Placement before = rocker->GetPlacement();
  mechanism->SetShowSymbols(1);
  view->OnCommand(1025, 0);  // the curve window opened
  EXPECT_EQ(mechanism->GetShowSymbols(), 0);
  EXPECT_TRUE(view->Context().dialogOpen);
  view->OnCommand(1024, 9);  // its point 9
  // The rocker turned about D, its origin, by φ(θ) − φ(0) with θ = 2π 0.9.
  const double turn = tvk_four_bar::RockerAngle(2 * 3.14159265358979323846 * 0.9) - tvk_four_bar::RockerAngle(0.0);
  const tvk::cad::Placement at = rocker->GetPlacement();
  EXPECT_NEAR(std::remainder(std::atan2(at[1], at[0]) - std::atan2(before[1], before[0]) - turn, 2 * 3.14159265358979323846),
              0.0, 1e-9);
  for (int i = 9; i < 12; ++i) EXPECT_NEAR(at[i], before[i], 1e-12);
  EXPECT_EQ(mechanism->GetShownPosition(), 9);
  view->OnCommand(1026, 0);  // closed
  EXPECT_EQ(rocker->GetPlacement(), before);
  EXPECT_EQ(mechanism->GetShowSymbols(), 1);
  EXPECT_FALSE(view->Context().dialogOpen);
}

}  // namespace
