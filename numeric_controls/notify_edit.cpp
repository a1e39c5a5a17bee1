// The tooltip edit and the notifying edit: the tooltip text shown on hover, and the change
// and focus-loss notifications of every user edit.
#include "numeric_controls/notify_edit.h"

#include "numeric_controls/control_id.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

CTTEdit::CTTEdit(QWidget* parent) : QLineEdit(parent) {}

int CTTEdit::SetStyle(int style) {
  const int previous = m_style;
  m_style = style;
  return previous;
}

void CTTEdit::UpdateTooltipText(const std::wstring& text) {
  m_tipText = text.substr(0, kMaxTooltipText);
  setToolTip(QString::fromStdWString(m_tipText));
}

void CTTEdit::SetDelayTime(int ms) { m_delayTime = ms; }

bool CTTEdit::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && !m_tipText.empty()) {
    auto* help = static_cast<QHelpEvent*>(e);
    QToolTip::showText(help->globalPos(), QString::fromStdWString(m_tipText), this, rect());
    return true;
  }
  return QLineEdit::event(e);
}

CNotifyEdit::CNotifyEdit(QWidget* parent) : CTTEdit(parent) {
  // Typing, Backspace, Delete, paste, cut and undo all come through as a user edit.
  connect(this, &QLineEdit::textEdited, this,
          [this] { emit notifyEditChange(kinomat::ControlId(this)); });
}

void CNotifyEdit::focusOutEvent(QFocusEvent* e) {
  CTTEdit::focusOutEvent(e);
  emit notifyEditKillFocus(kinomat::ControlId(this));
}
