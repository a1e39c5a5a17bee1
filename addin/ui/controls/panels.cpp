// The buffered picture, the scrolling window, the rollup control, the collapsible panel,
// the resizing dialog variant and the high-resolution timer.
#include "addin/ui/controls/panels.h"

#include "addin/ui/dialog_icons.h"
#include "platform/ui/message_service.h"
#include "shared/controls/control_message.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace torvik_10102006 {

// ---- CBufferMemDC and CMemoryDC ----

namespace {

// The maker lives in a function-local static, so every buffer shares one and it is constructed on
// first use, whatever the order in which other static objects start. SetPictureMaker and Prepare
// both work on it through the returned reference.
CBufferMemDC::PictureMaker& PictureMakerSlot()
{
  static CBufferMemDC::PictureMaker maker;
  return maker;
}

}  // namespace

// Hands back the former maker so that the caller can put it back later. With an empty maker
// Prepare falls back to a plain QPixmap of the wanted size.
CBufferMemDC::PictureMaker CBufferMemDC::SetPictureMaker(PictureMaker maker)
{
  return std::exchange(PictureMakerSlot(), std::move(maker));
}

// Makes sure there is a picture for exactly this rectangle and tells whether there is one. An
// unchanged rectangle keeps the picture and its content; an empty one yields false without a
// message. After a failed allocation m_off stops further attempts, and Reset does not clear it.
bool CBufferMemDC::Prepare(const QRect& rect)
{
  // Position counts as well as size: moving from (0, 0, 100, 50) to (10, 0, 100, 50) also drops
  // the picture. The old picture is released before the new one is asked for, so the two do not
  // need memory at once.
  if (!m_picture.isNull() && rect != m_rect) Reset();
  if (m_picture.isNull() && !m_off && !rect.isEmpty()) {
    m_rect = rect;
    m_picture = PictureMakerSlot() ? PictureMakerSlot()(rect.size()) : QPixmap(rect.size());
    if (m_picture.isNull()) {
      // Set before the message is shown: a paint that arrives while the message is up then gets
      // false from Prepare and draws directly, instead of trying again and raising a second
      // message.
      m_off = true;
      m_rect = QRect();
      tvk::ui::ShowMessage({kAllocationFailedText, L"Torvik"});
    }
  }
  return !m_picture.isNull();
}

// Moves the pixels already drawn. The strip uncovered by the move keeps its old pixels and m_dirty
// is left as it is, so the caller has to redraw that strip itself.
void CBufferMemDC::Scroll(int dx, int dy)
{
  if (m_picture.isNull()) return;
  // One copy inside the picture: the part that stays visible moves by (dx, dy).
  if (std::abs(dx) >= m_rect.width() || std::abs(dy) >= m_rect.height()) return;
  m_picture.scroll(dx, dy, m_picture.rect());
}

// Gives up the picture and marks the content dirty, because whatever picture Prepare makes next
// starts without the old drawing.
void CBufferMemDC::Reset()
{
  m_picture = QPixmap();
  m_dirty = true;
  m_rect = QRect();
}

// An empty draw rectangle stands for the whole buffer rectangle. Paged devices such as printers
// and PDF writers are not buffered: drawing goes straight to them and is not turned into a bitmap
// first.
CMemoryDC::CMemoryDC(QPainter& target, const QRect& bufferRect, const QRect& drawRect, CBufferMemDC& buffer)
    : m_target(target), m_buffer(buffer), m_rect(drawRect.isEmpty() ? bufferRect : drawRect),
      m_buffering(dynamic_cast<QPagedPaintDevice*>(target.device()) == nullptr)
{
  m_sinceFlush.start();
  if (m_buffering && m_buffer.Prepare(bufferRect)) {
    m_painter.begin(&m_buffer.GetBitmap());
    // The clip is set before the window, while coordinates are still picture pixels, hence the
    // translation. Set after it, the translated rectangle would be shifted a second time.
    m_painter.setClipRect(m_rect.translated(-bufferRect.topLeft()));
    // Window and viewport map the target's coordinates onto the picture: with a buffer rectangle
    // at (30, 40), drawing at (30, 40) lands on picture pixel (0, 0). Callers so use the same
    // coordinates whether they draw buffered or not.
    m_painter.setWindow(QRect(bufferRect.topLeft(), bufferRect.size()));
    m_painter.setViewport(QRect(QPoint(0, 0), bufferRect.size()));
  } else {
    // No picture, so GetDrawDC hands out the target itself, and Flush, SaveTo and RestoreFrom do
    // nothing.
    m_buffering = false;
  }
}

// Ends the drawing without copying it to the target. What has not been through Flush stays in the
// buffer's picture and does not reach the screen.
CMemoryDC::~CMemoryDC()
{
  if (m_painter.isActive()) m_painter.end();
}

QPainter& CMemoryDC::GetDrawDC() { return m_buffering ? m_painter : m_target; }

// Copies the draw rectangle from the picture to the target. An interval of 0 copies at once;
// otherwise the copy is skipped until that many milliseconds have passed since the last one or
// since construction: with 50, a call after 30 ms returns false. Also false when drawing is
// direct, as there is nothing to copy.
bool CMemoryDC::Flush(int interval)
{
  if (!m_buffering) return false;
  if (interval != 0 && m_sinceFlush.elapsed() < interval) return false;
  const QRect source = m_rect.translated(-m_buffer.GetRect().topLeft());
  m_target.drawPixmap(m_rect.topLeft(), m_buffer.GetBitmap(), source);
  m_sinceFlush.restart();
  return true;
}

// Copies the draw rectangle into another buffer at the same target coordinates: a rectangle at
// (50, 60) goes to pixel (0, 10) of a buffer whose rectangle starts at (50, 50). The other buffer
// must already hold a picture; a copy onto itself is skipped.
void CMemoryDC::SaveTo(CBufferMemDC& buffer)
{
  if (!m_buffering || buffer.GetBitmap().isNull() || &buffer == &m_buffer) return;
  QPainter copy(&buffer.GetBitmap());
  // Source mode replaces the pixels, transparency included, instead of blending them over the old
  // content.
  copy.setCompositionMode(QPainter::CompositionMode_Source);
  copy.drawPixmap(m_rect.topLeft() - buffer.GetRect().topLeft(), m_buffer.GetBitmap(),
                  m_rect.translated(-m_buffer.GetRect().topLeft()));
}

// The reverse of SaveTo: brings the draw rectangle back from the other buffer's picture, under the
// same conditions. The result shows on the target after the next Flush.
void CMemoryDC::RestoreFrom(CBufferMemDC& buffer)
{
  if (!m_buffering || buffer.GetBitmap().isNull() || &buffer == &m_buffer) return;
  // Through the drawing painter: its coordinates are the target's.
  m_painter.save();
  // Set between save and restore, so that the replacing mode does not carry over into what the
  // caller draws next.
  m_painter.setCompositionMode(QPainter::CompositionMode_Source);
  m_painter.drawPixmap(m_rect.topLeft(), buffer.GetBitmap(), m_rect.translated(-buffer.GetRect().topLeft()));
  m_painter.restore();
}

// ---- CScrollWnd ----

CScrollWnd::CScrollWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
  // The vertical bar is shown at all times and merely disabled when there is nothing to scroll, so
  // the viewport's width does not jump when the display's height changes.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->setSingleStep(kLineStep);
  horizontalScrollBar()->setSingleStep(kLineStep);
}

void CScrollWnd::SetDisplaySize(int width, int height)
{
  m_display = QSize(width, height);
  UpdateScrollBars();
}

QPoint CScrollWnd::GetScrollPosition() const
{
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Sets page, range and position of both bars from the display size and the client size. Old page
// and old position are read first, because setting the new page and range would lose them.
void CScrollWnd::UpdateScrollBars()
{
  // The client area as it would be without scroll bars: the room inside the frame, bars
  // included, so that a window as wide as the display wants no horizontal bar though its
  // vertical bar takes part of it.
  const QSize client = contentsRect().marginsRemoved(viewportMargins()).size();
  const struct {
    QScrollBar* bar;
    int client, display;
  } axes[] = {{horizontalScrollBar(), client.width(), m_display.width()},
              {verticalScrollBar(), client.height(), m_display.height()}};
  for (const auto& axis : axes) {
    // The position keeps its place in proportion to the page (page 298 at 120, then a page
    // of 148: 59), then stays within what there is to scroll.
    const int oldPage = axis.bar->pageStep();
    int position = axis.bar->value();
    // Skipped while the page is still 0, which would divide by zero. The product is taken in 64
    // bits, as position times client size may exceed an int.
    if (oldPage > 0 && position > 0) position = static_cast<int>(static_cast<long long>(position) * axis.client / oldPage);
    // With a display of 500 and a client of 200 the position is held to 299 at most. A display
    // smaller than the client makes the bound negative, and the outer max turns that into 0.
    position = std::max(0, std::min(position, axis.display - axis.client - 1));
    // A bar that has nothing to scroll stays, disabled.
    axis.bar->setPageStep(axis.client);
    // The range comes before the value, since a scroll bar clamps a new value to the range it has
    // at that moment.
    axis.bar->setRange(0, std::max(0, axis.display - axis.client));
    axis.bar->setValue(position);
    axis.bar->setEnabled(axis.display > axis.client);
  }
  setHorizontalScrollBarPolicy(m_display.width() > client.width() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void CScrollWnd::paintEvent(QPaintEvent*)
{
  // A bare scroll window shows its own state: what it scrolls and where it stands.
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), QColor(0, 255, 0));
  const QPoint position = GetScrollPosition();
  painter.setPen(QColor(255, 0, 0));
  // The outline of the whole display, moved by the scroll position. One pixel is taken off each
  // dimension because drawRect with a thin pen draws one pixel beyond the rectangle's size.
  painter.drawRect(QRect(-position, m_display).adjusted(0, 0, -1, -1));
  painter.setPen(Qt::black);
  const QRect client = viewport()->rect();
  const int line = painter.fontMetrics().height();
  // The page size is given as 0 along an axis whose display fits the client, that is where nothing
  // is scrolled.
  const QString texts[] = {
      QString::asprintf("PageSize: %d x %d", m_display.width() > client.width() ? client.width() : 0,
                        m_display.height() > client.height() ? client.height() : 0),
      QString::asprintf("DisplaySize: %d x %d", m_display.width(), m_display.height()),
      QString::asprintf("ClientRect(x,y,cx,cy): %d, %d, %d, %d", client.x(), client.y(), client.width(),
                        client.height())};
  for (int i = 0; i < 3; ++i) painter.drawText(QPoint(10 - position.x(), 10 + (i + 1) * line - position.y()), texts[i]);
  if (window() != this) {
    window()->setWindowTitle(QString::asprintf("TestScroll (ScrollPos: %d, %d)", position.x(), position.y()));
  }
}

void CScrollWnd::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void CScrollWnd::wheelEvent(QWheelEvent* event)
{
  QScrollBar* bar = verticalScrollBar();
  const int delta = event->angleDelta().y();
  if (bar->maximum() <= bar->minimum() || delta == 0) {
    // Left unaccepted when there is nothing to scroll or no vertical movement, so that Qt offers
    // the event to the parent widget.
    event->ignore();
    return;
  }
  const int lines = QApplication::wheelScrollLines();
  if (lines <= 0 || lines > 100) {
    // The system scrolls by whole pages.
    bar->triggerAction(delta > 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
  } else {
    // Integer arithmetic, with one step at least: 3 lines and a delta of 120 give 1 step, a delta
    // of 240 gives 2, and a fine wheel's delta of 60 gives 0, which is raised to 1.
    const int steps = std::max(1, lines * (std::abs(delta) / 120) / 3);
    for (int i = 0; i < steps; ++i) {
      bar->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    }
  }
  event->accept();
}

// ---- CRollupCtrl ----

namespace {

// The rollup's layout: header band offsets and heights, and each page's share of the height.
constexpr int kSide = 20, kBand = 20, kOpenExtra = 47, kClosedHeight = 48, kEmptyHeight = 8, kTopGap = 40;
// Added below a page without a header in place of kTopGap: an open page 100 pixels high moves the
// next one down by 110 instead of 140.
constexpr int kNoHeaderGap = 10;
const QColor kRollupBackground(100, 149, 237), kRollupHeader(200, 215, 245), kRollupText(0, 0, 128);
// The pictures' colour taken as transparent.
const QColor kRollupKey(255, 0, 128);
// The title starts this far left of the header band, and 2 pixels below its top.
constexpr int kTitleLeft = 30, kTitleTop = 2;

}  // namespace

// Passes a control message on to all the given windows if its number is in kForwardedMessages, and
// accepts it. The windows' answers are not looked at. True means the event is dealt with, so the
// callers leave out their base class's event handling.
bool ForwardToPages(QEvent* event, const std::vector<QWidget*>& windows)
{
  if (event->type() != tvk::CControlMessage::EventType()) return false;
  // This cast is valid only because the event type was compared just above.
  const auto* message = static_cast<const tvk::CControlMessage*>(event);
  if (std::find(std::begin(kForwardedMessages), std::end(kForwardedMessages), message->Message()) ==
      std::end(kForwardedMessages)) {
    return false;
  }
  for (QWidget* window : windows) {
    tvk::SendControlMessage(window, message->Message(), message->WParam(), message->LParam());
  }
  event->accept();
  return true;
}

CRollupCtrl::CRollupCtrl(QWidget* parent)
    : CScrollWnd(parent), m_back(kRollupBackground), m_key(kRollupKey), m_headerColour(kRollupHeader),
      m_text(kRollupText)
{
  setObjectName("RollupCtrl");
}

// The pages go while the members used by the layout are still alive, since DeletePage lays out
// again after each removal.
CRollupCtrl::~CRollupCtrl() { DeleteAllPages(); }

// Takes the window in as a child of the viewport and returns the index the page really got, or -1
// without a window. Inserting before the end shifts the indices of the pages behind it.
int CRollupCtrl::AddPage(const QString& title, QWidget* page, bool open, bool noHeader, bool ownsWindow, int index,
                         const QPixmap& picture)
{
  if (page == nullptr) return -1;
  page->setParent(viewport());
  Page record{page, title, open, noHeader ? true : open, true, ownsWindow, noHeader, QRect(), picture, false};
  // A negative index or one past the end means append: with 3 pages, -1 and 7 both become 3.
  if (index < 0 || index >= GetPageCount()) index = GetPageCount();
  m_pages.insert(m_pages.begin() + index, record);
  // The 40 are the two side margins of kSide that PlacePages takes off again: a window 200 wide
  // asks for 240 and gets 200 back. The value only grows here, so the widest window added so far
  // sets the width of all pages.
  m_minimumWidth = std::max(m_minimumWidth, page->width() + 40);
  UpdateLayout();
  return index;
}

// Lets the factory build the window with the viewport as its parent and adds it as an owned
// window, so DeletePage deletes it. The template id is kept as a property of the window. An empty
// factory, or one that returns null, gives -1 and adds nothing.
int CRollupCtrl::AddPageFromClass(const QString& title, unsigned templateId, const PageFactory& factory,
                                  const QPixmap& picture, bool open, bool noHeader, int index)
{
  QWidget* page = factory ? factory(viewport()) : nullptr;
  if (page == nullptr) return -1;
  page->setProperty("templateId", templateId);
  return AddPage(title, page, open, noHeader, true, index, picture);
}

// The pointer leads into m_pages, so it holds only until a page is added, moved or removed. Null
// for an index outside the pages.
const CRollupCtrl::Page* CRollupCtrl::GetPage(int index) const
{
  return index >= 0 && index < GetPageCount() ? &m_pages[static_cast<std::size_t>(index)] : nullptr;
}

bool CRollupCtrl::SendToPage(int message, int index)
{
  const Page* page = GetPage(index);
  return page != nullptr && tvk::SendControlMessage(page->window, message);
}

void CRollupCtrl::SetBackColour(const QColor& colour) { Change(m_back, colour); }
void CRollupCtrl::SetKeyColour(const QColor& colour) { Change(m_key, colour); }
void CRollupCtrl::SetHeaderColour(const QColor& colour) { Change(m_headerColour, colour); }
void CRollupCtrl::SetTextColour(const QColor& colour) { Change(m_text, colour); }

void CRollupCtrl::SetClosedPicture(const QPixmap& picture)
{
  // Painting recolours the stored picture in place, which uses up its key pixels, so it happens
  // once per picture. Clearing the flag makes the next paint treat the new picture.
  m_closedRecoloured = false;
  Change(m_closedPicture, picture);
}

void CRollupCtrl::SetOpenPicture(const QPixmap& picture)
{
  m_openRecoloured = false;
  Change(m_openPicture, picture);
}

// Replaces the pixels of the key colour: rows above bandTop by one colour, the rows from bandTop
// down by the other. With bandTop 0 or less the second colour is used throughout. The match is
// exact, so a shade one step away from the key stays.
QPixmap CRollupCtrl::Recoloured(const QPixmap& picture, int bandTop, const QColor& above, const QColor& inside) const
{
  // The conversion guarantees one 32-bit QRgb per pixel, which the cast of the scan line below
  // relies on.
  QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb key = m_key.rgb();
  for (int y = 0; y < image.height(); ++y) {
    const QRgb replacement = (y < bandTop ? above : inside).rgb();
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The pixel's alpha is forced to opaque before comparing, so a key pixel counts whatever its
      // transparency.
      if ((line[x] | 0xFF000000u) == key) line[x] = replacement;
    }
  }
  return QPixmap::fromImage(image);
}

bool CRollupCtrl::event(QEvent* event)
{
  std::vector<QWidget*> windows;
  for (const Page& page : m_pages) windows.push_back(page.window);
  return ForwardToPages(event, windows) || CScrollWnd::event(event);
}

void CRollupCtrl::EnableAllPages(bool enable)
{
  for (Page& page : m_pages) {
    // A page whose state really changes is closed, in both directions: enabling a page again does
    // not bring back that it was open. A page already in the wanted state keeps its open state.
    if (page.enabled != enable) page.open = false;
    page.enabled = enable;
  }
  UpdateLayout();
}

void CRollupCtrl::DeletePage(int index)
{
  if (index < 0 || index >= GetPageCount()) return;
  // A copy, since erase destroys the record while its window is still needed. The window is
  // deleted after the record has left m_pages, so events caused by the deletion no longer find the
  // page.
  Page page = m_pages[static_cast<std::size_t>(index)];
  m_pages.erase(m_pages.begin() + index);
  // The window pointer becomes null by itself when the window was destroyed elsewhere. A window
  // that is not owned is left alone and remains a child of the viewport.
  if (page.ownsWindow && page.window) delete page.window.data();
  UpdateLayout();
}

void CRollupCtrl::DeleteAllPages()
{
  while (!m_pages.empty()) DeletePage(0);
}

// A disabled or fixed page keeps its state; the layout is run again all the same.
void CRollupCtrl::OpenPage(int index, bool open)
{
  if (index < 0 || index >= GetPageCount()) return;
  Page& page = m_pages[static_cast<std::size_t>(index)];
  if (page.enabled && !page.fixed) page.open = open;
  UpdateLayout();
}

void CRollupCtrl::OpenAllPages(bool open)
{
  for (Page& page : m_pages) {
    if (page.enabled && !page.fixed) page.open = open;
  }
  UpdateLayout();
}

void CRollupCtrl::EnablePage(int index, bool enable)
{
  if (index < 0 || index >= GetPageCount()) return;
  Page& page = m_pages[static_cast<std::size_t>(index)];
  if (page.enabled != enable) page.open = false;
  page.enabled = enable;
  UpdateLayout();
}

// The target index counts in the list without the moved page: with A B C D, moving 0 to 2 gives B
// C A D. Returns the new index, or -1 with nothing changed when both indices are equal or the
// source is outside the pages.
int CRollupCtrl::MovePage(int from, int to)
{
  if (from == to || from < 0 || from >= GetPageCount()) return -1;
  const int count = GetPageCount();
  Page page = m_pages[static_cast<std::size_t>(from)];
  m_pages.erase(m_pages.begin() + from);
  // After the erase GetPageCount is one smaller, so this is the last place: with 4 pages a target
  // of -1 becomes 3.
  if (to < 0 || to >= count) to = GetPageCount();
  to = std::min(to, GetPageCount());
  m_pages.insert(m_pages.begin() + to, page);
  UpdateLayout();
  return to;
}

bool CRollupCtrl::IsPageOpen(int index) const
{
  return index >= 0 && index < GetPageCount() && m_pages[static_cast<std::size_t>(index)].open;
}

bool CRollupCtrl::IsPageEnabled(int index) const
{
  return index >= 0 && index < GetPageCount() && m_pages[static_cast<std::size_t>(index)].enabled;
}

QRect CRollupCtrl::HeaderRect(int index) const
{
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].header : QRect();
}

// The band widened to the left by kTitleLeft. As paintEvent centres the title in it, the title
// stands 15 pixels left of the band's own centre. Empty for a page without a header or an index
// outside the pages.
QRect CRollupCtrl::TitleRect(int index) const
{
  const Page* page = GetPage(index);
  if (page == nullptr || page->noHeader) return {};
  const QRect& band = page->header;
  return QRect(QPoint(band.left() - kTitleLeft, band.top() + kTitleTop), band.bottomRight());
}

void CRollupCtrl::resizeEvent(QResizeEvent* event)
{
  CScrollWnd::resizeEvent(event);
  UpdateLayout();
}

// Adds up the display height, sets the scroll bars from it and then places the pages. The order
// matters: SetDisplaySize may move the scroll position, which PlacePages reads. Run after each
// change to the pages, their state or the viewport's size.
void CRollupCtrl::UpdateLayout()
{
  const int width = std::max(viewport()->width(), m_minimumWidth);
  int height = 0;
  for (const Page& page : m_pages) {
    if (!page.window) {
      height += kEmptyHeight;
    } else {
      // An open page 100 pixels high and a closed one give 147 + 48 = 195, less kTopGap 155.
      height += page.open ? page.window->height() + kOpenExtra : kClosedHeight;
    }
  }
  if (height > kTopGap) height -= kTopGap;
  if (!m_pages.empty()) SetDisplaySize(width, height);
  PlacePages();
  m_buffer.SetDirty();
  viewport()->update();
}

// Walks down the pages from the negated scroll position, storing each header in viewport
// coordinates, where paintEvent and mousePressEvent use it. Unscrolled, a first open page 100
// pixels high has its band at 20 to 39 and its window at 41 to 140; the next band starts at 160.
void CRollupCtrl::PlacePages()
{
  const QPoint scroll = GetScrollPosition();
  int y = -scroll.y();
  const int x0 = -scroll.x();
  for (Page& page : m_pages) {
    // The right edge comes from m_minimumWidth and not from the viewport, so the pages keep their
    // width when the control is made wider.
    const int left = x0 + kSide, right = x0 + m_minimumWidth - kSide;
    const int top = y + kSide;
    // The band from the top to 20 pixels below it, exclusive of its bottom and right edges.
    page.header = page.noHeader ? QRect(QPoint(left, top), QPoint(right, top)) : QRect(left, top, right - left, kBand);
    const int gap = page.noHeader ? kNoHeaderGap : kTopGap;
    // A page whose window was destroyed elsewhere stays in the list and takes up just the gap.
    if (!page.window) {
      y += gap;
      continue;
    }
    if (page.open) {
      // Just below the band: its top plus 20 and one (its top and one without a header).
      const int bandBottom = page.noHeader ? top : top + kBand;
      page.window->setGeometry(left, bandBottom + 1, right - left, page.window->height());
      page.window->show();
      y += gap + page.window->height();
    } else {
      page.window->hide();
      y += gap;
    }
  }
}

// Places the pages anew instead of shifting pixels. UpdateLayout sets the bars again and may so
// come back here; this ends as soon as a bar is given the value it already has, because an
// unchanged value sends no signal.
void CRollupCtrl::scrollContentsBy(int, int) { UpdateLayout(); }

void CRollupCtrl::paintEvent(QPaintEvent*)
{
  QPainter target(viewport());
  // Everything is drawn into m_buffer at viewport coordinates. The destructor does not copy, so
  // the Flush at the end is what brings the picture to the screen.
  CMemoryDC memory(target, viewport()->rect(), viewport()->rect(), m_buffer);
  QPainter& painter = memory.GetDrawDC();
  painter.fillRect(viewport()->rect(), m_back);
  if (!m_closedRecoloured && !m_closedPicture.isNull()) {
    m_closedPicture = Recoloured(m_closedPicture, 0, m_headerColour, m_headerColour);
    m_closedRecoloured = true;
  }
  if (!m_openRecoloured && !m_openPicture.isNull()) {
    m_openPicture = Recoloured(m_openPicture, 0, m_headerColour, m_headerColour);
    m_openRecoloured = true;
  }
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    Page& page = m_pages[i];
    const QRect& band = page.header;
    if (!page.noHeader) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(m_headerColour);
      painter.setBrush(m_headerColour);
      painter.drawRoundedRect(band, 5, 5);
      painter.restore();
      // Fills the lower half over the rounded shape, so that only the upper corners stay round: in
      // a band 20 pixels high, rows 10 to 19 become square.
      painter.fillRect(band.adjusted(0, band.height() / 2, 0, 0), m_headerColour);
      painter.setPen(m_text);
      painter.drawText(TitleRect(static_cast<int>(i)), Qt::AlignCenter, page.title);
    }
    if (!page.picture.isNull()) {
      // The rows standing out above the band take the background, the others the header.
      const int bandTop = page.picture.height() - band.height();
      if (!page.pictureRecoloured) {
        page.picture = Recoloured(page.picture, bandTop, m_back, m_headerColour);
        page.pictureRecoloured = true;
      }
      // The picture's last row lies on the band's last row: with a band ending at 39, a picture 32
      // pixels high starts at 8.
      painter.drawPixmap(band.left() + 5, band.bottom() - page.picture.height() + 1, page.picture);
    }
    const QPixmap& state = page.open ? m_openPicture : m_closedPicture;
    if (!page.noHeader && !state.isNull()) {
      // 3 pixels left of the band's right end (the band's right edge is exclusive).
      painter.drawPixmap(band.left() + band.width() - state.width() - 3, band.top() + 2, state);
    }
  }
  memory.Flush(0);
}

void CRollupCtrl::mousePressEvent(QMouseEvent* event)
{
  const QPoint at = event->position().toPoint();
  for (Page& page : m_pages) {
    // The band is taken 2 pixels higher and lower than it is drawn. A press on a disabled or fixed
    // page's header toggles nothing and, like one beside the headers, ends in the base class.
    if (page.enabled && !page.fixed && page.header.adjusted(0, -2, 0, 2).contains(at)) {
      page.open = !page.open;
      UpdateLayout();
      return;
    }
  }
  CScrollWnd::mousePressEvent(event);
}

// ---- CCollapsiblePanel ----

namespace {

// The colours are read by position through indices such as kBackground, kFirst and kBorder, so
// their order here must be that of those enumerators.
CCollapsiblePanel::Appearance DefaultAppearance()
{
  CCollapsiblePanel::Appearance appearance;
  appearance.colours = {QColor(195, 199, 211), QColor(0, 0, 128),     QColor(120, 120, 120), QColor(255, 255, 255),
                        QColor(255, 255, 255), QColor(214, 215, 224), QColor(245, 245, 245), QColor(184, 184, 184),
                        QColor(45, 120, 245),  QColor(128, 128, 128), QColor(128, 128, 128)};
  appearance.cornerSize = 10;
  return appearance;
}

// The first valid colour.
QColor Either(const QColor& own, const QColor& table) { return own.isValid() ? own : table; }

}  // namespace

CCollapsiblePanel::CCollapsiblePanel(QWidget* parent)
    : QAbstractScrollArea(parent), m_appearance(DefaultAppearance())
{
  setObjectName("RollupCtrl");
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  // Without tracking, moves would arrive only while a button is held, and mouseMoveEvent could not
  // switch the cursor over the headers.
  viewport()->setMouseTracking(true);
  QElapsedTimer monotonic;
  monotonic.start();
  // The lambda carries its own copy of the started timer and gives the milliseconds since
  // construction.
  m_clock = [monotonic] { return monotonic.elapsed(); };
  UpdateMetrics();
}

CCollapsiblePanel::~CCollapsiblePanel() = default;

// The clock must be callable, as OpenPanel and OnTimerTick use it unchecked. End times are stored
// in the old clock's time, so it is best exchanged while no panel is moving.
CCollapsiblePanel::Clock CCollapsiblePanel::SetClock(Clock clock)
{
  Clock previous = std::move(m_clock);
  m_clock = std::move(clock);
  return previous;
}

// The window's height at this moment becomes the panel's full height, to which it opens later. The
// window is placed before it is shown, and show is needed because setParent hides a widget.
// Returns the new panel's index, or -1 without a window.
int CCollapsiblePanel::AddPanel(QWidget* window, const QString& caption, int image, const QColor& text)
{
  if (window == nullptr) return -1;
  window->setParent(viewport());
  Watch(window);
  Panel panel;
  panel.window = window;
  panel.caption = caption;
  panel.image = image;
  panel.text = text;
  panel.fullHeight = panel.height = window->height();
  m_panels.push_back(panel);
  ArrangePanels();
  UpdateScrollRange();
  window->show();
  return GetPanelCount() - 1;
}

// Works out the band heights and drops all cached header pictures. HeaderPicture checks nothing
// but the size, so whatever changes colours, options or state has to come through here to be seen.
void CCollapsiblePanel::UpdateMetrics()
{
  for (Panel& panel : m_panels) panel.header = QPixmap();
  // A font 18 pixels high gives 24; a small font is held at 22. With that 22, images 24 high make
  // the bands of panels with an image 29 high, and without images these stay at 22.
  m_headerHeight = std::max(fontMetrics().height() + 6, 22);
  const int imageHeight = m_images.empty() ? 0 : m_images.front().height();
  m_headerImageHeight = std::max(imageHeight + 5, m_headerHeight);
  viewport()->update();
}

int CCollapsiblePanel::BandHeight(const Panel& panel) const
{
  return panel.image >= 0 ? m_headerImageHeight : m_headerHeight;
}

// Finds a panel by adding up the ones above it, in viewport coordinates with the scroll position
// taken off. Unscrolled, with a vertical margin of 10, bands of 22, spacing of 5 and a first panel
// 100 high, the contents start at 32 and 159. Including the header moves the top up and keeps the
// bottom; otherwise a border takes one pixel from each side.
QRect CCollapsiblePanel::GetPanelRect(int index, bool withHeader) const
{
  if (index < 0 || index >= GetPanelCount()) return {};
  QRect rect = viewport()->rect().translated(0, -verticalScrollBar()->value());
  rect.adjust(m_marginX, m_marginY, -m_marginX, -m_marginY);
  int top = rect.top();
  for (int i = 0; i <= index; ++i) {
    const Panel& panel = m_panels[static_cast<std::size_t>(i)];
    top += BandHeight(panel);
    if (i == index) {
      QRect result(rect.left(), top, rect.width(), panel.height);
      if (withHeader) {
        result.setTop(top - BandHeight(panel));
      } else if (m_border) {
        result.adjust(1, 1, -1, -1);
      }
      return result;
    }
    top += panel.height + m_spacing;
  }
  return {};
}

int CCollapsiblePanel::PanelHeight(int index) const
{
  return index >= 0 && index < GetPanelCount() ? m_panels[static_cast<std::size_t>(index)].height : 0;
}

void CCollapsiblePanel::ArrangePanels()
{
  for (int i = 0; i < GetPanelCount(); ++i) {
    Panel& panel = m_panels[static_cast<std::size_t>(i)];
    if (panel.window) panel.window->setGeometry(GetPanelRect(i, false));
  }
  viewport()->update();
}

void CCollapsiblePanel::UpdateScrollRange()
{
  // With kOwnScrollBar the bar's range is left to the owner.
  if ((m_options & kOwnScrollBar) != 0 || m_panels.empty()) return;
  // The rectangle's bottom is its top plus its height (the row just below it).
  const QRect last = GetPanelRect(GetPanelCount() - 1, true);
  // Adding the scroll position turns the viewport coordinate back into a height of the content,
  // independent of how far it is scrolled. A height of 500 in a viewport of 200 gives a range of 0
  // to 301 and a line of 50.
  const int bottom = last.top() + last.height() + m_marginY + verticalScrollBar()->value();
  verticalScrollBar()->setPageStep(viewport()->height());
  // A range of 0 .. bottom with a page of the client height: the last position is the
  // bottom less a page and one.
  verticalScrollBar()->setRange(0, std::max(0, bottom - viewport()->height() + 1));
  // A line is a tenth of the whole range, the panels' full height (the bar's own maximum is
  // that height less a page, and one).
  verticalScrollBar()->setSingleStep(std::max(1, bottom / 10));
}

void CCollapsiblePanel::wheelEvent(QWheelEvent* event)
{
  const int delta = event->angleDelta().y();
  if (delta == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // Rounds up to whole steps of 40: a delta of 120 gives 3 steps, 121 gives 4 and a fine wheel's
  // 15 still gives 1.
  const int steps = (std::abs(delta) - 1) / 40 + 1;
  for (int i = 0; i < steps; ++i) {
    verticalScrollBar()->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                 : QAbstractSlider::SliderSingleStepSub);
  }
  event->accept();
}

// Installs this object as event filter on the widget and all widgets below it, so that eventFilter
// sees presses inside a panel's content. Watching a widget twice does no harm, as Qt keeps one
// entry per filter.
void CCollapsiblePanel::Watch(QObject* object)
{
  object->installEventFilter(this);
  for (QObject* child : object->children()) {
    if (child->isWidgetType()) Watch(child);
  }
}

// Climbs from the object through its parents until it meets a panel's window. Stops at this
// control and gives -1 for an object outside the panels' contents.
int CCollapsiblePanel::PanelOf(const QObject* object) const
{
  for (const QObject* at = object; at != nullptr; at = at->parent()) {
    for (int i = 0; i < GetPanelCount(); ++i) {
      if (m_panels[static_cast<std::size_t>(i)].window == at) return i;
    }
    if (at == this) break;
  }
  return -1;
}

// Starts a transition; the height itself changes in OnTimerTick. True also when the panel is
// already in the wanted state, in which case no signal is sent; false for an index outside the
// panels.
bool CCollapsiblePanel::OpenPanel(int index, bool open, bool animate)
{
  if (index < 0 || index >= GetPanelCount()) return false;
  Panel& panel = m_panels[static_cast<std::size_t>(index)];
  if (panel.open == open) return true;
  emit transition(kTransitionStart, this);
  panel.open = open;
  // Without animation the end is now, so the next timer tick completes the change. An end of 0
  // marks a panel at rest.
  panel.end = m_clock() + (animate && (m_options & kNoAnimation) == 0 ? m_transitionTime : 0);
  // Shown when closing too, so that the window stays visible while it shrinks; the last tick hides
  // it.
  if (panel.window) panel.window->show();
  m_timer.start(kTimerPeriod, this);
  if (!animate) {
    UpdateMetrics();
    ArrangePanels();
    UpdateScrollRange();
  }
  return true;
}

// Moves each panel that has an end time and places all windows again. The scroll range is brought
// up to date, and the timer stopped, once no panel is moving any more.
void CCollapsiblePanel::OnTimerTick()
{
  const qint64 now = m_clock();
  bool running = false;
  for (Panel& panel : m_panels) {
    if (panel.end == 0) continue;
    if (now < panel.end) {
      const double t = m_transitionTime > 0 ? static_cast<double>(panel.end - now) / m_transitionTime : 1.0;
      // t falls from 1 to 0, and the cosine makes the movement start and end gently. For a full
      // height of 200, t = 0.5 gives 100; t = 0.25 gives about 29, so a closing panel is 29 high
      // and an opening one 170.
      const double f = (1 - std::cos(t * std::numbers::pi)) / 2 * panel.fullHeight;
      panel.height = static_cast<int>(panel.open ? panel.fullHeight - f : f);
      running = true;
      continue;
    }
    panel.end = 0;
    panel.height = panel.open ? panel.fullHeight : 0;
    if (panel.window) panel.window->setVisible(panel.open);
    // Sent once per finished panel, from inside the loop over m_panels: a slot must not add panels
    // here, as that would invalidate the loop.
    emit transition(kTransitionEnd, this);
  }
  ArrangePanels();
  if (!running) {
    UpdateMetrics();
    UpdateScrollRange();
    m_timer.stop();
  }
}

void CCollapsiblePanel::timerEvent(QTimerEvent* event)
{
  if (event->timerId() == m_timer.timerId()) OnTimerTick();
}

bool CCollapsiblePanel::IsPanelOpen(int index) const
{
  return index >= 0 && index < GetPanelCount() && m_panels[static_cast<std::size_t>(index)].open;
}

bool CCollapsiblePanel::IsPanelEnabled(int index) const
{
  return index >= 0 && index < GetPanelCount() && m_panels[static_cast<std::size_t>(index)].enabled;
}

// Affects the header's colours and whether a click on it works; the window itself is enabled or
// disabled only under kEnableWindows. The panel stays open or closed as it was.
void CCollapsiblePanel::EnablePanel(int index, bool enable)
{
  if (index < 0 || index >= GetPanelCount()) return;
  Panel& panel = m_panels[static_cast<std::size_t>(index)];
  panel.enabled = enable;
  if ((m_options & kEnableWindows) != 0 && panel.window) panel.window->setEnabled(enable);
  UpdateMetrics();
}

// The index is merely compared with the panels' own, so one outside them, such as -1, means that
// no panel is active.
void CCollapsiblePanel::SetActivePanel(int index)
{
  m_active = index;
  UpdateMetrics();
}

int CCollapsiblePanel::SetOptions(int options)
{
  const int previous = m_options;
  m_options = options;
  UpdateMetrics();
  return previous;
}

void CCollapsiblePanel::SetMargins(int horizontal, int vertical)
{
  m_marginX = horizontal;
  m_marginY = vertical;
  UpdateMetrics();
  ArrangePanels();
}

void CCollapsiblePanel::SetSpacing(int spacing)
{
  m_spacing = spacing;
  ArrangePanels();
  UpdateScrollRange();
}

// An invalid colour is allowed and means the one from the appearance table, chosen when the header
// is drawn.
void CCollapsiblePanel::SetPanelColours(int index, const QColor& text, const QColor& first, const QColor& second)
{
  if (index < 0 || index >= GetPanelCount()) return;
  Panel& panel = m_panels[static_cast<std::size_t>(index)];
  panel.text = text;
  panel.first = first;
  panel.second = second;
  UpdateMetrics();
}

void CCollapsiblePanel::SetColours(const Appearance& appearance)
{
  m_appearance = appearance;
  UpdateMetrics();
}

void CCollapsiblePanel::SetImageList(const std::vector<QPixmap>& images, int which)
{
  (which == kDisabledImages ? m_disabledImages : m_images) = images;
  UpdateMetrics();
  // The first image's height decides the height of bands with an image, so the windows below may
  // have to move.
  ArrangePanels();
  UpdateScrollRange();
}

void CCollapsiblePanel::SetIcons(int closedId, int openId) { SetIconHandles(DialogIcon(closedId), DialogIcon(openId)); }

void CCollapsiblePanel::SetIconHandles(const QIcon& closed, const QIcon& open)
{
  m_closedIcon = closed;
  m_openIcon = open;
  viewport()->update();
}

void CCollapsiblePanel::SetBorder(bool border)
{
  m_border = border;
  UpdateMetrics();
  ArrangePanels();
}

// The part of the header that reacts to the mouse: the lowest m_headerHeight rows of the band, so
// a taller image's overhang is left out. With a band of 29 and a header of 22, the top 7 rows do
// not count. The index must be valid.
QRect CCollapsiblePanel::HitArea(int index) const
{
  QRect header = GetPanelRect(index, true);
  const int contentTop = header.top() + BandHeight(m_panels[static_cast<std::size_t>(index)]);
  header = QRect(header.left(), contentTop - m_headerHeight, header.width(), m_headerHeight);
  if ((m_options & kRightHotArea) != 0) {
    // The last 30 pixels of the header's width, 3 pixels in from its top and bottom.
    header = QRect(header.left() + header.width() - 30, header.top() + 3, 30, header.height() - 6);
  }
  return header;
}

// Draws a header's background once and keeps it in the panel until the size changes or
// UpdateMetrics drops it. Text, image and icon are not part of it; DrawHeader adds them.
QPixmap CCollapsiblePanel::HeaderPicture(int index, const QSize& size)
{
  Panel& panel = m_panels[static_cast<std::size_t>(index)];
  if (!panel.header.isNull() && panel.header.size() == size) return panel.header;
  const auto& table = m_appearance.colours;
  const bool active = (m_options & kActiveColours) != 0 && index == m_active;
  // A disabled panel takes the table's disabled colours even if it has its own. Otherwise its own
  // colour wins over the table's, including the active one.
  const QColor first = !panel.enabled ? table[kDisabledFirst] : Either(panel.first, table[active ? kActiveFirst : kFirst]);
  const QColor second =
      !panel.enabled ? table[kDisabledSecond] : Either(panel.second, table[active ? kActiveSecond : kSecond]);
  QPixmap picture(size);
  picture.fill(table[kBackground]);
  QPainter painter(&picture);
  const QRect rect(QPoint(0, 0), size);
  if ((m_options & kOwnerDraw) != 0) {
    int state = index == m_active ? kStateSelected : 0;
    if (!panel.open) state |= kStateInactive;
    if (!panel.enabled) state |= kStateDisabled;
    // The slot has to paint during the signal, as the painter ends with this call. The result is
    // cached, so the signal comes when the picture is rebuilt and not at each repaint.
    emit drawHeader(index, state, &painter, rect, this);
  } else if ((m_options & kFlatHeaders) != 0) {
    painter.fillRect(rect, first);
    painter.setPen(second);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  } else {
    // Only the upper corners are round: the rounded shape ends far below the band.
    QPainterPath shape;
    const int corner = m_appearance.cornerSize;
    shape.addRoundedRect(QRectF(rect.adjusted(0, 0, -1, 666)), corner, corner);
    painter.setClipPath(shape);
    constexpr int kStripes = 64;
    for (int k = 0; k < kStripes; ++k) {
      // Linear blend in integers: from 0 to 255, stripe 32 gives 127 and the last one, 63, gives
      // 251.
      const auto mix = [k](int a, int b) { return (a * (kStripes - k) + b * k) / kStripes; };
      const QColor colour(mix(first.red(), second.red()), mix(first.green(), second.green()),
                          mix(first.blue(), second.blue()));
      // Each stripe ends where the next begins, so rounding leaves no gaps: at a width of 100 the
      // first two cover 0 to 1 and 1 to 3.
      const int x0 = rect.width() * k / kStripes, x1 = rect.width() * (k + 1) / kStripes;
      painter.fillRect(QRect(x0, 0, x1 - x0, rect.height()), colour);
    }
    painter.setClipping(false);
    painter.setPen(second);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }
  panel.header = picture;
  return picture;
}

void CCollapsiblePanel::DrawHeader(QPainter& painter, int index)
{
  const Panel& panel = m_panels[static_cast<std::size_t>(index)];
  const QRect band = GetPanelRect(index, true).adjusted(0, 0, 0, 0);
  const QRect bandRect(band.left(), band.top(), band.width(), BandHeight(panel));
  const QSize pictureSize(bandRect.width(), m_headerHeight);
  // The background is m_headerHeight high and sits at the bottom of the band. In a band made
  // taller by an image, the rows above it show the control's background, with the image rising
  // into them.
  painter.drawPixmap(bandRect.left(), bandRect.bottom() + 1 - m_headerHeight, HeaderPicture(index, pictureSize));
  QRect textArea = bandRect.adjusted(10, 0, -4, 0);
  if ((m_options & kNoIcon) == 0) {
    // The open or closed icon the owner gave (none until it gives them), 24 pixels left of
    // the band's right end.
    const QRect iconRect(bandRect.left() + bandRect.width() - 24, bandRect.top() + 3, 16, 16);
    const QIcon& icon = panel.open ? m_openIcon : m_closedIcon;
    if (!icon.isNull()) icon.paint(&painter, iconRect);
    // The room is kept free even while no icon has been given: in a band 300 wide the text ends at
    // 270.
    textArea.adjust(0, 0, -26, 0);
  }
  if (panel.image >= 0 && panel.image < static_cast<int>(m_images.size())) {
    const auto& list = !panel.enabled && !m_disabledImages.empty() ? m_disabledImages : m_images;
    // The index was checked against the normal images; the list for disabled panels may be
    // shorter, in which case its last image is used.
    const QPixmap& image = list[static_cast<std::size_t>(std::min<int>(panel.image, static_cast<int>(list.size()) - 1))];
    painter.drawPixmap(bandRect.left() + 2, bandRect.top() + 2, image);
    // An image 24 pixels wide moves the text from 10 to 30 pixels from the band's left; a very
    // narrow one leaves it at 10.
    textArea.setLeft(std::max(textArea.left(), bandRect.left() + 2 + image.width() + 4));
  }
  const auto& table = m_appearance.colours;
  const bool active = (m_options & kActiveColours) != 0 && index == m_active;
  painter.setPen(!panel.enabled ? table[kDisabledText] : Either(panel.text, table[active ? kActiveText : kCaptionText]));
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(panel.caption, Qt::ElideRight, textArea.width()));
  if (m_border) {
    painter.setPen(table[kBorder]);
    painter.setBrush(Qt::NoBrush);
    // The content rectangle is already one pixel smaller on each side, so this outline runs just
    // outside the panel's window and is not covered by it.
    painter.drawRect(GetPanelRect(index, false).adjusted(-1, -1, 0, 0));
  }
}

void CCollapsiblePanel::paintEvent(QPaintEvent* event)
{
  QPainter painter(viewport());
  painter.fillRect(event->rect(), m_appearance.colours[kBackground]);
  for (int i = 0; i < GetPanelCount(); ++i) {
    const Panel& panel = m_panels[static_cast<std::size_t>(i)];
    QRect band = GetPanelRect(i, true);
    band.setHeight(BandHeight(panel));
    // Draws just the headers whose band or bordered content touches the exposed area; the panels'
    // windows paint themselves.
    if (band.intersects(event->rect()) || (m_border && GetPanelRect(i, false).intersects(event->rect()))) {
      DrawHeader(painter, i);
    }
  }
}

bool CCollapsiblePanel::event(QEvent* event)
{
  std::vector<QWidget*> windows;
  for (const Panel& panel : m_panels) windows.push_back(panel.window);
  return ForwardToPages(event, windows) || QAbstractScrollArea::event(event);
}

bool CCollapsiblePanel::eventFilter(QObject* watched, QEvent* event)
{
  // A press on an enabled panel's content (its window or a control in it) that is not
  // active activates it; the window takes the focus unless a control of it took it.
  if (event->type() == QEvent::MouseButtonPress) {
    const int i = PanelOf(watched);
    if (i >= 0 && i != m_active && m_panels[static_cast<std::size_t>(i)].enabled) {
      Panel& panel = m_panels[static_cast<std::size_t>(i)];
      SetActivePanel(i);
      if (watched == panel.window) panel.window->setFocus(Qt::MouseFocusReason);
    }
  } else if (event->type() == QEvent::ChildAdded) {
    // Controls added to a panel's window later are watched too.
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType() && PanelOf(watched) >= 0) Watch(child);
  }
  // The filter only looks on: the base class's answer is returned, so a press that activates a
  // panel still reaches the control it was meant for.
  return QAbstractScrollArea::eventFilter(watched, event);
}

// A press on an enabled panel's hit area makes it active and toggles it with animation. A press on
// a disabled header goes on to the base class.
void CCollapsiblePanel::mousePressEvent(QMouseEvent* event)
{
  const QPoint at = event->position().toPoint();
  for (int i = 0; i < GetPanelCount(); ++i) {
    if (HitArea(i).contains(at) && m_panels[static_cast<std::size_t>(i)].enabled) {
      m_active = i;
      OpenPanel(i, !m_panels[static_cast<std::size_t>(i)].open, true);
      if ((m_options & kActiveColours) != 0) UpdateMetrics();
      // Takes the keyboard focus from a control inside the panels, which could otherwise keep
      // receiving keys while it is being folded away.
      if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
      }
      return;
    }
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void CCollapsiblePanel::mouseMoveEvent(QMouseEvent* event)
{
  bool over = false;
  for (int i = 0; i < GetPanelCount() && !over; ++i) over = HitArea(i).contains(event->position().toPoint());
  viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QAbstractScrollArea::mouseMoveEvent(event);
}

void CCollapsiblePanel::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  // Header pictures and window widths depend on the width alone. A change of height needs just the
  // new scroll range.
  if (event->size().width() != event->oldSize().width()) {
    UpdateMetrics();
    ArrangePanels();
  }
  UpdateScrollRange();
}

// Does not shift the viewport's pixels: GetPanelRect reads the bar's new position, so arranging
// again puts the windows in place.
void CCollapsiblePanel::scrollContentsBy(int, int)
{
  UpdateMetrics();
  ArrangePanels();
}

// ---- CQivResizingDialog ----

CQivResizingDialog::CQivResizingDialog(unsigned templateId, QWidget* parent) : CResizingDialog(templateId, parent) {}

// One dimension below the minimum is enough to keep everything in place: with a minimum of 400 x
// 300, a size of 500 x 250 bypasses CResizingDialog's handling.
void CQivResizingDialog::resizeEvent(QResizeEvent* event)
{
  const QSize minimum = MinimumTrackingSize();
  if (event->size().width() >= minimum.width() && event->size().height() >= minimum.height()) {
    CResizingDialog::resizeEvent(event);
    return;
  }
  // Below the creation size nothing moves.
  QDialog::resizeEvent(event);
}

// ---- CHighResTimer ----

void CHighResTimer::Start()
{
  m_stopped = false;
  // The clock is started once and then runs on; each Start just notes a new starting point on it.
  if (!m_clock.isValid()) m_clock.start();
  m_start = m_clock.nsecsElapsed();
}

void CHighResTimer::Stop()
{
  m_stopped = true;
  // A Stop without any Start finds no running clock and records 0.
  m_stop = m_clock.isValid() ? m_clock.nsecsElapsed() : 0;
}

// Microseconds between Start and now, or up to the Stop if there was one: 2,500,000 ns give
// 2500.0. After a Stop, repeated calls return the same value until the next Start.
double CHighResTimer::GetElapsed()
{
  if (!m_stopped) m_stop = m_clock.isValid() ? m_clock.nsecsElapsed() : 0;
  return static_cast<double>(m_stop - m_start) / 1000.0;
}

}  // namespace torvik_10102006
