// Tests of the global options as a table: factory values, saving, value sizes on load and
// the copy that a cancelled sheet puts back.
#include "addin/model/options.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace torvik_10102006;
using tvk::settings::Scope;

// Runs the options through a settings store that is empty at the start of each test. Values are
// put under this key as raw bytes, then Load brings them into the one data object that the static
// getters read, and Save writes that object back. As that object outlives a test, the fixture
// returns it to factory values before and after.
const wchar_t* const kKey = L"Software\\Brano\\Torvik SolidWorks\\Options";

class ModelOptionsTest : public ::testing::Test {
 protected:
  ModelOptionsTest()
  {
    UseFreshConfigHome();
    // The store and the memory are separate states, and an earlier test may have changed either,
    // so both are reset.
    COptions::GetData().SetDefaults();
  }
  ~ModelOptionsTest() override { COptions::GetData().SetDefaults(); }
};

TEST_F(ModelOptionsTest, AFreshUserGetsFactoryValuesAndASaveWritesThemAll)
{
  COptions::Load();
  EXPECT_EQ(COptions::GetRepeatAdd(), 1);
  EXPECT_EQ(COptions::GetMaterial(), L"Unité");
  EXPECT_EQ(COptions::GetThreadPitch(), 0.005);
  EXPECT_EQ(COptions::GetPartColour(), 0xFF0000u);
  EXPECT_EQ(COptions::GetPositionLimit3(), 1000);
  COptions::Save();
  std::size_t count = 0;
  const OptionField* table = OptionTable(count);
  EXPECT_EQ(count, 41u);
  EXPECT_EQ(tvk::settings::ValueNames(Scope::User, kKey).size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = tvk::settings::GetValue(Scope::User, kKey, table[i].valueName);
    ASSERT_TRUE(value.has_value()) << i;
    if (table[i].type == OptionField::Type::String) {
      EXPECT_EQ(value->text, L"Unité");
    } else {
      EXPECT_EQ(value->bytes.size(), table[i].type == OptionField::Type::Double ? 8u : 4u) << i;
    }
  }
  const auto pitch = tvk::settings::GetBinary(Scope::User, kKey, L"pas du filet");
  double stored = 0;
  std::memcpy(&stored, pitch->data(), 8);
  EXPECT_EQ(stored, 0.005);
}

TEST_F(ModelOptionsTest, AShortValueReplacesOnlyTheFirstBytes)
{
  const double pitch = 0.005;
  std::vector<std::uint8_t> four(4, 0);
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, L"pas du filet", four));
  COptions::Load();
  double expected = pitch;
  // In little-endian memory 0.005 is 0x3F747AE147AE147B with its low half first, so the four
  // stored zeros leave 0x3F747AE100000000, a value just under 0.005.
  std::memset(&expected, 0, 4);
  EXPECT_EQ(COptions::GetThreadPitch(), expected);
}

TEST_F(ModelOptionsTest, ALongerValueIsRefused)
{
  // Eight bytes for a four-byte option. The first four are zero, so a load that cut the value
  // short would give 0 instead of the factory 1.
  std::vector<std::uint8_t> eight{0, 0, 0, 0, 9, 9, 9, 9};
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, L"ajout répétitif", eight));
  ASSERT_TRUE(tvk::settings::SetInt32(Scope::User, kKey, L"filet droit", 0));
  // Lowest byte first: 11 22 33 00 reads as 0x00332211.
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, kKey, L"couleur des liaisons", {0x11, 0x22, 0x33, 0x00}));
  COptions::Load();
  EXPECT_EQ(COptions::GetRepeatAdd(), 1);
  EXPECT_EQ(COptions::GetRightHandThread(), 0);  // the stored type does not matter
  EXPECT_EQ(COptions::GetLinkColour(), 0x332211u);
}

TEST_F(ModelOptionsTest, FactoryValuesThenCancelRestoreTheEarlierOnes)
{
  COptionsData& data = COptions::GetData();
  data.symbolSize = 25;
  data.material = L"Bois";
  data.chainColour = 7;
  COptionsData kept;
  // Taken before SetDefaults overwrites the shared data; afterwards the typed values exist only
  // here.
  kept.CopyFrom(data);
  data.SetDefaults();
  EXPECT_EQ(COptions::GetSymbolSize(), 10.0);
  data.CopyFrom(kept);
  EXPECT_EQ(COptions::GetSymbolSize(), 25.0);
  EXPECT_EQ(COptions::GetMaterial(), L"Bois");
  EXPECT_EQ(COptions::GetChainColour(), 7u);
}

}  // namespace
