// The plain-number edit, the validating edit and the up-down control: keystrokes checked
// against the range, the changed state of the validating edit, and stepping through the buddy.
#include "numeric_controls/num_edit.h"

#include "numeric_controls/browse_button.h"
#include "numeric_controls/say.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Splits a 0xRRGGBB value: 0x00C000 gives red 0, green 192, blue 0.
QColor FromRgb(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A key that the edit receives as a character (the framework's WM_CHAR).
bool IsCharacter(const QKeyEvent* e) { return !e->text().isEmpty(); }

bool IsBlank(const QKeyEvent* e) { return e->text() == QStringLiteral(" "); }

}  // namespace

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent) {
  double minimum = 0, maximum = 0;
  GetRange(minimum, maximum);
  // Under the default symmetric range this gives 0. A later SetRange leaves m_lastValid alone;
  // Stepped clamps whatever is stepped from it.
  m_lastValid = std::clamp(0.0, minimum, maximum);
}

int CNumEdit::IsValid() { return IsValid(text().toStdWString()); }

int CNumEdit::IsValid(const std::wstring& text) {
  const int code = Classify(text);
  // A lone sign returns its code without a message, so starting "-5" raises no error box.
  if (Verbose() && (code == kOutOfRange || code == kNotANumber)) {
    kinomat::Say(ValidityMessage(code), tvk::ui::MessageIcon::Error);
  }
  return code;
}

double CNumEdit::GetValue() { return ValueOf(text().toStdWString()); }

// The value is written without clamping. NoteValid then reads the text back, so what is remembered
// is the rounded number: with 3 decimals, 1.23456 shows and is kept as 1.235.
int CNumEdit::SetValue(double x) {
  setText(QString::fromStdWString(TextOf(x)));
  NoteValid();
  return 1;
}

void CNumEdit::NoteValid() {
  const std::wstring current = text().toStdWString();
  if (Classify(current) == kValid) m_lastValid = ValueOf(current);
}

void CNumEdit::ChangeAmount(int n) {
  const std::wstring current = text().toStdWString();
  // ValueOf would yield the range minimum for a text such as "-". With a last valid value of 7 and
  // a delta of 1, one step up from "-" therefore gives 8.
  const double from = Classify(current) == kValid ? ValueOf(current) : m_lastValid;
  SetValue(Stepped(from, n));
}

void CNumEdit::RestorePrevious(const std::wstring& text, double value, bool valid) {
  if (valid) {
    // Rewriting can change the spelling: with 3 decimals and trimming, "1.50" comes back as "1.5".
    SetValue(RestoredValue(value));
  } else {
    setText(QString::fromStdWString(text));
  }
  // Must follow the text change, which drops the selection; the next character typed then replaces
  // the whole text.
  selectAll();
}

void CNumEdit::HandleCharacter(QKeyEvent* e) {
  // Text, validity and value are taken before the base class edits the text. The validity is
  // needed because GetValue returns the minimum for an invalid text, which must not be written
  // back.
  const std::wstring before = text().toStdWString();
  const bool wasValid = Classify(before) == kValid;
  const double previous = GetValue();
  if (e->text() == QStringLiteral(",")) {
    // A decimal comma is the decimal point the user meant. Refused, it would select the whole
    // text, and the digits typed after it would replace the number: "0,5" would leave 5.
    QKeyEvent point(e->type(), Qt::Key_Period, e->modifiers(), QStringLiteral("."), e->isAutoRepeat());
    QLineEdit::keyPressEvent(&point);
  } else {
    QLineEdit::keyPressEvent(e);
  }
  // Backspace arrives here too: emptying "5" classifies as not a number, so "5" is restored and
  // selected. A lone sign matches neither branch below and stays.
  const int code = IsValid();
  if (code == kValid) {
    std::wstring format;
    ConstructFormat(format, GetValue());
    NoteValid();
  } else if (code == kOutOfRange || code == kNotANumber) {
    RestorePrevious(before, previous, wasValid);
  }
}

void CNumEdit::keyPressEvent(QKeyEvent* e) {
  if (!IsCharacter(e)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  // The number scan accepts trailing blanks, so "5 " would pass as valid; blanks are dropped
  // before they reach the text.
  if (IsBlank(e)) return;
  HandleCharacter(e);
}

CValidateEdit::CValidateEdit(QWidget* parent) : CNumEdit(parent) { ApplyColours(); }

void CValidateEdit::keyPressEvent(QKeyEvent* e) {
  // Tested before IsCharacter because Return carries text of its own and would otherwise mark the
  // edit as changed.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (CBrowseButton* button = FindBrowseButton(this)) button->SendCommand();
    e->accept();
    return;
  }
  if (!IsCharacter(e)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (IsBlank(e)) return;
  // Set before the keystroke is checked, so one that gets undone still counts as a change.
  if (!m_changed) {
    m_changed = 1;
    if (CBrowseButton* button = FindBrowseButton(this)) button->SetActive(true);
    ApplyColours();
  }
  HandleCharacter(e);
}

void CValidateEdit::Validate() {
  if (!m_changed) return;
  m_changed = 0;
  if (CBrowseButton* button = FindBrowseButton(this)) button->SetActive(false);
  ApplyColours();
}

void CValidateEdit::ApplyColours() {
  QPalette colours = palette();
  colours.setColor(QPalette::Text, FromRgb(m_changed ? kChangedRgb : kValidatedRgb));
  setPalette(colours);
  update();
}

CNumSpinCtrl::CNumSpinCtrl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (auto [button, arrow, name, k] :
       {std::tuple{m_up, Qt::UpArrow, "up", 1}, std::tuple{m_down, Qt::DownArrow, "down", -1}}) {
    button->setArrowType(arrow);
    button->setObjectName(name);
    button->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it was, so the edit does not lose it.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    // The init-capture copies k, since C++17 lambdas cannot capture a structured binding directly.
    connect(button, &QToolButton::clicked, this, [this, k = k] { Step(k); });
  }
}

// Null when there is no buddy, when it was destroyed, or when it is another kind of widget;
// callers test for it.
CNumEdit* CNumSpinCtrl::NumBuddy() const { return qobject_cast<CNumEdit*>(m_buddy.data()); }

void CNumSpinCtrl::SetDelta(double delta) {
  if (CNumEdit* edit = NumBuddy()) edit->SetDelta(delta);
}

double CNumSpinCtrl::GetDelta() {
  CNumEdit* edit = NumBuddy();
  return edit ? edit->GetDelta() : 0;
}

void CNumSpinCtrl::SetBuddy(QWidget* edit) {
  m_buddy = edit;
  if (CNumEdit* numEdit = NumBuddy()) numEdit->SetValue(0);
}

void CNumSpinCtrl::GetRange(double& minimum, double& maximum) {
  // Without a CNumEdit buddy both arguments keep the caller's values.
  if (CNumEdit* edit = NumBuddy()) edit->GetRange(minimum, maximum);
}

void CNumSpinCtrl::SetRange(double minimum, double maximum) {
  m_position = kMiddle;
  if (CNumEdit* edit = NumBuddy()) edit->SetRange(minimum, maximum);
}

double CNumSpinCtrl::GetPos() {
  CNumEdit* edit = NumBuddy();
  return edit ? edit->GetValue() : 0;
}

void CNumSpinCtrl::SetPos(double x) {
  m_position = kMiddle;
  if (CNumEdit* edit = NumBuddy()) edit->SetValue(x);
}

void CNumSpinCtrl::Step(int k) {
  int p = m_position;
  // Recentring costs no step, as the buddy is given k and not the position: at 999 with k = 1, p
  // becomes 500 and the position 501, while the buddy moves one delta.
  if (k >= p || p >= kHighest - k) p = kMiddle;
  m_position = std::clamp(p + k, kLowest, kHighest);
  if (CNumEdit* edit = NumBuddy()) edit->ChangeAmount(k);
  // Emitted after the buddy has changed, so a receiver reads the new value.
  emit StepTaken(k);
}

void CNumSpinCtrl::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Uses m_buddy itself, so a buddy of any widget type follows the enabled state.
  if (e->type() == QEvent::EnabledChange && m_buddy) m_buddy->setEnabled(isEnabled());
}
