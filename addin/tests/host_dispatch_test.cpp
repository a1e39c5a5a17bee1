// The tree's dispatcher in the CAD program: its table of commands on the four-bar, the
// programs it starts, the study commands, the restore of the stored mechanism and a stored
// stream of a newer version kept byte for byte.
#include "addin/bridge/library_loader.h"
#include "addin/host/dialog_service.h"
#include "addin/host/dispatcher.h"
#include "addin/host/utility.h"
#include "addin/host/programs.h"
#include "addin/host/torvik_app.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/load.h"
#include "addin/model/casestudy.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/model/supercurve_collection.h"
#include "addin/model/trajectory.h"
#include "addin/ui/study_dialogs.h"
#include "addin/results/supercurve.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/tests/config_home.h"
#include "platform/tests/mutations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace torvik_10102006;
using tvk::cad::testing::AddinHarness;

namespace {

namespace fs = std::filesystem;

const std::string kLibrary = TORVIK_BINARY_DIR "/lib/libtorvik.so";
constexpr const wchar_t* kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";

// A copy of the four-bar in a folder of the test's own.
std::string FourBarCopy(const std::string& folderName)
{
  const fs::path folder = fs::current_path() / folderName;
  fs::create_directories(folder);
  const fs::path copy = folder / "four-bar.tvkasm";
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar.tvkasm", copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

// Records the argument vectors of the programs started, and answers as told.
struct StartedPrograms {
  StartedPrograms() { SetProcessStarter([this](const std::vector<std::string>& argv) { return Record(argv); }); }
  ~StartedPrograms() { SetProcessStarter({}); }
  bool Record(const std::vector<std::string>& argv)
  {
    vectors.push_back(argv);
    return starts;
  }
  std::vector<std::vector<std::string>> vectors;
  bool starts = true;
};

// The add-in started with the four-bar open and built from its mates.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    UseFreshConfigHome();
    std::string error;
    path = FourBarCopy(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
    ASSERT_TRUE(harness.User().Open(path, &error)) << error;
    view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    view->Context().dialogs = &dialogs;
    ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
    ASSERT_EQ(Mechanism().GetParts().GetCount(), 4);
    ASSERT_EQ(Mechanism().GetLinks().GetCount(), 4);
  }
  void TearDown() override { harness.Unload(); }

  CMechanism& Mechanism() const { return *view->GetCurrentMechanism(); }
  std::size_t MessageCount() { return harness.Messages().Messages().size(); }
  std::wstring LastMessage()
  {
    const auto messages = harness.Messages().Messages();
    return messages.empty() ? std::wstring() : messages.back().text;
  }
  // Deletes parts from the end until `count` remain, answering the confirmations with Yes.
  void KeepParts(int count)
  {
    view->SetDeleteAsker([](const CDeleteConfirmation&) { return CDeleteConfirmation::kYes; });
    while (Mechanism().GetParts().GetCount() > count) {
      view->SelectObjects({Mechanism().GetParts().GetAt(Mechanism().GetParts().GetCount() - 1)});
      ASSERT_TRUE(view->DeleteSelectedItems());
    }
  }

  AddinHarness harness{tvk::cad::CreateApplication()};
  RecordingDialogs dialogs;
  std::string path;
  CFMView* view = nullptr;
};

}  // namespace

TEST_F(DispatchTest, TheTableOfCommands)
{
  StartedPrograms programs;
  int asked = 0;
  view->SetDeleteAsker([&](const CDeleteConfirmation&) { return ++asked, CDeleteConfirmation::kYes; });
  std::wstring secondLink;
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"43004 with 0 names no object",
       [&] { view->OnCommand(kCmdGraphDelete, 0); },
       [&] {
         EXPECT_EQ(asked, 0);
         EXPECT_EQ(Mechanism().GetLinks().GetCount(), 4);
       }},
      {"43004 with 9 deletes the second link",
       [&] {
         secondLink = Mechanism().GetLinks().GetAt(1)->GetName();
         view->OnCommand(kCmdGraphDelete, 4 * 2 + 1);
       },
       [&] {
         EXPECT_EQ(asked, 1);
         EXPECT_EQ(Mechanism().GetLinks().GetCount(), 3);
         EXPECT_EQ(Mechanism().GetLinks().FindByName(secondLink, TRUE), nullptr);
       }},
      {"43004 while a dialog is open does nothing",
       [&] {
         view->Context().dialogOpen = true;
         view->OnCommand(kCmdGraphDelete, 4 * 1 + 1);
         view->Context().dialogOpen = false;
       },
       [&] { EXPECT_EQ(Mechanism().GetLinks().GetCount(), 3); }},
      {"43001 selects the third part alone",
       [&] { view->OnCommand(kCmdGraphSelect, 4 * 3 + 0); },
       [&] {
         ASSERT_EQ(view->GetSelectedObjects().size(), 1u);
         EXPECT_EQ(view->GetSelectedObjects()[0], Mechanism().GetParts().GetAt(2));
       }},
      {"43002 clears the selection",
       [&] { view->OnCommand(kCmdGraphClearSelection, 0); },
       [&] { EXPECT_TRUE(view->GetSelectedObjects().empty()); }},
      {"32877 with 0 does not rebuild the tree, nor mark the saved document",
       [&] {
         std::string why;
         EXPECT_TRUE(view->Document()->Save(&why)) << why;
         Mechanism().GetParts().GetAt(0)->SetName(L"Socle");
         view->OnCommand(kCmdCalculationClosed, 0);
       },
       [&] {
         EXPECT_EQ(view->Items()[0].children[0].children[0].Child(L"Socle"), nullptr);
         EXPECT_FALSE(view->Document()->IsModified());
       }},
      {"32877 with 1 rebuilds it and marks the document: the results are saved with it",
       [&] { view->OnCommand(kCmdCalculationClosed, 1); },
       [&] {
         EXPECT_NE(view->Items()[0].children[0].children[0].Child(L"Socle"), nullptr);
         EXPECT_TRUE(view->Document()->IsModified());
       }},
      {"1025 links the curve window, which holds the open dialog",
       [&] { view->OnCommand(kCmdCurveWindowOpened, 0); },
       [&] { EXPECT_TRUE(view->Context().dialogOpen); }},
      {"1024 while linked shows a position",
       [&] { view->OnCommand(kCmdCurveWindowPosition, 3); },
       [&] { EXPECT_TRUE(view->Context().dialogOpen); }},
      {"1026 ends the link",
       [&] { view->OnCommand(kCmdCurveWindowClosed, 0); },
       [&] { EXPECT_FALSE(view->Context().dialogOpen); }},
      {"32784 from a part's context menu asks through the delete confirmation",
       [&] {
         view->SelectObjects({Mechanism().GetParts().GetAt(3)});
         view->OnTreeCommand(kCmdDeleteOrReset);
       },
       [&] {
         EXPECT_EQ(asked, 2);
         EXPECT_EQ(Mechanism().GetParts().GetCount(), 3);
       }},
      {"32880 verifies every study and takes their results away",
       [&] {
         Mechanism().SetResultsValid(TRUE);
         view->OnCommand(kCmdVerifyAll, 0);
       },
       [&] { EXPECT_FALSE(Mechanism().AreResultsValid()); }},
      {"32793 verifies and keeps them",
       [&] {
         Mechanism().SetResultsValid(TRUE);
         view->OnCommand(32793, 0);
       },
       [&] { EXPECT_TRUE(Mechanism().AreResultsValid()); }},
      {"32778 with an empty setting starts Quelmedit from Editeurs with the file",
       [&] {
         tvk::settings::SetString(tvk::settings::Scope::User, kOptionsKey, kCurveEditorValue, L"");
         view->OnCommand(kCmdStartCurveEditor, reinterpret_cast<std::intptr_t>(L"/tmp/a curve; rm -rf x.crb"));
       },
       [&] {
         ASSERT_EQ(programs.vectors.size(), 1u);
         EXPECT_EQ(programs.vectors[0], (std::vector<std::string>{
                                            CLibraryLoader::InstallationFolder() + "/Editeurs/Quelmedit",
                                            "/tmp/a curve; rm -rf x.crb"}));
       }},
      {"32774 without argument starts the converter alone",
       [&] { view->OnCommand(kCmdStartConverter, 0); },
       [&] {
         ASSERT_EQ(programs.vectors.size(), 2u);
         // The build's own, in bin/ beside the add-in's lib/.
         EXPECT_EQ(programs.vectors[1], std::vector<std::string>{fs::weakly_canonical(TORVIK_BINARY_DIR "/bin/parlux").string()});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    c.check();
  }
}

// The first item of an object, depth first; null when the tree does not show it.
const CTreeItem* ItemOf(const std::vector<CTreeItem>& items, const CTvkObject* object)
{
  for (const CTreeItem& item : items) {
    if (item.object == object) return &item;
    if (const CTreeItem* found = ItemOf(item.children, object)) return found;
  }
  return nullptr;
}

// Every notice the model sends to the tree window reaches the dispatcher's table and shows in
// the tree, sent as the model sends it (with an object, or a map of objects).
TEST_F(DispatchTest, EveryNoticeOfTheModelShowsInTheTree)
{
  ModelContextScope scope(view->Context());
  ITreeNotifier& tree = *view->Context().notifier;
  CPart* crank = dynamic_cast<CPart*>(Mechanism().GetParts().GetAt(1));
  CPart* third = dynamic_cast<CPart*>(Mechanism().GetParts().GetAt(2));
  ASSERT_NE(crank, nullptr);
  ASSERT_NE(third, nullptr);
  auto label = [&](const CTvkObject* object) {
    const CTreeItem* item = ItemOf(view->Items(), object);
    return item != nullptr ? item->text : std::wstring(L"(none)");
  };
  CTrajectory* trajectory = nullptr;
  struct Case {
    std::uint32_t code;
    std::function<void()> send;
    std::function<void()> check;
  };
  const Case cases[] = {
      {kCmdAddNewItem,
       [&] {
         // The window does not show: the new part goes with it.
         dialogs.QueueAnswer(0);
         tree.Send(kCmdAddNewItem, &Mechanism().GetParts());
       },
       [&] {
         // "Ajouter..." of the parts: the new part's definition window is asked for.
         ASSERT_FALSE(dialogs.requests.empty());
         EXPECT_EQ(dialogs.requests.back().dialog, L"CPartDefineSheet");
         EXPECT_EQ(dialogs.requests.back().mode, 0);
       }},
      {kCmdRemoveItems,
       [&] {
         view->SelectObjects({crank});
         tree.SendMap(kCmdRemoveItems, {{crank, 0}});
       },
       [&] {
         EXPECT_EQ(ItemOf(view->Items(), crank), nullptr);
         EXPECT_TRUE(view->GetSelectedObjects().empty());
       }},
      {kCmdInsertItem,
       [&] {
         trajectory = new CTrajectory;
         trajectory->SetName(L"Trajectoire9");
         tree.Send(kCmdInsertItem, trajectory);
       },
       [&] {
         EXPECT_TRUE(Mechanism().GetTrajectories().Holds(trajectory));
         EXPECT_EQ(label(trajectory).rfind(L"Trajectoire9", 0), 0u) << tvk::WideToUtf8(label(trajectory));
       }},
      {kCmdUpdateItem,
       [&] {
         third->SetName(L"Coupleur");
         tree.Send(kCmdUpdateItem, third);
       },
       [&] { EXPECT_EQ(label(third), L"Coupleur"); }},
      {kCmdRebuildTree,
       [&] {
         third->SetName(L"Bielle");
         tree.Send(kCmdRebuildTree, &Mechanism());
       },
       [&] {
         EXPECT_EQ(label(third), L"Bielle");
         EXPECT_NE(ItemOf(view->Items(), crank), nullptr);
       }},
      {kCmdItemInactive,
       [&] { tree.Send(kCmdItemInactive, third); },
       [&] { EXPECT_EQ(ItemOf(view->Items(), third)->image, CTvkUtility::GetExpandedImage(third)); }},
      {kCmdItemActive,
       [&] { tree.Send(kCmdItemActive, third); },
       [&] { EXPECT_EQ(ItemOf(view->Items(), third)->image, CTvkUtility::GetImage(third)); }},
      {kCmdGroundChanged,
       [&] {
         third->SetName(L"Socle");
         tree.Send(kCmdGroundChanged, third);
       },
       [&] {
         EXPECT_EQ(view->GetSelectedObjects(), std::vector<CTvkObject*>{third});
         EXPECT_EQ(label(third), L"Socle");
       }},
      {kCmdMechanismChanged,
       [&] {
         third->SetName(L"Bielle");
         tree.Send(kCmdMechanismChanged, &Mechanism());
       },
       [&] {
         // Only an open structure graph follows it: the tree stays as it was.
         EXPECT_EQ(label(third), L"Socle");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    c.send();
    c.check();
  }
}

// The mechanism's "Rerero de structure" asks the tree window for its structure graph (which
// a tab without a window cannot show, and says so), not a dialog of its own.
TEST_F(DispatchTest, TheMechanismsStructureGraphIsTheTrees)
{
  ModelContextScope scope(view->Context());
  Mechanism().OnCommand(kCmdStructureGraph, &Mechanism());
  EXPECT_EQ(dialogs.Count(L"CTvkVortaGraph"), 0);
  EXPECT_EQ(LastMessage(), L"Le graphe de structure ne peut s'afficher que dans une fenêtre : Rerero");
}

// A tab that goes leaves the time it went as the user's "configuration interface utilisateur".
TEST(TabGoing, TheTimeItWentIsKeptInTheUsersOptions)
{
  UseFreshConfigHome();
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  { CFMView tab(nullptr, nullptr); }
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  const auto bytes = tvk::settings::GetBinary(tvk::settings::Scope::User, kOptionsKey, CFMView::kUserInterfaceValue);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 4u);
  const std::uint32_t stamp = (*bytes)[0] | ((*bytes)[1] << 8) | ((*bytes)[2] << 16) | (static_cast<std::uint32_t>((*bytes)[3]) << 24);
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
}

TEST_F(DispatchTest, TheMechanismMenuGreysByItsParts)
{
  struct Case {
    int parts;
    bool initialiseGreyed, changeGroundGreyed;
  };
  for (const Case& c : {Case{4, false, false}, Case{1, false, true}, Case{0, true, true}}) {
    KeepParts(c.parts);
    const auto menu = Mechanism().GetContextMenu();
    EXPECT_EQ(menu->ResourceId(), 17771u);
    ASSERT_NE(menu->Find(32788), nullptr);
    ASSERT_NE(menu->Find(32794), nullptr);
    EXPECT_EQ(menu->Find(32788)->greyed, c.initialiseGreyed) << c.parts;
    EXPECT_EQ(menu->Find(32794)->greyed, c.changeGroundGreyed) << c.parts;
  }
  // The menu is built in the tab's context, where an open dialog greys the mechanism's items.
  ModelContextScope scope(view->Context());
  view->Context().dialogOpen = true;
  const auto menu = Mechanism().GetContextMenu();
  EXPECT_TRUE(menu->Find(32792)->greyed);
  EXPECT_FALSE(menu->Find(32785)->greyed);
  view->Context().dialogOpen = false;
}

TEST_F(DispatchTest, ProgramNamesStayInTheirFolderAndFailuresAreTold)
{
  struct Case {
    const wchar_t* stored;
    const char* file;
  };
  for (const Case& c : {Case{L"Quelmedit.exe", "Quelmedit"}, Case{L"Zazizar.EXE", "Zazizar"},
                        Case{L"Parlux.exe", "parlux"}, Case{L"../../bin/sh", ""}, Case{L"sub/prog.exe", ""},
                        Case{L"..", ""}, Case{L".exe", ""}, Case{L"", ""}}) {
    EXPECT_EQ(ProgramFileName(c.stored), c.file);
  }
  StartedPrograms programs;
  tvk::settings::SetString(tvk::settings::Scope::User, kOptionsKey, kCurveEditorValue, L"../../usr/bin/xterm");
  const std::size_t before = MessageCount();
  view->OnCommand(kCmdStartCurveEditor, 0);
  EXPECT_TRUE(programs.vectors.empty());
  EXPECT_EQ(MessageCount(), before + 1);

  tvk::settings::SetString(tvk::settings::Scope::User, kOptionsKey, kCurveEditorValue, L"Zazizar.exe");
  programs.starts = false;
  view->OnCommand(kCmdStartCurveEditor, 0);
  ASSERT_EQ(programs.vectors.size(), 1u);
  EXPECT_EQ(programs.vectors[0], std::vector<std::string>{CLibraryLoader::InstallationFolder() + "/Editeurs/Zazizar"});
  EXPECT_EQ(MessageCount(), before + 2);
  EXPECT_NE(LastMessage().find(L"Editeurs/Zazizar"), std::wstring::npos);
}

// "Import Excel..." in a build: the converter beside the add-in's lib/ folder starts, here
// with an argument that makes it print its usage and end at once.
TEST_F(DispatchTest, TheConverterOfTheBuildStarts)
{
  std::vector<std::string> started;
  int status = -2;
  const ProcessStarter previous = SetProcessStarter([&](const std::vector<std::string>& argv) {
    started = argv;
    const pid_t pid = tvk::process::Spawn(argv);
    if (pid < 0) return false;
    status = tvk::process::WaitForExit(pid);
    return true;
  });
  const std::size_t before = MessageCount();
  view->OnCommand(kCmdStartConverter, reinterpret_cast<std::intptr_t>(L"--help"));
  SetProcessStarter(previous);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(fs::path(started[0]).filename(), "parlux");
  EXPECT_EQ(fs::path(started[0]).parent_path().filename(), "bin");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MessageCount(), before) << tvk::WideToUtf8(LastMessage());
}

// Where the programs are looked for: the installation folder, then the "bin" folder beside
// it (a build's or an installed tree's lib/ and bin/); only an executable file counts, and
// with none the installation folder's path is the one named.
TEST_F(DispatchTest, ProgramsAreFoundInTheInstallationFolderOrTheBinFolderBesideIt)
{
  const fs::path tree = fs::current_path() / "installed-tree";
  fs::remove_all(tree);
  const fs::path lib = tree / "lib", bin = tree / "bin";
  struct Case {
    const char* what;
    std::vector<std::pair<fs::path, bool>> files;  // made, executable or not
    fs::path folder;                               // a folder made, when not empty
    std::string sub;
    fs::path found;
  };
  const Case cases[] = {
      {"in lib/", {{lib / "parlux", true}}, {}, "", lib / "parlux"},
      {"in bin/", {{bin / "parlux", true}}, {}, "", bin / "parlux"},
      {"in both", {{lib / "parlux", true}, {bin / "parlux", true}}, {}, "", lib / "parlux"},
      {"not executable in lib/", {{lib / "parlux", false}, {bin / "parlux", true}}, {}, "", bin / "parlux"},
      {"an editor in bin/Editeurs", {{bin / "Editeurs" / "Quelmedit", true}}, {}, "Editeurs", bin / "Editeurs" / "Quelmedit"},
      {"nowhere", {}, {}, "", lib / "parlux"},
      {"a folder of that name", {}, bin / "Editeurs" / "Quelmedit", "Editeurs", lib / "Editeurs" / "Quelmedit"},
  };
  tvk::settings::SetString(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue, lib.wstring());
  CLibraryLoader::ForgetInstallationFolder();
  for (const Case& c : cases) {
    fs::remove_all(tree);
    fs::create_directories(lib);
    fs::create_directories(bin);
    if (!c.folder.empty()) fs::create_directories(c.folder);
    for (const auto& [file, executable] : c.files) {
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "#!/bin/sh\n";
      fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    const std::string file = c.sub.empty() ? "parlux" : "Quelmedit";
    EXPECT_EQ(ProgramPath(c.sub, file), c.found.string()) << c.what;
  }
  tvk::settings::DeleteValue(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue);
  CLibraryLoader::ForgetInstallationFolder();
  fs::remove_all(tree);
}

TEST_F(DispatchTest, TheEditorChoiceKeepsTheStoredNames)
{
  struct Case {
    const wchar_t* stored;
    int shown;
    const wchar_t* chosen;
    const wchar_t* kept;
  };
  for (const Case& c : {Case{L"quelmedit.EXE", 0, L"1", L"Zazizar.exe"}, Case{L"Autre.exe", 1, L"0", L"Quelmedit.exe"}}) {
    tvk::settings::SetString(tvk::settings::Scope::User, kOptionsKey, kCurveEditorValue, c.stored);
    dialogs.QueueText(c.chosen);
    view->OnCommand(kCmdChooseEditor, 0);
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests.back().dialog, L"CEditorChoiceDlg");
    EXPECT_EQ(dialogs.requests.back().mode, c.shown);
    EXPECT_EQ(GetCurveEditorSetting(), c.kept);
  }
}

TEST_F(DispatchTest, StudyCommandsApplyTheirAnswers)
{
  CStudyList& studies = view->Studies();
  CCaseStudy* first = studies.GetAt(0);
  view->SelectObjects({first});
  // Deleting the only study is refused.
  EXPECT_TRUE(view->OnTreeCommand(kCmdStudyDelete));
  EXPECT_EQ(LastMessage(), CTreeDispatcher::kOnlyStudyText);
  EXPECT_EQ(studies.GetCount(), 1);

  // A copy becomes current with the parts of its source.
  view->SelectObjects({first});
  view->OnTreeCommand(kCmdStudyDuplicate);
  ASSERT_EQ(studies.GetCount(), 2);
  EXPECT_EQ(studies.GetCurrentIndex(), 1);
  EXPECT_EQ(Mechanism().GetParts().GetCount(), 4);
  EXPECT_TRUE(view->Items()[1].bold);

  // An empty study: the merge of the first two takes one part per component.
  view->SelectObjects({first});
  view->OnTreeCommand(kCmdStudyCreate);
  ASSERT_EQ(studies.GetCount(), 3);
  EXPECT_EQ(Mechanism().GetParts().GetCount(), 0);
  dialogs.QueueText(L"0\n1");
  view->SelectObjects({first});
  view->OnTreeCommand(kCmdStudyMerge);
  ASSERT_EQ(studies.GetCount(), 4);
  EXPECT_EQ(studies.GetCurrentIndex(), 3);
  EXPECT_EQ(Mechanism().GetParts().GetCount(), 4);
  EXPECT_GE(Mechanism().GetLinks().GetCount(), 4);

  // Deleting asks first: No keeps the study, Yes removes it and the last study is current.
  CCaseStudy* third = studies.GetAt(2);
  const std::wstring name = third->GetName();
  for (auto answer : {tvk::ui::ButtonNo, tvk::ui::ButtonYes}) {
    harness.Messages().QueueAnswer(answer);
    view->SelectObjects({third});
    view->OnTreeCommand(kCmdStudyDelete);
    EXPECT_NE(LastMessage().find(L"Confirmez-vous la suppression de l'étude " + name), std::wstring::npos);
    EXPECT_EQ(harness.Messages().Messages().back().icon, tvk::ui::MessageIcon::None);
  }
  EXPECT_EQ(studies.GetCount(), 3);
  EXPECT_EQ(studies.GetCurrentIndex(), 2);
  for (int i = 0; i < studies.GetCount(); ++i) EXPECT_NE(studies.GetAt(i), third);

  // The configuration chosen becomes the study's, and the CAD model shows it.
  dialogs.QueueText(L"Sans balancier");
  view->SelectObjects({first});
  view->OnTreeCommand(kCmdStudyConfiguration);
  EXPECT_EQ(first->GetConfigurationName(), L"Sans balancier");
  EXPECT_EQ(harness.User().Document()->GetActiveConfiguration()->GetName(), "Sans balancier");

  // The comment dialog's text becomes the object's comment.
  dialogs.QueueText(L"Etude de référence");
  view->SelectObjects({first});
  view->OnTreeCommand(kCmdStudyComment);
  EXPECT_EQ(first->GetComment(), L"Etude de référence");
}

// Every edit of what the document stores marks it modified, so that the CAD program asks
// before dropping it; a dialog left by Cancel changes nothing.
TEST_F(DispatchTest, StudyEditsMarkTheDocumentModified)
{
  std::string error;
  CCaseStudy* study = view->Studies().GetAt(0);
  const struct {
    std::uint32_t command;
    const wchar_t* text;
  } cases[] = {{kCmdStudyComment, L"Etude de référence"},
               {kCmdStudyLinkedDocuments, L"notes.txt"},
               {kCmdStudyConfiguration, L"Sans balancier"}};
  for (const auto& c : cases) {
    for (const int answer : {IDCANCEL, IDOK}) {
      ASSERT_TRUE(harness.User().Save(&error)) << error;
      ASSERT_FALSE(harness.User().Document()->IsModified());
      dialogs.QueueAnswer(answer);
      dialogs.QueueText(c.text);
      view->SelectObjects({study});
      view->OnTreeCommand(c.command);
      EXPECT_EQ(harness.User().Document()->IsModified(), answer == IDOK) << c.command << " " << answer;
      dialogs.texts.clear();
    }
  }
}

// The only study is not deleted: a plain box, no icon, as the confirmation is.
TEST_F(DispatchTest, TheOnlyStudyIsKeptWithAPlainMessage)
{
  ASSERT_EQ(view->Studies().GetCount(), 1);
  view->SelectObjects({view->Studies().GetAt(0)});
  view->OnTreeCommand(kCmdStudyDelete);
  EXPECT_EQ(LastMessage(), CTreeDispatcher::kOnlyStudyText);
  EXPECT_EQ(harness.Messages().Messages().back().icon, tvk::ui::MessageIcon::None);
  EXPECT_EQ(view->Studies().GetCount(), 1);
}

// A study unlocked by its password is open until the document is read again: nothing stored
// changed, the document is not marked; a new password is stored and marks it.
TEST_F(DispatchTest, UnlockingAStudyLeavesTheDocumentUnmodified)
{
  std::string error;
  view->Studies().GetAt(0)->SetPassword(L"clef");
  ASSERT_TRUE(harness.User().Save(&error)) << error;
  ASSERT_TRUE(harness.User().Close());
  ASSERT_TRUE(harness.User().Open(path, &error)) << error;
  view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  view->Context().dialogs = &dialogs;
  CCaseStudy* study = view->Studies().GetAt(0);
  ASSERT_TRUE(study->IsLocked());
  ASSERT_FALSE(harness.User().Document()->IsModified());
  for (const wchar_t* typed : {L"faux", L"clef"}) {
    dialogs.QueueText(typed);
    view->SelectObjects({study});
    view->OnTreeCommand(kCmdStudyPassword);
    EXPECT_FALSE(harness.User().Document()->IsModified()) << tvk::WideToUtf8(typed);
  }
  EXPECT_FALSE(study->IsLocked());
  EXPECT_TRUE(view->Items()[0].expanded);  // the tree shows the study open
  dialogs.QueueText(L"autre");
  view->SelectObjects({study});
  view->OnTreeCommand(kCmdStudyPassword);
  EXPECT_EQ(study->GetPassword(), L"autre");
  EXPECT_TRUE(harness.User().Document()->IsModified());
}

// The inter-study curves' "Ajouter...", "Raz..." and "Supprimer": left by "Annuler" or
// answered "Non", the document is not marked; answered "Oui", it is.
TEST_F(DispatchTest, InterStudyCurvesMarkTheDocumentOnlyWhenTheyChange)
{
  std::string error;
  CColSuperMultiCurve& curves = view->Studies().GetSuperCurves();
  struct Case {
    std::uint32_t command;
    bool onCurve;  ///< the command is the curve's, else the collection's
    int answer;
    bool modified;
  };
  for (const Case& c : {Case{kCmdSuperAdd, false, IDCANCEL, false}, Case{kCmdSuperReset, false, IDNO, false},
                        Case{kCmdSuperDelete, true, IDNO, false}, Case{kCmdSuperDelete, true, IDYES, true},
                        Case{kCmdSuperReset, false, IDYES, true}}) {
    // A curve of its own each time: the tree drops a curve without members when it is rebuilt.
    auto curve = std::make_shared<CSuperMultiCurve>();
    curve->SetName(L"Comparaison");
    curves.Add(curve);
    ASSERT_TRUE(harness.User().Save(&error)) << error;
    ASSERT_FALSE(harness.User().Document()->IsModified());
    dialogs.QueueAnswer(c.answer);
    view->SelectObjects({c.onCurve ? static_cast<CTvkObject*>(curve.get()) : &curves});
    view->OnTreeCommand(c.command);
    EXPECT_EQ(harness.User().Document()->IsModified(), c.modified) << c.command << " " << c.answer;
    curves.DeleteAll();
  }
}

// "Dédoublonner" ticked: a study merged with its own copy gives each part and each link once;
// unticked, the links are kept twice, the second ones under names of their own (links are
// referred to by name); a component is one part either way.
TEST_F(DispatchTest, TheMergeRemovesOrKeepsTheDuplicatesAsItsBoxSays)
{
  CCaseStudy* first = view->Studies().GetAt(0);
  view->SelectObjects({first});
  view->OnTreeCommand(kCmdStudyDuplicate);
  ASSERT_EQ(view->Studies().GetCount(), 2);
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    dialogs.QueueText(ticked ? std::wstring(L"0\n1\n") : L"0\n1\n" + std::wstring(CMergeStudyDlg::kKeepDuplicatesLine) + L"\n");
    view->SelectObjects({first});
    view->OnTreeCommand(kCmdStudyMerge);
    CMechanism& merged = Mechanism();
    ASSERT_EQ(view->Studies().GetCurrent()->GetMechanism().GetParts().GetCount(), 4);
    ASSERT_EQ(merged.GetLinks().GetCount(), ticked ? 4 : 8);
    std::set<std::wstring> names;
    for (int i = 0; i < merged.GetLinks().GetCount(); ++i) names.insert(merged.GetLinks().GetAt(i)->GetName());
    EXPECT_EQ(names.size(), static_cast<std::size_t>(merged.GetLinks().GetCount()));
    const std::wstring renamed = first->GetMechanism().GetLinks().GetAt(0)->GetName() + L" (2)";
    EXPECT_EQ(names.count(renamed), ticked ? 0u : 1u);
  }
}

TEST_F(DispatchTest, RestoreReadsTheStudyStoredUnderItsIdentifier)
{
  std::string error;
  ASSERT_TRUE(harness.User().Save(&error)) << error;
  CMechanism& mechanism = Mechanism();
  KeepParts(2);
  ASSERT_EQ(mechanism.GetParts().GetCount(), 2);

  // Restored after the confirmation: the four parts and links again.
  harness.Messages().QueueAnswer(tvk::ui::ButtonYes);
  view->SelectObjects({&mechanism});
  view->OnTreeCommand(32789);
  EXPECT_EQ(mechanism.GetParts().GetCount(), 4);
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 4);

  // A study never stored: a message, nothing changes.
  view->SelectObjects({view->Studies().GetAt(0)});
  view->OnTreeCommand(kCmdStudyCreate);
  CMechanism& fresh = Mechanism();
  ASSERT_NE(&fresh, &mechanism);
  view->SelectObjects({&fresh});
  view->OnTreeCommand(32789);
  EXPECT_EQ(LastMessage(), CStudyList::kRestoreNoneText);
  EXPECT_EQ(fresh.GetParts().GetCount(), 0);

  // Damaged stored studies: a message, nothing changes.
  auto document = harness.User().Document();
  {
    auto stream = document->OpenStream(CStudyList::kStreamName, true);
    const char bytes[] = "\x05\x00\x00";
    stream->Write(bytes, 3);
    document->ReleaseStream(CStudyList::kStreamName);
  }
  ASSERT_TRUE(view->SwitchStudy(0));
  KeepParts(3);
  harness.Messages().QueueAnswer(tvk::ui::ButtonYes);
  view->SelectObjects({&mechanism});
  view->OnTreeCommand(32789);
  EXPECT_EQ(LastMessage(), CStudyList::kRestoreDamagedText);
  EXPECT_EQ(mechanism.GetParts().GetCount(), 3);
}

// Whether a tree holds an item whose text begins with that one (a load's item names its
// parts after its name).
bool TreeHolds(const std::vector<CTreeItem>& items, const std::wstring& text)
{
  return std::any_of(items.begin(), items.end(), [&](const CTreeItem& item) {
    return item.text.rfind(text, 0) == 0 || TreeHolds(item.children, text);
  });
}

// Answers every message, noting whether the tree showed an item when the messages met while
// reading the stored studies came.
class TreeAtLoadMessages : public tvk::ui::MessageService {
 public:
  TreeAtLoadMessages(const CFMView& view, std::wstring item) : m_view(view), m_item(std::move(item)) {}
  tvk::ui::MessageButton Show(const tvk::ui::Message& message) override
  {
    if (message.text.rfind(CTabDialogs::kLoadMessagesHeading, 0) == 0) {
      ++shown;
      itemShown = TreeHolds(m_view.Items(), m_item);

    }
    return tvk::ui::ButtonOk;
  }
  int shown = 0;
  bool itemShown = false;

 private:
  const CFMView& m_view;
  std::wstring m_item;
};

// Reading the stored studies: the tree is rebuilt with the studies read before the messages
// met while reading come, so that the list stands over the studies it speaks of.
TEST_F(DispatchTest, TheTreeShowsTheStudiesReadBeforeTheirLoadMessagesCome)
{
  // A variable spring whose curve file is not there: reading it back says so.
  CMechanism& mechanism = Mechanism();
  auto held = std::make_shared<CLoad>();
  CLoad* load = held.get();
  mechanism.GetLoads().Add(held);
  load->SetName(L"Ressort lu");
  load->SetKind(56, FALSE);
  auto* spring = dynamic_cast<CRessortVarData*>(load->GetData());
  ASSERT_NE(spring, nullptr);
  spring->SetComponents({mechanism.GetParts().GetAt(1), mechanism.GetParts().GetAt(3)});
  spring->SetAnchorPoint(0, CTvkPoint3d(0.1, 0.0, 0.0));
  spring->SetAnchorPoint(1, CTvkPoint3d(0.35, 0.24, 0.0));
  spring->SetCharacteristic(0, 0.25, 1000.0);
  spring->SetCurveFile(L"courbe-absente.crb");
  load->Register(TRUE);
  ASSERT_TRUE(view->Store());
  // The tree before the reading shows the load under another name.
  load->SetName(L"Ressort avant lecture");
  view->RebuildTree();
  ASSERT_FALSE(TreeHolds(view->Items(), L"Ressort lu"));
  auto probe = std::make_shared<TreeAtLoadMessages>(*view, L"Ressort lu");
  const auto previous = view->Context().messages;
  view->Context().messages = probe;
  view->LoadStored();
  view->Context().messages = previous;
  ASSERT_EQ(probe->shown, 1) << "the missing curve file is said";
  EXPECT_TRUE(probe->itemShown) << "the tree showed the studies read when the messages came";
}

TEST(AddinBadInput, ANewerStreamOpensFreshAndIsSavedBackUnchanged)
{
  UseFreshConfigHome();
  const std::string path = FourBarCopy("newer");
  std::vector<std::uint8_t> stored;
  {
    AddinHarness harness(tvk::cad::CreateApplication());
    std::string error;
    ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
    ASSERT_TRUE(harness.User().Open(path, &error)) << error;
    ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
    stored = TheApplication->GetActiveFMView()->Studies().StoreBytes();
    harness.Unload();
  }
  // The stored schema written as -47 becomes -48: a study of a newer version.
  const std::uint8_t schema[] = {0xD1, 0xFF, 0xFF, 0xFF};
  auto at = std::search(stored.begin(), stored.end(), std::begin(schema), std::end(schema));
  ASSERT_NE(at, stored.end());
  *at = 0xD0;
  {
    auto app = tvk::cad::CreateApplication();
    std::string error;
    auto document = app->OpenDoc(path, &error);
    ASSERT_NE(document, nullptr) << error;
    auto stream = document->OpenStream(CStudyList::kStreamName, true);
    stream->Write(stored.data(), stored.size());
    document->ReleaseStream(CStudyList::kStreamName);
    ASSERT_TRUE(document->Save(&error)) << error;
  }
  AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(path, &error)) << error;
  CFMView* view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  // One fresh study (the tree's second root is the inter-study results).
  ASSERT_EQ(view->Studies().GetCount(), 1);
  EXPECT_EQ(view->GetCurrentMechanism()->GetParts().GetCount(), 0);
  ASSERT_EQ(harness.Messages().Messages().size(), 1u);
  EXPECT_EQ(harness.Messages().Messages()[0].text, CStudyList::kNewerVersionText);
  ASSERT_TRUE(harness.User().Save(&error)) << error;
  auto stream = harness.User().Document()->OpenStream(CStudyList::kStreamName, false);
  ASSERT_NE(stream, nullptr);
  std::vector<std::uint8_t> written(stored.size() + 16);
  written.resize(stream->Read(written.data(), written.size()));
  harness.User().Document()->ReleaseStream(CStudyList::kStreamName);
  EXPECT_EQ(written, stored);
  harness.Unload();
}

TEST_F(DispatchTest, DamagedStoredStudiesNeverCrashAndAreWrittenBackAsTheyWere)
{
  const std::vector<std::uint8_t> valid = view->Studies().StoreBytes();
  auto document = harness.User().Document();
  auto writeStream = [&](const std::vector<std::uint8_t>& bytes) {
    auto stream = document->OpenStream(CStudyList::kStreamName, true);
    stream->Write(bytes.data(), bytes.size());
    document->ReleaseStream(CStudyList::kStreamName);
  };
  auto readStream = [&] {
    auto stream = document->OpenStream(CStudyList::kStreamName, false);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (std::size_t n; (n = stream->Read(buffer, sizeof buffer)) != 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    document->ReleaseStream(CStudyList::kStreamName);
    return bytes;
  };
  std::vector<std::vector<std::uint8_t>> copies;
  tvk_test::Mutator mutator(std::string(valid.begin(), valid.end()), 33);
  for (const std::string& copy : mutator.Take(48)) copies.emplace_back(copy.begin(), copy.end());
  for (std::size_t i = 0; i < valid.size(); i += 61) {
    copies.push_back(valid);
    copies.back()[i] ^= 0xFF;
  }
  int refused = 0;
  for (const auto& copy : copies) {
    writeStream(copy);
    const std::size_t before = MessageCount();
    view->LoadStored();
    ASSERT_GE(view->Items().size(), 1u);
    const bool wasRefused = MessageCount() == before + 1 &&
                            (LastMessage() == CStudyList::kDamagedText || LastMessage() == CStudyList::kNewerVersionText);
    if (!wasRefused || copy.empty()) continue;
    ++refused;
    EXPECT_EQ(view->GetCurrentMechanism()->GetParts().GetCount(), 0);
    ASSERT_TRUE(view->Store());
    EXPECT_EQ(readStream(), copy);
  }
  EXPECT_GT(refused, 5);
}
