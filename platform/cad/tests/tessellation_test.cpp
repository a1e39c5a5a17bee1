// Triangles of faces: areas fixed by geometry, corners on their surfaces, orientation and
// normals away from the material.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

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

// Segments of a whole turn at the default quality.
const int kCircleSegments = SegmentsPerTurn(kDefaultTessellationQuality);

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

TEST(CadTessellation, PolygonWithHolesCoversItsArea) {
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

// Part documents made of one generator.
std::shared_ptr<ModelDoc> OpenPart(const std::shared_ptr<Application>& app, const std::string& generator,
                                   const std::string& extra = "") {
  std::string error;
  auto doc = OpenDocumentText(app, R"({"format": "tvkasm", "version": 1, "type": "part", "part":
      {"name": "P", "bodies": [{"name": "B", "generator": )" + generator + "}]" + extra + "}}", "p", &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

const char* const kSolids[] = {
    R"({"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01})",
    R"({"kind": "bar", "length": 0.2, "width": 0.03, "thickness": 0.01, "hole_radius": 0.008})",
    R"({"kind": "cylinder", "radius": 1, "length": 2, "bore_radius": 0.5})",
    R"({"kind": "frustum", "radius_bottom": 2, "radius_top": 1, "length": 1})",
    R"({"kind": "sphere", "radius": 1})",
    R"({"kind": "torus", "major_radius": 3, "minor_radius": 1})",
};

TEST(CadTessellation, QualitySetsTheSegmentsOfATurn) {
  const struct {
    int quality, segments;
  } cases[] = {{1, 10}, {20, 32}, {50, 68}, {100, 128}};
  for (const auto& c : cases) EXPECT_EQ(SegmentsPerTurn(c.quality), c.segments) << c.quality;
  auto app = CreateApplication();
  auto doc = OpenPart(app, R"({"kind": "cylinder", "radius": 1, "length": 2})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetTessellationQuality(), 20);
  EXPECT_FALSE(doc->SetTessellationQuality(0));
  EXPECT_FALSE(doc->SetTessellationQuality(101));
  ASSERT_TRUE(doc->SetTessellationQuality(50));
  EXPECT_EQ(Of(doc->EntityByName("side")).count, 2 * 68);
}

// Every edge of a body's mesh is shared by exactly two triangles, walked once each way: the
// mesh is closed and consistently oriented.
TEST(CadTessellation, BodyMeshesAreClosedAndAreasWithinTheChordError) {
  for (const char* solid : kSolids) {
    for (int quality : {1, 20, 50}) {
      auto app = CreateApplication();
      auto doc = OpenPart(app, solid);
      ASSERT_TRUE(doc);
      doc->SetTessellationQuality(quality);
      std::map<std::array<long long, 6>, int> directed;
      auto key = [](const Vec3& p) {
        return std::array<long long, 3>{std::llround(p[0] * 1e9), std::llround(p[1] * 1e9), std::llround(p[2] * 1e9)};
      };
      for (const auto& body : doc->GetBodies()) {
        for (const auto& face : body->GetFaces()) {
          const Triangles t = Of(face);
          // The chord error of a turn of n segments on radius r is r (1 - cos(pi / n)): the
          // area of a face of size A and largest radius r is within 2 A (1 - cos(pi / n))
          // plus the polygon's loss.
          const double n = SegmentsPerTurn(quality);
          EXPECT_NEAR(t.Area(), face->GetArea(), face->GetArea() * (4 * (1 - std::cos(M_PI / n)) + 1e-12))
              << solid << " " << face->ModelName() << " q" << quality;
          for (int i = 0; i < t.count; ++i) {
            for (int k = 0; k < 3; ++k) {
              const auto a = key(t.Corner(i, k)), b = key(t.Corner(i, (k + 1) % 3));
              if (a == b) continue;
              ++directed[{a[0], a[1], a[2], b[0], b[1], b[2]}];
            }
          }
        }
      }
      int open = 0;
      for (const auto& [e, count] : directed) {
        const auto back = directed.find({e[3], e[4], e[5], e[0], e[1], e[2]});
        if (count != 1 || back == directed.end() || back->second != 1) ++open;
      }
      EXPECT_EQ(open, 0) << solid << " q" << quality;
    }
  }
}

// Mass properties computed from the bodies against their closed forms.
TEST(CadMassProperties, ComputedFromTheBodiesMatchClosedForms) {
  const double pi = M_PI;
  struct Case {
    const char* solid;
    double density, mass;
    Vec3 centre;
    std::array<double, 3> inertia;  // Ixx, Iyy, Izz about the centre
    double tolerance;               // relative
  };
  const double mb = 7800 * 0.1 * 0.02 * 0.01;
  // The bar: a box from -w/2 to L + w/2 less two holes at x = 0 and x = L.
  const double w = 0.03, t = 0.01, L = 0.2, rh = 0.008, lb = L + w;
  const double box_m = 7800 * lb * w * t, hole_m = 7800 * pi * rh * rh * t;
  const double bar_izz = box_m * (lb * lb + w * w) / 12 - 2 * (hole_m * rh * rh / 2 + hole_m * (L / 2) * (L / 2));
  const Case cases[] = {
      {R"({"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01})", 7800, 0.156, {0, 0, 0},
       {mb * (0.02 * 0.02 + 0.01 * 0.01) / 12, mb * (0.1 * 0.1 + 0.01 * 0.01) / 12, mb * (0.1 * 0.1 + 0.02 * 0.02) / 12},
       1e-9},
      {R"({"kind": "sphere", "radius": 1})", 1000, 1000 * 4 * pi / 3, {0, 0, 0},
       {0.4 * 1000 * 4 * pi / 3, 0.4 * 1000 * 4 * pi / 3, 0.4 * 1000 * 4 * pi / 3}, 1e-3},
      {R"({"kind": "cylinder", "radius": 1, "length": 2})", 1000, 1000 * 2 * pi, {0, 0, 1},
       {1000 * 2 * pi * (3 + 4) / 12, 1000 * 2 * pi * (3 + 4) / 12, 1000 * 2 * pi / 2}, 1e-3},
      {R"({"kind": "bar", "length": 0.2, "width": 0.03, "thickness": 0.01, "hole_radius": 0.008})", 7800,
       box_m - 2 * hole_m, {0.1, 0, 0.005}, {-1, -1, bar_izz}, 1e-3},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    auto doc = OpenPart(app, c.solid, R"(, "density": )" + std::to_string(c.density));
    ASSERT_TRUE(doc);
    auto m = doc->CreateMassProperty();
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->GetMass(), c.mass, c.mass * c.tolerance) << c.solid;
    const Vec3 centre = m->GetCenterOfMass();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], c.centre[k], 1e-6) << c.solid << " centre " << k;
    const auto inertia = m->GetMomentOfInertia();
    for (int k = 0; k < 3; ++k) {
      if (c.inertia[k] > 0) {
        EXPECT_NEAR(inertia[k], c.inertia[k], c.inertia[k] * c.tolerance) << c.solid << " I" << k;
      }
    }
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(inertia[k], 0, 1e-9 * (inertia[0] + inertia[1] + inertia[2])) << c.solid;
  }
}

// A tilted box: products of inertia follow Ixy = -integral of x y dm, and the principal axes
// come by ascending moment.
TEST(CadMassProperties, ProductsOfInertiaAndAscendingPrincipalAxes) {
  auto app = CreateApplication();
  // The box 0.1 x 0.02 x 0.01 turned by 45 degrees about z.
  const double c = std::sqrt(0.5);
  const std::string placement = R"({"origin": [0, 0, 0], "x_dir": [0.70710678118654752, 0.70710678118654752, 0],
      "y_dir": [-0.70710678118654752, 0.70710678118654752, 0]})";
  std::string error;
  auto doc = OpenDocumentText(app, R"({"format": "tvkasm", "version": 1, "type": "part", "part":
      {"name": "P", "bodies": [{"name": "B", "placement": )" + placement +
      R"(, "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01}}]}})", "p", &error);
  ASSERT_TRUE(doc) << error;
  auto m = doc->CreateMassProperty();
  const double mass = 0.156, ia = mass * (0.02 * 0.02 + 0.01 * 0.01) / 12, ib = mass * (0.1 * 0.1 + 0.01 * 0.01) / 12;
  const auto inertia = m->GetMomentOfInertia();
  // Along the long axis (1, 1, 0)/sqrt2 the moment is ia, across it ib: the tensor is
  // R diag(ia, ib, ic) R^T, whose off-diagonal term is (ia - ib) / 2.
  EXPECT_NEAR(inertia[3], (ia - ib) / 2, 1e-6 * ib);
  EXPECT_LT(inertia[3], 0);  // mass lies where x y > 0: -integral of x y dm is negative
  const auto axes = m->GetPrincipalAxes();
  EXPECT_NEAR(std::fabs(axes[0]), c, 1e-6);  // smallest moment: the long axis
  EXPECT_NEAR(std::fabs(axes[1]), c, 1e-6);
  EXPECT_NEAR(std::fabs(axes[8]), 1, 1e-6);  // largest: z
}

}  // namespace
