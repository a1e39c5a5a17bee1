// Vectors, clipping box, circle tangents and symmetric eigen-decomposition.
#include "addin/cad/geometry.h"

#include "shared/geometry/georoutines.h"

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

// Provides the numeric base for geometry recognition: vector arithmetic, clipping of a segment to
// a box, tangents between two circles, and eigenvectors of a symmetric 3x3 matrix. The clipping
// classes each end by the faces it lies beyond and moves it onto those faces one by one. The
// tangent code builds its touching points from rotated radii. The eigen-decomposition first
// reduces the matrix to tridiagonal form and then iterates on that form, with both steps working
// in place on the same arrays. No state is kept between calls.
vec3& vec3::assign(const double* p)
{
  v[0] = p[0], v[1] = p[1], v[2] = p[2];
  return *this;
}

vec3& vec3::operator+=(const vec3& o)
{
  v[0] += o.v[0], v[1] += o.v[1], v[2] += o.v[2];
  return *this;
}

vec3& vec3::operator-=(const vec3& o)
{
  v[0] -= o.v[0], v[1] -= o.v[1], v[2] -= o.v[2];
  return *this;
}

vec3& vec3::scale(double s)
{
  v[0] *= s, v[1] *= s, v[2] *= s;
  return *this;
}

vec3& vec3::add(vec3& r, const vec3& a, const vec3& b)
{
  // Each component reads only its own index, so r may be the same object as a or b; sub and mul
  // allow this too.
  r.v[0] = a.v[0] + b.v[0], r.v[1] = a.v[1] + b.v[1], r.v[2] = a.v[2] + b.v[2];
  return r;
}

vec3& vec3::sub(vec3& r, const vec3& a, const vec3& b)
{
  r.v[0] = a.v[0] - b.v[0], r.v[1] = a.v[1] - b.v[1], r.v[2] = a.v[2] - b.v[2];
  return r;
}

vec3& vec3::mul(vec3& r, double s, const vec3& a)
{
  r.v[0] = s * a.v[0], r.v[1] = s * a.v[1], r.v[2] = s * a.v[2];
  return r;
}

double vec3::dot(const vec3& a, const vec3& b)
{
  return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}

double vec3::length() const
{
  return std::sqrt(dot(*this, *this));
}

vec3& vec3::normalize()
{
  const double l = length();
  if (l != 0.0) scale(1.0 / l);
  return *this;
}

// ---- box3 --------------------------------------------------------------------------------

void box3::reset()
{
  for (int axis = 0; axis < 3; ++axis) {
    m[2 * axis] = -kUnbounded;
    m[2 * axis + 1] = kUnbounded;
  }
}

bool box3::is_bounded(int axis) const
{
  // Exact comparison works because reset assigns these very values. An axis limited at one end
  // only already counts as bounded.
  return !(m[2 * axis] == -kUnbounded && m[2 * axis + 1] == kUnbounded);
}

void box3::restrict(int axis, double lo, double hi)
{
  if (axis < 0 || axis > 2) return;
  // Intersects with the present range and does not sort lo and hi. Disjoint ranges leave the
  // minimum above the maximum: [0,1] followed by [2,3] gives minimum 2 and maximum 1.
  m[2 * axis] = std::max(m[2 * axis], lo);
  m[2 * axis + 1] = std::min(m[2 * axis + 1], hi);
}

void box3::extend(int axis, double lo, double hi)
{
  if (axis < 0 || axis > 2) return;
  const double a = std::min(lo, hi);
  const double b = std::max(lo, hi);
  // A fresh axis has to be replaced, since taking the minimum with -9e99 would never bring the
  // lower limit in.
  if (!is_bounded(axis)) {
    m[2 * axis] = a;
    m[2 * axis + 1] = b;
  } else {
    m[2 * axis] = std::min(m[2 * axis], a);
    m[2 * axis + 1] = std::max(m[2 * axis + 1], b);
  }
}

void box3::inflate(double factor)
{
  for (int axis = 0; axis < 3; ++axis) {
    if (!is_bounded(axis)) continue;
    const double centre = (m[2 * axis] + m[2 * axis + 1]) / 2.0;
    // The factor applies to the full width: [0,10] with 1.2 has centre 5 and half width 6, so it
    // becomes [-1,11].
    const double half = (m[2 * axis + 1] - m[2 * axis]) * factor / 2.0;
    m[2 * axis] = centre - half;
    m[2 * axis + 1] = centre + half;
  }
}

int box3::outcode(const vec3& p) const
{
  int code = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (!is_bounded(axis)) continue;
    // The comparisons are strict, so a point exactly on a face is inside. Bit n belongs to the
    // limit m[n], which MoveToFace uses to find its target.
    if (p[axis] < m[2 * axis]) code |= 1 << (2 * axis);
    if (p[axis] > m[2 * axis + 1]) code |= 2 << (2 * axis);
  }
  return code;
}

namespace {

// Moves p along direction d onto the face of the lowest bit of its outcode. An end whose
// face lies across an axis the line does not cross (|d| < 1e-9 there) is within 1e-9 of
// that face: it is put on the face, so that the clipping always progresses.
void MoveToFace(vec3& p, const vec3& d, int code, const double* m)
{
  for (int bit = 0; bit < 6; ++bit) {
    if ((code & (1 << bit)) == 0) continue;
    const int axis = bit / 2;
    const double target = m[bit];
    if (std::abs(d[axis]) < 1e-9) {
      p[axis] = target;
      return;
    }
    const double t = (target - p[axis]) / d[axis];
    // The crossing coordinate is set to the target itself, as a rounded p + t d could still fall
    // just outside and keep its bit.
    for (int k = 0; k < 3; ++k) p[k] = k == axis ? target : p[k] + t * d[k];
    return;
  }
}

}  // namespace

bool box3::clip_segment(vec3& P, vec3& Q) const
{
  int c1 = outcode(P);
  int c2 = outcode(Q);
  // A shared bit means both ends lie beyond the same face, so the segment cannot enter the box.
  if ((c1 & c2) != 0) return false;
  if (c1 == 0 && c2 == 0) return true;
  vec3 p = P, q = Q;
  // Each pass puts at least one coordinate of an outside end on a face; twelve passes are
  // more than the six faces of both ends need.
  for (int pass = 0; pass < 12 && c1 != c2; ++pass) {
    vec3 d;
    vec3::sub(d, q, p);
    if (std::abs(d[0]) < 1e-9 && std::abs(d[1]) < 1e-9 && std::abs(d[2]) < 1e-9) return false;
    if (c1 != 0) MoveToFace(p, d, c1, m);
    if (c2 != 0) {
      // The first end may just have moved, so the direction is taken again from its new position.
      vec3::sub(d, q, p);
      MoveToFace(q, d, c2, m);
    }
    // The caller's points are updated in each pass, so they may have moved even when the answer is
    // false.
    P = p, Q = q;
    c1 = outcode(p);
    c2 = outcode(q);
    if ((c1 & c2) != 0) return false;
  }
  // The loop also stops when the codes are equal; with no shared bit that means both are 0.
  return c1 == 0 && c2 == 0;
}

// ---- circle tangents ---------------------------------------------------------------------

namespace {

// v turned about z by a, z zeroed.
vec3 Rot(const vec3& v, double a)
{
  return vec3(v[0] * std::cos(a) - v[1] * std::sin(a), v[0] * std::sin(a) + v[1] * std::cos(a), 0.0);
}

vec3 Plus(const vec3& a, const vec3& b)
{
  vec3 r;
  return vec3::add(r, a, b);
}

}  // namespace

int CircleTangentLine(const double* centreA, double radiusA, const double* centreB, double radiusB, int kind,
                      GeoLine* line)
{
  constexpr double kPi = 3.1415926535897;
  constexpr double kEps = 5e-4;
  if (centreA == nullptr || centreB == nullptr || line == nullptr) return 0;
  // Working from the larger circle keeps R - r at 0 or above, so one set of formulas serves both
  // orders. The points are handed back to A and B at the end.
  const bool aLarger = radiusA >= radiusB;
  const vec3 c1(aLarger ? centreA : centreB);
  const vec3 c2(aLarger ? centreB : centreA);
  const double R = aLarger ? radiusA : radiusB;
  const double r = aLarger ? radiusB : radiusA;
  vec3 delta;
  vec3::sub(delta, c2, c1);
  const double h = delta.length();
  // Rejects coincident centres, a circle inside the other, and internal contact, where r + h
  // equals R within the tolerance.
  if (h < kEps || r + h - R < -kEps || std::abs(r + h - R) < kEps) return 0;
  vec3 u;
  if (!GeoNormalize(u.data(), delta.data())) return 0;
  vec3 Ru, ru;
  vec3::mul(Ru, R, u);
  vec3::mul(ru, r, u);
  // Angle between the centre line and the radius to an open strand: R = 3, r = 1, h = 4 gives
  // acos(0.5), 60 degrees. Both radii turn by the same angle, as the strand touches both circles
  // on one side. The clamp keeps rounding from leaving the domain of acos.
  const double t = std::acos(std::clamp((R - r) / h, -1.0, 1.0));
  vec3 first, second;
  if (kind == 1 || kind == 8) {
    const double a = kind == 1 ? t : -t;
    first = Plus(c1, Rot(Ru, a));
    second = Plus(c2, Rot(ru, a));
  } else if (R - kEps > h - r) {
    return 0;  // overlapping circles have no crossed strands
  } else if (std::abs(h - r - R) < kEps) {
    // Externally touching: the tangent at the touching point.
    first = Plus(c1, Ru);
    // Both crossed strands merge into one tangent here, so kind is not consulted. The second point
    // only fixes the direction, at distance R from the first.
    const vec3 along(Ru[1], -Ru[0], 0.0);  // (R u) x z
    second = Plus(first, along);
  } else if (kind == 2 || kind == 4) {
    // A crossed strand touches opposite sides, so the two radii point in opposite directions: R =
    // 2, r = 1, h = 6 gives s = 60 degrees, and kind 2 turns them by 60 and -120.
    const double s = std::acos(std::clamp((R + r) / h, -1.0, 1.0));
    const double a = kind == 2 ? s : -s;
    const double b = kind == 2 ? -(kPi - s) : kPi - s;
    first = Plus(c1, Rot(Ru, a));
    second = Plus(c2, Rot(ru, b));
  } else {
    return 0;
  }
  const vec3& onA = aLarger ? first : second;
  const vec3& onB = aLarger ? second : first;
  if (!GeoLineFromPoints(line, onA.data(), onB.data())) return 0;
  return 1;
}

// ---- symmetric eigen-decomposition -------------------------------------------------------

namespace {

constexpr int kN = 3;

double Hypot(double a, double b)
{
  return std::sqrt(a * a + b * b);
}

// Householder reduction to tridiagonal form (EISPACK tred2, JAMA form).
void Tridiagonalize3(double V[kN][kN], double d[kN], double e[kN])
{
  for (int j = 0; j < kN; ++j) d[j] = V[kN - 1][j];
  for (int i = kN - 1; i > 0; --i) {
    double scale = 0.0;
    double h = 0.0;
    for (int k = 0; k < i; ++k) scale += std::abs(d[k]);
    // The row is already zero left of the diagonal, so no reflection is needed and the division by
    // scale is avoided. h stays 0, which later tells the accumulation to skip this step.
    if (scale == 0.0) {
      e[i] = d[i - 1];
      for (int j = 0; j < i; ++j) {
        d[j] = V[i - 1][j];
        V[i][j] = 0.0;
        V[j][i] = 0.0;
      }
    } else {
      for (int k = 0; k < i; ++k) {
        d[k] /= scale;
        h += d[k] * d[k];
      }
      double f = d[i - 1];
      double g = std::sqrt(h);
      // g takes the sign opposite to f so that f - g adds magnitudes instead of cancelling. For
      // the row part (3,4), scale is 7, g is -5/7 and e[i] becomes -5.
      if (f > 0) g = -g;
      e[i] = scale * g;
      h = h - f * g;
      d[i - 1] = f - g;
      for (int j = 0; j < i; ++j) e[j] = 0.0;
      for (int j = 0; j < i; ++j) {
        f = d[j];
        V[j][i] = f;
        g = e[j] + V[j][j] * f;
        for (int k = j + 1; k <= i - 1; ++k) {
          g += V[k][j] * d[k];
          e[k] += V[k][j] * f;
        }
        e[j] = g;
      }
      f = 0.0;
      for (int j = 0; j < i; ++j) {
        e[j] /= h;
        f += e[j] * d[j];
      }
      const double hh = f / (h + h);
      for (int j = 0; j < i; ++j) e[j] -= hh * d[j];
      for (int j = 0; j < i; ++j) {
        f = d[j];
        g = e[j];
        // Applies the reflection from both sides, on the lower triangle only; the upper part holds
        // the reflection vectors stored above.
        for (int k = j; k <= i - 1; ++k) V[k][j] -= (f * e[k] + g * d[k]);
        d[j] = V[i - 1][j];
        V[i][j] = 0.0;
      }
    }
    d[i] = h;
  }
  for (int i = 0; i < kN - 1; ++i) {
    // d still holds the h values here, so the diagonal is parked in the last row while V is turned
    // into the product of the reflections.
    V[kN - 1][i] = V[i][i];
    V[i][i] = 1.0;
    const double h = d[i + 1];
    if (h != 0.0) {
      for (int k = 0; k <= i; ++k) d[k] = V[k][i + 1] / h;
      for (int j = 0; j <= i; ++j) {
        double g = 0.0;
        for (int k = 0; k <= i; ++k) g += V[k][i + 1] * V[k][j];
        for (int k = 0; k <= i; ++k) V[k][j] -= g * d[k];
      }
    }
    for (int k = 0; k <= i; ++k) V[k][i + 1] = 0.0;
  }
  for (int j = 0; j < kN; ++j) {
    d[j] = V[kN - 1][j];
    V[kN - 1][j] = 0.0;
  }
  V[kN - 1][kN - 1] = 1.0;
  e[0] = 0.0;
}

// Implicit QL iteration on the tridiagonal matrix (EISPACK tql2, JAMA form).
void TridiagonalQL3(double V[kN][kN], double d[kN], double e[kN])
{
  // Moves the off-diagonals down one place so that e[i] couples rows i and i + 1. The final 0 ends
  // the search for a negligible element.
  for (int i = 1; i < kN; ++i) e[i - 1] = e[i];
  e[kN - 1] = 0.0;
  double f = 0.0;
  double tst1 = 0.0;
  const double eps = std::pow(2.0, -52.0);
  for (int l = 0; l < kN; ++l) {
    tst1 = std::max(tst1, std::abs(d[l]) + std::abs(e[l]));
    int m = l;
    while (m < kN) {
      if (std::abs(e[m]) <= eps * tst1) break;
      ++m;
    }
    if (m == kN) m = kN - 1;
    if (m > l) {
      do {
        double g = d[l];
        double p = (d[l + 1] - g) / (2.0 * e[l]);
        double r = Hypot(p, 1.0);
        // r takes the sign of p, so p + r cannot cancel before it is used as a divisor.
        if (p < 0) r = -r;
        d[l] = e[l] / (p + r);
        d[l + 1] = e[l] * (p + r);
        const double dl1 = d[l + 1];
        double h = g - d[l];
        for (int i = l + 2; i < kN; ++i) d[i] -= h;
        // The shifts taken off the diagonal add up in f and are put back once d[l] has converged.
        // For [[2,1],[1,2]] the shift is 1, the rotation leaves 0 and 2, and adding f gives the
        // eigenvalues 1 and 3.
        f += h;
        p = d[m];
        double c = 1.0, c2 = c, c3 = c;
        const double el1 = e[l + 1];
        double s = 0.0, s2 = 0.0;
        for (int i = m - 1; i >= l; --i) {
          c3 = c2;
          c2 = c;
          s2 = s;
          g = c * e[i];
          h = c * p;
          r = Hypot(p, e[i]);
          e[i + 1] = s * r;
          s = e[i] / r;
          c = p / r;
          p = c * d[i] - s * g;
          d[i + 1] = h + s * (c * g + s * d[i]);
          // The same rotation is applied to columns i and i + 1 of V, which keeps each column
          // matched to its diagonal entry.
          for (int k = 0; k < kN; ++k) {
            h = V[k][i + 1];
            V[k][i + 1] = s * V[k][i] + c * h;
            V[k][i] = c * V[k][i] - s * h;
          }
        }
        p = -s * s2 * c3 * el1 * e[l] / dl1;
        e[l] = s * p;
        d[l] = c * p;
      } while (std::abs(e[l]) > eps * tst1);
    }
    d[l] = d[l] + f;
    e[l] = 0.0;
  }
  // Ascending order, by selection, with the matching columns.
  for (int i = 0; i < kN - 1; ++i) {
    int k = i;
    double p = d[i];
    for (int j = i + 1; j < kN; ++j) {
      if (d[j] < p) {
        k = j;
        p = d[j];
      }
    }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      for (int j = 0; j < kN; ++j) std::swap(V[j][i], V[j][k]);
    }
  }
}

}  // namespace

void EigenSymmetric3x3(const double* M, double* V, double* d)
{
  double work[kN][kN];
  double e[kN];
  for (int i = 0; i < kN; ++i) {
    // M is copied in full before any output is written, so V may be the same array as M. Only the
    // lower triangle and diagonal affect the result, so M has to be symmetric.
    for (int j = 0; j < kN; ++j) work[i][j] = M[kN * i + j];
  }
  Tridiagonalize3(work, d, e);
  TridiagonalQL3(work, d, e);
  for (int i = 0; i < kN; ++i) {
    for (int j = 0; j < kN; ++j) V[kN * i + j] = work[i][j];
  }
}

}  // namespace torvik_10102006
