// The script's window commands.
#include "platform/cadhost/script_windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QKeyEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <iostream>

#include "platform/files/checked_output.h"
#include "platform/texts/encoding.h"
#include "platform/ui/picture_file.h"

namespace tvk::cadhost {

WindowTracker::WindowTracker(QWidget* main) : main_(main) { qApp->installEventFilter(this); }

WindowTracker::~WindowTracker() { qApp->removeEventFilter(this); }

bool WindowTracker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const QString name = widget->objectName();
    bool numbered = false;
    name.toLongLong(&numbered);
    if (widget != main_ && (widget->isWindow() || (!name.isEmpty() && !numbered && !name.startsWith("qt_")))) {
      log_.push_back(name.toStdString() + " \"" + widget->windowTitle().toStdString() + "\"");
    }
    if (widget->isWindow() && widget != main_) {
      std::erase_if(shown_, [widget](const QPointer<QWidget>& w) { return w.isNull() || w == widget; });
      shown_.emplace_back(widget);
    }
  }
  return false;
}

namespace {

// A window a person would call a window: not the main one, not a tooltip or a splash.
bool IsUserWindow(const QWidget* w, const QWidget* main) {
  if (w == nullptr || w == main || !w->isVisible() || !w->isWindow()) return false;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool || type == Qt::Popup;
}

// A text as a person reads it: without the mnemonic's mark, a text broken over lines read as
// one line.
QString Plain(const QString& text) { return QString(text).remove('&').replace('\n', ' '); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string S(const QString& text) { return text.toStdString(); }

// How a window is named in messages: its title, else its object name, else its class.
std::string Describe(const QWidget* w) {
  if (!w->windowTitle().isEmpty()) return S(QLatin1Char('"') + w->windowTitle() + QLatin1Char('"'));
  if (!w->objectName().isEmpty()) return S(w->objectName());
  return w->metaObject()->className();
}

// The caption of a control: a button's or a group's text, else the first line of its tooltip.
QString Caption(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) return Plain(b->text());
  if (auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty()) return Plain(g->title());
  return w->toolTip().section('\n', 0, 0);
}

// The control of the window named by its objectName, else by its caption; a visible one
// before a hidden one.
QWidget* FindControl(QWidget* window, const QString& name) {
  const QList<QWidget*> all = window->findChildren<QWidget*>();
  for (auto by_caption : {false, true}) {
    QWidget* hidden = nullptr;
    for (QWidget* w : all) {
      if (w->window() != window || (by_caption ? Caption(w) : w->objectName()) != name) continue;
      if (w->isVisible()) return w;
      if (hidden == nullptr) hidden = w;
    }
    if (hidden != nullptr) return hidden;
  }
  return nullptr;
}

// A tab bar's tab of that text (without "&"): the bar and the index, or null.
QTabBar* FindTab(QWidget* window, const QString& text, int& index) {
  for (QTabBar* bar : window->findChildren<QTabBar*>()) {
    for (int i = 0; i < bar->count(); ++i) {
      if (Plain(bar->tabText(i)) == text) {
        index = i;
        return bar;
      }
    }
  }
  return nullptr;
}

Step Fail(std::string& why, const std::string& reason) {
  why = reason;
  return Step::kFailed;
}

Step Press(QWidget* window, const QString& name, std::string& why) {
  if (auto* menu = qobject_cast<QMenu*>(window)) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || Plain(a->text()) != name) continue;
      if (!a->isEnabled()) return Fail(why, "the menu item " + S(name) + " is greyed");
      // Chosen the way a person does, so that the menu's caller gets it as its answer.
      menu->setActiveAction(a);
      QTest::keyClick(menu, Qt::Key_Return);
      return Step::kDone;
    }
    return Fail(why, "no menu item " + S(name));
  }
  QWidget* control = FindControl(window, name);
  if (control == nullptr) {
    int index = 0;
    if (QTabBar* bar = FindTab(window, name, index)) {
      if (!bar->isTabEnabled(index)) return Fail(why, "the tab " + S(name) + " is greyed");
      bar->setCurrentIndex(index);
      return Step::kDone;
    }
    return Fail(why, "no control " + S(name) + " in " + Describe(window));
  }
  if (!control->isEnabled()) return Fail(why, "the control " + S(name) + " is greyed");
  if (!control->isVisible()) return Fail(why, "the control " + S(name) + " is hidden");
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->click();
  } else {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
  }
  return Step::kDone;
}

// A table's cell, "ROW COLUMN TEXT" (from 0): its text set as an edit of the cell sets it, so
// that the table's owner hears of the change; a cell that takes no typing is refused.
Step TypeInCell(QTableWidget* table, const QString& name, const QString& text, std::string& why) {
  const QStringList words = text.split(QLatin1Char(' '));
  bool row_ok = false, column_ok = false;
  const int row = words.value(0).toInt(&row_ok), column = words.value(1).toInt(&column_ok);
  if (words.size() < 3 || !row_ok || !column_ok) return Fail(why, "a table takes ROW COLUMN TEXT: " + S(name));
  if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount()) {
    return Fail(why, "no cell " + S(words[0]) + " " + S(words[1]) + " in " + S(name));
  }
  QTableWidgetItem* item = table->item(row, column);
  if (item == nullptr || !(item->flags() & Qt::ItemIsEditable) || !(item->flags() & Qt::ItemIsEnabled)) {
    return Fail(why, "the cell " + S(words[0]) + " " + S(words[1]) + " of " + S(name) + " takes no typing");
  }
  item->setText(text.section(QLatin1Char(' '), 2));
  return Step::kDone;
}

}  // namespace

// Keys typed one by one into a control. A character that has a key of its own (ASCII) is
// that key; any other ("é", "°", "µ", a character beyond the basic plane) comes as a
// keyboard's input method delivers it: a key event that carries the text alone.
void TypeKeys(QWidget* control, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
      QTest::keyClick(control, c.toLatin1());
      continue;
    }
    const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    const QString typed = text.mid(i, length);
    i += length - 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(control, &release);
  }
}

namespace {

Step Type(QWidget* window, const QString& name, const QString& text, std::string& why) {
  QWidget* control = FindControl(window, name);
  if (control == nullptr) return Fail(why, "no control " + S(name) + " in " + Describe(window));
  if (!control->isEnabled()) return Fail(why, "the control " + S(name) + " is greyed");
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    if (edit->isReadOnly()) return Fail(why, "the control " + S(name) + " is read-only");
    // Typed key by key, so that the control's own checks see each key as they would.
    edit->setFocus();
    edit->selectAll();
    edit->del();
    TypeKeys(edit, text);
    emit edit->editingFinished();
    if (edit->text() != text) return Fail(why, "the control " + S(name) + " took \"" + S(edit->text()) + "\"");
    return Step::kDone;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < spin->minimum() || value > spin->maximum()) return Fail(why, "not a value of " + S(name));
    spin->setValue(value);
    emit spin->editingFinished();
    return Step::kDone;
  }
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < spin->minimum() || value > spin->maximum()) return Fail(why, "not a value of " + S(name));
    spin->setValue(value);
    emit spin->editingFinished();
    return Step::kDone;
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    const int index = combo->findText(text);
    if (index >= 0) {
      combo->setCurrentIndex(index);
      emit combo->activated(index);
      emit combo->textActivated(text);
      return Step::kDone;
    }
    if (!combo->isEditable()) return Fail(why, "no item \"" + S(text) + "\" in " + S(name));
    combo->setEditText(text);
    return Step::kDone;
  }
  if (auto* table = qobject_cast<QTableWidget*>(control)) return TypeInCell(table, name, text, why);
  if (auto* view = qobject_cast<QAbstractItemView*>(control); view != nullptr && view->model() != nullptr) {
    // A row chosen by its text (first column): added to the selection of a list that holds
    // several, as a Ctrl click adds it, else made the one current row.
    const QAbstractItemModel& model = *view->model();
    for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
      const QModelIndex index = model.index(row, 0, view->rootIndex());
      if (Plain(index.data().toString()) != text) continue;
      if (!(model.flags(index) & Qt::ItemIsEnabled)) return Fail(why, "the row " + S(text) + " is greyed");
      const auto mode = view->selectionMode();
      if (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection) {
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      } else {
        view->setCurrentIndex(index);
      }
      emit view->clicked(index);
      return Step::kDone;
    }
    return Fail(why, "no row \"" + S(text) + "\" in " + S(name));
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(control); edit && !edit->isReadOnly()) {
    edit->setPlainText(text);
    return Step::kDone;
  }
  if (auto* edit = qobject_cast<QTextEdit*>(control); edit && !edit->isReadOnly()) {
    edit->setPlainText(text);
    return Step::kDone;
  }
  return Fail(why, "cannot type into " + S(name));
}

// A list's item of that text (without "&") that has a check box, in a visible list of the
// window: its list and index, or null.
// A checkable row under parent whose text, or path of texts from a top row joined by ">"
// ("Etude 2>Courbe1"), is text; the rows of every level are searched, top rows first.
bool FindCheckableRow(const QAbstractItemModel& model, const QModelIndex& parent, const QString& prefix,
                      const QString& text, QModelIndex& found) {
  const int rows = model.rowCount(parent);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    const QString own = Plain(index.data().toString());
    if ((model.flags(index) & Qt::ItemIsUserCheckable) && (own == text || prefix + own == text)) {
      found = index;
      return true;
    }
  }
  for (int row = 0; row < rows; ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    if (FindCheckableRow(model, index, prefix + Plain(index.data().toString()) + ">", text, found)) return true;
  }
  return false;
}

QAbstractItemView* FindCheckableItem(QWidget* window, const QString& text, QModelIndex& found) {
  for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    if (view->window() != window || !view->isVisible() || view->model() == nullptr) continue;
    if (FindCheckableRow(*view->model(), view->rootIndex(), QString(), text, found)) return view;
  }
  return nullptr;
}

Step Tick(QWidget* window, const QString& name, bool on, std::string& why) {
  auto* button = qobject_cast<QAbstractButton*>(FindControl(window, name));
  QModelIndex item;
  if ((button == nullptr || !button->isCheckable()) && FindCheckableItem(window, name, item) != nullptr) {
    // Set as a click on its box sets it: the list's owner hears of the change.
    if (!(item.flags() & Qt::ItemIsEnabled)) return Fail(why, "the item " + S(name) + " is greyed");
    const Qt::CheckState wanted = on ? Qt::Checked : Qt::Unchecked;
    if (item.data(Qt::CheckStateRole).toInt() != wanted)
      const_cast<QAbstractItemModel*>(item.model())->setData(item, wanted, Qt::CheckStateRole);
    return item.data(Qt::CheckStateRole).toInt() == wanted ? Step::kDone
                                                           : Fail(why, "the item " + S(name) + " did not change");
  }
  if (button == nullptr || !button->isCheckable()) return Fail(why, "no box to tick named " + S(name));
  if (!button->isEnabled()) return Fail(why, "the control " + S(name) + " is greyed");
  if (button->isChecked() != on) button->click();
  return button->isChecked() == on ? Step::kDone : Fail(why, "the box " + S(name) + " did not change");
}

}  // namespace

Step CloseWindow(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    dialog->reject();
  } else {
    window->close();
  }
  return Step::kDone;
}

namespace {

// How long a capture waits for its window to become active: the focused field's cursor and
// the default button are drawn only then, so a picture would otherwise depend on when the
// window system activated the window.
constexpr int kActivationWaitMs = 3000;

Step Capture(QWidget* window, const std::string& file, std::string& why) {
  QApplication::processEvents();
  window->activateWindow();
  QElapsedTimer waited;
  waited.start();
  while (!window->isActiveWindow() && waited.elapsed() < kActivationWaitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QApplication::processEvents();
  const QImage image = window->grab().toImage();
  const std::string failure = tvk::ui::SavePicture(image, file);
  if (!failure.empty()) return Fail(why, failure);
  return Step::kDone;
}

// The window's controls, one a line, indented by depth: class, objectName, caption or text,
// and the states a script can wait for.
// A menu's items, one a line, indented by depth: the action's objectName and text, with its
// states; a sub-menu's items below it.
void DumpMenuItems(const QMenu& menu, int depth, std::string& text) {
  for (QAction* a : menu.actions()) {
    if (!a->isVisible()) continue;
    text += std::string(static_cast<std::size_t>(2 * depth + 2), ' ');
    if (a->isSeparator()) {
      text += "separator\n";
      continue;
    }
    text += (a->menu() != nullptr ? "menu " : "item ") + S(a->objectName()) + " \"" + S(Plain(a->text())) + "\"";
    if (!a->isEnabled()) text += " [grisé]";
    if (a->isCheckable() && a->isChecked()) text += " [coché]";
    text += "\n";
    if (a->menu() != nullptr && a->menu() != &menu) DumpMenuItems(*a->menu(), depth + 1, text);
  }
}

std::string DumpControls(QWidget* window) {
  std::string text = std::string(window->metaObject()->className()) + " " + S(window->objectName()) + " " +
                     Describe(window) + "\n";
  if (auto* menu = qobject_cast<QMenu*>(window)) {
    DumpMenuItems(*menu, 0, text);
    return text;
  }
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
    int depth = 0;
    for (QWidget* up = w->parentWidget(); up != nullptr && up != window; up = up->parentWidget()) ++depth;
    text += std::string(static_cast<std::size_t>(2 * depth + 2), ' ') + w->metaObject()->className() + " " +
            S(w->objectName());
    QString shown = Caption(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) shown = edit->text();
    if (auto* label = qobject_cast<QLabel*>(w)) shown = label->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) shown = combo->currentText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) shown = edit->toPlainText();
    if (auto* edit = qobject_cast<QTextEdit*>(w)) shown = edit->toPlainText();
    if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && tabs->count() > 0) shown = tabs->tabText(tabs->currentIndex());
    if (!shown.isEmpty()) text += " \"" + S(shown.section('\n', 0, 0)) + "\"";
    // What a control says of its content beyond its text (a chart's series).
    if (!w->accessibleDescription().isEmpty()) text += " {" + S(w->accessibleDescription()) + "}";
    if (!w->isEnabled()) text += " [grisé]";
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable() && b->isChecked()) text += " [coché]";
    if (!w->isVisible()) text += " [caché]";
    text += "\n";
    // A list's rows (its first column), those with a ticked box marked; the other columns'
    // texts of a row on the line under it.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model() != nullptr) {
      const QAbstractItemModel& model = *view->model();
      const int columns = model.columnCount(view->rootIndex());
      for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model.index(row, 0, view->rootIndex());
        text += std::string(static_cast<std::size_t>(2 * depth + 4), ' ') + "item \"" + S(index.data().toString()) + "\"";
        if ((model.flags(index) & Qt::ItemIsUserCheckable) && index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
          text += " [coché]";
        text += "\n";
        if (columns < 2) continue;
        text += std::string(static_cast<std::size_t>(2 * depth + 6), ' ') + "columns";
        for (int column = 1; column < columns; ++column)
          text += " \"" + S(model.index(row, column, view->rootIndex()).data().toString().section('\n', 0, 0)) + "\"";
        text += "\n";
      }
    }
  }
  return text;
}

// A control's state for "wait": whether it holds now.
Step StateHolds(QWidget* window, const QString& name, const std::string& state, std::string& why) {
  QWidget* control = FindControl(window, name);
  if (control == nullptr) return Fail(why, "no control " + S(name) + " in " + Describe(window));
  auto* button = qobject_cast<QAbstractButton*>(control);
  bool holds = false;
  if (state == "enabled") holds = control->isEnabled();
  else if (state == "disabled") holds = !control->isEnabled();
  else if (state == "shown") holds = control->isVisible();
  else if (state == "hidden") holds = !control->isVisible();
  else if (state == "ticked") holds = button != nullptr && button->isChecked();
  else if (state == "unticked") holds = button != nullptr && !button->isChecked();
  else return Fail(why, "unknown state " + state + " (enabled, disabled, shown, hidden, ticked, unticked)");
  if (holds) return Step::kDone;
  why = "the control " + S(name) + " is not " + state;
  return Step::kNotYet;
}

// A right click on a control, as this platform delivers one: the button pressed (a control
// may open its menu there), the context-menu event, the button released; the menu is then
// the window on top.
Step RightClick(QWidget* window, const QString& name, std::string& why) {
  QWidget* control = FindControl(window, name);
  if (control == nullptr) return Fail(why, "no control " + S(name) + " in " + Describe(window));
  if (!control->isEnabled()) return Fail(why, "the control " + S(name) + " is greyed");
  if (!control->isVisible()) return Fail(why, "the control " + S(name) + " is hidden");
  // A scroll area's menu belongs to its viewport, where the click lands.
  QWidget* target = control;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) target = area->viewport();
  const QPoint at = target->rect().center();
  // A choice made in a menu opened by the press may close the control's window.
  const QPointer<QWidget> alive(target);
  QTest::mousePress(target, Qt::RightButton, {}, at);
  if (alive) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
  }
  if (alive) QTest::mouseRelease(target, Qt::RightButton, {}, at);
  return Step::kDone;
}

}  // namespace

// A file dialog answered with a path: the name filter of the path's extension chosen when
// there is one, the path selected and the dialog accepted, as a person's "Open" or "Save".
Step AnswerFile(QWidget* window, const QString& path, std::string& why) {
  auto* dialog = qobject_cast<QFileDialog*>(window);
  if (dialog == nullptr) {
    why = "no file dialog on top (" + Describe(window) + ")";
    return Step::kNotYet;
  }
  const QString suffix = QFileInfo(path).suffix();
  if (!suffix.isEmpty()) {
    for (const QString& filter : dialog->nameFilters()) {
      if (filter.contains("*." + suffix, Qt::CaseInsensitive)) {
        dialog->selectNameFilter(filter);
        break;
      }
    }
  }
  // A relative path is the script's, from the program's working folder, not the dialog's. The
  // folder first, then the name in it, as a person goes to the folder and types the name: the
  // name typed is what the dialog answers, whatever it showed before (a proposed name, a
  // name filter's suffix).
  const QFileInfo wanted(path);
  const QString file = wanted.absoluteFilePath();
  dialog->setDirectory(wanted.absolutePath());
  // The dialog leaves alone a name field that has the focus (it would be a person's typing):
  // the field the script types into is let go first.
  if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
  dialog->selectFile(wanted.fileName());
  const QStringList chosen = dialog->selectedFiles();
  // A name without a suffix takes the dialog's own, as it does for a person.
  const QString expected = wanted.suffix().isEmpty() && !dialog->defaultSuffix().isEmpty()
                               ? file + QLatin1Char('.') + dialog->defaultSuffix()
                               : file;
  if (chosen.size() != 1 || QFileInfo(chosen.front()).absoluteFilePath() != expected) {
    return Fail(why, "the file dialog holds \"" + S(chosen.join(QStringLiteral("\", \""))) + "\", not " + S(file));
  }
  // Saving over a file that exists, the dialog asks first, from inside its accept: the
  // script's next line answers that question, as a person would (see ReplaceQuestion).
  const bool asks = dialog->acceptMode() == QFileDialog::AcceptSave &&
                    !dialog->testOption(QFileDialog::DontConfirmOverwrite) && QFileInfo(expected).isFile();
  static_cast<QDialog*>(dialog)->accept();  // the file dialog's own checks run
  if (!dialog->isVisible()) return Step::kDone;
  if (asks) return Fail(why, "the file dialog asked whether to replace " + S(expected) + ", answered No: nothing chosen");
  return Fail(why, "the file dialog refused " + S(path));
}

namespace {

// A key pressed and released where the window has its keyboard focus (the window itself
// when no control has it), as a person's key press goes.
Step PressKey(QWidget* window, const QString& key, std::string& why) {
  const QKeySequence sequence(key);
  if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) return Fail(why, "unknown key " + S(key));
  QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
  QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
  return Step::kDone;
}

// A click on a table's cell (row and column from 0): the cell made current and the click
// told as the view tells it, so that the table's owner hears of it.
Step ClickCell(QWidget* window, const QString& name, const std::string& row, const std::string& column,
               std::string& why) {
  auto* view = qobject_cast<QAbstractItemView*>(FindControl(window, name));
  if (view == nullptr || view->model() == nullptr) return Fail(why, "no table named " + S(name));
  bool rowOk = false, columnOk = false;
  const int r = Q(row).toInt(&rowOk), c = Q(column).toInt(&columnOk);
  const QModelIndex index = rowOk && columnOk ? view->model()->index(r, c, view->rootIndex()) : QModelIndex();
  if (!index.isValid()) return Fail(why, "no cell " + row + " " + column + " in " + S(name));
  view->setCurrentIndex(index);
  emit view->clicked(index);
  return Step::kDone;
}

const char* const kVerbs[] = {"wait", "press", "type", "tick", "untick", "close", "capture", "dump", "file", "rightclick",
                              "key", "click"};

bool IsVerb(const std::string& word) {
  for (const char* verb : kVerbs) {
    if (word == verb) return true;
  }
  return false;
}

}  // namespace

QWidget* WindowTracker::Top() const {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != main_) return modal;
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    if (IsUserWindow(*it, main_)) return *it;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (IsUserWindow(w, main_) && qobject_cast<QDialog*>(w) != nullptr) return w;
  }
  return nullptr;
}

QWidget* WindowTracker::Named(const std::string& name) const {
  const QString wanted = Q(name);
  auto matches = [&](const QWidget* w) {
    return IsUserWindow(w, main_) && (w->objectName() == wanted || w->windowTitle() == wanted);
  };
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    if (matches(*it)) return *it;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (matches(w)) return w;
  }
  return nullptr;
}

std::string WindowTracker::ShownLog() const {
  std::string text;
  for (const std::string& line : log_) text += line + "\n";
  return text;
}

bool WriteScriptText(const std::string& text, const std::string& file, std::string& why) {
  std::string reason;
  if (file == "-") {
    std::cout << text;
    if (tvk::StandardOutputDelivered(&reason)) return true;
    why = "cannot write standard output: " + reason;
    return false;
  }
  if (tvk::ReplacingFile::WriteWhole(file, text.data(), text.size(), &reason)) return true;
  why = tvk::CannotWriteMessage(file, reason);
  return false;
}

std::string ReplaceQuestion() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  auto* dialog = box != nullptr ? qobject_cast<QFileDialog*>(box->parentWidget()) : nullptr;
  if (dialog == nullptr || dialog->acceptMode() != QFileDialog::AcceptSave) return {};
  return tvk::PrintableText(box->text().toStdString(), 200);
}

bool AnswersTheWindowOnTop(const std::vector<std::string>& w) {
  if (w.size() < 2 || w[0] != "window" || !IsVerb(w[1])) return false;
  return w[1] == "press" || w[1] == "close" || w[1] == "key" || w[1] == "capture" || w[1] == "dump" ||
         (w[1] == "wait" && w.size() > 2);
}

bool RunWindowCommand(const WindowTracker& windows, const std::vector<std::string>& w, std::string& why,
                      WaitCondition& wait) {
  if (w.size() < 2) {
    why = "\"window\" needs a command (wait, press, type, tick, untick, close, capture, dump, file, rightclick, key, click)";
    return false;
  }
  const bool named = !IsVerb(w[1]);
  const std::string name = named ? w[1] : std::string();
  const size_t at = named ? 2 : 1;
  if (at >= w.size() || !IsVerb(w[at])) {
    why = "\"window " + name + "\" needs a command (wait, press, type, tick, untick, close, capture, dump, file, rightclick, key, click)";
    return false;
  }
  const std::string verb = w[at];
  std::vector<std::string> args(w.begin() + static_cast<std::ptrdiff_t>(at + 1), w.end());
  const size_t needed = verb == "click" ? 3
                        : verb == "type" ? 2
                        : verb == "press" || verb == "tick" || verb == "untick" || verb == "capture" || verb == "dump" ||
                                  verb == "file" || verb == "rightclick" || verb == "key"
                            ? 1
                            : 0;
  const bool untilClosed = verb == "wait" && args.size() == 1 && args[0] == "closed";
  if (args.size() < needed || (verb == "wait" && args.size() == 1 && !untilClosed)) {
    why = "\"window " + verb + "\" lacks an argument";
    return false;
  }
  std::string rest;  // the typed text: the rest of the line
  for (size_t i = 1; i < args.size(); ++i) rest += (i > 1 ? " " : "") + args[i];
  // "wait closed": the window named, else the one on top now, until it has gone.
  if (untilClosed) {
    const QPointer<QWidget> watched = name.empty() ? windows.Top() : windows.Named(name);
    auto gone = [watched, name](std::string& reason) -> Step {
      if (watched.isNull() || !watched->isVisible()) return Step::kDone;
      reason = "the window " + (name.empty() ? Describe(watched) : name) + " is still open";
      return Step::kNotYet;
    };
    if (gone(why) == Step::kDone) return true;
    wait = gone;
    return true;
  }
  auto attempt = [&windows, name, verb, args, rest](std::string& reason) -> Step {
    QWidget* window = name.empty() ? windows.Top() : windows.Named(name);
    if (window == nullptr) {
      reason = name.empty() ? "no window on top of the main window" : "no window " + name;
      return Step::kNotYet;
    }
    if (verb == "wait") return args.empty() ? Step::kDone : StateHolds(window, Q(args[0]), args[1], reason);
    if (verb == "press") return Press(window, Q(args[0]), reason);
    if (verb == "type") return Type(window, Q(args[0]), Q(rest), reason);
    if (verb == "tick" || verb == "untick") return Tick(window, Q(args[0]), verb == "tick", reason);
    if (verb == "close") {
      // A window under another's modal hold cannot be closed by a person: the script refuses
      // it as it refuses the main window's commands then.
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && modal != window) {
        reason = "\"close\" of the window " + Describe(window) + " while the window " + Describe(modal) +
                 " holds it: a person cannot reach it";
        return Step::kFailed;
      }
      return CloseWindow(window);
    }
    if (verb == "capture") return Capture(window, args[0], reason);
    if (verb == "rightclick") return RightClick(window, Q(args[0]), reason);
    if (verb == "key") return PressKey(window, Q(args[0]), reason);
    if (verb == "click") return ClickCell(window, Q(args[0]), args[1], args[2], reason);
    if (verb == "file") return AnswerFile(window, Q(rest.empty() ? args[0] : args[0] + " " + rest), reason);
    return WriteScriptText(DumpControls(window), args[0], reason) ? Step::kDone : Step::kFailed;
  };
  switch (attempt(why)) {
    case Step::kDone: return true;
    case Step::kFailed: return false;
    case Step::kNotYet: break;
  }
  // Tried again on every turn of the event loop until it is done, fails, or the line's time
  // runs out.
  wait = attempt;
  return true;
}

}  // namespace tvk::cadhost
