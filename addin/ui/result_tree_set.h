// The result trees of one side of a curve dialog: part, link and load trees (one shown at a
// time, by the type of the object named beside them) and the trajectory tree.
#pragma once

#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"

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
  /// Shows the tree of the object's type (6, 7, 8, 34; a load applied in a link also offers
  /// the link-frame group); any other type hides every tree. False for another type.
  bool ShowFor(CTvkObject* object);
  /// The tree shown, or null.
  CResultTree* Current() const;
  /// The selected item row of the shown tree; false for none or a group row.
  bool ReadChoice(ResultChoice& choice) const;
  /// Shows the tree of the type and selects the item of that data.
  bool Select(int type, int data);
  void SetEnabled(bool enabled);

 private:
  CResultTree* m_trees[4];
  int m_nShown = -1;
};

/// A curve dialog opened modeless over the add-in's tab on the curve (null: a consultation),
/// deleted when closed; null while another dialog is open or without valid results.
template <class Dialog, class Curve>
Dialog* OpenCurveDialog(Curve* curve, bool edit);

/// The index of the object type among part, link, load, trajectory; -1 for another.
int ResultTypeIndex(int type);

template <class Dialog, class Curve>
Dialog* OpenCurveDialog(Curve* curve, bool edit)
{
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen || context.mechanism == nullptr || !context.mechanism->AreResultsValid()) return nullptr;
  auto* dialog = new Dialog(COpenDialog::GetTabWindow());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->SetCurve(curve, edit);
  dialog->show();
  return dialog;
}

}  // namespace torvik_10102006
