// The private window messages between controls and their owners (joystick scrolling,
// piloting values, commands of embedded buttons, messages handed on to a control's pages)
// as one Qt event type carrying the message number and its two parameters, sent at once or
// posted to the receiver's queue.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace tvk {

/// A window message: its number and the two parameters (wParam, lParam).
class CControlMessage : public QEvent {
 public:
  CControlMessage(int message, qintptr wParam, qintptr lParam)
      : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
  {
  }
  /// The event type all control messages share.
  static QEvent::Type EventType()
  {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  int Message() const { return m_message; }
  qintptr WParam() const { return m_wParam; }
  qintptr LParam() const { return m_lParam; }

 private:
  int m_message;
  qintptr m_wParam;
  qintptr m_lParam;
};

/// Sends the message to the receiver at once; whether the receiver handled it.
inline bool SendControlMessage(QObject* receiver, int message, qintptr wParam = 0, qintptr lParam = 0)
{
  if (receiver == nullptr) return false;
  CControlMessage event(message, wParam, lParam);
  return QCoreApplication::sendEvent(receiver, &event);
}

/// Posts the message to the receiver's queue (dropped if the receiver goes first).
/// The window message of a command to a control's owner, and its first parameter: the
/// control's identifier (low word) and the notification code (high word).
inline constexpr int kCommandMessage = 0x0111;
inline constexpr qintptr CommandParameter(int controlId, int code)
{
  return static_cast<qintptr>((static_cast<quint32>(controlId) & 0xFFFFu) | ((static_cast<quint32>(code) & 0xFFFFu) << 16));
}

inline void PostControlMessage(QObject* receiver, int message, qintptr wParam = 0, qintptr lParam = 0)
{
  if (receiver != nullptr) QCoreApplication::postEvent(receiver, new CControlMessage(message, wParam, lParam));
}

}  // namespace tvk
