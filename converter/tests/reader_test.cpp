// The workbook readers on the kept fixtures: sheets, headings as written, numeric columns,
// exact numbers, files left untouched, delimited text, and damaged copies of each fixture.
#include "converter/columns.h"
#include "converter/sheet.h"

#include "parlux_test_util.h"
#include "platform/tests/mutations.h"

#include <gtest/gtest.h>

#include <filesystem>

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

struct TextCase {
  const char* name;
  const char* text;
  std::vector<double> second;  // the second column's numbers
};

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
