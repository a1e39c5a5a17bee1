// The dialog service behind the tab's (and of a process without tab): every request is for a
// window not built, answered by a message naming it, and nothing is shown.
#pragma once

#include "addin/services/model_context.h"

namespace torvik_10102006 {

class CPendingDialogs : public IDialogService {
 public:
  /// The message's text before the window's name.
  static const wchar_t* const kNotYetText;
  /// Shows "Cette fenêtre n'est pas encore disponible : <dialog>" and answers 0 (not shown).
  int Open(const DialogRequest& request) override;
};

/// The one service of the process.
IDialogService* PendingDialogs();

}  // namespace torvik_10102006
