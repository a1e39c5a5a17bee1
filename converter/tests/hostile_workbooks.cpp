// Workbooks made to exhaust a reader, built from their description as they are packed.
#include "hostile_workbooks.h"

#include "converter/zip_archive.h"
#include "workbook_writer.h"

#include <charconv>
#include <algorithm>
#include <cstdio>
#include <map>
#include <variant>

namespace parlux_test {

using namespace parlux;

namespace {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::string Times(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

constexpr const char* kSpreadsheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A cell the reading must give: a number, a text, or nothing (an empty text).
struct Expected {
  int row;
  int column;
  std::variant<double, std::string> value;
};

std::string Shown(const SheetCell& cell) {
  char number[40];
  std::snprintf(number, sizeof number, "%.17g", cell.number);
  if (cell.IsNumber()) return number;
  return cell.IsEmpty() ? std::string("nothing") : "\"" + cell.text.str() + "\"";
}

// The check of a reading's cells against those XML gives.
std::function<std::string(const SheetData&)> CellsAre(std::vector<Expected> cells) {
  return [cells](const SheetData& sheet) {
    std::string wrong;
    for (const Expected& e : cells) {
      const SheetCell cell = sheet.At(e.row, e.column);
      bool right = false;
      if (const double* number = std::get_if<double>(&e.value)) {
        right = cell.IsNumber() && cell.number == *number;
      } else {
        const std::string& text = std::get<std::string>(e.value);
        right = text.empty() ? cell.IsEmpty() : cell.kind == SheetCell::Kind::Text && cell.text == text;
      }
      if (!right) wrong += "(" + std::to_string(e.row) + ", " + std::to_string(e.column) + ") read as " + Shown(cell) + "; ";
    }
    return wrong;
  };
}

// Rows of `columns` cells each, `count` of them below a first row, each cell made by
// cell(row, column) (rows and columns from 0, the first row 0).
std::string XlsxCellRows(int count, int columns, const std::function<std::string(int, int)>& cell,
                         const std::string& prefix = "") {
  std::string data;
  for (int r = 0; r < count; ++r) {
    data += "<" + prefix + "row r=\"" + std::to_string(r + 1) + "\">";
    for (int c = 0; c < columns; ++c) data += cell(r, c);
    data += "</" + prefix + "row>";
  }
  return data;
}

// `count` rows numbered from `first`, each holding `cells`.
std::string NumberedRows(int first, int count, const std::string& cells) {
  std::string data;
  for (int r = first; r < first + count; ++r) data += "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
  return data;
}

// "A", "B", ... "XFD": the letters of a column (from 0).
std::string ColumnLetters(int column) {
  std::string letters;
  for (++column; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

std::string SharedStringsXml(const std::string& items) {
  return std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kSpreadsheetNamespace + "\">" + items + "</sst>";
}

// The text up to `mark`, then `tail`: a part that ends where it should not.
std::string Unfinished(const std::string& xml, const std::string& mark, const std::string& tail) {
  return xml.substr(0, xml.find(mark)) + tail;
}

constexpr const char* kOneCell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";

// The XML declaration and the start tag of an ".ods" content, with its namespaces.
const char* const kOdsRoot =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">";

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

std::string Ods(const std::string& rows, long long count = 0, std::function<std::string(long long)> piece = nullptr,
                const std::string& root = kOdsRoot) {
  const std::string head = root + "<office:body><office:spreadsheet><table:table table:name=\"Mesures\">" + rows;
  const std::string tail = "</table:table></office:spreadsheet></office:body></office:document-content>";
  return parlux_test::DeflatedZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", nullptr, 0, ""},
                                   {"content.xml", head, std::move(piece), count, tail}});
}

// A number as an ODS file writes it, with a point whatever the process locale.
std::string PointText(double value) {
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string OdsNumberRow(const std::string& repeat, int columns, double value) {
  std::string row = "<table:table-row" + repeat + ">";
  for (int c = 0; c < columns; ++c)
    row += "<table:table-cell office:value-type=\"float\" office:value=\"" + PointText(value + c) +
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

std::string XlsxParts(const std::vector<std::pair<std::string, std::string>>& parts) {
  const std::string model = parlux_test::XlsxWorkbook("Mesures", {{parlux_test::Cell::Number(1)}});
  std::vector<ZipMember> listed;
  ReadZipDirectory(model, listed);
  std::vector<StreamedMember> members;
  for (const ZipMember& member : listed) {
    std::string data;
    UnpackZipMember(model, member, data);
    for (const auto& [name, part] : parts)
      if (name == member.name) data = part;
    members.push_back({member.name, data, nullptr, 0, ""});
  }
  for (const auto& [name, part] : parts) {
    if (std::none_of(listed.begin(), listed.end(), [&name](const ZipMember& m) { return m.name == name; }))
      members.push_back({name, part, nullptr, 0, ""});
  }
  return parlux_test::DeflatedZip(members);
}

std::string WorksheetXml(const std::string& data, const std::string& prefix) {
  const std::string declaration = prefix.empty() ? "xmlns" : "xmlns:" + prefix.substr(0, prefix.size() - 1);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + prefix + "worksheet " + declaration + "=\"" +
         kSpreadsheetNamespace + "\"><" + prefix + "sheetData>" + data + "</" + prefix + "sheetData></" + prefix +
         "worksheet>";
}

std::string OdsContent(const std::string& rows, const std::string& root) {
  return Ods(rows, 0, nullptr, root.empty() ? kOdsRoot : root);
}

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
    // Past the cap of a sheet's cells and of its texts, read in pieces: the cap met first by a
    // reading of the whole is the one named, whichever piece meets the other.
    {"texts_before_cell_cap.xlsx",
     [] {
       const std::string text = "<c t=\"inlineStr\"><is><t>" + Repeat('w', 62'000) + "</t></is></c>";
       return XlsxParts({{"xl/worksheets/sheet1.xml",
                          WorksheetXml(NumberedRows(1, 280, text) + NumberedRows(281, 10'001, Times("<c/>", 100)))}});
     },
     ReadStatus::TooLarge, SheetLimit::TextBytes},
    {"texts_after_cell_cap.xlsx",
     [] {
       const std::string text = "<c t=\"inlineStr\"><is><t>" + Repeat('w', 62'000) + "</t></is></c>";
       return XlsxParts({{"xl/worksheets/sheet1.xml",
                          WorksheetXml(NumberedRows(1, 10'001, Times("<c/>", 100)) + NumberedRows(10'002, 280, "<c/>" + text))}});
     },
     ReadStatus::TooLarge, SheetLimit::Cells},
    // The same rows written twice, the second long texts over the first: more texts written than
    // the cap, within it once the second take the first ones' places. Read in pieces, those of
    // the second rows see texts past the cap before them and stop, wrongly: the sheet is read
    // whole and its second texts kept.
    {"texts_written_twice.xlsx",
     [] {
       const auto text = [](char letter) {
         return "<c t=\"inlineStr\"><is><t>" + Repeat(letter, 62'000) + "</t></is></c>";
       };
       return XlsxParts(
           {{"xl/worksheets/sheet1.xml", WorksheetXml(NumberedRows(1, 150, text('w')) + NumberedRows(1, 150, text('v')))}});
     },
     ReadStatus::Ok, SheetLimit::None, 149, CellsAre({{0, 0, Repeat('v', 62'000)}, {149, 0, Repeat('v', 62'000)}})},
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
    // Parts that end inside a comment, a CDATA section or an attribute after a reference:
    // damage, refused (a parser that asserted on them ended the program).
    {"sheet_ends_in_comment.xlsx",
     [] { return XlsxParts({{"xl/worksheets/sheet1.xml", Unfinished(WorksheetXml(kOneCell), "</sheetData>", "<!--t")}}); },
     ReadStatus::Unreadable, SheetLimit::None},
    {"sheet_ends_in_cdata.xlsx",
     [] { return XlsxParts({{"xl/worksheets/sheet1.xml", Unfinished(WorksheetXml(kOneCell), "</sheetData>", "<![CDATA[")}}); },
     ReadStatus::Unreadable, SheetLimit::None},
    {"sheet_open_comment.xlsx", [] { return XlsxParts({{"xl/worksheets/sheet1.xml", "<a><!-->"}}); },
     ReadStatus::Unreadable, SheetLimit::None},
    {"sheet_ends_in_attribute.xlsx", [] { return XlsxParts({{"xl/worksheets/sheet1.xml", "<w r=\"&a;"}}); },
     ReadStatus::Unreadable, SheetLimit::None},
    {"strings_end_in_comment.xlsx",
     [] { return XlsxParts({{"xl/sharedStrings.xml", Unfinished(SharedStringsXml("<si><t>a</t></si>"), "</sst>", "<!--t")}}); },
     ReadStatus::Unreadable, SheetLimit::None},
    {"strings_end_in_cdata.xlsx",
     [] { return XlsxParts({{"xl/sharedStrings.xml", Unfinished(SharedStringsXml("<si><t>a</t></si>"), "</sst>", "<![CDATA[")}}); },
     ReadStatus::Unreadable, SheetLimit::None},
    // Entities declared to expand a few bytes into gigabytes: no workbook declares any.
    {"declared_entities.xlsx",
     [] {
       std::string doctype = "<!DOCTYPE worksheet [<!ENTITY a0 \"aaaaaaaaaa\">";
       for (int i = 1; i < 10; ++i)
         doctype += "<!ENTITY a" + std::to_string(i) + " \"" + Times("&a" + std::to_string(i - 1) + ";", 10) + "\">";
       const std::string sheet = WorksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&a9;</t></is></c></row>");
       return XlsxParts({{"xl/worksheets/sheet1.xml", doctype + "]>" + sheet.substr(sheet.find("?>") + 2)}});
     },
     ReadStatus::Unreadable, SheetLimit::None},
    // 65,536 number formats spelled out and as many cell formats: the last cell format is a
    // date, and one look-up finds it.
    {"formats_65536.xlsx",
     [] {
       std::string formats, cellFormats;
       for (int i = 0; i < 65536; ++i) {
         formats += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" +
                    (i == 65535 ? "yyyy\\-mm\\-dd" : "0.00") + "\"/>";
         cellFormats += "<xf numFmtId=\"" + std::to_string(164 + i) + "\"/>";
       }
       const std::string styles = std::string("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + kSpreadsheetNamespace +
                                  "\"><numFmts>" + formats + "</numFmts><cellXfs>" + cellFormats +
                                  "</cellXfs></styleSheet>";
       return XlsxParts({{"xl/styles.xml", styles},
                         {"xl/worksheets/sheet1.xml",
                          WorksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"65535\"><v>45478</v></c>"
                                       "<c r=\"C1\" s=\"65534\"><v>0.5</v></c></row>")}});
     },
     ReadStatus::Ok, SheetLimit::None, 0, CellsAre({{0, 1, std::string("2024-07-05")}, {0, 2, 0.5}})},
    // Nearly a million formatted cells in a sheet whose elements carry a prefix.
    {"formatted_cells_prefixed.xlsx",
     [] {
       const std::string data = XlsxCellRows(99'999, 10, [](int r, int c) {
         return c == 0 ? "<x:c s=\"1\"><x:v>45478</x:v></x:c>" : "<x:c s=\"3\"><x:v>" + std::to_string(r) + "</x:v></x:c>";
       }, "x:");
       return XlsxParts({{"xl/worksheets/sheet1.xml", WorksheetXml(data, "x:")}});
     },
     ReadStatus::Ok, SheetLimit::None, 99'998,
     CellsAre({{0, 0, std::string("2024-07-05")}, {99'998, 0, std::string("2024-07-05")}, {99'998, 9, 99'998.0}})},
    // 100,000 namespaces declared on the content's root (491 KB).
    {"namespaces_100000.ods",
     [] {
       std::string root(kOdsRoot);
       std::string declarations;
       for (int i = 0; i < 100'000; ++i) declarations += " xmlns:n" + std::to_string(i) + "=\"urn:n" + std::to_string(i) + "\"";
       root.insert(root.size() - 1, declarations);
       return OdsContent(OdsHeadings(1) + OdsNumberRow("", 1, 7.0), root);
     },
     ReadStatus::Ok, SheetLimit::None, 1, CellsAre({{1, 0, 7.0}})},
    // 983,040 cells written from the last column to the first.
    {"descending_columns.xlsx",
     [] {
       const std::string data = XlsxCellRows(60, SheetData::kMaxColumns, [](int r, int c) {
         const int column = SheetData::kMaxColumns - 1 - c;
         return "<c r=\"" + ColumnLetters(column) + std::to_string(r + 1) + "\"><v>" + std::to_string(column) + "</v></c>";
       });
       return XlsxParts({{"xl/worksheets/sheet1.xml", WorksheetXml(data)}});
     },
     ReadStatus::Ok, SheetLimit::None, 59, CellsAre({{0, 0, 0.0}, {0, 16383, 16383.0}, {59, 100, 100.0}})},
    // More cells than a sheet may hold, their elements prefixed: counted all the same.
    {"prefixed_cells_1200k.xlsx",
     [] {
       return XlsxParts({{"xl/worksheets/sheet1.xml",
                          WorksheetXml(XlsxCellRows(120'000, 10, [](int, int) { return std::string("<x:c><x:v>1</x:v></x:c>"); }, "x:"),
                                       "x:")}});
     },
     ReadStatus::TooLarge, SheetLimit::Cells},
    // Values of a prefixed sheet that are no numbers stay the texts written, never NaN; a
    // number out of range is no number either.
    {"prefixed_values.xlsx",
     [] {
       std::string row = "<x:row r=\"1\">";
       const char* const values[] = {"-", "+", ".", "nan", "inf", "1e400", " 1.5 "};
       for (int c = 0; c < 7; ++c)
         row += "<x:c r=\"" + ColumnLetters(c) + "1\"><x:v>" + values[c] + "</x:v></x:c>";
       return XlsxParts({{"xl/worksheets/sheet1.xml", WorksheetXml(row + "</x:row>", "x:")}});
     },
     ReadStatus::Ok, SheetLimit::None, 0,
     CellsAre({{0, 0, std::string("-")}, {0, 1, std::string("+")}, {0, 2, std::string(".")}, {0, 3, std::string("nan")},
               {0, 4, std::string("inf")}, {0, 5, std::string("1e400")}, {0, 6, 1.5}})},
    // A value in a CDATA section or around a comment is the text XML gives; an empty shared
    // string is empty, and a character reference to a carriage return is kept.
    {"values_as_xml_gives.xlsx",
     [] {
       return XlsxParts({{"xl/sharedStrings.xml", SharedStringsXml("<si><t>a</t></si><si><t/></si><si><t>b&#13;c</t></si>")},
                         {"xl/worksheets/sheet1.xml",
                          WorksheetXml("<row r=\"1\"><c r=\"A1\"><v><![CDATA[1.5]]></v></c><c r=\"B1\"><v>1<!--x-->2</v></c>"
                                       "<c r=\"C1\" t=\"s\"><v>0</v></c><c r=\"D1\" t=\"s\"><v>1</v></c>"
                                       "<c r=\"E1\" t=\"s\"><v>2</v></c><c r=\"F1\" t=\"s\"><v> 0 </v></c></row>")}});
     },
     ReadStatus::Ok, SheetLimit::None, 0,
     CellsAre({{0, 0, 1.5}, {0, 1, 12.0}, {0, 2, std::string("a")}, {0, 3, std::string()}, {0, 4, std::string("b\rc")},
               {0, 5, std::string("a")}})},
    // Six million empty shared strings (30 MB): each costs a few bytes, not a text's.
    {"empty_strings_within_cap.xlsx",
     [] {
       StreamedMember strings{"xl/sharedStrings.xml", Unfinished(SharedStringsXml(""), "</sst>", ""),
                              [](long long) { return Times("<si/>", 1000); }, 6'000, "</sst>"};
       const std::string model = XlsxParts({});
       std::vector<ZipMember> listed;
       ReadZipDirectory(model, listed);
       std::vector<StreamedMember> members;
       for (const ZipMember& member : listed) {
         if (member.name == strings.name) continue;
         std::string data;
         UnpackZipMember(model, member, data);
         members.push_back({member.name, data, nullptr, 0, ""});
       }
       members.push_back(strings);
       return parlux_test::DeflatedZip(members);
     },
     ReadStatus::Ok, SheetLimit::None, 0, CellsAre({{0, 0, 1.0}})},
    // Bytes XML does not allow in a text: refused, as any reader of XML refuses them.
    {"nul_byte.ods",
     [] { return OdsContent(OdsHeadings(1) + "<table:table-row><table:table-cell><text:p>a" + std::string(1, '\0') +
                            "b</text:p></table:table-cell></table:table-row>"); },
     ReadStatus::Unreadable, SheetLimit::None},
    {"control_byte.ods",
     [] { return OdsContent(OdsHeadings(1) + "<table:table-row><table:table-cell><text:p>a\x01" "b</text:p></table:table-cell></table:table-row>"); },
     ReadStatus::Unreadable, SheetLimit::None},
    {"invalid_utf8.ods",
     [] { return OdsContent(OdsHeadings(1) + "<table:table-row><table:table-cell><text:p>a\xC3\x28" "b</text:p></table:table-cell></table:table-row>"); },
     ReadStatus::Unreadable, SheetLimit::None},
    // A content in the encoding it declares: Latin-1's byte E9 is "é".
    {"latin1.ods",
     [] {
       std::string root(kOdsRoot);
       root.replace(root.find("UTF-8"), 5, "ISO-8859-1");
       return OdsContent(OdsHeadings(1) + "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>\xE9t\xE9"
                         "</text:p></table:table-cell></table:table-row>", root);
     },
     ReadStatus::Ok, SheetLimit::None, 1, CellsAre({{1, 0, std::string("\u00e9t\u00e9")}})},
    // Attribute values as XML gives them: blanks around a count, character references.
    {"attribute_values.ods",
     [] {
       return OdsContent(
           OdsHeadings(3) +
           "<table:table-row table:number-rows-repeated=\" 2\"><table:table-cell office:value-type=\"&#102;loat\" "
           "office:value=\"3\"/><table:table-cell table:number-columns-repeated=\"&#50;\" "
           "office:value-type=\"boolean\" office:boolean-value=\"&#116;rue\"/></table:table-row>"
           "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"4\"/></table:table-row>");
     },
     ReadStatus::Ok, SheetLimit::None, 3,
     CellsAre({{1, 0, 3.0}, {1, 1, std::string("VRAI")}, {1, 2, std::string("VRAI")}, {2, 0, 3.0}, {2, 2, std::string("VRAI")},
               {3, 0, 4.0}})},
  };
  return cases;
}


}  // namespace parlux_test
