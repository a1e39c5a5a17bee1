// The platform's own blocking windows behind the libraries' replaceable choosers.
#include "shared/controls/modal_windows.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace stavelo_ui {

// Wraps the blocking calls of dialogs, menus and the printer chooser, reducing each to a plain
// result: a number, an action or a yes or no.
int ExecModalDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted ? 1 : 0; }

QAction* ExecPopupMenu(QMenu& menu, const QPoint& screenPoint) { return menu.exec(screenPoint); }

QAction* TriggerChosenAction(QAction* chosen) {
  // Null and disabled choices trigger nothing but are still returned.
  if (chosen && chosen->isEnabled()) chosen->trigger();
  return chosen;
}

bool ChoosePrinterWindow(QPrinter& printer, QWidget* parent, const QString& offscreenPdfName) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Sets the printer up without any window; the name is placed in the temporary folder.
    printer.setOutputFileName(QDir::temp().filePath(offscreenPdfName));
    return true;
  }
  // The dialog writes the user's settings straight into the caller's printer.
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace stavelo_ui
