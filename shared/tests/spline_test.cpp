// Tests of curve files and their splines: the three layouts, line ends, long lines, round
// trips, refused files, the unit file and its default factors, periodic shifting.
#include "shared/splines/curvefile.h"
#include "shared/splines/spline.h"
#include "shared/tables/tvktable.h"
#include "shared/text/textfile.h"

#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

namespace {

using stavelo::CurveFileData;

// Resolves the name against the working directory and returns an absolute path, so the result
// stays valid whatever the test does next. Opening the stream empties an existing file, so loops
// may reuse one name, but each case must be read before the next is written. Binary mode keeps the
// line ends exactly as the test spells them, and the temporary stream closes at the end of its
// statement, so the bytes are on disk before the path is handed out.
std::wstring writeFile(const std::string& name, const std::string& bytes) {
  std::filesystem::path path = std::filesystem::absolute(name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path.wstring();
}

// A support folder configured in the machine settings, with a unit file of the given name
// and content; the configuration folder is fresh for each test.
class CurveFiles : public ::testing::Test {
 protected:
  // Tests may call this again in mid-test to drop the settings and support folder made so far. A
  // later support() call then builds on the new m_home.
  void SetUp() override { m_home = UseFreshConfigHome(); }

  // Must run after SetUp, since it builds on m_home. An empty unitFileName still creates and
  // registers the folder but puts no unit file in it, which is how a test gets a configured folder
  // that has nothing to offer.
  std::filesystem::path support(const std::string& unitFileName = "units.ini",
                                const std::string& units = kUnits) {
    std::filesystem::path folder = m_home / "support";
    std::filesystem::create_directories(folder);
    if (!unitFileName.empty()) std::ofstream(folder / unitFileName, std::ios::binary) << units;
    tvk::settings::SetString(tvk::settings::Scope::Machine,
                             L"Software\\Brano\\Torvik SolidWorks\\v13\\Home", L"Support",
                             folder.wstring());
    return folder;
  }

  // The bytes are Windows-1252. Each value counts how many of the unit make one base unit, so the
  // factor applied to a curve is its inverse: mm=1000 gives 0.001 and N/mm=0.001 gives 1000. A
  // curve's unit line is matched against the text in parentheses, not the long name.
  static inline const std::string kUnits =
      "[Angle]\r\nDegr\xE9 (deg)=57.29577951308232\r\nRadian (rad)=1\r\n"
      "[Distance]\r\nMillim\xE8tre (mm)=1000\r\nM\xE8tre (m)=1\r\n"
      "[Time]\r\nMilliseconde (ms)=1000\r\nSeconde (s)=1\r\n"
      "[Stiffness]\r\nNewton par millim\xE8tre (N/mm)=0.001\r\n";

  std::filesystem::path m_home;
};

// In order: version, kind 2 (Akima), periodic 1, point count, three points, unit. The range 0 to 2
// already holds zero, so loading it moves nothing, and the middle point (1, 1) shows the ordinate
// factor directly.
const std::string kCurrent = "20020704\r\n2\r\n1\r\n3\r\n0 0\r\n1 1\r\n2 0\r\ndeg\r\n";

// The middle layout has a kind but no periodic line, and the oldest has neither, nor a version.
// What they lack must come out as cubic, not periodic and without a unit, so the first layout
// spells out kind 1 and periodic 0 to be comparable.
TEST_F(CurveFiles, ThreeLayoutsGiveTheSamePoints) {
  const std::string layouts[] = {
      "20020704\r\n1\r\n0\r\n3\r\n0.5 1\r\n1.5 -2\r\n4 3e-3\r\n",
      "20020703\r\n1\r\n3\r\n0.5 1\r\n1.5 -2\r\n4 3e-3\r\n",
      "3\r\nXY   0.5 1\r\nXY   1.5 -2\r\nXY   4 3e-3\r\n",
  };
  for (const std::string& bytes : layouts) {
    CurveFileData curve;
    std::wstring error;
    ASSERT_TRUE(stavelo::ReadCurveFile(writeFile("layout.crb", bytes), curve, &error)) << bytes;
    EXPECT_EQ(curve.x, (std::vector<double>{0.5, 1.5, 4}));
    EXPECT_EQ(curve.y, (std::vector<double>{1, -2, 3e-3}));
    EXPECT_EQ(curve.kind, SPL_CUBIC);
    EXPECT_FALSE(curve.periodic);
    EXPECT_EQ(curve.unit, L"");
  }
}

// The three encodings a text file may have: the unit line read in its own, the numbers alike.
TEST_F(CurveFiles, EachEncodingGivesTheSamePointsAndItsUnit) {
  std::string utf16 = "\xFF\xFE";
  // The braces build a string of two characters, the letter and a zero byte, which is the
  // little-endian UTF-16 form of an ASCII character.
  for (char c : std::string("20020704\r\n1\r\n0\r\n2\r\n0 1\r\n2 3\r\n")) utf16 += std::string{c, '\0'};
  // The length is passed because a plain C string would end at the first zero byte, losing the
  // "m".
  utf16 += std::string("\xB5\0m\0", 4);
  // The unit is the last line and has no line end, so these cases also require an unterminated
  // final line to be read. The UTF-8 literal is split after its byte-order mark because the digits
  // that follow would otherwise be taken into the hexadecimal escape.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"windows-1252", "20020704\r\n1\r\n0\r\n2\r\n0 1\r\n2 3\r\n\xB5m"},
      {"utf-8", "\xEF\xBB\xBF" "20020704\r\n1\r\n0\r\n2\r\n0 1\r\n2 3\r\n\xC2\xB5m"},
      {"utf-16", utf16},
  };
  for (const auto& f : files) {
    CurveFileData curve;
    std::wstring error;
    const std::wstring path = writeFile("encoded.crb", f.bytes);
    ASSERT_TRUE(stavelo::ReadCurveFile(path, curve, &error)) << f.name;
    EXPECT_EQ(curve.x, (std::vector<double>{0, 2})) << f.name;
    EXPECT_EQ(curve.y, (std::vector<double>{1, 3})) << f.name;
    EXPECT_EQ(curve.unit, L"\u00B5m") << f.name;
    EXPECT_EQ(stavelo::ReadCurveUnit(path), L"\u00B5m") << f.name;
    EXPECT_EQ(stavelo::ReadCurveKind(path), 1) << f.name;
  }
}

TEST_F(CurveFiles, CrLfAndLfReadAlike) {
  std::string lf = kCurrent;
  // Erasing one character at the match removes the carriage return and keeps the line feed. Each
  // pass takes out one pair, so the search ends when none is left.
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  CurveFileData a, b;
  ASSERT_TRUE(stavelo::ReadCurveFile(writeFile("crlf.crb", kCurrent), a));
  ASSERT_TRUE(stavelo::ReadCurveFile(writeFile("lf.crb", lf), b));
  EXPECT_EQ(a.unit, L"deg");
  EXPECT_EQ(b.unit, L"deg");
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_TRUE(a.periodic);
  EXPECT_EQ(a.kind, SPL_AKIMA);
}

TEST_F(CurveFiles, PreviewTableHoldsThePoints) {
  CTvkTable table;
  // Starts with the wrong number of fields on purpose: the reader must set the table to two
  // columns itself rather than rely on the caller.
  table.SetFieldNumber(4);
  spl_type kind = SPL_NONE;
  bool periodic = false;
  std::wstring unit;
  ASSERT_EQ(stavelo::ReadCurveIntoTable(writeFile("preview.crb", kCurrent), table, kind, periodic,
                                        unit), 1);
  EXPECT_EQ(table.GetFieldNumber(), 2);
  ASSERT_EQ(table.GetRecordNumber(), 3);
  EXPECT_EQ(table.GetRecord(1)[0], 1);
  EXPECT_EQ(table.GetRecord(1)[1], 1);
  EXPECT_EQ(kind, SPL_AKIMA);
  EXPECT_TRUE(periodic);
  EXPECT_EQ(unit, L"deg");
  // The table still holds the three records of the successful read, so this shows that a failed
  // read empties it instead of leaving the old curve on view.
  EXPECT_EQ(stavelo::ReadCurveIntoTable(L"/no/such.crb", table, kind, periodic, unit), 0);
  EXPECT_EQ(table.GetRecordNumber(), 0);
}

TEST_F(CurveFiles, LongLinesAreReadWhole) {
  std::string unit(70, 'u');
  // The digits spell exactly ten to the power 300, so a correctly rounded read gives the same
  // double as the literal 1e300 and the checks below can ask for equality. Two such numbers put
  // more than 300 characters on each point line, and the 70-letter unit tests the same for text.
  std::string huge = "1" + std::string(300, '0') + ".000000";  // 1e300 written by "%lf"
  std::string bytes = "20020704\r\n0\r\n0\r\n2\r\n-" + huge + " 0.125\r\n0.000000 " + huge +
                      "\r\n" + unit + "\r\n";
  CurveFileData curve;
  ASSERT_TRUE(stavelo::ReadCurveFile(writeFile("long.crb", bytes), curve));
  EXPECT_EQ(curve.x[0], -1e300);
  EXPECT_EQ(curve.y[1], 1e300);
  EXPECT_EQ(curve.unit, std::wstring(70, L'u'));
}

TEST_F(CurveFiles, WriteThenReadGivesTheSameCurve) {
  CurveFileData curve;
  curve.kind = SPL_CARLSON;
  curve.periodic = true;
  curve.x = {-1e12, -0.1, 1.0 / 3.0, 2.5, 1e300};
  curve.y = {1e-9, 0, -2.0 / 7.0, 12345.678901234567, -5e-300};
  curve.unit = L"Degr\u00E9 (\u00B0)";
  std::wstring path = std::filesystem::absolute("roundtrip.crb").wstring();
  ASSERT_TRUE(stavelo::WriteCurveFile(path, curve));
  CurveFileData back;
  ASSERT_TRUE(stavelo::ReadCurveFile(path, back));
  EXPECT_EQ(back.x, curve.x);
  EXPECT_EQ(back.y, curve.y);
  EXPECT_EQ(back.kind, curve.kind);
  EXPECT_EQ(back.periodic, curve.periodic);
  EXPECT_EQ(back.unit, curve.unit);

  CurveFileData plain;
  plain.kind = SPL_NONE;
  plain.x = {0, 1.5};
  plain.y = {2, -3};
  plain.unit = L"mm";
  ASSERT_TRUE(stavelo::WriteCurveFile(path, plain));
  // Opened in binary so that the carriage returns reach the comparison on every platform.
  std::ifstream in(stavelo::PathFromWide(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "20020704\r\n0\r\n0\r\n2\r\n0.000000 2.000000\r\n1.500000 -3.000000\r\nmm\r\n");
}

TEST_F(CurveFiles, NumbersIgnoreTheProcessLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because the string that setlocale returns may be overwritten by the next call.
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "no French locale";
  CurveFileData curve;
  bool read = stavelo::ReadCurveFile(writeFile("locale.crb", "2\nXY 0.5 1.25\nXY 1.5 2\n"), curve);
  // Restored before any assertion, since ASSERT_TRUE leaves the test on failure and would
  // otherwise leave later tests running in French. In that locale the decimal sign is a comma, so
  // a reader that follows the locale would stop at the point and read 1.25 as 1.
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(read);
  EXPECT_EQ(curve.y[0], 1.25);
}

struct RefusedCase {
  const char* name;
  std::string bytes;
  // A fragment that must occur somewhere in the message, so the wording around it can change
  // freely.
  const wchar_t* reason;
};

TEST_F(CurveFiles, MalformedFilesAreRefusedWithAReason) {
  const RefusedCase cases[] = {
      {"equal", "20020704\n1\n0\n3\n0 0\n1 1\n1 2\n", L"strictement croissantes"},
      {"decreasing", "20020704\n1\n0\n3\n0 0\n2 1\n1 2\n", L"strictement croissantes"},
      {"one number", "20020704\n1\n0\n2\n0 0\n1\n", L"deux nombres"},
      {"short", "20020704\n1\n0\n5\n0 0\n1 1\n", L"se termine"},
      {"negative count", "20020704\n1\n0\n-2\n", L"négatif"},
      {"not a curve", "hello\n", L"version"},
      {"no kind", "20020704\nabc\n0\n2\n0 0\n1 1\n", L"type de lissage"},
      {"old without XY", "2\n0 0\n1 1\n", L"XY"},
      // Past the point cap the file is refused from its count, before any point is read.
      {"too many points", "20020704\n1\n0\n10000000\n0 0\n", L"annonce 10 000 000 points, plus que les 2 000 000"},
  };
  for (const auto& c : cases) {
    CurveFileData curve;
    std::wstring error;
    EXPECT_FALSE(stavelo::ReadCurveFile(writeFile("bad.crb", c.bytes), curve, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::wstring::npos) << c.name;
  }
  CSpline spline;
  // The file has to be written again because the loop left the last case in bad.crb.
  EXPECT_FALSE(spline.Load(writeFile("bad.crb", cases[0].bytes), 4, 0));
  EXPECT_NE(spline.GetLastError().find(L"ligne 7"), std::wstring::npos);
  double x = 0.5, v, d;
  // A spline whose load was refused must decline to evaluate instead of answering from partly read
  // points.
  EXPECT_FALSE(spline.evaluate(0, x, v, d, d));
}

// A point line holds two numbers with a decimal point and nothing else: read up to a decimal
// comma, "0 1,5" would be the point (0, 1). Each line below is the first point of a curve.
TEST_F(CurveFiles, APointLineWithACommaOrAWordIsRefusedNamingFileAndLine) {
  // The accepted lines mark the limits of the rule: leading and trailing blanks, tabs, a plus sign
  // and an exponent are all allowed.
  const struct {
    const char* line;
    const wchar_t* reason;  // nullptr: read, as (0, 1.5)
  } cases[] = {
      {"0 1.5", nullptr},
      {"  +0\t1.5e0 \t", nullptr},
      {"0 1,5", L"virgule décimale"},
      {"0 1, 5", L"virgule décimale"},
      {"0 1 ,5", L"virgule décimale"},
      {"0 1,", L"virgule décimale"},
      {"0,0 1.5", L"virgule décimale"},
      {"0, 1.5", L"virgule décimale"},
      {"0 1.5 m", L"texte après les deux nombres"},
      {"0 1.5;", L"texte après les deux nombres"},
      {"0 1.5 2", L"texte après les deux nombres"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Every line is tried in both the current and the oldest layout, where "XY" comes before the
    // numbers, so that the two point readers cannot drift apart.
    for (const bool old : {false, true}) {
      const std::string point = std::string(old ? "XY " : "") + c.line + "\r\n";
      const std::string next = old ? "XY 2 3.5\r\n" : "2 3.5\r\n";
      const std::string head = old ? "2\r\n" : "20020704\r\n1\r\n0\r\n2\r\n";
      const std::wstring path = writeFile("comma.crb", head + point + next);
      CurveFileData curve;
      std::wstring error;
      const bool read = stavelo::ReadCurveFile(path, curve, &error);
      if (c.reason == nullptr) {
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(curve.y, (std::vector<double>{1.5, 3.5}));
        continue;
      }
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.reason), std::wstring::npos) << error;
      EXPECT_NE(error.find(L"Fichier courbe " + path + L", ligne " + (old ? L"2" : L"5") + L" : "),
                std::wstring::npos)
          << error;
    }
  }
}

TEST_F(CurveFiles, UnitFileFoundUnderEitherSpelling) {
  for (const std::string name : {"units.ini", "Units.ini"}) {
    // A new configuration folder for each spelling. Otherwise the file from the first turn would
    // still be there in the second, and finding it would prove nothing.
    SetUp();
    std::filesystem::path folder = support(name);
    EXPECT_EQ(std::filesystem::path(CSpline::GetUnitFilePath()), folder / name);
    CSpline spline;
    ASSERT_TRUE(spline.Load(writeFile("deg.crb", kCurrent), 4, 0)) << spline.GetLastError();
    EXPECT_DOUBLE_EQ(spline.yFactor, 1 / 57.29577951308232);
  }
}

TEST_F(CurveFiles, SupportFolderOfTheCurrentVersionComesFirst) {
  // Registers a valid unit file under v13 as the competitor. The lookup must prefer the v14 folder
  // because the user's "Current Version" names it, not because it is the only one with a unit
  // file.
  support();
  std::filesystem::path current = m_home / "support14";
  std::filesystem::create_directories(current);
  std::ofstream(current / "Units.ini", std::ios::binary) << kUnits;
  using tvk::settings::Scope;
  tvk::settings::SetString(Scope::User, L"Software\\Brano\\Torvik SolidWorks", L"Current Version",
                           L"v14");
  tvk::settings::SetString(Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v14\\Home",
                           L"Support", current.wstring());
  EXPECT_EQ(std::filesystem::path(CSpline::GetUnitFilePath()), current / "Units.ini");
}

TEST_F(CurveFiles, DegreesOnTheOrdinateOfATimeCurve) {
  support();
  CSpline spline;
  ASSERT_TRUE(spline.Load(writeFile("deg.crb", kCurrent), 4, 0)) << spline.GetLastError();
  // "deg" is no unit of time, yet the load succeeds and the abscissa keeps the factor 1, since the
  // later lookup for the ordinate finds the unit.
  EXPECT_EQ(spline.xFactor, 1.0);
  EXPECT_EQ(spline.yFactor, 1 / 57.29577951308232);
  EXPECT_TRUE(spline.isPeriodic());
  EXPECT_EQ(spline.GetType(), SPL_AKIMA);
  EXPECT_EQ(spline.unit, L"deg");
  double x, y;
  ASSERT_TRUE(spline.GetPoint(1, x, y));
  EXPECT_EQ(y, 1 / 57.29577951308232);
  double at = 3, value, d;  // one period later than the point (1, 1 deg)
  ASSERT_TRUE(spline.evaluate(0, at, value, d, d));
  // The range is 0 to 2, so 3 wraps to 1. Wrapping and evaluating the polynomial may round, hence
  // a tolerance where the stored point above is compared exactly.
  EXPECT_NEAR(value, 1 / 57.29577951308232, 1e-15);
}

TEST_F(CurveFiles, WithoutUnitLineTheStoredDefaultsApply) {
  support();
  // The middle point of the curve is (1, 1), so after loading its coordinates are the two factors
  // themselves. The last row pairs two codes that have no quantity: they must give 1 rather than
  // fail.
  const struct {
    int xCode, yCode;
    double xFactor, yFactor;
  } cases[] = {
      {4, 0, 1, 0.01745329251994278},
      {1, 1, 0.10471975511965666, 0.10471975511965666},
      {2, 7, 0.001, 1000},
      {4, 8, 1, 1},
      {9, -1, 1, 1},
  };
  for (const auto& c : cases) {
    CSpline spline;
    ASSERT_TRUE(spline.Load(writeFile("nounit.crb", "20020704\n1\n0\n3\n0 0\n1 1\n2 0\n"),
                            c.xCode, c.yCode));
    EXPECT_EQ(spline.xFactor, c.xFactor) << c.xCode;
    EXPECT_EQ(spline.yFactor, c.yFactor) << c.yCode;
    double x, y;
    spline.GetPoint(1, x, y);
    EXPECT_EQ(x, c.xFactor);
    EXPECT_EQ(y, c.yFactor);
  }
}

TEST_F(CurveFiles, UnknownUnitMakesLoadFail) {
  support();
  CSpline spline;
  EXPECT_FALSE(spline.Load(writeFile("furlong.crb", "20020704\n1\n0\n2\n0 0\n1 1\nfurlong\n"), 2, 2));
  EXPECT_NE(spline.GetLastError().find(L"furlong"), std::wstring::npos);
  // Evaluation is refused as well, so a caller that ignores the result of Load does not get values
  // in the wrong unit.
  double x = 0.5, v, d;
  EXPECT_FALSE(spline.evaluate(0, x, v, d, d));
}

// One unit line serves both quantities, and only the status of the last lookup made (the
// ordinate's, unless its code has no section) decides whether the values are converted.
TEST_F(CurveFiles, TheLastLookupDecidesTheConversion) {
  support();
  // A quantity whose lookup fails still reports its default factor, as with 1000 for the stiffness
  // in the first row. For "N/mm" the time lookup fails and leaves 1, then the stiffness gives 1 /
  // 0.001 = 1000, and the point (3, 4) becomes (3, 4000).
  const struct {
    const char* unit;
    int xCode, yCode;
    bool converted;
    double xFactor, yFactor;
  } cases[] = {
      {"s", 4, 7, false, 1, 1000},         // found for the time, not for the stiffness
      {"N/mm", 4, 7, true, 1, 1000},       // not found for the time, found last
      {"ms", 4, 2, false, 1e-3, 0.001},    // found first, not found last
      {"mm", 2, 4, true, 0.001, 1},        // the time code looks nothing up on the ordinate
      {"ms", 4, 9, true, 1e-3, 1},         // nor does an unknown code
  };
  for (const auto& c : cases) {
    CSpline spline;
    const std::wstring path = writeFile("units.crb", std::string("20020704\n0\n0\n2\n1 2\n3 4\n") + c.unit + "\n");
    EXPECT_EQ(spline.Load(path, c.xCode, c.yCode), c.converted) << c.unit << " " << c.yCode;
    EXPECT_DOUBLE_EQ(spline.xFactor, c.xFactor) << c.unit;
    EXPECT_DOUBLE_EQ(spline.yFactor, c.yFactor) << c.unit;
    double x, y;
    // The points must be readable even when Load returned false. They then hold the file's own
    // numbers, 3 and 4, although the factors have already been set.
    ASSERT_TRUE(spline.GetPoint(1, x, y));
    EXPECT_DOUBLE_EQ(x, c.converted ? 3 * c.xFactor : 3) << c.unit;
    EXPECT_DOUBLE_EQ(y, c.converted ? 4 * c.yFactor : 4) << c.unit;
    if (!c.converted) {
      EXPECT_NE(spline.GetLastError().find(L"section"), std::wstring::npos) << c.unit;
    }
  }
}

// Without a unit file nothing is converted; a unit that it would have to give is refused.
// A support folder named by the settings without a unit file hides not the one the program
// ships beside its libraries: a curve without a unit line takes the quantities' default
// factors (an angle in degrees), and a curve in degrees converts.
TEST_F(CurveFiles, ASupportFolderWithoutUnitFileLeavesTheShippedOne) {
  support("");
  // Only the two folder names are checked, because the place of the libraries depends on the
  // installation.
  const std::filesystem::path shipped = CSpline::GetUnitFilePath();
  EXPECT_EQ(shipped.parent_path().filename(), "support");
  EXPECT_EQ(shipped.parent_path().parent_path().filename(), "torvik");
  CSpline spline;
  ASSERT_TRUE(spline.Load(writeFile("nounit.crb", "20020704\n0\n0\n2\n1 2\n3 4\n"), 4, 0))
      << spline.GetLastError();
  EXPECT_EQ(spline.xFactor, 1.0);
  EXPECT_NEAR(spline.yFactor, 1 / 57.29577951308232, 1e-12);
  double x, y;
  ASSERT_TRUE(spline.GetPoint(1, x, y));
  EXPECT_EQ(x, 3);
  EXPECT_NEAR(y, 4 / 57.29577951308232, 1e-12);
  ASSERT_TRUE(spline.Load(writeFile("deg.crb", kCurrent), 4, 0)) << spline.GetLastError();
  // Looser than the check above, because this factor is computed from the count written in the
  // shipped unit file, whose last digits the test does not assume.
  EXPECT_NEAR(spline.yFactor, 1 / 57.29577951308232, 1e-9);
}

// The key names of a section are read as into a buffer of 512 characters.
TEST_F(CurveFiles, UnitsListedPastTheKeyBufferAreNotFound) {
  std::string units = "[Distance]\r\n";
  // All the counts are 1 while the default passed below is 7, so the factor alone tells whether a
  // name was found.
  for (int i = 0; i < 60; ++i) units += "Unit" + std::to_string(10 + i) + " (u" + std::to_string(10 + i) + ")=1\r\n";
  // Each name "UnitNN (uNN)" takes 12 characters and its terminator: 39 names fit in 511.
  const std::filesystem::path unitFile = support("units.ini", units) / "units.ini";
  int status = -1;
  // Names are numbered from 10, so the 39th is u48. With terminators, 39 names take 39 * 13 = 507
  // characters and a fortieth would need 520, so u49 is the first one lost. Status 0 means found
  // and 2 not found; starting from -1 shows that the call sets it.
  EXPECT_EQ(CSpline::GetFactor(L"Distance", L"u48", unitFile.wstring(), 7, status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CSpline::GetFactor(L"Distance", L"u49", unitFile.wstring(), 7, status), 7);
  EXPECT_EQ(status, 2);
}

// The move is by whole periods, here 2, until the range holds zero. From 2 to 4 goes down one
// period to 0 to 2; from -5 to -3 goes up two periods to -1 to 1, as one would stop at -3 to -1;
// and -1 to 1 stays. The codes 9 convert nothing, so the abscissas show the shift alone.
TEST_F(CurveFiles, PeriodicCurvesAreMovedToReachZero) {
  support();
  const struct {
    std::string points;
    double first, last;
  } cases[] = {{"2 0\n3 1\n4 0\n", 0, 2}, {"-5 0\n-4 1\n-3 0\n", -1, 1}, {"-1 0\n0 1\n1 0\n", -1, 1}};
  for (const auto& c : cases) {
    CSpline spline;
    ASSERT_TRUE(spline.Load(writeFile("p.crb", "20020704\n1\n1\n3\n" + c.points), 9, 9));
    double x, y;
    spline.GetPoint(0, x, y);
    EXPECT_EQ(x, c.first);
    spline.GetPoint(2, x, y);
    EXPECT_EQ(x, c.last);
  }
}

TEST_F(CurveFiles, PeriodicCurveWithoutPeriodIsRefused) {
  support();
  CSpline spline;
  // With a single point the first and last abscissas coincide, so the period would be zero and
  // wrapping could not work.
  EXPECT_FALSE(spline.Load(writeFile("p1.crb", "20020704\n1\n1\n1\n3 4\n"), 9, 9));
  EXPECT_NE(spline.GetLastError().find(L"période"), std::wstring::npos);
  // The same spline object is loaded again, so its message must be that of the latest attempt and
  // not the one about the period.
  EXPECT_FALSE(spline.Load(writeFile("p0.crb", "20020704\n1\n0\n0\n"), 9, 9));
  EXPECT_NE(spline.GetLastError().find(L"aucun point"), std::wstring::npos);
}

TEST_F(CurveFiles, DataFileChecksLookInTheQuantitySection) {
  support();
  std::wstring mm = writeFile("mm.crb", "20020704\n1\n0\n2\n0 0\n1 1\nmm\n");
  std::wstring none = writeFile("none.crb", "20020704\n1\n0\n2\n0 0\n1 1\n");
  EXPECT_TRUE(CSpline::IsDataFileOk(mm, 1, 8));
  EXPECT_FALSE(CSpline::IsDataFileOk(mm, 1, 4));
  EXPECT_FALSE(CSpline::IsDataFileOk(mm, 8, 8));
  // Nothing to check counts as acceptable: a file without a unit line passes, and so does one that
  // cannot be read. In the same spirit GetType answers cubic for a missing file.
  EXPECT_TRUE(CSpline::IsDataFileOk(none, 8, 8));
  EXPECT_TRUE(CSpline::IsDataFileOk(L"/no/such/file.crb", 1, 8));
  EXPECT_EQ(CSpline::GetType(L"/no/such/file.crb"), SPL_CUBIC);
  EXPECT_EQ(CSpline::GetType(writeFile("akima.crb", kCurrent)), SPL_AKIMA);
  EXPECT_EQ(CSpline::GetType(writeFile("old.crb", "1\nXY 0 0\n")), SPL_CUBIC);
  SetUp();  // no support folder configured: the unit file shipped with the program judges
  EXPECT_TRUE(CSpline::IsDataFileOk(mm, 1, 8));
  EXPECT_FALSE(CSpline::IsDataFileOk(mm, 1, 4));
  EXPECT_FALSE(CSpline::IsDataFileOk(writeFile("y.crb", "20020704\n1\n0\n2\n0 0\n1 1\ny\n"), 1, 8));
}

// A file of any kind is read; a spline of a kind outside 0 to 3 shows "Spline @#!!!" and is
// refused, and the kind the file declares is the one the spline holds.
TEST_F(CurveFiles, EveryKindIsReadAndTheDeclaredKindIsTheLoadedOne) {
  auto scripted = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(scripted);
  const struct {
    const char* name;
    std::string bytes;
    int kind;
    bool loads;
  } files[] = {
      {"none", "20020704\n0\n0\n3\n0 0\n1 1\n2 0\n", 0, true},
      {"carlson", "20020704\n3\n0\n3\n0 0\n1 1\n2 0\n", 3, true},
      {"four", "20020704\n4\n0\n3\n0 0\n1 1\n2 0\n", 4, false},
      {"negative", "20020704\n-1\n0\n3\n0 0\n1 1\n2 0\n", -1, false},
      {"no periodic line", "20020703\n9\n3\n0 0\n1 1\n2 0\n", 9, false},
      {"oldest", "3\nXY 0 0\nXY 1 1\nXY 2 0\n", 1, true},
  };
  for (const auto& f : files) {
    const std::wstring path = writeFile("kind.crb", f.bytes);
    CurveFileData curve;
    ASSERT_TRUE(stavelo::ReadCurveFile(path, curve)) << f.name;
    EXPECT_EQ(static_cast<int>(curve.kind), f.kind) << f.name;
    CSpline spline;
    // Counted after ReadCurveFile and just before Load, because one message service gathers the
    // messages of all the cases. The later check thus expects exactly one new message from a
    // refused kind and none from a good one.
    const size_t shown = scripted->Messages().size();
    EXPECT_EQ(spline.Load(path, 9, 9), f.loads) << f.name;
    // Holds for refused files too: the spline keeps the kind 4, -1 or 9 that the file declared
    // rather than falling back to a known one.
    EXPECT_EQ(static_cast<int>(spline.GetType()), f.kind) << f.name;
    EXPECT_EQ(CSpline::GetType(path), f.kind) << f.name;
    EXPECT_EQ(scripted->Messages().size(), shown + (f.loads ? 0 : 1)) << f.name;
    if (!f.loads) {
      EXPECT_EQ(scripted->Messages().back().text, L"Spline @#!!!") << f.name;
      EXPECT_NE(spline.GetLastError().find(L"type de lissage inconnu"), std::wstring::npos) << f.name;
    }
  }
  tvk::ui::SetMessageService(previous);
}

TEST(SplineKind, UnknownKindShowsTheMessage) {
  auto scripted = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(scripted);
  CSplineBase s(2);
  s.Add(0, 0);
  s.Add(1, 1);
  // The kind is accepted here without complaint; it is ComputeCoeffs that reports it and fails.
  // The two points are valid, so the kind is the only reason for the refusal.
  s.SetType(static_cast<spl_type>(4));
  EXPECT_FALSE(s.ComputeCoeffs());
  // Put back before ASSERT_EQ, which would leave the test early on failure. The local pointer
  // keeps the scripted service alive, so its messages can still be read.
  tvk::ui::SetMessageService(previous);
  ASSERT_EQ(scripted->Messages().size(), 1u);
  EXPECT_EQ(scripted->Messages()[0].text, L"Spline @#!!!");
}

}  // namespace
