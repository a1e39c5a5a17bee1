// The tree follows the model, end to end in cadhost (offscreen) with the add-in on the stored
// four-bar: a selection's highlight goes with it and is never saved into the assembly; a
// trajectory edited through "Modifier..." shows its new label at once; "Changement de bâti..."
// selects the new ground; a double click folds the current study; a trajectory seen from the
// rocker is drawn at the same points once the assembly is saved, closed and opened again.
#include "addin/host/fmview.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/torvik_app.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/model/trajectory.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"
#include "hosted_four_bar.h"
#include "platform/cadhost/script.h"
#include "platform/cadhost/tests/support.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace torvik_10102006;
namespace fs = std::filesystem;

namespace {

class TreeFollowsModel : public tvk_model_test::HostedFourBarTest {
 protected:
  TreeFollowsModel() : HostedFourBarTest("tree-follows-model") {}
  void SetUp() override
  {
    HostedFourBarTest::SetUp();
    assembly = folder / "four-bar-mechanism.tvkasm";
  }
  // "Trajectoires > Ajouter...": the coupler's centre of gravity seen from that part.
  std::string AddCouplerTrajectory(const std::string& reference)
  {
    return Run("treemenu Trajectoires\n"
               "window press Ajouter...\n"
               "window 17963 type 1498 Bielle<1>\n"
               "window 17963 type 1482 " + reference + "\n"
               "window 17963 press 1\n");
  }
  // Saved, closed and opened again: the new tab and its mechanism.
  std::string SaveAndReopen()
  {
    const std::string failed = Run("save\nclose\nopen " + assembly.string() + "\n");
    view = TheApplication->GetActiveFMView();
    mechanism = view != nullptr ? view->GetCurrentMechanism() : nullptr;
    return failed;
  }
  std::string Trees()
  {
    const fs::path dump = folder / "trees.txt";
    if (!Run("trees " + dump.string() + "\n").empty()) return {};
    std::ifstream in(dump);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  CPart* Part(const std::wstring& name) const
  {
    return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE));
  }
  // The display flags of every object of the mechanism, by name.
  std::map<std::wstring, std::uint32_t> DisplayFlags() const
  {
    std::map<std::wstring, std::uint32_t> flags{{L"Mécanisme", mechanism->GetDisplayFlags()}};
    CTvkCollection* collections[] = {&mechanism->GetParts(), &mechanism->GetLinks(), &mechanism->GetLoads(),
                                     &mechanism->GetTrajectories(), &mechanism->GetCurves()};
    for (CTvkCollection* collection : collections) {
      for (int i = 0; i < collection->GetCount(); ++i) {
        const CTvkObject* object = collection->GetAt(i);
        flags[object->GetName()] = object->GetDisplayFlags();
      }
    }
    return flags;
  }
  // The trajectory's polyline where it is drawn: its points under its placement.
  std::vector<std::array<double, 3>> DrawnPolyline(CTrajectory& trajectory)
  {
    ModelContextScope scope(view->Context());
    trajectory.UpdateDisplay();
    const Matrix16& m = trajectory.GetPlacementMatrix();
    std::vector<std::array<double, 3>> drawn;
    for (const auto& p : trajectory.GetPolyline().points) {
      std::array<double, 3> q{};
      for (int r = 0; r < 3; ++r) {
        q[static_cast<std::size_t>(r)] = m[12 + r] + m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2];
      }
      drawn.push_back(q);
    }
    return drawn;
  }

  fs::path assembly;
};

}  // namespace

// Bielle chosen in the tree, then Manivelle: Bielle loses its highlight, and the assembly
// saved while Manivelle is selected keeps every object's display flags as they were read.
TEST_F(TreeFollowsModel, ASelectionsHighlightGoesWithItAndIsNeverSaved)
{
  const auto source = DisplayFlags();
  ASSERT_EQ(Run("treemenu Bielle<1>\n"
                "window press Propriétés...\n"
                "window press OK\n"),
            "");
  EXPECT_NE(Part(L"Bielle<1>")->GetDisplayFlags() & CTvkObject::kHighlightBit, 0u);
  ASSERT_EQ(Run("treemenu Manivelle<1>\n"
                "window press Propriétés...\n"
                "window press OK\n"),
            "");
  EXPECT_EQ(Part(L"Bielle<1>")->GetDisplayFlags() & CTvkObject::kHighlightBit, 0u);
  EXPECT_NE(Part(L"Manivelle<1>")->GetDisplayFlags() & CTvkObject::kHighlightBit, 0u);
  ASSERT_EQ(SaveAndReopen(), "");
  ASSERT_NE(mechanism, nullptr);
  EXPECT_EQ(DisplayFlags(), source);
}

// A trajectory's reference part changed through "Modifier...": the tree shows its new label
// as soon as the window is closed.
TEST_F(TreeFollowsModel, AnEditedTrajectoryShowsItsNewLabelAtOnce)
{
  ASSERT_EQ(Compute(), "");
  ASSERT_EQ(AddCouplerTrajectory("Bati<1>"), "");
  ASSERT_NE(Trees().find("Trajectoire1 ( Bielle<1> / Bati<1> )"), std::string::npos);
  ASSERT_EQ(Run("treemenu Trajectoire1 ( Bielle<1> / Bati<1> )\n"
                "window press Modifier...\n"
                "window 17963 type 1482 Balancier<1>\n"
                "window 17963 press 1\n"),
            "");
  const std::string trees = Trees();
  EXPECT_NE(trees.find("Trajectoire1 ( Bielle<1> / Balancier<1> )"), std::string::npos) << trees;
  EXPECT_EQ(trees.find("Trajectoire1 ( Bielle<1> / Bati<1> )"), std::string::npos) << trees;
}

// A rename starts from the object's name, not its label: a letter added to "Trajectoire1"
// stores "Trajectoire1x", never "Trajectoire1 ( Bielle<1> / Bati<1> )x".
TEST_F(TreeFollowsModel, ARenameStartsFromTheNameAndStoresTheTextTyped)
{
  ASSERT_EQ(Compute(), "");
  ASSERT_EQ(AddCouplerTrajectory("Bati<1>"), "");
  CTvkTreeWidget* tree = view->Widget();
  ASSERT_NE(tree, nullptr);
  const auto found = tree->findItems(QStringLiteral("Trajectoire1 ( Bielle<1> / Bati<1> )"),
                                     Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(found.isEmpty()) << Trees();
  for (QTreeWidgetItem* up = found.front()->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
  tree->scrollToItem(found.front());
  tree->setFocus();
  QCoreApplication::processEvents();
  tree->editItem(found.front(), 0);
  QCoreApplication::processEvents();
  ASSERT_TRUE(tree->IsEditingLabel());
  const QList<QLineEdit*> editors = tree->viewport()->findChildren<QLineEdit*>();
  ASSERT_FALSE(editors.isEmpty());
  QLineEdit* editor = editors.front();
  EXPECT_EQ(editor->text(), QStringLiteral("Trajectoire1"));
  editor->end(false);
  QTest::keyClick(editor, Qt::Key_X);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  const std::string trees = Trees();
  EXPECT_NE(trees.find("Trajectoire1x ( Bielle<1> / Bati<1> )"), std::string::npos) << trees;
  EXPECT_EQ(trees.find(")x"), std::string::npos) << trees;
}

// "Changement de bâti..." to the crank: the crank is the tree's selection, alone.
TEST_F(TreeFollowsModel, TheNewGroundIsSelectedInTheTree)
{
  ASSERT_EQ(Run("treemenu Mécanisme\n"
                "window press \"Changement de bâti...\"\n"
                "window type 1025 Manivelle<1>\n"
                "window press OK\n"),
            "");
  CPart* crank = Part(L"Manivelle<1>");
  ASSERT_NE(crank, nullptr);
  EXPECT_EQ(mechanism->GetParts().GetAt(0), crank);
  EXPECT_EQ(view->GetSelectedObjects(), std::vector<CTvkObject*>{crank});
  CTvkTreeWidget* tree = view->Widget();
  ASSERT_NE(tree, nullptr);
  const auto selected = tree->selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front()->text(0), QStringLiteral("Manivelle<1>"));
}

// A double click on the current study's root folds it, another unfolds it.
TEST_F(TreeFollowsModel, ADoubleClickFoldsTheCurrentStudy)
{
  CTvkTreeWidget* tree = view->Widget();
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->isExpanded());
  for (const bool open : {false, true}) {
    emit tree->itemDoubleClicked(root, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(tree->topLevelItem(0), root) << "the tree was built again";
    EXPECT_EQ(root->isExpanded(), open);
    EXPECT_EQ(view->Items()[0].expanded, open);
  }
}

// While a dialog of the add-in is open no name is edited in the tree.
TEST_F(TreeFollowsModel, NoLabelIsEditedWhileADialogIsOpen)
{
  ASSERT_EQ(Run(""), "");  // the add-in's tab shown
  CTvkTreeWidget* tree = view->Widget();
  ASSERT_NE(tree, nullptr);
  // A link: its name is the user's (a part named after its component keeps that name).
  const auto found = tree->findItems(QStringLiteral("Pivot1"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(found.isEmpty());
  for (QTreeWidgetItem* up = found.front()->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
  tree->scrollToItem(found.front());
  tree->setFocus();
  QCoreApplication::processEvents();
  view->Context().dialogOpen = true;
  tree->editItem(found.front(), 0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(tree->IsEditingLabel());
  view->Context().dialogOpen = false;
  tree->editItem(found.front(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(tree->IsEditingLabel());
  for (QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>()) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &escape);
  }
  QCoreApplication::processEvents();
}

// The coupler seen from the rocker, over a study whose first position has the crank at 30°
// (the rocker is not where the assembly has it): drawn where it was before the save.
TEST_F(TreeFollowsModel, ATrajectoryIsDrawnAtTheSamePointsAfterReopening)
{
  std::wstring studyFolder, base;
  {
    ModelContextScope scope(view->Context());
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  }
  const fs::path conditions = fs::path(studyFolder) / (base + L".vsc");
  std::string text;
  {
    std::ifstream in(conditions, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string start = " 0.00000000000000E+000     Position initiale";
  const std::size_t at = text.find(start);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, start.size(), " 3.00000000000000E+001     Position initiale");
  std::ofstream(conditions, std::ios::binary) << text;

  ASSERT_EQ(Compute(), "");
  ASSERT_EQ(AddCouplerTrajectory("Balancier<1>"), "");
  ASSERT_EQ(mechanism->GetTrajectories().GetCount(), 1);
  auto* before = dynamic_cast<CTrajectory*>(mechanism->GetTrajectories().GetAt(0));
  ASSERT_NE(before, nullptr);
  const auto drawn = DrawnPolyline(*before);
  ASSERT_EQ(drawn.size(), 37u);
  ASSERT_NE(before->GetPlacementMatrix(), IdentityMatrix()) << "the rocker stands where the assembly has it";

  ASSERT_EQ(SaveAndReopen(), "");
  ASSERT_NE(mechanism, nullptr);
  ASSERT_TRUE(mechanism->AreResultsValid());
  ASSERT_EQ(mechanism->GetTrajectories().GetCount(), 1);
  auto* after = dynamic_cast<CTrajectory*>(mechanism->GetTrajectories().GetAt(0));
  ASSERT_NE(after, nullptr);
  const auto again = DrawnPolyline(*after);
  ASSERT_EQ(again.size(), drawn.size());
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(again[k][c], drawn[k][c], 1e-9) << "point " << k << " axis " << c;
  }
}
