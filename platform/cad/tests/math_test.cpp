// Math objects and geometry with numbers fixed by geometry: placements, inverses, the cone's
// radius along its axis, reference planes and surface evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/cad/math.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;

// Elements 0 to 8 hold the rotation, 9 to 11 the translation and 12 the scale. The point (1, 2, 3)
// becomes (1+5, 2+6, 3+7) = (6, 8, 10), while the vector takes the rotation alone, here the
// identity. Both scales must give the same results.
TEST(CadMath, TranslationMovesPointsButNotVectors) {
  auto math = CreateApplication()->GetMathUtility();
  const double translation[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 1};
  const double xyz[3] = {1, 2, 3};
  for (double scale : {1.0, 2.0}) {
    double a[13];
    std::copy(translation, translation + 13, a);
    a[12] = scale;  // kept, never applied
    auto t = math->CreateTransform(a, 13);
    ASSERT_TRUE(t);
    EXPECT_EQ(math->CreatePoint(xyz)->MultiplyTransform(*t)->GetArrayData(), (Vec3{6, 8, 10}));
    EXPECT_EQ(math->CreateVector(xyz)->MultiplyTransform(*t)->GetArrayData(), (Vec3{1, 2, 3}));
    // Only 13 numbers went in, but the array that comes back has 16; the three trailing ones must
    // read as zero rather than as leftover memory.
    const Placement values = t->GetArrayData();
    EXPECT_EQ(values[12], scale);
    EXPECT_EQ(values[13], 0.0);
    EXPECT_EQ(values[14], 0.0);
    EXPECT_EQ(values[15], 0.0);
  }
}

TEST(CadMath, InverseBringsPointsBackAndSingularGivesNull) {
  auto math = CreateApplication()->GetMathUtility();
  // The 0.6 and 0.8 of a 3-4-5 triangle give unit, perpendicular axes, so the frame is a pure
  // rotation about z plus a shift and can be inverted.
  const Placement p = PlacementFromFrame({0.1, -0.2, 0.3}, {0.6, 0.8, 0}, {-0.8, 0.6, 0});
  auto t = math->CreateTransform(p.data(), p.size());
  auto inv = t->Inverse();
  ASSERT_TRUE(inv);
  const double xyz[3] = {1, 2, 3};
  const Vec3 back = math->CreatePoint(xyz)->MultiplyTransform(*t)->MultiplyTransform(*inv)->GetArrayData();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], xyz[i], 1e-15);
  // Checked a second way, on the matrices themselves. Only the 9 rotation and 3 translation
  // numbers are compared.
  const Placement composed = t->Multiply(*inv)->GetArrayData();
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(composed[i], IdentityPlacement()[i], 1e-15) << i;
  // A flattened rotation has no inverse: null, never NaN.
  Placement flat = IdentityPlacement();
  // Zeroing the last rotation element drops the z axis: points that differ only in z land on the
  // same place, so nothing can bring them back.
  flat[8] = 0;
  EXPECT_FALSE(math->CreateTransform(flat.data(), flat.size())->Inverse());
  Placement zero{};
  EXPECT_FALSE(math->CreateTransform(zero.data(), zero.size())->Inverse());
  Placement nan = IdentityPlacement();
  // NaN compares false with everything, so a plain check for a zero determinant would let it
  // through; this case needs its own refusal.
  nan[0] = std::nan("");
  EXPECT_FALSE(math->CreateTransform(nan.data(), nan.size())->Inverse());
}

// Wraps the JSON of one part in a document and opens it. The helper returns a value, so it can use
// EXPECT but not ASSERT; callers must check the result for null themselves.
std::shared_ptr<ModelDoc> OpenPart(const std::shared_ptr<Application>& app, const std::string& part) {
  std::string error;
  auto doc = OpenDocumentText(app, R"({"format": "tvkasm", "version": 1, "type": "part", "part": )" + part + "}",
                              "p", &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

TEST(CadMath, ConeRadiusShrinksAlongItsAxis) {
  // Radius 20 at the origin, half-angle 45 degrees: 5 further along the axis, radius 15.
  auto app = CreateApplication();
  // The radius falls by 10 over a length of 10, so the half-angle is atan(10/10) = 45 degrees.
  auto doc = OpenPart(app, R"({"name": "Cone", "bodies": [{"name": "B", "generator":
      {"kind": "frustum", "radius_bottom": 20, "radius_top": 10, "length": 10}}]})");
  ASSERT_TRUE(doc);
  auto surface = As<Face>(doc->EntityByName("side"))->GetSurface();
  const SurfaceGeometry g = surface->GetGeometry();
  EXPECT_EQ(g.kind, SurfaceKind::kCone);
  EXPECT_DOUBLE_EQ(g.radius, 20);
  EXPECT_NEAR(g.half_angle, M_PI / 4, 1e-15);
  Vec3 point, normal;
  ASSERT_TRUE(surface->Evaluate(0, 5, point, normal));
  // Splits the vector from the cone's origin into a part along the axis and the rest. The rest is
  // the radius at that height: 20 - 5 * tan(45°) = 15.
  const Vec3 along = Sub(point, g.origin);
  const double axial = Dot(along, g.axis);
  EXPECT_NEAR(axial, 5, 1e-12);
  EXPECT_NEAR(Norm(Sub(along, Mul(g.axis, axial))), 15, 1e-12);
  // The normal leans towards the narrow end and is perpendicular to the surface line.
  EXPECT_NEAR(Norm(normal), 1, 1e-15);
  // The surface line runs inwards by sin and up by cos of the half-angle. The outward unit normal
  // is therefore cos outwards and sin along the axis.
  EXPECT_NEAR(Dot(normal, g.axis), std::sin(M_PI / 4), 1e-15);
  EXPECT_FALSE(surface->Evaluate(std::nan(""), 0, point, normal));
}

TEST(CadMath, ReferencePlaneGivesBackItsOrigin) {
  auto app = CreateApplication();
  // The plane is tilted by 0.3 radians about x, so its normal (0, -s, c) has unit length and is
  // perpendicular to x_dir.
  const double c = std::cos(0.3), s = std::sin(0.3);
  char part[512];
  // %.17g prints enough digits for a double to be read back exactly; fewer would break the 1e-15
  // tolerances below.
  std::snprintf(part, sizeof part,
                R"({"name": "P", "planes": [{"name": "Plan1", "origin": [0.1, -0.2, 0.3],
                    "normal": [0, %.17g, %.17g], "x_dir": [1, 0, 0]}]})",
                -s, c);
  auto doc = OpenPart(app, part);
  ASSERT_TRUE(doc);
  auto plane = As<RefPlane>(doc->EntityByName("Plan1"));
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->GetSelectionType(), kSelRefPlane);
  Vec3 t, d, n;
  plane->GetTransform(t, d, n);
  // The three directions are the rows of a rotation, the second one completing a right-handed
  // frame. The transform sends p to p.x * d + p.y * (n x d) + p.z * n + t, and the plane's origin
  // to zero. Solving for that origin gives minus the dot product of each row with t.
  const Vec3 rows[3] = {d, Cross(n, d), n};
  const Vec3 origin = {-Dot(rows[0], t), -Dot(rows[1], t), -Dot(rows[2], t)};
  EXPECT_NEAR(origin[0], 0.1, 1e-15);
  EXPECT_NEAR(origin[1], -0.2, 1e-15);
  EXPECT_NEAR(origin[2], 0.3, 1e-15);
  auto feature = doc->FeatureByName("Plan1");
  ASSERT_TRUE(feature);
  EXPECT_EQ(feature->GetTypeName(), kFeatureRefPlane);
  // The cast gives both sides the same pointer type, so this compares identity: the feature hands
  // out the very plane object found by name.
  EXPECT_EQ(feature->GetSpecificFeature(), std::static_pointer_cast<Object>(plane));
}

TEST(CadMath, SurfacesEvaluateOnTheirGeometry) {
  struct Case {
    const char* generator;
    double u, v;
    Vec3 point;
  };
  // Expected points are in the body's own frame. For the torus at u = π, v = π/2 the tube's centre
  // is at (-3, 0, 0) and the point 1 above it. For the frustum at v = 0.5 the radius is 2 - 0.5 =
  // 1.5. The first sphere case is the pole, where du shrinks to about zero but the normal must
  // still have unit length.
  const Case cases[] = {
      {R"({"kind": "sphere", "radius": 2})", 0, M_PI / 2, {0, 0, 2}},
      {R"({"kind": "sphere", "radius": 2})", M_PI / 2, 0, {0, 2, 0}},
      {R"({"kind": "torus", "major_radius": 3, "minor_radius": 1})", 0, 0, {4, 0, 0}},
      {R"({"kind": "torus", "major_radius": 3, "minor_radius": 1})", M_PI, M_PI / 2, {-3, 0, 1}},
      {R"({"kind": "cylinder", "radius": 2, "length": 5})", M_PI / 2, 4, {0, 2, 4}},
      {R"({"kind": "frustum", "radius_bottom": 2, "radius_top": 1, "length": 1})", 0, 0.5, {1.5, 0, 0.5}},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    auto doc = OpenPart(app, std::string(R"({"name": "P", "bodies": [{"name": "B", "generator": )") + c.generator +
                                 R"(, "placement": {"origin": [10, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}]})");
    ASSERT_TRUE(doc);
    // Relies on the generators putting the curved face first, ahead of the flat ends of the
    // cylinder and frustum.
    auto face = As<Face>(doc->GetBodies()[0]->GetFaces()[0]);
    Vec3 point, normal;
    ASSERT_TRUE(face->GetSurface()->Evaluate(c.u, c.v, point, normal));
    // The body is placed at x = 10, so only the first coordinate is shifted.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(point[i], c.point[i] + (i == 0 ? 10 : 0), 1e-12) << c.generator;
    EXPECT_NEAR(Norm(normal), 1, 1e-15);
    // The derivatives match finite differences and are perpendicular to the normal.
    Vec3 p0, du, dv, n0, pu, pv, ignored;
    ASSERT_TRUE(face->GetSurface()->EvaluateDerivatives(c.u, c.v, p0, du, dv, n0));
    // A forward difference is off by about h/2 times the second derivative. That derivative is at
    // most 4 here, on the torus, so the error is near 2e-6 and inside the 1e-5 tolerance.
    const double h = 1e-6;
    face->GetSurface()->Evaluate(c.u + h, c.v, pu, ignored);
    face->GetSurface()->Evaluate(c.u, c.v + h, pv, ignored);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(du[i], (pu[i] - p0[i]) / h, 1e-5) << c.generator;
      EXPECT_NEAR(dv[i], (pv[i] - p0[i]) / h, 1e-5) << c.generator;
    }
    EXPECT_NEAR(Dot(du, n0), 0, 1e-12);
    EXPECT_NEAR(Dot(dv, n0), 0, 1e-12);
  }
}

}  // namespace
