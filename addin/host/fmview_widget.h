// The mechanism tree shown in the tab window the CAD program gives: a Qt tree over the
// tab's items, with multi-selection, label editing, the Delete key and study switching.
#pragma once

#include <QTreeWidget>

#include <vector>

namespace torvik_10102006 {

class CFMView;
class CTvkObject;
struct CTreeItem;

/// The tree control of one tab (object name "CTvkTreeCtrl"). It shows the tab's items and
/// hands every user action back to the tab.
class CTvkTreeWidget : public QTreeWidget {
 public:
  CTvkTreeWidget(CFMView& view, QWidget* parent);

  /// Shows the items again (the current study's root bold and expanded).
  void ShowItems(const std::vector<CTreeItem>& items);
  /// Selects the items of these objects, in order, without telling the tab.
  void ShowSelection(const std::vector<CTvkObject*>& objects);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void AddItems(QTreeWidgetItem* parent, const std::vector<CTreeItem>& items);
  void OnSelectionChanged();
  void OnItemChanged(QTreeWidgetItem* item);
  void OnItemDoubleClicked(QTreeWidgetItem* item);
  static CTvkObject* ObjectOf(const QTreeWidgetItem* item);

  CFMView& m_view;
  bool m_filling = false;
};

}  // namespace torvik_10102006
