// The result trees of one side of a curve dialog: part, link and load trees (one shown at a
// time, by the type of the object named beside them) and the trajectory tree's place, which
// stays disabled until trajectories have results of their own.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QBoxLayout;
class QTreeWidget;
class QWidget;

namespace torvik_10102006 {

class CResultTree;
class CTvkObject;

/// One choice of a result tree: the object type, the quantity group and its component, the
/// labels of both, and the item data ((item << 16) | (group + 1000)).
struct ResultChoice {
  int group = 0;
  int item = 0;
  int data = 0;
  std::wstring groupLabel;
  std::wstring itemLabel;
};

class CResultTreeSet {
 public:
  /// The trees named by their identifiers (part, link, load, trajectory), added to the
  /// layout; clicks reach the handler with the command (32859 item, 32869 group).
  CResultTreeSet(QWidget* parent, QBoxLayout* layout, const int ids[4], int studyKind,
                 std::function<void(int)> clicked);
  /// Shows the tree of the object's type (6, 7, 8; a load applied in a link also offers the
  /// link-frame group); any other type hides every tree. False for another type.
  bool ShowFor(CTvkObject* object);
  /// The tree shown, or null.
  CResultTree* Current() const;
  /// The selected item row of the shown tree; false for none or a group row.
  bool ReadChoice(ResultChoice& choice) const;
  /// Shows the tree of the type and selects the item of that data.
  bool Select(int type, int data);
  void SetEnabled(bool enabled);

 private:
  CResultTree* m_trees[3];
  QTreeWidget* m_trajectories;
  int m_nShown = -1;
};

/// The index of the object type among part, link, load, trajectory; -1 for another.
int ResultTypeIndex(int type);

}  // namespace torvik_10102006
