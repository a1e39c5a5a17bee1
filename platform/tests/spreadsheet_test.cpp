// Spreadsheet files: the cells written reach the workbook's sheet XML (read back with unzip),
// titles bold, and a file that cannot be created is reported.
#include "platform/spreadsheet/spreadsheet.h"

#include "platform/tests/unzip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using tvk_test::UnzipMember;

// The first test saves a small workbook, then reads members of the resulting zip file and searches
// their XML for the expected cells. The second saves into a folder that does not exist and checks
// the failure and its message.
TEST(Spreadsheet, CellsReachTheSheet) {
  const fs::path path = fs::temp_directory_path() / "tvk-spreadsheet-cells.xlsx";
  // A file left by an earlier run must not pass for this one's output.
  fs::remove(path);
  {
    tvk::spreadsheet::Workbook book(path.wstring());
    ASSERT_TRUE(book.AddSheet(L"Courbe"));
    EXPECT_TRUE(book.WriteText(0, 0, L"Vitesse (m/s) \x20AC", true));
    EXPECT_TRUE(book.WriteNumber(1, 0, 2.5));
    // A refused number leaves no cell behind, which is why A3 must be absent below.
    EXPECT_FALSE(book.WriteNumber(2, 0, std::nan("")));
    EXPECT_FALSE(book.WriteText(-1, 0, L"x"));
    std::wstring error;
    ASSERT_TRUE(book.Save(error));
  }
  const std::string workbook = UnzipMember(path, "xl/workbook.xml");
  EXPECT_NE(workbook.find("name=\"Courbe\""), std::string::npos);
  const std::string sheet = UnzipMember(path, "xl/worksheets/sheet1.xml");
  // Row 0, column 0 is A1. Its t="s" marks an index into the shared strings, so the text itself is
  // looked up in that member.
  EXPECT_NE(sheet.find("<c r=\"A1\" s=\"1\" t=\"s\">"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"A2\"><v>2.5</v></c>"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("r=\"A3\""), std::string::npos);
  EXPECT_NE(UnzipMember(path, "xl/sharedStrings.xml").find("Vitesse (m/s) \xE2\x82\xAC"), std::string::npos);
  EXPECT_NE(UnzipMember(path, "xl/styles.xml").find("<b/>"), std::string::npos);
}

TEST(Spreadsheet, AFileThatCannotBeCreatedIsReported) {
  const fs::path path = fs::temp_directory_path() / "tvk-no-such-folder" / "a.xlsx";
  // Removing the parent folder makes sure that Save has nowhere to write.
  fs::remove_all(path.parent_path());
  tvk::spreadsheet::Workbook book(path.wstring());
  book.AddSheet();
  book.WriteNumber(0, 0, 1);
  std::wstring error;
  EXPECT_FALSE(book.Save(error));
  EXPECT_EQ(error, L"dossier introuvable");
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
