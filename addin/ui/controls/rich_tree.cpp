// The tree controls: item colours and bold, and the multiple selection in picking order with
// its mouse rules, the guarded label edit, the background colour and the item helpers.
#include "addin/ui/controls/rich_tree.h"

#include "addin/services/commands.h"
#include "addin/ui/tvk_registry_key.h"
#include "shared/controls/colorref.h"

#include <QColorDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <algorithm>

namespace torvik_10102006 {

namespace {

// Width added to a label's text for its margins (the label edit starts inside it).
constexpr int kLabelMargin = 6;

}  // namespace

// ---- CTreeCtrlEx ----

/// Draws a coloured, selected item like the others while the tree has not the focus, and
/// starts a label edit with the text the tree gives.
class CTreeCtrlEx::Delegate : public QStyledItemDelegate {
 public:
  // Parented to the tree, which therefore frees it: setItemDelegate does not take ownership.
  explicit Delegate(CTreeCtrlEx& tree) : QStyledItemDelegate(&tree), m_tree(tree) {}

  // Opens the protected initStyleOption to the tree, so that HitTest and LabelPoint measure icon
  // and text with the same style option the painting uses.
  void Init(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    auto* line = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* item = m_tree.itemFromIndex(index);
    // An editor that is not a line edit, or an index without an item, gets Qt's own filling.
    if (line == nullptr || item == nullptr) return QStyledItemDelegate::setEditorData(editor, index);
    line->setText(m_tree.EditorText(item));
    line->selectAll();
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    COLORREF colour = 0;
    const QTreeWidgetItem* item = m_tree.itemFromIndex(index);
    // Dropping the selected state makes the style paint the item in its own foreground over the
    // plain background. Items without a stored colour keep the highlight whether or not the tree
    // has the focus.
    if (item != nullptr && !m_tree.hasFocus() && m_tree.GetItemColor(item, colour)) {
      option->state &= ~QStyle::State_Selected;
    }
  }

 private:
  CTreeCtrlEx& m_tree;
};

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
  setItemDelegate(new Delegate(*this));
}

CTreeCtrlEx::~CTreeCtrlEx() = default;

void CTreeCtrlEx::SetItemBold(QTreeWidgetItem* item, bool bold)
{
  if (item == nullptr) return;
  QFont font = item->font(0);
  font.setBold(bold);
  item->setFont(0, font);
}

bool CTreeCtrlEx::IsItemBold(const QTreeWidgetItem* item) const { return item != nullptr && item->font(0).bold(); }

void CTreeCtrlEx::SetItemColor(QTreeWidgetItem* item, COLORREF colour)
{
  if (item == nullptr) return;
  m_colours[item] = colour;
  ApplyColour(item);
}

bool CTreeCtrlEx::GetItemColor(const QTreeWidgetItem* item, COLORREF& colour) const
{
  const auto found = m_colours.find(item);
  if (found == m_colours.end()) return false;
  colour = found->second;
  return true;
}

void CTreeCtrlEx::ClearItemColors()
{
  // ApplyColour looks each item up in m_colours, so the map must be empty before the loop: the
  // lookup then fails and the item's foreground is reset. The moved copy only supplies the list of
  // items to visit.
  auto colours = std::move(m_colours);
  m_colours.clear();
  for (const auto& [item, colour] : colours) ApplyColour(const_cast<QTreeWidgetItem*>(item));
}

void CTreeCtrlEx::ApplyColour(QTreeWidgetItem* item)
{
  COLORREF colour = 0;
  if (!GetItemColor(item, colour)) {
    // An empty value removes the item's own foreground, so the view falls back to its palette.
    item->setData(0, Qt::ForegroundRole, QVariant());
  } else if (colour == kWindowText) {
    item->setForeground(0, palette().color(QPalette::Text));
  } else {
    item->setForeground(0, FromColorRef(colour));
  }
}

void* CTreeCtrlEx::GetItemData(const QTreeWidgetItem* item)
{
  // An item whose data was never set holds an empty variant, which reads as null too.
  return item ? item->data(0, kDataRole).value<void*>() : nullptr;
}

void CTreeCtrlEx::SetItemData(QTreeWidgetItem* item, void* data)
{
  if (item != nullptr) item->setData(0, kDataRole, QVariant::fromValue(data));
}

void CTreeCtrlEx::ForgetItem(QTreeWidgetItem* item) { m_colours.erase(item); }

void CTreeCtrlEx::ForgetAllItems() { m_colours.clear(); }

QString CTreeCtrlEx::EditorText(QTreeWidgetItem* item) { return item->text(0); }

// Runs while the rows are still attached, so the children can be walked and the pointers are good.
// Each item of the branches goes through the virtual ForgetItem, which lets a deriving class drop
// its own references before the items go.
void CTreeCtrlEx::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
  // Every item of the removed branches.
  std::vector<QTreeWidgetItem*> stack;
  // An invalid parent index gives null here, which means that the rows are top-level items.
  QTreeWidgetItem* above = itemFromIndex(parent);
  for (int row = start; row <= end; ++row) {
    QTreeWidgetItem* item = above ? above->child(row) : topLevelItem(row);
    if (item != nullptr) stack.push_back(item);
  }
  while (!stack.empty()) {
    QTreeWidgetItem* item = stack.back();
    stack.pop_back();
    for (int i = 0; i < item->childCount(); ++i) stack.push_back(item->child(i));
    ForgetItem(item);
  }
  QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void CTreeCtrlEx::reset()
{
  // The whole model went (clear): its items are gone already.
  ForgetAllItems();
  // The base comes after the maps are emptied, so nothing it triggers can find a pointer to a
  // deleted item.
  QTreeWidget::reset();
}

void CTreeCtrlEx::focusInEvent(QFocusEvent* event)
{
  QTreeWidget::focusInEvent(event);
  // The delegate decides by the focus whether a coloured item shows its highlight, so a focus
  // change has to repaint the rows.
  viewport()->update();
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event)
{
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

// ---- CRichTreeCtrl ----

const wchar_t* const CRichTreeCtrl::kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";
const wchar_t* const CRichTreeCtrl::kBackgroundValue = L"couleur du fond de l'arbre";

CRichTreeCtrl::CRichTreeCtrl(QWidget* parent) : CTreeCtrlEx(parent)
{
  setHeaderHidden(true);
  // The selection map is the selection: Qt's only shows it.
  setSelectionMode(QAbstractItemView::NoSelection);
  // With all triggers off, an edit starts only through editItem, which edit() recognises by its
  // trigger.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // OnItemDoubleClick toggles the branch itself; Qt's own expansion would toggle it a second time.
  setExpandsOnDoubleClick(false);
  // itemChanged fires for any role, so this slot has to tell a label edit from a change of font,
  // colour or flags, and from the control's own writes, which m_settingText marks.
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column != 0 || m_settingText) return;
    // Each item remembers the label it shows: only a new text is the end of a label edit.
    const QVariant known = item->data(0, kLabelRole);
    const QString text = item->text(0);
    if (known.isValid() && known.toString() == text) return;
    // Remembered before the early return below, so a label seen for the first time or set while
    // m_filling is on becomes the known one without counting as an edit.
    RememberLabel(item);
    if (m_filling || !known.isValid()) return;
    // The edit's text, once the change is over: the hooks may rebuild the tree.
    const QPersistentModelIndex index(indexFromItem(item));
    QMetaObject::invokeMethod(
        this, [this, index, text] { EndLabelEdit(index, text); }, Qt::QueuedConnection);
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    if (item != nullptr) OnItemDoubleClick(item);
  });
  SetBkColor(m_background);
}

CRichTreeCtrl::~CRichTreeCtrl() = default;

void CRichTreeCtrl::SetBkColor(COLORREF colour)
{
  m_background = colour;
  QPalette colours = palette();
  colours.setColor(QPalette::Base, FromColorRef(colour));
  setPalette(colours);
  viewport()->update();
}

void CRichTreeCtrl::ChooseBackgroundColour()
{
  // The dialog is opened without blocking, so the method returns before a colour is chosen. The
  // dialog deletes itself on closing, and colorSelected comes only when the user accepts, so
  // cancelling leaves the colour as it was.
  auto* dialog = new QColorDialog(FromColorRef(m_background), this);
  dialog->setObjectName("CColorDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
    const COLORREF colour = ToColorRef(chosen);
    SetBkColor(colour);
    // Kept only where the options are already kept.
    CTvkRegistryKey key;
    if (key.Open(L"Options", false)) key.SetBinaryValue(&colour, sizeof colour, kBackgroundValue);
  });
  dialog->open();
}

void CRichTreeCtrl::SetSelected(QTreeWidgetItem* item, bool selected)
{
  // Ignores null and any item that is not in this tree. Selecting through the item works although
  // the selection mode is NoSelection, since that mode limits only what the user's input selects.
  if (item != nullptr && item->treeWidget() == this) item->setSelected(selected);
}

void CRichTreeCtrl::ClearSelection()
{
  // The first root is deselected even when the map does not hold it; in an empty tree it is null,
  // which SetSelected ignores.
  SetSelected(topLevelItem(0), false);
  // Reads the stored pointers, so they must still be alive here; after the items are gone,
  // ForgetAllItems is the one to use.
  for (const auto& [item, number] : m_selection) SetSelected(item, false);
  m_selection.clear();
  m_counter = 0;
}

// An item picked again keeps its place in the vector but takes a new number. Picking A, B, A gives
// A the number 2 and B the number 1: GetSelectedItem(1) is still A, while GetSelectionInOrder
// returns B, then A.
void CRichTreeCtrl::AddToSelection(QTreeWidgetItem* item)
{
  if (item == nullptr) return;
  SetSelected(item, true);
  const auto found = std::find_if(m_selection.begin(), m_selection.end(),
                                  [item](const auto& entry) { return entry.first == item; });
  if (found != m_selection.end()) {
    found->second = m_counter++;
  } else {
    m_selection.emplace_back(item, m_counter++);
  }
}

QTreeWidgetItem* CRichTreeCtrl::GetSelectedItem(int n) const
{
  if (n <= 0 || n > GetSelectedCount()) return nullptr;
  return m_selection[static_cast<std::size_t>(n - 1)].first;
}

// Sorts a copy by number, so the map keeps its own order, on which GetSelectedItem relies.
std::vector<QTreeWidgetItem*> CRichTreeCtrl::InOrder(const std::vector<std::pair<QTreeWidgetItem*, int>>& map)
{
  auto sorted = map;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<QTreeWidgetItem*> items;
  for (const auto& [item, number] : sorted) items.push_back(item);
  return items;
}

std::vector<QTreeWidgetItem*> CRichTreeCtrl::GetSelectionInOrder() const { return InOrder(m_selection); }

std::vector<QTreeWidgetItem*> CRichTreeCtrl::GetDeselectedItems()
{
  // Reduces m_previous itself to the items no longer selected. With A, B, C selected, a plain
  // click on B's icon leaves B selected and returns A and C.
  std::erase_if(m_previous, [this](const auto& entry) {
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&entry](const auto& selected) { return selected.first == entry.first; });
  });
  return InOrder(m_previous);
}

void CRichTreeCtrl::ResetAnchor()
{
  m_anchor = nullptr;
  m_anchorHeight = 0;
}

QTreeWidgetItem* CRichTreeCtrl::FindItemByData(QTreeWidgetItem* item, const void* data) const
{
  // The item itself is tested before its children. An item without data reads as null, so a null
  // `data` matches the first such item.
  if (item == nullptr) return nullptr;
  if (GetItemData(item) == data) return item;
  for (int i = 0; i < item->childCount(); ++i) {
    if (QTreeWidgetItem* found = FindItemByData(item->child(i), data)) return found;
  }
  return nullptr;
}

QTreeWidgetItem* CRichTreeCtrl::FindItem(const void* data) const
{
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (QTreeWidgetItem* found = FindItemByData(topLevelItem(i), data)) return found;
  }
  return nullptr;
}

void CRichTreeCtrl::DeleteItem(QTreeWidgetItem* item)
{
  // Removing the row forgets the item in the selection and the anchor (ForgetItem).
  delete item;
}

void CRichTreeCtrl::DeleteChildren(QTreeWidgetItem* item)
{
  if (item == nullptr) return;
  while (item->childCount() > 0) DeleteItem(item->child(0));
}

void CRichTreeCtrl::DeleteSelectedBranches()
{
  // Held by persistent indices: emptying one branch may delete another selected item.
  std::vector<QPersistentModelIndex> leaves, branches;
  // Sorted into leaves and branches before anything is deleted, so a selected parent that loses
  // its last child as a leaf still stays. The deletions below change m_selection through
  // ForgetItem, which is why they run over these lists and not over the map.
  for (const auto& [item, number] : m_selection) {
    (item->childCount() > 0 ? branches : leaves).emplace_back(indexFromItem(item));
  }
  for (const QPersistentModelIndex& index : leaves) {
    if (index.isValid()) DeleteItem(itemFromIndex(index));
  }
  for (const QPersistentModelIndex& index : branches) {
    if (index.isValid()) DeleteChildren(itemFromIndex(index));
  }
}

bool CRichTreeCtrl::MoveItemFirst(const void* data)
{
  QTreeWidgetItem* item = FindItem(data);
  QTreeWidgetItem* parent = item ? item->parent() : nullptr;
  // A root has no parent item and is refused in the same way as an item not found.
  if (parent == nullptr) return false;
  // Selection and anchor are dropped even when the item is already first and nothing moves. Taking
  // the item out would make ForgetItem remove its branch from them anyway.
  ClearSelection();
  ResetAnchor();
  const int index = parent->indexOfChild(item);
  if (index > 0) {
    // The view forgets the expansion of an item taken out of the tree, so it is read before and
    // set again after the move.
    const bool expanded = item->isExpanded();
    m_settingText = true;
    parent->insertChild(0, parent->takeChild(index));
    m_settingText = false;
    item->setExpanded(expanded);
  }
  return true;
}

void CRichTreeCtrl::DeleteAllItems()
{
  // Must come before clear(): it touches the selected items, which clear() deletes.
  ClearSelection();
  ResetAnchor();
  m_previous.clear();
  clear();
}

void CRichTreeCtrl::ForgetAllItems()
{
  // Only drops the pointers. ClearSelection would not do here, because reset() calls this when the
  // items may already be deleted.
  m_selection.clear();
  m_previous.clear();
  m_counter = 0;
  ResetAnchor();
  CTreeCtrlEx::ForgetAllItems();
}

QString CRichTreeCtrl::EditorText(QTreeWidgetItem* item)
{
  QString text = item->text(0);
  // The reference returned by the hook is what counts, so a deriving class may change `text` or
  // return another string.
  return GetEditText(item, text);
}

void CRichTreeCtrl::ForgetItem(QTreeWidgetItem* item)
{
  // The remaining numbers are left as they are; gaps do not disturb the picking order.
  std::erase_if(m_selection, [item](const auto& entry) { return entry.first == item; });
  std::erase_if(m_previous, [item](const auto& entry) { return entry.first == item; });
  if (m_anchor == item) ResetAnchor();
  CTreeCtrlEx::ForgetItem(item);
}

// ---- the hooks' base behaviour ----

bool CRichTreeCtrl::DeleteSelectedItems() { return true; }

bool CRichTreeCtrl::OnItemDoubleClick(QTreeWidgetItem* item)
{
  item->setExpanded(!item->isExpanded());
  return true;
}

bool CRichTreeCtrl::OnSelectionChanged() { return true; }

bool CRichTreeCtrl::ValidateLabelEdit(QTreeWidgetItem*, const QString&) { return true; }

QString& CRichTreeCtrl::GetItemText(QTreeWidgetItem*, QString& text) { return text; }

QString& CRichTreeCtrl::GetEditText(QTreeWidgetItem*, QString& text) { return text; }

int CRichTreeCtrl::CanEditLabel(QTreeWidgetItem*) { return 1; }

// ---- mouse and keys ----

QTreeWidgetItem* CRichTreeCtrl::ItemOnIconOrLabel(const QPoint& position) const
{
  QTreeWidgetItem* item = nullptr;
  const Hit hit = HitTest(position, &item);
  return hit == Hit::kIcon || hit == Hit::kLabel ? item : nullptr;
}

QPoint CRichTreeCtrl::LabelPoint(QTreeWidgetItem* item) const
{
  const QModelIndex index = indexFromItem(item);
  const QRect rect = visualRect(index);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = rect;
  static_cast<Delegate*>(itemDelegate())->Init(&option, index);
  const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  // Half the text's width from its left edge: a text starting at x = 40 and 60 pixels wide gives x
  // = 70, inside the range HitTest takes for the label.
  return QPoint(text.left() + option.fontMetrics.horizontalAdvance(item->text(0)) / 2, rect.center().y());
}

// Sets `*hit` to the item of the row for every result except kNone, where it is null. The tests go
// from the indentation to the icon to the label, and what is left of the row is kRow.
CRichTreeCtrl::Hit CRichTreeCtrl::HitTest(const QPoint& position, QTreeWidgetItem** hit) const
{
  QTreeWidgetItem* item = itemAt(position);
  *hit = item;
  if (item == nullptr) return Hit::kNone;
  const QModelIndex index = indexFromItem(item);
  const QRect rect = visualRect(index);
  // visualRect begins after the indentation, so a smaller x lies in the branch area. The button
  // takes the last indentation step: with the rectangle at x = 40 and a step of 20, x from 20 to
  // 39 is the button and anything less is kRow. An item without children has a button only when
  // its policy forces the indicator.
  if (position.x() < rect.left()) {
    const bool button = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    return button && position.x() >= rect.left() - indentation() ? Hit::kButton : Hit::kRow;
  }
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = rect;
  static_cast<Delegate*>(itemDelegate())->Init(&option, index);
  const QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
  const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  // The icon is tested before the label, and only for an item that has one.
  if (!item->icon(0).isNull() && icon.contains(position)) return Hit::kIcon;
  // The label ends with its text, not with the column: a text starting at x = 60 and 50 pixels
  // wide ends at 60 + 50 + 6 = 116. Clicks further right are kRow, which still select the item but
  // never start an edit.
  const int labelRight = text.left() + option.fontMetrics.horizontalAdvance(item->text(0)) + kLabelMargin;
  if (position.x() >= text.left() && position.x() <= labelRight) return Hit::kLabel;
  return Hit::kRow;
}

int CRichTreeCtrl::MidHeight(QTreeWidgetItem* item) const { return visualItemRect(item).center().y(); }

void CRichTreeCtrl::mousePressEvent(QMouseEvent* event)
{
  // The control's own press handling never runs: the selection is the map's.
  if (event->button() == Qt::LeftButton) {
    LeftClick(event->position().toPoint(), event->modifiers());
  } else if (event->button() == Qt::RightButton) {
    RightClick(event->position().toPoint());
  }
  event->accept();
}

void CRichTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
  // No drag selection.
  if (event->buttons() == Qt::NoButton) CTreeCtrlEx::mouseMoveEvent(event);
}

// The base never saw the press, so it is not given the release either.
void CRichTreeCtrl::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// The cases are tried in a fixed order: empty space, expand button, Shift, Ctrl, second click on
// the label, plain click. Shift therefore wins when both modifiers are held. Each case that
// changes the selection first sets m_previous, from which GetDeselectedItems works, and calls
// OnSelectionChanged last.
void CRichTreeCtrl::LeftClick(const QPoint& position, Qt::KeyboardModifiers modifiers)
{
  setFocus(Qt::MouseFocusReason);  // ends an open label edit (its text is kept)
  QTreeWidgetItem* item = nullptr;
  const Hit hit = HitTest(position, &item);
  if (hit == Hit::kNone) return;
  if (hit == Hit::kButton) {
    OnItemDoubleClick(item);
    return;
  }
  if (modifiers & Qt::ShiftModifier) {
    const int clicked = MidHeight(item);
    // Copied before ClearSelection empties the map.
    m_previous = m_selection;
    ClearSelection();
    if (m_anchor == nullptr) {
      // Without an anchor the range starts at the first root; the height 1 makes a click whose row
      // centre is at 1 or lower on the screen extend downwards from it.
      m_anchor = topLevelItem(0);
      m_anchorHeight = 1;
    }
    // The range is walked downwards, so it starts at the upper of the two items and ends at the
    // lower height. With rows 20 pixels high, the anchor's centre at 29 and the clicked one at 89,
    // rows with tops 20, 40, 60 and 80 are taken and the row at 100 stops the loop. Clicking above
    // the anchor swaps the two ends. The anchor stays, so the next Shift+click measures from the
    // same item.
    QTreeWidgetItem* start = clicked >= m_anchorHeight ? m_anchor : item;
    const int limit = clicked >= m_anchorHeight ? clicked : m_anchorHeight;
    AddToSelection(start);
    for (QTreeWidgetItem* next = itemBelow(start); next != nullptr && visualItemRect(next).top() <= limit;
         next = itemBelow(next)) {
      AddToSelection(next);
    }
    OnSelectionChanged();
    return;
  }
  if (modifiers & Qt::ControlModifier) {
    // Only the item toggled off counts as deselected here, so the earlier contents are discarded
    // and at most one entry is put back. The anchor is not moved by Ctrl.
    m_previous.clear();
    const auto found = std::find_if(m_selection.begin(), m_selection.end(),
                                    [item](const auto& entry) { return entry.first == item; });
    if (found != m_selection.end()) {
      SetSelected(item, false);
      m_selection.erase(found);
      m_previous.emplace_back(item, 0);
    } else {
      AddToSelection(item);
    }
    OnSelectionChanged();
    return;
  }
  // The label alone starts an edit; a click on the icon or the free part of the row selects again
  // as a plain click.
  if (hit == Hit::kLabel && GetSelectedCount() == 1 && GetSelectedItem(1) == item) {
    // A second click on the one item selected edits its label when it can be renamed (an edit
    // refused would have the view complain that editing failed).
    if (CanEditLabel(item) == 1) editItem(item, 0);
    else OnSelectionChanged();
    return;
  }
  m_previous = m_selection;
  ClearSelection();
  AddToSelection(item);
  // NoUpdate moves only Qt's current item and leaves the highlight set by AddToSelection alone.
  setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  m_anchor = item;
  // Shift+click compares heights in the viewport, so the anchor's height is stored with it.
  m_anchorHeight = MidHeight(item);
  // Comes last because the hook may rebuild the tree, after which `item` must not be used.
  OnSelectionChanged();
}

void CRichTreeCtrl::RightClick(const QPoint& position)
{
  setFocus(Qt::MouseFocusReason);
  m_previous = m_selection;
  ClearSelection();
  QTreeWidgetItem* item = nullptr;
  const Hit hit = HitTest(position, &item);
  if (hit == Hit::kIcon || hit == Hit::kLabel) {
    AddToSelection(item);
    OnSelectionChanged();
  } else if (contextMenuPolicy() == Qt::DefaultContextMenu) {
    // Opened only under the default policy; with another context menu policy the background click
    // just clears the selection.
    OpenBackgroundMenu(position);
  }
}

QMenu* CRichTreeCtrl::OpenBackgroundMenu(const QPoint& position)
{
  auto* menu = new QMenu(this);
  menu->setObjectName(QString::number(kBackgroundMenu));
  // The menu deletes itself when it closes, and popup() does not wait, so the returned pointer is
  // good only while the menu is open.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QMenu* options = menu->addMenu(QString::fromUtf8("Options"));
  options->setObjectName("Options");
  QAction* colour = options->addAction(QString::fromUtf8("Couleur du fond"));
  colour->setObjectName(QString::number(kCmdBackgroundColour));
  connect(colour, &QAction::triggered, this, [this] {
    // Queued, so the command runs after the menu has finished handling the click.
    QMetaObject::invokeMethod(this, [this] { OnCommand(kCmdBackgroundColour); }, Qt::QueuedConnection);
  });
  menu->popup(viewport()->mapToGlobal(position));
  return menu;
}

bool CRichTreeCtrl::OnCommand(int id)
{
  // False leaves other commands to a deriving class or the caller.
  if (id != kCmdBackgroundColour) return false;
  ChooseBackgroundColour();
  return true;
}

void CRichTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
    // The base handler is skipped and only the signal is sent; the slot connected in the
    // constructor passes it on to OnItemDoubleClick.
    emit itemDoubleClicked(item, 0);
    event->accept();
    return;
  }
  CTreeCtrlEx::mouseDoubleClickEvent(event);
}

void CRichTreeCtrl::keyPressEvent(QKeyEvent* event)
{
  // While a label is being edited, Delete belongs to the text and must not reach the selected
  // items.
  if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && !m_selection.empty()) {
    if (DeleteSelectedItems()) ResetAnchor();
    setFocus();
  }
  CTreeCtrlEx::keyPressEvent(event);
}

bool CRichTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
  QTreeWidgetItem* item = itemFromIndex(index);
  // Only an edit asked for (editItem: every trigger) is a label edit. The view's own triggers
  // are all off; one of them (a new current item, which a click makes while it changes the
  // selection) is no edit and no selection notice, whose hook may rebuild the tree under the
  // click.
  if (item == nullptr || trigger != QAbstractItemView::AllEditTriggers) return CTreeCtrlEx::edit(index, trigger, event);
  // Asked here as well as in LeftClick, since editItem can also be called directly. A refusal is
  // reported as a selection notice.
  if (CanEditLabel(item) != 1) {
    OnSelectionChanged();
    return false;
  }
  // Qt opens no editor on an item without the editable flag, so it is set just in time. Changing
  // flags also raises itemChanged, which the guard keeps away from the label logic.
  m_settingText = true;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  m_settingText = false;
  // The editor starts with GetEditText's text (the delegate asks EditorText).
  return CTreeCtrlEx::edit(index, trigger, event);
}

// Runs from the event queue after the editor's text is already in the item. The deriving class
// judges the text, then GetItemText decides what is shown, whether the edit was accepted or not:
// to undo a refused change from "A" to "B", that hook has to write "A" into its argument.
void CRichTreeCtrl::EndLabelEdit(const QPersistentModelIndex& index, const QString& text)
{
  QTreeWidgetItem* item = index.isValid() ? itemFromIndex(index) : nullptr;
  if (item == nullptr) return;
  if (ValidateLabelEdit(item, text)) OnSelectionChanged();
  // The hooks may have rebuilt the tree: the item is shown again only while it is there.
  item = index.isValid() ? itemFromIndex(index) : nullptr;
  if (item == nullptr) return;
  QString label = item->text(0);
  // Unlike in EditorText, the returned reference is ignored: only what the hook writes into
  // `label` is shown.
  GetItemText(item, label);
  m_settingText = true;
  item->setText(0, label);
  m_settingText = false;
  // Keeps the remembered label equal to the one shown, so the next edit is compared with the right
  // text.
  RememberLabel(item);
}

// Storing the role raises itemChanged again, hence the guard. The guard ends as false and is not
// restored to its earlier value, so a caller must not rely on it staying set across this call.
void CRichTreeCtrl::RememberLabel(QTreeWidgetItem* item)
{
  m_settingText = true;
  item->setData(0, kLabelRole, item->text(0));
  m_settingText = false;
}

}  // namespace torvik_10102006
