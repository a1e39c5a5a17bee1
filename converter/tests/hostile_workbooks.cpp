// Workbooks made to exhaust a reader, built from their description as they are packed.
#include "hostile_workbooks.h"

#include "converter/zip_archive.h"
#include "workbook_writer.h"

#include <cstdio>
#include <map>

namespace parlux_test {

using namespace parlux;

namespace {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::string Times(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The parts of a one-sheet ".xlsx" around its sheet and shared strings, packed, with those two
// made by the case.
std::string Xlsx(StreamedMember sheet, StreamedMember strings) {
  std::map<std::string, std::string> frame;
  const std::string model = parlux_test::XlsxWorkbook("Mesures", {{parlux_test::Cell::Number(1)}});
  std::vector<ZipMember> listed;
  ReadZipDirectory(model, listed);
  std::vector<StreamedMember> members;
  for (const ZipMember& member : listed) {
    if (member.name == "xl/worksheets/sheet1.xml" || member.name == "xl/sharedStrings.xml") continue;
    std::string data;
    UnpackZipMember(model, member, data);
    members.push_back({member.name, data, nullptr, 0, ""});
  }
  sheet.name = "xl/worksheets/sheet1.xml";
  sheet.head = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
               "<sheetData>" + sheet.head;
  sheet.tail += "</sheetData></worksheet>";
  strings.name = "xl/sharedStrings.xml";
  strings.head = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                 strings.head;
  strings.tail += "</sst>";
  members.push_back(std::move(sheet));
  members.push_back(std::move(strings));
  return parlux_test::DeflatedZip(members);
}

// A sheet of rows, each made by `row(i)` for i from 0, below a heading row "t", "x".
StreamedMember XlsxRows(long long count, std::function<std::string(long long)> row) {
  return {"", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>",
          [row](long long i) { return "<row r=\"" + std::to_string(i + 2) + "\">" + row(i) + "</row>"; }, count, ""};
}

// The rows of `rows` (its head and pieces) written `count` times over: parts of hundreds of
// megabytes made at the cost of copying them.
StreamedMember Blocks(long long count, const StreamedMember& rows) {
  std::string block;
  for (long long i = 0; i < rows.count; ++i) block += rows.piece(i);
  return {"", rows.head, [block](long long) { return block; }, count, rows.tail};
}

StreamedMember XlsxStrings(const std::string& extra) {
  return {"", "<si><t>t</t></si><si><t>x</t></si>" + extra, nullptr, 0, ""};
}

std::string Ods(const std::string& rows, long long count = 0, std::function<std::string(long long)> piece = nullptr) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
      "<office:body><office:spreadsheet>"
      "<table:table table:name=\"Mesures\">" + rows;
  const std::string tail = "</table:table></office:spreadsheet></office:body></office:document-content>";
  return parlux_test::DeflatedZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", nullptr, 0, ""},
                                   {"content.xml", head, std::move(piece), count, tail}});
}

std::string OdsNumberRow(const std::string& repeat, int columns, double value) {
  std::string row = "<table:table-row" + repeat + ">";
  for (int c = 0; c < columns; ++c)
    row += "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(value + c) +
           "\"><text:p>x</text:p></table:table-cell>";
  return row + "</table:table-row>";
}

std::string OdsHeadings(int columns) {
  std::string row = "<table:table-row>";
  for (int c = 0; c < columns; ++c)
    row += "<table:table-cell office:value-type=\"string\"><text:p>c" + std::to_string(c) +
           "</text:p></table:table-cell>";
  return row + "</table:table-row>";
}

// Twelve columns of measures in 17 digits, as a recorder writes them.
std::string XlsxMeasureRow(long long i) {
  std::string row;
  for (int c = 0; c < 12; ++c) {
    char number[32];
    std::snprintf(number, sizeof number, "%.17g", (i + 1) * 0.001 + c / 3.0);
    row += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(i + 2) + "\"><v>" + number +
           "</v></c>";
  }
  return row;
}

// A recorder's row as an office suite saves it: a time stamp under a date format, then
// measures in 15 to 17 digits, one of them under a percentage format; rows with their spans.
std::string OfficeXlsxRow(long long i) {
  const std::string r = std::to_string(i + 2);
  char number[40];
  std::snprintf(number, sizeof number, "%.17g", 45478.0 + (i + 1) / 86400.0);
  std::string row = std::string("<c r=\"A") + r + "\" s=\"5\"><v>" + number + "</v></c>";
  for (int c = 1; c < 12; ++c) {
    std::snprintf(number, sizeof number, "%.17g", (i + 1) * 0.001 * c + c / 7.0);
    row += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + r + "\"" + (c == 11 ? " s=\"3\"" : "") + "><v>" +
           number + "</v></c>";
  }
  return row;
}

std::string OfficeOdsRow(long long i) {
  char text[160];
  const long long second = i + 1;
  std::snprintf(text, sizeof text,
                "<table:table-row table:style-name=\"ro1\"><table:table-cell table:style-name=\"ce1\" "
                "office:value-type=\"date\" office:date-value=\"2024-07-05T%02lld:%02lld:%02lld\" ",
                second / 3600 % 24, second / 60 % 60, second % 60);
  std::string row = text;
  std::snprintf(text, sizeof text, "calcext:value-type=\"date\"><text:p>05/07/2024 %02lld:%02lld:%02lld</text:p>",
                second / 3600 % 24, second / 60 % 60, second % 60);
  row += std::string(text) + "</table:table-cell>";
  for (int c = 1; c < 8; ++c) {
    const double value = (i + 1) * 0.001 * c + c / 7.0;
    char shown[40], exact[40];
    std::snprintf(shown, sizeof shown, "%.6g", value);
    std::snprintf(exact, sizeof exact, "%.17g", value);
    row += std::string("<table:table-cell office:value-type=\"float\" office:value=\"") + exact +
           "\" calcext:value-type=\"float\"><text:p>" + shown + "</text:p></table:table-cell>";
  }
  return row + "</table:table-row>";
}

}  // namespace

std::string SharedStringXlsx(int rows, std::size_t bytes) {
  return Xlsx(XlsxRows(rows,
                       [](long long i) {
                         const std::string r = std::to_string(i + 2);
                         return "<c r=\"A" + r + "\"><v>" + std::to_string(i + 1) + "</v></c>" +
                                (i == 0 ? "<c r=\"B" + r + "\"><v>0.5</v></c>"
                                        : "<c r=\"B" + r + "\" t=\"s\"><v>2</v></c>");
                       }),
              XlsxStrings("<si><t>" + Repeat('w', bytes) + "</t></si>"));
}

std::string RepeatedTextOds(int rows, std::size_t bytes) {
  const std::string first =
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
      "<table:table-cell office:value-type=\"float\" office:value=\"0.5\"/></table:table-row>";
  const std::string repeated = "<table:table-row table:number-rows-repeated=\"" + std::to_string(rows - 1) +
                               "\"><table:table-cell office:value-type=\"float\" office:value=\"2\"/>"
                               "<table:table-cell office:value-type=\"string\"><text:p>" + Repeat('w', bytes) +
                               "</text:p></table:table-cell></table:table-row>";
  const std::string headings =
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>t</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>";
  return Ods(headings + first + repeated);
}

const std::vector<HostileCase>& HostileWorkbooks() {
  static const std::vector<HostileCase> cases = {
    // One shared string of a megabyte used by 20,000 cells: the string alone passes a cap.
    {"shared_megabyte.xlsx",
     [] {
       return Xlsx(XlsxRows(20000, [](long long) { return std::string("<c t=\"s\"><v>2</v></c>"); }),
                   XlsxStrings("<si><t>" + Repeat('x', 1 << 20) + "</t></si>"));
     },
     ReadStatus::TooLarge, SheetLimit::StringBytes},
    // A string just under that cap used by 20,000 cells: a gigabyte if each cell held a copy.
    {"shared_60k.xlsx",
     [] {
       return Xlsx(XlsxRows(20000, [](long long i) { return "<c r=\"A" + std::to_string(i + 2) + "\" t=\"s\"><v>2</v></c>"; }),
                   XlsxStrings("<si><t>" + Repeat('x', 60000) + "</t></si>"));
     },
     ReadStatus::TooLarge, SheetLimit::TextBytes},
    // One shared string of 150 MB.
    {"shared_150m.xlsx",
     [] {
       StreamedMember strings = XlsxStrings("<si><t>");
       strings.piece = [](long long) { return Repeat('y', 1 << 20); };
       strings.count = 150;
       strings.tail = "</t></si>";
       return Xlsx(XlsxRows(1, [](long long) { return std::string("<c r=\"A2\" t=\"s\"><v>2</v></c>"); }), strings);
     },
     ReadStatus::TooLarge, SheetLimit::UnpackedBytes},
    // 180 MB of small number cells (a thousand rows written again and again: the file is
    // refused from its declared sizes before any row is read).
    {"cells_180m.xlsx",
     [] {
       return Xlsx(Blocks(1000, XlsxRows(1000, [](long long i) {
                            std::string row;
                            for (char c = 'A'; c < 'H'; ++c)
                              row += std::string("<c r=\"") + c + std::to_string(i + 2) + "\"><v>1</v></c>";
                            return row;
                          })),
                   XlsxStrings(""));
     },
     ReadStatus::TooLarge, SheetLimit::UnpackedBytes},
    // Within the unpacked cap, more cells than a sheet may hold.
    {"cells_1200k.xlsx",
     [] { return Xlsx(XlsxRows(120'000, [](long long) { return Times("<c><v>1</v></c>", 10); }), XlsxStrings("")); },
     ReadStatus::TooLarge, SheetLimit::Cells},
    // 190 MB of blank cells.
    {"blanks_190m.xlsx",
     [] { return Xlsx(Blocks(1000, XlsxRows(1000, [](long long) { return Times("<c s=\"1\"/>", 16); })), XlsxStrings("")); },
     ReadStatus::TooLarge, SheetLimit::UnpackedBytes},
    {"blanks_190m.ods",
     [] {
       const std::string rows = Times("<table:table-row>" + Times("<table:table-cell/>", 9) + "</table:table-row>", 1000);
       return Ods("", 1000, [rows](long long) { return rows; });
     },
     ReadStatus::TooLarge, SheetLimit::UnpackedBytes},
    // Just within the unpacked cap: 300,000 rows of one number and a dozen blank cells, every
    // byte of it parsed.
    {"blanks_within_cap.ods",
     [] {
       const std::string rows =
           Times("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>" +
                     Times("<table:table-cell/>", 12) + "</table:table-row>",
                 1000);
       return Ods(OdsHeadings(1), 300, [rows](long long) { return rows; });
     },
     ReadStatus::Ok, SheetLimit::None, 300'000},
    // Two number columns repeated over a million rows, in a few hundred bytes.
    {"repeated_million.ods",
     [] { return Ods(OdsHeadings(2) + OdsNumberRow(" table:number-rows-repeated=\"1000000\"", 2, 1.0)); },
     ReadStatus::TooLarge, SheetLimit::Cells},
    // Spaces written as counts: a cell of a hundred million spaces in a megabyte.
    {"spaces.ods",
     [] {
       return Ods(OdsHeadings(1) + "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>", 100'000,
                  [](long long i) {
                    return i + 1 < 100'000 ? std::string("<text:s text:c=\"1000\"/>")
                                           : "<text:s text:c=\"1000\"/></text:p></table:table-cell></table:table-row>";
                  });
     },
     ReadStatus::TooLarge, SheetLimit::StringBytes},
    // Real recordings: 70,000 rows of measured columns (twelve in ".xlsx", six in the wordier
    // ".ods"), still read.
    {"measures_70000.xlsx",
     [] { return Xlsx(XlsxRows(70'000, XlsxMeasureRow), XlsxStrings("")); },
     ReadStatus::Ok, SheetLimit::None, 70'000},
    {"measures_70000.ods",
     [] { return Ods(OdsHeadings(6), 70'000, [](long long i) { return OdsNumberRow("", 6, i * 0.001); }); },
     ReadStatus::Ok, SheetLimit::None, 70'000},
    // The same recordings as office suites save them: a time stamp column under a date format,
    // styles, spans, the shown texts beside the values, and the empty rest of the sheet written
    // as repeated empty rows (a time stamp and seven columns in ".ods", some 89 MB unpacked).
    {"office_70000.xlsx",
     [] {
       return Xlsx({"", "<row r=\"1\" spans=\"1:12\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>",
                    [](long long i) {
                      return "<row r=\"" + std::to_string(i + 2) + "\" spans=\"1:12\">" + OfficeXlsxRow(i) + "</row>";
                    },
                    70'000, ""},
                   XlsxStrings(""));
     },
     ReadStatus::Ok, SheetLimit::None, 70'000},
    {"office_70000.ods",
     [] {
       return Ods("<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"1024\" "
                  "table:default-cell-style-name=\"Default\"/>" + OdsHeadings(8),
                  70'000, [](long long i) {
                    return OfficeOdsRow(i) + (i + 1 < 70'000 ? ""
                                                            : "<table:table-row table:style-name=\"ro1\" "
                                                              "table:number-rows-repeated=\"1048505\"><table:table-cell "
                                                              "table:number-columns-repeated=\"1024\"/></table:table-row>");
                  });
     },
     ReadStatus::Ok, SheetLimit::None, 70'000},
  };
  return cases;
}


}  // namespace parlux_test
