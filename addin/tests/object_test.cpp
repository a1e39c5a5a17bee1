// Tests of the model object base: the stored header, identifiers, the live-object
// registry, the change road, activation propagation and the base context menu.
#include "addin/model/collections.h"
#include "addin/model/part.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

namespace tvk_model_test {
namespace {

// Each test drives model objects through the shared ModelTest fixture and compares what they
// store, send or show with values worked out by hand. Stored forms are spelled out with
// ByteBuilder and read back through Load or LoadAll, while tree notices and warnings are counted
// in the fixture's notifier and messages. The clock is replaced before an object is made, because
// creation time and identifier come from it. The activation tests add a part with dependent loads
// and follow their inactive counters through a toggle.
std::int64_t FixedClock() { return 0x1'2345'6789LL; }

class ModelObjectTest : public ModelTest {
 protected:
  ModelObjectTest() { SetModelClock(FixedClock); }
  ~ModelObjectTest() override { SetModelClock(nullptr); }
};

TEST_F(ModelObjectTest, HeaderIsWrittenInTheStoredOrder)
{
  CTvkObject object(kTypeLink);
  object.SetKind(14);
  object.SetName(L"Pivot1");
  object.SetColour(0x00FF00);
  object.SetVisible(FALSE);
  object.SetInactive(2);
  object.SetComment(L"c");
  // The clock gives 0x123456789, which needs 33 bits; the header keeps only the low 32, so both
  // times are stored as 0x23456789.
  const std::int32_t low = static_cast<std::int32_t>(0x23456789);
  const Bytes expected = ByteBuilder()
                             .Header(14, L"Pivot1", low, low, 0x00FF00, 0, object.GetIdentifierValue(), 2, L"c")
                             .bytes();
  EXPECT_EQ(Store(object), expected);

  CTvkObject copy;
  EXPECT_TRUE(LoadAll(copy, expected));
  // Storing the copy again shows that each header field was read, the identifier included: being
  // non-zero, it is not replaced.
  EXPECT_EQ(Store(copy), expected);
  EXPECT_EQ(copy.GetType(), kTypeNone);  // the type is never stored
}

TEST_F(ModelObjectTest, SchemaZeroHeaderReadsTheKindFromItsFirstInteger)
{
  const Bytes stored = ByteBuilder().I32(16).WStr(L"Glissiere").I32(10).I32(20).bytes();
  CTvkObject object(kTypeLink);
  // Values other than the defaults go in first, so that the checks below can tell a field the load
  // resets (visibility, inactive count, comment) from one it leaves alone (colour).
  object.SetVisible(FALSE);
  object.SetInactive(5);
  object.SetComment(L"old");
  object.SetColour(0x123456);
  EXPECT_TRUE(LoadAll(object, stored));
  EXPECT_EQ(object.GetKind(), 16);
  EXPECT_EQ(object.GetName(), L"Glissiere");
  EXPECT_EQ(object.GetDisplayFlags(), 1u);
  EXPECT_EQ(object.GetInactive(), 0u);
  EXPECT_EQ(object.GetComment(), L"");
  EXPECT_EQ(object.GetColour(), 0x123456u);  // kept
  EXPECT_EQ(object.GetCreationTime(), 10);
  EXPECT_EQ(object.GetModificationTime(), 20);
}

TEST_F(ModelObjectTest, NegativeStoredTimeIsSignExtended)
{
  CTvkObject object;
  // Without sign extension the stored -1, bits 0xFFFFFFFF, would come back as 4294967295 in the
  // 64-bit time.
  Load(object, ByteBuilder().Header(0, L"x", -5, -1).bytes());
  EXPECT_EQ(object.GetCreationTime(), -5);
  EXPECT_EQ(object.GetModificationTime(), -1);
}

TEST_F(ModelObjectTest, IdentifierZeroIsReplacedByAFreshOne)
{
  CTvkObject object;
  const std::int32_t before = object.GetIdentifierValue();
  Load(object, ByteBuilder().Header(0, L"x", 1000, 1000, 255, 1, 0).bytes());
  EXPECT_NE(object.GetIdentifierValue(), 0);
  EXPECT_NE(object.GetIdentifierValue(), before);
  Load(object, ByteBuilder().Header(0, L"x", 1000, 1000, 255, 1, 42).bytes());
  EXPECT_EQ(object.GetIdentifierValue(), 42);
}

TEST_F(ModelObjectTest, TwoObjectsMadeInOneSecondDiffer)
{
  CTvkObject a, b;
  EXPECT_EQ(a.GetCreationTime(), b.GetCreationTime());
  EXPECT_NE(a.GetIdentifierValue(), b.GetIdentifierValue());
}

// Held in a global so that a loop can move the time while the installed function stays the same.
std::int64_t g_now = 0;
std::int64_t SettableClock() { return g_now; }

// An identifier is the low 32 bits of the creation time plus the counter, which then counts
// up: at construction, and when a stored identifier of 0 is replaced.
TEST_F(ModelObjectTest, AnIdentifierIsTheTimesLow32BitsPlusTheCounterWhichThenCountsUp)
{
  SetModelClock(SettableClock);
  const struct {
    std::int64_t now;
    std::uint32_t low;
  } cases[] = {{0x1'2345'6789LL, 0x23456789u}, {0x7FFF'FFFFLL, 0x7FFFFFFFu}, {0xFFFF'FFFFLL, 0xFFFFFFFFu},
               {0x5'0000'0000LL, 0u}, {-5, 0xFFFFFFFBu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    g_now = c.now;
    auto expected = [&](std::int32_t counter) {
      // Adding as unsigned lets the sum wrap without signed overflow: low 0x7FFFFFFF with counter
      // 1 gives 0x80000000, read back as -2147483648.
      return static_cast<std::int32_t>(c.low + static_cast<std::uint32_t>(counter));
    };
    // Read afresh in each pass, since the counter is shared and a pass uses up three values: two
    // constructions and one replaced zero.
    const std::int32_t counter = IdentifierCounter();
    CTvkObject first;
    EXPECT_EQ(first.GetIdentifierValue(), expected(counter));
    EXPECT_EQ(IdentifierCounter(), counter + 1);
    CTvkObject second;
    EXPECT_EQ(second.GetIdentifierValue(), expected(counter + 1));
    // Read with identifier 0: a fresh one from its stored creation time (here the clock's
    // low 32 bits, sign-extended as the header stores them).
    Load(second, ByteBuilder().Header(0, L"x", static_cast<std::int32_t>(c.low), 0, 255, 1, 0).bytes());
    EXPECT_EQ(second.GetIdentifierValue(), expected(counter + 2));
    EXPECT_EQ(IdentifierCounter(), counter + 3);
  }
}

TEST_F(ModelObjectTest, EveryPrefixOfAHeaderIsRefused)
{
  const Bytes stored = ByteBuilder().Header(3, L"Name", 1, 2).bytes();
  for (std::size_t n = 0; n < stored.size(); ++n) {
    // A new object for each length, from the empty stream to one byte short of the whole, so no
    // refused load affects the next.
    CTvkObject object;
    EXPECT_THROW(Load(object, Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(n))),
                 CArchiveException)
        << n;
  }
}

TEST_F(ModelObjectTest, ANewObjectAtAFreedAddressDoesNotPassForTheDeadOne)
{
  // Storage owned by the test guarantees that the second object lands on the first one's address,
  // which the heap would not.
  alignas(CTvkObject) unsigned char storage[sizeof(CTvkObject)];
  auto* first = new (storage) CTvkObject(kTypeLoad);
  const CTvkRef ref(first);
  EXPECT_TRUE(CTvkObject::IsValid(ref));
  first->~CTvkObject();
  EXPECT_FALSE(CTvkObject::IsValid(first));
  EXPECT_FALSE(ref.IsLive());
  auto* second = new (storage) CTvkObject(kTypeLoad);
  EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_FALSE(CTvkObject::IsValid(ref));  // the reference still knows its object is gone
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_TRUE(CTvkObject::IsValid(second));
  // Placement new has no matching delete, so the destructor is run by hand; otherwise the registry
  // would keep an address whose storage goes with this function.
  second->~CTvkObject();
}

TEST_F(ModelObjectTest, OnModifiedWithoutDependentsStillUpdatesTheObjectsItem)
{
  CTvkObject object(kTypeLoad);
  object.SetErrorFlags(3);
  object.OnModified();
  EXPECT_EQ(object.GetErrorFlags(), 0);
  EXPECT_EQ(notifier.Count(kCmdUpdateItem, &object), 1);
}

TEST_F(ModelObjectTest, DeleteAndRefreshTellTheTree)
{
  CColLoad loads;
  auto load = std::make_shared<CTvkObject>(kTypeLoad);
  load->SetName(L"Effort1");
  loads.Add(load);
  load->Refresh();
  EXPECT_EQ(notifier.Count(kCmdInsertItem, load.get()), 1);
  CTvkObject* address = load.get();
  // Once this reference is dropped the list is the last owner, so RemoveItem destroys the object;
  // afterwards the test only compares the address.
  load.reset();
  loads.RemoveItem(address);
  ASSERT_EQ(notifier.notices.back().code, kCmdRemoveItems);
  EXPECT_EQ(notifier.notices.back().objects, std::vector<void*>{address});
  EXPECT_EQ(loads.GetCount(), 0);
  EXPECT_FALSE(CTvkObject::IsValid(address));
}

TEST_F(ModelObjectTest, WithoutATreeWindowNothingIsSent)
{
  context.notifier = nullptr;
  CTvkObject object(kTypeLoad);
  object.OnModified();
  object.Refresh();
  object.Delete();
  EXPECT_TRUE(notifier.notices.empty());
}

// A part with three loads that use it; the third was deactivated by the user.
class ModelActivationTest : public ModelObjectTest {
 protected:
  ModelActivationTest()
  {
    for (int i = 0; i < 3; ++i) {
      loads.push_back(std::make_unique<CTvkObject>(kTypeLoad));
      loads.back()->SetName(L"Effort" + std::to_wstring(i + 1));
      part.AddLoad(loads.back().get());
    }
    // The lowest bit is the user's own deactivation and an inactive part adds 2, so this load
    // starts as if something else already held it down once.
    loads[1]->SetInactive(2);
    loads[2]->SetInactive(1);
  }
  CPart part;
  std::vector<std::unique_ptr<CTvkObject>> loads;
};

TEST_F(ModelActivationTest, DeactivatingThenActivatingRestoresEveryCounter)
{
  part.OnCommand(kCmdToggleActive, &part);
  EXPECT_EQ(part.GetInactive(), 1u);
  EXPECT_EQ(loads[0]->GetInactive(), 2u);
  EXPECT_EQ(loads[1]->GetInactive(), 4u);
  EXPECT_EQ(loads[2]->GetInactive(), 3u);
  // One notice for the part and one for each of its three loads.
  EXPECT_EQ(notifier.Count(kCmdItemInactive), 4);

  part.OnCommand(kCmdToggleActive, &part);
  EXPECT_EQ(part.GetInactive(), 0u);
  EXPECT_EQ(loads[0]->GetInactive(), 0u);
  EXPECT_EQ(loads[1]->GetInactive(), 2u);
  EXPECT_EQ(loads[2]->GetInactive(), 1u);  // the user's own deactivation stays
  EXPECT_TRUE(messages->Messages().empty());
}

TEST_F(ModelActivationTest, ActivatingAUserDeactivatedDependentWarnsAndKeepsIt)
{
  // Called without an earlier deactivation: the third load holds only the user's 1, and taking 2
  // from it would wrap below zero, so it stays and a warning is shown. The other two raise no
  // message.
  part.PropagateActivation(TRUE);
  EXPECT_EQ(loads[2]->GetInactive(), 1u);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"m_uInactive = 1!!!");
}

struct ToggleCase {
  std::uint32_t inactive;
  const wchar_t* text;
  bool greyed;
};

TEST_F(ModelObjectTest, LoadMenuOffersTheActivationToggle)
{
  // 3 is the user's 1 plus an inherited 2: the entry is greyed because the user's toggle alone
  // cannot make such a load active.
  const ToggleCase cases[] = {{0, L"Inactiver", false}, {1, L"Activer", false}, {3, L"Activer", true}};
  for (const ToggleCase& c : cases) {
    CTvkObject load(kTypeLoad);
    load.SetInactive(c.inactive);
    const auto menu = load.GetContextMenu();
    ASSERT_EQ(menu->Items().size(), 8u);
    EXPECT_EQ(menu->Items()[2].id, kCmdToggleActive);
    EXPECT_EQ(menu->Items()[2].text, c.text);
    EXPECT_EQ(menu->Items()[2].greyed, c.greyed) << c.inactive;
  }
}

TEST_F(ModelObjectTest, BaseMenuKeepsOneOfShowAndHideAndDropsWhatIsWrongWithoutErrors)
{
  CTvkObject object(kTypeLink);
  auto menu = object.GetContextMenu();
  EXPECT_FALSE(menu->Contains(kCmdWhatIsWrong));
  EXPECT_FALSE(menu->Contains(kCmdShowSymbols));
  EXPECT_TRUE(menu->Contains(kCmdHideSymbols));
  EXPECT_TRUE(menu->Find(kCmdResults)->greyed);  // no valid results
  object.SetErrorFlags(1);
  object.SetVisible(FALSE);
  // Both conditions are set together, so the greyed entries below do not tell which of them caused
  // it.
  context.dialogOpen = true;
  context.menuAvailable = false;
  menu = object.GetContextMenu();
  EXPECT_TRUE(menu->Contains(kCmdWhatIsWrong));
  EXPECT_TRUE(menu->Contains(kCmdShowSymbols));
  EXPECT_FALSE(menu->Contains(kCmdHideSymbols));
  for (std::uint32_t id : {kCmdModify, kCmdDeleteOrReset, kCmdResults, kCmdProperties}) {
    EXPECT_TRUE(menu->Find(id)->greyed) << id;
  }
}

}  // namespace
}  // namespace tvk_model_test
