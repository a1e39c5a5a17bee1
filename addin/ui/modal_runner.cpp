// The runner of the add-in's modal windows.
#include "addin/ui/modal_runner.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/mechanism_dialogs.h"

#include <QDialog>

#include <utility>

namespace torvik_10102006 {

namespace {

ModalRunner& Runner()
{
  static ModalRunner runner;
  return runner;
}

}  // namespace

ModalRunner SetModalRunner(ModalRunner runner)
{
  return std::exchange(Runner(), std::move(runner));
}

int RunModal(QDialog& dialog)
{
  const ModalRunner& runner = Runner();
  return runner ? runner(dialog) : dialog.exec();
}

int RunCommandModal(QDialog& dialog)
{
  const IOpenDialogRule* rule = COpenDialog::GetRule();
  if (DialogAlreadyOpen() || (rule != nullptr && rule->IsDialogOpen())) {
    return QDialog::Rejected;
  }
  COpenDialogRegistration registration;
  registration.Register(&dialog);
  return RunModal(dialog);
}

}  // namespace torvik_10102006
