// The coordinate list.
#include "curves/xlistctrlex.h"

#include "curves/drawing.h"
#include "curves/seams.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>

namespace {

// Flat scroll bars: a plain channel, a plain thumb and plain arrow boxes, no relief.
class FlatScrollBarStyle : public QProxyStyle {
 public:
  // Replaces only the painting. The geometry still comes from subControlRect, so the shapes drawn
  // here fall on the areas the base style lays out for the bar. A control other than a scroll bar,
  // or an option of another type, goes to the base style untouched.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    const QPalette& palette = option->palette;
    painter->save();
    painter->fillRect(option->rect, palette.color(QPalette::Window).lighter(104));
    const bool enabled = option->state & State_Enabled;
    const QColor ink = enabled ? palette.color(QPalette::WindowText) : palette.color(QPalette::Mid);
    const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    // The thumb is inset by one pixel so that the channel shows round it. A disabled bar gets no
    // thumb at all.
    if (enabled && slider.isValid()) painter->fillRect(slider.adjusted(1, 1, -1, -1), palette.color(QPalette::Mid));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    for (const SubControl arrow : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
      const QRectF box = subControlRect(control, bar, arrow, widget);
      // The base style may lay out a bar without arrow boxes; there is then nothing to draw for
      // that arrow.
      if (box.isEmpty()) continue;
      if (bar->activeSubControls & arrow && option->state & State_Sunken) {
        painter->fillRect(box, palette.color(QPalette::Midlight));
      }
      const QPointF c = box.center();
      // A quarter of the shorter side: a 16 x 16 box gives r = 4, so the triangle is 8 pixels long
      // and 8 wide, centred in the box.
      const double r = std::min(box.width(), box.height()) / 4.0;
      const bool forward = arrow == SC_ScrollBarAddLine;
      // The sign of d turns the triangle round: with d = 4 the tip of a horizontal arrow lies 4
      // pixels right of the centre and its base 4 pixels left, and with d = -4 the other way
      // about.
      const double d = forward ? r : -r;
      const QPolygonF triangle = horizontal ? QPolygonF({QPointF(c.x() + d, c.y()), QPointF(c.x() - d, c.y() - r),
                                                         QPointF(c.x() - d, c.y() + r)})
                                            : QPolygonF({QPointF(c.x(), c.y() + d), QPointF(c.x() - r, c.y() - d),
                                                         QPointF(c.x() + r, c.y() - d)});
      painter->drawPolygon(triangle);
    }
    painter->restore();
  }
};

// A list header as the desktop's: headings left-aligned, a heading longer than its section cut
// at the end with an ellipsis (the style of this toolkit clips a centred heading on both sides).
class ElidingHeader : public QHeaderView {
 public:
  explicit ElidingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
  }

  // Builds the option by the same steps as paintSection, so the text returned is the text drawn.
  // Only the width of the rectangle matters to the cut, hence its origin at (0, 0).
  QString PaintedText(int logical) const {
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logical);
    option.rect = QRect(0, 0, sectionSize(logical), height());
    return Elided(option);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logical);
    option.rect = rect;
    // The text is shortened before the style sees it, so the style receives a heading that already
    // fits and has nothing to clip.
    option.text = Elided(option);
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
  }

 private:
  QString Elided(const QStyleOptionHeader& option) const {
    // The style's label area is narrower than the section by its margins; measuring against the
    // whole section would let the text run past the label.
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    return option.fontMetrics.elidedText(option.text, textElideMode(), label.width());
  }
};

}  // namespace

void SetFlatScrollBars(QAbstractScrollArea* view)
{
  auto* flat = new FlatScrollBarStyle;
  // QWidget::setStyle does not take ownership, so the view is made the parent and deletes the one
  // style object that both bars share.
  flat->setParent(view);
  view->verticalScrollBar()->setStyle(flat);
  view->horizontalScrollBar()->setStyle(flat);
}

CXListCtrlEx::CXListCtrlEx(QWidget* parent) : QTableWidget(parent), m_menu(new QMenu(this)) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, move events come only while a button is held, and neither the tips nor
  // track-select would work on a plain hover.
  setMouseTracking(true);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setWordWrap(false);
  // A heading longer than its column ends with an ellipsis; its tip shows it whole.
  setHorizontalHeader(new ElidingHeader(this));
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  setShowGrid(true);
  // Clicks, keys and setCurrentCell all arrive here. The signal also fires when only the column
  // changes, so a row can be reported again.
  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { OnRowChanged(row); });
  SetFlatScrollBars(this);
  m_tipTimer.setSingleShot(true);
  connect(&m_tipTimer, &QTimer::timeout, this, [this] { ShowWindowTip(); });
  m_trackTimer.setSingleShot(true);
  m_trackTimer.setInterval(kTrackSelectDelay);
  connect(&m_trackTimer, &QTimer::timeout, this, [this] {
    // The row under the last mouse position is looked up again, because the list may have scrolled
    // or been refilled during the wait while the mouse stood still.
    if (m_trackRow >= 0 && rowAt(m_lastMouse.y()) == m_trackRow) SelectRow(m_trackRow);
  });
}

void CXListCtrlEx::ShowWindowTip() {
  // Returning here leaves m_tipShown as it was, so a later mouse move can start the timer again.
  if (toolTip().isEmpty() || !viewport()->rect().contains(m_lastMouse)) return;
  QToolTip::showText(viewport()->mapToGlobal(m_lastMouse), toolTip(), viewport(), QRect(), kTipAutoPop);
  m_tipShown = true;
}

bool CXListCtrlEx::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      // Shown by the list's own timer: 100 ms after the mouse comes, not the style's delay.
      if (m_tipShown && QToolTip::isVisible() && QToolTip::text() != toolTip()) ShowWindowTip();
      return true;
    // Both timers are stopped so that neither acts after the mouse has gone, and m_trackRow is
    // cleared so that coming back to the same row starts a new wait. The tip window is shared by
    // the whole application, so it is hidden only if this list showed it.
    case QEvent::Leave:
      m_tipTimer.stop();
      m_trackTimer.stop();
      m_trackRow = -1;
      if (m_tipShown) QToolTip::hideText();
      m_tipShown = false;
      break;
    default: break;
  }
  return QTableWidget::viewportEvent(event);
}

void CXListCtrlEx::leaveEvent(QEvent* event) {
  m_trackTimer.stop();
  m_trackRow = -1;
  QTableWidget::leaveEvent(event);
}

void CXListCtrlEx::Send(int message, std::int64_t wParam) {
  if (m_target) m_target(message, wParam);
}

// The command number as text, such as "7", is the key by which CheckMenuCommand finds the action.
// m_commands is read when the action is triggered, so the target may be set after the menu is
// filled.
void CXListCtrlEx::AddMenuCommand(int command, const QString& text, bool checkable) {
  QAction* action = m_menu->addAction(text);
  action->setObjectName(QString::number(command));
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this, [this, command] {
    if (m_commands) m_commands(command);
  });
}

void CXListCtrlEx::CheckMenuCommand(int command, bool check) {
  // setChecked does not emit triggered, so setting the mark from code sends no command. An unknown
  // command is ignored.
  if (QAction* action = m_menu->findChild<QAction*>(QString::number(command))) action->setChecked(check);
}

void CXListCtrlEx::OnRowChanged(int row) {
  // A table that loses its current cell reports row -1. That is not passed on, and m_selectedRow
  // keeps its value until ResetSelection.
  if (row < 0) return;
  // The state is stored before the messages go out, so a target that asks for SelectedRow gets the
  // new row. Setting m_tipRow keeps the next mouse move over this row from sending kMsgShowTip a
  // second time.
  m_selectedRow = row;
  m_tipRow = row;
  Send(kMsgRowSelected, row);
  Send(kMsgShowTip, row);
}

// Only the list's own record is cleared; the table's current cell stays. If row 3 is current,
// SelectRow(3) after this call gets past its first test, and its last line reports the row
// although the table signals no change.
void CXListCtrlEx::ResetSelection() {
  m_selectedRow = -1;
  m_tipRow = -1;
}

void CXListCtrlEx::SelectRow(int row) {
  if (row == m_selectedRow || row < 0 || row >= rowCount()) return;
  scrollToItem(item(row, 0));
  // When this changes the current cell, OnRowChanged runs inside the call and m_selectedRow
  // already equals row afterwards.
  setCurrentCell(row, 0);
  selectRow(row);
  // A row already current (after a refill) reports as a change of state would.
  if (m_selectedRow != row) OnRowChanged(row);
}

void CXListCtrlEx::AddHeaderTip(int column, const std::wstring* text) {
  if (column < 0 || column >= columnCount()) return;
  QTableWidgetItem* header = horizontalHeaderItem(column);
  // A column has no header item until it is given a heading, so headings must be set before their
  // tips.
  if (!header) return;
  header->setToolTip(text ? QString::fromStdWString(*text) : header->text());
}

QString CXListCtrlEx::HeaderTip(int column) const {
  const QTableWidgetItem* header = horizontalHeaderItem(column);
  return header ? header->toolTip() : QString();
}

QString CXListCtrlEx::PaintedHeading(int column) const {
  // The cast holds because the constructor installs an ElidingHeader; putting another kind of
  // header on this list would break it.
  return static_cast<const ElidingHeader*>(horizontalHeader())->PaintedText(column);
}

QRect CXListCtrlEx::HeaderTipRect(int column) const {
  const QHeaderView* header = horizontalHeader();
  // The position allows for horizontal scrolling: a section starting at 200 in a header scrolled
  // by 50 begins at 150, and one scrolled off to the left has a negative x.
  return QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
}

void CXListCtrlEx::SetCell(int row, int column, const std::wstring& text, std::uint32_t textColour,
                           std::uint32_t background) {
  auto* cell = new QTableWidgetItem(QString::fromStdWString(text));
  cell->setForeground(curvano::ColorFromRef(textColour));
  cell->setBackground(curvano::ColorFromRef(background));
  // The table takes ownership of the new item and deletes the one it replaces. The row and column
  // must already exist.
  setItem(row, column, cell);
}

// The base handler is not called, so dragging does not move the selection. The stored position
// serves both timers when they fire.
void CXListCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  m_lastMouse = event->position().toPoint();
  const int row = rowAt(m_lastMouse.y());
  // The window tip: shown after the initial delay, or the reshow delay once it has been
  // shown; a shown tip follows the text it is given (the point of the row).
  if (!m_tipShown || !QToolTip::isVisible()) {
    // A running timer is left alone, so the tip comes 100 ms after the first move even if the
    // mouse keeps moving, and appears at its latest position.
    if (!m_tipTimer.isActive()) m_tipTimer.start(m_tipShown ? kTipReshowDelay : kTipInitialDelay);
  } else if (QToolTip::text() != toolTip()) {
    ShowWindowTip();
  }
  // Track-select: the row the mouse rests on becomes the selected row.
  if (row != m_trackRow) {
    m_trackRow = row;
    // The wait starts on entering a row and is not restarted by moves within it; passing from row
    // 2 to row 5 begins a new 400 ms.
    if (row >= 0 && row != m_selectedRow && !(event->buttons() & Qt::RightButton)) m_trackTimer.start();
    else m_trackTimer.stop();
  }
  // With row 3 selected, moving to row 4 sends kMsgHideTip and clears m_tipRow; coming back sends
  // kMsgShowTip once. The hide message is repeated on every move off the selected row, so the
  // target must accept repeats.
  if (row >= 0 && row == m_selectedRow) {
    if (row != m_tipRow) {
      Send(kMsgShowTip, row);
      m_tipRow = row;
    }
  } else {
    Send(kMsgHideTip, 0);
    m_tipRow = -1;
  }
}

void CXListCtrlEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTableWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  curvano::PopupMenu(*m_menu, event->globalPosition().toPoint());
}

void CXListCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The base class never saw the press, so it is not given the release either.
    event->accept();
    return;
  }
  QTableWidget::mouseReleaseEvent(event);
}

void CXListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a quick pair arrives as a double click; handling it as a press opens the
  // menu again.
  if (event->button() == Qt::RightButton) {
    mousePressEvent(event);
    return;
  }
  QTableWidget::mouseDoubleClickEvent(event);
}

void CXListCtrlEx::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() != QContextMenuEvent::Mouse) curvano::PopupMenu(*m_menu, event->globalPos());
}
