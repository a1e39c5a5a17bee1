// The dialogs that model commands ask for, opened over the tab that handles the command;
// the windows this program does not show yet are answered by a message naming them.
#pragma once

#include "addin/services/model_context.h"

#include <functional>

class QWidget;

namespace torvik_10102006 {

class CStudyList;

/// The dialog service of a tab. Modal dialogs open over the window `parent` gives (none: the
/// tab has no window, and the request is answered as a window not shown yet).
class CTabDialogs : public IDialogService {
 public:
  using ParentWindow = std::function<QWidget*()>;
  using StudyListOf = std::function<CStudyList*()>;
  explicit CTabDialogs(ParentWindow parent, StudyListOf studies = {})
      : m_parent(std::move(parent)), m_studies(std::move(studies))
  {
  }

  int Open(const DialogRequest& request) override;

 private:
  int OpenDelete(const DialogRequest& request, QWidget* parent);
  /// The result windows: consultation, parametric, multiple and inter-study curves. False
  /// for another name.
  bool OpenResultDialog(const DialogRequest& request, int& shown);

  ParentWindow m_parent;
  StudyListOf m_studies;
};

}  // namespace torvik_10102006
