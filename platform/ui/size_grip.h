// Dialogs with a size grip: the grip is drawn in the bottom-right corner over whatever lies
// there, so the dialog's layout keeps its bottom margin at least as tall as the grip.
#pragma once

#include <QDialog>
#include <QLayout>
#include <QSizeGrip>

#include <algorithm>

namespace tvk::ui {

/// Widens the bottom margin of the dialog's layout to its size grip's height (nothing when
/// the dialog has no grip or no layout).
inline void KeepClearOfSizeGrip(QDialog& dialog)
{
  const auto* grip = dialog.findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly);
  QLayout* layout = dialog.layout();
  if (grip == nullptr || layout == nullptr) return;
  QMargins margins = layout->contentsMargins();
  margins.setBottom(std::max(margins.bottom(), grip->sizeHint().height()));
  layout->setContentsMargins(margins);
}

}  // namespace tvk::ui
