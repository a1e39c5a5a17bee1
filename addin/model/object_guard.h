// The guards of model objects' lives: a window that edits or shows model objects holds them
// through a guard, the model refuses to delete or rebuild what an open window holds, and a
// held object that goes anyway (its document closes) is announced to its holders.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace torvik_10102006 {

class CTvkObject;

/// One window's hold on the model objects it edits or shows. While an object is held, the
/// model's deletions and rebuilds that would take it away are refused with a message naming
/// the object and the window ("the deletion waits for the window"); when the object is
/// destroyed all the same (the mechanism or its document goes), the guard forgets it and
/// calls its handler, which must only drop the window's pointers and let the window close
/// later: the object is no longer whole when the handler runs.
class CObjectGuard {
 public:
  using GoneHandler = std::function<void(CTvkObject* object)>;

  /// A guard for the window of that title (the refusal names it; empty: a window of the
  /// add-in).
  explicit CObjectGuard(std::wstring holder = {}, GoneHandler gone = {});
  ~CObjectGuard();
  CObjectGuard(const CObjectGuard&) = delete;
  CObjectGuard& operator=(const CObjectGuard&) = delete;

  void SetHolder(const std::wstring& holder) { m_holder = holder; }
  /// The title of the window holding the objects (empty: a window of the add-in).
  const std::wstring& GetHolder() const { return m_holder; }
  void SetGoneHandler(GoneHandler gone) { m_gone = std::move(gone); }

  /// Holds an object (null and objects held already are ignored).
  void Hold(CTvkObject* object);
  void Release(const CTvkObject* object);
  void ReleaseAll() { m_held.clear(); }
  bool Holds(const CTvkObject* object) const;
  const std::vector<CTvkObject*>& Held() const { return m_held; }

  /// The guard that holds the object, or null.
  static const CObjectGuard* HolderOf(const CTvkObject* object);
  /// The guard of a named window (a sheet, a result window) that holds the object, or null;
  /// the nameless hold of a modal dialog waiting on the object is passed over.
  static const CObjectGuard* WindowHolderOf(const CTvkObject* object);
  /// When one of the objects is held by an open window: tells the user which and where, and
  /// answers true (the caller deletes nothing). False when none is held.
  static bool RefuseDeletion(const std::vector<CTvkObject*>& objects);
  /// The model's notice that an object is being destroyed: every guard holding it forgets it
  /// and calls its handler. Called by the object base's destructor.
  static void NotifyDestroyed(CTvkObject* object);

  /// The refusal's text for an object of that name held by the window of that title (none:
  /// a window of the add-in).
  static std::wstring RefusalText(const std::wstring& object, const std::wstring& holder);

 private:
  std::wstring m_holder;
  GoneHandler m_gone;
  std::vector<CTvkObject*> m_held;
};

}  // namespace torvik_10102006
