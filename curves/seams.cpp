// The replaceable choosers of the curve manager and the platform's own windows behind them.
#include "curves/seams.h"

#include "platform/process/process.h"
#include "shared/controls/modal_windows.h"

#include <QDialog>
#include <QFileDialog>

namespace curvano {

namespace {
// Holds the one process-wide set of replaceable functions that every chooser below consults first:
// an installed function answers alone, and an empty one lets the call fall through to the
// platform's window or process start. The set is a function-local static, built on first use, and
// SetSeams exchanges it as a whole.
Seams& current() {
  static Seams seams;
  return seams;
}
}  // namespace

// Functions left empty in the argument drop whatever was installed before. The old set is copied
// out ahead of the overwrite, so a caller can restore it by passing the result back.
Seams SetSeams(Seams seams) {
  Seams previous = current();
  current() = std::move(seams);
  return previous;
}

int RunDialog(QDialog& dialog) {
  if (current().runDialog) return current().runDialog(dialog);
  return stavelo_ui::ExecModalDialog(dialog);
}

QAction* PopupMenu(QMenu& menu, const QPoint& screenPoint) {
  // The installed function only picks an action; triggering it stays here, so that the action's
  // handlers run as after a real choice.
  if (current().popupMenu) return stavelo_ui::TriggerChosenAction(current().popupMenu(menu, screenPoint));
  return stavelo_ui::ExecPopupMenu(menu, screenPoint);
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
  if (current().choosePrinter) return current().choosePrinter(printer, parent);
  return stavelo_ui::ChoosePrinterWindow(printer, parent, QStringLiteral("curvano-print.pdf"));
}

QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix, bool save) {
  if (current().chooseFile) return current().chooseFile(parent, title, filter, suffix, save);
  QFileDialog dialog(parent, title, QString(), filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile accepts a name that does not exist yet; ExistingFile limits opening to a file that
  // does.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(suffix);
  // The second test keeps front() from being called on an empty list.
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
  // Written only after acceptance, so cancelling leaves the caller's index alone; indexOf gives -1
  // if the dialog's filter matches no entry.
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
