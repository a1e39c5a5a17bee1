// The add-in's tab on screen (offscreen platform): the tree control found by its identifier,
// its studies and nodes, selecting, renaming, the Delete key, switching studies by double
// click, the context menus with their entries by command identifier, the comment tooltips,
// the wait window of the verification, the structure graph window and the background colour.
#include "addin/bridge/analyze_condition.h"
#include "addin/bridge/library_loader.h"
#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "addin/ui/delete_confirmation.h"
#include "addin/ui/link_data_page.h"
#include "addin/ui/link_define_sheet.h"
#include "addin/ui/part_define_sheet.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/host/pending_dialogs.h"
#include "addin/host/transparency.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/torvik_app.h"
#include "addin/host/tree_nodes.h"
#include "addin/host/vorta_graph.h"
#include "addin/model/collections.h"
#include "addin/model/gravity.h"
#include "addin/model/load.h"
#include "addin/model/trajectory.h"
#include "addin/linksloads/loaddata.h"
#include "addin/cad/entity_names.h"
#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "tab_application.h"
#include "shared/pictures/pictures.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QPainter>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace torvik_10102006;
using tvk::cad::testing::AddinHarness;

namespace {

const std::string kLibrary = TORVIK_BINARY_DIR "/lib/libtorvik.so";

// The executable's one application, whichever test comes first.
QApplication& App() { return TabTestApplication(); }

// Runs the queued work (renames, study switches, menu commands).
void Settle()
{
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QTreeWidgetItem* FindItem(QTreeWidget& tree, const QString& text)
{
  const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

// Watches a window for a child of a given name that comes and goes; as it shows, its
// caption, and the clip its animation (control 1056) plays as a number of frames and whether
// the frame shown is that clip's of the picture set.
class ChildWatch : public QObject {
 public:
  ChildWatch(QWidget& window, const char* name, int clip = 0) : m_name(name), m_clip(clip)
  {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->objectName() == m_name) {
        ++added;
        child->installEventFilter(this);
      }
    } else if (event->type() == QEvent::Show && watched->objectName() == m_name) {
      auto* shown = static_cast<QWidget*>(watched);
      caption = shown->windowTitle();
      if (const auto* animation = shown->findChild<pictures::CAnimatedPicture*>("1056"); animation && m_clip != 0) {
        const QList<QPixmap> frames = pictures::AnimationFrames(pictures::PictureOwner::Stavelo, m_clip);
        playsClip = animation->IsPlaying() && animation->FrameCount() == frames.size() &&
                    animation->pixmap().toImage() == frames[animation->CurrentFrame()].toImage();
      }
    }
    return false;
  }
  int added = 0;
  QString caption;
  bool playsClip = false;

 private:
  QString m_name;
  int m_clip;
};

// The four-bar open in a CAD program whose documents' tabs are real (offscreen) windows,
// the mechanism built from its mates.
class TabOnScreen : public ::testing::Test {
 protected:
  void SetUp() override
  {
    App();
    tvk::cad::SetTabWindowFactory(application, [this](const std::shared_ptr<tvk::cad::ModelDoc>&, const std::string& title) {
      auto* window = new QWidget;
      window->setObjectName(QString::fromStdString("addinTab:" + title));
      window->resize(300, 600);
      window->show();
      windows.emplace_back(window);
      return static_cast<void*>(window);
    });
    const auto copy = std::filesystem::current_path() / "four-bar.tvkasm";
    std::filesystem::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar.tvkasm", copy,
                               std::filesystem::copy_options::overwrite_existing);
    std::string error;
    ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
    ASSERT_TRUE(harness.User().Open(copy.string(), &error)) << error;
    ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
    view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    mechanism = view->GetCurrentMechanism();
    ASSERT_EQ(windows.size(), 1u);
    tree = windows.front()->findChild<CTvkTreeWidget*>("CTvkTreeCtrl");
    ASSERT_NE(tree, nullptr);
    tree->resize(300, 600);
    Settle();
  }
  void TearDown() override
  {
    harness.Unload();
    windows.clear();
    tvk::cad::SetTabWindowFactory(application, nullptr);
    // The solver's folder is read once a process; a test that named another one gives it back.
    CLibraryLoader::ForgetInstallationFolder();
  }

  QPoint At(QTreeWidgetItem* item)
  {
    tree->scrollToItem(item);
    return tree->LabelPoint(item);
  }
  QMenu* MenuAt(QTreeWidgetItem* item) { return tree->OpenContextMenu(At(item)); }
  static const QAction* Entry(const QMenu* menu, std::uint32_t id)
  {
    return menu->findChild<QAction*>(QString::number(id));
  }

  std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  std::vector<std::unique_ptr<QWidget>> windows;
  AddinHarness harness{application};
  CFMView* view = nullptr;
  CMechanism* mechanism = nullptr;
  CTvkTreeWidget* tree = nullptr;
};

}  // namespace

TEST_F(TabOnScreen, TheTreeShowsTheStudiesNodesAndInterStudyResults)
{
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* study = tree->topLevelItem(0);
  EXPECT_TRUE(study->font(0).bold());
  EXPECT_TRUE(study->isExpanded());
  EXPECT_EQ(study->foreground(0).color(), QColor(0, 0, 255));
  ASSERT_EQ(study->childCount(), 3);
  EXPECT_EQ(study->child(1)->text(0), QString("Analyse"));
  EXPECT_EQ(study->child(2)->text(0), QString::fromUtf8("Résultats"));
  QTreeWidgetItem* super = tree->topLevelItem(1);
  EXPECT_EQ(super->text(0), QString::fromUtf8("Résultats Inter Etudes"));
  EXPECT_TRUE(super->font(0).bold());
  EXPECT_EQ(super->foreground(0).color(), QColor(255, 0, 0));
  QTreeWidgetItem* pivot = FindItem(*tree, "Pivot1");
  ASSERT_NE(pivot, nullptr);
  ASSERT_EQ(pivot->childCount(), 2);
  EXPECT_EQ(pivot->child(0)->text(0), QString("Bati<1>"));
  EXPECT_EQ(pivot->child(1)->text(0), QString("Manivelle<1>"));
  // Every item shows its object's picture.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
}

TEST_F(TabOnScreen, SelectingRenamingAndDeletingGoThroughTheTab)
{
  QTreeWidgetItem* crank = FindItem(*tree, "Manivelle<1>");
  QTreeWidgetItem* rocker = FindItem(*tree, "Balancier<1>");
  ASSERT_NE(crank, nullptr);
  ASSERT_NE(rocker, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, At(crank));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, At(rocker));
  ASSERT_EQ(view->GetSelectedObjects().size(), 2u);
  EXPECT_EQ(view->GetSelectedObjects()[1]->GetName(), L"Balancier<1>");

  // A link takes a new name; a name its collection uses goes back.
  struct Case {
    const char* name;
    const char* shown;
  };
  for (const Case& c : {Case{"Pivot3", "Pivot1"}, Case{"Pivot9", "Pivot9"}}) {
    QTreeWidgetItem* pivot = FindItem(*tree, "Pivot1");
    ASSERT_NE(pivot, nullptr);
    pivot->setText(0, c.name);
    Settle();
    EXPECT_NE(FindItem(*tree, c.shown), nullptr) << c.name;
  }
  EXPECT_NE(mechanism->GetLinks().FindByName(L"Pivot9", TRUE), nullptr);

  // The Delete key on the coupler, confirmed: it goes with its two links.
  view->SetDeleteAsker([](const CDeleteConfirmation&) { return CDeleteConfirmation::kYes; });
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, At(FindItem(*tree, "Bielle<1>")));
  QTest::keyClick(tree, Qt::Key_Delete);
  Settle();
  EXPECT_EQ(mechanism->GetParts().GetCount(), 3);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 2);
  EXPECT_EQ(FindItem(*tree, "Bielle<1>"), nullptr);
}

TEST_F(TabOnScreen, DoubleClickingAStudyMakesItCurrent)
{
  view->Studies().AddStudy();
  view->RebuildTree();
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  // The view's double click on the second study's root.
  emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
  Settle();
  EXPECT_EQ(view->Studies().GetCurrentIndex(), 1);
  EXPECT_FALSE(tree->topLevelItem(0)->font(0).bold());
  EXPECT_TRUE(tree->topLevelItem(1)->font(0).bold());
  // The inter-study results are no study.
  emit tree->itemDoubleClicked(tree->topLevelItem(2), 0);
  Settle();
  EXPECT_EQ(view->Studies().GetCurrentIndex(), 1);
}

// A window open over one document keeps the other document's tree from changing its
// mechanism or its studies too: its menus greyed, a double click and a rename refused; all
// back once the window closed.
TEST_F(TabOnScreen, AWindowOverOneDocumentGreysTheOtherDocumentsTree)
{
  const auto copy = std::filesystem::current_path() / "slider-crank.tvkasm";
  std::filesystem::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/slider-crank.tvkasm", copy,
                             std::filesystem::copy_options::overwrite_existing);
  std::string error;
  ASSERT_TRUE(harness.User().Open(copy.string(), &error)) << error;
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
  CFMView* other = TheApplication->GetActiveFMView();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, view);
  other->Studies().AddStudy();
  other->RebuildTree();
  ASSERT_EQ(windows.size(), 2u);
  auto* otherTree = windows.back()->findChild<CTvkTreeWidget*>("CTvkTreeCtrl");
  ASSERT_NE(otherTree, nullptr);
  otherTree->resize(300, 600);
  const int parts = other->GetCurrentMechanism()->GetParts().GetCount();
  ASSERT_GT(parts, 0);

  // The part sheet over the four-bar; the user goes to the slider-crank, which is left again.
  application->ActivateDoc(view->Document());
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Pièce..."));
  Settle();
  ASSERT_NE(CPartDefineSheet::Get(), nullptr);
  application->ActivateDoc(other->Document());
  EXPECT_EQ(application->ActiveDoc(), view->Document());

  // What each menu of the slider-crank's tree offers, by item and command.
  auto offered = [&](const QString& label, std::uint32_t id) {
    QTreeWidgetItem* item = FindItem(*otherTree, label);
    EXPECT_NE(item, nullptr) << label.toStdString();
    if (item == nullptr) return false;
    otherTree->scrollToItem(item);
    std::unique_ptr<QMenu> menu(otherTree->OpenContextMenu(otherTree->LabelPoint(item)));
    const QAction* action = menu != nullptr ? Entry(menu.get(), id) : nullptr;
    EXPECT_NE(action, nullptr) << label.toStdString() << " " << id;
    return action != nullptr && action->isEnabled();
  };
  const QString study = otherTree->topLevelItem(0)->text(0);
  struct Case {
    QString label;
    std::uint32_t id;
  };
  const Case cases[] = {{QString::fromUtf8("Mécanisme"), 32792},  // Construction automatique...
                        {QString::fromUtf8("Mécanisme"), 32789},  // Restauration...
                        {QString::fromUtf8("Pièces"), 32792},
                        {study, 32829},                           // Nouvelle
                        {QString("Analyse"), 32779}};             // Calcul mécanique ...
  for (const Case& c : cases) EXPECT_FALSE(offered(c.label, c.id)) << c.label.toStdString() << " " << c.id;
  other->OnStudyDoubleClick(1);
  Settle();
  EXPECT_EQ(other->Studies().GetCurrentIndex(), 0);
  EXPECT_FALSE(other->RenameObject(other->GetCurrentMechanism()->GetParts().GetAt(0), L"Autre"));
  EXPECT_EQ(other->GetCurrentMechanism()->GetParts().GetCount(), parts);

  CPartDefineSheet::Get()->close();
  Settle();
  ASSERT_EQ(CPartDefineSheet::Get(), nullptr);
  for (const Case& c : cases) EXPECT_TRUE(offered(c.label, c.id)) << c.label.toStdString() << " " << c.id;
  EXPECT_TRUE(other->SwitchStudy(1));
}

TEST_F(TabOnScreen, ContextMenusShowEachNodesEntriesByIdentifier)
{
  struct Case {
    QTreeWidgetItem* item;
    const char* menu;
    std::vector<std::uint32_t> enabled, greyed;
  };
  QTreeWidgetItem* study = tree->topLevelItem(0);
  const Case cases[] = {
      // One study: it cannot be deleted nor merged.
      {study, "17943", {32829, 32826}, {32827, 32848}},
      {study->child(1), "17920", {32796, 32820, 32779}, {}},
      // No results yet: every way of seeing them is greyed.
      {study->child(2), "17855", {}, {32780, 32781, 32807, 32808}},
      {FindItem(*tree, "Bielle<1>"), "17773", {32785}, {32787}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.item, nullptr) << c.menu;
    QMenu* menu = MenuAt(c.item);
    ASSERT_NE(menu, nullptr) << c.menu;
    EXPECT_EQ(menu->objectName(), QString(c.menu));
    for (std::uint32_t id : c.enabled) {
      ASSERT_NE(Entry(menu, id), nullptr) << c.menu << " " << id;
      EXPECT_TRUE(Entry(menu, id)->isEnabled()) << c.menu << " " << id;
    }
    for (std::uint32_t id : c.greyed) {
      ASSERT_NE(Entry(menu, id), nullptr) << c.menu << " " << id;
      EXPECT_FALSE(Entry(menu, id)->isEnabled()) << c.menu << " " << id;
    }
    // The right click made the item the selection.
    ASSERT_EQ(view->GetSelectedObjects().size(), 1u);
    menu->close();
    Settle();
  }
  // On an item's row but away from its icon and label: the tree's own menu, the selection
  // left empty and nobody told.
  QTreeWidgetItem* bielle = FindItem(*tree, "Bielle<1>");
  const QPoint onLabel = At(bielle);
  tree->ClearSelection();
  const std::size_t notices = view->GetSelectedObjects().size();
  QMenu* row = tree->OpenContextMenu(QPoint(tree->viewport()->width() - 4, onLabel.y()));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->objectName(), QString("17945"));
  EXPECT_TRUE(tree->selectedItems().isEmpty());
  EXPECT_EQ(view->GetSelectedObjects().size(), notices);
  row->close();
  Settle();
  // The inter-study results have no menu; away from the items, the tree's own.
  EXPECT_EQ(MenuAt(tree->topLevelItem(1)), nullptr);
  QMenu* own = tree->OpenContextMenu(QPoint(5, tree->viewport()->height() - 5));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->objectName(), QString("17945"));
  EXPECT_NE(Entry(own, 32830), nullptr);
  EXPECT_TRUE(view->GetSelectedObjects().empty() || tree->selectedItems().isEmpty());
  own->close();
}

TEST_F(TabOnScreen, AChosenEntryReachesTheObjectOrTheDispatcher)
{
  // An object command goes to the object: the coupler's symbol is hidden.
  CTvkObject* rod = mechanism->GetParts().FindByName(L"Bielle<1>", TRUE);
  ASSERT_NE(rod, nullptr);
  ASSERT_TRUE(rod->IsVisible());
  QMenu* menu = MenuAt(FindItem(*tree, "Bielle<1>"));
  ASSERT_NE(menu, nullptr);
  const_cast<QAction*>(Entry(menu, 32802))->trigger();
  Settle();
  EXPECT_FALSE(rod->IsVisible());

  // A study command goes to the dispatcher, with the study: "Nouvelle étude" adds one and
  // makes it current.
  const int studies = view->Studies().GetCount();
  menu = MenuAt(tree->topLevelItem(0));
  ASSERT_NE(menu, nullptr);
  const_cast<QAction*>(Entry(menu, 32829))->trigger();
  Settle();
  EXPECT_EQ(view->Studies().GetCount(), studies + 1);
  EXPECT_EQ(view->Studies().GetCurrentIndex(), studies);
}

TEST_F(TabOnScreen, CommentsShowAsTooltipsOnlyWhenAsked)
{
  CTvkObject* crank = mechanism->GetParts().FindByName(L"Manivelle<1>", TRUE);
  CTvkObject* study = view->Studies().GetAt(0);
  study->SetComment(L"Première étude");
  const int saved = COptions::GetData().showComments;
  COptions::GetData().showComments = 0;
  EXPECT_TRUE(CFMView::TooltipFor(crank).empty());
  COptions::GetData().showComments = 1;
  const std::wstring tip = CFMView::TooltipFor(crank);
  EXPECT_EQ(tip.rfind(L"Nom : Manivelle<1>", 0), 0u) << std::string(tip.begin(), tip.end());
  EXPECT_EQ(CFMView::TooltipFor(study), L"Première étude");
  // The nodes without a property text show none.
  EXPECT_TRUE(CFMView::TooltipFor(&view->Nodes().analyse).empty());
  COptions::GetData().showComments = saved;
  EXPECT_EQ(TrimTooltip(std::wstring(2000, L'a')).size(), 1023u);
  EXPECT_EQ(TrimTooltip(L"texte   "), L"texte");
}

// The comment tip has the tree's own timings: Qt's tooltip event is swallowed; a mouse
// resting on an item starts the 2.5 s delay, whose end shows the item's comment below the
// cursor, broken between words within 500 pixels, for 25 s; leaving the item, a press, a key,
// leaving the tree or building it again takes it away, and a tip gone by itself comes back
// only over another item.
TEST_F(TabOnScreen, TheCommentTipWaitsStaysAndGoesWithTheTreesOwnTimings)
{
  const int saved = COptions::GetData().showComments;
  COptions::GetData().showComments = 1;
  CDelayedTip& tip = tree->Tip();
  EXPECT_EQ(tip.DelayTimer().interval(), 2500);
  EXPECT_EQ(tip.AutoPopTimer().interval(), 25000);
  EXPECT_TRUE(tip.DelayTimer().isSingleShot());
  EXPECT_EQ(tip.Window().maximumWidth(), 500);
  EXPECT_TRUE(tip.Window().wordWrap());
  EXPECT_EQ(tip.Window().objectName(), "treeTip");
  EXPECT_TRUE((tip.Window().windowFlags() & Qt::ToolTip) == Qt::ToolTip);

  CTvkObject* crank = mechanism->GetParts().FindByName(L"Manivelle<1>", TRUE);
  QTreeWidgetItem* crankItem = FindItem(*tree, "Manivelle<1>");
  QTreeWidgetItem* studyItem = tree->topLevelItem(0);
  ASSERT_NE(crankItem, nullptr);
  std::wstring comment;
  for (int i = 0; i < 40; ++i) comment += L"commentaire ";
  view->Studies().GetAt(0)->SetComment(comment);
  auto move = [this](QTreeWidgetItem* item, QPoint by = {}) {
    const QPoint at = At(item) + by;
    QMouseEvent event(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &event);
  };

  // Qt's own tooltip never shows in the tree.
  const QPoint crankAt = At(crankItem);
  QHelpEvent help(QEvent::ToolTip, crankAt, tree->viewport()->mapToGlobal(crankAt));
  EXPECT_TRUE(QApplication::sendEvent(tree->viewport(), &help));
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_FALSE(tip.IsShown());

  move(crankItem);
  EXPECT_TRUE(tip.IsWaiting());
  EXPECT_FALSE(tip.IsShown());
  tip.ShowNow();  // the end of the delay
  ASSERT_TRUE(tip.IsShown());
  EXPECT_EQ(tip.Window().text().toStdWString(), CFMView::TooltipFor(crank));
  EXPECT_TRUE(tip.AutoPopTimer().isActive());
  const QPoint cursor = tree->viewport()->mapToGlobal(crankAt);
  EXPECT_EQ(tip.Window().pos().y(), cursor.y() + 20);
  EXPECT_LE(tip.Window().pos().x(), cursor.x());
  // Moving over the same item keeps it; another item takes it away and waits again.
  move(crankItem, QPoint(2, 0));
  EXPECT_TRUE(tip.IsShown());
  move(studyItem);
  EXPECT_FALSE(tip.IsShown());
  EXPECT_TRUE(tip.IsWaiting());
  tip.ShowNow();
  ASSERT_TRUE(tip.IsShown());
  EXPECT_EQ(tip.Window().text().toStdWString(), comment.substr(0, comment.size() - 1));
  // The long comment is broken into lines within 500 pixels.
  EXPECT_LE(tip.Window().width(), 500);
  EXPECT_GT(tip.Window().height(), 3 * tip.Window().fontMetrics().height());
  // Gone by itself: not again over the same item, again over another.
  tip.AutoPop();
  EXPECT_FALSE(tip.IsShown());
  move(studyItem, QPoint(2, 0));
  EXPECT_FALSE(tip.IsWaiting());
  move(crankItem);
  EXPECT_TRUE(tip.IsWaiting());

  // A press, a key and leaving the tree take it away.
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"press", [&] { QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, At(crankItem)); }},
      {"key", [&] { QTest::keyPress(tree, Qt::Key_Shift); }},
      {"leave", [&] {
         QEvent leave(QEvent::Leave);
         QApplication::sendEvent(tree->viewport(), &leave);
       }},
  };
  for (const Case& c : cases) {
    move(crankItem);
    tip.ShowNow();
    ASSERT_TRUE(tip.IsShown()) << c.what;
    c.act();
    EXPECT_FALSE(tip.IsShown()) << c.what;
    EXPECT_FALSE(tip.IsWaiting()) << c.what;
  }
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, At(crankItem));
  QTest::keyRelease(tree, Qt::Key_Shift);

  // With the comments option off the delay's end shows nothing.
  COptions::GetData().showComments = 0;
  move(studyItem);
  tip.ShowNow();
  EXPECT_FALSE(tip.IsShown());
  // Building the tree again takes the tip away with the items it spoke of.
  COptions::GetData().showComments = 1;
  move(crankItem);
  tip.ShowNow();
  ASSERT_TRUE(tip.IsShown());
  view->RebuildTree();
  EXPECT_FALSE(tip.IsShown());
  COptions::GetData().showComments = saved;
}

// The tip's own timers do it: shortened, the tip comes after its delay and goes after its time.
TEST_F(TabOnScreen, TheCommentTipComesAfterItsDelayAndGoesAfterItsTime)
{
  const int saved = COptions::GetData().showComments;
  COptions::GetData().showComments = 1;
  CDelayedTip& tip = tree->Tip();
  tip.SetIntervals(20, 200);
  QTreeWidgetItem* crankItem = FindItem(*tree, "Manivelle<1>");
  ASSERT_NE(crankItem, nullptr);
  const QPoint at = At(crankItem);
  QMouseEvent event(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &event);
  EXPECT_FALSE(tip.IsShown());
  EXPECT_TRUE(QTest::qWaitFor([&tip] { return tip.IsShown(); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&tip] { return !tip.IsShown(); }, 10000));
  tip.SetIntervals(CTvkTreeWidget::kTipDelayMs, CTvkTreeWidget::kTipAutoPopMs);
  COptions::GetData().showComments = saved;
}

TEST_F(TabOnScreen, VerifyingEveryStudyShowsAWaitWindowOverTheTab)
{
  // Stavelo's wait window playing the clip of an operation in progress (4000).
  ChildWatch watch(*windows.front(), CFMView::kWaitWindowName, 4000);
  view->OnCommand(32880);
  EXPECT_EQ(watch.added, 1);
  EXPECT_EQ(watch.caption, QString::fromUtf8("Vérification des études..."));
  EXPECT_TRUE(watch.playsClip);
  EXPECT_EQ(windows.front()->findChild<QWidget*>(CFMView::kWaitWindowName), nullptr);
  EXPECT_EQ(tree->topLevelItemCount(), 2);
}

TEST_F(TabOnScreen, TheStructureGraphWindowHoldsTheMechanismAndBlocksStudyChanges)
{
  // "Rerero..." opens the window over the tab, filled with the mechanism.
  view->OnCommand(32796);
  ASSERT_NE(view->GetGraphFrame(), nullptr);
  EXPECT_EQ(view->GraphRecords().parts.size(), 4u);
  EXPECT_EQ(view->GraphRecords().links.size(), 4u);
  // While it is open the study commands are greyed and no other study becomes current.
  QMenu* menu = MenuAt(tree->topLevelItem(0));
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(Entry(menu, 32829)->isEnabled());
  menu->close();
  view->Studies().AddStudy();
  view->RebuildTree();
  EXPECT_FALSE(view->SwitchStudy(1));
  // The window's close notice.
  view->OnCommand(43006);
  EXPECT_EQ(view->GetGraphFrame(), nullptr);
  EXPECT_TRUE(view->SwitchStudy(1));
}

TEST_F(TabOnScreen, LinksAreListedInTheChosenOrder)
{
  mechanism->GetLinks().FindByName(L"Pivot1", TRUE)->SetName(L"Zeta");
  view->RebuildTree();
  struct Case {
    std::uint32_t id;  // the links' "Affichage" entry
    QStringList shown;
  };
  for (const Case& c : {Case{32832, {"Pivot2", "Pivot3", "Pivot4", "Zeta"}}, Case{32831, {"Zeta", "Pivot2", "Pivot3", "Pivot4"}}}) {
    QMenu* menu = MenuAt(FindItem(*tree, "Liaisons"));
    ASSERT_NE(menu, nullptr);
    const_cast<QAction*>(Entry(menu, c.id))->trigger();
    menu->close();
    Settle();
    QTreeWidgetItem* links = FindItem(*tree, "Liaisons");
    ASSERT_NE(links, nullptr);
    QStringList shown;
    for (int i = 0; i < links->childCount(); ++i) shown << links->child(i)->text(0);
    EXPECT_EQ(shown, c.shown) << c.id;
  }
}

TEST_F(TabOnScreen, TheOpenStructureGraphFollowsTheMechanism)
{
  view->OnCommand(32796);
  ASSERT_NE(view->GetGraphFrame(), nullptr);
  ASSERT_EQ(view->GraphRecords().links.size(), 4u);
  // A link added while the window is open: the graph shows it once the change is over.
  {
    ModelContextScope scope(view->Context());
    auto link = std::make_shared<CLink>();
    link->SetName(L"Pivot9");
    link->SetPart(0, static_cast<CPart*>(mechanism->GetParts().GetAt(0)));
    link->SetPart(1, static_cast<CPart*>(mechanism->GetParts().GetAt(2)));
    mechanism->GetLinks().AddItem(link);
  }
  Settle();
  ASSERT_EQ(view->GraphRecords().links.size(), 5u);
  EXPECT_EQ(view->GraphRecords().links[4].second->name, L"Pivot9");
  view->OnCommand(43006);
  EXPECT_EQ(view->GetGraphFrame(), nullptr);
}

TEST_F(TabOnScreen, ARebuiltStructureGraphKeepsTheUsersArrangement)
{
  view->OnCommand(32796);
  ASSERT_NE(view->GetGraphFrame(), nullptr);
  ASSERT_EQ(view->GraphRecords().links.size(), 4u);
  // The user drags a link's label: the window writes the knee point into its record.
  CLinkGraf& dragged = *view->GraphRecords().links[1].second;
  dragged.placed = 1;
  dragged.x = 123;
  dragged.y = -45;
  auto* link = dynamic_cast<CLink*>(view->GraphRecords().links[1].first.Get());
  ASSERT_NE(link, nullptr);
  // The graph made again from the mechanism keeps it, and so does the link's own record.
  view->BuildGraph();
  const CLinkGraf& again = *view->GraphRecords().links[1].second;
  EXPECT_NE(&again, &dragged);
  EXPECT_EQ(again.name, link->GetName());
  EXPECT_EQ(again.placed, 1);
  EXPECT_EQ(again.x, 123);
  EXPECT_EQ(again.y, -45);
  EXPECT_EQ(link->GetGraf().x, 123);
  EXPECT_EQ(link->GetGraf().y, -45);
  view->OnCommand(43006);
  EXPECT_EQ(view->GetGraphFrame(), nullptr);
}

TEST_F(TabOnScreen, TheBackgroundColourIsChosenAndKept)
{
  EXPECT_EQ(tree->BackgroundColour(), CTvkTreeWidget::kDefaultBackground);
  ASSERT_TRUE(tvk::settings::CreateKey(tvk::settings::Scope::User, CTvkTreeWidget::kOptionsKey));
  tree->ChooseBackgroundColour();
  auto* dialog = tree->findChild<QColorDialog*>("CColorDialog");
  ASSERT_NE(dialog, nullptr);
  dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
  dialog->accept();
  Settle();
  EXPECT_EQ(tree->BackgroundColour(), 0x302010u);
  const auto stored = tvk::settings::GetBinary(tvk::settings::Scope::User, CTvkTreeWidget::kOptionsKey,
                                               CTvkTreeWidget::kBackgroundValue);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x00}));
}

namespace {

// Conditions saved in the study's folder, as the calculation window saves them.
void SaveConditionsOf(CFMView& view, CMechanism& mechanism)
{
  ModelContextScope scope(view.Context());
  std::wstring folder, base;
  ASSERT_TRUE(mechanism.GetStudyFolder(folder, base));
  std::filesystem::create_directories(folder);
  CTvkAnalyzeCondition conditions((std::filesystem::path(folder) / base).wstring());
  conditions.SetLinks(&mechanism.GetLinks());
  conditions.LoadConditions();
  ASSERT_NE(conditions.GetCurrentStudy(), nullptr);
  ASSERT_TRUE(conditions.SaveConditions());
}

}  // namespace

TEST_F(TabOnScreen, TheResultsNodeNamesTheMotionStudyOfTheConditions)
{
  EXPECT_EQ(tree->topLevelItem(0)->child(2)->text(0), QString::fromUtf8("Résultats"));
  SaveConditionsOf(*view, *mechanism);
  view->RebuildTree();
  const QString label = tree->topLevelItem(0)->child(2)->text(0);
  EXPECT_TRUE(label.startsWith(QString::fromUtf8("Résultats <")) && label.endsWith(">")) << label.toStdString();
  // Rebuilt again, the name does not grow.
  view->RebuildTree();
  EXPECT_EQ(tree->topLevelItem(0)->child(2)->text(0), label);
}

// The calculation window closed without results (its start cancelled) saved its conditions
// all the same: the results node names their study at once, as the document opened again
// shows it, and the rest of the tree is not built again.
TEST_F(TabOnScreen, TheResultsNodeNamesTheConditionsOfACalculationClosedWithoutResults)
{
  SaveConditionsOf(*view, *mechanism);
  QTreeWidgetItem* const results = tree->topLevelItem(0)->child(2);
  view->OnCommand(kCmdCalculationClosed, 0);
  EXPECT_EQ(tree->topLevelItem(0)->child(2), results);
  const QString label = results->text(0);
  EXPECT_TRUE(label.startsWith(QString::fromUtf8("Résultats <")) && label.endsWith(">")) << label.toStdString();
  view->RebuildTree();
  EXPECT_EQ(tree->topLevelItem(0)->child(2)->text(0), label);
}

// "Construction automatique" chosen from the menu while another tab of the pane is current:
// the add-in's tab comes forward, so that the mechanism built is seen.
TEST_F(TabOnScreen, TheAutomaticConstructionBringsTheTabForward)
{
  std::vector<void*> shown;
  tvk::cad::ViewHost host;
  host.show_tab = [&shown](const std::shared_ptr<tvk::cad::ModelDoc>&, void* window) {
    shown.push_back(window);
    return true;
  };
  tvk::cad::SetViewHost(application, host);
  // The mechanism built in SetUp is rebuilt: the question is answered yes.
  harness.Messages().QueueAnswer(tvk::ui::ButtonYes);
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
  EXPECT_EQ(shown, std::vector<void*>{windows.front().get()});
  tvk::cad::SetViewHost(application, tvk::cad::ViewHost{});
}

TEST_F(TabOnScreen, TheAboutDialogOpensOverTheTabsPane)
{
  QWidget pane;
  windows.front()->setParent(&pane);
  QString version;
  QWidget* parent = nullptr;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (about == nullptr) return;
    version = about->findChild<QLabel*>("1207")->text();
    parent = about->parentWidget();
    about->accept();
  });
  TheApplication->ShowAbout();
  windows.front()->setParent(nullptr);
  EXPECT_EQ(parent, &pane);
  // The system as the shared library's version tests name it (6.2: Eight).
  EXPECT_EQ(version, QString("Version 13.0 - Eight %1 bits").arg(sizeof(void*) * 8));
}

// The tab is given its bitmap 18168 as a picture file of the temporary folder, which goes
// when the document closes.
TEST_F(TabOnScreen, TheTabShowsItsBitmapFromATemporaryFileRemovedAtClose)
{
  std::string error;
  if (application->ActiveDoc() == nullptr) {
    ASSERT_TRUE(harness.User().Open((std::filesystem::current_path() / "four-bar.tvkasm").string(), &error)) << error;
  }
  auto document = application->ActiveDoc();
  ASSERT_EQ(document->GetFeatureManagerTabs().size(), 1u);
  const QString file = QString::fromStdString(document->GetFeatureManagerTabs().front()->GetBitmap());
  EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("swt")));
  const QImage shown(file);
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.size(), QSize(16, 18));
  EXPECT_EQ(shown.bitPlaneCount(), 24);
  // The linkage is drawn on white, as the set draws it.
  QImage expected(16, 18, QImage::Format_RGB32);
  expected.fill(Qt::white);
  QPainter painter(&expected);
  painter.drawPixmap(0, 0, pictures::Bitmap(pictures::PictureOwner::Torvik, 18168));
  painter.end();
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected);
  ASSERT_TRUE(harness.User().Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(TabOnScreen, TheOptionToDestroyTheTabRemovesItAtClose)
{
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    const std::uint8_t flag = destroy ? 1 : 0;
    tvk::settings::SetBinary(tvk::settings::Scope::User, CTorvikApp::kOptionsKey, L"destroy featuremanager view",
                             {flag, 0, 0, 0});
    std::string error;
    if (application->ActiveDoc() == nullptr) {
      ASSERT_TRUE(harness.User().Open((std::filesystem::current_path() / "four-bar.tvkasm").string(), &error)) << error;
    }
    auto document = application->ActiveDoc();
    ASSERT_EQ(document->GetFeatureManagerTabs().size(), 1u);
    // Heard after the add-in's own handling of the closing notice: the tabs left then.
    struct TabCount : tvk::cad::EventSink {
      std::shared_ptr<tvk::cad::ModelDoc> document;
      std::size_t tabs = 99;
      long onEvent(int dispid, const std::vector<tvk::cad::EventArg>&) override
      {
        if (dispid == 2) tabs = document->GetFeatureManagerTabs().size();
        return 0;
      }
    };
    auto count = std::make_shared<TabCount>();
    count->document = document;
    ASSERT_TRUE(tvk::cad::As<tvk::cad::EventSource>(document)->Advise(count));
    ASSERT_TRUE(harness.User().Close());
    EXPECT_EQ(count->tabs, destroy ? 0u : 1u);
    count->document.reset();
  }
}

// The school edition met at start-up, its running value present and 0: when it is loaded the
// CAD program unloads it (its menu and library go, its value is deleted) and the message says
// so; when the CAD program cannot unload it, the user is warned. Either message closes itself
// after 5 seconds.
TEST(SchoolEdition, ARunningSchoolEditionIsMetAtStartUp)
{
  App();
  using tvk::settings::Scope;
  const std::string school = TORVIK_BINARY_DIR "/lib/melvar/hullox.so";
  // Where its installation says it is.
  tvk::settings::SetString(Scope::User, CTorvikApp::kSchoolKey, L"Current Version", L"v2");
  tvk::settings::SetString(Scope::Machine, std::wstring(CTorvikApp::kSchoolKey) + L"\\v2\\Home", L"DLLPath",
                           tvk::Utf8ToWide(TORVIK_BINARY_DIR "/lib/melvar"));
  enum class Said { Nothing, Running, Unloaded };
  struct Case {
    std::vector<std::uint8_t> value;  // written before the start; the school edition writes its own 0
    bool schoolLoaded;
    Said said;
  };
  const std::vector<std::uint8_t> zero(8, 0);
  for (const Case& c : {Case{{}, false, Said::Nothing}, Case{{1, 0, 0, 0, 0, 0, 0, 0}, false, Said::Nothing},
                        Case{zero, false, Said::Running}, Case{{}, true, Said::Unloaded}}) {
    SCOPED_TRACE(static_cast<int>(c.said));
    tvk::settings::DeleteValue(Scope::User, CTorvikApp::kSchoolKey, CTorvikApp::kSchoolValue);
    if (!c.value.empty()) tvk::settings::SetBinary(Scope::User, CTorvikApp::kSchoolKey, CTorvikApp::kSchoolValue, c.value);
    auto application = tvk::cad::CreateApplication();
    AddinHarness harness(application);
    std::string error;
    if (c.schoolLoaded) {
      ASSERT_TRUE(harness.Load(school, &error)) << error;
      EXPECT_EQ(tvk::settings::GetBinary(Scope::User, CTorvikApp::kSchoolKey, CTorvikApp::kSchoolValue), zero);
      ASSERT_TRUE(harness.LoadAnother(kLibrary, &error)) << error;
    } else {
      ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
    }
    const auto messages = harness.Messages().Messages();
    Said said = Said::Nothing;
    if (!messages.empty() && messages.front().caption == L"Information" &&
        messages.front().closeAfterMs == CTorvikApp::kSchoolMessageMs) {
      if (messages.front().text == CTorvikApp::kSchoolRunningText) said = Said::Running;
      if (messages.front().text == CTorvikApp::kSchoolUnloadedText) said = Said::Unloaded;
    }
    EXPECT_EQ(said, c.said);
    if (c.said == Said::Unloaded) {
      EXPECT_EQ(CTorvikApp::kSchoolUnloadedText,
                std::wstring(L"ATTENTION !!!\n\nTorvik et Torvik Melvar ne peuvent pas être chargés simultanément.\n"
                             L"Torvik Melvar a été désactivé automatiquement."));
      // Only Torvik is left: the school edition's library, menu and value are gone.
      EXPECT_EQ(harness.Loaded(), std::vector<std::string>{kLibrary});
      EXPECT_EQ(dlopen(school.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
      for (const auto& menu : tvk::cad::As<tvk::cad::FrameContents>(application)->Menus()) {
        EXPECT_NE(menu.second, "&Torvik Melvar");
      }
      EXPECT_FALSE(tvk::settings::GetBinary(Scope::User, CTorvikApp::kSchoolKey, CTorvikApp::kSchoolValue));
    } else if (c.said == Said::Running) {
      // Not unloaded: its value stays.
      EXPECT_TRUE(tvk::settings::GetBinary(Scope::User, CTorvikApp::kSchoolKey, CTorvikApp::kSchoolValue));
    }
    harness.Unload();
  }
}

TEST_F(TabOnScreen, TheToolbarCarriesOurTwoImageStrips)
{
  auto frame = tvk::cad::As<tvk::cad::FrameContents>(application);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Toolbars().size(), 1u);
  const tvk::cad::FrameToolbar toolbar = frame->Toolbars().front();
  // 25 images each: 16 x 15 and 22 x 22, 16 colours.
  struct Case {
    std::string file;
    QSize size;
  };
  for (const Case& c : {Case{toolbar.small_bitmap, QSize(25 * 16, 15)}, Case{toolbar.large_bitmap, QSize(25 * 22, 22)}}) {
    const QImage strip(QString::fromStdString(c.file));
    ASSERT_FALSE(strip.isNull()) << c.file;
    EXPECT_EQ(strip.size(), c.size) << c.file;
    EXPECT_LE(strip.colorCount(), 16) << c.file;
  }
  // The kept files are what the drawing program draws.
  ASSERT_EQ(std::system((TORVIK_BINARY_DIR "/bin/torvik-toolbar-icons " + std::filesystem::current_path().string()).c_str()), 0);
  EXPECT_EQ(QImage("toolbar-large.png"), QImage(QString::fromStdString(toolbar.large_bitmap)));
  EXPECT_EQ(QImage("toolbar-small.png"), QImage(QString::fromStdString(toolbar.small_bitmap)));
}

TEST_F(TabOnScreen, APartsComponentIsShownSeeThroughAndGivenBack)
{
  auto* rod = static_cast<CPart*>(mechanism->GetParts().FindByName(L"Bielle<1>", TRUE));
  ASSERT_NE(rod, nullptr);
  std::shared_ptr<tvk::cad::Component> component;
  CCadContext* cad = CurrentCadContext();
  ASSERT_NE(cad, nullptr);
  ASSERT_TRUE(cad->GetAssemblyDocData()->FindComponent(L"Bielle<1>", &component));
  tvk::cad::Appearance before{};
  const bool had = component->GetAppearance(before);

  CComponentTransparency record;
  SetComponentTransparent(*rod, record);
  ASSERT_EQ(record.component, component);
  tvk::cad::Appearance seen{};
  ASSERT_TRUE(component->GetAppearance(seen));
  const double grey = 0.75;
  EXPECT_EQ(seen[0], had ? before[0] : grey);
  EXPECT_EQ(seen[2], had ? before[2] : grey);
  EXPECT_EQ((std::array<double, 6>{seen[3], seen[4], seen[5], seen[6], seen[7], seen[8]}),
            (std::array<double, 6>{1, 1, 1, 0.4, 0.8, 0}));

  RestoreComponentMaterial(record);
  EXPECT_EQ(record.component, nullptr);
  tvk::cad::Appearance after{};
  EXPECT_EQ(component->GetAppearance(after), had);
  if (had) {
    EXPECT_EQ(after, before);
  }

  // A part without a component changes nothing.
  CPart lost;
  lost.SetComponentName(L"Absent<1>");
  SetComponentTransparent(lost, record);
  EXPECT_EQ(record.component, nullptr);
  RestoreComponentMaterial(record);
}

TEST_F(TabOnScreen, PropertyEntriesOpenTheirWindows)
{
  struct Case {
    const char* item;
    std::uint32_t id;
    const char* window;  // the template's identifier
  };
  for (const Case& c : {Case{"Bielle<1>", 32785, "17823"}, Case{"Mécanisme", 32785, "17824"}, Case{"Pièces", 32785, "17778"}}) {
    // Found again each time: a command rebuilds the tree.
    QMenu* menu = MenuAt(FindItem(*tree, QString::fromUtf8(c.item)));
    ASSERT_NE(menu, nullptr) << c.item;
    ASSERT_NE(Entry(menu, c.id), nullptr) << c.id;
    const std::size_t before = harness.Messages().Messages().size();
    // The window is answered once it shows, whenever the command opens it.
    QString shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shown = dialog->objectName();
      dialog->accept();
    });
    watch.start(5);
    const_cast<QAction*>(Entry(menu, c.id))->trigger();
    Settle();
    watch.stop();
    EXPECT_EQ(shown, QString(c.window)) << c.item << " " << c.id;
    EXPECT_EQ(harness.Messages().Messages().size(), before);
  }
}

TEST_F(TabOnScreen, FOneOpensTheTreesHelpTopic)
{
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previous = tvk::help::SetHelpService(help);
  tvk::settings::SetString(tvk::settings::Scope::Machine, CTvkTreeWidget::kHomeKey, L"DLLPath", L"/opt/torvik");
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F1);
  tvk::help::SetHelpService(previous);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].helpFile, std::filesystem::path("/opt/torvik/generale.hlp"));
  EXPECT_EQ(help->Requests()[0].topic, L"hlp_arbre_torvik");
}

// An installation folder with accents: F1 opens the help file there, as from any folder.
TEST_F(TabOnScreen, FOneFindsTheHelpInAnInstallationFolderWithAccents)
{
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previous = tvk::help::SetHelpService(help);
  tvk::settings::SetString(tvk::settings::Scope::Machine, CTvkTreeWidget::kHomeKey, L"DLLPath", L"/opt/Études/torvik");
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F1);
  tvk::help::SetHelpService(previous);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].helpFile, std::filesystem::path("/opt/Études/torvik/generale.hlp"));
}

TEST_F(TabOnScreen, TheLinkMenuOpensTheSheetWhoseFinishAddsTheLink)
{
  CColLink& links = mechanism->GetLinks();
  const int count = links.GetCount();
  ASSERT_GT(count, 0);
  auto* model = dynamic_cast<CLink*>(links.GetAt(0));
  ASSERT_NE(model, nullptr);
  const std::size_t messages = harness.Messages().Messages().size();
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Liaison..."));
  Settle();
  EXPECT_EQ(harness.Messages().Messages().size(), messages);  // no "not yet" message
  CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(links.GetCount(), count);  // the sheet keeps the new link

  // A pivot between the parts of the first link, from the mates the CAD model has.
  sheet->GetTypePage().findChild<QToolButton*>("17712")->click();
  sheet->findChild<QPushButton*>("12324")->click();
  // The tree's selection grows by one part a pick, and each pick adds its part.
  sheet->OnTreeCommand(32858, {model->GetPart(0)});
  sheet->OnTreeCommand(32858, {model->GetPart(0), model->GetPart(1)});
  sheet->findChild<QPushButton*>("12324")->click();
  CLinkDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  auto* mates = page->findChild<CSymbolList*>("1055");
  ASSERT_GT(mates->count(), 0);
  for (int i = 0; i < mates->count(); ++i) mates->SetItemSelected(i, true);
  for (int i = 0; i < 500 && page->GetSelectedMates().empty(); ++i) QTest::qWait(10);
  ASSERT_FALSE(page->GetSelectedMates().empty());
  const std::wstring name = sheet->GetPartPage().GetName();
  sheet->findChild<QPushButton*>("12325")->click();
  Settle();
  ASSERT_EQ(links.GetCount(), count + 1);
  auto* added = dynamic_cast<CLink*>(links.FindByName(name, TRUE));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetKind(), 14);
  // "ajout répétitif": the sheet stays with the next new link, which closing drops.
  ASSERT_EQ(CLinkDefineSheet::GetOpen(), sheet);
  EXPECT_NE(sheet->GetLink(), nullptr);
  EXPECT_NE(sheet->GetLink(), added);
  sheet->close();
  Settle();
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), nullptr);
  EXPECT_EQ(links.GetCount(), count + 1);
}

namespace {

// A context-menu item of the tree: the item's path of texts, the entry's identifier and text.
struct MenuRow {
  QStringList path;
  std::uint32_t id;
  QString text;
};

QString PathText(const QStringList& path) { return path.join(" > "); }

QStringList PathOf(QTreeWidgetItem* item)
{
  QStringList path;
  for (; item != nullptr; item = item->parent()) path.prepend(item->text(0));
  return path;
}

QTreeWidgetItem* ItemAt(QTreeWidget& tree, const QStringList& path)
{
  QTreeWidgetItem* item = nullptr;
  for (const QString& text : path) {
    QTreeWidgetItem* next = nullptr;
    const int count = item == nullptr ? tree.topLevelItemCount() : item->childCount();
    for (int i = 0; i < count && next == nullptr; ++i) {
      QTreeWidgetItem* child = item == nullptr ? tree.topLevelItem(i) : item->child(i);
      // The results node's label grows with the study's name ("Résultats <...>").
      if (child->text(0) == text || child->text(0).startsWith(text + " <")) next = child;
    }
    if (next == nullptr) return nullptr;
    item = next;
  }
  return item;
}

// The enabled entries of a menu and of its sub-menus.
void CollectEntries(const QMenu& menu, const QStringList& path, std::vector<MenuRow>& rows)
{
  for (QAction* action : menu.actions()) {
    if (action->menu() != nullptr) {
      CollectEntries(*action->menu(), path, rows);
      continue;
    }
    bool number = false;
    const std::uint32_t id = action->objectName().toUInt(&number);
    if (!action->isSeparator() && number && action->isEnabled()) rows.push_back({path, id, action->text()});
  }
}

}  // namespace

// What the model shows of itself: the tree's texts, the symbols shown, the display orders and
// the studies.
std::string ModelSnapshot(CFMView& view, QTreeWidget& tree)
{
  std::string text;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) text += (*it)->text(0).toStdString() + "\n";
  CMechanism* mechanism = view.GetCurrentMechanism();
  if (mechanism != nullptr) {
    for (CTvkCollection* collection : std::initializer_list<CTvkCollection*>{
             &mechanism->GetParts(), &mechanism->GetLinks(), &mechanism->GetLoads(), &mechanism->GetTrajectories(),
             &mechanism->GetCurves()}) {
      for (int i = 0; i < collection->GetCount(); ++i) {
        text += collection->GetAt(i)->IsVisible() ? "1" : "0";
        text += collection->GetAt(i)->IsActive() ? "a" : "i";
      }
    }
    text += ' ';
    text += std::to_string(mechanism->GetLinkDisplayOrder());
    text += std::to_string(mechanism->GetLoadDisplayOrder());
  }
  text += ' ';
  text += std::to_string(view.Studies().GetCount());
  text += std::to_string(view.Studies().GetCurrentIndex());
  return text;
}

void ShowEverySymbol(CMechanism& mechanism, bool shown)
{
  for (CTvkCollection* collection : std::initializer_list<CTvkCollection*>{
           &mechanism.GetParts(), &mechanism.GetLinks(), &mechanism.GetLoads(), &mechanism.GetTrajectories()}) {
    for (int i = 0; i < collection->GetCount(); ++i) collection->GetAt(i)->SetVisible(shown ? 1 : 0);
  }
}

// The visible windows of the program.
std::vector<QWidget*> ShownWindows()
{
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) shown.push_back(w);
  }
  return shown;
}

TEST_F(TabOnScreen, EveryEntryOfEveryContextMenuDoesSomething)
{
  {
    // The parts' weights, so that loads have their menus too.
    ModelContextScope scope(view->Context());
    mechanism->GetLoads().GetGravity().SetVector(CTvkVector3d(0, -9.81, 0));
    ASSERT_TRUE(mechanism->GetLoads().CreateWeights());
  }
  ASSERT_GT(mechanism->GetLoads().GetCount(), 0);
  mechanism->SetResultsValid(TRUE);
  mechanism->SetResultStudyKind(1);
  view->RebuildTree();
  tree->expandAll();
  Settle();
  std::vector<MenuRow> rows;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QMenu* menu = MenuAt(*it);
    if (menu == nullptr) continue;
    CollectEntries(*menu, PathOf(*it), rows);
    menu->close();
    Settle();
  }
  ASSERT_GT(rows.size(), 50u);
  // The study's own entries last: they add and switch studies.
  std::stable_partition(rows.begin(), rows.end(), [](const MenuRow& row) { return row.path.size() > 1; });

  for (const MenuRow& row : rows) {
    const std::string name = PathText(row.path).toStdString() + " | " + row.text.toStdString() + " (" + std::to_string(row.id) + ")";
    // Every entry is tried on the computed mechanism.
    if (CMechanism* current = view->GetCurrentMechanism()) {
      current->SetResultsValid(TRUE);
      current->SetResultStudyKind(1);
      // The symbols hidden for the entries that show them, shown for the others.
      ShowEverySymbol(*current, row.id != 32801);
      // Another order than the creation order for the entry that asks for it.
      current->SetLinkDisplayOrder(row.id == 32831 ? 1 : 0);
      current->SetLoadDisplayOrder(row.id == 32831 ? 1 : 0);
    }
    // The rebuilds and the restoration are refused at their question: the mechanism stays.
    if (row.id == 32792 || row.id == 32789) harness.Messages().QueueAnswer(tvk::ui::ButtonNo);
    QTreeWidgetItem* item = ItemAt(*tree, row.path);
    ASSERT_NE(item, nullptr) << name;
    QMenu* menu = MenuAt(item);
    ASSERT_NE(menu, nullptr) << name;
    auto* action = menu->findChild<QAction*>(QString::number(row.id));
    EXPECT_NE(action, nullptr) << name;
    if (action == nullptr) continue;
    const std::string before = ModelSnapshot(*view, *tree);
    const std::size_t messages = harness.Messages().Messages().size();
    const std::vector<QWidget*> windowsBefore = ShownWindows();
    // A window that waits for an answer is seen and refused.
    QStringList modal;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        modal << dialog->objectName();
        dialog->close();
      }
    });
    watch.start(5);
    action->trigger();
    menu->close();
    for (int i = 0; i < 5; ++i) QTest::qWait(5);
    watch.stop();
    QStringList opened = modal;
    for (QWidget* w : ShownWindows()) {
      if (std::find(windowsBefore.begin(), windowsBefore.end(), w) != windowsBefore.end()) continue;
      opened << (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
      w->close();
    }
    if (view->GetGraphFrame() != nullptr) {
      opened << "graph";
      view->OnCommand(43006);
    }
    Settle();
    // A message that a window cannot be shown is no answer.
    const auto shown = harness.Messages().Messages();
    bool message = false;
    for (std::size_t i = messages; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text.find(L"ne peut s'afficher"), std::wstring::npos) << name << ": " << tvk::WideToUtf8(shown[i].text);
      message = true;
    }
    const bool changed = ModelSnapshot(*view, *tree) != before;
    // The 3-D springs' entries act on the variable springs alone: the four-bar has none.
    const bool noSpring = row.id == 32839 || row.id == 32840;
    EXPECT_TRUE(!opened.isEmpty() || message || changed || noSpring) << name << " does nothing";
    tree->expandAll();
  }
}

namespace {

// The names of what the CAD document has selected: components by CAD name, features (mates)
// by name, entities as "<component>#<name>".
std::set<std::string> CadSelection(const std::shared_ptr<tvk::cad::ModelDoc>& document)
{
  std::set<std::string> names;
  const auto selection = document->GetSelectionMgr();
  for (int i = 0; selection != nullptr && i < selection->GetSelectedObjectCount(); ++i) {
    const auto object = selection->GetSelectedObject(i);
    if (const auto component = tvk::cad::As<tvk::cad::Component>(object)) {
      names.insert(component->Name());
    } else if (const auto feature = tvk::cad::As<tvk::cad::Feature>(object)) {
      names.insert(feature->Name());
    } else if (const auto entity = tvk::cad::As<tvk::cad::Entity>(object)) {
      const auto owner = entity->GetComponent();
      names.insert((owner != nullptr ? owner->Name() : std::string()) + "#" + entity->ModelName());
    } else {
      names.insert("?");
    }
  }
  return names;
}

}  // namespace

// A face or edge of a component marked in the document: its stored name.
std::wstring Mark(const std::shared_ptr<tvk::cad::ModelDoc>& document, const std::string& path, const std::string& name)
{
  CCadContext* cad = CurrentCadContext();
  const auto component = tvk::cad::FindComponentByPath(document, path);
  const auto model = component != nullptr ? component->GetModelDoc() : nullptr;
  const auto entity = model != nullptr ? model->EntityByName(name) : nullptr;
  std::wstring stored;
  if (cad == nullptr || entity == nullptr) return stored;
  CEntityMarker marker(document, cad->GetEntityMarkerDef());
  marker.MarkEntity(entity, entity->GetSelectionType(), nullptr, stored);
  return stored;
}

TEST_F(TabOnScreen, WhatIsPickedInTheTreeIsSelectedInTheCadModel)
{
  const auto document = application->ActiveDoc();
  ASSERT_NE(document, nullptr);
  auto* crank = static_cast<CPart*>(mechanism->GetParts().FindByName(L"Manivelle<1>", TRUE));
  auto* rocker = static_cast<CPart*>(mechanism->GetParts().FindByName(L"Balancier<1>", TRUE));
  ASSERT_NE(crank, nullptr);
  ASSERT_NE(rocker, nullptr);
  {
    ModelContextScope scope(view->Context());
    // The gravity given by a face of the frame, and the parts' weights.
    CGravity& gravity = mechanism->GetLoads().GetGravity();
    gravity.SetEntityNames({Mark(document, "Bati-1", "top")});
    gravity.SetVector(CTvkVector3d(0, -9.81, 0));
    ASSERT_TRUE(mechanism->GetLoads().CreateWeights());
    // An unknown and a known load on the crank, at its hole; a jack between crank and rocker.
    struct LoadCase {
      const wchar_t* name;
      int kind;
    };
    for (const LoadCase& c : {LoadCase{L"Inconnu", 28}, LoadCase{L"Connu", 20}}) {
      auto load = std::make_shared<CLoad>();
      load->SetName(c.name);
      load->SetKind(c.kind, FALSE);
      auto* data = dynamic_cast<CInconnuData*>(load->GetData());
      ASSERT_NE(data, nullptr) << c.kind;
      data->SetPointNames({Mark(document, "Manivelle-1", "hole_b")});
      data->SetFrameNames({Mark(document, "Manivelle-1", "top")});
      data->SetComponents({crank});
      mechanism->GetLoads().AddItem(load);
    }
    auto jack = std::make_shared<CLoad>();
    jack->SetName(L"Verin");
    jack->SetKind(30, FALSE);
    auto* data = dynamic_cast<CVerinIncData*>(jack->GetData());
    ASSERT_NE(data, nullptr);
    data->SetAnchorEntityNames({Mark(document, "Manivelle-1", "hole_a"), Mark(document, "Balancier-1", "hole_b")});
    data->SetComponents({crank, rocker});
    mechanism->GetLoads().AddItem(jack);
    // A trajectory of a point of the coupler.
    auto trajectory = std::make_shared<CTrajectory>();
    trajectory->SetName(L"Trajet");
    trajectory->SetEntityNames({Mark(document, "Bielle-1", "hole_b")});
    mechanism->GetTrajectories().AddItem(trajectory);
  }
  mechanism->SetResultsValid(TRUE);
  view->RebuildTree();
  tree->expandAll();
  Settle();
  struct Case {
    const char* item;  // the start of its label
    std::set<std::string> selected;
  };
  const Case cases[] = {
      {"Manivelle<1>", {"Manivelle-1"}},
      // A link: its two parts and the mates it was made of.
      {"Pivot1", {"Bati-1", "Manivelle-1", "Coaxialité1", "Coïncidence1"}},
      {"Pivot3", {"Manivelle-1", "Bielle-1", "Coaxialité2", "Coïncidence2"}},
      // The loads: the gravity's face; a weight's part; a load's frame, point and part; a
      // jack's anchors and parts.
      {"Efforts", {"Bati-1#top"}},
      {"Effort2", {"Manivelle-1"}},
      {"Inconnu", {"Manivelle-1#top", "Manivelle-1#hole_b", "Manivelle-1"}},
      {"Connu", {"Manivelle-1#top", "Manivelle-1#hole_b", "Manivelle-1"}},
      {"Verin", {"Manivelle-1#hole_a", "Balancier-1#hole_b", "Manivelle-1", "Balancier-1"}},
      {"Trajet", {"Bielle-1#hole_b"}},
  };
  for (const Case& c : cases) {
    const auto found = tree->findItems(QString::fromUtf8(c.item), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << c.item;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, At(found.front()));
    Settle();
    EXPECT_EQ(CadSelection(document), c.selected) << c.item;
  }
}
