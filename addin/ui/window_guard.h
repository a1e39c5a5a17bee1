// A window's guard of the model objects it edits or shows: the objects it holds wait for it
// (the model refuses to delete them), and when one goes all the same the window drops it at
// once and closes, with a message, once the model's work is over.
#pragma once

#include "addin/model/object_guard.h"

#include <functional>
#include <vector>

class QWidget;

namespace torvik_10102006 {

class CWindowGuard {
 public:
  /// The message of a window whose held object went all the same ("%s": its title).
  static const wchar_t* const kObjectGoneText;

  /// `forget` drops the window's pointers to an object that is going (nothing else may be
  /// touched then); `close` closes the window, called from the event loop after the message.
  CWindowGuard(QWidget& window, std::function<void(CTvkObject*)> forget, std::function<void()> close);

  /// Holds those objects in place of those held before (null entries skipped); the window's
  /// title names it in the refusals.
  void Hold(const std::vector<CTvkObject*>& objects);
  void ReleaseAll() { m_guard.ReleaseAll(); }
  /// True once a held object went: the window only waits for its close.
  bool Gone() const { return m_gone; }

 private:
  void OnGone(CTvkObject* object);

  QWidget& m_window;
  std::function<void(CTvkObject*)> m_forget;
  std::function<void()> m_close;
  CObjectGuard m_guard;
  bool m_gone = false;
};

}  // namespace torvik_10102006
