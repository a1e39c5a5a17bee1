// The tooltip edit and the notifying edit: the tooltip text shown on hover, and the change
// and focus-loss notifications of every user edit.
#include "numeric_controls/notify_edit.h"

#include "numeric_controls/control_id.h"

#include <QCursor>
#include <QEvent>
#include <QToolTip>

CTTEdit::CTTEdit(QWidget* parent) : QLineEdit(parent) {
  setAttribute(Qt::WA_Hover);
  m_tipTimer.setSingleShot(true);
  m_tipTimer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
  m_tipTimer.setInterval(m_delayTime);
  connect(&m_tipTimer, &QTimer::timeout, this, &CTTEdit::ShowTooltipIfHovered);
}

int CTTEdit::SetStyle(int style) {
  const int previous = m_style;
  m_style = style;
  return previous;
}

void CTTEdit::UpdateTooltipText(const std::wstring& text) {
  m_tipText = text.substr(0, kMaxTooltipText);
  setToolTip(QString::fromStdWString(m_tipText));
}

void CTTEdit::SetDelayTime(int ms) {
  m_delayTime = ms;
  m_tipTimer.setInterval(ms < 0 ? 0 : ms);
}

void CTTEdit::ShowTooltipIfHovered() {
  if (m_tipText.empty() || !underMouse() || !isVisible()) return;
  QToolTip::showText(QCursor::pos(), QString::fromStdWString(m_tipText), this, rect());
}

bool CTTEdit::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      // The delay runs while the pointer rests; a move with the tip shown leaves it shown.
      if (!QToolTip::isVisible()) m_tipTimer.start();
      break;
    case QEvent::HoverLeave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
      m_tipTimer.stop();
      break;
    case QEvent::ToolTip:
      // Shown by the delay timer above, not after Qt's application-wide delay.
      return true;
    default:
      break;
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
