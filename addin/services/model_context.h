// The model's view of the add-in around it: the current mechanism, the dialog state, the
// message service, the tree's notifier, the dialogs and the active assembly, all injected.
#pragma once

#include "addin/services/commands.h"
#include "platform/ui/message_service.h"
#include "shared/utility/utility.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tvk::cad {
class ModelDoc;
}

class CCalculationLog;

namespace torvik_10102006 {

class CTvkObject;
class IResultStoreFactory;
class CMechanism;
class ICadAssembly;

/// The result store every context starts with: the add-in's (`CTvkResult` behind it), which
/// the model installs; null before.
IResultStoreFactory* DefaultResultStoreFactory();
/// Installs the default result store (null: none).
void SetDefaultResultStoreFactory(IResultStoreFactory* factory);

/// The tree window and the open dialog as the model reaches them.
class ITreeNotifier {
 public:
  virtual ~ITreeNotifier() = default;
  /// WM_COMMAND sent (synchronously) to the tree window with an object.
  virtual void Send(std::uint32_t code, CTvkObject* object) = 0;
  /// WM_COMMAND sent with a map of objects.
  virtual void SendMap(std::uint32_t code, const CMapPtrToWord& objects) = 0;
  /// WM_COMMAND posted (handled later) to the tree window.
  virtual void Post(std::uint32_t code, CTvkObject* object) = 0;
  /// WM_COMMAND posted with a second parameter (the calculation window's closing with its
  /// results flag).
  virtual void PostParam(std::uint32_t code, std::intptr_t param) = 0;
  /// WM_COMMAND sent to the add-in's open dialog.
  virtual void SendToOpenDialog(std::uint32_t code) = 0;
  /// The objects selected in the tree window, in the order of selection (none by default).
  virtual std::vector<CTvkObject*> GetTreeSelection() const { return {}; }
  /// A wait window with the animation of that kind (4: a file read) over the tree window,
  /// shown until the handle returned goes; none by default (no window).
  virtual std::shared_ptr<void> ShowWaitWindow(int animation)
  {
    (void)animation;
    return nullptr;
  }
  /// The object alone highlighted in the CAD document, as the player's part list asks: the
  /// document's highlight lists emptied, every object of the mechanism unhighlighted, the
  /// object highlighted and the lists selected in the document. Nothing without a tree.
  virtual void RefreshFromDocument(CTvkObject* object) { (void)object; }
  /// What a window that outlives the command (a modeless curve window) calls to send the
  /// tree window a command with its second parameter, at once; it does nothing once the tree
  /// window has gone. Empty when there is no tree window.
  virtual std::function<void(std::uint32_t, std::intptr_t)> CommandSink() { return {}; }
};

/// A notifier that records every notice, for tests.
class RecordingNotifier : public ITreeNotifier {
 public:
  struct Notice {
    std::uint32_t code = 0;
    CTvkObject* object = nullptr;
    std::vector<void*> objects;  ///< the map's keys, for SendMap
    bool posted = false;
    bool toOpenDialog = false;
    std::intptr_t param = 0;  ///< the second parameter of PostParam
  };

  void Send(std::uint32_t code, CTvkObject* object) override;
  void SendMap(std::uint32_t code, const CMapPtrToWord& objects) override;
  void Post(std::uint32_t code, CTvkObject* object) override;
  void PostParam(std::uint32_t code, std::intptr_t param) override;
  void SendToOpenDialog(std::uint32_t code) override;
  std::vector<CTvkObject*> GetTreeSelection() const override { return selection; }
  void RefreshFromDocument(CTvkObject* object) override { refreshed.push_back(object); }

  /// How many notices of that code were recorded (for that object when one is given).
  int Count(std::uint32_t code, const CTvkObject* object = nullptr) const;
  void Clear() { notices.clear(); }

  std::vector<Notice> notices;
  std::vector<CTvkObject*> selection;  ///< the tree's selection it reports
  std::vector<CTvkObject*> refreshed;  ///< the objects highlighted alone, in order
};

/// A dialog or sheet that the model opens: its class name, the object it is given and a
/// mode (0 add, 1 modify for the definition sheets; otherwise 0).
struct DialogRequest {
  std::wstring dialog;
  CTvkObject* object = nullptr;
  int mode = 0;
  /// The text a dialog edits (the password dialogs): given in, taken back on OK; null for
  /// dialogs without one.
  std::wstring* text = nullptr;
  /// The page a sheet opens on.
  int page = 0;
  /// The files a property window lists as previewable (a load's curve files).
  std::vector<std::wstring> files{};
};

/// Opens the dialogs and sheets that model commands ask for. Modal dialogs return their
/// result (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7); modeless ones 1 when shown, 0 when not.
class IDialogService {
 public:
  virtual ~IDialogService() = default;
  virtual int Open(const DialogRequest& request) = 0;
};

/// Records every request and answers from a queue (1 once it is empty).
class RecordingDialogs : public IDialogService {
 public:
  int Open(const DialogRequest& request) override;
  void QueueAnswer(int answer) { answers.push_back(answer); }
  /// The text a later dialog with a text hands back (the typed password).
  void QueueText(const std::wstring& text) { texts.push_back(text); }
  int Count(const std::wstring& dialog) const;

  std::vector<DialogRequest> requests;
  std::deque<int> answers;
  std::deque<std::wstring> texts;
};

/// The study folders of the document's file as its window last read or wrote it. A run never
/// writes into one of them, so that a window that does not save (another window may have
/// saved the file meanwhile) leaves them as the file has them: the study moves first to a
/// folder of its own, which the window keeps when it saves and removes when it closes
/// without saving.
class IStudyFolders {
 public:
  virtual ~IStudyFolders() = default;
  /// True when the file holds the study folder of that identifier.
  virtual bool IsSaved(const std::wstring& id) const = 0;
  /// A study of this window left the folder of that identifier for `made` (an absolute path),
  /// made for its run.
  virtual void NoteRunFolder(const std::wstring& leftId, const std::wstring& madeId, const std::wstring& made) = 0;
};

/// Dialog results.
enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

/// Everything the model reaches outside itself. Null members mean "none": no tree window
/// (nothing is sent), no dialog service (dialogs are not shown), no assembly.
struct ModelContext {
  CMechanism* mechanism = nullptr;       ///< the current mechanism of the active tree
  ITreeNotifier* notifier = nullptr;     ///< the active tree window and the open dialog
  IDialogService* dialogs = nullptr;
  ICadAssembly* assembly = nullptr;      ///< the active assembly
  std::wstring documentFolder;           ///< the active document's folder (empty: none known)
  std::shared_ptr<tvk::cad::ModelDoc> document;  ///< the active CAD document (configurations, path)
  CCalculationLog* log = nullptr;        ///< the document's computation log (not owned; null: none)
  IStudyFolders* studyFolders = nullptr;  ///< the saved study folders (not owned; null: none known)
  IResultStoreFactory* results = DefaultResultStoreFactory();  ///< opens the studies' result files (null: nothing opens)
  std::shared_ptr<tvk::ui::MessageService> messages;  ///< null: the process's service
  bool dialogOpen = false;      ///< an add-in dialog or sheet is open (registered)
  bool dialogOpenByRule = false;  ///< the flag raised by the application's rule alone (another program's dialog)
  bool menuAvailable = true;    ///< the menus are available (no animation running)
  /// Held while the context lives: a window that outlives its tab's context (the document
  /// closed under it) watches it and leaves the context alone once it went.
  std::shared_ptr<const bool> lifetime = std::make_shared<const bool>(true);

  /// Shows a message box through the context's service; returns the button chosen.
  tvk::ui::MessageButton ShowMessage(const std::wstring& text, tvk::ui::MessageIcon icon,
                                     std::uint32_t buttons = tvk::ui::ButtonOk) const;
};

/// The folder of a document's file, absolute: a relative path is taken from the current
/// folder, so the folder never depends on how the file was named. Empty for a document never
/// saved (an empty path).
std::wstring DocumentFolderOf(const std::string& documentPath);

/// The context in force: the one installed last; with none installed, the one the handler
/// installed by `SetUnscopedContextHandler` gives, else an empty one.
ModelContext& CurrentModelContext();
/// Installs a context (null: the empty one); returns the previous.
ModelContext* SetModelContext(ModelContext* context);

/// Installs a context for the life of a scope.
class ModelContextScope {
 public:
  explicit ModelContextScope(ModelContext& context) : m_previous(SetModelContext(&context)) {}
  ~ModelContextScope() { SetModelContext(m_previous); }
  ModelContextScope(const ModelContextScope&) = delete;
  ModelContextScope& operator=(const ModelContextScope&) = delete;

 private:
  ModelContext* m_previous;
};

/// What `CurrentModelContext` asks when the model is reached with no context installed: in
/// the CAD program every window's handler runs inside its document's context, so such a
/// call is a handler that forgot its own; the program reports it and answers with the
/// context to use (null: the empty one). Tests install none.
using UnscopedContextHandler = ModelContext* (*)();
/// Installs the handler (null: none); returns the previous one.
UnscopedContextHandler SetUnscopedContextHandler(UnscopedContextHandler handler);

/// A handler that runs inside the context it was made with, whoever calls it and with
/// whatever arguments the handler takes: what every signal, timer and event handler of a
/// window that reaches the model is connected through (`InContext`), so that a click works
/// on the window's own document.
template <typename Handler>
class ContextSlot {
 public:
  ContextSlot(ModelContext& context, Handler handler)
      : m_context(&context), m_alive(context.lifetime), m_handler(std::move(handler))
  {
  }

  template <typename... Args>
  auto operator()(Args&&... args) const -> decltype(std::declval<const Handler&>()(std::forward<Args>(args)...))
  {
    // A window left over its document's close (it closes itself then): the context in force.
    if (m_alive.expired()) return m_handler(std::forward<Args>(args)...);
    ModelContextScope scope(*m_context);
    return m_handler(std::forward<Args>(args)...);
  }

 private:
  ModelContext* m_context;
  std::weak_ptr<const bool> m_alive;
  Handler m_handler;
};

/// `handler` run inside `context` while it lives (a window's context is its tab's; a window
/// left over its document's close runs it in the context in force).
template <typename Handler>
ContextSlot<std::decay_t<Handler>> InContext(ModelContext& context, Handler&& handler)
{
  return ContextSlot<std::decay_t<Handler>>(context, std::forward<Handler>(handler));
}

}  // namespace torvik_10102006
