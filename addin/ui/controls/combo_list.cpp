// In-place editing of a report list's cells: the group combo box, the drop-down and the
// edit over a cell, and the list that opens them and takes their texts back.
#include "addin/ui/controls/combo_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QValidator>

#include <algorithm>

namespace torvik_10102006 {

namespace {

// The most cell heights an open drop-down covers.
constexpr int kMaxDropDownRows = 11;
// The narrowest column that can be edited, in pixels.
constexpr int kNarrowestColumn = 10;

/// Refuses any text holding a character outside the valid set: a paste holding one is
/// refused whole.
class ValidChars : public QValidator {
 public:
  // QValidator's parent must be a non-const QObject, hence the cast. As the parent, the edit
  // deletes the validator along with itself.
  ValidChars(const CInPlaceEdit2& edit) : QValidator(const_cast<CInPlaceEdit2*>(&edit)), m_edit(edit) {}
  // Intermediate is never returned: an empty text counts as Acceptable, and Invalid makes
  // QLineEdit drop the change.
  State validate(QString& text, int&) const override { return m_edit.IsValidText(text) ? Acceptable : Invalid; }

 private:
  const CInPlaceEdit2& m_edit;
};

// Control characters that always pass: copy, backspace, paste, cut.
bool IsControlCharacter(QChar c) { return c == QChar(3) || c == QChar(8) || c == QChar(22) || c == QChar(24); }

}  // namespace

// ---- CInPlaceCell ----

bool CInPlaceCell::End(QWidget& editor, const QString& current, QString& text)
{
  // The first call wins. Moving the focus below makes the editor's focusOutEvent call Finish()
  // again, so the flag must be set before that and the second call must return false, or endEdit
  // would go out twice.
  if (ended) return false;
  ended = true;
  // A cancelled edit also ends with a text, the one the cell held at the start, so the owner hears
  // of it like any other end.
  text = cancelled ? initial : current;
  if (editor.parentWidget() != nullptr) editor.parentWidget()->setFocus();
  // Deletion is deferred because this runs inside the editor's own event handlers, and Finish()
  // still reads the row and column afterwards.
  editor.deleteLater();
  return true;
}

// ---- CGroupComboBox ----

CGroupComboBox::CGroupComboBox(QWidget* parent) : CDisabledItemComboBox(parent) {}

void CGroupComboBox::PrepareDropDown()
{
  int widest = 0;
  for (int i = 0; i < count(); ++i) {
    QString text = itemText(i);
    const bool heading = text.startsWith(QLatin1Char('#'));
    if (heading) {
      text.remove(0, 1);
      setItemText(i, text);
    }
    setItemData(i, heading ? 0u : 1u, Qt::UserRole);
    widest = std::max(widest, fontMetrics().horizontalAdvance(text));
  }
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // The widest text is measured without its "#" mark. The scroll bar and the width of three dots
  // are added so that the longest item is not cut off.
  view()->setMinimumWidth(widest + scrollBar + fontMetrics().horizontalAdvance(QStringLiteral("...")));
}

void CGroupComboBox::showPopup()
{
  // Done at each opening, before the base class shows the list, so that the width takes in items
  // added since the last time.
  PrepareDropDown();
  CDisabledItemComboBox::showPopup();
}

// ---- CInPlaceCombo ----

int CInPlaceCombo::DropDownRows(int choices) { return std::min(choices + 1, kMaxDropDownRows); }

CInPlaceCombo::CInPlaceCombo(QWidget* list, const QRect& cell, int row, int column, const QString& text,
                             const QStringList& choices)
    : CGroupComboBox(list), m_cell{row, column, text}
{
  setFont(list->font());
  for (const QString& choice : choices) AddString(choice, 1u);
  const int found = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found >= 0) setCurrentIndex(found);
  setGeometry(cell);
  m_dropped = cell;
  // DropDownRows counts the closed box as one row. With a 20-pixel cell and 3 choices it gives 4,
  // so the bottom moves down 60 pixels; with 30 choices it stops at 11 and the bottom moves down
  // 200.
  m_dropped.setBottom(cell.bottom() + cell.height() * (DropDownRows(static_cast<int>(choices.size())) - 1));
  setMaxVisibleItems(DropDownRows(static_cast<int>(choices.size())) - 1);
  show();
  setFocus();
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Escape only marks the cell as cancelled; all three keys end through Finish(), and none
    // reaches the base class.
    if (event->key() == Qt::Key_Escape) m_cell.cancelled = true;
    Finish();
    return;
  }
  CGroupComboBox::keyPressEvent(event);
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event)
{
  CGroupComboBox::focusOutEvent(event);
  // The open list takes the focus from the box: the edit goes on.
  if (view()->isVisible()) return;
  Finish();
}

void CInPlaceCombo::hidePopup()
{
  // Asked before the base class hides the view, since afterwards the answer would be no. A call
  // while the list is already closed thus leaves the edit running.
  const bool wasShown = view()->isVisible();
  CGroupComboBox::hidePopup();
  if (wasShown) Finish();
}

void CInPlaceCombo::Finish()
{
  QString text;
  if (m_cell.End(*this, currentText(), text)) emit endEdit(m_cell.row, m_cell.column, text);
}

// ---- CInPlaceEdit2 ----

CInPlaceEdit2::CInPlaceEdit2(QWidget* list, const QRect& cell, int row, int column, const QString& text,
                             const QString& validChars)
    : QLineEdit(list), m_cell{row, column, text}, m_validChars(validChars)
{
  setFont(list->font());
  setFrame(false);
  setGeometry(cell);
  setText(text);
  // Installed after setText(), so the cell's own text goes in unchecked. It also covers input that
  // keyPressEvent does not test, such as a drop.
  setValidator(new ValidChars(*this));
  selectAll();
  show();
  setFocus();
}

// An empty set allows any text. Otherwise each character must be in the set, case included: with
// "0123456789." the text "1.5" passes and "1,5" does not. An empty text passes, so a cell can be
// cleared.
bool CInPlaceEdit2::IsValidText(const QString& text) const
{
  if (m_validChars.isEmpty()) return true;
  return std::all_of(text.begin(), text.end(), [this](QChar c) { return m_validChars.contains(c); });
}

void CInPlaceEdit2::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
    case Qt::Key_Escape: m_cell.cancelled = true; [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter: Finish(); return;
    default: break;
  }
  if (event->matches(QKeySequence::Paste)) {
    // Tested before QLineEdit sees the paste, because the validator alone would refuse it without
    // the beep and the signal.
    if (!IsValidText(QApplication::clipboard()->text())) {
      QApplication::beep();
      emit refused();
      return;
    }
  } else {
    const QString typed = event->text();
    // Only a single printable character is tested here. Arrows, Delete and control shortcuts go on
    // to QLineEdit.
    if (typed.size() == 1 && typed[0].isPrint() && !IsControlCharacter(typed[0]) && !IsValidText(typed)) {
      QApplication::beep();
      emit refused();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit2::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  // Leaving the edit keeps what was typed; only Escape brings the old text back.
  Finish();
}

void CInPlaceEdit2::Finish()
{
  QString ended;
  if (m_cell.End(*this, text(), ended)) emit endEdit(m_cell.row, m_cell.column, ended);
}

// ---- CComboListCtrl ----

CComboListCtrl::CComboListCtrl(QWidget* parent) : QTreeWidget(parent)
{
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  // Qt's own item editors stay shut, so cells are edited through EditCell alone.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CComboListCtrl::~CComboListCtrl() = default;

void CComboListCtrl::SetComboColumn(int column, bool on)
{
  if (on) {
    m_comboColumns.insert(column);
  } else {
    m_comboColumns.erase(column);
  }
}

// Read-only wins over a combo column, since EditCell tests it first.
void CComboListCtrl::SetReadOnlyColumn(int column, bool on)
{
  if (on) {
    m_readOnlyColumns.insert(column);
  } else {
    m_readOnlyColumns.erase(column);
  }
}

void CComboListCtrl::SetValidChars(int column, const QString& chars)
{
  // A column outside the array is ignored here, and EditCell gives its edit an empty set, which
  // allows any text.
  if (column >= 0 && column < kValidCharColumns) m_validChars[column] = chars;
}

int CComboListCtrl::ColumnAt(int x) const
{
  // This is a logical index, so it still names the same column after the headers are reordered; it
  // is -1 beyond the last one.
  const int column = header()->logicalIndexAt(x);
  return column;
}

QRect CComboListCtrl::CellRect(int row, int column) const
{
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr || column < 0 || column >= columnCount()) return {};
  const QRect rowRect = visualItemRect(item);
  // The left edge is relative to the viewport and turns negative when the column is scrolled
  // partly out; EditCell relies on that.
  return QRect(header()->sectionViewportPosition(column), rowRect.top(), columnWidth(column), rowRect.height());
}

void CComboListCtrl::mousePressEvent(QMouseEvent* event)
{
  const QPoint at = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(at);
  const int column = ColumnAt(at.x());
  if (item == nullptr || column < 0) return;
  // Read before the base class handles the press, which makes the clicked item current. A first
  // click therefore only selects the row, and a click on the row already current opens the editor.
  const bool wasFocused = currentItem() == item;
  QTreeWidget::mousePressEvent(event);
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
  if (wasFocused) EditCell(indexOfTopLevelItem(item), column);
}

bool CComboListCtrl::EditCell(int row, int column)
{
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr || currentItem() != item || !m_editLabels || m_readOnlyColumns.count(column) != 0) return false;
  // A column 9 pixels wide is refused and one of 10 is accepted; a hidden column has width 0 and
  // is refused too.
  if (column < 0 || column >= columnCount() || columnWidth(column) < kNarrowestColumn) return false;
  scrollToItem(item);
  // The column shown whole when it can be.
  const QRect client = viewport()->rect();
  QRect cell = CellRect(row, column);
  if (cell.left() < client.left()) {
    // With the bar at 200 and the cell's left at -50, the bar goes to 150 and the cell starts at
    // 0.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
  } else if (cell.right() > client.right()) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.right() - client.right());
  }
  // The scrolling moved the cell, so its rectangle is asked for again. It is clipped to the
  // viewport's width, but may reach one cell height below it, so a last row shown in part keeps a
  // full-height editor.
  cell = CellRect(row, column).intersected(QRect(0, 0, client.width(), viewport()->height() + cell.height()));
  const QString text = item->text(column);
  if (m_comboColumns.count(column) != 0) {
    QStringList choices;
    bool open = false;
    // The receiver fills these locals through the pointers, so it must be connected directly.
    // Without a receiver `open` stays false and no editor opens.
    emit comboChoicesRequested(column, &choices, &open);
    if (!open) return false;
    auto* combo = new CInPlaceCombo(viewport(), cell, row, column, text, choices);
    m_combo = combo;
    combo->view()->setHorizontalScrollBarPolicy(m_comboHScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    combo->view()->setVerticalScrollBarPolicy(m_comboVScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    connect(combo, &CInPlaceCombo::endEdit, this, &CComboListCtrl::EndEdit);
    return true;
  }
  const QString valid = column < kValidCharColumns ? m_validChars[column] : QString();
  auto* edit = new CInPlaceEdit2(viewport(), cell, row, column, text, valid);
  m_edit = edit;
  connect(edit, &CInPlaceEdit2::endEdit, this, &CComboListCtrl::EndEdit);
  emit editOpened(ControlId(), row, column, text);
  return true;
}

void CComboListCtrl::EndEdit(int row, int column, const QString& text)
{
  // The item is updated before the signal, so receivers already read the new text in the list. If
  // the row is gone, the signal is still sent.
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
  emit cellEdited(ControlId(), row, column, text);
}

void CComboListCtrl::scrollContentsBy(int dx, int dy)
{
  // Scrolling ends an open editor.
  if (m_combo || m_edit) setFocus();
  QTreeWidget::scrollContentsBy(dx, dy);
}

}  // namespace torvik_10102006
