// The mechanism tree's images: every object kind drawn for what it is, on the 16-unit grid.
// Links are drawn in blue with the usual kinematic symbols, loads in red, parts in green,
// collections as folders carrying the emblem of what they hold. Each kind has three images:
// normal, selected (on the selection's light blue) and expanded (folders open, other objects
// with the small mark of an open branch).
#include "shared/pictures/drawings.h"

#include <QPainterPath>

#include <cmath>

namespace pictures::drawings {

namespace {

const QColor kPartGreen(40, 140, 60);
const QColor kFolder(232, 190, 90);
const QColor kSelection(190, 215, 250);

QPen Line(const QColor& c, double width = 1.6)
{
  return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Arrow(QPainter& p, const QColor& c, QPointF from, QPointF to, Qt::PenStyle style = Qt::SolidLine)
{
  QPen pen = Line(c, 1.8);
  pen.setStyle(style);
  p.setPen(pen);
  const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
  const QPointF shaftEnd(to.x() - 3.0 * std::cos(a), to.y() - 3.0 * std::sin(a));
  p.drawLine(from, shaftEnd);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const auto back = [&](double s) { return QPointF(to.x() - 4.5 * std::cos(a - s), to.y() - 4.5 * std::sin(a - s)); };
  p.drawPolygon(QPolygonF({to, back(0.5), back(-0.5)}));
}

// A small wave: the mark of what varies with time.
void Wave(QPainter& p, const QColor& c, QPointF at)
{
  QPainterPath w;
  w.moveTo(at);
  w.cubicTo(at + QPointF(1.2, -2.2), at + QPointF(2.2, -2.2), at + QPointF(3, 0));
  w.cubicTo(at + QPointF(3.8, 2.2), at + QPointF(4.8, 2.2), at + QPointF(6, 0));
  p.setPen(Line(c, 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawPath(w);
}

// The frame's mark: a ground line hatched underneath.
void Ground(QPainter& p, double x0, double x1, double y)
{
  p.setPen(Line(kInk, 1.4));
  p.drawLine(QPointF(x0, y), QPointF(x1, y));
  p.setPen(Line(kInk, 1.0));
  for (double x = x0 + 1; x <= x1; x += 3) p.drawLine(QPointF(x, y + 0.5), QPointF(x - 2, y + 2.5));
}

// A small part: a green block.
void Block(QPainter& p, QRectF r)
{
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(kPartGreen);
  p.drawRect(r);
}

void GearWheel(QPainter& p, QPointF c, double r, int teeth, const QColor& colour)
{
  p.setPen(Line(colour, 1.6));
  for (int i = 0; i < teeth; ++i) {
    const double a = 2 * M_PI * i / teeth;
    p.drawLine(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)),
               QPointF(c.x() + (r + 1.6) * std::cos(a), c.y() + (r + 1.6) * std::sin(a)));
  }
  p.setPen(QPen(colour, 1.0));
  p.setBrush(Qt::white);
  p.drawEllipse(c, r, r);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(c, 1.0, 1.0);
}

void Shaft(QPainter& p, double y = 8)
{
  p.setPen(Line(kBlue, 1.6));
  p.drawLine(QPointF(1, y), QPointF(15, y));
}

void Hub(QPainter& p, QRectF r)
{
  p.setPen(QPen(kBlue, 1.4));
  p.setBrush(Qt::white);
  p.drawRect(r);
}

// Torque: a turning arrow around a centre.
void Torque(QPainter& p, const QColor& c, Qt::PenStyle style)
{
  QPen pen = Line(c, 1.8);
  pen.setStyle(style);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 200 * 16, -250 * 16);
  const double a = -50.0 * M_PI / 180.0;  // where the arc ends, turning clockwise
  const QPointF tip(8 + 5.5 * std::cos(a) + 0.5, 8 - 5.5 * std::sin(a) + 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygonF({tip + QPointF(1.5, 2.5), tip + QPointF(-3.5, 0.5), tip + QPointF(2, -3)}));
  p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
}

// A jack: a cylinder body with its rod pushing along the arrow.
void Jack(QPainter& p, Qt::PenStyle style)
{
  QPen body(kRed, 1.4);
  body.setStyle(style);
  p.setPen(body);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 5.5, 7, 5));
  p.setPen(Line(kRed, 1.8));
  p.drawLine(QPointF(6.5, 8), QPointF(12, 8));
  p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 9.5));
  p.setPen(Line(kInk, 1.4));
  p.drawLine(QPointF(12.5, 5), QPointF(12.5, 11));
}

// A force: an arrow onto its point, with the frame's mark (fixed in space) or a part (carried
// by the part); the wave marks a variable force, a dashed arrow an unknown one.
void Force(QPainter& p, bool onPart, bool variable, bool unknown)
{
  if (onPart) {
    Block(p, QRectF(7.5, 9.5, 7, 5));
  } else {
    Ground(p, 6, 15, 12.5);
  }
  Arrow(p, kRed, QPointF(1.5, 1.5), QPointF(9.5, 10), unknown ? Qt::DotLine : Qt::SolidLine);
  if (variable) Wave(p, kRed, QPointF(8.5, 3.5));
}

void Folder(QPainter& p, bool open)
{
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(kFolder.darker(115));
  QPainterPath back;
  back.moveTo(1, 3);
  back.lineTo(5.5, 3);
  back.lineTo(7, 4.5);
  back.lineTo(14.5, 4.5);
  back.lineTo(14.5, 13.5);
  back.lineTo(1, 13.5);
  back.closeSubpath();
  p.drawPath(back);
  p.setBrush(kFolder);
  if (open) {
    p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13, 13.5), QPointF(1, 13.5)}));
  } else {
    p.drawRect(QRectF(1, 6, 13.5, 7.5));
  }
}

// The emblem of a collection's content, drawn small over its folder.
void KindDrawing(QPainter& p, int base);

void Collection(QPainter& p, int emblem, bool open)
{
  Folder(p, open);
  p.save();
  p.translate(6, 6);
  p.scale(0.6, 0.6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 220));
  p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
  KindDrawing(p, emblem);
  p.restore();
}

// An object without a picture of its own, and the strip's spare places.
void Unknown(QPainter& p, int shape)
{
  p.setPen(QPen(kGrey, 1.2));
  p.setBrush(QColor(235, 235, 235));
  if (shape == 0) {  // an object of no kind of its own (the mechanism, its analysis, results)
    TorvikEmblem(p, QColor(90, 110, 140));
  } else if (shape == 1) {
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
  } else if (shape == 2) {
    p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 8), QPointF(8, 14), QPointF(2, 8)}));
  } else {
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
  }
}

void KindDrawing(QPainter& p, int base)
{
  p.setBrush(Qt::NoBrush);
  switch (base) {
    case 3: Collection(p, 12, false); return;    // parts
    case 6: Collection(p, 33, false); return;    // links
    case 9: Collection(p, 48, false); return;    // loads
    case 111: Collection(p, 114, false); return;  // trajectories
    case 117: Collection(p, 120, false); return;  // curves
    case 150: Collection(p, 153, false); return;  // chains
    case 12:  // a moving part: a block seen from above its corner
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(kPartGreen.lighter(130));
      p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(6, 2.5), QPointF(14.5, 2.5), QPointF(10.5, 6)}));
      p.setBrush(kPartGreen.darker(120));
      p.drawPolygon(QPolygonF({QPointF(10.5, 6), QPointF(14.5, 2.5), QPointF(14.5, 10), QPointF(10.5, 13.5)}));
      Block(p, QRectF(2, 6, 8.5, 7.5));
      return;
    case 132:  // the frame: a grey block standing on the ground
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(kGrey);
      p.drawRect(QRectF(3.5, 2.5, 9, 8));
      Ground(p, 1, 15, 11.5);
      return;
    case 15:  // point contact: a tip on a plane
      p.setPen(Line(kBlue));
      p.drawLine(QPointF(8, 1.5), QPointF(8, 6));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 8.5), 2.5, 2.5);
      p.drawLine(QPointF(1.5, 11.5), QPointF(14.5, 11.5));
      p.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
      return;
    case 18:  // sphere in a cylinder
      p.setPen(Line(kBlue));
      p.drawLine(QPointF(1.5, 3.5), QPointF(14.5, 3.5));
      p.drawLine(QPointF(1.5, 12.5), QPointF(14.5, 12.5));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 8), 4, 4);
      p.drawLine(QPointF(8, 8), QPointF(8, 8));
      p.setBrush(kBlue);
      p.drawEllipse(QPointF(8, 8), 1, 1);
      return;
    case 21:  // line contact: a cylinder lying on a plane
      p.setPen(Line(kBlue));
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(2, 5.5, 12, 5), 2.5, 2.5);
      p.drawLine(QPointF(1, 11.5), QPointF(15, 11.5));
      p.drawLine(QPointF(8, 5.5), QPointF(8, 1.5));
      p.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
      return;
    case 24:  // plane contact: two plates one on the other
      p.setPen(Line(kBlue, 2.0));
      p.drawLine(QPointF(4, 6.5), QPointF(12, 6.5));
      p.drawLine(QPointF(1.5, 9.5), QPointF(14.5, 9.5));
      p.setPen(Line(kBlue));
      p.drawLine(QPointF(8, 6.5), QPointF(8, 1.5));
      p.drawLine(QPointF(8, 9.5), QPointF(8, 14.5));
      return;
    case 27:  // ball joint: a ball in its socket
      p.setPen(Line(kBlue));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 7), 3.2, 3.2);
      p.drawArc(QRectF(3, 2, 10, 10), 200 * 16, 140 * 16);
      p.drawLine(QPointF(8, 12), QPointF(8, 14.5));
      p.drawLine(QPointF(8, 3.8), QPointF(13, 1.5));
      return;
    case 33:  // pivot: a hub on its shaft held by two shoulders
      Shaft(p);
      Hub(p, QRectF(5, 4.5, 6, 7));
      p.setPen(Line(kBlue, 1.8));
      p.drawLine(QPointF(3.5, 5), QPointF(3.5, 11));
      p.drawLine(QPointF(12.5, 5), QPointF(12.5, 11));
      return;
    case 30:  // sliding pivot: a hub free along its shaft
      Shaft(p);
      Hub(p, QRectF(5, 4.5, 6, 7));
      Arrow(p, kBlue, QPointF(5, 14), QPointF(14, 14));
      return;
    case 36:  // slider: a block on a square rail
      p.setPen(QPen(kBlue, 1.2));
      p.setBrush(kBlue.lighter(170));
      p.drawRect(QRectF(1, 7, 14, 2.5));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kBlue, 1.6));
      p.drawRect(QRectF(4.5, 4.5, 7, 7.5));
      p.drawLine(QPointF(8, 4.5), QPointF(8, 1.5));
      return;
    case 39:  // helical: a screw's thread through its nut
      Shaft(p);
      p.setPen(Line(kBlue, 1.2));
      for (double x = 3; x < 14; x += 2.5) p.drawLine(QPointF(x, 11), QPointF(x + 2, 5));
      p.setPen(QPen(kBlue, 1.4));
      p.drawRect(QRectF(5.5, 3.5, 5, 9));
      return;
    case 42:  // gear pair: two toothed wheels in mesh
      GearWheel(p, QPointF(5.5, 9.5), 4, 8, kBlue);
      GearWheel(p, QPointF(12, 5), 2.6, 6, kBlue);
      return;
    case 45:  // pinion and rack
      GearWheel(p, QPointF(8, 5.5), 3.6, 8, kBlue);
      p.setPen(Line(kBlue, 1.4));
      p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
      for (double x = 2; x < 15; x += 2.5) p.drawLine(QPointF(x, 14.5), QPointF(x + 0.8, 11.5));
      return;
    case 87:  // bevel gears: two cones at right angles
      p.setPen(QPen(kBlue, 1.4));
      p.setBrush(kBlue.lighter(170));
      p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(7, 5), QPointF(7, 11), QPointF(2, 13)}));
      p.drawPolygon(QPolygonF({QPointF(8, 12), QPointF(14, 12), QPointF(12, 15), QPointF(10, 15)}));
      p.setPen(Line(kBlue, 1.2));
      p.drawLine(QPointF(7, 8), QPointF(15, 8));
      p.drawLine(QPointF(11, 1), QPointF(11, 12));
      return;
    case 90:  // worm and wheel
      GearWheel(p, QPointF(8, 5), 3.5, 8, kBlue);
      p.setPen(QPen(kBlue, 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(2, 11, 12, 4));
      for (double x = 3.5; x < 14; x += 2.5) p.drawLine(QPointF(x, 15), QPointF(x + 1.5, 11));
      return;
    case 93:  // cylindrical friction: two smooth wheels touching
      p.setPen(QPen(kBlue, 1.4));
      p.setBrush(kBlue.lighter(170));
      p.drawEllipse(QPointF(5.5, 9), 4.5, 4.5);
      p.drawEllipse(QPointF(12.5, 4.5), 2.8, 2.8);
      return;
    case 99:  // conical friction: two smooth cones touching
      p.setPen(QPen(kBlue, 1.4));
      p.setBrush(kBlue.lighter(170));
      p.drawPolygon(QPolygonF({QPointF(1.5, 2), QPointF(7.5, 5), QPointF(7.5, 11), QPointF(1.5, 14)}));
      p.drawPolygon(QPolygonF({QPointF(8.5, 5), QPointF(14.5, 7), QPointF(14.5, 9), QPointF(8.5, 11)}));
      return;
    case 96:  // friction of a cylinder on a plane
      p.setPen(QPen(kBlue, 1.4));
      p.setBrush(kBlue.lighter(170));
      p.drawEllipse(QPointF(8, 6.5), 4.5, 4.5);
      p.setPen(Line(kBlue, 2.0));
      p.drawLine(QPointF(1, 12.5), QPointF(15, 12.5));
      Arrow(p, kBlue, QPointF(10, 15), QPointF(15, 15));
      return;
    case 102:  // fixed joint: two bars welded into one block
      p.setPen(Line(kBlue, 2.0));
      p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
      p.setPen(QPen(kBlue, 1.0));
      p.setBrush(kBlue);
      p.drawRect(QRectF(5, 4.5, 6, 7));
      p.setPen(Line(Qt::white, 1.0));
      p.drawLine(QPointF(5.5, 11), QPointF(10.5, 5));
      return;
    case 126:  // cam: an egg-shaped cam under its follower
      p.setPen(QPen(kBlue, 1.4));
      p.setBrush(kBlue.lighter(170));
      {
        QPainterPath cam;
        cam.addEllipse(QPointF(8, 11), 4.5, 3.6);
        cam.addEllipse(QPointF(8, 8.5), 2, 2);
        cam.setFillRule(Qt::WindingFill);
        p.drawPath(cam.simplified());
      }
      p.setPen(Line(kBlue, 1.8));
      p.drawLine(QPointF(8, 1), QPointF(8, 6.5));
      p.drawLine(QPointF(5.5, 1.5), QPointF(10.5, 1.5));
      p.setBrush(kBlue);
      p.drawEllipse(QPointF(8, 11), 0.8, 0.8);
      return;
    case 129:  // general link: a joint free in every direction
      p.setPen(QPen(kBlue, 1.4));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 8), 2.8, 2.8);
      Arrow(p, kBlue, QPointF(8, 5), QPointF(8, 0.5));
      Arrow(p, kBlue, QPointF(11, 8), QPointF(15.5, 8));
      Arrow(p, kBlue, QPointF(5.8, 10.2), QPointF(1.5, 14.5));
      return;
    case 147: Belt(p, 16, 16, 1); return;  // flexible link: two pulleys and their belt
    case 156:  // freewheel pivot: a ratchet wheel with its pawl
      p.setPen(QPen(kBlue, 1.2));
      p.setBrush(kBlue.lighter(170));
      {
        QPolygonF ratchet;
        for (int i = 0; i < 8; ++i) {
          const double a = 2 * M_PI * i / 8;
          ratchet << QPointF(7 + 5.5 * std::cos(a), 9 + 5.5 * std::sin(a))
                  << QPointF(7 + 3.5 * std::cos(a + 0.6), 9 + 3.5 * std::sin(a + 0.6));
        }
        p.drawPolygon(ratchet);
      }
      p.setPen(Line(kInk, 1.6));
      p.drawLine(QPointF(15, 1.5), QPointF(11, 4.5));
      p.setBrush(kBlue);
      p.drawEllipse(QPointF(7, 9), 1.2, 1.2);
      return;
    case 159:  // freewheel slider: a block on a toothed rail
      p.setPen(Line(kBlue, 1.2));
      {
        QPolygonF teeth;
        teeth << QPointF(1, 14.5);
        for (double x = 1; x < 14; x += 3) teeth << QPointF(x + 3, 14.5) << QPointF(x + 3, 11.5) << QPointF(x + 3, 14.5);
        for (double x = 1; x < 14; x += 3) p.drawLine(QPointF(x, 14.5), QPointF(x + 3, 11.5));
        p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
        for (double x = 4; x < 15; x += 3) p.drawLine(QPointF(x, 11.5), QPointF(x, 14.5));
      }
      p.setPen(QPen(kBlue, 1.6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 3.5, 7, 6));
      Arrow(p, kBlue, QPointF(6, 6.5), QPointF(11, 6.5));
      return;
    // Loads.
    case 48: Force(p, false, false, false); return;
    case 51: Force(p, true, false, false); return;
    case 54: Force(p, false, true, false); return;
    case 57: Force(p, true, true, false); return;
    case 72: Force(p, false, false, true); return;
    case 75: Force(p, true, false, true); return;
    case 60:  // spring between two plates, variable
      p.setPen(Line(kInk, 1.6));
      p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
      p.drawLine(QPointF(14.5, 1.5), QPointF(14.5, 14.5));
      p.setPen(Line(kRed, 1.4));
      p.drawPolyline(QPolygonF({QPointF(1.5, 10), QPointF(3.5, 10), QPointF(5, 7), QPointF(7, 13), QPointF(9, 7),
                                QPointF(11, 13), QPointF(12.5, 10), QPointF(14.5, 10)}));
      Wave(p, kRed, QPointF(5, 3.5));
      return;
    case 63:  // damper: a piston in its pot, variable
      p.setPen(Line(kInk, 1.6));
      p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
      p.drawLine(QPointF(14.5, 1.5), QPointF(14.5, 14.5));
      p.setPen(Line(kRed, 1.4));
      p.drawPolyline(QPolygonF({QPointF(10, 7), QPointF(5, 7), QPointF(5, 13), QPointF(10, 13)}));
      p.drawLine(QPointF(1.5, 10), QPointF(5, 10));
      p.drawLine(QPointF(8, 8), QPointF(8, 12));
      p.drawLine(QPointF(8, 10), QPointF(14.5, 10));
      Wave(p, kRed, QPointF(5, 3.5));
      return;
    case 66: Jack(p, Qt::SolidLine); return;
    case 78: Jack(p, Qt::DotLine); return;
    case 105:
      p.save();
      p.translate(0, 3);
      Jack(p, Qt::SolidLine);
      p.restore();
      Wave(p, kRed, QPointF(2, 3));
      return;
    case 69: Torque(p, kRed, Qt::SolidLine); return;
    case 81: Torque(p, kRed, Qt::DotLine); return;
    case 108:
      p.save();
      p.translate(3, 3);
      p.scale(0.8, 0.8);
      Torque(p, kRed, Qt::SolidLine);
      p.restore();
      Wave(p, kRed, QPointF(0.5, 2.5));
      return;
    case 84:  // own weight: a weight with its arrow downwards
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(kInk);
      p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(13, 8), QPointF(14.5, 14.5), QPointF(1.5, 14.5)}));
      p.setBrush(Qt::NoBrush);
      p.setPen(Line(kInk, 1.4));
      p.drawEllipse(QPointF(8, 6), 1.8, 1.8);
      Arrow(p, kRed, QPointF(13, 0.5), QPointF(13, 7));
      return;
    case 141:  // torsion bar: a bar twisted at its end
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(kGrey);
      p.drawRect(QRectF(1, 6.5, 11, 3));
      Ground(p, 0.5, 3, 13);
      p.setPen(Line(kRed, 1.6));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(9, 3, 6, 10), 120 * 16, -260 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kRed);
      p.drawPolygon(QPolygonF({QPointF(9.5, 2), QPointF(13, 3.8), QPointF(10, 5.5)}));
      return;
    // Other objects.
    case 114: {  // trajectory: a path traced by a point
      QPen dotted = Line(kBlue, 1.4);
      dotted.setStyle(Qt::DotLine);
      p.setPen(dotted);
      QPainterPath path;
      path.moveTo(1.5, 13);
      path.cubicTo(4, 2, 9, 15, 13, 4);
      p.drawPath(path);
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(kRed);
      p.drawEllipse(QPointF(13, 4), 2, 2);
      return;
    }
    case 120:  // curve: a chart with its line
      p.setPen(Line(kInk, 1.2));
      p.drawLine(QPointF(2, 1.5), QPointF(2, 14));
      p.drawLine(QPointF(2, 14), QPointF(14.5, 14));
      p.setPen(Line(kRed, 1.6));
      p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(6, 5), QPointF(9, 9), QPointF(11, 4), QPointF(14, 6)}));
      return;
    case 138:  // study: a sheet of results with its gear
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({QPointF(2.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5),
                               QPointF(2.5, 14.5)}));
      p.setPen(Line(kGrey, 1.0));
      for (double y = 5; y < 13; y += 2.5) p.drawLine(QPointF(4.5, y), QPointF(9, y));
      p.save();
      p.translate(7.5, 7.5);
      p.scale(0.5, 0.5);
      Gear(p, kGold.darker(110));
      p.restore();
      return;
    case 153:  // chain: a closed loop of parts and links
      p.setPen(Line(kBlue, 1.4));
      p.drawPolygon(QPolygonF({QPointF(3, 12.5), QPointF(8, 3), QPointF(13, 12.5)}));
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(Qt::white);
      for (const QPointF& c : {QPointF(3, 12.5), QPointF(8, 3), QPointF(13, 12.5)}) p.drawEllipse(c, 2.2, 2.2);
      return;
    case 135: Unknown(p, 1); return;
    case 144: Unknown(p, 2); return;
    case 162: Unknown(p, 3); return;
    default: Unknown(p, 0); return;
  }
}

// The overlays, drawn in the lower right quarter over the object's image.
void Overlay(QPainter& p, int index)
{
  switch (index) {
    case 124:  // in error: a red cross on a white disc
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(11.5, 11.5), 4.3, 4.3);
      p.setPen(Line(kRed, 2.0));
      p.drawLine(QPointF(9.3, 9.3), QPointF(13.7, 13.7));
      p.drawLine(QPointF(13.7, 9.3), QPointF(9.3, 13.7));
      return;
    case 125:  // friction: two rubbing blocks' wavy faces on an orange disc
      p.setPen(QPen(Qt::white, 1.0));
      p.setBrush(QColor(240, 140, 0));
      p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
      p.setPen(Line(Qt::white, 1.2));
      p.drawPolyline(QPolygonF({QPointF(8.5, 11), QPointF(10, 9.8), QPointF(11.5, 11), QPointF(13, 9.8), QPointF(14.5, 11)}));
      p.drawPolyline(QPolygonF({QPointF(8.5, 13.5), QPointF(10, 12.3), QPointF(11.5, 13.5), QPointF(13, 12.3), QPointF(14.5, 13.5)}));
      return;
    case 163:  // locked: a padlock
      p.setPen(Line(kInk, 1.4));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(9.5, 7.2, 5, 5.6), 0, 180 * 16);
      p.drawLine(QPointF(9.5, 9.5), QPointF(9.5, 10));
      p.drawLine(QPointF(14.5, 9.5), QPointF(14.5, 10));
      p.setPen(QPen(kInk, 1.0));
      p.setBrush(kGold);
      p.drawRect(QRectF(8.5, 10, 7, 5.5));
      p.setBrush(kInk);
      p.drawEllipse(QPointF(12, 12.5), 0.8, 0.8);
      return;
    default: return;  // 123, the plain state, shows nothing
  }
}

}  // namespace

void TreeKind(QPainter& p, int base)
{
  p.save();
  KindDrawing(p, base);
  p.restore();
}

void TreeImage(QPainter& p, int index)
{
  if (index >= 123 && index <= 125) return Overlay(p, index);
  if (index == 163) return Overlay(p, index);
  const int base = index - index % 3;
  const int variant = index % 3;
  if (index == 164) {  // the spare place beside the padlock: a selected spare
    p.setPen(Qt::NoPen);
    p.setBrush(kSelection);
    p.drawRoundedRect(QRectF(0, 0, 16, 16), 2.5, 2.5);
    TreeKind(p, 162);
    return;
  }
  if (variant == 1) {  // selected: on the selection's light blue
    p.setPen(QPen(kBlue.lighter(140), 1.0));
    p.setBrush(kSelection);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2.5, 2.5);
  }
  const bool folder = base == 3 || base == 6 || base == 9 || base == 111 || base == 117 || base == 150;
  if (folder && variant == 2) {
    static const int emblems[][2] = {{3, 12}, {6, 33}, {9, 48}, {111, 114}, {117, 120}, {150, 153}};
    for (const auto& e : emblems) {
      if (e[0] == base) Collection(p, e[1], true);
    }
    return;
  }
  TreeKind(p, base);
  if (variant == 2) {  // expanded: the open branch's mark in the lower left corner
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(0.5, 11), QPointF(6, 11), QPointF(3.25, 15)}));
  }
}

}  // namespace pictures::drawings
