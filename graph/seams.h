// What the graph window asks of the user through windows that block: modal dialogs, popup
// menus and the printer chooser, each through a replaceable function so that tests answer
// at once.
#pragma once

#include "shared/controls/modal_windows.h"  // the platform's windows behind the seams

#include <QPoint>

#include <functional>

namespace rerero {

struct Seams {
  /// Runs a modal dialog; accepted 1, rejected 0.
  std::function<int(QDialog& dialog)> runDialog;
  /// Shows a popup menu at a screen point; the action chosen or null (an enabled action
  /// returned is triggered).
  std::function<QAction*(QMenu& menu, const QPoint& screenPoint)> popupMenu;
  /// Lets the user choose the printer; false when cancelled.
  std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter;
};

/// Installs the seams (an empty function keeps the platform's window); the previous ones.
Seams SetSeams(Seams seams);

int RunDialog(QDialog& dialog);
QAction* PopupMenu(QMenu& menu, const QPoint& screenPoint);
/// Without a chooser: the print dialog, or on the offscreen platform a PDF file
/// "rerero-print.pdf" in the temporary folder.
bool ChoosePrinter(QPrinter& printer, QWidget* parent);

}  // namespace rerero
