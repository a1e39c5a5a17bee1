// The add-in's dialogs in tests: a control found by its identifier (its object name).
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <QWidget>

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

}  // namespace tvk_dialog_test
