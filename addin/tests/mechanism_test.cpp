// Tests of the mechanism: the change road from its objects, verification against the CAD
// stamp, the model diagonal and the change of ground.
#include "addin/model/casestudy.h"
#include "addin/model/part.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

namespace tvk_model_test {
namespace {

// An object whose verification answers as told and counts its calls.
class CountingObject : public CTvkObject {
 public:
  // The type is a constructor argument, so one class can stand in for a load, a curve, a part, a
  // link or a chain. The answer is fixed for the object's life.
  CountingObject(std::uint32_t type, BOOL answer) : CTvkObject(type), m_answer(answer) {}
  BOOL Verify() override
  {
    // Counting calls lets a test tell an object that was skipped (0) from one verified once (1),
    // which the returned value alone could not show.
    ++verified;
    return m_answer;
  }
  BOOL AffectsStructure() override { return structural; }
  int verified = 0;
  // TRUE unless a test clears it, which must happen before OnModified for the edit to count as
  // non-structural.
  BOOL structural = TRUE;

 private:
  BOOL m_answer;
};

using ModelMechanismTest = ModelTest;

TEST_F(ModelMechanismTest, APartEditInvalidatesResultsAndEmptiesTheChains)
{
  // The list holds the shared_ptr; `part` is a borrowed pointer that stays good while the
  // mechanism keeps the part.
  auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  mechanism->GetCycles().Add(std::make_shared<CTvkObject>(kTypeCycle));
  // A new mechanism starts with invalid results, so without this line the EXPECT_FALSE below would
  // hold even if the edit did nothing.
  mechanism->SetResultsValid(TRUE);
  // Read after the setup, so that whatever the additions did to the counter does not enter the
  // comparison.
  const int changes = mechanism->GetChangeCount();
  part->OnModified();
  EXPECT_FALSE(mechanism->AreResultsValid());
  EXPECT_EQ(mechanism->GetCycles().GetCount(), 0);
  EXPECT_EQ(mechanism->GetChangeCount(), changes + 1);
  // An ASSERT, because back() on an empty vector is undefined.
  ASSERT_EQ(notifier.Count(kCmdRebuildTree), 1);
  EXPECT_TRUE(notifier.notices.back().posted);
  EXPECT_EQ(assembly.refreshCount, 1);
  EXPECT_EQ(assembly.redrawCount, 1);
}

TEST_F(ModelMechanismTest, ANonStructuralEditChangesNoResults)
{
  // The curve is in none of the mechanism's lists, yet its edit must still send its own item
  // update.
  CountingObject curve(kTypeCurve, TRUE);
  curve.structural = FALSE;
  mechanism->GetCycles().Add(std::make_shared<CTvkObject>(kTypeCycle));
  mechanism->SetResultsValid(TRUE);
  const int changes = mechanism->GetChangeCount();
  curve.OnModified();
  EXPECT_TRUE(mechanism->AreResultsValid());
  EXPECT_EQ(mechanism->GetCycles().GetCount(), 1);
  EXPECT_EQ(mechanism->GetChangeCount(), changes);
  EXPECT_EQ(notifier.Count(kCmdRebuildTree), 0);
  EXPECT_EQ(notifier.Count(kCmdUpdateItem, &curve), 1);
}

TEST_F(ModelMechanismTest, APartEditVerifiesItsUsers)
{
  CPart part;
  CountingObject load(kTypeLoad, TRUE);
  load.SetName(L"Effort1");
  // This registration is what lets the part's edit reach the load: the load is verified once and
  // gets its own item update.
  part.AddLoad(&load);
  part.OnModified();
  EXPECT_EQ(load.verified, 1);
  EXPECT_EQ(notifier.Count(kCmdUpdateItem, &load), 1);
  EXPECT_EQ(notifier.Count(kCmdUpdateItem, &part), 1);
}

TEST_F(ModelMechanismTest, ANewCadStampInvalidatesResults)
{
  mechanism->SetResultsValid(TRUE);
  // Baseline: with the stamp unchanged the results stay valid, so the invalidation below comes
  // from stamp 12.
  EXPECT_TRUE(mechanism->Verify());
  EXPECT_TRUE(mechanism->AreResultsValid());
  const int changes = mechanism->GetChangeCount();
  assembly.stamp = 12;
  // Still TRUE: a changed stamp makes the results stale but is not a verification failure.
  EXPECT_TRUE(mechanism->Verify());
  EXPECT_FALSE(mechanism->AreResultsValid());
  EXPECT_EQ(mechanism->GetChangeCount(), changes + 1);
  EXPECT_EQ(mechanism->GetRememberedStamp(), 12);
}

TEST_F(ModelMechanismTest, AFailingPartStillVerifiesTheChainsAndTellsTheOpenDialog)
{
  context.dialogOpen = true;
  auto failing = std::make_shared<CountingObject>(kTypePart, FALSE);
  auto link = std::make_shared<CountingObject>(kTypeLink, TRUE);
  auto chain = std::make_shared<CountingObject>(kTypeCycle, TRUE);
  mechanism->GetParts().Add(failing);
  mechanism->GetLinks().Add(link);
  mechanism->GetCycles().Add(chain);
  EXPECT_FALSE(mechanism->Verify());
  // The failing part stops the links from being verified, while the chain below is still verified
  // once.
  EXPECT_EQ(link->verified, 0);
  EXPECT_EQ(chain->verified, 1);
  ASSERT_FALSE(notifier.notices.empty());
  EXPECT_EQ(notifier.notices.back().code, kCmdMechanismVerified);
  EXPECT_TRUE(notifier.notices.back().toOpenDialog);
}

struct DiagonalCase {
  // Six values per box: the minimum x, y, z, then the maximum x, y, z.
  std::map<int, std::array<double, 6>> boxes;
  double diagonal;
};

TEST_F(ModelMechanismTest, TheModelDiagonalComesFromTheBoundingBox)
{
  // No box, or a box reduced to a point, gives 0.5. Sides 1, 2, 2 give sqrt(1+4+4) = 3. In the
  // last case box 0 is a point, so box 2 is used alone: sqrt(0+9+16) = 5, where the union of both
  // would give sqrt(26).
  const DiagonalCase cases[] = {
      {{}, 0.5},
      {{{0, {0, 0, 0, 0, 0, 0}}}, 0.5},
      {{{0, {0, 0, 0, 1, 2, 2}}}, 3.0},
      {{{0, {1, 1, 1, 1, 1, 1}}, {2, {0, 0, 0, 0, 3, 4}}}, 5.0},
  };
  for (const DiagonalCase& c : cases) {
    assembly.boxes = c.boxes;
    // A new mechanism per case, so no diagonal held from the previous case can answer.
    CMechanism m;
    EXPECT_DOUBLE_EQ(m.GetModelDiagonal(), c.diagonal);
  }
}

TEST_F(ModelMechanismTest, ChangeGroundPutsThePartFirst)
{
  auto first = std::make_shared<CPart>();
  first->SetName(L"Bati");
  auto second = std::make_shared<CPart>();
  second->SetName(L"Bielle");
  mechanism->GetParts().Add(first);
  mechanism->GetParts().Add(second);
  EXPECT_TRUE(mechanism->ChangeGround(second.get()));
  EXPECT_EQ(mechanism->GetParts().GetAt(0), second.get());
  EXPECT_EQ(mechanism->GetParts().GetAt(1), first.get());
  EXPECT_EQ(notifier.Count(kCmdGroundChanged, second.get()), 1);
  EXPECT_EQ(notifier.Count(kCmdRebuildTree), 1);
}

TEST_F(ModelMechanismTest, ACadRenameReachesThePartsInDisplayForm)
{
  auto part = std::make_shared<CPart>();
  part->SetComponentName(L"Bras<1>");
  mechanism->GetParts().Add(part);
  // The rename arrives with the instance after a dash, "Bras-1", and must match the part's stored
  // "Bras<1>".
  EXPECT_TRUE(mechanism->RenameReference(2, L"Bras-1", L"Levier-1"));
  EXPECT_EQ(part->GetComponentName(), L"Levier<1>");
  // The test sets only the component name, yet the part's name must follow the rename too.
  EXPECT_EQ(part->GetName(), L"Levier<1>");
}

TEST_F(ModelMechanismTest, NewMechanismState)
{
  EXPECT_EQ(mechanism->GetName(), L"Mécanisme");
  EXPECT_EQ(mechanism->GetType(), kTypeMechanism);
  EXPECT_EQ(mechanism->GetArchiveVersion(), 47);
  EXPECT_EQ(mechanism->GetFileVersion(), 47);
  EXPECT_FALSE(mechanism->AreResultsValid());
  EXPECT_EQ(mechanism->GetExpansionFlags()[0], 1);
  EXPECT_EQ(mechanism->GetExpansionFlags()[5], 1);
  // The identifier's value is not fixed here, just its length and opening brace.
  EXPECT_EQ(mechanism->GetStudyFolderId().size(), 38u);
  EXPECT_EQ(mechanism->GetStudyFolderId().front(), L'{');
}

// Each entry of the error list names the study it comes from on its first line.
TEST_F(ModelMechanismTest, ErrorListEntriesStartWithTheirStudysName)
{
  CCaseStudy study;
  // Named before the messages are added, since their first line is expected to carry this name.
  study.SetName(L"Scénario 2");
  study.GetMechanism().AddError(L"Position n° 3 non calculée", 7);
  study.GetMechanism().AddWarning(L"Arrêt du calcul", -1);
  const std::vector<CErrorItem>& errors = study.GetMechanism().GetErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].m_message, L"Scénario 2\nPosition n° 3 non calculée");
  // AddError stores kind 1 and AddWarning kind 0, in the order they were added.
  EXPECT_EQ(errors[0].m_kind, 1);
  EXPECT_EQ(errors[1].m_message, L"Scénario 2\nArrêt du calcul");
  EXPECT_EQ(errors[1].m_kind, 0);
}

}  // namespace
}  // namespace tvk_model_test
