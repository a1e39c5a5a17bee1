// What belongs to an assembly, as a user meets it in the CAD program: the study folder and
// the computation log beside the assembly however its file was named on the command line
// (a bare name from its own folder included), one result set per copy of an assembly, and
// the save question before a changed mechanism is dropped, with each of its three answers.
#include "cadhost_script.h"
#include "platform/tests/config_home.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The braced folders in a folder.
std::vector<fs::path> StudyFolders(const fs::path& folder)
{
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory() && entry.path().filename().string().front() == '{') found.push_back(entry.path());
  }
  return found;
}

class DocumentFiles : public ::testing::Test {
 protected:
  DocumentFiles()
  {
    UseFreshConfigHome();
    root = fs::temp_directory_path() / ("tvk-document-files-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~DocumentFiles() override
  {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // A folder holding a copy of the example under its own name.
  fs::path CopyExample(const std::string& folderName, const std::string& example)
  {
    const fs::path folder = root / folderName;
    fs::create_directories(folder);
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/" + example, folder / example);
    return folder;
  }

  // Runs a script on the assembly named by its bare file name, from its folder; the run's
  // standard output, the test failed when the script did not end well.
  std::string Run(const fs::path& folder, const std::string& assembly, const std::string& script)
  {
    std::ofstream(folder / "run.script") << "timeout 120\n" << script;
    const CadhostRun run = RunCadhostScript(folder, assembly, "run.script");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }

  fs::path root;
};

#define TVK_COMPUTE_AND_SAVE                          \
  "menu Torvik>Analyse>Calcul mécanique...\n"          \
  "window \"Analyse du mécanisme\" press Continuer\n" \
  "window press Calcul\n"                              \
  "window wait Calcul enabled\n"                       \
  "window press \"Sortie du Calcul\"\n"                \
  "save\n"
constexpr const char* kComputeAndSave = TVK_COMPUTE_AND_SAVE "quit\n";

}  // namespace

// Two copies of the stored four-bar, each opened by its bare file name from its own folder,
// computed, saved and opened again: each keeps its results in the study folder beside it (its
// run's own), its log holds the run, and the results menus are
// available after the reopening.
TEST_F(DocumentFiles, EachCopyComputesBesideItselfAndFindsItsResultsAgain)
{
  const std::string assembly = "four-bar-mechanism.tvkasm";
  for (const char* name : {"premier", "second"}) {
    const fs::path folder = CopyExample(name, assembly);
    Run(folder, assembly, kComputeAndSave);
    const std::vector<fs::path> studies = StudyFolders(folder);
    ASSERT_EQ(studies.size(), 1u) << name;
    EXPECT_GT(fs::file_size(studies.front() / "four-bar-mechanism.trs"), 0u) << name;
    const std::string log = ReadAll(folder / "four-bar-mechanism.log");
    for (const char* line : {"Début du calcul", "Nombre de positions : ", "Fin du calcul"}) {
      EXPECT_NE(log.find(line), std::string::npos) << name << ": " << line << " not in\n" << log;
    }
    const std::string menus = Run(folder, assembly, "menus -\nquit\n");
    EXPECT_NE(menus.find("Torvik>Résultats>Simulation...\n"), std::string::npos) << menus;
    EXPECT_EQ(menus.find("Torvik>Résultats>Simulation... [grisé]"), std::string::npos) << menus;
  }
  // Each run took a folder of its own beside its copy: they share nothing.
  const fs::path first = StudyFolders(root / "premier").front(), second = StudyFolders(root / "second").front();
  EXPECT_NE(first.filename(), second.filename());
  EXPECT_NE(fs::canonical(first), fs::canonical(second));
}

// An assembly whose folder and name hold accented letters ("Études", "bielle-manivelle-éé")
// is computed, saved, archived, its curve exported, saved under a new name and opened again
// with its results, as any other.
TEST_F(DocumentFiles, AnAssemblyInAFolderWithAccentsComputesArchivesAndReopens)
{
  const fs::path folder = root / "Études";
  fs::create_directories(folder);
  const std::string assembly = "bielle-manivelle-éé.tvkasm";
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", folder / assembly);
  const std::string out = Run(folder, assembly,
                              TVK_COMPUTE_AND_SAVE
                              "menu Torvik>Archivage\n"
                              "window 18107 press Archiver\n"
                              // The rocker's speed as a curve, shown and exported twice.
                              "tab \"Torvik v13.0\"\n"
                              "treemenu Courbes\n"
                              "window press Ajouter\n"
                              "window press Simple...\n"
                              "window 17793 type 1025 Balancier<1>\n"
                              "window 17793 press Vitesse\n"
                              "window 17793 press Rotation\n"
                              "window 17793 press Ajout\n"
                              "treemenu Courbe1\n"
                              "window press Afficher\n"
                              "window rightclick 1013\n"
                              "window press \"Enregistrer les données\"\n"
                              "window file vitesse-é.crb\n"
                              "window rightclick 1013\n"
                              "window press \"Enregistrer les données\"\n"
                              "window file vitesse-é.xlsx\n"
                              "window close\n"
                              // Saved under a new name with accents: its study folder beside it.
                              "save copie-éé.tvkasm\n"
                              "quit\n");
  EXPECT_NE(out.find("Fichier archive créé avec succès"), std::string::npos) << out;
  const std::vector<fs::path> studies = StudyFolders(folder);
  ASSERT_EQ(studies.size(), 2u);
  const fs::path first = fs::exists(studies[0] / "bielle-manivelle-éé.trs") ? studies[0] : studies[1];
  const fs::path copy = first == studies[0] ? studies[1] : studies[0];
  EXPECT_GT(fs::file_size(first / "bielle-manivelle-éé.trs"), 0u);
  EXPECT_EQ(fs::file_size(copy / "copie-éé.trs"), fs::file_size(first / "bielle-manivelle-éé.trs"));
  EXPECT_TRUE(fs::is_regular_file(folder / "copie-éé.tvkasm"));
  // The exports: a curve file of the speed in its unit, and a whole workbook.
  const std::string curve = ReadAll(folder / "vitesse-é.crb");
  EXPECT_EQ(curve.rfind("20020704", 0), 0u) << curve;
  EXPECT_NE(curve.find("rad/s"), std::string::npos) << curve;
  const std::string workbook = ReadAll(folder / "vitesse-é.xlsx");
  ASSERT_GT(workbook.size(), 22u);
  EXPECT_EQ(workbook.compare(workbook.size() - 22, 4, "PK\x05\x06"), 0);
  EXPECT_NE(ReadAll(folder / "bielle-manivelle-éé.log").find("Fin du calcul"), std::string::npos);
  const std::string archive = ReadAll(folder / "bielle-manivelle-éé.zip");
  EXPECT_NE(archive.find("bielle-manivelle-éé.tvkasm"), std::string::npos);
  EXPECT_NE(archive.find("bielle-manivelle-éé.vsc"), std::string::npos);
  const std::string menus = Run(folder, assembly, "menus -\nquit\n");
  EXPECT_NE(menus.find("Torvik>Résultats>Simulation...\n"), std::string::npos) << menus;
  EXPECT_EQ(menus.find("Torvik>Résultats>Simulation... [grisé]"), std::string::npos) << menus;
}

// The four-bar built, then closed or quit: "Annuler" keeps it open with its mechanism, "Non"
// drops the mechanism, "Oui" saves it, and it is there when opened again.
TEST_F(DocumentFiles, TheSaveQuestionKeepsDropsOrSavesTheChangedMechanism)
{
  const std::string assembly = "four-bar.tvkasm";
  const fs::path folder = CopyExample("question", assembly);
  const std::string original = ReadAll(folder / assembly);
  // Whether the tree the script wrote to that file shows the built mechanism (its crank).
  const auto built = [&](const char* trees) { return ReadAll(folder / trees).find("Manivelle<1>") != std::string::npos; };
  Run(folder, assembly,
      "menu Torvik>Ajout des composants>Construction automatique\n"
      "close\n"
      "window saveQuestion press Annuler\n"
      "trees kept.txt\n"
      "close\n"
      "window saveQuestion press Non\n");
  EXPECT_TRUE(built("kept.txt"));
  EXPECT_EQ(ReadAll(folder / assembly), original);

  Run(folder, assembly,
      "trees dropped.txt\n"
      "menu Torvik>Ajout des composants>Construction automatique\n"
      "quit\n"
      "window saveQuestion press Oui\n");
  EXPECT_FALSE(built("dropped.txt"));
  EXPECT_NE(ReadAll(folder / assembly), original);

  Run(folder, assembly, "trees reopened.txt\nquit\n");
  EXPECT_TRUE(built("reopened.txt"));
}

}  // namespace tvk_model_test
