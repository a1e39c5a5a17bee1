// The add-in's dialogs in tests: a control found by its identifier (its object name).
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include "shared/controls/grid_lines.h"

namespace tvk_dialog_test {

/// The dialog's child of that identifier and type, or null.
template <class W>
W* Control(QWidget& dialog, int id)
{
  return dialog.findChild<W*>(QString::number(id));
}

/// Clicks the dialog's push button of that identifier; false when it has none.
inline bool Click(QWidget& dialog, int id)
{
  auto* button = Control<QPushButton>(dialog, id);
  if (button == nullptr) return false;
  button->click();
  return true;
}

/// Whether the button shows a picture: an icon with at least one pixel that is not
/// transparent.
inline bool ShowsAPicture(const QAbstractButton& button)
{
  const QImage image = button.icon().pixmap(button.iconSize()).toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) return true;
    }
  }
  return false;
}

/// Whether the list's row ends on a grid line: its bottom edge drawn in the grid colour
/// along its whole width.
inline bool RowHasGridLine(QTreeWidget* list, int row)
{
  const QImage image = list->viewport()->grab().toImage();
  const QColor line = CGridLinesDelegate::LineColour(list);
  const QRect r = list->visualItemRect(list->topLevelItem(row));
  if (r.width() < 40) return false;
  for (int x = r.left() + 10; x < r.right() - 10; ++x) {
    if (image.pixelColor(x, r.bottom()) != line) return false;
  }
  return true;
}

}  // namespace tvk_dialog_test
