// Stacking windows: the buffered picture a control repaints from, the scrolling child window,
// the rollup control of pages under rounded headers, the collapsible panel that opens and
// closes its panels with a short transition, the resizing dialog that ignores sizes below
// its creation size, and the high-resolution timer.
#pragma once

#include "shared/layout/dlglayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// The picture kept between paints (Qt already double-buffers widgets: this only keeps a
/// picture that a control redraws when dirty).
class CBufferMemDC {
 public:
  /// A picture of the rectangle's size (another rectangle replaces the picture); whether
  /// one exists.
  bool Prepare(const QRect& rect);
  void Reset();
  bool IsDirty() const { return m_picture.isNull() || m_dirty; }
  void SetDirty() { m_dirty = true; }
  void SetClean() { m_dirty = false; }
  QPixmap& GetBitmap() { return m_picture; }
  const QRect& GetRect() const { return m_rect; }

 private:
  QPixmap m_picture;
  QRect m_rect;
  bool m_dirty = true;
};

/// Drawing into a `CBufferMemDC`'s picture, copied to the target by `Flush`. A printer is
/// never buffered: drawing goes straight to it.
class CMemoryDC {
 public:
  CMemoryDC(QPainter& target, const QRect& bufferRect, const QRect& drawRect, CBufferMemDC& buffer);
  ~CMemoryDC();
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  /// The painter to draw with: the picture's while buffering, else the target.
  QPainter& GetDrawDC();
  bool IsBuffering() const { return m_buffering; }
  /// Copies the drawing rectangle to the target when buffering and at least `interval` ms
  /// passed since the last copy (0: always); whether it copied.
  bool Flush(int interval = 0);

 private:
  QPainter& m_target;
  CBufferMemDC& m_buffer;
  QRect m_rect;
  bool m_buffering;
  QPainter m_painter;
  QElapsedTimer m_sinceFlush;
};

/// A child window with scroll bars over a display larger than its client area.
class CScrollWnd : public QAbstractScrollArea {
 public:
  /// Lines scrolled by a line step, in pixels.
  static constexpr int kLineStep = 60;
  explicit CScrollWnd(QWidget* parent = nullptr);
  /// The size of what the window shows; the scroll bars follow.
  void SetDisplaySize(int width, int height);
  QSize GetDisplaySize() const { return m_display; }
  QPoint GetScrollPosition() const;
  void UpdateScrollBars();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize m_display;
};

/// Pages under rounded headers, stacked vertically and scrolled: a click on a header opens
/// or closes its page. The scrollable height is the pages' (open: client height + 47,
/// closed: 48, without window: 8) less 40.
class CRollupCtrl : public CScrollWnd {
 public:
  static constexpr int kMinimumWidth = 250;
  explicit CRollupCtrl(QWidget* parent = nullptr);
  ~CRollupCtrl() override;

  /// Adds a page (`index` < 0 or past the end: appended); -1 for a null window. A page added
  /// without header, or open, is fixed: clicks and `OpenPage` leave it.
  int AddPage(const QString& title, QWidget* page, bool open = true, bool noHeader = false, bool ownsWindow = true,
              int index = -1);
  void DeletePage(int index);
  void DeleteAllPages();
  void OpenPage(int index, bool open);
  void OpenAllPages(bool open);
  void EnablePage(int index, bool enable);
  int MovePage(int from, int to);
  bool IsPageOpen(int index) const;
  bool IsPageEnabled(int index) const;
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  /// The header rectangle of a page as last laid out (viewport coordinates).
  QRect HeaderRect(int index) const;
  void UpdateLayout();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Page {
    QPointer<QWidget> window;
    QString title;
    bool open, fixed, enabled = true, ownsWindow, noHeader;
    QRect header;
  };
  void PlacePages();
  std::vector<Page> m_pages;
  int m_minimumWidth = kMinimumWidth;
  CBufferMemDC m_buffer;
};

/// Panels (adopted child windows) stacked vertically under headers; a click on a header
/// opens or closes its panel with a transition of 250 ms (timer of 30 ms), the others move
/// with it. `transition` tells the owner when one starts (1) and ends (2).
class CCollapsiblePanel : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum Option : int {
    kNoAnimation = 0x1,
    kFlatHeaders = 0x2,
    kEnableWindows = 0x4,
    kKeepImages = 0x8,
    kOwnerDraw = 0x10,
    kNoIcon = 0x20,
    kRightHotArea = 0x40,
    kOwnScrollBar = 0x80,
    kActiveColours = 0x100,
  };
  enum : int { kTransitionStart = 1, kTransitionEnd = 2, kTimerPeriod = 30, kTransitionTime = 250 };
  /// The time in milliseconds (a monotonic clock unless replaced).
  using Clock = std::function<qint64()>;

  explicit CCollapsiblePanel(QWidget* parent = nullptr);
  ~CCollapsiblePanel() override;

  int AddPanel(QWidget* window, const QString& caption);
  /// Opens or closes a panel (with a transition when animating); false for a bad index.
  bool OpenPanel(int index, bool open, bool animate = true);
  bool IsPanelOpen(int index) const;
  bool IsPanelEnabled(int index) const;
  void EnablePanel(int index, bool enable);
  void SetActivePanel(int index) { m_active = index; }
  int GetActivePanel() const { return m_active; }
  int GetPanelCount() const { return static_cast<int>(m_panels.size()); }
  int SetOptions(int options);
  void SetAnimationTime(int ms) { m_transitionTime = ms; }
  void SetMargins(int horizontal, int vertical);
  void SetSpacing(int spacing);
  /// The panel's content rectangle (with its header when asked), in viewport coordinates.
  QRect GetPanelRect(int index, bool withHeader) const;
  /// The current height of a panel's window.
  int PanelHeight(int index) const;
  void ArrangePanels();
  void UpdateScrollRange();
  /// Replaces the clock (tests fix the time); the previous one.
  Clock SetClock(Clock clock);
  /// One tick of the transition timer.
  void OnTimerTick();

 signals:
  void transition(int code, torvik_10102006::CCollapsiblePanel* panel);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Panel {
    QPointer<QWidget> window;
    QString caption;
    bool enabled = true, open = true;
    int fullHeight = 0, height = 0;
    qint64 end = 0;
  };
  int HeaderHeight() const;
  QRect HitArea(int index) const;
  std::vector<Panel> m_panels;
  int m_active = -1;
  int m_options = 0;
  int m_marginX = 10, m_marginY = 12, m_spacing = 8;
  int m_transitionTime = kTransitionTime;
  QBasicTimer m_timer;
  Clock m_clock;
};

/// A resizing dialog that ignores sizes below its creation size: its controls stay where
/// they are.
class CQivResizingDialog : public CResizingDialog {
 public:
  explicit CQivResizingDialog(unsigned templateId, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

/// Elapsed time on a monotonic high-resolution clock, in microseconds.
class CHighResTimer {
 public:
  void Start();
  void Stop();
  /// Microseconds from the start to the stop, or to now while running.
  double GetElapsed();
  double GetElapsedMilliseconds() { return GetElapsed() * 0.001; }
  double GetElapsedSeconds() { return GetElapsed() * 0.000001; }

 private:
  QElapsedTimer m_clock;
  qint64 m_start = 0, m_stop = 0;
  bool m_stopped = false;
};

}  // namespace torvik_10102006
