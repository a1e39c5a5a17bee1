// The dialog service of the program: the windows that are built open, every other request
// is answered by a message naming the window, and nothing is shown.
#pragma once

#include "addin/services/model_context.h"

namespace torvik_10102006 {

class CPendingDialogs : public IDialogService {
 public:
  /// The message's text before the window's name.
  static const wchar_t* const kNotYetText;
  /// Opens a built window (1 shown, 0 not); for any other, shows "Cette fenêtre n'est pas
  /// encore disponible : <dialog>" and answers 0 (not shown).
  int Open(const DialogRequest& request) override;
};

/// The one service of the process.
IDialogService* PendingDialogs();

}  // namespace torvik_10102006
