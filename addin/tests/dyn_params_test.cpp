// The display parameters record: its initial values and the four values read from the
// options key, each taken only when stored with its field's size.
#include "addin/services/dyn_params.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace torvik_10102006;
using tvk::settings::Scope;

// Checks the record purely through construction: each test starts from a fresh configuration home,
// stores whatever it needs under this key, and only then builds a CDynParams, because the
// constructor is what reads the settings. The absent key and the wrongly sized values share one
// check of the full set of initial values. The last test covers the process-wide pointer that
// Install swaps and Get follows.
const wchar_t* const kKey = L"Software\\Brano\\Torvik SolidWorks\\Options";

std::vector<std::uint8_t> Bytes(const void* data, std::size_t size)
{
  const auto* p = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(p, p + size);
}

void ExpectInitialValues(const CDynParams& p)
{
  EXPECT_EQ(p.repeatInterval, 100);
  EXPECT_EQ(p.progressiveRepeat, 1);
  EXPECT_EQ(p.openGLPlotting, 0);
  EXPECT_EQ(p.simulation, 0);
  EXPECT_EQ(p.dynamicTrajectories, 0);
  EXPECT_EQ(p.unitTrajectoryFields, 0);
  EXPECT_EQ(p.trajectoryFieldsOnly, 0);
  EXPECT_EQ(p.trajectoryFieldsShown, 1);
  EXPECT_EQ(p.uniformisation, 0);
  EXPECT_EQ(p.vectorParameter, 2);
  EXPECT_EQ(p.vectorScale, 1.0);
  EXPECT_EQ(p.wheelFlags[0], 0);
  EXPECT_EQ(p.wheelFlags[1], 0);
  EXPECT_EQ(p.spare, 0);
  EXPECT_EQ(p.recording, 0);
}

TEST(DynParamsTest, WithoutTheKeyEveryFieldKeepsItsInitialValueAndNothingIsCreated)
{
  UseFreshConfigHome();
  CDynParams params;
  ExpectInitialValues(params);
  // Checked after the construction above, so it proves that reading does not create the key as a
  // side effect.
  EXPECT_FALSE(tvk::settings::KeyExists(Scope::User, kKey));
}

TEST(DynParamsTest, TheFourStoredValuesAreReadWhenTheirSizeIsTheField)
{
  UseFreshConfigHome();
  // Each stored value differs from the initial one (0 to 1, 0 to 1, 2 to 0, 1.0 to 0.25), so a
  // skipped read fails. The 0 also shows that a stored zero counts as a value.
  const std::int32_t plotting = 1, uniform = 1, parameter = 0;
  const double scale = 0.25;
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, L"tracé graphique OpenGL", Bytes(&plotting, 4)));
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, L"uniformisation vecteurs trajectoires", Bytes(&uniform, 4)));
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, L"paramètre vecteurs trajectoires", Bytes(&parameter, 4)));
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, L"échelle vecteurs trajectoires", Bytes(&scale, 8)));
  CDynParams params;
  EXPECT_EQ(params.openGLPlotting, 1);
  EXPECT_EQ(params.uniformisation, 1);
  EXPECT_EQ(params.vectorParameter, 0);
  EXPECT_EQ(params.vectorScale, 0.25);
  // Only those four: the others keep their initial values.
  EXPECT_EQ(params.repeatInterval, 100);
  EXPECT_EQ(params.trajectoryFieldsShown, 1);
}

TEST(DynParamsTest, AValueOfAnotherSizeThanItsFieldLeavesTheInitialValue)
{
  struct Case {
    const wchar_t* name;
    std::size_t size;
  };
  const Case cases[] = {
      {L"échelle vecteurs trajectoires", 16},
      {L"échelle vecteurs trajectoires", 4},
      {L"paramètre vecteurs trajectoires", 8},
      {L"paramètre vecteurs trajectoires", 2},
      {L"uniformisation vecteurs trajectoires", 1},
  };
  for (const Case& c : cases) {
    UseFreshConfigHome();
    // The filler is nonzero so that even a partial copy would show: one byte copied into a zero
    // field would give 17.
    std::vector<std::uint8_t> bytes(c.size, 0x11);
    ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, c.name, bytes));
    CDynParams params;
    ExpectInitialValues(params);
  }
}

TEST(DynParamsTest, TheInstalledRecordIsTheOneEveryUserReads)
{
  UseFreshConfigHome();
  CDynParams mine;
  mine.simulation = 1;
  // The installed record lives on this test's stack, so the previous pointer must be put back
  // before returning, or Get would refer to a dead object.
  CDynParams* previous = CDynParams::Install(&mine);
  EXPECT_EQ(&CDynParams::Get(), &mine);
  EXPECT_EQ(CDynParams::Get().simulation, 1);
  EXPECT_EQ(CDynParams::Install(previous), &mine);
  EXPECT_NE(&CDynParams::Get(), &mine);
}

}  // namespace
