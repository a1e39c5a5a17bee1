// The logic of the "Confirmer effacer" dialog apart from its window: the objects still to
// be asked about, the one in turn with its dependants, and the deletion in the order that
// takes dependants before what they depend on.
#pragma once

#include "shared/utility/utility.h"

#include <functional>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CMechanism;
class CTvkCollection;
class CTvkObject;

class CDeleteConfirmation {
 public:
  /// The dialog's answers (its button identifiers) and its results.
  enum Answer : int { kYes = 1032, kYesToAll = 1033, kNo = 1034, kCancel = 2 };
  enum Result : int { kResultYes = 6, kResultNo = 7, kResultCancel = 2 };

  /// Works on the mechanism's collections.
  explicit CDeleteConfirmation(CMechanism& mechanism);

  /// The tree's inter-study curves, out of which those curves are deleted (none: they stay).
  void SetInterStudyCurves(CTvkCollection* curves) { m_interStudyCurves = curves; }
  /// The list to ask about; the object in turn is the last one.
  void SetObjects(const std::vector<CTvkObject*>& objects);
  bool HasObjects() const { return !m_objects.empty(); }
  /// The label of the object in turn: "name  ( type )".
  std::wstring CurrentLabel() const;
  /// The labels of the live dependants of the object in turn, in their recorded order.
  std::vector<std::wstring> CurrentDependants() const;
  bool CanYes() const { return !m_objects.empty(); }
  bool CanYesToAll() const { return m_objects.size() >= 2; }

  /// One answer; true while the dialog stays open. Result() then tells how it ended.
  bool Answer(int answer);
  int Result() const { return m_result; }

  /// Runs the dialog's questions with an answer source (the dialog's buttons); the result.
  int Run(const std::function<int(const CDeleteConfirmation&)>& ask);

  /// An object's label: name, "  ( ", type name, " )".
  static std::wstring Label(CTvkObject& object);

 private:
  void DeleteCurrent();
  void DeleteObject(CTvkObject* object);

  CMechanism& m_mechanism;
  CTvkCollection* m_interStudyCurves = nullptr;
  std::vector<CTvkObject*> m_objects;
  bool m_structureChanged = false;
  int m_result = kResultCancel;
};

}  // namespace torvik_10102006
