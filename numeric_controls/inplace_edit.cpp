// The in-place cell editor (first key, ending keys, growth with its text) and the data
// exchange and validation of the formula edits.
#include "numeric_controls/inplace_edit.h"

#include "numeric_controls/control_id.h"
#include "numeric_controls/say.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The grid's codes of the keys that end an edit.
constexpr struct {
  int qtKey;
  unsigned gridKey;
} kGridKeys[] = {
    {Qt::Key_PageUp, CInPlaceDoubleEdit::kPageUp}, {Qt::Key_PageDown, CInPlaceDoubleEdit::kPageDown},
    {Qt::Key_Left, CInPlaceDoubleEdit::kLeft},     {Qt::Key_Up, CInPlaceDoubleEdit::kUp},
    {Qt::Key_Right, CInPlaceDoubleEdit::kRight},   {Qt::Key_Down, CInPlaceDoubleEdit::kDown},
    {Qt::Key_Escape, CInPlaceDoubleEdit::kEscape}, {Qt::Key_Tab, CInPlaceDoubleEdit::kTab},
    {Qt::Key_Return, CInPlaceDoubleEdit::kReturn}, {Qt::Key_Enter, CInPlaceDoubleEdit::kReturn},
};

// The grid's code of a key event; 0 for keys that do not end an edit.
unsigned GridKey(const QKeyEvent* e) {
  // Two rows map to kReturn, so the main Return key and the keypad's Enter end an edit with the
  // same code.
  for (const auto& entry : kGridKeys)
    if (entry.qtKey == e->key()) return entry.gridKey;
  return 0;
}

// The range test relies on the four arrow codes being consecutive, 37 to 40. Code 0, which GridKey
// gives for other keys, is outside it and yields false.
bool IsPageOrArrow(unsigned key) {
  return key == CInPlaceDoubleEdit::kPageUp || key == CInPlaceDoubleEdit::kPageDown ||
         (key >= CInPlaceDoubleEdit::kLeft && key <= CInPlaceDoubleEdit::kDown);
}

void ShowOk(const wchar_t* text) {
  kinomat::Say(text, tvk::ui::MessageIcon::Warning);
}

}  // namespace

// An editor opened by the mouse keeps the arrows for moving the caret; one opened by a key gives
// them up to the grid. The first key is replayed only once the text is set and the focus taken,
// because it acts on that text.
CInPlaceDoubleEdit::CInPlaceDoubleEdit(QWidget* parent, const QRect& cell, int style, int id,
                                       int row, int column, const std::wstring& initialText,
                                       unsigned firstKey)
    : CDoubleEdit(parent),
      m_initialText(initialText),
      m_row(row),
      m_column(column),
      m_exitOnArrows(firstKey != kMouse) {
  kinomat::SetControlId(this, id);
  setGeometry(cell);
  if (parent) setFont(parent->font());
  SetStyle(kBalloonStyle);
  *this = initialText;
  show();
  setFocus();
  switch (firstKey) {
    case kMouse:
    case kReturn:
      end(false);
      break;
    case kBackspace: {
      end(false);
      // The key goes through keyPressEvent like a typed one. GridKey does not know Backspace, so
      // the base editor erases the last character and the width is then checked.
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
      QApplication::sendEvent(this, &key);
      break;
    }
    case kTab:
    case kSpace:
    case kPageUp:
    case kPageDown:
    case kEnd:
    case kHome:
    case kLeft:
    case kUp:
    case kRight:
    case kDown:
      selectAll();
      break;
    // Selecting everything first makes the character replace the text: with firstKey 53, "12"
    // becomes "5". Key_unknown matches no row of kGridKeys, so the event cannot end the edit.
    default: {
      selectAll();
      const QString character(QChar(static_cast<char16_t>(firstKey)));
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
      QApplication::sendEvent(this, &key);
      break;
    }
  }
}

// Page and arrow keys are settled first because their meaning depends on how the edit was opened.
// Without a reason to leave they reach the base editor and skip GrowToText, since they only move
// the caret.
void CInPlaceDoubleEdit::keyPressEvent(QKeyEvent* e) {
  const unsigned key = GridKey(e);
  if (IsPageOrArrow(key)) {
    if (m_exitOnArrows || (e->modifiers() & Qt::ControlModifier)) {
      EndWith(key);
      return;
    }
    CDoubleEdit::keyPressEvent(e);
    return;
  }
  // The initial text must be back before EndWith runs, since the notification carries whatever the
  // edit shows then.
  if (key == kEscape) *this = m_initialText;
  if (key == kEscape || key == kTab || key == kReturn) {
    EndWith(key);
    return;
  }
  CDoubleEdit::keyPressEvent(e);
  // This comes after the base call so that the width is measured with the new character in place.
  GrowToText();
}

// Named keys are recognised by key code before the text is looked at, as some of them also carry a
// control character as text. Typing 7 gives 55, which the constructor then inserts.
unsigned CInPlaceDoubleEdit::FirstKeyOf(const QEvent* event) {
  if (event == nullptr || event->type() != QEvent::KeyPress) return kMouse;
  const auto* key = static_cast<const QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2: return kReturn;
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Tab: return kTab;
    default: break;
  }
  if (key->text().isEmpty()) return kReturn;
  return key->text().at(0).unicode();
}

// Qt offers Tab to this method before keyPressEvent. Returning false declines the focus move, so
// the key goes on to keyPressEvent and ends the edit there.
bool CInPlaceDoubleEdit::focusNextPrevChild(bool) { return false; }

// The editor only widens, up to the parent's right edge; the two spaces leave some margin. With x
// 100, width 60 and the parent's right edge at 299, a wanted width of 90 is granted and one of 250
// is cut to 199. If there is less room than the present width, that width stays.
void CInPlaceDoubleEdit::GrowToText() {
  const int wanted = fontMetrics().horizontalAdvance(text() + QStringLiteral("  "));
  if (wanted <= width() || !parentWidget()) return;
  const int room = parentWidget()->rect().right() - x();
  resize(std::min(wanted, std::max(room, width())), height());
}

// The key is stored first because EndEdit sends it. When the focus is lost instead, m_lastKey is
// still 0.
void CInPlaceDoubleEdit::EndWith(unsigned key) {
  m_lastKey = key;
  EndEdit();
}

void CInPlaceDoubleEdit::focusOutEvent(QFocusEvent* e) {
  CDoubleEdit::focusOutEvent(e);
  EndEdit();
}

// The flag is set before the signal because a receiver, or hide() itself, can take the focus away
// and so call this method again through focusOutEvent. Deletion is deferred because the call
// usually comes from one of the editor's own event handlers.
void CInPlaceDoubleEdit::EndEdit() {
  if (m_ended) return;
  m_ended = true;
  emit endLabelEdit(kinomat::ControlId(this), m_row, m_column, text(), m_lastKey);
  hide();
  deleteLater();
}

bool DDX_DoubleEdit(CDataExchange* pDX, int id, CDoubleEdit& edit) {
  if (!pDX || pDX->m_bFailed) return false;
  kinomat::SetControlId(&edit, id);
  if (!pDX->m_bSaveAndValidate) {
    // Assigning the text drops the selection, so it is noted beforehand. Qt reports a start of -1
    // when nothing is selected, and then nothing is restored.
    const int start = edit.selectionStart(), length = edit.selectionLength();
    const std::wstring stored = edit.StockedText();
    edit = stored;
    if (start >= 0) edit.setSelection(start, length);
    return true;
  }
  if (edit.GetError() != 0) {
    edit.setFocus();
    edit.deselect();
    // This flag makes the later DDX and DDV calls on the same exchange return false at once, so
    // the user meets only the first problem.
    pDX->m_bFailed = true;
    return false;
  }
  return true;
}

bool DDX_IntegerEdit(CDataExchange* pDX, int id, CIntegerEdit& edit) {
  if (!pDX || pDX->m_bFailed) return false;
  // Loading is the same for both kinds of edit; only the failure on saving differs, with a message
  // and the whole text selected for retyping.
  if (!pDX->m_bSaveAndValidate) return DDX_DoubleEdit(pDX, id, edit);
  kinomat::SetControlId(&edit, id);
  if (edit.GetError() != 0) {
    ShowOk(L"Saisissez un nombre entier, S.V.P. !");
    edit.setFocus();
    edit.selectAll();
    pDX->m_bFailed = true;
    return false;
  }
  return true;
}

namespace {

// Both bounds are allowed values: with 1 and 10, 0 is too small, 11 too large and 10 passes.
// Loading succeeds without a check.
template <class T>
bool CheckBounds(CDataExchange* pDX, QLineEdit& edit, T value, T min, T max) {
  if (!pDX || pDX->m_bFailed) return false;
  if (!pDX->m_bSaveAndValidate) return true;
  const wchar_t* problem = value < min   ? L"La valeur est trop petite !"
                           : value > max ? L"La valeur est trop grande !"
                                         : nullptr;
  if (!problem) return true;
  ShowOk(problem);
  edit.setFocus();
  edit.selectAll();
  pDX->m_bFailed = true;
  return false;
}

}  // namespace

bool DDV_DoubleEdit(CDataExchange* pDX, CDoubleEdit& edit, double min, double max) {
  return CheckBounds(pDX, edit, static_cast<double>(edit), min, max);
}

bool DDV_IntegerEdit(CDataExchange* pDX, CIntegerEdit& edit, int min, int max) {
  return CheckBounds(pDX, edit, static_cast<int>(edit), min, max);
}
