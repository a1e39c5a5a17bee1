// The title tip and the stepping picture.
#include "addin/ui/controls/tip_and_image.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace torvik_10102006 {

const char* const CXTitleTip::kReference = "AZERTYUIOPQSDFGHJKLMWXCVBNAZERTY";

namespace {

// Distance kept from the screen's right and bottom edges.
constexpr int kScreenMargin = 8;

}  // namespace

CXTitleTip::CXTitleTip() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setObjectName("XTitleTip");
  // A 1-pixel border (drawn by paintEvent) around the text, which starts just below it and
  // 2 pixels in from its left and right.
  setFrameShape(QFrame::NoFrame);
  setContentsMargins(kBorder + kInset, kBorder, kBorder + kInset, kBorder);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMargin(0);
  setIndent(0);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

CXTitleTip::~CXTitleTip() = default;

bool CXTitleTip::Create(QWidget* owner)
{
  if (owner == nullptr) return false;
  m_owner = owner;
  setFont(owner->font());
  owner->installEventFilter(this);
  hide();
  return true;
}

int CXTitleTip::TextHeight(const QFontMetrics& metrics, const QString& text, int width)
{
  return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, text).height();
}

void CXTitleTip::Show(const QRect& cell, const QString& text, int offset, int characters, const QRect* hover)
{
  if (cell.isEmpty() || isVisible() || m_owner == nullptr) return;
  m_hover = hover ? *hover : cell.adjusted(0, 0, 1, 1);
  // Nothing while no window of the program has the focus.
  if (QApplication::focusWidget() == nullptr) return;
  const QFontMetrics metrics(m_owner->font());
  // The longer of the text and a reference: as many "A" as the characters asked, else the
  // reference alphabet.
  const QString reference = characters > 0 ? QString(characters, QLatin1Char('A')) : QString::fromLatin1(kReference);
  const int measured = std::max(metrics.horizontalAdvance(text), metrics.horizontalAdvance(reference));
  // From the cell's left plus the offset less one, 2 pixels below the cell's top, as wide as
  // what was measured plus the offset on both sides, as high as the text: border included.
  QRect tip(cell.left() + offset - 1, cell.top() + 2, measured + 2 * offset, metrics.height());
  // Shown only when the tip's right edge passes the cell's right edge less the offset.
  if (tip.right() <= cell.right() - offset) return;
  if (characters > 0) tip.setWidth(std::min(tip.width(), characters * metrics.averageCharWidth()));
  QRect global(m_owner->mapToGlobal(tip.topLeft()), tip.size());
  QRect area;
  if (const QScreen* screen = m_owner->screen()) {
    area = screen->geometry().adjusted(0, 0, -kScreenMargin, -kScreenMargin);
    if (global.right() > area.right()) global.moveRight(area.right());
    if (global.left() < area.left()) global.moveLeft(area.left());
  }
  // The text's height broken between words within the room the border and the insets leave
  // it, and the border below and above: a long text shows whole.
  global.setHeight(TextHeight(metrics, text, global.width() - 2 * (kBorder + kInset)) + 2 * kBorder);
  if (area.isValid()) global.setBottom(std::min(global.bottom(), area.bottom()));
  setText(text);
  setGeometry(global);
  show();
  raise();
  // The mouse is the tip's while it shows: a move away from the hover rectangle hides it,
  // wherever the pointer goes.
  setMouseTracking(true);
  grabMouse();
}

void CXTitleTip::Hide() { hide(); }

void CXTitleTip::paintEvent(QPaintEvent* event)
{
  QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CXTitleTip::hideEvent(QHideEvent* event)
{
  if (QWidget::mouseGrabber() == this) releaseMouse();
  QLabel::hideEvent(event);
}

void CXTitleTip::mouseMoveEvent(QMouseEvent* event)
{
  const QPointF global = event->globalPosition();
  if (m_owner == nullptr || m_hover.contains(m_owner->mapFromGlobal(global).toPoint())) return;
  // Out of the hover rectangle: hidden, and the move goes to the window under the pointer.
  hide();
  QWidget* below = QApplication::widgetAt(global.toPoint());
  if (below == nullptr) return;
  QMouseEvent forwarded(QEvent::MouseMove, below->mapFromGlobal(global), global, event->button(), event->buttons(),
                        event->modifiers());
  QApplication::sendEvent(below, &forwarded);
}

bool CXTitleTip::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_owner && isVisible()) {
    switch (event->type()) {
      case QEvent::MouseMove:
        if (!m_hover.contains(static_cast<QMouseEvent*>(event)->position().toPoint())) hide();
        break;
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::FocusOut: hide(); break;
      default: break;
    }
  }
  return QLabel::eventFilter(watched, event);
}

void CXTitleTip::mousePressEvent(QMouseEvent* event)
{
  // The press goes to the window under the tip.
  const QPointF global = event->globalPosition();
  hide();
  QWidget* below = QApplication::widgetAt(global.toPoint());
  if (below == nullptr) below = m_owner;
  if (below == nullptr) return;
  QMouseEvent forwarded(event->type(), below->mapFromGlobal(global), global, event->button(), event->buttons(),
                        event->modifiers());
  QApplication::sendEvent(below, &forwarded);
}

void CXTitleTip::keyPressEvent(QKeyEvent* event)
{
  hide();
  if (m_owner != nullptr) {
    QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text());
    QApplication::sendEvent(m_owner, &forwarded);
  }
}

// ---- CStateImage ----

CStateImage::CStateImage(int index, QWidget* parent) : QLabel(parent), m_index(index) {}

bool CStateImage::AddBitmap(const QPixmap& image)
{
  if (image.isNull()) return false;
  m_images.push_back(image);
  if (m_images.size() == 1) ShowCurrent();
  return true;
}

int CStateImage::SetIndex(int index)
{
  const int previous = m_index;
  m_index = index;
  ShowCurrent();
  return previous;
}

int CStateImage::GetIndex()
{
  if (!m_images.empty()) m_index %= static_cast<int>(m_images.size());
  return m_index;
}

void CStateImage::ShowCurrent()
{
  if (m_images.empty()) return;
  const int count = static_cast<int>(m_images.size());
  setPixmap(m_images[static_cast<std::size_t>(((m_index % count) + count) % count)]);
}

void CStateImage::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton) {
    ++m_index;
    ShowCurrent();
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace torvik_10102006
