// The add-in file as the CAD program hosts it: its 47 exports, start-up and refusals, the
// "&Torvik" menu greyed as the mechanism allows, the tab's tree after the automatic
// construction, and the studies kept through a save and a reopening.
#include "addin/host/studylist.h"
#include "addin/host/torvik_app.h"
#include "addin/model/casestudy.h"
#include "addin/model/mechanism.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/files/replacing_file.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace torvik_10102006;
using tvk::cad::testing::AddinHarness;

namespace {

const std::string kLibrary = TORVIK_BINARY_DIR "/lib/libtorvik.so";
// A copy of the four-bar in the test's own folder: the add-in writes its computation log
// beside the assembly.
std::string FourBarCopy()
{
  const auto copy = std::filesystem::current_path() / "four-bar-copy.tvkasm";
  std::filesystem::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar.tvkasm", copy,
                             std::filesystem::copy_options::overwrite_existing);
  return copy.string();
}
constexpr const char* kAddMenu = "&Ajout des composants@&Torvik";

bool HasMessage(AddinHarness& harness, const std::wstring& part)
{
  for (const auto& message : harness.Messages().Messages()) {
    if (message.text.find(part) != std::wstring::npos) return true;
  }
  return false;
}

// The menu item's state; fails the test when the item is missing.
bool Enabled(const AddinHarness& harness, const std::string& text)
{
  for (const auto& entry : harness.ListMenus()) {
    if (entry.text == text) {
      EXPECT_TRUE(entry.resolved) << text;
      return entry.enabled;
    }
  }
  ADD_FAILURE() << "no menu item " << text;
  return false;
}

// An export of the loaded add-in file; null when absent.
void* Export(const char* name)
{
  void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  void* symbol = dlsym(handle, name);
  dlclose(handle);
  return symbol;
}

}  // namespace

TEST(AddinExports, ExactlyFortySevenFunctionsAreExported)
{
  FILE* pipe = popen(("nm -D --defined-only " + kLibrary).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  int count = 0;
  std::array<char, 512> line{};
  while (std::fgets(line.data(), line.size(), pipe)) {
    // A lower-case type letter is a local entry the linker may leave in the dynamic table
    // (type information a sanitizer build refers to); no other object can bind to it.
    const std::string entry(line.data());
    const std::size_t type = entry.find(' ');
    if (type == std::string::npos || type + 1 >= entry.size() ||
        std::islower(static_cast<unsigned char>(entry[type + 1]))) {
      continue;
    }
    ++count;
    EXPECT_NE(entry.find(" T "), std::string::npos) << entry;
  }
  pclose(pipe);
  EXPECT_EQ(count, 47);

  AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  for (const char* name : {"InitUserDLL3", "MenuItemAxoides", "MenuRegenCurrent", "OpenQGF", "UpdateMenuItem"}) {
    EXPECT_NE(Export(name), nullptr) << name;
  }
  auto openQgf = reinterpret_cast<int (*)()>(Export("OpenQGF"));
  ASSERT_NE(openQgf, nullptr);
  EXPECT_EQ(openQgf(), 1);
  harness.Unload();
  EXPECT_EQ(TheApplication, nullptr);
}

TEST(AddinStart, RevisionDecides)
{
  struct Case {
    const char* revision;
    bool started;
  };
  for (const Case& c : {Case{"19.4.0", false}, Case{"20.0.0", true}, Case{"21", true}, Case{"21;0;0", true},
                        Case{"", false}}) {
    auto app = tvk::cad::CreateApplication();
    app->SetRevisionNumber(c.revision);
    AddinHarness harness(app);
    std::string error;
    EXPECT_EQ(harness.Load(kLibrary, &error), c.started) << c.revision;
    if (std::string(c.revision) == "19.4.0") {
      EXPECT_TRUE(HasMessage(harness, L"incompatible avec SolidWorks 2011\n19.000000"));
      EXPECT_EQ(TheApplication, nullptr);
    }
    harness.Unload();
  }
}

TEST(AddinStart, TheRevisionIsCutAtItsDots)
{
  using Numbers = std::array<double, 3>;
  struct Case {
    const char* revision;
    Numbers numbers;
  };
  // A text without dots is one piece: "21;0;0" reads as 21 like "21.0.0".
  for (const Case& c : {Case{"21.0.0", {21, 0, 0}}, Case{"21;0;0", {21, 0, 0}}, Case{"20.3.1", {20, 3, 1}},
                        Case{"22", {22, 0, 0}}, Case{"", {0, 0, 0}}, Case{"19.4.0.7", {19, 4, 0}},
                        Case{"20..2", {20, 0, 2}}}) {
    EXPECT_EQ(CadRevisionNumbers(c.revision), c.numbers) << c.revision;
  }
  EXPECT_EQ(CadRevisionNumbers("21.0.0"), CadRevisionNumbers("21;0;0"));
}

TEST(AddinStart, SecondStartIsRefused)
{
  auto app = tvk::cad::CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  CTorvikApp* running = TheApplication;
  auto init = reinterpret_cast<tvk::cad::InitUserDll3Function>(Export("InitUserDLL3"));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init(&app), 0);
  EXPECT_TRUE(HasMessage(harness, L"TheApplication is not NULL !!!"));
  EXPECT_EQ(TheApplication, running);
  harness.Unload();
}

TEST(AddinStart, AssemblyOpenBeforeStartGetsNoTab)
{
  auto app = tvk::cad::CreateApplication();
  std::string error;
  auto doc = app->OpenDoc(FourBarCopy(), &error);
  ASSERT_NE(doc, nullptr) << error;
  AddinHarness harness(app);
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  EXPECT_TRUE(HasMessage(harness, L"Torvik sera activé lors de l'ouverture\ndu prochain document d'assemblage"));
  EXPECT_TRUE(doc->GetFeatureManagerTabs().empty());
  EXPECT_EQ(TheApplication->GetActiveFMView(), nullptr);
  // Another assembly opened brings the menus; back on the first, which has no tab, "Pièce..."
  // and its kin stay available (no window is open) and each says why it does nothing there.
  const std::filesystem::path other = std::filesystem::path(FourBarCopy()).parent_path() / "autre-sans-onglet.tvkasm";
  std::filesystem::copy_file(FourBarCopy(), other, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(harness.User().Open(other.string(), &error)) << error;
  struct Item {
    const char* menu;
    const char* text;
  };
  const Item addPartItems[] = {{"&Ajout des composants@&Torvik", "&Pièce..."},
                               {"&Ajout des composants@&Torvik", "&Construction automatique"},
                               {"&Torvik", "Régénération complète"}};
  for (const auto& [menu, item] : addPartItems) EXPECT_TRUE(Enabled(harness, item)) << item;
  app->ActivateDoc(doc);
  ASSERT_EQ(app->ActiveDoc(), doc);
  for (const auto& [menu, item] : addPartItems) {
    EXPECT_TRUE(Enabled(harness, item)) << item;
    const std::size_t before = harness.Messages().Messages().size();
    ASSERT_TRUE(harness.RunMenuItem(menu, item)) << item;
    ASSERT_EQ(harness.Messages().Messages().size(), before + 1) << item;
    EXPECT_EQ(harness.Messages().Messages().back().text, CTorvikApp::kNoTabText) << item;
  }
  EXPECT_TRUE(doc->GetFeatureManagerTabs().empty());
  harness.Unload();
  std::filesystem::remove(other);
}

// A program killed with a tab open leaves the tab's picture file ("swt*.bmp") to the next
// start, which removes it with the other temporaries of processes gone.
TEST(AddinStart, AKilledProgramsTabPictureGoesAtTheNextStart)
{
  const std::filesystem::path temporary = std::filesystem::current_path() / "tmp-tab-picture";
  std::filesystem::create_directories(temporary);
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous != nullptr ? previous : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  const auto pictures = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
      const std::string name = entry.path().filename().string();
      count += name.rfind("swt", 0) == 0 && entry.path().extension() == ".bmp";
    }
    return count;
  };
  AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    harness.User().Open(FourBarCopy(), &error);
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(pictures(), 1);
  tvk::ReplacingFile::RemoveAbandonedTemporaries();  // the next start
  EXPECT_EQ(pictures(), 0);
  harness.Unload();
  if (previous != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  std::filesystem::remove_all(temporary);
}

TEST(AddinMenus, UpdateStatesFollowTheMechanism)
{
  AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(FourBarCopy(), &error)) << error;
  auto doc = harness.User().Document();
  ASSERT_EQ(doc->GetFeatureManagerTabs().size(), 1u);

  // An empty mechanism: only adding parts and building are offered.
  EXPECT_TRUE(Enabled(harness, "&Construction automatique"));
  EXPECT_FALSE(Enabled(harness, "&Liaison..."));
  EXPECT_FALSE(Enabled(harness, "&Effort..."));
  EXPECT_FALSE(Enabled(harness, "&Calcul mécanique..."));
  EXPECT_TRUE(Enabled(harness, "&Options..."));

  ASSERT_TRUE(harness.RunMenuItem(kAddMenu, "&Construction automatique"));
  EXPECT_TRUE(Enabled(harness, "&Liaison..."));
  EXPECT_TRUE(Enabled(harness, "&Effort..."));
  EXPECT_TRUE(Enabled(harness, "&Calcul mécanique..."));
  EXPECT_TRUE(Enabled(harness, "&Rerero de structure..."));
  EXPECT_FALSE(Enabled(harness, "&Simulation..."));

  // Results of each study kind grey their own set.
  CMechanism* mechanism = TheApplication->GetActiveFMView()->GetCurrentMechanism();
  struct Case {
    int kind;
    bool statics, kinematics;
  };
  mechanism->SetResultsValid(TRUE);
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}, Case{3, true, true},
                        Case{4, true, true}}) {
    mechanism->SetResultStudyKind(c.kind);
    EXPECT_TRUE(Enabled(harness, "&Simulation...")) << c.kind;
    EXPECT_EQ(Enabled(harness, "&Isolement de pièces..."), c.statics) << c.kind;
    EXPECT_EQ(Enabled(harness, "&Torseurs cinématiques..."), c.kinematics) << c.kind;
  }

  // A registered dialog greys the mechanism's items; the curve programs, options, help and
  // About stay available, and so do the symbols and the archive (no update callback), unless
  // the open window plays an animation.
  const char* const menuItems[] = {"&Options...", "&A propos de Torvik...", "R&ubriques d'aide Torvik",
                                   "&Définition...", "&Import Excel...", "&Consultation...", "Choix de l'éditeur..."};
  const char* const alwaysItems[] = {"&Affichage des symboles...", "&Archivage"};
  struct Window {
    int animation;
    bool menus;
  };
  int dialog = 0;
  for (const Window& window : {Window{0, true}, Window{1, false}}) {
    SCOPED_TRACE(window.animation);
    TheApplication->SetOpenDialog(&dialog, true, window.animation);
    EXPECT_FALSE(Enabled(harness, "&Construction automatique"));
    EXPECT_FALSE(Enabled(harness, "&Pièce..."));
    for (const char* item : menuItems) EXPECT_EQ(Enabled(harness, item), window.menus) << item;
    for (const char* item : alwaysItems) EXPECT_TRUE(Enabled(harness, item)) << item;
    EXPECT_EQ(doc->GetUserInterfaceBlock(), 2);
  }
  // The archive asked under the open window saves nothing: it is refused, the window named.
  TheApplication->SetOpenDialog(&dialog, true, 0);
  ASSERT_TRUE(harness.RunMenuItem("&Torvik", "&Archivage"));
  EXPECT_TRUE(HasMessage(harness, L"Le projet n'est pas archivé : une fenêtre de Torvik est ouverte dessus."));
  TheApplication->SetOpenDialog(nullptr, false, 0);
  // Under the planar edition's dialog alone, the refusal names the planar edition's window.
  using tvk::settings::Scope;
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, CTorvikApp::kPlanarKey, CTorvikApp::kPlanarDialogValue, {1}));
  ASSERT_TRUE(harness.RunMenuItem("&Torvik", "&Archivage"));
  EXPECT_TRUE(HasMessage(harness, L"Le projet n'est pas archivé : une fenêtre de l'édition plane est ouverte dessus."));
  ASSERT_TRUE(tvk::settings::SetBinary(Scope::User, CTorvikApp::kPlanarKey, CTorvikApp::kPlanarDialogValue, {0}));
  EXPECT_TRUE(Enabled(harness, "&Construction automatique"));
  for (const char* item : menuItems) EXPECT_TRUE(Enabled(harness, item)) << item;
  EXPECT_EQ(doc->GetUserInterfaceBlock(), 0);
  harness.Unload();
  EXPECT_TRUE(doc->GetUserInterfaceBlock() == 0);
}

// The user cannot leave the document of an open dialog: the other document made active is
// left again at once, and the dialog's end unblocks the very document it blocked.
TEST(AddinMenus, AnOpenDialogKeepsItsDocumentActiveAndUnblocksItAtTheEnd)
{
  auto app = tvk::cad::CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  const auto other = std::filesystem::current_path() / "slider-crank-copy.tvkasm";
  std::filesystem::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/slider-crank.tvkasm", other,
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(harness.User().Open(other.string(), &error)) << error;
  auto second = harness.User().Document();
  ASSERT_TRUE(harness.User().Open(FourBarCopy(), &error)) << error;
  auto first = harness.User().Document();
  ASSERT_NE(first, second);

  int dialog = 0;
  TheApplication->SetOpenDialog(&dialog, true, 0);
  EXPECT_EQ(first->GetUserInterfaceBlock(), 2);
  app->ActivateDoc(second);
  EXPECT_EQ(app->ActiveDoc(), first);
  EXPECT_EQ(TheApplication->GetActiveDocument(), first);
  // Made active behind the add-in's back, the other document is closed over the dialog.
  app->ActivateDoc(second);
  TheApplication->SetOpenDialog(nullptr, false, 0);
  EXPECT_EQ(first->GetUserInterfaceBlock(), 0);
  EXPECT_EQ(second->GetUserInterfaceBlock(), 0);
  harness.Unload();
}

// In the CAD program a model call with no context installed is a handler that forgot its
// window's: said on the standard error, and answered with the active assembly's context.
TEST(AddinStart, AModelCallOutsideAnyContextIsSaidAndGetsTheActiveAssemblys)
{
  AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(FourBarCopy(), &error)) << error;
  ASSERT_TRUE(harness.RunMenuItem(kAddMenu, "&Construction automatique"));
  CFMView* view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  ::testing::internal::CaptureStderr();
  ModelContext& answered = CurrentModelContext();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(&answered, &view->Context());
  EXPECT_NE(said.find("the model was reached outside its document's context"), std::string::npos) << said;
  {
    ModelContext own;
    ModelContextScope scope(own);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(&CurrentModelContext(), &own);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  harness.Unload();
  ::testing::internal::CaptureStderr();
  CurrentModelContext();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(AddinMenus, TheToolbarHasItsTwentyFiveButtons)
{
  auto app = tvk::cad::CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(FourBarCopy(), &error)) << error;
  auto frame = tvk::cad::As<tvk::cad::FrameContents>(app);
  ASSERT_NE(frame, nullptr);
  const auto buttons = frame->ToolbarCommands();
  ASSERT_EQ(buttons.size(), 25u);
  EXPECT_EQ(buttons[4].callback, "MenuItemBuildAuto");
  EXPECT_EQ(buttons[4].update, "UpdateAddPart");
  // The symbols' button has no update callback: always available.
  EXPECT_EQ(buttons[21].update, "");
  EXPECT_EQ(buttons[23].update, "UpdateMenuItem");
  harness.Unload();
  EXPECT_TRUE(frame->Menus().empty());
}

TEST(AddinTree, ConstructionFillsTheTreeAndASaveKeepsIt)
{
  const auto folder = std::filesystem::current_path() / "tree";
  std::filesystem::create_directories(folder);
  const std::string copy = (folder / "four-bar.tvkasm").string();
  std::filesystem::copy_file(FourBarCopy(), copy, std::filesystem::copy_options::overwrite_existing);

  auto app = tvk::cad::CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(copy, &error)) << error;
  ASSERT_TRUE(harness.RunMenuItem(kAddMenu, "&Construction automatique"));

  CFMView* view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  // One study, then the inter-study results.
  ASSERT_EQ(view->Items().size(), 2u);
  EXPECT_EQ(view->Items()[1].text, L"Résultats Inter Etudes");
  const CTreeItem& study = view->Items()[0];
  EXPECT_TRUE(study.bold);
  ASSERT_EQ(study.children.size(), 3u);
  EXPECT_EQ(study.children[1].text, L"Analyse");
  EXPECT_EQ(study.children[2].text, L"Résultats");
  const CTreeItem& mechanism = study.children[0];
  ASSERT_EQ(mechanism.children.size(), 3u);
  EXPECT_EQ(mechanism.children[0].children.size(), 4u);
  const CTreeItem& links = mechanism.children[1];
  ASSERT_EQ(links.children.size(), 4u);
  const CTreeItem* pivot = links.Child(L"Pivot1");
  ASSERT_NE(pivot, nullptr);
  ASSERT_EQ(pivot->children.size(), 2u);
  EXPECT_EQ(pivot->children[0].text, L"Bati<1>");
  EXPECT_EQ(pivot->children[1].text, L"Manivelle<1>");

  // A link refuses a name its collection already uses; a study takes any.
  EXPECT_FALSE(view->RenameObject(pivot->object, L"Pivot2"));
  EXPECT_TRUE(view->RenameObject(study.object, L"Pivot2"));

  // A second study becomes current: the bold root follows.
  view->Studies().AddStudy();
  view->RebuildTree();
  ASSERT_TRUE(view->SwitchStudy(1));
  ASSERT_EQ(view->Items().size(), 3u);
  EXPECT_FALSE(view->Items()[0].bold);
  EXPECT_TRUE(view->Items()[1].bold);
  ASSERT_TRUE(view->SwitchStudy(0));

  ASSERT_TRUE(harness.User().Save(&error)) << error;
  ASSERT_TRUE(harness.User().Close());
  EXPECT_EQ(TheApplication->GetActiveFMView(), nullptr);
  ASSERT_TRUE(harness.User().Open(copy, &error)) << error;
  view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Items().size(), 3u);
  EXPECT_EQ(view->Items()[0].children[0].children[1].children.size(), 4u);
  EXPECT_EQ(view->Items()[0].children[0].children[0].children.size(), 4u);
  harness.Unload();
}

TEST(AddinTree, DamagedStreamOpensWithOneFreshStudy)
{
  const auto folder = std::filesystem::current_path() / "damaged";
  std::filesystem::create_directories(folder);
  const std::string copy = (folder / "four-bar.tvkasm").string();
  {
    auto app = tvk::cad::CreateApplication();
    std::string error;
    std::filesystem::copy_file(FourBarCopy(), copy, std::filesystem::copy_options::overwrite_existing);
    auto doc = app->OpenDoc(copy, &error);
    ASSERT_NE(doc, nullptr) << error;
    auto stream = doc->OpenStream("TorvikAssembly", true);
    const char bytes[] = "\x01\x02\x03";
    stream->Write(bytes, 3);
    doc->ReleaseStream("TorvikAssembly");
    ASSERT_TRUE(doc->Save(&error)) << error;
  }
  AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(copy, &error)) << error;
  CFMView* view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Items().size(), 2u);  // one fresh study and the inter-study results
  EXPECT_EQ(harness.Messages().Messages().size(), 1u);
  harness.Unload();
}

// A save under a new name whose study folders cannot be written: the store event answers
// failure, the message names what could not be written, the CAD program refuses the save
// with a message naming the file and that reason, and the open document keeps its file, its
// study and the study's folder.
TEST(AddinTree, AStoreThatCannotWriteRefusesTheSaveAndLosesNothing)
{
  const auto folder = std::filesystem::current_path() / "store-fails";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "locked");
  const std::string copy = (folder / "four-bar.tvkasm").string();
  std::filesystem::copy_file(FourBarCopy(), copy);
  {
    std::FILE* plain = std::fopen((folder / "plain").c_str(), "w");
    ASSERT_NE(plain, nullptr);
    std::fclose(plain);
  }
  std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // A folder made read-only binds no process with the right to write anywhere (root).
  const bool lockedHolds = ::access((folder / "locked").c_str(), W_OK) != 0;

  AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(copy, &error)) << error;
  ASSERT_TRUE(harness.RunMenuItem(kAddMenu, "&Construction automatique"));
  ASSERT_TRUE(harness.User().Save(&error)) << error;
  CFMView* view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  CMechanism& mechanism = view->Studies().GetAt(0)->GetMechanism();
  const std::wstring id = mechanism.GetStudyFolderId();
  std::filesystem::create_directories(folder / id);

  struct Case {
    std::filesystem::path target;
    bool holds;
    int reason;  // the system's error the message names
  };
  for (const Case& c : {Case{folder / "plain" / "copie.tvkasm", true, ENOTDIR},
                        Case{folder / "locked" / "copie.tvkasm", lockedHolds, EACCES}}) {
    if (!c.holds) continue;
    EXPECT_FALSE(harness.User().SaveAs(c.target.string(), &error)) << c.target;
    // The CAD program's own message names the file it did not save and the add-in's reason.
    EXPECT_NE(error.find(c.target.string() + " n'est pas enregistré"), std::string::npos) << error;
    EXPECT_NE(error.find("} (" + tvk::FileErrorReason(c.reason) + ")"), std::string::npos) << error;
    EXPECT_TRUE(HasMessage(harness, CStudyList::kStudyCopyFailedText)) << c.target;
    EXPECT_TRUE(HasMessage(harness, c.target.parent_path().wstring())) << c.target;
    // The study folder it could not make, and why.
    EXPECT_TRUE(HasMessage(harness, L"} (" + tvk::Utf8ToWide(tvk::FileErrorReason(c.reason)) + L")")) << c.target;
    EXPECT_EQ(harness.User().Document()->GetPathName(), copy);
    EXPECT_EQ(mechanism.GetStudyFolderId(), id);
    EXPECT_EQ(mechanism.GetLinks().GetCount(), 4);
    EXPECT_TRUE(std::filesystem::is_directory(folder / id));
  }
  // The document still saves where it is.
  EXPECT_TRUE(harness.User().Save(&error)) << error;
  std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
  harness.Unload();
}

// Each sink goes with what it listens to: the tab removed by the CAD program takes its tree
// along; the view's sink goes with the closing view.
TEST(AddinTree, SinksGoWithTheirTabAndView)
{
  auto app = tvk::cad::CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(FourBarCopy(), &error)) << error;
  const auto document = harness.User().Document();
  const auto modelView = document->GetActiveView();
  CFMView* view = TheApplication->GetFMView(document);
  ASSERT_NE(view, nullptr);
  const auto tab = view->Tab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(TheApplication->CountSinksOf(document), 1u);
  EXPECT_EQ(TheApplication->CountSinksOf(modelView), 1u);
  EXPECT_EQ(TheApplication->CountSinksOf(tab), 1u);

  ASSERT_TRUE(document->RemoveFeatureManagerTab(tab));
  EXPECT_EQ(TheApplication->GetFMView(document), nullptr);
  EXPECT_EQ(TheApplication->CountSinksOf(tab), 0u);
  EXPECT_EQ(TheApplication->CountSinksOf(modelView), 1u);

  ASSERT_TRUE(harness.User().Close());
  EXPECT_EQ(TheApplication->CountSinksOf(document), 0u);
  EXPECT_EQ(TheApplication->CountSinksOf(modelView), 0u);
  harness.Unload();
}

// An assembly opened by a relative name: its documents are kept against its folder as a
// whole path, whatever the current folder becomes.
TEST(AddinTree, TheDocumentFolderIsAWholePath)
{
  const auto copy = FourBarCopy();
  auto app = tvk::cad::CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  const auto relative = std::filesystem::path(copy).lexically_relative(std::filesystem::current_path());
  ASSERT_TRUE(relative.is_relative());
  ASSERT_TRUE(harness.User().Open(relative.string(), &error)) << error;
  CFMView* view = TheApplication->GetFMView(harness.User().Document());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::filesystem::path(view->Context().documentFolder), std::filesystem::path(copy).parent_path());
  ASSERT_TRUE(harness.User().Close());
  harness.Unload();
}
