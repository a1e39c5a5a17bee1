// The window-free run: which positions it asks, when it stops, the status it ends with, and
// the headless driver over a scripted condition.
#include "calcwindow/calcul/calculation_run.h"
#include "scripted_condition.h"

#include <gtest/gtest.h>

namespace {

using kinomat::CCalculationRun;
using kinomat::RunHeadless;

// Gives the indices 0 to n - 1. A study of N positions is asked N + 1 times, so its expected list
// is written Range(N + 1).
std::vector<int> Range(int n)
{
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(i);
  return out;
}

struct RunCase {
  const char* what;
  int kind;
  int positions;
  double duration;
  std::vector<double> values;
  // -1 matches no index of these runs, which start at 0, so no position fails.
  int failAt;
  std::vector<int> asked;
  // The status expected both from RunHeadless and from EndCalculation: 0 for a run without
  // failure, otherwise 256 plus the index that failed, so a failure at index 4 gives 260.
  int status;
};

class RunTable : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTable, AsksThePositionsAndEndsWithTheStatus)
{
  const RunCase& c = GetParam();
  CScriptedCondition condition;
  condition.kind = c.kind;
  condition.positions = c.positions;
  condition.duration = c.duration;
  condition.values = c.values;
  condition.failAt = c.failAt;
  EXPECT_EQ(RunHeadless(condition), c.status) << c.what;
  EXPECT_EQ(condition.asked, c.asked) << c.what;
  // An ASSERT because the next line reads endStatuses[0], which an empty list does not have.
  ASSERT_EQ(condition.endStatuses.size(), 1u) << c.what;
  EXPECT_EQ(static_cast<int>(condition.endStatuses[0]), c.status) << c.what;
}

// In the dynamic case the 5.0 at index 4 is a sentinel: it would be returned only if the run went
// past 0.9995. A study with no positions or no duration asks nothing, yet still ends once, with
// status 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunTable,
    ::testing::Values(
        // N positions of a study are N steps: positions 0 .. N are asked, the first being the
        // start (value 0).
        RunCase{"geometric, 10 positions", 0, 10, 1.0, {}, -1, Range(11), 0},
        RunCase{"kinematic, 12 positions over 1 s", 1, 12, 1.0, {}, -1, Range(13), 0},
        // A dynamic study stops when the time returned reaches the duration: 0.9995 is within
        // a hundredth of a step (0.001) of 1 s.
        RunCase{"dynamic times", 4, 10, 1.0, {0.0, 0.4, 0.8, 0.9995, 5.0}, -1, {0, 1, 2, 3}, 0},
        RunCase{"failure at the first position", 0, 10, 1.0, {}, 0, {0}, 256},
        RunCase{"failure at the fifth position", 0, 10, 1.0, {}, 4, Range(5), 260},
        RunCase{"no positions", 0, 0, 1.0, {}, -1, {}, 0},
        RunCase{"no duration", 1, 10, 0.0, {}, -1, {}, 0}));

// A refused begin returns -1, distinct from 0 and from the 256-based failures, and EndCalculation
// is not called since nothing was begun.
TEST(Run, ARefusedBeginAsksNothingAndNeverEnds)
{
  CScriptedCondition condition;
  condition.beginAccepted = false;
  EXPECT_EQ(RunHeadless(condition), -1);
  EXPECT_TRUE(condition.asked.empty());
  EXPECT_TRUE(condition.endStatuses.empty());
}

TEST(Run, APausedRunComputesNothingAndResumesAtTheNextIndex)
{
  CScriptedCondition condition;
  CCalculationRun run(condition);
  ASSERT_TRUE(run.Begin(10, 10.0, 0));
  ASSERT_TRUE(run.Step());
  ASSERT_TRUE(run.Step());
  run.SetPaused(true);
  // Step returns true while paused, so a loop driven by its result keeps going, but no position is
  // asked and the next index does not move.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(run.Step());
  EXPECT_EQ(condition.asked, Range(2));
  run.SetPaused(false);
  EXPECT_TRUE(run.Step());
  EXPECT_EQ(condition.asked, Range(3));
  EXPECT_EQ(run.GetNextIndex(), 3);
}

TEST(Run, AStoppedRunFinishesTheCurrentStepAndEndsWithStatusZero)
{
  CScriptedCondition condition;
  CCalculationRun run(condition);
  ASSERT_TRUE(run.Begin(10, 10.0, 0));
  ASSERT_TRUE(run.Step());
  run.Stop();
  // Step only reports that the run is over; the status reaches the condition through End.
  EXPECT_FALSE(run.Step());
  run.End();
  EXPECT_EQ(condition.asked, Range(1));
  // Stopped: the positions computed are results like those of a complete run.
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
  EXPECT_EQ(run.GetState(), CCalculationRun::State::Ended);
}

// The first run goes out of scope without End, so its destructor must report the end. The
// condition is declared before the runs because it has to outlive them. The second run calls End
// twice and adds a single status.
TEST(Run, ARunEndedMidwayOrDestroyedEndsOnceAsStopped)
{
  CScriptedCondition condition;
  {
    CCalculationRun run(condition);
    ASSERT_TRUE(run.Begin(10, 10.0, 0));
    ASSERT_TRUE(run.Step());
  }
  EXPECT_EQ(condition.endStatuses, std::vector<unsigned int>{0});
  CCalculationRun run(condition);
  ASSERT_TRUE(run.Begin(3, 3.0, 0));
  while (run.Step()) {
  }
  run.End();
  run.End();
  EXPECT_EQ(condition.endStatuses, (std::vector<unsigned int>{0, 0}));
}

// Four positions call the hook five times, with 0 to 4, because the start counts as a computed
// position.
TEST(Run, TheHookSeesEveryComputedPosition)
{
  CScriptedCondition condition;
  condition.positions = 4;
  CCalculationRun run(condition);
  std::vector<int> seen;
  run.afterPosition = [&](int index) { seen.push_back(index); };
  ASSERT_TRUE(run.Begin(4, 4.0, 0));
  while (run.Step()) {
  }
  run.End();
  EXPECT_EQ(seen, Range(5));
}

// Kinds 1, 3 and 4 are the timed ones, the same set that CScriptedCondition::ComputePosition uses
// for its default values.
TEST(Run, TheSpanIsTheDurationOfTimedKindsAndTheCountOfTheOthers)
{
  EXPECT_EQ(CCalculationRun::SpanOf(0, 10, 2.5), 10.0);
  EXPECT_EQ(CCalculationRun::SpanOf(2, 10, 2.5), 10.0);
  for (int kind : {1, 3, 4}) EXPECT_EQ(CCalculationRun::SpanOf(kind, 10, 2.5), 2.5);
}

}  // namespace
