/*
 * Filters the whole application's events while the object lives: EscapePressed delivers what is
 * pending, each event passes eventFilter first, and a press of Escape found there sets a flag that
 * nothing resets.
 */
#include "addin/ui/controls/escape_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

CEscapeWatch::CEscapeWatch()
{
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

CEscapeWatch::~CEscapeWatch()
{
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool CEscapeWatch::EscapePressed()
{
  QCoreApplication::processEvents();
  return m_escape;
}

bool CEscapeWatch::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) m_escape = true;
      return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;
    default:
      // Mouse moves, button releases, paints and timers still pass, so the windows keep redrawing
      // between steps.
      return QObject::eventFilter(watched, event);
  }
}
