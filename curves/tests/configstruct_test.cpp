// Tests of the display options: defaults from an empty store, store round trips, the ".cfg"
// bytes of each stamp, and every truncated or damaged copy of a valid file.
#include "curves/configstruct.h"

#include "platform/archive/archive.h"
#include "platform/files/write_guard.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/mutations.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Takes the display options through their two forms, the settings store under this key and the
// stamped archive of a ".cfg" file. The helpers below write a record to bytes in memory and read
// it back, and supply a default and a changed record to compare. Tests of the store begin with a
// fresh configuration home, so that no earlier values show through. For files the rule is that a
// refused one leaves the record as it was and an accepted one leaves its numbers in range.
const std::wstring kKeyPath = CUtility::GetOptionKey() + L"\\Curvano";

// Serialize works in both directions and so may change the record; taking it by value lets
// constant and temporary records be stored.
std::vector<std::uint8_t> stored(CConfigStruct options) {
  CMemFile file;
  CArchive ar(file, CArchive::store);
  EXPECT_TRUE(options.Serialize(ar));
  return file.Bytes();
}

// Returns whether the bytes were accepted. The caller's record is passed in so that tests can see
// which fields a load left alone.
bool loaded(CConfigStruct& options, const std::vector<std::uint8_t>& bytes) {
  CMemFile file(bytes);
  CArchive ar(file, CArchive::load);
  return options.Serialize(ar);
}

CConfigStruct defaults() {
  CConfigStruct options;
  options.SetDefaults();
  return options;
}

// A record with every field away from its default.
CConfigStruct changed() {
  CConfigStruct options = defaults();
  for (int i = 0; i < CConfigStruct::kUnitCount; ++i) options.Unit(i) = L"u" + std::to_wstring(i);
  options.GridColor = 0x123456;
  options.MarkerShape = 5;
  options.MarkerSize = 4;
  options.DecimalNumber = 3;
  options.PrinterDecimalNumber = 5;
  options.ListDecimalNumber = 2;
  options.YOnly = options.ShowMinmax = options.PrintMinmax = options.ZoomType = 1;
  // A long name outside ASCII makes the round trips cover length and encoding; the file test
  // checks that all 255 characters return.
  options.Torque = std::wstring(255, L'é');
  return options;
}

void putInt(std::vector<std::uint8_t>& bytes, std::int32_t v) {
  // Writes the low byte first: 0x27032005 becomes 05 20 03 27. The unsigned cast keeps the shift
  // well defined for negative numbers.
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * b)));
}

TEST(DisplayOptions, EmptyStoreGivesExactlyTheDefaults) {
  UseFreshConfigHome();
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKeyPath, true));
  CConfigStruct options;
  options.LoadFromRegistry(key);
  EXPECT_EQ(options, defaults());
  // Colours hold red in the low byte, so this is cyan, the next is blue and the curve colour is
  // red.
  EXPECT_EQ(options.GridColor, 0xFFFF00);
  EXPECT_EQ(options.AxisColor, 0xFF0000);
  EXPECT_EQ(options.CurveColor, 0x0000FF);
  EXPECT_EQ(options.LinearAcceleration, L"m/s²");
  EXPECT_EQ(options.PrinterDecimalNumber, 3);
  EXPECT_EQ(options.ListDecimalNumber, 6);
}

TEST(DisplayOptions, StoreRoundTripWithFourByteNumbers) {
  UseFreshConfigHome();
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKeyPath, true));
  const CConfigStruct written = changed();
  written.SaveToRegistry(key);
  CConfigStruct read;
  read.LoadFromRegistry(key);
  EXPECT_EQ(read, written);
  const auto grid = tvk::settings::GetBinary(tvk::settings::Scope::User, kKeyPath, L"GridColor");
  ASSERT_TRUE(grid);
  // 0x123456 is stored as four bytes, low byte first, the top one zero.
  EXPECT_EQ(*grid, (std::vector<std::uint8_t>{0x56, 0x34, 0x12, 0x00}));
  EXPECT_EQ(tvk::settings::GetString(tvk::settings::Scope::User, kKeyPath, L"Linear speed"), L"u2");
}

TEST(DisplayOptions, StoreValuesOutOfRangeOrTooLongTakeTheirDefaults) {
  UseFreshConfigHome();
  using tvk::settings::Scope;
  const struct {
    const wchar_t* name;
    std::vector<std::uint8_t> bytes;
    std::int32_t expected;
  } cases[] = {
      {L"MarkerShape", {9, 0, 0, 0}, 0},          {L"MarkerSize", {0, 0, 0, 0}, 2},
      {L"DecimalNumber", {4, 0, 0, 0}, 1},        {L"PrinterDecimalNumber", {0xFF, 0xFF, 0xFF, 0xFF}, 3},
      {L"GridColor", {0, 0, 0, 1}, 0xFFFF00},     {L"ZoomType", {2, 0, 0, 0}, 0},
      {L"AxisPenStyle", {1, 2, 3, 4, 5}, 1},      {L"MarkerOnColor", {0x00, 0xFF}, 0xFFFF00},
      {L"YOnly", {1}, 1},
  };
  // Some values have four bytes but a number out of range: 0, 0, 0, 1 reads as 0x01000000, beyond
  // a 24-bit colour, and four 0xFF bytes as -1. Others have the wrong length, such as the five
  // bytes of AxisPenStyle.
  for (const auto& c : cases) tvk::settings::SetBinary(Scope::User, kKeyPath, c.name, c.bytes);
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKeyPath, false));
  CConfigStruct options;
  options.LoadFromRegistry(key);
  for (const auto& c : cases) {
    for (int i = 0; i < CConfigStruct::kNumberCount; ++i) {
      // The store addresses numbers by name and the record by index, so the index is searched for
      // by name.
      if (std::wstring(CConfigStruct::NumberName(i)) == c.name) {
        EXPECT_EQ(options.Number(i), c.expected) << c.name;
      }
    }
  }
}

TEST(DisplayOptions, DefaultFileBytes) {
  const std::vector<std::uint8_t> bytes = stored(defaults());
  ASSERT_EQ(bytes.size(), 206u);
  // The stamp 0x27032005 comes first, followed by the grid colour 0xFFFF00 and the axis colour
  // 0xFF0000, each low byte first.
  const std::vector<std::uint8_t> start{0x05, 0x20, 0x03, 0x27, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
  // The first unit, "s": wide-string marker, length 1, UTF-16.
  const std::vector<std::uint8_t> time{0xFF, 0xFE, 0xFF, 0x01, 's', 0x00};
  // The units start after the stamp and the numbers: 4 + 19 × 4 = 80.
  EXPECT_TRUE(std::equal(time.begin(), time.end(), bytes.begin() + 80));
}

TEST(DisplayOptions, FileRoundTripIsIdentity) {
  CConfigStruct read;
  ASSERT_TRUE(loaded(read, stored(changed())));
  EXPECT_EQ(read, changed());
  EXPECT_EQ(read.Torque.size(), 255u);
}

TEST(DisplayOptions, OlderStampsKeepWhatTheyLack) {
  const CConfigStruct before = changed();
  const struct {
    std::int32_t stamp;
    bool listDecimals;
    int units;
  } cases[] = {{0x27032003, false, 9}, {0x27032004, false, 13}, {0x27032005, true, 13}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes;
    putInt(bytes, c.stamp);
    const CConfigStruct file = defaults();
    for (int i = 0; i < CConfigStruct::kNumberCount; ++i) {
      // Number 14 is the list's decimal count, which only the newest stamp carries; writing it
      // under an older stamp would shift everything after it.
      if (i != 14 || c.listDecimals) putInt(bytes, file.Number(i));
    }
    CMemFile mem;
    {
      // The archive ends with this block, before the bytes of the memory file are taken.
      CArchive ar(mem, CArchive::store);
      for (int i = 0; i < c.units; ++i) ar << file.Unit(i);
    }
    bytes.insert(bytes.end(), mem.Bytes().begin(), mem.Bytes().end());
    // Starting from the changed record shows what a file lacks: those fields keep their changed
    // values, while the fields it has take the defaults written above.
    CConfigStruct read = before;
    ASSERT_TRUE(loaded(read, bytes)) << std::hex << c.stamp;
    EXPECT_EQ(read.ListDecimalNumber, c.listDecimals ? 6 : before.ListDecimalNumber);
    EXPECT_EQ(read.GridColor, 0xFFFF00);
    for (int i = 0; i < CConfigStruct::kUnitCount; ++i) {
      EXPECT_EQ(read.Unit(i), i < c.units ? file.Unit(i) : before.Unit(i)) << i;
    }
  }
}

TEST(DisplayOptions, OtherStampIsIgnored) {
  std::vector<std::uint8_t> bytes = stored(defaults());
  // Changes the low byte of the stamp, giving 0x27032006. The whole file is then refused, even
  // though the rest of it is valid.
  bytes[0] = 0x06;
  CConfigStruct read = changed();
  EXPECT_FALSE(loaded(read, bytes));
  EXPECT_EQ(read, changed());
}

TEST(DisplayOptions, FileNumbersOutOfRangeTakeTheirDefaults) {
  CConfigStruct absurd = defaults();
  absurd.MarkerShape = 99;
  absurd.PrinterDecimalNumber = 1000000;
  absurd.CurveColor = -1;
  CConfigStruct read = changed();
  // Storing writes the absurd numbers unchanged; it is the load that replaces each with its
  // default, and the file is still accepted.
  ASSERT_TRUE(loaded(read, stored(absurd)));
  EXPECT_EQ(read, defaults());
}

TEST(DisplayOptionsRobustness, TruncatedAndDamagedFilesAreRefusedOrInRange) {
  const std::vector<std::uint8_t> valid = stored(changed());
  auto check = [](const std::vector<std::uint8_t>& bytes) {
    CConfigStruct read = defaults();
    const bool accepted = loaded(read, bytes);
    if (!accepted) {
      // A refusal must not leave a half-read record, so the record is compared whole. A failed
      // ASSERT leaves only this lambda, and the loops below go on.
      ASSERT_EQ(read, defaults());
      return;
    }
    // Writing the accepted record and loading it again would replace any number out of range, so
    // equality shows that the first load had already done so.
    CConfigStruct clamped = read;
    ASSERT_TRUE(loaded(clamped, stored(read)));
    ASSERT_EQ(clamped, read);  // every number already in range
  };
  // Stops short of the full size, so every proper beginning of the file is tried, the empty one
  // included, and none may be accepted.
  for (size_t cut = 0; cut < valid.size(); ++cut) {
    CConfigStruct read = defaults();
    EXPECT_FALSE(loaded(read, std::vector<std::uint8_t>(valid.begin(), valid.begin() + cut))) << cut;
    EXPECT_EQ(read, defaults()) << cut;
  }
  tvk_test::Mutator mutator(std::string(valid.begin(), valid.end()), 206);
  for (int copy = 0; copy < 2000; ++copy) {
    const std::string damaged = mutator.Next();
    check(std::vector<std::uint8_t>(damaged.begin(), damaged.end()));
  }
  for (size_t at = 0; at < valid.size(); ++at) {
    std::vector<std::uint8_t> flipped = valid;
    // The mask is not zero, so the byte always differs from the valid one; each position is
    // damaged in turn.
    flipped[at] ^= 0xA5;
    check(flipped);
  }
}

TEST(DisplayOptions, FilesOnDisk) {
  const std::wstring path = (std::filesystem::current_path() / "options.cfg").wstring();
  ASSERT_TRUE(changed().SaveToFile(path));
  CConfigStruct read;
  ASSERT_TRUE(read.LoadFromFile(path));
  EXPECT_EQ(read, changed());
  EXPECT_FALSE(read.LoadFromFile(L"/no/such/folder/options.cfg"));
}

// An export that cannot be written says why and names the file; one onto a file the program
// holds (through a link) is refused with the write guard's text; either leaves the file whole.
TEST(DisplayOptions, AnExportThatCannotBeWrittenSaysWhyAndKeepsTheFile) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::current_path() / "held-options";
  // Clears what an interrupted run may have left, since creating the symbolic link fails if its
  // name exists.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path held = folder / "four-bar.tvkasm";
  { std::ofstream(held, std::ios::binary) << "held"; }
  fs::create_symlink(held, folder / "options.cfg");
  tvk::SetWriteGuard([&](const fs::path& chosen) {
    std::error_code error;
    // equivalent follows the link, so the chosen path counts as the held file despite its other
    // name. The overload with an error code does not throw for a path that does not exist, and an
    // empty text lets the write go ahead.
    return fs::equivalent(chosen, held, error) ? std::wstring(L"Impossible : fichier tenu") : std::wstring();
  });
  std::wstring error;
  EXPECT_FALSE(changed().SaveToFile((folder / "options.cfg").wstring(), &error));
  EXPECT_EQ(error, L"Impossible : fichier tenu");
  // The guard is shared by the whole process and refers to this test's locals, so it must go
  // before they do. The checks above are EXPECTs, so a failure still reaches this line.
  tvk::SetWriteGuard({});
  // The link itself must survive too, not be replaced by a new regular file.
  EXPECT_TRUE(fs::is_symlink(folder / "options.cfg"));
  std::ifstream kept(held, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "held");

  const std::wstring missing = L"/no/such/folder/options.cfg";
  error.clear();
  EXPECT_FALSE(changed().SaveToFile(missing, &error));
  const std::wstring named = L"Impossible de créer le fichier " + missing + L" : ";
  // Only the beginning is compared, because the reason after the colon comes from the system; the
  // next check requires that some reason is there.
  EXPECT_EQ(error.substr(0, named.size()), named);
  EXPECT_GT(error.size(), named.size());
  fs::remove_all(folder);
}

}  // namespace
