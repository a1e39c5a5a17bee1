// The grid lines of a report list: every cell drawn as usual, then lines along its right and
// bottom edges in the style's grid colour, as a system list with grid lines shows them.
#pragma once

#include <QStyledItemDelegate>

/// Draws every cell as usual, then the grid lines along its right and bottom edges, in the
/// style's grid colour: the grid of a report list with grid lines.
class CGridLinesDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  /// The colour the lines are drawn in, for a list.
  static QColor LineColour(const QWidget* list);
};
