// The mechanism tree shown in the tab window the CAD program gives: the rich tree over the
// tab's items, whose selection in picking order, label edits, Delete key and double clicks
// go to the tab, with study switching, context menus and comment tooltips.
#pragma once

#include "addin/ui/controls/delayed_tip.h"
#include "addin/ui/controls/rich_tree.h"

#include <cstdint>
#include <functional>
#include <vector>

class QMenu;

namespace torvik_10102006 {

class CFMView;
class CMenuModel;
class CTvkObject;
struct CTreeItem;

/// The tree control of one tab (object name "CTvkTreeCtrl"). It shows the tab's items and
/// hands every user action back to the tab through the rich tree's hooks.
class CTvkTreeWidget : public CRichTreeCtrl {
 public:
  /// The background used while none is stored (COLORREF 0x00bbggrr).
  static constexpr std::uint32_t kDefaultBackground = 12303518;
  /// The comment tips' timings: shown once the mouse has rested that long on an item, gone
  /// by themselves after that long, and at most that wide.
  static constexpr int kTipDelayMs = 2500;
  static constexpr int kTipAutoPopMs = 25000;
  static constexpr int kTipMaxWidth = 500;

  CTvkTreeWidget(CFMView& view, QWidget* parent);

  /// Shows the items again (the current study's root bold and expanded).
  void ShowItems(const std::vector<CTreeItem>& items);
  /// Selects the items of these objects, in this picking order, without telling the tab;
  /// `reveal` opens the nodes above the first one and scrolls to it (a pick in the model).
  void ShowSelection(const std::vector<CTvkObject*>& objects, bool reveal = false);
  /// Every item of the object shows that picture with that overlay.
  void SetObjectPicture(const CTvkObject* object, int image, int overlay);
  /// The items of the objects `gone` answers for go, with their children.
  void RemoveObjectItems(const std::function<bool(const CTvkObject*)>& gone);

  /// A menu model as a Qt menu owned by the tree: the menu named after the model's
  /// resource, each command's action named after its identifier; a chosen command goes to
  /// the tab's tree commands.
  QMenu* CreateMenu(const CMenuModel& model);
  /// The right click at a point of the viewport: on an item, that item alone is selected
  /// and its object's menu opens; elsewhere the selection empties (the tab is not told) and
  /// the tree's own menu opens. The menu shown, or null.
  QMenu* OpenContextMenu(const QPoint& position);
  /// The background colour now (COLORREF).
  std::uint32_t BackgroundColour() const { return GetBkColor(); }
  /// The comment tip of the item under the mouse (its window named "treeTip").
  CDelayedTip& Tip() { return m_tip; }
  /// The tree's help topic ("hlp_arbre_torvik" of "generale.hlp" in the program folder);
  /// also on F1.
  static void ShowHelp();
  /// The machine key whose value "DLLPath" names the program folder.
  static const wchar_t* const kHomeKey;

 protected:
  // The rich tree's hooks.
  bool DeleteSelectedItems() override;
  bool OnItemDoubleClick(QTreeWidgetItem* item) override;
  bool OnSelectionChanged() override;
  bool ValidateLabelEdit(QTreeWidgetItem* item, const QString& text) override;
  /// The edit box holds the object's name, not its label: "Effort1", not "Effort1 ( Bati<1> )",
  /// whose extra would be stored with the name.
  QString& GetEditText(QTreeWidgetItem* item, QString& text) override;
  /// After the edit the item shows the object's label.
  QString& GetItemText(QTreeWidgetItem* item, QString& text) override;
  int CanEditLabel(QTreeWidgetItem* item) override;

  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void AddItems(QTreeWidgetItem* parent, const std::vector<CTreeItem>& items);
  static CTvkObject* ObjectOf(const QTreeWidgetItem* item);

  CFMView& m_view;
  CDelayedTip m_tip;
};

}  // namespace torvik_10102006
