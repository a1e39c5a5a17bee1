// What the user does with a chart: rubber-rectangle zoom, the zoom history and its limit,
// pan, the point tips, picking, the print menu and the preview.
#include "curves/crbview.h"
#include "curves/drawing.h"

#include "curves/ruler.h"
#include "curves/seams.h"
#include "curves/tests/gui_support.h"
#include "curves/xtooltip.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using curvano_test::Curves;
using curvano_test::Range;

// A chart over 500 pixels of plot width (the ruler band takes 15).
constexpr int kWidth = 515, kHeight = 415;

// A chart view loaded with one block, off screen, with all its curves shown and the default
// options. It records the messages the view sends, so a test can act and then compare the list.
// The message target captures this object's address, so a View must stay where it was built: make
// it as a local and do not copy or move it.
struct View {
  explicit View(const CCrbDataStruct& block) {
    EXPECT_EQ(file.Load(&block), 1);
    CConfigStruct options;
    options.SetDefaults();
    view.ApplyOptions(options);
    for (int i = 0; i < file.GetCurveCount(); ++i) view.AddCurve(file.GetCurve(i), file.GetKind(), true);
    view.resize(kWidth, kHeight);
    // Resizing a widget that is not shown only notes the new size; grab delivers the pending
    // resize event and draws once, so the pixel positions used by the tests match the size set
    // above.
    view.grab();
    // Set last, so that whatever the view tells while it is filled stays out of the list.
    view.SetMessageTarget([this](int m, std::int64_t w) { messages.push_back({m, w}); });
  }
  // The values come as x min, x max, y min, y max; the index into the array follows that order.
  std::array<double, 4> Window() const {
    std::array<double, 4> w;
    view.GetWindow(w[0], w[1], w[2], w[3]);
    return w;
  }
  // sendEvent delivers at once, so the effect can be checked on the next line. The fifth argument
  // holds the buttons still down after the event, hence none on a release.
  void Mouse(QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }
  // The drag makes two moves, not one, so a command that stored a history entry per move would
  // show a depth of 2.
  void Drag(QPoint from, QPoint to) {
    Mouse(QEvent::MouseButtonPress, from);
    Mouse(QEvent::MouseMove, (from + to) / 2);
    Mouse(QEvent::MouseMove, to);
    Mouse(QEvent::MouseButtonRelease, to);
  }

  curvano_test::ApplicationScope application;
  // Members are destroyed in reverse order, so the view goes before the file whose curves it was
  // given.
  CDataFile file;
  CCrbView view;
  // The message number and its value, in the order sent.
  std::vector<std::pair<int, std::int64_t>> messages;
};

// Curves of many points have no markers, so clicks always drag.
CCrbDataStruct Lines(int curves = 1) {
  std::vector<std::function<double(double)>> ys;
  // k is taken by value because the functions are called after the loop has ended. Curve k is the
  // line x + k, so the curves are parallel and one apart.
  for (int k = 0; k < curves; ++k) ys.push_back([k](double x) { return x + k; });
  return Curves(Range(0, 10, 400), ys);
}

TEST(ChartInteraction, ASmallDragChangesNothingAndSixBySixZooms) {
  View v(Lines());
  const auto before = v.Window();
  // 5 pixels across is too little even though the drag is 100 pixels down: the height does not
  // make up for the width.
  v.Drag({100, 100}, {105, 200});
  EXPECT_EQ(v.Window(), before);
  EXPECT_EQ(v.view.HistoryDepth(), 0);
  v.Drag({100, 100}, {106, 106});
  EXPECT_NE(v.Window(), before);
  EXPECT_EQ(v.view.HistoryDepth(), 1);
  EXPECT_TRUE(v.view.MenuAction(CCrbView::ID_ZOOM_PREVIOUS)->isEnabled());
}

TEST(ChartInteraction, TheHistoryHoldsThirtyTwoWindowsAndStillPops) {
  View v(Lines());
  for (int i = 0; i < CCrbView::kHistoryDepth; ++i) v.Drag({100, 100}, {400, 300});
  EXPECT_EQ(v.view.HistoryDepth(), 32);
  const auto full = v.Window();
  // With 32 windows stored, neither this drag nor the zoom on all curves below may change the
  // window. Dropping the oldest entry instead would pass the depth check but fail the comparison
  // with the window taken before.
  v.Drag({100, 100}, {400, 300});
  v.view.OnCommand(CCrbView::ID_ZOOM_ALL);
  EXPECT_EQ(v.Window(), full);
  v.view.OnCommand(CCrbView::ID_ZOOM_PREVIOUS);
  EXPECT_EQ(v.view.HistoryDepth(), 31);
  EXPECT_NE(v.Window(), full);
  // One entry went above, so 31 more empty the history, and its command is greyed.
  for (int i = 0; i < 31; ++i) v.view.OnCommand(CCrbView::ID_ZOOM_PREVIOUS);
  EXPECT_FALSE(v.view.MenuAction(CCrbView::ID_ZOOM_PREVIOUS)->isEnabled());
}

// Over all curves only curve 0 is widened when flat: a flat curve 1 at 5 above curve 0 rising
// from 0 to 3 brings the window's top to 5 exactly, not 6.
TEST(ChartInteraction, TheZoomsOverAllCurvesWidenOnlyCurveZero) {
  View v(Curves(Range(0, 3, 31), {[](double x) { return x; }, [](double) { return 5.0; }}));
  double xMin, yMin, xMax, yMax;
  // GetRange gives x min, y min, x max, y max, while GetWindow gives both abscissas first.
  // Swapping the two orders compiles without a word.
  v.file.GetCurve(0)->GetRange(xMin, yMin, xMax, yMax, false);
  for (const int command : {CCrbView::ID_ZOOM_EXTENDED, CCrbView::ID_ZOOM_ALL}) {
    SCOPED_TRACE(command);
    v.view.OnCommand(command);
    const auto w = v.Window();
    EXPECT_DOUBLE_EQ(w[1], xMax);
    EXPECT_DOUBLE_EQ(w[2], yMin);
    EXPECT_DOUBLE_EQ(w[3], 5.0);
  }
}

TEST(ChartInteraction, APanFollowsThePointerWithOneHistoryEntry) {
  View v(Lines());
  // With 10 units over 500 pixels, one pixel is 0.02 units. Dragging 100 pixels to the right moves
  // the curve 2 units right, so the window goes from 0..10 to -2..8.
  v.view.SetWindow(0, 10, 0, 10);
  v.view.OnCommand(CCrbView::ID_MODE_PAN);
  EXPECT_TRUE(v.view.MenuAction(CCrbView::ID_MODE_PAN)->isChecked());
  EXPECT_FALSE(v.view.MenuAction(CCrbView::ID_MODE_ZOOM)->isChecked());
  v.Drag({200, 200}, {300, 200});
  const auto w = v.Window();
  EXPECT_NEAR(w[0], -2.0, 1e-9);
  EXPECT_NEAR(w[1], 8.0, 1e-9);
  EXPECT_NEAR(w[2], 0.0, 1e-9);
  // One entry for the whole drag, and none for the SetWindow call that prepared it.
  EXPECT_EQ(v.view.HistoryDepth(), 1);
  v.view.OnCommand(CCrbView::ID_ZOOM_PREVIOUS);
  EXPECT_NEAR(v.Window()[0], 0.0, 1e-12);
}

TEST(ChartInteraction, AMultiCurveTipHasAColouredLinePerCurveAndSwitchesToExponents) {
  // The third curve is 1 except at x = 5, where it takes this value. With 3 every number in the
  // tip is small; with 2e6 one ordinate passes a million.
  for (double big : {3.0, 2e6}) {
    CCrbDataStruct block = Curves(Range(0, 10, 11), {[](double x) { return x; }, [](double x) { return 2 * x; },
                                                     [big](double x) { return x == 5 ? big : 1.0; }});
    block.m_kind = 0x4002;
    block.m_refSystems = {L"R0", L"R1", L"R2"};
    View v(block);
    // The abscissas go from 0 to 10 by 1, so point 5 lies at x = 5, where the curves are worth 5,
    // 10 and the value under test.
    v.view.BuildMultiCurveTip(5);
    const auto& lines = v.view.ToolTip()->Lines();
    ASSERT_EQ(lines.size(), 3u);
    if (big < 10) {
      EXPECT_EQ(lines[0].text, L"5.000000, 5.000000");
      EXPECT_EQ(lines[1].text, L"10.000000");
    } else {
      // One large ordinate switches the ordinates of the other lines too, here 5, while the
      // abscissa keeps its plain form. The first line alone carries the abscissa.
      EXPECT_EQ(lines[0].text, L"5.000000, 5.000000e+00");
      EXPECT_EQ(lines[2].text, L"2.000000e+06");
    }
    EXPECT_NE(lines[0].colour, lines[1].colour);
    EXPECT_NE(lines[1].colour, lines[2].colour);
    // Each line in the colour its curve is drawn with: the current curve in `CurveColor`
    // (red), the others in the palette's.
    EXPECT_EQ(lines[0].colour, QColor(255, 0, 0));
    EXPECT_EQ(lines[1].colour, curvano::ColorFromRef(0x00C000));
    // The red part sits in the low byte of such a value, so 0xFF0000 is blue.
    EXPECT_EQ(lines[2].colour, curvano::ColorFromRef(0xFF0000));
  }
}

TEST(ChartInteraction, PointTextsSwitchToExponentsBeyondAMillion) {
  EXPECT_EQ(CCrbView::FormatPoint(1.5, -2), L"1.500000, -2.000000");
  EXPECT_EQ(CCrbView::FormatPoint(1.5, 2e6), L"1.500000, 2.000000e+06");
  // Each number is judged by its magnitude, sign aside. An ordinate after an abscissa in exponent
  // form has three decimals, whereas an abscissa before a large ordinate keeps its six.
  EXPECT_EQ(CCrbView::FormatPoint(-2e6, 1.25), L"-2.000000e+06, 1.250");
  EXPECT_EQ(CCrbView::FormatPoint(2e6, 2e6), L"2.000000e+06, 2.000000e+06");
}

TEST(ChartInteraction, ClickingAPointMovesTheCursorAndTellsThePage) {
  View v(Curves(Range(0, 10, 11), {[](double x) { return x; }}));
  ASSERT_TRUE(v.view.MarkersOn());
  double xMin, xMax, yMin, yMax;
  v.view.GetWindow(xMin, xMax, yMin, yMax);
  // The way from data to pixels: the share of the window is spread over the width right of the 15
  // pixel ruler band. A window of exactly 0 to 10 would give 15 + 0.4 * 500 = 215.
  const int x = static_cast<int>(15 + (4 - xMin) / (xMax - xMin) * (kWidth - 15));
  // Pixels count downwards, so the height is taken off the bottom edge: 415 - 0.4 * 400 = 255 for
  // a window of 0 to 10.
  const int y = static_cast<int>(kHeight - (4 - yMin) / (yMax - yMin) * (kHeight - 15));
  v.Mouse(QEvent::MouseButtonPress, {x, y});
  v.Mouse(QEvent::MouseButtonRelease, {x, y});
  EXPECT_EQ(v.view.GetCursorPoint(), 4);
  ASSERT_EQ(v.messages.size(), 1u);
  // The message's value is the index of the point, which here equals its abscissa.
  EXPECT_EQ(v.messages[0], std::make_pair(1045, std::int64_t{4}));
  // This command turns the markers off, after which the same click picks nothing and tells
  // nothing.
  v.view.OnCommand(CCrbView::ID_MARKERS);
  v.messages.clear();
  v.Mouse(QEvent::MouseButtonPress, {x, y});
  v.Mouse(QEvent::MouseButtonRelease, {x, y});
  EXPECT_TRUE(v.messages.empty());
}

TEST(ChartInteraction, TwoVisibleCurvesGreyPrintAllForGood) {
  View v(Lines(2));
  QAction* all = v.view.MenuAction(CCrbView::ID_PRINT_ALL);
  EXPECT_TRUE(all->isEnabled());
  int shown = 0;
  // The replaced menu returns no action, as when the user closes it without choosing. Opening it
  // is enough to grey the command, which is enabled until then.
  auto previous = curvano::SetSeams({.popupMenu = [&](QMenu&, const QPoint&) -> QAction* {
    ++shown;
    return nullptr;
  }});
  QContextMenuEvent event(QContextMenuEvent::Mouse, {50, 50}, v.view.mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(&v.view, &event);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(all->isEnabled());
  // The lambda refers to the local counter, so the earlier functions are put back before the test
  // ends.
  curvano::SetSeams(previous);
  v.view.OnCommand(CCrbView::ID_PRINT_CURRENT);
  // The greyed menu entry does not stop the command itself: called directly, it still sends its
  // message.
  v.view.OnCommand(CCrbView::ID_PRINT_ALL);
  EXPECT_EQ(v.messages, (std::vector<std::pair<int, std::int64_t>>{{1073, 0}, {1074, 0}}));
}

TEST(ChartInteraction, PreviewHidesTheRulersAndTellsThePage) {
  View v(Lines());
  v.view.OnCommand(CCrbView::ID_PREVIEW);
  EXPECT_TRUE(v.view.IsPreview());
  EXPECT_TRUE(v.view.HorizontalRuler()->isHidden());
  EXPECT_TRUE(v.view.VerticalRuler()->isHidden());
  v.view.OnCommand(CCrbView::ID_PREVIEW);
  EXPECT_FALSE(v.view.HorizontalRuler()->isHidden());
  // The value is 0 when the preview starts and 1 when it ends.
  EXPECT_EQ(v.messages, (std::vector<std::pair<int, std::int64_t>>{{1079, 0}, {1079, 1}}));
}

TEST(ChartInteraction, TheMarkersCommandIsTickedWhenACurveTurnsTheMarkersOn) {
  // 11 points: markers on; 300 points: off; the command follows each curve added.
  for (const auto& [points, on] : {std::pair{11, true}, std::pair{300, false}, std::pair{256, true}}) {
    SCOPED_TRACE(points);
    View v(Curves(Range(0, 10, points), {[](double x) { return x; }}));
    // 256 points still get markers and 300 do not, so the limit lies in between; the 400 points of
    // Lines are above it.
    EXPECT_EQ(v.view.MarkersOn(), on);
    EXPECT_EQ(v.view.MenuAction(CCrbView::ID_MARKERS)->isChecked(), on);
  }
}

TEST(ChartInteraction, ResettingTheRulersEndsAPreviewAsItsCommandDoes) {
  View v(Lines());
  v.view.OnCommand(CCrbView::ID_PREVIEW);
  ASSERT_TRUE(v.view.IsPreview());
  // Drops the message of the start of the preview, so that the one counted below is that of its
  // end.
  v.messages.clear();
  v.view.ResetRulers();  // an options or unit change
  EXPECT_FALSE(v.view.IsPreview());
  EXPECT_FALSE(v.view.MenuAction(CCrbView::ID_PREVIEW)->isChecked());
  ASSERT_EQ(v.messages.size(), 1u);
  EXPECT_EQ(v.messages[0], std::make_pair(1079, std::int64_t{1}));
  // Without a preview nothing is told.
  v.messages.clear();
  v.view.ResetRulers();
  EXPECT_TRUE(v.messages.empty());
}

TEST(ChartInteraction, CopyPutsThePageAtTwiceTheSizeOnTheClipboard) {
  View v(Lines());
  v.view.OnCommand(CCrbView::ID_COPY);
  const QImage image = QApplication::clipboard()->image();
  // For the 515 x 415 chart that is 1030 x 830 pixels, rulers included in the size.
  EXPECT_EQ(image.size(), QSize(2 * kWidth, 2 * kHeight));
}

}  // namespace
