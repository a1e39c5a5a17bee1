// The study archive: the entry names and the archive's name, then "Archivage" of the menu in
// the add-in hosted as the CAD program hosts it, on a copy of the four-bar with a linked
// document and its study's files: the archive read back with libzip (names and bytes) and
// tested by unzip; missing files, files outside any common folder, an archive that cannot be
// written.
#include "addin/host/fmview.h"
#include "addin/host/study_archive.h"
#include "addin/host/studylist.h"
#include "addin/host/torvik_app.h"
#include "addin/model/casestudy.h"
#include "addin/model/mechanism.h"
#include "addin/ui/modal_runner.h"
#include "addin/ui/study_dialogs.h"
#include "cadhost_script.h"
#include "dialog_controls.h"
#include "platform/texts/encoding.h"
#include "platform/cad/codes.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/files/replacing_file.h"
#include "platform/tests/kill_loop.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using namespace torvik_10102006;
using tvk_dialog_test::Control;

namespace {

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every entry of a zip file with its bytes, read with libzip.
std::map<std::string, std::string> ReadZip(const fs::path& path)
{
  std::map<std::string, std::string> entries;
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) continue;
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    entries[stat.name] = bytes;
  }
  zip_close(archive);
  return entries;
}

TEST(StudyArchiveNames, TheArchiveTakesZipAndEntriesStayBelowTheRoot)
{
  struct NameCase {
    const wchar_t* given;
    const wchar_t* archive;
  };
  for (const NameCase& c : {NameCase{L"/d/archive", L"/d/archive.zip"}, NameCase{L"/d/archive.tar", L"/d/archive.zip"},
                            NameCase{L"/d.v2/archive", L"/d.v2/archive.zip"}, NameCase{L"/d/a.zip", L"/d/a.zip"}}) {
    EXPECT_EQ(CStudyArchive::ArchivePathFor(c.given), c.archive);
  }
  struct RootCase {
    std::vector<std::wstring> files;
    const wchar_t* root;
  };
  const RootCase roots[] = {
      {{L"/p/etude/a.tvkasm", L"/p/etude/{1}/a.vsc"}, L"/p/etude/"},
      {{L"/p/etude/a.tvkasm", L"/p/Notes/calcul.xls"}, L"/p/"},
      {{L"/p/etude/a.tvkasm", L"/P/ETUDE/b.txt"}, L""},           // two trees: names keep their case
      {{L"/p/etude/a.tvkasm", L"/q/b.txt"}, L""},                  // "/" alone is no root
      {{L"/p/etude/a.tvkasm", L"/p/etude/../x/b.txt"}, L"/p/"},     // normalised
  };
  for (const RootCase& c : roots) EXPECT_EQ(CStudyArchive::GetCommonRootFolder(c.files[0], c.files), c.root);
  EXPECT_EQ(CStudyArchive::EntryName(L"/p/etude/{1}/a.vsc", L"/p/"), "etude/{1}/a.vsc");
  EXPECT_EQ(CStudyArchive::EntryName(L"/p/x/../../q/a.vsc", L"/p/"), "");
  EXPECT_EQ(CStudyArchive::EntryName(L"/q/a.vsc", L"/p/"), "");
  EXPECT_EQ(CStudyArchive::EntryName(L"/p/a.vsc", L""), "");
  EXPECT_EQ(CStudyArchive::EntryName(L"/P/a.vsc", L"/p/"), "");
  EXPECT_EQ(CStudyArchive::EntryName(L"/p/w\\..\\..\\v", L"/p/"), "");
}

TEST(StudyArchiveNames, APartDocumentIsRefusedAfterTheDialog)
{
  const std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  const auto part = application->NewDocument(tvk::cad::kDocPart, "piece");
  ASSERT_NE(part, nullptr);
  ModelContext context;
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  context.messages = messages;
  ModelContextScope scope(context);
  std::wstring proposed;
  const ModalRunner previous = SetModalRunner([&](QDialog& window) {
    window.show();
    proposed = Control<QLineEdit>(window, CUnfragAndZipDlg::kIdFile)->text().toStdWString();
    Control<QPushButton>(window, CHelpDialog::kIdOk)->click();
    return window.result();
  });
  CStudyArchive::UnfragAndZip(part, nullptr);
  SetModalRunner(previous);
  EXPECT_EQ(proposed, L"Dummy.zip");  // a document never saved has no name to give
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Only works with assemblies !!!");
  EXPECT_FALSE(fs::exists("Dummy.zip"));
}

// The four-bar with its stored mechanism, copied into <base>/projet, a note in <base>/Notes
// linked to its study as "../Notes/calcul.txt", the study's files in its folder.
class StudyArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    UseFreshConfigHome();
    base = fs::current_path() / ("archive-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    fs::create_directories(base / "projet");
    fs::create_directories(base / "Notes");
    std::ofstream(base / "Notes" / "calcul.txt") << "note de calcul\n";
    assembly = base / "projet" / "quadrilatere.tvkasm";
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", assembly);
    tvk::cad::SetTabWindowFactory(application, [this](const std::shared_ptr<tvk::cad::ModelDoc>&, const std::string&) {
      tab = std::make_unique<QWidget>();
      tab->show();
      return static_cast<void*>(tab.get());
    });
    std::string error;
    ASSERT_TRUE(harness.Load(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
    ASSERT_TRUE(harness.User().Open(assembly.string(), &error)) << error;
    view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    study = view->Studies().GetCurrent();
    study->GetLinkedDocuments() = {L"../Notes/calcul.txt"};
    ModelContextScope scope(view->Context());
    std::wstring folder, name;
    ASSERT_TRUE(study->GetMechanism().GetStudyFolder(folder, name));
    studyFolder = folder;
    fs::create_directories(fs::path(folder));
    std::ofstream(fs::path(folder) / (name + L".vsc")) << "conditions\n";
    std::ofstream(fs::path(folder) / (name + L".trs"), std::ios::binary) << std::string("\x01\x02\x03\x00results", 11);
  }
  void TearDown() override
  {
    harness.Unload();
    tvk::cad::SetTabWindowFactory(application, nullptr);
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
  /// "Archivage" of the menu; the dialog answered by `answer` (which names the button).
  void Archive(const std::function<int(CUnfragAndZipDlg&)>& answer)
  {
    const ModalRunner previous = SetModalRunner([&](QDialog& window) {
      auto* dialog = dynamic_cast<CUnfragAndZipDlg*>(&window);
      EXPECT_NE(dialog, nullptr);
      if (dialog == nullptr) return 0;
      window.show();
      proposed = Control<QLineEdit>(window, CUnfragAndZipDlg::kIdFile)->text().toStdWString();
      Control<QPushButton>(window, answer(*dialog))->click();
      return window.result();
    });
    EXPECT_TRUE(harness.RunMenuItem("&Torvik", "&Archivage"));
    SetModalRunner(previous);
  }
  std::vector<std::wstring> Texts()
  {
    std::vector<std::wstring> texts;
    for (const auto& message : harness.Messages().Messages()) texts.push_back(message.text);
    return texts;
  }
  /// The entry name of a study file: the study folder's last part and the file.
  std::string StudyEntry(const char* extension) const
  {
    return "projet/" + fs::path(studyFolder).filename().string() + "/quadrilatere" + extension;
  }

  std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  tvk::cad::testing::AddinHarness harness{application};
  std::unique_ptr<QWidget> tab;
  fs::path base, assembly;
  std::wstring studyFolder;
  std::wstring proposed;
  CFMView* view = nullptr;
  CCaseStudy* study = nullptr;
};

TEST_F(StudyArchiveTest, TheAssemblyItsDocumentAndItsStudyFilesArePackedByteForByte)
{
  Archive([](CUnfragAndZipDlg&) { return CHelpDialog::kIdOk; });
  EXPECT_EQ(proposed, (base / "projet" / "quadrilatere.zip").wstring());
  const fs::path zip = base / "projet" / "quadrilatere.zip";
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Fichier archive créé avec succès\nRéduction totale de taille est de "
                                               L": 0 octest\n\n"});
  const auto entries = ReadZip(zip);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : entries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Notes/calcul.txt", "projet/quadrilatere.tvkasm", StudyEntry(".vsc")}));
  // Each entry holds its file's bytes; the assembly as it was saved for the archive.
  for (const auto& [name, bytes] : entries) EXPECT_EQ(bytes, ReadFile(base / name)) << name;
  QProcess unzip;
  unzip.start("unzip", {"-t", QString::fromStdString(zip.string())});
  ASSERT_TRUE(unzip.waitForFinished(60000));
  EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
  // No temporary file is left beside the archive.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(base / "projet")) {
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  // (The computation log of the tab is there too.)
  EXPECT_EQ(files, (std::vector<std::string>{"quadrilatere.log", "quadrilatere.tvkasm", "quadrilatere.zip"}));

  // The results only when asked for, into the name typed (".zip" given to it).
  harness.Messages();
  Archive([&](CUnfragAndZipDlg& dialog) {
    Control<QCheckBox>(dialog, CUnfragAndZipDlg::kIdSaveResults)->setChecked(true);
    Control<QLineEdit>(dialog, CUnfragAndZipDlg::kIdFile)->setText(QString::fromStdString((base / "avec.tar").string()));
    return CHelpDialog::kIdOk;
  });
  const auto withResults = ReadZip(base / "avec.zip");
  ASSERT_EQ(withResults.count(StudyEntry(".trs")), 1u);
  EXPECT_EQ(withResults.at(StudyEntry(".trs")), std::string("\x01\x02\x03\x00results", 11));
  EXPECT_EQ(withResults.size(), 4u);
}

TEST_F(StudyArchiveTest, AMissingDocumentIsAskedAboutAndNoWritesNothing)
{
  study->GetLinkedDocuments().push_back(L"absent.doc");
  harness.Messages().QueueAnswer(tvk::ui::ButtonNo);
  Archive([](CUnfragAndZipDlg&) { return CHelpDialog::kIdOk; });
  const std::wstring missing = (base / "projet" / "absent.doc").wstring();
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Les fichiers suivants n'ont pas été trouvés :\n\n   " + missing +
                                               L"\n\n\nVoulez-vous continuer ?"});
  EXPECT_FALSE(fs::exists(base / "projet" / "quadrilatere.zip"));
  // "Annuler" in the dialog: nothing at all.
  Archive([](CUnfragAndZipDlg&) { return CHelpDialog::kIdCancel; });
  EXPECT_EQ(Texts().size(), 1u);
  EXPECT_FALSE(fs::exists(base / "projet" / "quadrilatere.zip"));
}

TEST_F(StudyArchiveTest, FilesSharingNoFolderGoUnderFailureWithTheirList)
{
  // A document in another tree: the files share "/" only.
  const fs::path outside = fs::temp_directory_path() / ("tvk-outside-" + std::to_string(::getpid()));
  fs::create_directories(outside / "a");
  fs::create_directories(outside / "b");
  std::ofstream(outside / "a" / "calcul.txt") << "autre note\n";
  std::ofstream(outside / "b" / "calcul.txt") << "troisième note\n";
  study->GetLinkedDocuments() = {(outside / "a" / "calcul.txt").wstring(), (outside / "b" / "calcul.txt").wstring()};
  if (base.string().rfind(outside.parent_path().string(), 0) == 0) GTEST_SKIP() << "the test folder is below " << outside;
  Archive([](CUnfragAndZipDlg&) { return CHelpDialog::kIdOk; });
  const auto entries = ReadZip(base / "projet" / "quadrilatere.zip");
  EXPECT_EQ(entries.count("__Failure__/quadrilatere.tvkasm"), 1u);
  ASSERT_EQ(entries.count("__Failure__/calcul.txt"), 1u);
  ASSERT_EQ(entries.count("__Failure__/calcul (2).txt"), 1u);
  EXPECT_EQ(entries.at("__Failure__/calcul.txt"), "autre note\n");
  EXPECT_EQ(entries.at("__Failure__/calcul (2).txt"), "troisième note\n");
  ASSERT_EQ(entries.count("__Failure__/errors.txt"), 1u);
  EXPECT_NE(entries.at("__Failure__/errors.txt").find((outside / "b" / "calcul.txt").string()), std::string::npos);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find(L"Note:\nLes fichiers suivants sont localisés sur un disque différent\n"), std::wstring::npos);
  EXPECT_NE(Texts()[0].find(L"   " + (outside / "a" / "calcul.txt").wstring() + L"\n"), std::wstring::npos);
  EXPECT_NE(Texts()[0].find(L"Ils ont quand même été archivés dans un répertoire nommé <__Failure__>"), std::wstring::npos);
  for (const auto& [name, bytes] : entries) {
    EXPECT_EQ(name.find(".."), std::string::npos);
    EXPECT_NE(name.front(), '/');
  }
  fs::remove_all(outside);
}

// Files whose names differ only by case, hold accents or hold backslashes: each packed once,
// under an entry of its own that no unzip tool reads as a path out of its folder.
TEST_F(StudyArchiveTest, EveryFileGetsOneEntryOfItsOwnWhateverItsName)
{
  std::ofstream(base / "Notes" / "Calcul.txt") << "autre casse\n";
  std::ofstream(base / "Notes" / "note-é.txt") << "accent\n";
  std::ofstream(base / "Notes" / "w\\..\\..\\v") << "barres\n";
  study->GetLinkedDocuments() = {L"../Notes/calcul.txt", L"../Notes/Calcul.txt", L"../Notes/note-é.txt",
                                 L"../Notes/w\\..\\..\\v"};
  Archive([](CUnfragAndZipDlg&) { return CHelpDialog::kIdOk; });
  const fs::path zip = base / "projet" / "quadrilatere.zip";
  const auto entries = ReadZip(zip);
  EXPECT_EQ(entries.count("Notes/calcul.txt"), 1u);
  EXPECT_EQ(entries.count("Notes/Calcul.txt"), 1u);
  ASSERT_EQ(entries.count("Notes/note-é.txt"), 1u);
  EXPECT_EQ(entries.at("Notes/Calcul.txt"), "autre casse\n");
  EXPECT_EQ(entries.at("Notes/note-é.txt"), "accent\n");
  int barres = 0;
  for (const auto& [name, bytes] : entries) {
    EXPECT_EQ(name.find('\\'), std::string::npos) << name;
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    barres += bytes == "barres\n";
  }
  EXPECT_EQ(barres, 1);
  // The assembly, the study's conditions, four notes and the failure list.
  EXPECT_EQ(entries.size(), 7u);
  QProcess unzip;
  unzip.start("unzip", {"-t", QString::fromStdString(zip.string())});
  ASSERT_TRUE(unzip.waitForFinished(60000));
  EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

TEST_F(StudyArchiveTest, AnArchiveThatCannotBeWrittenLeavesWhatWasThere)
{
  // The target's name is taken by a folder holding a file.
  const fs::path blocked = base / "projet" / "bloque.zip";
  fs::create_directories(blocked);
  std::ofstream(blocked / "garde.txt") << "gardé\n";
  Archive([&](CUnfragAndZipDlg& dialog) {
    Control<QLineEdit>(dialog, CUnfragAndZipDlg::kIdFile)->setText(QString::fromStdString(blocked.string()));
    return CHelpDialog::kIdOk;
  });
  // The message names the file, in an information box.
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Impossible de créer le fichier archive\n" + blocked.wstring()});
  EXPECT_EQ(harness.Messages().Messages().back().icon, tvk::ui::MessageIcon::Information);
  EXPECT_EQ(ReadFile(blocked / "garde.txt"), "gardé\n");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(base / "projet")) {
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"quadrilatere.log", "quadrilatere.tvkasm"}));  // no partial archive
}

// The assembly's save fails (its file's name taken by a folder): the box says the procedure
// is aborted and gives the save's own reason, naming the file, and no archive is made.
TEST_F(StudyArchiveTest, ASaveThatFailsAbortsWithItsReason)
{
  fs::remove(assembly);
  fs::create_directories(assembly / "occupe");
  Archive([](CUnfragAndZipDlg&) { return CHelpDialog::kIdOk; });
  ASSERT_EQ(Texts().size(), 1u);
  const std::wstring expected =
      std::wstring(CStudyArchive::kSaveFailedText) + L"\nimpossible d'écrire " + assembly.wstring() + L" : ";
  EXPECT_EQ(Texts()[0].rfind(expected, 0), 0u) << tvk::WideToUtf8(Texts()[0]);
  EXPECT_GT(Texts()[0].size(), expected.size());  // the system's reason follows
  EXPECT_EQ(Texts()[0].find(L"(file)"), std::wstring::npos);
  EXPECT_FALSE(fs::exists(base / "projet" / "quadrilatere.zip"));
}

// An archive named by a symbolic link goes to the file the link points to, and the link stays.
TEST_F(StudyArchiveTest, AnArchiveNamedByALinkGoesToTheFileItPointsTo)
{
  fs::create_directories(base / "archives");
  std::ofstream(base / "archives" / "quadrilatere.zip") << "ancienne archive";
  const fs::path link = base / "lien.zip";
  fs::create_symlink(fs::path("archives") / "quadrilatere.zip", link);
  Archive([&](CUnfragAndZipDlg& dialog) {
    Control<QLineEdit>(dialog, CUnfragAndZipDlg::kIdFile)->setText(QString::fromStdString(link.string()));
    return CHelpDialog::kIdOk;
  });
  EXPECT_TRUE(fs::is_symlink(link));
  const auto entries = ReadZip(base / "archives" / "quadrilatere.zip");
  EXPECT_EQ(entries.count("projet/quadrilatere.tvkasm"), 1u);
  // No temporary stays beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(base / "archives"), fs::directory_iterator()), 1);
}

// Archives made by a child process killed at random instants: the previous archive stays byte
// for byte or the new one is whole, and once the next start has cleaned up no temporary of
// the archive or of the assembly's save is left.
TEST_F(StudyArchiveTest, AnArchiveKilledAtAnyInstantLeavesTheOldOneOrTheNewOneWhole)
{
  const fs::path temporaries = base / "tmp";
  fs::create_directories(temporaries);
  const char* previousTmp = std::getenv("TMPDIR");
  const std::string keptTmp = previousTmp != nullptr ? previousTmp : "";
  setenv("TMPDIR", temporaries.c_str(), 1);
  // Results that do not pack small, so that kills fall while they are packed.
  std::string results(std::size_t{6} << 20, '\0');
  std::mt19937 bytes(76);
  for (char& c : results) c = static_cast<char>(bytes());
  const fs::path trs = fs::path(studyFolder) / "quadrilatere.trs";
  std::ofstream(trs, std::ios::binary) << results;
  const fs::path zip = base / "projet" / "quadrilatere.zip";
  const std::vector<std::wstring> older = {assembly.wstring(), (base / "Notes" / "calcul.txt").wstring()};
  const std::vector<std::wstring> newer = {assembly.wstring(), (base / "Notes" / "calcul.txt").wstring(), trs.wstring()};
  const auto archive = [&](const fs::path& path, const std::vector<std::wstring>& files) {
    ModelContextScope scope(view->Context());
    return CStudyArchive::ArchiveFiles(path.wstring(), *harness.User().Document(), files, false);
  };
  ASSERT_TRUE(archive(zip, older));
  const std::string oldBytes = ReadFile(zip);
  int old = 0, whole = 0;
  ASSERT_TRUE(tvk_test::KillAtRandomInstants(
      20,
      [&] {
        ASSERT_TRUE(archive(base / "timing.zip", newer));
        fs::remove(base / "timing.zip");
      },
      [&] { archive(zip, newer); },
      [&](int kill) {
        if (ReadFile(zip) == oldBytes) {
          ++old;
          return;
        }
        ++whole;
        const auto entries = ReadZip(zip);
        ASSERT_EQ(entries.size(), 3u) << "kill " << kill;
        EXPECT_EQ(entries.at(StudyEntry(".trs")), results) << "kill " << kill;
        std::ofstream(zip, std::ios::binary | std::ios::trunc) << oldBytes;  // the old archive again
      }));
  EXPECT_EQ(old + whole, 20);
  tvk::ReplacingFile::RemoveAbandonedTemporaries();  // the next start
  std::vector<std::string> left;
  for (const fs::path& folder : {base / "projet", temporaries}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
    }
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"quadrilatere.log", "quadrilatere.tvkasm", "quadrilatere.zip"}));
  if (previousTmp != nullptr) {
    setenv("TMPDIR", keptTmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace

namespace {

// The crank's turn about z in a saved assembly, read back by the CAD program's model.
double SavedCrankTurn(const fs::path& file)
{
  const std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  std::string error;
  const auto document = application->OpenDoc(file.string(), &error);
  EXPECT_NE(document, nullptr) << error;
  if (document == nullptr) return NAN;
  for (const auto& component : document->GetActiveConfiguration()->GetRootComponent()->GetChildren()) {
    if (component->Name().rfind("Manivelle", 0) == 0) {
      const tvk::cad::Placement placement = component->GetPlacement();
      return std::atan2(placement[1], placement[0]);
    }
  }
  ADD_FAILURE() << "no crank in " << file;
  return NAN;
}

using tvk_model_test::CadhostRun;
using tvk_model_test::RunCadhostScript;

// What a user does in cadhost: the four-bar computed, position 5 of its 10 steps of 0.1 rad
// made the reference position, the assembly saved, then archived.
TEST(StudyArchiveScript, TheReferencePositionAndTheArchiveFromTheMenus)
{
  const fs::path folder = fs::current_path() / ("archive-script-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path assembly = folder / "quadrilatere.tvkasm";
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", assembly);
  EXPECT_NEAR(SavedCrankTurn(assembly), 0.0, 1e-12);
  {
    // The study of the example: the crank turned by 1 rad in 10 geometric steps, its file
    // in the study's folder, which the stored mechanism names.
    UseFreshConfigHome();
    const std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
    tvk::cad::testing::AddinHarness harness(application);
    std::string error;
    ASSERT_TRUE(harness.Load(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
    ASSERT_TRUE(harness.User().Open(assembly.string(), &error)) << error;
    CFMView* view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    ModelContextScope scope(view->Context());
    std::wstring studyFolder, name;
    ASSERT_TRUE(view->GetCurrentMechanism()->GetStudyFolder(studyFolder, name));
    fs::create_directories(fs::path(studyFolder));
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar.vsc", fs::path(studyFolder) / (name + L".vsc"));
    harness.Unload();
  }
  std::ofstream(folder / "archive.script")
      << "timeout 120\n"
         "menu Torvik>Analyse>Calcul mécanique...\n"
         "window \"Analyse du mécanisme\" press Continuer\n"
         "window press Calcul\n"
         "window wait Calcul enabled\n"
         "window press \"Sortie du Calcul\"\n"
         "menu Torvik>Résultats>Position de référence...\n"
         "window 17927 wait\n"
         "window 17927 type 1092 5\n"
         "window 17927 press 1\n"
         "save\n"
         "menu Torvik>Archivage\n"
         "window 18107 press Archiver\n"
         "quit\n";
  const CadhostRun run = RunCadhostScript(folder, assembly, "archive.script");
  ASSERT_TRUE(run.ended);
  const std::string& out = run.out;
  ASSERT_EQ(run.exitCode, 0) << run.err << out;
  // The mechanism's weights were not computed statically: the dialog says so once.
  EXPECT_NE(out.find("l'étude statique n'a pas été effectuée"), std::string::npos) << out;
  EXPECT_NE(out.find("Fichier archive créé avec succès"), std::string::npos) << out;
  // The crank stands at 0.5 rad in the saved assembly, and so in the archive's copy.
  EXPECT_NEAR(SavedCrankTurn(assembly), 0.5, 1e-8);
  const auto entries = ReadZip(folder / "quadrilatere.zip");
  ASSERT_EQ(entries.count("quadrilatere.tvkasm"), 1u);
  EXPECT_EQ(entries.at("quadrilatere.tvkasm"), ReadFile(assembly));
  QProcess unzip;
  unzip.start("unzip", {"-t", QString::fromStdString((folder / "quadrilatere.zip").string())});
  ASSERT_TRUE(unzip.waitForFinished(60000));
  EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
  fs::remove_all(folder);
}

}  // namespace
