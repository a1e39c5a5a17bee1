// Dialog requests: the built windows opened, the others answered by a message naming them.
#include "addin/host/pending_dialogs.h"

#include "addin/ui/hyperstaticite.h"

#include <QApplication>

namespace torvik_10102006 {

const wchar_t* const CPendingDialogs::kNotYetText = L"Cette fenêtre n'est pas encore disponible : ";

namespace {

// The windows that requests open, modeless over no parent.
struct BuiltWindow {
  const wchar_t* dialog;
  bool (*open)();
};
constexpr BuiltWindow kBuiltWindows[] = {
    {L"CHyperstaticite", [] { return CHyperstaticite::Open(nullptr) != nullptr; }},
};

}  // namespace

int CPendingDialogs::Open(const DialogRequest& request)
{
  // A process without widgets (a headless host) shows none.
  const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  for (const BuiltWindow& window : kBuiltWindows) {
    if (widgets && request.dialog == window.dialog) return window.open() ? 1 : 0;
  }
  CurrentModelContext().ShowMessage(kNotYetText + request.dialog, tvk::ui::MessageIcon::Information);
  return 0;
}

IDialogService* PendingDialogs()
{
  static CPendingDialogs service;
  return &service;
}

}  // namespace torvik_10102006
