// The runner of the add-in's modal windows.
#include "addin/ui/modal_runner.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"

#include <QDialog>

#include <cwctype>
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

std::wstring OpenWindowName()
{
  if (const QWidget* open = COpenDialog::Get()) {
    const std::wstring title = open->windowTitle().toStdWString();
    return title.empty() ? std::wstring(L"une fenêtre de Torvik") : L"la fenêtre « " + title + L" »";
  }
  const IOpenDialogRule* rule = COpenDialog::GetRule();
  // The context's flag raised by the rule alone is the planar edition's dialog, or another
  // tab's window the rule holds.
  const ModelContext& context = CurrentModelContext();
  if ((context.dialogOpen && !context.dialogOpenByRule) || (rule != nullptr && rule->GetOpenDialog() != nullptr)) {
    return L"une fenêtre de Torvik";
  }
  return rule != nullptr && rule->IsDialogOpen() ? L"une fenêtre de l'édition plane" : L"";
}

namespace {

// Why nothing opens: the open window named, its animation spoken of only when one runs.
std::wstring RefusalText(const IOpenDialogRule& rule)
{
  std::wstring open = OpenWindowName();
  if (!open.empty()) open[0] = static_cast<wchar_t>(std::towupper(open[0]));
  if (rule.IsAnimating()) {
    return open + L" est ouverte et occupée : rien d'autre ne s'ouvre pour l'instant."
                  L"\nArrêtez son animation ou fermez-la d'abord.";
  }
  return open + L" est ouverte : rien d'autre ne s'ouvre pour l'instant.\nFermez-la d'abord.";
}

}  // namespace

int RunCommandModal(QDialog& dialog, CommandAvailability availability)
{
  const IOpenDialogRule* rule = COpenDialog::GetRule();
  if (availability == CommandAvailability::kWithMenus && rule != nullptr && !rule->IsMenuAvailable()) {
    CurrentModelContext().ShowMessage(RefusalText(*rule), tvk::ui::MessageIcon::Warning);
    return QDialog::Rejected;
  }
  COpenDialogRegistration registration;
  registration.Register(&dialog);
  return RunModal(dialog);
}

}  // namespace torvik_10102006
