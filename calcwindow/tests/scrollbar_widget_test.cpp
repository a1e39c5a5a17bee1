// Widget tests of the piloting scroll bars: travel to a channel press in page steps and the
// elastic return, the double positions and steps, page sizes, the joystick messages and the
// buddy edit.
#include "numeric_controls/control_id.h"
#include "numeric_controls/num_edit.h"
#include "numeric_controls/xscrollbar.h"
#include "platform/tests/qt_test_app.h"
#include "shared/pictures/pictures.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <memory>
#include <vector>

namespace {

constexpr int kTravelMs = 5000;  // ample time for a travel of a few 30 ms repetitions

// A bar of 200 pixels of travel (three arrow widths more), range [0, 10] in 100 steps, page 1.
struct TravelBar : public ::testing::Test {
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(300, 40);
    auto* placeholder = new QWidget(window.get());
    kinomat::SetControlId(placeholder, 1100);
    placeholder->setGeometry(10, 10, 245, 15);
    bar = new CXDoubleScrollBar();
    ASSERT_TRUE(bar->CreateFromStatic(0, window.get(), 1100, 1101));
    EXPECT_FALSE(placeholder->isVisibleTo(window.get()));
    EXPECT_EQ(kinomat::FindControl<CXDoubleScrollBar>(window.get(), 1101), bar);
    bar->SetScrollRange(0, 10, 100);
    bar->SetPageSize(1);
    window->show();
    QObject::connect(bar, &CXScrollBar::hscroll, bar, [this](int code, int) {
      if (code != CXScrollBar::SB_THUMBTRACK) visited.push_back(bar->GetScrollPos());
    });
  }
  // The x coordinate that puts the thumb centre on integer position n.
  int XFor(int n) const { return bar->ThumbLeftFor(n) + bar->ArrowWidth() / 2; }

  std::unique_ptr<QWidget> window;
  CXDoubleScrollBar* bar = nullptr;
  std::vector<double> visited;
};

TEST_F(TravelBar, ChannelPressTravelsInPageStepsAndComesBackOnRelease) {
  ASSERT_EQ(bar->GetPageSize(), 10) << "a page of 1 in [0, 10] is 10 of the 100 steps";
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(XFor(50), 7));
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return bar->GetScrollPos() == 5.0; }, kTravelMs))
      << bar->GetScrollPos();
  EXPECT_EQ(visited, (std::vector<double>{1, 2, 3, 4, 5})) << "one page a repetition";

  visited.clear();
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(XFor(50), 7));
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return bar->GetScrollPos() == 0.0; }, kTravelMs))
      << bar->GetScrollPos();
  EXPECT_EQ(visited, (std::vector<double>{4, 3, 2, 1, 0})) << "elastic return";
  EXPECT_EQ(bar->LowerTarget(), 0);
  EXPECT_EQ(bar->UpperTarget(), 10);
}

// After an elastic return the arrows and the thumb work as before it: an arrow makes its one
// step and ends with its position, a thumb released no longer follows the pointer.
TEST_F(TravelBar, AfterAnElasticReturnTheArrowsAndTheThumbAreTheirOwn) {
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(XFor(30), 7));
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return bar->GetScrollPos() == 3.0; }, kTravelMs));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(XFor(30), 7));
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return bar->GetScrollPos() == 0.0; }, kTravelMs));
  QTest::qWait(100);

  QSignalSpy notes(bar, &CXScrollBar::hscroll);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, 7));
  QTest::qWait(200);
  EXPECT_DOUBLE_EQ(bar->GetScrollPos(), 0.1) << "one step, no travel";
  ASSERT_FALSE(notes.isEmpty());
  EXPECT_EQ(notes.last().at(0).toInt(), CXScrollBar::SB_ENDSCROLL);
  EXPECT_EQ(notes.last().at(1).toInt(), 1) << "the release carries the integer position";

  const QPoint thumb = bar->ThumbRect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
  QMouseEvent drag(QEvent::MouseMove, QPointF(XFor(60), 7), bar->mapToGlobal(QPointF(XFor(60), 7)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &drag);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(XFor(60), 7));
  QTest::qWait(200);
  const double released = bar->GetTrackPos();
  EXPECT_DOUBLE_EQ(released, 6.0) << "the thumb's position, taken by the window at its end";
  QMouseEvent hover(QEvent::MouseMove, QPointF(XFor(20), 7), bar->mapToGlobal(QPointF(XFor(20), 7)),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &hover);
  QTest::qWait(100);
  EXPECT_DOUBLE_EQ(bar->GetTrackPos(), released) << "a thumb released follows no pointer";
}

TEST_F(TravelBar, WithoutElasticModeTheBarStaysWhereTheTravelEnded) {
  bar->SetElasticMode(false);
  bar->SetScrollPos(8.0);
  QSignalSpy notes(bar, &CXScrollBar::hscroll);
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(XFor(30), 7));
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return bar->GetScrollPos() == 3.0; }, kTravelMs))
      << bar->GetScrollPos();
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(XFor(30), 7));
  QTest::qWait(200);
  EXPECT_EQ(bar->GetScrollPos(), 3.0);
  ASSERT_FALSE(notes.isEmpty());
  EXPECT_EQ(notes.last().at(0).toInt(), CXScrollBar::SB_ENDSCROLL);
  EXPECT_EQ(notes.last().at(1).toInt(), 30) << "the release carries the integer position";
}

TEST(DoubleScrollBar, PositionsAndSteps) {
  CXDoubleScrollBar bar;
  bar.SetScrollRange(0, 10, 1024);
  EXPECT_EQ(bar.SetScrollPos(5.0), 0);
  EXPECT_EQ(bar.CXScrollBar::GetScrollPos(), 512);
  bar.SetScrollPos(11.0);
  EXPECT_EQ(bar.GetScrollPos(), 10);
  bar.SetScrollPos(-1.0);
  EXPECT_EQ(bar.GetScrollPos(), 0);
  bar.SetScrollRange(0, 10, 100);
  EXPECT_DOUBLE_EQ(bar.GetScrollLimit(), 10.1);
  bar.SetScrollPos(2.5);
  EXPECT_DOUBLE_EQ(bar.GetTrackPos(), 2.5);
}

TEST(DoubleScrollBar, EmptyRangeHoldsZero) {
  CXDoubleScrollBar bar;
  bar.SetScrollRange(0, 0, 100);
  EXPECT_EQ(bar.GetScrollMax(), 0);
  for (double x : {-3.0, 0.0, 7.5}) {
    EXPECT_EQ(bar.SetScrollPos(x), 0);
    EXPECT_EQ(bar.GetScrollPos(), 0);
  }
  EXPECT_EQ(bar.GetScrollLimit(), 0);
}

TEST(DoubleScrollBar, PageLargerThanTheRangeSpansEverySteps) {
  CXDoubleScrollBar bar;
  bar.SetScrollRange(0, 10, 100);
  bar.SetPageSize(2.5);
  EXPECT_EQ(bar.GetPageSize(), 25);
  bar.SetPageSize(20);
  EXPECT_EQ(bar.GetPageSize(), 100);
  bar.SetScrollRange(0, 0, 100);
  bar.SetPageSize(1);
  EXPECT_EQ(bar.GetPageSize(), 100);
  bar.SetPageSize(0);
  EXPECT_EQ(bar.GetPageSize(), 100) << "a page of 0 changes nothing";
}

TEST(DoubleScrollBar, JoystickMessagesMoveBySteps) {
  CXDoubleScrollBar bar;
  bar.SetScrollRange(0, 10, 100);
  bar.SetScrollPos(5.0);
  QSignalSpy notes(&bar, &CXScrollBar::hscroll);
  bar.ScrollRightSteps(3);
  EXPECT_DOUBLE_EQ(bar.GetScrollPos(), 5.3);
  ASSERT_EQ(notes.count(), 1);
  EXPECT_EQ(notes.at(0).at(0).toInt(), CXScrollBar::SB_LINELEFT);
  bar.ScrollLeftSteps(2);
  EXPECT_DOUBLE_EQ(bar.GetScrollPos(), 5.1);
  EXPECT_EQ(notes.at(1).at(0).toInt(), CXScrollBar::SB_LINERIGHT);
  bar.ScrollRightSteps(1000);
  EXPECT_EQ(bar.GetScrollPos(), 10) << "stops at the maximum";
  EXPECT_EQ(notes.at(2).at(0).toInt(), CXScrollBar::SB_ENDSCROLL);
  bar.EndScroll();
  EXPECT_EQ(notes.at(3).at(0).toInt(), CXScrollBar::SB_ENDSCROLL);
}

TEST(DoubleScrollBar, BuddyShowsAndSetsTheValue) {
  QWidget window;
  auto* bar = new CXDoubleScrollBar(&window);
  auto* edit = new CValidateEdit(&window);
  bar->SetScrollRange(-1, 1, 200);
  bar->SetBuddy(edit);
  EXPECT_EQ(edit->GetNumDecimals(), 6);
  bar->SetScrollPos(0.25);
  EXPECT_EQ(edit->text(), "0.25");
  edit->setText("-0.5");
  bar->UpdateFromEdit();
  EXPECT_EQ(bar->GetScrollPos(), -0.5);
  edit->setText("-");
  bar->UpdateFromEdit();
  EXPECT_EQ(bar->GetScrollPos(), -0.5) << "an invalid text does not move the bar to the minimum";
  edit->setText("3");
  bar->UpdateFromEdit();
  EXPECT_EQ(bar->GetScrollPos(), -0.5) << "out of range";
}

// A bar of that height drawn from the calculation window's bitmaps, range 0 to 100, in a
// window shown.
CXScrollBar* BitmapBar(QWidget& window, int height, int position) {
  window.resize(300, 40);
  auto* bar = new CXScrollBar();
  EXPECT_TRUE(bar->CreateFromWnd(0, &window, QRect(0, 0, 245, height), 1200));
  bar->SetBitmaps(206, 207, 205, 201, 202, 208, 203, 204, 209);
  bar->SetScrollRange(0, 100);
  bar->SetScrollPos(position);
  return bar;
}

// The arrows are drawn from their bitmaps of the calculation window: normal, or disabled
// while the bar is.
TEST(ScrollBar, TheArrowsShowTheirBitmaps) {
  QWidget window;
  CXScrollBar* bar = BitmapBar(window, 15, 0);
  window.show();
  // The middle of the left arrow's triangle, on the bar and in the bitmap.
  const auto arrowCentre = [&] { return bar->grab().toImage().pixelColor(7, 6); };
  const auto bitmapCentre = [](int id) {
    return pictures::Bitmap(pictures::PictureOwner::Kinomat, id).toImage().pixelColor(7, 6);
  };
  EXPECT_EQ(arrowCentre(), bitmapCentre(201));
  bar->setEnabled(false);
  EXPECT_EQ(arrowCentre(), bitmapCentre(208));
  EXPECT_NE(bitmapCentre(201), bitmapCentre(208));
}

// The channel and the thumb are drawn from their bitmaps too: the channel (205) stretched
// along the bar, the plain thumb (207) and the coloured mode's (206) under its colour.
TEST(ScrollBar, TheChannelAndTheThumbShowTheirBitmaps) {
  QWidget window;
  CXScrollBar* bar = BitmapBar(window, 12, 0);
  window.show();
  const auto bitmap = [](int id) { return pictures::Bitmap(pictures::PictureOwner::Kinomat, id).toImage(); };
  const QImage shown = bar->grab().toImage();
  const QRect thumb = bar->ThumbRect();
  ASSERT_FALSE(thumb.isEmpty());
  // A column of the channel, away from the thumb, top to bottom.
  const int x = thumb.right() + 40;
  for (int y = 0; y < 12; ++y) EXPECT_EQ(shown.pixelColor(x, y), bitmap(205).pixelColor(0, y)) << y;
  // The plain thumb as its bitmap draws it, its gripper's marker pixels in the gripper colour.
  const QImage plain = bitmap(207).convertToFormat(QImage::Format_RGB32);
  for (int y = 1; y < 11; ++y) {
    for (int dx = 1; dx < 14; ++dx) {
      const QRgb mark = plain.pixel(dx, y);
      const QColor expected = mark == qRgb(0, 0, 2) ? QColor(CXScrollBar::kGripperColour) : QColor(mark);
      EXPECT_EQ(shown.pixelColor(thumb.left() + dx, y), expected) << dx << "," << y;
    }
  }
  EXPECT_NE(bitmap(206), bitmap(207));
}

// The thumb bitmap's marker pixels take the thumb's colour (the hover colour while hovered,
// grey 192 disabled), the gripper's (91, 91, 91) while the gripper is on, and the channel's
// at the channel's two ends; nothing is laid over the bitmap.
TEST(ScrollBar, TheThumbsMarkerPixelsTakeTheirColours) {
  QImage bitmap(15, 12, QImage::Format_RGB32);
  bitmap.fill(qRgb(0, 0, 1));
  bitmap.setPixel(7, 5, qRgb(0, 0, 2));
  bitmap.setPixel(0, 0, qRgb(0, 0, 3));
  bitmap.setPixel(14, 11, qRgb(0, 0, 4));
  bitmap.setPixel(3, 3, qRgb(10, 20, 30));
  struct Case {
    std::optional<QRgb> thumb;
    bool gripper;
    QRgb face, grip;
  } const cases[] = {{qRgb(255, 0, 0), true, qRgb(255, 0, 0), CXScrollBar::kGripperColour},
                     {CXScrollBar::kDisabledColour, true, CXScrollBar::kDisabledColour, CXScrollBar::kGripperColour},
                     {qRgb(255, 0, 0), false, qRgb(255, 0, 0), qRgb(0, 0, 2)},
                     {std::nullopt, true, qRgb(0, 0, 1), CXScrollBar::kGripperColour}};
  for (const Case& c : cases) {
    CXScrollBar::ThumbMarks marks;
    marks.thumb = c.thumb;
    marks.gripper = c.gripper;
    marks.channelRows = 12;
    marks.channel = [](int row, bool left) { return left ? qRgb(row, 100, 0) : qRgb(row, 200, 0); };
    const QImage marked = CXScrollBar::MarkedThumb(bitmap, marks);
    EXPECT_EQ(marked.pixel(5, 8), c.face | 0xFF000000u);
    EXPECT_EQ(marked.pixel(7, 5), c.grip | 0xFF000000u);
    EXPECT_EQ(marked.pixel(0, 0), qRgb(0, 100, 0));
    EXPECT_EQ(marked.pixel(14, 11), qRgb(11, 200, 0));
    EXPECT_EQ(marked.pixel(3, 3), qRgb(10, 20, 30)) << "other pixels are the bitmap's";
  }
}

// "Pilotage"'s red cursor draws its thumb red, not red laid over the bitmap.
TEST(ScrollBar, AColouredThumbShowsItsColourExactly) {
  QWidget window;
  CXScrollBar* bar = BitmapBar(window, 12, 50);
  bar->SetThumbColor(qRgb(255, 0, 0));
  window.show();
  const QImage coloured = pictures::Bitmap(pictures::PictureOwner::Kinomat, 206).toImage().convertToFormat(QImage::Format_RGB32);
  const QRect thumb = bar->ThumbRect();
  const auto shownAt = [&](int dx, int y) { return bar->grab().toImage().pixelColor(thumb.left() + dx, y); };
  ASSERT_EQ(coloured.pixel(3, 6), qRgb(0, 0, 1));
  EXPECT_EQ(shownAt(3, 6), QColor(255, 0, 0));
  ASSERT_EQ(coloured.pixel(7, 6), qRgb(0, 0, 2));
  EXPECT_EQ(shownAt(7, 6), QColor(CXScrollBar::kGripperColour));
  bar->EnableThumbGripper(false);
  EXPECT_EQ(shownAt(7, 6), QColor(0, 0, 2)) << "without the gripper its marker is drawn as it is";
  bar->setEnabled(false);
  EXPECT_EQ(shownAt(3, 6), QColor(CXScrollBar::kDisabledColour));
}

TEST(ScrollBar, ArrowsMoveOneLineAndThumbDragTracks) {
  QWidget window;
  window.resize(300, 40);
  auto* bar = new CXScrollBar();
  ASSERT_TRUE(bar->CreateFromWnd(0, &window, QRect(0, 0, 245, 15), 1200));
  bar->SetScrollRange(0, 100);
  EXPECT_EQ(bar->GetPageSize(), 5);
  bar->SetScrollPos(50);
  window.show();
  QSignalSpy notes(bar, &CXScrollBar::hscroll);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, 7));
  EXPECT_EQ(bar->GetScrollPos(), 49);
  EXPECT_EQ(notes.at(0).at(0).toInt(), CXScrollBar::SB_LINELEFT);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(240, 7));
  EXPECT_EQ(bar->GetScrollPos(), 50);

  notes.clear();
  const QPoint thumb = bar->ThumbRect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
  QMouseEvent move(QEvent::MouseMove, QPointF(bar->ThumbLeftFor(80) + 7, 7),
                   bar->mapToGlobal(QPointF(bar->ThumbLeftFor(80) + 7, 7)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  EXPECT_EQ(bar->GetScrollPos(), 80);
  ASSERT_FALSE(notes.isEmpty());
  EXPECT_EQ(notes.at(0).at(0).toInt(), CXScrollBar::SB_THUMBTRACK);
  EXPECT_EQ(notes.at(0).at(1).toInt(), 80);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->ThumbRect().center());
  EXPECT_EQ(notes.last().at(0).toInt(), CXScrollBar::SB_ENDSCROLL);
  EXPECT_EQ(notes.last().at(1).toInt(), 80);
}

}  // namespace
