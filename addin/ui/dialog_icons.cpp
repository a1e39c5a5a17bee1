// The dialog buttons' icons, drawn with QPainter on a 16-unit grid so that every size is
// sharp: a tick, a cross, a question mark, a printer, a disk, a magnifier, a play sign and a gear.
#include "addin/ui/dialog_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace torvik_10102006 {

namespace {

using Drawing = std::function<void(QPainter&, const QColor&)>;

const QColor kGreen(16, 150, 16);
const QColor kRed(200, 30, 30);
const QColor kBlue(30, 60, 190);
const QColor kGrey(150, 150, 150);

void Tick(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
}

void Cross(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void Question(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
  QPainterPath path;
  path.moveTo(5, 5.5);
  path.cubicTo(5, 2, 11, 2, 11, 5.5);
  path.cubicTo(11, 8, 8, 8, 8, 10.5);
  p.drawPath(path);
  p.drawPoint(QPointF(8, 13.5));
}

void Printer(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 1.2));
  p.drawRect(QRectF(4.5, 1.5, 7, 4));
  p.setBrush(c);
  p.drawRect(QRectF(1.5, 5.5, 13, 6));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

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
  p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
  p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

void Play(QPainter& p, const QColor& c)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
}

void DoubleTick(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(1, 8.5), QPointF(4, 11.5), QPointF(9.5, 4)}));
  p.drawPolyline(QPolygonF({QPointF(6, 8.5), QPointF(9, 11.5), QPointF(15, 4)}));
}

// Gear teeth around a hub: an analysis to run.
void Gear(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::FlatCap));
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

// A full disc: recording.
void Disc(QPainter& p, const QColor& c)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 8), 6, 6);
}

struct Glyph {
  Drawing draw;
  QColor colour;
};

const std::map<int, Glyph>& Glyphs()
{
  static const std::map<int, Glyph> glyphs = {
      {kIconOk, {Tick, kGreen}},           {kIconCancel, {Cross, kRed}},
      {kIconHelp, {Question, kBlue}},      {kIconPrint, {Printer, kBlue}},
      {kIconSave, {Disk, kBlue}},          {kIconConsult, {Magnifier, kBlue}},
      {kIconConsultDisabled, {Magnifier, kGrey}}, {kIconAnimation, {Play, kGreen}},
      {kIconAnimationDisabled, {Play, kGrey}},    {kIconNo, {Cross, kRed}},
      {kIconYes, {Tick, kGreen}},          {kIconYesToAll, {DoubleTick, kGreen}},
      {kIconYesToAllDisabled, {DoubleTick, kGrey}}, {kIconAnalyse, {Gear, kBlue}},
      {kIconRecording, {Disc, kRed}},
  };
  return glyphs;
}

}  // namespace

QIcon DialogIcon(int id)
{
  const auto found = Glyphs().find(id);
  if (found == Glyphs().end()) return {};
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    found->second.draw(painter, found->second.colour);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace torvik_10102006
