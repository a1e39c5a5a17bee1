// Tests of the utility statics, the registry key wrapper, the numeric-locale scope and the
// resource texts: number texts, string helpers, files, process start, settings paths, help.
#include "shared/utility/englishlocale.h"
#include "shared/utility/message.h"
#include "shared/utility/regkey.h"
#include "shared/utility/support_files.h"
#include "shared/utility/utility.h"

#include "platform/help/help_service.h"
#include "platform/tests/argv_dump.h"
#include "platform/tests/config_home.h"
#include "platform/tests/french_numbers.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Restores the display precision changed by a test.
class PrecisionGuard {
 public:
  // The precision is shared by the whole process. Saving it here and restoring it in the
  // destructor covers a test that leaves early through a failed ASSERT.
  PrecisionGuard() : m_saved(CUtility::GetPrecision()) {}
  ~PrecisionGuard() { CUtility::SetPrecision(m_saved); }

 private:
  int m_saved;
};

// Prints through the C library, so the separator in the result shows which numeric locale is in
// force: "1.5" or "1,5".
std::string printed(double x)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

struct ScientificCase {
  double x;
  int precision;
  const wchar_t* text;
};

// Scientific form with precision decimals, left-justified in precision + 9 characters.
const ScientificCase kScientificCases[] = {
    {1.5, 6, L"1.500000e+00   "},
    {1.5, 2, L"1.50e+00   "},
    {-1.5, 2, L"-1.50e+00  "},
    {1234.5, 3, L"1.234e+03   "},  // 1234.5 rounds to even at 3 decimals: 1.2345 -> 1.234
    {0.0, 1, L"0.0e+00   "},
    {-0.0, 6, L"0.000000e+00   "},  // minus zero is zero
    {-2.5e-300, 1, L"-2.5e-300 "},
};

TEST(Utility, DoubleToCString)
{
  PrecisionGuard guard;
  for (const ScientificCase& c : kScientificCases) {
    CUtility::SetPrecision(c.precision);
    std::wstring s;
    EXPECT_EQ(CUtility::DoubleToCString(c.x, s), c.text) << c.x << " at " << c.precision;
  }
}

TEST(Utility, DoubleToCStringIgnoresCommaDecimalLocale)
{
  PrecisionGuard guard;
  tvk_test::FrenchNumbers comma;
  // Without an active comma locale the test would pass and prove nothing.
  ASSERT_TRUE(comma.Active());
  ASSERT_EQ(printed(1.5), "1,5");
  std::wstring s;
  CUtility::SetPrecision(2);
  EXPECT_EQ(CUtility::DoubleToCString(1.5, s), L"1.50e+00   ");
}

TEST(Utility, PrecisionAndTolerances)
{
  PrecisionGuard guard;
  // A negative precision is refused and the current one returned. A valid call returns the value
  // it replaces, as the 6 below shows.
  EXPECT_EQ(CUtility::SetPrecision(-1), CUtility::GetPrecision());
  CUtility::SetPrecision(6);
  EXPECT_EQ(CUtility::SetPrecision(2), 6);
  EXPECT_EQ(CUtility::GetPrecision(), 2);
  double tol = 0;
  // The tolerance is 0.6 units of the last decimal: 0.6 * 10^-2 = 0.006, and 6e-7 at precision 6.
  // It is both returned and written to tol.
  EXPECT_DOUBLE_EQ(CUtility::GetPrecision(tol), 0.006);
  CUtility::SetPrecision(6);
  EXPECT_DOUBLE_EQ(CUtility::GetPrecision(tol), 6e-7);
  EXPECT_DOUBLE_EQ(tol, 6e-7);
  EXPECT_EQ(CUtility::GetTinyValue(), 1e-20);
  EXPECT_EQ(CUtility::Truncate(1.2345), 1.2345);
}

struct StringCase {
  const wchar_t* in;
  const wchar_t* out;
};

TEST(Utility, GetEndNum)
{
  // Only the digits at the very end count: "a1b22" gives "22", and a text without final digits
  // gives an empty one.
  const StringCase cases[] = {{L"Pivot12", L"12"}, {L"12", L"12"}, {L"Pivot", L""}, {L"", L""}, {L"a1b22", L"22"}};
  for (const StringCase& c : cases) EXPECT_EQ(CUtility::GetEndNum(c.in), c.out) << c.in;
}

TEST(Utility, StripBlanks)
{
  // Tabs and line ends are stripped along with spaces, but only at the two ends: the blank inside
  // "a b" stays.
  const StringCase cases[] = {{L"   ", L""}, {L"", L""}, {L" \ta b\r\n", L"a b"}, {L"x", L"x"}};
  for (const StringCase& c : cases) {
    std::wstring s = c.in;
    EXPECT_EQ(CUtility::StripBlanks(s), c.out) << c.in;
  }
}

TEST(Utility, TrimRightFromRight)
{
  // The last separator goes together with what follows it. A text without one is unchanged, and
  // one that starts with its only separator becomes empty.
  const StringCase cases[] = {{L"a\\b\\c.txt", L"a\\b"}, {L"noslash", L"noslash"}, {L"\\x", L""}};
  for (const StringCase& c : cases) {
    std::wstring s = c.in;
    EXPECT_EQ(CUtility::TrimRightFromRight(s, L'\\'), c.out) << c.in;
  }
}

TEST(Utility, CopyKeepsLowBytes)
{
  char narrow[8];
  // Each character is cut to its low byte: U+00E9 becomes E9, but U+20AC becomes AC and cannot be
  // recovered. The caller supplies the buffer, which must also have room for the final zero.
  EXPECT_STREQ(CUtility::Copy(narrow, L"a\u00E9\u20AC"), "a\xE9\xAC");
  wchar_t wide[8];
  EXPECT_STREQ(CUtility::TCopy(wide, L"a\u20AC"), L"a\u20AC");
}

TEST(Utility, MapToOrderedArray)
{
  int a = 0, b = 0, c = 0;
  // The mapped number is the sort key: 1, 3 and 7 put b before c before a. What the array held
  // before is replaced, not added to.
  const CMapPtrToWord map = {{&a, 7}, {&b, 1}, {&c, 3}};
  CPtrArray array = {&a};
  CUtility::MapToOrderedArray(map, array);
  EXPECT_EQ(array, (CPtrArray{&b, &c, &a}));
  // The entry for c must change from 9 to 3, so copying also overwrites what is there.
  CMapPtrToWord copy = {{&c, 9}};
  CUtility::CopyMap(map, copy);
  EXPECT_EQ(copy, map);
}

TEST(Utility, FilesExistAndRemoval)
{
  const std::filesystem::path folder = std::filesystem::absolute("utility-files");
  // Clears what an earlier run left behind, the read-only file included.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "model.DAT") << "x";
  std::ofstream(folder / "locked.txt") << "x";
  // The literal is split because f is a hex digit: unsplit, the second escape would run on into
  // "finition".
  std::ofstream(folder / "d\xC3\xA9" "finition.txt") << "x";  // "définition" in UTF-8
  // Removing a file on Linux depends on the rights of its folder, not of the file, so RemoveFile
  // has to look at the write permission itself to refuse this one.
  chmod((folder / "locked.txt").c_str(), S_IRUSR);
  const std::wstring base = folder.wstring() + L"/";

  EXPECT_TRUE(CUtility::DoesFileExist(base + L"model.DAT"));
  EXPECT_TRUE(CUtility::DoesFileExist(base + L"sub"));
  // Wildcards are matched against the folder's entries, and a folder counts as existing just as a
  // file does.
  EXPECT_TRUE(CUtility::DoesFileExist(base + L"*.DAT"));
  EXPECT_TRUE(CUtility::DoesFileExist(base + L"mod?l.*"));
  EXPECT_FALSE(CUtility::DoesFileExist(base + L"*.VOR"));
  EXPECT_TRUE(CUtility::DoesFileExist(base + L"d\u00E9finition.txt"));
  EXPECT_TRUE(CUtility::DoesFileExist(base + L"d?finition.*"));
  EXPECT_FALSE(CUtility::DoesFileExist(base + L"missing"));

  EXPECT_FALSE(CUtility::RemoveFile(base + L"locked.txt"));  // read-only: kept
  EXPECT_TRUE(std::filesystem::exists(folder / "locked.txt"));
  EXPECT_FALSE(CUtility::RemoveFile(base + L"sub"));         // a folder: kept
  EXPECT_FALSE(CUtility::RemoveFile(base + L"missing"));
  EXPECT_TRUE(CUtility::RemoveFile(base + L"model.DAT"));
  EXPECT_FALSE(std::filesystem::exists(folder / "model.DAT"));
}

TEST(Utility, ExecAppPassesOneArgumentWithBlanksAndSemicolon)
{
  const auto file = PrepareArgvDump("execapp");
  // The program path is quoted in case it holds blanks. The quoted "a b; c" must arrive as one
  // argument without its quotes.
  const std::wstring commandLine = L"\"" + std::filesystem::path(ArgvDumpProgram()).wstring() + L"\" \"a b; c\" plain";
  ASSERT_TRUE(CUtility::ExecApp(commandLine.c_str(), 1));
  // The program runs as a process of its own, so its output has to be awaited. The expected list
  // leaves out the program name.
  EXPECT_EQ(AwaitArgvDump(file), (std::vector<std::string>{"a b; c", "plain"}));
}

TEST(Utility, ExecAppRefusesWhatCannotStart)
{
  EXPECT_FALSE(CUtility::ExecApp(nullptr, 1));
  EXPECT_FALSE(CUtility::ExecApp(L"", 1));
  // The last case has a well-formed command line, so the failure to start the program itself must
  // be reported.
  EXPECT_FALSE(CUtility::ExecApp(L"/no/such/program arg", 1));
}

TEST(Utility, WindowsVersionTests)
{
  // The answers are those of Windows 8: of the tests for a single version only that one holds, and
  // "XP or later" holds with it.
  EXPECT_FALSE(CUtility::IsWin2000());
  EXPECT_FALSE(CUtility::IsWinXP());
  EXPECT_TRUE(CUtility::IsWinXPorLater());
  EXPECT_FALSE(CUtility::IsWinVista());
  EXPECT_FALSE(CUtility::IsWinSeven());
  EXPECT_TRUE(CUtility::IsWinEight());
}

TEST(Utility, MessageBoxGoesThroughTheMessageService)
{
  auto scripted = std::make_shared<tvk::ui::ScriptedMessageService>();
  const auto previous = tvk::ui::SetMessageService(scripted);
  // The answer is queued before the call, so no real message box has to be answered.
  scripted->QueueAnswer(tvk::ui::ButtonNo);
  constexpr std::uint32_t kYesNoQuestion = 0x04 | 0x20;  // MB_YESNO | MB_ICONQUESTION
  const int result = CUtility::MessageBoxW(L"Continuer ?", L"Torvik", kYesNoQuestion);
  // Put back before the ASSERT below, which would leave the test early and keep the scripted
  // service in place for the next ones.
  tvk::ui::SetMessageService(previous);
  EXPECT_EQ(result, 7);  // IDNO
  ASSERT_EQ(scripted->Messages().size(), 1u);
  EXPECT_EQ(scripted->Messages()[0].icon, tvk::ui::MessageIcon::Question);
}

class ProductSettings : public testing::Test {
 protected:
  // Each test starts with empty settings, so a key exists only if the test itself creates it.
  void SetUp() override { UseFreshConfigHome(); }
  // Writes what the installer writes: the current version and the installation key.
  void install(const std::wstring& folder)
  {
    CKey product;
    // A failed ASSERT in this helper ends only the helper; the calling test goes on and fails at
    // its own checks.
    ASSERT_TRUE(product.Create(HKEY_CURRENT_USER, CUtility::GetProductKey()));
    // SetStringValue takes the value first and the name second. This version must match the folder
    // name in the key below, since the lookup goes from the one to the other.
    ASSERT_TRUE(product.SetStringValue(L"v13", L"Current Version"));
    CKey home;
    ASSERT_TRUE(home.Create(HKEY_LOCAL_MACHINE, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home"));
    ASSERT_TRUE(home.SetStringValue(folder, L"DLLPath"));
  }
};

TEST_F(ProductSettings, KeyPaths)
{
  EXPECT_EQ(CUtility::GetProductKey(), L"Software\\Brano\\Torvik SolidWorks");
  EXPECT_EQ(CUtility::GetOptionKey(), L"Software\\Brano\\Torvik SolidWorks\\Options");
}

TEST_F(ProductSettings, CurrentPathNeedsBothKeys)
{
  // Without the keys the call fails and leaves out as it was.
  std::wstring out = L"untouched";
  EXPECT_FALSE(CUtility::GetCurrentPath(L"DLLPath", out));
  EXPECT_EQ(out, L"untouched");
  install(L"/opt/torvik/lib");
  std::wstring version;
  EXPECT_TRUE(CUtility::GetCurrentVersion(version));
  EXPECT_EQ(version, L"v13");
  EXPECT_TRUE(CUtility::GetCurrentPath(L"DLLPath", out));
  EXPECT_EQ(out, L"/opt/torvik/lib");
  // With both keys present, a value that was never set still counts as success and empties out.
  EXPECT_TRUE(CUtility::GetCurrentPath(L"Support", out));
  EXPECT_EQ(out, L"");
}

// The support files' one lookup: the current version's "Support" folder first, then the
// program folder's "Support", then the folder shipped beside the libraries; a folder the
// settings name without the file hides not the next one that holds it, as a first run's
// settings or an older installation's would.
TEST_F(ProductSettings, SupportFilesAreFoundInTheFirstFolderThatHoldsThem)
{
  const std::filesystem::path home = UseFreshConfigHome();
  const std::filesystem::path support = home / "support", program = home / "program";
  std::filesystem::create_directories(support);
  std::filesystem::create_directories(program / "Support");
  std::ofstream(support / "Support.ini") << "[Links]\n";
  std::ofstream(program / "Support" / "Chocs.ini") << "[Rebond]\n";
  // Nothing set: each file where the build ships it.
  for (const wchar_t* name : {L"Support.ini", L"Chocs.ini", L"Frottement.ini", L"Units.ini"}) {
    const std::filesystem::path folder = stavelo::SupportFolderOf(name);
    EXPECT_EQ(folder.filename(), "support") << folder;
    // The shipped folder has the form share/<name>/support, so share is two levels above it.
    EXPECT_EQ(folder.parent_path().parent_path().filename(), "share") << folder;
  }
  // Makes program the library folder, whose "Support" subfolder becomes the second place to look.
  install(program.wstring());
  CKey key;
  // The key exists already from install; opening it again adds "Support" beside "DLLPath".
  ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home"));
  ASSERT_TRUE(key.SetStringValue(support.wstring().c_str(), L"Support"));
  const std::vector<std::filesystem::path> folders = stavelo::SupportFolders();
  // Stops the test here if the count is wrong, because folders[2] is read below.
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], support);
  EXPECT_EQ(folders[1], program / "Support");
  EXPECT_EQ(stavelo::SupportFolderOf(L"Support.ini"), support);
  // The first folder exists but lacks this file, so the search must go on to the second.
  EXPECT_EQ(stavelo::SupportFolderOf(L"Chocs.ini"), program / "Support");
  // Neither named folder holds it: the shipped one does.
  EXPECT_EQ(stavelo::SupportFolderOf(L"Frottement.ini"), folders[2]);
  // A file found nowhere gives an empty path rather than a folder that lacks it.
  EXPECT_TRUE(stavelo::SupportFolderOf(L"absent.ini").empty());
}

TEST_F(ProductSettings, HelpFilesComeFromTheLibraryFolder)
{
  auto recording = std::make_shared<tvk::help::RecordingHelpService>();
  const auto previous = tvk::help::SetHelpService(recording);
  // Nothing is installed yet, so the help file is a bare name. A topic text and a context number
  // go to different default files, tvksolid.hlp and dorsel.chm.
  CUtility::OnHelp(L"Pivot");
  CUtility::OnHelp(42u);
  install(L"/opt/torvik/lib");
  CUtility::OnHelp(L"Pivot");
  // A file named by the caller replaces the default one but still gets the library folder in
  // front.
  CUtility::OnHelp(42u, L"other.chm");
  tvk::help::SetHelpService(previous);

  const auto requests = recording->Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].helpFile, "tvksolid.hlp");
  EXPECT_EQ(requests[0].topic, L"Pivot");
  EXPECT_EQ(requests[1].helpFile, "dorsel.chm");
  EXPECT_EQ(requests[1].context, 42u);
  EXPECT_EQ(requests[2].helpFile, "/opt/torvik/lib/tvksolid.hlp");
  EXPECT_EQ(requests[3].helpFile, "/opt/torvik/lib/other.chm");
}

TEST_F(ProductSettings, KeyValuesAndSubKeys)
{
  CKey options;
  // Open does not create a missing key unless its third argument is true.
  EXPECT_FALSE(options.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey()));
  ASSERT_TRUE(options.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey(), true));
  const std::uint8_t bytes[] = {1, 0, 255, 3};
  ASSERT_TRUE(options.SetBinaryValue(bytes, sizeof bytes, L"Window"));
  // The buffer is shorter than the four stored bytes: the call succeeds and fills in just the
  // first two.
  std::uint8_t two[2] = {9, 9};
  EXPECT_TRUE(options.GetBinaryValue(two, sizeof two, L"Window"));
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 0);
  std::wstring text = L"old";
  // A missing value returns false but still clears the text, unlike GetCurrentPath, which leaves
  // its output alone when the keys are absent.
  EXPECT_FALSE(options.GetStringValue(text, L"Missing"));
  EXPECT_EQ(text, L"");

  // Subkey names are appended to the list, so the first entry must survive both calls. A key
  // without subkeys returns false.
  std::vector<std::wstring> names = {L"kept"};
  EXPECT_FALSE(options.ReadSubKeys(names));
  EXPECT_EQ(names, std::vector<std::wstring>{L"kept"});
  CKey product;
  ASSERT_TRUE(product.Open(HKEY_CURRENT_USER, CUtility::GetProductKey()));
  EXPECT_TRUE(product.ReadSubKeys(names));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"Options"}));

  // The copy must hold the key independently: closing the original ends its own use but not that
  // of the copy.
  CKey copy = options;
  options.Close();
  EXPECT_FALSE(options.SetStringValue(L"x", L"A"));
  EXPECT_TRUE(copy.SetStringValue(L"x", L"A"));
}

TEST(EnglishLocale, DecimalPointInsideProcessLocaleKept)
{
  tvk_test::FrenchNumbers comma;
  ASSERT_TRUE(comma.Active());
  // Kept as a string of its own, since later setlocale calls may overwrite the text behind the
  // pointer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_EQ(printed(1.5), "1,5");
  {
    CEnglishLocale english;
    EXPECT_EQ(printed(1.5), "1.5");
    EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
    // The process locale still has its comma name although numbers print with a point, so the
    // scope must work without changing that setting, which other threads share.
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
    {
      CEnglishLocale nested;
      EXPECT_EQ(printed(0.5), "0.5");
    }
    // The end of the nested scope must bring back the outer scope's point, not the comma from
    // before both.
    EXPECT_EQ(printed(0.5), "0.5");
  }
  EXPECT_EQ(printed(1.5), "1,5");
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}

TEST(Message, RotatesSixBuffers)
{
  const tvk::ResourceModule module("m", {{1, "un"}, {2, "deux"}});
  CMessage message;
  message.SetResourceHandle(&module);
  const wchar_t* first = message.GetText(1);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, L"un");
  // Calls two to six use the five other buffers. A returned text therefore stays intact for five
  // more calls, and a caller that needs it longer must copy it.
  for (int call = 2; call <= 6; ++call) EXPECT_NE(message.GetText(2), first);
  EXPECT_EQ(message.GetText(2), first);  // seventh call: the first buffer, overwritten
  EXPECT_STREQ(first, L"deux");
  // An unknown id gives a null pointer, not an empty text, so callers have to test for it.
  EXPECT_EQ(message.GetText(3), nullptr);
}

TEST(Message, AMissingTextTakesItsTurnOfTheBuffers)
{
  const tvk::ResourceModule module("m", {{1, "un"}, {2, "deux"}});
  CMessage message;
  message.SetResourceHandle(&module);
  const wchar_t* first = message.GetText(1);
  // Five calls, missing texts among them, then the seventh call is the first buffer's again.
  for (const std::uint32_t id : {3u, 2u, 3u, 3u, 2u}) static_cast<void>(message.GetText(id));
  EXPECT_EQ(message.GetText(2), first);
  EXPECT_STREQ(first, L"deux");
}

TEST(Message, TextsAreCutAt255Characters)
{
  const std::string longText(300, 'x');
  const tvk::ResourceModule module("m", {{1, longText.c_str()}});
  CMessage message;
  message.SetResourceHandle(&module);
  // 300 characters go in and 255 come out: the excess is dropped without an error.
  EXPECT_EQ(std::wstring(message.GetText(1)), std::wstring(255, L'x'));
}

TEST(Message, OwnsALoadedResourceLibrary)
{
  CMessage message;
  // A failed load returns false and leaves the object usable; its texts are simply null.
  EXPECT_FALSE(message.LoadResourceLibrary("no/such/library.so"));
  EXPECT_EQ(message.GetText(7), nullptr);
  // Needs the test resource library to have been built into the lib folder of the build tree.
  ASSERT_TRUE(message.LoadResourceLibrary(std::string(TORVIK_BINARY_DIR) + "/lib/libtvk_test_resources.so"));
  EXPECT_STREQ(message.GetText(8), L"Point hors du domaine de d\u00E9finition");
  message.FreeResourceLibrary();
  EXPECT_EQ(message.GetText(7), nullptr);
}

TEST(Message, ResourceHelperRestoresTheModule)
{
  const tvk::ResourceModule other("other", {});
  const HINSTANCE before = tvk::GetResourceHandle();
  {
    // A helper without an argument selects the default module. The helpers must end in reverse
    // order, as nested blocks ensure, since each puts back the module it found.
    CResourceHelper stavelo;
    EXPECT_EQ(tvk::GetResourceHandle(), StaveloResourceHandle());
    {
      CResourceHelper scope(&other);
      EXPECT_EQ(tvk::GetResourceHandle(), &other);
    }
    EXPECT_EQ(tvk::GetResourceHandle(), StaveloResourceHandle());
  }
  EXPECT_EQ(tvk::GetResourceHandle(), before);
  EXPECT_EQ(StaveloMessage().GetResourceHandle(), StaveloResourceHandle());
}

TEST(Message, ResourceModuleIsTheDefaultScope)
{
  const tvk::ResourceModule library("library", {});
  // From here on a CResourceHelper without an argument selects this module instead of the built-in
  // one.
  SetResourceModule(&library);
  {
    CResourceHelper scope;
    EXPECT_EQ(tvk::GetResourceHandle(), &library);
  }
  // The setting outlives this test but library does not, so it must be cleared before the pointer
  // dangles. Null brings back the built-in module, as the last check shows.
  SetResourceModule(nullptr);
  CResourceHelper scope;
  EXPECT_EQ(tvk::GetResourceHandle(), StaveloResourceHandle());
}

}  // namespace
