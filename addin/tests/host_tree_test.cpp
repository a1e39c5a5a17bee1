// The tab's tree on the four-bar as the CAD program hosts the add-in: renaming in the tree
// and in the CAD program, deleting with its confirmation, and the selection kept in step
// both ways.
#include "addin/cad/cad_context.h"
#include "addin/host/torvik_app.h"
#include "addin/model/collections.h"
#include "addin/model/gravity.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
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

// The add-in started in a CAD program with the four-bar open and built under gravity.
class BuiltFourBar : public ::testing::Test {
 protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
    ASSERT_TRUE(harness.User().Open(FourBarCopy(), &error)) << error;
    view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    mechanism = view->GetCurrentMechanism();
    ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
    ASSERT_EQ(mechanism->GetParts().GetCount(), 4);
    // Gravity and one weight per part, as the gravity dialog gives them.
    CColLoad& loads = mechanism->GetLoads();
    loads.GetGravity().SetVector(CTvkVector3d(0, -9.81, 0));
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      std::wstring name;
      loads.MakeUniqueName(name);
      loads.Add(CLoad::CreateWeight(name, static_cast<CPart*>(mechanism->GetParts().GetAt(i))));
    }
    view->RebuildTree();
  }
  void TearDown() override { harness.Unload(); }

  CTvkObject* Part(const wchar_t* name) const { return mechanism->GetParts().FindByName(name, TRUE); }
  CTvkObject* Link(const wchar_t* name) const { return mechanism->GetLinks().FindByName(name, TRUE); }
  CTvkObject* Weight() const
  {
    for (int i = 0; i < mechanism->GetLoads().GetCount(); ++i) {
      CTvkObject* load = mechanism->GetLoads().GetAt(i);
      if (load->GetKind() == CLoad::kWeight) return load;
    }
    return nullptr;
  }

  AddinHarness harness{tvk::cad::CreateApplication()};
  CFMView* view = nullptr;
  CMechanism* mechanism = nullptr;
};

}  // namespace

TEST_F(BuiltFourBar, LabelEditingFollowsTheCollectionsRules)
{
  struct Case {
    const wchar_t* name;
    bool accepted;
  };
  for (const Case& c : {Case{L"Pivot3", false}, Case{L"", false}, Case{L"Pivot1", false}, Case{L"Pivot9", true}}) {
    CTvkObject* link = Link(L"Pivot1");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(view->RenameObject(link, c.name), c.accepted) << (c.name[0] ? "named" : "empty");
  }
  EXPECT_NE(Link(L"Pivot9"), nullptr);
  EXPECT_NE(view->Items()[0].children[0].children[1].Child(L"Pivot9"), nullptr);
}

TEST_F(BuiltFourBar, ACadRenameRenamesThePart)
{
  ASSERT_TRUE(harness.User().Rename("Bielle-1", "Coupleur-1"));
  EXPECT_EQ(Part(L"Bielle<1>"), nullptr);
  EXPECT_NE(mechanism->GetParts().FindByComponent(L"Coupleur<1>"), nullptr);
}

TEST_F(BuiltFourBar, DeletingAPartListsItsLinksAndWeightAndTakesThemFirst)
{
  CTvkObject* coupler = Part(L"Bielle<1>");
  ASSERT_NE(coupler, nullptr);
  view->SelectObjects({coupler});
  std::vector<std::wstring> asked;
  view->SetDeleteAsker([&](const CDeleteConfirmation& c) {
    asked = c.CurrentDependants();
    return CDeleteConfirmation::kYes;
  });
  const int changes = mechanism->GetChangeCount();
  EXPECT_TRUE(view->DeleteSelectedItems());
  ASSERT_EQ(asked.size(), 3u);
  auto has = [&](const std::wstring& start) {
    return std::any_of(asked.begin(), asked.end(), [&](const std::wstring& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has(L"Pivot3  ( "));
  EXPECT_TRUE(has(L"Pivot4  ( "));
  EXPECT_EQ(Part(L"Bielle<1>"), nullptr);
  EXPECT_EQ(Link(L"Pivot3"), nullptr);
  EXPECT_EQ(Link(L"Pivot4"), nullptr);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 3);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 2);
  EXPECT_GT(mechanism->GetChangeCount(), changes);
  EXPECT_EQ(view->Items()[0].children[0].children[0].children.size(), 3u);
}

TEST_F(BuiltFourBar, NothingDeletableAsksNothing)
{
  CTvkObject* weight = Weight();
  ASSERT_NE(weight, nullptr);
  view->SelectObjects({mechanism, weight});
  int asked = 0;
  view->SetDeleteAsker([&](const CDeleteConfirmation&) { return ++asked, CDeleteConfirmation::kYes; });
  EXPECT_FALSE(view->DeleteSelectedItems());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 4);
}

TEST_F(BuiltFourBar, DeleteKeyInTheTabRefusesTheCadDeletion)
{
  ASSERT_TRUE(harness.User().Select("Bielle-1@four-bar", tvk::cad::kSelectWordComponent, false));
  ASSERT_EQ(view->GetSelectedObjects().size(), 1u);
  view->SetFocus(true);
  view->SetDeleteAsker([](const CDeleteConfirmation&) { return CDeleteConfirmation::kNo; });
  EXPECT_EQ(harness.User().Delete(), 0);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 4);
}

TEST_F(BuiltFourBar, SelectionStaysInStepBothWays)
{
  CTvkObject* crank = Part(L"Manivelle<1>");
  CTvkObject* rocker = Part(L"Balancier<1>");
  const auto notices = view->DialogNotices().size();
  view->SelectObjects({crank, rocker});
  auto doc = harness.User().Document();
  auto selection = doc->GetSelectionMgr();
  ASSERT_EQ(selection->GetSelectedObjectCount(), 2);
  EXPECT_EQ(view->DialogNotices().size(), notices + 1);  // no echo from the CAD selection
  EXPECT_EQ(view->GetSelectedObjects(), (std::vector<CTvkObject*>{crank, rocker}));

  ASSERT_TRUE(harness.User().Select("Bielle-1@four-bar", tvk::cad::kSelectWordComponent, false));
  EXPECT_EQ(view->GetSelectedObjects(), std::vector<CTvkObject*>{Part(L"Bielle<1>")});
}

TEST_F(BuiltFourBar, AMovedComponentHasEveryStudyVerifiedOnce)
{
  struct Case {
    double shift;
    long verifications;
  };
  ICadAssembly* assembly = view->Context().assembly;
  for (const Case& c : {Case{1e-7, 0}, Case{1e-5, 1}}) {
    TheApplication->CheckComponentPlacements();  // the components' records cached where they stand
    const auto& received = view->ReceivedCommands();
    const auto before = std::count(received.begin(), received.end(), kCmdVerifyAll);
    std::array<double, 16> placement{};
    ASSERT_TRUE(assembly->GetComponentPlacement(L"Balancier<1>", placement));
    placement[9] += c.shift;
    ASSERT_TRUE(assembly->SetComponentPlacement(L"Balancier<1>", placement));
    EXPECT_EQ(TheApplication->RecheckPlacements(), 0);  // the components-moved notice
    EXPECT_EQ(std::count(received.begin(), received.end(), kCmdVerifyAll) - before, c.verifications) << c.shift;
    EXPECT_FALSE(TheApplication->CheckComponentPlacements()) << "a second check finds nothing new";
  }
}

// "Régénération complète": every component's mass properties are read again from the model,
// not served as the cache holds them.
TEST_F(BuiltFourBar, AFullRegenerationReadsEveryComponentAgain)
{
  TheApplication->CheckComponentPlacements();  // the components' records cached where they stand
  const auto component = tvk::cad::FindComponentByPath(harness.User().Document(), "Balancier-1");
  ASSERT_NE(component, nullptr);
  CMassCacheEntry* entry = CurrentCadContext()->GetMassCache().Find(component);
  ASSERT_NE(entry, nullptr);
  const double centre = entry->values[0];
  entry->values[0] = centre + 1.0;  // a record the cache would serve as it stands
  EXPECT_EQ(TheApplication->RegenAll(false), 1);
  entry = CurrentCadContext()->GetMassCache().Find(component);
  ASSERT_NE(entry, nullptr);
  EXPECT_NEAR(entry->values[0], centre, 1e-12);
}

// A component whose models weigh otherwise than recorded, or whose model is another file, has
// every study verified at once; a mass that moves by less than 1e-8 kg does not.
TEST_F(BuiltFourBar, AComponentWhoseMassOrFileChangedHasEveryStudyVerified)
{
  struct Case {
    const char* what;
    std::function<void(CMassCacheEntry&)> change;
    long verifications;
  };
  const Case cases[] = {
      {"mass by 1e-9 kg", [](CMassCacheEntry& entry) { entry.modelMass += 1e-9; }, 0},
      {"mass by 1e-6 kg", [](CMassCacheEntry& entry) { entry.modelMass += 1e-6; }, 1},
      {"another file", [](CMassCacheEntry& entry) { entry.path += ".old"; }, 1},
  };
  const auto component = tvk::cad::FindComponentByPath(harness.User().Document(), "Balancier-1");
  ASSERT_NE(component, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheApplication->CheckComponentPlacements();  // the components' records cached as they stand
    CMassCacheEntry* entry = CurrentCadContext()->GetMassCache().Find(component);
    ASSERT_NE(entry, nullptr);
    c.change(*entry);  // recorded so before the model changed
    const auto& received = view->ReceivedCommands();
    const auto before = std::count(received.begin(), received.end(), kCmdVerifyAll);
    EXPECT_EQ(TheApplication->CheckComponentPlacements(), c.verifications == 1);
    EXPECT_EQ(std::count(received.begin(), received.end(), kCmdVerifyAll) - before, c.verifications);
    EXPECT_FALSE(TheApplication->CheckComponentPlacements()) << "a second check finds nothing new";
  }
}
