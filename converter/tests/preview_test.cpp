// The curve preview: plot area and pixel mapping of a 320 × 200 window, and its picture
// compared with a kept reference (white ground, grey frame and ticks, dotted grid, red titles,
// blue curve joined in row order).
#include "converter/preview.h"

#include "parlux_test_util.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using parlux_test::App;

// Points in row order; the fourth goes back to the left, as the rows are not sorted.
PreviewData Zigzag() { return PreviewData{{0.0, 1.0, 2.0, 0.5, 3.0}, {0.0, 2.0, 1.0, 3.0, 2.5}}; }

QImage Picture(const PreviewData& data, double xMin, double yMin, double xMax, double yMax) {
  App();
  CCurvePreviewWnd window;
  window.resize(320, 200);
  window.SetCurve(&data, xMin, yMin, xMax, yMax, QStringLiteral("temps"), QStringLiteral("angle"));
  return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int CountColour(const QImage& image, QRgb colour, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == colour) ++count;
  return count;
}

TEST(PreviewPlot, A320By200WindowHasItsPlotAreaAt20_12To294_180) {
  CPreviewPlot plot;
  plot.SetLimits(-1.0, 10.0, 3.0, 20.0);
  plot.Layout(QRect(0, 0, 320, 200));
  EXPECT_EQ(plot.PlotArea(), QRect(QPoint(20, 12), QPoint(294, 180)));
  // The limits go to the area's corners; x grows rightwards and y upwards.
  EXPECT_EQ(plot.ToPixel(-1.0, 10.0), QPoint(20, 180));
  EXPECT_EQ(plot.ToPixel(3.0, 20.0), QPoint(294, 12));
  EXPECT_EQ(plot.ToPixel(1.0, 15.0), QPoint(157, 96));
}

TEST(PreviewPlot, EqualValuesGoThroughTheMiddle) {
  CPreviewPlot plot;
  plot.SetLimits(2.0, 5.0, 2.0, 5.0);
  plot.Layout(QRect(0, 0, 320, 200));
  EXPECT_EQ(plot.ToPixel(2.0, 5.0), QPoint(157, 96));
}

TEST(CurvePreview, PictureMatchesTheKeptReference) {
  const QImage picture = Picture(Zigzag(), 0.0, 0.0, 3.0, 3.0);
  const std::string reference = parlux_test::FixturePath("preview_reference.png");
  if (std::getenv("PARLUX_WRITE_REFERENCE") != nullptr)
    picture.save(QString::fromStdString(reference), "PNG");
  const QImage kept = QImage(QString::fromStdString(reference)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(kept.size(), QSize(320, 200));
  // The titles' glyphs depend on the fonts installed: below the plot and right of it only
  // red must be found; everywhere else the picture is the reference, pixel for pixel.
  const QRect xTitle(20, 182, 275, 17), yTitle(296, 12, 23, 169);
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (!xTitle.contains(x, y) && !yTitle.contains(x, y) && picture.pixel(x, y) != kept.pixel(x, y))
        ++differing;
  EXPECT_EQ(differing, 0);
  if (differing != 0) picture.save("preview_actual.png", "PNG");

  EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, 0x000000u);  // the window's black outline
  EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, CPreviewPlot::kBackground);
  EXPECT_EQ(picture.pixel(20, 12) & 0xFFFFFF, CPreviewPlot::kFrame);
  EXPECT_EQ(picture.pixel(294, 180) & 0xFFFFFF, CPreviewPlot::kFrame);
  EXPECT_GT(CountColour(picture, CPreviewPlot::kGrid, QRect(21, 13, 273, 167)), 100);
  EXPECT_GT(CountColour(picture, CPreviewPlot::kCurve, QRect(21, 13, 273, 167)), 300);
  EXPECT_GT(CountColour(picture, CPreviewPlot::kTitles, xTitle), 10);
  // The Y title reads downwards: its red pixels stand taller than wide.
  QRect red;
  for (int y = yTitle.top(); y <= yTitle.bottom(); ++y)
    for (int x = yTitle.left(); x <= yTitle.right(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) == CPreviewPlot::kTitles) red |= QRect(x, y, 1, 1);
  EXPECT_GT(red.height(), 2 * red.width());
}

TEST(CurvePreview, OneRowDrawsNoLine) {
  const QImage picture = Picture(PreviewData{{1.0}, {2.0}}, 1.0, 2.0, 1.0, 2.0);
  EXPECT_EQ(CountColour(picture, CPreviewPlot::kCurve, picture.rect()), 0);
}

TEST(CurvePreview, EqualOrdinatesDrawALineThroughTheMiddle) {
  const QImage picture = Picture(PreviewData{{0.0, 1.0, 2.0}, {4.0, 4.0, 4.0}}, 0.0, 4.0, 2.0, 4.0);
  EXPECT_EQ(CountColour(picture, CPreviewPlot::kCurve, QRect(20, 96, 275, 1)), 275);
  EXPECT_EQ(CountColour(picture, CPreviewPlot::kCurve, picture.rect()), 275);
}

TEST(CurvePreview, WithoutDataTheWindowIsWhite) {
  App();
  CCurvePreviewWnd window;
  window.resize(320, 200);
  const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(CountColour(picture, 0xFFFFFF, picture.rect()), 320 * 200);
}

}  // namespace
