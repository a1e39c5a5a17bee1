// The dialogs that model commands ask for, opened over the tab that handles the command;
// the windows this program does not show yet are answered by a message naming them.
#pragma once

#include "addin/services/model_context.h"

#include <functional>

class QWidget;

namespace torvik_10102006 {

/// The dialog service of a tab. Modal dialogs open over the window `parent` gives (none: the
/// tab has no window, and the request is answered as a window not shown yet).
class CTabDialogs : public IDialogService {
 public:
  using ParentWindow = std::function<QWidget*()>;
  explicit CTabDialogs(ParentWindow parent) : m_parent(std::move(parent)) {}

  int Open(const DialogRequest& request) override;

 private:
  int OpenDelete(const DialogRequest& request, QWidget* parent);
  /// The link definition sheet on the link (a new one is handed over to the sheet).
  int OpenLinkSheet(const DialogRequest& request, QWidget* parent);
  /// The friction dialog on the link's values (the mask in the request's mode).
  int OpenLinkOptions(const DialogRequest& request, QWidget* parent);

  ParentWindow m_parent;
};

}  // namespace torvik_10102006
