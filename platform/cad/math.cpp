// Placement arithmetic and the in-memory math utility: transforms, points and vectors.
#include "platform/cad/math.h"

#include <cmath>
#include <new>

namespace tvk::cad {

// Builds, combines, inverts and checks placements on top of a few vector helpers. A placement
// keeps its x, y and z axes in values 0 to 8, its origin in 9 to 11 and its scale in 12.
// TransformVector weights the three axes by a vector's coordinates and TransformPoint adds the
// origin; composition and inversion pass the pieces of one placement through these two. The scale
// is carried along but never multiplied in.
Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Mul(const Vec3& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Unit(const Vec3& a) {
  const double n = Norm(a);
  return n > 0 ? Mul(a, 1.0 / n) : a;
}

Placement IdentityPlacement() {
  Placement p{};
  p[0] = p[4] = p[8] = 1.0;
  p[12] = 1.0;
  return p;
}

Placement PlacementFromFrame(const Vec3& origin, const Vec3& x_dir, const Vec3& y_dir) {
  const Vec3 z_dir = Cross(x_dir, y_dir);
  Placement p{};
  for (int i = 0; i < 3; ++i) {
    p[i] = x_dir[i];
    p[3 + i] = y_dir[i];
    p[6 + i] = z_dir[i];
    p[9 + i] = origin[i];
  }
  p[12] = 1.0;
  return p;
}

Vec3 PlacementAxis(const Placement& p, int c) { return {p[3 * c], p[3 * c + 1], p[3 * c + 2]}; }
Vec3 PlacementOrigin(const Placement& p) { return {p[9], p[10], p[11]}; }

Vec3 TransformVector(const Placement& p, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = v[0] * p[i] + v[1] * p[3 + i] + v[2] * p[6 + i];
  return r;
}

Vec3 TransformPoint(const Placement& p, const Vec3& point) {
  return Add(TransformVector(p, point), PlacementOrigin(p));
}

Placement ComposePlacements(const Placement& outer, const Placement& inner) {
  Placement r{};
  for (int c = 0; c < 3; ++c) {
    // An axis is the image of a unit vector, so turning the inner axes by the outer rotation gives
    // the columns of the product.
    const Vec3 axis = TransformVector(outer, PlacementAxis(inner, c));
    for (int i = 0; i < 3; ++i) r[3 * c + i] = axis[i];
  }
  const Vec3 origin = TransformPoint(outer, PlacementOrigin(inner));
  for (int i = 0; i < 3; ++i) r[9 + i] = origin[i];
  r[12] = outer[12];
  return r;
}

std::optional<Placement> InvertPlacement(const Placement& p) {
  // m[r][c] = p[3c + r]
  auto m = [&p](int r, int c) { return p[3 * c + r]; };
  double cof[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Cyclic indices already carry the cofactor sign: r=0, c=1 gives m(1,2)*m(2,0) -
      // m(1,0)*m(2,2), with no extra minus.
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1);
    }
  }
  const double det = m(0, 0) * cof[0][0] + m(0, 1) * cof[0][1] + m(0, 2) * cof[0][2];
  double size = 0;
  for (int i = 0; i < 9; ++i) size = std::fmax(size, std::fabs(p[i]));
  // Relative test: a rotation of any size whose determinant is below 1e-12 of its cube
  // cannot be inverted without losing every digit.
  if (!std::isfinite(det) || size == 0 || std::fabs(det) <= 1e-12 * size * size * size) {
    return std::nullopt;
  }
  Placement inv{};
  // inverse[r][c] = cof[c][r] / det, stored at 3c + r
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inv[3 * c + r] = cof[c][r] / det;
  }
  // TransformVector reads values 0 to 8 alone, so it can run before the origin is filled. For a
  // quarter turn about z with origin (1,0,0), t is (0,-1,0) and the inverse origin (0,1,0).
  const Vec3 t = TransformVector(inv, PlacementOrigin(p));
  for (int i = 0; i < 3; ++i) inv[9 + i] = -t[i];
  inv[12] = p[12];
  for (double v : inv) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  return inv;
}

bool IsRigidPlacement(const Placement& p) {
  for (double v : p) {
    if (!std::isfinite(v)) return false;
  }
  for (int a = 0; a < 3; ++a) {
    // Dot products are symmetric, so six pairs cover the unit lengths and the right angles.
    for (int b = a; b < 3; ++b) {
      const double d = Dot(PlacementAxis(p, a), PlacementAxis(p, b));
      if (std::fabs(d - (a == b ? 1.0 : 0.0)) > kOrthonormalTolerance) return false;
    }
  }
  // A mirrored frame passes the tests above; the sign of the triple product tells it apart.
  const Vec3 z = Cross(PlacementAxis(p, 0), PlacementAxis(p, 1));
  return Dot(z, PlacementAxis(p, 2)) > 0;
}

}  // namespace tvk::cad
