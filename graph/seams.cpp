// The replaceable choosers of the graph window and the platform's own windows behind them.
#include "graph/seams.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace rerero {

namespace {
Seams& installed() {
  static Seams seams;
  return seams;
}
}  // namespace

Seams SetSeams(Seams seams) {
  Seams previous = installed();
  installed() = std::move(seams);
  return previous;
}

int RunDialog(QDialog& dialog) {
  if (installed().runDialog) return installed().runDialog(dialog);
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

QAction* PopupMenu(QMenu& menu, const QPoint& screenPoint) {
  if (!installed().popupMenu) return menu.exec(screenPoint);
  QAction* chosen = installed().popupMenu(menu, screenPoint);
  if (chosen && chosen->isEnabled()) chosen->trigger();
  return chosen;
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
  if (installed().choosePrinter) return installed().choosePrinter(printer, parent);
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("rerero-print.pdf")));
    return true;
  }
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace rerero
