// The result trees offscreen: groups by study kind, items with their units and data, the
// selection by data, and the commands a click on a label sends.
#include "addin/results/result_trees.h"
#include "platform/tests/qt_test_app.h"

#include <QTest>

namespace {

using namespace torvik_10102006;

// Labels are taken from column 0 in display order, so a comparison with the result checks the
// order of the groups as well as their names; an empty tree gives an empty list.
QStringList Roots(const QTreeWidget& tree)
{
  QStringList labels;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) labels << tree.topLevelItem(i)->text(0);
  return labels;
}

TEST(ResultTrees, EachKindOffersTheGroupsItsStudyComputes)
{
  CPartResultTree part;
  part.SetAnalysisKind(2);
  part.Fill();
  // Stops the test on a mismatch, because the loop below dereferences the first group.
  ASSERT_EQ(Roots(part), QStringList{"Position"});
  QStringList items;
  for (int i = 0; i < part.topLevelItem(0)->childCount(); ++i) items << part.topLevelItem(0)->child(i)->text(0);
  EXPECT_EQ(items, (QStringList{"Gx(m)", "Gy(m)", "Gz(m)", "Norme(m)", "Ax(rad)", "Ay(rad)", "Az(rad)"}));

  CLinkResultTree link;
  link.SetAnalysisKind(1);
  link.Fill();
  EXPECT_EQ(Roots(link), (QStringList{"Position", "Vitesse", QString::fromUtf8("Accélération"), "Centre"}));
  EXPECT_EQ(link.topLevelItem(3)->childCount(), 4);

  CLoadResultTree load;
  load.SetAnalysisKind(1);
  load.Fill();
  EXPECT_EQ(load.topLevelItemCount(), 0);
  load.SetAnalysisKind(3);
  // No Fill follows the change of kind, so the labels expected next rely on these two setters
  // refreshing the tree themselves.
  load.ShowLinkFrameGroup(false);
  EXPECT_EQ(Roots(load), (QStringList{"Puissance", QString::fromUtf8("Compos. base générale")}));

  link.SetAnalysisKind(4);
  link.Fill();
  QTreeWidgetItem* local = link.topLevelItem(6);
  ASSERT_EQ(local->text(0), "Effort (base locale)");
  EXPECT_EQ(local->child(2)->text(0), "Fzi(N)");
  // The high half holds the item's index in its group and the low half 1000 plus the group's
  // index: item 2 of group 6 gives 131072 + 1006 = 132078.
  EXPECT_EQ(CResultTree::ItemData(local->child(2)), (2 << 16) | 1006);
  EXPECT_TRUE(link.SelectItemByData((2 << 16) | 1006));
  EXPECT_EQ(link.currentItem(), local->child(2));
  EXPECT_FALSE(link.SelectItemByData((9 << 16) | 1006));
  // The label comes back without the unit that the tree shows, "Fzi" against "Fzi(N)".
  EXPECT_EQ(link.GetItemLabel(6, 2), L"Fzi");
  EXPECT_EQ(link.GetGroupLabel(7), L"");
}

TEST(ResultTrees, AClickOnALabelSendsTheGroupOrTheItemCommandFirst)
{
  CLinkResultTree tree;
  tree.SetAnalysisKind(1);
  tree.Fill();
  // A child row has a visible rectangle to click only while its group is expanded.
  tree.expandAll();
  tree.resize(300, 400);
  tree.show();
  std::vector<std::pair<int, QTreeWidgetItem*>> sent;
  // The current item is captured at the moment of the command, which lets the test tell whether
  // the selection had already moved.
  tree.SetCommandHandler([&](int command, CResultTree* from) {
    EXPECT_EQ(from, &tree);
    sent.emplace_back(command, tree.currentItem());
  });
  QTreeWidgetItem* group = tree.topLevelItem(1);
  QTreeWidgetItem* item = group->child(0);
  // The offset of 4 pixels puts the click inside the row instead of on its corner.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(group).topLeft() + QPoint(4, 4));
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).topLeft() + QPoint(4, 4));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, CResultTree::kGroupClicked);
  EXPECT_EQ(sent[1].first, CResultTree::kItemClicked);
  EXPECT_EQ(sent[1].second, group);  // sent before the click selects the row
  EXPECT_EQ(tree.currentItem(), item);
}

}  // namespace

namespace {

// Kinds 0 and 2 give one group, kinds 1, 3 and 4 all five.
TEST(ResultTrees, ATrajectoryOffersItsPositionAloneUnlessTheStudyIsTimed)
{
  struct Case {
    int kind;
    QStringList groups;
  };
  const QStringList all = {QString::fromUtf8("Position"), QString::fromUtf8("Vitesse"),
                           QString::fromUtf8("Accélération"), QString::fromUtf8("Accélération normale"),
                           QString::fromUtf8("Accélération tangentielle")};
  for (const Case& c : {Case{0, {QStringLiteral("Position")}}, Case{2, {QStringLiteral("Position")}}, Case{1, all},
                        Case{3, all}, Case{4, all}}) {
    torvik_10102006::CTrajectoryResultTree tree;
    tree.SetAnalysisKind(c.kind);
    tree.Fill();
    QStringList groups;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) groups << tree.topLevelItem(i)->text(0);
    EXPECT_EQ(groups, c.groups) << c.kind;
    QStringList position;
    for (int i = 0; i < tree.topLevelItem(0)->childCount(); ++i) position << tree.topLevelItem(0)->child(i)->text(0);
    // Unlike the part tree's Position group, this one has neither a norm nor angles.
    EXPECT_EQ(position, (QStringList{QStringLiteral("Gx(m)"), QStringLiteral("Gy(m)"), QStringLiteral("Gz(m)")}));
    // With a single group, topLevelItem(1) and topLevelItem(4) would be null, so the checks below
    // must be skipped.
    if (c.groups.size() < 5) continue;
    EXPECT_EQ(tree.topLevelItem(1)->child(3)->text(0), QStringLiteral("Norme(m/s)"));
    // Same packing as in the link tree: item 2 of group 4 gives 1004 in the low half.
    EXPECT_EQ(torvik_10102006::CResultTree::ItemData(tree.topLevelItem(4)->child(2)), (2 << 16) | 1004);
  }
}

}  // namespace
