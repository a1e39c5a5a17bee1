// Tests of the chart, its rulers and its markers, drawn offscreen and read back as images:
// initial windows, marker switching, curve widths, the default colours in their byte order,
// ruler graduations and label counts, tooltips, and the marker shapes' pixels.
#include "curves/crbview.h"

#include "curves/axisscale.h"
#include "curves/drawing.h"
#include "curves/markers.h"
#include "curves/ruler.h"
#include "curves/tests/gui_support.h"
#include "curves/units.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using curvano_test::Curves;
using curvano_test::Range;

// Draws charts, rulers and markers offscreen at one fixed size and judges them by the pixels read
// back. The Chart fixture loads a block into a CDataFile, gives its curves to a CCrbView and
// paints it; tests then turn world points into pixel positions and look at the colours there. An
// application must exist before any widget, and the window has to be read after a first paint,
// which builds it. Ruler and marker tests mostly work on their own objects without a chart.
constexpr int kWidth = 600, kHeight = 400;

// A chart of the block's curves, all visible, sized and painted once.
struct Chart {
  // Null options mean the defaults. The options are applied before the curves are added, and the
  // size is set before the first paint.
  explicit Chart(const CCrbDataStruct& block, const CConfigStruct* options = nullptr) {
    curvano_test::Application();
    EXPECT_EQ(file.Load(&block), 1);
    CConfigStruct chosen;
    chosen.SetDefaults();
    if (options) chosen = *options;
    view.ApplyOptions(chosen);
    for (int i = 0; i < file.GetCurveCount(); ++i) view.AddCurve(file.GetCurve(i), file.GetKind(), true);
    view.resize(kWidth, kHeight);
    image = view.grab().toImage();  // the first paint builds the rulers and the window
    // This second picture, painted with rulers and window already in place, is the one the tests
    // read.
    image = view.grab().toImage();
  }
  // Device position of a world point in the window.
  QPoint ToScreen(double x, double y) const {
    double xMin, xMax, yMin, yMax;
    view.GetWindow(xMin, xMax, yMin, yMax);
    // These scales must match the view's own layout: the plot starts after the ruler band on both
    // sides. The vertical one runs from the bottom edge up to the band, so larger values stand
    // higher. They use the fixed size, so the result holds only while the view keeps it.
    const CAxisScale h(CCrbView::kRulerBand, kWidth, xMin, xMax), v(kHeight, CCrbView::kRulerBand, yMin, yMax);
    return QPoint(static_cast<int>(h.ToScreen(x)), static_cast<int>(v.ToScreen(y)));
  }
  std::array<double, 4> Window() const {
    std::array<double, 4> w;
    view.GetWindow(w[0], w[1], w[2], w[3]);
    return w;
  }

  curvano_test::ApplicationScope application;  // before any widget
  // Declared ahead of the view, so it is destroyed after it; the view is handed pointers to curves
  // obtained from this file.
  CDataFile file;
  CCrbView view;
  QImage image;
};

TEST(Chart, InitialWindows) {
  const auto xs = Range(0, 10, 11);
  {
    Chart chart(Curves(xs, {[](double) { return 5.0; }}));
    // A flat curve has no height to scale, so its window opens by 1 on each side: 5 gives 4 to 6.
    EXPECT_EQ(chart.Window()[2], 4);
    EXPECT_EQ(chart.Window()[3], 6);
  }
  {
    Chart chart(Curves(xs, {[](double) { return 2.0; }, [](double) { return 5.0; }}));
    // Two flat curves already span 2 to 5, and the window takes just that, with no margin.
    EXPECT_EQ(chart.Window()[2], 2);
    EXPECT_EQ(chart.Window()[3], 5);
  }
  {
    CConfigStruct options;
    options.SetDefaults();
    options.ZoomType = 1;
    Chart chart(Curves(xs, {[](double x) { return 3.0 + 0.4 * x; }}), &options);
    EXPECT_EQ(chart.Window()[2], 0);
    // The values run from 3 to 7. The bottom is pulled down to 0, and the top gets a margin of a
    // fiftieth of the span: 7 + 4 / 50 = 7.08.
    EXPECT_NEAR(chart.Window()[3], 7 + 4.0 / 50, 1e-12);
    EXPECT_EQ(chart.Window()[0], -10.0 / 50);  // the abscissas already reach 0
  }
}

TEST(Chart, PointCountSwitchesTheMarkers) {
  // 256 points is the last count that still shows markers; one more switches them off.
  for (int points : {256, 257}) {
    Chart chart(Curves(Range(0, 1, points), {[](double x) { return x; }}));
    EXPECT_EQ(chart.view.MarkersOn(), points == 256) << points;
  }
}

TEST(Chart, CurrentCurveIsThreePixelsWideWithoutMarkers) {
  curvano_test::Application();
  CDataFile file;
  const CCrbDataStruct block = Curves(Range(0, 10, 11), {[](double) { return 1.0; }, [](double) { return 2.0; },
                                                         [](double) { return 3.0; }});
  ASSERT_EQ(file.Load(&block), 1);
  CCrbView view;
  for (int i = 0; i < 3; ++i) view.AddCurve(file.GetCurve(i), file.GetKind(), true);
  view.SetMarkers(false);
  view.resize(kWidth, kHeight);
  // The first paint builds the initial window, so it has to come before SetWindow or it would not
  // be the range set there that is measured.
  view.grab();
  view.SetWindow(0, 10, 0, 4);
  const QImage image = view.grab().toImage();
  double xMin, xMax, yMin, yMax;
  view.GetWindow(xMin, xMax, yMin, yMax);
  const CAxisScale v(kHeight, CCrbView::kRulerBand, yMin, yMax);
  const int column = kWidth / 2 + 7;  // between two grid lines
  // The first curve added is the current one, drawn three pixels thick; the two others stay at one
  // pixel, which the next lines check.
  EXPECT_EQ(curvano_test::VerticalRun(image, column, static_cast<int>(v.ToScreen(1.0)), QColor(255, 0, 0)), 3);
  EXPECT_EQ(curvano_test::VerticalRun(image, column, static_cast<int>(v.ToScreen(2.0)), QColor(0, 192, 0)), 1);
  EXPECT_EQ(curvano_test::VerticalRun(image, column, static_cast<int>(v.ToScreen(3.0)), QColor(0, 0, 255)), 1);
}

TEST(Chart, DefaultColoursInTheirByteOrder) {
  // Curve 0 (current) y = x through the origin, curve 1 at 4, curve 2 at 6.
  Chart chart(Curves(Range(-1, 9, 300), {[](double x) { return x; }, [](double) { return 4.0; },
                                         [](double) { return 6.0; }}));
  chart.view.SetMarkers(false);
  const QImage image = chart.view.grab().toImage();
  const QColor cyan(0, 255, 255), blue(0, 0, 255), red(255, 0, 0), green(0, 192, 0);
  EXPECT_GT(curvano_test::CountColour(image, cyan), 100);  // dotted grid lines
  // The axes through zero: blue dashes along x = 0 and y = 0.
  const QPoint origin = chart.ToScreen(0, 0);
  // The axis is dashed, so only a share of the column's pixels is blue and a threshold replaces an
  // exact count.
  int axisBlue = 0;
  for (int y = 20; y < kHeight; ++y) axisBlue += image.pixelColor(origin.x(), y) == blue;
  EXPECT_GT(axisBlue, 50);
  // At 7.3 the sloping curve stands at 7.3 itself, above both flat curves, so neither sampled
  // pixel lies on a crossing.
  const int x = chart.ToScreen(7.3, 0).x();
  EXPECT_EQ(image.pixelColor(x, chart.ToScreen(7.3, 6).y()), blue);   // curve 2: pure blue
  EXPECT_EQ(image.pixelColor(x, chart.ToScreen(7.3, 4).y()), green);  // curve 1: palette green
  // A sloping line need not cover the truncated pixel exactly, so nearby pixels count too.
  EXPECT_TRUE(curvano_test::ColourNear(image, chart.ToScreen(2.5, 2.5), red, 3));  // the current curve: red
  EXPECT_EQ(CCrbView::kPalette[13 % 13], CCrbView::kPalette[0]);
}

TEST(Chart, ResetRulersRecomputesTheWindow) {
  const auto xs = Range(0, 10, 11);
  Chart chart(Curves(xs, {[](double x) { return x; }}));
  chart.view.SetWindow(2, 3, 2, 3);
  EXPECT_EQ(chart.Window()[0], 2);
  chart.view.ResetRulers();
  // The ruler pointers are null from the reset until the next paint, so a pointer fetched earlier
  // must not be kept across it.
  EXPECT_EQ(chart.view.HorizontalRuler(), nullptr);
  chart.view.grab();
  // The paint recomputes the window from the data, dropping the 2 to 3 set above: 0 less a
  // fiftieth of 10 is -0.2.
  EXPECT_EQ(chart.Window()[0], -0.2);
  ASSERT_NE(chart.view.HorizontalRuler(), nullptr);
  EXPECT_EQ(chart.view.HorizontalRuler()->height(), FRuler::kThickness);
  EXPECT_EQ(chart.view.VerticalRuler()->width(), FRuler::kThickness);
}

TEST(Rulers, ThousandthsShowTheirExponent) {
  curvano_test::Application();
  FHRuler ruler;
  ruler.resize(400, FRuler::kThickness);
  ruler.SetRange(0, 0.001, false);
  // 15 is where the graduation starts along the strip, so the label of the range's start lands at
  // position 15.
  const FRuler::Graduation g = ruler.ComputeGraduation(15, 400);
  EXPECT_EQ(g.exponent, -3);
  EXPECT_EQ(g.exponentLabel, L"*e-3");
  // An assertion that stops the test, since the labels are indexed next.
  ASSERT_GE(g.labels.size(), 5u);
  EXPECT_EQ(g.labels[0], L"0.0");
  // Labels are divided by the power of ten shown beside them: 0.2 with *e-3 stands for 0.0002.
  EXPECT_EQ(g.labels[1], L"0.2");
  EXPECT_EQ(g.positions[0], 15);
  EXPECT_FALSE(g.minorPositions.empty());
  ruler.SetRange(0, 7, false);
  // With exponent 0 there is no factor to show, and the label is empty.
  EXPECT_EQ(ruler.ComputeGraduation(15, 400).exponentLabel, L"");
  // The strip is drawn with its graduation.
  const QImage image = ruler.grab().toImage();
  EXPECT_GT(curvano_test::CountColour(image, Qt::black), 40);
}

TEST(Rulers, LabelCounts) {
  // The available length is divided by the text width and rounded up: 185 / 30 = 6.2 gives 7. An
  // exact 180 / 30 stays 6, 385 / 30 = 12.8 is cut to the limit of 8, and no length gives no
  // label.
  EXPECT_EQ(FRuler::LabelCount(200 - 15, 30), 7);
  EXPECT_EQ(FRuler::LabelCount(400 - 15, 30), 8);
  EXPECT_EQ(FRuler::LabelCount(180, 30), 6);
  EXPECT_EQ(FRuler::LabelCount(0, 30), 0);
  EXPECT_EQ(FRuler::SampleText(1), QStringLiteral("9.99 "));
}

// The rulers' font as its description gives it: every character 8 pixels wide, so "9.99 "
// measures 40 pixels on both rulers, and the label counts follow from the rulers' lengths.
TEST(Rulers, TheFixedPitchFontGivesTheLabelCounts) {
  curvano_test::Application();
  // The pixel height changes while the character width stays 8, so both heights must measure the
  // same: five characters make 40 pixels, the four of "-0.1" make 32.
  for (int height : {14, 12}) {
    SCOPED_TRACE(height);
    const QFont font = curvano::RulerFont(height, 8);
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
    EXPECT_EQ(QFontInfo(font).pixelSize(), height);
    EXPECT_NEAR(QFontMetricsF(font).horizontalAdvance(FRuler::SampleText(1)), 40.0, 0.01);
    EXPECT_NEAR(QFontMetricsF(font).horizontalAdvance(QStringLiteral("-0.1")), 32.0, 0.01);
  }
  const struct {
    bool horizontal;
    int length;
    int labels;
  } cases[] = {
      {false, 205, 5},  // (205 - 15) / 40 = 4.75
      {true, 205, 5},
      {true, 175, 4},   // (175 - 15) / 40 = 4, integral
      {false, 135, 3},  // 3
      {true, 400, 8},   // 9.6, at most 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    FHRuler horizontal;
    FVRuler vertical;
    // The two ruler types are siblings, so both branches are cast to the base to give the
    // conditional one common type.
    FRuler& ruler = c.horizontal ? static_cast<FRuler&>(horizontal) : static_cast<FRuler&>(vertical);
    // The length under test is the width of a horizontal ruler but the height of a vertical one.
    ruler.resize(c.horizontal ? QSize(c.length, FRuler::kThickness) : QSize(FRuler::kThickness, c.length));
    EXPECT_EQ(ruler.GetMaxLabels(), c.labels);
  }
}

TEST(Rulers, TooltipLinesAndColours) {
  curvano_test::Application();
  FHRuler horizontal;
  horizontal.SetTexts(L"Temps (s)", L"Temps (s)");
  // Two identical texts yield one line, not two; without statistics nothing follows it.
  ASSERT_EQ(horizontal.TooltipLines().size(), 1u);
  EXPECT_EQ(horizontal.TooltipLines()[0].first, L"Temps (s)");
  FVRuler vertical;
  vertical.SetTexts(L"x (m)", L"x (m)");
  vertical.SetStatistics(-2, 3.5, 0.25);
  auto lines = vertical.TooltipLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].second, 0x000000u);
  EXPECT_EQ(lines[1].first, L"  min : -2.000000");
  EXPECT_EQ(lines[2].first, L"  max : 3.500000");
  EXPECT_EQ(lines[3].first, L"  moy : 0.250000");
  // Colours keep red in the low byte, so 0xFF0000 is blue, and the HTML text must spell the same
  // colour #0000ff.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(lines[i].second, 0xFF0000u);
  EXPECT_TRUE(vertical.TooltipText().contains(QStringLiteral("color:#0000ff")));
  vertical.SetStatistics(-2e6, 3, 1);
  // Large magnitudes switch to exponent notation, where six fixed decimals would make the line
  // long.
  EXPECT_EQ(vertical.TooltipLines()[1].first, L"  min : -2.000000e+06");
}

// The pixels a marker covers, drawn red on white.
QRect markerPixels(int shape, int size, int& count) {
  QImage image(24, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished before the image is read.
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::red);
    DrawMarkerShape(painter, shape, QPoint(10, 10), size);
  }
  QRect box;
  count = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      if (image.pixelColor(x, y) == Qt::white) continue;
      // Uniting with the initially null rectangle yields the pixel itself, so the box grows from
      // the first covered pixel; it stays null if nothing was drawn.
      box |= QRect(x, y, 1, 1);
      ++count;
    }
  }
  return box;
}

TEST(Markers, ShapesCoverTheirPixels) {
  int count = 0;
  // Size 2 reaches two pixels each way from the centre at 10, so 8 to 12, five by five, 25 pixels.
  EXPECT_EQ(markerPixels(kSquare, 2, count), QRect(QPoint(8, 8), QPoint(12, 12)));
  EXPECT_EQ(count, 25);
  EXPECT_EQ(markerPixels(kDiamond, 3, count), QRect(QPoint(7, 7), QPoint(13, 13)));  // d = trunc(3.9) = 3
  // The circle ends at 11, one pixel short of the square of the same size on the right and bottom.
  EXPECT_EQ(markerPixels(kCircle, 2, count), QRect(QPoint(8, 8), QPoint(11, 11)));
  EXPECT_EQ(markerPixels(kTriangle, 2, count).topLeft(), QPoint(8, 8));
  // 9 is no known shape and must draw nothing, so the count returns to 0.
  markerPixels(9, 2, count);
  EXPECT_EQ(count, 0);
}

TEST(Markers, HollowShapesAreFilledWithWhite) {
  curvano_test::Application();
  CConfigStruct options;
  options.SetDefaults();
  options.MarkerShape = kHollowSquare;
  options.MarkerSize = 4;
  Chart chart(Curves(Range(0, 10, 11), {[](double x) { return x; }}), &options);
  ASSERT_TRUE(chart.view.MarkersOn());
  const QPoint centre = chart.ToScreen(5, 5);
  // Size 4 puts the left edge four pixels from the centre. The rising curve lies below this pixel
  // and the next one, so neither colour can come from the curve.
  EXPECT_EQ(chart.image.pixelColor(centre.x() - 4, centre.y() - 2), QColor(255, 0, 0));  // outline in the marker colour
  EXPECT_EQ(chart.image.pixelColor(centre.x() - 2, centre.y() - 3), Qt::white);          // filled white
}

TEST(Markers, SelectingASecondPointLeavesOneCursorLine) {
  Chart chart(Curves(Range(0, 10, 11), {[](double x) { return x; }}));
  ASSERT_TRUE(chart.view.MarkersOn());
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    chart.view.DrawMarkerAtPoint(painter, 0, 3, true);
    // Selecting point 7 must first take back what point 3 drew: its cursor line vanishes and its
    // marker returns to the normal colour.
    chart.view.DrawMarkerAtPoint(painter, 0, 7, true);
    chart.view.DrawMarkerAtPoint(painter, 1, 5, true);  // not the current curve: nothing
  }
  const QPoint first = chart.ToScreen(3, 3), second = chart.ToScreen(7, 7);
  const QColor red(255, 0, 0), blue(0, 0, 255);
  // The selection's colour (blue) inverted is yellow; XOR on white gives blue again.
  int lines = 0;
  // Row 30 lies near the top, away from both markers, so each blue pixel on it belongs to a cursor
  // line.
  for (int x = 0; x < kWidth; ++x) lines += image.pixelColor(x, 30) == blue;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(image.pixelColor(second.x(), 30), blue);
  // Two pixels to the left is still on the marker but off the vertical cursor line through its
  // centre.
  EXPECT_EQ(image.pixelColor(first.x() - 2, first.y()), red);    // a normal marker again
  EXPECT_EQ(image.pixelColor(second.x() - 2, second.y()), blue);  // the selected marker
}

TEST(Markers, StandAloneMarkerHitTest) {
  CChartMarker marker;
  marker.Init(3, 0x0000FF, 0, 0);
  marker.x = 10, marker.y = 10;
  // With size 3, a point exactly three pixels away still hits; moving it two pixels down as well
  // puts it outside.
  EXPECT_TRUE(marker.HitTest(QPoint(13, 10)));
  EXPECT_FALSE(marker.HitTest(QPoint(13, 12)));
  marker.Init(3, 0x0000FF, 1, 0);
  marker.x = 10, marker.y = 10;
  EXPECT_TRUE(marker.HitTest(QPoint(12, 12)));
  EXPECT_FALSE(marker.HitTest(QPoint(14, 10)));
  marker.Init(3, 0x0000FF, 7, 0);
  EXPECT_FALSE(marker.HitTest(QPoint(0, 0)));
}

}  // namespace

namespace {

TEST(Chart, MinMaxLinesInTheirColour) {
  CConfigStruct options;
  options.SetDefaults();
  options.ShowMinmax = 1;
  options.MinMaxPenStyle = 0;
  Chart chart(Curves(Range(0, 10, 11), {[](double x) { return x * x; }}), &options);
  // At x = 3.3 the drawn curve stands at 9 + 0.3 × 7 = 11.1, clear of the three lines at 0, 35 and
  // 100.
  const int column = chart.ToScreen(3.3, 0).x();
  const QColor magenta(255, 0, 255);
  for (double y : {0.0, 35.0, 100.0}) {  // raw minimum, mean (385 / 11), raw maximum
    EXPECT_TRUE(curvano_test::ColourNear(chart.image, QPoint(column, chart.ToScreen(0, y).y()), magenta, 1)) << y;
  }
}

TEST(Chart, OptionsConvertToThePreferredUnits) {
  const std::filesystem::path units = std::filesystem::path(TORVIK_SOURCE_DIR) / "curves/support/Units.ini";
  CUnitTranslator catalogue(units.wstring());
  CCrbDataStruct block = Curves(Range(0, 1, 3), {[](double x) { return 2 * x; }});
  block.m_xUnits = {L"s"};
  block.m_yUnits = {L"m"};
  curvano_test::ApplicationScope application;
  CDataFile file(&catalogue);
  ASSERT_EQ(file.Load(&block), 1);
  CCrbView view;
  view.SetCatalogue(&catalogue);
  view.AddCurve(file.GetCurve(0), file.GetKind(), true);
  // The options hold a unit by either of its names (the unit pages write full names); the
  // curve takes the short one, as its headings and the coordinate list show it.
  const struct {
    const wchar_t* distance;
    const wchar_t* time;
  } cases[] = {{L"millimètre(mm)", L"milliseconde(ms)"}, {L"mm", L"ms"}};
  // The second round meets a curve already in ms and mm and must leave it unchanged. Point 2 is 1
  // s and 2 m, so both rounds expect 1000 and 2000; converting again would multiply them once
  // more.
  for (const auto& c : cases) {
    CConfigStruct options;
    options.SetDefaults();
    options.Distance = c.distance;
    options.Time = c.time;
    view.ApplyOptions(options);
    double x, y;
    file.GetCurve(0)->GetPoint(2, x, y);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(file.GetCurve(0)->GetXUnit(), L"ms");
    EXPECT_EQ(file.GetCurve(0)->GetYUnit(), L"mm");
    EXPECT_EQ(file.GetCurve(0)->GetYHeading(), L"Y (mm)");
  }
}

}  // namespace
