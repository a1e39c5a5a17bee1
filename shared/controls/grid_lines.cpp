// The grid lines of report lists, in the style's grid colour.
#include "shared/controls/grid_lines.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

// Paints each cell with the standard delegate, then two lines over it, in a colour asked from the
// list's own style, or from the application's when no list is given.
QColor CGridLinesDelegate::LineColour(const QWidget* list)
{
  QStyleOptionViewItem option;
  if (list != nullptr) option.initFrom(list);
  QStyle* style = list != nullptr ? list->style() : QApplication::style();
  return QColor::fromRgba(static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, list)));
}

void CGridLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  QStyledItemDelegate::paint(painter, option, index);
  painter->save();
  painter->setPen(LineColour(option.widget));
  const QRect& r = option.rect;
  // QRect's right and bottom are its last pixels, so the lines stay inside the cell.
  painter->drawLine(r.topRight(), r.bottomRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  painter->restore();
}
