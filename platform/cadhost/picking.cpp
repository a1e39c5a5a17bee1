// Picking by projection of the scene onto the view.
#include "platform/cadhost/picking.h"

#include <cmath>
#include <limits>

#include "platform/cad/math.h"

namespace tvk::cadhost {

using namespace tvk::cad;

namespace {

// Finds what lies under a pixel by testing, in order, points, polylines and faces. PickAt first
// casts a ray through the triangles to get the depth of the nearest face, then projects points and
// lines to the screen and keeps the closest one within the pick distance that this face does not
// hide. The face itself is the answer only when neither points nor lines gave one.
bool Allowed(const PickFilter& filter, int type) { return filter.empty() || filter.count(type) != 0; }

// Distance along the ray to a triangle (Moeller-Trumbore); infinity when missed.
double HitTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e1 = Sub(b, a), e2 = Sub(c, a);
  const Vec3 p = Cross(d, e2);
  const double det = Dot(e1, p);
  // A ray parallel to the triangle, or a triangle without area, gives a determinant near zero; the
  // divisions below would then yield infinities or NaN.
  if (std::fabs(det) < 1e-18) return std::numeric_limits<double>::infinity();
  const Vec3 t = Sub(o, a);
  const double u = Dot(t, p) / det;
  if (u < 0 || u > 1) return std::numeric_limits<double>::infinity();
  const Vec3 q = Cross(t, e1);
  const double v = Dot(d, q) / det;
  if (v < 0 || u + v > 1) return std::numeric_limits<double>::infinity();
  const double dist = Dot(e2, q) / det;
  return dist >= 0 ? dist : std::numeric_limits<double>::infinity();
}

}  // namespace

Pick PickAt(const Scene& scene, const Camera& camera, double px, double py, const PickFilter& filter) {
  // The nearest face under the pixel gives the depth beyond which nothing is seen.
  Vec3 origin{}, dir{};
  camera.Ray(px, py, origin, dir);
  double front = std::numeric_limits<double>::infinity();
  const SceneFace* face = nullptr;
  for (const auto& f : scene.faces) {
    for (size_t k = 0; k + 8 < f.corners.size(); k += 9) {
      auto corner = [&](size_t i) { return Vec3{f.corners[k + i], f.corners[k + i + 1], f.corners[k + i + 2]}; };
      const double t = HitTriangle(origin, dir, corner(0), corner(3), corner(6));
      // The filter is not consulted here: a face hides what is behind it even when faces may not
      // be picked.
      if (t < front) front = t, face = &f;
    }
  }
  // Depth of the face in the camera's terms (Project's third value).
  const double front_depth = std::isfinite(front) ? camera.Project(Add(origin, Mul(dir, front)))[2]
                                                  : std::numeric_limits<double>::infinity();
  double diag = 0;
  if (scene.has_box) diag = Norm({scene.box[3] - scene.box[0], scene.box[4] - scene.box[1], scene.box[5] - scene.box[2]});
  // With a diagonal of 0.2 and a scale of 1000 the slack is 0.0002 + 0.002 = 0.0022. Without it,
  // rounding would hide the edges and vertices that bound the front face.
  const double slack = 1e-3 * diag + 2 / camera.Scale();  // items on the face itself are seen
  auto visible = [&](double depth) { return depth <= front_depth + slack; };

  Pick best;
  double best_d = kPickPixels;
  auto points = [&](const std::vector<ScenePoint>& list) {
    for (const auto& p : list) {
      if (!Allowed(filter, p.selection_type)) continue;
      const Vec3 s = camera.Project(p.point);
      const double d = std::hypot(s[0] - px, s[1] - py);
      // A hidden point leaves best_d as it was, so it cannot shut out a visible one farther from
      // the pixel. On equal distances the later point wins.
      if (d <= best_d && visible(s[2])) best_d = d, best = {p.entity, p.component, p.selection_type};
    }
  };
  points(scene.vertices);
  points(scene.sketch_points);
  if (best.entity) return best;

  best_d = kPickPixels;
  auto lines = [&](const std::vector<SceneLine>& list) {
    for (const auto& l : list) {
      if (!Allowed(filter, l.selection_type)) continue;
      for (size_t i = 0; i + 1 < l.points.size(); ++i) {
        const Vec3 a = camera.Project(l.points[i]), b = camera.Project(l.points[i + 1]);
        const double vx = b[0] - a[0], vy = b[1] - a[1], len2 = vx * vx + vy * vy;
        // A segment seen end-on projects to a single point; t = 0 then measures the distance to
        // that point instead of dividing by zero.
        double t = len2 > 0 ? ((px - a[0]) * vx + (py - a[1]) * vy) / len2 : 0;
        // Keeps the nearest point on the segment: from (0,0) to (10,0), pixel (13,4) gives t =
        // 1.3, clamped to 1, and a distance of 5, which is a miss.
        t = std::fmax(0, std::fmin(1, t));
        const double d = std::hypot(a[0] + t * vx - px, a[1] + t * vy - py);
        // Depth is taken at that nearest point, so a partly hidden edge can still be picked where
        // it shows.
        const double depth = a[2] + t * (b[2] - a[2]);
        if (d <= best_d && visible(depth)) best_d = d, best = {l.entity, l.component, l.selection_type};
      }
    }
  };
  lines(scene.edges);
  lines(scene.sketch_lines);
  if (best.entity) return best;

  if (face && Allowed(filter, kSelFace)) return {face->face, face->component, kSelFace};
  return {};
}

}  // namespace tvk::cadhost
