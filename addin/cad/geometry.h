// Small numeric helpers: a three-double vector, an axis-aligned clipping box, the tangent
// line between two coplanar circles, and the eigen-decomposition of a symmetric 3x3 matrix.
#pragma once

struct GeoLine;

namespace torvik_10102006 {

/// Three contiguous doubles. Construction leaves the values as they are.
struct vec3 {
  vec3() {}  // NOLINT: the values are left as they are
  vec3(double x, double y, double z) : v{x, y, z} {}
  explicit vec3(const double* p) : v{p[0], p[1], p[2]} {}

  double& operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }
  double* data() { return v; }
  const double* data() const { return v; }

  vec3& assign(const double* p);
  vec3& operator+=(const vec3& o);
  vec3& operator-=(const vec3& o);
  vec3& scale(double s);
  /// r = a + b, a - b, s a; r returned.
  static vec3& add(vec3& r, const vec3& a, const vec3& b);
  static vec3& sub(vec3& r, const vec3& a, const vec3& b);
  static vec3& mul(vec3& r, double s, const vec3& a);
  static double dot(const vec3& a, const vec3& b);
  double length() const;
  /// Divides by the length, unless it is exactly 0.
  vec3& normalize();

  double v[3];
};

/// An axis-aligned box: minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
/// A fresh box is unbounded (every minimum -9e99, every maximum +9e99); an unbounded axis
/// takes no part in clipping.
class box3 {
 public:
  static constexpr double kUnbounded = 9e99;

  box3() { reset(); }
  void reset();
  /// Narrows an axis (0 x, 1 y, 2 z) to [lo, hi]: on a fresh box it becomes [lo, hi].
  void restrict(int axis, double lo, double hi);
  /// Widens an axis to hold lo and hi: an unbounded axis becomes [lo, hi].
  void extend(int axis, double lo, double hi);
  /// Scales each bounded axis about its centre.
  void inflate(double factor);
  /// Bits 1/2 below/above x, 4/8 y, 16/32 z.
  int outcode(const vec3& p) const;
  /// Clips the line through P and Q to the box, moving an end that lies outside onto it;
  /// false when the line misses the box or the segment is degenerate.
  bool clip_segment(vec3& p, vec3& q) const;
  bool is_bounded(int axis) const;
  double min(int axis) const { return m[2 * axis]; }
  double max(int axis) const { return m[2 * axis + 1]; }

 private:
  double m[6];
};

/// The tangent line between two circles in a plane z = constant (centre, radius each):
/// kinds 1 and 8 the open-belt strands (1 on the left of the direction from the larger to
/// the smaller circle), 2 and 4 the crossed ones. The line goes from the point on A to the
/// point on B. 1, or 0 (line untouched) for coincident centres, nested or internally
/// touching circles, or a kind the configuration does not offer.
int CircleTangentLine(const double* centreA, double radiusA, const double* centreB, double radiusB, int kind,
                      GeoLine* line);

/// Eigenvalues d (ascending) and unit eigenvectors (column k of V, row by row) of the
/// symmetric matrix M (row by row); M is not changed.
void EigenSymmetric3x3(const double* M, double* V, double* d);

}  // namespace torvik_10102006
