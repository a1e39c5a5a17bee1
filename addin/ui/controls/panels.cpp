// The buffered picture, the scrolling window, the rollup control, the collapsible panel,
// the resizing dialog variant and the high-resolution timer.
#include "addin/ui/controls/panels.h"

#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace torvik_10102006 {

// ---- CBufferMemDC and CMemoryDC ----

bool CBufferMemDC::Prepare(const QRect& rect)
{
  if (!m_picture.isNull() && rect != m_rect) Reset();
  if (m_picture.isNull() && !rect.isEmpty()) {
    m_rect = rect;
    m_picture = QPixmap(rect.size());
  }
  return !m_picture.isNull();
}

void CBufferMemDC::Reset()
{
  m_picture = QPixmap();
  m_dirty = true;
  m_rect = QRect();
}

CMemoryDC::CMemoryDC(QPainter& target, const QRect& bufferRect, const QRect& drawRect, CBufferMemDC& buffer)
    : m_target(target), m_buffer(buffer), m_rect(drawRect.isEmpty() ? bufferRect : drawRect),
      m_buffering(dynamic_cast<QPagedPaintDevice*>(target.device()) == nullptr)
{
  m_sinceFlush.start();
  if (m_buffering && m_buffer.Prepare(bufferRect)) {
    m_painter.begin(&m_buffer.GetBitmap());
    m_painter.setClipRect(m_rect.translated(-bufferRect.topLeft()));
    m_painter.setWindow(QRect(bufferRect.topLeft(), bufferRect.size()));
    m_painter.setViewport(QRect(QPoint(0, 0), bufferRect.size()));
  } else {
    m_buffering = false;
  }
}

CMemoryDC::~CMemoryDC()
{
  if (m_painter.isActive()) m_painter.end();
}

QPainter& CMemoryDC::GetDrawDC() { return m_buffering ? m_painter : m_target; }

bool CMemoryDC::Flush(int interval)
{
  if (!m_buffering) return false;
  if (interval != 0 && m_sinceFlush.elapsed() < interval) return false;
  const QRect source = m_rect.translated(-m_buffer.GetRect().topLeft());
  m_target.drawPixmap(m_rect.topLeft(), m_buffer.GetBitmap(), source);
  m_sinceFlush.restart();
  return true;
}

// ---- CScrollWnd ----

CScrollWnd::CScrollWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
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

void CScrollWnd::UpdateScrollBars()
{
  const QSize client = viewport()->size();
  const struct {
    QScrollBar* bar;
    int client, display;
  } axes[] = {{horizontalScrollBar(), client.width(), m_display.width()},
              {verticalScrollBar(), client.height(), m_display.height()}};
  for (const auto& axis : axes) {
    // A bar that has nothing to scroll stays, disabled.
    axis.bar->setPageStep(axis.client);
    axis.bar->setRange(0, std::max(0, axis.display - axis.client));
    axis.bar->setEnabled(axis.display > axis.client);
  }
  setHorizontalScrollBarPolicy(m_display.width() > client.width() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void CScrollWnd::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// ---- CRollupCtrl ----

namespace {

// The rollup's layout: header band offsets and heights, and each page's share of the height.
constexpr int kSide = 20, kBand = 20, kOpenExtra = 47, kClosedHeight = 48, kEmptyHeight = 8, kTopGap = 40;
constexpr int kNoHeaderGap = 10;
const QColor kRollupBackground(100, 149, 237), kRollupHeader(200, 215, 245), kRollupText(0, 0, 128);

}  // namespace

CRollupCtrl::CRollupCtrl(QWidget* parent) : CScrollWnd(parent) { setObjectName("RollupCtrl"); }

CRollupCtrl::~CRollupCtrl() { DeleteAllPages(); }

int CRollupCtrl::AddPage(const QString& title, QWidget* page, bool open, bool noHeader, bool ownsWindow, int index)
{
  if (page == nullptr) return -1;
  page->setParent(viewport());
  Page record{page, title, open, noHeader ? true : open, true, ownsWindow, noHeader, QRect()};
  if (index < 0 || index >= GetPageCount()) index = GetPageCount();
  m_pages.insert(m_pages.begin() + index, record);
  m_minimumWidth = std::max(m_minimumWidth, page->width() + 40);
  UpdateLayout();
  return index;
}

void CRollupCtrl::DeletePage(int index)
{
  if (index < 0 || index >= GetPageCount()) return;
  Page page = m_pages[static_cast<std::size_t>(index)];
  m_pages.erase(m_pages.begin() + index);
  if (page.ownsWindow && page.window) delete page.window.data();
  UpdateLayout();
}

void CRollupCtrl::DeleteAllPages()
{
  while (!m_pages.empty()) DeletePage(0);
}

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

int CRollupCtrl::MovePage(int from, int to)
{
  if (from == to || from < 0 || from >= GetPageCount()) return -1;
  const int count = GetPageCount();
  Page page = m_pages[static_cast<std::size_t>(from)];
  m_pages.erase(m_pages.begin() + from);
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

void CRollupCtrl::UpdateLayout()
{
  const int width = std::max(viewport()->width(), m_minimumWidth);
  int height = 0;
  for (const Page& page : m_pages) {
    if (!page.window) {
      height += kEmptyHeight;
    } else {
      height += page.open ? page.window->height() + kOpenExtra : kClosedHeight;
    }
  }
  if (height > kTopGap) height -= kTopGap;
  if (!m_pages.empty()) SetDisplaySize(width, height);
  PlacePages();
  m_buffer.SetDirty();
  viewport()->update();
}

void CRollupCtrl::PlacePages()
{
  const QPoint scroll = GetScrollPosition();
  int y = -scroll.y();
  const int x0 = -scroll.x();
  for (Page& page : m_pages) {
    const int left = x0 + kSide, right = x0 + m_minimumWidth - kSide;
    const int top = y + kSide;
    page.header = QRect(QPoint(left, top), QPoint(right, page.noHeader ? top : top + kBand));
    const int gap = page.noHeader ? kNoHeaderGap : kTopGap;
    if (!page.window) {
      y += gap;
      continue;
    }
    if (page.open) {
      page.window->setGeometry(left, page.header.bottom() + 1, right - left, page.window->height());
      page.window->show();
      y += gap + page.window->height();
    } else {
      page.window->hide();
      y += gap;
    }
  }
}

void CRollupCtrl::scrollContentsBy(int, int) { UpdateLayout(); }

void CRollupCtrl::paintEvent(QPaintEvent*)
{
  QPainter target(viewport());
  CMemoryDC memory(target, viewport()->rect(), viewport()->rect(), m_buffer);
  QPainter& painter = memory.GetDrawDC();
  painter.fillRect(viewport()->rect(), kRollupBackground);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Page& page : m_pages) {
    if (page.noHeader) continue;
    painter.setPen(kRollupHeader);
    painter.setBrush(kRollupHeader);
    painter.drawRoundedRect(page.header, 5, 5);
    painter.fillRect(page.header.adjusted(0, page.header.height() / 2, 0, 0), kRollupHeader);
    painter.setPen(page.enabled ? kRollupText : QColor(128, 128, 128));
    painter.drawText(page.header, Qt::AlignCenter, (page.open ? QStringLiteral("- ") : QStringLiteral("+ ")) + page.title);
  }
  memory.Flush(0);
}

void CRollupCtrl::mousePressEvent(QMouseEvent* event)
{
  const QPoint at = event->position().toPoint();
  for (Page& page : m_pages) {
    if (page.enabled && !page.fixed && page.header.adjusted(0, -2, 0, 2).contains(at)) {
      page.open = !page.open;
      UpdateLayout();
      return;
    }
  }
  CScrollWnd::mousePressEvent(event);
}

// ---- CCollapsiblePanel ----

CCollapsiblePanel::CCollapsiblePanel(QWidget* parent) : QAbstractScrollArea(parent)
{
  setObjectName("RollupCtrl");
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  viewport()->setMouseTracking(true);
  QElapsedTimer monotonic;
  monotonic.start();
  m_clock = [monotonic] { return monotonic.elapsed(); };
}

CCollapsiblePanel::~CCollapsiblePanel() = default;

CCollapsiblePanel::Clock CCollapsiblePanel::SetClock(Clock clock)
{
  Clock previous = std::move(m_clock);
  m_clock = std::move(clock);
  return previous;
}

int CCollapsiblePanel::AddPanel(QWidget* window, const QString& caption)
{
  if (window == nullptr) return -1;
  window->setParent(viewport());
  Panel panel;
  panel.window = window;
  panel.caption = caption;
  panel.fullHeight = panel.height = window->height();
  m_panels.push_back(panel);
  ArrangePanels();
  UpdateScrollRange();
  window->show();
  return GetPanelCount() - 1;
}

int CCollapsiblePanel::HeaderHeight() const { return std::max(fontMetrics().height() + 6, 22); }

QRect CCollapsiblePanel::GetPanelRect(int index, bool withHeader) const
{
  if (index < 0 || index >= GetPanelCount()) return {};
  QRect rect = viewport()->rect().translated(0, -verticalScrollBar()->value());
  rect.adjust(m_marginX, m_marginY, -m_marginX, -m_marginY);
  int top = rect.top();
  for (int i = 0; i <= index; ++i) {
    top += HeaderHeight();
    const Panel& panel = m_panels[static_cast<std::size_t>(i)];
    if (i == index) {
      QRect result(rect.left(), top, rect.width(), panel.height);
      if (withHeader) result.setTop(top - HeaderHeight());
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
  if ((m_options & kOwnScrollBar) != 0 || m_panels.empty()) return;
  const int bottom = GetPanelRect(GetPanelCount() - 1, true).bottom() + m_marginY + verticalScrollBar()->value();
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, bottom - viewport()->height()));
}

bool CCollapsiblePanel::OpenPanel(int index, bool open, bool animate)
{
  if (index < 0 || index >= GetPanelCount()) return false;
  Panel& panel = m_panels[static_cast<std::size_t>(index)];
  if (panel.open == open) return true;
  emit transition(kTransitionStart, this);
  panel.open = open;
  panel.end = m_clock() + (animate && (m_options & kNoAnimation) == 0 ? m_transitionTime : 0);
  if (panel.window) panel.window->show();
  m_timer.start(kTimerPeriod, this);
  if (!animate) {
    ArrangePanels();
    UpdateScrollRange();
  }
  return true;
}

void CCollapsiblePanel::OnTimerTick()
{
  const qint64 now = m_clock();
  bool running = false;
  for (Panel& panel : m_panels) {
    if (panel.end == 0) continue;
    if (now < panel.end) {
      const double t = m_transitionTime > 0 ? static_cast<double>(panel.end - now) / m_transitionTime : 1.0;
      const double f = (1 - std::cos(t * std::numbers::pi)) / 2 * panel.fullHeight;
      panel.height = static_cast<int>(panel.open ? panel.fullHeight - f : f);
      running = true;
      continue;
    }
    panel.end = 0;
    panel.height = panel.open ? panel.fullHeight : 0;
    if (panel.window) panel.window->setVisible(panel.open);
    emit transition(kTransitionEnd, this);
  }
  ArrangePanels();
  if (!running) {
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

void CCollapsiblePanel::EnablePanel(int index, bool enable)
{
  if (index < 0 || index >= GetPanelCount()) return;
  Panel& panel = m_panels[static_cast<std::size_t>(index)];
  panel.enabled = enable;
  if ((m_options & kEnableWindows) != 0 && panel.window) panel.window->setEnabled(enable);
  viewport()->update();
}

int CCollapsiblePanel::SetOptions(int options)
{
  const int previous = m_options;
  m_options = options;
  viewport()->update();
  return previous;
}

void CCollapsiblePanel::SetMargins(int horizontal, int vertical)
{
  m_marginX = horizontal;
  m_marginY = vertical;
  ArrangePanels();
}

void CCollapsiblePanel::SetSpacing(int spacing)
{
  m_spacing = spacing;
  ArrangePanels();
  UpdateScrollRange();
}

QRect CCollapsiblePanel::HitArea(int index) const
{
  QRect header = GetPanelRect(index, true);
  header.setHeight(HeaderHeight());
  if ((m_options & kRightHotArea) != 0) header = QRect(header.right() - 30, header.top() + 3, 30, header.height() - 6);
  return header;
}

void CCollapsiblePanel::paintEvent(QPaintEvent*)
{
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), QColor(195, 199, 211));
  for (int i = 0; i < GetPanelCount(); ++i) {
    const Panel& panel = m_panels[static_cast<std::size_t>(i)];
    QRect header = GetPanelRect(i, true);
    header.setHeight(HeaderHeight());
    const bool active = (m_options & kActiveColours) != 0 && i == m_active;
    const QColor first = !panel.enabled ? QColor(245, 245, 245) : active ? QColor(45, 120, 245) : QColor(255, 255, 255);
    const QColor second = !panel.enabled ? QColor(184, 184, 184) : active ? QColor(128, 128, 128) : QColor(214, 215, 224);
    if ((m_options & kFlatHeaders) != 0) {
      painter.fillRect(header, first);
      painter.setPen(second);
      painter.drawRect(header.adjusted(0, 0, -1, -1));
    } else {
      QLinearGradient gradient(header.topLeft(), header.topRight());
      gradient.setColorAt(0, first);
      gradient.setColorAt(1, second);
      painter.setPen(second);
      painter.setBrush(gradient);
      painter.drawRoundedRect(header.adjusted(0, 0, -1, 10), 10, 10);
    }
    const QColor text = !panel.enabled ? QColor(120, 120, 120) : active ? QColor(255, 255, 255) : QColor(0, 0, 128);
    painter.setPen(text);
    QRect textArea = header.adjusted(10, 0, -4, 0);
    if ((m_options & kNoIcon) == 0) {
      painter.drawText(QRect(header.right() - 24, header.top() + 3, 16, 16), Qt::AlignCenter,
                       panel.open ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
      textArea.adjust(0, 0, -26, 0);
    }
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(panel.caption, Qt::ElideRight, textArea.width()));
  }
}

void CCollapsiblePanel::mousePressEvent(QMouseEvent* event)
{
  const QPoint at = event->position().toPoint();
  for (int i = 0; i < GetPanelCount(); ++i) {
    if (HitArea(i).contains(at) && m_panels[static_cast<std::size_t>(i)].enabled) {
      m_active = i;
      OpenPanel(i, !m_panels[static_cast<std::size_t>(i)].open, true);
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
  ArrangePanels();
  UpdateScrollRange();
}

void CCollapsiblePanel::scrollContentsBy(int, int) { ArrangePanels(); }

// ---- CQivResizingDialog ----

CQivResizingDialog::CQivResizingDialog(unsigned templateId, QWidget* parent) : CResizingDialog(templateId, parent) {}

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
  if (!m_clock.isValid()) m_clock.start();
  m_start = m_clock.nsecsElapsed();
}

void CHighResTimer::Stop()
{
  m_stopped = true;
  m_stop = m_clock.isValid() ? m_clock.nsecsElapsed() : 0;
}

double CHighResTimer::GetElapsed()
{
  if (!m_stopped) m_stop = m_clock.isValid() ? m_clock.nsecsElapsed() : 0;
  return static_cast<double>(m_stop - m_start) / 1000.0;
}

}  // namespace torvik_10102006
