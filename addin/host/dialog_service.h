// The dialogs that model commands ask for, opened over the tab that handles the command;
// the windows this program does not show yet are answered by a message naming them.
#pragma once

#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"

#include <functional>
#include <string>
#include <vector>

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

  /// The heading of the messages met while the studies were read.
  static const wchar_t* const kLoadMessagesHeading;
  /// Shows the items in one error-list window over the tab with that heading (modal); without
  /// a window, one message holding the heading and every item, one per line.
  void ShowErrorList(const std::vector<CErrorItem>& items, const std::wstring& heading);

 private:
  int OpenTrajectoryDialog(const DialogRequest& request, QWidget* parent);
  int OpenDelete(const DialogRequest& request, QWidget* parent);
  /// The result windows: consultation, parametric, multiple and inter-study curves. False
  /// for another name.
  bool OpenResultDialog(const DialogRequest& request, int& shown);
  /// The link definition sheet on the link (a new one is handed over to the sheet).
  int OpenLinkSheet(const DialogRequest& request, QWidget* parent);
  int OpenLoadSheet(const DialogRequest& request, QWidget* parent);
  int OpenGravity(const DialogRequest& request, QWidget* parent);
  int OpenSpringDrawing(const DialogRequest& request, QWidget* parent);
  /// The friction dialog on the link's values (the mask in the request's mode).
  int OpenLinkOptions(const DialogRequest& request, QWidget* parent);
  int OpenExport(const DialogRequest& request, QWidget* parent);

  ParentWindow m_parent;
  StudyListOf m_studies;
};

/// The error-list window (Kinomat's) over `parent`: the heading above the items, the help file
/// "XR_Errors.chm" of the program folder ("DLLPath" of the installation's home key). Modal;
/// its result.
int ShowErrorListWindow(QWidget* parent, const std::vector<CErrorItem>& items, const std::wstring& heading);

}  // namespace torvik_10102006
