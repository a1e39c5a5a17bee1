// Column shares, centred check boxes and grid lines of the add-in's report lists.
#include "addin/ui/controls/list_columns.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCollator>
#include <QListWidget>
#include <QLocale>
#include <QTreeWidget>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <functional>

namespace torvik_10102006 {

namespace {

// Runs its work whenever the widget it watches is resized.
class ResizeWatch : public QObject {
 public:
  // The watch is a child of the widget it watches and ends with it, so callers keep no pointer.
  // The work also runs once here, which sets the columns before any resize arrives.
  ResizeWatch(QWidget* watched, std::function<void()> apply) : QObject(watched), m_apply(std::move(apply))
  {
    watched->installEventFilter(this);
    m_apply();
  }

  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Resize) m_apply();
    // False lets the widget handle its own resize as well.
    return false;
  }

 private:
  std::function<void()> m_apply;
};

// Shows a list's cell tips when the pointer rests on a cell.
class CellTipWatch : public QObject {
 public:
  CellTipWatch(QAbstractItemView* list, CutTest cut) : QObject(list), m_list(list), m_cut(std::move(cut))
  {
    // Help events of an item view arrive at its viewport, and their position is in viewport
    // coordinates, as indexAt expects.
    list->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_list->indexAt(help->pos());
    const QString tip = index.isValid() ? CellTip(m_list, index, m_cut) : QString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, m_list->viewport(), m_list->visualRect(index));
    }
    // Handled in both cases, so the view's own tip code doesn't run after this one.
    return true;
  }

 private:
  QAbstractItemView* m_list;
  CutTest m_cut;
};

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
  return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

}  // namespace

void KeepColumnShares(QAbstractScrollArea* list, QHeaderView* header, std::vector<int> numerators, int denominator,
                      int less, int lastLess)
{
  header->setStretchLastSection(false);
  new ResizeWatch(list, [=] {
    // The scroll bar's width is taken off whether or not the bar shows, so the columns don't jump
    // when it appears. With a list of 400, a bar of 17, a frame of 1 and `less` 4, the width is
    // 377; numerators 1 and 2 over 4 give 94 and 188, and the last column gets the remaining 95
    // less `lastLess`.
    const int width =
        list->width() - list->verticalScrollBar()->sizeHint().width() - 2 * list->frameWidth() - less;
    int used = 0;
    int column = 0;
    for (int numerator : numerators) {
      const int share = std::max(0, width * numerator / denominator);
      header->resizeSection(column++, share);
      used += share;
    }
    // `column` now equals the number of numerators, so this is the column after the shared ones.
    // It also takes up the pixels lost in the integer divisions.
    if (column < header->count()) header->resizeSection(column, std::max(0, width - used - lastLess));
  });
}

void KeepFirstColumnAndEqualShares(QAbstractScrollArea* list, QHeaderView* header, int first, int less)
{
  header->setStretchLastSection(false);
  QWidget* client = list->viewport();
  // Watches the viewport, not the list, because the viewport also changes size when a scroll bar
  // appears or goes.
  new ResizeWatch(client, [=] {
    header->resizeSection(0, first);
    const int others = header->count() - 1;
    // A grid with one column has nothing to share, and the division below would be by zero.
    if (others <= 0) return;
    // For a client width of 500, a first column of 50, three others and `less` 2: 450 / 3 - 2 =
    // 148 each.
    const int share = std::max(0, (client->width() - first) / others - less);
    for (int column = 1; column <= others; ++column) header->resizeSection(column, share);
  });
}

void KeepClientShares(QAbstractScrollArea* list, QHeaderView* header, std::vector<int> numerators, int denominator)
{
  header->setStretchLastSection(false);
  QWidget* client = list->viewport();
  new ResizeWatch(client, [=] {
    int column = 0;
    // Each share is rounded down and no column takes the rest: three thirds of 100 pixels give 33
    // each and leave one pixel free.
    for (int numerator : numerators) header->resizeSection(column++, std::max(0, client->width() * numerator / denominator));
  });
}

bool IsTextCut(const QAbstractItemView* list, const QModelIndex& index)
{
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return false;
  const QStyle* style = list->style();
  // The view's margin each side of a cell's text, check box and icon.
  const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  // Each part of the cell costs its own width plus the margins. A cell of 100 with margins of 6
  // leaves 94; a check box of 13 brings that to 75, so a text 80 wide counts as cut.
  int room = list->visualRect(index).width() - margins;
  if (index.data(Qt::CheckStateRole).isValid()) room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) + margins;
  if (!index.data(Qt::DecorationRole).isNull()) {
    const int icon = list->iconSize().isValid() ? list->iconSize().width()
                                                : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    room -= icon + margins;
  }
  return list->fontMetrics().horizontalAdvance(text) > room;
}

QString CellTip(const QAbstractItemView* list, const QModelIndex& index, const CutTest& cut)
{
  const QString own = index.data(Qt::ToolTipRole).toString();
  if (!own.isEmpty()) return own;
  // An empty `cut` function converts to false, which selects the default test.
  const bool isCut = cut ? cut(index) : IsTextCut(list, index);
  return isCut ? index.data(Qt::DisplayRole).toString() : QString();
}

void ShowCellTips(QAbstractItemView* list, CutTest cut) { new CellTipWatch(list, std::move(cut)); }

// Both the painting and the mouse test use this rectangle, so the area that reacts to a click is
// the box that is drawn.
QRect CCentredCheckDelegate::CheckRect(const QStyleOptionViewItem& option)
{
  QStyle* style = StyleOf(option);
  const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                   style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(option.rect.center());
  return rect;
}

void CCentredCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  if (!(cell.features & QStyleOptionViewItem::HasCheckIndicator)) {
    // Gets the untouched option, since the base class fills in its own copy from the index.
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyle* style = StyleOf(option);
  const Qt::CheckState state = cell.checkState;
  // Without this feature the style draws the background, selection and text but no box of its own
  // at the left; the centred box is then painted on top.
  cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
  QStyleOptionViewItem check = cell;
  check.rect = CheckRect(option);
  // The style reads the box's look from these flags, so the old ones go before exactly one is set.
  // Dropping the focus flag keeps a focus mark off the box.
  check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus);
  check.state |= state == Qt::Checked ? QStyle::State_On : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                                          : QStyle::State_Off;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
}

bool CCentredCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
  const Qt::ItemFlags flags = index.flags();
  if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled)) {
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // Taken here, so that only the release toggles.
      return CheckRect(option).contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Only a left release inside the box goes on to the toggle; elsewhere in the cell the event
      // is left to the view.
      if (mouse->button() != Qt::LeftButton || !CheckRect(option).contains(mouse->position().toPoint())) return false;
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
      break;
    }
    default:
      return false;
  }
  // A partially checked box counts as not checked, so toggling it gives Checked.
  const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool SortsBefore(const QString& a, const QString& b)
{
  // Built on the first call and shared by all later comparisons, as a sort calls this many times.
  static const QCollator collator = [] {
    QCollator french{QLocale(QLocale::French, QLocale::France)};
    french.setCaseSensitivity(Qt::CaseInsensitive);
    return french;
  }();
  // For "a" and "A" the collator returns 0 and the character codes decide, putting "A" (65) before
  // "a" (97). Two different texts are therefore never taken as equal, and their order doesn't
  // depend on where they stood before.
  const int order = collator.compare(a, b);
  // Texts the alphabet holds equal ("a" and "A") keep an order of their own.
  return order != 0 ? order < 0 : a < b;
}

bool CSortedTreeItem::operator<(const QTreeWidgetItem& other) const
{
  // An item outside a tree has no sort column and compares by its first one.
  const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
  return SortsBefore(text(column), other.text(column));
}

bool CSortedListItem::operator<(const QListWidgetItem& other) const { return SortsBefore(text(), other.text()); }

}  // namespace torvik_10102006
