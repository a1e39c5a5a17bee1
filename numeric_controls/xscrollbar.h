// The piloting scroll bars: a horizontal bar with its own drawing, tooltip, automatic
// repetition and elastic return, and the bar whose position is a double divided into steps.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

class CValidateEdit;

/// A horizontal scroll bar. A press on an arrow moves it one line, then repeats; a press in
/// the channel travels to the point in page steps while the button is held and, in elastic
/// mode, travels back when it is released. Notifications go out as `hscroll` (the window
/// message WM_HSCROLL): the code, and the integer position for thumb tracking and the end of
/// a drag or a release (0 otherwise).
class CXScrollBar : public QWidget {
  Q_OBJECT
 public:
  /// Notification codes of `hscroll`.
  enum ScrollCode : int {
    SB_LINELEFT = 0,
    SB_LINERIGHT = 1,
    SB_PAGELEFT = 2,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_ENDSCROLL = 8,
  };
  /// Timer intervals, in milliseconds: first repetition, repetition, hover check, drag end.
  static constexpr int kRepeatDelayMs = 100, kRepeatMs = 30, kHoverMs = 50, kDragEndMs = 500;
  /// Colours of the frames, the gripper and the default hover thumb.
  static constexpr QRgb kFrameColour = qRgb(76, 85, 118);
  static constexpr QRgb kGripperColour = qRgb(91, 91, 91);
  static constexpr QRgb kDisabledColour = qRgb(192, 192, 192);

  /// What the marker pixels of a thumb bitmap become: RGB 0, 0, 1 the thumb colour (left as
  /// it is without one); 0, 0, 2 the gripper colour when the gripper is on (left as it is
  /// with it off); 0, 0, 3 and 0, 0, 4 the channel's colour at its left and right ends in the
  /// bar's row (of `channelRows`) that the bitmap's row covers.
  struct ThumbMarks {
    std::optional<QRgb> thumb;
    bool gripper = true;
    int channelRows = 1;
    std::function<QRgb(int row, bool leftEnd)> channel;
  };
  /// The thumb bitmap with its marker pixels replaced.
  static QImage MarkedThumb(const QImage& bitmap, const ThumbMarks& marks);

  explicit CXScrollBar(QWidget* parent = nullptr);

  /// Takes the place of the parent's control `staticId` (which is hidden) under the
  /// identifier `barId`. Style bit 0 set: a vertical bar, which is not drawn. False when the
  /// parent has no such control.
  bool CreateFromStatic(int style, QWidget* parent, int staticId, int barId);
  /// The same with an explicit rectangle in the parent.
  bool CreateFromWnd(int style, QWidget* parent, const QRect& rect, int id);
  /// The nine bitmap identifiers of the thumb (coloured and plain), the channel and the arrows.
  void SetBitmaps(int thumbColoured, int thumb, int channel, int left, int leftPressed,
                  int leftDisabled, int right, int rightPressed, int rightDisabled);

  /// Stores the integer range; the page becomes (max - min) / 20.
  void SetScrollRange(int minimum, int maximum, bool redraw = true);
  void SetPageSize(int page, bool redraw = true);
  int GetPageSize() const { return m_page; }
  /// Moves the thumb to the integer position; returns the previous one.
  int SetScrollPos(int position, bool redraw = true);
  int GetScrollPos() const { return m_position; }
  int GetScrollMax() const { return m_maximum; }

  void EnableChannelColor(bool on) {
    m_channelColour = on;
    update();
  }
  void EnableThumbColor(bool on) {
    m_thumbColourOn = on;
    update();
  }
  void EnableThumbGripper(bool on) {
    m_gripper = on;
    update();
  }
  void SetThumbColor(QRgb colour);
  void SetThumbHoverColor(QRgb colour) { m_hoverColour = colour; }
  void SetElasticMode(bool on) { m_elastic = on; }
  bool ElasticMode() const { return m_elastic; }

  /// Moves the bar over the parent's control `id` (or to the rectangle) and redraws it.
  void UpdateSize(int id);
  void UpdateSize(const QRect& rect);

  /// One line left (SB_LINELEFT); returns 1. Overridden by the double bar.
  virtual int ScrollLeft();
  /// One line right (SB_LINERIGHT); returns 1.
  virtual int ScrollRight();
  /// Travel targets of a channel press; nothing here.
  virtual void UpdateMaxPos(int position, bool save) {}
  virtual void UpdateMinPos(int position, bool save) {}
  virtual void ResetDefaultValues() {}

  /// True when the point is neither on an arrow nor on the thumb.
  bool PtInChannel(const QPoint& point) const;
  /// The thumb rectangle (empty while no thumb is drawn).
  QRect ThumbRect() const;
  /// Width of an arrow and of the thumb, in pixels.
  int ArrowWidth() const { return m_w; }
  /// The x coordinate of the thumb's left edge for an integer position.
  int ThumbLeftFor(int position) const;

 signals:
  /// The window message WM_HSCROLL: code and integer position.
  void hscroll(int code, int position);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  /// The tooltip text for a pointer at x over the channel; empty for none.
  virtual QString ChannelTip(int x) const { return {}; }
  /// Number of steps an automatic repetition moves.
  int StepsPerRepeat() const { return m_stepsPerRepeat; }
  /// Puts the bar back on integer position n (a new channel press during a return).
  virtual void RestoreStep(int n) { SetScrollPos(n, false); }
  void SetStepsPerRepeat(int steps) { m_stepsPerRepeat = steps; }

  int m_position = 0, m_minimum = 0, m_maximum = 0, m_page = 0;

 private:
  int PositionForThumb(int left) const;
  void PlaceThumb();
  void OnRepeatDelay();
  void OnRepeat();
  void OnHoverCheck();
  void OnDragEnd();
  void EndPress();
  void ShowChannelTip(const QPoint& at);

  int m_w = 15, m_height = 12;
  int m_thumbLeft = 15;
  bool m_vertical = false;
  bool m_thumbColourOn = false, m_channelColour = true, m_gripper = true;
  QRgb m_thumbColour = qRgb(0, 0, 255), m_hoverColour = qRgb(255, 204, 0);
  bool m_leftPressed = false, m_rightPressed = false, m_thumbPressed = false;
  bool m_dragging = false, m_thumbHovered = false, m_channelPress = false;
  bool m_elasticPending = false, m_elastic = true;
  bool m_channelRight = false;  // direction of the travel of the last channel press
  int m_savedPosition = 0, m_elasticStart = 0, m_stepsPerRepeat = 1;
  std::array<int, 9> m_bitmaps{};
  int m_lastTipX = -999;
  QTimer m_repeat, m_repeatDelay, m_hover, m_dragEnd;
};

/// A scroll bar whose position is a double in [minimum, maximum] divided into a number of
/// integer steps, with a validating edit as buddy that shows the value, and travel targets
/// at which automatic movements stop. The joystick drives it with `ScrollLeftSteps`,
/// `ScrollRightSteps` and `EndScroll`, or with the same window messages 23690, 23691 and
/// 23692 (`kinomat::CControlMessage`, the step count as first parameter).
class CXDoubleScrollBar : public CXScrollBar {
  Q_OBJECT
 public:
  static constexpr int WM_XSB_SCROLLLEFT = 23690;
  static constexpr int WM_XSB_SCROLLRIGHT = 23691;
  static constexpr int WM_XSB_ENDSCROLL = 23692;

  explicit CXDoubleScrollBar(QWidget* parent = nullptr);

  /// Unless both bounds are 0: the range, the targets at the bounds, delta = (max - min) /
  /// steps (steps below 1 count as 1), the position re-applied; integer range 0 to steps.
  void SetScrollRange(double minimum, double maximum, int steps = 1024, bool redraw = true);
  /// The position x clamped to the range (the minimum when the range is empty); the buddy
  /// shows it. Returns the previous position.
  double SetScrollPos(double x, bool redraw = true);
  double GetScrollPos() const { return m_dpos; }
  void GetScrollRange(double& minimum, double& maximum) const;
  double GetDelta() const { return m_delta; }
  int GetSteps() const { return m_steps; }
  /// maximum + delta (the minimum when the range is empty).
  double GetScrollLimit() const;
  /// The integer page of a page of x: steps / trunc((max - min) / x), and all the steps when
  /// the page is larger than the range.
  void SetPageSize(double x, bool redraw = true);
  /// The value under the integer position.
  double GetTrackPos() const;
  /// Moves the position by n deltas.
  void UpdateScrollPos(int n, bool redraw = true);
  /// The edit that shows and sets the value: it takes the range, the position and 6 decimals.
  void SetBuddy(CValidateEdit* edit);
  CValidateEdit* GetBuddy() const { return m_buddy; }
  /// Takes the value typed in the buddy as the position (not written back). A text that is
  /// not a valid number leaves the position where it is.
  void UpdateFromEdit();
  /// Whether position changes are written to the buddy.
  void SetUpdateBuddy(bool on) { m_updateBuddy = on; }

  void UpdateMaxPos(int position, bool save) override;
  void UpdateMinPos(int position, bool save) override;
  void ResetDefaultValues() override;
  /// Moves left by the steps of a repetition; at (or within a delta of) the lower target it
  /// stops there, the lower target returns to the minimum, SB_ENDSCROLL is sent and the
  /// result is 0. While moving it sends SB_LINERIGHT (the reverse of the integer bar).
  int ScrollLeft() override;
  /// The mirror image with the upper target, sending SB_LINELEFT while moving.
  int ScrollRight() override;
  double LowerTarget() const { return m_lower; }
  double UpperTarget() const { return m_upper; }

 public slots:
  /// Moves left by n steps (the joystick's WM_XSB_SCROLLLEFT).
  void ScrollLeftSteps(int n);
  /// Moves right by n steps (WM_XSB_SCROLLRIGHT).
  void ScrollRightSteps(int n);
  /// Sends SB_ENDSCROLL (WM_XSB_ENDSCROLL).
  void EndScroll();

 protected:
  bool event(QEvent* e) override;
  QString ChannelTip(int x) const override;
  void RestoreStep(int n) override { SetScrollPos(ValueOfStep(n), false); }

 private:
  double ValueOfStep(int n) const;
  void ScrollBySteps(int n, bool right);
  QPointer<CValidateEdit> m_buddy;
  int m_steps = 1024;
  double m_dpos = 0, m_dmax = 0, m_dmin = 0, m_delta = 0;
  double m_upper = 0, m_lower = 0;
  bool m_updateBuddy = true;
};
