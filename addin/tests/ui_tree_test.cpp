// The rich tree offscreen: selection in picking order, the Shift anchor, Ctrl toggles, the
// guarded label edit, the item helpers and the mended MoveItemFirst.
#include "addin/ui/controls/rich_tree.h"
#include "platform/tests/qt_test_app.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace torvik_10102006;

namespace {

// A tree that counts its selection notices and answers CanEditLabel as told.
class CountingTree : public CRichTreeCtrl {
 public:
  int notices = 0;
  int canEdit = 1;
  int deletes = 0;
  std::function<void()> rebuild;  ///< run by each notice when set

 protected:
  bool OnSelectionChanged() override
  {
    ++notices;
    if (rebuild) rebuild();
    return true;
  }
  int CanEditLabel(QTreeWidgetItem*) override { return canEdit; }
  bool DeleteSelectedItems() override { return ++deletes, true; }
};

// Roots A (A1, A2, A3 with A3a, A3b), B (B1) and C, every item open; each item carries its
// own name as data.
class TreeFixture : public ::testing::Test {
 protected:
  void SetUp() override
  {
    tree.resize(300, 400);
    for (const char* root : {"A", "B", "C"}) Add(nullptr, root);
    for (const char* child : {"A1", "A2", "A3"}) Add(items["A"], child);
    for (const char* child : {"A3a", "A3b"}) Add(items["A3"], child);
    Add(items["B"], "B1");
    tree.expandAll();
    tree.show();
    QCoreApplication::processEvents();
  }
  void Add(QTreeWidgetItem* parent, const char* name)
  {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    item->setText(0, name);
    names.emplace_back(name);
    CTreeCtrlEx::SetItemData(item, const_cast<char*>(name));
    items[name] = item;
  }
  // A click on the item's label.
  void Click(const char* name, Qt::KeyboardModifiers modifiers = {})
  {
    const QRect rect = tree.visualItemRect(items[name]);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, modifiers, QPoint(rect.left() + 6, rect.center().y()));
  }
  std::string Order() const
  {
    std::string order;
    for (QTreeWidgetItem* item : tree.GetSelectionInOrder()) order += item->text(0).toStdString() + " ";
    return order;
  }

  CountingTree tree;
  std::map<std::string, QTreeWidgetItem*> items;
  std::vector<std::string> names;
};

}  // namespace

TEST_F(TreeFixture, SelectionFollowsThePickingOrderTheAnchorAndCtrl)
{
  struct Step {
    const char* item;
    Qt::KeyboardModifiers modifiers;
  };
  struct Case {
    const char* what;
    std::vector<Step> clicks;
    const char* order;
    const char* deselected;
  };
  const Case cases[] = {
      {"Shift with no anchor: from the first root down", {{"A2", Qt::ShiftModifier}}, "A A1 A2 ", ""},
      {"Shift above the anchor: up to it", {{"B1", {}}, {"A3a", Qt::ShiftModifier}}, "A3a A3b B B1 ", ""},
      {"Shift below the anchor", {{"A1", {}}, {"A3", Qt::ShiftModifier}}, "A1 A2 A3 ", ""},
      {"Ctrl on a selected item takes it out", {{"A1", {}}, {"A2", Qt::ControlModifier}, {"A1", Qt::ControlModifier}},
       "A2 ", "A1 "},
      {"Ctrl on an unselected item adds it", {{"A1", {}}, {"B", Qt::ControlModifier}}, "A1 B ", ""},
      {"picking order", {{"C", {}}, {"B", Qt::ControlModifier}, {"A1", Qt::ControlModifier}}, "C B A1 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.ClearSelection();
    tree.ResetAnchor();
    tree.notices = 0;
    for (const Step& step : c.clicks) Click(step.item, step.modifiers);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(tree.notices, static_cast<int>(c.clicks.size()));
    std::string deselected;
    for (QTreeWidgetItem* item : tree.GetDeselectedItems()) deselected += item->text(0).toStdString() + " ";
    EXPECT_EQ(deselected, c.deselected);
    // Qt shows the map's selection.
    for (const auto& [name, item] : items) {
      EXPECT_EQ(item->isSelected(), Order().find(name + " ") == 0 || Order().find(" " + name + " ") != std::string::npos)
          << name;
    }
  }
}

TEST_F(TreeFixture, AccessorsAnswerNullBeyondTheSelection)
{
  Click("A1");
  Click("B", Qt::ControlModifier);
  ASSERT_EQ(tree.GetSelectedCount(), 2);
  EXPECT_EQ(tree.GetSelectedItem(0), nullptr);
  EXPECT_EQ(tree.GetSelectedItem(3), nullptr);
  EXPECT_NE(tree.GetSelectedItem(1), nullptr);
  EXPECT_EQ(tree.FindItem("A3b"), items["A3b"]);
  EXPECT_EQ(tree.FindItemByData(items["B"], "A1"), nullptr);
  EXPECT_EQ(tree.FindItem("absent"), nullptr);
  // A click away from the items changes nothing; a right click there empties the selection
  // without a notice.
  const int notices = tree.notices;
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(5, tree.viewport()->height() - 5));
  EXPECT_EQ(tree.GetSelectedCount(), 2);
  tree.setContextMenuPolicy(Qt::PreventContextMenu);
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, QPoint(5, tree.viewport()->height() - 5));
  EXPECT_EQ(tree.GetSelectedCount(), 0);
  EXPECT_EQ(tree.notices, notices);
}

TEST_F(TreeFixture, DeletingBranchesKeepsTheirParentsAndMovingFirstKeepsTheChildren)
{
  // Two branches (one inside the other) and two leaves: the leaves go, the branches are
  // emptied, the inner one with its parent.
  Click("A");
  Click("A3", Qt::ControlModifier);
  Click("C", Qt::ControlModifier);
  Click("B1", Qt::ControlModifier);
  tree.DeleteSelectedBranches();
  EXPECT_EQ(tree.FindItem("A"), items["A"]);
  EXPECT_EQ(items["A"]->childCount(), 0);
  EXPECT_EQ(tree.FindItem("B"), items["B"]);
  EXPECT_EQ(tree.FindItem("B1"), nullptr);
  EXPECT_EQ(tree.FindItem("C"), nullptr);
  EXPECT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(Order(), "A ");
}

TEST_F(TreeFixture, MoveItemFirstTakesTheItemWithItsOwnChildren)
{
  ASSERT_TRUE(tree.MoveItemFirst("A3"));
  QTreeWidgetItem* a = items["A"];
  ASSERT_EQ(a->childCount(), 3);
  EXPECT_EQ(a->child(0)->text(0), QString("A3"));
  EXPECT_EQ(a->child(1)->text(0), QString("A1"));
  EXPECT_EQ(a->child(2)->text(0), QString("A2"));
  ASSERT_EQ(a->child(0)->childCount(), 2);
  EXPECT_EQ(a->child(0)->child(0)->text(0), QString("A3a"));
  EXPECT_EQ(a->child(1)->childCount(), 0);
  // Already first: stays first; a root cannot move.
  EXPECT_TRUE(tree.MoveItemFirst("A3"));
  EXPECT_EQ(a->child(0)->text(0), QString("A3"));
  EXPECT_FALSE(tree.MoveItemFirst("B"));
  EXPECT_FALSE(tree.MoveItemFirst("absent"));
}

// The messages Qt prints while it lives.
class QtMessages {
 public:
  QtMessages() { m_previous = qInstallMessageHandler(&QtMessages::Keep); }
  ~QtMessages() { qInstallMessageHandler(m_previous); }
  static std::vector<QString>& Kept()
  {
    static std::vector<QString> kept;
    return kept;
  }

 private:
  static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) { Kept().push_back(text); }
  QtMessageHandler m_previous;
};

TEST_F(TreeFixture, TheLabelEditStartsOnlyWhenTheHookAllowsExactlyOne)
{
  QtMessages messages;
  QtMessages::Kept().clear();
  struct Case {
    int canEdit;
    bool editing;
  };
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
    SCOPED_TRACE(c.canEdit);
    tree.canEdit = c.canEdit;
    tree.ResetAnchor();
    Click("A2");
    const int notices = tree.notices;
    Click("A2");  // on the label of the only selected item
    EXPECT_EQ(tree.IsEditingLabel(), c.editing);
    // A refused edit notifies; a started one does not.
    EXPECT_EQ(tree.notices, notices + (c.editing ? 0 : 1));
    tree.setFocus();
    QCoreApplication::processEvents();
  }
  // A refused edit is no failure to report.
  EXPECT_EQ(std::count(QtMessages::Kept().begin(), QtMessages::Kept().end(), QStringLiteral("edit: editing failed")), 0);
}

// A click gives one selection notice, whether or not the label may be edited, and the notice's
// hook may rebuild the whole tree (as the add-in's does when the CAD model answers the
// selection): the click no longer uses the items it had.
TEST_F(TreeFixture, AClickGivesOneNoticeWhoseHookMayRebuildTheTree)
{
  for (const int canEdit : {0, 1}) {
    SCOPED_TRACE(canEdit);
    tree.canEdit = canEdit;
    tree.notices = 0;
    Click("A1");
    Click("B1");
    Click("A3b");
    EXPECT_EQ(tree.notices, 3);
    EXPECT_EQ(Order(), "A3b ");
  }
  // Rebuilt by each notice: new items with the same names.
  tree.canEdit = 0;
  tree.rebuild = [this] {
    tree.DeleteAllItems();
    items.clear();
    names.clear();
    for (const char* root : {"A", "B", "C"}) Add(nullptr, root);
    for (const char* child : {"A1", "A2", "A3"}) Add(items["A"], child);
    tree.expandAll();
  };
  tree.notices = 0;
  for (const char* name : {"A1", "B", "A2", "C", "A1"}) {
    SCOPED_TRACE(name);
    Click(name);
    EXPECT_EQ(tree.topLevelItemCount(), 3);
  }
  EXPECT_EQ(tree.notices, 5);
}

TEST_F(TreeFixture, TheDeleteKeyAsksTheHookWithASelection)
{
  QTest::keyClick(&tree, Qt::Key_Delete);
  EXPECT_EQ(tree.deletes, 0);
  Click("A2");
  QTest::keyClick(&tree, Qt::Key_Delete);
  EXPECT_EQ(tree.deletes, 1);
  EXPECT_EQ(tree.GetAnchor(), nullptr);
}

TEST_F(TreeFixture, ItemColoursAndBold)
{
  tree.SetItemColor(items["B"], 0x0000FF);
  tree.SetItemColor(items["C"], CTreeCtrlEx::kWindowText);
  tree.SetItemBold(items["B"], true);
  EXPECT_EQ(items["B"]->foreground(0).color(), QColor(255, 0, 0));
  EXPECT_EQ(items["C"]->foreground(0).color(), tree.palette().color(QPalette::Text));
  EXPECT_TRUE(tree.IsItemBold(items["B"]));
  EXPECT_FALSE(tree.IsItemBold(items["C"]));
  COLORREF colour = 0;
  EXPECT_TRUE(tree.GetItemColor(items["B"], colour));
  tree.ClearItemColors();
  EXPECT_FALSE(tree.GetItemColor(items["B"], colour));
}
