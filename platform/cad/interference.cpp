// Interference of bodies with FCL on shrunk triangle meshes, and ray parity for enclosure.
#include "platform/cad/interference.h"

#include <fcl/fcl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/cad/math.h"
#include "platform/cad/tessellation.h"

namespace tvk::cad {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Shrinking beyond the chord error: faces that touch are kept apart by twice this.
constexpr double kContactMargin = 1e-7;

struct Mesh {
  std::vector<Vec3> corners;  // three per triangle, placed
};

// The largest distance between a curve or surface of the body and the chords that stand for
// it: r (1 - cos(pi / n)) for the largest radius of the body.
double ChordError(const BodyGeom& g, int segments) {
  double r = 0;
  for (const FaceGeom& f : g.faces) {
    const SurfaceGeometry& s = f.surface;
    switch (s.kind) {
      case SurfaceKind::kPlane:
        if (f.outer.is_circle) r = std::max(r, f.outer.radius);
        for (const Loop2& h : f.holes) {
          if (h.is_circle) r = std::max(r, h.radius);
        }
        break;
      case SurfaceKind::kCone: {
        const double t = std::tan(s.half_angle);
        r = std::max({r, std::fabs(s.radius - t * f.uv[2]), std::fabs(s.radius - t * f.uv[3])});
        break;
      }
      case SurfaceKind::kTorus: r = std::max(r, s.radius + s.radius2); break;
      case SurfaceKind::kMesh: break;
      default: r = std::max(r, s.radius);
    }
  }
  return r * (1 - std::cos(kPi / segments));
}

// Displacement of a corner that moves every face meeting there inward by `shrink`: d with
// d . n = -shrink for each independent face normal n (d a combination of them).
Vec3 Inward(const std::vector<Vec3>& normals, double shrink) {
  std::vector<Vec3> basis;
  for (const Vec3& n : normals) {
    if (basis.size() == 3) break;
    std::vector<Vec3> trial = basis;
    trial.push_back(n);
    // Keep n when it is independent of the normals kept (Gram determinant).
    double g[3][3] = {};
    for (size_t i = 0; i < trial.size(); ++i) {
      for (size_t j = 0; j < trial.size(); ++j) g[i][j] = Dot(trial[i], trial[j]);
    }
    double det = 0;
    if (trial.size() == 1) det = g[0][0];
    if (trial.size() == 2) det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
    if (trial.size() == 3) {
      det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
            g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    }
    if (det > 1e-6) basis = trial;
  }
  // Solve G lambda = -shrink (1, ..., 1) by Cramer's rule, d = sum lambda_i n_i.
  const size_t k = basis.size();
  if (k == 0) return {};
  if (k == 1) return Mul(basis[0], -shrink);
  double g[3][3] = {};
  for (size_t i = 0; i < k; ++i) {
    for (size_t j = 0; j < k; ++j) g[i][j] = Dot(basis[i], basis[j]);
  }
  double lambda[3] = {};
  if (k == 2) {
    const double det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
    lambda[0] = -shrink * (g[1][1] - g[0][1]) / det;
    lambda[1] = -shrink * (g[0][0] - g[1][0]) / det;
  } else {
    auto det3 = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double det = det3(g);
    for (int c = 0; c < 3; ++c) {
      double m[3][3];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = j == c ? -shrink : g[i][j];
      }
      lambda[c] = det3(m) / det;
    }
  }
  Vec3 d{};
  for (size_t i = 0; i < k; ++i) d = Add(d, Mul(basis[i], lambda[i]));
  return d;
}

// The body's triangles placed; with a shrink, each corner moved inward so that every face
// through it moves by the shrink (faces stay joined at their edges).
Mesh PlacedMesh(const PlacedBody& b, double shrink) {
  std::vector<Vec3> corners, normals;
  std::vector<double> c, n;
  for (const FaceGeom& f : b.geom.faces) {
    c.clear();
    n.clear();
    TessellateFace(f, kInterferenceSegments, c, n);
    for (size_t k = 0; k + 2 < c.size(); k += 3) {
      corners.push_back({c[k], c[k + 1], c[k + 2]});
      normals.push_back({n[k], n[k + 1], n[k + 2]});
    }
  }
  // The distinct normals of the faces at each corner position.
  auto key = [](const Vec3& p) {
    return std::array<long long, 3>{std::llround(p[0] * 1e10), std::llround(p[1] * 1e10), std::llround(p[2] * 1e10)};
  };
  std::map<std::array<long long, 3>, std::vector<Vec3>> at;
  for (size_t i = 0; i < corners.size(); ++i) {
    auto& list = at[key(corners[i])];
    bool known = false;
    for (const Vec3& m : list) known = known || Dot(m, normals[i]) > 1 - 1e-9;
    if (!known) list.push_back(normals[i]);
  }
  Mesh m;
  for (const Vec3& p : corners) {
    const Vec3 moved = shrink > 0 ? Add(p, Inward(at[key(p)], shrink)) : p;
    m.corners.push_back(TransformPoint(b.placement, moved));
  }
  return m;
}

std::shared_ptr<fcl::CollisionGeometryd> Model(const Mesh& m) {
  auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
  std::vector<fcl::Vector3d> points;
  std::vector<fcl::Triangle> triangles;
  for (size_t i = 0; i + 2 < m.corners.size(); i += 3) {
    for (size_t k = 0; k < 3; ++k) points.emplace_back(m.corners[i + k][0], m.corners[i + k][1], m.corners[i + k][2]);
    triangles.emplace_back(i, i + 1, i + 2);
  }
  model->beginModel();
  model->addSubModel(points, triangles);
  model->endModel();
  return model;
}

// Crossings of the ray from p along d with the triangles (Moller-Trumbore).
int Crossings(const Mesh& m, const Vec3& p, const Vec3& d) {
  int count = 0;
  for (size_t i = 0; i + 2 < m.corners.size(); i += 3) {
    const Vec3 e1 = Sub(m.corners[i + 1], m.corners[i]), e2 = Sub(m.corners[i + 2], m.corners[i]);
    const Vec3 h = Cross(d, e2);
    const double a = Dot(e1, h);
    if (std::fabs(a) < 1e-300) continue;
    const Vec3 s = Sub(p, m.corners[i]);
    const double u = Dot(s, h) / a;
    if (u < 0 || u > 1) continue;
    const Vec3 q = Cross(s, e1);
    const double v = Dot(d, q) / a;
    if (v < 0 || u + v > 1) continue;
    if (Dot(e2, q) / a > 0) ++count;
  }
  return count;
}

// True when a point of `inner` lies inside the closed mesh `outer`.
bool Encloses(const Mesh& outer, const Mesh& inner) {
  if (inner.corners.empty() || outer.corners.empty()) return false;
  // A direction unlikely to graze an edge of a generated mesh.
  const Vec3 d = Unit(Vec3{0.5773502691896258, 0.5345224838248488, 0.6172133998483676});
  return Crossings(outer, inner.corners.front(), d) % 2 == 1;
}

}  // namespace

bool BodiesInterfere(const PlacedBody& a, const PlacedBody& b) {
  const Mesh ma = PlacedMesh(a, ChordError(a.geom, kInterferenceSegments) + kContactMargin);
  const Mesh mb = PlacedMesh(b, ChordError(b.geom, kInterferenceSegments) + kContactMargin);
  if (ma.corners.empty() || mb.corners.empty()) return false;
  fcl::CollisionObjectd oa(Model(ma)), ob(Model(mb));
  fcl::CollisionRequestd request;
  fcl::CollisionResultd result;
  fcl::collide(&oa, &ob, request, result);
  if (result.isCollision()) return true;
  return Encloses(mb, ma) || Encloses(ma, mb);
}

}  // namespace tvk::cad
