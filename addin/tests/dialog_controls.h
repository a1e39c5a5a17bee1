// The add-in's dialogs in tests: a control found by its identifier (its object name).
#pragma once

#include <QString>
#include <QWidget>

namespace tvk_dialog_test {

/// The dialog's child of that identifier and type, or null.
template <class W>
W* Control(QWidget& dialog, int id)
{
  return dialog.findChild<W*>(QString::number(id));
}

}  // namespace tvk_dialog_test
