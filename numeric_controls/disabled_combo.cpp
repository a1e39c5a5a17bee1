// The combo box with disabled items: grey drawing, and the mouse and keys kept off disabled
// items both in the closed box and in its open list.
#include "numeric_controls/disabled_combo.h"

#include "numeric_controls/control_id.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Draws disabled items grey and never highlighted.
class DisabledItemDelegate : public QStyledItemDelegate {
 public:
  explicit DisabledItemDelegate(CDisabledItemComboBox* combo)
      : QStyledItemDelegate(combo), m_combo(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item(option);
    // A disabled combo box greys its whole list, whatever the item data says.
    if (!m_combo->isEnabled() || !m_combo->IsItemEnabled(index.row())) {
      // Without these flags the base class paints no selection or hover background behind the grey
      // text.
      item.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
      item.palette.setColor(QPalette::Text, QColor(CDisabledItemComboBox::kDisabledText));
      item.palette.setColor(QPalette::HighlightedText,
                            QColor(CDisabledItemComboBox::kDisabledText));
    }
    QStyledItemDelegate::paint(painter, item, index);
  }

 private:
  CDisabledItemComboBox* m_combo;
};

bool IsMouseEvent(QEvent::Type type) {
  return type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
         type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

}  // namespace

CDisabledItemComboBox::CDisabledItemComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new DisabledItemDelegate(this));
  // Installed after the list's own filters, so these see the events first.
  view()->viewport()->installEventFilter(this);
  view()->installEventFilter(this);
  // Qt emits activated for a choice by the user, not for setCurrentIndex, so UpdateSelection
  // reports for itself and no choice is reported twice.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (IsItemEnabled(index)) Report();
  });
}

int CDisabledItemComboBox::AddString(const QString& text, unsigned data) {
  addItem(text, data);
  return count() - 1;
}

// Data 3 is enabled and data 2 disabled; an item without data reads as 0 and is disabled.
bool CDisabledItemComboBox::IsItemEnabled(int index) const {
  if (index < 0 || index >= count()) return true;
  return (itemData(index, Qt::UserRole).toUInt() & 1u) != 0;
}

void CDisabledItemComboBox::UpdateSelection(int index) {
  setCurrentIndex(index);
  Report();
}

void CDisabledItemComboBox::Report() { emit disabledComboSelChange(kinomat::ControlId(this)); }

// A start outside the list gives -1 at once, so callers pass current - 1 or current + 1 unchecked.
// The step must not be 0, or a disabled item would be tested forever.
int CDisabledItemComboBox::NextEnabled(int from, int step) const {
  for (int i = from; i >= 0 && i < count(); i += step) {
    if (IsItemEnabled(i)) return i;
  }
  return -1;
}

// Starts after `from` and wraps round, testing `from` itself last: with 4 items and `from` 2 the
// order is 3, 0, 1, 2. Repeating a letter thus cycles through its items. An empty list skips the
// loop and its division by zero.
int CDisabledItemComboBox::FindEnabledByLetter(const QString& letter, int from) const {
  for (int k = 1; k <= count(); ++k) {
    const int i = (from + k) % count();
    if (IsItemEnabled(i) && itemText(i).startsWith(letter, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

// The item a navigation key leads to, -1 for none, -2 for a key that is not navigation.
int CDisabledItemComboBox::KeyTarget(int key, int current, bool listOpen) const {
  switch (key) {
    // Page keys go to the ends of the list like Home and End, not by a page.
    case Qt::Key_PageUp:
    case Qt::Key_Home:
      return NextEnabled(0, 1);
    case Qt::Key_PageDown:
    case Qt::Key_End:
      return NextEnabled(count() - 1, -1);
    case Qt::Key_Up:
      return current < 0 ? -1 : NextEnabled(current - 1, -1);
    case Qt::Key_Down:
      return NextEnabled(current + 1, 1);
    case Qt::Key_Left:
      // In the closed box Left and Right are no navigation keys and go on to the later key
      // handling.
      return listOpen ? (current < 0 ? -1 : NextEnabled(current - 1, -1)) : -2;
    case Qt::Key_Right:
      return listOpen ? NextEnabled(current + 1, 1) : -2;
    default:
      return -2;
  }
}

void CDisabledItemComboBox::keyPressEvent(QKeyEvent* e) {
  // Combinations with Alt or Ctrl go to QComboBox, which keeps its own shortcuts such as Alt+Down
  // to open the list.
  const bool plain = !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
  const int target = plain ? KeyTarget(e->key(), currentIndex(), false) : -2;
  if (target != -2) {
    // A target of -1 still consumes the key, so QComboBox cannot move onto a disabled item;
    // staying on the same item reports nothing.
    if (target >= 0 && target != currentIndex()) UpdateSelection(target);
    e->accept();
    return;
  }
  const QString text = e->text();
  if (plain && !text.isEmpty() && text.at(0).isPrint() && count() > 0) {
    // A typed letter goes to the next enabled item beginning with it, or stays.
    const int found = FindEnabledByLetter(text.left(1), std::max(currentIndex(), 0));
    if (found >= 0 && found != currentIndex()) UpdateSelection(found);
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

void CDisabledItemComboBox::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  if (dy == 0) return;
  // Turning the wheel up moves to an earlier item; the search starts beside the current one, so a
  // target found is a real change.
  const int target =
      dy > 0 ? NextEnabled(currentIndex() - 1, -1) : NextEnabled(currentIndex() + 1, 1);
  if (target >= 0) UpdateSelection(target);
  e->accept();
}

// Handles a key for the open list and returns true when the list must not see it. Moving here
// changes only the list's current row; the combo box's own selection and its report wait until the
// user accepts an item.
bool CDisabledItemComboBox::ListKey(QKeyEvent* e) {
  QAbstractItemView* list = view();
  const int current = list->currentIndex().row();
  const int target = KeyTarget(e->key(), current, true);
  if (target != -2) {
    if (target >= 0) list->setCurrentIndex(model()->index(target, modelColumn(), rootModelIndex()));
    return true;
  }
  const QString text = e->text();
  if (!text.isEmpty() && text.at(0).isPrint() && count() > 0) {
    const int found = FindEnabledByLetter(text.left(1), std::max(current, 0));
    if (found >= 0) list->setCurrentIndex(model()->index(found, modelColumn(), rootModelIndex()));
    return true;
  }
  // Return carries a control character, not a printable one, so it gets past the letter search. On
  // a disabled item it is swallowed and the list stays open; with no current row, IsItemEnabled is
  // true and the key passes.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !IsItemEnabled(current))
    return true;
  return false;
}

bool CDisabledItemComboBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == view()->viewport() && IsMouseEvent(e->type())) {
    // The position is relative to the viewport, which is what indexAt expects.
    const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
    const QModelIndex index = view()->indexAt(at);
    // Swallowing moves as well as clicks keeps the highlight from following the mouse onto a
    // disabled item. Events beside the items pass through.
    if (index.isValid() && !IsItemEnabled(index.row())) return true;
  }
  // Keys are caught on the view and mouse events on its viewport, since Qt delivers them to these
  // two different widgets.
  if (watched == view() && e->type() == QEvent::KeyPress) {
    if (ListKey(static_cast<QKeyEvent*>(e))) return true;
  }
  return QComboBox::eventFilter(watched, e);
}
