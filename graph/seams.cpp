// The replaceable choosers of the graph window and the platform's own windows behind them.
#include "graph/seams.h"

#include "shared/controls/modal_windows.h"

#include <QString>

namespace rerero {

namespace {
// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
Seams& installed() {
  static Seams seams;
  return seams;
}
}  // namespace

// Replaces all three functions at once: a field left empty goes back to the platform's window.
// Pass the returned set back in to restore the earlier state.
Seams SetSeams(Seams seams) {
  Seams previous = installed();
  installed() = std::move(seams);
  return previous;
}

int RunDialog(QDialog& dialog) {
  if (installed().runDialog) return installed().runDialog(dialog);
  return stavelo_ui::ExecModalDialog(dialog);
}

QAction* PopupMenu(QMenu& menu, const QPoint& screenPoint) {
  // The replacement only picks; triggering happens here, so one that triggers its action itself
  // would run it twice.
  if (installed().popupMenu) return stavelo_ui::TriggerChosenAction(installed().popupMenu(menu, screenPoint));
  return stavelo_ui::ExecPopupMenu(menu, screenPoint);
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
  // A replacement must set any output file itself, as the PDF name goes only to the platform's
  // chooser.
  if (installed().choosePrinter) return installed().choosePrinter(printer, parent);
  return stavelo_ui::ChoosePrinterWindow(printer, parent, QStringLiteral("rerero-print.pdf"));
}

}  // namespace rerero
