// The add-in's open dialog and the rule it is registered with.
#include "addin/services/open_dialog.h"

namespace torvik_10102006 {

namespace {
QWidget* g_openDialog = nullptr;
QWidget* g_tab = nullptr;
IOpenDialogRule* g_rule = nullptr;
}  // namespace

QWidget* COpenDialog::Set(QWidget* dialog)
{
  QWidget* previous = g_openDialog;
  g_openDialog = dialog;
  return previous;
}

QWidget* COpenDialog::Get() { return g_openDialog; }

QWidget* COpenDialog::SetTabWindow(QWidget* tab)
{
  QWidget* previous = g_tab;
  g_tab = tab;
  return previous;
}

QWidget* COpenDialog::GetTabWindow() { return g_tab; }

IOpenDialogRule* COpenDialog::SetRule(IOpenDialogRule* rule)
{
  IOpenDialogRule* previous = g_rule;
  g_rule = rule;
  return previous;
}

IOpenDialogRule* COpenDialog::GetRule() { return g_rule; }

}  // namespace torvik_10102006
