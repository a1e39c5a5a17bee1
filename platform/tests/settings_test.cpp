// Tests of the settings store: typed values, key paths, sub-keys, scopes and files, and
// values written by one process read by another.
#include "platform/settings/settings.h"

#include "config_home.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tvk::settings;

// The tests write and read values through free functions that take a scope, a backslash-separated
// key path and a value name. The fixture redirects the stores to a fresh folder before each test,
// so a test sees only what it wrote itself. Some tests then look at that folder directly, to check
// which files exist or to plant a damaged one. Others fork a child, which inherits the redirection
// and can report back only through its exit status.
const std::wstring kOptions = L"Software\\Brano\\Torvik SolidWorks\\Options";
// This key lies two levels below the product key, which lets the sub-key test tell children from
// grandchildren.
const std::wstring kHome = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";

class Settings : public testing::Test {
protected:
    // The folder is kept because some tests inspect or change the files in it.
    void SetUp() override { m_folder = UseFreshConfigHome(); }
    std::filesystem::path m_folder;
};

// Runs body in a child process and returns its exit status.
int inChildProcess(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit ends the child here: it must not return into the test runner, nor flush output
        // buffers copied from the parent.
        _exit(body());
    }
    int status = -1;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which no normal exit can give. If waitpid fails, status
    // keeps its initial -1, which does not count as a normal exit either.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Settings, ScopesUseTheRedirectedFolder)
{
    EXPECT_EQ(ScopeFile(Scope::User), m_folder / "user.ini");
    EXPECT_EQ(ScopeFile(Scope::Machine), m_folder / "machine.ini");
}

TEST_F(Settings, MissingValuesAreNothing)
{
    // An absent key is an ordinary answer: the value is empty, the key does not exist and the list
    // of sub-keys has no entries.
    EXPECT_FALSE(GetValue(Scope::User, kOptions, L"Nope"));
    EXPECT_FALSE(KeyExists(Scope::User, kOptions));
    EXPECT_TRUE(SubKeys(Scope::User, kOptions).empty());
}

TEST_F(Settings, TypedValuesRoundTrip)
{
    // The line break, quotes and backslashes would break a line-based file if written as they are;
    // the accented letters and the euro sign check the encoding.
    const std::wstring text = L"line 1\nguillemets \"x\" \\ \u00E9t\u00E9 \u20AC";
    ASSERT_TRUE(SetString(Scope::User, kOptions, L"Text", text));
    ASSERT_TRUE(SetInt32(Scope::User, kOptions, L"Negative", -123456));
    ASSERT_TRUE(SetString(Scope::User, kOptions, L"", L"default"));
    EXPECT_EQ(GetString(Scope::User, kOptions, L"Text"), text);
    EXPECT_EQ(GetInt32(Scope::User, kOptions, L"Negative"), -123456);
    EXPECT_EQ(GetString(Scope::User, kOptions, L""), L"default");
    // A value of another type is not read as this one.
    EXPECT_FALSE(GetInt32(Scope::User, kOptions, L"Text"));
}

TEST_F(Settings, BinaryValuesKeepBytesAndSize)
{
    // The empty case and the zero bytes at both ends check that the length is kept and that a zero
    // does not end the data.
    const std::vector<std::vector<std::uint8_t>> cases = {{}, {0x00}, {0x00, 0xFF, 0x0A, 0x0D, 0x2C, 0x00}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::wstring name = L"Blob" + std::to_wstring(i);
        ASSERT_TRUE(SetBinary(Scope::User, kOptions, name, cases[i]));
        EXPECT_EQ(GetBinary(Scope::User, kOptions, name), cases[i]);
    }
}

TEST_F(Settings, PathsAndNamesIgnoreCase)
{
    ASSERT_TRUE(SetInt32(Scope::User, kOptions, L"Count", 3));
    // The path differs from kOptions in letter case and also ends with a backslash, yet must reach
    // the same key.
    EXPECT_EQ(GetInt32(Scope::User, L"software\\BRANO\\torvik solidworks\\options\\", L"COUNT"), 3);
}

TEST_F(Settings, SubKeysAreDirectChildren)
{
    // Writing the value also brings the keys above it into being, so v13 exists without a
    // CreateKey.
    ASSERT_TRUE(SetString(Scope::Machine, kHome, L"DLLPath", L"/opt/torvik"));
    ASSERT_TRUE(CreateKey(Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v12"));
    // Home is a grandchild and is not listed. v12 comes first although it was created last.
    EXPECT_EQ(SubKeys(Scope::Machine, L"Software\\Brano\\Torvik SolidWorks"), (std::vector<std::wstring>{L"v12", L"v13"}));
    EXPECT_TRUE(KeyExists(Scope::Machine, L"Software\\Brano"));
    // The scopes are separate: the same path written in one does not appear in the other.
    EXPECT_FALSE(KeyExists(Scope::User, L"Software\\Brano"));
    // Deleting v13 takes the Home key below it along, with its values; the sibling v12 stays.
    EXPECT_TRUE(DeleteKey(Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13"));
    EXPECT_FALSE(GetValue(Scope::Machine, kHome, L"DLLPath"));
    EXPECT_EQ(SubKeys(Scope::Machine, L"Software\\Brano\\Torvik SolidWorks"), (std::vector<std::wstring>{L"v12"}));
}

TEST_F(Settings, DeleteValue)
{
    ASSERT_TRUE(SetInt32(Scope::User, kOptions, L"A", 1));
    EXPECT_TRUE(DeleteValue(Scope::User, kOptions, L"a"));
    // The second deletion finds nothing and says so by returning false.
    EXPECT_FALSE(DeleteValue(Scope::User, kOptions, L"a"));
    EXPECT_TRUE(ValueNames(Scope::User, kOptions).empty());
}

TEST_F(Settings, AnotherProcessReadsWhatOneWrote)
{
    // A failed EXPECT in the child would not be seen by the parent, so the child turns its result
    // into an exit status, with 0 for success.
    const int written = inChildProcess([] {
        const bool ok = SetString(Scope::User, kOptions, L"From child", L"bonjour") &&
                        SetBinary(Scope::User, kOptions, L"Bytes", {1, 0, 2});
        return ok ? 0 : 1;
    });
    ASSERT_EQ(written, 0);
    EXPECT_EQ(GetString(Scope::User, kOptions, L"From child"), L"bonjour");
    EXPECT_EQ(GetBinary(Scope::User, kOptions, L"Bytes"), (std::vector<std::uint8_t>{1, 0, 2}));

    ASSERT_TRUE(SetInt32(Scope::Machine, kHome, L"Number", 77));
    // The other direction: the parent has written, and a child forked afterwards reads.
    EXPECT_EQ(inChildProcess([] { return GetInt32(Scope::Machine, kHome, L"Number") == 77 ? 0 : 1; }), 0);
}

// Reading and writing both stores leaves nothing beside them: no lock file.
TEST_F(Settings, NoLockFileIsLeftBesideTheStores)
{
    ASSERT_TRUE(SetInt32(Scope::User, kOptions, L"A", 1));
    ASSERT_TRUE(SetInt32(Scope::Machine, kHome, L"B", 2));
    EXPECT_EQ(GetInt32(Scope::User, kOptions, L"A"), 1);
    EXPECT_EQ(GetInt32(Scope::Machine, kHome, L"B"), 2);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
        files.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"machine.ini", "user.ini"}));
}

// A reader of a folder it may not write creates nothing there and still reads.
TEST_F(Settings, AReaderCreatesNothingInTheStoresFolder)
{
    ASSERT_TRUE(SetInt32(Scope::Machine, kHome, L"B", 2));
    // Only the write permission goes. The folder can still be searched, so an existing file opens
    // but no new one can be made.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_EQ(GetInt32(Scope::Machine, kHome, L"B"), 2);
    // Write permission is given back so that the folder can be changed or removed later.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "machine.ini.lock"));
}

TEST_F(Settings, MalformedLinesAreSkipped)
{
    // One bad line must not spoil its neighbours: A has digits that are not hexadecimal and C
    // lacks its closing quote, while B between them reads as 0x0a, which is 10.
    std::ofstream(m_folder / "user.ini") << "garbage\n[Software\\X]\n\"A\"=dword:zz\n\"B\"=dword:0000000a\n\"C\"=\"open\n";
    EXPECT_FALSE(GetValue(Scope::User, L"Software\\X", L"A"));
    EXPECT_EQ(GetInt32(Scope::User, L"Software\\X", L"B"), 10);
    EXPECT_FALSE(GetValue(Scope::User, L"Software\\X", L"C"));
}

TEST_F(Settings, UnwritableFolderReportsFailure)
{
    // No folder can be created below /proc, whatever the user's rights, so the write has to fail.
    setenv("TORVIK_CONFIG_HOME", "/proc/torvik-no-such-folder", 1);
    EXPECT_FALSE(SetInt32(Scope::User, kOptions, L"A", 1));
    EXPECT_FALSE(GetValue(Scope::User, kOptions, L"A"));
}

}  // namespace
