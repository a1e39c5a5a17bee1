// The drawing area of the graph window: mapping, drawing, pressing, dragging, menus, printing
// and copying.
#include "graph/seams.h"
#include "graph/window.h"
#include "shared/pictures/pictures.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QToolTip>

#include <utility>

namespace rerero {

// Turns the sheet's parts, links and loads into a picture, and mouse input on that picture into
// changes to them. One mapping, built from the zoom, the origin and the target area, serves the
// screen, the printer and the clipboard, and its inverse takes mouse points back to drawing
// coordinates. A press stores the index of the element hit, moves then drag that element or else
// pan or zoom, and the release clears the state. The page is told of presses and releases, and
// carries out the panning and zooming itself.
CGrfliaView::CGrfliaView(CGrfliaPage* page) : QWidget(page), m_page(page) {
  setObjectName(QString::number(kIdView));
  // Moves must arrive with no button down, since the names shown on hovering depend on them.
  setMouseTracking(true);
  // Qt no longer erases the widget before painting, so Draw has to fill the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CModelessGrafPropSheet* CGrfliaView::sheet() const { return m_page->Sheet(); }

// QTransform applies the last call first: a point loses the origin, is scaled, then shifted to the
// area's corner. With a view 400 wide, zoom 100 and origin 0, the scale is 500 / 400 = 1.25, so x
// = 80 lands at 100. Printing ignores the zoom but keeps the origin.
QTransform CGrfliaView::Mapping(const QRect& area, bool printing) const {
  const double cw = std::max(1, width()), ch = std::max(1, height());
  const int zoom = printing ? 0 : m_zoom;
  const double sx = (area.width() + zoom) / cw, sy = (area.height() + zoom) / ch;
  QTransform t;
  t.translate(area.left(), area.top());
  t.scale(sx, sy);
  t.translate(-m_origin.x(), -m_origin.y());
  return t;
}

QPoint CGrfliaView::ToLogical(const QPoint& point) const {
  const QPointF p = Mapping(rect()).inverted().map(QPointF(point));
  // The casts cut toward zero, so 12.9 becomes 12 and -0.5 becomes 0.
  return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// Searches in the reverse of Draw's order, loads, parts, then links, each from the last to the
// first, so that the element drawn on top wins. Hidden loads can't be hit. The codes stay distinct
// as long as parts and links number at most 1024 each.
int CGrfliaView::HitTest(const QPoint& point, QString* name) const {
  const QPoint p = ToLogical(point);
  auto& s = *sheet();
  if (m_page->m_showLoads)
    for (int i = static_cast<int>(s.m_loads.size()) - 1; i >= 0; --i)
      if (s.m_loads[i]->HitTest(p)) {
        if (name) *name = s.m_loads[i]->Name();
        return 2048 + i;
      }
  for (int i = static_cast<int>(s.m_parts.size()) - 1; i >= 0; --i)
    if (s.m_parts[i]->HitTest(p)) {
      if (name) *name = s.m_parts[i]->Name();
      return i;
    }
  for (int i = static_cast<int>(s.m_links.size()) - 1; i >= 0; --i)
    if (s.m_links[i]->HitTest(p)) {
      if (name) *name = s.m_links[i]->Name();
      return 1024 + i;
    }
  return -1;
}

void CGrfliaView::Draw(QPainter& painter, bool printing, const QRect& area) {
  painter.save();
  if (!printing) painter.fillRect(area, m_background);
  // The clip is set before the transform, so it is in device units and leaves a one-unit border
  // whatever the zoom.
  painter.setClipRect(area.adjusted(1, 1, -1, -1));
  painter.setTransform(Mapping(area, printing));
  painter.setFont(m_page->DrawingFont());
  painter.setBrush(printing ? QColor(192, 192, 192) : QColor(Qt::white));
  painter.setBackgroundMode(Qt::TransparentMode);
  // Width 0 makes the pen cosmetic: lines stay one device pixel wide at any scale.
  auto pen = [&painter](const QColor& c) { painter.setPen(QPen(c, 0)); };
  auto& s = *sheet();
  for (int i = 0; i < static_cast<int>(s.m_links.size()); ++i) {
    pen(i == m_pressedLink || i == m_menuLink ? m_selection : m_links);
    if (m_page->m_shape != kShapeButton) {
      s.m_links[i]->Draw(painter, m_page->m_showLinkLabels, m_truncate);
    } else {
      s.m_links[i]->DrawButton(painter, i == m_pressedLink, m_page->m_showLinkLabels, m_truncate);
    }
  }
  for (int i = 0; i < static_cast<int>(s.m_parts.size()); ++i) {
    if (m_page->m_shape != kShapeButton) {
      pen(i == m_pressedPart || i == m_menuPart ? m_selection : m_parts);
      s.m_parts[i]->Draw(painter, m_page->m_shape, m_truncate);
    } else {
      pen(QColor(Qt::black));
      s.m_parts[i]->DrawButton(painter, i == m_pressedPart, m_truncate);
    }
  }
  if (m_page->m_showLoads)
    for (int i = 0; i < static_cast<int>(s.m_loads.size()); ++i) {
      pen(i == m_pressedLoad || i == m_menuLoad ? m_selection : m_loads);
      s.m_loads[i]->Draw(painter, m_page->m_showLoadLabels, printing);
    }
  painter.restore();
}

void CGrfliaView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter, false, rect());
}

void CGrfliaView::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(Text(2011));
  if (!ChoosePrinter(printer, this)) return;
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const double r = static_cast<double>(std::max(1, height())) / std::max(1, width());
  const int horz = page.width(), vert = page.height();
  // Fits the view's proportions into the page. A view of 800 x 400 gives r = 0.5: a page of 4000 x
  // 6000 is filled in width, 4000 x 2000, while one of 6000 x 2000 is filled in height, 4000 x
  // 2000.
  const QRect area = horz * r > vert ? QRect(0, 0, static_cast<int>(vert / r), vert)
                                     : QRect(0, 0, horz, static_cast<int>(horz * r));
  Draw(painter, true, area);
  painter.end();
}

void CGrfliaView::CopyToClipboard() {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  Draw(painter, false, rect());
  painter.end();
  QGuiApplication::clipboard()->setImage(image);
}

void CGrfliaView::ResetLayout() {
  auto& s = *sheet();
  if (s.m_parts.empty()) return;
  // Only the placed marks are cleared here; the coordinates are not touched.
  for (auto& part : s.m_parts) part->Record()->placed = 0;
  for (auto& link : s.m_links) link->Record()->placed = 0;
  m_zoom = 0;
  m_origin = QPoint();
  update();
}

void CGrfliaView::SetCentre(const QPoint& logical, const QSize& clientSize) {
  // Holds for zoom 0: with a client of 400 x 300, the point (500, 500) gives the origin (300, 350)
  // and so shows at (200, 150). Setting m_centre also switches on the panning in resizeEvent.
  m_origin = logical - QPoint(clientSize.width() / 2, clientSize.height() / 2);
  m_centre = QPoint(clientSize.width() / 2, clientSize.height() / 2);
}

void CGrfliaView::EnsureTip() {
  if (m_tip) return;
  m_tip = new QTimer(this);
  m_tip->setSingleShot(true);
  m_tip->setInterval(150);
  connect(m_tip, &QTimer::timeout, this, [this] {
    if (!m_tipText.isEmpty()) QToolTip::showText(QCursor::pos(), m_tipText, this, rect());
  });
}

int CGrfliaView::TipDelay() const { return m_tip ? m_tip->interval() : -1; }

void CGrfliaView::ShowTip(const QString& name, bool activate) {
  EnsureTip();
  QString text = name;
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
  m_tipText = activate ? text : QString();
  if (activate) {
    // Starting a running timer restarts it, so the delay counts from the latest activation.
    m_tip->start();
  } else {
    m_tip->stop();
    QToolTip::hideText();
  }
}

bool CGrfliaView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return true;
  return QWidget::event(event);
}

void CGrfliaView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    rightButton(point, event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  ShowTip(QString(), false);
  m_hovered = -1;
  // Panning or zooming is armed below even when an element is hit; mouseMoveEvent drops it again
  // on the first move.
  m_pressedPart = m_pressedLink = m_pressedLoad = -1;
  if (m_page->m_panMode) {
    m_panning = true;
    setCursor(pictures::Cursor(pictures::PictureOwner::Rerero, 116));
  } else {
    m_zooming = true;
    setCursor(pictures::Cursor(pictures::PictureOwner::Rerero, 115));
  }
  const int hit = HitTest(point);
  auto& s = *sheet();
  // Tested from the highest range down: 1026 is link 2, and if its record's index is 5, the page
  // receives (5 + 1) * 4 + 1 = 25.
  if (hit >= 2048) {
    m_pressedLoad = hit - 2048;
    m_page->Notify(kNotifyPressed, s.LoadCode(m_pressedLoad));
  } else if (hit >= 1024) {
    m_pressedLink = hit - 1024;
    m_page->Notify(kNotifyPressed, s.LinkCode(m_pressedLink));
  } else if (hit >= 0) {
    m_pressedPart = hit;
    m_page->Notify(kNotifyPressed, s.PartCode(m_pressedPart));
  }
  if (hit >= 0) update();
  m_last = point;
}

void CGrfliaView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  auto& s = *sheet();
  const bool pressed = m_pressedPart >= 0 || m_pressedLink >= 0 || m_pressedLoad >= 0;
  if (!pressed) {
    if (m_panning) {
      m_page->Pan(m_last.x() - point.x(), m_last.y() - point.y());
    } else if (m_zooming) {
      // Each move event makes one fine step, whatever its distance; sideways movement does
      // nothing.
      if (point.y() > m_last.y()) m_page->ZoomOut(true);
      if (point.y() < m_last.y()) m_page->ZoomIn(true);
    } else {
      QString name;
      const int hit = HitTest(point, &name);
      if (hit < 0) {
        ShowTip(QString(), false);
        m_hovered = -1;
      } else if (hit != m_hovered) {
        // Only a change of element activates the tip; doing so on every move would keep restarting
        // its delay.
        ShowTip(name, true);
        m_hovered = hit;
      }
    }
    m_last = point;
    return;
  }
  // With an element pressed, the first move only ends the armed mode; dragging begins with the
  // next one.
  if (m_panning || m_zooming) {
    m_panning = m_zooming = false;
    setCursor(Qt::ArrowCursor);
    return;
  }
  const QPoint p = ToLogical(point);
  if (m_pressedPart >= 0) {
    CPiece* part = s.m_parts[m_pressedPart].get();
    part->MoveTo(p);
    // Every link is updated, not just those of the moved part, while loads are picked by the part
    // they point to.
    for (auto& link : s.m_links) link->UpdateKnee();
    for (auto& load : s.m_loads)
      if (load->m_part == part) load->UpdateShape();
  } else if (m_pressedLink >= 0) {
    s.m_links[m_pressedLink]->SetKnee(p);
  } else {
    s.m_loads[m_pressedLoad]->PointTo(p);
  }
  update();
}

void CGrfliaView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (m_pressedPart >= 0 || m_pressedLink >= 0 || m_pressedLoad >= 0) {
    m_page->Notify(kNotifyReleased, 0);
    update();
  }
  m_pressedPart = m_pressedLink = m_pressedLoad = -1;
  m_panning = m_zooming = false;
  setCursor(Qt::ArrowCursor);
}

void CGrfliaView::rightButton(const QPoint& point, const QPoint& global) {
  // These indices outlast the menu and stay until the next right press, whereas the m_menu ones
  // only mark the highlighted element while it is open.
  m_rightPart = m_rightLink = m_rightLoad = -1;
  ShowTip(QString(), false);
  m_hovered = -1;
  auto& s = *sheet();
  const int hit = HitTest(point);
  int menu = kMenuMain;
  if (hit >= 2048) {
    m_menuLoad = m_rightLoad = hit - 2048;
    menu = kMenuLoad;
    m_page->Notify(kNotifyPressed, s.LoadCode(m_rightLoad));
  } else if (hit >= 1024) {
    m_menuLink = m_rightLink = hit - 1024;
    menu = kMenuLink;
    m_page->Notify(kNotifyPressed, s.LinkCode(m_rightLink));
  } else if (hit >= 0) {
    m_menuPart = m_rightPart = hit;
    menu = kMenuPart;
    m_page->Notify(kNotifyPressed, s.PartCode(m_rightPart));
  }
  // Painted at once rather than queued, so the highlight is there before the menu opens.
  if (hit >= 0) repaint();
  // The menu's commands run while it is open; one that ends the window is only asked for
  // there, and done once the menu and this press are over, from the event loop.
  const QPointer<CGrfliaView> alive(this);
  const QPointer<QMenu> popup = m_page->BuildMenu(menu).release();
  m_page->m_closeAsked = false;
  m_page->m_inMenu = true;
  PopupMenu(*popup, global);
  delete popup.data();
  // A command may have destroyed the view; no member may be touched after that.
  if (!alive) return;
  m_page->m_inMenu = false;
  // Sent even when the press hit no element, unlike the release of the left button.
  m_page->Notify(kNotifyReleased, 0);
  m_menuPart = m_menuLink = m_menuLoad = -1;
  if (hit >= 0) update();
  if (std::exchange(m_page->m_closeAsked, false)) {
    QMetaObject::invokeMethod(m_page, [page = m_page] { page->Notify(kNotifyClose, 0); }, Qt::QueuedConnection);
  }
}

void CGrfliaView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QPoint centre(width() / 2, height() / 2);
  // The centre is remembered from the first evaluation on: sizes taken while the window
  // opens, before anything is drawn, move nothing.
  if (!m_centre) return;
  // Passes the old centre minus the new: widening from 400 to 500 moves it from 200 to 250, giving
  // Pan(-50, 0).
  m_page->Pan(m_centre->x() - centre.x(), m_centre->y() - centre.y());
  m_centre = centre;
}

}  // namespace rerero
