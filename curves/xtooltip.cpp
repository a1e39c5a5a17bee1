// The point tip.
#include "curves/xtooltip.h"

#include "curves/drawing.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kPadding = 4;
}

CXToolTip::CXToolTip(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(kDelay);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
    m_pending = false;
    // Measured when the delay ends, so lines added while waiting are counted.
    resize(TipSize());
    // The offset keeps the tip clear of the pointer: (100, 100) puts it at (112, 116).
    move(m_at + QPoint(12, 16));
    show();
  });
}

void CXToolTip::SetText(const std::wstring& text) {
  m_lines.clear();
  AddLine(text, Qt::black);
}

void CXToolTip::AddLine(const std::wstring& text, const QColor& colour) {
  m_lines.push_back({text, colour});
  if (isVisible()) {
    resize(TipSize());
    update();
  }
}

void CXToolTip::ShowAt(const QPoint& globalPoint) {
  m_at = globalPoint;
  m_pending = true;
  // Starting again restarts the full delay. A tip already shown stays in its old place until the
  // timer fires.
  m_timer.start();
}

void CXToolTip::Hide() {
  m_timer.stop();
  m_pending = false;
  hide();
}

QSize CXToolTip::TipSize() const {
  const QFontMetrics metrics(font());
  int width = 0;
  for (const Line& line : m_lines) width = std::max(width, metrics.horizontalAdvance(QString::fromStdWString(line.text)));
  return QSize(width + 2 * kPadding, static_cast<int>(m_lines.size()) * metrics.height() + 2 * kPadding);
}

void CXToolTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(255, 255, 225));
  painter.setPen(Qt::black);
  // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, hence the
  // shrinking.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QFontMetrics metrics(font());
  // drawText takes the baseline, not the top.
  int y = kPadding + metrics.ascent();
  for (const Line& line : m_lines) {
    painter.setPen(line.colour);
    painter.drawText(kPadding, y, QString::fromStdWString(line.text));
    y += metrics.height();
  }
}
