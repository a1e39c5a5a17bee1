// The three elements of the structure graph: a part's box, a link's bent line with its label
// box at the knee, a load's hollow arrow. Each is bound to the add-in's record, reads the name
// from it and keeps its position in it. Coordinates are integers in drawing coordinates.
#pragma once

#include "graph/rerero.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

class QFontMetrics;
class QPainter;
class QPolygon;

namespace rerero {

/// A Windows rectangle: right and bottom lie outside it.
struct GRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(const QPoint& p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
  QPoint Centre() const { return QPoint((left + right) / 2, (top + bottom) / 2); }
  QRect ToQRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
  bool operator==(const GRect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};

/// Texts of 13 characters or more become their first 9 followed by "...".
QString TruncateLabel(const QString& text);
/// The direction of (dx, dy) in [0, 2 pi); with y down, angles grow clockwise on the screen.
double DirectionAngle(double dx, double dy);
/// The label's text extent centred on the point (half sizes by integer division), inflated
/// by 12 horizontally and 6 vertically.
GRect FitLabelRect(const QFontMetrics& metrics, const QPoint& centre, const QString& label);
/// The extent of a text (of "0" when empty) centred on the point, inflated by 4 and 2.
GRect LabelBox(const QFontMetrics& metrics, const QPoint& centre, const QString& label);

/// Shape styles of the parts' boxes.
enum Shape : int { kShapeButton = 0, kShapeRectangle = 1, kShapeRoundRect = 2, kShapeEllipse = 3 };

class CPiece {
 public:
  explicit CPiece(CPartGraf* record) : m_record(record) { UpdateRect(); }
  CPartGraf* Record() const { return m_record; }
  QPoint Centre() const { return QPoint(m_record->x, m_record->y); }
  QString Name() const { return QString::fromStdWString(m_record->name); }
  /// The box around the centre: 80 x 30 until drawn, then the name's box.
  const GRect& Box() const { return m_box; }

  void UpdateRect();
  void MoveTo(const QPoint& point);
  bool HitTest(const QPoint& point) const { return m_box.Contains(point); }
  /// Draws the part's box and name: the name's box around the centre of the current box.
  void Draw(QPainter& painter, int shape, bool truncate);
  void DrawButton(QPainter& painter, bool pushed, bool truncate);

  int m_halfWidth = 40;
  int m_halfHeight = 15;

 private:
  void FitBox(const QFontMetrics& metrics, const QString& label);

  GRect m_box;
  CPartGraf* m_record;
};

class CLiaison {
 public:
  explicit CLiaison(CLinkGraf* record) : m_record(record) {}
  CLinkGraf* Record() const { return m_record; }
  QString Name() const { return QString::fromStdWString(m_record->name); }
  QPoint Knee() const { return QPoint(m_record->x, m_record->y); }
  const GRect& LabelRect() const { return m_label; }

  void UpdateKnee();
  void SetKnee(const QPoint& point);
  void DrawLines(QPainter& painter, const QString& label);
  void Draw(QPainter& painter, bool show, bool truncate);
  void DrawButton(QPainter& painter, bool pushed, bool show, bool truncate);
  bool HitTest(const QPoint& point) const { return m_label.Contains(point); }
  /// The text shown in the label box: the name when shown (cut when truncate is set), else none.
  QString Label(bool show, bool truncate) const;

  CPiece* m_first = nullptr;
  CPiece* m_second = nullptr;
  int m_visited = 0;
  int m_offset = 0;
  /// Set when the link runs opposite to the first link of its group: its bend side is taken
  /// in the group's direction, so that parallel links drawn either way never overlap.
  bool m_reversed = false;

 private:
  GRect m_label;
  CLinkGraf* m_record;
};

class CEffort {
 public:
  CEffort(CLoadGraf* record, CPiece* part) : m_part(part), m_record(record) {}
  CLoadGraf* Record() const { return m_record; }
  QString Name() const { return QString::fromStdWString(m_record->name); }
  const std::array<QPoint, 7>& Arrow() const { return m_arrow; }
  const GRect& LabelRect() const { return m_label; }

  /// The 7 points of the arrow: its tip on the part's centre, turned by the record's angle.
  void UpdateShape();
  void PointTo(const QPoint& point);
  /// The polygon of the arrow, or of its shaft alone (the four points behind the head).
  QPolygon Outline(bool shaftOnly = false) const;
  /// The box of the name at the arrow's tail.
  GRect TailLabelBox(const QFontMetrics& metrics) const;
  void Draw(QPainter& painter, bool showLabel, bool printing);
  bool HitTest(const QPoint& point) const;

  int m_number = 0;
  CPiece* m_part;
  int m_length = 50;
  int m_width = 20;
  int m_visited = 0;
  int m_labelDrawn = 0;

 private:
  GRect m_label;
  std::array<QPoint, 7> m_arrow{};
  CLoadGraf* m_record;
};

}  // namespace rerero
