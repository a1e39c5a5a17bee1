// The dialog service behind the tab's (and of a process without tab or without a desktop): a
// request that no window can answer here gets a message naming the dialog, and nothing is
// shown.
#pragma once

#include "addin/services/model_context.h"

namespace torvik_10102006 {

class CPendingDialogs : public IDialogService {
 public:
  /// The message's text before the window's name.
  static const wchar_t* const kNotYetText;
  /// Shows "Cette fenêtre ne peut s'afficher que sur un bureau : <dialog>" and answers 0 (not
  /// shown).
  int Open(const DialogRequest& request) override;
};

/// The one service of the process.
IDialogService* PendingDialogs();

}  // namespace torvik_10102006
