// Dialog requests no window can answer here: answered by a message naming them.
#include "addin/host/pending_dialogs.h"

namespace torvik_10102006 {

const wchar_t* const CPendingDialogs::kNotYetText = L"Cette fenêtre ne peut s'afficher que sur un bureau : ";

int CPendingDialogs::Open(const DialogRequest& request)
{
  CurrentModelContext().ShowMessage(kNotYetText + request.dialog, tvk::ui::MessageIcon::Information);
  return 0;
}

IDialogService* PendingDialogs()
{
  static CPendingDialogs service;
  return &service;
}

}  // namespace torvik_10102006
