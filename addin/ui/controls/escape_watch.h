// The watch of the Escape key over a long step run inside a handler: the pending events are
// delivered between its steps, the user's keys and clicks swallowed, an Escape remembered.
#pragma once

#include <QObject>

/// While it lives, an application-wide filter takes every key and mouse press away from the
/// windows (so no command starts in the middle of the step) and records a press of Escape.
class CEscapeWatch : public QObject {
 public:
  CEscapeWatch();
  ~CEscapeWatch() override;
  CEscapeWatch(const CEscapeWatch&) = delete;
  CEscapeWatch& operator=(const CEscapeWatch&) = delete;

  /// Delivers the pending events; true once Escape was pressed.
  bool EscapePressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_escape = false;
};
