// The add-in's shared dialog behaviour as a user meets it in the CAD program, on the
// four-bar: the wait window over the tab while "Construction automatique..." builds the
// mechanism, F1 in the options sheet opening the active page's help, and a property window's
// report saved under a name typed without extension getting ".txt".
#include "cadhost_script.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLineStarting(const std::string& text, const std::string& start)
{
  for (const std::string& line : Lines(text)) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// One run of cadhost for the whole suite: the four-bar built automatically, the windows shown
// until then written down; the options sheet opened, the windows shown written down again
// before and after F1; the coupler's property window saved as "rapport".
class DialogKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    folder = fs::temp_directory_path() / ("tvk-dialog-keys-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar.tvkasm", folder / "four-bar.tvkasm");
    std::ofstream(folder / "run.script") << "timeout 120\n"
                                            "tab Torvik v13.0\n"
                                            "shown before-construction.txt\n"
                                            "menu Torvik>Ajout des composants>Construction automatique\n"
                                            "shown after-construction.txt\n"
                                            "menu Torvik>Options...\n"
                                            "window \"Options de Torvik\" wait\n"
                                            "shown before-help.txt\n"
                                            "window \"Options de Torvik\" key F1\n"
                                            "shown after-help.txt\n"
                                            "window \"Options de Torvik\" press Annuler\n"
                                            "treemenu Bielle<1>\n"
                                            "window press Propriétés...\n"
                                            "window 17823 press Enregistrer...\n"
                                            "window file rapport\n"
                                            "window 17823 press OK\n"
                                            "quit\n"
                                            "window saveQuestion press Non\n";
    run = RunCadhostScript(folder, "four-bar.tvkasm", "run.script");
  }
  static void TearDownTestSuite()
  {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void SetUp() override
  {
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  static fs::path folder;
  static CadhostRun run;
};

fs::path DialogKeys::folder;
CadhostRun DialogKeys::run;

}  // namespace

// "Construction automatique" shows the wait window over the tab while it builds, and only
// then: Stavelo's, titled as the construction.
TEST_F(DialogKeys, TheAutomaticConstructionShowsItsWaitWindow)
{
  EXPECT_FALSE(HasLineStarting(ReadScriptOutput(folder / "before-construction.txt"), "CWaitAVIWnd"));
  EXPECT_TRUE(HasLineStarting(ReadScriptOutput(folder / "after-construction.txt"),
                              "CWaitAVIWnd \"Construction du mécanisme ...\""))
      << ReadScriptOutput(folder / "after-construction.txt");
}

// F1 in "Options de Torvik" opens the help window on the page of its first tab, "Liaisons".
TEST_F(DialogKeys, FOneInTheOptionsSheetOpensTheActivePagesHelp)
{
  const std::string before = ReadScriptOutput(folder / "before-help.txt");
  const std::string after = ReadScriptOutput(folder / "after-help.txt");
  EXPECT_EQ(before.find("Aide de Torvik"), std::string::npos) << before;
  EXPECT_NE(after.find("\"Aide de Torvik - Options de Torvik - Liaisons"), std::string::npos) << after;
}

// A report saved as "rapport" is written to "rapport.txt", the object's report in it.
TEST_F(DialogKeys, AReportSavedWithoutExtensionGetsTxt)
{
  EXPECT_FALSE(fs::exists(folder / "rapport"));
  ASSERT_TRUE(fs::exists(folder / "rapport.txt"));
  EXPECT_NE(ReadScriptOutput(folder / "rapport.txt").find("Bielle<1>"), std::string::npos);
}

}  // namespace tvk_model_test
