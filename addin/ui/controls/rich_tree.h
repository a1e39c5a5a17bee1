// The add-in's tree controls: a tree whose chosen items show a colour of their own and bold,
// and over it a tree with a multiple selection remembered in picking order, Shift ranges from
// an anchor, Ctrl toggles, a guarded label edit, the Delete key, a background colour of the
// user's choice and helpers that find, delete and reorder items by the object they carry.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class QMenu;

namespace torvik_10102006 {

/// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

/// A tree that draws chosen items in a text colour of their own (-1: the palette's text
/// colour) and bold. A coloured item that is selected shows the selection highlight while
/// the tree has the focus, and its own colour over the background when it has not.
class CTreeCtrlEx : public QTreeWidget {
 public:
  /// The colour value that stands for the window-text colour.
  static constexpr COLORREF kWindowText = 0xFFFFFFFFu;

  explicit CTreeCtrlEx(QWidget* parent = nullptr);
  ~CTreeCtrlEx() override;

  void SetItemBold(QTreeWidgetItem* item, bool bold);
  bool IsItemBold(const QTreeWidgetItem* item) const;
  /// Stores (adds or replaces) the item's colour.
  void SetItemColor(QTreeWidgetItem* item, COLORREF colour);
  /// The item's stored colour, or nothing.
  bool GetItemColor(const QTreeWidgetItem* item, COLORREF& colour) const;
  /// Forgets every item colour.
  void ClearItemColors();

  /// The object an item carries (its item data), and setting it.
  static void* GetItemData(const QTreeWidgetItem* item);
  static void SetItemData(QTreeWidgetItem* item, void* data);
  /// The item data's role in the item.
  static constexpr int kDataRole = Qt::UserRole + 1;

 protected:
  /// An item leaves the tree: what the control keeps of it goes (a deriving class that
  /// keeps items calls the base).
  virtual void ForgetItem(QTreeWidgetItem* item);
  /// Every item left the tree at once (the tree was emptied).
  virtual void ForgetAllItems();
  /// The text a label edit starts with: the item's text.
  virtual QString EditorText(QTreeWidgetItem* item);
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void reset() override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 protected:
  /// The tree's item delegate (colours, edit text, style options of an item).
  class Delegate;

 private:
  void ApplyColour(QTreeWidgetItem* item);
  std::map<const QTreeWidgetItem*, COLORREF> m_colours;
};

/// A tree with a selection of its own: the selection map (item -> selection number), not
/// Qt's, is the selection that the operations read; Qt's selection follows it for display.
/// Numbers grow in the order in which items were added since the last `ClearSelection`.
///
/// Mouse: a plain click selects the item alone and makes it the anchor (on the label of the
/// only selected item it starts a label edit instead); Shift+click selects the visible items
/// between the anchor (the first root when none) and the clicked one; Ctrl+click toggles
/// the item; a click on the expand button calls `OnItemDoubleClick`; a click away from the
/// items changes nothing. A right click selects the item under it (icon or label) or, away
/// from the items, clears the selection and opens the "Options" menu (17945) whose command
/// 32830 "Couleur du fond" chooses the background colour, kept under the user's "Options"
/// key as "couleur du fond de l'arbre" when that key exists.
///
/// A deriving class answers the seven hooks.
class CRichTreeCtrl : public CTreeCtrlEx {
 public:
  /// The settings key and value of the background colour (a COLORREF of 4 bytes).
  static const wchar_t* const kOptionsKey;
  static const wchar_t* const kBackgroundValue;
  /// The background menu and its one command.
  static constexpr int kBackgroundMenu = 17945;

  explicit CRichTreeCtrl(QWidget* parent = nullptr);
  ~CRichTreeCtrl() override;

  /// Stores the background colour and shows it.
  void SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_background; }
  /// The colour dialog (object name "CColorDialog") on the background colour; the colour
  /// chosen is shown and kept (the user's "Options" key, when it exists).
  void ChooseBackgroundColour();

  void ClearSelection();
  /// The item whose icon or label is at the point (viewport coordinates); null elsewhere
  /// (the row's free part, the indentation, the button, the empty space).
  QTreeWidgetItem* ItemOnIconOrLabel(const QPoint& position) const;
  /// The middle of the item's label (viewport coordinates): where a click on it lands.
  QPoint LabelPoint(QTreeWidgetItem* item) const;
  void AddToSelection(QTreeWidgetItem* item);
  int GetSelectedCount() const { return static_cast<int>(m_selection.size()); }
  /// The n-th (1-based) entry of the selection map in its own order; null for 0, beyond
  /// the count, or an empty map.
  QTreeWidgetItem* GetSelectedItem(int n) const;
  /// The selected items in picking order.
  std::vector<QTreeWidgetItem*> GetSelectionInOrder() const;
  /// The items the last mouse action took out of the selection (after a Ctrl+click on a
  /// selected item, that item), in their former order; the previous map keeps only those.
  std::vector<QTreeWidgetItem*> GetDeselectedItems();
  /// Forgets the Shift anchor.
  void ResetAnchor();
  QTreeWidgetItem* GetAnchor() const { return m_anchor; }

  /// Depth-first from `item`: the first item whose data is `data`; null when none.
  QTreeWidgetItem* FindItemByData(QTreeWidgetItem* item, const void* data) const;
  /// FindItemByData over every root in order.
  QTreeWidgetItem* FindItem(const void* data) const;
  /// Deletes the item (with its children), leaving the selection and the anchor.
  void DeleteItem(QTreeWidgetItem* item);
  /// Deletes every descendant of the item; the item stays.
  void DeleteChildren(QTreeWidgetItem* item);
  /// Deletes the selected items without children and empties those with children (which
  /// stay), however many there are.
  void DeleteSelectedBranches();
  /// Moves the item of `data` to the first place among its siblings, with its own children;
  /// false for an item not found or a root item.
  bool MoveItemFirst(const void* data);
  /// Empties the tree, its selection and anchor.
  void DeleteAllItems();
  /// A label edit is open.
  bool IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }

  /// The right click's background menu at a point of the viewport.
  QMenu* OpenBackgroundMenu(const QPoint& position);
  /// A menu command of the tree (32830: the background colour); true when handled.
  virtual bool OnCommand(int id);

 protected:
  // ---- the seven hooks, answered by the deriving class ----
  /// The Delete key with a selection; true resets the anchor. Deletes nothing here.
  virtual bool DeleteSelectedItems();
  /// A double click on an item or a click on its expand button: expands or collapses it.
  virtual bool OnItemDoubleClick(QTreeWidgetItem* item);
  /// After every change of the selection by the user.
  virtual bool OnSelectionChanged();
  /// A label edit ended with a text; true when the object took the new name.
  virtual bool ValidateLabelEdit(QTreeWidgetItem* item, const QString& text);
  /// The label an item shows after an edit (accepted or not); `text` unchanged here.
  virtual QString& GetItemText(QTreeWidgetItem* item, QString& text);
  /// The text an edit starts with; `text` unchanged here.
  virtual QString& GetEditText(QTreeWidgetItem* item, QString& text);
  /// Whether the item's label may be edited: exactly 1 allows it.
  virtual int CanEditLabel(QTreeWidgetItem* item);

  void ForgetItem(QTreeWidgetItem* item) override;
  void ForgetAllItems() override;
  QString EditorText(QTreeWidgetItem* item) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

  /// Set while the deriving class fills the tree: item changes are no label edits.
  bool m_filling = false;


 private:
  enum class Hit { kNone, kButton, kIcon, kLabel, kRow };
  Hit HitTest(const QPoint& position, QTreeWidgetItem** item) const;
  int MidHeight(QTreeWidgetItem* item) const;
  void SetSelected(QTreeWidgetItem* item, bool selected);
  void LeftClick(const QPoint& position, Qt::KeyboardModifiers modifiers);
  void RightClick(const QPoint& position);
  void EndLabelEdit(const QPersistentModelIndex& index, const QString& text);
  void RememberLabel(QTreeWidgetItem* item);
  /// The role in which an item keeps the label it shows.
  static constexpr int kLabelRole = Qt::UserRole + 2;
  static std::vector<QTreeWidgetItem*> InOrder(const std::vector<std::pair<QTreeWidgetItem*, int>>& map);

  COLORREF m_background = 0xFFFFFF;
  int m_counter = 0;
  bool m_settingText = false;
  QTreeWidgetItem* m_anchor = nullptr;
  int m_anchorHeight = 0;
  std::vector<std::pair<QTreeWidgetItem*, int>> m_selection;
  std::vector<std::pair<QTreeWidgetItem*, int>> m_previous;
};

}  // namespace torvik_10102006
