// Tests of the collections: unique names, lookups, sorted views, verification, the stored
// form with its failure rules, and the concrete collections' names and gravity.
#include "addin/model/collections.h"
#include "addin/model/part.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

namespace tvk_model_test {
namespace {

// Two kinds of collection are exercised: ones built on the spot, for naming, lookup, sorting,
// removal and storage, and those of the fixture's mechanism, for commands and menus. Item makes a
// bare object with just a type, kind, name and inactive flags, which is enough for the collection
// logic without a concrete link or load. Stored forms are written field by field, loaded, then
// compared or cut short. The effects of commands are read from what the fixture recorded: dialogs,
// notifications and refreshes. Those records add up within a test, so the expected counts depend
// on the order of the steps.
std::shared_ptr<CTvkObject> Item(std::uint32_t type, std::int32_t kind, const std::wstring& name,
                                 std::uint32_t inactive = 0)
{
  auto item = std::make_shared<CTvkObject>(type);
  item->SetKind(kind);
  item->SetName(name);
  item->SetInactive(inactive);
  return item;
}

// An item whose verification answers as told and counts its calls.
class ScriptedItem : public CTvkObject {
 public:
  explicit ScriptedItem(BOOL answer) : CTvkObject(kTypeLink), m_answer(answer) {}
  BOOL Verify() override
  {
    ++verified;
    return m_answer;
  }
  int verified = 0;

 private:
  BOOL m_answer;
};

using ModelCollectionTest = ModelTest;

TEST_F(ModelCollectionTest, UniqueNamesSkipNamesInUseWithoutRegardToCase)
{
  CColLink links;
  std::wstring name;
  EXPECT_EQ(links.MakeUniqueName(name), L"Liaison1");
  CColLink used;
  used.Add(Item(kTypeLink, 14, L"Liaison1"));
  used.Add(Item(kTypeLink, 14, L"liaison2"));
  // Adding items leaves the counter at 1; it moves when a name is made.
  EXPECT_EQ(used.GetNameCounter(), 1);
  EXPECT_EQ(used.MakeUniqueName(name), L"Liaison3");
  // From 1, the search passes Liaison1, then liaison2 despite its small l, takes 3 and leaves the
  // counter one past it, at 4.
  EXPECT_EQ(used.GetNameCounter(), 4);
  CColPart parts;
  EXPECT_EQ(parts.MakeUniqueName(name), L"Pièce1");
}

TEST_F(ModelCollectionTest, FindIndexByNameCountsActiveItemsOnlyWhenAsked)
{
  CColLoad loads;
  loads.Add(Item(kTypeLoad, 20, L"a", 1));
  loads.Add(Item(kTypeLoad, 20, L"b"));
  // FALSE leaves inactive items out of the count: "a" is skipped, so "b" gets 0 although it is
  // stored at 1. Such an index must not be given to GetAt, which counts every item and would
  // return "a".
  EXPECT_EQ(loads.FindIndexByName(L"b", FALSE), 0);
  EXPECT_EQ(loads.FindIndexByName(L"B", TRUE), 1);
  EXPECT_EQ(loads.FindIndexByName(L"a", FALSE), -1);
  EXPECT_EQ(loads.FindByName(L"b", FALSE), loads.GetAt(1));
  EXPECT_EQ(loads.FindByName(L"b", TRUE), loads.GetAt(1));
  EXPECT_EQ(loads.FindByName(L"a", FALSE), nullptr);
  EXPECT_EQ(loads.GetAt(2), nullptr);
  EXPECT_EQ(loads.GetAt(-1), nullptr);
}

TEST_F(ModelCollectionTest, SortedViews)
{
  CColLink links;
  links.Add(Item(kTypeLink, 14, L"pivot"));
  links.Add(Item(kTypeLink, 99, L"Odd"));
  links.Add(Item(kTypeLink, 9, L"Appui", 3));
  links.Add(Item(kTypeLink, 14, L"axe"));
  auto names = [](const std::vector<CTvkObject*>& items) {
    std::vector<std::wstring> out;
    for (auto* i : items) out.push_back(i->GetName());
    return out;
  };
  std::vector<CTvkObject*> view;
  links.GetSortedItems(kTypeLink, view, 1);
  // Case is ignored, otherwise "Odd" would come before "axe". The inactive "Appui" and the
  // unlisted kind 99 both stay in this order.
  EXPECT_EQ(names(view), (std::vector<std::wstring>{L"Appui", L"axe", L"Odd", L"pivot"}));
  view.clear();
  links.GetSortedItems(kTypeLink, view, 2);  // 9 before 14; kind 99 is off the list
  // pivot and axe share kind 14 and keep the order in which they were added, not the alphabetical
  // one.
  EXPECT_EQ(names(view), (std::vector<std::wstring>{L"Appui", L"pivot", L"axe"}));
  view.clear();
  links.GetSortedItems(kTypeLink, view, 0);
  EXPECT_EQ(view.size(), 4u);
}

TEST_F(ModelCollectionTest, VerifyStopsAtTheFirstFailingItem)
{
  CColLink links;
  auto failing = std::make_shared<ScriptedItem>(FALSE);
  auto later = std::make_shared<ScriptedItem>(TRUE);
  links.Add(failing);
  links.Add(later);
  EXPECT_FALSE(links.Verify());
  EXPECT_EQ(failing->verified, 1);
  // A count of 0 shows that Verify returns at the first FALSE, so the items after a failing one
  // have not been checked.
  EXPECT_EQ(later->verified, 0);
}

TEST_F(ModelCollectionTest, RenameRefusesANameInUseAndRemoveAtChecksItsIndex)
{
  CColLink links;
  links.Add(Item(kTypeLink, 14, L"A"));
  links.Add(Item(kTypeLink, 14, L"B"));
  EXPECT_FALSE(links.RenameItem(links.GetAt(1), L"a"));
  EXPECT_EQ(links.GetAt(1)->GetName(), L"B");
  EXPECT_TRUE(links.RenameItem(links.GetAt(1), L"C"));
  // A negative index is ignored, so a failed lookup's -1 can be passed on. An index past the end
  // throws: with two items, 2 is the first such index.
  links.RemoveAt(-1);
  EXPECT_THROW(links.RemoveAt(2), std::invalid_argument);
  // Finds "C", the new name of "B", without regard to case.
  links.RemoveByName(L"c");
  EXPECT_EQ(links.GetCount(), 1);
}

TEST_F(ModelCollectionTest, RemoveItemRemovesThatItemWhenNamesRepeat)
{
  CColLink links;
  links.Add(Item(kTypeLink, 14, L"Pivot"));
  links.Add(Item(kTypeLink, 16, L"Pivot"));
  CTvkObject* second = links.GetAt(1);
  links.RemoveItem(second);
  ASSERT_EQ(links.GetCount(), 1);
  // The kinds tell the namesakes apart. Removal by name would have taken the first match and left
  // kind 16.
  EXPECT_EQ(links.GetAt(0)->GetKind(), 14);
}

// One stored parts collection: its kind and name, the name counter 5, the item count, then a class
// tag with schema 4 and the fields of a single part. The order and widths must match what CPart
// and CColPart write, because the round trip compares every byte.
Bytes StoredParts()
{
  return ByteBuilder()
      .Header(3, L"Pièces")
      .I32(5)
      .Count(1)
      .NewClass("CPart", 4)
      .Header(6, L"Bati")
      .Doubles({0, 0, 0})
      .Identity3x3()
      .Doubles({0, 0, 0})
      .Identity3x3()
      .Identity3x3()
      .WStr(L"Acier")
      .F64(2.5)
      .Strings({})
      .Strings({})
      .Strings({})
      .Strings({})
      .WStr(L"Bati-1")
      .I32(1)
      .I32(1)
      .I32(0)
      .I32(0)
      .I32(0)
      .bytes();
}

TEST_F(ModelCollectionTest, StoredPartsReadBackAndWriteTheSameBytes)
{
  CColPart parts;
  const Bytes stored = StoredParts();
  EXPECT_TRUE(LoadAll(parts, stored));
  ASSERT_EQ(parts.GetCount(), 1);
  // A new collection's counter is 1, so 5 can only come from the stored bytes.
  EXPECT_EQ(parts.GetNameCounter(), 5);
  EXPECT_EQ(Store(parts), stored);
}

TEST_F(ModelCollectionTest, EveryPrefixOfAStoredCollectionLeavesItEmpty)
{
  const Bytes stored = StoredParts();
  // The bound leaves out the full length, which loads. Each shorter length, the empty one
  // included, must throw.
  for (std::size_t n = 0; n < stored.size(); ++n) {
    CColPart parts;
    // The item held beforehand shows that a failed load also clears the old content, not just what
    // it had read.
    parts.Add(std::make_shared<CPart>());
    EXPECT_THROW(Load(parts, Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(n))),
                 CArchiveException);
    EXPECT_EQ(parts.GetCount(), 0) << n;
    // The counter is back at 1 even when the cut falls after the stored 5 has been read.
    EXPECT_EQ(parts.GetNameCounter(), 1) << n;
  }
}

TEST_F(ModelCollectionTest, AnItemOfAnotherClassSchemaIsABadSchema)
{
  // The bytes end at the class tag, so the schema number 3 has to be refused before any field of
  // the part is read.
  const Bytes stored = ByteBuilder().Header(3, L"Pièces").I32(2).Count(1).NewClass("CPart", 3).bytes();
  CColPart parts;
  // EXPECT_THROW would check the exception's type but not its cause, hence the explicit catch.
  try {
    Load(parts, stored);
    FAIL() << "no exception";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
  }
  EXPECT_EQ(parts.GetCount(), 0);
}

TEST_F(ModelCollectionTest, ALoadedCollectionTakesItsOwnName)
{
  CColLink links;
  Load(links, ByteBuilder().Header(4, L"Links").I32(1).Count(0).bytes());
  // The stored name "Links" is read but not kept.
  EXPECT_EQ(links.GetName(), L"Liaisons");
}

TEST_F(ModelCollectionTest, TheLoadCollectionReadsTheGravityFromVersionOne)
{
  const Bytes body = ByteBuilder().Header(5, L"Efforts").I32(1).Count(0).bytes();
  const Bytes gravity = ByteBuilder().Doubles({0, 0, -9.81}).Identity3x3().Strings({}).bytes();
  // The version set here governs the loads that follow. In version 0 the form ends with the items
  // and the gravity stays null; from version 1 a vector, a matrix and a string list come after
  // them.
  ReadAsVersion(0);
  CColLoad old;
  EXPECT_TRUE(LoadAll(old, body));
  EXPECT_TRUE(old.GetGravity().IsNull());
  ReadAsVersion(1);
  CColLoad loads;
  EXPECT_TRUE(LoadAll(loads, ByteBuilder().Raw(body).Raw(gravity).bytes()));
  EXPECT_DOUBLE_EQ(loads.GetGravity().GetVector().z, -9.81);
}

struct CollectionNameCase {
  CTvkCollection* collection;
  // Kinds 3, 4 and 5 are also the numbers that open the stored headers in the tests above.
  std::int32_t kind;
  const wchar_t* name;
  const wchar_t* typeName;
  BOOL structural;
};

TEST_F(ModelCollectionTest, TheMechanismsCollections)
{
  const CollectionNameCase cases[] = {
      {&mechanism->GetParts(), 3, L"Pièces", L"TOUTES LES PIECES", TRUE},
      {&mechanism->GetLinks(), 4, L"Liaisons", L"TOUTES LES LIAISONS", TRUE},
      {&mechanism->GetLoads(), 5, L"Efforts", L"TOUS LES EFFORTS", TRUE},
      {&mechanism->GetTrajectories(), 33, L"Trajectoires", L"TOUTES LES TRAJECTOIRES", FALSE},
      {&mechanism->GetCurves(), 43, L"Courbes", L"TOUTES LES COURBES", FALSE},
      {&mechanism->GetCycles(), 64, L"Chaines", L"TOUTES LES CHAINES", TRUE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.collection->GetType(), kTypeCollection);
    EXPECT_EQ(c.collection->GetKind(), c.kind);
    EXPECT_EQ(c.collection->GetName(), c.name);
    EXPECT_EQ(c.collection->GetTypeName(), c.typeName);
    EXPECT_EQ(c.collection->GetMaxCount(), 65536);
    EXPECT_EQ(c.collection->AffectsStructure(), c.structural);
  }
  std::wstring text;
  EXPECT_EQ(mechanism->GetParts().GetProperties(text), L"\nNombre des pièces: 0");
}

TEST_F(ModelCollectionTest, ResetOfAnEmptyCollectionNeedsNoDialog)
{
  CColLink links;
  EXPECT_TRUE(links.AskReset());
  EXPECT_TRUE(dialogs.requests.empty());
  links.Add(Item(kTypeLink, 14, L"A"));
  // The answer has to be queued before AskReset, which takes it while it runs.
  dialogs.QueueAnswer(IDNO);
  EXPECT_FALSE(links.AskReset());
  // One request in all: the call on the empty collection asked nothing.
  EXPECT_EQ(dialogs.Count(L"CDlgDelete"), 1);
}

// The display order is stored with the mechanism: a new one marks the document changed (so
// that closing asks to save it), the order already shown changes nothing.
TEST_F(ModelCollectionTest, DisplayOrderCommandsReachTheMechanismAndMarkTheDocument)
{
  const struct {
    bool links;
    std::uint32_t command;
    // Expected state after the step, not the change it makes. The third and fourth rows repeat the
    // orders already shown, so refreshes stays at 2 until the last row makes it 3.
    int linkOrder, loadOrder, refreshes;
  } steps[] = {
      {true, kCmdFamilyOrder, 2, 0, 1},
      {false, kCmdAlphabeticalOrder, 2, 1, 2},
      {true, kCmdFamilyOrder, 2, 1, 2},
      {false, kCmdAlphabeticalOrder, 2, 1, 2},
      {true, kCmdCreationOrder, 0, 1, 3},
  };
  for (const auto& step : steps) {
    // The cast gives both branches the common base type; the two collection classes differ, and
    // the conditional needs one type.
    CTvkCollection& collection = step.links ? static_cast<CTvkCollection&>(mechanism->GetLinks()) : mechanism->GetLoads();
    collection.OnCommand(step.command, nullptr);
    EXPECT_EQ(mechanism->GetLinkDisplayOrder(), step.linkOrder) << step.command;
    EXPECT_EQ(mechanism->GetLoadDisplayOrder(), step.loadOrder) << step.command;
    EXPECT_EQ(assembly.refreshCount, step.refreshes) << step.command;
  }
}

TEST_F(ModelCollectionTest, LinksCanBeNeitherAddedNorBuiltWithFewerThanTwoParts)
{
  CColLink& links = mechanism->GetLinks();
  mechanism->GetParts().Add(std::make_shared<CPart>());
  auto menu = links.GetContextMenu();
  EXPECT_TRUE(menu->Find(kCmdAdd)->greyed);
  EXPECT_TRUE(menu->Find(kCmdAutoBuild)->greyed);
  EXPECT_TRUE(menu->Find(kCmdCreationOrder)->checked);
  auto second = std::make_shared<CPart>();
  second->SetName(L"Bielle");
  mechanism->GetParts().Add(second);
  mechanism->SetLinkDisplayOrder(2);
  // A menu shows the state at the time it was requested, so it is fetched again after the second
  // part and the new order.
  menu = links.GetContextMenu();
  EXPECT_FALSE(menu->Find(kCmdAdd)->greyed);
  EXPECT_FALSE(menu->Find(kCmdAutoBuild)->greyed);
  EXPECT_TRUE(menu->Find(kCmdFamilyOrder)->checked);
  EXPECT_FALSE(menu->Find(kCmdCreationOrder)->checked);
  EXPECT_TRUE(menu->Find(kCmdShowSymbols)->greyed);  // no links yet
  EXPECT_FALSE(menu->Contains(kCmdWhatIsWrong));
}

TEST_F(ModelCollectionTest, LoadMenuGreysTheGravityUnderAnOpenDialog)
{
  CColLoad& loads = mechanism->GetLoads();
  EXPECT_FALSE(loads.GetContextMenu()->Find(kCmdGravity)->greyed);
  EXPECT_TRUE(loads.GetContextMenu()->Find(kCmdAdd)->greyed);  // no part, no link
  context.dialogOpen = true;
  EXPECT_TRUE(loads.GetContextMenu()->Find(kCmdGravity)->greyed);
  // The entry that explains errors appears once an error flag is set; the links menu above, with
  // none, lacks it.
  loads.SetErrorFlags(CGravity::kEntityMissing);
  EXPECT_TRUE(loads.GetContextMenu()->Contains(kCmdWhatIsWrong));
}

TEST_F(ModelCollectionTest, CurvesAreAddedOnlyOverValidResults)
{
  CColCurve& curves = mechanism->GetCurves();
  for (std::uint32_t id : {kCmdAdd, kCmdAddParametric, kCmdAddMultiple}) {
    EXPECT_TRUE(curves.GetContextMenu()->Find(id)->greyed) << id;
  }
  mechanism->SetResultsValid(TRUE);
  EXPECT_FALSE(curves.GetContextMenu()->Find(kCmdAddMultiple)->greyed);
  curves.OnCommand(kCmdAddMultiple, nullptr);
  // Each add command sets the kind of the next curve: 2 for a multiple one, and plain Add puts it
  // back to 0, so an earlier choice does not carry over.
  EXPECT_EQ(curves.GetNextKind(), 2);
  EXPECT_EQ(notifier.Count(kCmdAddNewItem, &curves), 1);
  curves.OnCommand(kCmdAdd, nullptr);
  EXPECT_EQ(curves.GetNextKind(), 0);
}

TEST_F(ModelCollectionTest, ANewPartIsNamedAndDefinedOrDropped)
{
  CColPart& parts = mechanism->GetParts();
  CTvkObject* part = parts.CreateNewItem();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetName(), L"Pièce1");
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].dialog, L"CPartDefineSheet");
  EXPECT_EQ(dialogs.requests[0].object, part);
  // CreateNewItem names the part and requests its sheet but does not insert it; AddItem does that
  // as a separate step.
  EXPECT_EQ(parts.GetCount(), 0);
  EXPECT_TRUE(parts.AddItem(part));  // what the tree does when the sheet inserts the part
  EXPECT_EQ(parts.GetAt(0), part);
  EXPECT_EQ(notifier.Count(kCmdRebuildTree), 1);
  context.dialogs = nullptr;
  // With no dialog service the part cannot be defined, so none is returned and the count stays at
  // 1.
  EXPECT_EQ(parts.CreateNewItem(), nullptr);
  EXPECT_EQ(parts.GetCount(), 1);
}

TEST_F(ModelCollectionTest, TheGroundIsFoundByComponentAndCopiesAreDeep)
{
  auto part = std::make_shared<CPart>();
  part->SetComponentName(L"Bati<1>");
  part->SetMass(12.0);
  mechanism->GetParts().Add(part);
  EXPECT_EQ(mechanism->GetParts().FindByComponent(L"BATI<1>"), part.get());
  // The second argument is the part to leave out of the search. A part may keep its own component,
  // while null leaves none out and finds it.
  EXPECT_FALSE(mechanism->GetParts().IsComponentUsedElsewhere(L"Bati<1>", part.get()));
  EXPECT_TRUE(mechanism->GetParts().IsComponentUsedElsewhere(L"Bati<1>", nullptr));
  CColPart copy;
  copy.CopyFrom(mechanism->GetParts());
  ASSERT_EQ(copy.GetCount(), 1);
  EXPECT_NE(copy.GetAt(0), part.get());
  EXPECT_EQ(static_cast<CPart*>(copy.GetAt(0))->GetMass(), 12.0);
  // The graf points to its part's centre of gravity. A copy must point to its own centre, or it
  // would follow the source part and dangle once that is destroyed.
  EXPECT_EQ(static_cast<CPart*>(copy.GetAt(0))->GetGraf().centre,
            &static_cast<CPart*>(copy.GetAt(0))->GetCentreOfGravity());
}

TEST_F(ModelCollectionTest, WeightLoadsAreRemovedEvenUnderASharedName)
{
  CColLoad& loads = mechanism->GetLoads();
  loads.Add(Item(kTypeLoad, 20, L"Effort1"));
  // Kind 32 marks the weights. This one shares its name with the kind 20 load stored before it, so
  // removal by name would delete the wrong load.
  loads.Add(Item(kTypeLoad, 32, L"Effort1"));
  loads.Add(Item(kTypeLoad, 32, L"Poids"));
  mechanism->SetResultsValid(TRUE);
  EXPECT_TRUE(loads.RemoveWeights());
  ASSERT_EQ(loads.GetCount(), 1);
  EXPECT_EQ(loads.GetAt(0)->GetKind(), 20);
  EXPECT_FALSE(mechanism->AreResultsValid());
  // One notification for each weight removed.
  EXPECT_EQ(notifier.Count(kCmdRemoveItems), 2);
  // Set valid again, since the first removal cleared it; otherwise the second call's lack of
  // effect could not be seen.
  mechanism->SetResultsValid(TRUE);
  loads.RemoveWeights();
  EXPECT_TRUE(mechanism->AreResultsValid());  // nothing removed, nothing notified
}

}  // namespace
}  // namespace tvk_model_test
