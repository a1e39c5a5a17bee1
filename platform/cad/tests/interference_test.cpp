// Interference of bodies (body operation 15901) on copies moved to their components'
// placements, as the add-in asks it during a simulation.
#include <gtest/gtest.h>

#include "platform/cad/math.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;

// An assembly of two parts A and B, each one body from its generator, placed at their
// origins.
std::string TwoBodies(const std::string& a, const std::string& a_origin, const std::string& b,
                      const std::string& b_origin) {
  return R"({"format": "tvkasm", "version": 1, "type": "assembly", "length_unit": "mm",
  "parts": [{"name": "A", "bodies": [{"name": "Corps", "generator": )" + a + R"(}]},
            {"name": "B", "bodies": [{"name": "Corps", "generator": )" + b + R"(}]}],
  "components": [
    {"name": "A-1", "part": "A", "placement": {"origin": )" + a_origin + R"(, "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}},
    {"name": "B-1", "part": "B", "placement": {"origin": )" + b_origin + R"(, "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}}
  ]})";
}

// The body of a component copied and moved to where the component stands.
std::shared_ptr<Body> PlacedCopy(const std::shared_ptr<Application>& app, const std::shared_ptr<Component>& c) {
  auto copy = c->GetBody()->Copy();
  const Placement p = c->GetPlacement();
  EXPECT_TRUE(copy->ApplyTransform(app->GetMathUtility()->CreateTransform(p.data(), p.size())));
  return copy;
}

TEST(CadInterference, TouchingIsFreeAndSharedVolumeCollides) {
  const std::string bar = R"({"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01})";
  const std::string plate = R"({"kind": "bar", "length": 0.1, "width": 0.03, "thickness": 0.01, "hole_radius": 0.005})";
  const std::string pin = R"({"kind": "cylinder", "radius": 0.005, "length": 0.03})";
  struct Case {
    const char* what;
    std::string a, a_origin, b, b_origin;
    int expected;
  };
  const Case cases[] = {
      {"a pin in a hole of the same radius", plate, "[0, 0, 0]", pin, "[0, 0, -0.01]", 0},
      {"a pin too thick for its hole", plate, "[0, 0, 0]", R"({"kind": "cylinder", "radius": 0.0051, "length": 0.03})",
       "[0, 0, -0.01]", 1},
      {"crossing bars", bar, "[0, 0, 0]", bar, "[0, 0, 0]", 1},
      {"a body enclosed in another", R"({"kind": "box", "size_x": 0.1, "size_y": 0.1, "size_z": 0.1})", "[0, 0, 0]",
       R"({"kind": "sphere", "radius": 0.01})", "[0.01, 0.005, 0]", 1},
      {"bars 1 µm apart", bar, "[0, 0, 0]", bar, "[0, 0, 0.010001]", 0},
      {"bars face to face", bar, "[0, 0, 0]", bar, "[0, 0, 0.01]", 0},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    std::string error;
    auto doc = OpenDocumentText(app, TwoBodies(c.a, c.a_origin, c.b, c.b_origin), "two", &error);
    ASSERT_TRUE(doc) << c.what << ": " << error;
    auto a = PlacedCopy(app, FindComponentByPath(doc, "A-1"));
    auto b = PlacedCopy(app, FindComponentByPath(doc, "B-1"));
    EXPECT_EQ(a->Operations(kBodyOperationInterference, b), c.expected) << c.what;
    EXPECT_EQ(b->Operations(kBodyOperationInterference, a), c.expected) << c.what;
    EXPECT_EQ(a->Operations(15902, b), -1);
    EXPECT_EQ(a->Operations(kBodyOperationInterference, nullptr), -1);
    // Copies are free to move; bodies of documents are not.
    EXPECT_FALSE(FindComponentByPath(doc, "A-1")->GetBody()->ApplyTransform(
        app->GetMathUtility()->CreateTransform(IdentityPlacement().data(), 16)));
    EXPECT_TRUE(a->GetFaces().empty());
  }
}

// The cam example in its assembled position: no two of its parts collide.
TEST(CadInterference, TheCamExampleIsFree) {
  auto app = CreateApplication();
  auto doc = tvk_cad_test::OpenExample(app, "cam");
  ASSERT_TRUE(doc);
  const auto comps = As<AssemblyDoc>(doc)->GetComponents(true);
  for (size_t i = 0; i < comps.size(); ++i) {
    for (size_t j = i + 1; j < comps.size(); ++j) {
      EXPECT_EQ(PlacedCopy(app, comps[i])->Operations(kBodyOperationInterference, PlacedCopy(app, comps[j])), 0)
          << comps[i]->Name() << " " << comps[j]->Name();
    }
  }
}

}  // namespace
