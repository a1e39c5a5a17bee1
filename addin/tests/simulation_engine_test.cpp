// The simulation engine on small hand-made result files: a frame and a rotor turned about z
// by a known angle at each record, shown by record or by time, the tables read again only
// for a new reference part, a stored position made the reference position, no results, and
// the collision message.
#include "addin/cad/tessellate.h"
#include "addin/results/simulbase.h"
#include "cad_fixtures.h"
#include "platform/cad/memory_model.h"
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
  // The link stays where the new reference position put it, with the components it joins.
  EXPECT_NEAR(link->GetPoint().x, 3.0, 1e-12);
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

namespace tvk_model_test {
namespace {

// The collision test on a CAD document: a frame of two bodies, a bar and a ball beside it,
// and a crank on the bar, turned towards the block or along the bar.
class CollisionBodiesTest : public CadFixture {};

TEST_F(CollisionBodiesTest, EveryBodyOfAPartIsTested)
{
  const std::string text = R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "Bati", "bodies": [
                {"name": "Corps", "generator": {"kind": "bar", "length": 0.3, "width": 0.02, "thickness": 0.01, "hole_radius": 0.005}},
                {"name": "Bloc", "generator": {"kind": "sphere", "radius": 0.01},
                 "placement": {"origin": [0, 0.06, 0.015], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}]},
              {"name": "Manivelle", "bodies": [{"name": "Corps", "generator": {"kind": "bar", "length": 0.1, "width": 0.02, "thickness": 0.01, "hole_radius": 0.005}}]}],
    "components": [
      {"name": "Bati-1", "part": "Bati"},
      {"name": "Manivelle-1", "part": "Manivelle", "placement": {"origin": [0, 0, 0.01], "x_dir": [X_DIR], "y_dir": [Y_DIR]}}]})";
  struct Case {
    const char* what;
    const char* x;
    const char* y;
    int collision;
  } cases[] = {
      {"the crank along the bar: faces in contact only", "1, 0, 0", "0, 1, 0", 0},
      {"the crank across the ball", "0, 1, 0", "-1, 0, 0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string assembly = text;
    assembly.replace(assembly.find("X_DIR"), 5, c.x);
    assembly.replace(assembly.find("Y_DIR"), 5, c.y);
    auto document = OpenText(assembly);
    ASSERT_NE(document, nullptr);
    std::vector<std::shared_ptr<tvk::cad::Component>> components;
    for (const char* name : {"Bati-1", "Manivelle-1"}) components.push_back(tvk::cad::FindComponentByPath(document, name));
    CInterference interference;
    interference.SetParts({0, 1}, components);
    EXPECT_EQ(interference.DetectCollision(), c.collision);
    if (c.collision != 0) {
      EXPECT_EQ(interference.GetCollisionName(0), L"Bati-1");
      EXPECT_EQ(interference.GetCollisionName(1), L"Manivelle-1");
    }
  }
}

}  // namespace
}  // namespace tvk_model_test
