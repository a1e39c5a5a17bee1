// Triangles of faces: areas fixed by geometry, corners on their surfaces, orientation and
// normals away from the material.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/cad/math.h"
#include "platform/cad/tessellation.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;

struct Triangles {
  std::vector<double> corners, normals;
  int count = 0;
  Vec3 Corner(int t, int k) const { return {corners[9 * t + 3 * k], corners[9 * t + 3 * k + 1], corners[9 * t + 3 * k + 2]}; }
  Vec3 Normal(int t, int k) const { return {normals[9 * t + 3 * k], normals[9 * t + 3 * k + 1], normals[9 * t + 3 * k + 2]}; }
  double Area() const {
    double a = 0;
    for (int t = 0; t < count; ++t) a += Norm(Cross(Sub(Corner(t, 1), Corner(t, 0)), Sub(Corner(t, 2), Corner(t, 0)))) / 2;
    return a;
  }
};

Triangles Of(const std::shared_ptr<Entity>& entity) {
  Triangles t;
  auto face = As<Face>(entity);
  EXPECT_TRUE(face);
  if (face) t.count = face->GetTessellation(t.corners, t.normals);
  EXPECT_EQ(t.corners.size(), 9u * static_cast<size_t>(t.count));
  EXPECT_EQ(t.normals.size(), t.corners.size());
  return t;
}

// Area of the regular polygon that stands for a circle.
double PolygonArea(double r) { return kCircleSegments / 2.0 * r * r * std::sin(2 * M_PI / kCircleSegments); }

TEST(CadTessellation, EveryFaceIsOrientedAwayFromTheMaterial) {
  for (const char* name : {"four-bar", "slider-crank", "gear-pair", "rack", "cam", "belt"}) {
    auto app = CreateApplication();
    auto doc = tvk_cad_test::OpenExample(app, name);
    ASSERT_TRUE(doc);
    for (const auto& comp : As<AssemblyDoc>(doc)->GetComponents(false)) {
      for (const auto& body : comp->GetBodies()) {
        for (const auto& face : body->GetFaces()) {
          const Triangles t = Of(face);
          EXPECT_GT(t.count, 0) << name << " " << comp->Name() << " " << face->ModelName();
          for (int i = 0; i < t.count; ++i) {
            const Vec3 n = Cross(Sub(t.Corner(i, 1), t.Corner(i, 0)), Sub(t.Corner(i, 2), t.Corner(i, 0)));
            for (int k = 0; k < 3; ++k) {
              ASSERT_GT(Dot(n, t.Normal(i, k)), 0) << name << " " << comp->Name() << " " << face->ModelName();
              EXPECT_NEAR(Norm(t.Normal(i, k)), 1, 1e-12);
            }
          }
        }
      }
    }
  }
}

TEST(CadTessellation, PlanarFacesCoverTheirAreaWithoutTheirHoles) {
  auto app = CreateApplication();
  auto part = tvk_cad_test::OpenExample(app, "bielle");
  ASSERT_TRUE(part);
  // The bar's top: 0.37 x 0.02 less two holes of radius 5 mm (as polygons).
  const Triangles top = Of(part->EntityByName("top"));
  EXPECT_NEAR(top.Area(), 0.37 * 0.02 - 2 * PolygonArea(0.005), 1e-15);
  for (int i = 0; i < top.count; ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(top.Normal(i, k), (Vec3{0, 0, 1}));
      EXPECT_NEAR(top.Corner(i, k)[2], 0.01, 1e-15);
    }
  }
  EXPECT_NEAR(Of(part->EntityByName("bottom")).Area(), top.Area(), 1e-15);
  EXPECT_NEAR(Of(part->EntityByName("front")).Area(), 0.37 * 0.01, 1e-15);
  // A hole: its corners lie on the cylinder, its normals point to the axis.
  const Triangles hole = Of(part->EntityByName("hole_a"));
  EXPECT_EQ(hole.count, 2 * kCircleSegments);
  for (int i = 0; i < hole.count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const Vec3 c = hole.Corner(i, k);
      EXPECT_NEAR(std::hypot(c[0], c[1]), 0.005, 1e-15);
      EXPECT_NEAR(Dot(hole.Normal(i, k), Vec3{c[0], c[1], 0}), -0.005, 1e-15);
    }
  }
}

TEST(CadTessellation, CurvedFacesLieOnTheirSurfaces) {
  struct Case {
    const char* generator;
    const char* face;
    double area;  // of the triangles
  };
  const double ring = PolygonArea(1.0);
  const Case cases[] = {
      {R"({"kind": "cylinder", "radius": 1, "length": 2, "bore_radius": 0.5})", "top", ring - PolygonArea(0.5)},
      {R"({"kind": "cylinder", "radius": 1, "length": 2})", "side",
       kCircleSegments * 2 * 2 * std::sin(M_PI / kCircleSegments)},
      {R"({"kind": "sphere", "radius": 1})", "surface", -1},
      {R"({"kind": "torus", "major_radius": 3, "minor_radius": 1})", "surface", -1},
      {R"({"kind": "frustum", "radius_bottom": 2, "radius_top": 1, "length": 1})", "side", -1},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    std::string error;
    auto doc = OpenDocumentText(app, std::string(R"({"format": "tvkasm", "version": 1, "type": "part", "part":
        {"name": "P", "bodies": [{"name": "B", "generator": )") + c.generator + "}]}}", "p", &error);
    ASSERT_TRUE(doc) << error;
    auto face = As<Face>(doc->EntityByName(c.face));
    const Triangles t = Of(face);
    ASSERT_GT(t.count, 0) << c.generator;
    if (c.area > 0) {
      EXPECT_NEAR(t.Area(), c.area, 1e-12) << c.generator;
    }
    // Every corner lies on the surface: its distance to the axis or centre matches.
    const SurfaceGeometry g = face->GetSurface()->GetGeometry();
    for (int i = 0; i < t.count; ++i) {
      for (int k = 0; k < 3; ++k) {
        const Vec3 d = Sub(t.Corner(i, k), g.origin);
        const double axial = Dot(d, g.axis);
        const double radial = Norm(Sub(d, Mul(g.axis, axial)));
        switch (g.kind) {
          case SurfaceKind::kSphere: EXPECT_NEAR(Norm(d), g.radius, 1e-12); break;
          case SurfaceKind::kTorus: EXPECT_NEAR(std::hypot(radial - g.radius, axial), g.radius2, 1e-12); break;
          case SurfaceKind::kCone:
            EXPECT_NEAR(radial, g.radius - std::tan(g.half_angle) * axial, 1e-12);
            break;
          default: break;
        }
      }
    }
  }
}

TEST(CadTessellation, PolygonWithHolesByEarClipping) {
  // A square with two square holes: the triangles cover exactly what is left.
  const std::vector<std::array<double, 2>> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<std::vector<std::array<double, 2>>> holes = {
      {{2, 2}, {2, 4}, {4, 4}, {4, 2}}, {{6, 6}, {6, 8}, {8, 8}, {8, 6}}};
  std::vector<std::array<double, 2>> pts = outer;
  for (const auto& h : holes) pts.insert(pts.end(), h.begin(), h.end());
  const std::vector<int> tri = TriangulatePolygon(outer, holes);
  double area = 0;
  for (size_t k = 0; k + 2 < tri.size(); k += 3) {
    const auto &a = pts[tri[k]], &b = pts[tri[k + 1]], &c = pts[tri[k + 2]];
    const double twice = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    EXPECT_GT(twice, 0);
    area += twice / 2;
  }
  EXPECT_DOUBLE_EQ(area, 100 - 4 - 4);
  EXPECT_TRUE(TriangulatePolygon({{0, 0}, {1, 0}}, {}).empty());
  EXPECT_TRUE(TriangulatePolygon({{0, 0}, {0, 1}, {1, 0}}, {}).empty());  // clockwise
}

}  // namespace
