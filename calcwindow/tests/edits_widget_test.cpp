// Widget tests of the numeric edits: formula edits (values, errors, colours, tooltip, change
// and focus-loss signals), integer reads, plain-number edits with their undone keystrokes,
// the validating edit with its "..." button, and the spin control.
#include "numeric_controls/browse_button.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/num_edit.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>

namespace {

// The number itself is arbitrary. What matters is that the signals carry it, so that an owner with
// several edits can tell which one spoke.
constexpr int kEditId = 1203;

// Reads the colour from the palette, so a colour state can be checked without painting the widget.
QColor TextColour(const QLineEdit& edit) { return edit.palette().color(QPalette::Text); }

// A formula edit in a window, its signals watched.
struct FormulaEditFixture : public ::testing::Test {
  // The window owns both edits as its children. The second edit exists to take the focus away from
  // the first, and it is moved down so that the two do not overlap.
  void SetUp() override {
    window = std::make_unique<QWidget>();
    edit = new CDoubleEdit(window.get());
    kinomat::SetControlId(edit, kEditId);
    other = new QLineEdit(window.get());
    other->move(0, 40);
    window->show();
    // Both signals carry the control's identifier as their single argument, which the tests read
    // with at(0).at(0).
    changes = std::make_unique<QSignalSpy>(edit, &CNotifyEdit::notifyEditChange);
    focusLosses = std::make_unique<QSignalSpy>(edit, &CNotifyEdit::notifyEditKillFocus);
  }
  // Declared before the spies, so it is destroyed after them; the raw pointers below point into
  // this window and are not deleted on their own.
  std::unique_ptr<QWidget> window;
  CDoubleEdit* edit = nullptr;
  QLineEdit* other = nullptr;
  std::unique_ptr<QSignalSpy> changes, focusLosses;
};

// The error is 0 or -1. For an invalid text the expected value is 7, the one assigned before
// typing.
struct FormulaCase {
  const wchar_t* typed;
  const wchar_t* unit;
  int error;
  double value;
  const wchar_t* tooltip;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FormulaEditCases : public FormulaEditFixture,
                         public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(FormulaEditCases, TypedTextGivesValueErrorColourAndTooltip) {
  const FormulaCase& c = GetParam();
  *edit = 7.0;  // the last valid value, kept by an invalid text
  edit->SetUnit(c.unit);
  edit->clear();
  QTest::keyClicks(edit, QString::fromWCharArray(c.typed));
  // Read first on purpose: asking for the error evaluates the typed text at once, whereas
  // GetTooltipText alone would still return the text of the last evaluation. The tooltip and
  // colour checks below rely on this order.
  EXPECT_EQ(edit->GetError(), c.error);
  EXPECT_DOUBLE_EQ(static_cast<double>(*edit), c.value);
  EXPECT_EQ(edit->GetTooltipText(), c.tooltip);
  EXPECT_EQ(edit->toolTip().toStdWString(), c.tooltip);
  EXPECT_EQ(TextColour(*edit), c.error ? QColor(255, 0, 0) : QColor(16, 160, 16));
}

// An invalid text shows the same tooltip with or without a unit. The comma is refused inside a
// number but stays valid between arguments, as max(1,2) shows.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormulaEditCases,
    ::testing::Values(FormulaCase{L"2*pi", L"", 0, 6.283185307179586, L"6.28319"},
                      FormulaCase{L"2*pi", L"rad", 0, 6.283185307179586, L"6.28319 rad"},
                      FormulaCase{L"Sin(PI/2)", L"", 0, 1, L"1"},
                      FormulaCase{L"1+", L"rad", -1, 7, L"expression invalide"},
                      FormulaCase{L"3/(", L"", -1, 7, L"expression invalide"},
                      // A decimal comma is no number of the language: refused, never 75 or 5.
                      FormulaCase{L"2,75", L"s", -1, 7, L"expression invalide"},
                      FormulaCase{L"1,5", L"", -1, 7, L"expression invalide"},
                      FormulaCase{L"2,5*2", L"", -1, 7, L"expression invalide"},
                      FormulaCase{L"-9,81", L"", -1, 7, L"expression invalide"},
                      // No variable is defined in an edit, so there is nothing to assign to.
                      FormulaCase{L"x = 3", L"", -1, 7, L"expression invalide"},
                      FormulaCase{L"1 ? 2 : 3", L"", -1, 7, L"expression invalide"},
                      FormulaCase{L"max(1,2)", L"", 0, 2, L"2"}));

TEST_F(FormulaEditFixture, EmptyTextIsZeroWithoutError) {
  *edit = std::wstring(L"12");
  // Puts the caret behind the last digit so that the two Backspaces remove both digits as user
  // edits and leave the field empty.
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->GetError(), 0);
  EXPECT_EQ(static_cast<double>(*edit), 0);
}

// Here neither the value nor the error is read, so the edit has to evaluate on its own timer. The
// wait of up to 5 s leaves ample room over the edit's initial delay of 500 ms.
TEST_F(FormulaEditFixture, ChangeIsEvaluatedAfterTheHalfDelay) {
  QTest::keyClicks(edit, "1+");
  EXPECT_EQ(edit->GetTooltipText(), L"") << "not yet evaluated";
  ASSERT_TRUE(tvk_test::WaitUntil(
      [&] { return edit->GetTooltipText() == std::wstring(L"expression invalide"); }, 5000))
      << edit->GetTooltipText();
  EXPECT_EQ(TextColour(*edit), QColor(255, 0, 0));
  // Completes the text to 1+2, so the tooltip must turn from the error to 3 and the colour back to
  // green.
  QTest::keyClick(edit, Qt::Key_2);
  ASSERT_TRUE(
      tvk_test::WaitUntil([&] { return edit->GetTooltipText() == std::wstring(L"3"); }, 5000))
      << edit->GetTooltipText();
  EXPECT_EQ(TextColour(*edit), QColor(16, 160, 16));
}

// Goes through typing, Delete, cut, paste and undo in turn. The spy is cleared between them so
// that each count belongs to one action.
TEST_F(FormulaEditFixture, EveryUserEditSignalsAChangeWithTheIdentifier) {
  QTest::keyClicks(edit, "12+3");
  EXPECT_EQ(changes->count(), 4) << "typing";
  EXPECT_EQ(changes->at(0).at(0).toInt(), kEditId);

  changes->clear();
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Delete);
  // Home moves the caret without changing the text, so the two keys together give one signal.
  EXPECT_EQ(changes->count(), 1) << "Delete";
  EXPECT_EQ(edit->text(), "2+3");

  changes->clear();
  edit->selectAll();
  // The cut also fills the clipboard for the paste that follows; the steps depend on each other
  // and cannot be reordered.
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(changes->count(), 1) << "cut";
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "2+3");

  changes->clear();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(changes->count(), 1) << "paste";
  EXPECT_EQ(edit->text(), "2+3");

  changes->clear();
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  // Undo takes back the whole paste in one go, which is why it counts as a single change and the
  // field is empty again.
  EXPECT_EQ(changes->count(), 1) << "undo";
  EXPECT_EQ(edit->text(), "");

  changes->clear();
  *edit = 4.0;
  *edit = std::wstring(L"5");
  EXPECT_EQ(changes->count(), 0) << "the program's own texts are not user changes";
}

TEST_F(FormulaEditFixture, LosingTheFocusSignalsWithTheIdentifier) {
  window->activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  other->setFocus();
  QApplication::processEvents();
  // Some platforms do not activate a test window, and then setFocus moves no focus. In that case
  // the focus-out event is sent to the edit directly; when the focus did move, a second event
  // would spoil the count of 1.
  if (focusLosses->isEmpty()) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
  }
  ASSERT_EQ(focusLosses->count(), 1);
  EXPECT_EQ(focusLosses->at(0).at(0).toInt(), kEditId);
  EXPECT_EQ(changes->count(), 0);
}

// The text shows six significant digits, but reading the edit gives back the assigned double, not
// the number parsed from its text.
TEST_F(FormulaEditFixture, AssignedValueIsKeptExactBehindItsText) {
  *edit = 0.123456789;
  EXPECT_EQ(edit->text(), "0.123457");
  EXPECT_EQ(static_cast<double>(*edit), 0.123456789);
  EXPECT_EQ(edit->GetError(), 0);
  // Forcing an error turns the text red without changing it; the next assignment clears the state
  // again.
  edit->ForceError();
  EXPECT_EQ(TextColour(*edit), QColor(255, 0, 0));
  *edit = std::wstring(L"2*3");
  EXPECT_EQ(static_cast<double>(*edit), 6);
  // The formula itself is kept beside its value: the edit reads as 6 while the stored text is
  // still 2*3.
  EXPECT_EQ(edit->StockedText(), L"2*3");
}

// SetDelay returns the delay it replaces, here the initial 500 ms, and turns a negative argument
// into 10000 ms.
TEST_F(FormulaEditFixture, NegativeDelayMeansTenSeconds) {
  EXPECT_EQ(edit->SetDelay(-5), 500);
  EXPECT_EQ(edit->GetDelay(), 10000);
  EXPECT_EQ(edit->GetDelayTime(), 10000);
}

// The tooltip's initial delay is the edit's own: with 1.5 s set, the tip of an edit under a
// resting pointer is not shown before 1.5 s have passed, then shows its value.
TEST_F(FormulaEditFixture, TooltipShowsAfterTheEditsOwnDelay) {
  constexpr int kDelay = 1500;
  *edit = std::wstring(L"2*pi");
  edit->SetDelay(kDelay);
  // The pointer can rest on the edit only once its window is really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // A tip left over from an earlier test would end the wait below at once, with the wrong text and
  // too early.
  QToolTip::hideText();
  QElapsedTimer resting;
  QTest::mouseMove(edit, edit->rect().center());
  resting.start();
  ASSERT_TRUE(tvk_test::WaitUntil([] { return QToolTip::isVisible(); }, 20000));
  EXPECT_GE(resting.elapsed(), kDelay);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("6.28319"));
  QToolTip::hideText();
}

// Disabled, a formula edit paints as a plain disabled edit does, in the platform's colours,
// not white with green text; enabled again, it is white with its green text.
TEST(FormulaEdit, DisabledPaintsAsAPlainDisabledEdit) {
  // The plain edit serves as the reference picture, so the test does not have to name the
  // platform's disabled colours.
  QWidget window;
  auto* formula = new CDoubleEdit(&window);
  auto* plain = new QLineEdit(&window);
  // Both edits get the same size, since their pictures are compared pixel by pixel.
  for (QLineEdit* edit : {static_cast<QLineEdit*>(formula), plain}) {
    edit->resize(120, 24);
    edit->setFocusPolicy(Qt::NoFocus);  // no caret in the pictures
  }
  plain->move(0, 40);
  *formula = 88888.0;
  plain->setText(QStringLiteral("88888"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Samples a point 8 pixels from the right edge at half height. The short text starts at the left
  // of the 120 pixels, so this point shows background.
  auto background = [](QLineEdit* edit) {
    return edit->grab().toImage().pixelColor(edit->width() - 8, edit->height() / 2);
  };
  // Counts pixels whose green is more than 60 above their red. White and grey have equal channels
  // and do not count; the text colour (16, 160, 16) does, with a difference of 144.
  auto greenPixels = [](QLineEdit* edit) {
    const QImage image = edit->grab().toImage();
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) count += image.pixelColor(x, y).green() > image.pixelColor(x, y).red() + 60;
    }
    return count;
  };
  EXPECT_EQ(background(formula), QColor(Qt::white));
  EXPECT_GT(greenPixels(formula), 10);
  formula->setEnabled(false);
  plain->setEnabled(false);
  // Whole pictures are compared, so frame, background and text must all match the plain edit.
  EXPECT_EQ(formula->grab().toImage(), plain->grab().toImage());
  EXPECT_EQ(greenPixels(formula), 0);
  formula->setEnabled(true);
  EXPECT_EQ(background(formula), QColor(Qt::white));
  EXPECT_GT(greenPixels(formula), 10);
}

// An owner told of each keystroke reads the text that key made, whatever it read before, and
// an error it forces then stays until the text changes again.
TEST(FormulaEdit, AnOwnerToldOfAKeyReadsItsTextAndKeepsTheErrorItForced) {
  // Neither edit is read before the first key, so the values collected come from the reads made
  // inside the signal handlers.
  CDoubleEdit number;
  CIntegerEdit count;
  std::vector<double> numbers;
  std::vector<int> counts;
  QObject::connect(&number, &CNotifyEdit::notifyEditChange, [&](int) {
    numbers.push_back(static_cast<double>(number));
    // The error is forced while the signal is still being handled. It has to survive the rest of
    // the keystroke's processing, which would otherwise find 2-digit arithmetic valid and clear
    // it.
    if (static_cast<double>(number) < 0) number.ForceError();
  });
  QObject::connect(&count, &CNotifyEdit::notifyEditChange, [&](int) { counts.push_back(static_cast<int>(count)); });
  number = 2.0;
  count = 6;
  // The edit holds 2, so the texts are 25, 25-, 25-3 and 25-30. The second is incomplete and keeps
  // 25; the others give 25, 22 and -5, and the last one makes the handler force an error.
  QTest::keyClicks(&number, "5-30");
  QTest::keyClicks(&count, "07");
  EXPECT_EQ(numbers, (std::vector<double>{25, 25, 22, -5}));
  EXPECT_EQ(counts, (std::vector<int>{60, 607}));
  EXPECT_EQ(number.GetError(), -1);
  // Leaves 25-3, which is valid and gives 22, so the forced error is gone and the handler does not
  // force a new one.
  QTest::keyClick(&number, Qt::Key_Backspace);
  EXPECT_EQ(number.GetError(), 0);
}

// The same field is read as int and as unsigned. A negative number reads as 0 when unsigned, and
// 1e10 stops at INT_MAX in both readings, not at the larger unsigned maximum.
TEST(IntegerEdit, ReadsTruncatedAndSaturated) {
  struct Case {
    const char* typed;
    int asInt;
    unsigned asUnsigned;
  };
  CIntegerEdit edit;
  for (const Case& c : {Case{"2.9", 2, 2u}, Case{"-3", -3, 0u}, Case{"1e10", INT_MAX, INT_MAX}}) {
    edit.clear();
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(static_cast<int>(edit), c.asInt) << c.typed;
    EXPECT_EQ(static_cast<unsigned>(edit), c.asUnsigned) << c.typed;
  }
  edit = 42;
  EXPECT_EQ(edit.text(), "42");
  EXPECT_EQ(edit.GetTooltipText(), L"42");
  EXPECT_EQ(static_cast<int>(edit), 42);
}

// SetValue returns 1 when it has written the value. Trailing zeros are dropped, long fractions
// shortened, and very large or small values take the exponent form.
TEST(NumEdit, WritesValuesWithItsDecimals) {
  CNumEdit edit;
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"}, {3, "3"}, {2.71828, "2.718"}, {1e20, "1e+20"}, {-1.25e-7, "-1.25e-07"}};
  for (const auto& [x, text] : cases) {
    EXPECT_EQ(edit.SetValue(x), 1);
    EXPECT_EQ(edit.text(), text) << x;
  }
}

// Each key is tried on the whole text it would produce. A 1 behind the 9 would make 91, outside 0
// to 10, so the old text comes back, selected, and the next valid key can replace it.
TEST(NumEdit, KeystrokeLeavingTheRangeIsUndoneAndSelected) {
  CNumEdit edit;
  edit.SetRange(0, 10);
  edit.SetValue(9);
  edit.end(false);
  QTest::keyClick(&edit, Qt::Key_1);
  EXPECT_EQ(edit.text(), "9");
  EXPECT_EQ(edit.selectedText(), "9");
  // Drops the selection left by the refused key and moves the caret to the end, so that the next
  // key is added to the 9 instead of replacing it.
  edit.end(false);
  QTest::keyClick(&edit, Qt::Key_A);
  EXPECT_EQ(edit.text(), "9") << "not a number";
  QTest::keyClick(&edit, Qt::Key_Space);
  EXPECT_EQ(edit.text(), "9") << "blanks are never typed";
}

// The typed keys are sent one by one, so the text in between must be acceptable too, not just the
// final one.
struct NumTypedCase {
  const char* typed;
  const char* text;      // the text afterwards
  const char* selected;  // selected by a refused key ("" when none was refused)
};

// A decimal comma is the decimal point the user meant: "0,5" is 0.5, never 5. A key that
// makes no number is refused and the text selected.
TEST(NumEdit, TypedTextsGiveTheNumberMeantOrARefusal) {
  // In -9,81 the sign alone has to be tolerated as a first key. In the last two rows the final key
  // is refused: the asterisk because this edit takes numbers and no formulas, the question mark
  // after a blank that was never entered.
  const NumTypedCase cases[] = {{"2,75", "2.75", ""}, {"1,5", "1.5", ""},   {"0,5", "0.5", ""},
                                {"-9,81", "-9.81", ""}, {"2,5*", "2.5", "2.5"}, {"1 ?", "1", "1"}};
  for (const NumTypedCase& c : cases) {
    CNumEdit edit;
    edit.clear();
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.text) << c.typed;
    EXPECT_EQ(edit.selectedText(), c.selected) << c.typed;
    EXPECT_EQ(edit.GetValue(), QString(c.text).toDouble()) << c.typed;
  }
}

// The range excludes 0 and the value differs from the minimum, so the three possible sources of a
// number (text, minimum, last valid value) can be told apart.
TEST(NumEdit, SignAloneIsLeftAndInvalidTextNeverBecomesTheMinimum) {
  CNumEdit edit;
  edit.SetRange(2, 10);
  edit.SetValue(4);
  edit.clear();
  QTest::keyClick(&edit, Qt::Key_Minus);
  EXPECT_EQ(edit.text(), "-");
  EXPECT_EQ(edit.IsValid(), CNumEdit::kSignOnly);
  EXPECT_EQ(edit.GetValue(), 2) << "the value of an invalid text is the minimum";
  QTest::keyClick(&edit, Qt::Key_X);
  EXPECT_EQ(edit.text(), "-") << "the text before the keystroke comes back, not the minimum";
  // Steps from 4, the last valid value, to 5. Starting from the minimum that GetValue reports
  // would give 3.
  edit.ChangeAmount(1);
  EXPECT_EQ(edit.text(), "5") << "stepped from the last valid value";
}

TEST(NumEdit, VerboseModeTellsWhyATextIsRefused) {
  // The scripted service records messages instead of opening a box, which would block the test.
  // The previous one is kept so that it can be put back.
  auto scripted = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(scripted);
  CNumEdit edit;
  edit.SetRange(0, 10);
  edit.Verbose(1);
  EXPECT_EQ(edit.IsValid(L"11"), CNumEdit::kOutOfRange);
  EXPECT_EQ(edit.IsValid(L"1a"), CNumEdit::kNotANumber);
  // A lone sign is reported to the caller but shows no message, since the user may still be
  // typing; that is why three checks leave two messages.
  EXPECT_EQ(edit.IsValid(L"-"), CNumEdit::kSignOnly);
  // Restored before the assertions: a failing ASSERT leaves the test at once, and later tests
  // would otherwise keep the scripted service.
  tvk::ui::SetMessageService(previous);
  const auto messages = scripted->Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, L"Given value is out of range.\n");
  EXPECT_EQ(messages[1].text, L"Characters must be a number.\n");
  EXPECT_EQ(messages[0].icon, tvk::ui::MessageIcon::Error);
  for (const auto& message : messages) EXPECT_EQ(message.caption, L"Torvik");
}

// Follows the edit through one cycle: unchanged with green text and an inactive button, changed by
// a key with red text and an active button, then back through Validate.
TEST(ValidateEdit, FirstKeyActivatesTheButtonAndValidationClearsIt) {
  QWidget window;
  auto* edit = new CValidateEdit(&window);
  // 4001 is the command number the button sends; the edit and its button find each other through
  // FindBrowseButton.
  CBrowseButton* button = AttachBrowseButton(edit, 4001);
  EXPECT_EQ(FindBrowseButton(edit), button);
  EXPECT_EQ(button->text(), "...");
  window.show();
  QSignalSpy commands(button, &CBrowseButton::command);

  EXPECT_FALSE(button->IsActive());
  EXPECT_EQ(TextColour(*edit), QColor(0, 192, 0));
  button->click();
  EXPECT_EQ(commands.count(), 0) << "an inactive button does nothing";

  QTest::keyClick(edit, Qt::Key_Space);
  EXPECT_FALSE(edit->IsChanged()) << "a blank is no keystroke";
  QTest::keyClick(edit, Qt::Key_5);
  EXPECT_TRUE(edit->IsChanged());
  EXPECT_TRUE(button->IsActive());
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
  EXPECT_EQ(TextColour(*edit), QColor(255, 0, 0));
  button->click();
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands.at(0).at(0).toInt(), 4001);

  // Return in the edit has the same effect as a click on the button, so the count goes from 1 to
  // 2. It does not validate: that takes the owner's call below.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(commands.count(), 2) << "Return sends the command";

  edit->Validate();
  EXPECT_FALSE(edit->IsChanged());
  EXPECT_FALSE(button->IsActive());
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(128, 128, 128));
  EXPECT_EQ(TextColour(*edit), QColor(0, 192, 0));
}

TEST(ValidateEdit, UndoneKeystrokeRestoresTheValueInSinglePrecision) {
  CValidateEdit edit;
  edit.SetRange(0, 10);
  edit.SetNumDecimals(9);
  edit.SetValue(0.1);
  EXPECT_EQ(edit.text(), "0.1");
  edit.end(false);
  QTest::keyClick(&edit, Qt::Key_9);  // 0.19 is valid
  QTest::keyClick(&edit, Qt::Key_Q);
  EXPECT_EQ(edit.text(), "0.189999998") << "0.19 as a float, 9 decimals";
}

TEST(NumSpin, StepsTheBuddyAndStopsAtTheMaximum) {
  QWidget window;
  auto* edit = new CNumEdit(&window);
  auto* spin = new CNumSpinCtrl(&window);
  // Making the empty numeric edit the buddy writes the position 0 into it at once.
  spin->SetBuddy(edit);
  EXPECT_EQ(edit->text(), "0");
  spin->SetRange(0, 2);
  spin->SetDelta(0.5);
  spin->SetPos(1);
  // The buttons are found by their object names, so renaming them in the control breaks this test.
  auto* up = spin->findChild<QToolButton*>("up");
  auto* down = spin->findChild<QToolButton*>("down");
  ASSERT_TRUE(up && down);
  up->click();
  EXPECT_EQ(spin->GetPos(), 1.5);
  up->click();
  // From 1 the steps of 0.5 give 1.5 and 2; this third click would give 2.5 and is stopped at the
  // maximum.
  up->click();
  EXPECT_EQ(spin->GetPos(), 2);
  down->click();
  EXPECT_EQ(edit->text(), "1.5");
  // The control's own position has to stay strictly between its limits, so that there is still
  // room for a step in both directions after the clicks.
  EXPECT_GT(spin->OwnPosition(), CNumSpinCtrl::kLowest);
  EXPECT_LT(spin->OwnPosition(), CNumSpinCtrl::kHighest);

  // The enabled state passes from the spin control to its buddy in both directions, so an owner
  // has to switch just the control.
  spin->setEnabled(false);
  EXPECT_FALSE(edit->isEnabled());
  spin->setEnabled(true);
  EXPECT_TRUE(edit->isEnabled());
}

// A line edit that is not a numeric edit is remembered as the buddy, but its text is neither read
// nor written. The position and the step width stay 0, and a step changes nothing.
TEST(NumSpin, PlainEditBuddyOnlyBecomesTheBuddy) {
  QLineEdit plain;
  plain.setText("7");
  CNumSpinCtrl spin;
  spin.SetBuddy(&plain);
  EXPECT_EQ(spin.GetBuddy(), &plain);
  EXPECT_EQ(plain.text(), "7");
  EXPECT_EQ(spin.GetPos(), 0);
  EXPECT_EQ(spin.GetDelta(), 0);
  spin.Step(1);
  EXPECT_EQ(plain.text(), "7");
}

TEST(FieldCheck, RangesAreWrittenAsTheMessagesShowThem) {
  const struct {
    kinomat::FieldRange range;
    // The third member of a range excludes its lower bound, which turns ≥ into >. An infinite
    // bound is not written at all, so a range without limits gives an empty text.
    const wchar_t* text;
  } cases[] = {{kinomat::kPositive, L"> 0"},
               {kinomat::kNotNegative, L"≥ 0"},
               {kinomat::kCount, L"≥ 1"},
               {{1.0, 100000.0}, L"≥ 1 et ≤ 100000"},
               {{0.0, 1e100, true}, L"> 0 et ≤ 1e+100"},
               {{-std::numeric_limits<double>::infinity(), 5.0}, L"≤ 5"},
               {{}, L""}};
  for (const auto& c : cases) EXPECT_EQ(kinomat::RangeText(c.range), c.text);
  EXPECT_EQ(kinomat::RangeMessage(L"Module", kinomat::kPositive), L"Le champ « Module » doit contenir un nombre > 0 !");
  // The colon and the blanks around it are cut off, so a label's own text can be quoted as the
  // field name in a message.
  EXPECT_EQ(kinomat::FieldNameOfLabel(L"Nbre de positions: "), L"Nbre de positions");
}

// Four fields hold a text that would fail and must be passed over: a hidden, a disabled and a
// read-only one, and one that was given no name. The window is never shown, so the first is
// skipped for its explicit hide() and not for being off the screen.
TEST(FieldCheck, TheFirstNamedFieldTheUserCanTypeInIsChecked) {
  QWidget window;
  auto* hidden = kinomat::SetField(new CDoubleEdit(&window), L"Caché", kinomat::kPositive);
  auto* disabled = kinomat::SetField(new CDoubleEdit(&window), L"Grisé", kinomat::kPositive);
  auto* readOnly = kinomat::SetField(new CDoubleEdit(&window), L"Lecture", kinomat::kPositive);
  auto* unnamed = new CDoubleEdit(&window);
  auto* length = kinomat::SetField(new CDoubleEdit(&window), L"Longueur", kinomat::kPositive);
  auto* count = kinomat::SetField(new CNumEdit(&window), L"Nombre", kinomat::kCount);
  // Sets the edit's own range beside the field range of at least 1. The last case needs both: the
  // stricter lower bound, 1, comes from the field and the upper bound, 50, from the edit.
  count->SetRange(0.0, 50.0);
  hidden->hide();
  disabled->setEnabled(false);
  readOnly->setReadOnly(true);
  for (CDoubleEdit* edit : {hidden, disabled, readOnly, unnamed}) *edit = L"abc";
  *length = L"2";
  count->setText("7");
  // The baseline: with both checked fields valid the result is empty, which also shows that the
  // four fields holding abc were skipped.
  EXPECT_EQ(kinomat::CheckFields(window), L"");
  // A blank is no number, while 1/0 is a valid formula whose result is not finite, so the two get
  // different messages. In each row at most one of the two fields is wrong.
  const struct {
    const char* length;
    const char* count;
    std::wstring message;
  } cases[] = {
      {"0", "7", L"Le champ « Longueur » doit contenir un nombre > 0 !"},
      {"  ", "7", L"Le champ « Longueur » doit contenir un nombre !"},
      {"1/0", "7", L"Le champ « Longueur » doit contenir un nombre fini !"},
      {"2", "", L"Le champ « Nombre » doit contenir un nombre !"},
      {"2", "0", L"Le champ « Nombre » doit contenir un nombre ≥ 1 !"},
      // A count is whole: a fraction is refused, never rounded.
      {"2", "4.5", L"Le champ « Nombre » doit contenir un nombre entier !"},
      // Out of the edit's own range too: both ranges in one.
      {"2", "60", L"Le champ « Nombre » doit contenir un nombre ≥ 1 et ≤ 50 !"},
  };
  for (const auto& c : cases) {
    *length = QString::fromUtf8(c.length).toStdWString();
    // Setting the text from the program avoids the keystroke check, which would undo a value such
    // as 60 before CheckFields could see it.
    count->setText(QString::fromUtf8(c.count));
    EXPECT_EQ(kinomat::CheckFields(window), c.message) << c.length << " " << c.count;
  }
}

}  // namespace
