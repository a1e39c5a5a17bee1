// The formula edits: delayed evaluation of each change, colours and tooltip from the error
// state, and the integer reads of the integer edit.
#include "numeric_controls/double_edit.h"

#include <QPalette>
#include <QToolTip>

namespace {

QColor FromRgb(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

CDoubleEdit::CDoubleEdit(QWidget* parent) : CNotifyEdit(parent) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    if (m_modified) Refresh(true);
  });
  connect(this, &QLineEdit::textChanged, this, [this] { OnChange(); });
  ApplyColours();
}

void CDoubleEdit::OnChange() {
  if (m_writing) return;
  // The owner told of a keystroke (the user's edit comes before the change) may already have
  // read and judged the text: it keeps that judgement, an error it forced included.
  if (!m_modified && text().toStdWString() == m_text) return;
  m_modified = true;
  QToolTip::hideText();
  m_timer.start(m_delay / 2);
}

void CDoubleEdit::Refresh(bool tooltip) {
  m_timer.stop();
  m_text = text().toStdWString();
  EvaluateText();
  if (tooltip) RefreshTooltip();
}

void CDoubleEdit::EvaluateText() {
  const int previous = m_error;
  m_error = Evaluate(m_text, m_value);
  m_modified = false;
  if (m_error != previous) ApplyColours();
}

void CDoubleEdit::RefreshTooltip() { UpdateTooltipText(TooltipText(m_error, m_value, m_unit)); }

void CDoubleEdit::ApplyColours() {
  // Only while the edit can be typed in: disabled, it keeps the colours every disabled edit
  // inherits.
  QPalette colours = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::Base, Qt::white);
    colours.setColor(group, QPalette::Text, FromRgb(m_error == -1 ? kInvalidRgb : kValidRgb));
  }
  setPalette(colours);
  update();
}

void CDoubleEdit::WriteProgramText(const std::wstring& text) {
  m_writing = true;
  setText(QString::fromStdWString(text));
  m_writing = false;
  m_timer.stop();
  m_modified = false;
}

bool CDoubleEdit::Stale() const { return m_modified || text().toStdWString() != m_text; }

CDoubleEdit::operator double() {
  if (Stale()) Refresh(true);
  return m_value;
}

int CDoubleEdit::GetError() {
  if (Stale()) Refresh(true);
  return m_error;
}

CDoubleEdit& CDoubleEdit::operator=(double x) {
  std::wstring text;
  DoubleEditRules::FormatText(x, text);
  m_text = text;
  WriteProgramText(text);
  double written = 0;
  const int previous = m_error;
  m_error = Evaluate(text, written);
  if (m_error != previous) ApplyColours();
  m_value = x;
  RefreshTooltip();
  return *this;
}

CDoubleEdit& CDoubleEdit::operator=(const std::wstring& text) {
  m_text = text;
  WriteProgramText(text);
  EvaluateText();
  RefreshTooltip();
  return *this;
}

std::wstring CDoubleEdit::GetText() {
  // Read, the text is evaluated too: the stored text and the value never part.
  if (Stale()) Refresh(true);
  return m_text;
}

void CDoubleEdit::SetUnit(const std::wstring& unit) {
  m_unit = unit;
  RefreshTooltip();
}

int CDoubleEdit::SetDelay(int ms) {
  const int previous = m_delay;
  m_delay = ms < 0 ? kLongDelay : ms;
  SetDelayTime(m_delay);
  return previous;
}

void CDoubleEdit::ForceError() {
  m_error = -1;
  ApplyColours();
}

CIntegerEdit::CIntegerEdit(QWidget* parent) : CDoubleEdit(parent) {}

void CIntegerEdit::FormatText(std::wstring& text) {
  IntegerEditRules::FormatText(m_value, m_intValue, text);
}

void CIntegerEdit::SetInteger(double n) {
  m_value = n;
  FormatText(m_text);
  WriteProgramText(m_text);
  const int previous = m_error;
  m_error = 0;
  if (m_error != previous) ApplyColours();
  UpdateTooltipText(m_text);
}

CIntegerEdit& CIntegerEdit::operator=(int n) {
  SetInteger(n);
  return *this;
}

CIntegerEdit& CIntegerEdit::operator=(unsigned int n) {
  SetInteger(n);
  return *this;
}

CIntegerEdit::operator int() {
  if (Stale()) Refresh(false);
  m_intValue = IntegerValue(m_value);
  return m_intValue;
}

CIntegerEdit::operator unsigned int() {
  if (Stale()) Refresh(false);
  m_intValue = IntegerValue(m_value);
  return UnsignedValue(m_value);
}
