// The calculation window offscreen over a scripted condition: controls found by their
// identifiers, the study's fields, the problems list instead of a run, and the run driven by
// the event loop with its pause, stop and close.
#include "platform/tests/french_numbers.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/calcul_info_page.h"
#include "calcwindow/calcul/calcul_sheet.h"
#include "calcwindow/calcul/dialog_units.h"
#include "shared/controls/colorref.h"
#include "calcwindow/calcul/export_pages.h"
#include "calcwindow/calcul/grid_message_box.h"
#include "calcwindow/calcul/grids.h"
#include "calcwindow/calcul/solver_choices.h"
#include "numeric_controls/control_id.h"
#include "addin/model/icons.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/error_list_dialog.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/inplace_edit.h"
#include "numeric_controls/notify_edit.h"
#include "numeric_controls/progress_ctrl_ex.h"
#include "platform/help/help_service.h"
#include "shared/controls/grid_lines.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"
#include "calcwindow/calcul/cursor_properties.h"
#include "calcwindow/calcul/piloting.h"
#include "shared/preview/stavelodialog.h"
#include "shared/preview/viewtip.h"
#include "platform/settings/settings.h"
#include "platform/ui/message_service.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "scripted_condition.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using kinomat::FindControl;

class WindowTest : public ::testing::Test {
 protected:
  WindowTest()
  {
    UseFreshConfigHome();
    kinomat::CalcSeams seams;
    seams.runDialog = [this](QDialog& dialog) {
      auto* errors = dynamic_cast<CDlgGlobalErrors*>(&dialog);
      if (errors != nullptr) {
        errors->InitDialog();
        auto* label = FindControl<QLabel>(errors, CDlgGlobalErrors::IDC_LABEL);
        dialogs.push_back(label != nullptr ? label->text().toStdWString() : L"?");
      }
      return 1;
    };
    previous = kinomat::SetCalcSeams(seams);
  }
  ~WindowTest() override
  {
    delete window.data();
    kinomat::SetCalcSeams(previous);
  }
  CCalculCfgPage* Open()
  {
    window = static_cast<CCalculCfgPage*>(DoCalculation(nullptr, &condition, nullptr));
    return window.data();
  }
  template <class W = QWidget>
  W* Control(int id)
  {
    return FindControl<W>(window.data(), id);
  }
  /// One position a turn of the event loop: turns until the run ends (a minute at most).
  void WaitForRunEnd()
  {
    tvk_test::WaitUntil([this] { return !window || !window->IsRunning(); }, 60000);
  }

  CScriptedCondition condition;
  QPointer<CCalculCfgPage> window;
  std::vector<std::wstring> dialogs;
  kinomat::CalcSeams previous;
};

TEST_F(WindowTest, ShowsTheCurrentStudy)
{
  condition.names = {L"Essai", L"Vitesse"};
  condition.current = 1;
  condition.kind = 1;
  condition.positions = 12;
  condition.comment = L"note";
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(window->isVisible());
  auto* tabs = Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_FALSE(tabs->tabIcon(1).isNull());  // each study tab has its picture
  EXPECT_FALSE(Control<QTabWidget>(CCalculCfgPage::IDC_GRID_TABS)->tabIcon(0).isNull());
  EXPECT_EQ(Control<QComboBox>(CCalculCfgPage::IDC_KIND)->currentText(), QString::fromUtf8("Cinématique"));
  EXPECT_EQ(Control<QLineEdit>(CCalculCfgPage::IDC_POSITIONS)->text().split(' ').front(), "12");
  EXPECT_TRUE(Control(CCalculCfgPage::IDC_DURATION)->isVisibleTo(window));
  EXPECT_EQ(Control<QPlainTextEdit>(CCalculCfgPage::IDC_COMMENT)->toPlainText(), "note");
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Choix des paramètres de calcul"));

  condition.kind = 0;
  window->RefreshStudy();
  EXPECT_FALSE(Control(CCalculCfgPage::IDC_DURATION)->isVisibleTo(window));
}

// The window's texts are its controls' own: a study whose driven motion stands still (uniform
// at 0 speed, as a new study starts) opens with the progress row hidden and no note of its own.
TEST_F(WindowTest, AStudyWhoseDrivenMotionStandsStillOpensWithoutANote)
{
  for (int kind : {0, 1, 4}) {
    condition.kind = kind;
    condition.motions = {{0, 4, torvik_10102006::kMotionUniform, 0, 0, 0, L""}};
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("3016")), nullptr) << kind;
    EXPECT_FALSE(Control(CCalculCfgPage::IDC_PROGRESS)->isVisibleTo(window)) << kind;
    for (const QLabel* label : window->findChildren<QLabel*>())
      EXPECT_FALSE(label->text().contains(QString::fromUtf8("immobile"))) << kind;
    delete window.data();
  }
}

TEST_F(WindowTest, WithoutStaticStudiesThreeKindsAreOfferedAndAStaticStudyBecomesGeometric)
{
  condition.staticPossible = false;
  condition.kind = 2;
  ASSERT_NE(Open(), nullptr);
  auto* kinds = Control<QComboBox>(CCalculCfgPage::IDC_KIND);
  ASSERT_EQ(kinds->count(), 3);
  EXPECT_EQ(kinds->itemData(2).toInt(), 4);
  EXPECT_EQ(condition.kind, 0);
  EXPECT_EQ(kinds->currentText(), QString::fromUtf8("Géométrique"));
}

TEST_F(WindowTest, TheStudyNameEditorRenamesTheStudy)
{
  condition.names = {L"Essai", L"Autre"};
  ASSERT_NE(Open(), nullptr);
  window->BeginRenameStudy();
  auto* editor = Control<QLineEdit>(CCalculCfgPage::IDC_STUDY_NAME);
  ASSERT_NE(editor, nullptr);
  editor->setText("Autre");
  emit editor->editingFinished();
  EXPECT_EQ(condition.names[0], L"Essai");  // another study's name is refused
  window->BeginRenameStudy();
  editor->setText("Rapide");
  emit editor->editingFinished();
  EXPECT_EQ(condition.names[0], L"Rapide");
  EXPECT_EQ(Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS)->tabText(0), "Rapide");
  // The name is taken as typed, its blanks included; an empty text renames nothing.
  window->BeginRenameStudy();
  editor->setText(" Essai 2 ");
  emit editor->editingFinished();
  EXPECT_EQ(condition.names[0], L" Essai 2 ");
  EXPECT_EQ(Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS)->tabText(0), " Essai 2 ");
  window->BeginRenameStudy();
  editor->setText("");
  emit editor->editingFinished();
  EXPECT_EQ(condition.names[0], L" Essai 2 ");
}

// The bar's step is the integer part of the span over the positions: the duration in the
// timed kinds, the position count otherwise.
TEST_F(WindowTest, TheProgressStepIsTheSpanOverThePositions)
{
  const struct {
    int kind, positions;
    double duration;
    int step;
  } cases[] = {{1, 4, 10.0, 2}, {1, 12, 1.0, 0}, {1, 3, 100.0, 33}, {0, 10, 5.0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind * 1000 + c.positions);
    condition.kind = c.kind;
    condition.positions = c.positions;
    condition.duration = c.duration;
    ASSERT_NE(Open(), nullptr);
    window->RunCalculation();
    EXPECT_EQ(Control<CProgressCtrlEx>(CCalculCfgPage::IDC_PROGRESS)->GetStep(), c.step);
    WaitForRunEnd();
    delete window.data();
  }
}

// No position, or no time in a timed kind: the calculation begins, no position is asked, and
// it ends with status 0 at once.
TEST_F(WindowTest, ARunOfNoPositionOrNoTimeBeginsAndEndsAtOnce)
{
  const struct {
    int kind, positions;
    double duration;
  } cases[] = {{0, 0, 5.0}, {1, 0, 10.0}, {1, 12, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.positions << " " << c.duration);
    condition.kind = c.kind;
    condition.positions = c.positions;
    condition.duration = c.duration;
    condition.calls.clear();
    condition.asked.clear();
    condition.endStatuses.clear();
    ASSERT_NE(Open(), nullptr);
    window->RunCalculation();
    WaitForRunEnd();
    EXPECT_FALSE(window->IsRunning());
    EXPECT_TRUE(condition.asked.empty());
    EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
    EXPECT_NE(std::find(condition.calls.begin(), condition.calls.end(), "Begin " + std::to_string(c.positions)),
              condition.calls.end());
    EXPECT_FALSE(Control(CCalculCfgPage::IDC_PROGRESS)->isVisibleTo(window));
    delete window.data();
  }
}

TEST_F(WindowTest, ProblemsAreListedInsteadOfARun)
{
  condition.problems = {L"  Le fichier de courbe n'est pas défini pour le mouvement No. 1 ...\n"};
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  EXPECT_EQ(dialogs, std::vector<std::wstring>{L"Avertissements"});
  EXPECT_EQ(condition.begins, 0);
  EXPECT_EQ(condition.saves, 0);
  EXPECT_FALSE(window->IsRunning());
}

// Problems reported without a text to list still stop the run, and the user is told.
TEST_F(WindowTest, ProblemsWithoutTextsAreToldAndNothingRuns)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  condition.problemsWithoutTexts = true;
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  EXPECT_TRUE(dialogs.empty());
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"L'étude comporte des erreurs : le calcul n'est pas lancé.");
  EXPECT_EQ(messages->Messages()[0].icon, tvk::ui::MessageIcon::None);
  EXPECT_EQ(condition.begins, 0);
  EXPECT_FALSE(window->IsRunning());
  tvk::ui::SetMessageService(before);
}

TEST_F(WindowTest, TheRunAdvancesThroughTheEventLoopAndEnablesOnlyStopAndPause)
{
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  ASSERT_TRUE(window->IsRunning());
  EXPECT_TRUE(Control(CCalculCfgPage::IDC_STOP)->isEnabled());
  EXPECT_TRUE(Control(CCalculCfgPage::IDC_PAUSE)->isEnabled());
  for (int id : {CCalculCfgPage::IDC_RUN, CCalculCfgPage::IDC_CLOSE, CCalculCfgPage::IDC_KIND,
                 CCalculCfgPage::IDC_POSITIONS, CCalculCfgPage::IDC_COMMENT, CCalculCfgPage::IDC_STUDY_TABS}) {
    EXPECT_FALSE(Control(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(Control(CCalculCfgPage::IDC_PROGRESS)->isVisibleTo(window));
  WaitForRunEnd();
  EXPECT_EQ(condition.asked.size(), 11u);
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
  EXPECT_EQ(condition.saves, 1);
  EXPECT_TRUE(Control(CCalculCfgPage::IDC_RUN)->isEnabled());
  EXPECT_FALSE(Control(CCalculCfgPage::IDC_STOP)->isEnabled());
  // At the end the window is back to its editing look: no progress bar.
  EXPECT_FALSE(Control(CCalculCfgPage::IDC_PROGRESS)->isVisibleTo(window));
}

// A long run of 100,000 positions shows where it is while it runs (seen when paused twice
// on the way: the bar moves on) and hides its bar at its end.
TEST_F(WindowTest, ALongRunShowsItsProgressAndHidesItAtItsEnd)
{
  condition.positions = 100000;
  ASSERT_NE(Open(), nullptr);
  auto* pause = Control<QPushButton>(CCalculCfgPage::IDC_PAUSE);
  auto* progress = Control<CProgressCtrlEx>(CCalculCfgPage::IDC_PROGRESS);
  condition.onPosition = [&](int index) {
    if (index == 30000 || index == 60000) QMetaObject::invokeMethod(pause, &QPushButton::click, Qt::QueuedConnection);
  };
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  std::vector<double> bar;
  for (int stop = 0; stop < 2; ++stop) {
    ASSERT_TRUE(tvk_test::WaitUntil([&] { return pause->isChecked(); }, 300000)) << stop;
    EXPECT_TRUE(progress->isVisibleTo(window));
    bar.push_back(progress->GetPos());
    pause->click();
  }
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return !window->IsRunning(); }, 300000));
  EXPECT_GE(bar[0], 30000.0);
  EXPECT_GE(bar[1], 60000.0);
  EXPECT_GT(bar[1], bar[0]);
  EXPECT_LT(bar[1], 100000.0);
  EXPECT_EQ(condition.asked.size(), 100001u);
  EXPECT_DOUBLE_EQ(progress->GetPos(), 100000.0);
  EXPECT_FALSE(progress->isVisibleTo(window));  // the bar hidden at the end of the run
}

// The largest run, 100,000 positions, starts at once: no question before it.
TEST_F(WindowTest, TheLargestRunStartsWithoutAQuestion)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  condition.positions = 100000;
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  EXPECT_TRUE(messages->Messages().empty());
  EXPECT_EQ(condition.begins, 1);
  EXPECT_TRUE(window->IsRunning());
  window->StopCalculation();
  WaitForRunEnd();
  EXPECT_FALSE(window->IsRunning());
  tvk::ui::SetMessageService(before);
}

// The progress bar sits in the buttons' row after Stop, 116 x 17 dialog units, and keeps
// its place when hidden: the grids and the fields do not move when a run starts or ends.
TEST_F(WindowTest, TheProgressBarSitsAfterStopAndNothingMovesAroundARun)
{
  condition.positions = 100000;
  ASSERT_NE(Open(), nullptr);
  window->show();
  window->layout()->activate();
  auto* progress = Control(CCalculCfgPage::IDC_PROGRESS);
  auto* stop = Control(CCalculCfgPage::IDC_STOP);
  auto* close = Control(CCalculCfgPage::IDC_CLOSE);
  auto* grids = Control(CCalculCfgPage::IDC_GRID_TABS);
  auto* comment = Control(CCalculCfgPage::IDC_COMMENT);
  EXPECT_EQ(progress->size(), kinomat::DialogUnitsToPixels(*window, 116, 17));
  const auto layoutNow = [&] {
    return std::vector<QRect>{grids->geometry(), comment->geometry(), stop->geometry(), close->geometry(),
                              progress->geometry()};
  };
  const std::vector<QRect> before = layoutNow();
  window->RunCalculation();
  ASSERT_TRUE(window->IsRunning());
  window->layout()->activate();
  ASSERT_TRUE(progress->isVisible());
  const std::vector<QRect> during = layoutNow();
  EXPECT_EQ(during, before);
  // In Stop's row, to its right, left of the close button.
  const QRect bar = progress->geometry();
  EXPECT_GT(bar.left(), stop->geometry().right());
  EXPECT_LT(bar.right(), close->geometry().left());
  EXPECT_TRUE(bar.top() <= stop->geometry().center().y() && stop->geometry().center().y() <= bar.bottom());
  window->StopCalculation();
  WaitForRunEnd();
  window->layout()->activate();
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(layoutNow(), before);
}

TEST_F(WindowTest, PauseComputesNothingAndEscapeStopsTheRunNotTheWindow)
{
  // Long enough to be running still after a turn of the event loop.
  condition.positions = 1000;
  condition.positionMs = 1;
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  QApplication::processEvents();
  Control<QPushButton>(CCalculCfgPage::IDC_PAUSE)->setChecked(true);
  const std::size_t asked = condition.asked.size();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(condition.asked.size(), asked);
  QTest::keyClick(window.data(), Qt::Key_Escape);
  WaitForRunEnd();
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});  // stopped: results kept
  EXPECT_EQ(condition.asked.size(), asked);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(condition.closes, 0);
}

// An Escape typed in another window of the program (the CAD view, the tree) stops the run as
// one typed in the calculation window does; once the run is over it goes to that window.
TEST_F(WindowTest, EscapeInAnyWindowOfTheProgramStopsTheRun)
{
  condition.positions = 1000;
  condition.positionMs = 1;
  ASSERT_NE(Open(), nullptr);
  QLineEdit view;  // another window of the thread, with a key handler of its own
  view.show();
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(window->IsRunning());
  QTest::keyClick(&view, Qt::Key_Escape);
  WaitForRunEnd();
  EXPECT_FALSE(window->IsRunning());
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
  EXPECT_LT(condition.asked.size(), 1001u);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  // At rest an Escape in the other window is that window's.
  view.setText(QStringLiteral("x"));
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(condition.closes, 0);
}

// Pause and Stop pressed while a position is computed (their clicks wait in the event queue,
// as a user's do) are answered once that position is done: no other position follows the
// press. The paused run resumes at the next index and asks every position once; the stopped
// one ends with status 0.
TEST_F(WindowTest, PauseAndStopPressedDuringTheRunAreAnsweredAfterThePositionComputed)
{
  condition.positions = 2000;
  condition.positionMs = 1;
  ASSERT_NE(Open(), nullptr);
  auto* pause = Control<QPushButton>(CCalculCfgPage::IDC_PAUSE);
  auto* stop = Control<QPushButton>(CCalculCfgPage::IDC_STOP);
  std::size_t atPress = 0;
  QPushButton* pressed = nullptr;
  condition.onPosition = [&](int index) {
    if (pressed == nullptr || atPress != 0 || index < 100) return;
    atPress = condition.asked.size();
    QMetaObject::invokeMethod(pressed, &QPushButton::click, Qt::QueuedConnection);
  };
  pressed = pause;
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return pause->isChecked(); }, 60000));
  const std::size_t atPause = condition.asked.size();
  EXPECT_EQ(atPause, atPress);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(condition.asked.size(), atPause);
  EXPECT_TRUE(window->IsRunning());

  pause->click();
  WaitForRunEnd();
  ASSERT_FALSE(window->IsRunning());
  std::vector<int> expected(2001);  // positions 0 to 2000: the span of 2000 is reached
  for (int i = 0; i <= 2000; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(condition.asked, expected);
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});

  condition.asked.clear();
  atPress = 0;
  pressed = stop;
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return !window->IsRunning(); }, 60000));
  ASSERT_NE(atPress, 0u);
  EXPECT_EQ(condition.asked.size(), atPress);
  EXPECT_LT(condition.asked.size(), 2000u);
  EXPECT_EQ(condition.endStatuses, (std::vector<unsigned int>{0, 0}));
}

TEST_F(WindowTest, ClosingMidRunEndsTheRunThenClosesTheCalculationOnce)
{
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  window->close();
  EXPECT_TRUE(tvk_test::WaitUntil([this] { return window.isNull(); }));
  EXPECT_EQ(condition.calls.back(), "Close");
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
  EXPECT_EQ(condition.closes, 1);
}

TEST_F(WindowTest, ARefusedBeginReturnsToEditingWithoutEnd)
{
  condition.beginAccepted = false;
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  EXPECT_FALSE(window->IsRunning());
  EXPECT_TRUE(condition.asked.empty());
  EXPECT_TRUE(condition.endStatuses.empty());
  EXPECT_TRUE(Control(CCalculCfgPage::IDC_RUN)->isEnabled());
}

TEST_F(WindowTest, TheComputingTimeIsShownInTheCommentAndTheStudyKeepsItsOwnUntilSaved)
{
  tvk_test::FrenchNumbers french;  // the seconds keep their point for a French user too
  condition.comment = L"à garder";
  ASSERT_NE(Open(), nullptr);
  window->SetTimerEnabled(true);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  WaitForRunEnd();
  const QString time = Control<QPlainTextEdit>(CCalculCfgPage::IDC_COMMENT)->toPlainText();
  EXPECT_TRUE(time.startsWith("Temps de calcul : ")) << time.toStdString();
  EXPECT_EQ(time.section('.', -1).size(), 3);
  EXPECT_FALSE(time.contains(','));
  EXPECT_EQ(condition.comment, L"à garder");
  window->SaveStudySettings();
  EXPECT_EQ(QString::fromStdWString(condition.comment), time);
}

}  // namespace

namespace {

TEST_F(WindowTest, EscapeAtRestClosesTheWindowAndTheCalculationOnce)
{
  ASSERT_NE(Open(), nullptr);
  QTest::keyClick(window.data(), Qt::Key_Escape);
  EXPECT_TRUE(tvk_test::WaitUntil([this] { return window.isNull(); }));
  EXPECT_EQ(condition.closes, 1);
  EXPECT_TRUE(condition.endStatuses.empty());
}

TEST_F(WindowTest, DoCalculationWithoutConditionCreatesNothing)
{
  EXPECT_EQ(DoCalculation(nullptr, nullptr, nullptr), nullptr);
}

// The library exports its two entries by name: the window's and the sheet's setter of the
// module handle.
TEST(Library, ExportsTheWindowsEntryAndTheSheetsModuleSetter)
{
  for (const char* name : {"DoCalculation", "_ZN12CCalculSheet17SetCalculInstanceEPv"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
  CCalculSheet sheet;
  int module = 0;
  sheet.SetCalculInstance(&module);
  EXPECT_EQ(sheet.GetCalculInstance(), &module);
}

}  // namespace

namespace {

class GridTest : public WindowTest {
 protected:
  GridTest()
  {
    torvik_10102006::CMotionCondition motion;
    motion.finalPosition = 57.29578;
    condition.motions.push_back(motion);
  }
  QTableWidget* Motions() { return Control<QTableWidget>(CCineGridCtrl::IDC); }
  QStringList Row(QTableWidget* grid, int row)
  {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) out << grid->item(row, c)->text();
    return out;
  }
};

TEST_F(GridTest, TheMotionsGridTakesTheLayoutOfTheStudyKind)
{
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(Row(grid, 0), (QStringList{"1", "Pivot A", "Rz", "Uniforme", "0.000000", "57.295780", ""}));
  EXPECT_FALSE(grid->item(0, 6)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(grid->item(0, 6)->background().color(), QColor(CCineGridCtrl::kReadOnlyColour));
  EXPECT_TRUE(grid->item(0, 5)->flags() & Qt::ItemIsEditable);

  condition.kind = 1;
  window->RefreshStudy();
  EXPECT_EQ(grid->columnCount(), 6);
  // The headings are the columns' names alone: a cell's unit is told by its editor's tip.
  EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "Vitesse");
  condition.kind = 0;
  window->RefreshStudy();
  EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QString::fromUtf8("Pos. Init"));
  EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QString::fromUtf8("Pos. Fin."));
  EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), QString::fromUtf8("Complément"));
}

// Column widths follow the grid's width: W = 600 − the scroll bar's arrow − 2 shared by the
// weights over 13 (over 8 for the hyperstatism grid), the last column the rest − 2; every
// cell stays on one line, cut with an ellipsis.
TEST_F(GridTest, ColumnsShareTheGridsWidthByTheirWeights)
{
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  ASSERT_NE(grid, nullptr);
  const int arrow = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  const int w = 600 - arrow - 2;
  struct Case {
    int kind;
    std::vector<double> weights;
  };
  for (const Case& c : {Case{0, {1.0, 2.5, 2.0, 2.0, 1.75, 1.75}}, Case{1, {1.0, 2.75, 2.0, 2.0, 2.0}}}) {
    condition.kind = c.kind;
    window->RefreshStudy();
    grid->resize(600, 200);
    ASSERT_EQ(grid->columnCount(), static_cast<int>(c.weights.size()) + 1);
    int used = 0;
    for (std::size_t k = 0; k < c.weights.size(); ++k) {
      const int expected = static_cast<int>(w * c.weights[k] / 13.0);
      EXPECT_EQ(grid->columnWidth(static_cast<int>(k)), expected) << c.kind << " " << k;
      used += expected;
    }
    EXPECT_EQ(grid->columnWidth(grid->columnCount() - 1), w - used - 2) << c.kind;
  }
  if (arrow == 16) {  // the numbers worked by hand for the usual arrow
    EXPECT_EQ(static_cast<CCineGridCtrl*>(grid)->ColumnWidths(600), (std::vector<int>{44, 123, 89, 89, 89, 146}));
  }
  const std::vector<int> hyper = Control<CStatGridCtrl>(CStatGridCtrl::IDC)->ColumnWidths(600);
  ASSERT_EQ(hyper.size(), 4u);
  EXPECT_EQ(hyper[0], static_cast<int>(w * 1.0 / 8.0));
  EXPECT_EQ(hyper[1], static_cast<int>(w * 2.75 / 8.0));
  EXPECT_EQ(hyper[2], static_cast<int>(w * 2.0 / 8.0));
  EXPECT_EQ(hyper[3], w - hyper[0] - hyper[1] - hyper[2] - 2);
  EXPECT_FALSE(grid->wordWrap());
  EXPECT_EQ(grid->textElideMode(), Qt::ElideRight);
}

TEST_F(GridTest, AnEditedCellGoesToTheConditionAndAVariableMotionGreysItsPositions)
{
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  grid->item(0, 5)->setText("90");
  EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, 90.0);
  EXPECT_EQ(grid->item(0, 5)->text(), "90.000000");
  grid->item(0, 3)->setText("Pos. Variable");
  EXPECT_EQ(condition.motions[0].kind, 1);
  EXPECT_EQ(grid->item(0, 4)->text(), "");
  EXPECT_FALSE(grid->item(0, 4)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(grid->item(0, 6)->flags() & Qt::ItemIsEditable);
}

// A number the condition cannot read keeps the cell's number and names the cell, once.
TEST_F(GridTest, ACellTheConditionRefusesIsPutBackAndNamed)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(messages);
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  grid->item(0, 5)->setText("90");
  QCoreApplication::processEvents();
  ASSERT_TRUE(messages->Messages().empty());
  for (const char* text : {"2,75", "1, 5", "3 ,5"}) {
    SCOPED_TRACE(text);
    const std::size_t shown = messages->Messages().size();
    grid->item(0, 5)->setText(text);
    EXPECT_EQ(grid->item(0, 5)->text(), "90.000000");
    EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, 90.0);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages->Messages().size(), shown + 1);
    EXPECT_EQ(messages->Messages().back().text, L"Le champ « Pos. Fin. n° 1 » doit contenir un nombre !");
  }
  // A number taken says nothing.
  const std::size_t shown = messages->Messages().size();
  grid->item(0, 5)->setText("45");
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, 45.0);
  EXPECT_EQ(messages->Messages().size(), shown);
  tvk::ui::SetMessageService(previous);
}

// In a velocities grid the last column is a uniform motion's cursor settings, stored as they
// come, or a variable motion's curve file; a free motion takes nothing.
TEST_F(GridTest, TheVelocitiesLastColumnGoesToTheLawSetterOfTheRowsKind)
{
  condition.kind = 1;
  condition.motions.resize(3, condition.motions[0]);
  const int kinds[] = {0, 1, 3};  // uniform, variable, free
  for (std::size_t row = 0; row < 3; ++row) {
    condition.motions[row].kind = kinds[row];
    condition.motions[row].law = L"avant";
  }
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  ASSERT_EQ(grid->rowCount(), 3);
  for (int row = 0; row < 3; ++row) grid->item(row, 5)->setSelected(true);
  condition.calls.clear();
  grid->item(0, 5)->setText("0;90;5;100;0;1;0;0;5");
  std::vector<std::string> laws;
  for (const auto& call : condition.calls) {
    if (call.find("MotionLaw") != std::string::npos) laws.push_back(call);
  }
  EXPECT_EQ(laws, (std::vector<std::string>{"SetMotionLaw 0", "ChangeMotionLaw 1"}));
  EXPECT_EQ(condition.motions[0].law, L"0;90;5;100;0;1;0;0;5");
  EXPECT_EQ(condition.motions[1].law, L"0;90;5;100;0;1;0;0;5");
  EXPECT_EQ(condition.motions[2].law, L"avant");
}

TEST_F(GridTest, AnEditGoesToEverySelectedRowOfItsColumn)
{
  condition.motions.resize(4, condition.motions[0]);
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  ASSERT_EQ(grid->rowCount(), 4);
  // Three rows of "Mouvement" selected, a position of the fourth too (another column).
  for (int row : {0, 1, 3}) grid->item(row, 3)->setSelected(true);
  grid->item(2, 5)->setSelected(true);
  grid->item(0, 3)->setText("Pos. Variable");
  for (int row : {0, 1, 3}) {
    EXPECT_EQ(condition.motions[static_cast<std::size_t>(row)].kind, 1) << row;
    EXPECT_EQ(grid->item(row, 3)->text(), "Pos. Variable") << row;
    EXPECT_FALSE(grid->item(row, 4)->flags() & Qt::ItemIsEditable) << row;  // its positions greyed
    EXPECT_TRUE(grid->item(row, 6)->flags() & Qt::ItemIsEditable) << row;   // its curve file editable
  }
  EXPECT_EQ(condition.motions[2].kind, 0);
  EXPECT_EQ(grid->item(2, 3)->text(), "Uniforme");
  EXPECT_TRUE(grid->item(2, 4)->flags() & Qt::ItemIsEditable);
  // An empty choice changes nothing.
  grid->item(1, 3)->setSelected(true);
  grid->item(1, 3)->setText("");
  EXPECT_EQ(condition.motions[1].kind, 1);
}

TEST_F(GridTest, AStudyTabChangeWaitsForAnOpenCellEditToBeANumber)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  condition.names = {L"Essai", L"Autre"};
  ASSERT_NE(Open(), nullptr);
  // The kind of loads and motions together is named as such.
  auto* kinds = Control<QComboBox>(CCalculCfgPage::IDC_KIND);
  EXPECT_EQ(kinds->itemText(kinds->findData(3)), QString::fromUtf8("Cinématique et statique"));
  auto* grid = Motions();
  auto* tabs = Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS);
  grid->setCurrentCell(0, 5);
  grid->editItem(grid->item(0, 5));
  auto* edit = grid->findChild<CDoubleEdit*>();
  ASSERT_NE(edit, nullptr);
  *edit = L"2*";
  tabs->setCurrentIndex(1);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(condition.current, 0);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, kinomat::FieldMessage(kinomat::kFieldNotANumberText, L"Pos. Fin. n° 1"));
  EXPECT_EQ(messages->Messages()[0].caption, L"Torvik") << "the box says the product's name";
  // A number goes to the study before the tab changes.
  *edit = L"90";
  tabs->setCurrentIndex(1);
  EXPECT_EQ(condition.current, 1);
  EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, 90.0);
  tvk::ui::SetMessageService(before);
  EXPECT_EQ(messages->Messages().size(), 1u);
}

TEST_F(GridTest, TheHyperstatismTabAppearsOnlyForKindsWithLoads)
{
  condition.hypers.push_back({});
  ASSERT_NE(Open(), nullptr);
  auto* tabs = Control<QTabWidget>(CCalculCfgPage::IDC_GRID_TABS);
  EXPECT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("Mouvements d'entrée"));
  condition.kind = 2;
  window->RefreshStudy();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("Hyperstaticité"));
  auto* hypers = Control<QTableWidget>(CStatGridCtrl::IDC);
  ASSERT_NE(hypers, nullptr);
  EXPECT_EQ(hypers->item(0, 1)->text(), "Pivot A");
}

// The grids as the window sets them: balloon tips on both numeric edits, the numbers' column
// and the area beyond the cells in the button face, a cell's text dragged onto another cell
// taken as typed; a grid tab chosen gives its grid the keyboard, and a right click on the
// chosen tab gives the tabs the keyboard before its menu opens.
TEST_F(GridTest, TheGridsTabsAndEditsAreSetAsTheWindowWantsThem)
{
  condition.hypers.push_back({});
  condition.kind = 2;
  ASSERT_NE(Open(), nullptr);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(tvk_test::WaitUntil([] { return QGuiApplication::focusWindow() != nullptr; }));
  for (int id : {CCalculCfgPage::IDC_POSITIONS, CCalculCfgPage::IDC_DURATION}) {
    EXPECT_EQ(Control<CDoubleEdit>(id)->GetStyle(), 64) << id;
  }
  auto* motions = Motions();
  const QColor face = motions->palette().color(QPalette::Button);
  EXPECT_EQ(motions->item(0, 0)->background().color(), face);
  EXPECT_NE(motions->item(0, 1)->background().color(), face);
  EXPECT_EQ(motions->viewport()->backgroundRole(), QPalette::Button);

  // The initial position's text dropped on the final position.
  EXPECT_TRUE(motions->dragEnabled());
  const QString dragged = motions->item(0, 4)->text();
  ASSERT_NE(condition.motions[0].finalPosition, dragged.toDouble());
  std::unique_ptr<QMimeData> data(motions->model()->mimeData({motions->model()->index(0, 4)}));
  motions->clearSelection();
  // As a drag arrives: it enters the cells, moves over the target, is dropped there.
  const QPoint target = motions->visualItemRect(motions->item(0, 5)).center();
  QDragEnterEvent enter(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(motions->viewport(), &enter);
  QDragMoveEvent move(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(motions->viewport(), &move);
  QDropEvent drop(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(motions->viewport(), &drop);
  EXPECT_EQ(motions->rowCount(), 1);
  EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, dragged.toDouble());
  EXPECT_FALSE(motions->item(0, 0)->flags() & Qt::ItemIsDropEnabled);  // the numbers take no text

  auto* tabs = Control<QTabWidget>(CCalculCfgPage::IDC_GRID_TABS);
  ASSERT_EQ(tabs->count(), 2);
  Control(CCalculCfgPage::IDC_COMMENT)->setFocus();
  tabs->setCurrentIndex(1);
  EXPECT_EQ(QApplication::focusWidget(), Control(CStatGridCtrl::IDC));
  tabs->setCurrentIndex(0);
  EXPECT_EQ(QApplication::focusWidget(), motions);

  QWidget* focusAtMenu = nullptr;
  kinomat::CalcSeams seams = kinomat::SetCalcSeams({});
  seams.popupMenu = [&](QMenu&, const QPoint&) -> QAction* {
    focusAtMenu = QApplication::focusWidget();
    return nullptr;
  };
  kinomat::SetCalcSeams(seams);
  QTabBar* bar = tabs->tabBar();
  emit bar->customContextMenuRequested(bar->tabRect(0).center());
  EXPECT_EQ(focusAtMenu, bar);
}

}  // namespace

namespace {

TEST_F(WindowTest, TheStudyMenuAddsAndDeletesStudies)
{
  condition.names = {L"Essai"};
  ASSERT_NE(Open(), nullptr);
  auto* tabs = Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS);
  QStringList offered;
  kinomat::CalcSeams seams = kinomat::SetCalcSeams({});
  seams.popupMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* add = nullptr;
    for (QAction* a : menu.actions()) {
      offered << a->text();
      if (a->data().toInt() == CCalculCfgPage::ID_ADD_STUDY) add = a;
    }
    return add;
  };
  kinomat::SetCalcSeams(seams);
  window->ShowStudyMenu(QPoint(0, 0));
  EXPECT_FALSE(offered.contains(QString::fromUtf8("Supprimer le scénario...")));  // one study only
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_FALSE(tabs->tabIcon(1).isNull());  // each study tab has its picture
  EXPECT_FALSE(Control<QTabWidget>(CCalculCfgPage::IDC_GRID_TABS)->tabIcon(0).isNull());
  EXPECT_EQ(tabs->tabText(1), "Essai_1");
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_DELETE_STUDY));
  tvk::ui::SetMessageService(before);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Supprimer l'étude <Essai_1> ?");
  EXPECT_EQ(messages->Messages()[0].caption, L"Confirmation");
  EXPECT_EQ(tabs->count(), 1);
  EXPECT_FALSE(window->OnCommand(1));
}

TEST_F(WindowTest, ASettingThatIsNoNumberKeepsItsStudysTabAndAddsNoStudy)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  condition.names = {L"Essai", L"Autre"};
  ASSERT_NE(Open(), nullptr);
  auto* tabs = Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS);
  *Control<CIntegerEdit>(CCalculCfgPage::IDC_POSITIONS) = L"abc";
  tabs->setCurrentIndex(1);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(condition.current, 0);
  EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_ADD_STUDY));
  EXPECT_EQ(tabs->count(), 2);
  // A number again: the tab changes.
  *Control<CIntegerEdit>(CCalculCfgPage::IDC_POSITIONS) = L"12";
  tabs->setCurrentIndex(1);
  EXPECT_EQ(condition.current, 1);
  tvk::ui::SetMessageService(before);
  const std::wstring refusal = L"Saisissez un nombre entier, S.V.P. !";
  ASSERT_EQ(messages->Messages().size(), 2u);
  EXPECT_EQ(messages->Messages()[0].text, refusal);
  EXPECT_EQ(messages->Messages()[1].text, refusal);
}

// A number outside the range "Calcul" accepts keeps the tab as a text that is no number does,
// and is never stored, not even by a save.
TEST_F(WindowTest, ASettingOutOfItsRangeKeepsItsStudysTabAndIsNeverStored)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  condition.names = {L"Essai", L"Autre"};
  condition.kind = 1;
  condition.positions = 12;
  ASSERT_NE(Open(), nullptr);
  auto* tabs = Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS);
  struct Case {
    int edit;
    const wchar_t* text;
    const wchar_t* message;
  };
  // The edits' own texts; the same edits are named only for a duration that is no number.
  for (const Case& c : {Case{CCalculCfgPage::IDC_POSITIONS, L"-5", L"La valeur est trop petite !"},
                        Case{CCalculCfgPage::IDC_POSITIONS, L"100001", L"La valeur est trop grande !"},
                        Case{CCalculCfgPage::IDC_POSITIONS, L"2*", L"Saisissez un nombre entier, S.V.P. !"},
                        Case{CCalculCfgPage::IDC_DURATION, L"-0.5", L"La valeur est trop petite !"},
                        Case{CCalculCfgPage::IDC_DURATION, L"1e101", L"La valeur est trop grande !"},
                        Case{CCalculCfgPage::IDC_DURATION, L"2*", L"Le champ « Durée du mouvement (sec) » doit contenir un nombre !"}}) {
    SCOPED_TRACE(testing::Message() << c.edit << " " << QString::fromWCharArray(c.text).toStdString());
    const double duration = condition.duration;
    *Control<CDoubleEdit>(c.edit) = c.text;
    const std::size_t shown = messages->Messages().size();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(condition.current, 0);
    ASSERT_EQ(messages->Messages().size(), shown + 1);
    EXPECT_EQ(messages->Messages().back().text, c.message);
    EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_SAVE_STUDIES));
    EXPECT_EQ(condition.positions, 12);
    EXPECT_EQ(condition.duration, duration);
    *Control<CDoubleEdit>(CCalculCfgPage::IDC_POSITIONS) = L"12";
    *Control<CDoubleEdit>(CCalculCfgPage::IDC_DURATION) = duration;
  }
  tvk::ui::SetMessageService(before);
}

// A change of kind rebuilds the grids only: what is typed in the position count stays in its
// control as typed, refused aloud when it is stored (here by a save), never replaced.
TEST_F(WindowTest, AKindChangeKeepsTheTypedSettingsInTheirControls)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  condition.kind = 0;
  condition.positions = 12;
  ASSERT_NE(Open(), nullptr);
  auto* positions = Control<CIntegerEdit>(CCalculCfgPage::IDC_POSITIONS);
  *positions = L"-5";
  auto* kinds = Control<QComboBox>(CCalculCfgPage::IDC_KIND);
  kinds->setCurrentIndex(kinds->findData(1));
  emit kinds->activated(kinds->currentIndex());
  EXPECT_EQ(condition.kind, 1);
  EXPECT_EQ(Control<QTableWidget>(CCineGridCtrl::IDC)->columnCount(), 6);
  EXPECT_TRUE(Control(CCalculCfgPage::IDC_DURATION)->isVisibleTo(window));
  EXPECT_EQ(positions->GetText(), L"-5");
  EXPECT_TRUE(messages->Messages().empty());
  EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_SAVE_STUDIES));
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"La valeur est trop petite !");
  EXPECT_EQ(positions->GetText(), L"-5");
  EXPECT_EQ(condition.positions, 12);
  tvk::ui::SetMessageService(before);
}

// A change of study tab after a run gives the focus to the tabs; no progress follows to the
// study shown next.
TEST_F(WindowTest, AStudyTabChangeFocusesTheTabsAndForgetsTheLastRunsState)
{
  condition.names = {L"Essai", L"Autre"};
  ASSERT_NE(Open(), nullptr);
  window->show();
  window->RunCalculation();
  WaitForRunEnd();
  auto* progress = Control(CCalculCfgPage::IDC_PROGRESS);
  ASSERT_FALSE(progress->isVisibleTo(window));
  auto* tabs = Control<QTabBar>(CCalculCfgPage::IDC_STUDY_TABS);
  tabs->setCurrentIndex(1);
  EXPECT_EQ(condition.current, 1);
  EXPECT_TRUE(tabs->hasFocus() || QApplication::focusWidget() == tabs);
  EXPECT_FALSE(progress->isVisibleTo(window));
  EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_ADD_STUDY));
  EXPECT_FALSE(progress->isVisibleTo(window));
}

TEST_F(WindowTest, SettingsAreReadAtCreationAndWrittenWithTheStudies)
{
  tvk::settings::SetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"Simulate", {1, 0, 0, 0});
  tvk::settings::SetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"Cursor delay", {1, 2});
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(window->GetSimulate(), 1);
  EXPECT_TRUE(Control<QPushButton>(CCalculCfgPage::IDC_ANIMATION)->isChecked());
  EXPECT_EQ(window->GetCursorDelay(), 30);  // a value of the wrong size keeps the default
  ASSERT_TRUE(window->OnCommand(CCalculCfgPage::ID_TOOLTIP_IMMEDIATE));
  window->SaveStudySettings();
  EXPECT_EQ(tvk::settings::GetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"Tooltip delay"),
            (std::vector<std::uint8_t>{20, 0, 0, 0}));
  EXPECT_EQ(condition.saves, 1);
}

TEST_F(WindowTest, MessagesOfTheLoadingAreListedWhenTheWindowShows)
{
  condition.GetMessages().push_back(L"converties");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(dialogs, std::vector<std::wstring>{
                         L"Les évènements suivants sont survenus lors de l'initialisation du calcul"});
  EXPECT_EQ(condition.GetMessages().size(), 1u);
}

// The warnings the grid gathered while it was filled are in the list shown at opening,
// before the condition's messages, and are not shown again at the next showing; the
// condition's messages are.
TEST_F(GridTest, TheOpeningListHoldsTheGridsWarningsThenTheLoadingsMessages)
{
  condition.motions[0].kind = 1;
  condition.motions[0].law = L"course.crb";
  condition.lawWarning = L"course.crb : Point hors du domaine de définition";
  condition.GetMessages().push_back(L"converties");
  std::vector<QStringList> lists;
  kinomat::CalcSeams seams = kinomat::SetCalcSeams({});
  seams.runDialog = [&lists](QDialog& dialog) {
    if (auto* errors = dynamic_cast<CDlgGlobalErrors*>(&dialog)) {
      errors->InitDialog();
      QStringList items;
      auto* list = FindControl<QListWidget>(errors, CDlgGlobalErrors::IDC_LIST);
      for (int i = 0; list != nullptr && i < list->count(); ++i) items << list->item(i)->text();
      lists.push_back(items);
    }
    return 1;
  };
  kinomat::SetCalcSeams(seams);
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], (QStringList{QString::fromUtf8("course.crb : Point hors du domaine de définition"),
                                   "converties"}));
  window->hide();
  window->show();
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1], QStringList{"converties"});
}

}  // namespace

namespace {

class ExportTest : public GridTest {
 protected:
  ExportTest()
  {
    condition.kind = 1;
    condition.motions[0].component = torvik_10102006::kBitRx;
    condition.motions[0].initialVelocity = 60.0;
    condition.SetStudyPath(std::filesystem::absolute("export-study").wstring());
    std::filesystem::remove("export-study.ini");
  }
  int shown = 0;
  void Answer(int result)
  {
    kinomat::CalcSeams seams;
    seams.runDialog = [this, result](QDialog& dialog) {
      ++shown;
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Export de paramètres"));
      return result;
    };
    kinomat::SetCalcSeams(seams);
  }
};

TEST_F(ExportTest, OkWritesTheSectionsAndCancelWritesNothing)
{
  ASSERT_NE(Open(), nullptr);
  Answer(0);
  window->ExportParameters();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(std::filesystem::exists("export-study.ini"));
  Answer(1);
  window->ExportParameters();
  std::ifstream in("export-study.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[DOF #0]\r\nActive=No\r\nLink=Pivot A\r\nComponent=Rx\r\n"), std::string::npos);
  EXPECT_NE(text.str().find("Page Size=0.400000\r\n"), std::string::npos);
}

// A bound that cannot be read, or steps empty or outside 10..1000, is named on OK and the sheet
// stays open; once every field reads, OK writes them.
TEST_F(ExportTest, AFieldThatCannotBeUsedKeepsTheSheetOpen)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  ASSERT_NE(Open(), nullptr);
  const struct {
    int field;
    const wchar_t* typed;
    const wchar_t* refusal;
  } cases[] = {{CConfigPage::IDC_INCREMENT, L"2,1", L"Le champ « Incrément » doit contenir un nombre !"},
               {CConfigPage::IDC_STEPS, L"", L"Le champ « Nbre de pas » doit contenir un nombre !"},
               {CConfigPage::IDC_STEPS, L"5", L"Le champ « Nbre de pas » doit contenir un nombre ≥ 10 et ≤ 1000 !"},
               {CConfigPage::IDC_STEPS, L"1001", L"Le champ « Nbre de pas » doit contenir un nombre ≥ 10 et ≤ 1000 !"}};
  std::vector<int> results;
  kinomat::CalcSeams seams;
  seams.runDialog = [&](QDialog& dialog) {
    FindControl<QCheckBox>(&dialog, CConfigPage::IDC_ENABLED)->setChecked(true);
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    for (const auto& c : cases) {
      *FindControl<CDoubleEdit>(&dialog, CConfigPage::IDC_INCREMENT) = L"2.5";
      *FindControl<CDoubleEdit>(&dialog, CConfigPage::IDC_STEPS) = L"500";
      *FindControl<CDoubleEdit>(&dialog, c.field) = c.typed;
      ok->click();
      results.push_back(dialog.result());
    }
    *FindControl<CDoubleEdit>(&dialog, CConfigPage::IDC_STEPS) = L"500";
    ok->click();
    results.push_back(dialog.result());
    return dialog.result();
  };
  kinomat::SetCalcSeams(seams);
  window->ExportParameters();
  tvk::ui::SetMessageService(before);
  std::vector<int> expected(std::size(cases), QDialog::Rejected);
  expected.push_back(QDialog::Accepted);
  EXPECT_EQ(results, expected);
  ASSERT_EQ(messages->Messages().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(messages->Messages()[i].text, cases[i].refusal) << i;
  std::ifstream in("export-study.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Page Size=2.500000\r\n"), std::string::npos);
  EXPECT_NE(text.str().find("Nb Steps=500\r\n"), std::string::npos);
  in.close();
  std::filesystem::remove("export-study.ini");
}

TEST_F(ExportTest, TheLoadsPageListsItsItemsWithTheirIcons)
{
  torvik_10102006::CTvkImageList images;
  images.maskColour = 0xFFFFFF;
  for (int i = 0; i < 3; ++i) images.images.emplace_back(16 * 16, i == 2 ? 0x0000FFu : 0xFFFFFFu);
  condition.images = &images;
  condition.parameterLoads = {{L"Ressort", 2}, {L"Poids", 1}};
  ASSERT_NE(Open(), nullptr);
  QString heading;
  std::vector<QString> names;
  std::vector<QImage> icons;
  int gridPixels = 0, rowPixels = 0;
  kinomat::CalcSeams seams;
  seams.runDialog = [&](QDialog& dialog) {
    auto* list = FindControl<QTreeWidget>(&dialog, CItemsPage::IDC_LIST);
    if (list == nullptr) return 0;
    heading = list->headerItem()->text(0);
    // Grid lines under each row, in the style's grid colour.
    dialog.resize(400, 300);
    dialog.show();
    if (auto* pages = dialog.findChild<QTabWidget*>()) pages->setCurrentWidget(list->parentWidget());
    const QImage image = list->viewport()->grab().toImage();
    const QColor line = CGridLinesDelegate::LineColour(list);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QRect r = list->visualItemRect(list->topLevelItem(i));
      for (int x = r.left() + 30; x < r.right() - 10; ++x, ++rowPixels) gridPixels += image.pixelColor(x, r.bottom()) == line;
    }
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      names.push_back(list->topLevelItem(i)->text(0));
      icons.push_back(list->topLevelItem(i)->icon(0).pixmap(16, 16).toImage());
    }
    return 0;
  };
  kinomat::SetCalcSeams(seams);
  window->ExportParameters();
  EXPECT_EQ(heading, QStringLiteral("Item"));
  EXPECT_GT(rowPixels, 100);
  EXPECT_EQ(gridPixels, rowPixels);
  ASSERT_EQ(names, (std::vector<QString>{QStringLiteral("Ressort"), QStringLiteral("Poids")}));
  ASSERT_FALSE(icons[0].isNull());
  EXPECT_EQ(QColor(icons[0].pixel(8, 8)), QColor(255, 0, 0));  // picture 2: COLORREF 0x0000FF is red
  EXPECT_FALSE(icons[1].isNull());
}

// A degree of freedom's page names each of its fields by a label beside it.
TEST(ConfigPage, NamesItsFields)
{
  kinomat::DofPage dof;
  dof.link = L"Pivot A";
  dof.component = L"Rz";
  CConfigPage page(dof);
  const std::pair<int, const char*> fields[] = {
      {CConfigPage::IDC_LINK, "Liaison :"},       {CConfigPage::IDC_COMPONENT, "Composante :"},
      {CConfigPage::IDC_LABEL, "Libellé :"},      {CConfigPage::IDC_MINIMUM, "Minimum :"},
      {CConfigPage::IDC_MAXIMUM, "Maximum :"},    {CConfigPage::IDC_INCREMENT, "Incrément :"},
      {CConfigPage::IDC_STEPS, "Nbre de pas :"}};
  for (const auto& [id, name] : fields) {
    SCOPED_TRACE(name);
    QWidget* field = FindControl<QWidget>(&page, id);
    ASSERT_NE(field, nullptr);
    QStringList names;
    for (QLabel* label : page.findChildren<QLabel*>()) {
      if (label->buddy() == field) names << label->text();
    }
    EXPECT_EQ(names, QStringList{QString::fromUtf8(name)});
  }
}

// The link, the component and the value cannot be changed: they are drawn on the page's
// own colour, the label (which can) on the edits' white.
TEST(ConfigPage, ItsReadOnlyFieldsAreDrawnOnTheDialogsColour)
{
  kinomat::DofPage dof;
  dof.active = true;
  dof.link = L"Pivot A";
  dof.component = L"Rz";
  CConfigPage page(dof);
  page.resize(400, 260);
  page.show();
  const QImage picture = page.grab().toImage();
  // A pixel inside the field's frame, right of its text.
  const auto inside = [&](int id) {
    const QRect field = FindControl<QWidget>(&page, id)->geometry();
    return QColor(picture.pixel(field.right() - 4, field.center().y()));
  };
  const QColor window = page.palette().color(QPalette::Window);
  const QColor editable = inside(CConfigPage::IDC_LABEL);
  EXPECT_NE(editable, window);
  for (int id : {CConfigPage::IDC_LINK, CConfigPage::IDC_COMPONENT, CConfigPage::IDC_VALUE}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(FindControl<QLineEdit>(&page, id)->isReadOnly());
    EXPECT_EQ(inside(id), window);
  }
}

TEST_F(ExportTest, NothingToExportShowsNothing)
{
  condition.motions[0].kind = torvik_10102006::kMotionPosition;
  ASSERT_NE(Open(), nullptr);
  Answer(1);
  window->ExportParameters();
  EXPECT_EQ(shown, 0);
}

TEST_F(ExportTest, AFailedWriteSaysSo)
{
  condition.SetStudyPath(std::filesystem::absolute("no-such-folder/study").wstring());
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  ASSERT_NE(Open(), nullptr);
  Answer(1);
  window->ExportParameters();
  tvk::ui::SetMessageService(before);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_NE(messages->Messages()[0].text.find(L"paramètres"), std::wstring::npos);
}

}  // namespace

namespace {

class AnalysisTest : public WindowTest {
 protected:
  /// Answers the analysis dialog: its summary recorded, its check box set, its result given.
  void Answer(int result, bool showAgain)
  {
    kinomat::CalcSeams seams;
    seams.runDialog = [this, result, showAgain](QDialog& dialog) {
      auto* info = dynamic_cast<CCalculInfoPage*>(&dialog);
      if (info == nullptr) return 1;
      ++shown;
      summary = FindControl<QPlainTextEdit>(info, CCalculInfoPage::IDC_SUMMARY)->toPlainText();
      FindControl<QCheckBox>(info, CCalculInfoPage::IDC_SHOW_AT_START)->setChecked(showAgain);
      if (result == 1) info->accept(); else info->reject();
      return result;
    };
    kinomat::SetCalcSeams(seams);
  }
  int shown = 0;
  QString summary;
};

TEST_F(AnalysisTest, TheSummaryIsTheMobilityReportWithoutItsLineBreak)
{
  Answer(1, true);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(summary, QString::fromUtf8("Le mécanisme est hyperstatique de degré 3"));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AnalysisTest, CancelAtStartNeverShowsTheWindowAndClosesTheCalculationOnce)
{
  Answer(0, true);
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(tvk_test::WaitUntil([this] { return window.isNull(); }));
  EXPECT_EQ(condition.closes, 1);
  EXPECT_TRUE(condition.calls == std::vector<std::string>{"Close"});
}

TEST_F(AnalysisTest, ClearedAtContinueTheNextWindowOpensWithoutTheAnalysis)
{
  Answer(1, false);
  ASSERT_NE(Open(), nullptr);
  delete window.data();
  Open();
  EXPECT_EQ(shown, 1);
  // From the analysis button, leaving with Escape stores the check box too.
  Answer(0, true);
  window->ShowAnalysis();
  EXPECT_TRUE(CCalculInfoPage::ShowAtStart());
}

}  // namespace

namespace {

TEST_F(GridTest, AMissingSolverExportSaysTheModuleIsOfTheWrongVersion)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  void* self = dlopen(nullptr, RTLD_NOW);  // this program exports no solver function
  window = static_cast<CCalculCfgPage*>(DoCalculation(self, &condition, nullptr));
  ASSERT_TRUE(window);
  for (int id : {CCalculCfgPage::ID_TEST_MOBILITY, CCalculCfgPage::ID_SUGGEST_MOBILITY, CCalculCfgPage::ID_TEST_HYPER,
                 CCalculCfgPage::ID_SUGGEST_HYPER}) {
    EXPECT_TRUE(window->OnCommand(id));
  }
  tvk::ui::SetMessageService(before);
  ASSERT_EQ(messages->Messages().size(), 4u);
  for (const auto& m : messages->Messages()) {
    EXPECT_EQ(m.text, L"Erreur interne\nMauvaise version du module de calcul");
    EXPECT_EQ(m.icon, tvk::ui::MessageIcon::None);  // a plain box with its OK button
  }
  dlclose(self);
}

// The boxes of the study commands show no icon: their texts say it all.
TEST_F(GridTest, TheStudyCommandsBoxesArePlain)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  ASSERT_NE(Open(), nullptr);
  messages->QueueAnswer(tvk::ui::ButtonNo);
  EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_DELETE_STUDY));
  messages->QueueAnswer(tvk::ui::ButtonYes);  // restoring, with no studies file to read
  EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_RESTORE_STUDIES));
  tvk::ui::SetMessageService(before);
  const struct {
    const wchar_t* start;
  } expected[] = {{L"Supprimer l'étude <"}, {L"Les modifications depuis"}, {L"Impossible de lire le fichier !"}};
  ASSERT_EQ(messages->Messages().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages->Messages()[i].text.rfind(expected[i].start, 0), 0u);
    EXPECT_EQ(messages->Messages()[i].icon, tvk::ui::MessageIcon::None);
  }
}

TEST(GridMessageBox, KeepsSixtyFourRowsOfItsColumnsAndAppliesWith3008)
{
  CGridMessageBox box;
  box.AddColumn(L"Liaison");
  box.AddColumn(L"Composante");
  box.SetCell(64, 0, L"hors");
  box.SetCell(2, 5, L"hors");
  EXPECT_EQ(box.GetRowCount(), 0);
  box.SetCell(1, 1, L"Rz");
  EXPECT_EQ(box.GetRowCount(), 2);
  box.InitDialog();
  auto* list = FindControl<QTableWidget>(&box, CGridMessageBox::IDC_LIST);
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(1, 1)->text(), "Rz");
  EXPECT_EQ(list->item(1, 1)->toolTip(), "Rz");  // a cut cell shows whole in its tip
  FindControl<QPushButton>(&box, CGridMessageBox::IDC_APPLY)->click();
  EXPECT_EQ(box.result(), CGridMessageBox::IDC_APPLY);
}

// Dialog 138 opens at its template's 353 x 159 dialog units, the analyses 101 units high over
// the summary's 39; texts longer than that make it grow until each reads whole.
TEST(CalculInfoPage, TakesItsTemplatesProportionsAndGrowsUntilItsTextsReadWhole)
{
  CCalculInfoPage plain;
  plain.show();
  QApplication::processEvents();
  EXPECT_NEAR(static_cast<double>(plain.width()) / plain.height(), 353.0 / 159.0, 0.15);
  const QWidget* analysis = FindControl<QPlainTextEdit>(&plain, CCalculInfoPage::IDC_KINEMATIC)->parentWidget();
  const QWidget* summary = FindControl<QPlainTextEdit>(&plain, CCalculInfoPage::IDC_SUMMARY)->parentWidget();
  EXPECT_NEAR(static_cast<double>(analysis->height()) / summary->height(), 101.0 / 39.0, 0.4);

  CCalculInfoPage grown;
  const QString lines = QStringLiteral("une ligne\n").repeated(14);
  for (int id : {CCalculInfoPage::IDC_KINEMATIC, CCalculInfoPage::IDC_STATIC, CCalculInfoPage::IDC_SUMMARY})
    FindControl<QPlainTextEdit>(&grown, id)->setPlainText(lines);
  grown.show();
  QApplication::processEvents();
  EXPECT_GT(grown.height(), plain.height());
  for (int id : {CCalculInfoPage::IDC_KINEMATIC, CCalculInfoPage::IDC_STATIC, CCalculInfoPage::IDC_SUMMARY})
    EXPECT_EQ(FindControl<QPlainTextEdit>(&grown, id)->verticalScrollBar()->maximum(), 0) << id;
}

// Dialog 3007 opens at its template's 245 x 107 dialog units, its three buttons side by side
// in the middle of the bottom row.
TEST(GridMessageBox, TakesItsTemplatesProportionsWithItsButtonsInTheMiddle)
{
  CGridMessageBox box;
  box.AddColumn(L"Liaison");
  box.SetCell(0, 0, L"Pivot B");
  box.InitDialog();
  box.show();
  QApplication::processEvents();
  EXPECT_NEAR(static_cast<double>(box.width()) / box.height(), 245.0 / 107.0, 0.2);
  const QWidget* apply = FindControl<QPushButton>(&box, CGridMessageBox::IDC_APPLY);
  const QWidget* help = FindControl<QPushButton>(&box, CGridMessageBox::IDC_HELP);
  EXPECT_LT(apply->x(), help->x());
  EXPECT_NEAR((apply->geometry().left() + help->geometry().right()) / 2.0, box.width() / 2.0, 2.0);
}

// Alone in single-button mode, OK stands where Cancel stands with both; the list's headings
// are left-aligned.
TEST(CalculInfoPage, InSingleButtonModeOkTakesCancelsPlace)
{
  CCalculInfoPage both, single;
  single.SetSingleButton();
  for (CCalculInfoPage* page : {&both, &single}) {
    page->resize(600, 300);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  }
  auto* cancel = FindControl<QPushButton>(&both, CCalculInfoPage::IDCANCEL);
  auto* ok = FindControl<QPushButton>(&single, CCalculInfoPage::IDOK);
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_FALSE(FindControl<QPushButton>(&single, CCalculInfoPage::IDCANCEL)->isVisible());
  EXPECT_EQ(ok->toolTip(), "OK");
  EXPECT_EQ(ok->text(), "OK");  // its icon and its text, as the template's button
  EXPECT_EQ(ok->geometry(), cancel->geometry());
  CGridMessageBox box;
  box.AddColumn(L"Liaison");
  box.InitDialog();
  EXPECT_EQ(FindControl<QTableWidget>(&box, CGridMessageBox::IDC_LIST)->horizontalHeader()->defaultAlignment(),
            Qt::AlignLeft | Qt::AlignVCenter);
}

bool SameIcon(const QIcon& shown, int number)
{
  const QIcon wanted = pictures::Icon(pictures::PictureOwner::Kinomat, number);
  return !wanted.isNull() && shown.pixmap(16, 16).toImage() == wanted.pixmap(16, 16).toImage();
}

// The calculation window's seven buttons and its dialogs' buttons are icon buttons: each with
// its tooltip, its icon and its disabled icon where it has one; all but those of "Propriétés
// Curseur", which keep the arrow, with the hand cursor 3060.
TEST_F(WindowTest, TheButtonsCarryTheirIconsTooltipsAndCursors)
{
  ASSERT_NE(Open(), nullptr);
  CCalculInfoPage info;
  CGridMessageBox list;
  list.InitDialog();
  CScrollBarPropertyDlg cursor;
  struct Case {
    QWidget* window;
    int id;
    const char* tip;
    int icon, disabledIcon;
    bool hand = true;
  };
  const Case cases[] = {
      {window.data(), CCalculCfgPage::IDC_HELP, "Aide", 3058, 3059},
      {window.data(), CCalculCfgPage::IDC_CLOSE, "Sortie du Calcul", 3033, 3037},
      {window.data(), CCalculCfgPage::IDC_ANALYSIS, "Analyse du mécanisme", 3031, 3036},
      {window.data(), CCalculCfgPage::IDC_RUN, "Calcul", 3042, 3043},
      {window.data(), CCalculCfgPage::IDC_PAUSE, "Pause", 3040, 3041},
      {window.data(), CCalculCfgPage::IDC_STOP, "Stop", 3035, 3045},
      {window.data(), CCalculCfgPage::IDC_ANIMATION, "Animation simultanée", 3048, 3049},
      {&info, CCalculInfoPage::IDOK, "Continuer", 3047, 0},
      {&info, CCalculInfoPage::IDCANCEL, "Annuler", 3039, 0},
      {&list, CGridMessageBox::IDC_APPLY, "Appliquer", 3047, 0},
      {&list, CGridMessageBox::IDC_CANCEL, "Annuler", 3039, 0},
      {&list, CGridMessageBox::IDC_HELP, "Aide", 3061, 0},
      {&cursor, CScrollBarPropertyDlg::IDOK, "OK", 3047, 0, false},
      {&cursor, CScrollBarPropertyDlg::IDCANCEL, "Annuler", 3039, 0, false},
      {&cursor, CScrollBarPropertyDlg::IDC_RESET, "Raz", 3057, 0, false},
      {&cursor, CScrollBarPropertyDlg::IDC_HELP, "Aide", 3061, 0, false},
  };
  const Qt::CursorShape hand = pictures::Cursor(pictures::PictureOwner::Kinomat, 3060).shape();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    auto* button = FindControl<CButtonST>(c.window, c.id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tip));
    // The window's own row shows icons alone; the dialogs' buttons their icon and their text.
    EXPECT_EQ(button->text(), c.window == window.data() ? QString() : QString::fromUtf8(c.tip));
    EXPECT_EQ(button->cursor().shape(), c.hand ? hand : Qt::ArrowCursor);
    EXPECT_FALSE(button->isFlat());  // bordered
    button->setEnabled(true);
    EXPECT_TRUE(SameIcon(button->icon(), c.icon));
    if (c.disabledIcon == 0) continue;
    button->setEnabled(false);
    EXPECT_TRUE(SameIcon(button->icon(), c.disabledIcon));
  }
  // The piloting bar's value button: its icons while a typed value waits and while not.
  EXPECT_FALSE(pictures::Icon(pictures::PictureOwner::Kinomat, CScrollBarDialog::kValueButtonIcon).isNull());
  EXPECT_FALSE(pictures::Icon(pictures::PictureOwner::Kinomat, CScrollBarDialog::kValueButtonIdleIcon).isNull());
}

TEST(GridMessageBox, ItsRowsShowTheirLinksIconAndTheirColours)
{
  torvik_10102006::CTvkImageList images;
  images.maskColour = 0xFFFFFF;
  for (int i = 0; i < 2; ++i) images.images.emplace_back(16 * 16, i == 1 ? 0x0000FFu : 0xFFFFFFu);
  CGridMessageBox box;
  box.AddColumn(L"Liaison");
  box.AddColumn(L"Composante");
  box.SetImageList(&images);
  box.SetBackground(QColor(223, 223, 255));
  box.SetTextBackground(QColor(223, 223, 255));
  box.SetTextColour(Qt::black);
  box.SetCell(0, 0, L"Pivot A");
  box.SetRowIcon(0, 1);
  box.SetCell(1, 0, L"Pivot B");  // no icon
  box.InitDialog();
  auto* list = FindControl<QTableWidget>(&box, CGridMessageBox::IDC_LIST);
  const QImage icon = list->item(0, 0)->icon().pixmap(16, 16).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(QColor(icon.pixel(8, 8)), QColor(255, 0, 0));  // COLORREF 0x0000FF is red
  EXPECT_TRUE(list->item(1, 0)->icon().isNull());
  EXPECT_TRUE(list->item(0, 1)->icon().isNull());  // icons in the first column only
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(list->item(0, c)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(list->item(0, c)->background().color(), QColor(223, 223, 255));
  }
  EXPECT_EQ(list->palette().color(QPalette::Base), QColor(223, 223, 255));
}

TEST(GridMessageBox, ItsHelpButtonOpensTheSuggestionsTopic)
{
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto before = tvk::help::SetHelpService(help);
  CGridMessageBox box;
  box.AddColumn(L"Liaison");
  box.SetCell(0, 0, L"Pivot A");
  box.InitDialog();
  QTest::mouseClick(FindControl<QPushButton>(&box, CGridMessageBox::IDC_HELP), Qt::LeftButton);
  tvk::help::SetHelpService(before);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].topic, L"hlp_calcul_info");
}

TEST(SolverChoices, ASuggestedLinkTakesTheIconOfItsName)
{
  CScriptedCondition condition;
  condition.links = {L"Pivot A", L"Pivot B", L"Glissière"};
  condition.activeLinks = {L"Pivot A", L"Glissière"};  // the inactive Pivot B is not offered
  kinomat::CSolverChoices choices(condition, nullptr);
  EXPECT_EQ(choices.SuggestedLinkIcon(1), 3);
  EXPECT_EQ(choices.SuggestedLinkIcon(2), -1);  // no such choice
}

}  // namespace

namespace {

TEST_F(WindowTest, ThePlacementComesBackOnlyFromSixNumbers)
{
  auto set = [](const wchar_t* text) {
    tvk::settings::SetString(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"MainWindow Placement", text);
  };
  set(L"10,20,1210,820,1");
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(window->RestoreWindowPlacement());
  // Six numbers of an empty rectangle would make a window of no size: refused too.
  for (const wchar_t* empty : {L"0,0,0,0,1,0", L"10,20,10,820,1,0", L"10,20,1210,5,1,0"}) {
    set(empty);
    EXPECT_FALSE(window->RestoreWindowPlacement()) << QString::fromWCharArray(empty).toStdString();
  }
  set(L"10,20,1210,820,1,0");
  EXPECT_TRUE(window->RestoreWindowPlacement());
  EXPECT_EQ(window->geometry().width(), 1200);
  EXPECT_EQ(window->geometry().height(), 800);
  delete window.data();
  const auto saved =
      tvk::settings::GetString(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"MainWindow Placement");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(QString::fromStdWString(*saved).split(',').size(), 6);
}

// The show command and the flags come back as they were stored, and the window writes its
// own when it goes: a maximised window reopens maximised over its normal rectangle.
TEST_F(WindowTest, ThePlacementKeepsTheShowCommandAndFlags)
{
  const struct {
    const wchar_t* stored;
    Qt::WindowStates state;
    const wchar_t* written;
  } cases[] = {
      {L"10,20,1210,820,1,0", Qt::WindowNoState, L"10,20,1210,820,1,0"},
      {L"10,20,1210,820,3,0", Qt::WindowMaximized, L"10,20,1210,820,3,0"},
      {L"10,20,1210,820,2,0", Qt::WindowMinimized, L"10,20,1210,820,2,0"},
      {L"10,20,1210,820,2,2", Qt::WindowMinimized | Qt::WindowMaximized, L"10,20,1210,820,2,2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromWCharArray(c.stored).toStdString());
    tvk::settings::SetString(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"MainWindow Placement",
                             c.stored);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), c.state);
    EXPECT_EQ(window->normalGeometry().size(), QSize(1200, 800));
    delete window.data();
    const auto saved =
        tvk::settings::GetString(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"MainWindow Placement");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, std::wstring(c.written));
  }
}

}  // namespace

namespace {

// Cells and their editors: the curve-file cell through the file dialog with its warnings
// listed after the edit, numeric editors with the unit, link icons, the tree's selected link.
class CellTest : public GridTest {
 protected:
  /// Answers the file dialog with a file (empty: cancelled), keeping the other answers.
  void AnswerFileDialog(const QString& file)
  {
    kinomat::CalcSeams seams;
    seams.runDialog = [this, file](QDialog& dialog) {
      if (auto* files = dynamic_cast<CStaveloDialog*>(&dialog)) {
        filters = files->nameFilters();
        if (file.isEmpty()) return 0;
        files->selectFile(file);
        return 1;
      }
      if (auto* errors = dynamic_cast<CDlgGlobalErrors*>(&dialog)) {
        errors->InitDialog();
        auto* label = FindControl<QLabel>(errors, CDlgGlobalErrors::IDC_LABEL);
        dialogs.push_back(label != nullptr ? label->text().toStdWString() : L"?");
      }
      return 1;
    };
    kinomat::SetCalcSeams(seams);
  }
  void EditCell(int row, int column)
  {
    auto* grid = Motions();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QApplication::processEvents();
  }
  std::filesystem::path CurveFile()
  {
    const auto path = std::filesystem::absolute("course.crb");
    std::ofstream(path) << "0 0\n1 1\n";
    return path;
  }

  QStringList filters;
};

TEST_F(CellTest, TheCurveFileCellOpensTheFileDialogAndItsWarningIsListedAfterTheEdit)
{
  condition.motions[0].kind = 1;
  condition.lawWarning = L"course.crb : Point hors du domaine de définition";
  ASSERT_NE(Open(), nullptr);
  const QString file = QString::fromStdString(CurveFile().string());
  AnswerFileDialog(file);
  EditCell(0, 6);
  EXPECT_EQ(filters, (QStringList{"Fichiers courbe (*.crb *.grh)", "Fichiers texte (*.txt)", "Tous les fichiers (*.*)"}));
  EXPECT_EQ(condition.motions[0].law, file.toStdWString());
  EXPECT_EQ(Motions()->item(0, 6)->text(), file);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], L"Les évènements suivants sont survenus lors de la dernière opération");

  // Cancelled: the law stays, nothing is listed.
  dialogs.clear();
  AnswerFileDialog(QString());
  EditCell(0, 6);
  EXPECT_EQ(condition.motions[0].law, file.toStdWString());
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(CellTest, OnlyAVariableMotionsCurveColumnIsAFileCell)
{
  condition.motions.push_back(condition.motions[0]);
  condition.motions[1].kind = 1;
  ASSERT_NE(Open(), nullptr);
  auto* grid = static_cast<CCineGridCtrl*>(Motions());
  struct Case {
    int kind, row, column;
    bool file;
  } cases[] = {{0, 1, 6, true}, {0, 0, 6, false}, {0, 1, 5, false}, {1, 1, 5, true}, {1, 0, 5, false}, {1, 1, 4, false}};
  for (const Case& c : cases) {
    condition.kind = c.kind;
    window->RefreshStudy();
    EXPECT_EQ(grid->IsCurveFileCell(c.row, c.column), c.file) << c.kind << " " << c.row << " " << c.column;
  }
}

TEST_F(CellTest, NumericCellsAreEditedWithTheirUnitAndLinkCellsShowTheirIcons)
{
  torvik_10102006::CTvkImageList images;
  images.maskColour = 0xFFFFFF;
  for (int i = 0; i < 4; ++i) images.images.emplace_back(16 * 16, i == 3 ? 0x0000FFu : 0xFFFFFFu);
  condition.images = &images;
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  const QImage icon = grid->item(0, 1)->icon().pixmap(16, 16).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(QColor(icon.pixel(8, 8)), QColor(255, 0, 0));  // COLORREF 0x0000FF is red

  EditCell(0, 5);
  auto* edit = grid->findChild<CDoubleEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetUnit(), L"degrés");
  EXPECT_EQ(edit->GetDelay(), window->GetTooltipDelay());
  *edit = L"45";
  grid->setCurrentCell(0, 3);  // the editor commits
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, 45.0);

  EditCell(0, 1);
  auto* links = grid->findChild<QComboBox*>();
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->count(), 2);
  EXPECT_FALSE(links->itemIcon(1).isNull());
  condition.images = nullptr;
}

// A numeric cell is edited in place: a typed character replaces the text; an arrow ends an
// edit a key opened and moves on that way, while in one the mouse opened it only moves the
// caret; Escape gives the initial text back; the edit grows with its text and its tip is a
// balloon. The key that ended the edit is kept.
TEST_F(CellTest, NumericCellsAreEditedInPlaceByTheirKeys)
{
  ASSERT_NE(Open(), nullptr);
  auto* grid = static_cast<CCineGridCtrl*>(Motions());
  const double initial = condition.motions[0].finalPosition;
  struct Case {
    const char* what;
    bool byMouse;       // opened without a key
    std::vector<Qt::Key> keys;
    double stored;      // the motion's final position after the keys
    bool stillOpen;     // after the keys
    unsigned lastKey;   // once ended
    int column;         // the current cell's column after the keys
  };
  const Case cases[] = {
      {"key, then Right", false, {Qt::Key_7, Qt::Key_Right}, 7.0, false, CInPlaceDoubleEdit::kRight, 6},
      {"key, then Left", false, {Qt::Key_6, Qt::Key_Left}, 6.0, false, CInPlaceDoubleEdit::kLeft, 4},
      {"key, then Escape", false, {Qt::Key_8, Qt::Key_Escape}, initial, false, CInPlaceDoubleEdit::kEscape, 5},
      {"key, then Return", false, {Qt::Key_9, Qt::Key_Return}, 9.0, false, CInPlaceDoubleEdit::kReturn, 5},
      {"mouse, then Right", true, {Qt::Key_Right}, initial, true, 0, 5},
  };
  for (const Case& c : cases) {
    condition.motions[0].finalPosition = initial;
    grid->Fill(false);
    grid->setFocus();
    grid->setCurrentCell(0, 5);
    if (c.byMouse) {
      grid->editItem(grid->item(0, 5));  // as a double click does: no key
    }
    // The keys go where the keyboard is: the open edit, else the grid.
    for (Qt::Key key : c.keys) {
      auto* open = grid->findChild<CInPlaceDoubleEdit*>();
      QTest::keyClick(open != nullptr && open->isVisible() ? static_cast<QWidget*>(open) : grid, key);
    }
    QApplication::processEvents();
    auto* open = grid->findChild<CInPlaceDoubleEdit*>();
    EXPECT_EQ(open != nullptr && open->isVisible(), c.stillOpen) << c.what;
    if (c.stillOpen) {
      ASSERT_NE(open, nullptr) << c.what;
      EXPECT_EQ(open->GetStyle() & CTTEdit::kBalloonStyle, CTTEdit::kBalloonStyle) << c.what;
      QTest::keyClick(open, Qt::Key_Escape);
      QApplication::processEvents();
    } else {
      EXPECT_EQ(grid->LastEditKey(), c.lastKey) << c.what;
      EXPECT_EQ(grid->currentColumn(), c.column) << c.what;
    }
    EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, c.stored) << c.what;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A long text widens the edit past its cell.
  grid->setFocus();
  grid->setCurrentCell(0, 5);
  QTest::keyClick(grid, Qt::Key_1);
  auto* edit = grid->findChild<CInPlaceDoubleEdit*>();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "234567890123456789012345678901234567890");
  EXPECT_GT(edit->width(), grid->columnWidth(5));
  QTest::keyClick(edit, Qt::Key_Escape);
}

// A cell of choices opens its list at once, and a choice ends the edit and goes to the study.
TEST_F(CellTest, AChoiceCellOpensItsListAndAChoiceEndsTheEdit)
{
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  EditCell(0, 3);
  QApplication::processEvents();
  auto* box = grid->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(tvk_test::WaitUntil([box] { return box->view()->isVisible(); }, 2000));
  QTest::keyClick(box->view(), Qt::Key_Down);
  QTest::keyClick(box->view(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(condition.motions[0].kind, 1);
  EXPECT_EQ(grid->item(0, 3)->text(), "Pos. Variable");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(grid->findChild<QComboBox*>(), nullptr);
}

TEST_F(CellTest, ANumericCellThatCannotBeUsedIsNamedAndKeepsItsValue)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  const QString kept = grid->item(0, 5)->text();
  for (const wchar_t* typed : {L"abc", L"2*", L"1e308*10", L""}) {
    EditCell(0, 5);
    auto* edit = grid->findChild<CDoubleEdit*>();
    ASSERT_NE(edit, nullptr);
    *edit = typed;
    grid->setCurrentCell(0, 3);  // the editor commits
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(condition.motions[0].finalPosition, 57.29578);
    EXPECT_EQ(grid->item(0, 5)->text(), kept);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor
  }
  tvk::ui::SetMessageService(before);
  const std::wstring field = L"Pos. Fin. n° 1";
  std::vector<std::wstring> texts;
  for (const auto& message : messages->Messages()) texts.push_back(message.text);
  EXPECT_EQ(texts, (std::vector<std::wstring>{kinomat::FieldMessage(kinomat::kFieldNotANumberText, field),
                                              kinomat::FieldMessage(kinomat::kFieldNotANumberText, field),
                                              kinomat::FieldMessage(kinomat::kFieldNotFiniteText, field),
                                              kinomat::FieldMessage(kinomat::kFieldNotANumberText, field)}));
}

TEST_F(CellTest, AUniformMotionsCursorCellShowsItsTextAndOpensTheCursorProperties)
{
  condition.kind = 1;
  condition.motions[0].law = L"0;1;2";
  ASSERT_NE(Open(), nullptr);
  auto* grid = static_cast<CCineGridCtrl*>(Motions());
  EXPECT_TRUE(grid->IsCursorCell(0, 5));
  EXPECT_FALSE(grid->IsCursorCell(0, 4));
  EXPECT_EQ(grid->item(0, 5)->text(), "0;1;2");
  std::vector<QString> opened;
  kinomat::CalcSeams seams;
  seams.runDialog = [&opened](QDialog& dialog) {
    opened.push_back(dialog.windowTitle());
    return 0;  // "Annuler": the law stays
  };
  kinomat::SetCalcSeams(seams);
  EditCell(0, 5);
  EXPECT_EQ(opened, std::vector<QString>{QString::fromUtf8("Propriétés Curseur")});
  EXPECT_EQ(condition.motions[0].law, L"0;1;2");
  condition.kind = 0;  // positions layout: no cursor cell
  window->RefreshStudy();
  EXPECT_FALSE(grid->IsCursorCell(0, 5));
}

// The cells' title tip: over a curve-file cell whose path fits, nothing at first, then after a
// second's rest the curve's preview at the pointer, 62 x 35 (with the tip's border of 2); over
// a cell that cuts its text, the whole text and no preview; over other cells no preview.
TEST_F(CellTest, TheCurveFileCellsTitleTipPreviewsTheCurveAfterASecondsRest)
{
  condition.motions[0].kind = 1;
  condition.motions[0].law = CurveFile().wstring();
  ASSERT_NE(Open(), nullptr);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(tvk_test::WaitUntil([] { return QGuiApplication::focusWindow() != nullptr; }));
  auto* grid = static_cast<CCineGridCtrl*>(Motions());
  grid->setColumnWidth(6, 2000);  // the whole path fits
  auto moveTo = [grid](int column) {
    const QRect cell = grid->visualItemRect(grid->item(0, column));
    const QPoint at(cell.left() + 10, cell.center().y());
    QCursor::setPos(grid->viewport()->mapToGlobal(at));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    return grid->viewport()->mapToGlobal(at);
  };
  const QPoint at = moveTo(6);
  EXPECT_FALSE(grid->TitleTip().TitleShown());
  EXPECT_FALSE(grid->PreviewTip().isVisible());
  QTest::qWait(CTitleAndViewTip::kRestMs / 2);
  EXPECT_FALSE(grid->PreviewTip().isVisible());
  ASSERT_TRUE(tvk_test::WaitUntil([grid] { return grid->PreviewTip().isVisible(); }, 3000));
  EXPECT_EQ(grid->PreviewTip().File(), condition.motions[0].law);
  EXPECT_EQ(grid->PreviewTip().geometry(),
            QRect(at - QPoint(2, 2), QSize(CTitleAndViewTip::kPreviewWidth + 4, CTitleAndViewTip::kPreviewHeight + 4)));

  // A path the cell cuts: its title, and no preview however long the pointer rests.
  moveTo(3);
  EXPECT_FALSE(grid->PreviewTip().isVisible());
  grid->setColumnWidth(6, 40);
  moveTo(6);
  EXPECT_TRUE(grid->TitleTip().TitleShown());
  EXPECT_EQ(grid->TitleTip().text().toStdWString(), condition.motions[0].law);
  QTest::qWait(CTitleAndViewTip::kRestMs * 3 / 2);
  EXPECT_FALSE(grid->PreviewTip().isVisible());

  // Another cell: plain text, never a preview.
  moveTo(3);
  EXPECT_FALSE(grid->TitleTip().TitleShown());
  QTest::qWait(CTitleAndViewTip::kRestMs * 3 / 2);
  EXPECT_FALSE(grid->PreviewTip().isVisible());
}

// The "Compos." cell holds the add-in's whole component text, axis coordinates included, on
// one line cut at its end; resting on the cut cell shows the whole text in the title tip.
TEST_F(CellTest, TheComponentCellIsCutAtItsEndAndItsTitleTipShowsTheWholeText)
{
  condition.componentName = L"Rz ( 0.000000e+00    , 0.000000e+00    , 1.000000e+00   )";
  ASSERT_NE(Open(), nullptr);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(tvk_test::WaitUntil([] { return QGuiApplication::focusWindow() != nullptr; }));
  auto* grid = static_cast<CCineGridCtrl*>(Motions());
  EXPECT_EQ(grid->item(0, 2)->text().toStdWString(), condition.componentName);
  EXPECT_EQ(grid->textElideMode(), Qt::ElideRight);
  EXPECT_FALSE(grid->wordWrap());
  grid->setColumnWidth(2, 60);
  const QRect cell = grid->visualItemRect(grid->item(0, 2));
  const QPoint at(cell.left() + 10, cell.center().y());
  QCursor::setPos(grid->viewport()->mapToGlobal(at));
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &move);
  ASSERT_TRUE(tvk_test::WaitUntil([grid] { return grid->TitleTip().TitleShown(); }, 3000));
  EXPECT_EQ(grid->TitleTip().text().toStdWString(), condition.componentName);
  QTest::qWait(CTitleAndViewTip::kRestMs * 3 / 2);
  EXPECT_FALSE(grid->PreviewTip().isVisible());
}

TEST_F(CellTest, TheTreesSelectedLinkGoesToTheSelectedLinkCells)
{
  condition.selectedLink = L"Pivot B";
  ASSERT_NE(Open(), nullptr);
  auto* grid = Motions();
  grid->setCurrentCell(0, 3);  // no link cell selected: nothing
  EXPECT_TRUE(window->OnCommand(CCalculCfgPage::ID_TREE_SELECTION));
  EXPECT_EQ(condition.motions[0].link, 0u);
  grid->setCurrentCell(0, 1);
  window->OnCommand(CCalculCfgPage::ID_TREE_SELECTION);
  EXPECT_EQ(condition.motions[0].link, 1u);
  EXPECT_EQ(grid->item(0, 1)->text(), "Pivot B");
}

TEST_F(WindowTest, HelpOpensTheWindowsTopicAndTheSolverDataAreAskedByName)
{
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto before = tvk::help::SetHelpService(help);
  ASSERT_NE(Open(), nullptr);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_HELP), Qt::LeftButton);
  tvk::help::SetHelpService(before);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].topic, L"hlp_calcul_cfg");
  window->ShowSolverData();
  EXPECT_EQ(condition.calls.back(), "Solver affiche_donnees");
}

TEST_F(WindowTest, TheSolversImposedValueEntryIsBoundAtCreation)
{
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(window->GetParameterSetter(), nullptr);  // no solver
  delete window.data();
  void* solver = dlopen((std::string(TORVIK_BINARY_DIR) + "/lib/libvorta64.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(solver, nullptr);
  window = static_cast<CCalculCfgPage*>(DoCalculation(solver, &condition, nullptr));
  ASSERT_TRUE(window);
  EXPECT_EQ(reinterpret_cast<void*>(window->GetParameterSetter()), dlsym(solver, "set_valeur_prm"));
  delete window.data();
  dlclose(solver);
}

TEST_F(WindowTest, TheProgressBarShowsAPercentageOrSecondsInItsColours)
{
  struct Case {
    int kind;
    const wchar_t* text;
  } cases[] = {{0, L"0%"}, {2, L"0%"}, {1, L"0.000 s"}, {4, L"0.000 s"}};
  for (const Case& c : cases) {
    condition.kind = c.kind;
    condition.positions = 1000;
    ASSERT_NE(Open(), nullptr);
    QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
    auto* progress = Control<CProgressCtrlEx>(CCalculCfgPage::IDC_PROGRESS);
    ASSERT_TRUE(window->IsRunning());
    EXPECT_EQ(progress->DisplayText(), c.text) << c.kind;
    EXPECT_EQ(progress->GetBarColor(), 0x404040u);
    // On the button face.
    EXPECT_EQ(FromColorRef(progress->GetBkColor()), progress->palette().color(QPalette::Button));
    EXPECT_EQ(progress->m_gradient, 1);
    EXPECT_EQ(progress->m_gradientStart, 0xEDED7Fu);  // RGB(127,237,237)
    EXPECT_EQ(progress->m_gradientEnd, 0x4040EDu);    // RGB(237,64,64)
    delete window.data();
  }
}

}  // namespace
