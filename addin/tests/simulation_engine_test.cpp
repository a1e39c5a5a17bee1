// The simulation engine on small hand-made result files: a frame and a rotor turned about z
// by a known angle at each record, shown by record or by time, the tables read again only
// for a new reference part, a stored position made the reference position, no results, and
// the collision message.
#include "addin/results/simulbase.h"
#include "simulation_fixture.h"

namespace tvk_model_test {
namespace {

using SimulationEngineTest = SimulationStudyTest;

TEST_F(SimulationEngineTest, APositionShowsTheRecordOfItsIndexOrOfItsTime)
{
  struct Case {
    const char* what;
    int vsTime;
    std::vector<double> times;
    int last;      // the last position index
    int position;  // shown
    int record;    // the record shown (0-based)
  } cases[] = {
      {"by record", 0, {0, 0.1, 0.2, 0.3, 0.4}, 4, 3, 3},
      {"by record, past the last", 0, {0, 0.1, 0.2, 0.3, 0.4}, 4, 9, 4},
      {"time: the first record reaching 1 x 0.15", 1, {0, 0.1, 0.25, 0.3}, 2, 1, 2},
      {"time: the last position", 1, {0, 0.1, 0.25, 0.3}, 2, 2, 3},
      {"time: within 1e-8 counts as reached", 1, {0, 0.1, 0.2 - 5e-9, 0.29}, 3, 2, 2},
      {"time: the duration is the largest time, not the span", 1, {0.5, 0.6, 0.7, 0.8, 0.9, 1.0}, 10, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    COptions::GetData().simulationVsTime = c.vsTime;
    Write(c.times);
    CSimulBase engine;
    engine.SetMovedParts(L"Bati", {0, 1});
    EXPECT_EQ(engine.GetLastPositionIndex(), c.last);
    EXPECT_EQ(engine.ShowPosition(c.position, c.vsTime == 0 ? 1 : 0), c.record + 1);
    // The rotor's component is the record's placement; the frame stays; the link symbol
    // and the displayed position follow.
    EXPECT_NEAR(Turn(L"Rotor<1>"), 0.1 * c.record, 1e-12);
    EXPECT_NEAR(Turn(L"Bati<1>"), 0.0, 1e-12);
    EXPECT_NEAR(link->GetPoint().x, c.record, 1e-12);
    EXPECT_EQ(mechanism->GetShownPosition(), c.record);
    EXPECT_TRUE(mechanism->IsSimulation());
  }
  EXPECT_FALSE(mechanism->IsSimulation());
  // The engine gone: the components, the part's own placement and the link as they were.
  EXPECT_NEAR(Turn(L"Rotor<1>"), 0.0, 1e-12);
  EXPECT_NEAR(link->GetPoint().x, 0.0, 1e-12);
  EXPECT_TRUE(AtRest(1));
}

TEST_F(SimulationEngineTest, WithoutResultsNothingMoves)
{
  Write({0, 0.1, 0.2});
  mechanism->SetResultsValid(FALSE);
  CSimulBase engine;
  engine.SetMovedParts(L"Bati", {0, 1});
  EXPECT_EQ(engine.GetLastPositionIndex(), 0);
  EXPECT_EQ(engine.ShowPosition(1, 1), -1);
  EXPECT_EQ(assembly.moveCount, 0);
}

TEST_F(SimulationEngineTest, TheTablesAreReadAgainOnlyForANewReferencePart)
{
  Write({0, 0.1, 0.2});
  CSimulBase engine;
  engine.SetMovedParts(L"Bati", {0, 1});
  ASSERT_EQ(engine.ShowPosition(2, 1), 3);
  EXPECT_NEAR(Turn(L"Rotor<1>"), 0.2, 1e-12);
  // The file now turns the rotor twice as fast: the same reference keeps the tables read.
  Write({0, 0.1, 0.2}, 0.2);
  engine.SetMovedParts(L"Bati", {1});
  engine.ShowPosition(2, 1);
  EXPECT_NEAR(Turn(L"Rotor<1>"), 0.2, 1e-12);
  // Relative to the rotor, the frame turns back, as the new file says.
  engine.SetParts(L"Rotor", {0, 1}, {});
  engine.ShowPosition(2, 1);
  EXPECT_NEAR(Turn(L"Bati<1>"), -0.4, 1e-12);
  EXPECT_NEAR(Turn(L"Rotor<1>"), 0.0, 1e-12);
}

TEST_F(SimulationEngineTest, UnmovedPartsStayWhereTheyAre)
{
  Write({0, 0.1, 0.2});
  CSimulBase engine;
  engine.SetMovedParts(L"Bati", {0});
  engine.ShowPosition(2, 1);
  EXPECT_NEAR(Turn(L"Rotor<1>"), 0.0, 1e-12);
  EXPECT_TRUE(AtRest(1));
}

TEST_F(SimulationEngineTest, AReferencePositionKeepsTheComponentsAndResetsTheSymbols)
{
  Write({0, 0.1, 0.2, 0.3});
  {
    CSimulBase engine;
    engine.SetMovedParts(L"Bati", {0, 1});
    engine.ShowPosition(3, 1);
    EXPECT_FALSE(AtRest(1));
    engine.SetReferencePosition(3);
  }
  EXPECT_NEAR(Turn(L"Rotor<1>"), 0.3, 1e-12);
  EXPECT_TRUE(AtRest(1));
  EXPECT_FALSE(mechanism->IsResultDialogOpen());
}

TEST_F(SimulationEngineTest, TheCollisionMessageIsOneLine)
{
  EXPECT_EQ(CSimulBase::CollisionText(L"Manivelle-1", L"Bloc-1"),
            L" Collision détectée entre <Manivelle-1> et <Bloc-1>");
  // Without CAD bodies (a scripted assembly) nothing is tested.
  Write({0, 0.1});
  CSimulBase engine;
  engine.SetParts(L"Bati", {0, 1}, {0, 1});
  std::wstring text;
  EXPECT_EQ(engine.CheckCollision(text), 0);
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace tvk_model_test
