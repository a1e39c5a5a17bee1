// The script driver.
#include "platform/cadhost/script.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTreeView>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/cad/memory_model.h"
#include "platform/cadhost/window.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"

namespace tvk::cadhost {

using namespace tvk::cad;

namespace {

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

std::string Plain(const QString& text) { return QString(text).remove('&').toStdString(); }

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

// Writes a dump to the file named, or to the standard output for "-".
bool WriteDump(const std::string& text, const std::string& file, std::string& why) {
  if (file == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(file, std::ios::binary);
  out << text;
  return out.good() || (why = "cannot write " + file, false);
}

bool Capture(CadWindow& window, const std::string& file, bool whole, std::string& why) {
  QApplication::processEvents();
  QImage image;
  if (whole) {
    image = window.grab().toImage();
  } else {
    auto* page = window.ActivePage();
    if (!page) {
      why = "no document is open";
      return false;
    }
    image = page->View()->Grab();
  }
  if (image.isNull() || !image.save(QString::fromStdString(file), "PNG")) {
    why = "cannot write " + file;
    return false;
  }
  return true;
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
  if (c == "open") return need(1) && window.OpenFile(w[1], &why);
  if (c == "new") return window.NewAssembly() != nullptr || (why = "no new document", false);
  if (c == "close") return need_doc() && window.CloseActive();
  if (c == "save") {
    if (!need_doc()) return false;
    if (w.size() > 1) return window.SaveActiveAs(w[1], &why);
    if (doc->GetPathName().empty()) return (why = "the document has no file name: save FILE", false);
    return window.SaveActive(&why);
  }
  if (c == "addin") return need(1) && window.LoadAddin(w[1], &why);
  if (c == "quit") return quit = true;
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
    a->trigger();
    return true;
  }
  if (c == "tab") {
    if (!need(1)) return false;
    for (auto* tab : window.findChildren<QWidget*>(QString::fromStdString("addinTab:" + rest))) {
      for (QWidget* up = tab->parentWidget(); up; up = up->parentWidget()) {
        if (auto* pane = qobject_cast<QTabWidget*>(up); pane && pane->indexOf(tab) >= 0) {
          pane->setCurrentWidget(tab);
          return true;
        }
      }
    }
    return (why = "no add-in tab " + rest, false);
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
  if (c == "rename") return need(2) && (window.RenameItem(w[1], w[2]) || (why = "cannot rename " + w[1], false));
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
  if (c == "menus") return need(1) && WriteDump(window.DumpMenus(), w[1], why);
  if (c == "trees") return need(1) && WriteDump(DumpAddinTrees(window), w[1], why);
  why = "unknown command \"" + c + "\"";
  return false;
}

}  // namespace

int RunScript(CadWindow& window, const std::string& file, tvk::ui::ScriptedMessageService& messages, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << file << ": cannot be read\n";
    return 1;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto words = Split(line);
    if (words.empty() || words[0][0] == '#') continue;
    std::string why;
    bool quit = false;
    const size_t shown = messages.Messages().size();
    bool ok = false;
    try {
      ok = RunLine(window, messages, words, why, quit);
    } catch (const std::exception& e) {
      why = e.what();
    }
    QApplication::processEvents();
    if (!ok) {
      // The message boxes the line raised tell the reason too.
      for (size_t i = shown; i < messages.Messages().size(); ++i) {
        if (why.empty()) why = tvk::WideToUtf8(messages.Messages()[i].text);
      }
      err << file << ":" << number << ": " << line << "\n  " << (why.empty() ? "failed" : why) << "\n";
      return 1;
    }
    if (quit) break;
  }
  return 0;
}

}  // namespace tvk::cadhost
