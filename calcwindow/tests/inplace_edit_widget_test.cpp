// Widget tests of the in-place cell editor (first key, ending keys, notification) and of the
// data exchange of the formula edits.
#include "numeric_controls/control_id.h"
#include "numeric_controls/inplace_edit.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A grid stand-in with an editor over one of its cells and the end notification watched.
struct CellEdit : public ::testing::Test {
  // Each call replaces the grid, the editor and the spy, so a test can open a second editor and
  // count its notifications from zero.
  void Open(unsigned firstKey, const wchar_t* initial = L"12") {
    grid = std::make_unique<QWidget>();
    grid->resize(400, 200);
    grid->show();
    grid->activateWindow();
    editor =
        new CInPlaceDoubleEdit(grid.get(), QRect(10, 10, 60, 20), 0, 77, 3, 4, initial, firstKey);
    // The spy can only watch an editor that exists, so a notification sent during construction
    // would not be counted.
    ends = std::make_unique<QSignalSpy>(editor.data(), &CInPlaceDoubleEdit::endLabelEdit);
  }
  // The text and last key of the one end notification.
  std::pair<QString, unsigned> Ended() {
    // EXPECT_EQ lets the function run on, so the count is tested again before at(0), which needs a
    // non-empty list. The empty pair returned then makes the caller's comparison fail as well in
    // most tests.
    EXPECT_EQ(ends->count(), 1);
    if (ends->count() != 1) return {};
    const QList<QVariant> end = ends->at(0);
    EXPECT_EQ(end.at(0).toInt(), 77);
    EXPECT_EQ(end.at(1).toInt(), 3);
    EXPECT_EQ(end.at(2).toInt(), 4);
    return {end.at(3).toString(), end.at(4).toUInt()};
  }
  std::unique_ptr<QWidget> grid;
  // The QPointer turns null when the widget is destroyed, which is how a test sees the editor
  // delete itself.
  QPointer<CInPlaceDoubleEdit> editor;
  std::unique_ptr<QSignalSpy> ends;
};

TEST_F(CellEdit, TypedFirstKeyReplacesTheText) {
  Open('5');
  EXPECT_EQ(editor->text(), "5");
  EXPECT_EQ(editor->GetStyle(), CTTEdit::kBalloonStyle);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Ended(), std::make_pair(QString("5"), 13u));
  // The deletion may come after the notification, so it is waited for instead of being checked at
  // once.
  EXPECT_TRUE(tvk_test::WaitUntil([this] { return editor.isNull(); })) << "deletes itself";
}

TEST_F(CellEdit, BackspaceFirstKeyErasesTheLastCharacter) {
  Open(CInPlaceDoubleEdit::kBackspace);
  EXPECT_EQ(editor->text(), "1");
}

TEST_F(CellEdit, OpenedByTheMouseArrowsMoveTheCaret) {
  Open(CInPlaceDoubleEdit::kMouse);
  EXPECT_EQ(editor->cursorPosition(), 2);
  QTest::keyClick(editor, Qt::Key_Left);
  EXPECT_EQ(editor->cursorPosition(), 1);
  EXPECT_EQ(ends->count(), 0);
  // Plain Left only moved the caret from 2 to 1. With Ctrl held, an arrow ends even an edit opened
  // by the mouse.
  QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Ended().second, CInPlaceDoubleEdit::kDown);
}

TEST_F(CellEdit, ArrowsEndAnEditOpenedByAKey) {
  Open(CInPlaceDoubleEdit::kReturn);
  QTest::keyClick(editor, Qt::Key_PageDown);
  EXPECT_EQ(Ended(), std::make_pair(QString("12"), 34u));
}

TEST_F(CellEdit, EscapeBringsBackTheInitialText) {
  // The 7 replaces "12" and the typing makes "7+1". Escape drops all of it and reports the text
  // the editor was opened with, along with key 27.
  Open('7');
  QTest::keyClicks(editor, "+1");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(Ended(), std::make_pair(QString("12"), 27u));
}

TEST_F(CellEdit, TabAndFocusLossEndTheEdit) {
  Open(CInPlaceDoubleEdit::kTab);
  EXPECT_EQ(editor->selectedText(), "12");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(Ended().second, 9u);

  Open(CInPlaceDoubleEdit::kMouse, L"3");
  // The event is sent by hand, so the result does not depend on the window system moving the
  // focus. No key ended this edit, hence the 0.
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(editor, &out);
  EXPECT_EQ(Ended(), std::make_pair(QString("3"), 0u));
}

TEST(DataExchange, LoadsTextsAndRefusesInvalidOrOutOfBoundValues) {
  auto scripted = std::make_shared<tvk::ui::ScriptedMessageService>();
  // The previous service is kept and put back below, because the replacement holds for the whole
  // process and would reach later tests.
  auto previous = tvk::ui::SetMessageService(scripted);
  QWidget dialog;
  CDoubleEdit length(&dialog);
  CIntegerEdit count(&dialog);
  length = 2.5;
  count = 4;

  CDataExchange load{&dialog, false};
  EXPECT_TRUE(DDX_DoubleEdit(&load, 1010, length));
  EXPECT_EQ(kinomat::ControlId(&length), 1010);
  EXPECT_EQ(length.text(), "2.5");

  CDataExchange save{&dialog, true};
  EXPECT_TRUE(DDX_DoubleEdit(&save, 1010, length));
  // The same 2.5 passes for 0 to 10 and is refused for 3 to 10, which also marks the exchange as
  // failed. The later cases each take a new exchange, so this failure cannot influence them.
  EXPECT_TRUE(DDV_DoubleEdit(&save, length, 0, 10));
  EXPECT_FALSE(DDV_DoubleEdit(&save, length, 3, 10));
  EXPECT_TRUE(save.m_bFailed);

  CDataExchange save2{&dialog, true};
  length.setText("1+");
  EXPECT_FALSE(DDX_DoubleEdit(&save2, 1010, length));
  CDataExchange save3{&dialog, true};
  count.setText("x");
  EXPECT_FALSE(DDX_IntegerEdit(&save3, 1011, count));
  CDataExchange save4{&dialog, true};
  count.setText("40");
  EXPECT_TRUE(DDX_IntegerEdit(&save4, 1011, count));
  EXPECT_FALSE(DDV_IntegerEdit(&save4, count, 0, 39));
  tvk::ui::SetMessageService(previous);

  std::vector<std::wstring> texts;
  for (const auto& message : scripted->Messages()) {
    texts.push_back(message.text);
    EXPECT_EQ(message.caption, L"Torvik") << "the box says the product's name";
  }
  // Four refusals leave three messages, in this order: 2.5 below 3, "x" as an integer, 40 above
  // 39. The unfinished formula "1+" adds none.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"La valeur est trop petite !",
                                              L"Saisissez un nombre entier, S.V.P. !",
                                              L"La valeur est trop grande !"}))
      << "an invalid formula fails without a message";
}

}  // namespace
