// The CAD program's window offscreen: named widgets, picking and the status bar, the tree's
// commands and their events, files, the probe add-in's menus, toolbar and tab, the user
// interface block, and the script driver's exit codes.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/cad/definition.h"
#include "platform/cadhost/script.h"
#include "platform/tests/mutations.h"
#include "platform/cadhost/tests/support.h"
#include "platform/texts/encoding.h"

namespace {

using namespace tvk::cad;
using cadhost_test::Host;
using tvk::cad::testing::RecordingSink;

constexpr const char* kPlatform = "offscreen";

std::shared_ptr<RecordingSink> Listen(const std::shared_ptr<Object>& source) {
  auto sink = std::make_shared<RecordingSink>();
  As<EventSource>(source)->Advise(sink);
  return sink;
}

int Count(const RecordingSink& sink, int dispid) {
  int n = 0;
  for (int d : sink.Dispids()) n += d == dispid;
  return n;
}

QString Status(Host& h, const char* name) { return h.window->findChild<QLabel*>(name)->text(); }

std::string FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CadhostWindow, HasItsNamedMenusPanesViewAndStatusBar) {
  Host h(kPlatform);
  for (const char* menu : {"menuFichier", "menuEdition", "menuAffichage", "menuOutils"}) {
    EXPECT_TRUE(h.window->findChild<QMenu*>(menu)) << menu;
  }
  auto* pane = h.window->findChild<QTabWidget*>("featurePane");
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->tabText(0), "Arbre de création");
  auto* view = h.window->findChild<QWidget*>("graphicsView");
  auto* area = h.window->findChild<QWidget*>("viewArea");
  ASSERT_TRUE(view && area);
  EXPECT_EQ(view->parentWidget(), area);
  EXPECT_EQ(area->layout(), nullptr);  // placed by hand, so an add-in may move it
  EXPECT_EQ(view->size(), QSize(800, 600));
  EXPECT_EQ(h.Doc()->GetActiveView()->GetWindowHandle(), static_cast<void*>(view));
  EXPECT_EQ(Status(h, "statusLengthUnit"), "mm");
  auto* tree = h.window->findChild<QTreeWidget*>("featureTree");
  ASSERT_TRUE(tree);
  QStringList names;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) names << tree->topLevelItem(i)->text(0);
  EXPECT_TRUE(names.contains("Bielle-1") && names.contains("Plan de face") && names.contains("Contraintes"));
  EXPECT_EQ(h.window->findChild<QTabWidget*>("documentTabs")->tabText(0), "four-bar.tvkasm");
  // A part's sketch shows under its component and selects as a sketch.
  auto* bati = tree->findItems("Bati-1", Qt::MatchExactly).value(0);
  ASSERT_TRUE(bati && bati->childCount() == 1);
  EXPECT_EQ(bati->child(0)->text(0), "Esquisse1");
  tree->setCurrentItem(bati->child(0));
  auto sel = h.Doc()->GetSelectionMgr();
  ASSERT_EQ(sel->GetSelectedObjectCount(), 1);
  EXPECT_EQ(sel->GetSelectedObjectType(0), kSelSketch);
  QApplication::processEvents();  // the selection event asked for a refresh
  EXPECT_EQ(Status(h, "statusSelectionType"), "Esquisse");
}

TEST(CadhostPicking, FacesEdgesVerticesByDistanceAndTheSelectionFollowsClicks) {
  Host h(kPlatform);
  auto sink = Listen(h.Doc());
  const Vec3 top = h.Pixel("Manivelle-1", {0.05, 0, 0.01});
  // A real click on the view: press and release without moving.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(top[0], top[1]), QPointF(top[0], top[1]), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(top[0], top[1]), QPointF(top[0], top[1]), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(h.View(), &press);
  QApplication::sendEvent(h.View(), &release);
  auto sel = h.Doc()->GetSelectionMgr();
  ASSERT_EQ(sel->GetSelectedObjectCount(), 1);
  EXPECT_EQ(sel->GetSelectedObjectType(0), kSelFace);
  EXPECT_EQ(sel->GetSelectedObjectsComponent(0)->Name(), "Manivelle-1");
  EXPECT_EQ(As<Entity>(sel->GetSelectedObject(0))->ModelName(), "top");
  EXPECT_EQ(Status(h, "statusSelectionType"), "Face");
  EXPECT_EQ(Status(h, "statusComponent"), "Manivelle-1");
  EXPECT_EQ(Count(*sink, 5), 1);
  const auto in_tree = h.window->findChild<QTreeWidget*>("featureTree")->selectedItems();
  ASSERT_EQ(in_tree.size(), 1);  // the tree shows the picked face's component
  EXPECT_EQ(in_tree[0]->text(0), "Manivelle-1");

  const Vec3 bielle = h.Pixel("Bielle-1", {0.175, 0, 0.01});
  EXPECT_TRUE(h.window->ClickView(bielle[0], bielle[1], true));  // Ctrl+click appends
  EXPECT_EQ(sel->GetSelectedObjectCount(), 2);
  EXPECT_EQ(sel->GetSelectedObjectsComponent(1)->Name(), "Bielle-1");
  EXPECT_EQ(Count(*sink, 5), 2);
  EXPECT_FALSE(h.window->ClickView(3, 3, false));  // the background clears
  EXPECT_EQ(sel->GetSelectedObjectCount(), 0);
  EXPECT_EQ(Count(*sink, 5), 3);

  // Vertex before edge before face, each within 4 pixels. The bar is 20 mm wide.
  auto model = FindComponentByPath(h.Doc(), "Manivelle-1")->GetModelDoc();
  const Vec3 corner = As<Vertex>(model->EntityByName("top_0"))->GetPoint();
  const Vec3 c = h.Pixel("Manivelle-1", corner);
  const double sign_x = corner[0] < 0.05 ? 1 : -1, sign_y = corner[1] < 0 ? 1 : -1;
  struct Case {
    double dx, dy;  // pixels from the corner, towards the inside of the top face
    int type;
  } cases[] = {{2, 2, kSelVertex}, {30, 3, kSelEdge}, {30, 5, kSelFace}, {3.5, 0, kSelVertex}, {6, 0, kSelEdge}};
  for (const Case& k : cases) {
    h.window->ClickView(c[0] + sign_x * k.dx, c[1] - sign_y * k.dy, false);
    ASSERT_EQ(sel->GetSelectedObjectCount(), 1) << k.dx << " " << k.dy;
    EXPECT_EQ(sel->GetSelectedObjectType(0), k.type) << k.dx << " " << k.dy;
    EXPECT_EQ(sel->GetSelectedObjectsComponent(0)->Name(), "Manivelle-1");
  }
  // The filter narrows the kinds: faces only, and the corner gives the face.
  h.View()->Filter() = {kSelFace};
  h.window->ClickView(c[0] + sign_x * 2, c[1] - sign_y * 2, false);
  EXPECT_EQ(sel->GetSelectedObjectType(0), kSelFace);
  h.View()->Filter().clear();
  // Sketch items, when shown, pick as types 24 and 25.
  h.View()->Options().sketches = true;
  const Vec3 line = h.Pixel("Bati-1", {0.2, 0, 0.01});
  h.window->ClickView(line[0], line[1], false);
  ASSERT_EQ(sel->GetSelectedObjectCount(), 1);
  EXPECT_EQ(sel->GetSelectedObjectType(0), kSelExtSketchSegment);
  const Vec3 point = h.Pixel("Bati-1", {0.3, 0, 0.01});
  h.window->ClickView(point[0], point[1], false);
  EXPECT_EQ(sel->GetSelectedObjectType(0), kSelExtSketchPoint);
}

TEST(CadhostPicking, AComponentHiddenByAProgramIsNeitherDrawnNorPickedUntilShownAgain) {
  Host h(kPlatform);
  auto bielle = FindComponentByPath(h.Doc(), "Bielle-1");
  auto root = h.Doc()->GetActiveConfiguration()->GetRootComponent();
  const Vec3 at = h.Pixel("Bielle-1", {0.175, 0, 0.01});
  auto drawn = [&] {
    for (const auto& f : tvk::cadhost::BuildScene(h.Doc(), {}).faces) {
      if (f.component == bielle) return true;
    }
    return false;
  };
  auto picked = [&] {
    const auto pick = h.View()->PickPixel(at[0], at[1]);
    return pick.component != nullptr && pick.component->Name() == "Bielle-1";
  };
  ASSERT_TRUE(drawn());
  ASSERT_TRUE(picked());
  const auto stamp = h.Doc()->GetUpdateStamp();
  EXPECT_FALSE(root->SetHidden(true));  // the root is never hidden
  EXPECT_TRUE(bielle->SetHidden(true));
  EXPECT_TRUE(bielle->IsHidden());
  EXPECT_FALSE(drawn());
  EXPECT_FALSE(picked());
  EXPECT_EQ(h.Doc()->GetUpdateStamp(), stamp);  // no rebuild
  EXPECT_TRUE(bielle->SetHidden(false));
  EXPECT_FALSE(bielle->IsHidden());
  EXPECT_TRUE(drawn());
  EXPECT_TRUE(picked());
}

TEST(CadhostTree, RenamingAComponentFiresItsEventAndTheSavedMatesFollow) {
  Host h(kPlatform);
  auto sink = Listen(h.Doc());
  ASSERT_TRUE(h.window->RenameItem("Bielle-1", "Coupleur-1"));
  ASSERT_EQ(sink->Events().size(), 1u);
  const auto& e = sink->Events()[0];
  EXPECT_EQ(e.dispid, 19);
  ASSERT_EQ(e.args.size(), 3u);
  EXPECT_EQ(e.args[0].number, 2);
  EXPECT_EQ(e.args[1].text, "Bielle-1");
  EXPECT_EQ(e.args[2].text, "Coupleur-1");
  EXPECT_TRUE(h.window->findChild<QTreeWidget*>("featureTree")->findItems("Coupleur-1", Qt::MatchExactly).size() == 1);
  ASSERT_TRUE(h.window->SaveActiveAs("renamed.tvkasm"));
  std::string error;
  auto def = ReadAssemblyFile("renamed.tvkasm", &error);
  ASSERT_TRUE(def) << error;
  int coupler = 0;
  for (const auto& m : def->top.mates) {
    for (const auto& ref : m.entities) {
      EXPECT_EQ(ref.find("Bielle-1"), std::string::npos) << ref;
      coupler += ref.rfind("Coupleur-1#", 0) == 0;
    }
  }
  EXPECT_EQ(coupler, 4);
  EXPECT_FALSE(h.window->RenameItem("Manivelle-1", "Coupleur-1"));  // taken
  EXPECT_EQ(h.messages->Messages().size(), 1u);
}

TEST(CadhostTree, CommandsFireTheirEventsAndMarkTheComponents) {
  Host h(kPlatform);
  auto sink = Listen(h.Doc());
  auto* tree = h.window->findChild<QTreeWidget*>("featureTree");
  auto item = [&](const char* name) { return tree->findItems(name, Qt::MatchStartsWith).value(0); };
  auto trigger = [&](const char* action) { h.window->findChild<QAction*>(action)->trigger(); };
  auto state = [&](const char* name) { return item(name)->data(0, Qt::UserRole + 2).toString(); };
  auto shown = [&](const char* comp) {
    for (const auto& f : tvk::cadhost::BuildScene(h.Doc(), {}).faces) {
      if (f.component->Name() == comp) return true;
    }
    return false;
  };
  tree->setCurrentItem(item("Balancier-1"));
  EXPECT_EQ(sink->Dispids(), (std::vector<int>{5}));  // the tree selects in the document
  sink->Clear();
  trigger("actionMasquer");
  EXPECT_EQ(state("Balancier-1"), "hidden");
  EXPECT_FALSE(shown("Balancier-1"));
  EXPECT_TRUE(sink->Events().empty());  // hiding is no rebuild
  tree->setCurrentItem(item("Balancier-1"));
  trigger("actionAfficher");
  EXPECT_TRUE(shown("Balancier-1"));
  sink->Clear();
  tree->setCurrentItem(item("Balancier-1"));
  sink->Clear();
  trigger("actionSupprimer");
  EXPECT_EQ(state("Balancier-1"), "suppressed");
  EXPECT_EQ(sink->Dispids(), (std::vector<int>{3}));
  tree->setCurrentItem(item("Balancier-1"));
  trigger("actionRetablir");
  EXPECT_EQ(state("Balancier-1"), "");
  QApplication::processEvents();
  sink->Clear();
  EXPECT_TRUE(h.window->MoveComponent("Bielle-1", 10, 0, 0, 0));
  EXPECT_EQ(sink->Dispids(), (std::vector<int>{35, 3}));
  EXPECT_NEAR(FindComponentByPath(h.Doc(), "Bielle-1")->GetPlacement()[9], 0.11, 1e-12);
  sink->Clear();
  trigger("actionReconstruire");
  EXPECT_EQ(sink->Dispids(), (std::vector<int>{3}));
  // Mass properties of the component: its file gives 1 kg.
  tree->setCurrentItem(item("Manivelle-1"));
  trigger("actionProprietesMasse");
  ASSERT_EQ(h.messages->Messages().size(), 1u);
  EXPECT_NE(tvk::WideToUtf8(h.messages->Messages()[0].text).find("Masse : 1 kg"), std::string::npos);
  // The configuration box: "Sans balancier" removes Balancier-1 from the view.
  sink->Clear();
  h.window->findChild<QComboBox*>("configurationBox")->setCurrentText("Sans balancier");
  QApplication::processEvents();
  EXPECT_EQ(Count(*sink, 3), 1);
  EXPECT_FALSE(shown("Balancier-1"));
  EXPECT_EQ(state("Balancier-1"), "suppressed");
}

TEST(CadhostTree, ACurveThroughPointsJoinsTheTreeAndTheSceneOnceAdded) {
  Host h(kPlatform);
  auto* tree = h.window->findChild<QTreeWidget*>("featureTree");
  EXPECT_TRUE(tvk::cadhost::BuildScene(h.Doc(), {}).curves.empty());
  const std::vector<Vec3> points = {{0, 0.1, 0.005}, {0.05, 0.17, 0.005}, {0.1, 0.2, 0.005}};
  ASSERT_TRUE(h.Doc()->InsertCurveFileBegin());
  for (const auto& p : points) ASSERT_TRUE(h.Doc()->InsertCurveFilePoint(p[0], p[1], p[2]));
  ASSERT_TRUE(h.Doc()->InsertCurveFileEnd());
  // The document's event refreshes the tree.
  QApplication::processEvents();
  const auto items = tree->findItems("Courbe1", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(tree->indexOfTopLevelItem(items[0]), tree->topLevelItemCount() - 1);
  const auto scene = tvk::cadhost::BuildScene(h.Doc(), {});
  ASSERT_EQ(scene.curves.size(), 1u);
  EXPECT_EQ(scene.curves[0].points, points);
  EXPECT_EQ(scene.curves[0].feature, h.Doc()->FeatureByName("Courbe1"));
  // Picked in the tree, it is selected in the document.
  tree->setCurrentItem(items[0]);
  auto selection = h.Doc()->GetSelectionMgr();
  ASSERT_EQ(selection->GetSelectedObjectCount(), 1);
  EXPECT_EQ(selection->GetSelectedObject(0), h.Doc()->FeatureByName("Courbe1"));
}

TEST(CadhostTree, DeleteFiresOnceFromTheAddinTabAndAFailureKeepsEveryMate) {
  Host h(kPlatform, false);
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::Probe()));
  h.Open(cadhost_test::FourBar());
  auto sink = Listen(h.Doc());
  auto mates = [&] { return h.Doc()->FeatureByName("Contraintes")->GetSubFeatures().size(); };
  ASSERT_EQ(mates(), 8u);
  auto* tab = h.window->findChild<QWidget*>("addinTab:Sonde");
  ASSERT_TRUE(tab);
  tab->setFocusPolicy(Qt::StrongFocus);
  QApplication::setActiveWindow(h.window.get());
  h.window->ActivePage()->Pane()->setCurrentWidget(tab);
  tab->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(h.Doc()->FeatureByName("Coaxialité1")->Select(false, 0));
  sink->Clear();
  sink->QueueAnswer(-1);  // the add-in refuses
  QTest::keyClick(tab, Qt::Key_Delete);
  EXPECT_EQ(Count(*sink, 33), 1);
  EXPECT_EQ(mates(), 8u);
  ASSERT_TRUE(h.Doc()->FeatureByName("Coaxialité1")->Select(false, 0));
  sink->Clear();
  QTest::keyClick(tab, Qt::Key_Delete);
  EXPECT_EQ(Count(*sink, 33), 1);
  EXPECT_EQ(mates(), 7u);  // exactly one deletion
  EXPECT_FALSE(h.Doc()->FeatureByName("Coaxialité1"));
}

// An add-in asks for its tab while the CAD tree's is current: the tab comes forward; a tab
// of no document is refused.
TEST(CadhostTree, AnAddinsTabIsBroughtForwardOnRequest) {
  Host h(kPlatform, false);
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::Probe()));
  h.Open(cadhost_test::FourBar());
  auto* tab = h.window->findChild<QWidget*>("addinTab:Sonde");
  ASSERT_TRUE(tab);
  QTabWidget* pane = h.window->ActivePage()->Pane();
  pane->setCurrentIndex(0);
  const auto tabs = h.Doc()->GetFeatureManagerTabs();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_TRUE(h.Doc()->ActivateFeatureManagerTab(tabs.front()));
  EXPECT_EQ(pane->currentWidget(), tab);
  pane->setCurrentIndex(0);
  EXPECT_FALSE(h.Doc()->ActivateFeatureManagerTab(nullptr));
  EXPECT_EQ(pane->currentIndex(), 0);
}

TEST(CadhostFiles, NewOpenSaveCloseFireTheirEventsInOrder) {
  Host h(kPlatform, false);
  auto app_sink = Listen(h.app);
  auto doc = h.window->NewAssembly();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetTitle(), "Assemblage1");
  EXPECT_TRUE(doc->GetPathName().empty());
  EXPECT_EQ(app_sink->Dispids(), (std::vector<int>{2, 5}));
  app_sink->Clear();
  h.Open(cadhost_test::FourBar());
  EXPECT_EQ(app_sink->Dispids(), (std::vector<int>{1, 5}));
  auto four_bar = h.Doc();
  // Opening it again activates it.
  ASSERT_TRUE(h.window->findChild<QTabWidget*>("documentTabs"));
  h.window->findChild<QTabWidget*>("documentTabs")->setCurrentIndex(0);
  EXPECT_EQ(h.app->ActiveDoc(), doc);
  EXPECT_TRUE(h.window->OpenFile(cadhost_test::FourBar()));
  EXPECT_EQ(h.app->ActiveDoc(), four_bar);
  EXPECT_EQ(h.app->Documents().size(), 2u);
  // A file the reader refuses: its message, nothing else changes.
  std::ofstream("bad.tvkasm") << "{\"format\": \"tvkasm\", \"version\": 1, \"type\": \"assembly\", \"parts\": 3}";
  std::string error;
  EXPECT_FALSE(h.window->OpenFile("bad.tvkasm", &error));
  ASSERT_EQ(h.messages->Messages().size(), 1u);
  EXPECT_NE(tvk::WideToUtf8(h.messages->Messages()[0].text).find("parts"), std::string::npos);
  EXPECT_EQ(h.app->Documents().size(), 2u);
  EXPECT_EQ(h.app->ActiveDoc(), four_bar);
  auto doc_sink = Listen(four_bar);
  ASSERT_TRUE(h.window->SaveActiveAs("copy.tvkasm"));
  ASSERT_TRUE(h.window->SaveActive());
  EXPECT_EQ(doc_sink->Dispids(), (std::vector<int>{7, 9, 10, 6, 9, 10}));
  app_sink->Clear();
  ASSERT_TRUE(h.window->CloseActive());
  EXPECT_EQ(doc_sink->Dispids().back(), 2);
  EXPECT_EQ(app_sink->Dispids(), (std::vector<int>{5}));
  EXPECT_EQ(h.app->Documents().size(), 1u);
}

// What an add-in with a window open does: the document made active is left for the
// window's own at once.
class KeepActive : public EventSink {
 public:
  KeepActive(Application& app, std::shared_ptr<ModelDoc> kept) : app_(app), kept_(std::move(kept)) {}
  long onEvent(int event, const std::vector<EventArg>&) override {
    if (event == 5 && keep && app_.ActiveDoc() != kept_) app_.ActivateDoc(kept_);
    return 0;
  }
  bool keep = true;

 private:
  Application& app_;
  std::shared_ptr<ModelDoc> kept_;
};

// The page shown is always the active document's, whose menus the frame shows: switching
// to another document (its tab chosen, its file opened again, a new file opened) while an
// add-in keeps its own active shows the kept one; a document an add-in makes active comes
// forward.
TEST(CadhostFiles, ThePageShownIsTheActiveDocumentsWhateverAnAddinKeeps) {
  Host h(kPlatform);
  auto kept = h.Doc();
  h.Open(cadhost_test::Source("examples/assemblies/slider-crank.tvkasm"));
  auto other = h.Doc();
  ASSERT_NE(other, kept);
  auto* tabs = h.window->findChild<QTabWidget*>("documentTabs");
  tabs->setCurrentWidget(h.window->PageOf(kept));
  ASSERT_EQ(h.app->ActiveDoc(), kept);
  auto keeper = std::make_shared<KeepActive>(*h.app, kept);
  As<EventSource>(h.app)->Advise(keeper);

  tabs->setCurrentWidget(h.window->PageOf(other));
  EXPECT_EQ(h.app->ActiveDoc(), kept);
  EXPECT_EQ(h.window->ActivePage(), h.window->PageOf(kept));
  EXPECT_TRUE(h.window->OpenFile(cadhost_test::Source("examples/assemblies/slider-crank.tvkasm")));
  EXPECT_EQ(h.window->ActivePage(), h.window->PageOf(kept));
  EXPECT_TRUE(h.window->OpenFile(cadhost_test::Source("examples/assemblies/bielle.tvkasm")));
  ASSERT_EQ(h.app->Documents().size(), 3u);
  EXPECT_NE(h.window->PageOf(h.app->Documents().back()), nullptr);
  EXPECT_EQ(h.window->ActivePage(), h.window->PageOf(kept));
  EXPECT_EQ(h.app->ActiveDoc(), kept);

  // The window closed: the user goes where he likes; the add-in's own activation is shown.
  keeper->keep = false;
  tabs->setCurrentWidget(h.window->PageOf(other));
  EXPECT_EQ(h.app->ActiveDoc(), other);
  EXPECT_EQ(h.window->ActivePage(), h.window->PageOf(other));
  h.app->ActivateDoc(kept);
  QApplication::processEvents();
  EXPECT_EQ(h.window->ActivePage(), h.window->PageOf(kept));
  As<EventSource>(h.app)->Unadvise(keeper);
}

TEST(CadhostAddin, ProbeMenusToolbarAndTabFollowTheActiveAssembly) {
  Host h(kPlatform, false);
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::Probe()));
  EXPECT_FALSE(h.window->findChild<QMenu*>("addinMenu:&Torvik"));  // no document yet
  h.Open(cadhost_test::FourBar());
  auto* torvik = h.window->findChild<QMenu*>("addinMenu:&Torvik");
  ASSERT_TRUE(torvik);
  EXPECT_EQ(h.window->menuBar()->actions().indexOf(torvik->menuAction()), 4);  // at 5, or last
  auto* curves = h.window->findChild<QMenu*>("addinMenu:&Courbes@&Résultats@&Torvik");
  ASSERT_TRUE(curves);
  EXPECT_EQ(curves->parent(), h.window->findChild<QMenu*>("addinMenu:&Résultats@&Torvik"));
  auto* greyed = h.window->findChild<QAction*>("addinItem:&Courbes@&Résultats@&Torvik:&Simples...");
  auto* simulate = h.window->findChild<QAction*>("addinItem:&Résultats@&Torvik:&Simulation...");
  ASSERT_TRUE(greyed && simulate);
  EXPECT_FALSE(greyed->isEnabled());
  EXPECT_TRUE(simulate->isEnabled());
  void* self = dlopen(cadhost_test::Probe().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_TRUE(self);
  auto count = reinterpret_cast<int (*)()>(dlsym(self, "ProbeExportCount"));
  const int before = count();
  simulate->trigger();
  EXPECT_EQ(count(), before + 1);
  dlclose(self);
  auto* toolbar = h.window->findChild<QToolBar*>("addinToolbar:Torvik");
  ASSERT_TRUE(toolbar);
  ASSERT_EQ(toolbar->actions().size(), 3);
  EXPECT_EQ(toolbar->actions()[0]->text(), "Simule");
  EXPECT_EQ(toolbar->actions()[0]->toolTip(), "Lance la simulation");
  EXPECT_TRUE(toolbar->actions()[1]->isSeparator());
  auto* pane = h.window->findChild<QTabWidget*>("featurePane");
  ASSERT_EQ(pane->count(), 2);
  EXPECT_EQ(pane->tabText(1), "Sonde");
  // What the add-in puts in its tab's window fills it.
  auto* tab_window = static_cast<QWidget*>(h.Doc()->GetFeatureManagerTabs()[0]->GetWindowHandle());
  ASSERT_EQ(tab_window, pane->widget(1));
  auto* own = new QTreeWidget(tab_window);
  QApplication::processEvents();
  EXPECT_EQ(own->geometry(), tab_window->rect());
  // An item whose callback nobody exports is greyed.
  ASSERT_TRUE(h.app->AddMenuItem(2, "&Torvik", "&Absent", -1, "Torvik@NoSuchExport, Absent"));
  h.window->RefreshAll();
  EXPECT_FALSE(h.window->findChild<QAction*>("addinItem:&Torvik:&Absent")->isEnabled());
  // A part document active: no "&Torvik", no toolbar.
  h.app->NewDocument(kDocPart, "Pièce1");
  h.window->RefreshAll();
  EXPECT_FALSE(h.window->findChild<QMenu*>("addinMenu:&Torvik"));
  EXPECT_FALSE(h.window->findChild<QToolBar*>("addinToolbar:Torvik"));
  // Back to the assembly: they come back.
  h.window->findChild<QTabWidget*>("documentTabs")->setCurrentIndex(0);
  h.app->ActivateDoc(h.window->ActivePage()->Document());
  h.window->RefreshAll();
  EXPECT_TRUE(h.window->findChild<QMenu*>("addinMenu:&Torvik"));
  // Leaving the program: the closing event, then the library goes.
  auto app_sink = Listen(h.app);
  h.window.reset();
  EXPECT_EQ(app_sink->Dispids().back(), 3);
  EXPECT_FALSE(dlopen(cadhost_test::Probe().c_str(), RTLD_NOW | RTLD_NOLOAD));
}

// One add-in switches another off through the program: its library goes and the menu bar
// loses its menu; the other add-in's menus stay.
TEST(CadhostAddin, AnAddinUnloadedByAnotherLeavesTheMenuBar) {
  Host h(kPlatform);
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::School()));
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::Probe()));
  QApplication::processEvents();
  EXPECT_TRUE(h.window->findChild<QMenu*>("addinMenu:&Torvik Melvar"));
  EXPECT_EQ(h.app->UnloadAddIn(cadhost_test::School()), 0);
  QApplication::processEvents();
  EXPECT_FALSE(h.window->findChild<QMenu*>("addinMenu:&Torvik Melvar"));
  EXPECT_TRUE(h.window->findChild<QMenu*>("addinMenu:&Torvik"));
  EXPECT_FALSE(dlopen(cadhost_test::School().c_str(), RTLD_NOW | RTLD_NOLOAD));
  EXPECT_EQ(h.app->UnloadAddIn(cadhost_test::School()), 1);
}

TEST(CadhostAddin, ALibraryThatFailsIsToldAndUnloaded) {
  Host h(kPlatform, false);
  std::string error;
  EXPECT_FALSE(h.window->LoadAddin("/nonexistent/libnothing.so", &error));
  setenv("TVK_PROBE_REFUSE", "1", 1);
  EXPECT_FALSE(h.window->LoadAddin(cadhost_test::Probe(), &error));
  unsetenv("TVK_PROBE_REFUSE");
  EXPECT_NE(error.find("refused"), std::string::npos);
  EXPECT_FALSE(dlopen(cadhost_test::Probe().c_str(), RTLD_NOW | RTLD_NOLOAD));
  // The probe's own message, then the program's two.
  ASSERT_EQ(h.messages->Messages().size(), 3u);
  EXPECT_EQ(h.messages->Messages()[1].text, L"La sonde refuse de démarrer");
}

TEST(CadhostAddin, TheProbeStreamComesBackByteForByteAfterSaveAndReopen) {
  Host h(kPlatform, false);
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::Probe()));
  h.Open(cadhost_test::FourBar());
  ASSERT_TRUE(h.window->SaveActiveAs("with-stream.tvkasm"));
  ASSERT_TRUE(h.window->CloseActive());
  void* self = dlopen(cadhost_test::Probe().c_str(), RTLD_NOW | RTLD_NOLOAD);
  auto read = reinterpret_cast<int (*)()>(dlsym(self, "ProbeStreamsRead"));
  const int before = read();
  h.Open("with-stream.tvkasm");
  EXPECT_EQ(read(), before + 1);
  dlclose(self);
  auto stream = h.Doc()->OpenStream("SondeFlux", false);
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->GetSize(), 256u);
  std::uint8_t bytes[256];
  ASSERT_EQ(stream->Read(bytes, 256), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], i);
}

TEST(CadhostBlock, ModeTwoGreysFilesAndTreeEditsButPickingStays) {
  Host h(kPlatform);
  auto enabled = [&](const char* action) { return h.window->findChild<QAction*>(action)->isEnabled(); };
  ASSERT_TRUE(h.Doc()->BlockUserInterface(2));
  h.window->RefreshAll();
  for (const char* a : {"actionEnregistrer", "actionOuvrir", "actionFermer", "actionRenommer", "actionSupprimer",
                        "actionEffacer", "actionDeplacer"}) {
    EXPECT_FALSE(enabled(a)) << a;
  }
  EXPECT_TRUE(enabled("actionVueIso"));
  EXPECT_FALSE(h.window->RenameItem("Bielle-1", "X-1"));
  const Vec3 top = h.Pixel("Manivelle-1", {0.05, 0, 0.01});
  EXPECT_TRUE(h.window->ClickView(top[0], top[1], false));
  EXPECT_EQ(h.Doc()->GetSelectionMgr()->GetSelectedObjectCount(), 1);
  ASSERT_TRUE(h.Doc()->UnblockUserInterface());
  h.window->RefreshAll();
  EXPECT_TRUE(enabled("actionEnregistrer"));

  // A block lifted just before a menu opens (a dialog closed, no refresh since): the menu
  // shows the files enabled again.
  ASSERT_TRUE(h.Doc()->BlockUserInterface(2));
  h.window->RefreshAll();
  ASSERT_FALSE(enabled("actionEnregistrer"));
  ASSERT_TRUE(h.Doc()->UnblockUserInterface());
  emit h.window->findChild<QMenu*>("menuFichier")->aboutToShow();
  EXPECT_TRUE(enabled("actionEnregistrer"));
  EXPECT_TRUE(enabled("actionOuvrir"));
}

struct ProgramRun {
  int code;
  std::string out, err;
};

ProgramRun RunProgram(const QStringList& args) {
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(cadhost_test::Program()), args);
  p.waitForFinished(120000);
  return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(CadhostScript, ExitCodesTellSuccessAFailingLineAndBadArguments) {
  std::ofstream("ok.txt") << "# a comment\nopen " << cadhost_test::FourBar()
                          << "\nselect Manivelle-1#top\nrename Bielle-1 Coupleur-1\nmenus menus.txt\nsave out.tvkasm\nquit\n";
  const QString probe = QString::fromStdString(cadhost_test::Probe());
  ProgramRun ok = RunProgram({"--script", "ok.txt", "--size", "400x300", "--addin", probe});
  EXPECT_EQ(ok.code, 0) << ok.err;
  std::ifstream menus("menus.txt");
  std::string text((std::istreambuf_iterator<char>(menus)), {});
  EXPECT_NE(text.find("Fichier>Enregistrer\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Torvik>Résultats>Courbes>Simples... [grisé]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Torvik>Résultats>Simulation...\n"), std::string::npos) << text;
  // The revision the add-in reads: the probe refuses a CAD program older than revision 20.
  ProgramRun old = RunProgram({"--script", "ok.txt", "--addin", probe, "--revision", "19.4.0"});
  EXPECT_EQ(old.code, 1);
  EXPECT_NE(old.err.find("refused to start"), std::string::npos) << old.err;
  std::ofstream("bad.tvkasm") << "{\"format\": \"tvkasm\", \"version\": 1, \"type\": \"assembly\", \"parts\": 3}";
  std::ofstream("fails.txt") << "open " << cadhost_test::FourBar() << "\nopen bad.tvkasm\nquit\n";
  ProgramRun bad = RunProgram({"--script", "fails.txt"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("fails.txt:2: open bad.tvkasm"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("parts"), std::string::npos) << bad.err;  // the key path
  std::ofstream("unknown.txt") << "frobnicate\n";
  EXPECT_EQ(RunProgram({"--script", "unknown.txt"}).code, 1);
  EXPECT_EQ(RunProgram({"--script", "ok.txt", "--size", "big"}).code, 2);
  EXPECT_EQ(RunProgram({"--bogus"}).code, 2);
}

// A view capture where the view cannot be drawn (no OpenGL context) says so, instead of
// blaming the file.
TEST(CadhostScript, AViewThatCannotBeDrawnIsNamedAsTheCaptureFailure) {
  std::ofstream("capture.txt") << "open " << cadhost_test::FourBar() << "\ncapture view.png\nquit\n";
  const ProgramRun run = RunProgram({"--script", "capture.txt", "--size", "400x300"});
  if (run.code == 0) GTEST_SKIP() << "the view was drawn: this platform has an OpenGL context";
  EXPECT_NE(run.err.find("the view cannot be drawn (no OpenGL context): view.png not written"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("cannot write view.png"), std::string::npos) << run.err;
}

// "${NAME}" in a line is the environment's value; a name unset or empty, or a "${" left
// open, stops the script before its first line runs, naming the line.
TEST(CadhostScript, VariablesNameTheCallersFoldersAndAnUnsetOneIsRefused) {
  const std::filesystem::path folder = std::filesystem::absolute("scratch folder");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(cadhost_test::FourBar(), folder / "four-bar.tvkasm",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(folder / "copie.tvkasm");
  std::ofstream("vars.txt") << "open \"${TVK_SCRIPT_FOLDER}/four-bar.tvkasm\"\n"
                               "save \"${TVK_SCRIPT_FOLDER}/${TVK_SCRIPT_NAME}\"\nquit\n";
  ::setenv("TVK_SCRIPT_FOLDER", folder.c_str(), 1);
  ::setenv("TVK_SCRIPT_NAME", "copie.tvkasm", 1);
  ::setenv("TVK_SCRIPT_EMPTY", "", 1);
  ::unsetenv("TVK_SCRIPT_UNSET");
  ProgramRun set = RunProgram({"--script", "vars.txt"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "copie.tvkasm"));
  struct Case {
    const char* line;
    const char* said;
  };
  for (const Case& c : {Case{"save ${TVK_SCRIPT_UNSET}/x.tvkasm", "the variable TVK_SCRIPT_UNSET is not set"},
                        Case{"save ${TVK_SCRIPT_EMPTY}/x.tvkasm", "the variable TVK_SCRIPT_EMPTY is not set"},
                        Case{"save ${TVK_SCRIPT_FOLDER/x.tvkasm", "\"${\" without a variable name"},
                        Case{"save ${}/x.tvkasm", "\"${\" without a variable name"}}) {
    std::ofstream("unset.txt") << "# a comment naming ${ANYTHING}\nopen " << cadhost_test::FourBar() << "\n"
                               << c.line << "\nquit\n";
    ProgramRun run = RunProgram({"--script", "unset.txt"});
    EXPECT_EQ(run.code, 1) << c.line;
    EXPECT_NE(run.err.find(std::string("unset.txt:3: ") + c.said), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "x.tvkasm"));
  }
  for (const char* name : {"TVK_SCRIPT_FOLDER", "TVK_SCRIPT_NAME", "TVK_SCRIPT_EMPTY"}) ::unsetenv(name);
}

TEST(CadhostScript, DamagedScriptsEndInSuccessOrANamedFailure) {
  std::ostringstream valid;
  valid << "open " << cadhost_test::FourBar()
        << "\nselect Manivelle-1#top\nclick 400 300 ctrl\nrename Bielle-1 Coupleur-1\nmove Manivelle-1 1 2 3 10\n"
           "configuration \"Sans balancier\"\nanswer ok\nview iso\norbit 10 20\nkey Delete\nmenus menus.txt\n"
           "save out.tvkasm\nclose\nquit\n";
  tvk_test::Mutator mutator(valid.str(), 20);
  for (const std::string& script : mutator.Take(24)) {
    Host h(kPlatform, false);
    std::ofstream("damaged.txt", std::ios::binary) << script;
    std::ostringstream err;
    const int code = tvk::cadhost::RunScript(*h.window, "damaged.txt", *h.messages, err);
    EXPECT_TRUE(code == 0 || (code == 1 && err.str().find("damaged.txt:") == 0)) << code << " " << err.str();
  }
}

// A menu "Essai" on the window whose items open a modal dialog (an edit, a box to tick, a
// number box, a list, OK and Cancel), a popup menu, and a modeless window; what the user did
// is kept in `seen`.
struct TrialWindows {
  explicit TrialWindows(tvk::cadhost::CadWindow& window) {
    QMenu* menu = window.menuBar()->addMenu("Essai");
    QObject::connect(menu->addAction("Dialogue..."), &QAction::triggered, [this, &window] {
      QDialog dialog(&window);
      dialog.setObjectName("500");
      dialog.setWindowTitle("Réglages");
      auto* edit = new QLineEdit(&dialog);
      edit->setObjectName("501");
      auto* box = new QCheckBox("Afficher au départ", &dialog);
      box->setObjectName("502");
      auto* number = new QSpinBox(&dialog);
      number->setObjectName("503");
      auto* list = new QComboBox(&dialog);
      list->setObjectName("504");
      list->addItems({"Géométrique", "Cinématique"});
      auto* links = new QListWidget(&dialog);
      links->setObjectName("505");
      for (const char* name : {"Pivot A", "Pivot B"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), links);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
      // A table whose first column takes no typing.
      auto* table = new QTableWidget(2, 2, &dialog);
      table->setObjectName("506");
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
          auto* cell = new QTableWidgetItem();
          if (column == 0) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
          table->setItem(row, column, cell);
        }
      }
      QObject::connect(table, &QTableWidget::itemChanged, [this](QTableWidgetItem* cell) {
        changed = std::to_string(cell->row()) + "," + std::to_string(cell->column()) + "=" + cell->text().toStdString();
      });
      auto* mates = new QListWidget(&dialog);
      mates->setObjectName("507");
      mates->setSelectionMode(QAbstractItemView::ExtendedSelection);
      mates->addItems({QString::fromUtf8("Coaxialité1"), QString::fromUtf8("Coïncidence1"), QString::fromUtf8("Coïncidence2")});
      auto* ok = new QPushButton("&OK", &dialog);
      ok->setObjectName("1");
      auto* cancel = new QPushButton("Annuler", &dialog);
      cancel->setObjectName("2");
      auto* layout = new QVBoxLayout(&dialog);
      for (QWidget* w : std::initializer_list<QWidget*>{edit, box, number, list, links, table, mates, ok, cancel}) layout->addWidget(w);
      QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
      QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
      const int result = dialog.exec();
      seen = (result == QDialog::Accepted ? "accepted " : "rejected ") + edit->text().toStdString() + " " +
             (box->isChecked() ? "ticked " : "unticked ") + std::to_string(number->value()) + " " +
             list->currentText().toStdString();
      for (int i = 0; i < links->count(); ++i) {
        if (links->item(i)->checkState() == Qt::Checked) seen += " +" + links->item(i)->text().toStdString();
      }
      if (!changed.empty()) seen += " [" + changed + "]";
      for (int i = 0; i < mates->count(); ++i) {
        if (mates->item(i)->isSelected()) seen += " ~" + mates->item(i)->text().toStdString();
      }
      tvk::ui::ShowMessage({L"Réglages pris\nsuite", L"Essai", tvk::ui::MessageIcon::Information,
                            tvk::ui::ButtonYes | tvk::ui::ButtonNo});
    });
    QObject::connect(menu->addAction("Menu"), &QAction::triggered, [this, &window] {
      QMenu popup(&window);
      popup.addAction("Premier");
      popup.addAction("Second");
      QAction* chosen = popup.exec(QPoint(10, 10));
      seen = chosen != nullptr ? chosen->text().toStdString() : "none";
    });
    QObject::connect(menu->addAction("Fichier..."), &QAction::triggered, [this, &window] {
      QFileDialog dialog(&window, "Enregistrer");
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setNameFilters({"Texte (*.txt)", "Fichiers courbes (*.crb)"});
      dialog.selectFile("Dummy");  // a name proposed, as the curve window proposes one
      const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
      seen = chosen ? QFileInfo(dialog.selectedFiles().front()).fileName().toStdString() + " " +
                          dialog.selectedNameFilter().toStdString()
                    : "none";
    });
    QObject::connect(menu->addAction("Fenêtre"), &QAction::triggered, [this, &window] {
      auto* open = new QDialog(&window);
      open->setAttribute(Qt::WA_DeleteOnClose);
      open->setObjectName("600");
      open->setWindowTitle("Calcul");
      auto* run = new QPushButton(open);
      run->setObjectName("601");
      run->setToolTip("Lancer\nle calcul");
      // Its context menu, as a list's coordinates have one.
      run->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(run, &QWidget::customContextMenuRequested, open, [this, open](const QPoint&) {
        QMenu popup(open);
        popup.addAction("Copier");
        QAction* chosen = popup.exec(QPoint(20, 20));
        seen = chosen != nullptr ? "menu " + chosen->text().toStdString() : "menu none";
      });
      auto* layout = new QVBoxLayout(open);
      layout->addWidget(run);
      // The run ends a little later, from the event loop, as a long computation would.
      QObject::connect(run, &QPushButton::clicked, open, [this, run] {
        run->setEnabled(false);
        QTimer::singleShot(50, run, [this, run] {
          run->setEnabled(true);
          seen = "run";
        });
      });
      open->show();
    });
  }
  std::string seen;
  std::string changed;  // the table's last changed cell, as its owner heard of it
};

struct ScriptRun {
  int code;
  std::string err;
};

ScriptRun RunInWindow(Host& h, const std::string& script) {
  std::ofstream("window-script.txt", std::ios::binary) << script;
  std::ostringstream err;
  const int code = tvk::cadhost::RunScript(*h.window, "window-script.txt", *h.messages, err);
  return {code, err.str()};
}

// With two documents open, "tab" makes the add-in's tab current in the pane of the document
// shown, not in the first one's, and the add-in's tree items are looked up there first.
TEST(CadhostScript, AnAddinsTabIsMadeCurrentInTheDocumentShown) {
  Host h(kPlatform, false);
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::Probe()));
  h.Open(cadhost_test::FourBar());
  const auto first = h.Doc();
  h.Open(cadhost_test::Source("examples/assemblies/slider-crank.tvkasm"));
  const auto second = h.Doc();
  ASSERT_NE(first, second);
  QTabWidget* firstPane = h.window->PageOf(first)->Pane();
  QTabWidget* secondPane = h.window->PageOf(second)->Pane();
  firstPane->setCurrentIndex(0);
  secondPane->setCurrentIndex(0);
  const ScriptRun run = RunInWindow(h, "tab Sonde\n");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(secondPane->currentWidget()->objectName(), QString("addinTab:Sonde"));
  EXPECT_EQ(firstPane->currentIndex(), 0);
}

TEST(CadhostScript, WindowCommandsAnswerModalDialogsPopupMenusAndOpenWindows) {
  struct Case {
    const char* script;
    const char* seen;
  };
  const Case cases[] = {
      // By object name, then by caption: typed, ticked, numbered, chosen, captured, accepted.
      {"menu Essai>Dialogue...\nwindow type 501 Bielle 2\nwindow tick 502\nwindow type 503 7\n"
       "window type 504 Cinématique\nwindow capture dialog.png\nwindow Réglages press OK\n",
       "accepted Bielle 2 ticked 7 Cinématique"},
      {"menu Essai>Dialogue...\nwindow 500 tick \"Afficher au départ\"\nwindow untick 502\nwindow press Annuler\n",
       "rejected  unticked 0 Géométrique"},
      {"menu Essai>Dialogue...\nwindow type 501 x\nwindow close\n", "rejected x unticked 0 Géométrique"},
      // A list's items by their text: ticked, one of them unticked again.
      {"menu Essai>Dialogue...\nwindow tick \"Pivot A\"\nwindow tick \"Pivot B\"\nwindow untick \"Pivot A\"\n"
       "window press OK\n",
       "accepted  unticked 0 Géométrique +Pivot B"},
      // A table's cell by its row and column, the rest of the line its text.
      {"menu Essai>Dialogue...\nwindow type 506 1 1 9.5 tr/min\nwindow press OK\n",
       "accepted  unticked 0 Géométrique [1,1=9.5 tr/min]"},
      // Rows of a list that holds several chosen by their text, each added to the selection.
      {"menu Essai>Dialogue...\nwindow type 507 Coïncidence2\nwindow type 507 Coaxialité1\nwindow press OK\n",
       "accepted  unticked 0 Géométrique ~Coaxialité1 ~Coïncidence2"},
      {"menu Essai>Menu\nwindow press Second\n", "Second"},
      {"menu Essai>Menu\nwindow close\n", "none"},
      // The open window: pressed by the first line of its tooltip; the run awaited.
      {"menu Essai>Fenêtre\nwindow Calcul press Lancer\nwindow wait 601 enabled\nwindow close\n", "run"},
      // A control's context menu by a right click; a window awaited until it has gone.
      {"menu Essai>Fenêtre\nwindow Calcul rightclick 601\nwindow press Copier\nwindow Calcul close\n"
       "window Calcul wait closed\n",
       "menu Copier"},
      // A file dialog answered with a path, the name filter of its extension chosen.
      {"menu Essai>Fichier...\nwindow file courbe.crb\n", "courbe.crb Fichiers courbes (*.crb)"},
      // The same once the dialog has been captured (its name field has the focus by then).
      {"menu Essai>Fichier...\nwindow capture file-dialog.png\nwindow file courbe.crb\n",
       "courbe.crb Fichiers courbes (*.crb)"},
      // Letters without a key of their own typed as an input method gives them.
      {"menu Essai>Dialogue...\nwindow type 501 Pièce à 90° µ€\nwindow press OK\n",
       "accepted Pièce à 90° µ€ unticked 0 Géométrique"},
  };
  for (const Case& c : cases) {
    Host h(kPlatform, false);
    TrialWindows trial(*h.window);
    const ScriptRun run = RunInWindow(h, c.script);
    EXPECT_EQ(run.code, 0) << c.script << run.err;
    EXPECT_EQ(trial.seen, c.seen) << c.script;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.script;
  }
  EXPECT_FALSE(QImage("dialog.png").isNull());
  // The dump lists a list's rows under it, the ticked ones marked.
  {
    Host h(kPlatform, false);
    TrialWindows trial(*h.window);
    const ScriptRun run =
        RunInWindow(h, "menu Essai>Dialogue...\nwindow tick \"Pivot B\"\nwindow dump dump.txt\nwindow press OK\n");
    ASSERT_EQ(run.code, 0) << run.err;
    std::ifstream in("dump.txt");
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(dump.find("QListWidget 505\n    item \"Pivot A\"\n    item \"Pivot B\" [coché]\n"), std::string::npos)
        << dump;
  }
  // A popup menu's dump lists its items.
  {
    Host h(kPlatform, false);
    TrialWindows trial(*h.window);
    const ScriptRun run = RunInWindow(h, "menu Essai>Menu\nwindow dump menu.txt\nwindow press Second\n");
    ASSERT_EQ(run.code, 0) << run.err;
    std::ifstream in("menu.txt");
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(dump.find("\n  item  \"Premier\"\n  item  \"Second\"\n"), std::string::npos) << dump;
    EXPECT_EQ(trial.seen, "Second");
  }
  // A cell that takes no typing, one outside the table, or no cell named: the line fails
  // with its reason, the table unchanged.
  for (const auto& [line, why] : std::initializer_list<std::pair<const char*, const char*>>{
           {"window type 506 0 0 x", "the cell 0 0 of 506 takes no typing"},
           {"window type 506 2 1 x", "no cell 2 1 in 506"},
           {"window type 506 x", "a table takes ROW COLUMN TEXT: 506"}}) {
    Host h(kPlatform, false);
    TrialWindows trial(*h.window);
    const ScriptRun run = RunInWindow(h, std::string("menu Essai>Dialogue...\n") + line + "\nwindow press OK\n");
    EXPECT_EQ(run.code, 1) << line;
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
    EXPECT_TRUE(trial.changed.empty()) << line;
  }
  // The message after the dialog is answered by default and kept with its answer.
  Host h(kPlatform, false);
  TrialWindows trial(*h.window);
  ASSERT_EQ(RunInWindow(h, "answer no\nmenu Essai>Dialogue...\nwindow press OK\n").code, 0);
  ASSERT_EQ(h.messages->Answers().size(), 1u);
  EXPECT_EQ(h.messages->Answers()[0], tvk::ui::ButtonNo);
}

// While a modal dialog or a popup menu holds the main window, its commands fail naming that
// window, as a person cannot reach them: the document open under the dialog stays open, and
// a window the dialog holds stays open too.
TEST(CadhostScript, TheMainWindowsCommandsWaitForTheWindowThatHoldsIt) {
  for (const auto& [script, why] : std::initializer_list<std::pair<const char*, const char*>>{
           {"menu Essai>Dialogue...\nclose\n", "\"close\" while a window holds the main window (\"500\" Réglages)"},
           {"menu Essai>Dialogue...\nopen four-bar.tvkasm\n", "\"open\" while a window holds the main window"},
           {"menu Essai>Menu\nsuppress Bielle-1\n", "\"suppress\" while a window holds the main window"},
           {"menu Essai>Menu\nmenu Essai>Dialogue...\n", "\"menu\" while a window holds the main window"},
           // An open window under a modal dialog cannot be closed either.
           {"menu Essai>Fenêtre\nmenu Essai>Dialogue...\nwindow Calcul close\n",
            "\"close\" of the window \"Calcul\" while the window \"Réglages\" holds it"}}) {
    Host h(kPlatform);
    TrialWindows trial(*h.window);
    const ScriptRun run = RunInWindow(h, std::string("timeout 5\n") + script);
    EXPECT_EQ(run.code, 1) << script;
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
    EXPECT_EQ(h.app->Documents().size(), 1u) << script;
  }
}

// "poke SEED" acts inside the modal dialog on top, tells what it does before doing it, and
// the same seeds on the same windows do the same again; a seed that is no number is refused.
TEST(CadhostScript, APokeActsInTheDialogOnTopToldFirstAndItsSeedDoesItAgain) {
  constexpr int kSeeds = 40;
  std::string script;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    script += "try window Réglages close\nmenu Essai>Dialogue...\ntry poke " + std::to_string(seed) + "\n";
  }
  script += "try window Réglages close\n";
  std::vector<std::string> told[2];
  for (std::vector<std::string>& lines : told) {
    Host h(kPlatform, false);
    TrialWindows trial(*h.window);
    const ScriptRun run = RunInWindow(h, script);
    EXPECT_EQ(run.code, 0) << run.err;
    std::istringstream in(run.err);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("poke ", 0) == 0) lines.push_back(line);
    }
  }
  ASSERT_EQ(told[0].size(), static_cast<std::size_t>(kSeeds));
  ASSERT_EQ(told[1].size(), static_cast<std::size_t>(kSeeds));
  for (std::size_t i = 0; i < told[0].size(); ++i) EXPECT_EQ(told[0][i], told[1][i]);
  std::string verbs;
  for (const std::string& line : told[0]) {
    EXPECT_NE(line.find(" in \"Réglages\""), std::string::npos) << line;
    verbs += line.substr(line.find(": ") + 2, line.find(' ', line.find(": ") + 2) - line.find(": ") - 2) + " ";
  }
  // The dialog's kinds of controls are each reached: buttons, fields, the spin box, the combo
  // box, the lists' and the table's rows, the keys and the closing.
  for (const char* verb : {"press ", "type ", "choose ", "key ", "close "}) {
    EXPECT_NE(verbs.find(verb), std::string::npos) << verb << " in " << verbs;
  }
  EXPECT_TRUE(verbs.find("click ") != std::string::npos || verbs.find("right-click ") != std::string::npos ||
              verbs.find("double-click ") != std::string::npos)
      << verbs;
  Host h(kPlatform, false);
  for (const char* line : {"poke\n", "poke -1\n", "poke 12x\n", "poke 4294967296\n"}) {
    const ScriptRun run = RunInWindow(h, line);
    EXPECT_EQ(run.code, 1) << line;
    EXPECT_NE(run.err.find("\"poke\" needs a seed"), std::string::npos) << run.err;
  }
}

TEST(CadhostScript, ALineThatCannotEndFailsAfterItsLimitAndNamesItself) {
  struct Case {
    const char* script;
    const char* named;
    const char* why;
  };
  const Case cases[] = {
      // Nobody answers the dialog: the line that opened it is named, the dialog closed.
      {"timeout 0.3\nmenu Essai>Dialogue...\n", ":2: menu Essai>Dialogue...", "did not end within 0.3 s"},
      {"timeout 0.3\nmenu Essai>Menu\n", ":2: menu Essai>Menu", "did not end within 0.3 s"},
      // A window that never opens, a state that never comes.
      {"timeout 0.2\nwindow Personne press OK\n", ":2: window Personne press OK", "no window Personne"},
      {"timeout 0.2\nmenu Essai>Fenêtre\nwindow wait 601 disabled\n", ":3: window wait 601 disabled",
       "not done within 0.2 s"},
      // Failures at once: no such control, a bad limit, a verb missing.
      {"menu Essai>Dialogue...\nwindow press 999\n", ":2: window press 999", "no control 999"},
      {"menu Essai>Dialogue...\nwindow tick \"Pivot C\"\n", ":2: window tick \"Pivot C\"", "no box to tick"},
      {"menu Essai>Dialogue...\nwindow type 507 Coïncidence9\n", ":2: window type 507 Coïncidence9", "no row"},
      {"timeout -1\n", ":1: timeout -1", "seconds"},
      {"window Réglages\n", ":1: window Réglages", "needs a command"},
  };
  for (const Case& c : cases) {
    Host h(kPlatform, false);
    TrialWindows trial(*h.window);
    const ScriptRun run = RunInWindow(h, c.script);
    EXPECT_EQ(run.code, 1) << c.script;
    EXPECT_NE(run.err.find(std::string("window-script.txt") + c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.script;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.script;
  }
}

// Saving over a file that exists: the file dialog's question is answered by the next line,
// or the "window file" line fails naming it; never a question left unseen with a success.
TEST(CadhostScript, TheFileDialogsReplaceQuestionIsAnsweredByTheNextLineOrTheLineFails) {
  struct Case {
    const char* script;
    int code;
    const char* seen;  // what the program was given
    const char* why;   // the failure's words, after the failing line's name
  };
  const Case cases[] = {
      {"menu Essai>Fichier...\nwindow file rapport.txt\nwindow press Yes\n", 0, "rapport.txt Texte (*.txt)", ""},
      {"menu Essai>Fichier...\nwindow file rapport.txt\nwindow capture question.png\nwindow press Yes\n", 0,
       "rapport.txt Texte (*.txt)", ""},
      // "No": the dialog stays, nothing chosen.
      {"menu Essai>Fichier...\nwindow file rapport.txt\nwindow press No\n", 1, "none",
       "asked whether to replace"},
      // Another line, or none, while the question waits.
      {"menu Essai>Fichier...\nwindow file rapport.txt\nquit\n", 1, "none", "does not answer it"},
      {"menu Essai>Fichier...\nwindow file rapport.txt\nmenu Essai>Menu\n", 1, "none", "does not answer it"},
      {"menu Essai>Fichier...\nwindow file rapport.txt\n", 1, "none", "no line answers it"},
  };
  for (const Case& c : cases) {
    std::ofstream("rapport.txt") << "the earlier report\n";
    Host h(kPlatform, false);
    TrialWindows trial(*h.window);
    const ScriptRun run = RunInWindow(h, c.script);
    EXPECT_EQ(run.code, c.code) << c.script << run.err;
    EXPECT_EQ(trial.seen, c.seen) << c.script;
    if (c.code != 0) {
      EXPECT_NE(run.err.find("window-script.txt:2: window file rapport.txt"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("rapport.txt"), run.err.rfind("rapport.txt")) << "the question named: " << run.err;
      EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.script;
  }
}

TEST(CadhostScript, HelpAndTheMessagesAnsweredArePrinted) {
  const ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: cadhost"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--script FILE"), std::string::npos) << help.out;
  // The mass properties' message: its caption, answer and every line of its text.
  std::ofstream("mass.txt") << "open " << cadhost_test::FourBar() << "\nmenu Edition>Propriétés de masse...\nquit\n";
  const ProgramRun run = RunProgram({"--script", "mass.txt"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("message \"Propriétés de masse\" -> ok: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  Masse : "), std::string::npos) << run.out;
}

TEST(CadhostScript, ARenameTheFileCouldNotReadIsRefusedWithItsReason) {
  const struct {
    const char* line;
    int code;
    const char* why;
  } cases[] = {
      {"rename Bielle-1 Bielle", 1, "instance number"},
      {"rename Bielle-1 \"Bielle-1 \"", 1, "instance number"},
      {"rename Bielle-1 Bielle-99999999999", 1, "instance number"},
      {"rename Bielle-1 a/b-1", 1, "must not contain"},
      {"rename Bielle-1 Manivelle-1", 1, "is taken"},
      {"rename Bielle-1 Coupleur-1", 0, ""},
  };
  for (const auto& c : cases) {
    Host h(kPlatform);
    const ScriptRun run = RunInWindow(h, std::string(c.line) + "\nsave renamed.tvkasm\nclose\nopen renamed.tvkasm\n");
    EXPECT_EQ(run.code, c.code) << c.line << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
  }
}

// Two windows on one assembly: the second is told at opening that the first holds it; once
// one has saved, the other is asked before saving over it ("Annuler" keeps the file the first
// saved, byte for byte; "Remplacer" saves); a window that saved last saves without a question.
TEST(CadhostFiles, TwoWindowsOnOneAssemblyNeverSaveOverEachOtherUnasked) {
  std::filesystem::copy_file(cadhost_test::FourBar(), "shared.tvkasm", std::filesystem::copy_options::overwrite_existing);
  Host first(kPlatform, false);
  first.Open("shared.tvkasm");
  EXPECT_TRUE(first.messages->Messages().empty());
  Host second(kPlatform, false);
  second.Open("shared.tvkasm");
  ASSERT_EQ(second.messages->Messages().size(), 1u);
  EXPECT_NE(second.messages->Messages()[0].text.find(L"déjà ouvert dans une autre fenêtre"), std::wstring::npos);

  auto bytes = [] { return FileBytes("shared.tvkasm"); };
  first.Doc()->SetModified();
  ASSERT_EQ(RunInWindow(first, "save\n").code, 0);
  const std::string savedByFirst = bytes();
  second.Doc()->SetModified();
  const ScriptRun cancelled = RunInWindow(second, "save\nwindow changedOnDisk press Annuler\n");
  EXPECT_EQ(cancelled.code, 1);
  EXPECT_NE(cancelled.err.find("changed on disk"), std::string::npos) << cancelled.err;
  EXPECT_EQ(bytes(), savedByFirst);
  EXPECT_TRUE(second.Doc()->IsModified());
  EXPECT_EQ(RunInWindow(second, "save\nwindow changedOnDisk press Remplacer\n").code, 0);
  EXPECT_FALSE(second.Doc()->IsModified());
  // The second saved last: it saves again unasked; the first is asked now.
  second.Doc()->SetModified();
  EXPECT_EQ(RunInWindow(second, "save\n").code, 0);
  first.Doc()->SetModified();
  EXPECT_EQ(RunInWindow(first, "save\nwindow changedOnDisk press Annuler\n").code, 1);
}

// Two windows on one STEP design whose assembly file beside it neither has written yet: the
// other process saves first; this window is then asked before writing over that save.
TEST(CadhostFiles, TwoWindowsOnOneStepDesignNeverSaveOverEachOtherUnasked) {
  std::filesystem::remove_all("step-design");
  std::filesystem::create_directories("step-design");
  std::filesystem::copy_file(cadhost_test::Source("examples/step/four-bar.step"), "step-design/four-bar.step");
  Host first(kPlatform, false);
  first.Open("step-design/four-bar.step");
  ASSERT_NE(first.Doc(), nullptr);
  std::ofstream("step-other.txt") << "rename Bielle-1 Coupleur-1\nsave\nquit\n";
  const ProgramRun other = RunProgram({"step-design/four-bar.step", "--script", "step-other.txt"});
  ASSERT_EQ(other.code, 0) << other.err;
  EXPECT_NE(other.out.find("déjà ouvert dans une autre fenêtre"), std::string::npos) << other.out;
  const std::string savedByOther = FileBytes("step-design/four-bar.tvkasm");
  ASSERT_NE(savedByOther.find("Coupleur-1"), std::string::npos);
  first.Doc()->SetModified();
  const ScriptRun cancelled = RunInWindow(first, "save\nwindow changedOnDisk press Annuler\n");
  EXPECT_EQ(cancelled.code, 1);
  EXPECT_NE(cancelled.err.find("changed on disk"), std::string::npos) << cancelled.err;
  EXPECT_EQ(FileBytes("step-design/four-bar.tvkasm"), savedByOther);
  EXPECT_TRUE(first.Doc()->IsModified());
  EXPECT_EQ(RunInWindow(first, "save\nwindow changedOnDisk press Remplacer\n").code, 0);
  EXPECT_EQ(FileBytes("step-design/four-bar.tvkasm").find("Coupleur-1"), std::string::npos);
  // Saved last: it saves again unasked.
  first.Doc()->SetModified();
  EXPECT_EQ(RunInWindow(first, "save\n").code, 0);
}

// "Enregistrer sous..." under the name of the document's own file, after another process
// saved that file since this window read it (an assembly; a STEP design whose assembly file
// beside it neither had written): the same question as a save, "Annuler" keeping the other's
// save byte for byte, "Remplacer" saving; saved last, it saves under that name unasked.
TEST(CadhostFiles, ASaveAsOverItsOwnFileAnotherProcessSavedAsksFirst) {
  std::filesystem::remove_all("save-as-own");
  std::filesystem::create_directories("save-as-own");
  std::filesystem::copy_file(cadhost_test::FourBar(), "save-as-own/shared.tvkasm");
  std::filesystem::copy_file(cadhost_test::Source("examples/step/four-bar.step"), "save-as-own/four-bar.step");
  const struct {
    const char* opened;
    const char* file;  // the document's own file, written by both
  } cases[] = {{"save-as-own/shared.tvkasm", "save-as-own/shared.tvkasm"},
               {"save-as-own/four-bar.step", "save-as-own/four-bar.tvkasm"}};
  for (const auto& c : cases) {
    Host first(kPlatform, false);
    first.Open(c.opened);
    ASSERT_NE(first.Doc(), nullptr) << c.opened;
    std::ofstream("save-as-other.txt") << "rename Bielle-1 Coupleur-1\nsave\nquit\n";
    const ProgramRun other = RunProgram({c.opened, "--script", "save-as-other.txt"});
    ASSERT_EQ(other.code, 0) << c.opened << other.err;
    const std::string savedByOther = FileBytes(c.file);
    ASSERT_NE(savedByOther.find("Coupleur-1"), std::string::npos) << c.opened;
    first.Doc()->SetModified();
    const std::string saveAs = std::string("save ") + c.file + "\n";
    const ScriptRun cancelled = RunInWindow(first, saveAs + "window changedOnDisk press Annuler\n");
    EXPECT_EQ(cancelled.code, 1) << c.opened;
    EXPECT_NE(cancelled.err.find("changed on disk"), std::string::npos) << cancelled.err;
    EXPECT_EQ(FileBytes(c.file), savedByOther) << c.opened;
    EXPECT_TRUE(first.Doc()->IsModified()) << c.opened;
    EXPECT_EQ(RunInWindow(first, saveAs + "window changedOnDisk press Remplacer\n").code, 0) << c.opened;
    EXPECT_EQ(FileBytes(c.file).find("Coupleur-1"), std::string::npos) << c.opened;
    first.Doc()->SetModified();
    EXPECT_EQ(RunInWindow(first, saveAs).code, 0) << c.opened;
  }
  std::filesystem::remove_all("save-as-own");
  std::filesystem::remove("save-as-other.txt");
}

// "Enregistrer sous..." onto a file this window read before a save under another name: asked
// as a save is when another process saved that file since ("Annuler" keeps the other's save
// byte for byte, "Remplacer" saves), unasked when no one did.
TEST(CadhostFiles, ASaveAsOverAnEarlierFileAnotherProcessSavedAsksFirst) {
  std::filesystem::remove_all("save-as-earlier");
  std::filesystem::create_directories("save-as-earlier");
  std::filesystem::copy_file(cadhost_test::FourBar(), "save-as-earlier/fb.tvkasm");
  Host first(kPlatform, false);
  first.Open("save-as-earlier/fb.tvkasm");
  ASSERT_NE(first.Doc(), nullptr);
  first.Doc()->SetModified();
  const std::string backOnto = "save save-as-earlier/copie.tvkasm\nsave save-as-earlier/fb.tvkasm\n";
  EXPECT_EQ(RunInWindow(first, backOnto).code, 0);  // no one wrote fb.tvkasm meanwhile
  ASSERT_EQ(RunInWindow(first, "save save-as-earlier/copie.tvkasm\n").code, 0);
  std::ofstream("save-as-earlier.txt") << "rename Bielle-1 Coupleur-1\nsave\nquit\n";
  const ProgramRun other = RunProgram({"save-as-earlier/fb.tvkasm", "--script", "save-as-earlier.txt"});
  ASSERT_EQ(other.code, 0) << other.err;
  const std::string savedByOther = FileBytes("save-as-earlier/fb.tvkasm");
  ASSERT_NE(savedByOther.find("Coupleur-1"), std::string::npos);
  first.Doc()->SetModified();
  const std::string saveAs = "save save-as-earlier/fb.tvkasm\n";
  const ScriptRun cancelled = RunInWindow(first, saveAs + "window changedOnDisk press Annuler\n");
  EXPECT_EQ(cancelled.code, 1);
  EXPECT_NE(cancelled.err.find("fb.tvkasm changed on disk"), std::string::npos) << cancelled.err;
  EXPECT_EQ(FileBytes("save-as-earlier/fb.tvkasm"), savedByOther);
  EXPECT_TRUE(first.Doc()->IsModified());
  EXPECT_EQ(RunInWindow(first, saveAs + "window changedOnDisk press Remplacer\n").code, 0);
  EXPECT_EQ(FileBytes("save-as-earlier/fb.tvkasm").find("Coupleur-1"), std::string::npos);
  std::filesystem::remove_all("save-as-earlier");
  std::filesystem::remove("save-as-earlier.txt");
}

// While an add-in's window is open over the document, "quit" is refused (as "Fichier>Quitter"
// is greyed) and "save" saves nothing, each saying why; the change stays, and saves once the
// window is gone.
TEST(CadhostFiles, ASaveUnderAnAddinWindowSaysWhyAndKeepsTheChange) {
  std::filesystem::copy_file(cadhost_test::FourBar(), "under-window.tvkasm",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string before = FileBytes("under-window.tvkasm");
  Host h(kPlatform, false);
  h.Open("under-window.tvkasm");
  h.Doc()->SetModified();
  ASSERT_TRUE(h.Doc()->BlockUserInterface(2));
  const ScriptRun quit = RunInWindow(h, "quit\n");
  EXPECT_EQ(quit.code, 1);
  EXPECT_NE(quit.err.find("while an add-in window is open over under-window"), std::string::npos) << quit.err;
  EXPECT_TRUE(h.Doc()->IsModified());
  EXPECT_EQ(h.app->Documents().size(), 1u);
  const ScriptRun saved = RunInWindow(h, "save\n");
  EXPECT_EQ(saved.code, 1);
  EXPECT_NE(saved.err.find("while an add-in window is open over it"), std::string::npos) << saved.err;
  EXPECT_EQ(FileBytes("under-window.tvkasm"), before);
  // A block the add-in named: the refusal names its window.
  ASSERT_TRUE(h.Doc()->SetUserInterfaceBlockTitle("Ajout de la liaison"));
  EXPECT_EQ(RunInWindow(h, "save\n").code, 1);
  EXPECT_NE(h.messages->Messages().back().text.find(
                L"n'est pas enregistré : la fenêtre « Ajout de la liaison » est ouverte dessus. Fermez-la"),
            std::wstring::npos);
  EXPECT_EQ(FileBytes("under-window.tvkasm"), before);
  ASSERT_TRUE(h.Doc()->UnblockUserInterface());
  EXPECT_EQ(RunInWindow(h, "save\n").code, 0);
  EXPECT_FALSE(h.Doc()->IsModified());
}

// A save made through the document's interface, as an add-in's archiving makes one, is the
// window's own: its next save asks nothing about a change on disk.
TEST(CadhostFiles, ASaveThroughTheDocumentIsTheWindowsOwn) {
  std::filesystem::copy_file(cadhost_test::FourBar(), "archived.tvkasm",
                             std::filesystem::copy_options::overwrite_existing);
  Host h(kPlatform, false);
  h.Open("archived.tvkasm");
  h.Doc()->SetModified();
  std::string why;
  ASSERT_TRUE(h.Doc()->Save(&why)) << why;
  h.Doc()->SetModified();
  const ScriptRun run = RunInWindow(h, "timeout 5\nsave\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(h.Doc()->IsModified());
}

// Presses a button of the "changed on disk" question once it shows, and notes the buttons it
// offered.
void AnswerChangedOnDisk(const QString& button, QStringList* offered) {
  QTimer::singleShot(20, [button, offered] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() != "changedOnDisk" || !window->isVisible()) continue;
      QPushButton* chosen = nullptr;
      for (QPushButton* b : window->findChildren<QPushButton*>()) {
        offered->append(b->text());
        if (b->text() == button) chosen = b;
      }
      if (chosen) chosen->click();
      return;
    }
    AnswerChangedOnDisk(button, offered);
  });
}

// A save through the document's interface (the add-in's archive saves so) over a file another
// window saved since this one read it asks first, as the window's own save does: "Annuler"
// refuses the save and leaves the other's file, "Remplacer" writes.
TEST(CadhostFiles, ASaveThroughTheDocumentAsksBeforeWritingOverAnotherWindowsSave) {
  std::filesystem::copy_file(cadhost_test::FourBar(), "archived-twice.tvkasm",
                             std::filesystem::copy_options::overwrite_existing);
  Host first(kPlatform, false);
  first.Open("archived-twice.tvkasm");
  Host second(kPlatform, false);
  second.Open("archived-twice.tvkasm");
  first.Doc()->SetModified();
  ASSERT_EQ(RunInWindow(first, "save\n").code, 0);
  const std::string savedByFirst = FileBytes("archived-twice.tvkasm");
  second.Doc()->SetModified();
  QStringList offered;
  std::string why;
  AnswerChangedOnDisk("Annuler", &offered);
  EXPECT_FALSE(second.Doc()->Save(&why));
  EXPECT_NE(why.find("a changé sur le disque"), std::string::npos) << why;
  EXPECT_EQ(offered, (QStringList{"Remplacer", "Annuler"})) << offered.join(", ").toStdString();
  EXPECT_EQ(FileBytes("archived-twice.tvkasm"), savedByFirst);
  EXPECT_TRUE(second.Doc()->IsModified());
  offered.clear();
  AnswerChangedOnDisk("Remplacer", &offered);
  EXPECT_TRUE(second.Doc()->Save(&why)) << why;
  EXPECT_FALSE(offered.isEmpty());
  EXPECT_FALSE(second.Doc()->IsModified());
  // Written by this window now: the next save asks nothing.
  second.Doc()->SetModified();
  EXPECT_TRUE(second.Doc()->Save(&why)) << why;
}

// A second process given the assembly on its command line is told that a window holds it;
// "quit" while the "changed on disk" question waits is refused naming that window: the change
// is neither saved over the other window's file nor dropped with a success.
TEST(CadhostFiles, ASecondProcessIsToldAndAQuitNeverDropsTheChangeUnsaid) {
  std::filesystem::copy_file(cadhost_test::FourBar(), "held.tvkasm", std::filesystem::copy_options::overwrite_existing);
  Host first(kPlatform, false);
  first.Open("held.tvkasm");
  std::ofstream("quit-at-once.txt") << "quit\n";
  const ProgramRun told = RunProgram({"held.tvkasm", "--script", "quit-at-once.txt"});
  EXPECT_EQ(told.code, 0) << told.err;
  EXPECT_NE(told.out.find("déjà ouvert dans une autre fenêtre"), std::string::npos) << told.out;

  Host second(kPlatform, false);
  second.Open("held.tvkasm");
  auto bytes = [] { return FileBytes("held.tvkasm"); };
  first.Doc()->SetModified();
  ASSERT_EQ(RunInWindow(first, "save\n").code, 0);
  const std::string savedByFirst = bytes();
  for (const char* script : {"save\nquit\n", "save\nquit\nwindow saveQuestion press Non\n"}) {
    second.Doc()->SetModified();
    const ScriptRun run = RunInWindow(second, script);
    EXPECT_EQ(run.code, 1) << script;
    EXPECT_NE(run.err.find("\"quit\" while a window waits for an answer (\"changedOnDisk\""), std::string::npos) << run.err;
    EXPECT_EQ(bytes(), savedByFirst) << script;
    EXPECT_TRUE(second.Doc()->IsModified()) << script;
    EXPECT_EQ(second.app->Documents().size(), 1u) << script;
  }
}

// A modified document is the subject of a question before "close" or "quit" drops it; the
// script answers it as any window. "Annuler" keeps it open (and the script goes on), "Non"
// drops the change, "Oui" saves it first; an unchanged document goes without a question.
TEST(CadhostFiles, TheSaveQuestionComesBeforeAModifiedDocumentIsDropped) {
  const struct {
    bool modified;
    const char* script;
    bool open_after;
    bool saved;
  } cases[] = {
      {true, "close\nwindow saveQuestion press Annuler\nmenus kept.txt\n", true, false},
      {true, "close\nwindow saveQuestion press Non\n", false, false},
      {true, "close\nwindow saveQuestion press Oui\n", false, true},
      {true, "quit\nwindow saveQuestion press Annuler\nmenus kept.txt\n", true, false},
      {true, "quit\nwindow saveQuestion press Non\n", true, false},
      {true, "quit\nwindow saveQuestion press Oui\n", true, true},
      {false, "close\n", false, false},
  };
  for (const auto& c : cases) {
    std::filesystem::copy_file(cadhost_test::FourBar(), "question.tvkasm",
                               std::filesystem::copy_options::overwrite_existing);
    Host h(kPlatform, false);
    h.Open("question.tvkasm");
    if (c.modified) h.Doc()->SetModified();  // as an add-in marks a change of its own
    auto sink = Listen(h.Doc());
    std::filesystem::remove("kept.txt");
    const ScriptRun run = RunInWindow(h, c.script);
    EXPECT_EQ(run.code, 0) << c.script << run.err;
    EXPECT_EQ(h.app->Documents().size(), c.open_after ? 1u : 0u) << c.script;
    const std::vector<int> heard = sink->Dispids();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 6), c.saved ? 1 : 0) << c.script;  // the save event
    // After "Annuler" the script went on.
    EXPECT_EQ(std::filesystem::exists("kept.txt"), std::string(c.script).find("Annuler") != std::string::npos)
        << c.script;
  }
}

// The CAD program's own changes are changes of the document: each asks to be saved at
// "close", and "Oui" writes it into the file; the file is unchanged without one.
TEST(CadhostFiles, TheProgramsOwnChangesAskToBeSavedAndOuiWritesThem) {
  const struct {
    const char* change;
    const char* written;  // what the saved file then holds
  } cases[] = {
      {"move Manivelle-1 10 0 0", nullptr},
      {"suppress Bielle-1", "\"suppressed\": true"},
      {"rename Balancier-1 Levier-1", "\"Levier-1\""},
      {"hide Bielle-1", "\"hidden\": true"},
      {"move Manivelle-1 0 5 0\nsuppress Bielle-1\nrename Balancier-1 Levier-1", "\"Levier-1\""},
  };
  auto text = [](const char* file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const auto& c : cases) {
    std::filesystem::copy_file(cadhost_test::FourBar(), "changed.tvkasm",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string before = text("changed.tvkasm");
    Host h(kPlatform, false);
    h.Open("changed.tvkasm");
    auto sink = Listen(h.Doc());
    const ScriptRun run = RunInWindow(h, std::string(c.change) + "\nclose\nwindow saveQuestion press Oui\n");
    EXPECT_EQ(run.code, 0) << c.change << run.err;
    EXPECT_TRUE(h.app->Documents().empty()) << c.change;
    const std::vector<int> heard = sink->Dispids();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 6), 1) << c.change;  // the save event
    const std::string after = text("changed.tvkasm");
    EXPECT_NE(after, before) << c.change;
    if (c.written != nullptr) {
      EXPECT_NE(after.find(c.written), std::string::npos) << c.change;
    }
  }
  // Looking changes nothing: no question, the file as it was.
  std::filesystem::copy_file(cadhost_test::FourBar(), "changed.tvkasm", std::filesystem::copy_options::overwrite_existing);
  const std::string before = text("changed.tvkasm");
  Host h(kPlatform, false);
  h.Open("changed.tvkasm");
  const ScriptRun run = RunInWindow(h, "view top\nzoom 2\nclear\nclose\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(h.app->Documents().empty());
  EXPECT_EQ(text("changed.tvkasm"), before);
}

TEST(CadhostCamera, FitZoomOrbitAndRaysKeepTheirPoints) {
  tvk::cadhost::Camera camera;
  camera.SetViewport(800, 600);
  const std::vector<Vec3> points = {{0, 0, 0}, {0.3, 0, 0}, {0.35, 0.25, 0.02}, {0.1, 0.05, 0.03}};
  camera.FitPoints(points);
  double lo_x = 1e9, hi_x = -1e9;
  for (const Vec3& p : points) {
    const Vec3 s = camera.Project(p);
    EXPECT_TRUE(s[0] >= 0 && s[0] <= 800 && s[1] >= 0 && s[1] <= 600);
    lo_x = std::min(lo_x, s[0]), hi_x = std::max(hi_x, s[0]);
  }
  EXPECT_NEAR(hi_x - lo_x, 800 / 1.1, 1e-6);  // the wide side fills the view but a margin
  EXPECT_NEAR((lo_x + hi_x) / 2, 400, 1e-6);
  // Zooming keeps the point under the pixel in place.
  const Vec3 target{0.3, 0, 0};
  const Vec3 before = camera.Project(target);
  camera.Zoom(1.7, before[0], before[1]);
  const Vec3 after = camera.Project(target);
  EXPECT_NEAR(after[0], before[0], 1e-9);
  EXPECT_NEAR(after[1], before[1], 1e-9);
  // Turning keeps the axes a right-handed orthonormal frame; the ray through a pixel where a
  // point shows passes through that point.
  for (int i = 0; i < 20; ++i) camera.Orbit(37, -23);
  camera.Pan(15, -40);
  const Vec3 p{0.35, 0.25, 0.02};
  const Vec3 s = camera.Project(p);
  Vec3 origin{}, direction{};
  camera.Ray(s[0], s[1], origin, direction);
  EXPECT_NEAR(Norm(direction), 1, 1e-12);
  const Vec3 off = Sub(p, origin);
  EXPECT_NEAR(Norm(Cross(off, direction)), 0, 1e-9);
  EXPECT_GT(Dot(off, direction), 0);
  const auto m = camera.ModelView();
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      const double dot = m[a] * m[b] + m[4 + a] * m[4 + b] + m[8 + a] * m[8 + b];
      EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-9);
    }
  }
}

}  // namespace
