// Building the column list's content from a sheet.
#include "converter/columns.h"

#include <QLocale>
#include <QString>

#include <cstdio>

namespace parlux {

std::string NumberText(double value) {
  return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

namespace {

ListCell CellText(const SheetCell& cell) {
  switch (cell.kind) {
    case SheetCell::Kind::Number: return {NumberText(cell.number), cell.number};
    case SheetCell::Kind::Text: return {cell.text, std::nullopt};
    default: return {};
  }
}

int DataRowCount(const SheetData& sheet) {
  int rows = 0;
  while (rows + 1 < SheetData::kMaxRows && !sheet.RowIsEmpty(rows + 1)) ++rows;
  return rows;
}

ListColumn TimeColumn(int rows, double span) {
  ListColumn column{kTimeHeading, {}};
  for (int i = 0; i < rows; ++i) {
    const double time = rows > 1 ? i * span / (rows - 1) : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", time);
    column.cells.push_back({text, time});
  }
  return column;
}

}  // namespace

ListContent BuildListContent(const SheetData& sheet, bool timeColumn, double span) {
  ListContent content;
  const int width = sheet.RowWidth(0);
  const int rows = DataRowCount(sheet);
  if (width == 0 || rows == 0) return content;
  content.rowCount = rows;
  if (timeColumn) content.columns.push_back(TimeColumn(rows, span));
  for (int c = 0; c < width; ++c) {
    if (!sheet.At(1, c).IsNumber()) continue;
    ListColumn column{CellText(sheet.At(0, c)).text, {}};
    for (int r = 1; r <= rows; ++r) column.cells.push_back(CellText(sheet.At(r, c)));
    content.columns.push_back(std::move(column));
  }
  return content;
}

}  // namespace parlux
