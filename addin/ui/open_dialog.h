// The one-open-dialog rule as the add-in's modeless windows follow it: a window registers
// itself as the open dialog while it lives, and the registration ends with it.
#pragma once

class QWidget;

namespace torvik_10102006 {

struct ModelContext;

/// Registers a window as the add-in's open dialog in the model context in force (every
/// command then reports itself unavailable) and as the parent of the windows it opens;
/// `Release` (or the destructor) gives back what was there before.
class COpenDialogRegistration {
 public:
  COpenDialogRegistration() = default;
  ~COpenDialogRegistration() { Release(); }
  COpenDialogRegistration(const COpenDialogRegistration&) = delete;
  COpenDialogRegistration& operator=(const COpenDialogRegistration&) = delete;

  /// Registers the window (a registration held already is released first).
  void Register(QWidget* window);
  /// Ends the registration; nothing when none is held.
  void Release();
  bool IsRegistered() const { return m_window != nullptr; }

 private:
  QWidget* m_window = nullptr;
  QWidget* m_previousWindow = nullptr;
  ModelContext* m_context = nullptr;
  bool m_previousFlag = false;
};

}  // namespace torvik_10102006
