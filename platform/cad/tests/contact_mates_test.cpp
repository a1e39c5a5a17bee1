// Mates found from contacting faces: each rule on both sides of its tolerance, the bundled
// four-bar and slider-crank with their mates stripped (the four-bar's parts also nested in
// sub-assemblies), a block on a plate, a ball
// on a plate (a contact no rule recognises), parts that do not touch, and a hinge whose pin
// joins its two bores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <set>
#include <tuple>

#include "platform/cad/contact_mates.h"
#include "platform/cad/math.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;
using tvk_cad_test::ExamplePath;
using tvk_cad_test::ReadText;

constexpr double kTol = 1e-3;  // the tolerance the rule tests hand to the rules

ContactFace Cylinder(Vec3 origin, Vec3 axis, double radius, double v0, double v1, bool hole) {
  ContactFace f;
  f.surface.kind = SurfaceKind::kCylinder;
  f.surface.origin = origin;
  f.surface.axis = Unit(axis);
  f.surface.radius = radius;
  f.reversed = hole;
  f.uv = {0, 6.283185307179586, v0, v1};
  return f;
}

ContactFace Sphere(Vec3 centre, double radius, bool seat) {
  ContactFace f;
  f.surface.kind = SurfaceKind::kSphere;
  f.surface.origin = centre;
  f.surface.radius = radius;
  f.reversed = seat;
  return f;
}

ContactFace Plane(Vec3 origin, Vec3 normal) {
  ContactFace f;
  f.surface.origin = origin;
  f.surface.axis = Unit(normal);
  return f;
}

TEST(CadContactRules, EachRuleOnBothSidesOfItsTolerance) {
  const double in = 0.5 * kTol, out = 2 * kTol;
  const double a_in = 0.5 * kContactAngleTolerance, a_out = 2 * kContactAngleTolerance;
  const ContactFace pin = Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0, 1, false);
  const ContactFace bore = Cylinder({0, 0, 0}, {0, 0, 1}, 1, 1, 2, true);
  struct Case {
    const char* what;
    ContactFace a, b;
    bool expected;
  };
  const Case cylinders[] = {
      {"pin in a hole, overlap above tol", pin, Cylinder({0, 0, 0}, {0, 0, 1}, 1, 1 - out, 2, true), true},
      {"pin in a hole, overlap below tol", pin, Cylinder({0, 0, 0}, {0, 0, 1}, 1, 1 - in, 2, true), false},
      {"pin in a hole, axis offset within", pin, Cylinder({in, 0, 0}, {0, 0, 1}, 1, 0, 1, true), true},
      {"pin in a hole, axis offset beyond", pin, Cylinder({out, 0, 0}, {0, 0, 1}, 1, 0, 1, true), false},
      {"pin in a hole, radii within", pin, Cylinder({0, 0, 0}, {0, 0, 1}, 1 + in, 0, 1, true), true},
      {"pin in a hole, radii beyond", pin, Cylinder({0, 0, 0}, {0, 0, 1}, 1 + out, 0, 1, true), false},
      {"pin in a hole, axes within the angle", pin, Cylinder({0, 0, 0}, {a_in, 0, 1}, 1, 0, 1, true), true},
      {"pin in a hole, axes beyond the angle", pin, Cylinder({0, 0, 0}, {a_out, 0, 1}, 1, 0, 1, true), false},
      {"bores end to end, gap within", Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0, 1 - in, true), bore, true},
      {"bores end to end, gap beyond", Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0, 1 - out, true), bore, false},
      {"bores end to end, opposite axes", Cylinder({0, 0, 1}, {0, 0, -1}, 1, 0, 1, true), bore, true},
      {"two outer cylinders", pin, Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0.5, 2, false), false},
  };
  for (const Case& c : cylinders) {
    EXPECT_EQ(CylindersConcentric(c.a, c.b, kTol), c.expected) << c.what;
    EXPECT_EQ(CylindersConcentric(c.b, c.a, kTol), c.expected) << c.what << ", swapped";
  }
  const ContactFace ball = Sphere({1, 2, 3}, 0.5, false);
  const Case spheres[] = {
      {"ball in its seat", ball, Sphere({1, 2, 3}, 0.5, true), true},
      {"centres within", ball, Sphere({1, 2, 3 + in}, 0.5, true), true},
      {"centres beyond", ball, Sphere({1, 2, 3 + out}, 0.5, true), false},
      {"radii within", ball, Sphere({1, 2, 3}, 0.5 + in, true), true},
      {"radii beyond", ball, Sphere({1, 2, 3}, 0.5 + out, true), false},
      {"two balls", ball, Sphere({1, 2, 3}, 0.5, false), false},
  };
  for (const Case& c : spheres) {
    EXPECT_EQ(SpheresConcentric(c.a, c.b, kTol), c.expected) << c.what;
    EXPECT_EQ(SpheresConcentric(c.b, c.a, kTol), c.expected) << c.what << ", swapped";
  }
  const ContactFace floor = Plane({0, 0, 0}, {0, 0, 1});
  const Case planes[] = {
      {"face on face", floor, Plane({5, 3, 0}, {0, 0, -1}), true},
      {"gap within", floor, Plane({0, 0, in}, {0, 0, -1}), true},
      {"gap beyond", floor, Plane({0, 0, out}, {0, 0, -1}), false},
      {"normals within the angle", floor, Plane({0, 0, 0}, {a_in, 0, -1}), true},
      {"normals beyond the angle", floor, Plane({0, 0, 0}, {a_out, 0, -1}), false},
      {"flush faces, same normal", floor, Plane({1, 0, 0}, {0, 0, 1}), false},
  };
  for (const Case& c : planes) {
    EXPECT_EQ(PlanesOpposed(c.a, c.b, kTol), c.expected) << c.what;
    EXPECT_EQ(PlanesOpposed(c.b, c.a, kTol), c.expected) << c.what << ", swapped";
  }
  ContactFace hole_face = floor;
  hole_face.reversed = true;  // a plane whose face is reversed faces down
  EXPECT_TRUE(PlanesOpposed(floor, hole_face, kTol));
}

// Two bores end to end and a pin: the pin joins them when it stands in both by more than tol.
TEST(CadContactRules, APinJoinsTwoBoresWhenItStandsInBoth) {
  const double in = 0.5 * kTol, out = 2 * kTol;
  const ContactFace first = Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0, 1, true);
  const ContactFace second = Cylinder({0, 0, 0}, {0, 0, 1}, 1, 1, 2, true);
  const struct {
    const char* what;
    ContactFace pin;
    bool expected;
  } cases[] = {
      {"through both", Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0, 2, false), true},
      {"into the second beyond tol", Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0.5, 1 + out, false), true},
      {"into the second within tol", Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0.5, 1 + in, false), false},
      {"in the second only", Cylinder({0, 0, 0}, {0, 0, 1}, 1, 1 - in, 2, false), false},
      {"of another radius", Cylinder({0, 0, 0}, {0, 0, 1}, 1 + out, 0, 2, false), false},
      {"a third bore", Cylinder({0, 0, 0}, {0, 0, 1}, 1, 0, 2, true), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PinJoinsBores(c.pin, first, second, kTol), c.expected) << c.what;
    EXPECT_EQ(PinJoinsBores(c.pin, second, first, kTol), c.expected) << c.what << ", swapped";
  }
}

// One mate as a comparable row: type and its two entities in sorted order.
using MateRow = std::tuple<int, std::string, std::string>;
MateRow Row(int type, std::string a, std::string b) {
  if (b < a) std::swap(a, b);
  return {type, a, b};
}
std::multiset<MateRow> Rows(const std::vector<ContactMate>& mates) {
  std::multiset<MateRow> rows;
  for (const ContactMate& m : mates) rows.insert(Row(m.type, m.entities[0], m.entities[1]));
  return rows;
}
std::multiset<MateRow> Rows(const std::vector<MateDef>& mates) {
  std::multiset<MateRow> rows;
  for (const MateDef& m : mates) rows.insert(Row(m.type, m.entities.at(0), m.entities.at(1)));
  return rows;
}

DocumentDef ExampleDefinition(const std::string& name) {
  std::string error;
  auto def = ParseAssemblyText(ReadText(ExamplePath(name)), &error);
  EXPECT_TRUE(def) << error;
  return def ? *def : DocumentDef{};
}

std::shared_ptr<ModelDoc> Open(const std::shared_ptr<Application>& app, const DocumentDef& def) {
  std::string error;
  auto doc = OpenDocumentText(app, WriteAssemblyText(def), "contacts", &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

TEST(CadContactMates, StrippedFourBarGivesBackItsMates) {
  DocumentDef def = ExampleDefinition("four-bar");
  const std::vector<MateDef> drawn = def.top.mates;
  ASSERT_EQ(drawn.size(), 8u);
  def.top.mates.clear();
  auto doc = Open(CreateApplication(), def);
  ASSERT_TRUE(doc);
  EXPECT_FALSE(DocumentHasMates(doc));
  const ContactFindings found = FindContactMates(doc);
  EXPECT_EQ(Rows(found.mates), Rows(drawn));
  EXPECT_TRUE(found.unrecognised.empty());
}

TEST(CadContactMates, FoundMatesAreAddedSavedAndHold) {
  DocumentDef def = ExampleDefinition("four-bar");
  def.top.mates.clear();
  auto app = CreateApplication();
  auto doc = Open(app, def);
  ASSERT_TRUE(doc);
  const std::int64_t stamp = doc->GetUpdateStamp();
  const ContactFindings found = FindContactMates(doc);
  const std::vector<MateDef> defs = ContactMateDefinitions(found.mates);
  ASSERT_EQ(defs.size(), 8u);
  EXPECT_EQ(defs.front().name, found.mates.front().type == kMateConcentric ? "Coaxialité1" : "Coïncidence1");
  std::string why;
  ASSERT_TRUE(AddMates(doc, defs, &why)) << why;
  EXPECT_GT(doc->GetUpdateStamp(), stamp);
  EXPECT_TRUE(DocumentHasMates(doc));
  // A second time every name is taken: refused, nothing added.
  EXPECT_FALSE(AddMates(doc, defs, &why));
  EXPECT_NE(why.find("is taken"), std::string::npos) << why;
  const auto saved = CurrentDefinition(doc);
  ASSERT_TRUE(saved);
  EXPECT_EQ(Rows(saved->top.mates), Rows(found.mates));
  auto reopened = Open(app, *saved);
  ASSERT_TRUE(reopened);
  const auto residuals = CheckMates(reopened);
  EXPECT_EQ(residuals.size(), 8u);
  for (const MateResidual& r : residuals) {
    EXPECT_TRUE(r.checked && Holds(r)) << DescribeResidual(r);
  }
}

TEST(CadContactMates, AMateOnAMissingFaceAddsNothing) {
  DocumentDef def = ExampleDefinition("four-bar");
  def.top.mates.clear();
  auto doc = Open(CreateApplication(), def);
  ASSERT_TRUE(doc);
  MateDef good, bad;
  good.name = "Coaxialité1";
  good.type = kMateConcentric;
  good.entities = {"Bati-1#hole_a", "Manivelle-1#hole_a"};
  bad = good;
  bad.name = "Coaxialité2";
  bad.entities = {"Bati-1#hole_z", "Manivelle-1#hole_a"};
  std::string why;
  EXPECT_FALSE(AddMates(doc, {good, bad}, &why));
  EXPECT_NE(why.find("hole_z"), std::string::npos) << why;
  EXPECT_FALSE(DocumentHasMates(doc));
}

// The slider-crank's piston is guided by a mate between two flush faces, which touch nowhere:
// its pivots and the faces it rests on are found, the flush pair is not.
TEST(CadContactMates, StrippedSliderCrankGivesItsContactMates) {
  DocumentDef def = ExampleDefinition("slider-crank");
  std::vector<MateDef> expected;
  for (const MateDef& m : def.top.mates) {
    if (!(m.entities.at(0) == "Bati-1#side_0" && m.entities.at(1) == "Piston-1#side_0")) expected.push_back(m);
  }
  ASSERT_EQ(expected.size(), def.top.mates.size() - 1);
  def.top.mates.clear();
  const ContactFindings found = FindContactMates(Open(CreateApplication(), def));
  EXPECT_EQ(Rows(found.mates), Rows(expected));
  EXPECT_TRUE(found.unrecognised.empty());
}

// The four-bar with its crank and coupler in a sub-assembly "Bras" and its frame two levels
// down ("Socle-1/Base-1/Bati-1"), each sub-assembly turned and moved and its components placed
// back, so that every face stands where it stood: the mates of the flat four-bar between
// different top-level components, each naming the face of the nested part, and none between
// the crank and the coupler, which move as one part.
TEST(CadContactMates, PartsInSubAssembliesMateAsTheirTopLevelComponent) {
  DocumentDef def = ExampleDefinition("four-bar");
  const std::vector<MateDef> drawn = def.top.mates;
  def.top.mates.clear();
  const Placement turned = PlacementFromFrame({0.03, -0.02, 0.01}, {0, 1, 0}, {0, 0, 1});
  const Placement tilted = PlacementFromFrame({-0.01, 0.05, 0}, {1, 0, 0}, {0, 0, -1});
  const Placement back = *InvertPlacement(turned), back2 = *InvertPlacement(ComposePlacements(turned, tilted));
  AssemblyDef arm{"Bras", {}, {}, {}, {}}, base{"Base", {}, {}, {}, {}}, stand{"Socle", {}, {}, {}, {}};
  std::vector<ComponentDef> top;
  for (ComponentDef c : def.top.components) {
    if (c.model == "Manivelle" || c.model == "Bielle") {
      c.state.placement = ComposePlacements(back, c.state.placement);
      arm.components.push_back(c);
    } else if (c.model == "Bati") {
      c.state.placement = ComposePlacements(back2, c.state.placement);
      base.components.push_back(c);
    } else {
      top.push_back(c);
    }
  }
  ASSERT_EQ(arm.components.size(), 2u);
  ASSERT_EQ(base.components.size(), 1u);
  ComponentDef in_stand{"Base-1", true, "Base", {}, NoAppearance()};
  in_stand.state.placement = tilted;
  stand.components.push_back(in_stand);
  ComponentDef arm_c{"Bras-1", true, "Bras", {}, NoAppearance()}, stand_c{"Socle-1", true, "Socle", {}, NoAppearance()};
  arm_c.state.placement = stand_c.state.placement = turned;
  top.insert(top.begin(), {stand_c, arm_c});
  def.top.components = top;
  def.assemblies = {arm, base, stand};
  def.configurations.resize(1);  // the others change components by their flat paths
  auto doc = Open(CreateApplication(), def);
  ASSERT_TRUE(doc);

  auto nested = [](std::string entity) {
    for (const auto& [from, to] : {std::pair{"Manivelle-1#", "Bras-1/Manivelle-1#"}, std::pair{"Bielle-1#", "Bras-1/Bielle-1#"},
                                   std::pair{"Bati-1#", "Socle-1/Base-1/Bati-1#"}}) {
      if (entity.starts_with(from)) return to + entity.substr(std::string(from).size());
    }
    return entity;
  };
  std::multiset<MateRow> expected;
  for (const MateDef& m : drawn) {
    const std::string a = nested(m.entities.at(0)), b = nested(m.entities.at(1));
    if (a.starts_with("Bras-1/") && b.starts_with("Bras-1/")) continue;
    expected.insert(Row(m.type, a, b));
  }
  ASSERT_EQ(expected.size(), drawn.size() - 2);  // the crank's pivot with the coupler: a hole and a face
  const ContactFindings found = FindContactMates(doc);
  EXPECT_EQ(Rows(found.mates), expected);
  EXPECT_TRUE(found.unrecognised.empty());
  // The mates found join the nested parts' faces, and hold.
  std::string why;
  ASSERT_TRUE(AddMates(doc, ContactMateDefinitions(found.mates), &why)) << why;
  for (const MateResidual& r : CheckMates(doc)) EXPECT_TRUE(r.checked && Holds(r)) << DescribeResidual(r);
  // A suppressed part of a sub-assembly takes no part: the coupler's mates go.
  ASSERT_TRUE(SuppressComponent(doc, "Bras-1/Bielle-1", true));
  for (const ContactMate& m : FindContactMates(doc).mates) {
    for (const std::string& e : m.entities) EXPECT_FALSE(e.starts_with("Bras-1/Bielle-1#")) << e;
  }
}

// Two parts of one body each: a plate and a second solid placed on it.
std::shared_ptr<ModelDoc> OnPlate(const std::shared_ptr<Application>& app, const std::string& generator,
                                  const std::string& origin) {
  std::string error;
  auto doc = OpenDocumentText(app, R"({"format": "tvkasm", "version": 1, "type": "assembly", "parts": [
      {"name": "Plaque", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.2, "size_y": 0.2, "size_z": 0.01}}]},
      {"name": "Objet", "bodies": [{"name": "Corps", "generator": )" + generator + R"(}]}],
    "components": [
      {"name": "Plaque-1", "part": "Plaque", "placement": {"origin": [0, 0, -0.005], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}},
      {"name": "Objet-1", "part": "Objet", "placement": {"origin": )" + origin + R"(, "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}]})",
                              "plate", &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

TEST(CadContactMates, BlockOnAPlateGivesOnePlaneContact) {
  const std::string block = R"({"kind": "box", "size_x": 0.05, "size_y": 0.03, "size_z": 0.02})";
  const ContactFindings found = FindContactMates(OnPlate(CreateApplication(), block, "[0.02, 0.01, 0.01]"));
  std::multiset<MateRow> expected = {Row(kMateCoincident, "Plaque-1#top", "Objet-1#bottom")};
  EXPECT_EQ(Rows(found.mates), expected);
  ASSERT_EQ(found.mates.size(), 1u);
  EXPECT_EQ(found.mates[0].surfaces, "plan / plan");
  EXPECT_TRUE(found.unrecognised.empty());
}

// The block resting on the plate over a strip along its edge, over a corner, or only beside
// it (the faces meet along an edge, no area): a plane contact where they share area, and
// whatever point of either face's triangles the shared area holds or not.
TEST(CadContactMates, ABlockPartlyOnAPlateIsAPlaneContact) {
  const std::string block = R"({"kind": "box", "size_x": 0.05, "size_y": 0.03, "size_z": 0.02})";
  const struct {
    const char* what;
    const char* origin;
    bool mate;
  } cases[] = {
      {"a 5 mm strip along the plate's edge", "[0.12, 0, 0.01]", true},
      {"a 2 mm by 3 mm corner", "[0.123, 0.112, 0.01]", true},
      {"beside the plate, edge to edge", "[0.125, 0, 0.01]", false},
  };
  for (const auto& c : cases) {
    const ContactFindings found = FindContactMates(OnPlate(CreateApplication(), block, c.origin));
    EXPECT_EQ(Rows(found.mates), c.mate ? std::multiset<MateRow>{Row(kMateCoincident, "Plaque-1#top", "Objet-1#bottom")}
                                        : std::multiset<MateRow>{})
        << c.what;
    EXPECT_EQ(found.unrecognised.size(), c.mate ? 0u : 1u) << c.what;
  }
}

TEST(CadContactMates, BallOnAPlateIsAnUnrecognisedContact) {
  const std::string ball = R"({"kind": "sphere", "radius": 0.01})";
  const ContactFindings found = FindContactMates(OnPlate(CreateApplication(), ball, "[0.03, 0, 0.01]"));
  EXPECT_TRUE(found.mates.empty());
  ASSERT_EQ(found.unrecognised.size(), 1u);
  EXPECT_EQ(found.unrecognised[0].components[0], "Plaque-1");
  EXPECT_EQ(found.unrecognised[0].components[1], "Objet-1");
}

TEST(CadContactMates, PartsApartGiveNothing) {
  const std::string block = R"({"kind": "box", "size_x": 0.05, "size_y": 0.03, "size_z": 0.02})";
  // 0.2 m parts: the contact tolerance is about 3e-7 m; a gap of 1e-5 m is no contact.
  EXPECT_TRUE(FindContactMates(OnPlate(CreateApplication(), block, "[0.02, 0.01, 0.01001]")).Empty());
  const ContactFindings close = FindContactMates(OnPlate(CreateApplication(), block, "[0.02, 0.01, 0.01000001]"));
  EXPECT_EQ(close.mates.size(), 1u);
}

// The block on the plate, both scaled, lifted off by a share of the contact tolerance that
// their size gives: in contact below the tolerance, apart above it, at every scale.
TEST(CadContactMates, TheContactToleranceFollowsThePartsSize) {
  auto number = [](double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::string(text);
  };
  for (const double scale : {1e-3, 1.0, 100.0}) {
    const double diagonal = scale * std::sqrt(0.2 * 0.2 + 0.2 * 0.2 + 0.01 * 0.01);  // the plate's, the larger
    const double tol = kContactRelativeTolerance * diagonal;
    for (const double share : {0.5, 2.0}) {
      const std::string json = R"({"format": "tvkasm", "version": 1, "type": "assembly", "parts": [
          {"name": "Plaque", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": )" +
                               number(0.2 * scale) + ", \"size_y\": " + number(0.2 * scale) + ", \"size_z\": " +
                               number(0.01 * scale) + R"(}}]},
          {"name": "Objet", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": )" +
                               number(0.05 * scale) + ", \"size_y\": " + number(0.03 * scale) + ", \"size_z\": " +
                               number(0.02 * scale) + R"(}}]}],
        "components": [
          {"name": "Plaque-1", "part": "Plaque", "placement": {"origin": [0, 0, )" +
                               number(-0.005 * scale) + R"(], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}},
          {"name": "Objet-1", "part": "Objet", "placement": {"origin": [0, 0, )" +
                               number(0.01 * scale + share * tol) + R"(], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}]})";
      std::string error;
      auto doc = OpenDocumentText(CreateApplication(), json, "scaled", &error);
      ASSERT_TRUE(doc) << error;
      EXPECT_EQ(FindContactMates(doc).mates.size(), share < 1 ? 1u : 0u) << "scale " << scale << ", gap " << share << " tol";
    }
  }
}

// A hinge: two straps whose holes meet end to end, the second turned by 90° over the first,
// with or without a pin standing through both holes.
std::shared_ptr<ModelDoc> Hinge(const std::shared_ptr<Application>& app, bool pinned) {
  std::string error;
  const std::string pin = R"(,
      {"name": "Axe-1", "part": "Axe", "placement": {"origin": [0, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}})";
  auto doc = OpenDocumentText(app, R"({"format": "tvkasm", "version": 1, "type": "assembly", "parts": [
      {"name": "Patte", "bodies": [{"name": "Corps", "generator": {"kind": "bar", "length": 0.05, "width": 0.02, "thickness": 0.01, "hole_radius": 0.005}}]},
      {"name": "Axe", "bodies": [{"name": "Corps", "generator": {"kind": "cylinder", "radius": 0.005, "length": 0.02}}]}],
    "components": [
      {"name": "Patte-1", "part": "Patte", "placement": {"origin": [0, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}},
      {"name": "Patte-2", "part": "Patte", "placement": {"origin": [0, 0, 0.01], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}})" +
                                       (pinned ? pin : "") + "]}",
                              "hinge", &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

TEST(CadContactMates, AHingesPinJoinsItsHolesWhichMateEachOtherWithoutIt) {
  auto app = CreateApplication();
  const MateRow faces = Row(kMateCoincident, "Patte-1#top", "Patte-2#bottom");
  const MateRow holes = Row(kMateConcentric, "Patte-1#hole_a", "Patte-2#hole_a");
  const ContactFindings pinned = FindContactMates(Hinge(app, true));
  EXPECT_EQ(Rows(pinned.mates), (std::multiset<MateRow>{faces, Row(kMateConcentric, "Axe-1#side", "Patte-1#hole_a"),
                                                         Row(kMateConcentric, "Axe-1#side", "Patte-2#hole_a")}));
  EXPECT_TRUE(pinned.unrecognised.empty());
  const ContactFindings bare = FindContactMates(Hinge(app, false));
  EXPECT_EQ(Rows(bare.mates), (std::multiset<MateRow>{faces, holes}));
}

}  // namespace
