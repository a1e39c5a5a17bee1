// The dialog service of the add-in's tabs: the model's requests for the windows built so far
// open them; the others are answered by the message of the windows still to come.
#pragma once

#include "addin/services/model_context.h"

namespace torvik_10102006 {

class CHostDialogs : public IDialogService {
 public:
  /// "CExportVKDlg" (with the mechanism): the export to Velkora with its dialog; IDOK when a
  /// file was written, IDCANCEL otherwise. In a process without windows, and for every
  /// other dialog, the pending service's answer.
  int Open(const DialogRequest& request) override;
};

/// The one service of the process.
IDialogService* HostDialogs();

}  // namespace torvik_10102006
