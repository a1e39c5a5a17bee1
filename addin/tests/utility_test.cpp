// The add-in's helpers as tables: frames from an axis, gear contacts, attachment points,
// the symbols' primitive and point counts, display units and unit labels, picking from the
// tree's selection, and the entity filter.
#include "addin/host/entity_filter.h"
#include "addin/host/utility.h"
#include "addin/model/part.h"
#include "platform/tests/config_home.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/regkey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace torvik_10102006;

constexpr double kTol = 1e-12;

// A recognised entity with a frame whose row 0 is its axis.
class FakeEntity : public ITvkEntityGeometry {
 public:
  FakeEntity(int kind, CTvkPoint3d origin, CTvkVector3d axis, double radius, bool hasFrame = true)
      : m_kind(kind), m_origin(origin), m_radius(radius), m_hasFrame(hasFrame)
  {
    axis.Normalize();
    m_axes.SetVector(0, axis);
    CTvkVector3d y;
    y.SetPerpendicularTo(axis);
    y.Normalize();
    m_axes.SetVector(1, y);
    m_axes.SetVector(2, axis.CrossProduct(y));
  }
  int GetKind() const override { return m_kind; }
  BOOL GetFrame(CTvkPoint3d& origin, CTvkMatrix3x3& axes) const override
  {
    if (!m_hasFrame) return FALSE;
    origin = m_origin;
    axes = m_axes;
    return TRUE;
  }
  double GetRadius() const override { return m_radius; }

 private:
  int m_kind;
  CTvkPoint3d m_origin;
  CTvkMatrix3x3 m_axes;
  double m_radius;
  bool m_hasFrame;
};

void ExpectPoint(const CTvkPoint3d& p, double x, double y, double z)
{
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

TEST(UtilityTest, AxisToMatrixTakesItsXAxisFromTheGlobalZOrY)
{
  const struct {
    CTvkVector3d direction;
    std::array<double, 3> x;  // expected X axis
  } cases[] = {{{0, 0, -5}, {-1, 0, 0}},                                   // (0, 1, 0) x d
               {{0.01, 0.01, 1}, {1 / std::hypot(1.0, 0.01), 0, -0.01 / std::hypot(1.0, 0.01)}},
               {{0.02, 0, 1}, {0, 1, 0}}};                                 // (0, 0, 1) x d
  for (const auto& c : cases) {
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
  Matrix16 untouched{};
  untouched[0] = 42;
  EXPECT_FALSE(CTvkUtility::AxisToMatrix(CTvkVector3d(0, 0, 0), CTvkPoint3d(), untouched));
  EXPECT_EQ(untouched[0], 42);
}

TEST(UtilityTest, GearContacts)
{
  const CTvkVector3d z(0, 0, 1);
  CTvkPoint3d contact;
  int external = -1;
  // Wheels of radii 75 and 25 mm, 100 mm apart.
  FakeEntity big(8, {0, 0, 0}, z, 0.075), small(8, {0.1, 0, 0}, z, 0.025);
  ASSERT_TRUE(CTvkUtility::GetParallelCirclesContact(big, small, 0.075, 0.025, contact, external));
  EXPECT_EQ(external, 1);
  ExpectPoint(contact, 0.075, 0, 0);
  // A small circle inside a larger one: internal, on the side away from the other centre.
  FakeEntity inner(8, {0, 0, 0}, z, 0.02), outer(8, {0.03, 0, 0}, z, 0.1);
  ASSERT_TRUE(CTvkUtility::GetParallelCirclesContact(inner, outer, 0.02, 0.1, contact, external));
  EXPECT_EQ(external, 0);
  ExpectPoint(contact, -0.02, 0, 0);
  FakeEntity coaxial(8, {0, 0, 0.05}, z, 0.05);
  EXPECT_FALSE(CTvkUtility::GetParallelCirclesContact(big, coaxial, 0.075, 0.05, contact, external));
  FakeEntity tilted(8, {0.1, 0, 0}, {1, 0, 0}, 0.05);
  EXPECT_FALSE(CTvkUtility::GetParallelCirclesContact(big, tilted, 0.075, 0.05, contact, external));

  // Worm along X, wheel along Z, 100 mm apart.
  FakeEntity worm(8, {0, 0, 0}, {1, 0, 0}, 0.01), wheel(8, {0, 0.1, 0}, z, 0.05);
  double r1 = 0, r2 = 0;
  CTvkMatrix3x3 frame;
  ASSERT_TRUE(CTvkUtility::GetWormGearContact(worm, wheel, 0, 30, r1, r2, 45.0, contact, frame));
  EXPECT_NEAR(r1, 0.05, kTol);
  EXPECT_NEAR(r2, 0.05, kTol);
  ExpectPoint(contact, 0, 0.05, 0);
  ASSERT_TRUE(CTvkUtility::GetWormGearContact(worm, wheel, 1, 3, r1, r2, 45.0, contact, frame));
  EXPECT_NEAR(r1, 0.025, 1e-12);
  EXPECT_NEAR(r2, 0.075, 1e-12);
  EXPECT_FALSE(CTvkUtility::GetWormGearContact(worm, tilted, 1, 3, r1, r2, 45.0, contact, frame));

  // Bevel gears with equal teeth: pitch angle 45 degrees.
  FakeEntity first(8, {0, 0, 0}, {1, 0, 0}, 0.05), second(8, {0.1, 0.1, 0}, {0, 1, 0}, 0.05);
  double radius = 0, distance = 0;
  ASSERT_TRUE(CTvkUtility::GetBevelGearContact(first, second, 20, 20, radius, distance, contact, frame));
  EXPECT_NEAR(distance, 0.1, kTol);
  EXPECT_NEAR(radius, 0.1, 1e-12);
  ExpectPoint(contact, 0, 0.1, 0);
  EXPECT_NEAR(frame(2, 2), 1, 1e-12);
}

TEST(UtilityTest, ACylindricalEndProjectsTheOtherPointOnItsAxis)
{
  AttachmentEnd cylinder{1, [](CTvkPoint3d& p, CTvkVector3d& d) {
                           p = CTvkPoint3d(0, 0, 0);
                           d = CTvkVector3d(0, 0, 1);
                           return true;
                         }};
  AttachmentEnd plane{2, [](CTvkPoint3d& p, CTvkVector3d& d) {
                        p = CTvkPoint3d(1, 2, 3);
                        d = CTvkVector3d(1, 0, 0);
                        return true;
                      }};
  AttachmentEnd missing{2, [](CTvkPoint3d&, CTvkVector3d&) { return false; }};
  CTvkPoint3d p1, p2;
  CTvkVector3d d1, d2;
  ASSERT_TRUE(CTvkUtility::GetAttachmentPoints(cylinder, plane, p1, p2, d1, d2));
  ExpectPoint(p1, 0, 0, 0);
  ExpectPoint(p2, 1, 2, 0);  // the cylinder's point brought along its own axis
  ASSERT_TRUE(CTvkUtility::GetAttachmentPoints(plane, cylinder, p1, p2, d1, d2));
  ExpectPoint(p1, 1, 2, 0);  // the plane's point brought along the cylinder's axis direction
  ExpectPoint(p2, 0, 0, 0);
  EXPECT_FALSE(CTvkUtility::GetAttachmentPoints(cylinder, missing, p1, p2, d1, d2));
}

TEST(UtilityTest, SymbolsHaveTheirPrimitiveAndPointCounts)
{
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
  CDisplayList circle;
  CTvkUtility::DrawCircle(circle, 2, 0, 0, 0, 1);
  EXPECT_TRUE(circle.GetPrimitive(0).closed);
  EXPECT_EQ(circle.GetPrimitive(0).mode, CDisplayPrimitive::kLineLoop);

  // The frame's Y and Z shafts end on their axes; the arrow's arc ends on -Z.
  CDisplayList frame;
  CTvkUtility::DrawFrame(frame);
  const auto& yShaft = frame.GetPrimitive(4).points.back();
  EXPECT_NEAR(yShaft[0], 0, kTol);
  EXPECT_NEAR(yShaft[1], 0.8, kTol);
  const auto& zShaft = frame.GetPrimitive(11).points.back();
  EXPECT_NEAR(zShaft[2], 0.7, kTol);
  CDisplayList arrow;
  Matrix16 moved = IdentityMatrix();
  moved[12] = 5;
  CTvkUtility::DrawRotationArrow(arrow, &moved);
  const auto& end = arrow.GetPrimitive(0).points.back();
  EXPECT_NEAR(end[0], 5, kTol);
  EXPECT_NEAR(end[2], -0.25, kTol);
}

TEST(UtilityTest, UnitsFollowTheCurveManagersDisplayUnits)
{
  UseFreshConfigHome();
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, L"Software\\Brano\\Torvik SolidWorks\\Options\\Curvano", true));
  key.SetStringValue(L"kiloNewton (kN)", L"Force");
  key.SetStringValue(L"millimetre", L"Distance");
  key.Close();
  const struct {
    const wchar_t* unit;
    const wchar_t* display;
  } cases[] = {{L"N", L"kN"}, {L"m", L"millimetre"}, {L"N.m", L""}, {L"furlong", L"furlong"}};
  for (const auto& c : cases) {
    std::wstring display = L"stale";
    CTvkUtility::TranslateUnit(c.unit, display);
    EXPECT_EQ(display, c.display);
  }

  CTvkTable table;
  table.SetXUnit(L"s");
  table.SetYUnit(L"N");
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
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({}, objects, kTypePart, 2, list), nullptr);
  EXPECT_EQ(CTvkUtility::GetLastSelectedObjectOfKind({}, 0), nullptr);
  EXPECT_EQ(CTvkUtility::GetLastSelectedObjectOfKind({&a, &c}, 0), &a);  // the inactive one skipped
  EXPECT_EQ(CTvkUtility::GetLastSelectedObjectOfType({&b, &a}, kTypePart), &a);
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&a}, objects, kTypeLink, 2, list), nullptr);
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&a}, objects, kTypePart, 2, list), &a);
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&a}, objects, kTypePart, 2, list), nullptr);  // listed
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&b}, objects, kTypePart, 1, list), &b);       // full
  EXPECT_EQ(list.rows, std::vector<std::wstring>{L"A"});
  list.selected = {0};
  EXPECT_EQ(CTvkUtility::AddSelectedObjectOfKind({&b}, objects, kTypePart, 1, list), &b);  // replaces
  EXPECT_EQ(list.rows, std::vector<std::wstring>{L"B"});
  EXPECT_EQ(objects, std::vector<CTvkObject*>{&b});
}

TEST(UtilityTest, TheEntityFilterKeepsAllowedKindsInInputOrder)
{
  const CTvkVector3d z(0, 0, 1);
  FakeEntity point(10, {1, 0, 0}, z, 0), plane(2, {2, 0, 0}, z, 0), face(3, {9, 9, 9}, z, 0),
      circle(8, {3, 0, 0}, z, 0.1), frameless(7, {4, 0, 0}, z, 0, false);
  CEntityFilter empty;
  EXPECT_FALSE(empty.Analyse({&point, &plane}));
  EXPECT_EQ(empty.GetResultCount(), 0);

  CEntityFilter filter;
  for (unsigned kind : {10u, 7u, 8u, 9u, 2u, 1u, 4u, 0u}) EXPECT_TRUE(filter.AddType(kind));
  EXPECT_FALSE(filter.AddType(8));
  EXPECT_EQ(filter.GetResultSize(), 3);
  ASSERT_TRUE(filter.Analyse({&point, &face, &plane, &circle, &frameless}));
  ASSERT_EQ(filter.GetResultCount(), 3);
  EXPECT_EQ(filter.GetResult(0)[0], 1);
  EXPECT_EQ(filter.GetResult(1)[0], 2);
  EXPECT_EQ(filter.GetResult(2)[0], 3);
  EXPECT_EQ(filter.GetResultEntities(2).front(), &circle);
  EXPECT_TRUE(filter.Analyse({&frameless}));  // kept, though it gives no point
  EXPECT_EQ(filter.GetResultCount(), 0);
}

}  // namespace
