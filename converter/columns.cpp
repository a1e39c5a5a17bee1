// Building the column list's content from a sheet.
#include "converter/columns.h"

#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace parlux {

// The shortest digits that read back as the value, written as Qt writes them: in decimals
// unless the exponent form is shorter, zero without its sign.
std::string NumberText(double value) {
  if (value == 0.0) return "0";
  if (!std::isfinite(value)) return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
  char scientific[40];
  const auto written = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
  std::string_view text(scientific, static_cast<std::size_t>(written.ptr - scientific));
  std::string out;
  if (text.front() == '-') {
    out = "-";
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits(1, text[0]);
  if (e > 1) digits.append(text.substr(2, e - 2));
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  const int point = exponent + 1;  // digits before the decimal point
  const int length = static_cast<int>(digits.size());
  const int exponentLength = std::abs(exponent) >= 100 ? 3 : 2;
  const int scientificLength = length + (length > 1 ? 1 : 0) + 2 + exponentLength;
  const int decimalLength = point <= 0 ? 2 - point + length : point >= length ? point : length + 1;
  if (decimalLength <= scientificLength) {
    if (point <= 0)
      out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point >= length)
      out += digits + std::string(static_cast<std::size_t>(point - length), '0');
    else
      out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    return out;
  }
  out += digits[0];
  if (length > 1) out += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

namespace {

ListCell CellText(const SheetCell& cell) {
  switch (cell.kind) {
    case SheetCell::Kind::Number: return {NumberText(cell.number), cell.number};
    case SheetCell::Kind::Text: return {cell.text, std::nullopt};  // the sheet's bytes, not a copy
    default: return {};
  }
}

// Without the time column the rows are the first sheet column's cells below its heading, down
// to its first empty cell. With it, every row of the sheet below the headings down to its last
// row holding a cell, empty rows inside included.
int DataRowCount(const SheetData& sheet, bool timeColumn) {
  if (timeColumn) {
    int row = 0;
    int column = 0;
    return sheet.LastCell(row, column) ? row : 0;
  }
  int rows = 0;
  while (rows + 1 < SheetData::kMaxRows && !sheet.At(rows + 1, 0).IsEmpty()) ++rows;
  return rows;
}

ListColumn TimeColumn(int rows, double span) {
  ListColumn column{kTimeHeading, {}};
  column.cells.reserve(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    const double time = rows > 1 ? i * span / (rows - 1) : 0.0;
    // "%.3lf" with a point whatever the process locale: to_chars writes as printf does in
    // the C locale.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, time, std::chars_format::fixed, 3);
    column.cells.push_back({std::string(text, written.ptr), time});
  }
  return column;
}

}  // namespace

ListContent BuildListContent(const SheetData& sheet, bool timeColumn, double span) {
  ListContent content;
  const int width = sheet.RowWidth(0);
  const int rows = DataRowCount(sheet, timeColumn);
  content.sheetColumns = width;
  content.timeColumn = timeColumn && width > 0 && rows > 0;
  if (width == 0 || rows == 0) return content;
  content.rowCount = rows;
  if (timeColumn) content.columns.push_back(TimeColumn(rows, span));
  // The listed columns, then every cell of the data rows put in its column in one pass.
  std::vector<int> listed(static_cast<std::size_t>(width), -1);
  for (int c = 0; c < width; ++c) {
    if (!sheet.At(1, c).IsNumber()) continue;
    listed[static_cast<std::size_t>(c)] = static_cast<int>(content.columns.size());
    ListColumn column{CellText(sheet.At(0, c)).text, {}};
    column.cells.resize(static_cast<std::size_t>(rows));
    content.columns.push_back(std::move(column));
  }
  sheet.ForEach([&](int row, int column, const SheetCell& cell) {
    if (row < 1 || row > rows || column >= width || listed[static_cast<std::size_t>(column)] < 0) return;
    content.columns[static_cast<std::size_t>(listed[static_cast<std::size_t>(column)])]
        .cells[static_cast<std::size_t>(row - 1)] = CellText(cell);
  });
  return content;
}

}  // namespace parlux
