// Study folders across saves under a new name, study copies and the document's close, and
// the computation log that a study list keeps.
#include "addin/host/utility.h"
#include "addin/model/namelists.h"
#include "addin/model/result_file.h"
#include "addin/host/studylist.h"
#include "addin/model/calculation_bridge.h"
#include "addin/model/mechanism.h"
#include "forwarding_document.h"
#include "model_fixtures.h"
#include "study_fixtures.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/memory_model.h"
#include "platform/files/replacing_file.h"
#include "platform/tests/config_home.h"
#include "platform/tests/file_size_limit.h"
#include "platform/tests/kill_loop.h"
#include "platform/texts/encoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tvk_model_test {
namespace {

namespace fs = std::filesystem;

std::wstring Id(CCaseStudy& study)
{
  return study.GetMechanism().GetStudyFolderId();
}

const char* const kExtensions[] = {".vsc", ".tsc", ".trs", ".ini"};

class StudyFolderTest : public ::testing::Test {
 protected:
  StudyFolderTest() : messages(std::make_shared<tvk::ui::ScriptedMessageService>())
  {
    UseFreshConfigHome();
    context.messages = messages;
    scope = std::make_unique<ModelContextScope>(context);
    context.document = NewExampleDocument(application);
    list = std::make_unique<CStudyList>(context);
  }
  ~StudyFolderTest() override
  {
    list.reset();
    context.mechanism = nullptr;
    scope.reset();
  }

  void SaveAs(const fs::path& path) { SaveDocumentAs(context.document, *list, path); }

  // Writes the four study files of a study as a calculation leaves them.
  void WriteStudyFiles(CCaseStudy& study)
  {
    std::wstring folder, base;
    ASSERT_TRUE(study.GetMechanism().GetStudyFolder(folder, base));
    fs::create_directories(folder);
    for (const char* extension : kExtensions) std::ofstream(fs::path(folder) / (base + fs::path(extension).wstring())) << extension;
  }

  // The first study saved in the assembly with its files: returns the folder the save names.
  fs::path SaveFirstStudy(const fs::path& assembly)
  {
    list->InitTree();
    SaveAs(assembly);
    WriteStudyFiles(*list->GetAt(0));
    return assembly.parent_path() / Id(*list->GetAt(0));
  }

  // The study saved in the assembly with its files, then read by a second window on the same
  // document (its context `other`).
  std::unique_ptr<CStudyList> SavedThenReadBySecondWindow(const fs::path& assembly, ModelContext& other)
  {
    SaveFirstStudy(assembly);
    const std::vector<std::uint8_t> stored = list->StoreBytes();
    other.messages = messages;
    other.document = context.document;
    auto second = std::make_unique<CStudyList>(other);
    ModelContextScope in(other);
    EXPECT_TRUE(second->LoadBytes(stored));
    return second;
  }

  std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  ModelContext context;
  std::unique_ptr<ModelContextScope> scope;
  std::unique_ptr<CStudyList> list;
  fs::path root = fs::absolute("folders");
  TempFolderScope temporary{root / "tmp"};
};

// A document its CAD program names by a relative path.
class RelativePathDocument : public ForwardingDocument {
 public:
  RelativePathDocument(std::shared_ptr<tvk::cad::ModelDoc> document, std::string path)
      : ForwardingDocument(std::move(document)), m_path(std::move(path))
  {
  }
  std::string GetPathName() const override { return m_path; }
  std::string GetTitle() const override { return fs::path(m_path).filename().string(); }

 private:
  std::string m_path;
};

TEST_F(StudyFolderTest, TheIdentifierIsALowerCaseGuidAndTheFolderLiesBesideTheAssembly)
{
  list->InitTree();
  const std::wstring id = Id(*list->GetAt(0));
  ASSERT_EQ(id.size(), 38u);
  for (std::size_t i = 1; i < 37; ++i) {
    const wchar_t c = id[i];
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      EXPECT_EQ(c, L'-');
    } else {
      EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')) << i;
    }
  }
  std::wstring folder, base;
  ASSERT_TRUE(list->GetAt(0)->GetMechanism().GetStudyFolder(folder, base));
  EXPECT_EQ(fs::path(folder), root / "tmp" / id);  // never saved: the temporary folder
  // The first save is a save under a new name: a new identifier beside the file.
  SaveAs(root / "a" / "bras.tvkasm");
  EXPECT_NE(Id(*list->GetAt(0)), id);
  ASSERT_TRUE(list->GetAt(0)->GetMechanism().GetStudyFolder(folder, base));
  EXPECT_EQ(fs::path(folder), root / "a" / Id(*list->GetAt(0)));
  EXPECT_EQ(base, L"bras");
}

// The study's result file judged against the mechanism's change count and the run that
// last began (its ".vsc" written first): why its results are not the saved study's, or nothing.
TEST_F(StudyFolderTest, ResultsThatAreNotTheSavedStudysAreNamedWithTheirReason)
{
  list->InitTree();
  CMechanism& mechanism = list->GetAt(0)->GetMechanism();
  std::wstring folder, base;
  ASSERT_TRUE(mechanism.GetStudyFolder(folder, base));
  fs::create_directories(folder);
  const fs::path results = fs::path(folder) / (base + L".trs"), conditions = fs::path(folder) / (base + L".vsc");
  const int count = mechanism.GetChangeCount();
  constexpr int kNoConditions = 1000;
  const struct {
    int stamp;
    int magic;
    int conditionsLater;  // seconds the ".vsc" is later than the results
    const wchar_t* why;   // in the reason; empty: offered
  } cases[] = {
      {count, CTvkResult::kMagic, kNoConditions, L""},
      {count, CTvkResult::kMagic, -60, L""},
      // Copied together, the ".vsc" after the results.
      {count, CTvkResult::kMagic, 1, L""},
      {count, CTvkResult::kMagic, 60, L"le dernier calcul de l'étude, lancé le "},
      {count + 1, CTvkResult::kMagic, kNoConditions, L"après son dernier enregistrement"},
      {count - 1, CTvkResult::kMagic, -60, L"le mécanisme a été modifié depuis leur calcul"},
      {count, 12345, kNoConditions, L"son en-tête ne peut pas être lu"},
  };
  CTvkResultStoreFactory store;
  for (const auto& c : cases) {
    const std::int32_t header[4] = {21, c.stamp, 1, c.magic};
    std::ofstream(results, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    fs::remove(conditions);
    if (c.conditionsLater != kNoConditions) {
      std::ofstream(conditions) << "0x150\n";
      fs::last_write_time(conditions, fs::last_write_time(results) + std::chrono::seconds(c.conditionsLater));
    }
    int stamp = -1;
    const std::wstring why = store.WhyNotTheStudysResults(mechanism, stamp);
    if (*c.why == L'\0') {
      EXPECT_EQ(why, L"") << c.stamp << " " << c.conditionsLater;
    } else {
      EXPECT_EQ(why.rfind(L"Les résultats du fichier " + results.wstring() + L" ne sont pas proposés : ", 0), 0u)
          << tvk::WideToUtf8(why);
      EXPECT_NE(why.find(c.why), std::wstring::npos) << tvk::WideToUtf8(why);
    }
    if (c.magic == CTvkResult::kMagic) {
      EXPECT_EQ(stamp, c.stamp);
    }
  }
  // No file, nothing to say.
  fs::remove(results);
  int stamp = -1;
  EXPECT_EQ(store.WhyNotTheStudysResults(mechanism, stamp), L"");
}

TEST_F(StudyFolderTest, SavingUnderANewNameCopiesAllFourStudyFilesIntoNewFolders)
{
  list->InitTree();
  list->AddStudy();
  SaveAs(root / "a" / "bras.tvkasm");
  std::vector<std::wstring> oldIds;
  for (int i = 0; i < 2; ++i) {
    WriteStudyFiles(*list->GetAt(i));
    oldIds.push_back(Id(*list->GetAt(i)));
  }
  SaveAs(root / "b" / "levier.tvkasm");
  for (int i = 0; i < 2; ++i) {
    const std::wstring id = Id(*list->GetAt(i));
    EXPECT_NE(id, oldIds[static_cast<std::size_t>(i)]);
    for (const char* extension : kExtensions) {
      EXPECT_TRUE(fs::is_regular_file(root / "b" / id / (std::string("levier") + extension))) << extension;
      EXPECT_TRUE(fs::is_regular_file(root / "a" / oldIds[static_cast<std::size_t>(i)] / (std::string("bras") + extension)));
    }
  }
  // The stream saved holds the new identifiers.
  EXPECT_EQ(list->GetSavedFolders(), (std::vector<std::wstring>{Id(*list->GetAt(0)), Id(*list->GetAt(1))}));
  // A plain save keeps them.
  const std::wstring kept = Id(*list->GetAt(0));
  SaveAs(root / "b" / "levier.tvkasm");
  EXPECT_EQ(Id(*list->GetAt(0)), kept);
}

TEST_F(StudyFolderTest, AStudyCopyTakesTheFourFilesIntoASiblingFolder)
{
  list->InitTree();
  SaveAs(root / "a" / "bras.tvkasm");
  WriteStudyFiles(*list->GetAt(0));
  CCaseStudy* copy = list->DuplicateStudy(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(Id(*copy), Id(*list->GetAt(0)));
  EXPECT_NE(copy->GetName(), L"");
  for (const char* extension : kExtensions) {
    EXPECT_TRUE(fs::is_regular_file(root / "a" / Id(*copy) / (std::string("bras") + extension))) << extension;
  }
}

TEST_F(StudyFolderTest, ClosingDeletesTheFoldersOfUnsavedStudiesOnly)
{
  list->InitTree();
  SaveAs(root / "a" / "bras.tvkasm");
  WriteStudyFiles(*list->GetAt(0));
  CCaseStudy* unsaved = list->AddStudy();
  WriteStudyFiles(*unsaved);
  const fs::path savedFolder = root / "a" / Id(*list->GetAt(0));
  const fs::path unsavedFolder = root / "a" / Id(*unsaved);

  // Folders that are not this assembly's stay, and links are never followed.
  const fs::path foreign = root / "a" / "{foreign}";
  fs::create_directories(foreign);
  std::ofstream(foreign / "autre.vsc") << "x";
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "bras.vsc") << "x";
  fs::create_directory_symlink(outside, root / "a" / "{linked}");
  const fs::path linkedFile = root / "a" / "{linkedfile}";
  fs::create_directories(linkedFile);
  fs::create_symlink(outside / "bras.vsc", linkedFile / "bras.vsc");
  // A link inside a folder that goes is removed as a link.
  fs::create_directory_symlink(outside, unsavedFolder / "lien");

  list->CleanStudyFolders();
  EXPECT_TRUE(fs::exists(savedFolder));
  EXPECT_FALSE(fs::exists(unsavedFolder));
  EXPECT_TRUE(fs::exists(foreign / "autre.vsc"));
  EXPECT_TRUE(fs::is_symlink(root / "a" / "{linked}"));
  EXPECT_TRUE(fs::exists(linkedFile / "bras.vsc"));
  EXPECT_TRUE(fs::exists(outside / "bras.vsc"));
}

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A run of the study of a window: the calculation started (no solver: it stops once the
// study's folder is made), then its results written where the study now stands.
fs::path RunStudy(CStudyList& list, ModelContext& context, const std::string& results)
{
  ModelContextScope in(context);
  const ICalculationBridge::Factory previous = ICalculationBridge::SetFactory(nullptr);
  CMechanism& mechanism = list.GetAt(0)->GetMechanism();
  mechanism.StartCalculation();
  ICalculationBridge::SetFactory(previous);
  std::wstring folder, base;
  EXPECT_TRUE(mechanism.GetStudyFolder(folder, base));
  std::ofstream(fs::path(folder) / (base + L".trs"), std::ios::binary | std::ios::trunc) << results;
  return fs::path(folder);
}

// The first study's folder of the document's stored studies, read by a window of its own.
fs::path StudyFolderOfTheDocument(const std::shared_ptr<tvk::cad::ModelDoc>& document)
{
  ModelContext reader;
  reader.document = document;
  CStudyList reopened(reader);
  ModelContextScope in(reader);
  std::wstring folder, base;
  const bool read = reopened.LoadFromDocument() && reopened.GetAt(0)->GetMechanism().GetStudyFolder(folder, base);
  EXPECT_TRUE(read);
  return fs::path(folder);
}

// Two windows on one assembly, the second reading the file before the first saves: each run
// goes into a folder of its own, the file saved by the first holds the first's results, and
// the second, closed without a save, leaves the folders as the file on disk names them.
TEST_F(StudyFolderTest, TwoWindowsOnOneAssemblyNeverSwapAStudysResults)
{
  const fs::path assembly = root / "deux" / "bras.tvkasm";
  ModelContext other;
  auto second = SavedThenReadBySecondWindow(assembly, other);
  const fs::path saved = root / "deux" / Id(*list->GetAt(0));

  const fs::path first = RunStudy(*list, context, "30000 positions");
  EXPECT_NE(first, saved);
  EXPECT_EQ(ReadFile(saved / "bras.trs"), ".trs") << "the saved study's results stay as saved";
  EXPECT_EQ(ReadFile(first / "bras.vsc"), ".vsc") << "the run's folder starts from the study's files";
  SaveAs(assembly);
  const fs::path secondRun = RunStudy(*second, other, "90000 positions");
  EXPECT_NE(secondRun, saved);
  EXPECT_NE(secondRun, first);
  EXPECT_EQ(ReadFile(first / "bras.trs"), "30000 positions");
  // The second window closes without a save: its run goes, and so does the folder it read,
  // which the file, saved by the first since, no longer names; the file's folder stays.
  {
    ModelContextScope in(other);
    second->CleanStudyFolders();
    second.reset();
  }
  EXPECT_FALSE(fs::exists(secondRun));
  EXPECT_EQ(ReadFile(first / "bras.trs"), "30000 positions");
  EXPECT_FALSE(fs::exists(saved));
  // The first closes: its saved run stays.
  list->CleanStudyFolders();
  EXPECT_FALSE(fs::exists(saved));
  EXPECT_EQ(ReadFile(first / "bras.trs"), "30000 positions");
  // The file read again offers the first window's results.
  EXPECT_EQ(StudyFolderOfTheDocument(context.document), first);
}

// Two windows on one assembly each run, the second saves, then the first saves over it
// ("Remplacer"): the file names the first's folder only, so the second's goes with its window
// and the first's stays, whichever closes first.
TEST_F(StudyFolderTest, TheFolderOfASaveAnotherWindowReplacedGoesWithItsWindow)
{
  const fs::path assembly = root / "remplacer" / "bras.tvkasm";
  ModelContext other;
  auto second = SavedThenReadBySecondWindow(assembly, other);
  const fs::path firstRun = RunStudy(*list, context, "premier");
  const fs::path secondRun = RunStudy(*second, other, "second");
  ASSERT_NE(firstRun, secondRun);
  {
    ModelContextScope in(other);
    SaveDocumentAs(other.document, *second, assembly);
  }
  SaveAs(assembly);
  {
    ModelContextScope in(other);
    second->CleanStudyFolders();
    second.reset();
  }
  EXPECT_FALSE(fs::exists(secondRun)) << "no file names the replaced save's folder";
  EXPECT_EQ(ReadFile(firstRun / "bras.trs"), "premier");
  list->CleanStudyFolders();
  EXPECT_EQ(ReadFile(firstRun / "bras.trs"), "premier") << "the file names it";
  EXPECT_EQ(StudyFolderOfTheDocument(context.document), firstRun);
}

// A window whose file on disk cannot be read at its close (removed meanwhile) keeps the
// folders its own last save named.
TEST_F(StudyFolderTest, AFileGoneAtTheCloseLeavesTheFoldersItsLastSaveNamed)
{
  const fs::path assembly = root / "disparu" / "bras.tvkasm";
  list->InitTree();
  SaveAs(assembly);
  const fs::path run = RunStudy(*list, context, "sauve");
  SaveAs(assembly);
  fs::remove(assembly);
  list->CleanStudyFolders();
  EXPECT_EQ(ReadFile(run / "bras.trs"), "sauve");
}

// "Restauration..." reads the saved mechanism apart: the tab keeps its study folders, so a run
// afterwards still goes into a folder of its own and the saved study's results stay as saved.
TEST_F(StudyFolderTest, ARestoredMechanismRunsInAFolderOfItsOwn)
{
  const fs::path assembly = root / "restauration" / "bras.tvkasm";
  const fs::path saved = SaveFirstStudy(assembly);
  ASSERT_EQ(context.studyFolders, list.get());
  ASSERT_TRUE(CStudyList::RestoreStoredMechanism(list->GetAt(0)->GetMechanism()));
  EXPECT_EQ(context.studyFolders, list.get());
  const fs::path run = RunStudy(*list, context, "apres restauration");
  EXPECT_NE(run, saved);
  EXPECT_EQ(ReadFile(saved / "bras.trs"), ".trs");
}

// A save whose file cannot be written after a run: the file still names the saved study's
// folder, so the close removes the run's folder and keeps the saved one as saved.
TEST_F(StudyFolderTest, ARunFolderASaveFailedToHoldGoesAtTheClose)
{
  const fs::path assembly = root / "echec" / "bras.tvkasm";
  const fs::path saved = SaveFirstStudy(assembly);
  const fs::path run = RunStudy(*list, context, "nouveau");
  ASSERT_NE(run, saved);
  {
    FileSizeLimit limit(64);
    EXPECT_FALSE(SaveDocument(context.document, *list));
  }
  list->CleanStudyFolders();
  EXPECT_FALSE(fs::exists(run));
  EXPECT_EQ(ReadFile(saved / "bras.trs"), ".trs");
}

// One window: a run after the last save goes beside the saved study's folder; closed without a
// save the run goes and the saved folder is as saved, saved the run's folder is the study's.
TEST_F(StudyFolderTest, ARunLeavesTheSavedStudysFolderAsSaved)
{
  for (bool save : {false, true}) {
    const fs::path assembly = root / (save ? "saved" : "unsaved") / "bras.tvkasm";
    list = std::make_unique<CStudyList>(context);
    const fs::path saved = SaveFirstStudy(assembly);
    const fs::path run = RunStudy(*list, context, "nouveau");
    EXPECT_EQ(ReadFile(saved / "bras.trs"), ".trs") << save;
    // A second run goes on in the run's own folder.
    EXPECT_EQ(RunStudy(*list, context, "encore"), run) << save;
    if (save) SaveAs(assembly);
    list->CleanStudyFolders();
    EXPECT_EQ(fs::exists(run), save) << save;
    EXPECT_EQ(fs::exists(saved), !save) << save;
    EXPECT_EQ(ReadFile((save ? run : saved) / "bras.trs"), save ? "encore" : ".trs");
  }
}

// A run's folder that cannot be filled (a disk that takes nothing): the run does not start, the
// message names the file and the reason, the study keeps its folder and nothing is left.
TEST_F(StudyFolderTest, ARunFolderThatCannotBeFilledRefusesTheRunNamingTheFile)
{
  const fs::path assembly = root / "plein" / "bras.tvkasm";
  list->InitTree();
  SaveAs(assembly);
  WriteStudyFiles(*list->GetAt(0));
  const std::wstring id = Id(*list->GetAt(0));
  const std::size_t before = messages->Messages().size();
  {
    FileSizeLimit limit(0);
    const ICalculationBridge::Factory previous = ICalculationBridge::SetFactory(nullptr);
    EXPECT_FALSE(list->GetAt(0)->GetMechanism().StartCalculation());
    ICalculationBridge::SetFactory(previous);
  }
  EXPECT_EQ(Id(*list->GetAt(0)), id);
  ASSERT_EQ(messages->Messages().size(), before + 1);
  const std::wstring text = messages->Messages().back().text;
  EXPECT_EQ(text.rfind(L"Impossible de préparer le dossier de l'étude " + root.wstring() + L"/plein/{", 0), 0u)
      << tvk::WideToUtf8(text);
  EXPECT_NE(text.find(L"/bras.vsc : fichier trop volumineux"), std::wstring::npos) << tvk::WideToUtf8(text);
  std::vector<std::wstring> folders;
  CTvkUtility::ListStudyFolders((root / "plein").wstring(), folders);
  EXPECT_EQ(folders, std::vector<std::wstring>{(root / "plein" / id).wstring()});
}

TEST_F(StudyFolderTest, StudyFoldersAreListedByTheirBraces)
{
  for (const char* name : {"{a}", "{b", "c}", "plain"}) fs::create_directories(root / "l" / name);
  std::ofstream(root / "l" / "{file}") << "x";
  std::vector<std::wstring> folders;
  CTvkUtility::ListStudyFolders((root / "l").wstring(), folders);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(fs::path(folders[0]).filename(), "{a}");
}

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(StudyFolderTest, TheLogOpensAndClosesItsSessionWithBanners)
{
  list->InitTree();
  list.reset();
  const std::string text = ReadText(root / "tmp" / "four-bar.log");  // never saved: temporary folder
  const std::size_t init = text.find("\n===============Init Logging================\n\n");
  const std::size_t opening = text.find(" \t===== Ouverture de session =====\n");
  const std::size_t closing = text.find(" \t===== Fermeture de session =====\n");
  const std::size_t finish = text.find("\n===============Finish Logging================\n\n");
  ASSERT_NE(init, std::string::npos) << text;
  ASSERT_NE(opening, std::string::npos) << text;
  ASSERT_NE(closing, std::string::npos) << text;
  ASSERT_NE(finish, std::string::npos) << text;
  EXPECT_LT(init, opening);
  EXPECT_LT(opening, closing);
  EXPECT_LT(closing, finish);

  // A saved assembly logs beside itself, appending.
  list = std::make_unique<CStudyList>(context);
  list->InitTree();
  SaveAs(root / "a" / "bras.tvkasm");
  list = std::make_unique<CStudyList>(context);
  list->InitTree();
  list.reset();
  list = std::make_unique<CStudyList>(context);
  list->InitTree();
  list.reset();
  const std::string saved = ReadText(root / "a" / "bras.log");
  std::size_t sessions = 0;
  for (std::size_t at = saved.find("Ouverture de session"); at != std::string::npos;
       at = saved.find("Ouverture de session", at + 1)) {
    ++sessions;
  }
  EXPECT_EQ(sessions, 2u);
}

// However the path is spelled, the study folders and the computation log lie beside the
// assembly (made absolute from the current folder), never in the temporary folder.
TEST_F(StudyFolderTest, ARelativeDocumentPathKeepsTheFoldersAndTheLogBesideTheAssembly)
{
  const fs::path here = fs::current_path();
  fs::create_directories(root / "rel");
  const fs::path spellings[] = {fs::relative(root / "rel" / "bras.tvkasm", here),
                                fs::relative(root, here) / "." / "rel" / ".." / "rel" / "bras.tvkasm"};
  for (const fs::path& given : spellings) {
    context.document = std::make_shared<RelativePathDocument>(NewExampleDocument(application), given.string());
    CStudyList studies(context);
    studies.InitTree();
    std::wstring folder, base;
    ASSERT_TRUE(studies.GetAt(0)->GetMechanism().GetStudyFolder(folder, base));
    EXPECT_EQ(fs::path(folder), root / "rel" / Id(*studies.GetAt(0))) << given;
    EXPECT_EQ(base, L"bras");
  }
  const std::string log = ReadText(root / "rel" / "bras.log");
  const std::string opening = "===== Ouverture de session =====";
  ASSERT_NE(log.find(opening), std::string::npos) << log;
  EXPECT_NE(log.find(opening, log.find(opening) + 1), std::string::npos) << log;  // both sessions
}

// The study folders ("{...}") of a folder.
std::vector<fs::path> BracedFolders(const fs::path& folder)
{
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.front() == '{' && name.back() == '}') found.push_back(entry.path());
  }
  return found;
}

bool NothingListed()
{
  const fs::path listing = fs::path(std::getenv("TORVIK_CONFIG_HOME")) / "temporaries";
  return !fs::exists(listing) || fs::is_empty(listing);
}

TEST_F(StudyFolderTest, ASaveUnderANewNameThatCannotBeWrittenGivesTheStudiesTheirFoldersBack)
{
  list->InitTree();
  SaveAs(root / "a" / "bras.tvkasm");
  WriteStudyFiles(*list->GetAt(0));
  const std::wstring id = Id(*list->GetAt(0));
  // A folder stands where the new file would go: the file cannot be written.
  const fs::path target = root / "c" / "levier.tvkasm";
  fs::create_directories(target);
  auto sink = std::make_shared<StoreSink>(*list);
  tvk::cad::As<tvk::cad::EventSource>(context.document)->Advise(sink);
  std::string error;
  EXPECT_FALSE(context.document->SaveAs(target.string(), &error));
  EXPECT_NE(error.find("levier.tvkasm"), std::string::npos) << error;
  EXPECT_EQ(Id(*list->GetAt(0)), id);
  std::wstring folder, base;
  ASSERT_TRUE(list->GetAt(0)->GetMechanism().GetStudyFolder(folder, base));
  EXPECT_EQ(fs::path(folder), root / "a" / id);
  EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "bras.trs"));
  EXPECT_EQ(list->GetSavedFolders(), std::vector<std::wstring>{id});
  EXPECT_EQ(BracedFolders(root / "c"), std::vector<fs::path>());
  EXPECT_TRUE(NothingListed());
}

// Saves under a new name made by a child process killed at random instants: once the next
// start has cleaned up, the new file is there with every study folder whole, or neither is.
TEST_F(StudyFolderTest, ASaveUnderANewNameKilledAtAnyInstantLeavesTheFileWithItsFoldersOrNeither)
{
  list->InitTree();
  list->AddStudy();
  SaveAs(root / "a" / "bras.tvkasm");
  for (int i = 0; i < 2; ++i) {
    WriteStudyFiles(*list->GetAt(i));
    // Results of some size, so that kills fall while they are copied.
    std::wstring folder, base;
    ASSERT_TRUE(list->GetAt(i)->GetMechanism().GetStudyFolder(folder, base));
    std::ofstream(fs::path(folder) / (base + L".trs"), std::ios::binary) << std::string(std::size_t{4} << 20, 'r');
  }
  auto sink = std::make_shared<StoreSink>(*list);
  tvk::cad::As<tvk::cad::EventSource>(context.document)->Advise(sink);
  const auto saveAs = [this](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::string error;
    return context.document->SaveAs(path.string(), &error);
  };
  int complete = 0, none = 0;
  const auto target = [this](int kill) { return root / ("k" + std::to_string(kill)) / "levier.tvkasm"; };
  int next = 0;
  ASSERT_TRUE(tvk_test::KillAtRandomInstants(
      24, [&] { ASSERT_TRUE(saveAs(root / "timing" / "levier.tvkasm")); }, [&] { saveAs(target(next)); },
      [&](int kill) {
        ++next;
        tvk::ReplacingFile::RemoveAbandonedTemporaries();  // the next start
        const fs::path file = target(kill);
        fs::create_directories(file.parent_path());  // a child killed before it made the folder
        const std::vector<fs::path> folders = BracedFolders(file.parent_path());
        if (fs::exists(file)) {
          ++complete;
          EXPECT_EQ(folders.size(), 2u) << "kill " << kill;
          for (const fs::path& folder : folders) {
            EXPECT_EQ(fs::file_size(folder / "levier.trs"), std::size_t{4} << 20) << "kill " << kill;
            for (const char* extension : kExtensions) {
              EXPECT_TRUE(fs::is_regular_file(folder / (std::string("levier") + extension))) << "kill " << kill;
            }
          }
        } else {
          ++none;
          EXPECT_EQ(folders, std::vector<fs::path>()) << "kill " << kill;
        }
        // Nothing else of the save is left beside the file.
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
          EXPECT_TRUE(entry.path() == file || entry.is_directory()) << entry.path();
        }
      }));
  EXPECT_EQ(complete + none, 24);
  EXPECT_TRUE(NothingListed());
}

}  // namespace
}  // namespace tvk_model_test
