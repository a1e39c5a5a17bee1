// Nearest points on faces and edges, and the minimum distance between two entities.
#include "platform/cad/nearest.h"

#include <algorithm>
#include <cmath>

#include "platform/cad/math.h"

namespace tvk::cad {
namespace {

using P2 = std::array<double, 2>;
constexpr double kTwoPi = 6.28318530717958647692;

bool Finite(const Vec3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// An angle moved into [lo, hi] when the range is less than a turn: the nearer bound when it
// falls outside (angular distance).
double ClampAngle(double a, double lo, double hi) {
  // With a range of a whole turn or more, some equivalent of the angle fits, so only whole turns
  // are added or taken off. The 1e-12 lets a range that fell just short of a turn through rounding
  // count as full.
  if (hi - lo >= kTwoPi - 1e-12) {
    while (a < lo) a += kTwoPi;
    while (a >= lo + kTwoPi) a -= kTwoPi;
    return a;
  }
  double x = a;
  while (x < lo) x += kTwoPi;
  while (x >= lo + kTwoPi) x -= kTwoPi;
  if (x <= hi) return x;
  // Here x lies past hi but before lo + kTwoPi, in the gap left by the range. With lo = 0, hi = 1
  // and a = 4, to_hi is 3 and to_lo about 2.28, so lo is returned; a tie goes to hi.
  const double to_hi = x - hi, to_lo = lo + kTwoPi - x;
  return to_hi <= to_lo ? hi : lo;
}

// Frame of a surface: axial component a, radial distance r and angle u of a point.
struct Polar {
  double a, r, u;
};
Polar ToPolar(const SurfaceGeometry& s, const Vec3& p) {
  // The axis and x_dir must be unit length and perpendicular, since the plain dot products are
  // taken as lengths.
  const Vec3 d = Sub(p, s.origin);
  const double a = Dot(d, s.axis);
  const Vec3 radial = Sub(d, Mul(s.axis, a));
  const Vec3 y_dir = Cross(s.axis, s.x_dir);
  const double x = Dot(radial, s.x_dir), y = Dot(radial, y_dir);
  const double r = std::hypot(x, y);
  return {a, r, r > 0 ? std::atan2(y, x) : 0.0};
}

// (u, v) of the surface point nearest p, with u and v held inside `uv` (a face's bounds).
P2 SurfaceParams(const SurfaceGeometry& s, const Vec3& p, const std::array<double, 4>& uv) {
  // The bounds in `uv` are not applied to a plane; NearestOnFace trims the projection with the
  // loops instead.
  if (s.kind == SurfaceKind::kPlane) {
    const Vec3 d = Sub(p, s.origin);
    return {Dot(d, s.x_dir), Dot(d, Cross(s.axis, s.x_dir))};
  }
  const Polar q = ToPolar(s, p);
  const double u = q.r > 0 ? ClampAngle(q.u, uv[0], uv[1]) : uv[0];
  // Within the half-plane of u, the radial distance along the direction of u (negative when
  // u was moved to a bound on the other side).
  double r = q.r;
  // The remainder keeps a shift by whole turns from counting as a move. If u went from 4 to a
  // bound at 0, r becomes about -0.65 * q.r: the point lies behind the half-plane that v is then
  // measured in.
  if (q.r > 0 && std::fabs(std::remainder(u - q.u, kTwoPi)) > 1e-15) r = q.r * std::cos(u - q.u);
  double v = 0;
  switch (s.kind) {
    case SurfaceKind::kCylinder: v = q.a; break;
    case SurfaceKind::kCone: {
      const double t = std::tan(s.half_angle);
      // Foot of the perpendicular from (r, a) onto a straight line whose radius at height v is
      // s.radius - t * v. With t = 1, radius 2, a = 0 and r = 4, v is -1, where the line's radius
      // is 3. The slope sign must agree with EvaluateSurface.
      v = (q.a - t * (r - s.radius)) / (1 + t * t);
      break;
    }
    case SurfaceKind::kSphere: v = (q.r > 0 || q.a != 0) ? std::atan2(q.a, r) : 0.0; break;
    case SurfaceKind::kTorus: v = (r != s.radius || q.a != 0) ? std::atan2(q.a, r - s.radius) : 0.0; break;
    default: break;
  }
  // A torus's v is an angle that wraps, so the nearer bound may be reached the other way round;
  // for the other kinds v has plain ends.
  if (s.kind == SurfaceKind::kTorus) v = ClampAngle(v, uv[2], uv[3]);
  else v = std::clamp(v, uv[2], uv[3]);
  return {u, v};
}

bool InsideLoop(const Loop2& l, const P2& q) {
  // A point exactly on the circle counts as inside, for an outline and a hole alike.
  if (l.is_circle) return std::hypot(q[0] - l.centre[0], q[1] - l.centre[1]) <= l.radius;
  bool in = false;
  const auto& p = l.polygon;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // Even-odd test: each edge crossed by a ray towards larger first coordinates flips the answer.
    // Comparing the two ends with the same strict test counts a shared vertex once and skips level
    // edges, so the division never has a zero divisor.
    if ((p[i][1] > q[1]) != (p[j][1] > q[1]) &&
        q[0] < (p[j][0] - p[i][0]) * (q[1] - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0]) {
      in = !in;
    }
  }
  return in;
}

P2 NearestOnLoop(const Loop2& l, const P2& q) {
  if (l.is_circle) {
    const double dx = q[0] - l.centre[0], dy = q[1] - l.centre[1], d = std::hypot(dx, dy);
    // Every point of the circle is equally near its centre, so one is chosen and the division by d
    // is avoided.
    if (d == 0) return {l.centre[0] + l.radius, l.centre[1]};
    return {l.centre[0] + dx / d * l.radius, l.centre[1] + dy / d * l.radius};
  }
  // A polygon loop needs at least one point, because the first is read before the loop below runs.
  P2 best = l.polygon.front();
  double best_d = 1e300;
  const auto& p = l.polygon;
  for (size_t i = 0; i < p.size(); ++i) {
    const P2& a = p[i];
    const P2& b = p[(i + 1) % p.size()];
    const double ex = b[0] - a[0], ey = b[1] - a[1], len2 = ex * ex + ey * ey;
    // t is the foot of the perpendicular as a fraction of the edge. For a = (0, 0), b = (4, 0) and
    // q = (1, 3), it is 4 / 16 = 0.25, giving c = (1, 0). Repeated points have zero length and use
    // t = 0.
    double t = len2 > 0 ? ((q[0] - a[0]) * ex + (q[1] - a[1]) * ey) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const P2 c{a[0] + t * ex, a[1] + t * ey};
    const double d = std::hypot(q[0] - c[0], q[1] - c[1]);
    if (d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

// Nelder-Mead search of the smallest f over a box of `dims` (1 or 2) parameters.
P2 Minimise(const std::function<double(const P2&)>& f, P2 start, const std::array<double, 4>& range, int dims) {
  auto clamp = [&](P2 x) {
    x[0] = std::clamp(x[0], range[0], range[1]);
    if (dims > 1) x[1] = std::clamp(x[1], range[2], range[3]);
    return x;
  };
  const double step0 = (range[1] - range[0]) / 32, step1 = (range[3] - range[2]) / 32;
  std::vector<P2> x{start};
  x.push_back(clamp({start[0] + step0, start[1]}));
  if (dims > 1) x.push_back(clamp({start[0], start[1] + step1}));
  std::vector<double> fx;
  for (const P2& p : x) fx.push_back(f(p));
  // The simplex has one point more than there are parameters: two for an edge, three for a face.
  const size_t n = x.size();
  for (int iter = 0; iter < 400; ++iter) {
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fx[a] < fx[b]; });
    const size_t best = order.front(), worst = order.back();
    const double size = std::fabs(x[worst][0] - x[best][0]) + std::fabs(x[worst][1] - x[best][1]);
    if (size < 1e-15 * (1 + std::fabs(range[1] - range[0]) + std::fabs(range[3] - range[2]))) break;
    P2 centroid{0, 0};
    for (size_t i = 0; i < n; ++i) {
      if (i == worst) continue;
      centroid[0] += x[i][0] / (n - 1);
      centroid[1] += x[i][1] / (n - 1);
    }
    // Points on the line from the centroid through the worst point, held in the box: k = -1
    // reflects the worst point, -2 goes twice as far, 0.5 pulls it halfway in. With centroid 2 and
    // worst 4 these give 0, -2 and 3 before clamping.
    auto along = [&](double k) {
      return clamp({centroid[0] + k * (x[worst][0] - centroid[0]), centroid[1] + k * (x[worst][1] - centroid[1])});
    };
    const P2 r = along(-1);
    const double fr = f(r);
    if (fr < fx[best]) {
      const P2 e = along(-2);
      const double fe = f(e);
      if (fe < fr) x[worst] = e, fx[worst] = fe;
      else x[worst] = r, fx[worst] = fr;
    } else if (fr < fx[order[n - 2]]) {
      // With two points the second worst is also the best, so this branch is taken only in a
      // search over two parameters.
      x[worst] = r, fx[worst] = fr;
    } else {
      const P2 c = along(0.5);
      const double fc = f(c);
      if (fc < fx[worst]) {
        x[worst] = c, fx[worst] = fc;
      } else {
        // No trial helped, so the other points move halfway to the best one. Midpoints of points
        // in the box stay in it, so no clamp is needed.
        for (size_t i = 0; i < n; ++i) {
          if (i == best) continue;
          x[i] = {(x[i][0] + x[best][0]) / 2, (x[i][1] + x[best][1]) / 2};
          fx[i] = f(x[i]);
        }
      }
    }
  }
  // Only points other than the best are ever replaced, so the result is no worse than the start.
  size_t best = 0;
  for (size_t i = 1; i < n; ++i) {
    if (fx[i] < fx[best]) best = i;
  }
  return x[best];
}

// The parameter of a curve without a closed-form projection (an ellipse, a polyline) nearest
// to p within [lo, hi]: the best of fine samples, then narrowed by golden sections around it.
double NearestParameterBySearch(const CurveGeometry& c, const Vec3& p, double lo, double hi) {
  constexpr int kSamples = 512;
  auto gap = [&](double t) { return Norm(Sub(EvaluateCurve(c, t), p)); };
  double best = lo, best_gap = gap(lo);
  for (int k = 1; k <= kSamples; ++k) {
    const double t = lo + (hi - lo) * k / kSamples;
    const double g = gap(t);
    if (g < best_gap) best_gap = g, best = t;
  }
  const double step = (hi - lo) / kSamples;
  // The bracket reaches one sample to each side of the best: with a step of 1 and the best at 37
  // it is [36, 38], cut off at lo and hi.
  double a = std::max(lo, best - step), b = std::min(hi, best + step);
  const double golden = (std::sqrt(5.0) - 1) / 2;
  for (int k = 0; k < 100 && b - a > 1e-15 * (1 + std::fabs(a)); ++k) {
    const double x1 = b - golden * (b - a), x2 = a + golden * (b - a);
    if (gap(x1) < gap(x2)) b = x2;
    else a = x1;
  }
  const double t = (a + b) / 2;
  // Golden sections assume a single dip in the bracket; where that fails, the best sample is still
  // returned.
  return gap(t) <= best_gap ? t : best;
}

}  // namespace

std::optional<FacePoint> NearestOnSurface(const SurfaceGeometry& s, const Vec3& p) {
  if (s.kind == SurfaceKind::kMesh || !Finite(p)) return std::nullopt;
  const double big = 1e300;
  // A u range of exactly one turn means u is never moved to a bound, and the wide v range leaves a
  // cylinder's or cone's v free.
  const P2 uv = SurfaceParams(s, p, {-kTwoPi / 2, kTwoPi / 2, -big, big});
  FacePoint out;
  out.u = uv[0];
  out.v = uv[1];
  if (s.kind == SurfaceKind::kSphere) out.v = std::clamp(out.v, -kTwoPi / 4, kTwoPi / 4);
  Vec3 normal;
  EvaluateSurface(s, out.u, out.v, out.point, normal);
  return out;
}

std::optional<FacePoint> NearestOnFace(const FaceGeom& f, const Vec3& p) {
  const SurfaceGeometry& s = f.surface;
  if (s.kind == SurfaceKind::kMesh || !Finite(p)) return std::nullopt;
  P2 uv = SurfaceParams(s, p, f.uv);
  if (s.kind == SurfaceKind::kPlane) {
    // Inside the outline and outside every hole: the projection; else the nearest point of
    // a loop.
    bool inside = InsideLoop(f.outer, uv);
    for (const Loop2& h : f.holes) inside = inside && !InsideLoop(h, uv);
    if (!inside) {
      // The same search serves a point beyond the outline and one in a hole. With concentric
      // circles of radius 10 and 2, a point 1 from the centre is 9 from the outline and 1 from the
      // hole, so it goes to the hole's rim.
      P2 best = NearestOnLoop(f.outer, uv);
      double best_d = std::hypot(best[0] - uv[0], best[1] - uv[1]);
      for (const Loop2& h : f.holes) {
        const P2 c = NearestOnLoop(h, uv);
        const double d = std::hypot(c[0] - uv[0], c[1] - uv[1]);
        if (d < best_d) best_d = d, best = c;
      }
      uv = best;
    }
  }
  FacePoint out;
  out.u = uv[0];
  out.v = uv[1];
  Vec3 normal;
  EvaluateSurface(s, out.u, out.v, out.point, normal);
  return out;
}

std::optional<EdgePoint> NearestOnEdge(const EdgeGeom& e, const Vec3& p) {
  if (!Finite(p)) return std::nullopt;
  const CurveGeometry& c = e.curve;
  // t0 may be greater than t1 on an edge that runs backwards, while the clamps need ordered
  // bounds.
  const double lo = std::min(e.t0, e.t1), hi = std::max(e.t0, e.t1);
  EdgePoint out;
  if (c.kind == CurveKind::kLine) {
    // The dot product is the parameter itself, so the direction must be unit length.
    out.t = std::clamp(Dot(Sub(p, c.origin), c.direction), lo, hi);
  } else if (c.kind == CurveKind::kOther || c.kind == CurveKind::kEllipse) {
    out.t = NearestParameterBySearch(c, p, lo, hi);
  } else {
    // The remaining kinds are handled as arcs, with direction as the axis and t as the angle from
    // x_dir. On the axis all angles are equally near, so lo is used.
    const Vec3 d = Sub(p, c.origin);
    const Vec3 y_dir = Cross(c.direction, c.x_dir);
    const double x = Dot(d, c.x_dir), y = Dot(d, y_dir);
    out.t = (x != 0 || y != 0) ? ClampAngle(std::atan2(y, x), lo, hi) : lo;
  }
  out.point = EvaluateCurve(c, out.t);
  return out;
}

std::vector<Vec3> EdgePoints(const EdgeGeom& e, int segments) {
  int n = 1;
  if (e.curve.kind == CurveKind::kOther) {
    n = std::max<int>(1, static_cast<int>(e.curve.points.size()) - 1);
  } else if (e.curve.kind != CurveKind::kLine) {
    // A quarter turn at 64 segments gives 16 steps; the 1e-9 stops rounding error from lifting
    // that to 17.
    n = std::max(1, static_cast<int>(std::ceil(std::fabs(e.t1 - e.t0) / kTwoPi * segments - 1e-9)));
  }
  std::vector<Vec3> out;
  for (int k = 0; k <= n; ++k) out.push_back(EvaluateCurve(e.curve, e.t0 + (e.t1 - e.t0) * k / n));
  return out;
}

std::optional<DistanceResult> MinimumDistance(const DistanceShape& a_in, const DistanceShape& b_in) {
  // Search over the parameters of the shape with fewer of them; project onto the other.
  const bool swap = b_in.dims < a_in.dims;
  // For a face and a vertex the vertex becomes `a`, so a single projection onto the face gives the
  // answer.
  const DistanceShape& a = swap ? b_in : a_in;
  const DistanceShape& b = swap ? a_in : b_in;
  auto gap = [&](const P2& t, Vec3* on_a, Vec3* on_b) {
    const Vec3 x = a.at(t[0], t[1]);
    const auto y = b.project(x);
    // A failed projection counts as a huge gap, so the search turns away from it and the check on
    // the seeds can tell when none succeeded.
    if (!y) return 1e300;
    if (on_a) *on_a = x;
    if (on_b) *on_b = *y;
    return Norm(Sub(x, *y));
  };
  std::vector<std::pair<double, P2>> seeds;
  // The seed grid has 96 points on an edge, 32 by 32 on a face and one for a vertex, with both
  // ends of each range included.
  const int n0 = a.dims >= 1 ? (a.dims == 1 ? 96 : 32) : 1, n1 = a.dims == 2 ? 32 : 1;
  for (int i = 0; i < n0; ++i) {
    for (int j = 0; j < n1; ++j) {
      const P2 t{a.range[0] + (a.range[1] - a.range[0]) * (n0 > 1 ? double(i) / (n0 - 1) : 0),
                 a.range[2] + (a.range[3] - a.range[2]) * (n1 > 1 ? double(j) / (n1 - 1) : 0)};
      seeds.emplace_back(gap(t, nullptr, nullptr), t);
    }
  }
  std::sort(seeds.begin(), seeds.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  if (seeds.empty() || !(seeds.front().first < 1e300)) return std::nullopt;
  DistanceResult best;
  best.distance = 1e300;
  // The gap can have several local minima, so the four best seeds are each refined and the
  // smallest result kept. A vertex has nothing to refine.
  const size_t tries = a.dims == 0 ? 1 : std::min<size_t>(4, seeds.size());
  for (size_t k = 0; k < tries; ++k) {
    const P2 t = a.dims == 0 ? seeds[k].second
                             : Minimise([&](const P2& q) { return gap(q, nullptr, nullptr); }, seeds[k].second,
                                        a.range, a.dims);
    DistanceResult r;
    r.distance = gap(t, &r.on_a, &r.on_b);
    if (r.distance < best.distance) best = r;
  }
  // Puts the points back in the caller's order after the shapes were exchanged.
  if (swap) std::swap(best.on_a, best.on_b);
  return best;
}

}  // namespace tvk::cad
