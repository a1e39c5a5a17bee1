// The script driver.
#include "platform/cadhost/script.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QStyle>
#include <QTreeView>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/cad/memory_model.h"
#include "platform/cadhost/script_poke.h"
#include "platform/cadhost/script_windows.h"
#include "platform/cadhost/window.h"
#include "platform/files/input_file.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "platform/ui/picture_file.h"

namespace tvk::cadhost {

using namespace tvk::cad;

namespace {

// A time limit in seconds as "%g" writes it, with a point whatever the process locale.
std::string SecondsText(std::int64_t ms) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(ms) / 1000.0, std::chars_format::general);
  return std::string(text, written.ptr);
}

// A line's time limit until the script's "timeout" says otherwise.
constexpr std::int64_t kDefaultLimitMs = 60000;
// How long a "try" line waits for its window or condition before it is given up: windows
// open within the line that asks for them, so a short wait tells a missing one.
constexpr std::int64_t kTryLimitMs = 100;

// The items of a tree model below a parent, one a line, indented by level; a bold item
// ends with " *".
void DumpTreeItems(const QAbstractItemModel& model, const QModelIndex& parent, int level, std::string& text)
{
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    text += std::string(static_cast<std::size_t>(2 * level), ' ') + model.data(index).toString().toStdString();
    if (model.data(index, Qt::FontRole).value<QFont>().bold()) text += " *";
    text += "\n";
    DumpTreeItems(model, index, level + 1, text);
  }
}

// Every tree in the add-ins' tabs: the tab's name, then its items.
std::string DumpAddinTrees(QWidget& window)
{
  std::string text;
  for (QWidget* tab : window.findChildren<QWidget*>()) {
    if (!tab->objectName().startsWith(QStringLiteral("addinTab:"))) continue;
    for (QTreeView* tree : tab->findChildren<QTreeView*>()) {
      if (tree->model() == nullptr) continue;
      text += "[" + tab->objectName().mid(9).toStdString() + "] " + tree->objectName().toStdString() + "\n";
      DumpTreeItems(*tree->model(), QModelIndex(), 1, text);
    }
  }
  return text;
}

// The document's selection, one object a line in its order: its component's name ("-" when
// it has none) and its selection type.
std::string DumpSelection(const std::shared_ptr<ModelDoc>& doc)
{
  std::string text;
  const auto selection = doc->GetSelectionMgr();
  for (int i = 0; selection && i < selection->GetSelectedObjectCount(); ++i) {
    const auto component = selection->GetSelectedObjectsComponent(i);
    text += (component ? component->Name() : std::string("-")) + " " +
            std::to_string(selection->GetSelectedObjectType(i)) + "\n";
  }
  return text;
}

// The first item of that text in the add-ins' trees, with its tree; false when none.
bool FindAddinTreeItem(QWidget& window, const QString& text, QTreeView*& tree, QModelIndex& item)
{
  // The trees shown first (the active document's), then the others.
  QList<QTreeView*> views;
  for (QWidget* tab : window.findChildren<QWidget*>()) {
    if (tab->objectName().startsWith(QStringLiteral("addinTab:"))) views += tab->findChildren<QTreeView*>();
  }
  std::stable_partition(views.begin(), views.end(), [](const QTreeView* view) { return view->isVisible(); });
  for (QTreeView* view : views) {
    QAbstractItemModel* model = view->model();
    if (model == nullptr || model->rowCount() == 0) continue;
    // The item of the whole text ("Bielle<1>" holds a ">"), else "PARENT>ITEM": the first
    // PARENT anywhere, then its child of that text.
    auto first = [model](const QString& wanted) {
      const QModelIndexList found =
          model->match(model->index(0, 0), Qt::DisplayRole, wanted, 1, Qt::MatchExactly | Qt::MatchRecursive);
      return found.isEmpty() ? QModelIndex() : found.front();
    };
    QModelIndex at = first(text);
    QStringList path;
    if (!at.isValid()) {
      path = text.split(QLatin1Char('>'));
      at = path.size() > 1 ? first(path.front()) : QModelIndex();
    }
    for (qsizetype level = 1; level < path.size() && at.isValid(); ++level) {
      QModelIndex child;
      for (int row = 0; row < model->rowCount(at) && !child.isValid(); ++row) {
        if (model->index(row, 0, at).data().toString() == path[level]) child = model->index(row, 0, at);
      }
      at = child;
    }
    if (at.isValid()) {
      tree = view;
      item = at;
      return true;
    }
  }
  return false;
}

// The add-in tree's item of that text brought into view, its folded parents opened first as a
// person unfolds them to reach it; false (and why) when there is none or it cannot be shown.
bool RevealTreeItem(QWidget& window, const std::string& text, QTreeView*& tree, QRect& rect, std::string& why)
{
  QModelIndex item;
  if (!FindAddinTreeItem(window, QString::fromStdString(text), tree, item)) {
    why = "no item " + text + " in the add-ins' trees";
    return false;
  }
  for (QModelIndex up = item.parent(); up.isValid(); up = up.parent()) tree->expand(up);
  tree->scrollTo(item);
  rect = tree->visualRect(item);
  if (!tree->isVisible() || rect.isEmpty()) {
    why = "the item " + text + " is not shown (its tab is not the current one?)";
    return false;
  }
  return true;
}

// The middle of the label of the item shown in that rectangle: a right click counts only on
// an item's icon or label, and the row may be much wider than its text.
QPoint LabelPoint(const QTreeView& tree, const QRect& rect)
{
  const QModelIndex index = tree.indexAt(rect.center());
  if (!index.isValid()) return rect.center();
  int left = rect.left() + 4;
  if (!index.data(Qt::DecorationRole).isNull()) {
    const QSize icon = tree.iconSize().isValid() ? tree.iconSize() : QSize(tree.style()->pixelMetric(QStyle::PM_SmallIconSize), 0);
    left += icon.width() + 4;
  }
  const int x = left + tree.fontMetrics().horizontalAdvance(index.data().toString()) / 2;
  return QPoint(std::min(x, rect.right() - 1), rect.center().y());
}

// Opens the context menu of an add-in tree's item as a right click on it does.
bool OpenTreeItemMenu(QWidget& window, const std::string& text, std::string& why)
{
  QTreeView* tree = nullptr;
  QRect rect;
  if (!RevealTreeItem(window, text, tree, rect, why)) return false;
  if (tree->contextMenuPolicy() != Qt::CustomContextMenu) {
    why = "the tree of " + text + " has no context menu";
    return false;
  }
  emit tree->customContextMenuRequested(LabelPoint(*tree, rect));
  return true;
}

// Renames an add-in tree's item as a person does in place: its edit box opened (as F2 or a
// slow click opens it), the text typed at the end of what the box shows, key by key, then
// Return; false (and why) when the item takes no new name.
bool EditTreeItem(QWidget& window, const std::string& text, const std::string& typed, std::string& why)
{
  QTreeView* tree = nullptr;
  QRect rect;
  if (!RevealTreeItem(window, text, tree, rect, why)) return false;
  tree->setFocus();
  tree->setCurrentIndex(tree->indexAt(rect.center()));
  tree->edit(tree->currentIndex());
  const QList<QLineEdit*> editors = tree->viewport()->findChildren<QLineEdit*>();
  QLineEdit* const editor = editors.isEmpty() ? nullptr : editors.front();
  if (editor == nullptr || !editor->isVisible()) {
    why = "the item " + text + " takes no new name";
    return false;
  }
  QPointer<QLineEdit> box = editor;
  box->end(false);
  for (const QChar character : QString::fromStdString(typed)) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(box, &key);
  }
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box, &press);
  QCoreApplication::processEvents();
  return true;
}

// Double-clicks an add-in tree's item as a mouse does: press, release, double click, release
// on the item's middle, delivered to the tree's viewport.
bool DoubleClickTreeItem(QWidget& window, const std::string& text, std::string& why)
{
  QTreeView* tree = nullptr;
  QRect rect;
  if (!RevealTreeItem(window, text, tree, rect, why)) return false;
  QPointer<QWidget> viewport = tree->viewport();
  const QPointF at = rect.center();
  const QPointF global = viewport->mapToGlobal(at);
  const QEvent::Type steps[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                QEvent::MouseButtonRelease};
  for (const QEvent::Type type : steps) {
    // The tree may be rebuilt, or go, under the double click.
    if (viewport.isNull()) break;
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
  return true;
}

std::string Plain(const QString& text) { return QString(text).remove('&').toStdString(); }

// "${NAME}" replaced by the environment's value, so that a script can name a folder its
// caller made (a scratch copy of a document). An unset or empty name is refused: the line
// would otherwise act on another path than the one meant.
bool ExpandVariables(std::string& line, std::string& why) {
  std::string out;
  for (size_t at = 0; at < line.size();) {
    if (line.compare(at, 2, "${") != 0) {
      out += line[at++];
      continue;
    }
    const size_t end = line.find('}', at + 2);
    const std::string name = end == std::string::npos ? std::string() : line.substr(at + 2, end - at - 2);
    const bool wellFormed = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                            std::all_of(name.begin(), name.end(), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                            });
    if (!wellFormed) {
      why = "\"${\" without a variable name and its \"}\"";
      return false;
    }
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') {
      why = "the variable " + name + " is not set";
      return false;
    }
    out += value;
    at = end + 1;
  }
  line = std::move(out);
  return true;
}

std::vector<std::string> Split(const std::string& line) {
  // Words separated by blanks; "quoted words" keep their blanks.
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) out.push_back(word);
  return out;
}

QAction* FindMenuAction(QMenuBar* bar, const std::string& path) {
  std::vector<std::string> steps;
  size_t start = 0;
  for (size_t at; (at = path.find('>', start)) != std::string::npos; start = at + 1) steps.push_back(path.substr(start, at - start));
  steps.push_back(path.substr(start));
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  for (size_t i = 0; i < steps.size(); ++i) {
    found = nullptr;
    for (QAction* a : actions) {
      if (!a->isSeparator() && Plain(a->text()) == steps[i]) {
        found = a;
        break;
      }
    }
    if (!found) return nullptr;
    if (i + 1 < steps.size()) {
      if (!found->menu()) return nullptr;
      emit found->menu()->aboutToShow();
      actions = found->menu()->actions();
    }
  }
  return found;
}

bool Capture(CadWindow& window, const std::string& file, bool whole, std::string& why) {
  QApplication::processEvents();
  QImage image;
  if (whole) {
    // The toolbar's states as they are now, not as the timer last read them.
    window.RefreshCommandStates();
    QApplication::processEvents();
    image = window.grab().toImage();
  } else {
    auto* page = window.ActivePage();
    if (!page) {
      why = "no document is open";
      return false;
    }
    image = page->View()->Grab();
    if (image.isNull()) {
      // The view draws with OpenGL: without a context it has no picture to give.
      why = "the view cannot be drawn (no OpenGL context): " + file + " not written";
      return false;
    }
  }
  why = tvk::ui::SavePicture(image, file);
  return why.empty();
}

// A window that waits for an answer as a message names it: its name, title and, for a
// question, its text.
std::string DescribeWaitingWindow(const QWidget& window) {
  std::string text = "\"" + window.objectName().toStdString() + "\" " + window.windowTitle().toStdString();
  if (const auto* box = qobject_cast<const QMessageBox*>(&window)) text += ": " + box->text().toStdString();
  return tvk::PrintableText(text, 200);
}

// The open documents, one a line in the program's order: the file's path, or "(sans nom)" and
// the title of one never saved; the active one ends with " *".
std::string DumpDocuments(const CadWindow& window) {
  std::string text;
  const DocumentPage* active = window.ActivePage();
  for (const auto& doc : window.App()->Documents()) {
    const std::string path = doc->GetPathName();
    text += path.empty() ? "(sans nom) " + doc->GetTitle() : path;
    text += active != nullptr && active->Document() == doc ? " *\n" : "\n";
  }
  return text;
}

// The commands a person gives through the main window: its menus, keys, tree, view and
// configuration box, and the files it opens, saves and closes.
const char* const kThroughMainWindow[] = {
    "open",   "new",        "close",      "save", "select",        "click",  "clear",   "menu",
    "tab",    "key",        "rename",     "move", "suppress",      "unsuppress", "hide", "show",
    "configuration", "rebuild", "view", "orbit", "pan", "zoom", "display", "treemenu", "treedouble", "treeedit"};

// The window that keeps a person from the main window: a popup menu open, or a modal window
// that waits for an answer; null when the main window takes input.
QWidget* WindowHoldingTheMain(const CadWindow& window) {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  QWidget* modal = QApplication::activeModalWidget();
  return modal != &window ? modal : nullptr;
}

// One line; false with the reason.
bool RunLine(CadWindow& window, tvk::ui::ScriptedMessageService& messages, const std::vector<std::string>& w,
             std::string& why, bool& quit) {
  const std::string& c = w[0];
  auto need = [&](size_t n) {
    if (w.size() < n + 1) {
      why = "\"" + c + "\" needs " + std::to_string(n) + " argument(s)";
      return false;
    }
    return true;
  };
  auto page = window.ActivePage();
  auto doc = page ? page->Document() : nullptr;
  auto need_doc = [&] {
    if (!doc) why = "no document is open";
    return doc != nullptr;
  };
  auto number = [&](const std::string& s, double& v) {
    std::istringstream in(s);
    if (in >> v && in.eof()) return true;
    why = "not a number: " + s;
    return false;
  };
  // While a window holds the main one, a person cannot reach its commands: nothing of the
  // model or its documents changes under that window. (A menu item's own state is told
  // first: a greyed one stays greyed whoever holds the window.)
  auto held = [&] {
    QWidget* holding = WindowHoldingTheMain(window);
    if (holding != nullptr) {
      why = "\"" + c + "\" while a window holds the main window (" + DescribeWaitingWindow(*holding) +
            "): a person cannot reach it";
    }
    return holding != nullptr;
  };
  if (c != "menu" &&
      std::find(std::begin(kThroughMainWindow), std::end(kThroughMainWindow), c) != std::end(kThroughMainWindow) &&
      held()) {
    return false;
  }
  if (c == "open") return need(1) && window.OpenFile(w[1], &why);
  if (c == "new") return window.NewAssembly() != nullptr || (why = "no new document", false);
  if (c == "close") {
    // A document kept open by "Annuler" at the save question is no failure of the line.
    bool cancelled = false;
    return need_doc() && (window.CloseActive(&cancelled) || cancelled);
  }
  if (c == "save") {
    if (!need_doc()) return false;
    if (w.size() > 1) return window.SaveActiveAs(w[1], &why);
    if (doc->GetPathName().empty()) return (why = "the document has no file name: save FILE", false);
    return window.SaveActive(&why);
  }
  if (c == "addin") return need(1) && window.LoadAddin(w[1], &why);
  // As "Fichier > Quitter": the save question of each modified document first; "Annuler"
  // keeps the program running and the script goes on. While a window waits for an answer (the
  // "changed on disk" question of a save, a save question) the menu cannot be reached, as for a
  // user: quitting then would drop what that window holds, so the line fails naming it.
  if (c == "quit") {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      why = "\"quit\" while a window waits for an answer (" + DescribeWaitingWindow(*modal) +
            "): answer it first, nothing is dropped unsaid";
      return false;
    }
    // Nor while an add-in's window is open over the document shown: the menu item is greyed
    // and closing the main window is refused then, and quitting would drop that window's work.
    if (const DocumentPage* page = window.ActivePage(); page && page->Document()->GetUserInterfaceBlock() == 2) {
      why = "\"quit\" while an add-in window is open over " + page->Document()->GetTitle() +
            " (\"Fichier>Quitter\" is greyed): leave that window first";
      return false;
    }
    quit = window.AskToSaveAll();
    return true;
  }
  if (c == "select") {
    if (!need(1) || !need_doc()) return false;
    const bool append = w.size() > 2 && w[2] == "append";
    const size_t hash = w[1].find('#');
    bool ok = false;
    if (hash != std::string::npos) {
      auto comp = FindComponentByPath(doc, w[1].substr(0, hash));
      auto model = comp ? comp->GetModelDoc() : nullptr;
      auto e = model ? model->EntityByName(w[1].substr(hash + 1)) : nullptr;
      ok = e && e->Select(append, 0);
    } else if (auto f = doc->FeatureByName(w[1])) {
      ok = f->Select(append, 0);
    }
    window.RefreshAll();
    return ok || (why = "nothing named " + w[1], false);
  }
  if (c == "click") {
    double x = 0, y = 0;
    if (!need(2) || !need_doc() || !number(w[1], x) || !number(w[2], y)) return false;
    window.ClickView(x, y, w.size() > 3 && w[3] == "ctrl");
    return true;
  }
  if (c == "clear") return need_doc() && UserClearSelection(doc);
  // The rest of the line, blanks included.
  std::string rest;
  for (size_t i = 1; i < w.size(); ++i) rest += (i > 1 ? " " : "") + w[i];
  if (c == "menu") {
    if (!need(1)) return false;
    QAction* a = FindMenuAction(window.menuBar(), rest);
    if (!a) return (why = "no menu item " + rest, false);
    if (!a->isEnabled()) return (why = "the menu item " + rest + " is greyed", false);
    if (held()) return false;
    a->trigger();
    return true;
  }
  if (c == "tab") {
    if (!need(1)) return false;
    // The tab of the document shown, as a person clicks it in the pane beside the view.
    DocumentPage* page = window.ActivePage();
    QTabWidget* pane = page != nullptr ? page->Pane() : nullptr;
    for (auto* tab : window.findChildren<QWidget*>(QString::fromStdString("addinTab:" + rest))) {
      if (pane != nullptr && pane->indexOf(tab) >= 0) {
        pane->setCurrentWidget(tab);
        return true;
      }
    }
    return (why = "no add-in tab " + rest + (page != nullptr ? " in " + page->Document()->GetTitle() : ""), false);
  }
  if (c == "key") {
    if (!need(1)) return false;
    const QKeySequence key(QString::fromStdString(w[1]));
    for (QAction* a : window.findChildren<QAction*>()) {
      if (a->shortcut() == key) {
        if (!a->isEnabled()) return (why = "the command of " + w[1] + " is greyed", false);
        a->trigger();
        return true;
      }
    }
    return (why = "no command for the key " + w[1], false);
  }
  if (c == "rename") return need(2) && window.RenameItem(w[1], w[2], &why);
  if (c == "move") {
    double v[4] = {0, 0, 0, 0};
    if (!need(4)) return false;
    for (size_t i = 2; i < w.size() && i < 6; ++i) {
      if (!number(w[i], v[i - 2])) return false;
    }
    return window.MoveComponent(w[1], v[0], v[1], v[2], v[3]) || (why = "cannot move " + w[1], false);
  }
  if (c == "suppress" || c == "unsuppress") {
    return need(1) && (window.SetSuppressed(w[1], c == "suppress") || (why = "no component " + w[1], false));
  }
  if (c == "hide" || c == "show") {
    return need(1) && (window.SetHidden(w[1], c == "hide") || (why = "no component " + w[1], false));
  }
  if (c == "configuration") {
    return need(1) && (window.ShowConfiguration(rest) || (why = "no configuration " + rest, false));
  }
  if (c == "rebuild") return window.RebuildActive() || (why = "no document to rebuild", false);
  if (c == "view") {
    if (!need(1) || !need_doc()) return false;
    CadView* v = page->View();
    if (w[1] == "front") v->SetStandardView(StandardView::kFront);
    else if (w[1] == "top") v->SetStandardView(StandardView::kTop);
    else if (w[1] == "right") v->SetStandardView(StandardView::kRight);
    else if (w[1] == "iso") v->SetStandardView(StandardView::kIsometric);
    else if (w[1] == "fit") v->FitAll();
    else return (why = "unknown view " + w[1], false);
    return true;
  }
  if (c == "orbit" || c == "pan" || c == "zoom") {
    double a = 0, b = 0;
    if (!need(c == "zoom" ? 1 : 2) || !need_doc() || !number(w[1], a) || (c != "zoom" && !number(w[2], b))) return false;
    Camera& camera = page->View()->GetCamera();
    if (c == "orbit") camera.Orbit(a, b);
    else if (c == "pan") camera.Pan(a, b);
    else camera.Zoom(a, camera.Width() / 2.0, camera.Height() / 2.0);
    page->View()->Redraw();
    return true;
  }
  if (c == "display") {
    if (!need(1) || !need_doc()) return false;
    if (w[1] != "shaded" && w[1] != "wireframe") return (why = "unknown display " + w[1], false);
    page->View()->SetShaded(w[1] == "shaded");
    return true;
  }
  if (c == "answer") {
    if (!need(1)) return false;
    const std::string& a = w[1];
    const tvk::ui::MessageButton b = a == "ok" ? tvk::ui::ButtonOk
                                     : a == "yes" ? tvk::ui::ButtonYes
                                     : a == "no" ? tvk::ui::ButtonNo
                                     : a == "cancel" ? tvk::ui::ButtonCancel
                                                     : tvk::ui::MessageButton(0);
    if (b == 0) return (why = "unknown answer " + a, false);
    messages.QueueAnswer(b);
    return true;
  }
  if (c == "capture" || c == "capture-window") return need(1) && Capture(window, w[1], c == "capture-window", why);
  if (c == "menus") return need(1) && WriteScriptText(window.DumpMenus(), w[1], why);
  if (c == "trees") return need(1) && WriteScriptText(DumpAddinTrees(window), w[1], why);
  if (c == "documents") return need(1) && WriteScriptText(DumpDocuments(window), w[1], why);
  if (c == "selection") return need(1) && need_doc() && WriteScriptText(DumpSelection(doc), w[1], why);
  if (c == "treemenu") return need(1) && OpenTreeItemMenu(window, rest, why);
  if (c == "treedouble") return need(1) && DoubleClickTreeItem(window, rest, why);
  if (c == "treeedit") return need(2) && EditTreeItem(window, w[1], w[2], why);
  why = "unknown command \"" + tvk::PrintableText(c, 40) + "\"";
  return false;
}

// The answer's name, as the script's "answer" command spells it.
const char* AnswerName(tvk::ui::MessageButton b) {
  switch (b) {
    case tvk::ui::ButtonOk: return "ok";
    case tvk::ui::ButtonCancel: return "cancel";
    case tvk::ui::ButtonYes: return "yes";
    case tvk::ui::ButtonNo: return "no";
    case tvk::ui::ButtonAbort: return "abort";
    case tvk::ui::ButtonRetry: return "retry";
    case tvk::ui::ButtonIgnore: return "ignore";
    default: return "other";
  }
}

// Milliseconds of the steady clock, for the watchdog.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs a script's lines from the event loop. A line that opens a modal window (or a popup
// menu) runs its own event loop and does not return until the window goes: the next lines
// then run inside that loop, so that they can answer the window. A line that has not ended,
// or a condition still awaited, when the time limit passes without any line starting or
// ending fails the script; a watchdog thread ends the process if the event loop itself stops
// turning.
class ScriptRunner {
 public:
  ScriptRunner(CadWindow& window, std::string file, tvk::ui::ScriptedMessageService& messages, std::ostream& err,
               bool printEarlier)
      : window_(window), file_(std::move(file)), messages_(messages), err_(err), windows_(&window),
        printEarlier_(printEarlier) {}

  int Run() {
    // A script that is missing, a directory or empty runs nothing: it is refused.
    const std::string problem = tvk::InputFileProblem(file_);
    std::ifstream in(file_, std::ios::binary);
    if (!problem.empty() || !in) {
      err_ << file_ << ": " << (problem.empty() ? "cannot be read" : problem) << "\n";
      return 1;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      auto words = Split(text);
      if (words.empty() || words[0][0] == '#') continue;
      if (std::string why; !ExpandVariables(text, why)) {
        err_ << file_ << ":" << number << ": " << why << "\n";
        return 1;
      }
      words = Split(text);
      const bool attempt = words[0] == "try" && words.size() > 1;
      if (attempt) words.erase(words.begin());
      lines_.push_back({number, text, std::move(words), attempt});
    }
    printed_ = printEarlier_ ? 0 : messages_.Messages().size();
    std::thread watchdog([this] { Watch(); });
    Touch();
    base_level_ = Level() + 1;
    Schedule(0);
    loop_.exec();
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    watchdog.join();
    PrintMessages();
    return status_;
  }

 private:
  struct Line {
    int number;
    std::string text;
    std::vector<std::string> words;  // without a leading "try"
    bool attempt;                    // a "try" line: its failure is only noted
  };
  struct Running {
    size_t line;
    int level;  // the event loop's depth when the line started
  };

  void Schedule(int ms) { QTimer::singleShot(ms, &loop_, [this] { Tick(); }); }

  int Level() const { return QThread::currentThread()->loopLevel(); }

  // A line started or ended: the time limit starts again.
  void Touch() {
    progress_.restart();
    std::lock_guard lock(mutex_);
    last_progress_ms_ = NowMs();
    current_ = running_.empty() ? (waiting_ ? Where(waiting_line_) : std::string()) : Where(running_.back().line);
  }

  std::string Where(size_t line) const {
    return file_ + ":" + std::to_string(lines_[line].number) + ": " + tvk::PrintableText(lines_[line].text, 120);
  }

  // Prints each message answered since the last time, with its answer.
  void PrintMessages() {
    const auto messages = messages_.Messages();
    const auto answers = messages_.Answers();
    for (; printed_ < messages.size(); ++printed_) {
      std::string text = tvk::WideToUtf8(messages[printed_].text);
      for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 3) text.replace(at, 1, "\n  ");
      std::cout << "message \"" << tvk::WideToUtf8(messages[printed_].caption) << "\" -> "
                << (printed_ < answers.size() ? AnswerName(answers[printed_]) : "?") << ": " << text << "\n";
    }
    std::cout << std::flush;
  }

  void Fail(size_t line, const std::string& why) {
    if (status_ >= 0) return;
    err_ << Where(line) << "\n  " << (why.empty() ? "failed" : why) << "\n" << std::flush;
    status_ = 1;
    unwinding_.start();
  }

  // A "try" line that could not be done: noted on the error stream, and the script goes on.
  void Skip(size_t line, const std::string& why) {
    err_ << Where(line) << "\n  skipped: " << (why.empty() ? "failed" : why) << "\n" << std::flush;
  }

  void End(int status) {
    if (status_ >= 0) return;
    status_ = status;
    unwinding_.start();
  }

  void Tick() {
    // The next turn is asked for first: a line that opens a window's event loop gets it there.
    Schedule(status_ < 0 && !waiting_ && running_.empty() ? 0 : 10);
    PrintMessages();
    if (status_ >= 0) return Unwind();
    const bool blocked = !running_.empty();
    if (blocked && Level() <= running_.back().level) return;  // the line's own event processing
    const std::string seconds = SecondsText(limit_ms_);
    const char* limit = seconds.c_str();
    if (waiting_) {
      std::string why;
      Step step = Step::kFailed;
      try {
        step = waiting_(why);
      } catch (const std::exception& e) {
        why = e.what();
      }
      const bool attempt = lines_[waiting_line_].attempt;
      const bool late = progress_.elapsed() > (attempt ? std::min(limit_ms_, kTryLimitMs) : limit_ms_);
      if (attempt && (step == Step::kFailed || (step == Step::kNotYet && late))) {
        Skip(waiting_line_, why);
      } else if (step == Step::kFailed) {
        return Fail(waiting_line_, why);
      } else if (step == Step::kNotYet) {
        if (late) Fail(waiting_line_, "not done within " + std::string(limit) + " s: " + why);
        return;
      }
      waiting_ = nullptr;
      Touch();
    }
    if (next_ < lines_.size()) return RunNext();
    if (!blocked) return End(0);
    if (QuestionLeftUnanswered(nullptr)) return;
    if (progress_.elapsed() > limit_ms_) {
      Fail(running_.back().line,
           "did not end within " + std::string(limit) + " s (a window waits for an answer the script does not give)");
    }
  }

  // A "window file" line whose dialog asks whether to replace the file waits for that answer:
  // the next line must give it. Another line, or none, fails the "window file" line, naming
  // the question, rather than leaving it unseen.
  bool QuestionLeftUnanswered(const Line* next) {
    if (running_.empty()) return false;
    const Line& asking = lines_[running_.back().line];
    const auto& w = asking.words;
    const bool fileLine = w.size() > 2 && w[0] == "window" && (w[1] == "file" || w[2] == "file");
    const std::string question = fileLine ? ReplaceQuestion() : std::string();
    if (question.empty() || (next != nullptr && AnswersTheWindowOnTop(next->words))) return false;
    Fail(running_.back().line, "the file dialog asks \"" + question + "\": " +
                                   (next != nullptr ? "the next line, \"" + tvk::PrintableText(next->text, 120) +
                                                          "\", does not answer it"
                                                    : std::string("no line answers it")) +
                                   " (window press Oui|Non)");
    return true;
  }

  void RunNext() {
    if (QuestionLeftUnanswered(&lines_[next_])) return;
    const size_t index = next_++;
    const Line& line = lines_[index];
    running_.push_back({index, Level()});
    Touch();
    std::string why;
    WaitCondition wait;
    bool quit = false, ok = false;
    const size_t shown = messages_.Messages().size();
    try {
      ok = RunCommand(line.words, why, quit, wait);
    } catch (const std::exception& e) {
      why = e.what();
    }
    QApplication::processEvents();
    running_.pop_back();
    Touch();
    if (!ok) {
      // The message boxes the line raised tell the reason too.
      const auto messages = messages_.Messages();
      for (size_t i = shown; i < messages.size() && why.empty(); ++i) why = tvk::WideToUtf8(messages[i].text);
      if (line.attempt) return Skip(index, why);
      return Fail(index, why);
    }
    if (quit) return End(0);
    if (wait) {
      waiting_ = std::move(wait);
      waiting_line_ = index;
      Touch();
    }
  }

  bool RunCommand(const std::vector<std::string>& w, std::string& why, bool& quit, WaitCondition& wait) {
    if (w[0] == "timeout") {
      double seconds = 0;
      std::istringstream in(w.size() > 1 ? w[1] : "");
      if (!(in >> seconds) || !in.eof() || !(seconds > 0 && seconds <= 86400)) {
        why = "\"timeout\" needs a number of seconds, above 0 and at most 86400";
        return false;
      }
      limit_ms_ = static_cast<std::int64_t>(seconds * 1000);
      std::lock_guard lock(mutex_);
      limit_shared_ms_ = limit_ms_;
      return true;
    }
    if (w[0] == "window") return RunWindowCommand(windows_, w, why, wait);
    if (w[0] == "poke") return Poke(w, why);
    if (w[0] == "shown") {
      if (w.size() < 2) return (why = "\"shown\" needs a file (\"-\" for the standard output)", false);
      return WriteScriptText(windows_.ShownLog(), w[1], why);
    }
    return RunLine(window_, messages_, w, why, quit);
  }

  // "poke SEED": the action drawn is told on the error stream before it is done, so that a
  // crash in it is seen with the line that replays it.
  bool Poke(const std::vector<std::string>& w, std::string& why) {
    const std::string word = w.size() > 1 ? w[1] : std::string();
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), seed);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
      why = "\"poke\" needs a seed, a whole number from 0 to 4294967295";
      return false;
    }
    const PokeAction action = DrawPokeAction(windows_.Top(), &window_, seed);
    err_ << "poke " << seed << ": " << action.what << "\n" << std::flush;
    why = action.run();
    return why.empty();
  }

  // After the script's end (a failure or "quit") with lines still inside windows' event
  // loops: the windows on top are closed until every line has returned.
  void Unwind() {
    if (!running_.empty() && Level() <= running_.back().level) return;  // the line's own event processing
    if (Level() <= base_level_) return loop_.exit(status_);
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
    } else if (unwinding_.elapsed() > 10000) {
      // An event loop no window ends: nothing more can be done from here.
      err_ << file_ << ": a line still runs after the script's end; stopping\n" << std::flush;
      std::cout << std::flush;
      std::_Exit(status_);
    }
  }

  // The watchdog: when the event loop stops turning for the time limit and ten seconds more,
  // the line that runs is named and the process ends with status 1.
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      wake_.wait_for(lock, std::chrono::milliseconds(250));
      if (done_ || current_.empty()) continue;
      if (NowMs() - last_progress_ms_ > limit_shared_ms_ + 10000) {
        std::fprintf(stderr, "%s\n  did not end within %s s, the program no longer answers\n", current_.c_str(),
                     SecondsText(limit_shared_ms_).c_str());
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
      }
    }
  }

  CadWindow& window_;
  std::string file_;
  tvk::ui::ScriptedMessageService& messages_;
  std::ostream& err_;
  WindowTracker windows_;
  std::vector<Line> lines_;
  size_t next_ = 0;
  std::vector<Running> running_;
  WaitCondition waiting_;
  size_t waiting_line_ = 0;
  size_t printed_ = 0;
  bool printEarlier_ = false;
  std::int64_t limit_ms_ = kDefaultLimitMs;
  QElapsedTimer progress_, unwinding_;
  QEventLoop loop_;
  int status_ = -1;
  int base_level_ = 0;  // the depth of the script's own event loop
  // Shared with the watchdog.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::int64_t last_progress_ms_ = 0;
  std::int64_t limit_shared_ms_ = kDefaultLimitMs;
  std::string current_;
};

}  // namespace

int RunScript(CadWindow& window, const std::string& file, tvk::ui::ScriptedMessageService& messages, std::ostream& err,
              bool printEarlier) {
  ScriptRunner runner(window, file, messages, err, printEarlier);
  return runner.Run();
}

}  // namespace tvk::cadhost
