// What a new user meets in the first hour, through cadhost's script as a user's hands: a
// right click on a tree item right after a change made through a sheet or a dialog (the
// change's notice shows the tree again while the click is handled), and the save question,
// asked only when something was changed.
#include "cadhost_script.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FirstHour : public ::testing::Test {
 protected:
  FirstHour()
  {
    root = fs::temp_directory_path() / ("tvk-first-hour-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~FirstHour() override
  {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // A folder of its own holding a copy of the example.
  fs::path CopyExample(const std::string& folderName, const std::string& example)
  {
    const fs::path folder = root / folderName;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/" + example, folder / example);
    return folder;
  }

  CadhostRun Run(const fs::path& folder, const std::string& assembly, const std::string& script)
  {
    std::ofstream(folder / "run.script") << script;
    return RunCadhostScript(folder, assembly, "run.script");
  }

  fs::path root;
};

struct ChangeRow {
  const char* name;
  int repeats;
  // The script lines of the n-th change of the mechanism through a window.
  std::string (*change)(int n);
  const char* rightClick;  // the tree item clicked right after
};

constexpr const char* kStudy = "Etude 01/01/2026 00:00:00";

// Each change, then double clicks and a right click: the item's menu opens (and is closed),
// again and again.
const ChangeRow kChangeRows[] = {
    {"part sheet", 20,
     [](int) -> std::string {
       return "treemenu Bielle<1>\n"
              "window press Modifier...\n"
              "window CPartDefineSheet press Modifier\n"
              "window CPartDefineSheet wait closed\n";
     },
     "Bielle<1>"},
    {"gravity", 20,
     [](int) -> std::string {
       return "treemenu Efforts\n"
              "window press \"Accélération de la pesanteur...\"\n"
              "window Pesanteur press OK\n"
              "window Pesanteur wait closed\n";
     },
     "Pivot2"},
    {"link sheet", 20,
     [](int) -> std::string {
       return "treemenu Pivot2\n"
              "window press Modifier...\n"
              "window CLinkDefineSheet press 12324\n"
              "window CLinkDefineSheet press 12325\n"
              "window CLinkDefineSheet wait closed\n";
     },
     "Pivot2"},
    {"load sheet", 20,
     [](int) -> std::string {
       return "menu Torvik>Ajout des composants>Effort...\n"
              "window CLoadDefineSheet press \"Moteur inconnu\"\n"
              "window CLoadDefineSheet press 12324\n"
              "treemenu Pivot1\n"
              "window close\n"
              "window CLoadDefineSheet press 12325\n"
              "window CLoadDefineSheet close\n"
              "window CLoadDefineSheet wait closed\n";
     },
     "Pivot1"},
    {"options", 20,
     [](int) -> std::string {
       return "menu Torvik>Options...\n"
              "window \"Options de Torvik\" press OK\n"
              "window \"Options de Torvik\" wait closed\n";
     },
     "Manivelle<1>"},
    {"study comment", 20,
     [](int n) -> std::string {
       return std::string("treemenu ") + kStudy +
              "\n"
              "window press Options\n"
              "window press Commentaire\n"
              "window 17984 type 1427 changé " + std::to_string(n) +
              "\n"
              "window 17984 press OK\n"
              "window 17984 wait closed\n";
     },
     "Balancier<1>"},
    // Every object that can go, one after the other, but the one clicked.
    {"delete", 6,
     [](int n) -> std::string {
       const char* objects[] = {"Pivot1", "Pivot2", "Pivot3", "Pivot4", "Manivelle<1>", "Balancier<1>"};
       return std::string("treemenu ") + objects[n] +
              "\n"
              "window press Effacer...\n"
              "window 17781 press Oui\n"
              "window 17781 wait closed\n";
     },
     "Bielle<1>"},
};

// A row's name as a test's name: blanks as "_".
std::string ChangeRowName(const ::testing::TestParamInfo<ChangeRow>& info)
{
  std::string name = info.param.name;
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  return name;
}

class ChangeThenRightClick : public FirstHour, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(ChangeThenRightClick, TheMenuOpensEveryTime)
{
  const ChangeRow& row = GetParam();
  const std::string assembly = "four-bar-mechanism.tvkasm";
  const fs::path folder = CopyExample("change", assembly);
  std::string script = "timeout 120\ntab \"Torvik v13.0\"\n";
  for (int i = 0; i < row.repeats; ++i) {
    script += row.change(i);
    // The current study folded and unfolded, and the item double-clicked, between the change
    // and the right click: the study's double click rebuilds the tree once the click is over.
    script += std::string("treedouble ") + kStudy + "\ntreedouble " + kStudy + "\ntreedouble " + row.rightClick + "\n";
    script += std::string("treemenu ") + row.rightClick + "\nwindow dump menu" + std::to_string(i) + ".txt\nwindow close\n";
  }
  script += "trees trees.txt\nquit\nwindow saveQuestion press Non\n";
  const CadhostRun run = Run(folder, assembly, script);
  EXPECT_TRUE(run.ended) << row.name;
  EXPECT_EQ(run.exitCode, 0) << row.name << "\n" << run.err;
  // Each menu was the item's own, with its items.
  for (int i = 0; i < row.repeats; ++i) {
    const std::string menu = ReadAll(folder / ("menu" + std::to_string(i) + ".txt"));
    EXPECT_EQ(menu.rfind("QMenu ", 0), 0u) << row.name << " " << i << "\n" << menu;
    EXPECT_NE(menu.find("  item 32785 \"Propriétés...\""), std::string::npos) << row.name << " " << i << "\n" << menu;
  }
  EXPECT_NE(ReadAll(folder / "trees.txt").find(row.rightClick), std::string::npos) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeThenRightClick, ::testing::ValuesIn(kChangeRows),
                         ChangeRowName);

// The part sheet's "Modifier", the gravity dialog's OK and the link sheet's "Terminer",
// pressed with nothing changed: the assembly stays unmodified, so closing it asks nothing and
// the file is as it was.
class UnchangedThenClose : public FirstHour, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(UnchangedThenClose, AsksNothing)
{
  const ChangeRow& row = GetParam();
  const std::string assembly = "four-bar-mechanism.tvkasm";
  const fs::path folder = CopyExample("unchanged", assembly);
  const std::string before = ReadAll(folder / assembly);
  const CadhostRun run =
      Run(folder, assembly, "timeout 60\ntab \"Torvik v13.0\"\n" + row.change(0) + "close\ntrees after-close.txt\nquit\n");
  EXPECT_TRUE(run.ended) << row.name;
  EXPECT_EQ(run.exitCode, 0) << row.name << "\n" << run.err;
  EXPECT_EQ(ReadAll(folder / "after-close.txt").find("Manivelle<1>"), std::string::npos)
      << row.name << ": the document was still open (a save question?):\n" << ReadAll(folder / "after-close.txt");
  EXPECT_EQ(ReadAll(folder / assembly), before) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, UnchangedThenClose, ::testing::Values(kChangeRows[0], kChangeRows[1], kChangeRows[2]),
                         ChangeRowName);

// The player opened on a computed study, played and closed: the assembly is as it was, and
// closing it asks nothing. A comment changed afterwards: the question comes.
TEST_F(FirstHour, WatchingAsksNothingAndAChangeAsksToSave)
{
  const std::string assembly = "four-bar-mechanism.tvkasm";
  const fs::path folder = CopyExample("watch", assembly);
  const std::string compute =
      "timeout 120\n"
      "menu Torvik>Analyse>Calcul mécanique...\n"
      "window \"Analyse du mécanisme\" press Continuer\n"
      "window type 1021 10\n"
      "window press Calcul\n"
      "window wait Calcul enabled\n"
      "window press \"Sortie du Calcul\"\n"
      "save\n";
  const std::string watch =
      "menu Torvik>Résultats>Simulation...\n"
      "window Simulation press 1296\n"
      "window Simulation press 1296\n"
      "window Simulation press 1291\n"
      "window Simulation press 1293\n"
      "window Simulation close\n"
      "window Simulation wait closed\n";
  // Closed without a question, the next line runs once the document has gone: no tree left.
  CadhostRun run = Run(folder, assembly, compute + watch + "close\ntrees after-close.txt\nquit\n");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string saved = ReadAll(folder / assembly);
  EXPECT_EQ(ReadAll(folder / "after-close.txt").find("Manivelle<1>"), std::string::npos)
      << "the document was still open (a save question?):\n" << ReadAll(folder / "after-close.txt");

  // The same watching, then a comment changed: the question comes, and "Non" keeps the file.
  run = Run(folder, assembly,
            "timeout 120\ntab \"Torvik v13.0\"\n" + watch +
                "treemenu " + kStudy + "\n"
                "window press Options\n"
                "window press Commentaire\n"
                "window 17984 type 1427 changé\n"
                "window 17984 press OK\n"
                "close\n"
                "window saveQuestion press Non\n"
                "quit\n");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadAll(folder / assembly), saved);
}

}  // namespace
}  // namespace tvk_model_test
