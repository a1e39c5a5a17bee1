// What the add-in's report lists draw as the system's lists do: columns kept at shares of
// the list's width, check boxes in the middle of their cells, and grid lines between cells.
#pragma once

#include "shared/controls/grid_lines.h"

#include <QListWidgetItem>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include <functional>
#include <vector>

class QAbstractItemView;
class QAbstractScrollArea;
class QHeaderView;

namespace torvik_10102006 {

/// Keeps a list's columns at shares of its width each time the list is resized. The width
/// shared is the list's own less its vertical scroll bar, its border and `less` pixels; each
/// column but the last gets its numerator over `denominator` of it, the last what remains
/// less `lastLess` pixels.
void KeepColumnShares(QAbstractScrollArea* list, QHeaderView* header, std::vector<int> numerators, int denominator,
                      int less, int lastLess);

/// Keeps a grid's first column `first` pixels wide and each of its other columns an equal
/// share of the rest of its client width (integer division) less `less` pixels, each time the
/// grid's client area is resized.
void KeepFirstColumnAndEqualShares(QAbstractScrollArea* list, QHeaderView* header, int first, int less);

/// Keeps a list's columns at shares of its client width, column i `numerators[i]` over
/// `denominator` of it, each time the client area is resized.
void KeepClientShares(QAbstractScrollArea* list, QHeaderView* header, std::vector<int> numerators, int denominator);

/// Whether a cell's text is wider than the room its cell leaves it (beside its check box and
/// icon, within the view's margins).
bool IsTextCut(const QAbstractItemView* list, const QModelIndex& index);
/// Whether a cell shows its text cut.
using CutTest = std::function<bool(const QModelIndex&)>;
/// The tip of a cell: its own tip when it has one, else its whole text when `cut` (by default
/// `IsTextCut`) says the cell shows it cut, else nothing.
QString CellTip(const QAbstractItemView* list, const QModelIndex& index, const CutTest& cut = {});
/// Shows `CellTip` when the pointer rests on a cell of the list; no tip where it is empty.
void ShowCellTips(QAbstractItemView* list, CutTest cut = {});

/// Draws the check box of a checkable cell in the middle of the cell, where a click or the
/// space bar toggles it; other cells as usual.
class CCentredCheckDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  /// Where the check box of a cell is drawn.
  static QRect CheckRect(const QStyleOptionViewItem& option);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

/// The grid lines of report lists (shared with the other libraries' lists).
using ::CGridLinesDelegate;

/// Whether text a comes before text b in a sorted list of the system: by the language's
/// alphabet (French), case ignored ("cahier" before "Écrou" before "zèbre"), not by character
/// code, which puts every capital and "É" after "z".
bool SortsBefore(const QString& a, const QString& b);

/// A row of a sorted tree list ordered by `SortsBefore` in its sort column.
class CSortedTreeItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override;
};

/// A row of a sorted list ordered by `SortsBefore`.
class CSortedListItem : public QListWidgetItem {
 public:
  using QListWidgetItem::QListWidgetItem;
  bool operator<(const QListWidgetItem& other) const override;
};

}  // namespace torvik_10102006
