// Small workbooks written by the tests from the formats' own rules, one sheet described once
// and written as ".ods" (content.xml in a stored zip), ".xlsx" (sheet, styles and workbook
// parts in a stored zip) and ".xls" (BIFF8 records in a compound file, through libgsf).
#pragma once

#include "converter/zip_archive.h"

#include <functional>
#include <string>
#include <vector>

namespace parlux_test {

/// One cell of the described sheet, as an office suite would store it.
struct Cell {
  enum class Kind { Empty, Number, Text, Date, Time, Percent, Formula };
  Kind kind = Kind::Empty;
  double value = 0.0;   ///< the number; for dates and times the serial (days since 1899-12-30)
  std::string text;     ///< the text; for formulas the expression without '=' ("A2*2")
  /// Dates: the ISO value the ".ods" file carries ("2024-07-04T10:30:00"); times "PT10H30M00S".
  std::string isoValue;

  static Cell Number(double v) { return {Kind::Number, v, {}, {}}; }
  static Cell Text(std::string t) { return {Kind::Text, 0.0, std::move(t), {}}; }
  static Cell Date(double serial, std::string iso) { return {Kind::Date, serial, {}, std::move(iso)}; }
  static Cell Time(double serial, std::string iso) { return {Kind::Time, serial, {}, std::move(iso)}; }
  static Cell Percent(double v) { return {Kind::Percent, v, {}, {}}; }
  /// A formula with the result the office suite saved with it.
  static Cell Formula(std::string expression, double result) {
    return {Kind::Formula, result, std::move(expression), {}};
  }
};

using Rows = std::vector<std::vector<Cell>>;

using parlux::StoredZip;

std::string OdsWorkbook(const std::string& sheetName, const Rows& rows);
std::string XlsxWorkbook(const std::string& sheetName, const Rows& rows);
/// A zip member made as it is packed, so that a part of hundreds of megabytes never stands
/// whole in memory: `head`, then piece(0) ... piece(count - 1), then `tail`.
struct StreamedMember {
  std::string name;
  std::string head;
  std::function<std::string(long long)> piece;
  long long count = 0;
  std::string tail;
};

/// A zip archive of the members deflated, with their checksums and sizes.
std::string DeflatedZip(const std::vector<StreamedMember>& members);

/// Writes the ".xls" to `path`; false when the compound file cannot be written.
bool WriteXlsWorkbook(const std::string& path, const std::string& sheetName, const Rows& rows);

}  // namespace parlux_test
