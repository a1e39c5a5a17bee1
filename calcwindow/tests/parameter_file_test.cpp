// The parameter file: the pages read from a study's uniform motions with or without a stored
// section, the sections written in the C locale, a write that fails, damaged files.
#include "calcwindow/calcul/parameter_file.h"
#include "platform/tests/mutations.h"
#include "scripted_condition.h"
#include "shared/ini/inifile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using kinomat::DofPage;

// Checks how parameter pages are read from and written to an ini file, against a scripted
// condition holding one uniform motion of 60 on Rx. A test may store raw text, lets the pages be
// read through the ini class, and compares either the pages or the bytes written back. Each
// fixture works on a file named after the running test and removes any copy left by an earlier
// run, so an old section cannot pass for stored input.
class ParameterFileTest : public ::testing::Test {
 protected:
  ParameterFileTest()
  {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test holds a slash, as in "GivesThePage/0", which would
    // otherwise be taken for a folder in the path.
    for (char& c : name) c = c == '/' ? '_' : c;
    path = fs::absolute("params-" + name + ".ini");
    fs::remove(path);
    torvik_10102006::CMotionCondition motion;
    motion.component = torvik_10102006::kBitRx;
    motion.initialVelocity = 60.0;
    condition.motions.push_back(motion);
  }
  // Binary mode keeps the "\r\n" of the text as given. The temporary stream closes at the end of
  // the statement, so a reader opened next sees the whole file.
  void Store(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::vector<DofPage> Pages()
  {
    CIniFile file(path.wstring());
    return kinomat::ReadDofPages(condition, file);
  }
  std::string Written()
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path path;
  CScriptedCondition condition;
};

TEST_F(ParameterFileTest, TheKinematicFourBarsDegreeOfFreedomIsWrittenInTheCLocale)
{
  // setlocale returns null when the French locale is not installed. The locale then stays as it
  // was, and the same lines are still expected.
  const char* previous = std::setlocale(LC_ALL, "fr_FR.UTF-8");
  auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  CIniFile file(path.wstring());
  ASSERT_TRUE(kinomat::WriteParameters(file, pages, {}));
  if (previous != nullptr) std::setlocale(LC_ALL, "C");
  const std::string text = Written();
  // With nothing stored, the bounds lie a tenth of the value to each side, 60 - 6 = 54 and 60 + 6
  // = 66, and the page size is a thirtieth of the range, 12 / 30 = 0.4.
  for (const char* line : {"[DOF #0]", "Value=60.000000", "Min Value=54.000000", "Max Value=66.000000", "Nb Steps=250",
                           "Page Size=0.400000", "Label=Composante Rx de Pivot A", "Active=No", "Position=No",
                           "Component=Rx", "Type=0", "Link=Pivot A"}) {
    // The line ending is part of the match, so "Nb Steps=2500" would not pass for "Nb Steps=250".
    EXPECT_NE(text.find(std::string(line) + "\r\n"), std::string::npos) << line;
  }
}

struct StoredCase {
  const char* what;
  double value;
  std::string stored;  // section text after "[DOF #0]\r\nLink=Pivot A\r\n"
  double minimum, maximum;
  int steps;
  double pageSize;
  bool active, displacement;
};

class StoredTable : public ParameterFileTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredTable, GivesThePage)
{
  const StoredCase& c = GetParam();
  condition.motions[0].initialVelocity = c.value;
  // With an empty text no file is written at all, which is how the rows without a section reach
  // the defaults.
  if (!c.stored.empty()) Store("[DOF #0]\r\nLink=Pivot A\r\n" + c.stored);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  // The value comes from the motion, not from the file. The stored one only decides whether the
  // section still applies.
  EXPECT_DOUBLE_EQ(pages[0].value, c.value) << c.what;
  EXPECT_NEAR(pages[0].minimum, c.minimum, 1e-12) << c.what;
  EXPECT_NEAR(pages[0].maximum, c.maximum, 1e-12) << c.what;
  EXPECT_EQ(pages[0].steps, c.steps) << c.what;
  EXPECT_NEAR(pages[0].pageSize, c.pageSize, 1e-12) << c.what;
  EXPECT_EQ(pages[0].active, c.active) << c.what;
  EXPECT_EQ(pages[0].displacement, c.displacement) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredTable,
    ::testing::Values(
        StoredCase{"no section", 2.5, "", 2.25, 2.75, 250, 0.5 / 30, false, false},
        StoredCase{"negative value", -2.0, "", -2.2, -1.8, 250, -0.4 / 30, false, false},
        StoredCase{"stored bounds kept", 2.5,
                   "Value=2.500000\r\nMin Value=2\r\nMax Value=3\r\nNb Steps=100\r\nPage Size=0.1\r\nActive=Yes\r\n",
                   2.0, 3.0, 100, 0.1, true, false},
        // A section without a key reads its default as the file would keep it: six decimals.
        StoredCase{"too few steps", 2.5, "Value=2.500000\r\nNb Steps=5\r\n", 2.25, 2.75, 250, 0.016667, false, false},
        StoredCase{"page larger than a sixth", 2.5, "Value=2.500000\r\nMin Value=2\r\nMax Value=3\r\nPage Size=0.5\r\n",
                   2.0, 3.0, 250, 1.0 / 30, false, false},
        // The value is a number: written by hand or by another writer it still matches.
        StoredCase{"value written shorter", 2.5, "Value=2.5\r\nMin Value=2\r\nActive=Yes\r\n", 2.0, 2.75, 250,
                   0.75 / 30, true, false},
        StoredCase{"value no number: defaults", 2.5, "Value=deux\r\nActive=Yes\r\n", 2.25, 2.75, 250, 0.5 / 30, false,
                   false},
        StoredCase{"another value: defaults", 2.5, "Value=3.000000\r\nActive=Yes\r\n", 2.25, 2.75, 250, 0.5 / 30, false,
                   false},
        StoredCase{"displacement only at 0", 2.5, "Value=2.500000\r\nPosition=Yes\r\n", 2.25, 2.75, 250, 0.016667, false,
                   false},
        StoredCase{"displacement at 0", 0.0, "Value=0.000000\r\nPosition=Yes\r\n", 0.0, 0.0, 250, 0.0, false, true}));

TEST_F(ParameterFileTest, OnlyUniformMotionsArePages)
{
  condition.motions[0].kind = torvik_10102006::kMotionPosition;
  EXPECT_TRUE(Pages().empty());
}

TEST_F(ParameterFileTest, AFileThatCannotBeWrittenSaysSo)
{
  // The folder does not exist, so the file cannot be created. The failure has to come back as
  // false together with a reason.
  CIniFile file((fs::absolute("missing-folder") / "p.ini").wstring());
  std::wstring reason;
  EXPECT_FALSE(kinomat::WriteParameters(file, Pages(), {}, &reason));
  EXPECT_FALSE(reason.empty());
}

// Bits 1 and 4 are rotations and 8 and 32 translations. The flag turns R into M and T into F, and
// 3, which sets two bits at once, has no label.
TEST(ComponentLabel, ByBitAndUse)
{
  EXPECT_EQ(kinomat::ComponentLabel(1, false), L"Rx");
  EXPECT_EQ(kinomat::ComponentLabel(8, false), L"Tx");
  EXPECT_EQ(kinomat::ComponentLabel(32, true), L"Fz");
  EXPECT_EQ(kinomat::ComponentLabel(4, true), L"Mz");
  EXPECT_EQ(kinomat::ComponentLabel(3, false), L"Unknown");
}

}  // namespace

namespace {

// Damaged parameter files never break the reading: one page per uniform motion, with bounds
// in order, at least 10 steps and a page size within the range whatever the file holds.
TEST_F(ParameterFileTest, DamagedFilesStillGiveSoundPages)
{
  const std::string valid =
      "[DOF #0]\r\nActive=Yes\r\nLink=Pivot A\r\nComponent=Rx\r\nType=0\r\nPosition=No\r\nValue=60.000000\r\n"
      "Min Value=50.000000\r\nMax Value=70.000000\r\nNb Steps=100\r\nPage Size=1.000000\r\n"
      "Label=Manivelle\r\n[Loads]\r\nPoids=Yes\r\n";
  tvk_test::Mutator mutator(valid, 34);
  for (const std::string& copy : mutator.Take(300)) {
    Store(copy);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    const DofPage& page = pages[0];
    // The value survives every damaged copy because it is read from the motion.
    EXPECT_DOUBLE_EQ(page.value, 60.0);
    EXPECT_TRUE(std::isfinite(page.minimum) && std::isfinite(page.maximum)) << copy;
    EXPECT_LE(page.minimum, page.maximum) << copy;
    EXPECT_GE(page.steps, 10) << copy;
    EXPECT_GT(page.pageSize, 0.0) << copy;
    // The small tolerance absorbs the rounding of the division by 6, since a page of exactly a
    // sixth is allowed.
    EXPECT_LE(page.pageSize, (page.maximum - page.minimum) / 6 + 1e-12) << copy;
    CIniFile file(path.wstring());
    // The same damaged copy also goes through the reading of the loads, of which only the absence
    // of an exception is required.
    EXPECT_NO_THROW(kinomat::ReadLoadItems(condition, file));
  }
}

}  // namespace
