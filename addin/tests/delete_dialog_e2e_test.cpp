// The add-in loaded as the CAD program loads it, on the four-bar with its stored mechanism,
// its tab a real (offscreen) window: parts picked in the tree, the Delete key, an inter-study
// curve's "Supprimer", and the "Confirmer effacer" window answered by its controls'
// identifiers.
#include "addin_on_screen.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/torvik_app.h"
#include "addin/model/collections.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/supercurve_collection.h"
#include "addin/results/curves.h"
#include "addin/results/supercurve.h"
#include "addin/services/model_context.h"
#include "addin/ui/dlg_delete.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace torvik_10102006;
using tvk::cad::testing::AddinHarness;

namespace {


// What the delete window showed when asked.
struct Shown {
  QString label;
  QStringList dependants;
  bool yes = false, yesToAll = false;
};

Shown Read(QDialog& dialog)
{
  Shown shown;
  shown.label = dialog.findChild<QLineEdit*>("1030")->text();
  auto* list = dialog.findChild<QListWidget*>("1031");
  for (int i = 0; i < list->count(); ++i) shown.dependants << list->item(i)->text();
  shown.yes = dialog.findChild<QPushButton*>("1032")->isEnabled();
  shown.yesToAll = dialog.findChild<QPushButton*>("1033")->isEnabled();
  return shown;
}

// The four-bar with its stored mechanism, open in a CAD program whose tabs are windows.
class DeleteDialogEndToEnd : public AddinOnScreen {
 protected:
  void SetUp() override
  {
    OpenExample("four-bar-mechanism.tvkasm", "four-bar-mechanism.tvkasm");
    if (HasFatalFailure()) return;
    ASSERT_EQ(mechanism->GetParts().GetCount(), 4);
    tree->resize(300, 700);
    tree->expandAll();
    QCoreApplication::processEvents();
  }

  void Pick(const char* name, Qt::KeyboardModifiers modifiers = {})
  {
    // The part's own item (its name also shows under each of its links).
    QTreeWidgetItem* item = tree->FindItem(mechanism->GetParts().FindByName(QString(name).toStdWString(), TRUE));
    ASSERT_NE(item, nullptr) << name;
    ASSERT_EQ(item->text(0), QString(name));
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, QPoint(rect.left() + 24, rect.center().y()));
  }
  // Presses Delete on the tree; each time the delete window asks, `answer` reads it and
  // names the button to press.
  void DeleteWith(const std::function<int(const Shown&)>& answer)
  {
    AnswerWhile(answer, [this] {
      tree->setFocus();
      QTest::keyClick(tree, Qt::Key_Delete);
    });
  }
  // Runs `act`; each time the delete window asks meanwhile, `answer` names the button.
  void AnswerWhile(const std::function<int(const Shown&)>& answer, const std::function<void()>& act)
  {
    std::function<void()> watch = [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog->objectName() != "17781") {
        QTimer::singleShot(10, watch);
        return;
      }
      asked.push_back(Read(*dialog));
      // A window that asks again and again is cancelled: the test fails, it does not hang.
      const int id = asked.size() > 20 ? 2 : answer(asked.back());
      dialog->findChild<QPushButton*>(QString::number(id))->click();
      if (dialog->isVisible()) QTimer::singleShot(0, watch);
    };
    QTimer::singleShot(0, watch);
    act();
    QCoreApplication::processEvents();
  }
  // A new inter-study curve of that name, shown in the tree.
  CTvkObject* AddInterStudyCurve(const wchar_t* name)
  {
    // With a curve of the study as its member: the tree drops inter-study curves without any.
    auto* member = new CSimpleCurve;
    member->SetName(std::wstring(name) + L" manivelle");
    auto curve = std::make_shared<CSuperMultiCurve>();
    curve->SetName(name);
    {
      ModelContextScope scope(view->Context());
      member->SetDefinition(mechanism, L"Manivelle<1>", L"Bati<1>", 0, 2, 1077, 0);
      mechanism->GetCurves().Add(member);
      curve->SetCurves({member}, true);
    }
    view->Studies().GetSuperCurves().Add(curve);
    view->RebuildTree();
    return curve.get();
  }
  // Saves the assembly, closes it and opens it again; the inter-study curves read back.
  int InterStudyCurvesAfterReopening()
  {
    std::string error;
    const std::string path = harness.User().Document()->GetPathName();
    EXPECT_TRUE(harness.User().Save(&error)) << error;
    EXPECT_TRUE(harness.User().Close());
    EXPECT_TRUE(harness.User().Open(path, &error)) << error;
    view = TheApplication->GetActiveFMView();
    mechanism = view->GetCurrentMechanism();
    return view->Studies().GetSuperCurves().GetCount();
  }
  int CountWeights() const
  {
    int weights = 0;
    for (int i = 0; i < mechanism->GetLoads().GetCount(); ++i) weights += mechanism->GetLoads().GetAt(i)->GetKind() == CLoad::kWeight;
    return weights;
  }

  std::vector<Shown> asked;
};

}  // namespace

TEST_F(DeleteDialogEndToEnd, NoKeepsTheLastPickedAndShowsTheNext)
{
  Pick("Bielle<1>");
  Pick("Balancier<1>", Qt::ControlModifier);
  ASSERT_EQ(view->GetSelectedObjects().size(), 2u);
  EXPECT_EQ(view->GetSelectedObjects()[1]->GetName(), L"Balancier<1>");
  const int links = mechanism->GetLinks().GetCount();
  DeleteWith([](const Shown&) { return 1034; });
  ASSERT_EQ(asked.size(), 2u);
  // The last picked first, with what depends on it; then the next, alone.
  EXPECT_TRUE(asked[0].label.startsWith("Balancier<1>  ( ")) << asked[0].label.toStdString();
  EXPECT_EQ(asked[0].dependants.size(), 3) << asked[0].dependants.join(", ").toStdString();
  EXPECT_TRUE(asked[0].yes && asked[0].yesToAll);
  EXPECT_TRUE(asked[1].label.startsWith("Bielle<1>  ( ")) << asked[1].label.toStdString();
  EXPECT_TRUE(asked[1].yes);
  EXPECT_FALSE(asked[1].yesToAll);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 4);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), links);
}

TEST_F(DeleteDialogEndToEnd, YesToAllDeletesThePartsTheirPivotsAndWeights)
{
  ASSERT_EQ(CountWeights(), 4);
  const int changes = mechanism->GetChangeCount();
  Pick("Bielle<1>");
  Pick("Balancier<1>", Qt::ControlModifier);
  DeleteWith([](const Shown&) { return 1033; });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 2);
  EXPECT_EQ(mechanism->GetParts().FindByName(L"Bielle<1>", TRUE), nullptr);
  EXPECT_EQ(mechanism->GetParts().FindByName(L"Balancier<1>", TRUE), nullptr);
  // The crank's pivot on the frame stays; the three pivots of the two parts went.
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 1);
  EXPECT_EQ(CountWeights(), 2);
  // One structural notice for the whole answer.
  EXPECT_EQ(mechanism->GetChangeCount(), changes + 1);
  // The tree follows.
  EXPECT_TRUE(tree->findItems("Bielle<1>", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  EXPECT_TRUE(tree->findItems("Balancier<1>", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  EXPECT_FALSE(tree->findItems("Manivelle<1>", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
}

TEST_F(DeleteDialogEndToEnd, WithOneObjectYesToAllIsDisabledAndCancelKeepsIt)
{
  Pick("Bielle<1>");
  DeleteWith([](const Shown&) { return 2; });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].yes);
  EXPECT_FALSE(asked[0].yesToAll);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 4);
}

// "Supprimer" in an inter-study curve's menu: "Oui" deletes it from the tree and from the
// studies, and the saved assembly holds it no more.
TEST_F(DeleteDialogEndToEnd, SupprimerDeletesAnInterStudyCurve)
{
  AddInterStudyCurve(L"Comparaison");
  ASSERT_EQ(InterStudyCurvesAfterReopening(), 1);
  tree = windows.back()->findChild<CTvkTreeWidget*>("CTvkTreeCtrl");
  ASSERT_NE(tree, nullptr);
  CTvkObject* curve = view->Studies().GetSuperCurves().GetAt(0);
  view->RebuildTree();
  ASSERT_NE(tree->FindItem(curve), nullptr);
  view->SelectObjects({curve});
  AnswerWhile([](const Shown&) { return 1032; }, [this] { view->OnTreeCommand(kCmdSuperDelete); });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].label.startsWith("Comparaison  ( ")) << asked[0].label.toStdString();
  EXPECT_EQ(view->Studies().GetSuperCurves().GetCount(), 0);
  EXPECT_TRUE(tree->findItems("Comparaison", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  EXPECT_EQ(InterStudyCurvesAfterReopening(), 0);
}

// "Oui à tous" over objects of every kind the list may hold, those the window does not delete
// (a study) among them: each is answered once and the window ends.
TEST_F(DeleteDialogEndToEnd, YesToAllOverObjectsOfMixedKindsEnds)
{
  CTvkObject* curve = AddInterStudyCurve(L"Comparaison");
  CDeleteConfirmation confirmation(*mechanism);
  confirmation.SetInterStudyCurves(&view->Studies().GetSuperCurves());
  confirmation.SetObjects({view->Studies().GetCurrent(), curve, mechanism->GetLinks().GetAt(0),
                           mechanism->GetParts().FindByName(L"Bielle<1>", TRUE)});
  int asked = 0;
  EXPECT_EQ(confirmation.Run([&](const CDeleteConfirmation&) {
    return ++asked > 2 ? CDeleteConfirmation::kCancel : CDeleteConfirmation::kYesToAll;
  }),
            CDeleteConfirmation::kResultYes);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(confirmation.HasObjects());
  EXPECT_EQ(view->Studies().GetSuperCurves().GetCount(), 0);
  EXPECT_EQ(mechanism->GetParts().FindByName(L"Bielle<1>", TRUE), nullptr);
  EXPECT_NE(view->Studies().GetCurrent(), nullptr);
}
