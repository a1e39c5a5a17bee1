// The tree as the user leaves it, the add-in loaded as the CAD program loads it on the
// four-bar, its tab a real (offscreen) window: the nodes the user opened or closed and the
// order of the links kept through a save and a reopening; a part picked in the model shown in
// the tree; curves greyed while their
// quantities are not in the results; inter-study curves left without members gone;
// "Restauration..." under a wait window, the open structure graph following; the mechanism's
// dates and its document in its properties and report; a load's curve file listed in its
// properties, whose preview tip offers to consult or edit it.
#include "addin_on_screen.h"
#include "tab_application.h"

#include "addin/host/fmview.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/studylist.h"
#include "addin/host/utility.h"
#include "addin/host/vorta_graph.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/model/supercurve_collection.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/curves.h"
#include "addin/results/supercurve.h"
#include "addin/services/model_context.h"
#include "addin/ui/dlg_property.h"
#include "addin/ui/image_list.h"
#include "platform/cad/codes.h"
#include "shared/preview/viewtip.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace torvik_10102006;

namespace {

QApplication& App() { return TabTestApplication(); }

void Settle()
{
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The path of an item: its labels from the root, " > " between them.
QString PathOf(const QTreeWidgetItem* item)
{
  QStringList labels;
  for (; item != nullptr; item = item->parent()) labels.prepend(item->text(0));
  return labels.join(" > ");
}

// Runs `act`, which opens a modal window; `inspect` reads it once it shows, then it is closed.
void WithModal(const std::function<void()>& act, const std::function<void(QDialog&)>& inspect)
{
  bool seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || seen) return;
    seen = true;
    inspect(*dialog);
    dialog->accept();
  });
  watch.start(5);
  act();
  Settle();
  watch.stop();
  EXPECT_TRUE(seen) << "no window opened";
}

class TreeState : public AddinOnScreen {
 protected:
  void SetUp() override
  {
    App();
    OpenExample("four-bar.tvkasm", "tree-state.tvkasm");
    ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
    Settle();
    ASSERT_EQ(mechanism->GetLinks().GetCount(), 4);
  }

  QTreeWidgetItem* Item(const QString& text) const
  {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  // A click on the item's expand button, when it is not shown as wanted.
  void ShowOpen(const QString& text, bool open)
  {
    QTreeWidgetItem* item = Item(text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    tree->scrollToItem(item);
    if (item->isExpanded() == open) return;
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
    Settle();
    ASSERT_EQ(item->isExpanded(), open) << text.toStdString();
  }
  // The open items of the tree, by path.
  QStringList OpenItems() const
  {
    QStringList open;
    std::vector<const QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) pending.push_back(tree->topLevelItem(i));
    while (!pending.empty()) {
      const QTreeWidgetItem* item = pending.back();
      pending.pop_back();
      if (item->isExpanded() && item->childCount() > 0) open << PathOf(item);
      for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    }
    open.sort();
    return open;
  }
  QStringList Children(const QString& text) const
  {
    QStringList labels;
    if (const QTreeWidgetItem* item = Item(text)) {
      for (int i = 0; i < item->childCount(); ++i) labels << item->child(i)->text(0);
    }
    return labels;
  }
  // A curve of the crank relative to the frame (quantity `quantity`) added to the study.
  CSimpleCurve* AddCrankCurve(const wchar_t* name, int quantity)
  {
    ModelContextScope scope(view->Context());
    auto* curve = new CSimpleCurve;
    curve->SetName(name);
    curve->SetDefinition(mechanism, L"Manivelle<1>", L"Bati<1>", 0, 2, quantity, 0);
    mechanism->GetCurves().Add(curve);
    return curve;
  }
  // The context menu of the item, the entry of that command chosen.
  void Choose(const QString& text, std::uint32_t id) { Choose(Item(text), id); }
  void Choose(QTreeWidgetItem* item, std::uint32_t id)
  {
    ASSERT_NE(item, nullptr) << id;
    tree->scrollToItem(item);
    QMenu* menu = tree->OpenContextMenu(tree->LabelPoint(item));
    ASSERT_NE(menu, nullptr) << id;
    auto* action = menu->findChild<QAction*>(QString::number(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
    menu->close();
  }
  // Saved, closed and opened again: the new tab's tree.
  void SaveCloseReopen()
  {
    std::string error;
    ASSERT_TRUE(harness.User().Save(&error)) << error;
    ASSERT_TRUE(harness.User().Close());
    Settle();
    ASSERT_TRUE(harness.User().Open((std::filesystem::current_path() / "tree-state.tvkasm").string(), &error)) << error;
    Settle();
    view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    mechanism = view->GetCurrentMechanism();
    tree = windows.back()->findChild<CTvkTreeWidget*>("CTvkTreeCtrl");
    ASSERT_NE(tree, nullptr);
  }
  CPart* Part(const wchar_t* name) const { return static_cast<CPart*>(mechanism->GetParts().FindByName(name, TRUE)); }
};

// Every visible pixel of the item's picture as the tree shows it.
QImage Picture(const QTreeWidgetItem* item)
{
  return item->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Strip(int index)
{
  return TreeImage(index).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(TreeState, TheOpenNodesAndTheLinksOrderSurviveASaveAndAReopening)
{
  // The links listed by name, the first one renamed so that the order is not the creation's.
  mechanism->GetLinks().FindByName(L"Pivot1", TRUE)->SetName(L"Zeta");
  view->RebuildTree();
  Choose("Liaisons", 32832);
  Settle();
  const QStringList byName{"Pivot2", "Pivot3", "Pivot4", "Zeta"};
  ASSERT_EQ(Children("Liaisons"), byName);
  // The user opens the links, closes the parts and the results.
  ShowOpen("Liaisons", true);
  ShowOpen(QString::fromUtf8("Pièces"), false);
  ShowOpen(QString::fromUtf8("Résultats"), false);
  const QStringList open = OpenItems();
  const QString study = tree->topLevelItem(0)->text(0);
  EXPECT_TRUE(open.contains(study + QString::fromUtf8(" > Mécanisme > Liaisons"))) << open.join("\n").toStdString();
  EXPECT_FALSE(open.contains(study + QString::fromUtf8(" > Mécanisme > Pièces"))) << open.join("\n").toStdString();
  EXPECT_FALSE(open.contains(study + QString::fromUtf8(" > Résultats"))) << open.join("\n").toStdString();
  // A rebuild shows them so.
  view->RebuildTree();
  EXPECT_EQ(OpenItems(), open);

  SaveCloseReopen();
  EXPECT_EQ(OpenItems(), open);
  EXPECT_EQ(Children("Liaisons"), byName);
}

TEST_F(TreeState, AnObjectAddedOpensItsNode)
{
  ShowOpen("Liaisons", false);
  // A link a sheet completed joins its collection (which owns it then): its node opens.
  auto* link = new CLink;
  link->SetName(L"Pivot9");
  link->SetPart(0, Part(L"Bati<1>"));
  link->SetPart(1, Part(L"Bielle<1>"));
  view->OnCommand(32855, reinterpret_cast<std::intptr_t>(link));
  Settle();
  ASSERT_TRUE(mechanism->GetLinks().Holds(link));
  ASSERT_NE(Item("Liaisons"), nullptr);
  EXPECT_TRUE(Item("Liaisons")->isExpanded());
  EXPECT_NE(Item("Pivot9"), nullptr);
}

TEST_F(TreeState, APartPickedInTheModelIsShownInTheTreeAndItsNodeStaysOpen)
{
  ShowOpen(QString::fromUtf8("Pièces"), false);
  ASSERT_TRUE(harness.User().Select("Bielle-1@four-bar", tvk::cad::kSelectWordComponent, false));
  Settle();
  QTreeWidgetItem* rod = tree->FindItem(Part(L"Bielle<1>"));
  ASSERT_NE(rod, nullptr);
  EXPECT_TRUE(rod->isSelected());
  EXPECT_TRUE(rod->parent()->isExpanded());
  EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualItemRect(rod)));
  view->RebuildTree();
  EXPECT_TRUE(Item(QString::fromUtf8("Pièces"))->isExpanded());
}

TEST_F(TreeState, ACurveWhoseQuantityTheResultsLackIsGreyed)
{
  // The crank's speed: in kinematic results (kind 1), not in geometric ones (kind 0).
  CSimpleCurve* curve = AddCrankCurve(L"Vitesse manivelle", 1078);
  view->RebuildTree();
  const int normal = CTvkUtility::GetImage(curve);
  const int greyed = CTvkUtility::GetExpandedImage(curve);
  ASSERT_NE(Strip(normal), Strip(greyed));
  struct Case {
    int studyKind;
    int picture;
  };
  for (const Case& c : {Case{1, normal}, Case{0, greyed}, Case{1, normal}}) {
    mechanism->SetResultStudyKind(c.studyKind);
    {
      // The mechanism tells the tree how to show its curves, as after a calculation.
      ModelContextScope scope(view->Context());
      mechanism->RefreshCurveStates();
    }
    QTreeWidgetItem* item = tree->FindItem(curve);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Picture(item), Strip(c.picture)) << c.studyKind;
    // And so does the tree built again.
    view->RebuildTree();
    item = tree->FindItem(curve);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Picture(item), Strip(c.picture)) << c.studyKind;
  }
}

TEST_F(TreeState, InterStudyCurvesWithoutMembersAreRemoved)
{
  CSimpleCurve* curve = AddCrankCurve(L"Position manivelle", 1077);
  CColSuperMultiCurve& supers = view->Studies().GetSuperCurves();
  {
    ModelContextScope scope(view->Context());
    auto* kept = new CSuperMultiCurve;
    kept->SetName(L"Gardée");
    kept->SetCurves({curve}, true);
    supers.Add(kept);
    auto* empty = new CSuperMultiCurve;
    empty->SetName(L"Vide");
    supers.Add(empty);
  }
  ASSERT_EQ(supers.GetCount(), 2);
  view->RebuildTree();
  ASSERT_EQ(supers.GetCount(), 1);
  EXPECT_EQ(supers.GetAt(0)->GetName(), L"Gardée");
  // Under "Résultats Inter Etudes" > "Courbes", the one curve left.
  auto superCurves = [this] { return tree->topLevelItem(tree->topLevelItemCount() - 1)->child(0); };
  ASSERT_NE(superCurves(), nullptr);
  EXPECT_EQ(superCurves()->childCount(), 1);
  // The member curve deleted: its inter-study curve goes at the next rebuild.
  {
    ModelContextScope scope(view->Context());
    mechanism->GetCurves().RemoveItem(curve);
  }
  view->RebuildTree();
  EXPECT_EQ(supers.GetCount(), 0);
  EXPECT_EQ(superCurves()->childCount(), 0);
}

TEST_F(TreeState, RestoringReadsTheStoredMechanismUnderAWaitWindowAndTheGraphFollows)
{
  // Stored with its four links and a curve of an inter-study curve; then a fifth link added
  // and the structure graph opened.
  CColSuperMultiCurve& supers = view->Studies().GetSuperCurves();
  CSimpleCurve* curve = AddCrankCurve(L"Position manivelle", 1077);
  {
    ModelContextScope scope(view->Context());
    auto* super = new CSuperMultiCurve;
    super->SetName(L"Comparaison");
    super->SetCurves({curve}, true);
    supers.Add(super);
  }
  view->RebuildTree();
  std::string error;
  ASSERT_TRUE(harness.User().Save(&error)) << error;
  {
    ModelContextScope scope(view->Context());
    auto link = std::make_shared<CLink>();
    link->SetName(L"Pivot9");
    link->SetPart(0, Part(L"Bati<1>"));
    link->SetPart(1, Part(L"Bielle<1>"));
    mechanism->GetLinks().AddItem(link);
  }
  Settle();
  view->OnCommand(32796);
  ASSERT_NE(view->GetGraphFrame(), nullptr);
  Settle();
  ASSERT_EQ(view->GraphRecords().links.size(), 5u);

  // "Restauration..." confirmed.
  int waits = 0;
  class Watch : public QObject {
   public:
    explicit Watch(int& count) : m_count(count) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
      if (event->type() == QEvent::ChildAdded &&
          static_cast<QChildEvent*>(event)->child()->objectName() == CFMView::kWaitWindowName) {
        ++m_count;
      }
      return false;
    }

   private:
    int& m_count;
  } watch(waits);
  windows.front()->installEventFilter(&watch);
  harness.Messages().QueueAnswer(tvk::ui::ButtonYes);
  Choose(QString::fromUtf8("Mécanisme"), 32789);
  Settle();
  windows.front()->removeEventFilter(&watch);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(windows.front()->findChild<QWidget*>(CFMView::kWaitWindowName), nullptr);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 4);
  EXPECT_EQ(Children("Liaisons").size(), 4);
  EXPECT_EQ(view->GraphRecords().links.size(), 4u);
  // The inter-study curve keeps the curve read again.
  ASSERT_EQ(supers.GetCount(), 1);
  auto* super = dynamic_cast<CSuperMultiCurve*>(supers.GetAt(0));
  ASSERT_NE(super, nullptr);
  ASSERT_EQ(super->GetCurves().size(), 1u);
  EXPECT_EQ(super->GetCurves()[0], mechanism->GetCurves().GetAt(0));
  view->OnCommand(43006);
  EXPECT_EQ(view->GetGraphFrame(), nullptr);
}

TEST_F(TreeState, TheMechanismsPropertiesGiveItsDatesAndItsReportItsDocument)
{
  const std::wstring document = (std::filesystem::current_path() / "tree-state").wstring();
  const std::wstring reportFile = (std::filesystem::current_path() / "rapport.txt").wstring();
  std::wstring proposed;
  CDlgProperty::SaveChooser previous = CDlgProperty::SetSaveChooser([&](QWidget*, std::wstring& path) {
    proposed = path;
    path = reportFile;
    return true;
  });
  QString shown;
  WithModal([&] { Choose(QString::fromUtf8("Mécanisme"), 32785); },
            [&](QDialog& dialog) {
              auto* property = dynamic_cast<CDlgProperty*>(&dialog);
              ASSERT_NE(property, nullptr);
              shown = property->TextControl()->toPlainText();
              auto* save = dialog.findChild<QPushButton*>("3");
              ASSERT_NE(save, nullptr);
              save->click();
            });
  CDlgProperty::SetSaveChooser(previous);
  const QString months = QString::fromUtf8("(janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre)");
  const QString time = "\\d\\d:\\d\\d:\\d\\d  le \\d\\d " + months + " \\d{4}";
  EXPECT_TRUE(QRegularExpression(QString::fromUtf8("Date de création: ") + time).match(shown).hasMatch())
      << shown.toStdString();
  EXPECT_TRUE(QRegularExpression(QString::fromUtf8("Date de la dernière modification: ") + time).match(shown).hasMatch())
      << shown.toStdString();
  // The report, saved beside the document, names it.
  EXPECT_EQ(proposed, document + L".txt");
  std::ifstream in(std::filesystem::path(reportFile), std::ios::binary);
  std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string first = report.substr(0, report.find('\n'));
  EXPECT_EQ(QString::fromStdString(first), QString::fromUtf8("Nom du mécanisme: ") + QString::fromStdWString(document));
  EXPECT_NE(report.find("Date de création: "), std::string::npos);
}

TEST_F(TreeState, ALoadsCurveFileIsListedInItsPropertiesWithAPreviewToConsultOrEdit)
{
  const std::filesystem::path file = std::filesystem::current_path() / "poussee.crb";
  std::filesystem::copy_file(TORVIK_SOURCE_DIR "/examples/curves/piston-position.crb", file,
                             std::filesystem::copy_options::overwrite_existing);
  const std::wstring path = file.wstring();
  CLoad* added = nullptr;
  {
    ModelContextScope scope(view->Context());
    auto load = std::make_shared<CLoad>();
    added = load.get();
    load->SetName(L"Poussée");
    load->SetKind(22, FALSE);
    auto* data = dynamic_cast<CVariableData*>(load->GetData());
    ASSERT_NE(data, nullptr);
    data->SetComponents({Part(L"Manivelle<1>")});
    data->SetResultant(CTvkVector3d(1, 0, 0));
    data->SetCurveFile(path);
    load->Register(TRUE);
    mechanism->GetLoads().Add(load);
  }
  view->RebuildTree();
  RecordingCurvano curvano;
  ICurvanoWindows* windowsBefore = CCurvano::SetWindows(&curvano);

  std::vector<std::wstring> listed;
  QStringList entries;
  bool tipShown = false;
  std::wstring tipFile;
  WithModal([&] { Choose(tree->FindItem(added), 32785); },
            [&](QDialog& dialog) {
              auto* property = dynamic_cast<CDlgProperty*>(&dialog);
              ASSERT_NE(property, nullptr);
              CStaveloEdit* text = property->TextControl();
              listed = text->Files();
              // The pointer rests on the line naming the file.
              const QTextCursor line = text->document()->find(QString::fromStdWString(path));
              ASSERT_FALSE(line.isNull());
              dialog.activateWindow();
              text->ShowTipAt(text->cursorRect(line).center());
              tipShown = text->Tip().isVisible();
              tipFile = text->Tip().File();
              std::unique_ptr<QMenu> menu(text->Tip().BuildContextMenu());
              for (QAction* action : menu->actions()) entries << action->text();
              // "Consulter..." shows the file in the curve window.
              for (QAction* action : menu->actions()) {
                if (action->text() == QString::fromUtf8("Consulter...")) action->trigger();
              }
              Settle();
            });
  Settle();
  CCurvano::SetWindows(windowsBefore);
  EXPECT_EQ(listed, std::vector<std::wstring>{path});
  EXPECT_TRUE(tipShown);
  EXPECT_EQ(tipFile, path);
  EXPECT_EQ(entries, (QStringList{QString::fromUtf8("Propriétés..."), QString::fromUtf8("Consulter..."),
                                  QString::fromUtf8("Editer...")}));
  EXPECT_EQ(curvano.shown.size(), 1u);
}

TEST(MechanismTimes, ShowLocalTimeWithTheMonthInFrench)
{
  const char* zone = std::getenv("TZ");
  const std::optional<std::string> saved = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(CMechanism::FormatTime(1204880703), L"09:05:03  le 07 mars 2008");
  EXPECT_EQ(CMechanism::FormatTime(1565913598), L"23:59:58  le 15 août 2019");
  EXPECT_EQ(CMechanism::FormatTime(1638316800), L"00:00:00  le 01 décembre 2021");
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
