// The drawings of the picture set. Glyphs use round pen ends, strokes of about two units and
// flat fills, so that they stay readable at 16 x 16.
#include "shared/pictures/drawings.h"

#include <QFont>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pictures::drawings {

namespace {

// Round ends reach half the width past each end point, so glyph coordinates leave that margin to
// the cell's edge. With this pen drawPoint gives a round dot as wide as the pen.
QPen Stroke(const QColor& c, double width)
{
  return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The triangles of the position buttons: towards the end they go to, with a bar at the first
// and the last one.
void Triangles(QPainter& p, const QColor& c, bool forward, bool bar)
{
  // Without an outline the triangles keep their exact size and meet the bar without overlapping
  // it.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // The order of tip and base along x decides where the triangle points; its height is fixed from
  // 3 to 13.
  const auto triangle = [&](double tip, double base) {
    p.drawPolygon(QPolygonF({QPointF(base, 3), QPointF(tip, 8), QPointF(base, 13)}));
  };
  // The backward shapes mirror the forward ones about x = 8: the bar from 11.5 to 13.5 becomes 2.5
  // to 4.5, and the tip at 11.5 becomes 4.5, so that it touches the bar in both.
  if (bar && forward) {
    p.fillRect(QRectF(11.5, 3, 2, 10), c);
    triangle(11.5, 4);
  } else if (bar) {
    p.fillRect(QRectF(2.5, 3, 2, 10), c);
    triangle(4.5, 12);
  } else if (forward) {
    triangle(8.5, 2);
    triangle(14.5, 8);
  } else {
    triangle(7.5, 14);
    triangle(1.5, 8);
  }
}

// An arrow head at `tip`, pointing along the angle (degrees, y down).
void Head(QPainter& p, const QColor& c, QPointF tip, double angle, double length)
{
  // As y grows downwards, angles here turn clockwise: 0 points right, 90 down, -90 up. This is the
  // reverse of the angles drawArc takes.
  const double a = angle * M_PI / 180.0;
  // The spread is in radians, about 29 degrees to each side. The length is that of the two sides,
  // so the head is only about 0.88 * length deep: 7 gives 6.1. Callers use this to end a shaft
  // under its head.
  const double spread = 0.5;
  const QPointF back1(tip.x() - length * std::cos(a - spread), tip.y() - length * std::sin(a - spread));
  const QPointF back2(tip.x() - length * std::cos(a + spread), tip.y() - length * std::sin(a + spread));
  // The pen stays off and the brush stays c on return, so a caller that goes on drawing lines must
  // set its pen again.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygonF({tip, back1, back2}));
}

// A circular arrow: an arc of 280 degrees with its head, turning clockwise or not.
void TurningArrow(QPainter& p, const QColor& c, bool clockwise)
{
  p.setPen(Stroke(c, 2.0));
  p.setBrush(Qt::NoBrush);
  const QRectF circle(3, 3, 10, 10);
  if (clockwise) {
    // drawArc counts in sixteenths of a degree, positive counterclockwise. From -60 a sweep of
    // -260 ends at -320, the same as 40 degrees, and that is where the tip of the head is placed.
    // The other branch ends at 240 + 260 = 500, or 140 degrees.
    p.drawArc(circle, -60 * 16, -260 * 16);  // from 60 degrees below the right, clockwise
    Head(p, c, QPointF(8 + 5 * std::cos(40 * M_PI / 180), 8 - 5 * std::sin(40 * M_PI / 180)), 130, 4.5);
  } else {
    p.drawArc(circle, 240 * 16, 260 * 16);
    Head(p, c, QPointF(8 - 5 * std::cos(40 * M_PI / 180), 8 - 5 * std::sin(40 * M_PI / 180)), 50, 4.5);
  }
}

// The light rounded tile behind a program emblem.
void Tile(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c.darker(130), 1.0));
  // Keeps only the hue of c and makes it pale. A grey has hue -1, which fromHsv accepts as no hue.
  p.setBrush(QColor::fromHsv(c.hsvHue(), 30, 252));
  // The half-unit inset keeps the one-unit outline inside the cell, from 0 to 16.
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
}

}  // namespace

// Like the other glyphs, it draws in a cell of 16 x 16 units from the painter's origin, so the
// caller sets position and scale. Pen and brush are left changed, and each glyph sets those it
// needs.
void Tick(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(c, 2.4));
  p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
}

void Cross(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(c, 2.4));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void Question(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(c, 2.2));
  // drawPath would fill the open curve with the brush left by an earlier drawing, so it is
  // switched off.
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(5, 5.5);
  path.cubicTo(5, 2, 11, 2, 11, 5.5);
  path.cubicTo(11, 8, 8, 8, 8, 10.5);
  p.drawPath(path);
  p.drawPoint(QPointF(8, 13.5));
}

// The disc spans 0.5 to 15.5. The sign on it is white, smaller and thinner than in Question, and c
// colours the disc alone.
void QuestionDisc(QPainter& p, const QColor& c)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 8), 7.5, 7.5);
  p.setPen(Stroke(Qt::white, 1.9));
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(5.8, 6);
  path.cubicTo(5.8, 3.2, 10.2, 3.2, 10.2, 6);
  path.cubicTo(10.2, 8, 8, 8, 8, 10);
  p.drawPath(path);
  p.drawPoint(QPointF(8, 12.5));
}

// Painted from back to front: the body hides the lower edge of the upper sheet, and the lower
// sheet is then laid over the body.
void Printer(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 1.5, 7, 4));
  p.setBrush(c);
  p.drawRect(QRectF(1.5, 5.5, 13, 6));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

// WaitClip also draws this glyph, enlarged, as the target of its saving clip, so a change here
// shows there too.
void Disk(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 1.2));
  p.setBrush(c);
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 2.5, 7, 4));
  p.drawRect(QRectF(5, 9.5, 6, 4));
}

void Magnifier(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 1.8));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
  p.setPen(Stroke(c, 2.6));
  // The handle starts about 4.2 units from the lens centre, just outside its radius of 4, so its
  // round end merges with the rim.
  p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

void Play(QPainter& p, const QColor& c)
{
  // The thin pen in the same colour rounds the corners and widens the shape by half a unit all
  // round.
  p.setPen(Stroke(c, 1.0));
  p.setBrush(c);
  p.drawPolygon(QPolygonF({QPointF(4, 2.5), QPointF(13, 8), QPointF(4, 13.5)}));
}

void Pause(QPainter& p, const QColor& c)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(3.5, 2.5, 3.5, 11), 0.8, 0.8);
  p.drawRoundedRect(QRectF(9, 2.5, 3.5, 11), 0.8, 0.8);
}

void StopSquare(QPainter& p, const QColor& c)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.2, 1.2);
}

void DoubleTick(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(c, 2.0));
  p.drawPolyline(QPolygonF({QPointF(1, 8.5), QPointF(4, 11.5), QPointF(9.5, 4)}));
  // The second tick is the first moved right by 5 units, with its end at 15 so that it still fits
  // the cell.
  p.drawPolyline(QPolygonF({QPointF(6, 8.5), QPointF(9, 11.5), QPointF(15, 4)}));
}

void Gear(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::FlatCap));
  // Four bars through the centre, 45 degrees apart, make eight teeth. Flat ends keep the teeth
  // square, and save and restore stop the turns from adding up.
  for (int i = 0; i < 4; ++i) {
    p.save();
    p.translate(8, 8);
    p.rotate(45.0 * i);
    p.drawLine(QPointF(-7, 0), QPointF(7, 0));
    p.restore();
  }
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 8), 4.8, 4.8);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8, 8), 2, 2);
}

void Disc(QPainter& p, const QColor& c)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 8), 6, 6);
}

void Plus(QPainter& p, const QColor& c)
{
  // Flat ends keep the bars exactly 11 units long with square corners.
  p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
  p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

void PlusBox(QPainter& p, const QColor& c)
{
  // The frame keeps the ink colour; c colours the sign alone.
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
  p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(8, 4), QPointF(8, 12));
  p.drawLine(QPointF(4, 8), QPointF(12, 8));
}

void Minus(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

void Eye(QPainter& p, const QColor& c)
{
  QPainterPath lids;
  lids.moveTo(1, 8);
  // A quadratic curve goes only halfway towards its control point: the lids reach y 4.5 and 11.5,
  // not 1 and 15, which leaves room for the pupil from 5.4 to 10.6.
  lids.quadTo(8, 1, 15, 8);
  lids.quadTo(8, 15, 1, 8);
  p.setPen(QPen(c, 1.4));
  p.setBrush(Qt::white);
  p.drawPath(lids);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
}

void StruckEye(QPainter& p, const QColor& c)
{
  // c colours the stroke; the eye stays blue unless c is exactly kGrey, when the whole glyph turns
  // grey.
  Eye(p, c == kGrey ? kGrey : kBlue);
  p.setPen(Stroke(c, 2.2));
  p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

void GreyBox(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c.darker(150), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  // fillRect ignores pen and brush, so the inner square has no outline and leaves a white rim
  // inside the frame.
  p.fillRect(QRectF(5, 5, 6, 6), c);
}

void BoxedTick(QPainter& p, const QColor& c)
{
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setPen(Stroke(c, 2.2));
  p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12.5, 4.5)}));
}

void Sheets(QPainter& p, const QColor& c)
{
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(QColor(225, 225, 225));
  p.drawRect(QRectF(1.5, 1.5, 8, 10));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6.5, 4.5, 8, 10));
  // Drawn last, so the cross lies over both sheets where they overlap.
  p.setPen(Stroke(c, 2.0));
  p.drawLine(QPointF(2.5, 2.5), QPointF(8.5, 10.5));
  p.drawLine(QPointF(8.5, 2.5), QPointF(2.5, 10.5));
}

// The four position glyphs share one routine: the first argument is the direction, the second adds
// the bar that marks an end of the range.
void First(QPainter& p, const QColor& c) { Triangles(p, c, false, true); }
void Previous(QPainter& p, const QColor& c) { Triangles(p, c, false, false); }
void Next(QPainter& p, const QColor& c) { Triangles(p, c, true, false); }
void Last(QPainter& p, const QColor& c) { Triangles(p, c, true, true); }

void ArrowLeft(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(c, 2.6));
  // The shaft ends at x 6, under the head, which reaches from 1.5 to about 7.6. Ending it nearer
  // the tip would let its round end show beside the point.
  p.drawLine(QPointF(6, 8), QPointF(13.5, 8));
  Head(p, c, QPointF(1.5, 8), 180, 7);
}

void ArrowRight(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(c, 2.6));
  p.drawLine(QPointF(2.5, 8), QPointF(10, 8));
  Head(p, c, QPointF(14.5, 8), 0, 7);
}

// An open door and an arrow going out through it.
void Exit(QPainter& p, const QColor& c)
{
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(QColor(235, 235, 235));
  p.drawRect(QRectF(1.5, 1.5, 8, 13));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 100, 50));
  // The brown leaf is painted over the left part of the frame and reaches lower than it, which
  // makes the door look opened towards the viewer.
  p.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(6, 3.5), QPointF(6, 16), QPointF(1.5, 14.5)}));
  p.setPen(Stroke(c, 2.2));
  p.drawLine(QPointF(7.5, 8), QPointF(12, 8));
  Head(p, c, QPointF(15.5, 8), 0, 5.5);
}

// Three slider rails with their knobs: the settings.
void Sliders(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(kInk, 1.2));
  for (double y : {3.5, 8.0, 12.5}) p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
  p.setPen(QPen(c.darker(130), 1.0));
  p.setBrush(c);
  const double knobs[3] = {10.5, 5, 8.5};
  // Knob i sits on rail i. These heights repeat those of the loop that draws the rails, so both
  // lists must change together.
  const double rails[3] = {3.5, 8.0, 12.5};
  for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(knobs[i] - 2, rails[i] - 2.2, 4, 4.4), 1, 1);
}

void Calculator(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c.darker(140), 1.0));
  p.setBrush(c);
  p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 240, 220));
  p.drawRect(QRectF(4, 2, 8, 3.5));
  p.setBrush(Qt::white);
  for (int row = 0; row < 3; ++row) {
    // Keys start at x 4, 7 and 10 and at y 7, 9.8 and 12.6; the last row ends at 14.4, inside the
    // body.
    for (int col = 0; col < 3; ++col) p.drawRect(QRectF(4 + col * 3, 7 + row * 2.8, 2, 1.8));
  }
}

void OpenFolder(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c.darker(150), 1.0));
  p.setBrush(c.darker(115));
  // Order matters: the darker back first, then the sheet, then the front flap over it. The flap
  // starts at y 7.5, so an opaque c hides the bottom of the sheet and its third line.
  p.drawPolygon(QPolygonF({QPointF(0.5, 3.5), QPointF(5.5, 3.5), QPointF(7, 5), QPointF(13.5, 5), QPointF(13.5, 13.5),
                           QPointF(0.5, 13.5)}));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3, 2, 8, 8));
  p.setPen(QPen(kGreen, 1.0));
  for (double y : {4.5, 6.5, 8.5}) p.drawLine(QPointF(4.5, y), QPointF(9.5, y));
  p.setPen(QPen(c.darker(150), 1.0));
  p.setBrush(c);
  p.drawPolygon(QPolygonF({QPointF(3, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(0.5, 13.5)}));
}

void Refresh(QPainter& p, const QColor& c) { TurningArrow(p, c, true); }
void Reset(QPainter& p, const QColor& c)
{
  TurningArrow(p, c, false);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
}

void Bulb(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c.darker(160), 1.0));
  p.setBrush(c);
  QPainterPath glass;
  glass.moveTo(5.5, 10.5);
  // The glass starts and ends at x 5.5 and 10.5, the width of the socket below, so the two join
  // without a step.
  glass.cubicTo(1.5, 7, 3, 0.8, 8, 0.8);
  glass.cubicTo(13, 0.8, 14.5, 7, 10.5, 10.5);
  glass.closeSubpath();
  p.drawPath(glass);
  p.setBrush(kGrey);
  p.setPen(QPen(kInk, 0.8));
  p.drawRect(QRectF(5.5, 10.5, 5, 2));
  p.drawRect(QRectF(6, 12.5, 4, 2));
  p.setPen(Stroke(Qt::white, 1.2));
  // The white highlight runs from 100 to 170 degrees, along the upper left of the glass.
  p.drawArc(QRectF(4.5, 3, 5, 5), 100 * 16, 70 * 16);
}

// A film strip with its sprocket holes and a play sign.
void Film(QPainter& p, const QColor& c)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(0.5, 2, 15, 12), 1.5, 1.5);
  p.setBrush(Qt::white);
  // Holes start 2.9 units apart, the last at 13.2 and ending at 14.8, within the strip's right
  // edge of 15.5. Changing their number or width means checking that sum.
  for (int i = 0; i < 5; ++i) {
    p.drawRect(QRectF(1.6 + i * 2.9, 3, 1.6, 1.4));
    p.drawRect(QRectF(1.6 + i * 2.9, 11.6, 1.6, 1.4));
  }
  p.drawPolygon(QPolygonF({QPointF(6, 5.5), QPointF(11, 8), QPointF(6, 10.5)}));
}

// A box with an arrow leaving it upwards to the right.
void Export(QPainter& p, const QColor& c)
{
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 5.5, 9, 9));
  p.setPen(Stroke(c, 2.2));
  p.drawLine(QPointF(5.5, 10.5), QPointF(11.5, 4.5));
  // Angle -45 points up to the right, along the shaft; the head's base lies about where the shaft
  // ends.
  Head(p, c, QPointF(15, 1), -45, 6);
}

// An arrow down into a tray.
void Download(QPainter& p, const QColor& c)
{
  p.setPen(Stroke(kInk, 1.6));
  p.drawPolyline(QPolygonF({QPointF(1.5, 10.5), QPointF(1.5, 14.5), QPointF(14.5, 14.5), QPointF(14.5, 10.5)}));
  p.setPen(Stroke(c, 2.4));
  p.drawLine(QPointF(8, 1.5), QPointF(8, 7));
  // Angle 90 points down. The head reaches from 12.5 back to about 6.8, just above the shaft's end
  // at 7, so no gap shows.
  Head(p, c, QPointF(8, 12.5), 90, 6.5);
}

// Curvano: a curve over its two axes, its selected point marked.
void CurvanoEmblem(QPainter& p, const QColor& c)
{
  Tile(p, c);
  p.setPen(Stroke(kInk, 1.2));
  p.drawLine(QPointF(3, 2.5), QPointF(3, 13));
  p.drawLine(QPointF(3, 13), QPointF(13.5, 13));
  p.setPen(Stroke(c, 1.8));
  p.setBrush(Qt::NoBrush);
  QPainterPath curve;
  curve.moveTo(3.5, 11);
  curve.cubicTo(6, 0, 8.5, 0, 10, 7);
  curve.quadTo(11.5, 11, 13.5, 5);
  p.drawPath(curve);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  // (10, 7) is the point where the two pieces of the curve join, so the mark lies on the curve.
  // Move it along if the curve changes.
  p.drawEllipse(QPointF(10, 7), 1.8, 1.8);
}

// Rerero: the parts as boxes joined by the links.
void RereroEmblem(QPainter& p, const QColor& c)
{
  Tile(p, c);
  const QPointF a(4, 4.5), b(12, 4.5), d(8, 12);
  p.setPen(Stroke(kInk, 1.3));
  // The links run from centre to centre and are drawn first, so that the boxes cover their ends.
  p.drawLine(a, b);
  p.drawLine(a, d);
  p.drawLine(b, d);
  p.setPen(QPen(c.darker(140), 0.9));
  p.setBrush(c);
  for (const QPointF& centre : {a, b, d}) p.drawRect(QRectF(centre.x() - 2.6, centre.y() - 2.2, 5.2, 4.4));
}

// Parlux: a sheet's columns turned into a curve.
void ParluxEmblem(QPainter& p, const QColor& c)
{
  Tile(p, c);
  p.setPen(QPen(kGrey, 0.8));
  for (double x : {2.5, 6.5, 10.5, 14.0}) p.drawLine(QPointF(x, 2.5), QPointF(x, 13.5));
  for (double y : {2.5, 5.25, 8.0, 10.75, 13.5}) p.drawLine(QPointF(2.5, y), QPointF(14, y));
  // Painted after the grid, so the top row becomes a plain band without column lines. Its height
  // of 2.75 is the row spacing.
  p.fillRect(QRectF(2.5, 2.5, 11.5, 2.75), QColor(200, 200, 200));
  p.setPen(Stroke(c.darker(120), 2.0));
  p.setBrush(Qt::NoBrush);
  QPainterPath curve;
  curve.moveTo(2, 12);
  curve.cubicTo(6, 12, 8, 4, 14.5, 4.5);
  p.drawPath(curve);
}

// Torvik: a four-bar linkage on its ground pivots.
void TorvikEmblem(QPainter& p, const QColor& c)
{
  // This emblem has no tile behind it: what the painter already holds shows between the bars.
  const QPointF g1(2.5, 13), g2(13.5, 13), a(3.5, 3.5), b(12, 2.5);
  p.setPen(Stroke(kInk, 1.4));
  p.drawLine(QPointF(0.5, 15), QPointF(15.5, 15));
  p.setPen(Stroke(c, 2.6));
  p.drawLine(g1, a);
  p.drawLine(a, b);
  p.drawLine(b, g2);
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(Qt::white);
  // The pivots come last so that their white discs cover the round ends of the bars.
  for (const QPointF& pivot : {g1, g2, a, b}) p.drawEllipse(pivot, 1.7, 1.7);
}

// Unlike the glyphs, the cursors are laid out in a cell of 32 x 32 units and have fixed colours.
void HandCursor(QPainter& p)
{
  QPainterPath hand;
  hand.moveTo(8, 16);
  hand.lineTo(8, 3);
  hand.cubicTo(8, 0.5, 12, 0.5, 12, 3);
  hand.lineTo(12, 11);
  // The outline turns back up the edge it just came down, then bends into the next finger. The
  // same step is repeated at x 15.5 and 19.
  hand.lineTo(12, 9.5);
  hand.cubicTo(12, 7.5, 15.5, 7.5, 15.5, 9.5);
  hand.lineTo(15.5, 11.5);
  hand.lineTo(15.5, 10.5);
  hand.cubicTo(15.5, 8.5, 19, 8.5, 19, 10.5);
  hand.lineTo(19, 12.5);
  hand.lineTo(19, 12);
  hand.cubicTo(19, 10, 22.5, 10, 22.5, 12);
  hand.lineTo(22.5, 20);
  hand.cubicTo(22.5, 25, 20, 28, 20, 30);
  hand.lineTo(10, 30);
  hand.cubicTo(10, 27, 3, 22, 2, 19);
  hand.cubicTo(1, 16, 4, 14.5, 6, 16.5);
  hand.lineTo(8, 18.5);
  hand.closeSubpath();
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  p.setPen(QPen(Qt::black, 0.9));
  // Extends the gaps between the fingers into the hand, starting where the outline turned back.
  p.drawLine(QPointF(12, 11), QPointF(12, 15));
  p.drawLine(QPointF(15.5, 11.5), QPointF(15.5, 15));
  p.drawLine(QPointF(19, 12.5), QPointF(19, 15));
}

void ZoomCursor(QPainter& p)
{
  p.setPen(QPen(Qt::black, 4.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(18, 18), QPointF(28, 28));
  // A narrower white line over the black one leaves a black border of about one unit along the
  // handle.
  p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(18.5, 18.5), QPointF(27, 27));
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  // The lens is drawn over the handle, whose start at (18, 18) lies almost exactly on its rim.
  p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
  p.setPen(Stroke(kBlue, 2.0));
  p.drawLine(QPointF(8, 12), QPointF(16, 12));
  p.drawLine(QPointF(12, 8), QPointF(12, 16));
}

void PanCursor(QPainter& p)
{
  for (int i = 0; i < 4; ++i) {
    p.save();
    p.translate(16, 16);
    p.rotate(90.0 * i);
    // The arrow is defined pointing up from the origin and turned four times by 90 degrees about
    // the cell's centre. Its tip at -15 lands one unit from the cell's edge.
    const QPolygonF arrow({QPointF(-2.5, -4), QPointF(-2.5, -9), QPointF(-6, -9), QPointF(0, -15), QPointF(6, -9),
                           QPointF(2.5, -9), QPointF(2.5, -4)});
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    p.restore();
  }
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  // The square reaches 4 units from the centre, where the tails of the arrows end, and so joins
  // them.
  p.drawRect(QRectF(12, 12, 8, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(16, 16), 1.6, 1.6);
}

// A report: a page with its title, a chart of a curve and lines of a table.
void ReportPicture(QPainter& p, int width, int height)
{
  // Positions are fractions of the given size, so the picture can take any proportions. Pen widths
  // and the small insets of the curve do not scale.
  const double w = width, h = height;
  QPainterPath page;
  page.moveTo(0.12 * w, 0.04 * h);
  page.lineTo(0.70 * w, 0.04 * h);
  page.lineTo(0.88 * w, 0.22 * h);
  page.lineTo(0.88 * w, 0.96 * h);
  page.lineTo(0.12 * w, 0.96 * h);
  page.closeSubpath();
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setBrush(QColor(220, 220, 220));
  p.drawPolygon(QPolygonF({QPointF(0.70 * w, 0.04 * h), QPointF(0.70 * w, 0.22 * h), QPointF(0.88 * w, 0.22 * h)}));
  p.fillRect(QRectF(0.2 * w, 0.1 * h, 0.42 * w, 0.06 * h), kBlue);
  const QRectF chart(0.2 * w, 0.26 * h, 0.6 * w, 0.38 * h);
  p.setPen(QPen(kGrey, 1.0));
  p.setBrush(QColor(245, 248, 255));
  p.drawRect(chart);
  p.setPen(Stroke(kRed, 1.6));
  p.setBrush(Qt::NoBrush);
  QPainterPath curve;
  curve.moveTo(chart.left() + 2, chart.bottom() - 3);
  // The control points lie above and below the chart, which makes the curve swing more, yet the
  // curve itself stays inside the frame.
  curve.cubicTo(chart.left() + chart.width() * 0.35, chart.top() - chart.height() * 0.3,
                chart.left() + chart.width() * 0.55, chart.bottom() + chart.height() * 0.2, chart.right() - 2,
                chart.top() + 4);
  p.drawPath(curve);
  p.setPen(QPen(kInk, 1.0));
  for (int i = 0; i < 4; ++i) {
    const double y = 0.72 * h + i * 0.06 * h;
    // Odd lines stop at 0.66 of the width and even ones at 0.8. The last is at 0.90 of the height,
    // above the page's edge at 0.96.
    p.drawLine(QPointF(0.2 * w, y), QPointF((i % 2 ? 0.66 : 0.8) * w, y));
  }
}

// Laid out for a fixed picture 85 wide and 100 high, in painter units. The font size is in pixels,
// so that the name keeps to its band whatever the device's resolution.
void ReportLogo(QPainter& p)
{
  constexpr int kWidth = 85;
  p.fillRect(QRect(0, 0, kWidth, 100), QColor(0xF0, 0xF0, 0xF0));
  p.setPen(QPen(QColor(0x20, 0x40, 0x80), 3));
  p.drawEllipse(QPointF(30, 38), 14, 14);
  p.drawEllipse(QPointF(58, 54), 9, 9);
  p.drawLine(QPointF(30, 38), QPointF(58, 54));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(15);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 70, kWidth, 26), Qt::AlignCenter, QStringLiteral("Torvik"));
}

void LinePattern(QPainter& p, int width, int height, Qt::PenStyle style)
{
  // Without smoothing, the dashes and dots fall on whole pixels. The hint is not restored, so it
  // stays off for what the caller draws next.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1, style));
  // Leaves two pixels free at each end: for width 40 the line runs from 2 to 37.
  p.drawLine(2, height / 2, width - 3, height / 2);
}

void Marker(QPainter& p, int shape)
{
  // Shapes 0 to 3 are black and from 4 on white with a black outline, in the same order of forms:
  // 2 is a black circle and 6 a white one.
  const bool filled = shape < 4;
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::white));
  switch (shape % 4) {
    case 0: p.drawRect(QRectF(4, 4, 8, 8)); break;
    case 1: p.drawPolygon(QPolygonF({QPointF(8, 2.5), QPointF(13.5, 8), QPointF(8, 13.5), QPointF(2.5, 8)})); break;
    case 2: p.drawEllipse(QPointF(8, 8), 4.5, 4.5); break;
    default: p.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(13, 12), QPointF(3, 12)})); break;
  }
}

// Two pulleys, the small one and the big one, and the belt around them: open (both turn the
// same way) or crossed (they turn opposite ways); types 4 and 8 are types 2 and 1 seen in a
// mirror, the big pulley first.
void Belt(QPainter& p, int width, int height, int type)
{
  const bool mirrored = type == 4 || type == 8;
  const bool crossed = type == 2 || type == 4;
  p.save();
  if (mirrored) {
    // Maps x to width - x, so the rest of the code can place the small pulley on the left for each
    // type. The matching restore at the end gives the caller its coordinates back.
    p.translate(width, 0);
    p.scale(-1, 1);
  }
  const double cy = height * 0.5;
  const QPointF small(width * 0.2, cy), big(width * 0.7, cy);
  // The radii follow the height but the distance follows the width (half of it). The arccosines
  // below need rs + rb <= d, so the height may be at most 5/3 of the width.
  const double rs = height * 0.11, rb = height * 0.19;
  // The tangent points of the belt's two strands: outer tangents for an open belt, inner ones
  // (crossing between the pulleys) for a crossed belt.
  const double d = big.x() - small.x();
  // Angles here run counterclockwise with y up, the reverse of what Head takes.
  const auto at = [](QPointF c, double r, double angle) {
    return QPointF(c.x() + r * std::cos(angle), c.y() - r * std::sin(angle));
  };
  p.setPen(Stroke(kInk, 2.0));
  if (crossed) {
    // On an inner tangent the radii to the two contact points are opposite, hence the half turn at
    // the big pulley. For 100 x 60: rs = 6.6, rb = 11.4, d = 50, so a = acos(0.36), about 69
    // degrees.
    const double a = std::acos((rs + rb) / d);
    p.drawLine(at(small, rs, a), at(big, rb, a + M_PI));
    p.drawLine(at(small, rs, -a), at(big, rb, M_PI - a));
  } else {
    // On an outer tangent both radii point the same way, so one angle serves both pulleys. For 100
    // x 60 it is acos(-4.8 / 50), about 95.5 degrees; it passes 90 because the second pulley is
    // the bigger one.
    const double b = std::acos((rs - rb) / d);
    p.drawLine(at(small, rs, b), at(big, rb, b));
    p.drawLine(at(small, rs, -b), at(big, rb, -b));
  }
  for (const auto& [centre, radius] : {std::pair{small, rs}, std::pair{big, rb}}) {
    p.setPen(QPen(kInk, 2.0));  // the belt on the pulley
    p.setBrush(QColor(170, 190, 235));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 1.8, 1.8);
  }
  // The turning directions: the same for an open belt, opposite for a crossed one.
  const auto turning = [&](QPointF c, double r, bool clockwise) {
    // The arrow runs over the top of the pulley, 3.5 units outside it, between 60 and 120 degrees.
    // Only the end that carries the head depends on the direction.
    const double rr = r + 3.5;
    p.setPen(Stroke(kRed, 1.4));
    p.setBrush(Qt::NoBrush);
    const QRectF box(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr);
    p.drawArc(box, 60 * 16, 60 * 16);
    const double end = (clockwise ? 60 : 120) * M_PI / 180;
    Head(p, kRed, QPointF(c.x() + rr * std::cos(end), c.y() - rr * std::sin(end)), clockwise ? 50 : 130, 4);
  };
  turning(small, rs, true);
  turning(big, rb, !crossed);
  p.restore();
}

void CheckBox(QPainter& p, int width, int height, bool ticked)
{
  // A square centred in the cell with at least two units of margin: 20 x 16 gives side 12 at (4,
  // 2). Both dimensions must therefore be well above 4.
  const double side = std::min(width, height) - 4;
  const QRectF box((width - side) / 2, (height - side) / 2, side, side);
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(Qt::white);
  // Moved in by half the pen's width, so that the outline stays within the square.
  p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
  if (!ticked) return;
  p.setPen(Stroke(kGreen, 1.8));
  p.drawPolyline(QPolygonF({QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                            QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                            QPointF(box.left() + side * 0.82, box.top() + side * 0.22)}));
}

void CollisionFrame(QPainter& p, int size, int frame, int frames)
{
  // The drawing below is laid out on 32 units and scaled to the requested size.
  const double s = size / 32.0;
  p.save();
  p.scale(s, s);
  // Two parts come together in the first half, then the shock flashes where they touch.
  const int half = frames / 2;
  // Falls from 6 to 0 over the first half and then stays 0. With 8 frames, frame 0 gives 6, frame
  // 2 gives 3 and frames from 4 on give 0. Needs at least two frames, as it divides by half.
  const double gap = 6.0 * (half - std::min(frame, half)) / half;
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(QColor(170, 190, 235));
  // This part's right edge moves from x 10 to 16 and the other's left edge from 22 to 16, so they
  // touch at x 16, where the star is centred.
  p.drawRoundedRect(QRectF(1.5 + 6 - gap, 11.5, 8.5, 12), 1.5, 1.5);
  p.setBrush(QColor(235, 200, 150));
  p.drawRoundedRect(QRectF(22 - 6 + gap, 8.5, 8.5, 15), 1.5, 1.5);
  if (frame >= half) {
    // The size alternates from frame to frame, which makes the shock flicker.
    const double r = (frame - half) % 2 == 0 ? 9.0 : 6.5;
    QPolygonF star;
    for (int i = 0; i < 16; ++i) {
      const double a = M_PI * i / 8;
      // Sixteen corners, alternately on the outer and the inner radius, give a star of eight
      // points.
      const double radius = i % 2 == 0 ? r : r * 0.45;
      star << QPointF(16 + radius * std::cos(a), 16 + radius * std::sin(a));
    }
    p.setPen(QPen(kRed, 1.0));
    p.setBrush(kGold);
    p.drawPolygon(star);
  }
  p.restore();
}

void CurveListRow(QPainter& p, int kind, int state)
{
  // State 3 overrides the colour of the kind with grey. The axes of the curve and the component
  // keep the ink colour in all states.
  const QColor c = state == 3 ? kGrey : (kind == 0 ? kBlue : kind == 1 ? kGreen : kRed);
  if (state == 1) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 215, 250));
    p.drawRoundedRect(QRectF(0, 0, 16, 16), 2, 2);
  }
  p.save();
  if (state == 2) {  // a small tick in the corner marks the row ticked
    // Shrinks the picture to 0.8 and moves it right, which clears the lower left corner for the
    // tick. The tick is drawn after restore, at full scale.
    p.translate(3, 0);
    p.scale(0.8, 0.8);
  }
  if (kind == 0) {  // a study: a page of results
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(QPen(c, 1.0));
    for (double y : {4.5, 7.0, 9.5, 12.0}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
  } else if (kind == 1) {  // a curve: a wave over an axis
    p.setPen(Stroke(kInk, 1.0));
    p.drawLine(QPointF(1.5, 13.5), QPointF(14.5, 13.5));
    p.setPen(Stroke(c, 2.0));
    p.setBrush(Qt::NoBrush);
    QPainterPath wave;
    wave.moveTo(1.5, 10);
    wave.cubicTo(5, -1, 8, 17, 14.5, 4);
    p.drawPath(wave);
  } else {  // a component: a vector on its axis
    p.setPen(Stroke(kInk, 1.0));
    p.drawLine(QPointF(2, 14), QPointF(2, 2));
    p.drawLine(QPointF(2, 14), QPointF(14, 14));
    p.setPen(Stroke(c, 2.0));
    p.drawLine(QPointF(2.5, 13.5), QPointF(10, 6));
    Head(p, c, QPointF(13.5, 2.5), -45, 6);
  }
  p.restore();
  if (state == 2) {
    p.setPen(Stroke(kGreen, 1.8));
    p.drawPolyline(QPolygonF({QPointF(0.8, 11.5), QPointF(3, 14), QPointF(7, 9)}));
  }
}

// The index counts from 0 and the tile shows it from 1: index 0 reads "1".
void NumberTile(QPainter& p, int index)
{
  p.setPen(QColor(32, 64, 160));
  p.setBrush(QColor(96, 144, 224));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(index + 1));
}

// Index 0 gives the green open ring with its arrow head; any other index gives the red box with a
// half ring over it.
void GridTab(QPainter& p, int index)
{
  if (index == 0) {
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 280 * 16);
    p.setBrush(QColor(0, 128, 0));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF{QPointF(11, 0), QPointF(16, 5), QPointF(10, 7)});
    return;
  }
  p.setPen(QColor(128, 32, 32));
  p.setBrush(QColor(208, 64, 64));
  p.drawRect(QRectF(3.5, 7.5, 9, 7));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(128, 32, 32), 2));
  p.drawArc(QRectF(5, 2, 6, 9), 0, 180 * 16);
}

// The part number selects the picture: 0 and 1 a thumb (0 with the replaceable face), 2 the
// channel, 3 to 5 the left button, 6 and above the right one.
void ScrollBarPart(QPainter& p, int width, int height, int part)
{
  const QRectF all(0, 0, width, height);
  if (part == 2) {  // the channel: one column, light above, darker below
    p.fillRect(all, QColor(225, 225, 225));
    p.fillRect(QRectF(0, 0, width, 1), QColor(160, 160, 160));
    p.fillRect(QRectF(0, height - 1, width, 1), Qt::white);
    return;
  }
  if (part <= 1) {
    // A thumb, pixel by pixel so that its marker pixels stay exact; the scroll bar replaces
    // them: RGB 0, 0, 1 (the coloured mode's face) by the thumb's colour, 0, 0, 2 (the
    // gripper's three lines) by the gripper's, 0, 0, 3 and 0, 0, 4 (the left and right
    // corners) by the channel's at its two ends.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, width, height), part == 0 ? QColor(0, 0, 1) : QColor(210, 210, 210));
    p.fillRect(QRect(0, 0, width, 1), kInk);
    p.fillRect(QRect(0, height - 1, width, 1), kInk);
    p.fillRect(QRect(0, 0, 1, height), kInk);
    p.fillRect(QRect(width - 1, 0, 1, height), kInk);
    // The gripper lines run from y 3 to 3 pixels above the bottom, so the thumb must be more than
    // 6 high.
    for (int x : {width / 2 - 2, width / 2, width / 2 + 2}) p.fillRect(QRect(x, 3, 1, height - 6), QColor(0, 0, 2));
    // Must follow the frame, whose lines cover the same corner pixels and would overwrite the
    // markers.
    for (int y : {0, height - 1}) {
      p.fillRect(QRect(0, y, 1, 1), QColor(0, 0, 3));
      p.fillRect(QRect(width - 1, y, 1, 1), QColor(0, 0, 4));
    }
    return;
  }
  const bool left = part <= 5;
  // Each button has three consecutive parts: part 7 is (7 - 3) % 3 = 1, the right button pressed.
  const int state = (part - 3) % 3;  // 0 normal, 1 pressed, 2 disabled
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(state == 1 ? QColor(180, 180, 180) : QColor(230, 230, 230));
  p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
  // A pressed button shifts its arrow by one unit right and down.
  const double cx = width / 2.0 + (state == 1 ? 1 : 0), cy = height / 2.0 + (state == 1 ? 1 : 0);
  // The sign turns the arrow: the tip lies at cx + dx and the base at cx - dx, so a negative value
  // points left.
  const double dx = left ? -2.5 : 2.5;
  p.setPen(Qt::NoPen);
  p.setBrush(state == 2 ? kGrey : Qt::black);
  p.drawPolygon(QPolygonF({QPointF(cx + dx, cy), QPointF(cx - dx, cy - 3.5), QPointF(cx - dx, cy + 3.5)}));
}

// A spring seen from the side, along x, in a cell of that size: a compression
// spring's open coils between its two ground ends, a traction spring's close coils between
// its two hooks.
void Spring(QPainter& painter, int width, int height, bool traction)
{
  const double w = width, h = height;
  const double top = h * 0.28, bottom = h * 0.72;
  // A traction spring's coils start further in, to leave room for the hooks. A hook is 0.44 of the
  // height wide and has 0.24 of the width, so it fits when the cell is at least about 1.9 times as
  // wide as high.
  const double x0 = w * (traction ? 0.24 : 0.1), x1 = w * (traction ? 0.76 : 0.9);
  const int coils = traction ? 9 : 5;
  // Nine coils over 0.52 of the width against five over 0.8: the pitch is about 0.058 of the width
  // for traction and 0.16 for compression.
  const double pitch = (x1 - x0) / coils;
  // The coils' far halves, lighter, then their near halves over them.
  QPainterPath back, front;
  for (int i = 0; i < coils; ++i) {
    const double x = x0 + i * pitch;
    // Each coil goes down in the first half of its pitch (near side) and up in the second (far
    // side). Two paths are kept so that the near halves can be drawn over all the far ones.
    front.moveTo(x, top);
    front.lineTo(x + pitch / 2, bottom);
    back.moveTo(x + pitch / 2, bottom);
    back.lineTo(x + pitch, top);
  }
  painter.setPen(QPen(kGrey, 1.5));
  painter.drawPath(back);
  painter.setPen(QPen(kInk, 2.0));
  painter.drawPath(front);
  if (traction) {
    // A hook at each end, on the spring's axis.
    const double r = (bottom - top) / 2;
    // Starts at the top and turns counterclockwise to 360 degrees, ending on the axis where the
    // coils begin. The right hook starts at the bottom and ends at 180 degrees, likewise on the
    // axis beside the coils.
    painter.drawArc(QRectF(x0 - 2 * r, top, 2 * r, 2 * r), 90 * 16, 270 * 16);
    painter.drawArc(QRectF(x1, top, 2 * r, 2 * r), -90 * 16, 270 * 16);
  } else {
    // The ground ends, flat.
    painter.drawLine(QPointF(x0, top - 2), QPointF(x0, bottom + 2));
    painter.drawLine(QPointF(x1, top - 2), QPointF(x1, bottom + 2));
  }
}



namespace {

// A sheet of paper with its lines, its top left corner at `at`, 18 x 24.
void Sheet(QPainter& p, QPointF at)
{
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::white);
  // The upper right corner is cut off by 6 units; drawPolygon closes the outline by itself.
  p.drawPolygon(QPolygonF({at, at + QPointF(12, 0), at + QPointF(18, 6), at + QPointF(18, 24), at + QPointF(0, 24)}));
  p.setPen(QPen(kGrey, 1.0));
  for (double y = 8; y < 22; y += 4) p.drawLine(at + QPointF(3, y), at + QPointF(15, y));
}

// Draws a four-bar linkage for a crank angle in radians, counterclockwise from the right. The
// distance from b to d varies between 32 - 9 = 23 and 32 + 9 = 41, between the bars' difference of
// 10 and their sum of 50, so the linkage closes at each angle. Changed lengths must keep this.
void Linkage(QPainter& p, double angle)
{
  const QPointF a(16, 46), d(48, 46);
  const double crank = 9, coupler = 30, rocker = 20;
  const QPointF b(a.x() + crank * std::cos(angle), a.y() - crank * std::sin(angle));
  // The coupler's far end: where the circles about b (coupler) and d (rocker) meet, above.
  const double dx = d.x() - b.x(), dy = d.y() - b.y(), dist = std::hypot(dx, dy);
  // Distance from b, along the line to d, of the foot of the perpendicular through c. At angle 0:
  // b = (25, 46), dist = 23, along = 1029 / 46 = 22.4 and across = 20, so c is about (47.4, 26).
  const double along = (coupler * coupler - rocker * rocker + dist * dist) / (2 * dist);
  // The max keeps a slightly negative rounding result out of the square root.
  const double across = std::sqrt(std::max(0.0, coupler * coupler - along * along));
  const QPointF mid(b.x() + along * dx / dist, b.y() + along * dy / dist);
  // Of the two points where the circles meet, these signs choose the one above the line, as y
  // grows downwards.
  const QPointF c(mid.x() + across * dy / dist, mid.y() - across * dx / dist);
  p.setPen(QPen(kInk, 2.0));
  p.drawLine(QPointF(6, 52), QPointF(58, 52));
  p.setPen(QPen(kInk, 1.2));
  for (double x = 8; x <= 58; x += 5) p.drawLine(QPointF(x, 52.5), QPointF(x - 4, 57));
  for (const QPointF& ground : {a, d}) {
    p.setBrush(kGrey);
    p.drawPolygon(QPolygonF({ground, ground + QPointF(-4, 6), ground + QPointF(4, 6)}));
  }
  p.setPen(QPen(kGreen, 3.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
  p.setPen(QPen(kBlue, 3.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(b, c);
  p.setPen(QPen(kRed, 3.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, d);
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::white);
  for (const QPointF& pivot : {a, b, c, d}) p.drawEllipse(pivot, 2.6, 2.6);
}

}  // namespace

void WaitClip(QPainter& p, int clip, int frame, int frames)
{
  // Frame number frames would equal frame 0, so a loop over 0 to frames - 1 repeats without a
  // doubled picture. frames must not be 0.
  const double t = static_cast<double>(frame) / frames;  // 0 to 1, once round the loop
  p.save();
  switch (clip) {
    // The crank makes one full turn in a loop, so the last frame leads back into the first.
    case 149: Linkage(p, 2 * M_PI * t); break;
    case 4001:
    case 4002: {
      // The sheet goes up out of the folder (loading) or down into the disk (saving).
      const bool saving = clip == 4002;
      // 0 is the sheet's highest place and 1 its lowest; loading runs through the same path
      // backwards.
      const double travel = saving ? t : 1 - t;
      if (saving) {
        p.save();
        p.translate(12, 26);
        p.scale(2.5, 2.4);
        Disk(p, kBlue);
        p.restore();
      } else {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(200, 160, 60));
        p.drawRect(QRectF(10, 34, 44, 26));
      }
      p.save();
      // Cuts the sheet off at the edge it passes, so that it seems to sink in: at travel 1 it
      // spans y 36 to 60 but shows only down to 40 or 44. The restore after it removes both clip
      // and opacity.
      p.setClipRect(QRectF(0, 0, 64, saving ? 40 : 44));
      // Both forms give 1.0 at the top and 0.4 at the bottom.
      p.setOpacity(saving ? 1.0 - 0.6 * travel : 0.4 + 0.6 * (1 - travel));
      Sheet(p, QPointF(23, 4 + 32 * travel));
      p.restore();
      if (!saving) {
        // Drawn after the sheet, so that the folder's front hides its lower part.
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(232, 190, 90));
        p.drawPolygon(QPolygonF({QPointF(14, 40), QPointF(58, 40), QPointF(54, 60), QPointF(10, 60)}));
      }
      Head(p, kGreen, QPointF(56, saving ? 30 : 6), saving ? 90 : -90, 8);
      p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(56, saving ? 12 : 24), QPointF(56, saving ? 24 : 12));
      break;
    }
    default: {  // two gears in mesh, turning each its way
      // Draws one wheel about its own centre, turned by degrees. Each tooth starts 4 units outside
      // the rim and reaches 2 units into the disc, so no gap shows between them.
      const auto wheel = [&](QPointF c, double r, int teeth, double turn, const QColor& colour) {
        p.save();
        p.translate(c);
        p.rotate(turn);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (int i = 0; i < teeth; ++i) {
          p.save();
          p.rotate(360.0 * i / teeth);
          p.drawRect(QRectF(-2.2, -r - 4, 4.4, 6));
          p.restore();
        }
        p.drawEllipse(QPointF(0, 0), r, r);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), r * 0.35, r * 0.35);
        p.restore();
      };
      // Half a turn per loop is enough: it moves the wheel of 12 teeth by exactly 6 teeth, and the
      // other by 270 degrees, 6 of its 8 teeth, so both look the same when the loop starts again.
      const double turn = 360.0 * t / 2;
      wheel(QPointF(24, 36), 14, 12, turn, kBlue);
      // The smaller wheel turns the other way, faster by the ratio of the teeth, 12 / 8. The 22.5
      // degrees are half its tooth spacing of 45 and set its teeth against the other wheel's gaps.
      wheel(QPointF(47.5, 17.5), 9, 8, -turn * 12 / 8 + 22.5, kGreen);
      break;
    }
  }
  p.restore();
}

}  // namespace pictures::drawings
