// Colours, pens, fonts and aligned text for the chart, the rulers and the page.
#include "curves/drawing.h"

#include <QFontMetricsF>
#include <QPainter>

namespace curvano {

namespace {
// MakePen indexes this table with the pen style number and its bound of 4 is the table's length,
// so order and length must change together with it.
constexpr Qt::PenStyle kPenStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
}  // namespace

QColor ColorFromRef(COLORREF color) {
  // For example, 0x00FF8000 gives red 0, green 128, blue 255; the top byte is ignored.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

COLORREF RefFromColor(const QColor& color) {
  // Alpha is dropped and the top byte stays 0, so a translucent colour does not survive a round
  // trip.
  return static_cast<COLORREF>(color.red()) | (static_cast<COLORREF>(color.green()) << 8) |
         (static_cast<COLORREF>(color.blue()) << 16);
}

QPen MakePen(int style, int width, COLORREF color) {
  const Qt::PenStyle penStyle = style >= 0 && style < 4 ? kPenStyles[style] : Qt::SolidLine;
  QPen pen(ColorFromRef(color), width, penStyle);
  // Qt's default square cap would lengthen each line by half the pen width at both ends.
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

QFont ChartFont(double pixelHeight, bool italic) {
  QFont font(QStringLiteral("sans-serif"));
  font.setStyleHint(QFont::SansSerif);
  // The height is truncated (11.9 gives 11) and kept at 1 or more, since Qt rejects a pixel size
  // of 0.
  font.setPixelSize(std::max(1, static_cast<int>(pixelHeight)));
  font.setItalic(italic);
  return font;
}

QFont RulerFont(int pixelHeight, int charWidth, const QPaintDevice* device) {
  QFont font(QStringLiteral("monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(std::max(1, pixelHeight));
  font.setWeight(QFont::Thin);
  if (charWidth > 0) {
    // Every character of a fixed-pitch face has the same advance: the spacing brings it to
    // the width asked.
    const double natural = device != nullptr
                               ? QFontMetricsF(font, const_cast<QPaintDevice*>(device)).horizontalAdvance(QLatin1Char('9'))
                               : QFontMetricsF(font).horizontalAdvance(QLatin1Char('9'));
    // Size and weight must be set before measuring; a natural advance of 8.4 with charWidth 8
    // gives a spacing of -0.4.
    font.setLetterSpacing(QFont::AbsoluteSpacing, charWidth - natural);
  }
  return font;
}

void DrawAlignedText(QPainter& painter, double x, double y, const QString& text, TextAlign align, double angle) {
  const QFontMetricsF metrics(painter.font());
  const double width = metrics.horizontalAdvance(text);
  double dx = 0.0, dy = 0.0;
  switch (align) {
    case TextAlign::BottomCentre: dx = -width / 2; dy = -metrics.descent(); break;
    case TextAlign::BaselineCentre: dx = -width / 2; break;
    case TextAlign::BaselineLeft: break;
  }
  painter.save();
  // Moving the origin first makes the text turn about (x, y); Qt's positive angles run clockwise,
  // hence the minus sign.
  painter.translate(x, y);
  painter.rotate(-angle);
  painter.drawText(QPointF(dx, dy), text);
  painter.restore();
}

QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }

}  // namespace curvano
