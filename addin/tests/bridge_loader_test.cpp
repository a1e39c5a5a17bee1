// Loading the solver: only from the installation folder, its version record checked.
#include "addin/bridge/library_loader.h"
#include "addin/bridge/solver_callbacks.h"
#include "addin/bridge/vorta.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/link.h"
#include "addin/model/part.h"
#include "model_fixtures.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/tests/config_home.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tvk_model_test {
namespace {

// Checks how the bridge finds, accepts, refuses and releases a solver library, using fake
// libraries kept in folders under the build directory. UseFolder writes a folder into the
// machine-wide setting and makes the loader forget the one it remembers; a CTvkVorta built
// afterwards loads from there in its constructor, so the setting must come first. Outcomes are
// read from IsReady and the calls' results, from the messages the fixture collects, and from
// functions the fake libraries export, looked up with dlsym. The remembered folder and the curve
// register are static, so they outlive a single bridge.
std::string FakeFolder(const std::string& name) { return std::string(TORVIK_BINARY_DIR) + "/fake-solvers/" + name; }

class BridgeLoaderTest : public ModelTest {
 protected:
  BridgeLoaderTest()
  {
    UseFreshConfigHome();
    CLibraryLoader::ForgetInstallationFolder();
  }
  // The remembered folder is static and would otherwise carry over into the next test run in the
  // same process.
  ~BridgeLoaderTest() override { CLibraryLoader::ForgetInstallationFolder(); }

  // Must be called before the bridge or loader under test is built. A failed ASSERT in here only
  // leaves this helper: the test is marked as failed but carries on.
  void UseFolder(const std::string& folder)
  {
    ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue,
                                         tvk::Utf8ToWide(folder)));
    // Forgetting comes after the write, so that the next lookup reads the new setting and not a
    // folder resolved earlier.
    CLibraryLoader::ForgetInstallationFolder();
  }
};

// One fake library folder and whether a bridge built on it must become ready.
struct VersionCase {
  const char* folder;
  bool accepted;
};

TEST_F(BridgeLoaderTest, VersionsAreAcceptedOrRefusedByTheSharedRule)
{
  const VersionCase cases[] = {{"v401", true}, {"v399", false}, {"v450", false}, {"noversion", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    UseFolder(FakeFolder(c.folder));
    // Messages pile up over the rows of the loop, so each row compares with the count taken just
    // before its own bridge.
    const std::size_t before = messages->Messages().size();
    // Lives for one row only: it is destroyed before the next row switches folder.
    CTvkVorta bridge(mechanism.get(), "/tmp", L"Meca");
    EXPECT_EQ(bridge.IsReady(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(messages->Messages().size(), before);
      // The first string given to init_donnees is the installation folder.
      auto folder = reinterpret_cast<const char* (*)()>(dlsym(bridge.GetModule(), "fake_solver_folder"));
      ASSERT_NE(folder, nullptr);
      EXPECT_EQ(std::string(folder()), FakeFolder(c.folder));
    } else {
      ASSERT_EQ(messages->Messages().size(), before + 1);
      EXPECT_EQ(messages->Messages().back().text, L"Version incorrecte du fichier libvorta64.so");
      // Refused: unloaded, and every later call gives false or 0.
      EXPECT_EQ(bridge.GetModule(), nullptr);
      EXPECT_FALSE(bridge.ResetModel());
      EXPECT_FALSE(bridge.TransferModel());
      // Both start at 5, so the zero sum below shows that the refused call still writes its
      // outputs.
      int open = 5, closed = 5;
      EXPECT_EQ(bridge.GetChainCounts(open, closed), 0);
      EXPECT_EQ(open + closed, 0);
      EXPECT_EQ(bridge.AnalyseHyperstatism(nullptr, 0, false), 0);
    }
  }
}

TEST_F(BridgeLoaderTest, DeletingABridgeFreesEveryCurve)
{
  const auto path = std::filesystem::absolute("freed.crb").string();
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the callback is given its path.
  std::ofstream(path) << "20020704\n1\n0\n2\n0 0\n1 1\n";
  courbe_struct block{};
  // Copies at most one byte less than the field; the block was zeroed, so the last byte stays a
  // terminator.
  std::strncpy(block.fichier, path.c_str(), sizeof block.fichier - 1);
  block.unite_abscisse = unite_temps;
  // No bridge exists yet: the callback fills the static register by itself, which lets the test
  // watch the curve through a bridge's whole life.
  ASSERT_EQ(OnSolverCurve(&block), 1);
  ASSERT_GT(CCurveRegister::Count(), 0);
  UseFolder(FakeFolder("v401"));
  // Held by pointer so that the deletion happens at reset, between the two counts.
  auto bridge = std::make_unique<CTvkVorta>(mechanism.get(), "/tmp", L"Meca");
  ASSERT_TRUE(bridge->IsReady());
  EXPECT_GT(CCurveRegister::Count(), 0);  // the register survives a bridge's creation
  bridge.reset();
  EXPECT_EQ(CCurveRegister::Count(), 0);
  EXPECT_EQ(CCurveRegister::GetMark(), 0);
}

// The two conditions are independent, not an ordering of versions. {5, 0, 0, 0} is refused for its
// third number although its major is above 4, and {3, 9, 9, 0} for its major although its third
// number is 9. A plain "at least 4.0.1" comparison would accept the first of these.
TEST_F(BridgeLoaderTest, VersionRuleTestsMajorAndThirdNumberApart)
{
  EXPECT_TRUE(vorta64_version_acceptee({4, 0, 1, 0}));
  EXPECT_TRUE(vorta64_version_acceptee({7, 3, 2, 9}));
  EXPECT_FALSE(vorta64_version_acceptee({5, 0, 0, 0}));
  EXPECT_FALSE(vorta64_version_acceptee({3, 9, 9, 0}));
}

// The two missing exports show up at different moments: with "noinit" the bridge is never ready,
// while with "nomsg" it is ready and only the transfer fails.
TEST_F(BridgeLoaderTest, MissingExportsGiveTheirMessages)
{
  UseFolder(FakeFolder("noinit"));
  {
    CTvkVorta bridge(mechanism.get(), "/tmp", L"Meca");
    EXPECT_FALSE(bridge.IsReady());
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), L"Le fichier libvorta64.so est endommagé !");
  }
  UseFolder(FakeFolder("nomsg"));
  CTvkVorta bridge(mechanism.get(), "/tmp", L"Meca");
  ASSERT_TRUE(bridge.IsReady());
  EXPECT_FALSE(bridge.TransferModel());
  EXPECT_EQ(Texts().back(), L"Version du module de Calcul incorrecte !!!");
}

TEST_F(BridgeLoaderTest, AnElasticLinkIsSentAsALoadNamedByItsPlace)
{
  UseFolder(FakeFolder("v401"));
  auto* a = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  a->SetName(L"A");
  auto* b = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  b->SetName(L"B");
  CLink* elastic = nullptr;
  for (int i = 0; i < 6; ++i) {
    auto* link = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
    // Five links of kind 14 come first and the elastic one, kind 78, is last, so the pointer kept
    // after the loop is the elastic link "L5".
    link->SetKind(i == 5 ? 78 : 14, FALSE);
    link->SetName(L"L" + std::to_wstring(i));
    link->SetPart(0, a);
    link->SetPart(1, b);
    elastic = link;
  }
  // Makes place and solver number differ: the elastic link is sixth in the list, but fifth once
  // the inactive one is left out.
  mechanism->GetLinks().GetAt(0)->SetInactive(1);
  auto* data = dynamic_cast<CElasticData*>(elastic->GetData());
  ASSERT_NE(data, nullptr);
  data->SetEntityNames({L"Face@A-1", L"Face@B-1"});
  // Values at the first, last and a middle position of their arrays, so that a shifted copy would
  // show in the byte checks below.
  data->GetStiffness()[0] = 1000.0;
  data->GetDamping()[35] = 2.5;
  data->GetFurtherValues()[4] = 0.75;

  CTvkVorta bridge(mechanism.get(), "/tmp", L"Meca");
  ASSERT_TRUE(bridge.IsReady());
  // Without the anchor entity the transfer fails, naming the link.
  EXPECT_FALSE(bridge.TransferModel());
  EXPECT_NE(Texts().back().find(L"\"L5\""), std::wstring::npos);

  assembly.knownEntities = {L"Face@A-1"};
  assembly.frameFound = true;
  // Nine rotation terms, here the identity, then the origin; its z of 0.3 is what must arrive in
  // the record's point A.
  assembly.frame = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1, 0.2, 0.3};
  // The failed transfer above is followed by a reset before the model is sent again.
  ASSERT_TRUE(bridge.ResetModel());
  ASSERT_TRUE(bridge.TransferModel());
  auto count = reinterpret_cast<int (*)()>(dlsym(bridge.GetModule(), "fake_effort_count"));
  auto last = reinterpret_cast<const effort_struct* (*)()>(dlsym(bridge.GetModule(), "fake_last_effort"));
  ASSERT_TRUE(count && last);
  EXPECT_EQ(count(), 1);
  const effort_struct& sent = *last();
  EXPECT_STREQ(sent.nom, "Elastic005");
  EXPECT_EQ(sent.type_hote, 9);
  EXPECT_EQ(sent.abscisse_courbes, 5);  // the solver's number: the first link is inactive
  EXPECT_STREQ(sent.nom_piece_1, "A");
  EXPECT_STREQ(sent.nom_piece_2, "B");
  // Read by byte offset, so the record's layout is checked along with the values. Stiffness takes
  // 36 doubles from 1192, which puts damping at 1192 + 288 = 1480; vector[4] lies at 56 + 4 * 8 =
  // 88.
  double values[4];
  std::memcpy(&values[0], reinterpret_cast<const char*>(&sent) + 8 + 16, 8);      // point A z
  std::memcpy(&values[1], reinterpret_cast<const char*>(&sent) + 1192, 8);        // stiffness[0]
  std::memcpy(&values[2], reinterpret_cast<const char*>(&sent) + 1480 + 35 * 8, 8);  // damping[35]
  std::memcpy(&values[3], reinterpret_cast<const char*>(&sent) + 80 + 8, 8);      // vector[4]
  EXPECT_DOUBLE_EQ(values[0], 0.3);
  EXPECT_DOUBLE_EQ(values[1], 1000.0);
  EXPECT_DOUBLE_EQ(values[2], 2.5);
  EXPECT_DOUBLE_EQ(values[3], 0.75);
  // The temporary load is not left in the mechanism.
  EXPECT_EQ(mechanism->GetLoads().GetCount(), 0);
}

TEST_F(BridgeLoaderTest, NeverOpensALibraryOutsideTheInstallationFolder)
{
  // The build's lib folder holds a real libvorta64.so, found by a bare name through the test
  // program's run path; a folder without the library must still give "not found".
  const auto empty = std::filesystem::absolute("empty-install");
  std::filesystem::create_directories(empty);
  // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process,
  // and that extra reference is dropped at once.
  void* bare = dlopen("libvorta64.so", RTLD_NOW | RTLD_NOLOAD);
  if (bare) dlclose(bare);
  UseFolder(empty.string());
  CTvkVorta bridge(mechanism.get(), "/tmp", L"Meca");
  EXPECT_FALSE(bridge.IsReady());
  EXPECT_EQ(Texts().back(), L"Le fichier libvorta64.so est introuvable !");
  CLibraryLoader loader;
  // The path is still built from the configured folder when no library is there.
  EXPECT_EQ(loader.GetPath(), empty.string() + "/libvorta64.so");
  EXPECT_FALSE(loader.IsLoaded());
}

TEST_F(BridgeLoaderTest, ASameNamedLibraryOnTheLoaderSearchPathIsNeverOpened)
{
  // The search path is read when a process starts: the check runs in a fresh process
  // started with LD_LIBRARY_PATH naming a folder that holds an acceptable library.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto empty = std::filesystem::absolute("empty-install");
  std::filesystem::create_directories(empty);
  UseFolder(empty.string());
  // Set before the death test starts, because the child process inherits the environment as it is
  // at that moment.
  setenv("LD_LIBRARY_PATH", FakeFolder("v401").c_str(), 1);
  // In the threadsafe style the child runs this test again from its start, so it also repeats
  // UseFolder. Exit code 0 needs both halves: the bridge refused, and the bare name really
  // reachable. Without the second half the test would also pass when the search path had no
  // effect.
  EXPECT_EXIT(
      {
        CTvkVorta bridge(mechanism.get(), "/tmp", L"Meca");
        // A bare name would have found the planted library.
        void* planted = dlopen("libvorta64.so", RTLD_NOW | RTLD_LOCAL);
        const bool reachable = planted != nullptr && dlsym(planted, "fake_solver_folder") != nullptr;
        std::_Exit(!bridge.IsReady() && reachable ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // Keeps the variable out of the tests that follow and of the processes they start.
  unsetenv("LD_LIBRARY_PATH");
}

TEST_F(BridgeLoaderTest, ARelativeSettingFallsBackToTheFolderOfTheAddIn)
{
  UseFolder("relative/folder");
  const std::string folder = CLibraryLoader::InstallationFolder();
  // Fatal, because front() on an empty string is undefined.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "/libtorvik.so"));
}

}  // namespace
}  // namespace tvk_model_test
