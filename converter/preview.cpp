// Painting the curve preview with QPainter.
#include "converter/preview.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Pixel coordinates are clamped to this before truncation so that wild values stay integers.
constexpr double kPixelLimit = 1.0e6;

// Non-finite values give 0 because std::clamp lets NaN through, and converting NaN or an
// out-of-range double to int is undefined behaviour. The cast drops the fraction towards zero, so
// 12.9 becomes 12 and -0.9 becomes 0.
int Truncate(double pixel) {
  if (!std::isfinite(pixel)) return 0;
  return static_cast<int>(std::clamp(pixel, -kPixelLimit, kPixelLimit));
}

}  // namespace

// Only stores the limits. The scales follow at the next Layout, which Paint runs first, so ToPixel
// still answers with the old scales until then.
void CPreviewPlot::SetLimits(double xMin, double yMin, double xMax, double yMax) {
  xMin_ = xMin;
  yMin_ = yMin;
  xMax_ = xMax;
  yMax_ = yMax;
}

// The scales are curve units per pixel. A 320 x 200 client at the origin gives left 20, right 294,
// top 12 and bottom 180, so the area is 274 x 168; an x range of 0 to 137 then makes sx_ 0.5. An
// area without width or height gets scale 0 instead of a division by zero.
void CPreviewPlot::Layout(const QRect& client) {
  const int w = client.width(), h = client.height();
  // Edges as the window system counts them: the right and bottom edges lie just outside.
  const int right = client.left() + w, bottom = client.top() + h;
  left_ = client.left() + w / 16;
  right_ = right - w / 12;
  top_ = client.top() + h / 16;
  bottom_ = bottom - h / 10;
  const int width = right_ - left_, height = bottom_ - top_;
  referenceSize_ = std::min(width, height);
  sx_ = width > 0 ? (xMax_ - xMin_) / width : 0.0;
  sy_ = height > 0 ? (yMax_ - yMin_) / height : 0.0;
}

// Pixel rows grow downwards, so y is subtracted from the bottom edge while x is added to the left
// one. With sx_ 0.5, xMin_ 0 and left_ 20, x = 50 lands on pixel 120.
QPoint CPreviewPlot::ToPixel(double x, double y) const {
  const double px = sx_ != 0.0 ? (x - xMin_) / sx_ + left_ : (left_ + right_) / 2.0;
  const double py = sy_ != 0.0 ? bottom_ - (y - yMin_) / sy_ : (top_ + bottom_) / 2.0;
  return QPoint(Truncate(px), Truncate(py));
}

void CPreviewPlot::Paint(QPainter& painter, const QRect& client, const PreviewData& data,
                         const QString& xTitle, const QString& yTitle) {
  Layout(client);
  painter.setPen(QPen(Qt::black));
  painter.setBrush(QColor(kBackground));
  // An outline drawn with a pen reaches one pixel past the rectangle's width and height, so the
  // rectangle is shrunk by one to keep the border inside the client.
  painter.drawRect(client.adjusted(0, 0, -1, -1));
  // Without this the frame's drawRect would fill the plot area instead of only outlining it.
  painter.setBrush(Qt::NoBrush);
  PaintTitles(painter, client, xTitle, yTitle);
  PaintFrameAndTicks(painter, client);
  PaintGrid(painter);
  PaintCurve(painter, data);
}

void CPreviewPlot::PaintTitles(QPainter& painter, const QRect& client, const QString& xTitle,
                               const QString& yTitle) const {
  // Arial, bold; where Arial is missing the desktop's sans-serif face stands in.
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  // Titles are 5 % of the plot's smaller side, never below a readable 10 pixels.
  font.setPixelSize(std::max(10, referenceSize_ * 5 / 100));
  painter.setFont(font);
  painter.setPen(QColor(kTitles));
  const int extent = std::max(client.width(), client.height());

  const int xCentre = (left_ + right_) / 2;
  // A third of the bottom margin up from the client's edge: with height 200 and bottom_ 180 the
  // title is centred on 194. QRect::bottom() is the last row inside, hence the + 1. The generous
  // text box around that point only serves to centre the title.
  const int xLine = client.bottom() + 1 - (client.bottom() + 1 - bottom_) / 3;
  painter.drawText(QRect(xCentre - extent, xLine - extent, 2 * extent, 2 * extent),
                   Qt::AlignCenter, xTitle);

  const int yCentreX = client.right() + 1 - (client.right() + 1 - right_) / 3;
  const int yCentreY = (top_ + bottom_) / 2;
  // The saved state keeps the shift and rotation away from the frame, grid and curve painted
  // afterwards.
  painter.save();
  painter.translate(yCentreX, yCentreY);
  painter.rotate(90.0);  // a quarter turn clockwise: the title reads downwards
  painter.drawText(QRect(-extent, -extent, 2 * extent, 2 * extent), Qt::AlignCenter, yTitle);
  painter.restore();
}

void CPreviewPlot::PaintFrameAndTicks(QPainter& painter, const QRect& client) const {
  painter.setPen(QPen(QColor(kFrame), 0, Qt::SolidLine));
  const int width = right_ - left_, height = bottom_ - top_;
  painter.drawRect(QRect(left_, top_, width, height));
  const int bottomMargin = client.bottom() + 1 - bottom_;
  const int leftMargin = left_ - client.left();
  // Every fifth tick is longer and falls on a grid line, since 5/50 is 1/10. Multiplying before
  // dividing keeps rounding errors from adding up: with width 274, tick 5 is at 27, where 274 / 50
  // * 5 would give 25.
  for (int i = 1; i < kTickSteps; ++i) {
    const bool major = i % 5 == 0;
    const int x = left_ + width * i / kTickSteps;
    painter.drawLine(x, bottom_, x, bottom_ + bottomMargin / (major ? 7 : 14));
    const int y = top_ + height * i / kTickSteps;
    painter.drawLine(left_, y, left_ - leftMargin / (major ? 10 : 20), y);
  }
}

void CPreviewPlot::PaintGrid(QPainter& painter) const {
  painter.setPen(QPen(QColor(kGrid), 0, Qt::DotLine));
  const int width = right_ - left_, height = bottom_ - top_;
  // The lines stop one pixel short of the frame so that the dots do not overpaint it.
  for (int i = 1; i < kGridDivisions; ++i) {
    const int x = left_ + width * i / kGridDivisions;
    painter.drawLine(x, top_ + 1, x, bottom_ - 1);
    const int y = top_ + height * i / kGridDivisions;
    painter.drawLine(left_ + 1, y, right_ - 1, y);
  }
}

void CPreviewPlot::PaintCurve(QPainter& painter, const PreviewData& data) const {
  // A single point is only where the pen starts: nothing is drawn.
  const std::size_t count = std::min(data.x.size(), data.y.size());
  if (count < 2) return;
  QPolygon line;
  for (std::size_t i = 0; i < count; ++i) line << ToPixel(data.x[i], data.y[i]);
  painter.setPen(QPen(QColor(kCurve), 0, Qt::SolidLine));
  painter.drawPolyline(line);
}

CCurvePreviewWnd::CCurvePreviewWnd(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("1004"));
  // Qt then no longer erases the background, so paintEvent must cover the whole window itself,
  // even when there is no curve.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 200);
}

void CCurvePreviewWnd::SetCurve(const PreviewData* data, double xMin, double yMin, double xMax,
                                double yMax, const QString& xTitle, const QString& yTitle) {
  // Only the pointer is kept and update() merely schedules the painting, so the data is read
  // later, at each paintEvent. Call ClearCurve before the data is destroyed.
  data_ = data;
  plot_.SetLimits(xMin, yMin, xMax, yMax);
  xTitle_ = xTitle;
  yTitle_ = yTitle;
  update();
}

void CCurvePreviewWnd::ClearCurve() {
  data_ = nullptr;
  update();
}

void CCurvePreviewWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (data_ == nullptr) return;
  plot_.Paint(painter, rect(), *data_, xTitle_, yTitle_);
}
