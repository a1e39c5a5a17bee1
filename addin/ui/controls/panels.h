// Stacking windows: the buffered picture a control repaints from, the scrolling child window,
// the rollup control of pages under rounded headers, the collapsible panel that opens and
// closes its panels with a short transition, the resizing dialog that ignores sizes below
// its creation size, and the high-resolution timer.
#pragma once

#include "shared/layout/dlglayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// The picture kept between paints (Qt already double-buffers widgets: this only keeps a
/// picture that a control redraws when dirty).
class CBufferMemDC {
 public:
  /// Shown once when a picture cannot be made; the buffer then draws straight to the target.
  static constexpr const wchar_t* kAllocationFailedText =
      L"Cannot allocate background bitmap for screen buffering. Perhaps your system has not much memory. "
      L"Screen buffering will be turned off";
  /// A picture of the rectangle's size (another rectangle replaces the picture); whether
  /// one exists. A picture that cannot be made is reported once and buffering stays off.
  bool Prepare(const QRect& rect);
  /// Makes the pictures (a null picture when it cannot); tests replace it. Returns the
  /// previous one; null restores the default.
  using PictureMaker = std::function<QPixmap(const QSize& size)>;
  static PictureMaker SetPictureMaker(PictureMaker maker);
  void Reset();
  bool IsDirty() const { return m_picture.isNull() || m_dirty; }
  void SetDirty() { m_dirty = true; }
  void SetClean() { m_dirty = false; }
  QPixmap& GetBitmap() { return m_picture; }
  const QRect& GetRect() const { return m_rect; }
  bool IsBufferingOff() const { return m_off; }
  /// Shifts the picture's content by (dx, dy) inside the picture; nothing without one.
  void Scroll(int dx, int dy);

 private:
  QPixmap m_picture;
  QRect m_rect;
  bool m_dirty = true;
  bool m_off = false;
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
  /// When buffering, copies the drawing rectangle into another buffer's picture (its
  /// rectangle's top-left corner being the picture's origin).
  void SaveTo(CBufferMemDC& buffer);
  /// When buffering, copies another buffer's picture back into the drawing rectangle.
  void RestoreFrom(CBufferMemDC& buffer);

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
  /// A bare scroll window's picture of its state: green background, a red frame around what
  /// it scrolls, its page, display and client sizes; its scroll position in the frame's title.
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  /// One line step (60 pixels) per notch at the system's three lines a notch:
  /// lines x (|delta| / 120) / 3 steps, at least one; a whole page when the system scrolls by
  /// pages. Ignored when nothing can scroll vertically.
  void wheelEvent(QWheelEvent* event) override;

 private:
  QSize m_display;
};

/// The messages a stacking control hands on to every page window with the same parameters.
inline constexpr int kForwardedMessages[] = {3032, 3036};
/// Sends a `tvk::CControlMessage` of those numbers on to each window; whether the event was
/// one of them (it is then accepted).
bool ForwardToPages(QEvent* event, const std::vector<QWidget*>& windows);

/// Pages under rounded headers, stacked vertically and scrolled: a click on a header opens
/// or closes its page. The scrollable height is the pages' (open: client height + 47,
/// closed: 48, without window: 8) less 40.
class CRollupCtrl : public CScrollWnd {
 public:
  static constexpr int kMinimumWidth = 250;
  /// Creates a page window with the control as parent (null when that fails).
  using PageFactory = std::function<QWidget*(QWidget* parent)>;
  /// A page's record.
  struct Page {
    QPointer<QWidget> window;
    QString title;
    bool open, fixed, enabled = true, ownsWindow, noHeader;
    QRect header;
    QPixmap picture;
    bool pictureRecoloured = false;
  };

  explicit CRollupCtrl(QWidget* parent = nullptr);
  ~CRollupCtrl() override;

  /// Adds a page (`index` < 0 or past the end: appended); -1 for a null window. A page added
  /// without header, or open, is fixed: clicks and `OpenPage` leave it. The picture (none
  /// when null) sits at the header's left end, standing out above it.
  int AddPage(const QString& title, QWidget* page, bool open = true, bool noHeader = false, bool ownsWindow = true,
              int index = -1, const QPixmap& picture = QPixmap());
  /// A page made by `factory` from the dialog template, owned by the control; -1 when the
  /// factory makes none.
  int AddPageFromClass(const QString& title, unsigned templateId, const PageFactory& factory,
                       const QPixmap& picture = QPixmap(), bool open = true, bool noHeader = false, int index = -1);
  void DeletePage(int index);
  void DeleteAllPages();
  void OpenPage(int index, bool open);
  void OpenAllPages(bool open);
  void EnablePage(int index, bool enable);
  void EnableAllPages(bool enable);
  int MovePage(int from, int to);
  bool IsPageOpen(int index) const;
  bool IsPageEnabled(int index) const;
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  /// The page's record; null outside the list.
  const Page* GetPage(int index) const;
  /// Sends the message (zero parameters) to the page's window; whether it handled it.
  bool SendToPage(int message, int index);
  void SetBackColour(const QColor& colour);
  /// The colour of the pictures' transparent pixels.
  void SetKeyColour(const QColor& colour);
  void SetHeaderColour(const QColor& colour);
  void SetTextColour(const QColor& colour);
  /// The pictures at the right end of a closed or open page's header (none when null).
  void SetClosedPicture(const QPixmap& picture);
  void SetOpenPicture(const QPixmap& picture);
  QColor GetBackColour() const { return m_back; }
  QColor GetHeaderColour() const { return m_headerColour; }
  QColor GetKeyColour() const { return m_key; }
  /// The header rectangle of a page as last laid out (viewport coordinates).
  QRect HeaderRect(int index) const;
  /// Where a page's title is centred: from 30 pixels left of its header band to the band's
  /// right, from 2 pixels below the band's top to its bottom; empty without a header.
  QRect TitleRect(int index) const;
  void UpdateLayout();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  /// A new size lays the pages out again, so that the display follows the width.
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  /// The picture with its key colour pixels changed: above the band `bandTop` (picture
  /// rows) to `above`, the others to `inside`.
  QPixmap Recoloured(const QPixmap& picture, int bandTop, const QColor& above, const QColor& inside) const;
  void PlacePages();
  /// A setting changed: the control is laid out and drawn again.
  template <class Value>
  void Change(Value& setting, const Value& value)
  {
    setting = value;
    UpdateLayout();
  }
  std::vector<Page> m_pages;
  int m_minimumWidth = kMinimumWidth;
  CBufferMemDC m_buffer;
  QColor m_back, m_key, m_headerColour, m_text;
  QPixmap m_closedPicture, m_openPicture;
  bool m_closedRecoloured = false, m_openRecoloured = false;
};

/// Panels (adopted child windows) stacked vertically under headers; a click on a header
/// opens or closes its panel with a transition of 250 ms (timer of 30 ms), the others move
/// with it. `transition` tells the owner when one starts (1) and ends (2). Each header shows
/// an optional image of the control's image list, the caption and an open or closed icon.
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
  /// The image lists `SetImageList` takes.
  enum : int { kNormalImages = 0, kDisabledImages = 2 };
  /// The state an owner-drawn header is drawn in.
  enum : int { kStateSelected = 0x1, kStateDisabled = 0x4, kStateInactive = 0x80 };
  /// The appearance table's entries.
  enum Colour : int {
    kBackground,
    kCaptionText,
    kDisabledText,
    kActiveText,
    kFirst,
    kSecond,
    kDisabledFirst,
    kDisabledSecond,
    kActiveFirst,
    kActiveSecond,
    kBorder,
    kColourCount
  };
  struct Appearance {
    std::array<QColor, kColourCount> colours;
    int cornerSize = 10;
  };
  /// The time in milliseconds (a monotonic clock unless replaced).
  using Clock = std::function<qint64()>;

  explicit CCollapsiblePanel(QWidget* parent = nullptr);
  ~CCollapsiblePanel() override;

  /// Adopts the window as a panel under a header with the caption, the image of that index
  /// (-1: none) and the caption's colour (invalid: the table's); the panel's index.
  int AddPanel(QWidget* window, const QString& caption, int image = -1, const QColor& text = QColor());
  /// Opens or closes a panel (with a transition when animating); false for a bad index.
  bool OpenPanel(int index, bool open, bool animate = true);
  bool IsPanelOpen(int index) const;
  bool IsPanelEnabled(int index) const;
  void EnablePanel(int index, bool enable);
  void SetActivePanel(int index);
  int GetActivePanel() const { return m_active; }
  int GetPanelCount() const { return static_cast<int>(m_panels.size()); }
  int SetOptions(int options);
  void SetAnimationTime(int ms) { m_transitionTime = ms; }
  void SetMargins(int horizontal, int vertical);
  void SetSpacing(int spacing);
  int GetSpacing() const { return m_spacing; }
  /// The panel's own colours (invalid: the table's).
  void SetPanelColours(int index, const QColor& text, const QColor& first, const QColor& second);
  void SetColours(const Appearance& appearance);
  const Appearance& GetColours() const { return m_appearance; }
  /// The normal (0) or disabled (2) images of the headers; the control keeps a copy.
  void SetImageList(const std::vector<QPixmap>& images, int which = kNormalImages);
  /// The closed and open icons from the add-in's icons of those identifiers.
  void SetIcons(int closedId, int openId);
  /// The closed and open icons as given.
  void SetIconHandles(const QIcon& closed, const QIcon& open);
  /// A border in the table's border colour around each panel's content.
  void SetBorder(bool border);
  bool HasBorder() const { return m_border; }
  /// The panel's content rectangle (with its header band when asked), in viewport
  /// coordinates.
  QRect GetPanelRect(int index, bool withHeader) const;
  /// The current height of a panel's window.
  int PanelHeight(int index) const;
  /// The header heights (without and with an image) from the font and the images; the
  /// headers' pictures are drawn again.
  void UpdateMetrics();
  int HeaderHeight() const { return m_headerHeight; }
  int HeaderHeightWithImage() const { return m_headerImageHeight; }
  void ArrangePanels();
  void UpdateScrollRange();
  /// Replaces the clock (tests fix the time); the previous one.
  Clock SetClock(Clock clock);
  /// One tick of the transition timer.
  void OnTimerTick();

 signals:
  void transition(int code, torvik_10102006::CCollapsiblePanel* panel);
  /// With `kOwnerDraw`: the owner draws the header of the panel `index` on `painter` inside
  /// `rect`, in `state` (the `kState...` bits).
  void drawHeader(int index, int state, QPainter* painter, const QRect& rect, torvik_10102006::CCollapsiblePanel* panel);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  /// (|delta| - 1) / 40 + 1 line steps, down for a negative delta.
  void wheelEvent(QWheelEvent* event) override;

 private:
  /// Watches a panel's window and every control in it (a press there activates the panel).
  void Watch(QObject* object);
  /// The panel whose window is the widget or holds it; -1 when none.
  int PanelOf(const QObject* object) const;
  struct Panel {
    QPointer<QWidget> window;
    QString caption;
    int image = -1;
    bool enabled = true, open = true;
    QColor text, first, second;
    QPixmap header;
    int fullHeight = 0, height = 0;
    qint64 end = 0;
  };
  int BandHeight(const Panel& panel) const;
  QRect HitArea(int index) const;
  QPixmap HeaderPicture(int index, const QSize& size);
  void DrawHeader(QPainter& painter, int index);
  std::vector<Panel> m_panels;
  int m_active = -1;
  int m_options = 0;
  int m_marginX = 10, m_marginY = 12, m_spacing = 8;
  int m_headerHeight = 22, m_headerImageHeight = 22;
  int m_transitionTime = kTransitionTime;
  Appearance m_appearance;
  std::vector<QPixmap> m_images, m_disabledImages;
  QIcon m_closedIcon, m_openIcon;
  bool m_border = false;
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
