// The data grid pages: in-place formula edits of the cells, the mirrored cell, the unit
// query, the cells' colours, and the read-only frame grid.
#include "addin/ui/data_grid_page.h"

#include "numeric_controls/edit_rules.h"
#include "numeric_controls/inplace_edit.h"
#include "platform/texts/encoding.h"
#include "shared/controls/colorref.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>

#include <algorithm>
#include <array>
#include <charconv>
#include <cwctype>

namespace {

/// Where a cell keeps the value last typed.
constexpr int kValueRole = Qt::UserRole + 1;

}  // namespace

// Hiding both headers leaves cells only, so visible labels have to be cells of the table itself,
// such as the fixed columns the pages fill.
CDataGridCtrl::CDataGridCtrl(QWidget* parent) : QTableWidget(parent)
{
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// Double clicks and keys open the formula edit instead of a Qt delegate; other triggers go on to
// Qt. This path never looks at editTriggers(), so the editable flag tested in EditCell is what
// keeps a cell read-only.
bool CDataGridCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
  const bool byUser = trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AnyKeyPressed;
  if (!byUser || !index.isValid()) return QTableWidget::edit(index, trigger, event);
  return EditCell(index.row(), index.column(), CInPlaceDoubleEdit::FirstKeyOf(event)) != nullptr;
}

CInPlaceDoubleEdit* CDataGridCtrl::EditCell(int row, int column, unsigned firstKey)
{
  QTableWidgetItem* cell = item(row, column);
  if (cell == nullptr || !(cell->flags() & Qt::ItemIsEditable)) return nullptr;
  // visualItemRect gives viewport coordinates, so the edit is placed on the viewport and not on
  // the grid. Row and column travel with the edit and come back in endLabelEdit, which is why the
  // handler captures only the grid.
  auto* editor = new CInPlaceDoubleEdit(viewport(), visualItemRect(cell), 0, kEditId, row, column,
                                        cell->text().toStdWString(), firstKey);
  editor->SetDelay(m_editDelay);
  // Calling an empty std::function throws, hence the test; without a unit window the edit simply
  // gets no unit.
  if (m_unitWindow) editor->SetUnit(m_unitWindow(row, column));
  connect(editor, &CInPlaceDoubleEdit::endLabelEdit, this,
          [this](int, int r, int c, const QString& text, unsigned key) {
            if (key != CInPlaceDoubleEdit::kEscape) EndEdit(r, c, text);  // Escape keeps the cell
          });
  return editor;
}

// The formula evaluator is tried first, 0 being its success code. If it refuses the text, the
// leading number counts: "12.5 abc" then gives 12.5, and "abc" gives 0.
double CDataGridCtrl::EvaluateCellText(const std::wstring& text)
{
  double value = 0.0;
  if (EvaluateFormulaText(text, value) == 0) return value;
  // Not a formula: the number the text begins with, whatever the process locale.
  std::size_t start = 0;
  while (start < text.size() && std::iswspace(static_cast<wint_t>(text[start]))) ++start;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand; "
  // +4" is read from the "4".
  if (start < text.size() && text[start] == L'+') ++start;
  const std::string narrow = tvk::WideToUtf8(text.substr(start));
  // The refused formula may have left something in the variable, so it is cleared before the
  // second attempt.
  value = 0.0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // A number out of range, such as "1e999", comes back as an error, and "inf" parses but is not
  // finite; both end as 0, so this fallback cannot put an infinity or a NaN into a cell.
  return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

// Fixed notation of the largest double takes 309 digits, and with a sign, the point and three
// decimals 314 characters, so 400 are enough. to_chars writes no terminating zero; the length
// comes from its end pointer.
QString CDataGridCtrl::CellText(double value)
{
  std::array<char, 400> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, 3);
  return error == std::errc() ? QString::fromLatin1(buffer.data(), static_cast<int>(end - buffer.data()))
                              : QStringLiteral("0.000");
}

// The text is rounded but the role keeps the full value: a third shows as "0.333" and is still
// read back unrounded. Code that changes only the text of such a cell leaves the old number in the
// role, and GetValue prefers the role.
void CDataGridCtrl::SetCellValue(int row, int column, double value)
{
  QTableWidgetItem* cell = item(row, column);
  if (cell == nullptr) return;
  cell->setText(CellText(value));
  cell->setData(kValueRole, value);
}

// A value typed at (2, 1) is also written at (1, 2). In a grid of 3 rows and 5 columns, (1, 4) has
// no mirror because there is no row 4, and the bounds test skips it.
void CDataGridCtrl::EndEdit(int row, int column, const QString& text)
{
  const double value = EvaluateCellText(text.toStdWString());
  SetCellValue(row, column, value);
  // The grid is symmetric: the mirrored cell follows.
  if (row != column && column < rowCount() && row < columnCount()) SetCellValue(column, row, value);
}

double CDataGridCtrl::GetValue(int row, int column) const
{
  const QTableWidgetItem* cell = item(row, column);
  if (cell == nullptr) return 0.0;
  const QVariant value = cell->data(kValueRole);
  // A freshly filled cell has no stored value yet, so its text, for example "0.000", is evaluated
  // instead.
  return value.isValid() ? value.toDouble() : EvaluateCellText(cell->text().toStdWString());
}

namespace torvik_10102006 {

CDataGridPage::CDataGridPage(QWidget* parent) : QWidget(parent), m_grid(new CDataGridCtrl(this))
{
  setObjectName(QString::number(kTemplate));
  m_grid->setObjectName(QString::number(kIdGrid));
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CDataGridPage::OnInitDialog()
{
  m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  QPalette palette = m_grid->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));  // outside the cells
  m_grid->setPalette(palette);
  // GetUnit is virtual, so a derived page supplies its own units without setting another window.
  m_grid->SetUnitWindow([this](int row, int column) { return GetUnit(row, column); });
  m_grid->SetEditDelay(250);
  FillGrid();
}

void CDataGridPage::SizeGrid()
{
  // Negative counts are taken as 0, giving an empty grid.
  m_grid->setRowCount(std::max(0, m_rows));
  m_grid->setColumnCount(std::max(0, m_columns));
}

unsigned CDataGridPage::GetCellColour(int, int) const { return 0xFFFFFF; }

std::wstring CDataGridPage::GetUnit(int, int) const { return L"Undefined"; }

void CDataGridPage::FillGrid()
{
  SizeGrid();
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    for (int c = 0; c < m_grid->columnCount(); ++c) {
      const bool fixed = c < m_fixedColumns || r < m_fixedRows;
      auto* cell = new QTableWidgetItem(fixed ? QString::number(r) : QStringLiteral("0.000"));
      cell->setTextAlignment(fixed ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
      cell->setBackground(FromColorRef(GetCellColour(r, c)));
      cell->setForeground(FromColorRef(kDefaultTextColour));
      // Leaving out ItemIsEditable is what makes EditCell refuse the fixed cells.
      cell->setFlags(fixed ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
      // The table takes ownership of the item and deletes the one it replaces, so filling again
      // also drops the values typed before.
      m_grid->setItem(r, c, cell);
    }
  }
  if (m_grid->columnCount() > 0) {
    // The division is whole: 100 pixels over 3 columns give 33 each and leave one pixel unused.
    // The test above avoids dividing by zero.
    for (int c = 0; c < m_grid->columnCount(); ++c) m_grid->setColumnWidth(c, width() / m_grid->columnCount());
  }
}

CReferPage::CReferPage(QWidget* parent) : CDataGridPage(parent)
{
  m_rows = 4;
  m_columns = 4;
  m_fixedColumns = 1;
  // The size, 396 by 100 pixels, must be set before OnInitDialog, since FillGrid works out the
  // column widths from it.
  m_grid->setGeometry(0, 0, 396, 4 * 24 + 4);
  resize(m_grid->size());
  // In this constructor the virtual call reaches CReferPage::FillGrid, but not an override in a
  // class derived further. No values are set yet, so the first fill shows placeholders; after
  // SetValues the caller has to call FillGrid again.
  OnInitDialog();
  // This has to follow OnInitDialog, which turns the edit triggers on. The row heights also wait
  // for it, because the rows exist only once the grid has been sized.
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < 4; ++r) m_grid->setRowHeight(r, 24);
}

unsigned CReferPage::GetCellColour(int row, int column) const
{
  if (column < m_fixedColumns) return 0xDCDCDC;
  // COLORREF holds blue in the high byte and red in the low one, so 0xDDFFFF is full red and green
  // with a little less blue: light yellow.
  return row % 2 == 1 ? 0xDDFFFF : 0xDCDCDC;
}

void CReferPage::FillGrid()
{
  static const char* const kLabels[4] = {"O", "X", "Y", "Z"};
  SizeGrid();
  // One unit for the labels' column, three for each value column.
  const int columns = m_grid->columnCount();
  // With 4 columns there are 1 + 3 * 3 = 10 units; 396 / 10 gives 39, so the labels get 39 pixels
  // and each value column 117, 390 in all. The inner max guards against a zero or negative
  // divisor.
  const int unit = std::max(1, m_grid->width() / std::max(1, 3 * columns - 2));
  if (columns > 0) m_grid->setColumnWidth(0, unit);
  for (int c = 1; c < columns; ++c) m_grid->setColumnWidth(c, 3 * unit);
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    auto* label = new QTableWidgetItem(QString::fromLatin1(r < 4 ? kLabels[r] : ""));
    label->setTextAlignment(Qt::AlignCenter);
    label->setBackground(FromColorRef(GetCellColour(r, 0)));
    label->setForeground(FromColorRef(kDefaultTextColour));
    label->setFlags(Qt::ItemIsEnabled);
    m_grid->setItem(r, 0, label);
    for (int c = 1; c < columns; ++c) {
      // The label column has no value, so each row takes columns - 1 numbers: with 4 columns, row
      // 2 and column 3 read index 2 * 3 + 2 = 8. The caller's array must hold rows * (columns - 1)
      // numbers and still be alive at each fill.
      const QString text = m_values != nullptr ? CDataGridCtrl::CellText(m_values[r * (columns - 1) + c - 1])
                                               : QStringLiteral("0.000000");
      auto* cell = new QTableWidgetItem(text);
      cell->setTextAlignment(Qt::AlignCenter);
      cell->setForeground(FromColorRef(0x808080));
      cell->setBackground(FromColorRef(GetCellColour(r, c)));
      cell->setFlags(Qt::ItemIsEnabled);
      m_grid->setItem(r, c, cell);
    }
  }
}

}  // namespace torvik_10102006
