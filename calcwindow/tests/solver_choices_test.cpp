// The choices sent to the solver and its suggestions, against stand-in exports: records,
// tests, degrees too high, answers that are refused, laws that cannot be carried.
#include "calcwindow/calcul/solver_choices.h"
#include "scripted_condition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using kinomat::CSolverChoices;
using Outcome = CSolverChoices::Outcome;

/// What the stand-in exports saw and answer.
struct FakeSolver {
  // Copies of the records in the order they were sent; the tests use their number to tell whether
  // anything reached the solver at all.
  std::vector<mobilite_struct> motions;
  std::vector<hyper_struct> hypers;
  int testAnswer = 0;
  // Returned by both info exports: 0 lets the suggestion through, the negative value used below
  // makes it a bad answer.
  int infoResult = 0;
  // Counted from 1, as the solver does: 2 becomes link index 1 on the caller's side.
  int infoLink = 2;
  int infoComponent = 4;  // Tx as a motion number, Rx as a hyperstatic one
};
// The exports are plain functions without a context argument, so they reach the current test's
// state through this pointer. The fixture sets it when built and clears it when destroyed, so only
// one fixture may be alive at a time.
FakeSolver* g_fake = nullptr;

int32_t AddMobility(int32_t, const mobilite_struct* m) { g_fake->motions.push_back(*m); return 0; }
int32_t AddHyper(int32_t, const hyper_struct* h) { g_fake->hypers.push_back(*h); return 0; }
int32_t TestAnswer() { return g_fake->testAnswer; }
int32_t InfoMobility(int32_t, mobilite_struct* m)
{
  m->liaison = g_fake->infoLink;
  m->composante = g_fake->infoComponent;
  // Deliberately not zero: a suggestion that is applied must end with a final position of 0, which
  // shows that the solver's value is not taken over.
  m->position_finale = 9.0;
  return g_fake->infoResult;
}
int32_t InfoHyper(int32_t, hyper_struct* h)
{
  h->liaison = g_fake->infoLink;
  h->composante = g_fake->infoComponent;
  h->valeur = 9.0;
  return g_fake->infoResult;
}

class SolverChoicesTest : public ::testing::Test {
 protected:
  SolverChoicesTest()
  {
    g_fake = &fake;
    // Keyed by the names under which the exports are looked up, so a test can take one away by
    // erasing its entry. Both test names lead to the same function and so share one answer.
    exports = {{"ajoute_mobilite", reinterpret_cast<void*>(&AddMobility)},
               {"ajoute_hyperstaticite", reinterpret_cast<void*>(&AddHyper)},
               {"test_mobilite", reinterpret_cast<void*>(&TestAnswer)},
               {"test_hyperstaticite", reinterpret_cast<void*>(&TestAnswer)},
               {"info_mobilite", reinterpret_cast<void*>(&InfoMobility)},
               {"info_hyperstaticite", reinterpret_cast<void*>(&InfoHyper)}};
    torvik_10102006::CMotionCondition motion;
    motion.link = 1;
    motion.component = torvik_10102006::kBitRz;
    motion.finalPosition = 57.29578;
    motion.law = L"courbe.crb";
    condition.motions.push_back(motion);
  }
  ~SolverChoicesTest() override { g_fake = nullptr; }
  // Builds a new object over the fixture's condition at each call, so a test may change the
  // condition or the exports between two calls. The lookup reads the map when asked and gives null
  // for a name that is not there.
  CSolverChoices Choices()
  {
    return CSolverChoices(condition, [this](const char* name) -> void* {
      auto it = exports.find(name);
      return it == exports.end() ? nullptr : it->second;
    });
  }

  FakeSolver fake;
  std::map<std::string, void*> exports;
  CScriptedCondition condition;
};

TEST_F(SolverChoicesTest, TheMotionRecordCarriesTheSolversNumbersAndTheLaw)
{
  ASSERT_EQ(Choices().ApplyMobility(), Outcome::Done);
  ASSERT_EQ(fake.motions.size(), 1u);
  // Link index 1 is sent as 2 because the solver counts from 1. The Rz bit, third of the six,
  // becomes motion number 3.
  EXPECT_EQ(fake.motions[0].liaison, 2);
  EXPECT_EQ(fake.motions[0].composante, 3);
  EXPECT_EQ(fake.motions[0].position_finale, 57.29578);
  EXPECT_EQ(fake.motions[0].type_mouvement, 0);
  EXPECT_STREQ(fake.motions[0].fichier_courbe, "courbe.crb");
}

TEST_F(SolverChoicesTest, ALawTooLongOrOutsideWindows1252IsRefusedNeverCut)
{
  // The first law is one character over the 255 that fit, the second is short but holds a letter
  // that Windows-1252 lacks. Both are refused before any record is sent.
  for (const std::wstring& law : {std::wstring(256, L'a'), std::wstring(L"courbe\u0141.crb")}) {
    condition.motions[0].law = law;
    EXPECT_EQ(Choices().ApplyMobility(), Outcome::BadLaw);
    EXPECT_TRUE(fake.motions.empty());
  }
  condition.motions[0].law = std::wstring(255, L'\u00e9');  // é: one byte in Windows-1252, 255 fit
  EXPECT_EQ(Choices().ApplyMobility(), Outcome::Done);
  // 0xE9 is é in Windows-1252, where UTF-8 would begin with 0xC3. The cast is needed because a
  // signed char would hold a negative number and never equal 0xE9.
  EXPECT_EQ(static_cast<unsigned char>(fake.motions.at(0).fichier_courbe[0]), 0xE9);
}

TEST_F(SolverChoicesTest, TwoMotionsOnOneComponentAreReported)
{
  condition.motions.push_back(condition.motions[0]);
  std::wstring text;
  EXPECT_EQ(Choices().ApplyMobility(&text), Outcome::Duplicate);
  EXPECT_NE(text.find(L"est pilotée plusieurs fois"), std::wstring::npos);
  int wrong = 0;
  // Cleared so that the message found below can only come from TestMobility.
  text.clear();
  EXPECT_EQ(Choices().TestMobility(wrong, &text), Outcome::Duplicate);
  EXPECT_EQ(wrong, 1);
  EXPECT_NE(text.find(L"est pilotée plusieurs fois"), std::wstring::npos);
  // Covers both calls above: the duplicate is found before the first record goes out, so the
  // solver never holds half a set.
  EXPECT_TRUE(fake.motions.empty());
}

TEST_F(SolverChoicesTest, TheTestGivesTheCountOfWrongChoicesWithoutSign)
{
  fake.testAnswer = -2;
  int wrong = 0;
  EXPECT_EQ(Choices().TestMobility(wrong), Outcome::Done);
  EXPECT_EQ(wrong, 2);
  // Each driven motion sent once.
  EXPECT_EQ(fake.motions.size(), condition.motions.size());
  // Link 0 and Tx go out as 1 and 1: the hyperstatic numbering puts the translations first,
  // whereas Tx as a motion would be 4. The 5.0 entered here is not sent by the test, whose record
  // carries 0.
  condition.hypers.push_back({0, torvik_10102006::kBitTx, 5.0});
  EXPECT_EQ(Choices().TestHyper(wrong), Outcome::Done);
  EXPECT_EQ(wrong, 2);
  ASSERT_EQ(fake.hypers.size(), 1u);
  EXPECT_EQ(fake.hypers[0].liaison, 1);
  EXPECT_EQ(fake.hypers[0].composante, 1);
  EXPECT_EQ(fake.hypers[0].valeur, 0.0);
}

TEST_F(SolverChoicesTest, AMissingExportStopsTheOperation)
{
  for (const char* name : {"test_mobilite", "info_mobilite"}) {
    // Restored at the end of each round, so that each round lacks one export only.
    auto saved = exports;
    exports.erase(name);
    // A value that no count could give: finding it unchanged proves that a failed test leaves the
    // caller's result alone.
    int wrong = -7;
    std::vector<torvik_10102006::CMotionCondition> suggested;
    const Outcome outcome = std::string(name) == "test_mobilite" ? Choices().TestMobility(wrong)
                                                                 : Choices().SuggestMobility(suggested);
    EXPECT_EQ(outcome, Outcome::MissingExport) << name;
    EXPECT_EQ(wrong, -7);
    exports = saved;
  }
}

TEST_F(SolverChoicesTest, ASuggestionAppliedLeavesUniformMotionsWithZerosAndNoLaw)
{
  std::vector<torvik_10102006::CMotionCondition> suggested;
  ASSERT_EQ(Choices().SuggestMobility(suggested), Outcome::Done);
  Choices().ApplyMotionSuggestion(suggested);
  const auto& motion = condition.motions[0];
  EXPECT_EQ(motion.link, 1u);
  EXPECT_EQ(motion.component, torvik_10102006::kBitTx);
  EXPECT_EQ(motion.kind, 0);
  EXPECT_EQ(motion.initialPosition, 0.0);
  EXPECT_EQ(motion.finalPosition, 0.0);
  EXPECT_EQ(motion.initialVelocity, 0.0);
  EXPECT_TRUE(motion.law.empty());
}

TEST_F(SolverChoicesTest, ABadAnswerOfTheSolverAppliesNothing)
{
  struct Case {
    int result, link;
  };
  // The first case fails by its result although its link is valid. The other two report success
  // but name link 0, below the first number, and link 3, which is refused as well.
  for (const Case c : {Case{-1, 1}, Case{0, 0}, Case{0, 3}}) {
    fake.infoResult = c.result;
    fake.infoLink = c.link;
    std::vector<torvik_10102006::CMotionCondition> motions;
    EXPECT_EQ(Choices().SuggestMobility(motions), Outcome::BadAnswer) << c.result << " " << c.link;
    EXPECT_TRUE(motions.empty());
    // One default entry makes the hyperstatic degree 1, so that there is a suggestion to ask the
    // solver for.
    condition.hypers = {{}};
    std::vector<torvik_10102006::CHyperCondition> hypers;
    EXPECT_EQ(Choices().SuggestHyper(hypers), Outcome::BadAnswer);
    EXPECT_TRUE(hypers.empty());
  }
}

// The solver numbers the links it was handed: an inactive link is not one of them, so the
// suggestion names the n-th active link, wherever the inactive ones stand.
TEST_F(SolverChoicesTest, ASuggestionNamesTheLinkTheSolverMeansWhateverLinksAreInactive)
{
  struct Case {
    std::vector<std::wstring> all, active;
    int solverLink;
    const wchar_t* named;
  };
  // In the first case the solver's 1 is the first active link, Pivot2, while the full list has the
  // inactive Pivot1 there. In the second its 2 means Pivot3, though Pivot2 is second in the full
  // list. The third has no inactive link, so both lists agree.
  const Case cases[] = {
      {{L"Pivot1 (inactif)", L"Pivot2", L"Pivot3"}, {L"Pivot2", L"Pivot3"}, 1, L"Pivot2"},
      {{L"Pivot1", L"Pivot2 (inactif)", L"Pivot3"}, {L"Pivot1", L"Pivot3"}, 2, L"Pivot3"},
      {{L"Pivot1", L"Pivot2", L"Pivot3"}, {L"Pivot1", L"Pivot2", L"Pivot3"}, 3, L"Pivot3"},
  };
  for (const Case& c : cases) {
    condition.links = c.all;
    condition.activeLinks = c.active;
    fake.infoLink = c.solverLink;
    std::vector<torvik_10102006::CMotionCondition> motions;
    ASSERT_EQ(Choices().SuggestMobility(motions), Outcome::Done) << c.solverLink;
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(Choices().SuggestedLinkName(motions[0].link), c.named);
    condition.hypers = {{}};
    std::vector<torvik_10102006::CHyperCondition> hypers;
    ASSERT_EQ(Choices().SuggestHyper(hypers), Outcome::Done);
    EXPECT_EQ(Choices().SuggestedLinkName(hypers[0].link), c.named);
  }
  // A number beyond the active links is refused, even when the mechanism has that many.
  condition.links = cases[0].all;
  // Three links in all but two active: the solver's 3 would fit the full list, and is refused
  // because the active one is what counts.
  condition.activeLinks = cases[0].active;
  fake.infoLink = 3;
  std::vector<torvik_10102006::CMotionCondition> motions;
  EXPECT_EQ(Choices().SuggestMobility(motions), Outcome::BadAnswer);
}

TEST_F(SolverChoicesTest, ADegreeAbove64GivesNoSuggestion)
{
  // The number of motions in the condition is the degree, and 65 is the first one over the limit.
  condition.motions.resize(65);
  std::vector<torvik_10102006::CMotionCondition> suggested;
  EXPECT_EQ(Choices().SuggestMobility(suggested), Outcome::TooHigh);
}

TEST(ComponentNumbers, FollowTheTwoTables)
{
  const int bits[] = {1, 2, 4, 8, 16, 32};
  // The motion numbers follow the order of the bits, 1 to 6, while the hyperstatic ones swap the
  // halves: bit 1 (Rx) is 4 and bit 8 (Tx) is 1. The loop checks each table in both directions.
  const int hyper[] = {4, 5, 6, 1, 2, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(kinomat::HyperNumberOfBit(bits[i]), hyper[i]);
    EXPECT_EQ(kinomat::MotionNumberOfBit(bits[i]), i + 1);
    EXPECT_EQ(kinomat::BitOfHyperNumber(hyper[i]), bits[i]);
    EXPECT_EQ(kinomat::BitOfMotionNumber(i + 1), bits[i]);
  }
  // Input outside the tables gives 1: two bits at once (3), a bit past the last (64), and numbers
  // outside 1 to 6. A caller cannot tell this from a true 1, which is Tx as a hyperstatic number
  // but Rx as a motion number or a bit.
  EXPECT_EQ(kinomat::HyperNumberOfBit(3), 1);
  EXPECT_EQ(kinomat::MotionNumberOfBit(64), 1);
  EXPECT_EQ(kinomat::BitOfHyperNumber(7), 1);
  EXPECT_EQ(kinomat::BitOfMotionNumber(0), 1);
}

}  // namespace
