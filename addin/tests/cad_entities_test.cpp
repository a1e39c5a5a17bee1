// Tests of the CAD access layer's geometry records and mass properties over the stand-in's
// generators: faces, edges, vertices, reference geometry and sketch items, placed or not;
// the analyser base; component masses through the cache.
#include "addin/cad/document_assembly.h"
#include "addin/cad/entity_data.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/entity_records.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "cad_fixtures.h"
#include "platform/cad/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace tvk_model_test {
namespace {

using Vec = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;

// Result of one geometry read. The slots of g as the tests use them: 0-2 point, 3-5 axis, 6
// radius, 7 half-angle, 8 length or area, 9-11 second axis. Code and kind start at -1, a value no
// successful read here is expected to give, so an output left unwritten shows up.
struct Read {
  bool ok = false;
  int code = -1;
  int kind = -1;
  CTvkEntity::Geometry g{};
  Vec point() const { return {g[0], g[1], g[2]}; }
  Vec axis() const { return {g[3], g[4], g[5]}; }
  Vec second() const { return {g[9], g[10], g[11]}; }
};

void ExpectVec(const Vec& actual, const Vec& expected, const char* what)
{
  // The tolerance is absolute. With coordinates in metres, 1e-9 is a nanometre, wide enough for
  // the rounding of a turned and shifted point.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << "[" << i << "]";
}

class CadEntityTest : public CadFixture {
 protected:
  // GoogleTest builds a new fixture object for each test, so every test of this class opens its
  // own gallery document.
  CadEntityTest() { document = OpenText(GalleryAssembly()); }

  // Reads a named entity of the component at path as the given selection type. With placed false a
  // null placement is passed and the values stay in the part's own frame; with placed true they
  // come in assembly coordinates. The path must name an existing component, since the lookup
  // result is dereferenced at once.
  Read Geometry(const std::string& path, const std::string& name, int type, bool placed)
  {
    Read r;
    const auto entity = EntityOf(document, path, name);
    // Kept in a local because the call below receives a raw pointer into it.
    const auto placement = tvk::cad::FindComponentByPath(document, path)->GetPlacement();
    r.ok = CEntityData::GetEntityGeometry(entity, type, &r.code, r.g.data(), &r.kind, placed ? placement.data() : nullptr);
    return r;
  }

  std::shared_ptr<tvk::cad::ModelDoc> document;
};

TEST_F(CadEntityTest, FacesOfEverySurface)
{
  // A hole is a reversed cylinder: its second axis points to the axis, a plain cylinder's
  // away from it; the point is the foot of the mid-v surface point.
  const Read hole = Geometry("Barre-1", "hole_a", 2, false);
  // A failed read must stop the test here: the slots would still hold their initial values and the
  // checks below would mean nothing.
  ASSERT_TRUE(hole.ok);
  EXPECT_EQ(hole.code, 4);
  EXPECT_EQ(hole.kind, 1);
  EXPECT_NEAR(hole.g[6], 0.005, 1e-12);
  EXPECT_NEAR(hole.g[8], 0.01, 1e-12);  // axial length
  ExpectVec(hole.point(), {0, 0, 0.005}, "hole point");
  // The absolute value accepts an axis along +z or -z; the direction along the hole is not part of
  // what is checked.
  EXPECT_NEAR(std::abs(hole.g[5]), 1.0, 1e-12);
  const auto surface = tvk::cad::As<tvk::cad::Face>(EntityOf(document, "Barre-1", "hole_a"))->GetSurface();
  tvk::cad::Vec3 s{}, n{};
  const auto uv = tvk::cad::As<tvk::cad::Face>(EntityOf(document, "Barre-1", "hole_a"))->GetUVBounds();
  // Evaluates the surface at u = 0 and the middle of the v range to get the normal n there. The
  // cylinder is reversed, so the second axis has to be -n.
  ASSERT_TRUE(surface->Evaluate(0.0, (uv[2] + uv[3]) / 2, s, n));
  ExpectVec(hole.second(), {-n[0], -n[1], -n[2]}, "reversed second axis");

  // Placed: the point moves with the component, the axes turn with it (x -> y, y -> -x).
  const Read placed = Geometry("Barre-1", "hole_a", 2, true);
  ExpectVec(placed.point(), {1, 2, 3.005}, "placed point");
  // The turn sends (a, b, c) to (-b, a, c). Applied to (-n0, -n1, -n2) it gives (n1, -n0, -n2).
  // The translation (1, 2, 3) must not enter, as this is a direction and not a point.
  ExpectVec(placed.second(), {n[1], -n[0], -n[2]}, "placed second axis");

  // Cone of radius 20 at its base and half-angle 45 degrees: 15 at 5 along its axis.
  const Read cone = Geometry("Cone-1", "side", 2, false);
  ASSERT_TRUE(cone.ok);
  EXPECT_EQ(cone.code, 7);
  EXPECT_EQ(cone.kind, 3);
  // The point lies at z = 0.005, so the radius there is 0.020 - 0.005 * tan(45 degrees) = 0.015,
  // not the radius at the base.
  EXPECT_NEAR(cone.g[6], 0.015, 1e-12);
  EXPECT_NEAR(cone.g[7], kPi / 4, 1e-12);
  ExpectVec(cone.point(), {0, 0, 0.005}, "cone point");

  const Read top = Geometry("Boite-1", "top", 2, false);
  ASSERT_TRUE(top.ok);
  EXPECT_EQ(top.code, 3);
  EXPECT_EQ(top.kind, 2);
  ExpectVec(top.axis(), {0, 0, 1}, "plane normal");
  EXPECT_NEAR(top.g[2], 0.005, 1e-12);
  // Slot 8 depends on the kind: the axial length for the hole above, the area for a plane, here
  // 0.1 * 0.02 = 0.002 square metres.
  EXPECT_NEAR(top.g[8], 0.1 * 0.02, 1e-12);  // its area

  const Read ball = Geometry("Boule-1", "surface", 2, true);
  ASSERT_TRUE(ball.ok);
  EXPECT_EQ(ball.kind, 4);
  ExpectVec(ball.point(), {0.5, 0, 0}, "sphere centre");
  // The placement was passed for this read. It shows in the centre, while the axis is still
  // expected to be plain x.
  ExpectVec(ball.axis(), {1, 0, 0}, "sphere axis not turned");

  const Read torus = Geometry("Tore-1", "surface", 2, false);
  ASSERT_TRUE(torus.ok);
  EXPECT_EQ(torus.code, 13);
  EXPECT_EQ(torus.kind, 5);
  EXPECT_NEAR(torus.g[6], 0.04, 1e-12);

  const Read mesh = Geometry("Maille-1", "surface", 2, false);
  // A surface of no known kind still reads successfully, with kind 0, so a caller has to look at
  // the kind as well as the return value. The code does not settle it either: 13 also comes back
  // for the torus above and for a whole sketch.
  EXPECT_TRUE(mesh.ok);
  EXPECT_EQ(mesh.code, 13);
  EXPECT_EQ(mesh.kind, 0);
}

TEST_F(CadEntityTest, EdgesVerticesAndReferenceGeometry)
{
  const Read line = Geometry("Boite-1", "top_front", 1, false);
  ASSERT_TRUE(line.ok);
  EXPECT_EQ(line.kind, 7);
  ExpectVec(line.point(), {0, -0.01, 0.005}, "midpoint");
  EXPECT_NEAR(line.g[8], 0.1, 1e-12);
  // The dot product of the axis and the second axis is zero: for a straight edge the two are
  // perpendicular.
  EXPECT_NEAR(line.g[3] * line.g[9] + line.g[4] * line.g[10] + line.g[5] * line.g[11], 0.0, 1e-12);

  // A circular edge: second axis from the centre to the start point, of the radius's length.
  const auto edge = tvk::cad::As<tvk::cad::Edge>(EntityOf(document, "Barre-1", "hole_b_top"));
  const Read circle = Geometry("Barre-1", "hole_b_top", 1, false);
  ASSERT_TRUE(circle.ok);
  EXPECT_EQ(circle.code, 2);
  EXPECT_EQ(circle.kind, 8);
  EXPECT_NEAR(circle.g[6], 0.005, 1e-12);
  const auto start = edge->GetStartPoint();
  ExpectVec(circle.second(), {start[0] - circle.g[0], start[1] - circle.g[1], start[2] - circle.g[2]}, "to start");
  // The second axis is not a unit vector here; its length is the radius, 0.005. Code that needs a
  // pure direction must normalise it.
  EXPECT_NEAR(std::hypot(circle.g[9], circle.g[10], circle.g[11]), 0.005, 1e-12);

  const Read vertex = Geometry("Barre-1", "top_0", 3, true);
  ASSERT_TRUE(vertex.ok);
  EXPECT_EQ(vertex.kind, 10);
  EXPECT_EQ(vertex.code, 0);

  // The reference plane's origin comes back from its transform; extent 1e100.
  const Read plane = Geometry("Plaque-1", "Plan1", 4, false);
  ASSERT_TRUE(plane.ok);
  EXPECT_EQ(plane.kind, 11);
  ExpectVec(plane.point(), {0, 0, 0.02}, "plane origin");
  ExpectVec(plane.axis(), {0, 0, 1}, "plane normal");
  // Compared exactly because the value is a fixed mark and not a measurement. At this size
  // neighbouring doubles lie far more than any small tolerance apart.
  EXPECT_EQ(plane.g[8], 1e100);
  const Read placedPlane = Geometry("Plaque-1", "Plan1", 4, true);
  // The component stands 1 higher in z, so the origin goes from 0.02 to 1.02.
  ExpectVec(placedPlane.point(), {0, 0, 1.02}, "placed plane origin");

  const Read axis = Geometry("Plaque-1", "Axe1", 5, false);
  ASSERT_TRUE(axis.ok);
  EXPECT_EQ(axis.kind, 12);
  EXPECT_EQ(axis.code, 1);
  ExpectVec(axis.point(), {0, 0, 0.025}, "axis midpoint");
  // With its midpoint at z = 0.025, a length of 0.05 means the axis runs from z = 0 to z = 0.05.
  EXPECT_NEAR(axis.g[8], 0.05, 1e-12);

  // A component is not an entity.
  Read component;
  EXPECT_FALSE(CEntityData::GetEntityGeometry(tvk::cad::FindComponentByPath(document, "Boite-1"), 20, nullptr,
                                              component.g.data(), nullptr, nullptr));
  // The type asked for must match the entity: a face requested as type 1, the edge type, is
  // refused.
  EXPECT_FALSE(CEntityData::GetEntityGeometry(EntityOf(document, "Boite-1", "top"), 1, nullptr, component.g.data(),
                                              nullptr, nullptr));
}

TEST_F(CadEntityTest, SketchItems)
{
  // Sketch items report the same kinds as model geometry: 8 for a circle, 7 for a line and 10 for
  // a point, as for edges and vertices. For a circle slot 8 is the circumference, 2 * pi * 0.01,
  // about 0.0628.
  const Read circle = Geometry("Plaque-1", "Esquisse1/7", 10, false);
  ASSERT_TRUE(circle.ok);
  EXPECT_EQ(circle.kind, 8);
  EXPECT_NEAR(circle.g[8], 2 * kPi * 0.01, 1e-12);
  ExpectVec(circle.point(), {0.01, 0.01, 0.005}, "circle centre");
  const Read arc = Geometry("Plaque-1", "Esquisse1/8", 10, false);
  ASSERT_TRUE(arc.ok);
  // For an arc slot 8 is the length actually swept: a quarter turn of radius 0.01 gives about
  // 0.0157.
  EXPECT_NEAR(arc.g[8], kPi / 2 * 0.01, 1e-12);
  const Read line = Geometry("Plaque-1", "Esquisse1/12", 24, true);
  ASSERT_TRUE(line.ok);
  EXPECT_EQ(line.kind, 7);
  EXPECT_NEAR(line.g[8], 0.05, 1e-12);
  ExpectVec(line.point(), {-0.02, 0.015, 1.005}, "placed line midpoint");
  const Read point = Geometry("Plaque-1", "Esquisse1/5", 11, false);
  ASSERT_TRUE(point.ok);
  EXPECT_EQ(point.kind, 10);
  ExpectVec(point.point(), {0.02, 0.03, 0.005}, "sketch point");
  const Read sketch = Geometry("Plaque-1", "Esquisse1", 9, false);
  ASSERT_TRUE(sketch.ok);
  EXPECT_EQ(sketch.kind, 13);
  EXPECT_EQ(sketch.code, 13);
  ExpectVec(sketch.axis(), {0, 0, 1}, "sketch normal");
  // A sketch takes its second axis from the direction of its first line, as a unit vector: 0.36 +
  // 0.64 = 1.
  ExpectVec(sketch.second(), {0.6, 0.8, 0}, "first line");
}

// An edge on a curve that is neither a line nor a circle (a spline of another CAD layer).
class SplineCurve : public tvk::cad::Curve {
 public:
  // This 7 is a CurveKind and has nothing to do with record kind 7, which marks a line.
  tvk::cad::CurveKind GetKind() const override { return static_cast<tvk::cad::CurveKind>(7); }
  tvk::cad::CurveGeometry GetGeometry() const override { return {}; }
  tvk::cad::Vec3 Evaluate(double) const override { return {}; }
  double GetLength(double, double) const override { return 1.0; }
};

// Minimal edge for the refusal test. It reports selection type 1, so it matches a request for an
// edge, and what sets it apart is the kind of its curve. The remaining members return empty or
// fixed values just to satisfy the interface.
class SplineEdge : public tvk::cad::Edge {
 public:
  int GetSelectionType() const override { return 1; }
  std::shared_ptr<tvk::cad::Component> GetComponent() const override { return nullptr; }
  std::string ModelName() const override { return "spline"; }
  std::shared_ptr<tvk::cad::Attribute> FindAttribute(const std::shared_ptr<tvk::cad::AttributeDef>&, int) const override
  {
    return nullptr;
  }
  bool Select(bool, int) override { return false; }
  std::shared_ptr<tvk::cad::Curve> GetCurve() const override { return std::make_shared<SplineCurve>(); }
  std::shared_ptr<tvk::cad::Vertex> GetStartVertex() const override { return nullptr; }
  std::shared_ptr<tvk::cad::Vertex> GetEndVertex() const override { return nullptr; }
  std::array<double, 2> GetParams() const override { return {0, 1}; }
  tvk::cad::Vec3 GetStartPoint() const override { return {}; }
  tvk::cad::Vec3 GetEndPoint() const override { return {1, 0, 0}; }
  double GetLength() const override { return 1.0; }
  std::vector<std::shared_ptr<tvk::cad::Face>> GetTwoAdjacentFaces() const override { return {}; }
  bool GetClosestPointOn(const tvk::cad::Vec3&, tvk::cad::Vec3&, double&) const override { return false; }
  std::vector<tvk::cad::Vec3> GetTessellation() const override { return {}; }
};

TEST(CadRecords, SplineEdgeIsNotRead)
{
  CTvkEntity::Geometry record{};
  int kind = -1;
  EXPECT_FALSE(CEntityData::GetEntityGeometry(std::make_shared<SplineEdge>(), 1, nullptr, record.data(), &kind, nullptr));
  // A refused read leaves the caller's kind as it was, so a stale value there must not be taken
  // for a result.
  EXPECT_EQ(kind, -1);
}

TEST(CadRecords, AnalyserEntityAndPlane)
{
  CAnalyser analyser;
  // The null name is skipped, not stored as an empty entry, so one name remains.
  analyser.SetPartNames(nullptr, L"Bielle<1>");
  EXPECT_EQ(analyser.GetNames(), std::vector<std::wstring>{L"Bielle<1>"});
  // The base analyser reports success yet has no results: the count is 0, the entity list is null,
  // and asking for a value throws instead of leaving the output unset.
  EXPECT_EQ(analyser.Analyse(0), 1);
  EXPECT_EQ(analyser.GetResultCount(), 0);
  EXPECT_EQ(analyser.GetResultEntities(0), nullptr);
  double value = 0;
  EXPECT_THROW(analyser.GetResult(&value, 0), std::invalid_argument);

  CTvkEntity line;
  line.SetKind(CTvkEntity::kLine);
  // Same slot layout as a geometry read: point (1, 2, 3), axis x, length 0.25 in slot 8, second
  // axis y. For a line slot 8 comes back through GetLength, while GetExtent gives 0.
  const double g[12] = {1, 2, 3, 1, 0, 0, 0, 0, 0.25, 0, 1, 0};
  line.SetGeometry(g);
  EXPECT_EQ(line.GetExtent(), 0.0);
  EXPECT_EQ(line.GetLength(), 0.25);
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  EXPECT_EQ(line.GetFrame(origin, frame), 1);
  EXPECT_EQ(origin.y, 2.0);
  // The frame is completed with the cross product of the two axes: x cross y is z, hence 1 in the
  // last diagonal place.
  EXPECT_NEAR(frame(2, 2), 1.0, 1e-12);
  CTvkEntity copy;
  copy.CopyFrom(line);
  EXPECT_EQ(copy.GetLength(), 0.25);

  // The normal has length 2 on purpose of the check: the distance of (1, 2, -3) must still be 3
  // and not 6. It is also positive although the point lies on the side away from the normal.
  CTvkPlane plane(CTvkPoint3d(0, 0, 0), CTvkVector3d(0, 0, 2));
  CTvkPoint3d projected;
  plane.ProjectPoint(CTvkPoint3d(1, 2, -3), projected);
  EXPECT_EQ(projected.z, 0.0);
  EXPECT_EQ(projected.x, 1.0);
  EXPECT_EQ(plane.DistanceTo(CTvkPoint3d(1, 2, -3)), 3.0);
}

// ---- masses ------------------------------------------------------------------------------

class CadMassTest : public CadFixture {};

TEST_F(CadMassTest, SteelBoxAndCache)
{
  auto document = OpenText(GalleryAssembly());
  ModelContext model;
  CMechanism mechanism;
  model.mechanism = &mechanism;
  // Makes this context current, which is how the mass reads below reach the mechanism without
  // being given it. Declared after the context and the mechanism, it is destroyed before them.
  ModelContextScope modelScope(model);
  MassRecord record{};
  ASSERT_EQ(Data().GetMassProperties(L"Boite<1>", 1, record), 1);
  EXPECT_NEAR(record[5], 7800 * 0.1 * 0.02 * 0.01, 1e-9);  // 0.156 kg
  // Slots 6 to 8 hold the principal moments about the centre of mass, m * (b * b + c * c) / 12 for
  // a box. About x this is 0.156 * 0.0005 / 12 = 6.5e-6.
  EXPECT_NEAR(record[6], record[5] * (0.02 * 0.02 + 0.01 * 0.01) / 12, 1e-9);
  EXPECT_NEAR(record[7], record[5] * (0.1 * 0.1 + 0.01 * 0.01) / 12, 1e-9);
  EXPECT_EQ(record[21], 1.0);
  EXPECT_EQ(context.GetMassCache().GetCount(), 1u);
  EXPECT_EQ(Data().GetMassProperties(L"Absente<1>", 1, record), 0);

  // Moved by the program: served from the cache (same values), results no longer valid.
  mechanism.SetResultsValid(TRUE);
  const auto barre = tvk::cad::FindComponentByPath(document, "Barre-1");
  MassRecord first{};
  ASSERT_EQ(Data().GetMassProperties(L"Barre<1>", 1, first), 1);
  // A first read fills the cache but does not void the results; the later change to false
  // therefore comes from the move.
  EXPECT_TRUE(mechanism.AreResultsValid());
  tvk::cad::Placement moved = barre->GetPlacement();
  moved[9] += 0.5;
  ASSERT_TRUE(barre->SetPlacement(moved));
  MassRecord second{};
  ASSERT_EQ(Data().GetMassProperties(L"Barre<1>", 1, second), 1);
  EXPECT_FALSE(mechanism.AreResultsValid());
  EXPECT_EQ(second[0], first[0]);  // a cached centre, not the moved one
  EXPECT_EQ(second[5], first[5]);
}

TEST_F(CadMassTest, ARebuildMarksMovedComponentsStale)
{
  auto document = OpenText(GalleryAssembly());
  ModelContext model;
  CMechanism mechanism;
  model.mechanism = &mechanism;
  ModelContextScope modelScope(model);
  MassRecord record{}, box{};
  ASSERT_EQ(Data().GetMassProperties(L"Barre<1>", 1, record), 1);
  ASSERT_EQ(Data().GetMassProperties(L"Boite<1>", 1, box), 1);
  auto placement = tvk::cad::FindComponentByPath(document, "Barre-1")->GetPlacement();
  placement[9] += 0.25;
  ASSERT_TRUE(tvk::cad::UserMoveComponent(document, "Barre-1", placement));
  // Has to run before the next read. That read then computes the mass afresh, unlike the one after
  // SetPlacement in the test above, which returned the cached centre.
  context.GetMassCache().CheckComponentPlacements();
  // Set again just before the read, so that finding it false afterwards can be put down to the
  // read itself.
  mechanism.SetResultsValid(TRUE);
  MassRecord moved{};
  ASSERT_EQ(Data().GetMassProperties(L"Barre<1>", 1, moved), 1);
  EXPECT_FALSE(mechanism.AreResultsValid());
  EXPECT_NEAR(moved[0], record[0] + 0.25, 1e-9);  // computed where it stands now
  // Entries go with their document.
  EXPECT_EQ(context.GetMassCache().GetCount(), 2u);
  // The count of 2 above shows that recomputing Barre replaced its entry and added none. After
  // closing, the test also drops its own reference, so that it no longer keeps the document alive
  // when the cache is cleared of closed ones.
  ASSERT_TRUE(application->CloseDoc(document));
  document.reset();
  context.ReleaseClosedDocuments();
  EXPECT_EQ(context.GetMassCache().GetCount(), 0u);
}

TEST_F(CadMassTest, AnotherConfigurationIsComputedAgain)
{
  auto document = OpenExample("four-bar");
  MassRecord steel{};
  ASSERT_EQ(Data().GetMassProperties(L"Bielle<1>", 1, steel), 1);
  ASSERT_TRUE(document->ShowConfiguration("Sans balancier"));
  MassRecord alu{};
  ASSERT_EQ(Data().GetMassProperties(L"Bielle<1>", 1, alu), 1);
  // The component name is unchanged, so a record served from the cache would repeat the first mass
  // and fail this bound. The check below rules out a massless result passing as a lighter one.
  EXPECT_LT(alu[5], steel[5] * 0.5);
  EXPECT_GT(alu[5], 0.0);
}

TEST_F(CadMassTest, MasslessPartAndCallerValues)
{
  OpenText(R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "Vide", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.1, "size_z": 0.1}}],
               "mass": {"mass": 0, "centre": [0.1, 0.2, 0.3], "inertia": [0, 0, 0, 0, 0, 0]}}],
    "components": [{"name": "Vide-1", "part": "Vide", "placement": {"origin": [1, 2, 3], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}}]})");
  MassRecord record{};
  // Filled with 7 so that the zeros expected below must have been written by the call and cannot
  // be left over from initialisation.
  record.fill(7.0);
  ASSERT_EQ(Data().GetMassProperties(L"Vide<1>", 1, record), 1);
  EXPECT_EQ(record[5], 0.0);
  // With zero mass the centre given in the part, (0.1, 0.2, 0.3), is not reported; the position
  // slots are zero.
  for (int i : {0, 1, 2, 9, 10, 11}) EXPECT_EQ(record[static_cast<std::size_t>(i)], 0.0) << i;
  // The moments in 6 to 8 become 1, and 12, 16 and 20 are the diagonal of a 3x3 identity matrix
  // stored in 12 to 20.
  for (int i : {6, 7, 8, 12, 16, 20}) EXPECT_EQ(record[static_cast<std::size_t>(i)], 1.0) << i;
  // Automatic flag clear: the caller's values back, the rotation written.
  MassRecord own{};
  // A different number in each slot reveals values that were swapped as well as values that were
  // replaced.
  for (std::size_t i = 0; i < own.size(); ++i) own[i] = 100.0 + static_cast<double>(i);
  ASSERT_EQ(Data().GetMassProperties(L"Vide<1>", 0, own), 1);
  for (std::size_t i = 0; i <= 20; ++i) EXPECT_EQ(own[i], 100.0 + static_cast<double>(i)) << i;
  // From slot 21 on the component's rotation is written even over caller values. Its x direction
  // is (0, 1, 0), so 121 becomes 0 and 122 becomes 1.
  EXPECT_NEAR(own[21], 0.0, 1e-12);
  EXPECT_NEAR(own[22], 1.0, 1e-12);
  // Other values of the caller's are never replaced by those cached before, and differing
  // from the model's mass does not void the results.
  ModelContext model;
  CMechanism mechanism;
  model.mechanism = &mechanism;
  ModelContextScope modelScope(model);
  mechanism.SetResultsValid(TRUE);
  own[5] = 3.0;
  ASSERT_EQ(Data().GetMassProperties(L"Vide<1>", 0, own), 1);
  EXPECT_EQ(own[5], 3.0);
  // The repeated read covers the case where a record for this component already exists; the
  // caller's mass of 3 still differs from the model's 0.
  ASSERT_EQ(Data().GetMassProperties(L"Vide<1>", 0, own), 1);
  EXPECT_TRUE(mechanism.AreResultsValid());
}

TEST_F(CadMassTest, PartsReadTheirMassThroughTheDocument)
{
  auto document = OpenText(GalleryAssembly());
  CDocumentAssembly assembly(document);
  ModelContext model;
  // The part knows only its component name; the mass lookup goes through the assembly of the
  // current context, so this must be set before UpdateMassProperties.
  model.assembly = &assembly;
  ModelContextScope modelScope(model);
  CPart part;
  part.SetComponentName(L"Boite<1>");
  part.SetAutoMassProperties(1);
  ASSERT_EQ(part.UpdateMassProperties(), 1);
  EXPECT_NEAR(part.GetMass(), 0.156, 1e-9);
  part.SetComponentName(L"Absente<1>");
  EXPECT_EQ(part.UpdateMassProperties(), 0);
}

TEST_F(CadMassTest, DocumentAssemblyResolvesMarkedFaces)
{
  auto document = OpenText(GalleryAssembly());
  CDocumentAssembly assembly(document);
  CEntityMarker marker(document, context.GetEntityMarkerDef());
  std::wstring name;
  // Marking attaches a name to the face and returns it in name. The assembly calls below find the
  // face again from that string alone.
  ASSERT_TRUE(marker.MarkEntity(EntityOf(document, "Barre-1", "hole_a"), 2, nullptr, name));
  EntityGeometry geometry;
  ASSERT_TRUE(assembly.GetEntityGeometry(name, geometry));
  EXPECT_EQ(geometry.kind, 1);
  EXPECT_NEAR(geometry.radius, 0.005, 1e-12);
  EXPECT_EQ(geometry.component, L"Barre<1>");
  std::array<double, 3> nearest{};
  ASSERT_TRUE(assembly.NearestPointOnFace(name, {0.02, 0, 0.005}, nearest));
  // The hole's axis is the z axis and its radius 0.005, so from (0.02, 0, 0.005) the nearest point
  // is (0.005, 0, 0.005): the same height, pulled in to the wall.
  EXPECT_NEAR(nearest[0], 0.005, 1e-9);
  EXPECT_NEAR(nearest[2], 0.005, 1e-9);
  EXPECT_FALSE(assembly.NearestPointOnFace(L"Tvk0", {0, 0, 0}, nearest));
  std::wstring text;
  ASSERT_TRUE(assembly.GetEntityDisplayText(name, text));
  // The display text uses the component's path form, Barre-1, whereas the geometry record above
  // names it Barre<1>.
  EXPECT_EQ(text, L"Face <1@Barre-1>");
}

}  // namespace
}  // namespace tvk_model_test
