// The script's window commands: acting on the window on top of the CAD program (a modal
// dialog, a popup menu or an add-in's open dialog) or on any top-level window by name, the
// way a person would: pressing, typing, ticking, closing, capturing, waiting.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace tvk::cadhost {

/// Remembers the order in which top-level windows were shown, so that "the window on top" is
/// the one shown last that is still visible (after a popup menu and a modal dialog).
class WindowTracker : public QObject {
 public:
  explicit WindowTracker(QWidget* main);
  ~WindowTracker() override;

  /// The popup menu, else the active modal window, else the window shown last that is still
  /// visible; never the main window. Null when there is none.
  QWidget* Top() const;
  /// The visible top-level window whose objectName or title is `name`, the one shown last
  /// first; null when there is none.
  QWidget* Named(const std::string& name) const;
  /// Every window shown since the tracker was made, in the order shown, one line each: its
  /// objectName and its title as they were when it showed. Besides top-level windows it
  /// lists the named windows shown inside another (an add-in's wait window over its tab),
  /// those named by Qt itself ("qt_...") and by a number (a dialog's control) left out.
  std::string ShownLog() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* main_;
  std::vector<QPointer<QWidget>> shown_;
  std::vector<std::string> log_;
};

/// Where a line stands: done, still waiting (for a window or a control's state), or failed;
/// `why` tells what is missing or wrong.
enum class Step { kDone, kNotYet, kFailed };
/// What a waiting line tries again on every turn of the event loop.
using WaitCondition = std::function<Step(std::string& why)>;

/// Writes a script's text output to the file named, or to the standard output for "-".
bool WriteScriptText(const std::string& text, const std::string& file, std::string& why);

/// The question a save file dialog asks before it replaces a file that exists ("rapport.txt
/// existe déjà. Voulez-vous le remplacer ?"), while it waits for its answer; empty otherwise.
/// A "window file" line that opens it is answered by the script's next line.
std::string ReplaceQuestion();
/// True when the line `w` acts on the window on top without a name, as an answer to the
/// question that waits there does: "window press|close|key ...", or looks at it first
/// ("window capture|dump|wait ...").
bool AnswersTheWindowOnTop(const std::vector<std::string>& w);

/// Keys typed one by one into a control, as a keyboard types them (an input method's event for
/// a character that has no key of its own).
void TypeKeys(QWidget* control, const QString& text);
/// A window's cancel, like its title bar's cross: a dialog rejected, another window closed.
Step CloseWindow(QWidget* window);
/// A file dialog on top answered with a path, as "Open" or "Save" would (see "window file").
Step AnswerFile(QWidget* window, const QString& path, std::string& why);

/// Runs "window [NAME] VERB ...", `w` being the line's words. False with the reason; a line
/// that must wait (for its window or a control's state) sets `wait` and returns true.
bool RunWindowCommand(const WindowTracker& windows, const std::vector<std::string>& w, std::string& why,
                      WaitCondition& wait);

}  // namespace tvk::cadhost
