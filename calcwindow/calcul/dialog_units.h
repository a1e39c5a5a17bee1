// Sizes of the calculation window's dialogs as their templates give them, in dialog units of
// the dialog's own font: a horizontal unit is a quarter of the font's average letter width, a
// vertical unit an eighth of its line spacing, so a dialog keeps its proportions with any face.
#pragma once

#include <QFontMetricsF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cmath>

namespace kinomat {

/// The pixels of `x` horizontal and `y` vertical dialog units in the widget's font.
inline QSize DialogUnitsToPixels(const QWidget& widget, int x, int y)
{
  const QFontMetricsF metrics(widget.font());
  const double letter =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
  return QSize(static_cast<int>(std::lround(x * letter / 4.0)), static_cast<int>(std::lround(y * metrics.lineSpacing() / 8.0)));
}

}  // namespace kinomat
