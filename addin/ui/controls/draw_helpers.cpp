// Colour arithmetic, buffered drawing of a rectangle, pen and brush scopes, arrows and the
// embedded buttons' drawing and press and hover states.
#include "addin/ui/controls/draw_helpers.h"

#include "shared/controls/control_message.h"

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <functional>

namespace torvik_10102006 {

namespace {

int Red(COLORREF c) { return static_cast<int>(c & 0xFFu); }
int Green(COLORREF c) { return static_cast<int>((c >> 8) & 0xFFu); }
int Blue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFFu); }
// Each channel is clamped before it is packed (red in the low byte, then green, then blue), so an
// out-of-range value cannot spill into its neighbour: 300 becomes 255, -5 becomes 0.
COLORREF Rgb(int r, int g, int b)
{
  return static_cast<COLORREF>(std::clamp(r, 0, 255)) | (static_cast<COLORREF>(std::clamp(g, 0, 255)) << 8) |
         (static_cast<COLORREF>(std::clamp(b, 0, 255)) << 16);
}
// The result has a COLORREF's layout but holds hue in the low byte, lightness in the middle and
// saturation in the third; it must go through HlsToRgb before it is painted.
COLORREF Pack(double h, double l, double s)
{
  // h in degrees, l and s in 0..1, each scaled to a byte.
  return Rgb(static_cast<int>(std::lround(h * 255.0 / 360.0)), static_cast<int>(std::lround(l * 255.0)),
             static_cast<int>(std::lround(s * 255.0)));
}

// One channel of an HLS colour: it climbs from m1 to m2 over 0-60 degrees, stays at m2 to 180,
// falls back by 240 and rests at m1. Callers shift a hue of 0-360 by at most 120 either way, so a
// single wrap is enough.
double HueToChannel(double m1, double m2, double hue)
{
  if (hue < 0) hue += 360;
  if (hue > 360) hue -= 360;
  if (hue < 60) return m1 + (m2 - m1) * hue / 60;
  if (hue < 180) return m2;
  if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
  return m1;
}

// A byte moved by a percent of its way to 255 (positive) or to 0 (negative).
int Shift(int value, int percent)
{
  // Integer arithmetic, truncated toward zero: 100 by 50 gives 100 + 155 * 50 / 100 = 177, and 100
  // by -50 gives 50.
  if (percent > 0) return value + (255 - value) * percent / 100;
  return value + value * percent / 100;
}

}  // namespace

// Rounding to bytes makes the way there and back close, not exact: pure red packs to hue 255,
// lightness 128, saturation 255, and HlsToRgb turns that into (255, 1, 1).
COLORREF RgbToHls(COLORREF rgb)
{
  const int r = Red(rgb), g = Green(rgb), b = Blue(rgb);
  const int mn = std::min({r, g, b}), mx = std::max({r, g, b});
  const double s = mn + mx;
  const double lightness = s / 510.0;
  // Greys leave here: they have no hue, and the divisions by d below would be by zero.
  if (mn == mx) return Pack(0, lightness, 0);
  const double d = mx - mn;
  // Neither divisor can be zero, since mn and mx differ: s is then at least 1 and at most 509.
  const double saturation = lightness <= 0.5 ? d / s : d / (510.0 - s);
  const double rr = (mx - r) / d, gg = (mx - g) / d, bb = (mx - b) / d;
  // The largest channel picks the sector: red lies around 360, green around 120, blue around 240.
  // Yellow (255, 255, 0) takes the green branch: 60 * (2 + 0 - 1) = 60 degrees.
  double hue = b == mx ? 60 * (4 + gg - rr) : g == mx ? 60 * (2 + rr - bb) : 60 * (6 + bb - gg);
  if (hue > 360) hue -= 360;
  return Pack(hue, lightness, saturation);
}

COLORREF HlsToRgb(COLORREF hls)
{
  const double hue = (hls & 0xFFu) * 360.0 / 255.0;
  const double l = ((hls >> 8) & 0xFFu) / 255.0;
  const double s = ((hls >> 16) & 0xFFu) / 255.0;
  // Without saturation the hue means nothing, and the lightness byte is the grey itself.
  if (s == 0) {
    const int grey = static_cast<int>((hls >> 8) & 0xFFu);
    return Rgb(grey, grey, grey);
  }
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  const auto channel = [&](double shift) { return static_cast<int>(std::lround(HueToChannel(m1, m2, hue + shift) * 255)); };
  // Red reads the hue curve 120 degrees ahead and blue 120 behind: at hue 0 red falls on the
  // plateau (m2), while green and blue get m1.
  return Rgb(channel(120), channel(0), channel(-120));
}

// Changes lightness and saturation by a percent of their way to 255 or 0 and keeps the hue byte. A
// grey has hue 0, so a positive saturation percent gives it a red tint.
COLORREF HlsTransform(COLORREF rgb, int lightnessPercent, int saturationPercent)
{
  const COLORREF hls = RgbToHls(rgb);
  const int l = Shift(static_cast<int>((hls >> 8) & 0xFFu), lightnessPercent);
  const int s = Shift(static_cast<int>((hls >> 16) & 0xFFu), saturationPercent);
  return HlsToRgb((hls & 0xFFu) | (static_cast<COLORREF>(std::clamp(l, 0, 255)) << 8) |
                  (static_cast<COLORREF>(std::clamp(s, 0, 255)) << 16));
}

COLORREF LightenColor(COLORREF colour, double factor)
{
  // Written as a negation so that a NaN factor, too, returns the colour unchanged.
  if (!(factor > 0 && factor <= 1)) return colour;
  // The factor is the part of the way to white, with the fraction dropped: 100 at 0.5 gives 177,
  // and 1 gives white.
  const auto lighten = [factor](int c) { return static_cast<int>((255 - c) * factor + c); };
  return Rgb(lighten(Red(colour)), lighten(Green(colour)), lighten(Blue(colour)));
}

COLORREF DarkenColor(COLORREF colour, double factor)
{
  if (!(factor > 0 && factor <= 1)) return colour;
  // The factor is the part taken away: 101 at 0.5 gives 50, and 1 gives black.
  const auto darken = [factor](int c) { return static_cast<int>(c - c * factor); };
  return Rgb(darken(Red(colour)), darken(Green(colour)), darken(Blue(colour)));
}

QColor ToQColor(COLORREF colour) { return QColor(Red(colour), Green(colour), Blue(colour)); }

// The alpha is lost: a COLORREF built here holds only the three channels.
COLORREF FromQColor(const QColor& colour) { return Rgb(colour.red(), colour.green(), colour.blue()); }

// ---- CBufferDC ----

namespace {

// The rectangle, or the target's clip box when it is empty: the clip region's bounds, or the
// whole device without clipping.
QRect BufferRect(QPainter& target, const QRect& rect)
{
  if (!rect.isEmpty()) return rect;
  const QPaintDevice* device = target.device();
  const QRect whole = device ? QRect(0, 0, device->width(), device->height()) : QRect();
  if (!target.hasClipping()) return whole;
  // The clip's bounds are rounded outward to whole pixels, then cut to the device so that a large
  // clip does not enlarge the buffer.
  return target.clipBoundingRect().toAlignedRect().intersected(whole);
}

}  // namespace

// The pixmap reaches from the origin to the rectangle's far corner, so drawing uses the target's
// own coordinates: a 30 x 40 rectangle at (10, 20) needs 40 x 60 pixels. The minimum of 1 keeps
// the pixmap valid for an empty rectangle. m_rect must be declared before m_picture, whose size is
// computed from it.
CBufferDC::CBufferDC(QPainter& target, const QRect& rect)
    : m_target(target), m_rect(BufferRect(target, rect)),
      m_picture(std::max(1, m_rect.right() + 1), std::max(1, m_rect.bottom() + 1))
{
  m_picture.fill(Qt::transparent);
  m_painter.begin(&m_picture);
  // Only the rectangle is drawn.
  m_painter.setClipRect(m_rect);
}

CBufferDC::~CBufferDC()
{
  // Painting on the pixmap has to end before it is copied. The target painter must still be active
  // here, as this is where the drawing reaches it.
  m_painter.end();
  m_target.drawPixmap(m_rect, m_picture, m_rect);
}

// ---- pen and brush ----

CPenSelection::CPenSelection(QPainter& painter, COLORREF colour)
    : m_painter(painter), m_previous(painter.pen()), m_colour(colour)
{
  Change(colour);
}

CPenSelection::~CPenSelection() { m_painter.setPen(m_previous); }

// m_previous is left alone, so after several changes the destructor still restores the pen found
// at construction. Nested selections on one painter must end in reverse order.
void CPenSelection::Change(COLORREF colour)
{
  m_colour = colour;
  m_painter.setPen(QPen(ToQColor(colour), 1));
}

CBrushSelection::CBrushSelection(QPainter& painter, COLORREF colour)
    : m_painter(painter), m_previous(painter.brush()), m_colour(colour)
{
  Change(colour);
}

CBrushSelection::~CBrushSelection() { m_painter.setBrush(m_previous); }

void CBrushSelection::Change(COLORREF colour)
{
  m_colour = colour;
  // kNoBrush is a marker, not a colour, and is tested before any conversion.
  m_painter.setBrush(colour == kNoBrush ? QBrush(Qt::NoBrush) : QBrush(ToQColor(colour)));
}

// ---- arrows and embedded buttons ----

void DrawArrow(QPainter& painter, int x, int y, int lines, bool down)
{
  // The arrow takes its colour from the painter's brush, so callers set that first; the pen is
  // changed only within this save and restore. Four lines downward are 7, 5, 3 and 1 pixels wide,
  // centred on x.
  painter.save();
  painter.setPen(QPen(painter.brush().color(), 1));
  for (int i = 0; i < lines; ++i) {
    // Line i from the top: the widest first for a downward arrow.
    const int half = down ? lines - 1 - i : i;
    painter.drawLine(x - half, y + i, x + half, y + i);
  }
  painter.restore();
}

void CEmbeddedButton::Draw(QPainter& painter, unsigned state) const
{
  // Zero stands for the button's own state. A state passed in replaces it whole, so it must also
  // carry the kind in its low byte.
  const unsigned s = state != 0 ? state : m_state;
  const bool flat = (s & kFlat) != 0, disabled = (s & kDisabled) != 0, hot = (s & kHot) != 0;
  const bool pressed = (s & kPressed) != 0, pressedLower = (s & kPressedLower) != 0;
  const QPalette colours = QApplication::palette();
  const COLORREF highlight = FromQColor(colours.color(QPalette::Highlight));
  // Both fills derive from the system highlight: pressed goes half the way to white, hot 70
  // percent, each with less saturation.
  const COLORREF pressedFill = HlsTransform(highlight, 50, -50);
  const COLORREF hotFill = HlsTransform(highlight, 70, -57);
  QRect rect = m_rect;
  painter.save();
  if (!flat && (s & kBordered) != 0) {
    // The classic border: top and left lines, the dark shadow at the top-right pixel.
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawPoint(rect.topRight());
    // The face shrinks only at the top and left, where the border lines were drawn.
    rect.adjust(1, 1, 0, 0);
  }
  if (!flat) {
    QStyleOptionButton option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    if (pressed) option.state |= QStyle::State_Sunken;
    // A spin button is two bevels split after the centre row, each with its own pressed flag: for
    // rows 0-19 the upper half is 0-9 and the lower 10-19.
    if ((s & 0xFFu) == kSpin) {
      QStyleOptionButton upper = option, lower = option;
      upper.rect.setBottom(rect.center().y());
      lower.rect.setTop(rect.center().y() + 1);
      lower.state = pressedLower ? (QStyle::State_Enabled | QStyle::State_Sunken) : QStyle::State_Enabled;
      QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &upper, &painter);
      QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &lower, &painter);
    } else {
      QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter);
    }
  } else if (!disabled && hot) {
    painter.fillRect(rect, ToQColor(pressed ? pressedFill : hotFill));
    painter.setPen(ToQColor(highlight));
    // A one-pixel outline covers one more column and row than its rectangle, hence the -1 to stay
    // inside the button.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  } else if ((s & kNoBackground) == 0) {
    painter.setPen(colours.color((s & kBordered) ? QPalette::Dark : QPalette::Base));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  QColor symbol = colours.color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
  if (flat && !disabled && hot && !pressed) {
    symbol = Qt::black;  // on the hot fill
  } else if (flat && !disabled && pressed) {
    symbol = QColor(0xF0, 0xF0, 0xF0);
  }
  // The symbol follows the sunken face by one pixel; flat buttons show the press by colour
  // instead.
  if (!flat && pressed) rect.translate(1, 1);
  // DrawArrow reads the brush, while the dots and the cross use the pen, so both get the symbol's
  // colour.
  painter.setBrush(symbol);
  painter.setPen(symbol);
  const int cx = rect.center().x();
  switch (s & 0xFFu) {
    case kArrowUp: DrawArrow(painter, cx, rect.center().y() - 2, 4, false); break;
    case kArrowDown: DrawArrow(painter, cx, rect.center().y() - 1, 4, true); break;
    case kSpin:
      DrawArrow(painter, cx, rect.top() + rect.height() / 4 - 1, 3, false);
      DrawArrow(painter, cx, rect.top() + 3 * rect.height() / 4 - 1, 3, true);
      break;
    case kEllipsis: painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("...")); break;
    case kCross: {
      const int x0 = rect.left() + rect.width() / 3, x1 = rect.left() + 2 * rect.width() / 3;
      const int y0 = rect.top() + rect.height() / 3, y1 = rect.top() + 2 * rect.height() / 3;
      // Each diagonal is drawn twice, one column apart, to make it thicker.
      painter.drawLine(x0, y0, x1, y1);
      painter.drawLine(x0 + 1, y0, x1 + 1, y1);
      painter.drawLine(x1, y0, x0, y1);
      painter.drawLine(x1 + 1, y0, x0 + 1, y1);
      break;
    }
    default: break;
  }
  painter.restore();
}

// The part is also a state flag: Press hands it to SetFlag, and TrackPress tests it against
// m_state. The centre row belongs to the upper half, as in Draw.
unsigned CEmbeddedButton::PartAt(const QPoint& point) const
{
  if (!m_rect.contains(point)) return 0;
  if (Kind() != kSpin) return kPressed;
  return point.y() <= m_rect.center().y() ? kUpperHalf : kLowerHalf;
}

unsigned CEmbeddedButton::Press(const QPoint& point)
{
  if ((m_state & kDisabled) != 0) return 0;
  m_pressedPart = PartAt(point);
  SetFlag(m_pressedPart, true);
  return m_pressedPart;
}

void CEmbeddedButton::Track(const QPoint& point)
{
  // m_pressedPart outlives the pointer's leaving, so the button shows pressed again when the
  // pointer returns to the same half; the other half never takes over the press.
  if (m_pressedPart != 0) SetFlag(m_pressedPart, PartAt(point) == m_pressedPart);
}

unsigned CEmbeddedButton::Release(const QPoint& point)
{
  const unsigned part = m_pressedPart;
  m_pressedPart = 0;
  SetFlag(kPressed | kPressedLower, false);
  // A click counts only when released over the part where it began; the result joins that part
  // with the kind, and 0 means no click.
  return part != 0 && PartAt(point) == part ? part | Kind() : 0;
}

// Does not repaint: the caller redraws when the result is true. Only flat buttons become hot.
bool CEmbeddedButton::Hover(const QPoint& point)
{
  const bool hot = (m_state & kFlat) != 0 && m_rect.contains(point);
  const bool changed = hot != ((m_state & kHot) != 0);
  SetFlag(kHot, hot);
  return changed;
}

// Runs a whole press in a nested event loop and returns what Release gives, 0 when refused or
// cancelled. Other events are still handled meanwhile, so the window may vanish, but the button
// itself must outlive the call.
unsigned CEmbeddedButton::TrackPress(QWidget* window, const QPoint& point, unsigned timerId)
{
  if (window == nullptr || (m_state & kDisabled) != 0 || QWidget::mouseGrabber() != nullptr) return 0;
  if (Press(point) == 0) return 0;
  QPointer<QWidget> guarded(window);
  window->update(m_rect);
  // The repeated command to the owner while held.
  QTimer repeat;
  if (timerId != 0) {
    // timerId packs two command codes: the high word for the lower half, the low word for the
    // upper half or a plain button. 0x00020001 repeats 2 for the lower half and 1 otherwise.
    const int code = static_cast<int>(m_pressedPart == kLowerHalf ? (timerId >> 16) & 0xFFFFu : timerId & 0xFFFFu);
    QObject::connect(&repeat, &QTimer::timeout, [guarded, code, this] {
      if (guarded) tvk::SendControlMessage(guarded->parentWidget(), tvk::kCommandMessage,
                                           tvk::CommandParameter(m_controlId, code),
                                           reinterpret_cast<qintptr>(guarded.data()));
    });
    repeat.setTimerType(Qt::PreciseTimer);
    repeat.start(kRepeatPeriod);
  }
  // The press ends on the left release, the right button, Escape or the window going away;
  // meanwhile the pointer's moves redraw the button pressed or not.
  QEventLoop loop;
  QPoint last = point;
  struct Filter : QObject {
    std::function<bool(QObject*, QEvent*)> handle;
    bool eventFilter(QObject* watched, QEvent* event) override { return handle(watched, event); }
  } filter;
  // Installed on the application, the filter sees events of other objects too, hence the checks of
  // `watched` and the mapping through global coordinates. Returning true keeps the event from its
  // receiver.
  filter.handle = [&](QObject* watched, QEvent* event) {
    if (!guarded) return false;
    const auto local = [&](const QMouseEvent* mouse) {
      return watched == guarded.data() ? mouse->position().toPoint()
                                       : guarded->mapFromGlobal(mouse->globalPosition().toPoint());
    };
    switch (event->type()) {
      case QEvent::MouseMove: {
        const bool before = (m_state & m_pressedPart) != 0;
        last = local(static_cast<QMouseEvent*>(event));
        Track(last);
        if (before != ((m_state & m_pressedPart) != 0)) guarded->update(m_rect);
        return watched == guarded.data();
      }
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        last = local(static_cast<QMouseEvent*>(event));
        loop.quit();
        return true;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
        // A point just outside the rectangle cancels: PartAt gives 0 there, so Release reports no
        // click. Escape and the window's going away use the same point.
        last = QPoint(-1, -1) + m_rect.topLeft();
        loop.quit();
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        last = QPoint(-1, -1) + m_rect.topLeft();
        loop.quit();
        return true;
      case QEvent::Hide:
      case QEvent::Destroy:
      case QEvent::WindowDeactivate:
        if (watched == guarded.data()) {
          last = QPoint(-1, -1) + m_rect.topLeft();
          loop.quit();
        }
        return false;
      default: return false;
    }
  };
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  qApp->installEventFilter(&filter);
  loop.exec();
  qApp->removeEventFilter(&filter);
  repeat.stop();
  // Read before Release, which clears both the flags and m_pressedPart.
  const bool wasOn = (m_state & m_pressedPart) != 0;
  const unsigned result = Release(last);
  if (guarded && wasOn) guarded->update(m_rect);
  return result;
}

void CEmbeddedButton::TrackHover(QWidget* window, const QPoint& point)
{
  if (window == nullptr || (m_state & kFlat) == 0) return;
  const bool inside = m_rect.contains(point);
  // Acts only on the change to hot, so repeated moves do not restart the timer. Hover sets the
  // same flag without a timer; after it, none is started here.
  if (inside && (m_state & kHot) == 0) {
    // The timer's routine tells the window once the pointer has left it.
    auto timer = std::make_shared<QTimer>();
    timer->setObjectName(QString::number(kHoverTimerId));
    QPointer<QWidget> guarded(window);
    QObject::connect(timer.get(), &QTimer::timeout, window, [guarded] {
      if (!guarded) return;
      const QPoint cursor = QCursor::pos();
      if (guarded->rect().contains(guarded->mapFromGlobal(cursor))) return;
      // The window's mouse-move handling is expected to call TrackHover again with this outside
      // point, which stops the timer and clears the hot state. Posting rather than sending keeps
      // the timer from being destroyed inside its own timeout.
      QCoreApplication::postEvent(guarded, new QMouseEvent(QEvent::MouseMove, QPointF(guarded->mapFromGlobal(cursor)),
                                                           QPointF(cursor), Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    });
    timer->start(kHoverPeriod);
    m_hoverTimer = timer;
    SetFlag(kHot, true);
    window->update(m_rect);
  } else if (!inside && (m_state & kHot) != 0) {
    m_hoverTimer.reset();
    SetFlag(kHot, false);
    window->update(m_rect);
  }
}

bool CEmbeddedButton::IsHoverTimerRunning() const
{
  const auto* timer = static_cast<const QTimer*>(m_hoverTimer.get());
  return timer != nullptr && timer->isActive();
}

// ---- CHoverHelper ----

CHoverHelper::CHoverHelper(QWidget* own, int flags) : QObject(own), m_own(own), m_flags(flags) {}

void CHoverHelper::Refresh(QWidget* window) const
{
  if (window == nullptr) return;
  // update() waits for the event loop and may merge with other requests; repaint() draws at once.
  if ((m_flags & kRepaint) != 0) window->update();
  // The frame of a Qt widget is part of it: the whole window is repainted.
  if ((m_flags & kFrame) != 0) window->repaint();
}

// Only one window is watched at a time, so the filter leaves the old one before the new one gets
// it.
void CHoverHelper::Watch(QWidget* window)
{
  if (m_watched == window) return;
  if (m_watched) m_watched->removeEventFilter(this);
  m_watched = window;
  if (window != nullptr) window->installEventFilter(this);
}

void CHoverHelper::Enter(QWidget* window)
{
  if (window == nullptr) window = m_own;
  if (window == nullptr) return;
  if (!m_hovering) {
    m_hovering = true;
    Watch(window);
    Refresh(window);
    emit hoverChanged(true, window);
  } else if (m_watched != window) {
    // Already hovering: only the watch moves to the new window, with no repaint and no signal.
    Watch(window);
  }
}

void CHoverHelper::Leave(QWidget* window)
{
  if (!m_hovering || window == nullptr || window != m_watched) return;
  // The state and the filter are cleared before the signal, so a slot that calls Enter starts a
  // new hover.
  m_hovering = false;
  Watch(nullptr);
  Refresh(window);
  emit hoverChanged(false, window);
}

bool CHoverHelper::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Leave && watched == m_watched) Leave(m_watched);
  return false;
}

bool CHoverHelper::IsOnControlBar(const QWidget* control, const char* flag)
{
  const QWidget* parent = control != nullptr ? control->parentWidget() : nullptr;
  if (parent == nullptr || (qobject_cast<const QToolBar*>(parent) == nullptr &&
                            qobject_cast<const QDockWidget*>(parent) == nullptr)) {
    return false;
  }
  // Only the direct parent counts; a property that was never set reads as false.
  return parent->property(flag).toBool();
}

}  // namespace torvik_10102006
