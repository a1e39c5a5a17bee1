// Tests of the in-memory INI file: lookups (case, first match, blanks kept), name lists,
// buffer limits, writing back with comments, and the encodings and line ends of its files.
#include "shared/ini/inifile.h"

#include "platform/tests/config_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

std::filesystem::path writeBytes(const std::string& name, const std::string& bytes) {
  std::filesystem::path path = std::filesystem::absolute(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::wstring lookup(const CIniFile& ini, const wchar_t* section, const wchar_t* key) {
  wchar_t buffer[256];
  ini.GetPrivateProfileStringW(section, key, L"<default>", buffer, 256);
  return buffer;
}

const std::string kCurves =
    "[Curves]\r\nLabel #1=Force\r\n;comment\r\nlabel #1=Other\r\n  Key = Value \r\n"
    "Number=-12abc\r\n[Curves]\r\nLate=1\r\n[B]\r\n";

struct LookupCase {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* expected;
};

TEST(IniFile, LookupsFollowTheProfileRules) {
  CIniFile ini(writeBytes("curves.ini", kCurves).wstring());
  const LookupCase cases[] = {
      {L"Curves", L"LABEL #1", L"Force"},       // case ignored, first match wins
      {L"curves", L"Key ", L" Value "},         // blanks around "=" kept
      {L"Curves", L"Key", L"<default>"},
      {L"Curves", L"Late", L"<default>"},       // a repeated section is never found
      {L"Missing", L"Label #1", L"<default>"},
      {L"Curves", L";comment", L"<default>"},   // comments are not records
  };
  for (const auto& c : cases) EXPECT_EQ(lookup(ini, c.section, c.key), c.expected) << c.key;
  EXPECT_EQ(ini.GetPrivateProfileIntW(L"Curves", L"Number", 7), -12);
  EXPECT_EQ(ini.GetPrivateProfileIntW(L"Curves", L"Nothing", 7), 7);
}

TEST(IniFile, BufferLimitAndNameLists) {
  CIniFile ini(writeBytes("limits.ini", "[A]\nk=0123456789\nj=1\n[B]\n").wstring());
  wchar_t small[4];
  EXPECT_EQ(ini.GetPrivateProfileStringW(L"A", L"k", L"", small, 4), 3u);
  EXPECT_EQ(std::wstring(small), L"012");

  wchar_t list[16];
  ASSERT_EQ(ini.GetPrivateProfileStringW(nullptr, nullptr, L"", list, 16), 5u);
  EXPECT_EQ(std::wstring(list, 5), std::wstring(L"A\0B\0\0", 5));
  ASSERT_EQ(ini.GetPrivateProfileStringW(L"A", nullptr, L"", list, 16), 5u);
  EXPECT_EQ(std::wstring(list, 5), std::wstring(L"k\0j\0\0", 5));
  EXPECT_EQ(ini.GetPrivateProfileStringW(L"Z", nullptr, L"x", list, 16), 0u);
  EXPECT_EQ(ini.GetPrivateProfileStringW(L"A", L"k", L"", nullptr, 0), 0u);
}

// Name lists are built in a work string of 5,120 characters, every terminator counted: a
// list that fills it is given, a longer one is refused as an invalid argument.
TEST(IniFile, NameListsLongerThanTheWorkStringAreRefused) {
  // 852 names "kNNNN" take 6 characters each with their terminator, then one last name and
  // the final 0: 5,112 + 7 + 1 = 5,120 characters, or 5,121 with a longer last name.
  const struct {
    const char* last;
    size_t length;
  } cases[] = {{"abcdef", 5120}, {"abcdefg", 5121}};
  for (const auto& c : cases) {
    std::string keys = "[Keys]\n", sections;
    for (int i = 0; i < 852; ++i) {
      keys += "k" + std::to_string(1000 + i) + "=1\n";
      sections += "[k" + std::to_string(1000 + i) + "]\n";
    }
    keys += std::string(c.last) + "=1\n";
    sections += "[" + std::string(c.last) + "]\n";
    CIniFile keyFile(writeBytes("keys.ini", keys).wstring());
    CIniFile sectionFile(writeBytes("sections.ini", sections).wstring());
    std::vector<wchar_t> buffer(8000);
    const auto size = static_cast<std::uint32_t>(buffer.size());
    if (c.length <= CIniFile::kNameListChars) {
      EXPECT_EQ(keyFile.GetPrivateProfileStringW(L"Keys", nullptr, L"", buffer.data(), size), c.length);
      EXPECT_EQ(sectionFile.GetPrivateProfileStringW(nullptr, nullptr, L"", buffer.data(), size), c.length);
    } else {
      EXPECT_THROW(keyFile.GetPrivateProfileStringW(L"Keys", nullptr, L"", buffer.data(), size),
                   std::invalid_argument);
      EXPECT_THROW(sectionFile.GetPrivateProfileStringW(nullptr, nullptr, L"", buffer.data(), size),
                   std::invalid_argument);
    }
  }
}

// A section is named by its line without the leading "[" and trailing "]": what follows the
// closing bracket stays in the name.
TEST(IniFile, SectionNamesKeepWhatFollowsTheClosingBracket) {
  const struct {
    const char* line;
    const wchar_t* name;
  } cases[] = {{"[B]  ", L"B]  "}, {"  [[C]]", L"C"}, {"[D] ;x", L"D] ;x"}, {"\t[E", L"E"}, {"[]", L""}};
  for (const auto& c : cases) {
    CIniFile ini(writeBytes("names.ini", std::string(c.line) + "\nk=v\n").wstring());
    const CSection* section = ini.FindSection(c.name);
    ASSERT_NE(section, nullptr) << c.line;
    EXPECT_EQ(section->m_name, c.name) << c.line;
    EXPECT_EQ(lookup(ini, c.name, L"k"), L"v") << c.line;
  }
}

TEST(IniFile, CrLfAndLfFilesReadAlike) {
  CIniFile crlf(writeBytes("crlf.ini", "[S]\r\nk=v\r\n").wstring());
  CIniFile lf(writeBytes("lf.ini", "[S]\nk=v\n").wstring());
  EXPECT_EQ(lookup(crlf, L"S", L"k"), L"v");
  EXPECT_EQ(lookup(lf, L"S", L"k"), L"v");
}

TEST(IniFile, WriteKeepsCommentsAndLinesBeforeTheFirstSection) {
  std::filesystem::path path = writeBytes(
      "comments.ini", "; header comment\norphan=1\n[A]\n;inside\nk=old\n[B]\nx=1\n");
  CIniFile ini(path.wstring());
  ASSERT_TRUE(ini.WritePrivateProfileStringW(L"A", L"k", L"new"));
  ASSERT_TRUE(ini.WritePrivateProfileStringW(L"C", L"added", nullptr));
  EXPECT_EQ(readBytes(path),
            "; header comment\r\norphan=1\r\n\r\n[A]\r\n;inside\r\nk=new\r\n\r\n[B]\r\nx=1\r\n"
            "\r\n[C]\r\nadded=\r\n");
  CIniFile again(path.wstring());
  EXPECT_EQ(lookup(again, L"A", L"k"), L"new");
  EXPECT_EQ(lookup(again, L"C", L"added"), L"");
}

TEST(IniFile, AnsiBytesRoundTrip) {
  std::filesystem::path path = writeBytes("ansi.ini", "[Angle]\r\nDegr\xE9 (deg)=57.3\r\n");
  CIniFile ini(path.wstring());
  EXPECT_EQ(lookup(ini, L"ANGLE", L"DEGR\u00C9 (DEG)"), L"57.3");
  ASSERT_TRUE(ini.WritePrivateProfileStringW(L"Angle", L"Degr\u00E9 (deg)", L"57.29"));
  EXPECT_EQ(readBytes(path), "[Angle]\r\nDegr\xE9 (deg)=57.29\r\n");
}

// Windows-1252 files whose text, once the opening blanks are dropped, starts with the bytes
// of a UTF-16 or UTF-8 byte-order mark: written back, they must still read as Windows-1252.
struct MarkLikeCase {
  const char* opening;  // blanks and empty lines before the first text
  const char* mark;     // the mark's bytes, here two or three Windows-1252 letters
};

class IniMarkLikeOpening : public ::testing::TestWithParam<MarkLikeCase> {};

TEST_P(IniMarkLikeOpening, KeysSurviveWriteAndReload) {
  const MarkLikeCase& c = GetParam();
  const std::string rest = std::string(c.mark) + "k=1\r\n[S]\r\nold=x\r\n";
  std::filesystem::path path = writeBytes("marklike.ini", std::string(c.opening) + rest);
  {
    CIniFile ini(path.wstring());
    ASSERT_TRUE(ini.WritePrivateProfileStringW(L"S", L"new", L"\u00E9t\u00E9"));
  }
  const std::string bytes = readBytes(path);
  EXPECT_EQ(bytes.substr(0, std::strlen(c.opening) + rest.find('\n') + 1),
            std::string(c.opening) + rest.substr(0, rest.find('\n') + 1))
      << "the opening and the first record keep their bytes";
  EXPECT_NE(bytes.find("new=\xE9t\xE9\r\n"), std::string::npos) << "written as Windows-1252";

  CIniFile again(path.wstring());
  EXPECT_EQ(lookup(again, L"S", L"new"), L"\u00E9t\u00E9");
  EXPECT_EQ(lookup(again, L"S", L"old"), L"x");
  ASSERT_NE(again.FindSection(L"S"), nullptr);
  wchar_t names[64];
  EXPECT_EQ(again.GetPrivateProfileStringW(L"S", nullptr, L"", names, 64), 9u);
  EXPECT_EQ(std::wstring(names), L"old");
}

INSTANTIATE_TEST_SUITE_P(
    Marks, IniMarkLikeOpening,
    ::testing::Values(MarkLikeCase{"  ", "\xFF\xFE"},
                      MarkLikeCase{"\t", "\xEF\xBB\xBF"},
                      MarkLikeCase{"\r\n \r\n", "\xFF\xFE"},
                      MarkLikeCase{"\r\n", "\xEF\xBB\xBF"}));

TEST(IniFile, NameWithoutFolderLiesInTheConfigurationFolder) {
  std::filesystem::path home = UseFreshConfigHome();
  std::ofstream(home / "labels.ini") << "[L]\nname=here\n";
  CIniFile ini(L"labels.ini");
  EXPECT_EQ(std::filesystem::path(ini.GetPath()), home / "labels.ini");
  EXPECT_EQ(lookup(ini, L"L", L"name"), L"here");
}

TEST(IniFile, MissingFileGivesAnEmptyImage) {
  CIniFile ini(std::filesystem::absolute("no-such-folder/none.ini").wstring());
  EXPECT_EQ(ini.FindSection(L"A"), nullptr);
  EXPECT_EQ(lookup(ini, L"A", L"k"), L"<default>");
}

// A save that fails raises the file error, naming the file and why; the image keeps the change.
TEST(IniFile, FailedSaveRaisesTheFileError) {
  const std::wstring path = std::filesystem::absolute("no-such-folder/none.ini").wstring();
  CIniFile ini(path);
  try {
    ini.WritePrivateProfileStringW(L"A", L"k", L"v");
    ADD_FAILURE() << "no error raised";
  } catch (const CIniFile::SaveError& error) {
    EXPECT_EQ(error.Path(), path);
    EXPECT_FALSE(error.Reason().empty());
    EXPECT_EQ(error.Message().rfind(L"Impossible d'écrire le fichier " + path + L" : ", 0), 0u);
  }
  EXPECT_EQ(lookup(ini, L"A", L"k"), L"v");
}

}  // namespace
