// The help's pages against the code: every help call the windows make has a page with a
// title, the contents page links every page, and calls map to their pages (unknown ones to
// the contents page).
#include "platform/help/help_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tvk::help::HelpRequest;

// The build must define this macro as the root of the source tree: the tests read the code and the
// pages from there.
const fs::path kSource = TORVIK_SOURCE_DIR;
const fs::path kPages = kSource / "help" / "pages";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so the caller's own checks report it.
std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Lower(std::string text)
{
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of accented UTF-8 letters can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every quoted help topic and help file name in the windows' code (tests aside).
struct CodeCalls {
  // emplace leaves an existing entry alone, so the file kept is the first one met in the scan.
  std::map<std::string, std::string> topics;  // topic -> a file that names it
  std::map<std::string, std::string> files;   // help file (lower case) -> a file that names it
};

CodeCalls ScanCode()
{
  CodeCalls calls;
  // The quotes are part of the pattern, so the whole literal must be the topic: L"hlp_curvano" is
  // found, while a name put together from pieces is not.
  const std::regex topic(R"re("(hlp_[A-Za-z0-9_]+)")re");
  const std::regex file(R"re("([A-Za-z_]+\.(hlp|chm))")re");
  // A new folder with windows must be added here, or its help calls go unchecked. A folder that
  // does not exist makes the iterator throw, which fails the test.
  for (const char* folder : {"addin", "curves", "calcwindow", "graph", "converter", "shared"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
      if (path.string().find("/tests/") != std::string::npos) continue;
      const std::string text = ReadText(path);
      // The matches point into text, which therefore has to live as long as the iterators. A
      // default-built iterator marks the end.
      for (std::sregex_iterator it(text.begin(), text.end(), topic), end; it != end; ++it)
        calls.topics.emplace((*it)[1], path.lexically_relative(kSource).string());
      for (std::sregex_iterator it(text.begin(), text.end(), file), end; it != end; ++it)
        calls.files.emplace(Lower((*it)[1]), path.lexically_relative(kSource).string());
    }
  }
  return calls;
}

std::string Title(const fs::path& page)
{
  static const std::regex title("<title>([^<]+)</title>");
  std::smatch match;
  // The match holds iterators into this string, so it needs a name and cannot be a temporary
  // passed to the search.
  const std::string text = ReadText(page);
  return std::regex_search(text, match, title) ? match[1].str() : std::string();
}

TEST(HelpPages, EveryTopicAndHelpFileTheCodeNamesHasItsPage)
{
  std::string error;
  const auto rows = tvk::help::ReadHelpTable(kPages / tvk::help::kHelpTableName, &error);
  // Stops here with the reader's message, since without rows each topic below would fail for the
  // same cause.
  ASSERT_FALSE(rows.empty()) << error;
  std::set<std::string> topics, files;
  for (const auto& row : rows) {
    topics.insert(Lower(row.topic));
    files.insert(Lower(row.helpFile));
    EXPECT_TRUE(fs::is_regular_file(kPages / row.page)) << "line " << row.line << ": no page " << row.page;
  }
  const CodeCalls calls = ScanCode();
  // Without this floor, a scan that found nothing would let the loops below pass with nothing
  // compared.
  ASSERT_GE(calls.topics.size(), 60u);
  for (const auto& [topic, where] : calls.topics)
    EXPECT_TRUE(topics.count(Lower(topic))) << topic << " (named in " << where << ") has no page";
  // The keys of files are already in lower case from the scan; those of topics are not, hence the
  // Lower above.
  for (const auto& [file, where] : calls.files)
    EXPECT_TRUE(files.count(file)) << file << " (named in " << where << ") is not in the help table";
}

TEST(HelpPages, EveryPageHasATitleAndTheContentsPageLinksIt)
{
  // If the contents page cannot be read, this is empty and the other pages fail their link check.
  const std::string contents = ReadText(kPages / tvk::help::kHelpContentsPage);
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(kPages)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(Title(entry.path()).empty()) << name << " has no title";
    const std::string text = ReadText(entry.path());
    EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos) << name;
    if (name == tvk::help::kHelpContentsPage) continue;
    // The link must be written exactly so, in double quotes, with neither a folder before the name
    // nor an anchor after it.
    EXPECT_NE(contents.find("href=\"" + name + "\""), std::string::npos) << name << " is not in the contents";
    EXPECT_NE(text.find("href=\"index.html\""), std::string::npos) << name << " does not lead back to the contents";
  }
  // Guards against a folder with few or no pages, for which the loop would pass.
  EXPECT_GE(pages, 60);
}

TEST(HelpPages, CallsMapToTheirPagesAndUnknownOnesToTheContents)
{
  // The pages the build put beside the libraries, as the installed program finds them.
  ASSERT_FALSE(tvk::help::InstalledHelpFolder().empty());
  struct Case {
    HelpRequest request;
    const char* page;
  };
  // A request is looked up by topic or by number, together with its help file: 701 in
  // XR_Errors.chm has a page, while a topic of tvksolid.hlp asked of autre.hlp leads to the
  // contents.
  const Case cases[] = {
      {{"tvksolid.hlp", L"hlp_dlg_acceleration_pesanteur", std::nullopt}, "hlp_dlg_acceleration_pesanteur.html"},
      // Names compared without case; a program folder without pages falls back to the installed ones.
      {{"/nowhere/TVKSOLID.HLP", L"HLP_DLG_Acceleration_Pesanteur", std::nullopt}, "hlp_dlg_acceleration_pesanteur.html"},
      {{"Curvano.hlp", L"hlp_curvano", std::nullopt}, "hlp_curvano.html"},
      {{"/opt/torvik/Vorta.hlp", L"hlp_reduction_hyperstaticite", std::nullopt}, "hlp_reduction_hyperstaticite.html"},
      {{"/opt/torvik/XR_Errors.chm", L"", 701u}, "erreurs_calcul.html"},
      // "Rubriques d'aide": the help file without a topic.
      {{"tvksolid.hlp", L"", std::nullopt}, "index.html"},
      {{"tvksolid.hlp", L"hlp_pas_de_page", std::nullopt}, "index.html"},
      {{"autre.hlp", L"hlp_dlg_acceleration_pesanteur", std::nullopt}, "index.html"},
      {{"dorsel.chm", L"", 42u}, "index.html"},
  };
  for (const Case& c : cases) {
    const fs::path page = tvk::help::MappedHelpPage(c.request);
    EXPECT_EQ(page.filename(), c.page) << c.request.helpFile << " " << c.request.topic.size();
    EXPECT_TRUE(fs::is_regular_file(page)) << page;
  }
}

TEST(HelpPages, PagesBesideTheHelpFileWinAndABadTableShowsTheContents)
{
  // Removed first, so that files left by an interrupted run cannot change the result.
  const fs::path folder = fs::absolute("help-beside");
  fs::remove_all(folder);
  fs::create_directories(folder / "help");
  std::ofstream(folder / "help" / "index.html") << "<html><head><title>Sommaire</title></head></html>";
  std::ofstream(folder / "help" / "gravite.html") << "<html><head><title>Pesanteur</title></head></html>";
  std::ofstream(folder / "help" / "topics.tsv") << "# table\ntvksolid.hlp\thlp_dlg_acceleration_pesanteur\tgravite.html\n"
                                                   "tvksolid.hlp\thlp_absente\tabsente.html\n";
  // This file is not created: its folder is what leads to the pages.
  const fs::path helpFile = folder / "tvksolid.hlp";
  EXPECT_EQ(tvk::help::HelpPagesFolder({helpFile, L"", std::nullopt}), folder / "help");
  EXPECT_EQ(tvk::help::MappedHelpPage({helpFile, L"hlp_dlg_acceleration_pesanteur", std::nullopt}),
            folder / "help" / "gravite.html");
  // A row whose page is missing shows the contents.
  EXPECT_EQ(tvk::help::MappedHelpPage({helpFile, L"hlp_absente", std::nullopt}), folder / "help" / "index.html");

  // Opening the file again empties it, and the temporary stream closes at the end of the
  // statement, so the new table is on disk before it is read. Blanks in place of tabs make its row
  // a bad one.
  std::ofstream(folder / "help" / "topics.tsv") << "tvksolid.hlp hlp_dlg_acceleration_pesanteur gravite.html\n";
  std::string error;
  EXPECT_TRUE(tvk::help::ReadHelpTable(folder / "help" / "topics.tsv", &error).empty());
  EXPECT_NE(error.find("topics.tsv:1"), std::string::npos) << error;
  // The same request gave gravite.html above, so the mapping must follow the table as it now
  // stands.
  EXPECT_EQ(tvk::help::MappedHelpPage({helpFile, L"hlp_dlg_acceleration_pesanteur", std::nullopt}),
            folder / "help" / "index.html");
  fs::remove_all(folder);
}

}  // namespace
