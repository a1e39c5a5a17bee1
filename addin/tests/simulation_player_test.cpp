// The simulation player and its pages offscreen, controls found by identifier, on a study of
// 11 hand-made records (last position 10): the play buttons' states, the loop's positions
// and frame delays on a clock of the test's own, the step buttons' wrapping, Escape, the
// settings saved only when asked, and the pages' increment, moved parts and trajectories.
#include "addin/results/simulbase.h"
#include "addin/services/dyn_params.h"
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/simulation_pages.h"
#include "platform/tests/qt_test_app.h"
#include "shared/controls/buttonst.h"
#include "simulation_fixture.h"
#include "shared/pictures/pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <set>
#include <fstream>

namespace tvk_model_test {
namespace {

template <class W>
W* Find(QWidget& parent, int id)
{
  W* widget = parent.findChild<W*>(QString::number(id));
  EXPECT_NE(widget, nullptr) << id;
  return widget;
}

class PlayerTest : public SimulationStudyTest {
 protected:
  PlayerTest()
  {
    std::vector<double> times;
    for (int k = 0; k <= 10; ++k) times.push_back(k / 10.0);
    Write(times);
  }
  ~PlayerTest() override { Close(); }
  /// A new player, shown, on a clock the test moves.
  CSimulationDlg& Open()
  {
    player = new CSimulationDlg;
    player->setAttribute(Qt::WA_DeleteOnClose);
    player->SetClock([this] { return now; });
    player->show();
    return *player;
  }
  void Close()
  {
    if (!player.isNull()) player->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  /// The loop's turns until the next frame is shown: the clock moved to the frame's end.
  void NextFrame()
  {
    now = player->GetFrameDeadline();
    player->LoopTurn();
  }
  int Shown() { return Find<QLabel>(*player, CSimulationDlg::kIdPosition)->text().toInt(); }
  void Click(int id) { Find<CButtonST>(*player, id)->click(); }

  QPointer<CSimulationDlg> player;
  double now = 1000.0;
};

TEST_F(PlayerTest, ThePlayButtonsFollowTheState)
{
  using S = CSimulationDlg;
  CSimulationDlg& dialog = Open();
  struct Row {
    const char* state;
    std::function<void()> action;
    S::ButtonState play, pause, stop;
    bool selectionTab, videoTab, help;
  } rows[] = {
      {"stopped", [] {}, S::kEnabledReleased, S::kDisabledReleased, S::kPushed, true, true, true},
      {"playing", [&] { Click(S::kIdPlay); }, S::kPushed, S::kEnabledReleased, S::kEnabledReleased, false, false, false},
      {"paused", [&] { Click(S::kIdPause); }, S::kEnabledReleased, S::kPushed, S::kEnabledReleased, false, true, true},
      {"playing again", [&] { Click(S::kIdPause); }, S::kPushed, S::kEnabledReleased, S::kEnabledReleased, false, false,
       false},
      {"stopped again", [&] { Click(S::kIdStop); }, S::kEnabledReleased, S::kDisabledReleased, S::kPushed, true, true,
       true},
  };
  auto* help = dialog.findChild<QAbstractButton*>(QString::number(CHelpDialog::kIdHelp));
  ASSERT_NE(help, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    row.action();
    EXPECT_EQ(dialog.GetButtonState(S::kIdPlay), row.play);
    EXPECT_EQ(dialog.GetButtonState(S::kIdPause), row.pause);
    EXPECT_EQ(dialog.GetButtonState(S::kIdStop), row.stop);
    EXPECT_EQ(dialog.GetTabs()->isTabEnabled(S::kTabSelection), row.selectionTab);
    // The video page: usable while nothing plays.
    EXPECT_EQ(dialog.GetTabs()->isTabEnabled(S::kTabAvi), row.videoTab);
    EXPECT_EQ(dialog.GetTabs()->tabText(S::kTabAvi), "Fichiers AVI");
    // Help, as the video page: while playing, resumed too, both wait.
    EXPECT_EQ(help->isEnabled(), row.help);
  }
}

// The transport buttons show pictures, not characters standing for them, and each is named
// by its tooltip.
TEST_F(PlayerTest, TheTransportButtonsArePictures)
{
  using S = CSimulationDlg;
  CSimulationDlg& dialog = Open();
  const std::pair<int, const char*> buttons[] = {{S::kIdPlay, "Animer"},          {S::kIdPause, "Pause"},
                                                 {S::kIdStop, "Arrêter"},         {S::kIdFirst, "Début"},
                                                 {S::kIdStepBack, "Rembobiner"}, {S::kIdStepForward, "Avance rapide"},
                                                 {S::kIdLast, "Fin"}};
  std::vector<QImage> pictures;
  for (const auto& [id, name] : buttons) {
    auto* button = Find<CButtonST>(dialog, id);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->text().isEmpty()) << name;
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(name));
    ASSERT_FALSE(button->icon().isNull()) << name;
    const QImage picture = button->icon().pixmap(16, 16).toImage();
    // Something drawn, and each picture its own.
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) inked += qAlpha(picture.pixel(x, y)) > 128;
    }
    EXPECT_GT(inked, 20) << name;
    for (const QImage& other : pictures) EXPECT_NE(other, picture) << name;
    pictures.push_back(picture);
  }
}

// The buttons' pictures are the set's numbers of the player (normal, pushed, disabled), the
// options button "+" shows 17895, and the window's icon is 17909, 17908 while it records.
TEST_F(PlayerTest, TheButtonsAndTheWindowShowTheirNumberedPictures)
{
  using S = CSimulationDlg;
  CSimulationDlg& dialog = Open();
  const auto set = [](int id) { return pictures::Bitmap(pictures::PictureOwner::Torvik, id, 16).toImage(); };
  const auto shown = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const struct {
    int control, normal, pushed, disabled;
  } buttons[] = {{S::kIdPlay, 17897, 18033, 18034},  {S::kIdPause, 18035, 17896, 18036},
                 {S::kIdStop, 18037, 17890, 18038},  {S::kIdFirst, 17891, 18025, 18026},
                 {S::kIdLast, 17892, 18027, 18028}};
  for (const auto& b : buttons) {
    auto* button = Find<CButtonST>(dialog, b.control);
    ASSERT_NE(button, nullptr) << b.control;
    const bool wasEnabled = button->isEnabled();
    const int wasChecked = button->GetCheck();
    button->setEnabled(true);
    if (button->isCheckable()) {
      button->SetCheck(0);
      EXPECT_EQ(shown(button->icon()), set(b.normal)) << b.control;
      button->SetCheck(1);
      EXPECT_EQ(shown(button->icon()), set(b.pushed)) << b.control;
      button->SetCheck(0);
    } else {
      EXPECT_EQ(shown(button->icon()), set(b.normal)) << b.control;
    }
    button->setEnabled(false);
    EXPECT_EQ(shown(button->icon()), set(b.disabled)) << b.control;
    button->setEnabled(wasEnabled);
    if (button->isCheckable()) button->SetCheck(wasChecked);
  }
  // The hand over "Arrêter" alone.
  const Qt::CursorShape hand = pictures::Cursor(pictures::PictureOwner::Torvik, 17848).shape();
  EXPECT_EQ(Find<CButtonST>(dialog, S::kIdStop)->cursor().shape(), hand);
  for (int id : {S::kIdPlay, S::kIdPause, S::kIdFirst, S::kIdLast, S::kIdOptions}) {
    EXPECT_NE(Find<CButtonST>(dialog, id)->cursor().shape(), hand) << id;
  }
  EXPECT_EQ(shown(Find<CButtonST>(dialog, S::kIdOptions)->icon()), set(17895));
  EXPECT_EQ(shown(dialog.windowIcon()), set(17909));
  dialog.SetRecording(1);
  EXPECT_EQ(shown(dialog.windowIcon()), set(17908));
  dialog.SetRecording(0);
  EXPECT_EQ(shown(dialog.windowIcon()), set(17909));
}

// The tabs' titles are blue, the chosen one black.
TEST_F(PlayerTest, TheTabTitlesAreBlueAndTheChosenOneBlack)
{
  CSimulationDlg& dialog = Open();
  auto* tabs = Find<QTabWidget>(dialog, CSimulationDlg::kIdTabs);
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  const QImage bar = tabs->tabBar()->grab().toImage();
  const auto blueText = [&bar](const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom() && y < bar.height(); ++y)
      for (int x = rect.left(); x <= rect.right() && x < bar.width(); ++x) {
        const QColor c = bar.pixelColor(x, y);
        if (c.blue() > 150 && c.red() < 90 && c.green() < 90) ++count;
      }
    return count;
  };
  EXPECT_GT(blueText(tabs->tabBar()->tabRect(3)), 0);   // "Trajectoires"
  EXPECT_EQ(blueText(tabs->tabBar()->tabRect(1)), 0);   // "Mouvement", chosen
}

TEST_F(PlayerTest, PlayingAdvancesByTheIncrementAndWrapsEitherWay)
{
  CSimulationDlg& dialog = Open();
  EXPECT_EQ(dialog.LastPosition(), 10);
  EXPECT_EQ(Shown(), 0);
  dialog.GetMovementPage()->OnSpinDelta(2);
  ASSERT_EQ(dialog.GetIncrement(), 3);
  std::vector<int> records;
  dialog.AddPositionListener([&records](int record) { records.push_back(record); });

  Click(CSimulationDlg::kIdPlay);  // the first frame at once
  std::vector<int> forward{Shown()};
  for (int i = 0; i < 5; ++i) {
    // Before the frame's end the loop shows nothing new.
    now = dialog.GetFrameDeadline() - 1.0;
    dialog.LoopTurn();
    EXPECT_EQ(Shown(), forward.back());
    NextFrame();
    forward.push_back(Shown());
  }
  EXPECT_EQ(forward, (std::vector<int>{3, 6, 9, 0, 3, 6}));
  EXPECT_EQ(records, forward);
  EXPECT_NEAR(std::atan2(assembly.components[L"Rotor<1>"].placement[1], assembly.components[L"Rotor<1>"].placement[0]),
              0.6, 1e-12);

  // Backwards from 9: 0 is skipped.
  Click(CSimulationDlg::kIdPause);
  Click(CSimulationDlg::kIdLast);
  dialog.GoToPosition(9);
  Find<QCheckBox>(*dialog.GetMovementPage(), CSimMvtDlg::kIdReverse)->setChecked(true);
  Click(CSimulationDlg::kIdPause);
  std::vector<int> backward;
  for (int i = 0; i < 4; ++i) {
    NextFrame();
    backward.push_back(Shown());
  }
  EXPECT_EQ(backward, (std::vector<int>{6, 3, 10, 7}));

  // Escape while playing stops at 0; the player stays.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.IsStopped());
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(dialog.isVisible());
  NextFrame();
  EXPECT_EQ(Shown(), 0);
  Close();  // before the listener's vector goes
}

TEST_F(PlayerTest, AFrameLastsTheSpeedsDelayPastItsStart)
{
  CSimulationDlg& dialog = Open();
  struct Case {
    int speed;
    double delay;  // µs
  } cases[] = {{1000, 50.0}, {0, 1000050.0}, {750, 250050.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Find<QSlider>(*dialog.GetMovementPage(), CSimMvtDlg::kIdSpeed)->setValue(c.speed);
    EXPECT_EQ(dialog.GetSpeed(), c.speed);
    now += 5e6;
    if (dialog.IsStopped()) Click(CSimulationDlg::kIdPlay);
    else dialog.LoopTurn();
    EXPECT_DOUBLE_EQ(dialog.GetFrameDeadline() - now, c.delay);
    EXPECT_DOUBLE_EQ(CSimulationDlg::FrameDelay(c.speed), c.delay);
  }
}

TEST_F(PlayerTest, TheStepButtonsWrap)
{
  CSimulationDlg& dialog = Open();
  dialog.GetMovementPage()->OnSpinDelta(2);
  struct Case {
    int from, button, to;
  } cases[] = {
      {9, CSimulationDlg::kIdStepForward, 0},  {1, CSimulationDlg::kIdStepBack, 10},
      {4, CSimulationDlg::kIdStepForward, 7},  {4, CSimulationDlg::kIdStepBack, 1},
      {5, CSimulationDlg::kIdFirst, 0},        {5, CSimulationDlg::kIdLast, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.button));
    dialog.GoToPosition(c.from);
    Click(c.button);
    EXPECT_EQ(dialog.CurrentPosition(), c.to);
    EXPECT_EQ(Shown(), c.to);
  }
  // A position asked from outside stays within the records.
  dialog.GoToPosition(99);
  EXPECT_EQ(dialog.CurrentPosition(), 10);
}

TEST_F(PlayerTest, ClosingPutsTheAssemblyAndTheSymbolsBack)
{
  link->SetVisible(FALSE);
  CSimulationDlg& dialog = Open();
  EXPECT_FALSE(mechanism->GetParts().GetAt(1)->IsVisible());
  dialog.GoToPosition(4);
  EXPECT_NEAR(std::atan2(assembly.components[L"Rotor<1>"].placement[1], assembly.components[L"Rotor<1>"].placement[0]),
              0.4, 1e-12);
  Close();
  EXPECT_TRUE(player.isNull());
  EXPECT_NEAR(assembly.components[L"Rotor<1>"].placement[1], 0.0, 1e-12);
  EXPECT_TRUE(mechanism->GetParts().GetAt(1)->IsVisible());
  EXPECT_FALSE(link->IsVisible());
  EXPECT_FALSE(mechanism->IsResultDialogOpen());
  EXPECT_EQ(CDynParams::Get().simulation, 0);
}

TEST_F(PlayerTest, TheSettingsAreSavedOnlyWhenAsked)
{
  {
    CSimulationDlg& dialog = Open();
    Find<QSlider>(*dialog.GetMovementPage(), CSimMvtDlg::kIdSpeed)->setValue(400);
    Close();
  }
  {
    CSimulationDlg& dialog = Open();
    EXPECT_EQ(dialog.GetSpeed(), 1000);
    Find<QSlider>(*dialog.GetMovementPage(), CSimMvtDlg::kIdSpeed)->setValue(400);
    Find<QCheckBox>(dialog, CSimulationDlg::kIdSaveOptions)->setChecked(true);
    Close();
  }
  CSimulationDlg& dialog = Open();
  EXPECT_EQ(dialog.GetSpeed(), 400);
  EXPECT_EQ(Find<QSlider>(*dialog.GetMovementPage(), CSimMvtDlg::kIdSpeed)->value(), 400);
  EXPECT_TRUE(Find<QCheckBox>(dialog, CSimulationDlg::kIdSaveOptions)->isChecked());
  EXPECT_TRUE(Texts().empty());
}

TEST_F(PlayerTest, ASaveThatFailsIsTold)
{
  CSimulationDlg& dialog = Open();
  Find<QCheckBox>(dialog, CSimulationDlg::kIdSaveOptions)->setChecked(true);
  // The settings' folder becomes a plain file: nothing can be written any more.
  const char* home = std::getenv("TORVIK_CONFIG_HOME");
  ASSERT_NE(home, nullptr);
  const fs::path folder(home);
  fs::remove_all(folder);
  std::ofstream(folder.string()) << "not a folder";
  Close();
  fs::remove(folder);
  fs::create_directories(folder);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], L"Sauvegarde des options à échoué");
}

TEST_F(PlayerTest, TheIncrementStaysBetweenOneAndTheLastPosition)
{
  CSimulationDlg& dialog = Open();
  CSimMvtDlg& page = *dialog.GetMovementPage();
  struct Case {
    int last, delta, increment;
  } cases[] = {{10, 100, 10}, {10, -100, 1}, {10, -2147483647, 1}, {10, 4, 5}, {0, 5, 1}, {0, -5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.last) + " " + std::to_string(c.delta));
    page.SetMaxIncrement(c.last);
    dialog.SetIncrement(1);
    page.OnSpinDelta(c.delta);
    EXPECT_EQ(dialog.GetIncrement(), c.increment);
    EXPECT_EQ(Find<QLineEdit>(page, CSimMvtDlg::kIdIncrement)->text().toInt(), c.increment);
  }
  // The increment is shown once, by its edit; its arrows step it by 1 and never leave the
  // bounds.
  page.SetMaxIncrement(10);
  auto* edit = Find<QLineEdit>(page, CSimMvtDlg::kIdIncrement);
  auto* arrows = Find<QWidget>(page, CSimMvtDlg::kIdSpin);
  ASSERT_NE(arrows, nullptr);
  EXPECT_TRUE(arrows->findChildren<QLineEdit*>().isEmpty());
  EXPECT_TRUE(edit->isReadOnly());
  struct Click {
    const char* arrow;
    int times, increment;
  } clicks[] = {{"up", 2, 3}, {"up", 50, 10}, {"down", 4, 6}, {"down", 50, 1}};
  for (const Click& click : clicks) {
    SCOPED_TRACE(std::string(click.arrow) + " " + std::to_string(click.times));
    for (int i = 0; i < click.times; ++i) arrows->findChild<QToolButton*>(click.arrow)->click();
    EXPECT_EQ(dialog.GetIncrement(), click.increment);
    EXPECT_EQ(edit->text().toInt(), click.increment);
  }
}

TEST_F(PlayerTest, AnUntickedPartStaysStill)
{
  CSimulationDlg& dialog = Open();
  auto* list = Find<QTableWidget>(*dialog.GetSelectionPage(), CSimSelDlg::kIdList);
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(0, 0)->text(), "Bati");
  EXPECT_EQ(list->item(1, 0)->text(), "Rotor");
  EXPECT_EQ(Find<QLineEdit>(*dialog.GetSelectionPage(), CSimSelDlg::kIdReference)->text(), "Bati");
  list->item(1, CSimSelDlg::kColumnMoved)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(dialog.GetSelectionPage()->GetMovedParts(), (std::vector<std::int32_t>{0}));
  dialog.GoToPosition(5);
  EXPECT_NEAR(assembly.components[L"Rotor<1>"].placement[1], 0.0, 1e-12);
  // Two parts marked for collisions: tested, and the video tab stays greyed.
  list->item(0, CSimSelDlg::kColumnCollision)->setCheckState(Qt::Checked);
  EXPECT_FALSE(dialog.IsCollisionTesting());
  list->item(1, CSimSelDlg::kColumnCollision)->setCheckState(Qt::Checked);
  EXPECT_TRUE(dialog.IsCollisionTesting());
  EXPECT_EQ(dialog.GetEngine()->GetCollisionParts(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_FALSE(dialog.GetTabs()->isTabEnabled(CSimulationDlg::kTabAvi));
}

// A click on a part's name highlights that part alone through the tree of the player's own
// document, even with no context installed when the click comes (as in the CAD program).
TEST_F(PlayerTest, AClickOnAPartsNameHighlightsItAloneInThePlayersContext)
{
  CSimulationDlg& dialog = Open();
  auto* list = Find<QTableWidget>(*dialog.GetSelectionPage(), CSimSelDlg::kIdList);
  scope.reset();
  ASSERT_EQ(&CurrentModelContext() == &context, false);
  for (int row : {1, 0}) emit list->cellClicked(row, CSimSelDlg::kColumnName);
  emit list->cellClicked(1, CSimSelDlg::kColumnMoved);  // not the name: nothing highlighted
  scope = std::make_unique<ModelContextScope>(context);
  EXPECT_EQ(notifier.refreshed, (std::vector<CTvkObject*>{mechanism->GetParts().GetAt(1), mechanism->GetParts().GetAt(0)}));
}

TEST_F(PlayerTest, EachTrajectoryRowShowsItsOwnTrajectory)
{
  auto& trajectories = mechanism->GetTrajectories();
  for (const wchar_t* name : {L"T1", L"T2", L"T3"}) {
    auto* trajectory = trajectories.Add(std::make_shared<CTvkObject>());
    trajectory->SetName(name);
  }
  trajectories.GetAt(1)->SetInactive(1);
  trajectories.GetAt(2)->SetVisible(FALSE);
  CSimulationDlg& dialog = Open();
  CSimTrajDlg& page = *dialog.GetTrajectoryPage();
  auto* list = Find<QTableWidget>(page, CSimTrajDlg::kIdList);
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(1, 0)->text(), "T3");
  EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Unchecked);
  list->item(1, 0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(trajectories.GetAt(2)->IsVisible());
  list->item(0, 0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(trajectories.GetAt(0)->IsVisible());
  EXPECT_TRUE(trajectories.GetAt(2)->IsVisible());

  // "Isolés" and "Seuls" only with "Affichage champs".
  auto* fields = Find<QCheckBox>(page, CSimTrajDlg::kIdFields);
  for (bool on : {false, true}) {
    fields->setChecked(on);
    EXPECT_EQ(Find<QCheckBox>(page, CSimTrajDlg::kIdUnit)->isEnabled(), on);
    EXPECT_EQ(Find<QCheckBox>(page, CSimTrajDlg::kIdOnly)->isEnabled(), on);
    EXPECT_EQ(CDynParams::Get().trajectoryFieldsShown, on ? 1 : 0);
  }
}

}  // namespace
}  // namespace tvk_model_test

namespace tvk_model_test {
namespace {

TEST_F(PlayerTest, ClosingWhilePlayingEndsTheLoopFirst)
{
  CSimulationDlg& dialog = Open();
  dialog.SetClock({});  // the real clock: the loop's timer would show the next frames
  Click(CSimulationDlg::kIdPlay);
  ASSERT_TRUE(dialog.IsPlaying());
  Close();
  EXPECT_TRUE(player.isNull());
  // Timers due now find no player to turn.
  QTest::qWait(20);
  EXPECT_NEAR(assembly.components[L"Rotor<1>"].placement[1], 0.0, 1e-12);
}

TEST_F(PlayerTest, ThePartPickedInTheTreeBecomesTheReferenceWhileItsFieldHasTheFocus)
{
  CSimulationDlg& dialog = Open();
  CTvkObject* rotor = mechanism->GetParts().GetAt(1);
  auto* reference = Find<QLineEdit>(*dialog.GetSelectionPage(), CSimSelDlg::kIdReference);
  // Options hidden: nothing taken.
  dialog.OnTreeCommand(32858, {rotor});
  EXPECT_EQ(reference->text(), "Bati");
  Click(CSimulationDlg::kIdOptions);
  ASSERT_TRUE(dialog.IsExpanded());
  dialog.OnTreeCommand(32858, {rotor});
  EXPECT_EQ(reference->text(), "Rotor");
  // Relative to the rotor, the frame turns the other way.
  dialog.GoToPosition(3);
  EXPECT_NEAR(std::atan2(assembly.components[L"Bati<1>"].placement[1], assembly.components[L"Bati<1>"].placement[0]),
              -0.3, 1e-12);
}

TEST_F(PlayerTest, TheVideoPageIsUsableOnlyWithoutCollisionTestsAndWhileNotPlaying)
{
  CSimulationDlg& dialog = Open();
  auto* page = new QWidget;
  dialog.SetAviPage(page);
  QTabWidget& tabs = *dialog.GetTabs();
  EXPECT_EQ(tabs.widget(CSimulationDlg::kTabAvi), page);
  EXPECT_EQ(tabs.tabText(CSimulationDlg::kTabAvi), "Fichiers AVI");
  EXPECT_TRUE(tabs.isTabEnabled(CSimulationDlg::kTabAvi));
  Click(CSimulationDlg::kIdPlay);
  EXPECT_FALSE(tabs.isTabEnabled(CSimulationDlg::kTabAvi));
  Click(CSimulationDlg::kIdStop);
  EXPECT_TRUE(tabs.isTabEnabled(CSimulationDlg::kTabAvi));
  auto* list = Find<QTableWidget>(*dialog.GetSelectionPage(), CSimSelDlg::kIdList);
  list->item(0, CSimSelDlg::kColumnCollision)->setCheckState(Qt::Checked);
  EXPECT_TRUE(tabs.isTabEnabled(CSimulationDlg::kTabAvi));
  list->item(1, CSimSelDlg::kColumnCollision)->setCheckState(Qt::Checked);
  EXPECT_FALSE(tabs.isTabEnabled(CSimulationDlg::kTabAvi));
}

// While playing, Escape in an open menu (the tree's context menu) or in a modal window over
// the player is theirs: the menu closes, the window is cancelled, the player plays on.
TEST_F(PlayerTest, EscapeInAMenuOrAModalWindowLeavesThePlayerPlaying)
{
  CSimulationDlg& dialog = Open();
  Click(CSimulationDlg::kIdPlay);
  NextFrame();
  ASSERT_NE(Shown(), 0);
  QMenu menu;
  menu.addAction(QStringLiteral("Propriétés..."));
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  ASSERT_EQ(QApplication::activePopupWidget(), &menu);
  QTest::keyClick(&menu, Qt::Key_Escape);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_FALSE(dialog.IsStopped());

  QDialog modal;
  modal.setModal(true);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  QTest::keyClick(&modal, Qt::Key_Escape);
  EXPECT_FALSE(modal.isVisible());
  EXPECT_EQ(modal.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.IsStopped());
  // Nothing of the kind open: Escape stops the playing.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.IsStopped());
}

TEST_F(PlayerTest, EscapeInAnotherWindowStopsThePlayingOnly)
{
  CSimulationDlg& dialog = Open();
  QWidget other;
  other.show();
  Click(CSimulationDlg::kIdPlay);
  NextFrame();
  ASSERT_NE(Shown(), 0);
  QTest::keyClick(&other, Qt::Key_Escape);
  EXPECT_TRUE(dialog.IsStopped());
  EXPECT_EQ(Shown(), 0);
  // Stopped, Escape elsewhere is that window's own.
  QTest::keyClick(&other, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
}

// The "Sélection" list gives "Pièces" 16/32 and "Mvt" 8/32 of its width (less its scroll bar,
// its border and 4 pixels) and "Col." the rest less 2, whatever the page's width; the
// "Col." check box stands in the middle of its cell, where a click ticks and unticks it.
TEST_F(PlayerTest, TheSelectionColumnsShareTheListsWidthAndTheCollisionBoxesAreCentred)
{
  CSimSelDlg page(nullptr, mechanism.get());
  page.show();
  auto* list = Find<QTableWidget>(page, CSimSelDlg::kIdList);
  std::set<int> widths;
  for (int width : {260, 400, 640}) {
    SCOPED_TRACE(width);
    page.resize(width, 300);
    QCoreApplication::processEvents();
    widths.insert(list->width());
    const int inner = list->width() - list->verticalScrollBar()->sizeHint().width() - 2 * list->frameWidth() - 4;
    EXPECT_EQ(list->columnWidth(CSimSelDlg::kColumnName), inner * 16 / 32);
    EXPECT_EQ(list->columnWidth(CSimSelDlg::kColumnMoved), inner * 8 / 32);
    EXPECT_EQ(list->columnWidth(CSimSelDlg::kColumnCollision), inner - inner * 16 / 32 - inner * 8 / 32 - 2);
  }
  EXPECT_EQ(widths.size(), 3u);
  QTableWidgetItem* collision = list->item(1, CSimSelDlg::kColumnCollision);
  const QRect cell = list->visualItemRect(collision);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
  EXPECT_EQ(collision->checkState(), Qt::Unchecked);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(collision->checkState(), Qt::Checked);
  EXPECT_EQ(page.GetCollisionParts(), (std::vector<std::int32_t>{1}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(collision->checkState(), Qt::Unchecked);
}

}  // namespace
}  // namespace tvk_model_test
