// Tessellation of faces: planar faces with holes by the GLU tessellator, simple outlines by
// ear clipping, grids for curved faces.
#include "platform/cad/tessellation.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/cad/math.h"
#include "platform/cad/nearest.h"

namespace tvk::cad {
namespace {

using P2 = std::array<double, 2>;
constexpr double kPi = 3.14159265358979323846;

double Cross2(const P2& o, const P2& a, const P2& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}


bool InTriangle(const P2& q, const P2& a, const P2& b, const P2& c) {
  return Cross2(a, b, q) >= 0 && Cross2(b, c, q) >= 0 && Cross2(c, a, q) >= 0;
}

// True when segments (a, b) and (c, d) cross at a point inside both.
bool SegmentsCross(const P2& a, const P2& b, const P2& c, const P2& d) {
  const double d1 = Cross2(c, d, a), d2 = Cross2(c, d, b), d3 = Cross2(a, b, c), d4 = Cross2(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Joins each hole to the loop by a bridge from its rightmost point to the nearest loop
// point it sees, so that one loop (with the bridge walked twice) remains.
std::vector<int> MergeHoles(const std::vector<P2>& pts, std::vector<int> loop,
                            std::vector<std::vector<int>> holes) {
  std::sort(holes.begin(), holes.end(), [&pts](const std::vector<int>& a, const std::vector<int>& b) {
    auto right = [&pts](const std::vector<int>& h) {
      double x = -1e300;
      for (int i : h) x = std::max(x, pts[i][0]);
      return x;
    };
    return right(a) > right(b);
  });
  for (size_t h = 0; h < holes.size(); ++h) {
    const std::vector<int>& hole = holes[h];
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i) {
      if (pts[hole[i]][0] > pts[hole[m]][0]) m = i;
    }
    const P2& pm = pts[hole[m]];
    // The nearest loop point whose bridge crosses no edge of the loop or of a hole left.
    size_t best = loop.size();
    double best_d = 1e300;
    for (size_t i = 0; i < loop.size(); ++i) {
      const P2& pi = pts[loop[i]];
      const double d = std::hypot(pi[0] - pm[0], pi[1] - pm[1]);
      if (d >= best_d) continue;
      bool clear = true;
      auto check = [&](const std::vector<int>& l) {
        for (size_t k = 0; clear && k < l.size(); ++k) {
          if (SegmentsCross(pm, pi, pts[l[k]], pts[l[(k + 1) % l.size()]])) clear = false;
        }
      };
      check(loop);
      for (size_t g = h; clear && g < holes.size(); ++g) check(holes[g]);
      if (clear) {
        best = i;
        best_d = d;
      }
    }
    if (best == loop.size()) continue;  // no clear bridge: the hole is left out
    std::vector<int> merged(loop.begin(), loop.begin() + static_cast<long>(best) + 1);
    for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(m + k) % hole.size()]);
    merged.insert(merged.end(), loop.begin() + static_cast<long>(best), loop.end());
    loop = std::move(merged);
  }
  return loop;
}

std::vector<int> EarClip(const std::vector<P2>& pts, std::vector<int> loop) {
  std::vector<int> out;
  size_t guard = 0;
  while (loop.size() > 3 && guard < loop.size()) {
    bool clipped = false;
    for (size_t i = 0; i < loop.size(); ++i) {
      const size_t ip = (i + loop.size() - 1) % loop.size(), in = (i + 1) % loop.size();
      const P2 &a = pts[loop[ip]], &b = pts[loop[i]], &c = pts[loop[in]];
      if (Cross2(a, b, c) <= 0) continue;  // reflex or flat
      bool empty = true;
      for (size_t k = 0; empty && k < loop.size(); ++k) {
        if (k == ip || k == i || k == in) continue;
        const P2& q = pts[loop[k]];
        // Bridge points repeat a corner: a repeated corner is not inside.
        if (q == a || q == b || q == c) continue;
        if (InTriangle(q, a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.insert(out.end(), {loop[ip], loop[i], loop[in]});
      loop.erase(loop.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    guard = clipped ? 0 : guard + 1;
    if (!clipped) break;  // a degenerate rest: stop rather than loop
  }
  if (loop.size() == 3 && Cross2(pts[loop[0]], pts[loop[1]], pts[loop[2]]) > 0) {
    out.insert(out.end(), {loop[0], loop[1], loop[2]});
  }
  return out;
}

std::vector<P2> LoopPoints(const Loop2& l, bool ccw, int segments) {
  std::vector<P2> p = l.polygon;
  if (l.is_circle) {
    p.clear();
    for (int k = 0; k < segments; ++k) {
      const double t = 2 * kPi * k / segments;
      p.push_back({l.centre[0] + l.radius * std::cos(t), l.centre[1] + l.radius * std::sin(t)});
    }
  }
  if ((SignedPolygonArea(p) > 0) != ccw) std::reverse(p.begin(), p.end());
  return p;
}

// Triangles of a plane face with holes by the GLU tessellator (no GL context needed): the
// edge-flag callback makes it emit plain triangles, never fans or strips. Answers index
// triples into `pts`; nothing when the tessellator fails or has to add points.
struct GluRun {
  const std::vector<P2>* pts = nullptr;
  std::vector<int> triangles;
  bool failed = false;
};

void GLAPIENTRY OnVertex(void* data, void* run) {
  static_cast<GluRun*>(run)->triangles.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
}
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnError(GLenum, void* run) { static_cast<GluRun*>(run)->failed = true; }
void GLAPIENTRY OnCombine(GLdouble[3], void*[4], GLfloat[4], void** out, void* run) {
  // Loops of a face never cross: a point to add means a bad outline.
  static_cast<GluRun*>(run)->failed = true;
  *out = nullptr;
}

std::vector<int> GluTriangles(const std::vector<P2>& pts, const std::vector<std::vector<int>>& loops) {
  GLUtesselator* tess = gluNewTess();
  if (!tess) return {};
  GluRun run;
  run.pts = &pts;
  using Callback = void(GLAPIENTRY*)();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&OnBegin));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&OnEnd));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
  gluTessNormal(tess, 0, 0, 1);
  std::vector<std::array<GLdouble, 3>> coords(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) coords[i] = {pts[i][0], pts[i][1], 0};
  gluTessBeginPolygon(tess, &run);
  for (const auto& loop : loops) {
    gluTessBeginContour(tess);
    for (int i : loop) gluTessVertex(tess, coords[i].data(), reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  if (run.failed || run.triangles.size() % 3 != 0) return {};
  return run.triangles;
}

void Emit(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& na, const Vec3& nb, const Vec3& nc,
          std::vector<double>& corners, std::vector<double>& normals) {
  for (const Vec3* p : {&a, &b, &c}) corners.insert(corners.end(), p->begin(), p->end());
  for (const Vec3* n : {&na, &nb, &nc}) normals.insert(normals.end(), n->begin(), n->end());
}

// The surface's own normal at the point of it nearest to p (its axis when p has none).
Vec3 SurfaceNormalNear(const SurfaceGeometry& s, const Vec3& p) {
  const auto at = NearestOnSurface(s, p);
  if (!at) return s.axis;
  Vec3 point, normal;
  EvaluateSurface(s, at->u, at->v, point, normal);
  return normal;
}

}  // namespace

int SegmentsPerTurn(int quality) {
  const int q = std::clamp(quality, 1, 100);
  return 8 + (12 * q + 9) / 10;  // integer ceiling of 1.2 q
}

std::vector<int> TriangulatePolygon(const std::vector<P2>& outer, const std::vector<std::vector<P2>>& holes) {
  if (outer.size() < 3 || !(SignedPolygonArea(outer) > 0)) return {};
  std::vector<P2> pts = outer;
  std::vector<int> loop;
  for (size_t i = 0; i < outer.size(); ++i) loop.push_back(static_cast<int>(i));
  std::vector<std::vector<int>> hole_loops;
  for (const auto& h : holes) {
    std::vector<int> l;
    for (const P2& p : h) {
      l.push_back(static_cast<int>(pts.size()));
      pts.push_back(p);
    }
    if (l.size() >= 3) hole_loops.push_back(l);
  }
  // Faces with holes go through the GLU tessellator; ear clipping serves simple outlines and
  // stands in when the tessellator refuses.
  if (!hole_loops.empty()) {
    std::vector<std::vector<int>> loops{loop};
    loops.insert(loops.end(), hole_loops.begin(), hole_loops.end());
    std::vector<int> tri = GluTriangles(pts, loops);
    if (!tri.empty()) return tri;
  }
  return EarClip(pts, MergeHoles(pts, loop, hole_loops));
}

int TessellateFace(const FaceGeom& f, int segments, std::vector<double>& corners, std::vector<double>& normals) {
  segments = std::max(segments, 3);
  const size_t before = corners.size();
  const SurfaceGeometry& s = f.surface;
  const double sense = f.reversed ? -1.0 : 1.0;
  if (s.kind != SurfaceKind::kMesh && !f.triangles.empty()) {
    // A face of a file cut across its (u, v) rectangle: its own triangles, each corner's
    // normal that of the surface there.
    for (size_t i = 0; i + 8 < f.triangles.size(); i += 9) {
      Vec3 p[3], n[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = {f.triangles[i + 3 * k], f.triangles[i + 3 * k + 1], f.triangles[i + 3 * k + 2]};
        n[k] = Mul(SurfaceNormalNear(s, p[k]), sense);
      }
      Emit(p[0], p[1], p[2], n[0], n[1], n[2], corners, normals);
    }
  } else if (s.kind == SurfaceKind::kMesh) {
    for (size_t i = 0; i + 8 < f.mesh.size(); i += 9) {
      const Vec3 a{f.mesh[i], f.mesh[i + 1], f.mesh[i + 2]}, b{f.mesh[i + 3], f.mesh[i + 4], f.mesh[i + 5]},
          c{f.mesh[i + 6], f.mesh[i + 7], f.mesh[i + 8]};
      const Vec3 n = Mul(Unit(Cross(Sub(b, a), Sub(c, a))), sense);
      Emit(a, b, c, n, n, n, corners, normals);
    }
  } else if (s.kind == SurfaceKind::kPlane) {
    // In (u, v) the plane's normal points towards the viewer: loops run counter-clockwise.
    std::vector<P2> outer = LoopPoints(f.outer, true, segments);
    std::vector<std::vector<P2>> holes;
    for (const Loop2& h : f.holes) holes.push_back(LoopPoints(h, false, segments));
    std::vector<P2> pts = outer;
    for (const auto& h : holes) pts.insert(pts.end(), h.begin(), h.end());
    const std::vector<int> tri = TriangulatePolygon(outer, holes);
    const Vec3 y_dir = Cross(s.axis, s.x_dir);
    const Vec3 n = Mul(s.axis, sense);
    auto at = [&](int i) { return Add(s.origin, Add(Mul(s.x_dir, pts[i][0]), Mul(y_dir, pts[i][1]))); };
    for (size_t k = 0; k + 2 < tri.size(); k += 3) {
      if (f.reversed) Emit(at(tri[k]), at(tri[k + 2]), at(tri[k + 1]), n, n, n, corners, normals);
      else Emit(at(tri[k]), at(tri[k + 1]), at(tri[k + 2]), n, n, n, corners, normals);
    }
  } else {
    // A grid over the (u, v) rectangle: a whole turn gets `segments` steps, a part of a turn
    // its share (at least one step).
    auto steps = [segments](double span) {
      return std::max(1, static_cast<int>(std::ceil(std::fabs(span) / (2 * kPi) * segments - 1e-9)));
    };
    const int nu = steps(f.uv[1] - f.uv[0]);
    const int nv = s.kind == SurfaceKind::kSphere || s.kind == SurfaceKind::kTorus ? steps(f.uv[3] - f.uv[2]) : 1;
    const auto& uv = f.uv;
    for (int i = 0; i < nu; ++i) {
      for (int j = 0; j < nv; ++j) {
        Vec3 p[4], n[4];
        for (int k = 0; k < 4; ++k) {
          const double u = uv[0] + (uv[1] - uv[0]) * (i + (k == 1 || k == 2)) / nu;
          const double v = uv[2] + (uv[3] - uv[2]) * (j + (k >= 2)) / nv;
          EvaluateSurface(s, u, v, p[k], n[k]);
          n[k] = Mul(n[k], sense);
        }
        // Corners 0 (u0 v0), 1 (u1 v0), 2 (u1 v1), 3 (u0 v1): counter-clockwise seen from
        // the surface's outward side for these parametrisations.
        const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : order) {
          const int a = t[0], b = f.reversed ? t[2] : t[1], c = f.reversed ? t[1] : t[2];
          // Poles of a sphere give flat triangles: skip them.
          const Vec3 ab = Sub(p[b], p[a]), ac = Sub(p[c], p[a]);
          if (Norm(Cross(ab, ac)) <= 1e-12 * (Dot(ab, ab) + Dot(ac, ac))) continue;
          Emit(p[a], p[b], p[c], n[a], n[b], n[c], corners, normals);
        }
      }
    }
  }
  return static_cast<int>((corners.size() - before) / 9);
}

}  // namespace tvk::cad
