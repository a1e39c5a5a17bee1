// Workbooks made to exhaust a reader (a shared string of a megabyte used by 20,000 cells,
// parts of 150 to 190 MB packed in a few hundred kilobytes, a row repeated a million times,
// spaces written as counts) and real recordings of 70,000 rows: each with what reading it
// must give. Shared by the reader's tests and its benchmark.
#pragma once

#include "converter/sheet.h"

#include <functional>
#include <string>
#include <vector>

namespace parlux_test {

struct HostileCase {
  const char* name;  ///< also the file name
  std::function<std::string()> bytes;
  parlux::ReadStatus status;
  parlux::SheetLimit limit;
  int lastRow = 0;  ///< with Ok: a sheet row that must hold cells
  /// With Ok, when given: what differs from the values XML gives (empty when none).
  std::function<std::string(const parlux::SheetData&)> values = nullptr;
};

const std::vector<HostileCase>& HostileWorkbooks();

/// The ".xlsx" of XlsxWorkbook (one sheet "Mesures", its styles, shared strings and
/// relationships) with the parts named replaced whole, or added, each deflated.
std::string XlsxParts(const std::vector<std::pair<std::string, std::string>>& parts);
/// The worksheet part of `data` (the content of <sheetData>), in the spreadsheet namespace,
/// its elements' names prefixed by `prefix` ("x:" or none).
std::string WorksheetXml(const std::string& data, const std::string& prefix = "");
/// An ".ods" of one table "Mesures" holding `rows`, its content's root opened by `root` (the
/// XML declaration and the start tag of office:document-content with its namespaces).
std::string OdsContent(const std::string& rows, const std::string& root = "");

/// An ".xlsx" of sheet "Mesures": headings "t" and "x", then `rows` rows whose column A holds
/// the row's number (1, 2, ...) and column B one shared string of `bytes` letters 'w', the same
/// string for every row but the first, which holds the number 0.5.
std::string SharedStringXlsx(int rows, std::size_t bytes);
/// The same sheet as an ".ods": the row of the text written once and repeated `rows` - 1 times,
/// its column A a formula-less number 2.
std::string RepeatedTextOds(int rows, std::size_t bytes);

}  // namespace parlux_test
