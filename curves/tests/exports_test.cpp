// The curve exports: text, curve file and spreadsheet bytes, read back by other readers.
#include "converter/sheet.h"
#include "curves/curvefiles.h"
#include "curves/exports.h"
#include "curves/units.h"
#include "curves/tests/export_support.h"
#include "platform/files/write_guard.h"
#include "platform/texts/encoding.h"
#include "platform/tests/unzip.h"
#include "shared/splines/curvefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using curvano_test::FreshFolder;
using curvano_test::MakeCurve;
using curvano_test::ReadBytes;

// Both CRLF and a bare line feed count as one line, since only the line feed is counted.
size_t Lines(const std::string& bytes) { return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')); }

TEST(TextExport, LinesTitleAndBareLineFeedBeforeTheMinimum) {
  // The file without title has 8 line feeds: name, headings, three points, the bare one, minimum
  // and maximum. The title adds the ninth, and it is the curve's source text.
  const auto curve = MakeCurve({{0, 1}, {1, 2}, {2, -0.5}});
  const std::string withTitle = curvano::TextExport(*curve, true);
  const std::string without = curvano::TextExport(*curve, false);
  EXPECT_EQ(Lines(withTitle), 9u);
  EXPECT_EQ(Lines(without), 8u);
  // The literal is split after \xA9 because the next letter, e, is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  EXPECT_EQ(without,
            "Effort\r\nTemps (s) Effort (N)\r\n0.000000 1.000000\r\n1.000000 2.000000\r\n2.000000 -0.500000\r\n"
            "\nValeur mini ordonn\xC3\xA9"
            "e    = -0.500000\r\nValeur maxi ordonn\xC3\xA9"
            "e    = 2.000000\r\n");
  EXPECT_EQ(withTitle, "Source\r\n" + without);
}

// French number formatting uses a decimal comma, so a conversion that followed the locale would
// write 0,250000. Both text formats must keep the point whatever the process locale is.
TEST(TextExport, SameBytesUnderAFrenchLocale) {
  const auto curve = MakeCurve({{0, 1.5}, {0.25, 2}});
  const std::string c = curvano::TextExport(*curve, true);
  std::string crb;
  std::wstring error;
  ASSERT_TRUE(curvano::CurveFileExport(*curve, crb, error));
  // The name is copied into a string because later setlocale calls may overwrite the buffer it
  // points to. If the French locale is not installed, setlocale returns null and changes nothing,
  // so skipping needs no restore.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "no French locale";
  const std::string french = curvano::TextExport(*curve, true);
  std::string frenchCrb;
  curvano::CurveFileExport(*curve, frenchCrb, error);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(french, c);
  EXPECT_EQ(frenchCrb, crb);
  EXPECT_NE(c.find("0.250000 2.000000"), std::string::npos);
}

TEST(Exports, ExtensionRules) {
  // An extension already present is recognised in either case and kept as typed. For a
  // spreadsheet, .xls is not enough, so table.xls becomes table.xls.xlsx.
  const struct {
    const wchar_t* typed;
    int format;
    const wchar_t* expected;
  } cases[] = {
      {L"data.TXT.bak", curvano::kExportText, L"data.TXT.bak"},
      {L"data", curvano::kExportText, L"data.txt"},
      {L"data.txt", curvano::kExportText, L"data.txt"},
      {L"courbe", curvano::kExportCurve, L"courbe.crb"},
      {L"courbe.CRB", curvano::kExportCurve, L"courbe.CRB"},
      {L"table", curvano::kExportSpreadsheet, L"table.xlsx"},
      {L"table.XLSX", curvano::kExportSpreadsheet, L"table.XLSX"},
      {L"table.xls", curvano::kExportSpreadsheet, L"table.xls.xlsx"},
  };
  for (const auto& c : cases) EXPECT_EQ(curvano::WithExportExtension(c.typed, c.format), c.expected) << c.expected;
  EXPECT_EQ(curvano::ExportFormatOfPath(L"a.CRB"), curvano::kExportCurve);
  EXPECT_EQ(curvano::ExportFormatOfPath(L"a.xlsx"), curvano::kExportSpreadsheet);
  // An extension that belongs to no format falls back to text.
  EXPECT_EQ(curvano::ExportFormatOfPath(L"a.dat"), curvano::kExportText);
}

TEST(CurveFileExport, ExactBytesAndStaveloReadsThemBack) {
  const auto curve = MakeCurve({{0, 1}, {1, 2}}, L"N");
  std::string bytes;
  std::wstring error;
  ASSERT_TRUE(curvano::CurveFileExport(*curve, bytes, error));
  // Every line ends in CRLF except the last: the unit closes the file without a line end.
  EXPECT_EQ(bytes, "20020704\r\n0\r\n0\r\n2\r\n0.000000 1.000000\r\n1.000000 2.000000\r\nN");

  const auto folder = FreshFolder("crb");
  const std::wstring path = (folder / "back.crb").wstring();
  // The second half goes through a real file and the separate curve reader, which shows that the
  // format is understood outside the exporter.
  ASSERT_TRUE(curvano::ExportCurve(*curve, path, curvano::kExportCurve, error));
  stavelo::CurveFileData back;
  std::wstring reason;
  ASSERT_TRUE(stavelo::ReadCurveFile(path, back, &reason)) << tvk::WideToUtf8(reason);
  EXPECT_EQ(back.x, (std::vector<double>{0, 1}));
  EXPECT_EQ(back.y, (std::vector<double>{1, 2}));
  EXPECT_EQ(back.unit, L"N");
}

TEST(CurveFileExport, UnitLineIsTheShortName) {
  std::string bytes;
  std::wstring error;
  // The unit is given as a long name with its short form in parentheses, and only the short form
  // is written.
  ASSERT_TRUE(curvano::CurveFileExport(*MakeCurve({{0, 1}, {1, 2}}, L"millimètre(mm)"), bytes, error));
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\nmm");
  ASSERT_TRUE(curvano::CurveFileExport(*MakeCurve({{0, 1}, {1, 2}}, L""), bytes, error));
  // Without a unit, the file ends with the line end of its last point. That last line is 19 bytes
  // long: two numbers of 8 characters, a space and CRLF.
  EXPECT_EQ(bytes.substr(bytes.size() - 19), "1.000000 2.000000\r\n");
  // "y", the working unit of a curve that came without one, is no unit: no unit line.
  ASSERT_TRUE(curvano::CurveFileExport(*MakeCurve({{0, 1}, {1, 2}}, L"y"), bytes, error));
  EXPECT_EQ(bytes.substr(bytes.size() - 19), "1.000000 2.000000\r\n");
}

TEST(CurveFileExport, ACurveTurningBackIsRefused) {
  const auto folder = FreshFolder("crb-back");
  const std::wstring path = (folder / "back.crb").wstring();
  // The first set goes back from 1 to 0.5 and the second repeats abscissa 1. Both break the
  // strictly increasing order, and the refusal must come before any file is created.
  for (const auto& points : {std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {0.5, 2}},
                             std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {1, 2}}}) {
    std::wstring error;
    EXPECT_FALSE(curvano::ExportCurve(*MakeCurve(points), path, curvano::kExportCurve, error));
    EXPECT_NE(error.find(L"strictement croissantes"), std::wstring::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "back.crb"));
  }
}

TEST(Spreadsheet, ColumnTitles) {
  // A title is cut at the parenthesis, keeping the space before it, and dots become underscores.
  // In the first case the titles then differ only by case, which counts as equal, so both take the
  // abscissa's spelling and are numbered _1 and _2.
  const struct {
    const wchar_t *x, *y, *expectedX, *expectedY;
  } cases[] = {
      {L"Temps (s)", L"temps (ms)", L"Temps _1", L"Temps _2"},
      {L"Temps (s)", L"Vit. (m/s)", L"Temps ", L"Vit_ "},
      {L"x.y.z", L"Angle", L"x_y_z", L"Angle"},
  };
  for (const auto& c : cases) {
    const auto [x, y] = curvano::SpreadsheetTitles(c.x, c.y);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
}

using tvk_test::UnzipMember;

TEST(Spreadsheet, ReadBackByTheConvertersReader) {
  const auto folder = FreshFolder("xlsx");
  const auto path = folder / "courbe.xlsx";
  const auto curve = MakeCurve({{0, 1.5}, {0.5, -2}, {1, 1e6}}, L"N", L"Effort", L"Temps (#x)", L"Vit. (#y)");
  std::wstring error;
  ASSERT_TRUE(curvano::ExportCurve(*curve, path.wstring(), curvano::kExportSpreadsheet, error));
  const parlux::SheetReading reading = parlux::ReadSheet(path.string(), "Sheet1");
  ASSERT_EQ(reading.status, parlux::ReadStatus::Ok);
  EXPECT_EQ(reading.sheetNames.size(), 1u);
  // Rows and columns count from 0 in this reader. Row 0 holds the titles, so point i is in row i +
  // 1 and the three points fill rows 1 to 3.
  EXPECT_EQ(reading.sheet.At(0, 0).text, "Temps ");
  EXPECT_EQ(reading.sheet.At(0, 1).text, "Vit_ ");
  const double expected[][2] = {{0, 1.5}, {0.5, -2}, {1, 1e6}};
  for (int row = 1; row <= 3; ++row) {
    for (int column = 0; column < 2; ++column) {
      const parlux::SheetCell& cell = reading.sheet.At(row, column);
      // The cells must hold real numbers, not text that looks like numbers, or a spreadsheet could
      // not calculate with them.
      ASSERT_TRUE(cell.IsNumber()) << row << "," << column;
      EXPECT_EQ(cell.number, expected[row - 1][column]);
    }
  }
  EXPECT_TRUE(reading.sheet.RowIsEmpty(4));

  // Bold titles: the title cells carry the one cell format, whose font is bold.
  const std::string sheet = UnzipMember(path, "xl/worksheets/sheet1.xml");
  const std::string styles = UnzipMember(path, "xl/styles.xml");
  EXPECT_NE(sheet.find("<c r=\"A1\" s=\"1\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"B1\" s=\"1\""), std::string::npos);
  // The number cells carry no style attribute and so keep the default format.
  EXPECT_EQ(sheet.find("<c r=\"A2\" s="), std::string::npos);
  EXPECT_NE(styles.find("<b/>"), std::string::npos);
  EXPECT_NE(styles.find("Arial"), std::string::npos);
}

TEST(Exports, AnUnwritableFolderFailsWithAMessageNamingTheFile) {
  const auto curve = MakeCurve({{0, 1}, {1, 2}});
  // The folder is removed first so that it is sure not to exist, and the export must fail instead
  // of creating it.
  const std::wstring folder = (curvano_test::RunFolder() / "curvano-missing" / "nowhere").wstring();
  std::filesystem::remove_all(curvano_test::RunFolder() / "curvano-missing");
  for (int format : {curvano::kExportText, curvano::kExportCurve, curvano::kExportSpreadsheet}) {
    // The extension is added before the call so that the path searched for in the message is
    // exactly the one passed to the export.
    const std::wstring path = curvano::WithExportExtension(folder + L"/data", format);
    std::wstring error;
    EXPECT_FALSE(curvano::ExportCurve(*curve, path, format, error)) << format;
    EXPECT_NE(error.find(path), std::wstring::npos) << tvk::WideToUtf8(error);
  }
}

// Curve files in a unit of the catalogue, read into the curve model and exported: the model
// holds SI values, and the ".crb" and spreadsheet exports give back the file's own numbers
// and unit; a curve without unit is written without a unit line.
TEST(CurveFileExport, AFileInAnyUnitComesBackWithItsOwnNumbers) {
  struct Case {
    const char* unit;  // the file's unit line, "" for none
    std::vector<double> y;
    double si_first;  // the model's SI value of the first point
  };
  // The SI value follows from the first ordinate: 10 mm is 0.010 m, 180 degrees is pi radians,
  // 1.25 kN is 1250 N, and 60 turns per minute is one turn per second, or 2 pi radians per second.
  const Case cases[] = {
      {"mm", {10, 20, 30.5}, 0.010},
      {"deg", {0, 90, 180}, 0.0},
      {"deg", {180, 45.5, 0.1}, 3.141592653589793},
      {"kN", {1.25, -3, 7}, 1250},
      {"tr/min", {60, 120.5, 3000}, 6.283185307179586},
      {"", {1, 2, 3}, 1},
  };
  const std::filesystem::path units = std::filesystem::path(TORVIK_SOURCE_DIR) / "curves/support/Units.ini";
  const CUnitTranslator catalogue(units.wstring());
  const auto folder = FreshFolder("units");
  for (const Case& c : cases) {
    stavelo::CurveFileData file;
    file.x = {0, 0.5, 1};
    file.y = c.y;
    file.unit = tvk::Utf8ToWide(c.unit);
    const std::wstring in = (folder / "in.crb").wstring();
    ASSERT_TRUE(stavelo::WriteCurveFile(in, file));
    CCrbDataStruct block;
    std::wstring error;
    ASSERT_TRUE(curvano::DataBlockFromCurveFiles({in}, block, error, &catalogue)) << tvk::WideToUtf8(error);
    // Cell 2 of the row is the first ordinate, already converted to SI. The tolerance is relative
    // above 1 and absolute below it: 1.25e-9 for 1250, but 1e-12 for 0.010.
    EXPECT_NEAR(block.m_rows[0][2], c.si_first, 1e-12 * std::max(1.0, std::fabs(c.si_first))) << c.unit;
    // The model gets the same catalogue as the reading step, because it needs the same factors to
    // turn SI values back into the file's unit.
    CDataFile model(&catalogue);
    ASSERT_EQ(model.Load(&block), 1);
    const CDataBlock& curve = *model.GetCurve(0);
    const std::wstring out = (folder / "out.crb").wstring();
    ASSERT_TRUE(curvano::ExportCurve(curve, out, curvano::kExportCurve, error)) << tvk::WideToUtf8(error);
    stavelo::CurveFileData back;
    ASSERT_TRUE(stavelo::ReadCurveFile(out, back, &error)) << tvk::WideToUtf8(error);
    // The comparison is exact on purpose. Going to SI and back can leave a rounding error in the
    // last digits, and this must not reach the file: 45.5 degrees has to return as 45.5.
    EXPECT_EQ(back.x, file.x) << c.unit;
    EXPECT_EQ(back.y, file.y) << c.unit;
    EXPECT_EQ(back.unit, file.unit) << c.unit;
    const std::string bytes = ReadBytes(out);
    // A curve without a unit works internally with "y", and that letter must not end up as the
    // unit line.
    EXPECT_EQ(bytes.find("\r\ny"), std::string::npos) << bytes;
    // The text export shows the same numbers.
    const std::string text = curvano::TextExport(curve, false);
    // The expected line is built with six decimals, as the text export writes it: "0.000000
    // 10.000000" for the first case.
    char first[64];
    std::snprintf(first, sizeof first, "%lf %lf", 0.0, c.y[0]);
    EXPECT_NE(text.find(first), std::string::npos) << text;
  }
}

// Abscissas closer than six decimals tell apart are written with the digits that keep them
// apart, so that the curve reader takes the file.
TEST(CurveFileExport, CloseAbscissasStayApart) {
  const auto folder = FreshFolder("crb-close");
  const std::wstring path = (folder / "close.crb").wstring();
  std::wstring error;
  // With six decimals, all three abscissas would read 0.000000 and the file would break the
  // strictly increasing order.
  ASSERT_TRUE(curvano::ExportCurve(*MakeCurve({{0, 1}, {1e-7, 2}, {2e-7, 3}}), path, curvano::kExportCurve, error))
      << tvk::WideToUtf8(error);
  stavelo::CurveFileData back;
  ASSERT_TRUE(stavelo::ReadCurveFile(path, back, &error)) << tvk::WideToUtf8(error);
  // The values must come back as the very same doubles, not just as distinct ones. Only the
  // numbers that need more digits get them, so the ordinates keep six decimals.
  EXPECT_EQ(back.x, (std::vector<double>{0, 1e-7, 2e-7}));
  // Six decimals where they give the value back.
  EXPECT_NE(ReadBytes(path).find("0.000000 1.000000\r\n0.0000001 2.000000\r\n0.0000002 3.000000\r\n"),
            std::string::npos)
      << ReadBytes(path);
}

}  // namespace

namespace {

// A file the program showing the curve holds open (an assembly, a study's results) is never
// replaced by an export, whichever link or spelling leads there: the process's write guard
// names it and the file stays as it was.
TEST(Exports, AFileTheProgramHoldsIsNeverWrittenOver) {
  const auto folder = FreshFolder("held");
  const std::vector<std::filesystem::path> held{folder / "four-bar.tvkasm"};
  for (const auto& file : held) std::ofstream(file, std::ios::binary) << "held";
  // The link has an ordinary curve file name but leads to the held file, so comparing names alone
  // would let the export through.
  std::filesystem::create_symlink(held[0], folder / "link.crb");
  // The guard returns an empty text to allow a path and a message to refuse it, and the export
  // passes that message on unchanged as its error.
  tvk::SetWriteGuard([&](const std::filesystem::path& chosen) {
    std::error_code error;
    // The comparison is by file identity, so it sees through links. With an error code it returns
    // false for a path that does not exist yet, where the other form would throw.
    for (const auto& file : held)
      if (std::filesystem::equivalent(chosen, file, error)) return std::wstring(L"Impossible : fichier tenu");
    return std::wstring();
  });
  const auto curve = MakeCurve({{0, 1}, {1, 2}});
  for (int format : {curvano::kExportText, curvano::kExportCurve, curvano::kExportSpreadsheet}) {
    for (const char* name : {"four-bar.tvkasm", "link.crb"}) {
      SCOPED_TRACE(testing::Message() << format << " " << name);
      std::wstring error;
      // The name is passed as it stands, without adding the format's extension, so each format is
      // really aimed at the held file.
      EXPECT_FALSE(curvano::ExportCurve(*curve, (folder / name).wstring(), format, error));
      EXPECT_EQ(error, L"Impossible : fichier tenu");
    }
  }
  // The guard is global to the process and refers to the local list of held files, so it must be
  // cleared before the test ends.
  tvk::SetWriteGuard({});
  for (const auto& file : held) EXPECT_EQ(ReadBytes(file), "held") << file;
  std::wstring error;
  // A new name in the same folder can be written, so the refusals above did not come from the
  // folder or the curve.
  EXPECT_TRUE(curvano::ExportCurve(*curve, (folder / "other.txt").wstring(), curvano::kExportText, error)) << error;
}

}  // namespace
