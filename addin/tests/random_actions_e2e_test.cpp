// Seeded scripts of a hostile user run in cadhost with the add-in on the example assemblies:
// none may end by a signal or hang, or reach the model outside its document's context, and
// the tree the assembly shows before "Oui" to the save
// question is the tree it shows when opened again (when the session ends on that assembly
// alone: documents made, opened and saved under other names leave nothing to compare). A
// fixed set of seeds runs in the suite;
// TORVIK_RANDOM_SCRIPTS=FIRST:COUNT (and TORVIK_RANDOM_JOBS=N in parallel) runs others.
#include "cadhost_script.h"
#include "random_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

// Actions per script: the length of a short session, long enough for a sheet to be opened,
// its object deleted or rebuilt under it, and the sheet used again.
constexpr int kActionsPerScript = 30;
// The suite's seeds: one script on each example.
constexpr std::uint32_t kSuiteFirstSeed = 1;
constexpr std::uint32_t kSuiteSeedCount = 7;

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What became of one script.
enum class Outcome { kPassed, kSignal, kHang, kFailedLine, kTreeDiffers, kOutOfContext };

struct SeedResult {
  std::uint32_t seed = 0;
  Outcome outcome = Outcome::kPassed;
  int actions = 0;
  std::string detail;
  std::string script;  // the script the seed made, shown when it fails
};

bool SanitiserReport(const std::string& err)
{
  return err.find("AddressSanitizer") != std::string::npos || err.find("LeakSanitizer") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

bool Hung(const CadhostRun& run)
{
  return !run.ended || run.err.find("did not end within") != std::string::npos ||
         run.err.find("no longer answers") != std::string::npos;
}

// What the add-in says when the model is reached with no document's context installed: a
// handler (a window's, or one of the CAD program's notices) that forgot its own.
const char* const kOutOfContext = "the model was reached outside its document's context";

// The outcome of one run of cadhost; passed when it ended with 0 and every call reached the
// model in its document's context.
Outcome Judge(const CadhostRun& run)
{
  if (Hung(run)) return Outcome::kHang;
  if (run.crashed || SanitiserReport(run.err)) return Outcome::kSignal;
  if (run.exitCode != 0) return Outcome::kFailedLine;
  return run.err.find(kOutOfContext) == std::string::npos ? Outcome::kPassed : Outcome::kOutOfContext;
}

// An empty folder holding a copy of the example assembly.
void FolderWithExample(const fs::path& folder, const char* file)
{
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(TORVIK_SOURCE_DIR "/examples/assemblies") / file, folder / file);
}

// True when the session ended with one document open, the example assembly, active: its tree
// is then the one its file must give back.
bool EndedOnTheExampleAlone(const std::string& documents, const fs::path& example)
{
  const std::string line = example.string() + " *\n";
  return documents == line;
}

// True when the script's ending found no save question: nothing of the session was written.
bool NothingSaved(const CadhostRun& run)
{
  return run.err.find("try window saveQuestion press Oui\n  skipped: no window saveQuestion") != std::string::npos;
}

// A tree whose studies' creation stamps ("Etude 17/12/2026 06:08:45") are blanked: a study
// the document never held is made again, with a new stamp, each time the document opens.
std::string WithoutStudyStamps(const std::string& tree)
{
  static const std::regex stamp(R"(Etude \d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
  return std::regex_replace(tree, stamp, "Etude <créée à l'ouverture>");
}

// A tree whose results node names no scenario ("Résultats <Scénario 1>"): the scenario is the
// one of the study's files, which a run of a session that saved nothing wrote into a folder of
// its own, gone with the session; the file's own study folder comes back as it was.
std::string WithoutRunScenario(const std::string& tree)
{
  static const std::regex scenario(R"(^(\s*Résultats) <[^>\n]*>$)", std::regex::multiline);
  return std::regex_replace(tree, scenario, "$1");
}

// A tree without the items under "Chaines": the chains are derived from the links by a
// structure analysis or a calculation and are not stored; they come back when derived again
// (at opening only from a calculation's files), not with the file.
std::string WithoutDerivedChains(const std::string& tree)
{
  std::istringstream in(tree);
  std::string out;
  std::size_t under = std::string::npos;  // the indentation of the "Chaines" item being skipped
  for (std::string line; std::getline(in, line);) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (under != std::string::npos && indent > under) continue;
    under = line.compare(indent == std::string::npos ? 0 : indent, std::string::npos, "Chaines") == 0
                ? indent
                : std::string::npos;
    out += line + "\n";
  }
  return out;
}

// The last lines of a run's error stream, where its failure is told.
std::string Tail(const std::string& err)
{
  constexpr std::size_t kTail = 3000;
  return err.size() <= kTail ? err : "..." + err.substr(err.size() - kTail);
}

// The windows left by the random lines closed (popup, modal, sheets), the open documents and
// the tree written, the active document closed and saved on "Oui" when the save question
// comes (over its file when the session wrote something else there: an export saved under
// the assembly's name; the file dialog of a document never saved is cancelled).
const char* const kEnding =
    "timeout 60\n"
    "try window close\ntry window close\ntry window close\ntry window close\n"
    "try window close\ntry window close\ntry window close\ntry window close\n"
    "documents documents.txt\n"
    "trees before.txt\n"
    "try close\n"
    "try window saveQuestion press Oui\n"
    "try window changedOnDisk press Remplacer\n"
    "try window close\n";

const char* const kReopen =
    "tab Torvik v13.0\n"
    "trees after.txt\n"
    "quit\n"
    "try window saveQuestion press Non\n";

SeedResult RunSeed(std::uint32_t seed, const fs::path& root)
{
  SeedResult result;
  result.seed = seed;
  const RandomExample& example = RandomExampleOf(seed);
  const fs::path folder = root / ("seed-" + std::to_string(seed));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(TORVIK_SOURCE_DIR "/examples/assemblies") / example.file, folder / example.file);
  for (const std::string& step : RandomStepFiles()) {
    fs::copy_file(fs::path(TORVIK_SOURCE_DIR "/examples/step") / step, folder / step);
  }
  RandomScript random(seed, example);
  const std::string actions = random.Actions(kActionsPerScript);
  result.actions = static_cast<int>(std::count(actions.begin(), actions.end(), '\n'));
  result.script = "timeout 20\ntab Torvik v13.0\n" + actions + kEnding;
  std::ofstream(folder / "random.script") << result.script;
  const CadhostRun run = RunCadhostScript(folder, example.file, "random.script");
  result.outcome = Judge(run);
  if (result.outcome != Outcome::kPassed) {
    result.detail = Tail(run.err);
    return result;
  }
  if (!EndedOnTheExampleAlone(ReadAll(folder / "documents.txt"), folder / example.file)) {
    // Another document was active, or several were open: what was saved where is the
    // session's own, and nothing is compared.
    fs::remove_all(folder);
    return result;
  }
  // Written now: a file dialog of the session may have been answered with its name.
  std::ofstream(folder / "reopen.script") << kReopen;
  const CadhostRun reopened = RunCadhostScript(folder, example.file, "reopen.script");
  result.outcome = Judge(reopened);
  if (result.outcome != Outcome::kPassed) {
    result.detail = "reopening: " + Tail(reopened.err);
    return result;
  }
  std::string before = ReadAll(folder / "before.txt");
  std::string after = ReadAll(folder / "after.txt");
  if (NothingSaved(run)) {
    // The file is as it was: its own studies keep their names, a new one is made again, and
    // the session's runs went with it.
    before = WithoutRunScenario(WithoutStudyStamps(before));
    after = WithoutRunScenario(WithoutStudyStamps(after));
  }
  before = WithoutDerivedChains(before);
  after = WithoutDerivedChains(after);
  if (before.empty() || before != after) {
    result.outcome = Outcome::kTreeDiffers;
    result.detail = "before saving:\n" + before + "after reopening:\n" + after;
    return result;
  }
  fs::remove_all(folder);
  return result;
}

// The seeds asked by TORVIK_RANDOM_SCRIPTS ("FIRST:COUNT"), else the suite's.
void SeedsAsked(std::uint32_t& first, std::uint32_t& count)
{
  first = kSuiteFirstSeed;
  count = kSuiteSeedCount;
  const char* asked = std::getenv("TORVIK_RANDOM_SCRIPTS");
  if (asked == nullptr) return;
  unsigned long a = 0, b = 0;
  char colon = 0;
  std::istringstream in(asked);
  if (in >> a >> colon >> b && colon == ':' && b > 0) {
    first = static_cast<std::uint32_t>(a);
    count = static_cast<std::uint32_t>(b);
  }
}

unsigned JobsAsked()
{
  const char* asked = std::getenv("TORVIK_RANDOM_JOBS");
  const int jobs = asked != nullptr ? std::atoi(asked) : 2;
  return static_cast<unsigned>(std::clamp(jobs, 1, 64));
}

const char* OutcomeName(Outcome outcome)
{
  switch (outcome) {
    case Outcome::kPassed: return "passed";
    case Outcome::kSignal: return "signal";
    case Outcome::kHang: return "hang";
    case Outcome::kFailedLine: return "failed line";
    case Outcome::kTreeDiffers: return "tree differs after reopening";
    case Outcome::kOutOfContext: return "the model reached outside its document's context";
  }
  return "?";
}

// A link sheet open while the user tries to delete its link, or to build the mechanism again
// after a part was suppressed: under the open sheet those commands are greyed, so the link
// and the mechanism stay as they were; the tree saved is the tree shown, and comes back.
TEST(RandomActions, TheLinkSheetOutlivesNoneOfItsObjects)
{
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"delete tried then closed",
       "treemenu Pivot2\nwindow press \"Modifier...\"\ntreemenu Pivot2\ntry window press \"Effacer...\"\n"
       "try window 17781 press 1032\ntry window key Escape\nwindow CLinkDefineSheet close\n"},
      {"delete tried then ended",
       "treemenu Pivot2\nwindow press \"Modifier...\"\ntreemenu Pivot2\ntry window press \"Effacer...\"\n"
       "try window 17781 press 1032\ntry window key Escape\nwindow CLinkDefineSheet press 2\n"},
      {"rebuild tried after a suppression",
       "treemenu Pivot2\nwindow press \"Modifier...\"\ntry suppress Balancier-1\n"
       "try menu Torvik>Ajout des composants>Construction automatique\nwindow CLinkDefineSheet close\n"},
      {"rebuild tried then picked",
       "treemenu Pivot3\nwindow press \"Modifier...\"\nwindow press \"Suivant >\"\n"
       "try menu Torvik>Ajout des composants>Construction automatique\nclick 400 300\nclick 420 310 ctrl\n"
       "window CLinkDefineSheet close\n"},
      {"rebuild tried then saved",
       "treemenu Pivot4\nwindow press \"Modifier...\"\n"
       "try menu Torvik>Ajout des composants>Construction automatique\nwindow CLinkDefineSheet close\n"},
  };
  const fs::path root = fs::current_path() / "link-sheet";
  for (const auto& c : cases) {
    const fs::path folder = root / c.what;
    const char* const file = "four-bar-mechanism.tvkasm";
    FolderWithExample(folder, file);
    std::ofstream(folder / "sheet.script") << "tab Torvik v13.0\ntrees opened.txt\n"
                                           << c.script << "trees before.txt\nclose\n"
                                           << "try window saveQuestion press Oui\n";
    std::ofstream(folder / "reopen.script") << kReopen;
    const CadhostRun run = RunCadhostScript(folder, file, "sheet.script");
    ASSERT_EQ(Judge(run), Outcome::kPassed) << c.what << ": " << run.exitCode << "\n" << Tail(run.err);
    const CadhostRun reopened = RunCadhostScript(folder, file, "reopen.script");
    ASSERT_EQ(Judge(reopened), Outcome::kPassed) << c.what << ": " << Tail(reopened.err);
    // Nothing was deleted nor rebuilt under the sheet: the mechanism is the one opened.
    const std::string opened = ReadAll(folder / "opened.txt");
    EXPECT_NE(opened.find("Pivot4"), std::string::npos) << opened;
    EXPECT_EQ(ReadAll(folder / "before.txt"), opened) << c.what;
    EXPECT_EQ(ReadAll(folder / "after.txt"), opened) << c.what;
    // The commands that would have changed the mechanism were not offered.
    EXPECT_NE(run.err.find("greyed"), std::string::npos) << c.what << "\n" << Tail(run.err);
  }
}

// A display order chosen after a save is a change of the document: closing asks to save it,
// and the tree opened again lists the links and loads in the order the user saw.
TEST(RandomActions, TheDisplayOrderChosenAfterASaveComesBack)
{
  const struct {
    const char* node;
    const char* order;
  } cases[] = {{"Liaisons", "Par famille"}, {"Efforts", "Ordre alphabétique"}};
  const fs::path root = fs::current_path() / "display-order";
  for (const auto& c : cases) {
    const fs::path folder = root / (std::string(c.node) + " " + c.order);
    const char* const file = "slider-crank.tvkasm";
    FolderWithExample(folder, file);
    std::ofstream(folder / "order.script") << "tab Torvik v13.0\nmenu Torvik>Ajout des composants>Construction automatique\n"
                                           << "save\ntreemenu " << c.node << "\nwindow press Affichage\n"
                                           << "window press \"" << c.order << "\"\ntrees before.txt\nclose\n"
                                           << "window saveQuestion press Oui\n";
    std::ofstream(folder / "reopen.script") << kReopen;
    const CadhostRun run = RunCadhostScript(folder, file, "order.script");
    ASSERT_EQ(Judge(run), Outcome::kPassed) << c.node << " " << c.order << ": " << Tail(run.err);
    const CadhostRun reopened = RunCadhostScript(folder, file, "reopen.script");
    ASSERT_EQ(Judge(reopened), Outcome::kPassed) << c.node << " " << c.order << ": " << Tail(reopened.err);
    const std::string before = ReadAll(folder / "before.txt");
    EXPECT_NE(before.find("Glissière2"), std::string::npos) << before;
    EXPECT_EQ(ReadAll(folder / "after.txt"), before) << c.node << " " << c.order;
  }
  fs::remove_all(root);
}

// "Calcul mécanique..." chosen again, and the tree's commands used, while the start questions
// of the calculation window are asked: the menus and the tree are greyed from the opening on,
// the window's bridge stays, and the assembly, not changed, opens again as it was opened.
TEST(RandomActions, TheCalculationIsNotStartedAgainWhileItsWindowOpens)
{
  const fs::path folder = fs::current_path() / "calculation-opening";
  const char* const file = "four-bar-mechanism.tvkasm";
  FolderWithExample(folder, file);
  std::ofstream(folder / "start.script") << "tab Torvik v13.0\ntrees opened.txt\n"
                                         << "menu Torvik>Analyse>Calcul mécanique...\n"
                                         << "try menu Torvik>Analyse>Calcul mécanique...\n"
                                         << "try treemenu Pivot1\ntry window press \"Effacer...\"\n"
                                         << "try window close\ntry window close\ntry window close\n"
                                         << "trees before.txt\nclose\ntry window saveQuestion press Oui\n";
  std::ofstream(folder / "reopen.script") << kReopen;
  const CadhostRun run = RunCadhostScript(folder, file, "start.script");
  ASSERT_EQ(Judge(run), Outcome::kPassed) << run.exitCode << "\n" << Tail(run.err);
  EXPECT_NE(run.err.find("the menu item Torvik>Analyse>Calcul mécanique... is greyed"), std::string::npos)
      << Tail(run.err);
  const CadhostRun reopened = RunCadhostScript(folder, file, "reopen.script");
  ASSERT_EQ(Judge(reopened), Outcome::kPassed) << Tail(reopened.err);
  // The mechanism's branch, down to the analysis node, as opened (the results node names
  // the scenario that the cancelled start saved).
  auto mechanism = [](const std::string& tree) { return tree.substr(0, tree.find("\n    Analyse\n")); };
  const std::string opened = ReadAll(folder / "opened.txt");
  const std::string before = ReadAll(folder / "before.txt");
  EXPECT_NE(opened.find("Pivot1"), std::string::npos) << opened;
  EXPECT_EQ(mechanism(before), mechanism(opened));
  // The document was not changed, so not saved: it opens again as it was opened, the scenario
  // the cancelled start wrote gone with the window's run folder.
  EXPECT_EQ(ReadAll(folder / "after.txt"), opened);
}

// The result windows open over computed results while the mechanism is built again, or while
// the document closes: as under every window of the add-in, the rebuild is greyed (the results
// stay) and the document cannot be closed under the window (the CAD program's interface is
// blocked while it is open); the window closed, the document closes.
TEST(RandomActions, TheResultWindowsOutliveNoneOfTheirMechanisms)
{
  const char* const kCompute =
      "timeout 120\ntab Torvik v13.0\nmenu Torvik>Analyse>Calcul mécanique...\n"
      "window \"Analyse du mécanisme\" press Continuer\nwindow press Calcul\nwindow wait Calcul enabled\n"
      "window press \"Sortie du Calcul\"\ntrees computed.txt\n";
  const char* const kRebuild = "try menu Torvik>Ajout des composants>Construction automatique\n";
  const char* const kClose = "close\ntry window saveQuestion press Non\n";
  const struct {
    const char* what;
    const char* open;
    const char* title;
    bool closed;  // the document closed under the window, else the mechanism rebuilt
  } cases[] = {
      {"simple, rebuilt", "treemenu Bielle<1>\nwindow press \"Résultats...\"\n", "Consultation de résultats", false},
      {"simple, closed", "treemenu Bielle<1>\nwindow press \"Résultats...\"\n", "Consultation de résultats", true},
      {"parametric, rebuilt", "menu Torvik>Résultats>Courbes>Paramétrées...\n", "Courbes paramétrées", false},
      {"parametric, closed", "menu Torvik>Résultats>Courbes>Paramétrées...\n", "Courbes paramétrées", true},
      {"multiple, closed", "menu Torvik>Résultats>Courbes>Multiples...\n", "Courbes multiples", true},
  };
  const fs::path root = fs::current_path() / "result-windows";
  for (const auto& c : cases) {
    const fs::path folder = root / c.what;
    const char* const file = "four-bar-mechanism.tvkasm";
    FolderWithExample(folder, file);
    std::ofstream script(folder / "windows.script");
    script << kCompute << c.open << "window dump opened.txt\n";
    if (c.closed) {
      script << "try close\ntrees kept.txt\nwindow close\n" << kClose;
    } else {
      script << kRebuild << "trees rebuilt.txt\nwindow close\n" << kClose;
    }
    script.close();
    const CadhostRun run = RunCadhostScript(folder, file, "windows.script");
    ASSERT_EQ(Judge(run), Outcome::kPassed) << c.what << ": " << run.exitCode << "\n" << Tail(run.err);
    EXPECT_NE(ReadAll(folder / "opened.txt").find(c.title), std::string::npos) << c.what;
    if (c.closed) {
      EXPECT_NE(run.err.find(": try close\n  skipped"), std::string::npos) << c.what << "\n" << Tail(run.err);
      EXPECT_EQ(ReadAll(folder / "kept.txt"), ReadAll(folder / "computed.txt")) << c.what;
    } else {
      // Greyed, not refused by a message: the mechanism and its results as computed.
      EXPECT_NE(run.err.find("Construction automatique is greyed"), std::string::npos)
          << c.what << "\n" << Tail(run.err);
      EXPECT_EQ(run.out.find("est ouvert dans la fenêtre"), std::string::npos) << c.what << "\n" << run.out;
      EXPECT_EQ(ReadAll(folder / "rebuilt.txt"), ReadAll(folder / "computed.txt")) << c.what;
    }
  }
}

// The CAD program's own changes of the assembly (rebuild, move, suppress, unsuppress, another
// configuration), with results computed or not: each notice reaches the model in its
// document's context, never outside it.
TEST(RandomActions, TheCadProgramsOwnChangesReachTheModelInTheirDocumentsContext)
{
  const char* const kCompute =
      "menu Torvik>Analyse>Calcul mécanique...\nwindow \"Analyse du mécanisme\" press Continuer\n"
      "window press Calcul\nwindow wait Calcul enabled\nwindow press \"Sortie du Calcul\"\n";
  const struct {
    const char* what;
    const char* change;
  } cases[] = {
      {"rebuild", "rebuild\n"},
      {"move", "move Manivelle-1 0 0 0.001\n"},
      {"suppress", "suppress Balancier-1\n"},
      {"suppress then unsuppress", "suppress Balancier-1\nunsuppress Balancier-1\n"},
      {"configuration", "configuration Sans balancier\nconfiguration Défaut\n"},
  };
  const fs::path root = fs::current_path() / "cad-notices";
  for (bool computed : {false, true}) {
    for (const auto& c : cases) {
      const std::string what = std::string(c.what) + (computed ? ", computed" : "");
      const fs::path folder = root / what;
      const char* const file = "four-bar-mechanism.tvkasm";
      FolderWithExample(folder, file);
      std::ofstream(folder / "notices.script") << "timeout 120\ntab Torvik v13.0\n"
                                               << (computed ? kCompute : "") << c.change << "rebuild\n"
                                               << "close\ntry window saveQuestion press Non\n";
      const CadhostRun run = RunCadhostScript(folder, file, "notices.script");
      EXPECT_EQ(Judge(run), Outcome::kPassed) << what << ": " << run.exitCode << "\n" << Tail(run.err);
    }
  }
}

// The processes whose working folder is `folder`: cadhost run there, and what it started.
std::vector<std::string> ProcessesWorkingIn(const fs::path& folder)
{
  std::vector<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    if (fs::read_symlink(entry.path() / "cwd", gone) == folder) found.push_back(pid + " " + ReadAll(entry.path() / "comm"));
  }
  return found;
}

// "Import Excel..." starts the converter, which runs on its own after cadhost ends, as a user
// wants; a script's run ends it with cadhost, so the scripts that choose it leave nothing.
TEST(RandomActions, TheProgramsAScriptStartsEndWithItsRun)
{
  const fs::path folder = fs::current_path() / "started-programs";
  const char* const file = "four-bar-mechanism.tvkasm";
  FolderWithExample(folder, file);
  std::ofstream(folder / "import.script") << "tab Torvik v13.0\nmenu Torvik>Courbes>Import Excel...\n"
                                          << "menu Torvik>Courbes>Import Excel...\nquit\n";
  const CadhostRun run = RunCadhostScript(folder, file, "import.script");
  ASSERT_EQ(Judge(run), Outcome::kPassed) << run.exitCode << "\n" << Tail(run.err);
  EXPECT_EQ(ProcessesWorkingIn(folder), std::vector<std::string>{});
}

TEST(RandomActions, NoSignalNoHangAndTheSavedTreeComesBack)
{
  std::uint32_t first = 0, count = 0;
  SeedsAsked(first, count);
  const fs::path root = fs::current_path() / "random-actions";
  fs::create_directories(root);
  std::vector<SeedResult> results(count);
  std::atomic<std::uint32_t> next{0};
  std::mutex print;
  auto work = [&] {
    for (std::uint32_t i; (i = next++) < count;) {
      results[i] = RunSeed(first + i, root);
      if (results[i].outcome != Outcome::kPassed) {
        std::lock_guard lock(print);
        std::cerr << "seed " << results[i].seed << " (" << RandomExampleOf(results[i].seed).file
                  << "): " << OutcomeName(results[i].outcome) << "\n";
      }
    }
  };
  std::vector<std::thread> jobs;
  for (unsigned j = 0; j < std::min<unsigned>(JobsAsked(), count); ++j) jobs.emplace_back(work);
  for (std::thread& job : jobs) job.join();

  int actions = 0, counts[6] = {0, 0, 0, 0, 0, 0};
  for (const SeedResult& r : results) {
    actions += r.actions;
    ++counts[static_cast<int>(r.outcome)];
  }
  std::printf("random actions: %u scripts (seeds %u to %u), %d actions: %d passed, %d signals, %d hangs, %d failed "
              "lines, %d trees differing after reopening, %d out of context\n",
              count, first, first + count - 1, actions, counts[0], counts[1], counts[2], counts[3], counts[4],
              counts[5]);
  for (const SeedResult& r : results) {
    EXPECT_EQ(r.outcome, Outcome::kPassed)
        << "seed " << r.seed << " on " << RandomExampleOf(r.seed).file << ": " << OutcomeName(r.outcome)
        << " (script kept in " << (root / ("seed-" + std::to_string(r.seed))).string()
        << "; TORVIK_RANDOM_SCRIPTS=" << r.seed << ":1 runs it alone)\n"
        << r.detail << "\nthe script:\n"
        << r.script;
  }
}

}  // namespace
}  // namespace tvk_model_test
