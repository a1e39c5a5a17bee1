// Drawing helpers of the charts: colours kept as 0x00BBGGRR turned into Qt colours in one
// place, the four pen styles, the font that stands in for the system's face, text placement.
#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

#include <cstdint>
#include <string>

class QPainter;

namespace curvano {

using COLORREF = std::uint32_t;

/// The colour of a COLORREF (0x00BBGGRR: red in the low byte).
QColor ColorFromRef(COLORREF color);
/// The COLORREF of a colour.
COLORREF RefFromColor(const QColor& color);
/// A pen of a Windows pen style (0 solid, 1 dash, 2 dot, 3 dash-dot), width and COLORREF.
QPen MakePen(int style, int width, COLORREF color);

/// The sans-serif face of the system at a character height in pixels.
QFont ChartFont(double pixelHeight, bool italic = false);
/// The rulers' font as their font description gives it: a fixed-pitch face (pitch and family
/// 0x30) of weight 100, `pixelHeight` high, each character `charWidth` pixels wide ("9.99 "
/// of height 14 and width 8 measures 40 pixels); width 0 keeps the face's own width. Measured
/// on `device` when one is given (a page being printed), else on the screen.
QFont RulerFont(int pixelHeight, int charWidth, const QPaintDevice* device = nullptr);

/// Where a text's reference point lies: vertical (bottom or baseline) and horizontal (centre
/// or left) alignments.
enum class TextAlign { BottomCentre, BaselineCentre, BaselineLeft };
/// Draws the text at (x, y) with that alignment, turned by angle degrees anticlockwise.
void DrawAlignedText(QPainter& painter, double x, double y, const QString& text, TextAlign align,
                     double angle = 0.0);

QString ToQString(const std::wstring& text);

}  // namespace curvano
