// Cursor piloting offscreen: the "Pilotage" window and its bars (joysticks scripted), the run
// with cursors over a scripted condition, and the cursor properties dialog opened from the
// motions grid. Controls are found by their identifiers.
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/cursor_properties.h"
#include "calcwindow/calcul/grids.h"
#include "calcwindow/calcul/piloting.h"
#include "numeric_controls/browse_button.h"
#include "shared/pictures/pictures.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/disabled_combo.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/num_edit.h"
#include "numeric_controls/xscrollbar.h"
#include "platform/settings/settings.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"
#include "scripted_condition.h"
#include "scripted_joysticks.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kinomat::FindControl;

// ---- "Pilotage" ------------------------------------------------------------------------------

class PilotingTest : public JoystickTest {
 protected:
  // The window usually has no parent, so the fixture deletes it, before the base fixture with the
  // scripted joysticks is torn down. The QPointer is null when a test has already deleted the
  // window, and deleting null does nothing.
  ~PilotingTest() override { delete window.data(); }
  /// "Pilotage" with a cursor per label (velocity, no filter, range 0..100).
  CScrollBarControlDlg* Make(std::initializer_list<const wchar_t*> labels, int axis = 0, int filter = 0)
  {
    window = new CScrollBarControlDlg;
    int motion = 0;
    for (const wchar_t* label : labels) {
      // The motion index follows the order of the labels. Each cursor starts at 10 within 0..100,
      // which is why an untouched bar reads 10 in the tests below.
      window->AddCursor(motion++, label, 0xFFFF, 0, 100, 100, 5, 10, false, axis, filter, 20, 0.01);
    }
    // The cursors have to be added first: the tests count, place and read the bars only after
    // Create, which also shows the window.
    window->Create();
    return window;
  }
  QPointer<CScrollBarControlDlg> window;
};

TEST_F(PilotingTest, ThreeCursorsStackThreeBarsFivePixelsApartAndTheWindowGrowsWithItsFrame)
{
  // A dialog that is never created keeps the sizes of its template, and so serves as the reference
  // for how much the other one has grown.
  const CScrollBarControlDlg blank;  // the template's sizes
  const int frameHeight = FindControl<QFrame>(&blank, CScrollBarControlDlg::IDC_FRAME)->height();
  const int windowHeight = blank.height();
  Make({L"Pivot A[Rz]", L"Pivot B[Rz]", L"Glissière[Tx]"});
  EXPECT_EQ(window->windowTitle(), "Pilotage");
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(window->GetCursorCount(), 3);
  const QRect frame = FindControl<QFrame>(window.data(), CScrollBarControlDlg::IDC_FRAME)->geometry();
  const int h = window->GetBar(0)->height();
  for (int i = 0; i < 3; ++i) {
    // Bar i sits at i * (h + 5) from the top of the frame: 0, h + 5 and 2h + 10.
    EXPECT_EQ(window->GetBar(i)->pos(), frame.topLeft() + QPoint(0, i * (h + 5))) << i;
    EXPECT_EQ(window->GetBar(i)->ChildId(), i);
  }
  // The gap lies only between bars, so three bars need two gaps and none follows the last.
  EXPECT_EQ(frame.height(), 3 * h + 2 * 5);
  // The window gains exactly the pixels its frame gained, so whatever surrounds the frame keeps
  // its room.
  EXPECT_EQ(window->height() - windowHeight, frame.height() - frameHeight);
  EXPECT_EQ(FindControl<QLabel>(window->GetBar(2), CScrollBarDialog::IDC_LABEL)->text(), QString::fromUtf8("Glissière[Tx]"));
}

TEST_F(PilotingTest, WithoutJoystickTheAxisListIsHiddenAndTheBarStartsAtItsLeftEdge)
{
  Make({L"Pivot A[Rz]"});
  CScrollBarDialog* bar = window->GetBar(0);
  auto* axes = FindControl<CDisabledItemComboBox>(bar, CScrollBarDialog::IDC_AXES);
  auto* scroll = FindControl<CXDoubleScrollBar>(bar, CScrollBarDialog::IDC_BAR);
  auto* label = FindControl<QLabel>(bar, CScrollBarDialog::IDC_LABEL);
  ASSERT_NE(scroll, nullptr);
  // isVisibleTo tells whether the list itself was hidden, independently of whether the windows
  // above it are shown.
  EXPECT_FALSE(axes->isVisibleTo(bar));
  // The bar and its label move left into the place of the hidden list, while their right edges
  // stay aligned with each other. The bar is thus wider, not merely shifted.
  EXPECT_EQ(scroll->x(), axes->x());
  EXPECT_EQ(label->x(), axes->x());
  EXPECT_EQ(scroll->geometry().right(), label->geometry().right());
  EXPECT_GT(scroll->geometry().right(), axes->geometry().right());
  EXPECT_TRUE(bar->IsPolling());  // the timer runs, to no effect
  EXPECT_EQ(bar->Joystick().NumJoystick(), 0);
}

TEST_F(PilotingTest, AValueTypedInABarReachesItsFilterThroughThePostedMessage)
{
  // The second of two bars is edited, so a value delivered to the wrong cursor would show up in
  // cursor 0.
  Make({L"A[Rz]", L"B[Rz]"});
  auto* edit = FindControl<CValidateEdit>(window->GetBar(1), CScrollBarDialog::IDC_VALUE);
  ASSERT_NE(edit, nullptr);
  // The edit's button sends command 777 and is 18 pixels wide.
  CBrowseButton* button = FindBrowseButton(edit);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->CommandId(), 777);
  EXPECT_EQ(button->width(), CScrollBarDialog::kValueButtonWidth);
  EXPECT_EQ(CScrollBarDialog::kValueButtonWidth, 18);
  // Nothing typed yet: the idle icon 3054; a key typed: 3055.
  auto shows = [button](int number) {
    // QIcon has no comparison of its own, so both icons are rendered at the same size and their
    // pixels compared.
    return button->icon().pixmap(16, 16).toImage() ==
           pictures::Icon(pictures::PictureOwner::Kinomat, number).pixmap(16, 16).toImage();
  };
  EXPECT_TRUE(shows(3054));
  // Typing only changes the icon to tell that a value is pending; the cursor keeps its 10 until
  // the entry is confirmed.
  QTest::keyClick(edit, Qt::Key_4);
  EXPECT_TRUE(shows(3055));
  EXPECT_EQ(window->GetCursorValue(1), 10.0);
  edit->setText("42");
  QTest::keyClick(edit, Qt::Key_Return);  // the edit's button: command 777
  EXPECT_EQ(window->GetCursorValue(1), 10.0);  // posted, not yet taken
  // Delivers the posted message. Without this the cursor would still read 10 and the checks below
  // would fail.
  QApplication::processEvents();
  EXPECT_EQ(window->GetCursorValue(1), 42.0);
  EXPECT_EQ(window->GetCursorValue(0), 10.0);
  EXPECT_EQ(FindControl<CXDoubleScrollBar>(window->GetBar(1), CScrollBarDialog::IDC_BAR)->GetScrollPos(), 42.0);
  std::vector<CCursorValueRecord*> records;
  window->GetCursorValueRecords(records);
  // There is a record for each cursor, not only for the one that changed.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]->cursorIndex, 1);
  EXPECT_EQ(records[1]->motionIndex, 1);
  EXPECT_EQ(records[1]->value, 42.0);
}

TEST_F(PilotingTest, JyWithOnlyJoystickTwoBindsJ2yAndItsPollScrollsTheBar)
{
  // Joysticks are numbered from 1 but stored from 0, so entry 1 is joystick 2. Only the second
  // number, the y axis, leaves the 32767 of the other two.
  joysticks->sticks[1] = kinomat::JoystickPosition{32767, 0, 32767};  // pushed forward
  Make({L"A[Rz]"}, 2);
  CScrollBarDialog* bar = window->GetBar(0);
  EXPECT_EQ(bar->Joystick().NumJoystick(), 2);
  // A slot holding -1 is free. Slot 4 alone is bound, so the poll of this bar reacts to no other
  // axis.
  for (int slot = 0; slot < CJoystickCtrl::kSlots; ++slot) EXPECT_EQ(bar->Joystick().GetData(slot), slot == 4 ? 0 : -1) << slot;
  auto* axes = FindControl<CDisabledItemComboBox>(bar, CScrollBarDialog::IDC_AXES);
  EXPECT_EQ(axes->itemText(2), "J2y");
  EXPECT_EQ(axes->currentIndex(), 2);
  // The poll is called directly instead of waiting for the timer, and the scrolling it causes is
  // taken up by the event loop just after.
  bar->Joystick().UpdateStatus();  // one tick of timer 1
  QApplication::processEvents();
  // The range 0..100 in 100 steps gives a step of 1, so the cursor goes from 10 to 10 + 5 * 1 =
  // 15.
  EXPECT_EQ(window->GetCursorValue(0), 15.0);  // five steps of 1 to the right
}

TEST_F(PilotingTest, APlacementOfFiveNumbersIsIgnoredAndOfSixKeepsTheComputedSize)
{
  using tvk::settings::Scope;
  // One number short: the text is refused as a whole, so its first two numbers must not be taken
  // for a position either.
  tvk::settings::SetString(Scope::User, CCalculCfgPage::kSettingsKey, CScrollBarControlDlg::kPlacementValue,
                           L"300,310,320,330,1");
  Make({L"A[Rz]"});
  const QPoint first = window->pos();
  const QSize size = window->size();
  EXPECT_NE(first, QPoint(300, 310));
  // Deleting the window writes its own placement, so this has to come before the next text is
  // stored; the other way round would overwrite that text.
  delete window.data();
  tvk::settings::SetString(Scope::User, CCalculCfgPage::kSettingsKey, CScrollBarControlDlg::kPlacementValue,
                           L"300,310,320,330,1,0");
  Make({L"A[Rz]"});
  EXPECT_EQ(window->pos(), QPoint(300, 310));
  // Only the position is restored. The size depends on the number of bars, so the size computed
  // for this run wins over the stored one.
  EXPECT_EQ(window->size(), size);
  delete window.data();  // the placement is kept when the window goes
  const auto stored = tvk::settings::GetString(Scope::User, CCalculCfgPage::kSettingsKey,
                                               CScrollBarControlDlg::kPlacementValue);
  ASSERT_TRUE(stored);
  // Six fields are written, the count that the reading accepts, so a placement saved here can be
  // restored next time.
  EXPECT_EQ(QString::fromStdWString(*stored).split(',').size(), 6);
}

TEST_F(PilotingTest, EscapeInPilotageGoesToTheCalculationWindowAndClosingIsRefused)
{
  QWidget owner;
  window = new CScrollBarControlDlg(&owner);
  window->AddCursor(0, L"A[Rz]", 0xFFFF, 0, 100, 100, 5, 10, false, 0, 0, 20, 0.01);
  window->Create();
  // The window belongs to the run, so a request to close it is refused and it stays on screen.
  window->close();
  EXPECT_TRUE(window->isVisible());
  struct EscapeSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) seen = true;
      // Returning false lets the event go on to its target: the filter only watches.
      return false;
    }
  } filter;
  owner.installEventFilter(&filter);
  // The key is sent to the piloting window while the filter sits on its owner, so seeing it there
  // proves that it was passed on.
  QTest::keyClick(window.data(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(filter.seen);
  EXPECT_TRUE(window->isVisible());
  // Deleted by hand while the owner and the filter still exist; at the end of the scope the filter
  // would go first, then the owner with its children.
  delete window.data();
}

// ---- The run with cursors ---------------------------------------------------------------------

class CursorRunTest : public JoystickTest {
 protected:
  CursorRunTest()
  {
    kinomat::CalcSeams seams;
    // Modal dialogs never wait for a user here. A test may script the result; otherwise 1, the
    // accepted result, lets the window open.
    seams.runDialog = [this](QDialog& dialog) { return answer ? answer(dialog) : 1; };
    previousSeams = kinomat::SetCalcSeams(seams);
    tvk::ui::SetMessageService(messages);
    // Kind 1 is the kinematic study, and with kinds 0 and 2 no piloting window opens. A test about
    // another kind overrides this before opening.
    condition.kind = 1;
  }
  ~CursorRunTest() override
  {
    // The window goes first, while the seams and the message service it may still use are in
    // place. The seams hold a lambda that captures this fixture, so they must be restored before
    // it disappears.
    delete window.data();
    tvk::ui::SetMessageService(nullptr);
    kinomat::SetCalcSeams(previousSeams);
  }
  // The law has nine fields: minimum, maximum, increment and number of steps come first, the sixth
  // is the movement (1 for velocity), the seventh the filter and the ninth the time constant. An
  // empty law means a motion without cursor.
  void AddCursorMotions(int count, const wchar_t* law = L"0;100;5;100;0;1;0;0;5")
  {
    for (int i = 0; i < count; ++i) {
      torvik_10102006::CMotionCondition motion;
      motion.component = 4;
      motion.initialVelocity = 20;
      motion.law = law;
      condition.motions.push_back(motion);
    }
  }
  CCalculCfgPage* Open()
  {
    // The window keeps working on the fixture's condition, so the condition has to outlive it. The
    // null module means that there is no solver behind the run.
    window = static_cast<CCalculCfgPage*>(DoCalculation(nullptr, &condition, nullptr));
    return window.data();
  }
  void Run() { QTest::mouseClick(FindControl<QPushButton>(window.data(), CCalculCfgPage::IDC_RUN), Qt::LeftButton); }
  // A window that has vanished counts as not finished, so the wait times out and fails instead of
  // following a null pointer.
  bool WaitForRunEnd() { return tvk_test::WaitUntil([this] { return window && !window->IsRunning(); }, 20000); }
  void SetCursorDelay(int ms)
  {
    // The setting is stored as four bytes, lowest first: 1000 is 0x3E8 and becomes E8 03 00 00.
    // The unsigned type keeps the shifts free of sign extension.
    const auto v = static_cast<std::uint32_t>(ms);
    tvk::settings::SetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"Cursor delay",
                             {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                              static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
  }

  CScriptedCondition condition;
  QPointer<CCalculCfgPage> window;
  std::function<int(QDialog&)> answer;
  kinomat::CalcSeams previousSeams;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages = std::make_shared<tvk::ui::ScriptedMessageService>();
};

TEST_F(CursorRunTest, PilotageLivesForTheRunWithABarPerCursorAndTheRunGoesOnWithoutTheSolversEntry)
{
  AddCursorMotions(3);
  // The gap in the middle makes cursor numbers and motion numbers differ, so a mix-up of the two
  // is noticed.
  condition.motions[1].law = L"";  // no cursor
  ASSERT_NE(Open(), nullptr);
  Run();
  ASSERT_TRUE(window->IsRunning());
  CScrollBarControlDlg* piloting = window->GetPilotingWindow();
  ASSERT_NE(piloting, nullptr);
  EXPECT_TRUE(piloting->isVisible());
  EXPECT_EQ(piloting->GetCursorCount(), 2);
  // The list has an entry per motion, not per cursor, and keeps the place of the motion without
  // one.
  EXPECT_EQ(window->GetCursorKinds(), (std::vector<int>{kinomat::kCursorVelocity, kinomat::kNoCursor, kinomat::kCursorVelocity}));
  std::vector<CCursorValueRecord*> records;
  piloting->GetCursorValueRecords(records);
  ASSERT_EQ(records.size(), 2u);
  // Cursor 1 drives motion 2, because motion 1 was skipped.
  EXPECT_EQ(records[1]->motionIndex, 2);
  EXPECT_EQ(window->DriveCursorMotion(false, 1, 4, *records[0]), 0);  // no solver: nothing sent
  // The run deletes the window itself. A QPointer turns null at that moment, whereas the plain
  // pointer above must no longer be used after the run.
  QPointer<CScrollBarControlDlg> gone(piloting);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(window->GetPilotingWindow(), nullptr);
  // The run covers its 11 positions and ends once with status 0, although no cursor value could be
  // sent.
  EXPECT_EQ(condition.asked.size(), 11u);
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
  EXPECT_TRUE(messages->Messages().empty());
}

// While "Pilotage" has the keyboard, a move of the pointer anywhere over the calculation
// window (over one of its buttons here, never entering the window itself) gives it back.
TEST_F(CursorRunTest, APointerMoveOverTheCalculationWindowTakesTheKeyboardFromPilotage)
{
  AddCursorMotions(1);
  condition.positionMs = 100;
  ASSERT_NE(Open(), nullptr);
  Run();
  ASSERT_TRUE(window->IsRunning());
  CScrollBarControlDlg* piloting = window->GetPilotingWindow();
  ASSERT_NE(piloting, nullptr);
  auto* stop = FindControl<QWidget>(window.data(), CCalculCfgPage::IDC_STOP);
  ASSERT_NE(stop, nullptr);
  // The events go to the native window, so the centre of the button has to be expressed in that
  // window's coordinates.
  const QPoint over = stop->mapTo(window.data(), stop->rect().center());
  QTest::mouseMove(window->windowHandle(), over);  // the pointer is already in the window
  piloting->activateWindow();
  // Activation takes effect through the window system and not at once, so the test waits for it
  // before moving the pointer again.
  ASSERT_TRUE(tvk_test::WaitUntil([piloting] { return QApplication::activeWindow() == piloting; }, 2000));
  // The offset makes this a real move, as the pointer already rests at the first point, yet keeps
  // it close to the button's centre.
  QTest::mouseMove(window->windowHandle(), over + QPoint(2, 1));
  EXPECT_TRUE(tvk_test::WaitUntil([this] { return QApplication::activeWindow() == window.data(); }, 2000));
  ASSERT_TRUE(WaitForRunEnd());
}

TEST_F(CursorRunTest, AStudyWithoutCursorMotionsOpensNoPilotage)
{
  // Empty laws: the motions exist but none asks for a cursor, so both get an entry of kNoCursor.
  AddCursorMotions(2, L"");
  ASSERT_NE(Open(), nullptr);
  Run();
  EXPECT_EQ(window->GetPilotingWindow(), nullptr);
  EXPECT_EQ(window->GetCursorKinds(), (std::vector<int>{kinomat::kNoCursor, kinomat::kNoCursor}));
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
}

TEST_F(CursorRunTest, GeometricAndStaticStudiesHaveNoCursors)
{
  AddCursorMotions(1);
  // The motion carries a valid cursor law in both rounds, so only the kind of study can keep the
  // window from opening.
  for (int kind : {0, 2}) {
    condition.kind = kind;
    ASSERT_NE(Open(), nullptr);
    Run();
    EXPECT_EQ(window->GetPilotingWindow(), nullptr) << kind;
    ASSERT_TRUE(WaitForRunEnd());
    // The next round assigns a new window to the same pointer, which would leave this one alive
    // with nobody to delete it.
    delete window.data();
  }
}

TEST_F(CursorRunTest, BeyondSixteenCursorMotionsTheRestKeepTheirLawWithOneWarning)
{
  AddCursorMotions(18);
  // The limit leaves out motions 16 and 17. Putting the last one on another link gives the two
  // different names, so the warning can be seen to list both.
  condition.motions[17].link = 1;
  ASSERT_NE(Open(), nullptr);
  Run();
  ASSERT_NE(window->GetPilotingWindow(), nullptr);
  EXPECT_EQ(window->GetPilotingWindow()->GetCursorCount(), 16);
  EXPECT_EQ(window->GetCursorKinds()[15], kinomat::kCursorVelocity);
  EXPECT_EQ(window->GetCursorKinds()[16], kinomat::kNoCursor);
  // One message covers all motions left out, however many there are.
  ASSERT_EQ(messages->Messages().size(), 1u);
  const std::wstring text = messages->Messages()[0].text;
  EXPECT_NE(text.find(L"Pivot A[Rz]\nPivot B[Rz]"), std::wstring::npos);
  EXPECT_EQ(messages->Messages()[0].icon, tvk::ui::MessageIcon::Warning);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
}

TEST_F(CursorRunTest, EscapeDuringTheCursorDelayStopsTheRunOnceTheWaitIsOver)
{
  // The delay is stored before the window opens, and the check below confirms that the window has
  // taken it.
  SetCursorDelay(1000);  // ample: the Escape below comes well within the wait
  AddCursorMotions(1);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(window->GetCursorDelay(), 1000);
  Run();
  // Once a position has been asked for, the run is known to have started, so the Escape falls into
  // the wait and not before the first computation.
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return !condition.asked.empty(); }));
  const std::size_t computed = condition.asked.size();
  QTest::keyClick(window.data(), Qt::Key_Escape);
  EXPECT_TRUE(window->IsRunning());  // the wait runs to its end
  ASSERT_TRUE(WaitForRunEnd());
  // No further position was asked for after the key, so the stop takes effect between two
  // positions, and such a run still ends with status 0.
  EXPECT_EQ(condition.asked.size(), computed);
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
  EXPECT_EQ(window->GetComputedPositions(), static_cast<int>(computed));
  EXPECT_TRUE(window->isVisible());
}

// ---- "Propriétés Curseur" from the motions grid -------------------------------------------------

class CursorCellTest : public CursorRunTest {
 protected:
  CursorCellTest()
  {
    AddCursorMotions(1);
    // 50 lies inside the default range 0..100, so the dialog accepts its defaults, and it differs
    // from the 20 that the motions otherwise start with.
    condition.motions[0].initialVelocity = 50;
  }
  QTableWidget* Grid() { return FindControl<QTableWidget>(window.data(), CCineGridCtrl::IDC); }
  /// Edits the law cell; the dialog is handled by `script`, its result returned.
  void EditLaw(std::function<void(CScrollBarPropertyDlg&)> script)
  {
    // The same hook also receives other dialogs, which are simply accepted. For the cursor
    // properties the script takes the place of the modal loop, and the result is whatever its
    // clicks left in the dialog.
    answer = [script](QDialog& dialog) {
      auto* properties = dynamic_cast<CScrollBarPropertyDlg*>(&dialog);
      if (properties == nullptr) return 1;
      script(*properties);
      return properties->result();
    };
    // Column 5 holds the law, the cell whose editing opens the dialog.
    Grid()->setCurrentCell(0, 5);
    Grid()->editItem(Grid()->item(0, 5));
    // The pending events are handled here because the scripts capture locals of the tests by
    // reference: the dialog has to be over before EditLaw returns.
    QApplication::processEvents();
    QApplication::processEvents();
  }
  template <class W = QWidget>
  static W* In(CScrollBarPropertyDlg& d, int id)
  {
    return FindControl<W>(&d, id);
  }
  static void Click(CScrollBarPropertyDlg& d, int id) { QTest::mouseClick(In<QPushButton>(d, id), Qt::LeftButton); }
};

TEST_F(CursorCellTest, AnEightFieldTextOpensTheDialogWithTheDefaults)
{
  // A cursor law has nine fields. With eight the text is not read as settings, although the cell
  // still counts as a cursor cell and shows the text unchanged.
  condition.motions[0].law = L"1;2;3;4;5;6;7;8";
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(static_cast<CCineGridCtrl*>(Grid())->IsCursorCell(0, 5));
  EXPECT_EQ(Grid()->item(0, 5)->text(), "1;2;3;4;5;6;7;8");
  bool opened = false;
  EditLaw([&opened](CScrollBarPropertyDlg& d) {
    opened = true;
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Propriétés Curseur"));
    EXPECT_EQ(static_cast<double>(*In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_INITIAL)), 50.0);
    // The initial value is the motion's own and is only shown here; it is edited elsewhere, so the
    // field is disabled.
    EXPECT_FALSE(In(d, CScrollBarPropertyDlg::IDC_INITIAL)->isEnabled());
    EXPECT_EQ(static_cast<double>(*In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_MINIMUM)), 0.0);
    EXPECT_EQ(static_cast<double>(*In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_MAXIMUM)), 100.0);
    EXPECT_EQ(static_cast<double>(*In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_INCREMENT)), 5.0);
    EXPECT_EQ(static_cast<int>(*In<CIntegerEdit>(d, CScrollBarPropertyDlg::IDC_STEPS)), 100);
    EXPECT_FALSE(In<QCheckBox>(d, CScrollBarPropertyDlg::IDC_ELASTIC)->isChecked());
    // The buttons of a group have consecutive identifiers, so the base plus the choice finds one:
    // movement 0 is the position and 1 the velocity.
    EXPECT_TRUE(In<QRadioButton>(d, CScrollBarPropertyDlg::IDC_MOVEMENT + 1)->isChecked());  // "Vitesse"
    EXPECT_TRUE(In<QRadioButton>(d, CScrollBarPropertyDlg::IDC_FILTER)->isChecked());
    EXPECT_TRUE(In<QRadioButton>(d, CScrollBarPropertyDlg::IDC_AXIS)->isChecked());
    EXPECT_EQ(In<CNumEdit>(d, CScrollBarPropertyDlg::IDC_TIME_CONSTANT)->GetValue(), 20.0);
    Click(d, CScrollBarPropertyDlg::IDOK);
  });
  EXPECT_TRUE(opened);
  // Accepting replaces the unreadable text by a complete law: real numbers with six decimals,
  // counts and choices as integers, and the default time constant 20 at the end.
  EXPECT_EQ(condition.motions[0].law, L"0.000000;100.000000;5.000000;100;0;1;0;0;20");
  EXPECT_EQ(Grid()->item(0, 5)->text(), QString::fromStdWString(condition.motions[0].law));
}

TEST_F(CursorCellTest, TooFewStepsOfferTheAdvisedIncrementAndYesStoresIt)
{
  ASSERT_NE(Open(), nullptr);
  // Queued before the dialog runs, since the question is asked inside the script, when OK is
  // clicked.
  messages->QueueAnswer(tvk::ui::ButtonYes);
  EditLaw([](CScrollBarPropertyDlg& d) {
    *In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_MINIMUM) = 0.0;
    *In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_MAXIMUM) = 100.0;
    *In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_INCREMENT) = 5.0;
    *In<CIntegerEdit>(d, CScrollBarPropertyDlg::IDC_STEPS) = 10;
    In<QRadioButton>(d, CScrollBarPropertyDlg::IDC_FILTER + 1)->click();
    Click(d, CScrollBarPropertyDlg::IDOK);
  });
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text,
            L"Nombre de pas trop faible par rapport à l'incrément choisi.\nLa valeur minimale conseillée pour "
            L"l'incrément est : 20.000\n\nVoulez-vous forcer cette valeur");
  EXPECT_EQ(messages->Messages()[0].buttons, tvk::ui::ButtonYes | tvk::ui::ButtonNo);
  // The advised 20 replaces the typed 5, and the filter chosen shows as 1 in the seventh field.
  // The final 5 is the time constant of the law that the motion started with.
  EXPECT_EQ(condition.motions[0].law, L"0.000000;100.000000;20.000000;10;0;1;1;0;5");
}

TEST_F(CursorCellTest, InconsistentSettingsKeepTheDialogOpenAndNothingIsStored)
{
  condition.motions[0].law = L"0;100;5;100;0;1;0;0;5";
  ASSERT_NE(Open(), nullptr);
  EditLaw([this](CScrollBarPropertyDlg& d) {
    auto* minimum = In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_MINIMUM);
    auto* maximum = In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_MAXIMUM);
    auto* increment = In<CDoubleEdit>(d, CScrollBarPropertyDlg::IDC_INCREMENT);
    auto* steps = In<CIntegerEdit>(d, CScrollBarPropertyDlg::IDC_STEPS);
    *minimum = 100.0;
    *maximum = 0.0;
    // Each click on OK stops at one fault, so the settings are spoiled and put right one after the
    // other to reach the next check.
    Click(d, CScrollBarPropertyDlg::IDOK);
    // A dialog that has not been closed also reports Rejected, so this shows that the click did
    // not accept it.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    *minimum = 0.0;
    *maximum = 40.0;  // below the initial value 50
    Click(d, CScrollBarPropertyDlg::IDOK);
    *maximum = 100.0;
    *increment = 0.0;
    Click(d, CScrollBarPropertyDlg::IDOK);
    // A number that cannot be read, and a step count below one, are named.
    *increment = L"0,5";
    Click(d, CScrollBarPropertyDlg::IDOK);
    *increment = 5.0;
    *steps = 0;
    Click(d, CScrollBarPropertyDlg::IDOK);
    *steps = 10;
    // Only the last fault asks a question. Refusing the advised increment leaves the dialog open
    // with the user's values instead of storing them.
    messages->QueueAnswer(tvk::ui::ButtonNo);
    Click(d, CScrollBarPropertyDlg::IDOK);  // "Non" to the advised increment
    EXPECT_EQ(d.result(), QDialog::Rejected);
    Click(d, CScrollBarPropertyDlg::IDCANCEL);
  });
  std::vector<std::wstring> texts;
  // The first 26 characters are enough to tell the messages apart; the two naming a field are
  // compared in full below.
  for (const auto& m : messages->Messages()) texts.push_back(m.text.substr(0, 26));
  // Six faults give six messages, in the order of the clicks. Cancelling adds none.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Minimum > Maximum", L"Valeur initiale > Maximum",
                                              L"Valeur incorrecte de l'inc", L"Le champ « Incrément » doi",
                                              L"Le champ « Nbre de pas » d", L"Nombre de pas trop faible "}));
  EXPECT_EQ(messages->Messages()[3].text, L"Le champ « Incrément » doit contenir un nombre !");
  EXPECT_EQ(messages->Messages()[4].text, L"Le champ « Nbre de pas » doit contenir un nombre ≥ 1 !");
  // Every box plain, the advised increment's question too.
  for (std::size_t i = 0; i < messages->Messages().size(); ++i)
    EXPECT_EQ(messages->Messages()[i].icon, tvk::ui::MessageIcon::None) << i;
  // The text is the very one the motion began with, not even rewritten with six decimals, so
  // cancelling does not touch the law.
  EXPECT_EQ(condition.motions[0].law, L"0;100;5;100;0;1;0;0;5");
}

// The time constant is checked as the other fields: empty, out of 1..1000 or with a fraction
// it is refused naming « Constante de temps » and the dialog stays open; a good one is stored.
TEST_F(CursorCellTest, TheTimeConstantIsCheckedBeforeItIsStored)
{
  condition.motions[0].law = L"0;100;5;100;0;1;0;0;5";
  ASSERT_NE(Open(), nullptr);
  const struct {
    const char* typed;
    const wchar_t* refusal;
  } cases[] = {{"", L"Le champ « Constante de temps » doit contenir un nombre !"},
               {"0", L"Le champ « Constante de temps » doit contenir un nombre ≥ 1 et ≤ 1000 !"},
               {"1001", L"Le champ « Constante de temps » doit contenir un nombre ≥ 1 et ≤ 1000 !"}};
  EditLaw([&cases](CScrollBarPropertyDlg& d) {
    auto* constant = In<CNumEdit>(d, CScrollBarPropertyDlg::IDC_TIME_CONSTANT);
    for (const auto& c : cases) {
      constant->setText(QString::fromUtf8(c.typed));
      Click(d, CScrollBarPropertyDlg::IDOK);
      // The dialog is the same through all rounds: a refusal must leave it usable for the next
      // value.
      EXPECT_EQ(d.result(), QDialog::Rejected) << c.typed;
    }
    // 7 lies within 1..1000 and is the only value to get through, so the same dialog can be
    // accepted after three refusals.
    constant->setText(QStringLiteral("7"));
    Click(d, CScrollBarPropertyDlg::IDOK);
  });
  // As many messages as refused values also means that the accepted 7 raised none.
  ASSERT_EQ(messages->Messages().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(messages->Messages()[i].text, cases[i].refusal) << i;
  // Only the last field takes the new value. The others keep theirs and are merely rewritten with
  // six decimals.
  EXPECT_EQ(condition.motions[0].law, L"0.000000;100.000000;5.000000;100;0;1;0;0;7");
}

TEST_F(CursorCellTest, RazLeavesAnEmptyLaw)
{
  condition.motions[0].law = L"0;100;5;100;0;1;0;0;5";
  ASSERT_NE(Open(), nullptr);
  // The reset button also ends the dialog: the law is stored empty without a click on OK, which
  // makes it a motion without cursor.
  EditLaw([](CScrollBarPropertyDlg& d) { Click(d, CScrollBarPropertyDlg::IDC_RESET); });
  EXPECT_EQ(condition.motions[0].law, L"");
  EXPECT_EQ(Grid()->item(0, 5)->text(), "");
}

TEST_F(CursorCellTest, TheMovementGroupShowsTheUnitOfTheComponent)
{
  struct Case {
    int bit, movement;
    // Bits 1 and 4 are rotations and 8 a translation. A position is thus in degrees or
    // millimetres, a velocity in turns per minute or metres per second.
    const char* title;
  } cases[] = {{4, 0, "Mouvement ( deg )"}, {1, 1, "Mouvement ( tr/min )"}, {8, 0, "Mouvement ( mm )"},
               {8, 1, "Mouvement ( m/s )"}};
  for (const Case& c : cases) {
    CScrollBarPropertyDlg dialog;
    kinomat::CursorSettings s;
    s.movement = c.movement;
    dialog.SetInput(0.0, s, c.bit);
    EXPECT_EQ(FindControl<QGroupBox>(&dialog, CScrollBarPropertyDlg::IDC_MOVEMENT_GROUP)->title(), c.title);
  }
  CScrollBarPropertyDlg dialog;
  dialog.SetInput(0.0, kinomat::CursorSettings{}, 4);
  // The title has to follow the choice while the dialog is open, not only the settings given at
  // the start.
  FindControl<QRadioButton>(&dialog, CScrollBarPropertyDlg::IDC_MOVEMENT)->click();  // "Position"
  EXPECT_EQ(FindControl<QGroupBox>(&dialog, CScrollBarPropertyDlg::IDC_MOVEMENT_GROUP)->title(), "Mouvement ( deg )");
}

}  // namespace
