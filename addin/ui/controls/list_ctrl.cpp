// The report lists: shortened cell texts, label and item clicks, the table's columns in
// shares of the width, its value-table filling and its selection moves.
#include "addin/ui/controls/list_ctrl.h"

#include "addin/ui/controls/list_columns.h"
#include "addin/ui/image_list.h"
#include "shared/controls/colorref.h"
#include "shared/controls/grid_lines.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/utility.h"

#include <QHeaderView>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyledItemDelegate>

#include <cstdio>
#include <numeric>

namespace torvik_10102006 {

namespace {

const QString kEllipsis = QStringLiteral("...");

}  // namespace

/// Draws each cell's shortened text; a shortened text is left-aligned.
class CListCtrlEx::Delegate : public CGridLinesDelegate {
 public:
  // The list is the parent and deletes the delegate, so the reference held here lasts as long as
  // it is used.
  explicit Delegate(CListCtrlEx& list) : CGridLinesDelegate(&list), m_list(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    if (m_list.m_gridLines) CGridLinesDelegate::paint(painter, option, index);
    else QStyledItemDelegate::paint(painter, option, index);
  }

 protected:
  // The base class fills the option from the model first; the changes below then affect only what
  // is painted, and the item keeps its whole text.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    const QTreeWidgetItem* item = m_list.itemFromIndex(index);
    if (item == nullptr) return;
    const QString shown = m_list.ShownText(item, index.column());
    if (shown != option->text) {
      option->text = shown;
      option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    // ShownText has already made the text fit, so the style must not cut it a second time.
    option->textElideMode = Qt::ElideNone;
    // An unselected row is filled with the text background.
    if (m_list.m_textBk.isValid() && (option->state & QStyle::State_Selected) == 0) {
      option->backgroundBrush = m_list.m_textBk;
    }
  }

 private:
  CListCtrlEx& m_list;
};

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setItemDelegate(new Delegate(*this));
  // Keeps the last column at its set width, which leaves drawRow the strip to its right to fill.
  header()->setStretchLastSection(false);
  // A text shortened with "..." shows whole in a tip when the pointer rests on it; an item's
  // own tip shows as it is.
  ShowCellTips(this, [this](const QModelIndex& index) {
    const QTreeWidgetItem* item = itemFromIndex(index);
    // The same comparison as in the delegate, so a tip appears for the cells painted shortened and
    // not for the others.
    return item != nullptr && ShownText(item, index.column()) != item->text(index.column());
  });
}

CListCtrlEx::~CListCtrlEx() = default;

// Returns whether the setting changed; setting the current value again does nothing.
bool CListCtrlEx::SetFullRowSelection(bool on)
{
  if (on == m_fullRow) return false;
  m_fullRow = on;
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setAllColumnsShowFocus(on);
  viewport()->update();
  return true;
}

void CListCtrlEx::SetTextColor(std::uint32_t colour)
{
  QPalette colours = palette();
  colours.setColor(QPalette::Text, FromColorRef(colour));
  setPalette(colours);
}

void CListCtrlEx::SetTextBkColor(std::uint32_t colour)
{
  // Once this colour is valid, the delegate uses it behind unselected cells and drawRow uses it
  // right of the last column.
  m_textBk = FromColorRef(colour);
  QPalette colours = palette();
  colours.setColor(QPalette::AlternateBase, m_textBk);
  setPalette(colours);
  viewport()->update();
}

void CListCtrlEx::SetGridLines(bool on)
{
  m_gridLines = on;
  viewport()->update();
}

void CListCtrlEx::SetClientWidthSelection(bool on)
{
  // Has an effect in drawRow only while full row selection is on too.
  m_clientWidth = on;
  viewport()->update();
}

void CListCtrlEx::SetImageList(const std::vector<QPixmap>& images)
{
  m_images = images;
  // From here on SmallImage looks only in this list, even if it is empty. AddRow fetches a row's
  // picture when the row is added, so set the images before filling the list.
  m_ownImages = true;
  viewport()->update();
}

QPixmap CListCtrlEx::SmallImage(int index) const
{
  if (m_ownImages) {
    // An index outside the list gives a null picture, for which AddRow sets no icon.
    return index >= 0 && index < static_cast<int>(m_images.size()) ? m_images[static_cast<std::size_t>(index)] : QPixmap();
  }
  const QImage image = TreeImage(index);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void CListCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  QTreeWidget::drawRow(painter, option, index);
  if (!m_clientWidth || !m_fullRow) return;
  // What lies right of the last column, up to the client area's right edge.
  const int end = header()->length() - header()->offset();
  const int right = viewport()->width();
  // `end` allows for horizontal scrolling: columns 300 long scrolled by 40 end at 260, which
  // leaves 140 pixels to fill in a viewport of 400. When the columns reach the right edge there is
  // nothing to fill.
  if (end >= right) return;
  const QRect rest(end, option.rect.top(), right - end, option.rect.height());
  const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
  if (selected) {
    // The strip's highlight follows the focus, so it changes shade when the list gains or loses
    // it.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(rest, palette().brush(group, QPalette::Highlight));
  } else if (m_textBk.isValid()) {
    painter->fillRect(rest, m_textBk);
  }
}

void CListCtrlEx::SetBkColor(std::uint32_t colour)
{
  QPalette colours = palette();
  colours.setColor(QPalette::Base, FromColorRef(colour));
  setPalette(colours);
}

// Drops characters from the end until the rest fits together with the offset and the dots. With
// characters 10 wide, dots 12 wide in all, offset 12 and width 80, "Diameter" needs 92; five
// characters need 50 + 12 + 12 = 74, giving "Diame...".
QString CListCtrlEx::ShortenText(const QFontMetrics& metrics, const QString& text, int width, int offset)
{
  if (text.isEmpty() || metrics.horizontalAdvance(text) + offset <= width) return text;
  const int dots = metrics.horizontalAdvance(kEllipsis);
  for (qsizetype length = text.size() - 1; length >= 1; --length) {
    const QString cut = text.left(length);
    if (metrics.horizontalAdvance(cut) + offset + dots <= width) return cut + kEllipsis;
  }
  // Even a column too narrow for this keeps the first character and the dots, so a filled cell
  // never looks empty.
  return text.left(1) + kEllipsis;
}

// Painting and tips both take their text from here. It depends on the current column width, so the
// result is worked out on each call and not stored.
QString CListCtrlEx::ShownText(const QTreeWidgetItem* item, int column) const
{
  const int offset = column == 0 ? kFirstColumnOffset : kOtherColumnOffset;
  int width = columnWidth(column);
  if (column == 0 && !item->icon(0).isNull()) width -= IconWidth();
  return ShortenText(fontMetrics(), item->text(column), width, offset);
}

int CListCtrlEx::IconWidth() const
{
  return iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
}

// Rebuilds the option for the first column's cell and asks the style where it puts the box. The
// check and icon features must be set as for painting, because the style's layout depends on them.
bool CListCtrlEx::OnCheckBox(QTreeWidgetItem* item, const QPoint& at) const
{
  if ((item->flags() & Qt::ItemIsUserCheckable) == 0) return false;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex index = indexFromItem(item, 0);
  option.rect = visualRect(index);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.checkState = item->checkState(0);
  if (!item->icon(0).isNull()) option.features |= QStyleOptionViewItem::HasDecoration;
  const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
  return box.contains(at);
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event)
{
  const QPoint at = event->position().toPoint();
  // Stored before the command is emitted, so a receiver can tell which cell was hit. A press on
  // the empty area leaves a null item and column -1, and sends no command.
  m_hitItem = itemAt(at);
  m_hitColumn = m_hitItem != nullptr ? columnAt(at.x()) : -1;
  if (QTreeWidgetItem* item = m_hitItem) {
    // The check box and the icon are at the left of the first column: the rest of the row is
    // the label.
    const QRect first = visualItemRect(item);
    // With the row starting at 0 and an icon of 16, x from 0 to 19 counts as the icon.
    const bool onIcon = !item->icon(0).isNull() && at.x() < first.left() + IconWidth() + 4;
    // Sent before the base class handles the press, so a directly connected slot still finds the
    // selection as it was before the click.
    emit command(onIcon || OnCheckBox(item, at) ? kCmdItemClick : kCmdLabelClick, this);
  }
  QTreeWidget::mousePressEvent(event);
}

// ---- CTableListCtrl ----

const wchar_t* const CTableListCtrl::kNumberHead = L"No";

CTableListCtrl::CTableListCtrl(QWidget* parent) : CListCtrlEx(parent)
{
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

CTableListCtrl::~CTableListCtrl() = default;

// The tree's items and `m_rows` are cleared together, because each item holds its index into
// `m_rows`.
void CTableListCtrl::ResetContent()
{
  clear();
  setColumnCount(0);
  m_heads.clear();
  m_rows.clear();
}

// Starts from an empty list, so columns must be set before rows are added.
void CTableListCtrl::SetColumns(const std::vector<std::wstring>& heads, const std::vector<unsigned>& weights)
{
  ResetContent();
  m_heads = heads;
  setColumnCount(static_cast<int>(heads.size()));
  QStringList labels;
  for (const std::wstring& head : heads) labels << QString::fromStdWString(head);
  setHeaderLabels(labels);
  const unsigned client = static_cast<unsigned>(viewport()->width());
  const unsigned total = std::accumulate(weights.begin(), weights.end(), 0u);
  for (std::size_t i = 0; i < heads.size(); ++i) {
    // A column without a weight counts as 0. For a client width of 600, weights 1, 2 and 3 give
    // 100, 200 and 300; a total of 0 gives zero widths instead of a division by zero.
    const unsigned weight = i < weights.size() ? weights[i] : 0u;
    setColumnWidth(static_cast<int>(i), total == 0 ? 0 : static_cast<int>(client * weight / total));
  }
}

int CTableListCtrl::AddRow(const std::vector<std::wstring>& texts, int image)
{
  const int index = static_cast<int>(m_rows.size());
  m_rows.push_back(texts);
  auto* item = new QTreeWidgetItem(this);
  for (std::size_t i = 0; i < texts.size(); ++i) item->setText(static_cast<int>(i), QString::fromStdWString(texts[i]));
  // Ties the item to its entry in `m_rows` by number, whatever its place in the tree.
  item->setData(0, Qt::UserRole, index);
  if (image != -1) {
    // The image number is kept even when no picture is found for it; -1 stands for no image and
    // stores nothing.
    item->setData(0, Qt::UserRole + 1, image);
    const QPixmap picture = SmallImage(image);
    if (!picture.isNull()) item->setIcon(0, QIcon(picture));
  }
  return index;
}

void CTableListCtrl::FillFromTable(const CTvkTable& table, const UnitLabels& units)
{
  ResetContent();
  const int fields = table.GetFieldNumber();
  // The number column counts as half a field. Four fields in 900 pixels give 900 / 4.5 = 200 each
  // and 100 for the numbers; the half also keeps the divisor above zero for a table without
  // fields.
  const int width = static_cast<int>(viewport()->width() / (fields + 0.5));
  setColumnCount(fields + 1);
  QStringList labels{QString::fromWCharArray(kNumberHead)};
  m_heads = {kNumberHead};
  for (int i = 1; i <= fields; ++i) {
    std::wstring head;
    // Column 0 holds the record number, so field i - 1 goes to column i.
    table.GetFieldHead(i - 1, head);
    CUtility::StripBlanks(head);
    // A given `units` function edits the heading in place; otherwise "#x" and "#y" are replaced by
    // the table's units, so "L #x" with x as "mm" becomes "L mm".
    if (units) {
      units(head, table);
    } else {
      std::wstring x, y;
      table.GetUnits(x, y);
      head = QString::fromStdWString(head)
                 .replace(QStringLiteral("#x"), QString::fromStdWString(x))
                 .replace(QStringLiteral("#y"), QString::fromStdWString(y))
                 .toStdWString();
    }
    m_heads.push_back(head);
    labels << QString::fromStdWString(head);
  }
  setHeaderLabels(labels);
  setColumnWidth(0, width / 2);
  for (int i = 1; i <= fields; ++i) setColumnWidth(i, width);
  for (int j = 0; j < table.GetRecordNumber(); ++j) {
    char number[16];
    // Numbers start at 0 and have at least three digits: 7 gives "007", 1000 stays "1000". The
    // buffer holds any 32-bit int.
    std::snprintf(number, sizeof number, "%03d", j);
    std::vector<std::wstring> texts{std::wstring(number, number + std::char_traits<char>::length(number))};
    const double* record = table.GetRecord(j);
    for (int i = 0; i < fields; ++i) {
      std::wstring value;
      // A null record still adds an empty text per field, so the row has as many cells as the
      // others.
      texts.push_back(record != nullptr ? CUtility::DoubleToCString(record[i], value) : value);
    }
    AddRow(texts);
  }
  // A column too narrow for its heading or its values grows to show them whole.
  const QFontMetrics metrics = fontMetrics();
  for (int i = 0; i <= fields; ++i) {
    int need = header()->sectionSizeHint(i);
    // The view's own margins each side of a cell's text, when wider than the list's offset.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // Taking the larger value leaves room for both ShownText, which counts the list's offset, and
    // the style's margins.
    const int offset = std::max(i == 0 ? kFirstColumnOffset : kOtherColumnOffset, margins);
    for (const std::vector<std::wstring>& row : m_rows) {
      if (static_cast<std::size_t>(i) < row.size())
        need = std::max(need, metrics.horizontalAdvance(QString::fromStdWString(row[static_cast<std::size_t>(i)])) + offset);
    }
    // Columns only grow here, so together they can become wider than the client area.
    if (columnWidth(i) < need) setColumnWidth(i, need);
  }
}

// A negative index or one past the end selects nothing, leaves the selection as it was and returns
// false.
bool CTableListCtrl::SelectListItem(int index)
{
  QTreeWidgetItem* item = index >= 0 ? topLevelItem(index) : nullptr;
  if (item == nullptr) return false;
  // Clears the other rows first, so a move always ends with a single selected row.
  setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollToItem(item);
  return item->isSelected();
}

int CTableListCtrl::FirstSelected() const
{
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->isSelected()) return i;
  }
  return -1;
}

bool CTableListCtrl::SelectNextListItem()
{
  const int first = FirstSelected();
  if (first < 0) return SelectListItem(0);
  // Steps on from the topmost selected row and wraps: with five rows, row 4 leads to row 0. In an
  // empty list nothing is selected and the call above returns false.
  return SelectListItem(first + 1 < GetItemCount() ? first + 1 : 0);
}

bool CTableListCtrl::SelectPreviousListItem()
{
  const int first = FirstSelected();
  if (first < 0) return SelectListItem(0);
  // Wraps the other way, from row 0 to the last one.
  return SelectListItem(first > 0 ? first - 1 : GetItemCount() - 1);
}

bool CTableListCtrl::SelectLastListItem() { return SelectListItem(GetItemCount() - 1); }

// Collects from the top and stops at `n`, so the result can be shorter than the selection; an `n`
// of 0 or less gives none.
int CTableListCtrl::GetSelectedListItems(int n, std::vector<int>& indices) const
{
  indices.clear();
  for (int i = 0; i < topLevelItemCount() && static_cast<int>(indices.size()) < n; ++i) {
    if (topLevelItem(i)->isSelected()) indices.push_back(i);
  }
  return static_cast<int>(indices.size());
}

}  // namespace torvik_10102006
