// The replaceable choosers of the curve manager and the platform's own windows behind them.
#include "curves/seams.h"

#include "platform/process/process.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace curvano {

namespace {
Seams& current() {
  static Seams seams;
  return seams;
}
}  // namespace

Seams SetSeams(Seams seams) {
  Seams previous = current();
  current() = std::move(seams);
  return previous;
}

int RunDialog(QDialog& dialog) {
  if (current().runDialog) return current().runDialog(dialog);
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

QAction* PopupMenu(QMenu& menu, const QPoint& screenPoint) {
  if (current().popupMenu) {
    QAction* chosen = current().popupMenu(menu, screenPoint);
    if (chosen && chosen->isEnabled()) chosen->trigger();
    return chosen;
  }
  return menu.exec(screenPoint);
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
  if (current().choosePrinter) return current().choosePrinter(printer, parent);
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("curvano-print.pdf")));
    return true;
  }
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  return dialog.exec() == QDialog::Accepted;
}

QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix, bool save) {
  if (current().chooseFile) return current().chooseFile(parent, title, filter, suffix, save);
  QFileDialog dialog(parent, title, QString(), filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

QString ChooseSaveFile(QWidget* parent, const QString& title, const QStringList& filters, const QString& initial,
                       int& filterIndex) {
  if (current().chooseSaveFile) return current().chooseSaveFile(parent, title, filters, initial, filterIndex);
  QFileDialog dialog(parent, title, QString(), filters.join(QStringLiteral(";;")));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(initial);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  return dialog.selectedFiles().front();
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  if (current().chooseFolder) return current().chooseFolder(parent, title, start);
  return QFileDialog::getExistingDirectory(parent, title, start);
}

bool StartProcess(const std::vector<std::string>& argv) {
  if (current().startProcess) return current().startProcess(argv);
  return tvk::process::SpawnDetached(argv);
}

}  // namespace curvano
