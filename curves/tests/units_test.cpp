// Tests of the units catalogue: look-ups by either name form, conversions, lines switched off
// or unusable, the combined lists, the shipped unit file and damaged copies of it.
#include "curves/units.h"

#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/mutations.h"
#include "shared/splines/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Checks CUnitTranslator against an empty path, a small catalogue written on the spot and the
// shipped Units.ini. The SI units are there even with an empty path, so tests of the metre or the
// second need no file. Test text goes to disk through writeFile, whose path feeds the constructor
// or CSpline::Load. The ShippedUnits fixture records a support folder in the settings instead, and
// the constructor without argument finds the file through it, so SetUp must come first.
const std::filesystem::path kShippedUnits = std::filesystem::path(TORVIK_SOURCE_DIR) / "curves/support/Units.ini";

// Binary mode keeps the line ends and the Windows-1252 bytes as given. The stream is a temporary,
// so the file is flushed and closed before the path reaches a reader; a file of the same name is
// overwritten.
std::wstring writeFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::absolute(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path.wstring();
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Windows-1252 text, as the unit file is written.
const std::string kUnits =
    "[Distance]\r\nmillim\xE8tre(mm)=1000\r\nnothing(zz)=nil\r\nletters(ab)=abc\r\nnegative(ng)=-5\r\n"
    "tiny(tn)=1e-400\r\nhuge(hg)=1e400\r\nsmall(sm)=1e-320\r\n"
    "[Angle]\r\ndegr\xE9(deg)=57.29577951308232\r\nsecond(s)=3\r\n";

// A line of the file gives how many units make one SI unit: mm=1000 means 1 m is 1000 mm, and the
// way back is 1/1000.
TEST(Units, MillimetresConvertBothWays) {
  CUnitTranslator units(writeFile("units.ini", kUnits));
  EXPECT_EQ(units.SI2Unit(L"mm"), 1000);
  EXPECT_EQ(units.Unit2SI(L"mm"), 0.001);
  EXPECT_EQ(units.Unit2Unit(L"mm", L"m"), 0.001);
  EXPECT_EQ(units.Unit2Unit(L"m", L"mm"), 1000);
  // The file holds è as the single byte E8, so this look-up succeeds only if the text was decoded.
  EXPECT_EQ(units.FindGroup(L"millimètre(mm)")->Name(), L"Distance");
}

TEST(Units, FullNamesIgnoreCaseShortNamesDoNot) {
  CUnitTranslator units(L"");
  ASSERT_NE(units.FindUnit(L"MÈTRE(M)"), nullptr);
  EXPECT_EQ(units.FindUnit(L"MÈTRE(M)")->GetName(), L"m");
  EXPECT_EQ(units.FindUnit(L"M"), nullptr);
  EXPECT_EQ(units.FindUnit(L"m")->GetFullName(), L"mètre(m)");
}

TEST(Units, SwitchedOffAndUnusableLinesAddNothing) {
  CUnitTranslator units(writeFile("units.ini", kUnits));
  const CUnitGroup* distance = units.FindGroupByName(L"distance");
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(distance->GetSize(), 2);  // the metre and the millimetre
  // nil and abc are no numbers, -5 is negative, 1e-400 underflows to zero and 1e400 overflows to
  // infinity. 1e-320 is a nonzero double, but its inverse is beyond the largest one, so Unit2SI
  // would be infinite.
  for (const wchar_t* name : {L"zz", L"ab", L"ng", L"tn", L"hg", L"sm"}) EXPECT_EQ(units.FindUnit(name), nullptr) << name;
}

TEST(Units, UnknownNamesGiveZeroWithoutDividing) {
  CUnitTranslator units(L"");
  EXPECT_EQ(units.SI2Unit(L"furlong"), 0);
  EXPECT_EQ(units.Unit2SI(L"furlong"), 0);
  EXPECT_EQ(units.Unit2Unit(L"furlong", L"m"), 0);
  EXPECT_EQ(units.Unit2Unit(L"m", L"furlong"), 0);
}

// The test catalogue also puts an s under Angle with the factor 3; the answer must stay 1, from
// Time.
TEST(Units, ANameInTwoQuantitiesBelongsToTheFirst) {
  CUnitTranslator units(writeFile("units.ini", kUnits));
  EXPECT_EQ(units.FindGroup(L"s")->Name(), L"Time");
  EXPECT_EQ(units.SI2Unit(L"s"), 1);
}

TEST(Units, CombinedListsHaveTwelveHeadingsAndNoTime) {
  CUnitTranslator units(writeFile("units.ini", kUnits));
  const auto& list = units.GetUnitList();
  const auto& shortList = units.GetShortUnitList();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], L"");
  EXPECT_EQ(shortList[0], L"");
  int headings = 0;
  for (const auto& entry : list) headings += !entry.empty() && entry[0] == L'#';
  EXPECT_EQ(headings, 12);
  EXPECT_EQ(list[1], L"#Longueur____________");
  EXPECT_EQ(list[2], L"mètre(m)");
  // Index 0 is the blank entry, 1 the heading, 2 the metre and 3 the millimetre; both lists share
  // these positions.
  EXPECT_EQ(shortList[3], L"mm");
  EXPECT_EQ(list.size(), shortList.size());
  // The Angle line of the test catalogue is spelt second(s), without the final e, so it does not
  // trip this check.
  for (const auto& entry : list) EXPECT_NE(entry, L"seconde(s)");
  std::vector<std::wstring> si;
  units.GetUnitList(si);
  EXPECT_EQ(si.size(), 13u);
}

TEST(Units, GroupIndexOutsideIsRefused) {
  CUnitTranslator units(L"");
  // Without a file Time holds one unit, at index 0, so 1 is the first index past the end.
  EXPECT_THROW(units.FindGroupByName(L"Time")->GetUnit(1), std::invalid_argument);
}

// The shipped file: found by Stavelo in the support folder, it knows every unit of the
// display options' defaults and the usual ones, and lets a curve in degrees load.
class ShippedUnits : public ::testing::Test {
 protected:
  // The fresh store must come before SetString, which writes the support folder into it.
  void SetUp() override {
    const std::filesystem::path support = UseFreshConfigHome() / "support";
    std::filesystem::create_directories(support);
    std::filesystem::copy_file(kShippedUnits, support / "Units.ini");
    tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                             L"Support", support.wstring());
  }
};

TEST_F(ShippedUnits, CatalogueKnowsTheUsualUnits) {
  CUnitTranslator units;
  EXPECT_NE(units.GetIniFilename(), L"");
  const struct {
    const wchar_t* unit;
    const wchar_t* quantity;
    // Units per SI unit: 1 rad/s is 60/2π, about 9.549 tr/min, and 1 N/m is 0.001 N/mm.
    double si2Unit;
  } cases[] = {
      {L"ms", L"Time", 1000},         {L"mm", L"Distance", 1000},         {L"deg", L"Angle", 57.29577951308232},
      {L"tr/min", L"Angular speed", 9.549296585513721}, {L"mm/s", L"Linear speed", 1000},
      {L"deg/s²", L"Angular acceleration", 57.29577951308232}, {L"mm/s²", L"Linear acceleration", 1000},
      {L"daN", L"Force", 0.1},        {L"N.mm", L"Torque", 1000},         {L"N/mm", L"Stiffness", 0.001},
      {L"N.s/mm", L"Damper constant", 0.001}, {L"kJ", L"Kinetic energy", 0.001}, {L"kW", L"Power", 0.001},
  };
  for (const auto& c : cases) {
    ASSERT_NE(units.FindGroup(c.unit), nullptr) << c.unit;
    EXPECT_EQ(units.FindGroup(c.unit)->Name(), c.quantity) << c.unit;
    EXPECT_DOUBLE_EQ(units.SI2Unit(c.unit), c.si2Unit) << c.unit;
  }
}

TEST_F(ShippedUnits, StaveloConvertsDegreesAndMillimetres) {
  CSpline spline;
  ASSERT_TRUE(spline.Load(writeFile("deg.crb", "20020704\r\n1\r\n0\r\n2\r\n0 0\r\n1 180\r\ndeg\r\n"), 4, 0))
      << std::string(spline.GetLastError().begin(), spline.GetLastError().end());
  // The factor leads from the file's unit to SI: 180 degrees times it gives about 3.14159 radians.
  EXPECT_DOUBLE_EQ(spline.yFactor, 1 / 57.29577951308232);
  ASSERT_TRUE(spline.Load(writeFile("mm.crb", "20020704\r\n1\r\n0\r\n2\r\n0 0\r\n1 5\r\nmm\r\n"), 4, 2));
  EXPECT_DOUBLE_EQ(spline.yFactor, 0.001);
  for (const std::string unit : {"m", "m/s", "N", "N.m", "N/mm", "tr/min", "N.s/mm"}) {
    const std::wstring path = writeFile("u.crb", "20020704\r\n1\r\n0\r\n2\r\n0 0\r\n1 1\r\n" + unit + "\r\n");
    const int codes[][2] = {{4, 2}, {4, 3}, {4, 5}, {4, 6}, {4, 7}, {4, 1}, {4, 8}};
    bool loaded = false;
    // One accepted pair of codes is enough. Each try uses a new CSpline, so a refused load leaves
    // nothing behind for the next.
    for (const auto& code : codes) loaded = loaded || CSpline().Load(path, code[0], code[1]);
    EXPECT_TRUE(loaded) << unit;
  }
}

TEST(UnitFileRobustness, DamagedCatalogueGivesUsableUnitsOnly) {
  tvk_test::Mutator mutator(readFile(kShippedUnits), 28);
  for (int copy = 0; copy < 600; ++copy) {
    CUnitTranslator units(writeFile("damaged.ini", mutator.Next()));
    for (int g = 0; g < units.GetGroupCount(); ++g) {
      const CUnitGroup* group = units.GetGroup(g);
      for (int u = 0; u < group->GetSize(); ++u) {
        const CUnit* unit = group->GetUnit(u);
        // NaN fails the first comparison, and the check on Unit2SI catches factors too small to
        // invert.
        ASSERT_TRUE(unit->SI2Unit() > 0 && std::isfinite(unit->SI2Unit()) && std::isfinite(unit->Unit2SI()));
      }
    }
  }
}

}  // namespace
