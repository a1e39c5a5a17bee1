// The add-in's helpers as tables: frames from an axis, gear contacts, attachment points,
// the symbols' primitive and point counts, display units and unit labels, picking from the
// tree's selection, and the entity filter.
#include "addin/host/entity_filter.h"
#include "addin/host/utility.h"
#include "addin/model/part.h"
#include "cad_fixtures.h"
#include "platform/tests/config_home.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/regkey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace torvik_10102006;

// Bound for values near 1 that come from a few double operations; coordinates checked through
// ExpectPoint get the looser 1e-9.
constexpr double kTol = 1e-12;

// A recognised entity record whose frame has the axis as row 0; without a frame its axes
// stay zero, so that none can be formed.
CTvkEntity FakeEntity(int kind, CTvkPoint3d origin, CTvkVector3d axis, double radius, bool hasFrame = true)
{
  CTvkVector3d second;
  if (hasFrame) {
    axis.Normalize();
    second.SetPerpendicularTo(axis);
    second.Normalize();
  } else {
    axis = CTvkVector3d(0, 0, 0);
  }
  // The order is the contract with SetGeometry: origin in 0 to 2, axis in 3 to 5, radius in 6, the
  // second axis in 9 to 11. Without a frame both axes are zero vectors, while origin and radius
  // keep their values.
  const double record[12] = {origin.x, origin.y, origin.z, axis.x, axis.y, axis.z, radius, 0, 0,
                             second.x, second.y, second.z};
  CTvkEntity entity;
  entity.SetKind(kind);
  entity.SetGeometry(record);
  return entity;
}

// Uses EXPECT, so one wrong coordinate does not hide the other two. A failure is reported at these
// lines, not at the caller's.
void ExpectPoint(const CTvkPoint3d& p, double x, double y, double z)
{
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

TEST(UtilityTest, AxisToMatrixTakesItsXAxisFromTheGlobalZOrY)
{
  // The last two directions lie on either side of the switch between reference axes: an x of 0.01
  // still counts as near vertical and crosses global Y with d, while 0.02 crosses global Z with d,
  // giving (0, 0.02, 0), normalised to (0, 1, 0).
  const struct {
    CTvkVector3d direction;
    std::array<double, 3> x;  // expected X axis
  } cases[] = {{{0, 0, -5}, {-1, 0, 0}},                                   // (0, 1, 0) x d
               {{0.01, 0.01, 1}, {1 / std::hypot(1.0, 0.01), 0, -0.01 / std::hypot(1.0, 0.01)}},
               {{0.02, 0, 1}, {0, 1, 0}}};                                 // (0, 0, 1) x d
  for (const auto& c : cases) {
    // The matrix holds X in 0 to 2, Y in 4 to 6, Z in 8 to 10 and the origin in 12 to 14, with 15
    // equal to 1. Z is the normalised direction, so the length 5 of the first case must not show.
    Matrix16 m{};
    ASSERT_TRUE(CTvkUtility::AxisToMatrix(c.direction, CTvkPoint3d(1, 2, 3), m));
    CTvkVector3d d = c.direction;
    d.Normalize();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(m[static_cast<std::size_t>(i)], c.x[static_cast<std::size_t>(i)], 1e-6) << i;
      EXPECT_NEAR(m[static_cast<std::size_t>(8 + i)], d[i], kTol);
    }
    EXPECT_EQ(m[12], 1);
    EXPECT_EQ(m[13], 2);
    EXPECT_EQ(m[14], 3);
    EXPECT_EQ(m[15], 1);
    EXPECT_EQ(m[3], 0);
    // Y = d x X completes a right-handed frame.
    EXPECT_NEAR(m[4] * m[0] + m[5] * m[1] + m[6] * m[2], 0, kTol);
  }
  // A zero direction has no frame: the call answers false and must leave the caller's matrix
  // alone, which the 42 shows.
  Matrix16 untouched{};
  untouched[0] = 42;
  EXPECT_FALSE(CTvkUtility::AxisToMatrix(CTvkVector3d(0, 0, 0), CTvkPoint3d(), untouched));
  EXPECT_EQ(untouched[0], 42);
}

TEST(UtilityTest, GearContacts)
{
  const CTvkVector3d z(0, 0, 1);
  CTvkPoint3d contact;
  // Starts as neither 0 nor 1, so the first check also proves that the call wrote it.
  int external = -1;
  // Wheels of radii 75 and 25 mm, 100 mm apart.
  const CTvkEntity big = FakeEntity(8, {0, 0, 0}, z, 0.075), small = FakeEntity(8, {0.1, 0, 0}, z, 0.025);
  // The contact lies one first radius from the first centre towards the second: 0 + 0.075 along X.
  ASSERT_TRUE(CTvkUtility::GetParallelCirclesContact(big, small, 0.075, 0.025, contact, external));
  EXPECT_EQ(external, 1);
  ExpectPoint(contact, 0.075, 0, 0);
  // A small circle inside a larger one: internal, on the side away from the other centre.
  const CTvkEntity inner = FakeEntity(8, {0, 0, 0}, z, 0.02), outer = FakeEntity(8, {0.03, 0, 0}, z, 0.1);
  // The circles need not touch. The centres are 0.03 apart and the outer circle reaches x = -0.07,
  // yet the contact is taken on the first circle, at -0.02.
  ASSERT_TRUE(CTvkUtility::GetParallelCirclesContact(inner, outer, 0.02, 0.1, contact, external));
  EXPECT_EQ(external, 0);
  ExpectPoint(contact, -0.02, 0, 0);
  // Shifted only along the common axis, so there is no direction from centre to centre in which to
  // place a contact.
  const CTvkEntity coaxial = FakeEntity(8, {0, 0, 0.05}, z, 0.05);
  EXPECT_FALSE(CTvkUtility::GetParallelCirclesContact(big, coaxial, 0.075, 0.05, contact, external));
  const CTvkEntity tilted = FakeEntity(8, {0.1, 0, 0}, {1, 0, 0}, 0.05);
  EXPECT_FALSE(CTvkUtility::GetParallelCirclesContact(big, tilted, 0.075, 0.05, contact, external));

  // Worm along X, wheel along Z, 100 mm apart.
  const CTvkEntity worm = FakeEntity(8, {0, 0, 0}, {1, 0, 0}, 0.01), wheel = FakeEntity(8, {0, 0.1, 0}, z, 0.05);
  double r1 = 0, r2 = 0;
  CTvkMatrix3x3 frame;
  // With 0 as the first number the 0.1 between the axes is halved. With 1 and 3 below it is shared
  // in that ratio: 0.1 x 1 / 4 = 0.025 and 0.1 x 3 / 4 = 0.075.
  ASSERT_TRUE(CTvkUtility::GetWormGearContact(worm, wheel, 0, 30, r1, r2, 45.0, contact, frame));
  EXPECT_NEAR(r1, 0.05, kTol);
  EXPECT_NEAR(r2, 0.05, kTol);
  ExpectPoint(contact, 0, 0.05, 0);
  ASSERT_TRUE(CTvkUtility::GetWormGearContact(worm, wheel, 1, 3, r1, r2, 45.0, contact, frame));
  EXPECT_NEAR(r1, 0.025, 1e-12);
  EXPECT_NEAR(r2, 0.075, 1e-12);
  // Here the tilted circle's axis runs along X like the worm's, on the same line, so the axes are
  // not crossed and the call refuses.
  EXPECT_FALSE(CTvkUtility::GetWormGearContact(worm, tilted, 1, 3, r1, r2, 45.0, contact, frame));

  // Bevel gears with equal teeth: pitch angle 45 degrees.
  const CTvkEntity first = FakeEntity(8, {0, 0, 0}, {1, 0, 0}, 0.05), second = FakeEntity(8, {0.1, 0.1, 0}, {0, 1, 0}, 0.05);
  double radius = 0, distance = 0;
  // The axes meet at (0.1, 0, 0), 0.1 from the first centre. At 45 degrees the pitch radius there
  // is 0.1 x tan 45 = 0.1, not the 0.05 in the records, and the contact lies that far along Y. The
  // frame's third axis is normal to the plane of both gear axes.
  ASSERT_TRUE(CTvkUtility::GetBevelGearContact(first, second, 20, 20, radius, distance, contact, frame));
  EXPECT_NEAR(distance, 0.1, kTol);
  EXPECT_NEAR(radius, 0.1, 1e-12);
  ExpectPoint(contact, 0, 0.1, 0);
  EXPECT_NEAR(frame(2, 2), 1, 1e-12);
}

// The gallery assembly: the hole of Barre-1 is a cylinder along z through (1, 2, 3.005) in
// the assembly, the sphere of Boule-1 is centred on (0.5, 0, 0).
class AttachmentTest : public tvk_model_test::CadFixture {
 protected:
  // The records get a kind but no geometry, so the points expected below can only come from the
  // document's own entities.
  AttachmentTest()
  {
    document = OpenText(tvk_model_test::GalleryAssembly());
    hole.SetKind(CTvkEntity::kCylinder);
    ball.SetKind(CTvkEntity::kSphere);
  }
  // The end keeps a pointer to the record, which must therefore outlive it; hole and ball are
  // members for that reason. The component name is widened char by char, which is right for ASCII
  // names only.
  AttachmentEnd End(const CTvkEntity& record, const std::string& component, const std::string& name,
                    int selectionType = 2)
  {
    return AttachmentEnd{&record, EntityOf(document, component, name), selectionType,
                         std::wstring(component.begin(), component.end())};
  }

  std::shared_ptr<tvk::cad::ModelDoc> document;
  CTvkEntity hole, ball;
};

TEST_F(AttachmentTest, ACylindricalEndProjectsTheOtherPointOnItsAxis)
{
  CTvkPoint3d p1, p2;
  CTvkVector3d d1, d2;
  ASSERT_TRUE(CTvkUtility::GetAttachmentPoints(End(hole, "Barre-1", "hole_a"), End(ball, "Boule-1", "surface"), p1,
                                               p2, d1, d2));
  ExpectPoint(p1, 1, 2, 3.005);
  ExpectPoint(p2, 0.5, 0, 3.005);  // the centre brought level with the hole's point
  // Only the line of the axis matters here, so either sign passes.
  EXPECT_NEAR(std::abs(d1.z), 1, 1e-12);
  ASSERT_TRUE(CTvkUtility::GetAttachmentPoints(End(ball, "Boule-1", "surface"), End(hole, "Barre-1", "hole_a"), p1,
                                               p2, d1, d2));
  ExpectPoint(p1, 0.5, 0, 3.005);
  ExpectPoint(p2, 1, 2, 3.005);
  // An end that cannot be read (a component is no face) fails, the outputs untouched.
  p1 = CTvkPoint3d(7, 7, 7);
  EXPECT_FALSE(CTvkUtility::GetAttachmentPoints(End(hole, "Barre-1", "hole_a"),
                                                End(ball, "Boule-1", "surface", 20), p1, p2, d1, d2));
  ExpectPoint(p1, 7, 7, 7);
  AttachmentEnd noRecord = End(ball, "Boule-1", "surface");
  noRecord.record = nullptr;
  EXPECT_FALSE(CTvkUtility::GetAttachmentPoints(End(hole, "Barre-1", "hole_a"), noRecord, p1, p2, d1, d2));
}

TEST(UtilityTest, SymbolsHaveTheirPrimitiveAndPointCounts)
{
  // The counts show how the symbols are built. Axis n has a two-point shaft and n + 1 groups of 3
  // primitives and 22 points, so the frame's three axes give 4 + 7 + 10 = 21 primitives. The
  // sphere of 8 by 4 has 3 rings of 9 points and 8 meridians of 5. A circle in no known plane
  // still opens a primitive, but an empty one.
  const struct {
    const char* what;
    std::function<void(CDisplayList&)> draw;
    int primitives;
    int points;
  } cases[] = {
      {"circle", [](CDisplayList& l) { CTvkUtility::DrawCircle(l, 2, 0, 0, 0, 1); }, 1, 16},
      {"circle of no plane", [](CDisplayList& l) { CTvkUtility::DrawCircle(l, 5, 0, 0, 0, 1); }, 1, 0},
      {"arc", [](CDisplayList& l) { CTvkUtility::DrawArc(l, 0, 0, 0, 0, 1, 1); }, 1, 17},
      {"axis 0", [](CDisplayList& l) { CTvkUtility::DrawAxis(l, 0, nullptr); }, 4, 2 + 22},
      {"axis 1", [](CDisplayList& l) { CTvkUtility::DrawAxis(l, 1, nullptr); }, 7, 2 + 44},
      {"frame", [](CDisplayList& l) { CTvkUtility::DrawFrame(l); }, 21, 6 + 6 * 22},
      {"rotation arrow", [](CDisplayList& l) { CTvkUtility::DrawRotationArrow(l, nullptr); }, 4, 17 + 6 + 16},
      {"sphere", [](CDisplayList& l) { CTvkUtility::DrawSphere(l, CTvkPoint3d(), 1, 8, 4); }, 3 + 8, 3 * 9 + 8 * 5},
      {"cone", [](CDisplayList& l) { CTvkUtility::DrawCone(l, 0.3, nullptr); }, 11, 48 + 16},
  };
  for (const auto& c : cases) {
    CDisplayList list;
    c.draw(list);
    EXPECT_EQ(list.GetPrimitiveCount(), c.primitives) << c.what;
    EXPECT_EQ(list.GetPointCount(), c.points) << c.what;
  }
  // The loop closes itself, so 16 points suffice without repeating the first.
  CDisplayList circle;
  CTvkUtility::DrawCircle(circle, 2, 0, 0, 0, 1);
  EXPECT_TRUE(circle.GetPrimitive(0).closed);
  EXPECT_EQ(circle.GetPrimitive(0).mode, CLaf::kLineLoop);

  // The frame's Y and Z shafts end on their axes; the arrow's arc ends on -Z.
  CDisplayList frame;
  // The X axis takes primitives 0 to 3 and Y takes 4 to 10, so the Y and Z shafts are primitives 4
  // and 11. A change in the parts of an axis moves these indexes.
  CTvkUtility::DrawFrame(frame);
  const auto& yShaft = frame.GetPrimitive(4).points.back();
  EXPECT_NEAR(yShaft[0], 0, kTol);
  EXPECT_NEAR(yShaft[1], 0.8, kTol);
  const auto& zShaft = frame.GetPrimitive(11).points.back();
  EXPECT_NEAR(zShaft[2], 0.7, kTol);
  CDisplayList arrow;
  // A shift of 5 along X must move the arc's end in x and leave its z at -0.25.
  Matrix16 moved = IdentityMatrix();
  moved[12] = 5;
  CTvkUtility::DrawRotationArrow(arrow, &moved);
  const auto& end = arrow.GetPrimitive(0).points.back();
  EXPECT_NEAR(end[0], 5, kTol);
  EXPECT_NEAR(end[2], -0.25, kTol);
}

TEST(UtilityTest, UnitsFollowTheCurveManagersDisplayUnits)
{
  // Must come before the key is opened, so that the options are written to a fresh store and
  // earlier settings cannot change the results.
  UseFreshConfigHome();
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, L"Software\\Brano\\Torvik SolidWorks\\Options\\Curvano", true));
  // A stored name with a symbol in brackets displays as the symbol, kN; one without brackets
  // displays whole, as millimetre does.
  key.SetStringValue(L"kiloNewton (kN)", L"Force");
  key.SetStringValue(L"millimetre", L"Distance");
  key.Close();
  const struct {
    const wchar_t* unit;
    const wchar_t* display;
  } cases[] = {{L"N", L"kN"}, {L"m", L"millimetre"}, {L"N.m", L""}, {L"furlong", L"furlong"}};
  for (const auto& c : cases) {
    // The stale text proves that the output is overwritten, even by an empty string: N.m has no
    // option stored here and comes out empty, while the unknown furlong comes back unchanged.
    std::wstring display = L"stale";
    CTvkUtility::TranslateUnit(c.unit, display);
    EXPECT_EQ(display, c.display);
  }

  CTvkTable table;
  table.SetXUnit(L"s");
  table.SetYUnit(L"N");
  // The own flag chooses the table's unit as it stands, N, or its display unit, kN. The percent
  // sign must survive, and a label without #x or #y stays as it is.
  const struct {
    const wchar_t* label;
    BOOL own;
    const wchar_t* expected;
  } labels[] = {{L"Effort (#y)", TRUE, L"Effort (N)"},
                {L"Effort (#y)", FALSE, L"Effort (kN)"},
                {L"100% de #y en #x", TRUE, L"100% de N en s"},
                {L"Sans unité", TRUE, L"Sans unité"}};
  for (const auto& c : labels) {
    std::wstring label = c.label;
    CTvkUtility::GetTableUnitLabels(label, table, c.own);
    EXPECT_EQ(label, c.expected);
  }
}

TEST(UtilityTest, SelectedObjectsGoIntoAnObjectList)
{
  CPart a, b, c;
  a.SetName(L"A");
  b.SetName(L"B");
  c.SetName(L"C");
  c.SetInactive(2);
  std::vector<CTvkObject*> objects;
  CObjectListRows list;
  // These calls build on one another through objects and list, so their order matters. The number
  // before the list is the most objects it may hold.
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({}, objects, kTypePart, 2, list), nullptr);
  EXPECT_EQ(CTvkUtility::GetLastSelectedObjectOfKind({}, 0), nullptr);
  EXPECT_EQ(CTvkUtility::GetLastSelectedObjectOfKind({&a, &c}, 0), &a);  // the inactive one skipped
  EXPECT_EQ(CTvkUtility::GetLastSelectedObjectOfType({&b, &a}, kTypePart), &a);
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&a}, objects, kTypeLink, 2, list), nullptr);
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&a}, objects, kTypePart, 2, list), &a);
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&a}, objects, kTypePart, 2, list), nullptr);  // listed
  // With a limit of 1 and A listed, B is still returned, but the rows do not change because no row
  // is selected. A non-null answer thus does not prove that the object was added.
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&b}, objects, kTypePart, 1, list), &b);       // full
  EXPECT_EQ(list.rows, std::vector<std::wstring>{L"A"});
  // With row 0 selected, the full list gives that row to B, and objects changes with it so that
  // rows and pointers stay in step.
  list.selected = {0};
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&b}, objects, kTypePart, 1, list), &b);  // replaces
  EXPECT_EQ(list.rows, std::vector<std::wstring>{L"B"});
  EXPECT_EQ(objects, std::vector<CTvkObject*>{&b});
}

TEST(UtilityTest, TheEntityFilterKeepsAllowedKindsInInputOrder)
{
  const CTvkVector3d z(0, 0, 1);
  CTvkEntity point = FakeEntity(10, {1, 0, 0}, z, 0), plane = FakeEntity(2, {2, 0, 0}, z, 0),
             face = FakeEntity(3, {9, 9, 9}, z, 0), circle = FakeEntity(8, {3, 0, 0}, z, 0.1),
             frameless = FakeEntity(7, {4, 0, 0}, z, 0, false);
  // With no kind allowed, Analyse fails even though entities were added.
  CEntityFilter empty;
  empty.AddEntities({&point, &plane});
  EXPECT_FALSE(empty.Analyse(0));
  EXPECT_EQ(empty.GetResultCount(), 0);

  CEntityFilter filter;
  // AddType answers true for a new kind and false for one already present, as the second 8 shows.
  for (unsigned kind : {10u, 7u, 8u, 9u, 2u, 1u, 4u, 0u}) EXPECT_TRUE(filter.AddType(kind));
  EXPECT_FALSE(filter.AddType(8));
  EXPECT_EQ(filter.GetResultSize(), 3);
  // The face is dropped for its kind. The frameless entity has an allowed kind but yields no
  // point, so three results remain from five entities.
  filter.AddEntities({&point, &face, &plane, &circle, &frameless});
  ASSERT_TRUE(filter.Analyse(0));
  ASSERT_EQ(filter.GetResultCount(), 3);
  const double expectedX[] = {1, 2, 3};
  const CTvkEntity* expectedEntity[] = {&point, &plane, &circle};
  for (int i = 0; i < 3; ++i) {
    // Filled with -1 so that a coordinate GetResult leaves unwritten cannot pass for a zero.
    double result[3] = {-1, -1, -1};
    filter.GetResult(result, i);
    EXPECT_EQ(result[0], expectedX[i]) << i;
    EXPECT_EQ(result[1], 0) << i;
    // The result holds the very pointers that were added, so the entities must outlive the
    // filter's use.
    const std::vector<void*>* entities = filter.GetResultEntities(i);
    ASSERT_NE(entities, nullptr);
    EXPECT_EQ(*entities, std::vector<void*>{const_cast<CTvkEntity*>(expectedEntity[i])}) << i;
  }
  EXPECT_EQ(filter.GetResultEntities(3), nullptr);

  CEntityFilter lines;
  lines.AddType(7);
  lines.AddEntity(&frameless);
  // True here does not mean there is a point to read; the result count has to be checked as well.
  EXPECT_TRUE(lines.Analyse(0));  // kept, though it gives no point
  EXPECT_EQ(lines.GetResultCount(), 0);
}

}  // namespace
