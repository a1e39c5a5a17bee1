// The layout helpers: anchoring by flags, hiding controls that stick out, minimised windows,
// the resizing dialog's flags and the resizable sheet's buttons and minimum size.
#include "shared/layout/dlglayout.h"

#include "platform/tests/qt_test_app.h"

#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The button belongs to the parent, so no test deletes it and the pointer stays good as long as
// the parent lives. The id becomes the object name in decimal digits; the dialog tests below pass
// the same numbers to SetControlInfo.
QWidget* child(QWidget& parent, int id, QRect r) {
  auto* w = new QPushButton(&parent);
  w->setObjectName(QString::number(id));
  w->setGeometry(r);
  return w;
}

// The flags combine as bits, and each axis is settled on its own: 1 and 2 for the left and right
// edges, 4 and 8 for top and bottom. The parent grows by 50 and 20, so flag 2 takes x from 10 to
// 60, 3 takes the width from 30 to 80, and 12 takes the height from 20 to 40.
TEST(DlgItemResizer, AnchorsByFlags) {
  QWidget parent;
  parent.resize(200, 100);
  struct Case {
    int flags;
    QRect expected;  // after growing the parent by (50, 20)
  } cases[] = {
      {0, QRect(10, 10, 30, 20)},    // never moved
      {1, QRect(10, 10, 30, 20)},    // left kept
      {2, QRect(60, 10, 30, 20)},    // keeps its distance to the right edge
      {3, QRect(10, 10, 80, 20)},    // widens
      {8, QRect(10, 30, 30, 20)},    // keeps its distance to the bottom
      {12, QRect(10, 10, 30, 40)},   // heightens
      {15, QRect(10, 10, 80, 40)},
  };
  CDlgItemResizer resizer;
  std::vector<QWidget*> controls;
  for (const Case& c : cases) {
    // The controls share one id and one rectangle on purpose: Add takes the widget itself, so only
    // the flags can make the results differ.
    controls.push_back(child(parent, 100, QRect(10, 10, 30, 20)));
    // Controls are added while the parent still measures 200 by 100, the size from which the
    // expected growth is counted. Adding them after the resize would leave no growth to apply.
    resizer.Add(controls.back(), c.flags);
  }
  parent.resize(250, 120);
  resizer.Resize(&parent);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(controls[i]->geometry(), cases[i].expected) << cases[i].flags;
}

// The parent keeps its size, so any movement comes from restoring a recorded place. Flag 1 ties
// the left edge and puts x back from 70 to 10; flag 4 says nothing about the horizontal axis, so x
// stays at 70.
TEST(DlgItemResizer, OnlyLeftResetsAMovedControl) {
  QWidget parent;
  parent.resize(200, 100);
  QWidget* left = child(parent, 1, QRect(10, 10, 30, 20));
  QWidget* none = child(parent, 2, QRect(10, 40, 30, 20));
  CDlgItemResizer resizer;
  resizer.Add(left, 1);
  resizer.Add(none, 4);
  left->move(70, 10);
  none->move(70, 40);
  resizer.Resize(&parent);
  EXPECT_EQ(left->x(), 10);
  EXPECT_EQ(none->x(), 70);
}

// Flag 16 asks for hiding and flag 1 keeps x at 150. The right edge lies at 150 + 40 = 190,
// outside a parent 170 wide but inside one of 200.
TEST(DlgItemResizer, HidesAControlThatSticksOutAndShowsItAgainUnchanged) {
  QWidget parent;
  parent.resize(200, 100);
  QWidget* control = child(parent, 1, QRect(150, 10, 40, 20));
  parent.show();
  CDlgItemResizer resizer;
  resizer.Add(control, 1 | 16);
  parent.resize(170, 100);
  resizer.Resize(&parent);
  EXPECT_TRUE(control->isHidden());
  EXPECT_EQ(control->geometry(), QRect(150, 10, 40, 20));
  parent.resize(200, 100);
  resizer.Resize(&parent);
  EXPECT_FALSE(control->isHidden());
  EXPECT_EQ(control->geometry(), QRect(150, 10, 40, 20));
}

// With flag 3 a parent growing from 200 to 300 would widen the control from 30 to 130. The
// minimised state is set before Resize is called, and the width must stay 30.
TEST(DlgItemResizer, MinimisedMovesNothing) {
  QWidget parent;
  parent.resize(200, 100);
  QWidget* control = child(parent, 1, QRect(10, 10, 30, 20));
  CDlgItemResizer resizer;
  resizer.Add(control, 3);
  parent.setWindowState(Qt::WindowMinimized);
  parent.resize(300, 100);
  resizer.Resize(&parent);
  EXPECT_EQ(control->width(), 30);
}

// These flags differ from those of CDlgItemResizer: 1 moves right, 2 moves down, and adding 4 or 8
// turns that move into widening or heightening. The dialog grows by 40 and 30, so flag 1 takes x
// from 10 to 50 while 4 | 1 takes the width from 30 to 70.
TEST(ResizingDialog, FlagsMoveWidenAndHeighten) {
  CResizingDialog dialog(268);
  dialog.resize(300, 200);
  QWidget* still = child(dialog, 1000, QRect(10, 10, 30, 20));
  QWidget* right = child(dialog, 1001, QRect(10, 40, 30, 20));
  QWidget* widen = child(dialog, 1002, QRect(10, 70, 30, 20));
  QWidget* down = child(dialog, 1003, QRect(10, 100, 30, 20));
  QWidget* tall = child(dialog, 1004, QRect(10, 130, 30, 20));
  dialog.SetControlInfo(1000, 0);
  dialog.SetControlInfo(1001, 1);
  dialog.SetControlInfo(1002, 4 | 1);
  dialog.SetControlInfo(1003, 2);
  dialog.SetControlInfo(1004, 8 | 2);
  dialog.show();
  dialog.resize(340, 230);
  EXPECT_EQ(still->geometry(), QRect(10, 10, 30, 20));
  EXPECT_EQ(right->geometry(), QRect(50, 40, 30, 20));
  EXPECT_EQ(widen->geometry(), QRect(10, 70, 70, 20));
  EXPECT_EQ(down->geometry(), QRect(10, 130, 30, 20));
  EXPECT_EQ(tall->geometry(), QRect(10, 130, 30, 50));
  EXPECT_EQ(dialog.minimumSize(), QSize(300, 200));
  // The section name is the dialog's number in lower-case hexadecimal: 268 = 0x10c.
  EXPECT_EQ(dialog.GetRegistrySection(), QStringLiteral("10c"));
}

TEST(ResizingDialog, ASizeSetBeforeTheFirstShowMovesTheControlsFromTheCreationSize) {
  CResizingDialog dialog(100);
  dialog.resize(300, 200);
  QWidget* corner = child(dialog, 1000, QRect(250, 150, 40, 40));
  dialog.SetControlInfo(1000, 1 | 2);
  // The recorded 300 by 200 is the base for both checks below. By the first show the dialog has
  // grown by 100 and 60, so the corner control goes from (250, 150) to (350, 210), while the
  // minimum stays at the recorded size.
  dialog.RecordCreationSize();
  dialog.resize(400, 260);
  dialog.show();
  EXPECT_EQ(corner->geometry(), QRect(350, 210, 40, 40));
  EXPECT_EQ(dialog.minimumSize(), QSize(300, 200));
}

TEST(ResizablePropertySheet, HasNoApplyOrOkAndNeverShrinksBelowItsOpeningSize) {
  CResizablePropertySheet sheet(QStringLiteral("Feuille"));
  sheet.AddPage(new QWidget, QStringLiteral("Un"));
  sheet.AddPage(new QWidget, QStringLiteral("Deux"));
  sheet.resize(360, 300);
  sheet.show();
  EXPECT_TRUE(sheet.findChild<QPushButton*>(QStringLiteral("12321"))->isHidden());
  EXPECT_TRUE(sheet.findChild<QPushButton*>(QStringLiteral("1"))->isHidden());
  EXPECT_FALSE(sheet.findChild<QPushButton*>(QStringLiteral("2"))->isHidden());
  EXPECT_EQ(sheet.minimumSize(), QSize(360, 300));
  auto* cancel = sheet.findChild<QPushButton*>(QStringLiteral("2"));
  auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("12320"));
  const QRect cancelBefore = cancel->geometry(), tabsBefore = tabs->geometry();
  const QRect pageBefore = sheet.GetPageRect();
  sheet.resize(400, 330);
  // Cancel follows the lower right corner without changing size, whereas the tab control and its
  // page take up the whole growth of 40 by 30.
  EXPECT_EQ(cancel->geometry(), cancelBefore.translated(40, 30));
  EXPECT_EQ(tabs->geometry().size(), tabsBefore.size() + QSize(40, 30));
  EXPECT_EQ(sheet.GetPageRect().size(), pageBefore.size() + QSize(40, 30));
  // Qt bounds a resize by the widget's minimum size, so this request cannot bring the width under
  // 360.
  sheet.resize(200, 100);
  EXPECT_GE(sheet.width(), 360);
}

// The tab control leaves room for the button row only while Cancel or Help will show; a
// sheet that hid both before it opens reaches down to its margin, and keeps that on resizing.
TEST(ResizablePropertySheet, TheButtonRowGoesWithTheButtonsHiddenBeforeOpening) {
  const struct {
    std::vector<const char*> hidden;
    // With the row the gap is 7 + 23 + 7 = 37: space above the buttons, their height, and the
    // margin below. Hiding only one of "2" and "9" keeps it at 37.
    int bottomGap;  // between the tab control and the sheet's bottom edge
  } cases[] = {{{}, 7 + 23 + 7}, {{"2"}, 7 + 23 + 7}, {{"9"}, 7 + 23 + 7}, {{"2", "9"}, 7},
               {{"1", "2", "9", "12321"}, 7}};
  for (const auto& c : cases) {
    CResizablePropertySheet sheet(QStringLiteral("Feuille"));
    sheet.AddPage(new QWidget, QStringLiteral("Un"));
    for (const char* id : c.hidden) sheet.findChild<QPushButton*>(QLatin1String(id))->hide();
    sheet.resize(360, 300);
    sheet.show();
    auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("12320"));
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a sheet 300
    // high, a bottom of 262 gives 300 - 262 - 1 = 37.
    EXPECT_EQ(sheet.height() - tabs->geometry().bottom() - 1, c.bottomGap) << c.hidden.size();
    sheet.resize(400, 340);
    EXPECT_EQ(sheet.height() - tabs->geometry().bottom() - 1, c.bottomGap) << c.hidden.size();
  }
}

// A batch only collects moves; they take effect when it is destroyed, which is why each one sits
// in its own block. One refused move spoils the batch: later calls return 0 too, and even the move
// of a accepted earlier is dropped.
TEST(DeferPos, AppliesMovesWhenTheBatchEndsAndStopsAfterAFailure) {
  QWidget parent;
  QWidget* a = child(parent, 1, QRect(0, 0, 10, 10));
  QWidget* b = child(parent, 2, QRect(0, 0, 10, 10));
  {
    CDeferPos batch(2);
    EXPECT_NE(batch.MoveWindow(a, 5, 6, 20, 30), 0);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 10, 10));
    EXPECT_EQ(batch.MoveWindow(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(batch.MoveWindow(b, 5, 6, 20, 30), 0);
  }
  EXPECT_EQ(a->geometry(), QRect(0, 0, 10, 10));
  {
    CDeferPos batch(1);
    batch.MoveWindow(a, QRect(5, 6, 20, 30));
  }
  EXPECT_EQ(a->geometry(), QRect(5, 6, 20, 30));
}

}  // namespace
