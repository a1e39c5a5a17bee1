// The dialog buttons' icons, drawn with QPainter on a 16-unit grid so that every size is
// sharp: a tick, a cross, a question mark, a printer, a disk, a magnifier, a play sign, a gear,
// a plus and a minus, an open and a struck eye, a box left grey, two sheets made one and the
// position arrows.
#include "addin/ui/dialog_icons.h"

#include "shared/controls/buttonst.h"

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

void Plus(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
  p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

void Minus(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

// An open eye: the symbols shown.
void Eye(QPainter& p, const QColor& c)
{
  QPainterPath lids;
  lids.moveTo(1, 8);
  lids.quadTo(8, 1, 15, 8);
  lids.quadTo(8, 15, 1, 8);
  p.setPen(QPen(c, 1.4));
  p.setBrush(Qt::white);
  p.drawPath(lids);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
}

// The eye struck through: the symbols hidden.
void StruckEye(QPainter& p, const QColor& c)
{
  Eye(p, QColor(30, 60, 190));
  p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

// A box neither ticked nor empty: each family left as it is.
void GreyBox(QPainter& p, const QColor& c)
{
  p.setPen(QPen(c.darker(150), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  p.fillRect(QRectF(5, 5, 6, 6), c);
}

// A tick in a box: the boxes' states applied.
void BoxedTick(QPainter& p, const QColor& c)
{
  p.setPen(QPen(QColor(80, 80, 80), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12.5, 4.5)}));
}

// Two sheets, one of them crossed out: the duplicates removed.
void Sheets(QPainter& p, const QColor& c)
{
  p.setPen(QPen(QColor(80, 80, 80), 1.0));
  p.setBrush(QColor(225, 225, 225));
  p.drawRect(QRectF(1.5, 1.5, 8, 10));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6.5, 4.5, 8, 10));
  p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(2.5, 2.5), QPointF(8.5, 10.5));
  p.drawLine(QPointF(8.5, 2.5), QPointF(2.5, 10.5));
}

// The position buttons: triangles towards the end they go to, with a bar at the first and
// the last one.
void Triangles(QPainter& p, const QColor& c, bool forward, bool bar)
{
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const auto triangle = [&](double tip, double base) {
    p.drawPolygon(QPolygonF({QPointF(base, 3), QPointF(tip, 8), QPointF(base, 13)}));
  };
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

void First(QPainter& p, const QColor& c) { Triangles(p, c, false, true); }
void Previous(QPainter& p, const QColor& c) { Triangles(p, c, false, false); }
void Next(QPainter& p, const QColor& c) { Triangles(p, c, true, false); }
void Last(QPainter& p, const QColor& c) { Triangles(p, c, true, true); }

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
      {kIconAdd, {Plus, kGreen}},          {kIconRemove, {Minus, kRed}},
      {kIconShow, {Eye, kBlue}},           {kIconHide, {StruckEye, kRed}},
      {kIconLeave, {GreyBox, kGrey}},      {kIconApply, {BoxedTick, kGreen}},
      {kIconNoDuplicates, {Sheets, kRed}},
      {kIconFirst, {First, kBlue}},        {kIconPrevious, {Previous, kBlue}},
      {kIconNext, {Next, kBlue}},          {kIconLast, {Last, kBlue}},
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

bool SetButtonIcon(QAbstractButton* button, int id)
{
  const QIcon icon = DialogIcon(id);
  if (button == nullptr || icon.isNull()) return false;
  if (auto* iconButton = qobject_cast<CButtonST*>(button)) {
    iconButton->SetIcon(icon);
    iconButton->SetBtnCursor(Qt::PointingHandCursor);
  } else {
    button->setIcon(icon);
    button->setCursor(Qt::PointingHandCursor);
  }
  return true;
}

}  // namespace torvik_10102006
