// The coordinate list.
#include "curves/xlistctrlex.h"

#include "curves/drawing.h"
#include "curves/seams.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

CXListCtrlEx::CXListCtrlEx(QWidget* parent) : QTableWidget(parent), m_menu(new QMenu(this)) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setWordWrap(false);
  horizontalHeader()->setSectionsClickable(false);
  // A heading longer than its column ends with an ellipsis; its tip shows it whole.
  horizontalHeader()->setTextElideMode(Qt::ElideRight);
  horizontalHeader()->setHighlightSections(false);
  setShowGrid(true);
  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { OnRowChanged(row); });
}

void CXListCtrlEx::Send(int message, std::int64_t wParam) {
  if (m_target) m_target(message, wParam);
}

void CXListCtrlEx::AddMenuCommand(int command, const QString& text, bool checkable) {
  QAction* action = m_menu->addAction(text);
  action->setObjectName(QString::number(command));
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this, [this, command] {
    if (m_commands) m_commands(command);
  });
}

void CXListCtrlEx::CheckMenuCommand(int command, bool check) {
  if (QAction* action = m_menu->findChild<QAction*>(QString::number(command))) action->setChecked(check);
}

void CXListCtrlEx::OnRowChanged(int row) {
  if (row < 0) return;
  m_selectedRow = row;
  m_tipRow = row;
  Send(kMsgRowSelected, row);
  Send(kMsgShowTip, row);
}

void CXListCtrlEx::ResetSelection() {
  m_selectedRow = -1;
  m_tipRow = -1;
}

void CXListCtrlEx::SelectRow(int row) {
  if (row == m_selectedRow || row < 0 || row >= rowCount()) return;
  scrollToItem(item(row, 0));
  setCurrentCell(row, 0);
  selectRow(row);
  // A row already current (after a refill) reports as a change of state would.
  if (m_selectedRow != row) OnRowChanged(row);
}

void CXListCtrlEx::AddHeaderTip(int column, const std::wstring* text) {
  if (column < 0 || column >= columnCount()) return;
  QTableWidgetItem* header = horizontalHeaderItem(column);
  if (!header) return;
  header->setToolTip(text ? QString::fromStdWString(*text) : header->text());
}

QString CXListCtrlEx::HeaderTip(int column) const {
  const QTableWidgetItem* header = horizontalHeaderItem(column);
  return header ? header->toolTip() : QString();
}

QRect CXListCtrlEx::HeaderTipRect(int column) const {
  const QHeaderView* header = horizontalHeader();
  return QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
}

void CXListCtrlEx::SetCell(int row, int column, const std::wstring& text, std::uint32_t textColour,
                           std::uint32_t background) {
  auto* cell = new QTableWidgetItem(QString::fromStdWString(text));
  cell->setForeground(curvano::ColorFromRef(textColour));
  cell->setBackground(curvano::ColorFromRef(background));
  setItem(row, column, cell);
}

void CXListCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint().y());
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
    event->accept();
    return;
  }
  QTableWidget::mouseReleaseEvent(event);
}

void CXListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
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
