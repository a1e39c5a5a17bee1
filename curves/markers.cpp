// Marker shapes, drawn with the exact pixel extents of the chart's markers, and the
// stand-alone marker object.
#include "curves/markers.h"

#include "curves/drawing.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>

namespace {

// The diamond of the chart's markers reaches this far, relative to the half-size.
constexpr double kDiamondReach = 1.3;

QPolygon diamond(QPoint c, int d) {
  return QPolygon({QPoint(c.x(), c.y() - d), QPoint(c.x() + d, c.y()), QPoint(c.x(), c.y() + d), QPoint(c.x() - d, c.y())});
}

QPolygon triangle(QPoint c, int s) {
  return QPolygon({QPoint(c.x(), c.y() - s), QPoint(c.x() - s, c.y() + s), QPoint(c.x() + s, c.y() + s)});
}

// A 1-pixel pen covers left .. left + width of a rectangle: the square centre +- s is drawn
// over a width of 2s, the circle's box (one pixel smaller) over 2s - 1.
void square(QPainter& painter, QPoint c, int s) { painter.drawRect(QRect(c.x() - s, c.y() - s, 2 * s, 2 * s)); }
void circle(QPainter& painter, QPoint c, int s) { painter.drawEllipse(QRect(c.x() - s, c.y() - s, 2 * s - 1, 2 * s - 1)); }

}  // namespace

void DrawMarkerShape(QPainter& painter, int shape, QPoint centre, int s) {
  switch (shape) {
    case kSquare:
    case kHollowSquare: square(painter, centre, s); break;
    case kDiamond:
    case kHollowDiamond: painter.drawPolygon(diamond(centre, static_cast<int>(s * kDiamondReach))); break;
    case kCircle:
    case kHollowCircle: circle(painter, centre, s); break;
    case kTriangle:
    case kHollowTriangle: painter.drawPolygon(triangle(centre, s)); break;
    default: break;
  }
}

void CChartMarker::Init(int halfSize, COLORREF color, int shape, int fillMode) {
  m_halfSize = halfSize;
  m_shape = shape;
  m_fillMode = fillMode;
  SetColor(color);
  x = y = 0;
}

void CChartMarker::Draw(QPainter& painter) const {
  painter.save();
  painter.setPen(curvano::MakePen(0, 1, m_color));
  if (m_fillMode == 0) painter.setBrush(curvano::ColorFromRef(m_color));
  else if (m_fillMode == 1) painter.setBrush(Qt::white);
  else painter.setBrush(Qt::NoBrush);
  const QPoint c(x, y);
  const int s = m_halfSize;
  switch (m_shape) {
    case 0: circle(painter, c, s); break;
    case 1: square(painter, c, s); break;
    case 2: painter.drawPolygon(triangle(c, s)); break;
    case 3: painter.drawPolygon(diamond(c, s)); break;
    default: break;
  }
  painter.restore();
}

bool CChartMarker::HitTest(QPoint point) const {
  const int s = m_halfSize, dx = point.x() - x, dy = point.y() - y;
  const QPoint c(x, y);
  switch (m_shape) {
    case 0: return s * s >= dx * dx + dy * dy;
    case 1: return QRect(x - s, y - s, 2 * s, 2 * s).contains(point);
    case 2: return QRegion(triangle(c, s)).contains(point);
    case 3: return QRegion(diamond(c, s)).contains(point);
    default: return false;
  }
}
