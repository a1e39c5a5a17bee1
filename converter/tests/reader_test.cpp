// The workbook readers on the kept fixtures: sheets, headings as written, numeric columns,
// exact numbers, files left untouched, delimited text, and damaged copies of each fixture.
#include "shared/utility/englishlocale.h"
#include "converter/columns.h"
#include "converter/sheet.h"
#include "converter/xml_stream.h"
#include "converter/zip_archive.h"

#include "parlux_test_util.h"
#include "platform/tests/mutations.h"
#include "workbook_writer.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace parlux;
using parlux_test::FixturePath;

const char* const kFixtures[] = {"mesures.xls", "mesures.xlsx", "mesures.ods", "mesures.csv"};

class FixtureReading : public testing::TestWithParam<const char*> {};

TEST_P(FixtureReading, ListsTheNumericColumnsWithTheirHeadingsAsWritten) {
  const SheetReading reading = ReadSheet(FixturePath(GetParam()), "Mesures");
  ASSERT_EQ(reading.status, ReadStatus::Ok);
  const ListContent content = BuildListContent(reading.sheet, false, 1.0);
  // "Repère", a text column between two numeric ones, is left out; the comment below the
  // empty row is not a data row.
  ASSERT_EQ(content.columns.size(), 4u);
  EXPECT_EQ(content.columns[0].heading, "t");
  EXPECT_EQ(content.columns[1].heading, "angle");
  EXPECT_EQ(content.columns[2].heading, "couple#2");
  EXPECT_EQ(content.columns[3].heading, "v.max");
  ASSERT_EQ(content.rowCount, 5);
  const double angles[] = {0.0, 12.5, 30.0000001, 52.5, 80.0};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(content.columns[0].cells[r].value, 0.25 * r);
    EXPECT_EQ(content.columns[1].cells[r].value, angles[r]);
  }
  EXPECT_EQ(content.columns[1].cells[2].text, "30.0000001");
}

TEST_P(FixtureReading, LeavesTheFileBytesAndTimeUnchanged) {
  const std::string path = FixturePath(GetParam());
  const std::string before = parlux_test::ReadAll(path);
  const auto stamp = std::filesystem::last_write_time(path);
  ReadSheet(path, "Mesures");
  ReadSheet(path, "Inconnue");
  EXPECT_EQ(parlux_test::ReadAll(path), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

// Every damaged copy is read or refused; none crashes or hangs the reader.
TEST_P(FixtureReading, DamagedCopiesAreReadOrRefused) {
  const std::string name = GetParam();
  const std::string valid = parlux_test::ReadAll(FixturePath(name));
  const bool text = name.ends_with(".csv");
  tvk_test::Mutator mutator(valid, 32);
  const std::string copy = "damaged" + name.substr(name.find('.'));
  int read = 0;
  for (const std::string& damaged : mutator.Take(text ? 1000 : 200)) {
    parlux_test::WriteAll(copy, damaged);
    const SheetReading reading = ReadSheet(copy, "Mesures");
    if (reading.status == ReadStatus::Ok) {
      BuildListContent(reading.sheet, true, 10.0);
      ++read;
    }
  }
  // Some damage (a doubled line, a number changed in a text) leaves a readable sheet.
  EXPECT_GT(read, 0);
  EXPECT_EQ(ReadSheet(FixturePath(name), "Mesures").status, ReadStatus::Ok);
}

INSTANTIATE_TEST_SUITE_P(Formats, FixtureReading, testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(name.find('.') + 1);
                         });

// Without the time column the rows are the first column's cells down to its first empty cell;
// with it, every sheet row below the headings down to the last one holding a cell.
TEST(ListRows, FollowTheFirstColumnWithoutTimeAndEverySheetRowWithIt) {
  // Headings t, x; then the rows as (t, x), NaN standing for an empty cell.
  const double e = std::nan("");
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> rows;
    bool time;
    std::vector<double> t;  // the list's first column ("Temps" or "t"), NaN: empty cell
  } cases[] = {
      {"first column shorter, time off", {{0, 1}, {1, 2}, {e, 3}}, false, {0, 1}},
      {"first column shorter, time on", {{0, 1}, {1, 2}, {e, 3}}, true, {0, 5, 10}},
      {"empty row inside, time off", {{0, 1}, {e, e}, {2, 3}}, false, {0}},
      {"empty row inside, time on", {{0, 1}, {e, e}, {2, 3}}, true, {0, 5, 10}},
      {"first cell empty, time off", {{e, 1}, {1, 2}}, false, {}},
      {"only the heading row, time on", {}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetData sheet;
    sheet.Set(0, 0, SheetCell::Text(SharedText("t")));
    sheet.Set(0, 1, SheetCell::Text(SharedText("x")));
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      const int row = static_cast<int>(r) + 1;
      if (!std::isnan(c.rows[r].first)) sheet.Set(row, 0, SheetCell::Number(c.rows[r].first));
      if (!std::isnan(c.rows[r].second)) sheet.Set(row, 1, SheetCell::Number(c.rows[r].second));
    }
    const ListContent content = BuildListContent(sheet, c.time, 10.0);
    ASSERT_EQ(content.rowCount, static_cast<int>(c.t.size()));
    if (c.t.empty()) continue;
    const ListColumn& first = content.columns[0];
    EXPECT_EQ(first.heading, c.time ? "Temps" : "t");
    for (std::size_t r = 0; r < c.t.size(); ++r) EXPECT_EQ(first.cells[r].value, c.t[r]) << r;
    // Every listed column holds one cell per row; a cell the sheet lacks is empty.
    const ListColumn& x = content.columns.back();
    ASSERT_EQ(x.cells.size(), c.t.size());
    for (std::size_t r = 0; r < c.t.size(); ++r) {
      const double want = c.rows[r].second;
      if (std::isnan(want))
        EXPECT_FALSE(x.cells[r].value.has_value()) << r;
      else
        EXPECT_EQ(x.cells[r].value, want) << r;
    }
  }
}

// The fixtures end with an empty row and a comment below it: the time column lists those two
// rows too (their cells empty), the first column alone stops at the empty one.
TEST_P(FixtureReading, TheTimeColumnListsEverySheetRow) {
  const SheetReading reading = ReadSheet(FixturePath(GetParam()), "Mesures");
  ASSERT_EQ(reading.status, ReadStatus::Ok);
  EXPECT_EQ(BuildListContent(reading.sheet, false, 1.0).rowCount, 5);
  const ListContent content = BuildListContent(reading.sheet, true, 6.0);
  ASSERT_EQ(content.rowCount, 7);
  EXPECT_EQ(content.columns[0].cells[6].text, "6.000");
  EXPECT_EQ(content.columns[1].cells[4].value, 1.0);
  EXPECT_FALSE(content.columns[1].cells[5].value.has_value());
  EXPECT_FALSE(content.columns[1].cells[6].value.has_value());
}

TEST(WorkbookSheets, AWrongSheetNameGivesTheWorkbooksSheets) {
  for (const char* name : {"mesures.xls", "mesures.xlsx", "mesures.ods"}) {
    SCOPED_TRACE(name);
    const SheetReading reading = ReadSheet(FixturePath(name), "Feuil1");
    EXPECT_EQ(reading.status, ReadStatus::NoSuchSheet);
    EXPECT_EQ(reading.sheetNames, (std::vector<std::string>{"Mesures", "Notes"}));
    // Names compare without case; the other sheet is read when named.
    EXPECT_EQ(ReadSheet(FixturePath(name), " mesures ").status, ReadStatus::Ok);
    const SheetReading notes = ReadSheet(FixturePath(name), "Notes");
    ASSERT_EQ(notes.status, ReadStatus::Ok);
    EXPECT_EQ(notes.sheet.At(1, 0).text, "Relevé au banc");
  }
}

TEST(WorkbookSheets, UnreadableFilesAreRefused) {
  parlux_test::WriteAll("garbage.xls", "not a workbook at all\n");
  parlux_test::WriteAll("garbage.xlsx", "PK\x03\x04 broken");
  parlux_test::WriteAll("garbage.ods", "");
  std::filesystem::create_directories("folder.xlsx");
  std::filesystem::create_directories("folder.xls");
  std::filesystem::create_directories("folder.csv");
  for (const char* path : {"garbage.xls", "garbage.xlsx", "garbage.ods", "missing.xls",
                           "missing.xlsx", "missing.csv", "folder.xlsx", "folder.xls", "folder.csv"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadSheet(path, "Mesures").status, ReadStatus::Unreadable);
  }
}

// A sheet as an office suite saves measurements with a time column: a date, a time, a
// percentage, a text-formatted code and two computed columns (the results saved with them).
parlux_test::Rows MeasureSheet() {
  using C = parlux_test::Cell;
  return {
      {C::Text("t"), C::Text("date"), C::Text("heure"), C::Text("taux"), C::Text("code"),
       C::Text("angle"), C::Text("tiers")},
      {C::Number(0.0), C::Date(45477, "2024-07-04"), C::Time(0.4375, "PT10H30M00S"), C::Percent(0.25),
       C::Text("0012"), C::Formula("A2*2", 0.0), C::Formula("1/3", 1.0 / 3.0)},
      {C::Number(0.5), C::Date(45478.4375, "2024-07-05T10:30:00"), C::Time(5.0 / 86400, "PT00H00M05S"),
       C::Percent(1.5), C::Text("0013"), C::Formula("A3*2", 1.0), C::Formula("1/3", 1.0 / 3.0)},
      {C::Number(1.0), C::Date(36525, "1999-12-31"), C::Time(86399.0 / 86400, "PT23H59M59S"),
       C::Percent(-0.125), C::Text("A7"), C::Formula("A4*2", 2.0), C::Formula("1/3", 1.0 / 3.0)},
  };
}

std::string WriteMeasureSheet(const std::string& extension) {
  const std::string path = "measures" + extension;
  if (extension == ".ods") parlux_test::WriteAll(path, parlux_test::OdsWorkbook("Mesures", MeasureSheet()));
  if (extension == ".xlsx") parlux_test::WriteAll(path, parlux_test::XlsxWorkbook("Mesures", MeasureSheet()));
  if (extension == ".xls") {
    EXPECT_TRUE(parlux_test::WriteXlsWorkbook(path, "Mesures", MeasureSheet()));
  }
  return path;
}

class OfficeSheet : public testing::TestWithParam<const char*> {};

// Numbers, percentages and formula results are the numeric columns; dates, times and texts
// are texts, written the same whatever the format (a date at midnight without its time).
TEST_P(OfficeSheet, ListsNumbersPercentagesAndFormulaResultsAndDatesAsTheSameTexts) {
  const SheetReading reading = ReadSheet(WriteMeasureSheet(GetParam()), "Mesures");
  ASSERT_EQ(reading.status, ReadStatus::Ok);
  const ListContent content = BuildListContent(reading.sheet, false, 1.0);
  ASSERT_EQ(content.rowCount, 3);
  std::vector<std::string> headings;
  for (const ListColumn& column : content.columns) headings.push_back(column.heading);
  EXPECT_EQ(headings, (std::vector<std::string>{"t", "taux", "angle", "tiers"}));
  const std::vector<std::vector<double>> values = {
      {0.0, 0.5, 1.0}, {0.25, 1.5, -0.125}, {0.0, 1.0, 2.0}, {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}};
  // Every reader gives the 17 digits of 1/3 back bit for bit.
  for (std::size_t c = 0; c < values.size() && c < content.columns.size(); ++c) {
    for (int r = 0; r < 3; ++r) {
      ASSERT_TRUE(content.columns[c].cells[r].value.has_value());
      EXPECT_EQ(*content.columns[c].cells[r].value, values[c][r]) << headings[c] << r;
    }
  }

  const std::vector<std::vector<std::string>> texts = {
      {"2024-07-04", "2024-07-05 10:30:00", "1999-12-31"},
      {"10:30:00", "00:00:05", "23:59:59"},
      {"0012", "0013", "A7"}};
  const int textColumns[] = {1, 2, 4};  // date, heure, code
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      const SheetCell& cell = reading.sheet.At(r + 1, textColumns[c]);
      EXPECT_FALSE(cell.IsNumber()) << c << r;
      EXPECT_EQ(cell.text, texts[c][r]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, OfficeSheet, testing::Values(".ods", ".xls", ".xlsx"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(DateFormats, DatesTimesAndNumbersByTheirFormatCode) {
  const std::pair<const char*, DateKind> cases[] = {
      {"dd/mm/yyyy", DateKind::Date},       {"m/d/yy h:mm", DateKind::Date},
      {"[$-40C]d mmmm yyyy", DateKind::Date}, {"mmm-yy", DateKind::Date},
      {"h:mm:ss", DateKind::Time},          {"[h]:mm", DateKind::Time},
      {"mm:ss.0", DateKind::Time},          {"h:mm AM/PM", DateKind::Time},
      {"0.00%", DateKind::None},            {"General", DateKind::None},
      {"Standard", DateKind::None},         {"@", DateKind::None},
      {R"(#,##0.00\ \d)", DateKind::None}, {R"(0.0" days")", DateKind::None},
      {"[Red]0.00;[Blue]-0.00", DateKind::None}};
  for (const auto& [code, kind] : cases) EXPECT_EQ(DateKindOfFormat(code), kind) << code;
}

// A zip directory entry whose size field declares 4 GB is refused before anything is
// unpacked, whichever member and whichever of its two size fields.
TEST(DamagedArchives, DeclaredSizesTheFileCannotHoldAreRefused) {
  for (const char* name : {"mesures.xlsx", "mesures.ods"}) {
    const std::string valid = parlux_test::ReadAll(FixturePath(name));
    const std::string extension = std::string(name).substr(std::string(name).find('.'));
    int copies = 0;
    for (const auto& [signature, sizeField] :
         {std::pair<std::string, std::size_t>{"PK\x01\x02", 24}, {"PK\x03\x04", 22}}) {
      for (std::size_t at = valid.find(signature); at != std::string::npos; at = valid.find(signature, at + 4)) {
        std::string damaged = valid;
        for (int i = 0; i < 4; ++i) damaged[at + sizeField + i] = static_cast<char>(i == 0 ? 0x00 : 0xFF);
        const std::string copy = "bomb" + extension;
        parlux_test::WriteAll(copy, damaged);
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(at));
        EXPECT_EQ(ReadSheet(copy, "Mesures").status, ReadStatus::Unreadable);
        ++copies;
      }
    }
    EXPECT_GE(copies, 6) << name;
  }
}

// A member of several megabytes is unpacked a piece at a time, each piece's checksum computed
// beside the unpacking: it gives back exactly its bytes, and a checksum other than the one
// the directory declares refuses it.
TEST(DamagedArchives, ALargeMemberUnpacksExactlyOrIsRefusedByItsChecksum) {
  const auto element = [](long long i) { return "<x>" + std::to_string(i * 7919 % 100'003) + "</x>"; };
  constexpr long long kElements = 600'000;
  std::string expected = "<r>";
  for (long long i = 0; i < kElements; ++i) expected += element(i);
  expected += "</r>";
  const std::string archive = parlux_test::DeflatedZip({{"part.xml", "<r>", element, kElements, "</r>"}});
  std::vector<ZipMember> members;
  ASSERT_TRUE(ReadZipDirectory(archive, members));
  ASSERT_EQ(members.size(), 1u);
  ASSERT_GT(members[0].size, 3u * 2 * 1024 * 1024);  // more than three pieces of unpacking
  std::string data;
  EXPECT_TRUE(UnpackZipMember(archive, members[0], data));
  EXPECT_TRUE(data == expected);
  ZipMember damaged = members[0];
  damaged.crc ^= 1;
  EXPECT_FALSE(UnpackZipMember(archive, damaged, data));
}

// Numbers beyond the exponents where parsers round carelessly, below the smallest normal
// double and in 17 digits, each read bit for bit from the workbook's text.
TEST(ExactNumbers, EveryNumberIsReadAsTheFileWritesIt) {
  const double numbers[] = {2.3e-308, 2.2250738585072014e-308, 1.9999999999999939e-310, 4.9406564584124654e-324,
                            1e+23, 1e+300, 0.1, 0.30000000000000004, 123456789.12345679, 1.7976931348623157e308,
                            -8.9884656743115795e+307, 3.0000000000000004e-15, 9007199254740993.0, 1.0 / 3.0};
  parlux_test::Rows rows = {{parlux_test::Cell::Text("x")}};
  for (double number : numbers) rows.push_back({parlux_test::Cell::Number(number)});
  for (const char* extension : {".xlsx", ".ods"}) {
    const std::string file = std::string("exact") + extension;
    parlux_test::WriteAll(file, extension == std::string(".xlsx") ? parlux_test::XlsxWorkbook("Valeurs", rows)
                                                                  : parlux_test::OdsWorkbook("Valeurs", rows));
    const SheetReading reading = ReadSheet(file, "Valeurs");
    ASSERT_EQ(reading.status, ReadStatus::Ok) << extension;
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
      const SheetCell& cell = reading.sheet.At(static_cast<int>(i) + 1, 0);
      ASSERT_TRUE(cell.IsNumber()) << extension << " " << numbers[i];
      EXPECT_EQ(std::bit_cast<std::uint64_t>(cell.number), std::bit_cast<std::uint64_t>(numbers[i]))
          << extension << " " << numbers[i] << " read as " << cell.number;
    }
  }
}

// The list shows a number in the shortest text that reads back as it, written as Qt writes
// it (decimals unless the exponent form is shorter, "0" for both zeros): numbers at the
// switch between the two forms, extremes, and a sweep over every magnitude and digit count.
TEST(ListTexts, EachNumberIsShownInItsShortestExactTextAsQtWritesIt) {
  std::vector<double> numbers = {0.0, -0.0, 1.0, -1.0, 0.5, 100.0, 1e4, 0.001, 1e5, 123456.0, 1e6, 1234567.0, 1e-4, 1e-5,
                                 0.0001234, 1.5e-5, 1e15, 1e16, 1e21, 1e22, 1e100, 1.25e-100, 5e-324,
                                 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 0.30000000000000004,
                                 1.0 / 3.0, 9007199254740993.0, 45478.000011574074};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    const double value = (1.0 + mantissa) * std::pow(10.0, i % 61 - 30);
    numbers.push_back(i % 2 == 0 ? value : -value);
    numbers.push_back(std::round(value * 1000.0) / 1000.0);  // few digits
  }
  for (const double number : numbers) {
    const std::string text = NumberText(number);
    EXPECT_EQ(text, QString::number(number, 'g', QLocale::FloatingPointShortest).toStdString()) << number;
    CEnglishLocale english;  // read back with a point, whatever the user's locale
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), number) << text;
  }
}

// The limits leave real workbooks alone: 70,000 rows of measures read whole in both formats.
TEST(HostileWorkbooks, ARealWorkbookOfSeventyThousandRowsIsStillRead) {
  parlux_test::Rows rows = {{parlux_test::Cell::Text("t"), parlux_test::Cell::Text("angle")}};
  for (int i = 0; i < 70000; ++i)
    rows.push_back({parlux_test::Cell::Number(i * 0.001), parlux_test::Cell::Number(std::sin(i * 0.001))});
  for (const char* extension : {".xlsx", ".ods"}) {
    const std::string file = std::string("long") + extension;
    parlux_test::WriteAll(file, extension == std::string(".xlsx") ? parlux_test::XlsxWorkbook("Mesures", rows)
                                                                  : parlux_test::OdsWorkbook("Mesures", rows));
    const SheetReading reading = ReadSheet(file, "Mesures");
    ASSERT_EQ(reading.status, ReadStatus::Ok) << extension;
    EXPECT_EQ(reading.sheet.At(70000, 0).number, 69999 * 0.001) << extension;
    EXPECT_EQ(reading.sheet.At(70000, 1).number, std::sin(69999 * 0.001)) << extension;
  }
}

// Small files made to exhaust a reader: elements nested a hundred thousand deep, and a
// 2,000-character text repeated over every column of a million rows. Each is refused.
TEST(HostileWorkbooks, DeepNestingAndRepeatedTextsAreRefused) {
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  for (int i = 0; i < 100000; ++i) nested += "</a>";
  const std::string odsHead =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"Mesures\">";
  const std::string odsTail = "</table:table></office:spreadsheet></office:body></office:document-content>";
  const std::string repeated =
      "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell table:number-columns-repeated="
      "\"16384\" office:value-type=\"string\"><text:p>" + std::string(2000, 'x') +
      "</text:p></table:table-cell></table:table-row>";
  const std::string xlsx = parlux_test::XlsxWorkbook("Mesures", {{parlux_test::Cell::Number(1)}});
  // The xlsx with its sheet part nested: the same archive with the sheet's member replaced.
  std::vector<std::pair<std::string, std::string>> members;
  {
    const std::string sheet = "<?xml version=\"1.0\"?><worksheet><sheetData>" + nested + "</sheetData></worksheet>";
    std::vector<ZipMember> listed;
    ASSERT_TRUE(ReadZipDirectory(xlsx, listed));
    for (const ZipMember& member : listed) {
      std::string data;
      ASSERT_TRUE(UnpackZipMember(xlsx, member, data));
      members.emplace_back(member.name, member.name == "xl/worksheets/sheet1.xml" ? sheet : data);
    }
  }
  // Nesting is damage; the repeated text passes the cap on the texts a sheet holds.
  const struct {
    const char* file;
    std::string bytes;
    ReadStatus status;
  } cases[] = {
      {"nested.ods", parlux_test::StoredZip({{"content.xml", odsHead + nested + odsTail}}), ReadStatus::Unreadable},
      {"repeated.ods", parlux_test::StoredZip({{"content.xml", odsHead + repeated + odsTail}}), ReadStatus::TooLarge},
      {"nested.xlsx", parlux_test::StoredZip(members), ReadStatus::Unreadable},
  };
  for (const auto& c : cases) {
    parlux_test::WriteAll(c.file, c.bytes);
    EXPECT_EQ(ReadSheet(c.file, "Mesures").status, c.status) << c.file;
  }
}

struct TextCase {
  const char* name;
  const char* text;
  std::vector<double> second;  // the second column's numbers
};

// The cells of a sheet as (row, column, kind, number, text), for comparing two readings.
std::vector<std::tuple<int, int, int, double, std::string>> CellsOf(const SheetData& sheet) {
  std::vector<std::tuple<int, int, int, double, std::string>> cells;
  sheet.ForEach([&cells](int row, int column, const SheetCell& cell) {
    cells.emplace_back(row, column, static_cast<int>(cell.kind), cell.number, cell.text.str());
  });
  return cells;
}

// An ".ods" content reads the same whether its namespaces are declared on its root or below
// it: references, counted spaces, tabs, line breaks, paragraphs, spans, comments and
// character data in texts; every value type; repeated and covered cells; repeated rows.
TEST(OdsContent, ReadAsXmlDefinesWhereverItsNamespacesAreDeclared) {
  const std::string body =
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>t</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>x &amp; y</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>note</text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"0.5\"><text:p>0,5</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"1e-310\"/>"
      "<table:table-cell><text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<!-- not shown --></text:p>"
      "<text:p>second &#233;&#x20AC; <![CDATA[<raw>]]></text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-07-04T10:30:00\"><text:p>04/07</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"time\" office:time-value=\"PT01H02M03S\"/>"
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>VRAI</text:p>"
      "</table:table-cell></table:table-row>"
      "<table:table-row>\n  <table:table-cell office:value-type=\"currency\" office:value=\"12.5\"/>\n"
      "  <table:table-cell office:value-type=\"string\" office:string-value=\"from &quot;value&quot;\"/>"
      "<table:table-cell><text:p><text:span>in</text:span> span<text:line-break/>x</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"float\" office:value=\"oops\"><text:p>shown</text:p></table:table-cell>"
      "</table:table-row>"
      "<table:table-row><table:table-cell table:number-columns-repeated=\"3\" office:value-type=\"float\" "
      "office:value=\"7\"/><table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell>"
      "<table:table-cell office:value-type=\"float\" office:value=\"9\"/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell office:value-type=\"float\" "
      "office:value=\"8\"/><table:table-cell><text:p>rep</text:p></table:table-cell></table:table-row>";
  auto content = [&body](const std::string& tableAttributes) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
           "<table:table table:name=\"Autre\"><table:table-row><table:table-cell office:value-type=\"float\" "
           "office:value=\"1\"/></table:table-row></table:table>"
           "<table:table table:name=\"Mesures &amp; co\"" + tableAttributes + ">" + body +
           "</table:table></office:spreadsheet></office:body></office:document-content>";
  };
  const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
  parlux_test::WriteAll("bytes.ods", parlux_test::StoredZip({{"mimetype", mimetype}, {"content.xml", content("")}}));
  parlux_test::WriteAll("xml.ods", parlux_test::StoredZip({{"mimetype", mimetype},
                                                            {"content.xml", content(" xmlns:autre=\"urn:autre\"")}}));
  const SheetReading bytes = ReadSheet("bytes.ods", "Mesures & co");
  const SheetReading xml = ReadSheet("xml.ods", "Mesures & co");
  ASSERT_EQ(bytes.status, ReadStatus::Ok);
  ASSERT_EQ(xml.status, ReadStatus::Ok);
  EXPECT_EQ(bytes.sheetNames, (std::vector<std::string>{"Autre", "Mesures & co"}));
  EXPECT_EQ(bytes.sheetNames, xml.sheetNames);
  EXPECT_EQ(CellsOf(bytes.sheet), CellsOf(xml.sheet));
  EXPECT_EQ(bytes.sheet.At(0, 1).text, "x & y");
  EXPECT_EQ(bytes.sheet.At(1, 1).number, 1e-310);
  EXPECT_EQ(bytes.sheet.At(1, 2).text, "a   b\tc\nsecond \u00e9\u20ac <raw>");
  EXPECT_EQ(bytes.sheet.At(2, 1).text, "2024-07-04 10:30:00");
  EXPECT_EQ(bytes.sheet.At(2, 2).text, "01:02:03");
  EXPECT_EQ(bytes.sheet.At(3, 1).text, "from \"value\"");
  EXPECT_EQ(bytes.sheet.At(3, 2).text, "in span\nx");
  EXPECT_EQ(bytes.sheet.At(3, 3).text, "shown");
  EXPECT_EQ(bytes.sheet.At(4, 2).number, 7.0);
  EXPECT_TRUE(bytes.sheet.At(4, 3).IsEmpty());
  EXPECT_EQ(bytes.sheet.At(4, 4).number, 9.0);
  EXPECT_EQ(bytes.sheet.At(7, 1).text, "rep");
  EXPECT_TRUE(bytes.sheet.RowIsEmpty(8));
  // Damaged: an end tag that closes no open element is refused by both.
  std::string damaged = content("");
  damaged.replace(damaged.find("</text:p></table:table-cell></table:table-row>"), 9, "</text:q>");
  parlux_test::WriteAll("damaged.ods", parlux_test::StoredZip({{"mimetype", mimetype}, {"content.xml", damaged}}));
  EXPECT_EQ(ReadSheet("damaged.ods", "Mesures & co").status, ReadStatus::Unreadable);
}

// A cell below the last row a sheet can have (rows repeated down to it, then one more row)
// is damage, wherever the namespaces are declared: refused as damaged, never as a sheet too
// large with no cap to name.
// Each element's start as "{namespace}local" with its attributes " {namespace}local=value".
class NameRecorder final : public XmlHandler {
 public:
  std::string names;
  void Start(const XmlName& name, const XmlAttributes& attributes) override {
    names += "<{" + std::string(name.uri) + "}" + std::string(name.local);
    for (const auto& [uri, local] : {std::pair<std::string_view, std::string_view>{"", "x"}, {"u", "x"}, {"v", "x"}}) {
      bool found = false;
      const std::string_view value = attributes.Value(uri, local, &found);
      if (found) names += " {" + std::string(uri) + "}" + std::string(local) + "=" + std::string(value);
    }
    names += ">";
  }
  void End(const XmlName& name) override { names += "</{" + std::string(name.uri) + "}" + std::string(name.local) + ">"; }
  void Text(std::string_view) override {}
};

// Names resolved as Namespaces in XML 1.0 defines: declarations in force within their element,
// the inner hiding the outer; unprefixed attributes in no namespace; the declarations and
// names it forbids make the document no document.
TEST(XmlNamespaces, ResolvedAsNamespacesInXmlDefines) {
  struct Case {
    const char* xml;
    const char* names;  // nullptr: refused
  };
  const Case cases[] = {
      {R"(<a xmlns:p="u"><p:b/></a>)", "<{}a><{u}b></{u}b></{}a>"},
      {R"(<a xmlns="u" x="1"><b xmlns="" /></a>)", "<{u}a {}x=1><{}b></{}b></{u}a>"},
      {R"(<a xmlns:p="u"><b xmlns:p="v"><p:c p:x="2"/></b><p:d p:x="3"/></a>)",
       "<{}a><{}b><{v}c {v}x=2></{v}c></{}b><{u}d {u}x=3></{u}d></{}a>"},
      {R"(<a xmlns:xml="http://www.w3.org/XML/1998/namespace" xml:lang="fr"/>)", "<{}a></{}a>"},
      {R"(<a xmlns:p="u" xmlns:q="v" p:x="1" q:x="2"/>)", "<{}a {u}x=1 {v}x=2></{}a>"},
      {R"(<a xmlns:p="u" p:x="1"><b p:x="2" xmlns:p="v"/><c p:x="3"/></a>)",
       "<{}a {u}x=1><{}b {v}x=2></{}b><{}c {u}x=3></{}c></{}a>"},
      {R"(<p:b/>)", nullptr},
      {R"(<a><p:b xmlns:p="u"/><p:c/></a>)", nullptr},
      {R"(<a xmlns:p=""/>)", nullptr},
      {R"(<a xmlns:xml="u"/>)", nullptr},
      {R"(<a xmlns:p="http://www.w3.org/XML/1998/namespace"/>)", nullptr},
      {R"(<a xmlns="http://www.w3.org/XML/1998/namespace"/>)", nullptr},
      {R"(<a xmlns:xmlns="u"/>)", nullptr},
      {R"(<a xmlns:p="http://www.w3.org/2000/xmlns/"/>)", nullptr},
      {R"(<a:b:c xmlns:a="u"/>)", nullptr},
      {R"(<:a/>)", nullptr},
      {R"(<a: xmlns:a="u"/>)", nullptr},
      {R"(<a xmlns:p="u" p:-x="1"/>)", nullptr},
      {R"(<a xmlns:p="u" xmlns:q="u" p:x="1" q:x="2"/>)", nullptr},
      {R"(<a xmlns:p="u" xmlns:q="u" x="0" p:x="1" y="2" q:x="3"/>)", nullptr},
      {R"(<a q:x="1"/>)", nullptr},
  };
  for (const Case& c : cases) {
    NameRecorder recorder;
    const XmlOutcome outcome = ParseXml(c.xml, recorder);
    if (c.names == nullptr) {
      EXPECT_EQ(outcome, XmlOutcome::Malformed) << c.xml;
    } else {
      EXPECT_EQ(outcome, XmlOutcome::Read) << c.xml;
      EXPECT_EQ(recorder.names, c.names) << c.xml;
    }
  }
}

// A document read in pieces: a piece that stops where a reading of the whole stops ends the
// parsing Stopped, the pieces before it read to their end; a piece that stops otherwise has
// the document read again whole.
enum class PieceEnd { Read, Stop, StopAsWhole };

class CountingPiece final : public XmlHandler {
 public:
  CountingPiece(bool first, PieceEnd end) : first_(first), end_(end) {}
  int count = 0;
  bool closed = false;  // the root's end was handed: the piece was read to its end

  void Start(const XmlName& name, const XmlAttributes&) override {
    if (name.local != "x") return;
    if (first_) CutHere();
    ++count;
    if (end_ == PieceEnd::Stop) Stop();
    if (end_ == PieceEnd::StopAsWhole) StopAsWhole();
  }
  void End(const XmlName& name) override { closed = closed || name.local == "r"; }
  void Text(std::string_view) override {}

 private:
  bool first_;
  PieceEnd end_;
};

TEST(XmlPieces, APieceStoppedAsTheWholeEndsTheParsingStopped) {
  std::string xml = "<r>";
  for (int i = 0; i < 20'000; ++i) xml += "<x>1</x>";
  xml += "</r>";
  const std::size_t usual = MinPieceBytes();
  SetMinPieceBytes(32 * 1024);  // four pieces of the 160,000 bytes
  for (const PieceEnd end : {PieceEnd::Read, PieceEnd::Stop, PieceEnd::StopAsWhole}) {
    CountingPiece first(true, PieceEnd::Read);
    std::vector<std::unique_ptr<XmlHandler>> pieces;
    int made = 0;
    // The second piece after the first ends as asked at its first element.
    const XmlOutcome outcome = ParseXml(xml, first, [&] {
      return std::make_unique<CountingPiece>(false, ++made == 2 ? end : PieceEnd::Read);
    }, pieces);
    ASSERT_EQ(pieces.size(), 3u);
    if (end != PieceEnd::StopAsWhole) {
      EXPECT_EQ(outcome, end == PieceEnd::Read ? XmlOutcome::Read : XmlOutcome::Retry);
      continue;
    }
    EXPECT_EQ(outcome, XmlOutcome::Stopped);
    const auto& before = static_cast<const CountingPiece&>(*pieces[0]);
    const auto& stopped = static_cast<const CountingPiece&>(*pieces[1]);
    EXPECT_TRUE(first.closed);
    EXPECT_TRUE(before.closed);
    EXPECT_EQ(stopped.count, 1);
    EXPECT_FALSE(stopped.closed);
    EXPECT_GT(first.count + before.count, 0);
    EXPECT_LT(first.count + before.count, 20'000);
  }
  SetMinPieceBytes(usual);
}

// Cut in many more pieces than are read at once, the threads take them in turn: a piece that
// stops as the whole does leaves the pieces after it that no thread took unread, and the
// pieces before it are all read whole.
TEST(XmlPieces, PiecesNoLongerNeededWhenTheirTurnComesAreNotRead) {
  std::string xml = "<r>";
  for (int i = 0; i < 80'000; ++i) xml += "<x>1</x>";
  xml += "</r>";
  const std::size_t usual = MinPieceBytes();
  const std::size_t usualPieces = XmlPiecesAtOnce();
  SetMinPieceBytes(4 * 1024);  // as many pieces as a document may be cut in
  SetXmlPiecesAtOnce(2);
  CountingPiece first(true, PieceEnd::Read);
  std::vector<std::unique_ptr<XmlHandler>> pieces;
  int made = 0;
  const XmlOutcome outcome = ParseXml(xml, first, [&] {
    return std::make_unique<CountingPiece>(false, ++made == 3 ? PieceEnd::StopAsWhole : PieceEnd::Read);
  }, pieces);
  SetMinPieceBytes(usual);
  SetXmlPiecesAtOnce(usualPieces);
  ASSERT_EQ(pieces.size(), kMaxXmlPieceCount - 1);
  EXPECT_EQ(outcome, XmlOutcome::Stopped);
  int total = first.count;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(static_cast<const CountingPiece&>(*pieces[i]).closed) << i;
    total += static_cast<const CountingPiece&>(*pieces[i]).count;
  }
  EXPECT_EQ(static_cast<const CountingPiece&>(*pieces[2]).count, 1);
  // Two threads: at most the piece the other thread was reading, and the one it took next,
  // were begun after the one that stopped.
  int begun = 0;
  for (std::size_t i = 3; i < pieces.size(); ++i) begun += static_cast<const CountingPiece&>(*pieces[i]).count > 0;
  EXPECT_LE(begun, 2);
  EXPECT_LT(total, 80'000);
}

TEST(OdsContent, ACellBelowTheLastRowIsDamage) {
  const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
  for (const std::string tableAttributes : {"", " xmlns:autre=\"urn:autre\""}) {
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Mesures\"" + tableAttributes + ">"
        "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell/></table:table-row>"
        "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    parlux_test::WriteAll("below.ods", parlux_test::StoredZip({{"mimetype", mimetype}, {"content.xml", content}}));
    EXPECT_EQ(ReadSheet("below.ods", "Mesures").status, ReadStatus::Unreadable) << tableAttributes;
  }
}

TEST(DelimitedText, DelimiterAndDecimalMark) {
  const TextCase cases[] = {
      {"comma", "t,v\r\n0,1.5\r\n1,-2e3\r\n", {1.5, -2000.0}},
      {"semicolon, decimal comma", "t;v\n0;1,5\n1;+2,25\n", {1.5, 2.25}},
      {"semicolon, decimal point", "t;v\n0;1.5\n1;2\n", {1.5, 2.0}},
      {"tab", "t\tv\n0\t0.5\n1\t7\n", {0.5, 7.0}},
      {"quoted cells", "\"t\",\"v\"\n\"0\",\"3\"\n1,4\n", {3.0, 4.0}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SheetReading reading = ReadDelimitedText(c.text, "whatever");
    ASSERT_EQ(reading.status, ReadStatus::Ok);
    const ListContent content = BuildListContent(reading.sheet, false, 1.0);
    ASSERT_EQ(content.columns.size(), 2u);
    EXPECT_EQ(content.columns[1].heading, "v");
    ASSERT_EQ(content.rowCount, 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(content.columns[1].cells[r].value, c.second[r]);
  }
}

TEST(DelimitedText, NumbersAreWholeFiniteTexts) {
  const std::pair<const char*, bool> cases[] = {
      {"12", true},   {" 1.5 ", true}, {"-0", true},   {"1e308", true}, {"1e999", false},
      {"inf", false}, {"nan", false},  {"1.5x", false}, {"", false},    {"0x10", false},
      {"1.5.5", false}, {"+-1", false}};
  for (const auto& [text, number] : cases) {
    double value = 0.0;
    EXPECT_EQ(ParseNumber(text, false, value), number) << text;
  }
}

}  // namespace

namespace {

// The workbook of XlsxWorkbook with one member's text changed.
std::string EditedXlsx(const std::string& xlsx, const std::string& member, const std::string& from,
                       const std::string& to) {
  std::vector<ZipMember> listed;
  std::vector<std::pair<std::string, std::string>> members;
  if (!ReadZipDirectory(xlsx, listed)) return {};
  for (const ZipMember& m : listed) {
    std::string data;
    if (!UnpackZipMember(xlsx, m, data)) return {};
    if (m.name == member) {
      const std::size_t at = data.find(from);
      if (at == std::string::npos) return {};
      data.replace(at, from.size(), to);
    }
    members.emplace_back(m.name, data);
  }
  return parlux_test::StoredZip(members);
}

// A workbook as some writers make it: relationships named from the package's root and texts
// written inline in the sheet. Read, headings and numbers as written.
TEST(OtherWriters, AbsoluteTargetsAndInlineStringsAreRead) {
  const std::string xlsx = parlux_test::XlsxWorkbook(
      "Mesures", {{parlux_test::Cell::Text("t"), parlux_test::Cell::Text("x")},
                  {parlux_test::Cell::Number(0.5), parlux_test::Cell::Number(1e-310)}});
  std::string shaped = EditedXlsx(xlsx, "_rels/.rels", "Target=\"xl/workbook.xml\"", "Target=\"/xl/workbook.xml\"");
  parlux_test::WriteAll("shaped.xlsx", shaped);
  shaped = EditedXlsx(shaped, "xl/_rels/workbook.xml.rels", "Target=\"worksheets/sheet1.xml\"",
                      "Target=\"/xl/worksheets/sheet1.xml\"");
  shaped = EditedXlsx(shaped, "xl/worksheets/sheet1.xml", "<c r=\"A1\" s=\"4\" t=\"s\"><v>0</v></c>",
                      "<c r=\"A1\" t=\"inlineStr\"><is><t>t</t></is></c>");
  ASSERT_FALSE(shaped.empty());
  parlux_test::WriteAll("shaped.xlsx", shaped);
  const SheetReading reading = ReadSheet("shaped.xlsx", "Mesures");
  ASSERT_EQ(reading.status, ReadStatus::Ok);
  EXPECT_EQ(reading.sheet.At(0, 0).text, "t");
  EXPECT_EQ(reading.sheet.At(0, 1).text, "x");
  EXPECT_EQ(reading.sheet.At(1, 0).number, 0.5);
  EXPECT_EQ(reading.sheet.At(1, 1).number, 1e-310);
}

}  // namespace

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// An ".xlsx" sheet whose elements carry a namespace prefix reads as the same sheet without:
// numbers, dates, times, percentages, shared strings, formulas' results, booleans, errors,
// formula texts, inline strings.
TEST(XlsxSheet, ReadTheSameWithOrWithoutPrefixes) {
  const std::string extra =
      "<row r=\"5\"><c r=\"A5\" t=\"b\"><v>1</v></c><c r=\"B5\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"C5\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>a&amp;b</v></c>"
      "<c r=\"E5\"><v>1.5e300</v></c><c r=\"F5\" s=\"1\"><v>45478</v></c>"
      "<c r=\"G5\" t=\"inlineStr\"><is><t>inline</t></is></c></row></sheetData>";
  const std::string plain = EditedXlsx(parlux_test::XlsxWorkbook("Mesures", MeasureSheet()),
                                       "xl/worksheets/sheet1.xml", "</sheetData>", extra);
  ASSERT_FALSE(plain.empty());
  std::vector<ZipMember> listed;
  ASSERT_TRUE(ReadZipDirectory(plain, listed));
  std::vector<std::pair<std::string, std::string>> members;
  for (const ZipMember& m : listed) {
    std::string data;
    ASSERT_TRUE(UnpackZipMember(plain, m, data));
    if (m.name == "xl/worksheets/sheet1.xml") {
      data = ReplaceAll(data, "<worksheet xmlns=", "<x:worksheet xmlns:x=");
      data = ReplaceAll(data, "</worksheet>", "</x:worksheet>");
      for (const char* name : {"sheetData", "row", "c", "v", "f", "is", "t"}) {
        data = ReplaceAll(data, std::string("<") + name + ">", std::string("<x:") + name + ">");
        data = ReplaceAll(data, std::string("<") + name + " ", std::string("<x:") + name + " ");
        data = ReplaceAll(data, std::string("</") + name + ">", std::string("</x:") + name + ">");
      }
    }
    members.emplace_back(m.name, data);
  }
  parlux_test::WriteAll("plain.xlsx", plain);
  parlux_test::WriteAll("prefixed.xlsx", parlux_test::StoredZip(members));
  const SheetReading bytes = ReadSheet("plain.xlsx", "Mesures");
  const SheetReading prefixed = ReadSheet("prefixed.xlsx", "Mesures");
  ASSERT_EQ(bytes.status, ReadStatus::Ok);
  ASSERT_EQ(prefixed.status, ReadStatus::Ok);
  EXPECT_EQ(CellsOf(bytes.sheet), CellsOf(prefixed.sheet));
  EXPECT_EQ(bytes.sheet.At(4, 0).text, "VRAI");
  EXPECT_EQ(bytes.sheet.At(4, 1).text, "#DIV/0!");
  EXPECT_EQ(bytes.sheet.At(4, 2).text, "a&b");
  EXPECT_EQ(bytes.sheet.At(4, 4).number, 1.5e300);
  EXPECT_EQ(bytes.sheet.At(4, 5).text, "2024-07-05");
  EXPECT_EQ(bytes.sheet.At(4, 6).text, "inline");
}

}  // namespace
