// The in-memory model walked through the CAD interfaces: feature tree, components and their
// models, entities and their identity, configurations, mates, lookups and failure values.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/cad/math.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;
using tvk_cad_test::OpenExample;

// Filters the features by type and keeps their tree order, so callers can compare the result with
// an ordered list.
std::vector<std::string> Names(const std::vector<std::shared_ptr<Feature>>& features, const std::string& type) {
  std::vector<std::string> out;
  for (const auto& f : features) {
    if (f->GetTypeName() == type) out.push_back(f->Name());
  }
  return out;
}

// A path of one segment reaches only components directly under the document; nested ones need
// their full path. The result is null if there is none, so tests that go on to use it depend on
// the name being right.
std::shared_ptr<Component> Child(const std::shared_ptr<ModelDoc>& doc, const std::string& name) {
  return FindComponentByPath(doc, name);
}

TEST(CadModel, FourBarTreeOrderAndMateGroup) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetType(), kDocAssembly);
  EXPECT_EQ(doc->GetTitle(), "four-bar.tvkasm");
  EXPECT_EQ(doc->GetLengthUnit(), kUnitMillimetre);
  const auto features = doc->GetFeatures();
  // The component features must come in this order, so the comparison is on the whole list and not
  // on a set.
  EXPECT_EQ(Names(features, kFeatureComponent),
            (std::vector<std::string>{"Bati-1", "Manivelle-1", "Bielle-1", "Balancier-1"}));
  const auto groups = Names(features, kFeatureMateGroup);
  ASSERT_EQ(groups.size(), 1u);
  // The group's name is taken from the tree rather than written here, which ties the test to the
  // feature type and not to a label.
  auto group = doc->FeatureByName(groups[0]);
  ASSERT_TRUE(group);
  // The mates are not in the top-level list: they are sub-features of the group, and each one
  // leads to its Mate object through GetSpecificFeature.
  const auto mates = group->GetSubFeatures();
  ASSERT_EQ(mates.size(), 8u);
  auto mate = As<Mate>(mates[0]->GetSpecificFeature());
  ASSERT_TRUE(mate);
  EXPECT_EQ(mates[0]->GetTypeName(), "MateConcentric");
  EXPECT_EQ(mate->GetType(), kMateConcentric);
  EXPECT_EQ(mate->GetEntityCount(), 2);
  // Entity indices start at 0 and follow the order in which the mate names its two sides. Each
  // side knows the component it belongs to.
  EXPECT_EQ(mate->GetEntity(0)->GetComponent()->Name(), "Bati-1");
  EXPECT_EQ(mate->GetEntity(1)->GetComponent()->Name(), "Manivelle-1");
  // The reference type describes the geometry under the entity, here the cylinder of a hole, and
  // not the fact that the entity is a face.
  EXPECT_EQ(mate->GetEntity(0)->GetReferenceType(), kElemCylinder);
  // The component's feature gives the component itself.
  auto bati = doc->FeatureByName("Bati-1");
  ASSERT_TRUE(bati);
  EXPECT_EQ(bati->GetSpecificFeature(), std::static_pointer_cast<Object>(Child(doc, "Bati-1")));
}

TEST(CadModel, HoleIsReversedCylinderOfItsRadius) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  auto crank = Child(doc, "Manivelle-1");
  ASSERT_TRUE(crank);
  auto hole = As<Face>(crank->GetModelDoc()->EntityByName("hole_a"));
  ASSERT_TRUE(hole);
  // A cylinder's natural normal points away from its axis. Around a hole the material lies outside
  // the cylinder, so the normal that leaves the solid points to the axis and the face is flagged
  // as reversed.
  EXPECT_TRUE(hole->IsReversed());
  const auto surface = hole->GetSurface();
  EXPECT_EQ(ElementCodeOfSurface(surface->GetKind()), kElemCylinder);
  // Lengths in the model are in metres whatever the document's display unit: this is a radius of 5
  // mm.
  EXPECT_DOUBLE_EQ(surface->GetGeometry().radius, 0.005);
  // A whole (u, v) rectangle: the turn, and the thickness along the axis.
  const auto uv = hole->GetUVBounds();
  // The bounds are ordered u min, u max, v min, v max. Unrolled, the face is a rectangle of 2π *
  // 0.005 by 0.01, which gives the area checked below, about 3.14e-4.
  EXPECT_DOUBLE_EQ(uv[1] - uv[0], 2 * M_PI);
  EXPECT_DOUBLE_EQ(uv[3] - uv[2], 0.01);
  EXPECT_NEAR(hole->GetArea(), 2 * M_PI * 0.005 * 0.01, 1e-15);
  // Its two circular edges join it to the top and bottom faces.
  const auto edges = hole->GetEdges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0]->ModelName(), "hole_a_top");
  EXPECT_EQ(edges[0]->GetCurve()->GetKind(), CurveKind::kCircle);
  EXPECT_NEAR(edges[0]->GetLength(), 2 * M_PI * 0.005, 1e-15);
  // The top face comes first and the hole second. The hole is compared by pointer, so walking from
  // face to edge and back must end at the same object.
  const auto faces = edges[0]->GetTwoAdjacentFaces();
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0]->ModelName(), "top");
  EXPECT_EQ(faces[1], hole);
}

TEST(CadModel, OneObjectPerEntityWhateverTheRoute) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  auto rod = Child(doc, "Bielle-1");
  auto model = rod->GetModelDoc();
  ASSERT_TRUE(model);
  // Asking twice must give the same model, because the identity of everything reached through it
  // depends on that.
  EXPECT_EQ(model, rod->GetModelDoc());
  auto by_name = model->EntityByName("top");
  auto body = rod->GetBody();
  ASSERT_TRUE(body);
  // Declared as Entity rather than Face so that the comparison with the lookup by name is between
  // pointers of one type.
  std::shared_ptr<Entity> from_body;
  for (const auto& f : body->GetFaces()) {
    if (f->ModelName() == "top") from_body = f;
  }
  EXPECT_EQ(by_name, from_body);
  EXPECT_EQ(model->GetBodies()[0], body);
  // The mate reaches the same face object, and the face keeps its component.
  auto mate = As<Mate>(doc->FeatureByName("Coïncidence3")->GetSpecificFeature());
  ASSERT_TRUE(mate);
  EXPECT_EQ(mate->GetEntity(1)->GetReferenceEntity(), model->EntityByName("bottom"));
  // Although the face was looked up in the part's model, it still answers with the component in
  // which that model is used.
  EXPECT_EQ(by_name->GetComponent(), rod);
  // Edges and vertices come back as the same objects from faces and from each other.
  auto edge = As<Face>(by_name)->GetEdges()[0];
  auto vertex = edge->GetStartVertex();
  ASSERT_TRUE(vertex);
  // Vertex and edge must refer to each other through the same objects: the edge that gave the
  // vertex has to be found in the vertex's own list.
  EXPECT_NE(std::find(vertex->GetEdges().begin(), vertex->GetEdges().end(), edge), vertex->GetEdges().end());
}

TEST(CadModel, EntitiesAnswerInComponentCoordinates) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  auto rod = Child(doc, "Bielle-1");
  auto hole_b = As<Face>(rod->GetModelDoc()->EntityByName("hole_b"));
  // Geometry is given in the part's frame, where the second hole lies on the x axis, one rod
  // length from the first.
  const Vec3 local = hole_b->GetSurface()->GetGeometry().origin;
  EXPECT_NEAR(local[0], 0.35, 1e-15);
  EXPECT_NEAR(local[1], 0.0, 1e-15);
  // The component's placement carries it to C = (0.35, sqrt(0.06)).
  const Vec3 c = TransformPoint(rod->GetPlacement(), local);
  EXPECT_NEAR(c[0], 0.35, 1e-12);
  EXPECT_NEAR(c[1], std::sqrt(0.06), 1e-12);
  const Placement p = rod->GetPlacement();
  // Element 12 is the scale, 1 for a component. The last three elements carry nothing and must be
  // zero.
  EXPECT_EQ(p[12], 1.0);
  EXPECT_EQ(p[13], 0.0);
  EXPECT_EQ(p[14], 0.0);
  EXPECT_EQ(p[15], 0.0);
}

TEST(CadModel, ConfigurationsChangeComponentsAndPartConfigurations) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  EXPECT_EQ(doc->GetConfigurationNames(), (std::vector<std::string>{"Défaut", "Sans balancier"}));
  // Both components are fetched before the switch and used after it: the same objects must show
  // the new state without a new lookup.
  auto rocker = Child(doc, "Balancier-1");
  auto rod = Child(doc, "Bielle-1");
  EXPECT_FALSE(rocker->IsSuppressed());
  EXPECT_EQ(rod->GetReferencedConfiguration(), "Défaut");
  const auto stamp = doc->GetUpdateStamp();
  // One switch has two effects: it suppresses the rocker and makes the rod refer to another
  // configuration of its part.
  ASSERT_TRUE(doc->ShowConfiguration("Sans balancier"));
  EXPECT_NE(doc->GetUpdateStamp(), stamp);
  EXPECT_EQ(doc->GetActiveConfiguration()->GetName(), "Sans balancier");
  EXPECT_TRUE(rocker->IsSuppressed());
  // A suppressed component has no model to give, so callers must expect null here and not only on
  // a failed lookup.
  EXPECT_FALSE(rocker->GetModelDoc());
  EXPECT_TRUE(doc->FeatureByName("Balancier-1")->IsSuppressed());
  // Mates to a suppressed component are suppressed with it.
  EXPECT_TRUE(doc->FeatureByName("Coaxialité3")->IsSuppressed());
  EXPECT_FALSE(doc->FeatureByName("Coaxialité1")->IsSuppressed());
  EXPECT_EQ(rod->GetReferencedConfiguration(), "Alu");
  Appearance grey{};
  // The component has no colour of its own. The grey belongs to the part's configuration and is
  // read from the model below.
  EXPECT_FALSE(rod->GetAppearance(grey));
  auto model = rod->GetModelDoc();
  ASSERT_TRUE(model->ShowConfiguration("Alu"));
  EXPECT_TRUE(model->GetAppearance(grey));
  EXPECT_DOUBLE_EQ(grey[0], 0.75);
  // The configuration carries its own mass, 0.7, which replaces the 2.0 the rod has in its default
  // configuration.
  EXPECT_DOUBLE_EQ(model->CreateMassProperty()->GetMass(), 0.7);
  // An unknown configuration name is reported through the return value.
  EXPECT_FALSE(doc->ShowConfiguration("Nope"));
}

TEST(CadModel, MassPropertiesFollowTheCoordinateSystem) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  auto rod = Child(doc, "Bielle-1");
  auto mass = rod->GetModelDoc()->CreateMassProperty();
  ASSERT_TRUE(mass);
  EXPECT_DOUBLE_EQ(mass->GetMass(), 2.0);
  const Vec3 centre = mass->GetCenterOfMass();
  // The bar is symmetric, so its centre lies halfway between the holes: 0.35 / 2 = 0.175 in the
  // part's frame.
  EXPECT_DOUBLE_EQ(centre[0], 0.175);
  // Expressed in the assembly, the centre is the middle of B and C.
  const Placement p = rod->GetPlacement();
  // As the add-in asks: the coordinate system is the inverse of the component's placement.
  auto t = app->GetMathUtility()->CreateTransform(p.data(), p.size())->Inverse();
  // The coordinate system stays set on this mass object, so the later GetCenterOfMass calls answer
  // in the assembly's frame.
  ASSERT_TRUE(mass->SetCoordinateSystem(t));
  EXPECT_NEAR(mass->GetCenterOfMass()[0], (0.1 + 0.35) / 2, 1e-12);
  EXPECT_NEAR(mass->GetCenterOfMass()[1], std::sqrt(0.06) / 2, 1e-12);
  // The bar is taken as a rectangle of 0.35 + 0.02 by 0.02, less two holes of radius 0.005, times
  // the thickness 0.01: about 7.243e-5 cubic metres. The volume does not depend on the coordinate
  // system set above.
  EXPECT_NEAR(mass->GetVolume(), (0.37 * 0.02 - 2 * M_PI * 0.005 * 0.005) * 0.01, 1e-15);
  // The whole assembly weighs what its parts weigh; the frame's file gives no mass: it is
  // steel.
  auto frame = Child(doc, "Bati-1")->GetModelDoc()->CreateMassProperty();
  EXPECT_NEAR(frame->GetMass(), 7800 * frame->GetVolume(), 1e-12);
  // The three moving parts have given masses that add up to 4.5. Only the frame's share is
  // computed from volume and density.
  EXPECT_NEAR(doc->CreateMassProperty()->GetMass(), 1.0 + 2.0 + 1.5 + frame->GetMass(), 1e-12);
  // A null transform is refused rather than read as a return to the part's own frame.
  EXPECT_FALSE(mass->SetCoordinateSystem(nullptr));
}

TEST(CadModel, ChildOrderReordersChildrenButNotTheTree) {
  auto app = CreateApplication();
  std::string error;
  auto doc = OpenDocumentText(app, tvk_cad_test::SmallAssembly(), "small", &error);
  ASSERT_TRUE(doc) << error;
  std::vector<std::string> children;
  // Children are read from the root component of the active configuration, a different route from
  // the feature list used below, and the two orders are meant to differ.
  for (const auto& c : doc->GetActiveConfiguration()->GetRootComponent()->GetChildren()) children.push_back(c->Name());
  EXPECT_EQ(children, (std::vector<std::string>{"Sub-1", "B-1", "A-1"}));
  EXPECT_EQ(Names(doc->GetFeatures(), kFeatureComponent), (std::vector<std::string>{"A-1", "B-1", "Sub-1"}));
}

TEST(CadModel, LookupByPath) {
  auto app = CreateApplication();
  std::string error;
  auto doc = OpenDocumentText(app, tvk_cad_test::SmallAssembly(), "small", &error);
  ASSERT_TRUE(doc) << error;
  auto pin = FindComponentByPath(doc, "Sub-1/Pin-3");
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->Name(), "Sub-1/Pin-3");
  // A leading slash is accepted and means the same as none.
  EXPECT_EQ(pin->GetParent(), FindComponentByPath(doc, "/Sub-1"));
  // A component at the top level reports no parent: the root component is not given as one.
  EXPECT_FALSE(FindComponentByPath(doc, "Sub-1")->GetParent());
  // The sub-assembly's placement carries its pin.
  EXPECT_NEAR(pin->GetPlacement()[9], 0.1, 1e-15);
  struct Case {
    const char* path;
    bool found;
  };
  // Lookup starts at the top document, so a bare "Pin-3" is not searched for in deeper levels. The
  // empty path and the trailing slash of "A-1/" both leave an empty segment, which matches
  // nothing.
  for (const Case& c : {Case{"Sub-1/Pin-3", true}, Case{"Sub-2/Pin-3", false}, Case{"Pin-3", false},
                        Case{"Sub-1/Pin-4", false}, Case{"", false}, Case{"A-1/", false}}) {
    EXPECT_EQ(FindComponentByPath(doc, c.path) != nullptr, c.found) << c.path;
  }
  // Entities of the nested part know their component; the mate to it holds.
  auto side = pin->GetModelDoc()->EntityByName("side");
  ASSERT_TRUE(side);
  EXPECT_EQ(side->GetComponent(), pin);
  // The result is checked as well as the distance, because a mate that could not be evaluated
  // would otherwise pass unnoticed.
  for (const auto& r : CheckMates(doc)) {
    EXPECT_TRUE(r.checked) << r.name;
    EXPECT_LT(r.distance, kMateDistanceTolerance) << r.name;
  }
  // Sketch items by their reference and through select-by-name.
  auto line = As<SketchSegment>(pin->GetModelDoc()->EntityByName("Esquisse1/3"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetID()[1], 3);
  // The name reads from the inside out: item, sketch, then the component path, in which each
  // component is followed by the document holding it. Pin-3 is held by Sub, and Sub-1 by small.
  // The false argument makes this selection replace the previous one.
  EXPECT_TRUE(doc->SelectByID("Ligne3@Esquisse1@Sub-1@small/Pin-3@Sub", kSelectWordSketchSegment, 0, 0, 0, false, 0));
  EXPECT_EQ(doc->GetSelectionMgr()->GetSelectedObject(0), std::static_pointer_cast<Object>(line));
  EXPECT_EQ(doc->GetSelectionMgr()->GetSelectedObjectType(0), kSelExtSketchSegment);
  // With true, the point is added behind the line, which keeps index 0.
  EXPECT_TRUE(doc->SelectByID("Point4@Esquisse1@Sub-1@small/Pin-3@Sub", kSelectWordSketchPoint, 0, 0, 0, true, 0));
  // Item 3 is a line, so asking for it as an arc fails even though the number exists. The failed
  // call leaves the two earlier selections in place, as the count below shows.
  EXPECT_FALSE(doc->SelectByID("Arc3@Esquisse1@Sub-1@small/Pin-3@Sub", kSelectWordSketchSegment, 0, 0, 0, true, 0));
  EXPECT_EQ(doc->GetSelectionMgr()->GetSelectedObjectCount(), 2);
}

TEST(CadModel, FailureValuesInsteadOfCrashes) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  auto mate = As<Mate>(doc->FeatureByName("Coaxialité1")->GetSpecificFeature());
  // The mate has entities 0 and 1, so -1 and 2 are the nearest indices outside the range on each
  // side.
  EXPECT_FALSE(mate->GetEntity(-1));
  EXPECT_FALSE(mate->GetEntity(2));
  // A number has no null, so an index out of range reads as 0.0; callers cannot tell this from a
  // true zero.
  EXPECT_EQ(mate->GetValue(-1), 0.0);
  EXPECT_EQ(mate->GetValue(7), 0.0);
  auto selection = doc->GetSelectionMgr();
  EXPECT_FALSE(selection->GetSelectedObject(-1));
  // Nothing is selected yet, so even index 0 is out of range. Objects come back null and the type
  // as 0.
  EXPECT_FALSE(selection->GetSelectedObject(0));
  EXPECT_EQ(selection->GetSelectedObjectType(3), 0);
  EXPECT_FALSE(selection->GetSelectedObjectsComponent(3));
  auto math = app->GetMathUtility();
  EXPECT_FALSE(math->CreateTransform(nullptr, 16));
  const double few[3] = {1, 2, 3};
  // Three numbers are too few for a transform; the other tests pass 13 and 16.
  EXPECT_FALSE(math->CreateTransform(few, 3));
  EXPECT_FALSE(math->CreatePoint(nullptr));
  EXPECT_FALSE(math->CreateVector(nullptr));
  // The flag asks for the stream to be created if it does not exist. An empty name is refused even
  // then, and a name that does not exist is refused without the flag.
  EXPECT_FALSE(doc->OpenStream("", true));
  EXPECT_FALSE(doc->OpenStream("Absent", false));
  EXPECT_FALSE(doc->EntityByName("nope"));
  EXPECT_FALSE(doc->FeatureByName("nope"));
  EXPECT_FALSE(doc->GetConfiguration("nope"));
  EXPECT_FALSE(doc->SelectByID("nope", kSelectWordMate, 0, 0, 0, false, 0));
  // Four ways for a selection by name to fail: an unknown name, an unknown type word, a name with
  // too few segments, and an item number of 99999999999, which does not fit in 32 bits.
  EXPECT_FALSE(doc->SelectByID("nope", "WORD", 0, 0, 0, false, 0));
  EXPECT_FALSE(doc->SelectByID("x@y", kSelectWordSketchSegment, 0, 0, 0, false, 0));
  EXPECT_FALSE(doc->SelectByID("Ligne99999999999@E@Bati-1@t", kSelectWordSketchSegment, 0, 0, 0, false, 0));
  EXPECT_FALSE(app->ActivateDoc(nullptr));
  EXPECT_FALSE(app->CloseDoc(nullptr));
  EXPECT_FALSE(app->NewDocument(7, "x"));
  EXPECT_FALSE(app->DefineAttribute(""));
  auto def = app->DefineAttribute("tvkEntityMarquer");
  EXPECT_FALSE(def->CreateInstance(doc, nullptr, "m", 0, 2));  // not registered, no entity
  // Once the definition is registered, the refusals below can only come from the arguments and not
  // from the missing registration.
  def->Register();
  EXPECT_FALSE(def->CreateInstance(nullptr, nullptr, "m", 0, 2));
  auto face = Child(doc, "Bati-1")->GetModelDoc()->EntityByName("top");
  EXPECT_FALSE(def->CreateInstance(doc, face, "", 0, 2));
  EXPECT_FALSE(def->CreateInstance(doc, face, "Bati-1", 0, 2));  // a feature has that name
  EXPECT_FALSE(face->FindAttribute(nullptr, 0));
  auto root = doc->GetActiveConfiguration()->GetRootComponent();
  // The root component stands for the whole assembly: it gives no model of its own and cannot be
  // moved.
  EXPECT_FALSE(root->GetModelDoc());
  EXPECT_FALSE(root->SetPlacement(IdentityPlacement()));
  Placement skew = IdentityPlacement();
  // The x axis becomes (1, 0.5, 0), which is neither of unit length nor perpendicular to y. Such a
  // matrix would deform the part, so it is refused as a placement.
  skew[1] = 0.5;
  EXPECT_FALSE(Child(doc, "Bati-1")->SetPlacement(skew));
  std::string error;
  EXPECT_FALSE(OpenDocumentText(nullptr, "{}", "x", &error));
  // The free functions take the document or parent as an argument and must accept null there,
  // giving null or an empty list.
  EXPECT_FALSE(FindComponentByPath(nullptr, "Bati-1"));
  EXPECT_FALSE(FindChildComponent(nullptr, "Bati-1"));
  EXPECT_TRUE(CheckMates(nullptr).empty());
  EXPECT_FALSE(CurrentDefinition(nullptr));
}

TEST(CadModel, GeneratorsNameTheirFacesEdgesAndVertices) {
  struct Case {
    const char* generator;
    std::vector<const char*> names;
    SurfaceKind kind;  // of the first name
  };
  // The first name in each row must be a face, since its surface kind is checked below. The names
  // of some edges join those of the two faces that meet there: in the profile, "side_2_side_0" is
  // where the last side of the triangle closes back onto the first.
  const Case cases[] = {
      {R"({"kind": "box", "size_x": 0.1, "size_y": 0.2, "size_z": 0.3})",
       {"top", "bottom", "front", "right", "back", "left", "top_front", "front_right", "bottom_0", "top_3"},
       SurfaceKind::kPlane},
      {R"({"kind": "cylinder", "radius": 0.02, "length": 0.05, "bore_radius": 0.005})",
       {"side", "top", "bottom", "bore", "top_edge", "bottom_edge", "bore_top", "bore_bottom"},
       SurfaceKind::kCylinder},
      {R"({"kind": "frustum", "radius_bottom": 0.02, "radius_top": 0.01, "length": 0.01})",
       {"side", "top", "bottom"}, SurfaceKind::kCone},
      {R"({"kind": "sphere", "radius": 0.02})", {"surface"}, SurfaceKind::kSphere},
      {R"({"kind": "torus", "major_radius": 0.02, "minor_radius": 0.005})", {"surface"}, SurfaceKind::kTorus},
      {R"({"kind": "mesh", "triangles": [[0, 0, 0, 1, 0, 0, 0, 1, 0], [0, 0, 0, 0, 1, 0, 0, 0, 1]]})", {"surface"},
       SurfaceKind::kMesh},
      {R"({"kind": "profile", "thickness": 0.01, "points": [[0, 0], [0.1, 0], [0, 0.1]],
           "holes": [{"name": "trou", "centre": [0.02, 0.02], "radius": 0.005}]})",
       {"side_0", "side_1", "side_2", "trou", "trou_top", "side_2_side_0"}, SurfaceKind::kPlane},
  };
  for (const Case& c : cases) {
    // Each generator is wrapped in a minimal part with a single body, so each name found can only
    // come from that generator.
    const std::string text = std::string(R"({"format": "tvkasm", "version": 1, "type": "part",
      "part": {"name": "P", "bodies": [{"name": "B", "generator": )") + c.generator + "}]}}";
    auto app = CreateApplication();
    std::string error;
    auto doc = OpenDocumentText(app, text, "p", &error);
    ASSERT_TRUE(doc) << c.generator << ": " << error;
    EXPECT_EQ(doc->GetType(), kDocPart);
    for (const char* name : c.names) {
      auto e = doc->EntityByName(name);
      ASSERT_TRUE(e) << c.generator << ": " << name;
      EXPECT_EQ(e->ModelName(), name);
      // The part is opened on its own and not inside an assembly, so its entities have no
      // component.
      EXPECT_FALSE(e->GetComponent());
    }
    EXPECT_EQ(As<Face>(doc->EntityByName(c.names[0]))->GetSurface()->GetKind(), c.kind) << c.generator;
    // A mesh has no parameters to evaluate and no element code for mates. Two triangles of 3
    // corners with 3 coordinates give 18 numbers, and two right triangles with legs of 1 give the
    // area 0.5 + 0.5 = 1.
    if (c.kind == SurfaceKind::kMesh) {
      auto face = As<Face>(doc->EntityByName("surface"));
      EXPECT_EQ(ElementCodeOfSurface(face->GetSurface()->GetKind()), kElemNone);
      EXPECT_DOUBLE_EQ(face->GetArea(), 1.0);
      EXPECT_EQ(face->GetSurface()->GetMeshTriangles().size(), 18u);
      Vec3 p, n;
      EXPECT_FALSE(face->GetSurface()->Evaluate(0.5, 0.5, p, n));
    }
  }
}

}  // namespace

namespace {

using namespace tvk::cad;

TEST(CadModel, ApplicationRevisionDocumentsAndPreferences) {
  auto app = CreateApplication();
  EXPECT_EQ(app->RevisionNumber(), "20.0.0");
  app->SetRevisionNumber("19.4.0");
  EXPECT_EQ(app->RevisionNumber(), "19.4.0");
  app->SetDateCode("2011/05/02");
  EXPECT_EQ(app->DateCode(), "2011/05/02");
  EXPECT_FALSE(app->GetUserPreferenceToggle(125));
  app->SetUserPreferenceToggle(125, true);
  EXPECT_TRUE(app->GetUserPreferenceToggle(125));
  // The active document is null until one is created or opened.
  EXPECT_FALSE(app->ActiveDoc());
  auto part = app->NewDocument(kDocPart, "Pièce1");
  auto assembly = tvk_cad_test::OpenExample(app, "four-bar");
  // Both documents are now open, and the one opened last is active.
  EXPECT_EQ(app->ActiveDoc(), assembly);
  EXPECT_TRUE(app->ActivateDoc(part));
  EXPECT_EQ(app->ActiveDoc(), part);
  EXPECT_EQ(part->GetTitle(), "Pièce1");
  EXPECT_TRUE(app->CloseDoc(part));
  // Closing the active document hands the role to the one still open, so the application is not
  // left without an active document.
  EXPECT_EQ(app->ActiveDoc(), assembly);
  EXPECT_EQ(app->Documents().size(), 1u);
  // The closed part is still held by the shared pointer here, so it can be used although the
  // application no longer lists it.
  part->SetLengthUnit(kUnitFootInch);
  EXPECT_EQ(part->GetLengthUnit(), kUnitFootInch);
  // Feet and inches are built on the inch, 0.0254 metres, and not on the foot.
  EXPECT_DOUBLE_EQ(LengthUnitByCode(kUnitFootInch).to_metres, 0.0254);
  EXPECT_DOUBLE_EQ(LengthUnitByCode(kUnitMetre).to_metres, 1.0);
  // An unknown unit code falls back to metres, with a factor of 1, so a conversion leaves the
  // value unchanged instead of making it zero.
  EXPECT_DOUBLE_EQ(LengthUnitByCode(42).to_metres, 1.0);
  // New documents of both types save and open again.
  for (int type : {kDocPart, kDocAssembly}) {
    auto fresh = app->NewDocument(type, "Nouveau");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetType(), type);
    std::string error;
    EXPECT_FALSE(fresh->Save(&error));  // no file name yet
    // SaveAs gives the document its file name, which then becomes its title. Both rounds write to
    // the same relative path, so the test needs a working directory it can write to.
    ASSERT_TRUE(fresh->SaveAs("nouveau.tvkasm", &error)) << error;
    EXPECT_EQ(fresh->GetTitle(), "nouveau.tvkasm");
    auto again = app->OpenDoc("nouveau.tvkasm", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->GetType(), type);
  }
}

TEST(CadModel, SelectionKeepsOrderTypeAndComponent) {
  auto app = CreateApplication();
  auto doc = tvk_cad_test::OpenExample(app, "four-bar");
  std::vector<std::shared_ptr<Entity>> faces;
  // This order differs from the tree's, where the crank comes before the rod, so the checks below
  // tell selection order from tree order.
  for (const char* name : {"Bati-1", "Bielle-1", "Manivelle-1"}) {
    faces.push_back(FindComponentByPath(doc, name)->GetModelDoc()->EntityByName("top"));
    ASSERT_TRUE(faces.back()->Select(true, 0));
  }
  EXPECT_TRUE(faces[0]->Select(true, 0));  // already selected: stays where it is
  auto selection = doc->GetSelectionMgr();
  ASSERT_EQ(selection->GetSelectedObjectCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(selection->GetSelectedObject(i), std::static_pointer_cast<Object>(faces[i]));
    EXPECT_EQ(selection->GetSelectedObjectType(i), kSelFace);
    // The component is stored for each selected item, which lets a caller tell apart faces with
    // the same name, like the three "top" faces here.
    EXPECT_EQ(selection->GetSelectedObjectsComponent(i), faces[i]->GetComponent());
  }
  EXPECT_EQ(selection->GetSelectedObjectsComponent(2)->Name(), "Manivelle-1");
  // Without the append flag the component replaces the three faces. The calls below pass true and
  // build on it, so their indices 1, 2 and 3 depend on this order.
  ASSERT_TRUE(FindComponentByPath(doc, "Bielle-1")->Select(false, 0));
  EXPECT_EQ(selection->GetSelectedObjectCount(), 1);
  EXPECT_EQ(selection->GetSelectedObjectType(0), kSelComponent);
  ASSERT_TRUE(doc->SelectByID("Coaxialité2", kSelectWordMate, 0, 0, 0, true, 0));
  EXPECT_EQ(selection->GetSelectedObjectType(1), kSelMate);
  // The last segment is the document's title without its extension: "four-bar" and not
  // "four-bar.tvkasm".
  EXPECT_TRUE(doc->SelectByID("Esquisse1@Bati-1@four-bar", kSelectWordSketch, 0, 0, 0, true, 0));
  EXPECT_EQ(selection->GetSelectedObjectType(2), kSelSketch);
  // A sketch, plane or axis is selected as its feature, which also answers as an entity.
  auto sketch_feature = As<Feature>(selection->GetSelectedObject(2));
  ASSERT_TRUE(sketch_feature);
  EXPECT_EQ(sketch_feature->GetTypeName(), kFeatureSketch);
  EXPECT_TRUE(As<Sketch>(sketch_feature->GetSpecificFeature()));
  // One object answers both as a feature and as an entity. The entity side is what leads back to
  // the component the sketch belongs to.
  EXPECT_EQ(As<Entity>(sketch_feature)->GetComponent(), FindComponentByPath(doc, "Bati-1"));
  EXPECT_EQ(selection->GetSelectedObjectsComponent(2)->Name(), "Bati-1");
  EXPECT_TRUE(doc->SelectByID("Plan de face@four-bar", kSelectWordPlane, 0, 0, 0, true, 0));
  EXPECT_EQ(selection->GetSelectedObjectType(3), kSelRefPlane);
  // This plane belongs to the assembly itself and not to a component, so there is none to report.
  EXPECT_FALSE(selection->GetSelectedObjectsComponent(3));
  doc->ClearSelection();
  EXPECT_EQ(selection->GetSelectedObjectCount(), 0);
}

TEST(CadModel, AppearancesAtEveryLevelAndBoxes) {
  auto app = CreateApplication();
  auto part = tvk_cad_test::OpenExample(app, "bielle");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetType(), kDocPart);
  Appearance a{};
  // Each level reports only what was set on it: the part has no appearance, its body has one, and
  // the face does not inherit the body's.
  EXPECT_FALSE(part->GetAppearance(a));  // not given
  ASSERT_TRUE(part->GetBodies()[0]->GetAppearance(a));
  EXPECT_DOUBLE_EQ(a[2], 0.8);
  EXPECT_FALSE(As<Face>(part->EntityByName("top"))->GetAppearance(a));
  std::array<double, 6> box{};
  ASSERT_TRUE(part->GetBox(0, box));
  // The box holds the three minima and then the three maxima. The bar's rounded ends add half its
  // width, 0.01, to the hole distance: from -0.01 to 0.35 + 0.01 = 0.36.
  EXPECT_NEAR(box[0], -0.01, 1e-15);
  EXPECT_NEAR(box[3], 0.36, 1e-15);
  EXPECT_NEAR(box[5], 0.01, 1e-15);
  // In the belt drive, the frame's sketch counts only with option 2.
  auto doc = tvk_cad_test::OpenExample(app, "belt");
  std::array<double, 6> solid{}, all{};
  ASSERT_TRUE(doc->GetBox(0, solid));
  ASSERT_TRUE(doc->GetBox(2, all));
  EXPECT_NEAR(solid[0], -0.1, 1e-12);  // the large pulley
  EXPECT_NEAR(solid[3], 0.35, 1e-12);  // the small one
  // Adding sketches can only enlarge the box, so its lower x bound must not be greater than that
  // of the solids alone.
  EXPECT_LE(all[0], solid[0]);
  EXPECT_NEAR(all[2], 0.0, 1e-12);
  auto pulley = FindComponentByPath(doc, "Poulie2-1");
  ASSERT_TRUE(pulley->GetBox(0, box));
  EXPECT_NEAR(box[0], 0.25, 1e-12);
  // Elements 2 and 5 are the lower and upper z, so the pulley is 0.01 thick.
  EXPECT_NEAR(box[2], 0.01, 1e-12);
  EXPECT_NEAR(box[5], 0.02, 1e-12);
}

}  // namespace

namespace {

using namespace tvk::cad;

TEST(CadModel, AnAddinLoadedWithDlopenSharesTheInterfaces) {
  const std::string path = std::string(TORVIK_BINARY_DIR) + "/lib/libtvkcad_test_addin.so";
  // RTLD_LOCAL keeps the library's symbols to itself, so its casts from Object to the interfaces
  // have to work across the library boundary. RTLD_NOW makes a missing symbol fail here and not in
  // the middle of a call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  using Describe = int (*)(const std::shared_ptr<Object>*);
  // dlsym returns an untyped address, and the compiler cannot compare this signature with the
  // library's. If the function changes there, it must be changed here too.
  auto describe = reinterpret_cast<Describe>(dlsym(module, "tvkcad_test_describe"));
  ASSERT_TRUE(describe);
  auto app = CreateApplication();
  auto doc = tvk_cad_test::OpenExample(app, "four-bar");
  auto crank = FindComponentByPath(doc, "Manivelle-1");
  // These are declared as Object pointers because the function takes the address of one; the
  // address of a pointer to a derived type would not convert.
  const std::shared_ptr<Object> face = crank->GetModelDoc()->EntityByName("hole_a");
  const std::shared_ptr<Object> edge = crank->GetModelDoc()->EntityByName("hole_a_top");
  const std::shared_ptr<Object> component = crank;
  const std::shared_ptr<Object> mate = doc->FeatureByName("Coaxialité1");
  EXPECT_EQ(describe(&face), 1);
  EXPECT_EQ(describe(&edge), 2);
  EXPECT_EQ(describe(&component), 3);
  // The lookup gives the mate's feature, which is none of the three kinds the function tells
  // apart, so the answer is 0; null gets its own value, -1.
  EXPECT_EQ(describe(&mate), 0);
  EXPECT_EQ(describe(nullptr), -1);
  // After this the function pointer is dead, so the library is closed only once the last call has
  // returned.
  dlclose(module);
}

TEST(CadModel, SubAssemblyModelHasItsOwnTree) {
  auto app = CreateApplication();
  std::string error;
  auto doc = OpenDocumentText(app, tvk_cad_test::SmallAssembly(), "small", &error);
  ASSERT_TRUE(doc) << error;
  auto sub = FindComponentByPath(doc, "Sub-1")->GetModelDoc();
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->GetType(), kDocAssembly);
  std::vector<std::string> types;
  // Type and name are joined so that one comparison covers both, along with the order. In the
  // sub-assembly's own tree the pin has its short name, without the path.
  for (const auto& f : sub->GetFeatures()) types.push_back(f->GetTypeName() + ":" + f->Name());
  EXPECT_EQ(types, (std::vector<std::string>{"Reference:Pin-3", "MateGroup:Contraintes"}));
  // The model knows which component it was reached through, which links it back to the top
  // document.
  EXPECT_EQ(sub->GetOwnerComponent(), FindComponentByPath(doc, "Sub-1"));
  EXPECT_TRUE(As<AssemblyDoc>(sub));
  EXPECT_FALSE(As<PartDoc>(sub));
  std::vector<std::string> all;
  for (const auto& c : As<AssemblyDoc>(doc)->GetComponents(false)) all.push_back(c->Name());
  // With false, the list covers all levels, each parent ahead of its children; with true, only the
  // three components directly under the document.
  EXPECT_EQ(all, (std::vector<std::string>{"A-1", "B-1", "Sub-1", "Sub-1/Pin-3"}));
  EXPECT_EQ(As<AssemblyDoc>(doc)->GetComponents(true).size(), 3u);
  // Seen from the sub-assembly the pin is at the top level, yet its component is the same one and
  // keeps its full path as its name.
  EXPECT_EQ(As<AssemblyDoc>(sub)->GetComponents(true).front()->Name(), "Sub-1/Pin-3");
  EXPECT_TRUE(doc->GetActiveView());
  // Only the document that was opened has a view; the model of a component inside it has none.
  EXPECT_FALSE(sub->GetActiveView());
  auto pin_model = FindComponentByPath(doc, "Sub-1/Pin-3")->GetModelDoc();
  EXPECT_EQ(pin_model->GetType(), kDocPart);
  EXPECT_TRUE(As<PartDoc>(pin_model));
  EXPECT_EQ(pin_model->GetActiveConfiguration(), pin_model->GetConfiguration("Défaut"));
  // The sub-assembly's root is the component that places it in the top document, not a separate
  // object.
  EXPECT_EQ(sub->GetActiveConfiguration()->GetRootComponent(), FindComponentByPath(doc, "Sub-1"));
  EXPECT_FALSE(As<AssemblyDoc>(pin_model));
  EXPECT_EQ(pin_model->GetFeatures().front()->GetTypeName(), kFeatureSketch);
}

}  // namespace

namespace {

// A steel rod with an aluminium configuration and no mass given: its mass comes from its
// body and its density.
std::string RodAssembly() {
  // Both entities of the mate are the same face, so it holds wherever the rod is placed and does
  // not limit the move made in the test.
  return R"({"format": "tvkasm", "version": 1, "type": "assembly", "length_unit": "mm",
  "parts": [{"name": "Bielle", "bodies": [{"name": "Corps", "generator": {"kind": "bar", "length": 0.35,
             "width": 0.02, "thickness": 0.01, "hole_radius": 0.005}}],
             "configurations": [{"name": "Défaut"}, {"name": "Alu", "density": 2700}]}],
  "components": [{"name": "Bielle-1", "part": "Bielle",
                  "placement": {"origin": [0.1, 0, 0], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}}],
  "mates": [{"name": "Coïncidence1", "type": "coincident", "entities": ["Bielle-1#top", "Bielle-1#top"]}]})";
}

TEST(CadMassProperties, DensityOfTheConfigurationAndAssemblyCoordinates) {
  auto app = CreateApplication();
  std::string error;
  auto doc = OpenDocumentText(app, RodAssembly(), "rod", &error);
  ASSERT_TRUE(doc) << error;
  auto rod = FindComponentByPath(doc, "Bielle-1");
  auto model = rod->GetModelDoc();
  // The same bar as in the four-bar: a volume of about 7.243e-5, hence about 0.565 kg of steel and
  // 0.196 kg of aluminium.
  const double volume = (0.37 * 0.02 - 2 * M_PI * 0.005 * 0.005) * 0.01;
  const double steel = model->CreateMassProperty()->GetMass();
  EXPECT_NEAR(steel, 7800 * volume, 1e-12);
  // Taken after the steel mass was read and just before the switch, so the growth checked below
  // comes from the configuration alone.
  const auto stamp = model->GetUpdateStamp();
  ASSERT_TRUE(model->ShowConfiguration("Alu"));
  EXPECT_NEAR(model->CreateMassProperty()->GetMass(), steel * 2700 / 7800, 1e-12);
  EXPECT_GT(model->GetUpdateStamp(), stamp);

  // In assembly coordinates the centre (0.175, 0, 0.005) of the part is turned by 90 degrees
  // about z and moved by (0.1, 0, 0); a translation by (1, 0, 0) moves it by as much.
  auto centre_in_assembly = [&] {
    // A new mass object and a new inverse are made on each call, so the second result reflects the
    // moved placement and not the coordinate system set before the move.
    auto mass = model->CreateMassProperty();
    const Placement p = rod->GetPlacement();
    EXPECT_TRUE(mass->SetCoordinateSystem(app->GetMathUtility()->CreateTransform(p.data(), p.size())->Inverse()));
    return mass->GetCenterOfMass();
  };
  const Vec3 before = centre_in_assembly();
  EXPECT_NEAR(before[0], 0.1, 1e-9);
  EXPECT_NEAR(before[1], 0.175, 1e-9);
  EXPECT_NEAR(before[2], 0.005, 1e-9);
  Placement moved = rod->GetPlacement();
  // Element 9 is the x translation, so the rotation stays valid and SetPlacement has no reason to
  // refuse it.
  moved[9] += 1;
  const auto stamp_before_move = doc->GetUpdateStamp();
  ASSERT_TRUE(rod->SetPlacement(moved));
  const Vec3 after = centre_in_assembly();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k] - before[k], k == 0 ? 1 : 0, 1e-12);
  // The centre has moved but the stamp has not. Code that watches the stamp to detect changes must
  // read placements separately.
  EXPECT_EQ(doc->GetUpdateStamp(), stamp_before_move);
}

// The stamp grows on rebuilds only; moves by the API, selections, markers and streams keep it.
TEST(CadModel, StampsGrowOnlyOnRebuilds) {
  struct Case {
    const char* what;
    // Each action returns whether it succeeded. The test requires that, because a refused action
    // would also leave the stamp unchanged and pass for the wrong reason.
    std::function<bool(const std::shared_ptr<Application>&, const std::shared_ptr<ModelDoc>&)> act;
    bool raises;
  };
  const Case cases[] = {
      {"API move", [](auto&, auto& d) {
         // The same shift of 0.5 along x as in the "user move" case. Only the function called
         // differs, so the pair shows that the route decides about the rebuild and not the size of
         // the move.
         Placement p = FindComponentByPath(d, "B-1")->GetPlacement();
         p[9] += 0.5;
         return FindComponentByPath(d, "B-1")->SetPlacement(p);
       }, false},
      {"selection", [](auto&, auto& d) { return d->SelectByID("Coaxialité1", "MATE", 0, 0, 0, false, 0); }, false},
      {"marker", [](auto& app, auto& d) {
         auto def = app->DefineAttribute("Repere");
         // The definition has to be registered before it can create an instance.
         def->Register();
         return def->CreateInstance(d, FindComponentByPath(d, "A-1")->GetModelDoc()->EntityByName("top"), "Rep1", 0, 0) !=
                nullptr;
       }, false},
      {"stream", [](auto&, auto& d) {
         auto s = d->OpenStream("Data", true);
         return s && s->Write("ab", 2);
       }, false},
      {"suppression", [](auto&, auto& d) { return SuppressComponent(d, "B-1", true); }, true},
      {"configuration", [](auto&, auto& d) {
         // The configuration is changed on the part's model, while the stamp is read from the
         // assembly: a change in a part must reach the document that uses it.
         return FindComponentByPath(d, "A-1")->GetModelDoc()->ShowConfiguration("Alu");
       }, true},
      {"rename", [](auto&, auto& d) { return RenameFeature(d, "Coaxialité1", "Pivot A"); }, true},
      {"user move", [](auto&, auto& d) {
         Placement p = FindComponentByPath(d, "B-1")->GetPlacement();
         p[9] += 0.5;
         return UserMoveComponent(d, "B-1", p);
       }, true},
      {"rebuild", [](auto&, auto& d) { return Rebuild(d); }, true},
  };
  for (const Case& c : cases) {
    // Each case gets its own application and document, so no stamp or rebuild is carried over from
    // the one before.
    auto app = CreateApplication();
    std::string error;
    // Adds configurations to the "Bar" part of the shared example, since the configuration case
    // needs an "Alu" to switch to.
    auto doc = OpenDocumentText(
        app,
        tvk_cad_test::Replace(tvk_cad_test::SmallAssembly(), R"("name": "Bar", )",
                              R"("name": "Bar", "configurations": [{"name": "Défaut"}, {"name": "Alu", "density": 2700}], )"),
        "small", &error);
    ASSERT_TRUE(doc) << error;
    const auto stamp = doc->GetUpdateStamp();
    const auto rebuilds = RebuildCount(doc);
    ASSERT_TRUE(c.act(app, doc)) << c.what;
    EXPECT_EQ(doc->GetUpdateStamp() > stamp, c.raises) << c.what;
    // The count must rise by exactly one: an action that rebuilt twice would pass the check on the
    // stamp but fail here.
    EXPECT_EQ(RebuildCount(doc) - rebuilds, c.raises ? 1 : 0) << c.what;
  }
  // A renamed mate is saved under its new name; a taken or bad name is refused.
  auto app = CreateApplication();
  std::string error;
  auto doc = OpenDocumentText(app, tvk_cad_test::SmallAssembly(), "small", &error);
  ASSERT_TRUE(doc);
  // The first name belongs to another feature, the second contains the slash that separates path
  // segments, and the third call names a feature that does not exist.
  EXPECT_FALSE(RenameFeature(doc, "Coaxialité1", "Coïncidence1"));
  EXPECT_FALSE(RenameFeature(doc, "Coaxialité1", "a/b"));
  EXPECT_FALSE(RenameFeature(doc, "Nothing", "Other"));
  ASSERT_TRUE(RenameFeature(doc, "Coaxialité1", "Pivot A"));
  EXPECT_TRUE(doc->FeatureByName("Pivot A"));
  // The definition is what gets saved, so the new name must be there as well as in the tree. The
  // mate keeps its place at index 0.
  EXPECT_EQ(CurrentDefinition(doc)->top.mates[0].name, "Pivot A");
}

}  // namespace
