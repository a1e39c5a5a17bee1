// Drawing helpers of the add-in's flat controls: colour arithmetic in a packed
// hue-lightness-saturation form, an off-screen picture for one rectangle, pen and brush
// changes undone at the end of a scope, arrows, and small buttons embedded in a control
// (arrows, a spin pair, "..." or a cross) with their press and hover states.
#pragma once

#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <memory>

class QWidget;

namespace torvik_10102006 {

/// A colour as 0x00BBGGRR; a packed HLS colour as hue (byte 0), lightness (byte 1) and
/// saturation (byte 2), each 0-255 (hue 0-255 standing for 0-360 degrees).
using COLORREF = std::uint32_t;

COLORREF RgbToHls(COLORREF rgb);
COLORREF HlsToRgb(COLORREF hls);
/// The colour with its lightness and saturation moved by the percents (positive towards
/// 255 by that share of the distance, negative towards 0).
COLORREF HlsTransform(COLORREF rgb, int lightnessPercent, int saturationPercent);
/// Each byte towards 255 by the factor; a factor outside (0, 1] changes nothing.
COLORREF LightenColor(COLORREF colour, double factor);
/// Each byte towards 0 by the factor; a factor outside (0, 1] changes nothing.
COLORREF DarkenColor(COLORREF colour, double factor);
QColor ToQColor(COLORREF colour);
COLORREF FromQColor(const QColor& colour);

/// An off-screen picture for one rectangle of a target: draw through `Painter()`, and the
/// picture is copied onto the target when the object ends. An empty rectangle stands for
/// the target's clip box (its whole window when it has no clipping).
class CBufferDC {
 public:
  CBufferDC(QPainter& target, const QRect& rect);
  ~CBufferDC();
  CBufferDC(const CBufferDC&) = delete;
  CBufferDC& operator=(const CBufferDC&) = delete;

  QPainter& Painter() { return m_painter; }
  const QRect& Rect() const { return m_rect; }

 private:
  QPainter& m_target;
  QRect m_rect;
  QPixmap m_picture;
  QPainter m_painter;
};

/// A solid pen of width 1 (or a brush; colour -1: no brush) for the life of the object; the
/// painter's previous one comes back at the end.
class CPenSelection {
 public:
  CPenSelection(QPainter& painter, COLORREF colour);
  ~CPenSelection();
  void Change(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }

 private:
  QPainter& m_painter;
  QPen m_previous;
  COLORREF m_colour;
};

class CBrushSelection {
 public:
  static constexpr COLORREF kNoBrush = 0xFFFFFFFFu;
  CBrushSelection(QPainter& painter, COLORREF colour);
  ~CBrushSelection();
  void Change(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }

 private:
  QPainter& m_painter;
  QBrush m_previous;
  COLORREF m_colour;
};

/// A filled triangle of `lines` horizontal lines centred on x from y down, each one pixel
/// longer on both sides than the one before; the widest line at the top of a downward arrow.
void DrawArrow(QPainter& painter, int x, int y, int lines, bool down);

/// A small button drawn inside a control: a kind (low byte) and state flags.
class CEmbeddedButton {
 public:
  enum Kind : unsigned { kArrowUp = 1, kArrowDown = 2, kSpin = 5, kEllipsis = 7, kCross = 8 };
  enum Flag : unsigned {
    kDisabled = 0x100,
    kBordered = 0x200,
    kNonClient = 0x400,
    kFlat = 0x800,
    kPressed = 0x1000,
    kPressedLower = 0x2000,
    kHot = 0x4000,
    kNoBackground = 0x8000,
  };
  /// The parts of a spin pair a press reports.
  enum Part : unsigned { kUpperHalf = kPressed, kLowerHalf = kPressedLower };

  CEmbeddedButton(unsigned state, const QRect& rect) : m_state(state), m_rect(rect) {}
  virtual ~CEmbeddedButton() = default;

  unsigned State() const { return m_state; }
  unsigned Kind() const { return m_state & 0xFFu; }
  const QRect& Rect() const { return m_rect; }
  void SetRect(const QRect& rect) { m_rect = rect; }
  void SetFlag(unsigned flag, bool on) { m_state = on ? (m_state | flag) : (m_state & ~flag); }

  /// Draws the button (with `state` instead of its own when not 0).
  virtual void Draw(QPainter& painter, unsigned state = 0) const;

  /// A press at a point: the pressed flag (the half of a spin pair) when it is on an enabled
  /// button, else 0.
  unsigned Press(const QPoint& point);
  /// The pointer moved while pressed: pressed while over the button (or the pressed half).
  void Track(const QPoint& point);
  /// The release: the pressed part with the kind when it ended on the button, else 0.
  unsigned Release(const QPoint& point);
  /// Hover: hot while the point is over a flat button; whether that changed.
  bool Hover(const QPoint& point);

  /// The identifier the owner's commands carry (the control's own).
  void SetControlId(int id) { m_controlId = id; }
  int ControlId() const { return m_controlId; }
  /// The period of the repeated commands of a held press, in ms.
  static constexpr int kRepeatPeriod = 100;
  /// Tracks a press of the button in `window` at `point` until the left button is released
  /// (or the right button is pressed, Escape typed, the window hidden): the button is drawn
  /// pressed while the pointer is over the pressed part. With `timerId` not 0 the window's
  /// parent receives a command (`tvk::kCommandMessage`, the control identifier and as code
  /// the low word of `timerId` for the upper part, its high word for the lower half of a
  /// spin pair) every 100 ms while the button is held. Returns the pressed part with the kind
  /// when the press ended on the button, else 0 (and 0 at once for a disabled button or
  /// while another window has the mouse).
  unsigned TrackPress(QWidget* window, const QPoint& point, unsigned timerId = 0);
  /// The hover timer's identifier and period.
  static constexpr int kHoverTimerId = 54321, kHoverPeriod = 300;
  /// Hover tracking of a flat button in `window`: entering makes it hot, redraws it and
  /// starts a 300 ms timer that sends the window a mouse move as soon as the pointer has
  /// left it; a point outside a hot button stops the timer, clears the hot state and
  /// repaints the button's rectangle.
  void TrackHover(QWidget* window, const QPoint& point);
  bool IsHoverTimerRunning() const;

 private:
  unsigned PartAt(const QPoint& point) const;
  unsigned m_state;
  QRect m_rect;
  unsigned m_pressedPart = 0;
  int m_controlId = 0;
  std::shared_ptr<QObject> m_hoverTimer;
};

/// The hover mark of a control: `Enter` when the pointer comes over a window (the helper's
/// own when null) marks it hovered, repaints it (`kRepaint`) and/or its frame (`kFrame`),
/// and watches for the pointer leaving it; over another window the watch moves there.
/// `Leave` of the hovered window clears the mark and repaints the same way. The pointer
/// leaving the watched window calls `Leave` by itself.
class CHoverHelper : public QObject {
  Q_OBJECT
 public:
  enum : int { kRepaint = 1, kFrame = 2 };
  explicit CHoverHelper(QWidget* own = nullptr, int flags = kRepaint);
  void Enter(QWidget* window = nullptr);
  void Leave(QWidget* window);
  bool IsHovering() const { return m_hovering; }
  QWidget* Hovered() const { return m_watched; }
  /// Whether the control sits on a control bar (a tool bar or dock) that asks for hover
  /// tracking: the bar's `flag` property set.
  static bool IsOnControlBar(const QWidget* control, const char* flag = "hoverTracking");

 signals:
  void hoverChanged(bool hovering, QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh(QWidget* window) const;
  void Watch(QWidget* window);
  QPointer<QWidget> m_own, m_watched;
  int m_flags;
  bool m_hovering = false;
};

}  // namespace torvik_10102006
