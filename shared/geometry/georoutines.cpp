// Plain geometric routines on arrays of doubles: vectors, angles, plane frames, 4x4 matrices
// with Crout LU inversion, 2-D intersections and the polyline node list.
#include "shared/geometry/georoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Shortest vector that still has a direction for `GeoNormalize`: below it a difference of
// model coordinates is rounding noise.
constexpr double kLengthTolerance = 1e-10;
// Squared-distance threshold of `GeoSamePoint`, absolute near the origin, relative elsewhere.
constexpr double kSamePointTolerance = 1e-20;
// Stand-in for an exactly zero pivot, kept so that determinants of singular matrices stay
// finite and tiny.
constexpr double kTinyPivot = 1e-20;
// A pivot smaller than this fraction of its row's largest element is rounding noise of a
// singular matrix (about 1e4 times double precision times the order), never a real pivot of
// a frame or placement matrix.
constexpr double kRelativePivotTolerance = 1e-12;
// Below this |n.x| and |n.y| the normal is taken as near the z axis and the y axis is used
// to build a perpendicular, so that the cross product never gets short.
constexpr double kNearZAxis = 0.015625;
// Relative threshold of the discriminant and determinant tests of the 2-D intersections.
constexpr double kRelativeRootTolerance = 1e-10;
constexpr double kTwoPi = 6.283185307179586;

double& at(double* M, int r, int c) { return M[4 * r + c]; }
double at(const double* M, int r, int c) { return M[4 * r + c]; }

void copy3(double* r, const double* a) { std::memmove(r, a, 3 * sizeof(double)); }

// acos of a cosine that rounding may have pushed just outside [-1, 1].
double clampedAcos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

// Crout decomposition as `GeoLUDecompose`; also gives the smallest pivot relative to the
// largest element of its row, the measure of singularity.
int decompose(double* a, int* perm, double* parity, double* smallestScaledPivot) {
  double scale[4];
  for (int i = 0; i < 4; ++i) {
    double big = 0.0;
    for (int j = 0; j < 4; ++j) big = std::max(big, std::fabs(at(a, i, j)));
    if (big == 0.0) return 0;
    scale[i] = 1.0 / big;
  }
  *parity = 1.0;
  *smallestScaledPivot = HUGE_VAL;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = at(a, i, j);
      for (int k = 0; k < i; ++k) sum -= at(a, i, k) * at(a, k, j);
      at(a, i, j) = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i < 4; ++i) {
      double sum = at(a, i, j);
      for (int k = 0; k < j; ++k) sum -= at(a, i, k) * at(a, k, j);
      at(a, i, j) = sum;
      double weighted = scale[i] * std::fabs(sum);
      if (weighted >= big) {
        big = weighted;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 0; k < 4; ++k) std::swap(at(a, imax, k), at(a, j, k));
      *parity = -*parity;
      scale[imax] = scale[j];
    }
    perm[j] = imax;
    *smallestScaledPivot = std::min(*smallestScaledPivot, big);
    if (at(a, j, j) == 0.0) at(a, j, j) = kTinyPivot;
    if (j != 3) {
      double inv = 1.0 / at(a, j, j);
      for (int i = j + 1; i < 4; ++i) at(a, i, j) *= inv;
    }
  }
  return kGeoOk;
}

// Roots of A t^2 + B t + C = 0 by the rules of the 2-D intersections; returns the count.
int quadraticRoots(double A, double B, double C, double* t1, double* t2) {
  if (A == 0.0) {
    if (B == 0.0) return 0;
    *t1 = -C / B;
    return 1;
  }
  double disc = B * B - 4.0 * A * C;
  if (std::fabs(disc) < kRelativeRootTolerance * std::max(B * B, std::fabs(4.0 * A * C))) {
    *t1 = -B / (2.0 * A);
    return 1;
  }
  if (disc < 0.0) return 0;
  double root = std::sqrt(disc);
  *t1 = (-B - root) / (2.0 * A);
  *t2 = *t1 + root / A;
  return 2;
}

// Intersections of the line a x + b y + c = 0 with the conic q (u^2, u v, v^2, u, v, 1):
// the line is solved for the coordinate with the larger coefficient and substituted.
int lineConic(double* out, const GeoLine* line, const double* q) {
  std::fill(out, out + 6, 0.0);
  const double a = line->a, b = line->b, c = line->c;
  bool solveForY = std::fabs(a) <= std::fabs(b);
  // The other coordinate s = k1 t + k0, t the free one; the conic is symmetric in roles
  // once its u and v coefficients are swapped.
  double k1 = solveForY ? -a / b : -b / a;
  double k0 = solveForY ? -c / b : -c / a;
  double tt = solveForY ? q[0] : q[2], ss = solveForY ? q[2] : q[0];
  double t1c = solveForY ? q[3] : q[4], s1c = solveForY ? q[4] : q[3];
  double A = tt + q[1] * k1 + ss * k1 * k1;
  double B = q[1] * k0 + 2.0 * ss * k1 * k0 + t1c + s1c * k1;
  double C = ss * k0 * k0 + s1c * k0 + q[5];
  double roots[2] = {0.0, 0.0};
  int count = quadraticRoots(A, B, C, &roots[0], &roots[1]);
  for (int i = 0; i < count; ++i) {
    double t = roots[i], s = k1 * t + k0;
    out[3 * i] = solveForY ? t : s;
    out[3 * i + 1] = solveForY ? s : t;
  }
  return count;
}

// Parameter of P along p0 to p1, measured on x, or on y when the x extent is 0.
bool segmentParameter(const double* P, const GeoLine* line, double* t) {
  double dx = line->p1[0] - line->p0[0], dy = line->p1[1] - line->p0[1];
  if (dx != 0.0) {
    *t = (P[0] - line->p0[0]) / dx;
    return true;
  }
  if (dy != 0.0) {
    *t = (P[1] - line->p0[1]) / dy;
    return true;
  }
  return false;
}

}  // namespace

void GeoSub(double* r, const double* a, const double* b) {
  for (int i = 0; i < 3; ++i) r[i] = a[i] - b[i];
}

void GeoAdd(double* r, const double* a, const double* b) {
  for (int i = 0; i < 3; ++i) r[i] = a[i] + b[i];
}

void GeoScale(double* r, double s, const double* a) {
  for (int i = 0; i < 3; ++i) r[i] = s * a[i];
}

int GeoCross(double* r, const double* a, const double* b) {
  double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  copy3(r, c);
  return kGeoOk;
}

double GeoDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double GeoSquaredLength(const double* a) { return GeoDot(a, a); }
double GeoLength(const double* a) { return std::sqrt(GeoDot(a, a)); }

double GeoDistance(const double* a, const double* b) {
  double d[3];
  GeoSub(d, a, b);
  return GeoLength(d);
}

int GeoNormalize(double* r, const double* a) {
  double len = GeoLength(a);
  if (len <= kLengthTolerance) return 0;
  GeoScale(r, 1.0 / len, a);
  return kGeoOk;
}

int GeoCrossNormalized(double* r, const double* a, const double* b) {
  GeoCross(r, a, b);
  return GeoNormalize(r, r);
}

int GeoSamePoint(const double* a, const double* b) {
  double d[3];
  GeoSub(d, a, b);
  double q = GeoSquaredLength(d);
  double la = GeoSquaredLength(a), lb = GeoSquaredLength(b);
  double m = la > lb ? la : lb;
  double measure = m >= kSamePointTolerance ? q / m : q;
  return measure < kSamePointTolerance ? 1 : 0;
}

int GeoAngleAround(double* angle, const double* u, const double* v, const double* axis) {
  double lengths = GeoLength(u) * GeoLength(v);
  if (lengths == 0.0) {
    *angle = 0.0;
    return 0;
  }
  *angle = clampedAcos(GeoDot(u, v) / lengths);
  double c[3];
  GeoCross(c, u, v);
  double s = GeoDot(c, axis);
  if (s == 0.0) return 0;
  if (s < 0.0) *angle = -*angle;
  return kGeoOk;
}

double GeoAngleNormalize(double x) {
  if (x >= 0.0) return x - std::floor(x / kTwoPi) * kTwoPi;
  return x - std::ceil(x / kTwoPi - 1.0) * kTwoPi;
}

int GeoPerpendicular(double* r, const double* n) {
  double p[3];
  if (std::fabs(n[0]) < kNearZAxis && std::fabs(n[1]) < kNearZAxis) {
    p[0] = n[2], p[1] = 0.0, p[2] = -n[0];
  } else {
    p[0] = -n[1], p[1] = n[0], p[2] = 0.0;
  }
  copy3(r, p);
  return GeoNormalize(r, r);
}

int GeoLineFromPoints(GeoLine* line, const double* p0, const double* p1) {
  double d[3];
  GeoSub(d, p1, p0);
  double len = GeoLength(d);
  if (len == 0.0) return 0;
  copy3(line->p0, p0);
  copy3(line->p1, p1);
  GeoScale(line->d, 1.0 / len, d);
  return kGeoOk;
}

int GeoPlaneNormalRaw(double* n, const double* A, const double* B, const double* C) {
  double ab[3], ac[3];
  GeoSub(ab, B, A);
  GeoSub(ac, C, A);
  return GeoCross(n, ab, ac);
}

int GeoPlaneNormal(double* n, const double* A, const double* B, const double* C) {
  double ab[3], ac[3];
  GeoSub(ab, B, A);
  GeoSub(ac, C, A);
  return GeoCrossNormalized(n, ab, ac);
}

namespace {
// Identity, then the plane axes u, v and the normal n as columns (plane to world) or as
// rows (world to plane). The identity is kept when n lies along z.
int frameFromNormal(double* M, const double* n, bool asRows) {
  GeoMatrix4Identity(M);
  if (n[0] == 0.0 && n[1] == 0.0) return kGeoOk;
  double u[3], v[3];
  if (!GeoPerpendicular(u, n) || !GeoCrossNormalized(v, n, u)) return 0;
  const double* axes[3] = {u, v, n};
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) (asRows ? at(M, a, k) : at(M, k, a)) = axes[a][k];
  return kGeoOk;
}
}  // namespace

int GeoFrameFromNormal(double* M, const double* n) { return frameFromNormal(M, n, false); }
int GeoFrameRowsFromNormal(double* M, const double* n) { return frameFromNormal(M, n, true); }

void GeoMatrix4Identity(double* M) {
  for (int i = 0; i < 16; ++i) M[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void GeoMatrix4Product(double* R, const double* A, const double* B) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += at(A, i, k) * at(B, k, j);
      at(R, i, j) = sum;
    }
}

void GeoTransformPoint(double* dst, const double* src, const double* M, int direction) {
  double r[3];
  for (int i = 0; i < 3; ++i) {
    double t = direction ? 0.0 : at(M, i, 3);
    r[i] = at(M, i, 0) * src[0] + at(M, i, 1) * src[1] + at(M, i, 2) * src[2] + t;
  }
  copy3(dst, r);
}

int GeoLUDecompose(double* M, int* permutation, double* parity) {
  double smallest;
  return decompose(M, permutation, parity, &smallest);
}

void GeoLUSolve(const double* LU, const int* permutation, double* b) {
  int first = -1;
  for (int i = 0; i < 4; ++i) {
    int ip = permutation[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= at(LU, i, j) * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = 3; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < 4; ++j) sum -= at(LU, i, j) * b[j];
    b[i] = sum / at(LU, i, i);
  }
}

int GeoMatrix4Inverse(double* R, const double* M) {
  double lu[16], inverse[16];
  std::memcpy(lu, M, sizeof lu);
  int perm[4];
  double parity, smallestPivot;
  if (!decompose(lu, perm, &parity, &smallestPivot)) return 0;
  if (smallestPivot < kRelativePivotTolerance) return 0;
  for (int j = 0; j < 4; ++j) {
    double col[4] = {0.0, 0.0, 0.0, 0.0};
    col[j] = 1.0;
    GeoLUSolve(lu, perm, col);
    for (int i = 0; i < 4; ++i) at(inverse, i, j) = col[i];
  }
  std::memcpy(R, inverse, sizeof inverse);
  return kGeoOk;
}

double GeoMatrix4Determinant(const double* M) {
  double lu[16];
  std::memcpy(lu, M, sizeof lu);
  int perm[4];
  double parity;
  if (!GeoLUDecompose(lu, perm, &parity)) return 0.0;
  return parity * at(lu, 0, 0) * at(lu, 1, 1) * at(lu, 2, 2) * at(lu, 3, 3);
}

void GeoMatrix4Translation(double* M, double tx, double ty, double tz) {
  GeoMatrix4Identity(M);
  at(M, 0, 3) = tx;
  at(M, 1, 3) = ty;
  at(M, 2, 3) = tz;
}

namespace {
// Identity with the rotation by a in the plane of axes i, j (j towards i turned by +a).
void planeRotation(double* M, int i, int j, double a) {
  GeoMatrix4Identity(M);
  at(M, i, i) = at(M, j, j) = std::cos(a);
  at(M, j, i) = std::sin(a);
  at(M, i, j) = -std::sin(a);
}
}  // namespace

void GeoMatrix4RotationX(double* M, double a) { planeRotation(M, 1, 2, a); }
void GeoMatrix4RotationY(double* M, double a) { planeRotation(M, 2, 0, a); }
void GeoMatrix4RotationZ(double* M, double a) { planeRotation(M, 0, 1, a); }

void GeoRotationZAbout(double* M, const double* p, double a) {
  double to[16], from[16], rot[16], tmp[16];
  GeoMatrix4Translation(to, p[0], p[1], p[2]);
  GeoMatrix4Translation(from, -p[0], -p[1], -p[2]);
  GeoMatrix4RotationZ(rot, a);
  GeoMatrix4Product(tmp, rot, from);
  GeoMatrix4Product(M, to, tmp);
}

void GeoMatrix4Scale(double* M, double s) {
  for (int i = 0; i < 16; ++i) M[i] *= s;
}

double GeoAngleZ(const double* M) {
  double a = clampedAcos(at(M, 0, 0));
  return at(M, 1, 0) < 0.0 ? kTwoPi - a : a;
}

int GeoProjectOnPlane(double* result, const double* Q, const double* A, const double* B,
                      const double* C) {
  double n[3], M[16], Mi[16], q[3];
  if (!GeoPlaneNormal(n, A, B, C)) return 0;
  if (!GeoFrameFromNormal(M, n)) return 0;
  for (int r = 0; r < 3; ++r) at(M, r, 3) = A[r];
  if (!GeoMatrix4Inverse(Mi, M)) return 0;
  GeoTransformPoint(q, Q, Mi, 0);
  q[2] = 0.0;
  GeoTransformPoint(result, q, M, 0);
  return kGeoOk;
}

double GeoDistanceToPlane(const double* P, const double* A, const double* B, const double* C) {
  double foot[3];
  if (!GeoProjectOnPlane(foot, P, A, B, C)) return 0.0;
  return GeoDistance(P, foot);
}

double GeoPointLineDistance(const double* P, const GeoLine* line) {
  double v[3];
  GeoSub(v, P, line->p0);
  double along = GeoDot(v, line->d);
  return std::sqrt(std::max(0.0, GeoDot(v, v) - along * along));
}

void GeoPointOnCircle(double* r, const GeoArc* arc, double a) {
  r[0] = arc->centre[0] + arc->radius * std::cos(a);
  r[1] = arc->centre[1] + arc->radius * std::sin(a);
  r[2] = 0.0;
}

int GeoLineEquation2d(GeoLine* line, const double* p0, const double* p1) {
  if (p0[0] == p1[0] && p0[1] == p1[1]) return 0;
  line->a = p1[1] - p0[1];
  line->b = p0[0] - p1[0];
  line->c = -(line->a * p0[0] + line->b * p0[1]);
  return kGeoOk;
}

int GeoLineIntersect2d(double* r, const GeoLine* l1, const GeoLine* l2) {
  double det = l1->a * l2->b - l2->a * l1->b;
  if (std::fabs(det) <= kRelativeRootTolerance) return 0;
  r[0] = (l1->b * l2->c - l2->b * l1->c) / det;
  r[1] = (l2->a * l1->c - l1->a * l2->c) / det;
  r[2] = 0.0;
  return kGeoOk;
}

int GeoLineCircle2d(double* out, const GeoLine* line, const GeoArc* circle) {
  const double cx = circle->centre[0], cy = circle->centre[1], r = circle->radius;
  // (x - cx)^2 + (y - cy)^2 - r^2 as a conic in (x, y).
  double conic[6] = {1.0, 0.0, 1.0, -2.0 * cx, -2.0 * cy, cx * cx + cy * cy - r * r};
  return lineConic(out, line, conic);
}

int GeoCircleCircle2d(double* out, const GeoArc* c1, const GeoArc* c2) {
  const double x1 = c1->centre[0], y1 = c1->centre[1], x2 = c2->centre[0], y2 = c2->centre[1];
  if (x1 == x2 && y1 == y2) {
    std::fill(out, out + 6, 0.0);
    return -1;
  }
  GeoLine radical{};
  radical.a = 2.0 * (x2 - x1);
  radical.b = 2.0 * (y2 - y1);
  radical.c = (x1 * x1 + y1 * y1 - c1->radius * c1->radius) -
              (x2 * x2 + y2 * y2 - c2->radius * c2->radius);
  return GeoLineCircle2d(out, &radical, c1);
}

int GeoConicOfFrame(double* conic, const double* M, double R) {
  const double m22 = at(M, 2, 2);
  if (m22 == 0.0) return 0;
  // Z = 0 gives w = -(m20 u + m21 v + t2) / m22; then X = a1 u + b1 v + c1, Y likewise.
  auto eliminated = [&](int row, double* k) {
    double f = at(M, row, 2) / m22;
    k[0] = at(M, row, 0) - f * at(M, 2, 0);
    k[1] = at(M, row, 1) - f * at(M, 2, 1);
    k[2] = at(M, row, 3) - f * at(M, 2, 3);
  };
  double X[3], Y[3];
  eliminated(0, X);
  eliminated(1, Y);
  conic[0] = X[0] * X[0] + Y[0] * Y[0];
  conic[1] = 2.0 * (X[0] * X[1] + Y[0] * Y[1]);
  conic[2] = X[1] * X[1] + Y[1] * Y[1];
  conic[3] = 2.0 * (X[0] * X[2] + Y[0] * Y[2]);
  conic[4] = 2.0 * (X[1] * X[2] + Y[1] * Y[2]);
  conic[5] = X[2] * X[2] + Y[2] * Y[2] - R * R;
  return kGeoOk;
}

int GeoLineConic2d(double* out, const GeoLine* line, const double* conic) {
  return lineConic(out, line, conic);
}

int GeoInSegmentRange(const double* P, const GeoLine* line) {
  double t;
  if (!segmentParameter(P, line, &t)) return 0;
  return (t >= 0.0 && t <= 1.0) ? kGeoOk : 0;
}

int GeoFoot2d(double* r, const double* P, const double* p0, const double* p1) {
  double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
  double len2 = dx * dx + dy * dy;
  if (len2 == 0.0) return 0;
  double t = ((P[0] - p0[0]) * dx + (P[1] - p0[1]) * dy) / len2;
  r[0] = p0[0] + t * dx;
  r[1] = p0[1] + t * dy;
  r[2] = 0.0;
  return kGeoOk;
}

int GeoNearestOnLine(double* r, const double* P, const double* p0, const double* p1) {
  double n[3];
  if (!GeoPlaneNormal(n, P, p0, p1)) {
    double p[3] = {P[0], P[1], P[2]};
    if (GeoSamePoint(p0, p1)) p[0] = p0[0], p[1] = p0[1];
    copy3(r, p);
    return kGeoOk;
  }
  double M[16], Mi[16];
  if (!GeoFrameFromNormal(M, n)) return 0;
  for (int i = 0; i < 3; ++i) at(M, i, 3) = p0[i];
  if (!GeoMatrix4Inverse(Mi, M)) return 0;
  double lp[3], l0[3], l1[3], foot[3];
  GeoTransformPoint(lp, P, Mi, 0);
  GeoTransformPoint(l0, p0, Mi, 0);
  GeoTransformPoint(l1, p1, Mi, 0);
  if (!GeoFoot2d(foot, lp, l0, l1)) return 0;
  foot[2] = l0[2];
  GeoTransformPoint(r, foot, M, 0);
  return kGeoOk;
}

int GeoNearestOnSegment(double* r, const double* P, const double* p0, const double* p1) {
  double foot[3];
  if (!GeoNearestOnLine(foot, P, p0, p1)) return 0;
  GeoLine segment{};
  copy3(segment.p0, p0);
  copy3(segment.p1, p1);
  double t;
  if (!GeoInSegmentRange(foot, &segment) && segmentParameter(foot, &segment, &t)) {
    copy3(foot, t < 0.0 ? p0 : p1);
  }
  copy3(r, foot);
  return kGeoOk;
}

int GeoArcFromBulge(GeoArc* arc, const double* p0, const double* p1, double bulge) {
  if (bulge == 0.0) return 0;
  double k = (1.0 / bulge - bulge) / 2.0;
  arc->centre[0] = (p0[0] + p1[0] - (p1[1] - p0[1]) * k) / 2.0;
  arc->centre[1] = ((p1[0] - p0[0]) * k + p0[1] + p1[1]) / 2.0;
  arc->centre[2] = 0.0;
  arc->radius = GeoDistance(p0, arc->centre);
  return kGeoOk;
}

GeoNode* GeoNodeNew(unsigned size) {
  if (size < sizeof(GeoNode)) size = sizeof(GeoNode);
  return static_cast<GeoNode*>(std::calloc(1, size));
}

int GeoNodeAdd(GeoNode** list, GeoNode* node, char where) {
  if (where == 'H') {
    node->next = *list;
    *list = node;
    return kGeoOk;
  }
  if (where != 'E') return 0;
  node->next = nullptr;
  GeoNode** tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return kGeoOk;
}

int GeoNodeRemove(GeoNode** list, GeoNode* node) {
  for (GeoNode** link = list; *link; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      node->next = nullptr;
      return kGeoOk;
    }
  }
  return 0;
}

int GeoNodeFree(GeoNode* node) {
  std::free(node);
  return kGeoOk;
}

GeoNode*& GeoPolylineList() {
  static GeoNode* list = nullptr;
  return list;
}

void GeoPolylineListClear() {
  GeoNode*& list = GeoPolylineList();
  while (list) {
    GeoNode* next = list->next;
    GeoNodeFree(list);
    list = next;
  }
}

int GeoPolylineToList(const double* vertices, int count, bool closed) {
  int edges = closed ? count : count - 1;
  for (int e = 0; e < edges; ++e) {
    const double* from = vertices + 4 * e;
    const double* to = vertices + 4 * ((e + 1) % count);
    GeoNode* node = GeoNodeNew(sizeof(GeoNode));
    if (!node) return 0;
    GeoLineFromPoints(&node->line, from, to);
    double bulge = from[3];
    if (bulge != 0.0 && GeoArcFromBulge(&node->arc, from, to, bulge)) {
      node->arcSign = bulge > 0.0 ? 1 : -1;
    }
    GeoNodeAdd(&GeoPolylineList(), node, 'E');
  }
  return kGeoOk;
}
