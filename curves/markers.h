// Marker shapes of the chart: the eight codes of the display options drawn around a point,
// and a small stand-alone marker object with its own shape numbering and hit test.
#pragma once

#include <QPoint>

#include <cstdint>

class QPainter;

using COLORREF = std::uint32_t;

/// Marker codes: 0 square, 1 diamond, 2 circle, 3 triangle pointing up, filled with the
/// marker colour; 4 to 7 the same shapes filled with white. Other codes draw nothing.
enum MarkerShapeCode { kSquare = 0, kDiamond, kCircle, kTriangle, kHollowSquare, kHollowDiamond, kHollowCircle,
                       kHollowTriangle };

/// Whether the code is filled with white.
inline bool IsHollowMarker(int shape) { return shape >= kHollowSquare && shape <= kHollowTriangle; }

/// Draws the outline of the code around centre with half-size s, with the painter's pen and
/// brush: the square covers centre +- s inclusive, the diamond reaches d = trunc(1.3 s), the
/// circle lies in the box centre - s .. centre + s without its right and bottom edges.
void DrawMarkerShape(QPainter& painter, int shape, QPoint centre, int s);

/// A marker of its own: shapes 0 circle, 1 square, 2 triangle, 3 diamond (without the 1.3
/// factor); fill mode 0 the colour, 1 white, other values no filling.
class CChartMarker {
 public:
  CChartMarker() = default;
  virtual ~CChartMarker() = default;

  void Init(int halfSize, COLORREF color, int shape, int fillMode);
  void SetColor(COLORREF color) { m_color = color; }
  void Draw(QPainter& painter) const;
  /// Whether the point lies on the marker (circle: within the radius; square, triangle and
  /// diamond: inside their region); false for any other shape.
  bool HitTest(QPoint point) const;

  int x = 0, y = 0;

  int HalfSize() const { return m_halfSize; }
  COLORREF Color() const { return m_color; }
  int Shape() const { return m_shape; }
  int FillMode() const { return m_fillMode; }

 private:
  int m_halfSize = 0;
  COLORREF m_color = 0;
  int m_shape = 0;
  int m_fillMode = 0;
};
