// The add-in's one open dialog, registered in one place: the dialog, sheet or calculation
// window open over the model, which the curve window takes as its parent (else the tab), and
// the application object's one-open-dialog rule, which the host installs while it runs.
#pragma once

#include <memory>

class QWidget;

namespace torvik_10102006 {

/// The application object's side of the rule: a window registered while it is open greys
/// the mechanism's commands and blocks the document's user interface.
class IOpenDialogRule {
 public:
  virtual ~IOpenDialogRule() = default;
  /// Registers the window (null unregisters); see `CTorvikApp::SetOpenDialog`.
  virtual void SetOpenDialog(const void* window, bool isDialog, int animation) = 0;
  virtual const void* GetOpenDialog() const = 0;
  /// A window of this add-in or of the planar edition is open: every tab refuses and greys
  /// what would change its mechanism, not only the tab that opened it.
  virtual bool IsDialogOpen() const { return GetOpenDialog() != nullptr; }
  /// No animation runs in the open window (the menus of options, curves and help usable).
  virtual bool IsMenuAvailable() const { return true; }
  /// An animation runs in the open window (the menus may be unavailable for another reason:
  /// the planar edition's dialog).
  virtual bool IsAnimating() const { return false; }
};

struct ModelContext;

/// The rule's state given to a tab's context: the context's flag raised while the rule
/// reports an open window the context does not know of (another tab's, or the planar
/// edition's), and taken back once the rule reports none; a flag raised by the context's own
/// registrations is left alone.
void FollowOpenDialogRule(ModelContext& context, const IOpenDialogRule& rule);
/// The same with the rule installed; nothing without one.
void FollowOpenDialogRule(ModelContext& context);

class COpenDialog {
 public:
  /// The add-in's open dialog (null: none); returns the previous.
  static QWidget* Set(QWidget* dialog);
  static QWidget* Get();
  /// The active tab's window, the curve window's parent when no dialog is open.
  static QWidget* SetTabWindow(QWidget* tab);
  static QWidget* GetTabWindow();

  /// The application's rule (null: none, as without the CAD program); returns the previous.
  static IOpenDialogRule* SetRule(IOpenDialogRule* rule);
  static IOpenDialogRule* GetRule();
};

/// A window's registration as the open dialog while it lives: the add-in's open dialog (the
/// parent of the windows it opens), the flag of the model context in force, with which
/// every command reports itself unavailable, and the application's rule (the mechanism's
/// menu items and toolbar buttons greyed, the document blocked, a delete refused). `Release`
/// (or the destructor) gives back what was there before: a window opened over another gives
/// the rule back to it.
class COpenDialogRegistration {
 public:
  COpenDialogRegistration() = default;
  ~COpenDialogRegistration() { Release(); }
  COpenDialogRegistration(const COpenDialogRegistration&) = delete;
  COpenDialogRegistration& operator=(const COpenDialogRegistration&) = delete;

  /// Registers the window (a registration held already is released first); `animation` 1
  /// while the window plays an animation (the menus unavailable).
  void Register(QWidget* window, int animation = 0);
  /// The window's animation started (1) or stopped (0), told to the rule while it holds it,
  /// and given back to the rule with the window when a window opened over it closes.
  void SetAnimation(int animation);
  /// Ends the registration; nothing when none is held.
  void Release();
  bool IsRegistered() const { return m_window != nullptr; }
  /// The model context of the tab that opened the window (null while not registered, and
  /// once that tab went with its document): the window's own commands run in it, as the
  /// tab's commands do.
  ModelContext* Context() const { return m_window != nullptr ? LiveContext() : nullptr; }
  /// The context the window's own commands run in: the opening tab's while registered (and
  /// alive), else the one in force.
  ModelContext& CommandContext() const;

 private:
  /// The opening tab's context while it lives (its document not closed).
  ModelContext* LiveContext() const;

  QWidget* m_window = nullptr;
  QWidget* m_previousWindow = nullptr;
  const void* m_previousRuleWindow = nullptr;
  bool m_previousIsRegistration = false;  ///< the previous holder was a registered window
  ModelContext* m_context = nullptr;
  std::weak_ptr<const bool> m_contextAlive;
  bool m_previousFlag = false;
};

}  // namespace torvik_10102006
