// What the column list of Parlux shows for a sheet: the optional "Temps" column, then the
// numeric columns with their headings as written, one row per data row of the sheet.
#pragma once

#include "converter/sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace parlux {

/// The time span T of the time column is accepted within these bounds (seconds).
inline constexpr double kMinTimeSpan = 1.0;
inline constexpr double kMaxTimeSpan = 5000.0;

/// One cell of the list: the text shown (the sheet's own text, shared with it) and, when the
/// cell holds one, its exact number.
struct ListCell {
  SharedText text;
  std::optional<double> value;
};

struct ListColumn {
  std::string heading;
  std::vector<ListCell> cells;  ///< one per data row
};

struct ListContent {
  std::vector<ListColumn> columns;
  int rowCount = 0;  ///< data rows; the first lies on sheet row 2 (the headings on row 1)
  int sheetColumns = 0;  ///< the sheet's columns, listed or not (the headings' width); 0: no sheet
  bool timeColumn = false;  ///< the first column is the time column
};

/// Heading of the time column.
inline constexpr const char* kTimeHeading = "Temps";

/// Without the time column the rows are the first sheet column's cells after the heading down
/// to its first empty cell; with it, every sheet row after the headings down to the last row
/// holding a cell (an empty row inside gives a row of empty cells). A column is
/// listed when its first data cell is a number. With the time column, row i of n is at
/// i × span / (n − 1) (0 for a single row), shown with three decimals. Empty when the sheet
/// has no headings or no data row.
ListContent BuildListContent(const SheetData& sheet, bool timeColumn, double span);

/// The shortest text that reads back as the same number ("0.25", "30.0000001", "1e+20").
std::string NumberText(double value);

}  // namespace parlux
