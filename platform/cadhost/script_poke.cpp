// The script's "poke SEED": what a window shows, gathered in a fixed order, and one action on
// it drawn from the seed, done as a person's mouse and keyboard do it.
#include "platform/cadhost/script_poke.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <random>
#include <vector>

#include "platform/cadhost/script_windows.h"

namespace tvk::cadhost {

namespace {

using Random = std::mt19937;

// Values typed into fields: plausible numbers and formulas, and what no field takes.
const char* const kTypedValues[] = {
    "0",   "1",   "-1",         "2.5",    "-0.5", "360",      "0.001", "1e308",  "-1e308", "1e-320", "nan",
    "inf", "-inf", "abc",       "",       "1/0",  "sqrt(-1)", "sin(",  "2*pi",   "1,5",    "é",      "  7  ",
    "1e",  "--1", "0x10",       "°µ€",    "%d%s", "Pivot1",   "Bati-1", "../..", "99999999999999999999"};
// The characters random text is made of: a keyboard's letters, digits and signs, accented ones.
const char16_t kTypedCharacters[] = u"azertyQSDF0123456789 .,;:-+*/()=<>!?%&#'\"\\_éèàçù°µ€";
// The longest random text typed: a field's checks see a long entry without the script
// spending its time typing.
constexpr int kLongestRandomText = 40;
// The keys a person presses where the focus is.
const Qt::Key kKeys[] = {Qt::Key_Escape, Qt::Key_Return,   Qt::Key_Enter,  Qt::Key_Tab,  Qt::Key_Backtab,
                         Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F1,     Qt::Key_F2,   Qt::Key_Up,
                         Qt::Key_Down,   Qt::Key_Left,     Qt::Key_Right,  Qt::Key_PageUp, Qt::Key_PageDown,
                         Qt::Key_Home,   Qt::Key_End,      Qt::Key_Space};
// What a scroll bar or a slider is moved by.
const QAbstractSlider::SliderAction kSliderMoves[] = {
    QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderPageStepAdd,
    QAbstractSlider::SliderPageStepSub,   QAbstractSlider::SliderToMinimum,      QAbstractSlider::SliderToMaximum};
// Names a file dialog is answered with besides the working folder's own: new files, and a
// file in a folder that does not exist.
const char* const kNewFileNames[] = {"poke.tvkasm", "poke.step", "poke.txt", "absent/poke.tvkasm"};
// Menu items left to the script's own ending: quitting would end the script before it has
// looked at what the session left.
const char* const kLeftAlone[] = {"actionQuitter"};
// How many times the menu bar, the keys and the window's closing count among a window's
// controls when one is drawn: a window holds tens of controls, and these are each one thing.
constexpr int kMenuBarWeight = 6;
constexpr int kKeyWeight = 2;
constexpr int kCloseWeight = 1;
// The odds, one in so many, that a poke while a window without a modal hold is on top acts
// on the main window instead, as a person goes back to the model with a sheet still open.
constexpr int kBackToMainOdds = 3;
// At most so many rows of a view are gathered: a result table may hold thousands, of which
// a person sees a screenful.
constexpr int kMaxRows = 400;

// How long a poke waits for its window to become the active one: keys go where the active
// window puts its focus, which the window system settles a moment after the window shows.
constexpr int kActivationWaitMs = 2000;

int Draw(Random& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

template <typename T, std::size_t N>
const T& DrawOf(Random& random, const T (&table)[N]) {
  return table[Draw(random, static_cast<int>(N))];
}

std::string S(const QString& text) { return text.toStdString(); }

QString Plain(const QString& text) { return QString(text).remove('&').replace('\n', ' '); }

// How a control is named in what a poke prints: its class, its objectName, its text.
std::string Name(const QWidget* w) {
  std::string name = w->metaObject()->className();
  if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) name += " " + S(w->objectName());
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  else if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
  else text = w->toolTip().section('\n', 0, 0);
  if (!text.isEmpty()) name += " \"" + S(Plain(text)) + "\"";
  return name;
}

std::string WindowName(const QWidget* w) {
  if (!w->windowTitle().isEmpty()) return "\"" + S(w->windowTitle()) + "\"";
  if (!w->objectName().isEmpty()) return S(w->objectName());
  return w->metaObject()->className();
}

bool LeftAlone(const QAction* a) {
  return std::any_of(std::begin(kLeftAlone), std::end(kLeftAlone),
                     [a](const char* name) { return a->objectName() == QLatin1String(name); });
}

QString RandomText(Random& random) {
  const int length = 1 + Draw(random, kLongestRandomText);
  const int characters = static_cast<int>(std::size(kTypedCharacters)) - 1;
  QString text;
  for (int i = 0; i < length; ++i) text += QChar(kTypedCharacters[Draw(random, characters)]);
  return text;
}

// A value no field expects, or random text, half and half.
QString TypedText(Random& random) {
  return Draw(random, 2) == 0 ? QString::fromUtf8(DrawOf(random, kTypedValues)) : RandomText(random);
}

QString KeyName(Qt::Key key) { return QKeySequence(key).toString(); }

// A key pressed and released on a widget that may go with the press (Escape closes its
// window).
void PressKeyOn(QWidget* target, Qt::Key key) {
  const QPointer<QWidget> alive(target);
  QTest::keyPress(target, key);
  if (alive) QTest::keyRelease(target, key);
}

// The widget keys go to in a window: its focus, else the window.
QWidget* KeyTarget(QWidget* window) { return window->focusWidget() != nullptr ? window->focusWidget() : window; }

enum class Click { kLeft, kDouble, kRight };
const char* const kClickNames[] = {"click", "double-click", "right-click"};

// A click at a point of a widget as the mouse makes it: press and release; a double click
// adds its second press and release; a right click sends the context-menu event between (the
// menu it opens is then the window on top). The widget may go under any of them.
void ClickAt(QWidget* target, QPoint at, Click click) {
  const QPointer<QWidget> alive(target);
  const Qt::MouseButton button = click == Click::kRight ? Qt::RightButton : Qt::LeftButton;
  auto send = [&](QEvent::Type type) {
    if (alive.isNull()) return;
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, QPointF(at), QPointF(alive->mapToGlobal(at)), button, down ? button : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(alive, &event);
  };
  send(QEvent::MouseButtonPress);
  if (click == Click::kRight && alive) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, alive->mapToGlobal(at));
    QApplication::sendEvent(alive, &event);
  }
  send(QEvent::MouseButtonRelease);
  if (click != Click::kDouble) return;
  send(QEvent::MouseButtonDblClick);
  send(QEvent::MouseButtonRelease);
}

// A random point inside a rectangle.
QPoint PointIn(Random& random, const QRect& rect) {
  return {rect.left() + Draw(random, std::max(1, rect.width())), rect.top() + Draw(random, std::max(1, rect.height()))};
}

// The indexes of a view's rows that lie in its viewport, the unfolded levels of a tree
// included, in the view's order.
QModelIndexList VisibleRows(QAbstractItemView* view) {
  QModelIndexList rows;
  QAbstractItemModel* model = view->model();
  auto* tree = qobject_cast<QTreeView*>(view);
  const QRect shown = view->viewport()->rect();
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent) && rows.size() < kMaxRows; ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      if (view->visualRect(index).intersects(shown)) rows.push_back(index);
      if (tree != nullptr && tree->isExpanded(index)) walk(index);
    }
  };
  walk(view->rootIndex());
  return rows;
}

using Doing = std::function<std::string()>;

PokeAction Act(std::string what, Doing run) { return {std::move(what), std::move(run)}; }

PokeAction OnButton(QAbstractButton* button) {
  return Act("press " + Name(button), [button = QPointer<QAbstractButton>(button)] {
    if (button) button->click();
    return std::string();
  });
}

// Typing into a line edit: its text replaced key by key, then Return, the focus leaving, or
// nothing more.
PokeAction OnLineEdit(QLineEdit* edit, Random& random) {
  const QString text = TypedText(random);
  const int finish = Draw(random, 3);
  const char* const endings[] = {" then Return", " then leave", ""};
  return Act("type \"" + S(text) + "\" into " + Name(edit) + endings[finish],
             [edit = QPointer<QLineEdit>(edit), text, finish] {
               if (edit.isNull()) return std::string();
               edit->setFocus();
               edit->selectAll();
               edit->del();
               TypeKeys(edit, text);
               if (edit && finish == 0) PressKeyOn(edit, Qt::Key_Return);
               if (edit && finish == 1) emit edit->editingFinished();
               return std::string();
             });
}

PokeAction OnSpinBox(QAbstractSpinBox* spin, Random& random) {
  if (Draw(random, 2) == 0) {
    const Qt::Key key = DrawOf(random, {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown});
    return Act("key " + S(KeyName(key)) + " in " + Name(spin), [spin = QPointer<QAbstractSpinBox>(spin), key] {
      if (spin) PressKeyOn(spin, key);
      return std::string();
    });
  }
  const QString text = TypedText(random);
  return Act("type \"" + S(text) + "\" into " + Name(spin) + " then Return",
             [spin = QPointer<QAbstractSpinBox>(spin), text] {
               if (spin.isNull()) return std::string();
               spin->setFocus();
               spin->selectAll();
               TypeKeys(spin, text);
               if (spin) PressKeyOn(spin, Qt::Key_Return);
               return std::string();
             });
}

PokeAction OnComboBox(QComboBox* combo, Random& random) {
  if (combo->isEditable() && Draw(random, 3) == 0) {
    const QString text = TypedText(random);
    return Act("type \"" + S(text) + "\" into " + Name(combo), [combo = QPointer<QComboBox>(combo), text] {
      if (combo) combo->setEditText(text);
      return std::string();
    });
  }
  const int index = Draw(random, combo->count());
  return Act("choose \"" + S(combo->itemText(index)) + "\" (" + std::to_string(index) + ") in " + Name(combo),
             [combo = QPointer<QComboBox>(combo), index] {
               if (combo.isNull() || index >= combo->count()) return std::string("the item went");
               combo->setCurrentIndex(index);
               if (combo) emit combo->activated(index);
               if (combo) emit combo->textActivated(combo->itemText(index));
               return std::string();
             });
}

// A row of a list, tree or table: clicked, double-clicked, right-clicked (in a table, on a
// cell of a drawn column), or its box ticked or unticked.
PokeAction OnItemView(QAbstractItemView* view, Random& random) {
  const QModelIndexList rows = VisibleRows(view);
  if (rows.isEmpty()) return Act("right-click " + Name(view) + " (no row shown)", [view = QPointer(view)] {
    if (view) ClickAt(view->viewport(), view->viewport()->rect().center(), Click::kRight);
    return std::string();
  });
  QModelIndex index = rows[Draw(random, static_cast<int>(rows.size()))];
  const int columns = view->model()->columnCount(index.parent());
  if (qobject_cast<QTreeView*>(view) == nullptr && columns > 1) {
    index = index.siblingAtColumn(Draw(random, columns));
  }
  const std::string row = "\"" + S(index.data().toString().section('\n', 0, 0)) + "\" (row " +
                          std::to_string(index.row()) + ", column " + std::to_string(index.column()) + ")";
  const QPersistentModelIndex kept(index);
  if ((index.flags() & Qt::ItemIsUserCheckable) && Draw(random, 4) == 0) {
    return Act("tick or untick " + row + " in " + Name(view), [view = QPointer(view), kept] {
      if (view.isNull() || !kept.isValid()) return std::string("the row went");
      const bool ticked = kept.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      const_cast<QAbstractItemModel*>(kept.model())->setData(kept, ticked ? Qt::Unchecked : Qt::Checked,
                                                            Qt::CheckStateRole);
      return std::string();
    });
  }
  const Click click = static_cast<Click>(Draw(random, 3));
  return Act(std::string(kClickNames[static_cast<int>(click)]) + " " + row + " in " + Name(view),
             [view = QPointer(view), kept, click] {
               if (view.isNull() || !kept.isValid()) return std::string("the row went");
               view->scrollTo(kept);
               const QRect rect = view->visualRect(kept);
               if (rect.isEmpty()) return std::string("the row is not shown");
               ClickAt(view->viewport(), rect.center(), click);
               return std::string();
             });
}

PokeAction OnTabBar(QTabBar* bar, Random& random) {
  const int index = Draw(random, bar->count());
  return Act("tab \"" + S(Plain(bar->tabText(index))) + "\" of " + Name(bar), [bar = QPointer(bar), index] {
    if (bar.isNull() || index >= bar->count()) return std::string("the tab went");
    if (!bar->isTabEnabled(index)) return std::string("the tab is greyed");
    ClickAt(bar, bar->tabRect(index).center(), Click::kLeft);
    return std::string();
  });
}

PokeAction OnSlider(QAbstractSlider* slider, Random& random) {
  const int move = Draw(random, static_cast<int>(std::size(kSliderMoves)));
  return Act("move " + Name(slider) + " by step " + std::to_string(move), [slider = QPointer(slider), move] {
    if (slider) slider->triggerAction(kSliderMoves[move]);
    return std::string();
  });
}

PokeAction OnTextEdit(QWidget* edit, Random& random) {
  const QString text = TypedText(random);
  return Act("type \"" + S(text) + "\" into " + Name(edit), [edit = QPointer(edit), text] {
    if (edit) TypeKeys(edit, text);
    return std::string();
  });
}

// A widget of the program's own drawing (the 3-D view, a graph, a chart): a click somewhere
// in it.
PokeAction OnDrawnWidget(QWidget* widget, Random& random) {
  const Click click = static_cast<Click>(Draw(random, 3));
  const QPoint at = PointIn(random, widget->rect());
  return Act(std::string(kClickNames[static_cast<int>(click)]) + " at " + std::to_string(at.x()) + " " +
                 std::to_string(at.y()) + " in " + Name(widget),
             [widget = QPointer(widget), at, click] {
               if (widget) ClickAt(widget, at, click);
               return std::string();
             });
}

// True for a widget of a class of the program's own that draws itself: it holds no shown
// child, so a click on it lands on what it draws.
bool IsDrawnWidget(const QWidget* w) {
  if (QByteArray(w->metaObject()->className()).startsWith('Q')) return false;
  for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) return false;
  }
  return true;
}

// The action a control takes, or none for a control a person does not act on (a label, a
// frame, a field that belongs to a spin box or a combo box).
bool ControlAction(QWidget* w, Random* random, PokeAction* action) {
  auto done = [&](auto make) {
    if (action != nullptr) *action = make();
    return true;
  };
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    auto* tool = qobject_cast<QToolButton*>(b);
    if (tool != nullptr && tool->defaultAction() != nullptr && LeftAlone(tool->defaultAction())) return false;
    return done([&] { return OnButton(b); });
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    const QWidget* up = e->parentWidget();
    if (e->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QComboBox*>(up)) {
      return false;
    }
    return done([&] { return OnLineEdit(e, *random); });
  }
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    return !s->isReadOnly() && done([&] { return OnSpinBox(s, *random); });
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->count() > 0 && done([&] { return OnComboBox(c, *random); });
  if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
    return v->model() != nullptr && done([&] { return OnItemView(v, *random); });
  }
  if (auto* t = qobject_cast<QTabBar*>(w)) return t->count() > 1 && done([&] { return OnTabBar(t, *random); });
  if (auto* s = qobject_cast<QAbstractSlider*>(w)) return done([&] { return OnSlider(s, *random); });
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly() && done([&] { return OnTextEdit(e, *random); });
  if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly() && done([&] { return OnTextEdit(e, *random); });
  return IsDrawnWidget(w) && done([&] { return OnDrawnWidget(w, *random); });
}

// The controls of a window a person can act on: shown, enabled, not hidden by their parents,
// in the order they were made.
std::vector<QWidget*> Controls(QWidget* window) {
  std::vector<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty()) continue;
    if (qobject_cast<QMenuBar*>(w) != nullptr) continue;
    if (ControlAction(w, nullptr, nullptr)) controls.push_back(w);
  }
  return controls;
}

// The items of a menu a person can choose, its sub-menus' items included; each menu is told
// it opens first, as it sets its items' states then.
void MenuItems(QMenu* menu, std::vector<QAction*>& items, int depth) {
  emit menu->aboutToShow();
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || LeftAlone(a)) continue;
    if (a->menu() != nullptr) {
      if (depth < 4 && a->menu() != menu) MenuItems(a->menu(), items, depth + 1);
    } else {
      items.push_back(a);
    }
  }
}

// The menu path of an item, "Fichier>Ouvrir...", as the script's "menu" names it.
std::string MenuPath(const QMenuBar* bar, const QAction* item) {
  std::function<bool(const QList<QAction*>&, std::string&)> find = [&](const QList<QAction*>& actions,
                                                                       std::string& path) {
    for (QAction* a : actions) {
      if (a == item) {
        path = S(Plain(a->text()));
        return true;
      }
      if (a->menu() != nullptr && a->menu()->menuAction() == a && find(a->menu()->actions(), path)) {
        path = S(Plain(a->text())) + ">" + path;
        return true;
      }
    }
    return false;
  };
  std::string path;
  return find(bar->actions(), path) ? path : S(Plain(item->text()));
}

QMenuBar* MenuBarOf(QWidget* window) {
  if (auto* main = qobject_cast<QMainWindow*>(window)) return main->menuBar();
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    if (bar->window() == window && bar->isVisible()) return bar;
  }
  return nullptr;
}

PokeAction OnMenuBar(QMenuBar* bar, Random& random) {
  std::vector<QAction*> items;
  for (QAction* a : bar->actions()) {
    if (a->menu() != nullptr && a->isVisible() && a->isEnabled()) MenuItems(a->menu(), items, 0);
  }
  if (items.empty()) return Act("menu bar: nothing to choose", [] { return std::string("every item is greyed"); });
  QAction* item = items[static_cast<std::size_t>(Draw(random, static_cast<int>(items.size())))];
  return Act("menu " + MenuPath(bar, item), [item = QPointer<QAction>(item)] {
    if (item.isNull() || !item->isEnabled()) return std::string("the item went or is greyed");
    item->trigger();
    return std::string();
  });
}

PokeAction OnKey(QWidget* window, Random& random) {
  const Qt::Key key = DrawOf(random, kKeys);
  QWidget* target = KeyTarget(window);
  return Act("key " + S(KeyName(key)) + " on " + Name(target), [target = QPointer(target), key] {
    if (target) PressKeyOn(target, key);
    return std::string();
  });
}

PokeAction OnClose(QWidget* window) {
  return Act("close", [window = QPointer(window)] {
    if (window) CloseWindow(window);
    return std::string();
  });
}

// A popup menu: one of its items chosen as a person does (a sub-menu opens and is then the
// window on top), or a key pressed.
PokeAction OnPopupMenu(QMenu* menu, Random& random) {
  std::vector<QAction*> items;
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator() && a->isVisible() && a->isEnabled()) items.push_back(a);
  }
  if (items.empty() || Draw(random, 8) == 0) return OnKey(menu, random);
  QAction* item = items[static_cast<std::size_t>(Draw(random, static_cast<int>(items.size())))];
  return Act("menu item \"" + S(Plain(item->text())) + "\"", [menu = QPointer(menu), item = QPointer(item)] {
    if (menu.isNull() || item.isNull()) return std::string("the menu went");
    menu->setActiveAction(item);
    PressKeyOn(menu, Qt::Key_Return);
    return std::string();
  });
}

// A file dialog: answered with a name of the working folder (an assembly, a STEP file, the
// script, a folder...), a new name, or cancelled.
PokeAction OnFileDialog(QFileDialog* dialog, Random& random) {
  QStringList names = QDir::current().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const char* name : kNewFileNames) names.push_back(QString::fromUtf8(name));
  const int choice = Draw(random, static_cast<int>(names.size()) + 1);
  if (choice == names.size()) return OnClose(dialog);
  const QString path = QDir::current().absoluteFilePath(names[choice]);
  return Act("file " + S(names[choice]), [dialog = QPointer<QWidget>(dialog), path] {
    if (dialog.isNull()) return std::string("the file dialog went");
    std::string why;
    return AnswerFile(dialog, path, why) == Step::kDone ? std::string() : why;
  });
}

// The window made the active one, as a person's click on it makes it, so that its keyboard
// focus is where the window puts it whatever the window system's timing; false when the
// window went meanwhile.
bool Activate(QPointer<QWidget> window) {
  if (qobject_cast<QMenu*>(window) != nullptr) return true;
  window->activateWindow();
  QElapsedTimer waited;
  waited.start();
  while (window && !window->isActiveWindow() && waited.elapsed() < kActivationWaitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return !window.isNull();
}

}  // namespace

PokeAction DrawPokeAction(QWidget* top, QWidget* main, std::uint32_t seed) {
  Random random(seed);
  const bool held = QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
  QWidget* window = top == nullptr || (!held && Draw(random, kBackToMainOdds) == 0) ? main : top;
  const bool isMain = window == main;
  if (!Activate(window)) return Act("nothing: the window went", [] { return std::string("the window went"); });
  if (auto* menu = qobject_cast<QMenu*>(window)) return OnPopupMenu(menu, random);
  if (auto* dialog = qobject_cast<QFileDialog*>(window)) return OnFileDialog(dialog, random);
  const std::vector<QWidget*> controls = Controls(window);
  QMenuBar* bar = MenuBarOf(window);
  const int menuBar = bar != nullptr ? kMenuBarWeight : 0;
  const int close = isMain ? 0 : kCloseWeight;
  const int drawn = Draw(random, static_cast<int>(controls.size()) + menuBar + kKeyWeight + close);
  const int control = drawn, menu = drawn - static_cast<int>(controls.size()), key = menu - menuBar;
  PokeAction action;
  if (control < static_cast<int>(controls.size())) {
    ControlAction(controls[static_cast<std::size_t>(control)], &random, &action);
  } else if (menu < menuBar) {
    action = OnMenuBar(bar, random);
  } else if (key < kKeyWeight) {
    action = OnKey(window, random);
  } else {
    action = OnClose(window);
  }
  action.what += " in " + WindowName(window);
  return action;
}

}  // namespace tvk::cadhost
