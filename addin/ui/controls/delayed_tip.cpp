// The delayed tip: its window, its two timers and the view's events that drive them.
#include "addin/ui/controls/delayed_tip.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace torvik_10102006 {

namespace {

// The tip stands below the cursor's hot spot, as the system's tips do.
constexpr int kBelowCursor = 20;
constexpr int kMargin = 3;

}  // namespace

CDelayedTip::CDelayedTip(QAbstractScrollArea& view, Source source, int delayMs, int autoPopMs, int maxWidth)
    : m_view(view), m_source(std::move(source)), m_maxWidth(maxWidth)
{
  m_window = new QLabel(&view, Qt::ToolTip | Qt::FramelessWindowHint);
  m_window->setAttribute(Qt::WA_ShowWithoutActivating);
  m_window->setTextFormat(Qt::PlainText);
  m_window->setWordWrap(true);
  m_window->setMaximumWidth(maxWidth);
  m_window->setMargin(kMargin);
  m_window->setFrameStyle(QFrame::Box | QFrame::Plain);
  m_window->setPalette(QToolTip::palette());
  m_window->setFont(QToolTip::font());
  m_window->setAutoFillBackground(true);
  m_window->hide();
  m_delay.setSingleShot(true);
  m_autoPop.setSingleShot(true);
  SetIntervals(delayMs, autoPopMs);
  connect(&m_delay, &QTimer::timeout, this, &CDelayedTip::ShowNow);
  connect(&m_autoPop, &QTimer::timeout, this, &CDelayedTip::AutoPop);
  // Without a button held the mouse's moves reach the viewport only when tracked.
  view.viewport()->setMouseTracking(true);
  view.viewport()->installEventFilter(this);
  view.installEventFilter(this);
}

CDelayedTip::~CDelayedTip()
{
  // The view may be going first; its viewport with it.
  m_delay.stop();
  m_autoPop.stop();
}

void CDelayedTip::SetIntervals(int delayMs, int autoPopMs)
{
  m_delay.setInterval(delayMs);
  m_autoPop.setInterval(autoPopMs);
}

void CDelayedTip::MouseAt(const QPoint& at, const QPoint& global)
{
  m_at = at;
  m_global = global;
  const void* key = m_source ? m_source(at).key : nullptr;
  if (IsShown()) {
    if (key == m_shown) return;  // still over what the tip describes
    Hide();
  }
  if (key != m_popped) m_popped = nullptr;
  // The tip waits for the mouse to rest; not again over what it already left by itself.
  if (key != nullptr && key != m_popped) {
    m_delay.start();
  } else {
    m_delay.stop();
  }
}

void CDelayedTip::ShowNow()
{
  m_delay.stop();
  if (m_window == nullptr || !m_source) return;
  const Subject subject = m_source(m_at);
  if (subject.key == nullptr || subject.text.isEmpty()) return;
  m_window->setText(subject.text);
  // As wide as the text needs, within the maximum; its lines broken between words.
  const int frame = 2 * (m_window->frameWidth() + kMargin);
  const QRect needed = QFontMetrics(m_window->font())
                           .boundingRect(QRect(0, 0, m_maxWidth - frame, 100000), Qt::TextWordWrap, subject.text);
  m_window->resize(std::min(m_maxWidth, needed.width() + frame), needed.height() + frame);
  QPoint place = m_global + QPoint(0, kBelowCursor);
  if (const QScreen* screen = QGuiApplication::screenAt(m_global)) {
    const QRect room = screen->availableGeometry();
    place.setX(std::max(room.left(), std::min(place.x(), room.right() - m_window->width())));
    if (place.y() + m_window->height() > room.bottom()) place.setY(m_global.y() - m_window->height() - 2);
  }
  m_window->move(place);
  m_window->show();
  m_window->raise();
  m_shown = subject.key;
  m_popped = nullptr;
  m_autoPop.start();
}

void CDelayedTip::AutoPop()
{
  const void* shown = m_shown;
  Hide();
  m_popped = shown;
}

void CDelayedTip::Hide()
{
  m_delay.stop();
  m_autoPop.stop();
  if (m_window != nullptr) m_window->hide();
  m_shown = nullptr;
}

bool CDelayedTip::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_view.viewport()) {
    switch (event->type()) {
      case QEvent::ToolTip:
        return true;  // the tip is this one
      case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        MouseAt(move->position().toPoint(), move->globalPosition().toPoint());
        break;
      }
      case QEvent::Leave:
        Hide();
        m_popped = nullptr;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        Hide();
        break;
      default:
        break;
    }
  } else if (watched == &m_view) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::Hide:
        Hide();
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace torvik_10102006
