// Drawing, placing and hit testing of the graph's parts, links and loads.
#include "graph/elements.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace rerero {

namespace {
constexpr double kTwoPi = 6.28318530717958;
constexpr double kPi = 3.14159265358979;
constexpr double kHalfPi = 1.570796326794895;
constexpr double kThreeHalfPi = 4.712388980384685;
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

// A name written in the default text colour (black), whatever pen drew its element: the
// element's colour is its outline's and lines', not its text's.
void DrawLabel(QPainter& painter, const QRect& box, const QString& text) {
  const QPen pen = painter.pen();
  painter.setPen(QPen(Qt::black, 0));
  painter.drawText(box, kTextFlags, text);
  painter.setPen(pen);
}

// Halves are integer divisions: a text 41 wide with dx = 12 gives 20 + 12 on each side, a box 64
// wide.
GRect extentBox(const QFontMetrics& metrics, const QPoint& centre, const QString& text, int dx, int dy) {
  const int w = metrics.horizontalAdvance(text), h = metrics.height();
  GRect r{centre.x() - w / 2, centre.y() - h / 2, centre.x() + w / 2, centre.y() + h / 2};
  r.left -= dx;
  r.right += dx;
  r.top -= dy;
  r.bottom += dy;
  return r;
}

void drawButtonFrame(QPainter& painter, const GRect& box, bool pushed) {
  QStyleOptionButton option;
  // The style draws with the transform reset, so the box is first mapped to device coordinates;
  // without that the frame would ignore the view's scale and shift.
  option.rect = painter.transform().mapRect(box.ToQRect());
  option.state = QStyle::State_Enabled | (pushed ? QStyle::State_Sunken : QStyle::State_Raised);
  painter.save();
  painter.resetTransform();
  QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter);
  painter.restore();
}
}  // namespace

QString TruncateLabel(const QString& text) {
  // 13 characters or more become 9 plus three dots, 12 in all; a name of 12 is kept whole.
  if (text.size() >= 13) return text.left(9) + QStringLiteral("...");
  return text;
}

// Angle in [0, 2π) from the x axis; with y pointing down it grows clockwise on screen. For (-1, 1)
// it is π - atan(1) = 3π/4. The axes are handled apart, which avoids dividing by zero, and (0, 0)
// gives 0.
double DirectionAngle(double dx, double dy) {
  if (dx > 0) {
    if (dy > 0) return std::atan(dy / dx);
    if (dy < 0) return kTwoPi - std::atan(-dy / dx);
    return 0;
  }
  if (dx < 0) {
    if (dy > 0) return kPi - std::atan(-dy / dx);
    if (dy < 0) return std::atan(dy / dx) + kPi;
    return kPi;
  }
  if (dy > 0) return kHalfPi;
  if (dy < 0) return kThreeHalfPi;
  return 0;
}

GRect FitLabelRect(const QFontMetrics& metrics, const QPoint& centre, const QString& label) {
  return extentBox(metrics, centre, label, 12, 6);
}

GRect LabelBox(const QFontMetrics& metrics, const QPoint& centre, const QString& label) {
  // An empty label is measured as "0", so the box keeps a size that can be seen.
  return extentBox(metrics, centre, label.isEmpty() ? QStringLiteral("0") : label, 4, 2);
}

// --- CPiece

void CPiece::UpdateRect() { m_box = GRect{m_record->x - 40, m_record->y - 15, m_record->x + 40, m_record->y + 15}; }

// The position lives in the record; the box goes back to 80 by 30 around it until the next draw
// fits it to the name.
void CPiece::MoveTo(const QPoint& point) {
  m_record->x = point.x();
  m_record->y = point.y();
  UpdateRect();
}

void CPiece::FitBox(const QFontMetrics& metrics, const QString& label) {
  m_box = FitLabelRect(metrics, m_box.Centre(), label);
}

void CPiece::Draw(QPainter& painter, int shape, bool truncate) {
  const QString label = truncate ? TruncateLabel(Name()) : Name();
  // Drawing also updates m_box, because the size depends on the painter's font and on truncation;
  // the centre stays put.
  FitBox(painter.fontMetrics(), label);
  const QRect r = m_box.ToQRect();
  if (shape == kShapeRoundRect) {
    painter.drawRoundedRect(r, 15, 15);
  } else if (shape == kShapeEllipse) {
    painter.drawEllipse(r);
  } else {
    painter.drawRect(r);
  }
  DrawLabel(painter, r, label);
}

void CPiece::DrawButton(QPainter& painter, bool pushed, bool truncate) {
  const QString label = truncate ? TruncateLabel(Name()) : Name();
  FitBox(painter.fontMetrics(), label);
  drawButtonFrame(painter, m_box, pushed);
  // Only the label shifts when pushed; m_box stays as it is.
  DrawLabel(painter, m_box.ToQRect().translated(pushed ? QPoint(2, 2) : QPoint()), label);
}

// --- CLiaison

void CLiaison::UpdateKnee() {
  // A knee set by SetKnee is never recomputed, and without both ends there is nothing to compute
  // from.
  if (m_record->placed || !m_first || !m_second) return;
  const QPoint F = m_first->Centre(), S = m_second->Centre();
  if (m_offset == 0) {
    m_record->x = (F.x() + S.x()) / 2;
    m_record->y = (F.y() + S.y()) / 2;
    return;
  }
  const double dx = S.x() - F.x(), dy = S.y() - F.y();
  const double d = std::sqrt(dx * dx + dy * dy);
  const double a = DirectionAngle(dx, dy), c = std::cos(a), s = std::sin(a);
  // The knee stands halfway along the line and e·d/8 off it at right angles. From (0, 0) to (80,
  // 0) with offset 1 it is (40, 10); reversed, it is (40, -10).
  const double e = m_reversed ? -m_offset : m_offset;
  m_record->x = static_cast<int>(F.x() + c * d / 2 - s * e * d / 8);
  m_record->y = static_cast<int>(F.y() + s * d / 2 + c * e * d / 8);
}

void CLiaison::SetKnee(const QPoint& point) {
  m_record->x = point.x();
  m_record->y = point.y();
  // From now on UpdateKnee leaves this knee where it was put.
  m_record->placed = 1;
}

QString CLiaison::Label(bool show, bool truncate) const {
  if (!show) return QString();
  return truncate ? TruncateLabel(Name()) : Name();
}

void CLiaison::DrawLines(QPainter& painter, const QString& label) {
  if (m_first && m_second) {
    painter.drawLine(m_first->Centre(), Knee());
    painter.drawLine(Knee(), m_second->Centre());
  }
  // Computed after the lines and even when an end is missing; Draw and DrawButton rely on it right
  // after this call.
  m_label = LabelBox(painter.fontMetrics(), Knee(), label);
}

void CLiaison::Draw(QPainter& painter, bool show, bool truncate) {
  const QString text = Label(show, truncate);
  DrawLines(painter, text);
  painter.drawRect(m_label.ToQRect());
  if (!text.isEmpty()) DrawLabel(painter, m_label.ToQRect(), text);
}

void CLiaison::DrawButton(QPainter& painter, bool pushed, bool show, bool truncate) {
  const QString text = Label(show, truncate);
  DrawLines(painter, text);
  drawButtonFrame(painter, m_label, pushed);
  if (!text.isEmpty()) DrawLabel(painter, m_label.ToQRect().translated(pushed ? QPoint(2, 1) : QPoint()), text);
}

// --- CEffort

void CEffort::UpdateShape() {
  // The arrow is laid out along +x with its tip on the part's centre, then turned by the angle.
  // With L = 40 and W = 16 the head's base is 10 from the tip and 16 wide, and the shaft runs from
  // 10 to 40 and is 8 wide. m_part must be set.
  const double a = m_record->angle, c = std::cos(a), s = std::sin(a);
  const int cx = m_part->Centre().x(), cy = m_part->Centre().y();
  const int L = m_length, W = m_width;
  const QPoint raw[7] = {{cx, cy},
                         {cx + L / 4, cy + W / 2},
                         {cx + L / 4, cy + W / 2 - W / 4},
                         {cx + L / 4 + 3 * L / 4, cy + W / 2 - W / 4},
                         {cx + L / 4 + 3 * L / 4, cy - W / 4},
                         {cx + L / 4, cy - W / 4},
                         {cx + L / 4, cy - W / 4 - W / 4}};
  // The tip is the pivot, so it needs no turning.
  m_arrow[0] = raw[0];
  for (int i = 1; i < 7; ++i) {
    const double x = raw[i].x() - cx, y = raw[i].y() - cy;
    m_arrow[i] = QPoint(static_cast<int>(cx + x * c - y * s), static_cast<int>(cy + x * s + y * c));
  }
}

void CEffort::PointTo(const QPoint& point) {
  // Measured from the tip, so the tail swings towards the point while the tip stays on the part.
  // The angle must be stored before UpdateShape, which reads it.
  m_record->angle = DirectionAngle(point.x() - m_arrow[0].x(), point.y() - m_arrow[0].y());
  m_record->placed = 1;
  UpdateShape();
}

QPolygon CEffort::Outline(bool shaftOnly) const {
  QPolygon polygon;
  // Points 2 to 5 are the shaft's rectangle; 0 to 6 are the whole arrow.
  for (int i = shaftOnly ? 2 : 0; i < (shaftOnly ? 6 : 7); ++i) polygon << m_arrow[static_cast<std::size_t>(i)];
  return polygon;
}

GRect CEffort::TailLabelBox(const QFontMetrics& metrics) const {
  // Points 3 and 4 are the corners of the shaft's far end, so the label is centred there.
  const QPoint tail((m_arrow[3].x() + m_arrow[4].x()) / 2, (m_arrow[3].y() + m_arrow[4].y()) / 2);
  return LabelBox(metrics, tail, Name());
}

void CEffort::Draw(QPainter& painter, bool showLabel, bool printing) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(m_arrow.data(), 7);
  painter.restore();
  if (!showLabel) return;
  // From here on HitTest also accepts the label's box, which has no measured place before this
  // draw.
  m_labelDrawn = 1;
  m_label = TailLabelBox(painter.fontMetrics());
  const QRect r = m_label.ToQRect();
  if (printing) {
    painter.drawRect(r);
  } else {
    // On screen a white fill hides whatever lines run under the label; in print a frame is drawn
    // instead.
    painter.fillRect(r, Qt::white);
  }
  DrawLabel(painter, r, Name());
}

bool CEffort::HitTest(const QPoint& point) const {
  if (Outline().containsPoint(point, Qt::OddEvenFill)) return true;
  return m_labelDrawn && m_label.Contains(point);
}

}  // namespace rerero
