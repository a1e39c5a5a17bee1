// The result trees of the curve dialogs: a group per quantity of a part, a link or a load,
// and an item per component with its unit. Which groups are shown follows the study kind.
#pragma once

#include <QTreeWidget>

#include <functional>
#include <string>

namespace torvik_10102006 {

/// Base of the result trees: the labels and units of up to 7 groups of up to 8 items.
/// Item data (Qt::UserRole): low 16 bits 1000 + group, high 16 bits the item; groups 0.
class CResultTree : public QTreeWidget {
 public:
  static constexpr int kGroups = 7;
  static constexpr int kItems = 8;
  /// Commands sent to the owner by a click on a label: a group row, an item row.
  static constexpr int kGroupClicked = 32869;
  static constexpr int kItemClicked = 32859;

  explicit CResultTree(QWidget* parent = nullptr);

  /// Enables the groups the study kind computes; the caller then calls Fill.
  virtual void SetAnalysisKind(int kind) = 0;
  /// Selects the item whose data equals the value; false when none.
  virtual bool SelectItemByData(int data);
  /// The item's label without its unit; empty out of range.
  virtual std::wstring GetItemLabel(int group, int item) const;
  virtual std::wstring GetGroupLabel(int group) const;
  /// Rebuilds the rows from the labels and the enabled groups.
  virtual void Fill();

  /// The owner's command handler (command, the tree), called before the click is handled.
  void SetCommandHandler(std::function<void(int, CResultTree*)> handler) { m_handler = std::move(handler); }
  static int ItemData(QTreeWidgetItem* item);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void SetGroup(int group, const wchar_t* label, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> items);

  int m_nItemCount = kItems;
  int m_nGroupCount = 0;
  int m_bEnabled[kGroups] = {};
  std::wstring m_groupLabels[kGroups];
  std::wstring m_itemLabels[kGroups][kItems];
  std::wstring m_itemUnits[kGroups][kItems];

 private:
  std::function<void(int, CResultTree*)> m_handler;
};

class CPartResultTree : public CResultTree {
 public:
  explicit CPartResultTree(QWidget* parent = nullptr);
  void SetAnalysisKind(int kind) override;
};

class CLinkResultTree : public CResultTree {
 public:
  explicit CLinkResultTree(QWidget* parent = nullptr);
  void SetAnalysisKind(int kind) override;
};

class CLoadResultTree : public CResultTree {
 public:
  explicit CLoadResultTree(QWidget* parent = nullptr);
  void SetAnalysisKind(int kind) override;
  /// Offers the link-frame components (for a load applied in a link) or not, and refills.
  void ShowLinkFrameGroup(bool show);
};

/// The quantities of a trajectory's point: its position always; its velocity and its whole,
/// normal and tangential accelerations in the studies that compute them.
class CTrajectoryResultTree : public CResultTree {
 public:
  explicit CTrajectoryResultTree(QWidget* parent = nullptr);
  /// Enables position always, the four others except in geometric (0) and static (2)
  /// studies; flags are only ever set.
  void SetAnalysisKind(int kind) override;
};

}  // namespace torvik_10102006
