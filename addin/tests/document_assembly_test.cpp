// Tests of the model's view of an assembly over the in-memory CAD documents: components by
// display name, placements, box, stamp, unit, curves through points, and a mechanism built
// on an example.
#include "addin/cad/document_assembly.h"
#include "addin/model/part.h"
#include "model_fixtures.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/memory_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tvk_model_test {
namespace {

// Each test gets its own application and a newly opened four-bar, so a move or curve made in one
// test cannot reach another. The constructor can only use EXPECT, because ASSERT returns from the
// function and a constructor does not allow that; after a failed open the test body therefore
// still runs, with a null document.
class ModelDocumentAssemblyTest : public ::testing::Test {
 protected:
  ModelDocumentAssemblyTest()
  {
    std::string error;
    document = application->OpenDoc(std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/four-bar.tvkasm", &error);
    EXPECT_NE(document, nullptr) << error;
  }

  // Declared before the document, so it exists when the constructor body opens the file and is
  // destroyed after the document pointer.
  std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  std::shared_ptr<tvk::cad::ModelDoc> document;
};

TEST_F(ModelDocumentAssemblyTest, ComponentsAreFoundByDisplayName)
{
  CDocumentAssembly assembly(document);
  EXPECT_TRUE(assembly.HasComponent(L"Bielle<1>"));
  EXPECT_FALSE(assembly.HasComponent(L"Bielle-1"));
  EXPECT_FALSE(assembly.HasComponent(L"Absent<1>"));
  std::array<double, 16> placement{};
  ASSERT_TRUE(assembly.GetComponentPlacement(L"Bati<1>", placement));
  // The first three entries are one axis of the rotation, of length 1 when there is no scaling.
  // The array starts at zero, so a placement left unfilled would give 0 here.
  const double axisLength = std::hypot(placement[0], placement[1], placement[2]);
  EXPECT_NEAR(axisLength, 1.0, 1e-9);
}

TEST_F(ModelDocumentAssemblyTest, BoxStampUnitAndNotices)
{
  CDocumentAssembly assembly(document);
  std::array<double, 6> box{};
  ASSERT_TRUE(assembly.GetBoundingBox(0, box));
  // Entries 0 to 2 are the low corner and 3 to 5 the high one.
  EXPECT_GT(box[3], box[0]);
  const LengthUnit unit = assembly.GetLengthUnit();
  EXPECT_EQ(unit.metresPerUnit, 0.001);
  EXPECT_EQ(unit.label, L"mm");
  const int stamp = assembly.GetUpdateStamp();
  auto bati = document->GetActiveConfiguration()->GetRootComponent()->GetChildren().at(0);
  tvk::cad::Placement moved = bati->GetPlacement();
  moved[9] += 0.01;
  // A move through the interface is a program's, not a rebuild: the stamp stays; the user's
  // move rebuilds and raises it.
  ASSERT_TRUE(bati->SetPlacement(moved));
  EXPECT_EQ(assembly.GetUpdateStamp(), stamp);
  // A second step, 0.02 from the start in all, so that the user's move differs from the placement
  // already set above.
  moved[9] += 0.01;
  ASSERT_TRUE(tvk::cad::UserMoveComponent(document, bati->Name(), moved));
  EXPECT_NE(assembly.GetUpdateStamp(), stamp);
  assembly.Refresh();
  EXPECT_TRUE(document->IsModified());
}

TEST_F(ModelDocumentAssemblyTest, ACurveThroughPointsBecomesTheDocumentsWithoutADocumentNone)
{
  // Metres whatever the document's unit (millimetres here).
  CDocumentAssembly assembly(document);
  const int stamp = assembly.GetUpdateStamp();
  ASSERT_TRUE(assembly.BeginCurveThroughPoints());
  ASSERT_TRUE(assembly.AddCurvePoint(0.225, 0.12247448713915891, 0.005));
  ASSERT_TRUE(assembly.AddCurvePoint(0.158242646, 0.174727939, 0.005));
  ASSERT_TRUE(assembly.EndCurveThroughPoints());
  const auto feature = document->FeatureByName("Courbe1");
  ASSERT_NE(feature, nullptr);
  const auto curve = tvk::cad::As<tvk::cad::ReferenceCurve>(feature->GetSpecificFeature());
  ASSERT_NE(curve, nullptr);
  // Compared exactly: a conversion to or from millimetres would turn 0.225 into 225 or 0.000225.
  EXPECT_EQ(curve->GetPoints(),
            (std::vector<tvk::cad::Vec3>{{0.225, 0.12247448713915891, 0.005}, {0.158242646, 0.174727939, 0.005}}));
  EXPECT_EQ(assembly.GetUpdateStamp(), stamp);  // the results computed stay valid
  // One point is no curve.
  ASSERT_TRUE(assembly.BeginCurveThroughPoints());
  ASSERT_TRUE(assembly.AddCurvePoint(0, 0, 0));
  EXPECT_FALSE(assembly.EndCurveThroughPoints());
  // The next free name stays unused, so the refused curve left no feature behind.
  EXPECT_EQ(document->FeatureByName("Courbe2"), nullptr);

  CDocumentAssembly none(nullptr);
  EXPECT_FALSE(none.BeginCurveThroughPoints());
  EXPECT_FALSE(none.AddCurvePoint(0, 0, 0));
  EXPECT_FALSE(none.EndCurveThroughPoints());
}

TEST_F(ModelDocumentAssemblyTest, AMechanismOnTheExampleSeesItsComponentsAndDiagonal)
{
  CDocumentAssembly assembly(document);
  ModelContext context;
  context.assembly = &assembly;
  // The mechanism is created inside the scope and its pointer added to the context afterwards.
  // Locals are destroyed in reverse order, so the mechanism goes first, while scope, context and
  // assembly still exist.
  ModelContextScope scope(context);
  CMechanism mechanism;
  context.mechanism = &mechanism;
  std::array<double, 6> box{};
  ASSERT_TRUE(assembly.GetBoundingBox(0, box));
  EXPECT_NEAR(mechanism.GetModelDiagonal(), std::hypot(box[3] - box[0], box[4] - box[1], box[5] - box[2]), 1e-12);
  auto part = std::make_shared<CPart>();
  part->SetComponentName(L"Manivelle<1>");
  part->SetMass(2.0);
  mechanism.GetParts().Add(part);
  EXPECT_TRUE(mechanism.Verify());
  EXPECT_EQ(part->GetErrorFlags(), 0);
  EXPECT_EQ(part->GetMass(), 2.0);  // mass properties come with the CAD access layer
  // The list shares this part, so the new name is what the next Verify looks up; no component
  // bears it, and the missing flag must be the only one set.
  part->SetComponentName(L"Disparue<1>");
  mechanism.Verify();
  EXPECT_EQ(part->GetErrorFlags(), CPart::kComponentMissing);
}

}  // namespace
}  // namespace tvk_model_test
