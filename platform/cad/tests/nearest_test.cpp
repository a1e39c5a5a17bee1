// Nearest points on faces and edges, face parameters back onto trimmed faces, and the
// minimum distance between entities (the cam example's contact).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/cad/math.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;

// The generator text is pasted in unquoted, so it must be a complete JSON object. A failed opening
// is recorded with its message and still returns null; callers that go on to use the document have
// to check it first.
std::shared_ptr<ModelDoc> OpenSolid(const std::shared_ptr<Application>& app, const std::string& generator) {
  std::string error;
  auto doc = OpenDocumentText(app, R"({"format": "tvkasm", "version": 1, "type": "part", "part":
      {"name": "P", "bodies": [{"name": "B", "generator": )" + generator + "}]}}", "p", &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

bool Finite(const Vec3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

TEST(CadNearest, ClosestPointOfAFace) {
  // The unit direction of (2, 2, 0) is (s, s, 0), which is where the unit sphere's case expects
  // its answer.
  const double s = std::sqrt(0.5);
  struct Case {
    const char* what;
    const char* generator;
    const char* face;
    Vec3 query, expected;
  };
  // The box is centred on the origin (top at z = 1), while the cylinder stands on z = 0 (top at z
  // = 2). The cone's side in the xz plane is the line x + z = 2, so (2, 0, 1) drops
  // perpendicularly onto (1.5, 0, 0.5). For the torus, (0, 5, 2) lies (0, 2, 2) from the tube's
  // centre (0, 3, 0); that offset, of length sqrt(8), is shortened to the minor radius 1.
  const Case cases[] = {
      {"plane, above", R"({"kind": "box", "size_x": 2, "size_y": 2, "size_z": 2})", "top", {0.3, -0.2, 5}, {0.3, -0.2, 1}},
      {"plane, beside its outline", R"({"kind": "box", "size_x": 2, "size_y": 2, "size_z": 2})", "top", {3, 0.5, 2},
       {1, 0.5, 1}},
      {"plane, over its hole", R"({"kind": "cylinder", "radius": 1, "length": 2, "bore_radius": 0.5})", "top",
       {0.1, 0, 3}, {0.5, 0, 2}},
      {"cylinder from outside", R"({"kind": "cylinder", "radius": 1, "length": 2})", "side", {3, 0, 1}, {1, 0, 1}},
      {"cylinder from inside", R"({"kind": "cylinder", "radius": 1, "length": 2})", "side", {0, 0.5, 0.5}, {0, 1, 0.5}},
      {"cylinder beyond its end", R"({"kind": "cylinder", "radius": 1, "length": 2})", "side", {0, -2, 5}, {0, -1, 2}},
      {"cylinder, a point on the axis", R"({"kind": "cylinder", "radius": 1, "length": 2})", "side", {0, 0, 1},
       {1, 0, 1}},
      {"cone", R"({"kind": "frustum", "radius_bottom": 2, "radius_top": 1, "length": 1})", "side", {2, 0, 1},
       {1.5, 0, 0.5}},
      {"sphere", R"({"kind": "sphere", "radius": 1})", "surface", {2, 2, 0}, {s, s, 0}},
      {"sphere centre", R"({"kind": "sphere", "radius": 1})", "surface", {0, 0, 0}, {1, 0, 0}},
      {"torus", R"({"kind": "torus", "major_radius": 3, "minor_radius": 1})", "surface", {0, 5, 2},
       {0, 3 + 2 / std::sqrt(8.0), 2 / std::sqrt(8.0)}},
      {"torus, inner side", R"({"kind": "torus", "major_radius": 3, "minor_radius": 1})", "surface", {1, 0, 0},
       {2, 0, 0}},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    auto doc = OpenSolid(app, c.generator);
    ASSERT_TRUE(doc) << c.what;
    auto face = As<Face>(doc->EntityByName(c.face));
    ASSERT_TRUE(face) << c.what;
    Vec3 got{};
    ASSERT_TRUE(face->GetClosestPointOn(c.query, got)) << c.what;
    ASSERT_TRUE(Finite(got)) << c.what;
    // The point on the axis and the sphere's centre have many nearest points: any one at the
    // right distance serves.
    if (std::string(c.what).find("axis") != std::string::npos || std::string(c.what) == "sphere centre") {
      EXPECT_NEAR(Norm(Sub(got, c.query)), Norm(Sub(c.expected, c.query)), 1e-12) << c.what;
    } else {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-12) << c.what << " " << k;
    }
    // Starting from NaN means that parameters left unset by a call that reports success cannot
    // pass, as EXPECT_NEAR fails on NaN.
    double u = NAN, v = NAN;
    // The raw query goes in, not the point found above, so this call must project and trim by
    // itself. Over the hole, (0.1, 0, 3) has to give the parameters of (0.5, 0, 2). Where many
    // points are nearest, both calls must choose the same one.
    ASSERT_TRUE(face->GetParametersAt(c.query, u, v)) << c.what;
    Vec3 back, normal;
    ASSERT_TRUE(face->GetSurface()->Evaluate(u, v, back, normal));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], got[k], 1e-12) << c.what;
  }
  auto app = CreateApplication();
  auto doc = OpenSolid(app, R"({"kind": "sphere", "radius": 1})");
  Vec3 out{};
  // A NaN coordinate has no nearest point, so the call must report failure.
  EXPECT_FALSE(As<Face>(doc->EntityByName("surface"))->GetClosestPointOn({NAN, 0, 0}, out));
}

// An 11 x 11 sampling of an annulus's (u, v) box: the samples over the hole, and those
// outside the disc, come back elsewhere and are dropped; the others are kept as they are.
TEST(CadNearest, AnnulusSamplingDropsThePointsOverTheHole) {
  auto app = CreateApplication();
  auto doc = OpenSolid(app, R"({"kind": "cylinder", "radius": 1, "length": 2, "bore_radius": 0.5})");
  auto face = As<Face>(doc->EntityByName("top"));
  ASSERT_TRUE(face);
  const auto b = face->GetUVBounds();
  int kept = 0, expected = 0;
  for (int i = 0; i <= 10; ++i) {
    for (int j = 0; j <= 10; ++j) {
      // The bounds are ordered u min, u max, v min, v max. Across a box from -1 to 1 the samples
      // stand 0.2 apart, both ends included.
      const double u = b[0] + (b[1] - b[0]) * i / 10, v = b[2] + (b[3] - b[2]) * j / 10;
      Vec3 point, normal;
      ASSERT_TRUE(face->GetSurface()->Evaluate(u, v, point, normal));
      double bu = 0, bv = 0;
      ASSERT_TRUE(face->GetParametersAt(point, bu, bv));
      // A sample on the face comes back unchanged; one over the hole moves to the rim, as (0.2, 0)
      // goes to (0.5, 0), 0.3 away.
      const bool on_face = std::hypot(bu - u, bv - v) < 1e-12;
      const double r = std::hypot(u, v);
      // The margin keeps samples lying on a rim, such as (0.6, 0.8), from being lost to rounding.
      const bool in_annulus = r >= 0.5 - 1e-12 && r <= 1 + 1e-12;
      EXPECT_EQ(on_face, in_annulus) << u << " " << v;
      kept += on_face;
      expected += in_annulus;
    }
  }
  EXPECT_EQ(kept, expected);
  EXPECT_GT(kept, 0);
  // The 3 x 3 block reaches only hypot(0.2, 0.2) = 0.28 from the centre, well inside the hole's
  // 0.5.
  EXPECT_LT(kept, 121 - 9);  // at least the 3 x 3 samples around the centre are dropped
}

TEST(CadNearest, SurfaceEvaluationAtAPointAndEdges) {
  auto app = CreateApplication();
  auto doc = OpenSolid(app, R"({"kind": "cylinder", "radius": 1, "length": 2})");
  auto surface = As<Face>(doc->EntityByName("side"))->GetSurface();
  Vec3 point, normal;
  double u = 0, v = 0;
  // Beyond the face's end: the whole surface goes on.
  ASSERT_TRUE(surface->EvaluateAtPoint({0, 3, 7}, point, normal, u, v));
  EXPECT_NEAR(point[1], 1, 1e-12);
  EXPECT_NEAR(point[2], 7, 1e-12);
  EXPECT_NEAR(normal[1], 1, 1e-12);
  // u is the angle about the axis, a quarter turn towards +y; v is the height, not clamped to the
  // face's end at 2.
  EXPECT_NEAR(u, M_PI / 2, 1e-12);
  EXPECT_NEAR(v, 7, 1e-12);
  // A circular edge: its nearest point and its points at the document's quality.
  doc->SetTessellationQuality(50);
  auto top_edge = As<Edge>(doc->EntityByName("top_edge"));
  if (!top_edge) {
    for (const auto& e : As<Face>(doc->EntityByName("side"))->GetEdges()) {
      // The rims lie at z = 0 and z = 2, so a start above 1 picks the top one.
      if (e->GetStartPoint()[2] > 1) top_edge = e;
    }
  }
  ASSERT_TRUE(top_edge);
  Vec3 c{};
  double t = 0;
  ASSERT_TRUE(top_edge->GetClosestPointOn({0, -5, 9}, c, t));
  EXPECT_NEAR(c[0], 0, 1e-12);
  EXPECT_NEAR(c[1], -1, 1e-12);
  EXPECT_NEAR(c[2], 2, 1e-12);
  const auto points = top_edge->GetTessellation();
  // This count holds for the quality of 50 set above, so the quality must be set before the edge
  // is tessellated.
  EXPECT_EQ(points.size(), 69u);
  for (const Vec3& p : points) EXPECT_NEAR(std::hypot(p[0], p[1]), 1, 1e-12);
}

TEST(CadNearest, MinimumDistanceBetweenEntitiesInAssemblyCoordinates) {
  auto app = CreateApplication();
  auto doc = tvk_cad_test::OpenExample(app, "cam");
  ASSERT_TRUE(doc);
  auto cam = FindComponentByPath(doc, "Came-1")->GetModelDoc()->EntityByName("side");
  auto follower = FindComponentByPath(doc, "Poussoir-1")->GetModelDoc()->EntityByName("side_0");
  // No distance is negative, so a result left unset would fail the check for 0.
  double d = -1;
  Vec3 a{}, b{};
  ASSERT_TRUE(doc->GetMinimumDistance(cam, follower, d, a, b));
  // The cam: a disc of radius 0.04 about (0, 0.01); the follower's flat face at y = 0.05.
  EXPECT_NEAR(d, 0, 1e-9);
  EXPECT_NEAR(a[1], 0.05, 1e-9);
  // The tolerance on x is looser because the disc is almost flat at the contact: moving 9e-6
  // sideways opens the gap by only about 1e-9.
  EXPECT_NEAR(a[0], 0, 1e-3);
  // Lifted by 1 mm, the follower stands 1 mm away.
  auto comp = FindComponentByPath(doc, "Poussoir-1");
  Placement p = comp->GetPlacement();
  // Element 10 is the y of the placement's origin, in metres.
  p[10] += 0.001;
  ASSERT_TRUE(comp->SetPlacement(p));
  // The entities are swapped, and the output points with them: b still receives the follower's
  // point, now at 0.05 + 0.001.
  ASSERT_TRUE(doc->GetMinimumDistance(follower, cam, d, b, a));
  EXPECT_NEAR(d, 0.001, 1e-9);
  EXPECT_NEAR(b[1], 0.051, 1e-9);
  // A vertex and an edge; a plane and nothing.
  auto corner = FindComponentByPath(doc, "Poussoir-1")->GetModelDoc()->EntityByName("bottom_0");
  if (corner) {
    ASSERT_TRUE(doc->GetMinimumDistance(corner, cam, d, a, b));
    // Whatever the distance is, the two points returned must lie exactly that far apart.
    EXPECT_NEAR(Norm(Sub(a, b)), d, 1e-12);
  }
  EXPECT_FALSE(doc->GetMinimumDistance(cam, nullptr, d, a, b));
  auto other = CreateApplication();
  auto other_doc = tvk_cad_test::OpenExample(other, "cam");
  // The same face of the same example, but from a document of another application, must be
  // refused.
  EXPECT_FALSE(doc->GetMinimumDistance(
      cam, FindComponentByPath(other_doc, "Came-1")->GetModelDoc()->EntityByName("side"), d, a, b));
}

}  // namespace
