// Geometry value classes: vector arithmetic and tests, 2-D angles, nearest points of lines,
// frame completion and inversion of 3x3 matrices, placements and their archive forms.
#include "shared/geometry/tvkgeometry.h"

#include "platform/archive/archive.h"
#include "shared/geometry/georoutines.h"
#include "shared/utility/utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A point this close to the line's base projects onto the base itself: closer than any
// model feature, and it avoids the angle of a vanishing offset.
constexpr double kProjectBaseDistance = 1e-6;
// The 2-D angle constants, truncated as the system has always used them.
constexpr double kPi2d = 3.1415926535897;
constexpr double kTwoPi2d = 6.2831853071794;
// The largest 32-bit coordinate a 2-D point converts to.
constexpr double kLargest32 = 2147483647.0;

// Length limit shared by the classes below: shorter vectors count as null in `Normalize` and
// `IsNull`, and smaller coordinate differences count as zero.
double tiny() { return CUtility::GetTinyValue(); }

double precision() {
  double tol = 0.0;
  return CUtility::GetPrecision(tol);
}

// Truncation toward zero of a coordinate already within the 32-bit range.
std::int32_t to32(double v) {
  // NaN needs its own branch because clamp passes it through and converting it to an integer is
  // undefined. The limits are symmetric, so -2147483648 is never produced.
  return std::isnan(v) ? 0 : static_cast<std::int32_t>(std::clamp(v, -kLargest32, kLargest32));
}

// Both coordinates scaled toward the origin so that the larger fits in 32 bits.
void scaledInto32(double x, double y, std::int32_t& ix, std::int32_t& iy) {
  double largest = std::max(std::fabs(x), std::fabs(y));
  if (largest > kLargest32) {
    // The larger coordinate is set to the limit directly, which also keeps an infinite one from
    // becoming inf / inf = NaN. The other shrinks by the same ratio, so the direction from the
    // origin survives: (4294967294, 1000) becomes (2147483647, 500).
    x = std::fabs(x) == largest ? std::copysign(kLargest32, x) : x * kLargest32 / largest;
    y = std::fabs(y) == largest ? std::copysign(kLargest32, y) : y * kLargest32 / largest;
  }
  ix = to32(x);
  iy = to32(y);
}

}  // namespace

// ---- CTvkPoint3d -----------------------------------------------------------------------

CTvkPoint3d::CTvkPoint3d(const double* v) : x(v[0]), y(v[1]), z(v[2]) {}
CTvkPoint3d::CTvkPoint3d(double x, double y, double z) : x(x), y(y), z(z) {}
CTvkPoint3d::~CTvkPoint3d() = default;

void CTvkPoint3d::SetCoord(double nx, double ny, double nz) {
  x = nx;
  y = ny;
  z = nz;
}

void CTvkPoint3d::GetCoord(double& ox, double& oy, double& oz) const {
  ox = x;
  oy = y;
  oz = z;
}

void CTvkPoint3d::SetValue(const double* v) { SetCoord(v[0], v[1], v[2]); }
void CTvkPoint3d::GetValue(double* v) const { GetCoord(v[0], v[1], v[2]); }

// An index other than 0 or 1 selects z; there is no range check.
double& CTvkPoint3d::GetCoord(int i) { return i == 0 ? x : i == 1 ? y : z; }
double CTvkPoint3d::operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

CTvkPoint3d& CTvkPoint3d::operator+=(const CTvkVector3d& v) {
  SetCoord(x + v.x, y + v.y, z + v.z);
  return *this;
}

CTvkPoint3d& CTvkPoint3d::operator-=(const CTvkVector3d& v) {
  SetCoord(x - v.x, y - v.y, z - v.z);
  return *this;
}

CTvkPoint3d& CTvkPoint3d::operator*=(double s) {
  SetCoord(x * s, y * s, z * s);
  return *this;
}

CTvkVector3d CTvkPoint3d::operator-(const CTvkPoint3d& q) const {
  return CTvkVector3d(x - q.x, y - q.y, z - q.z);
}

double CTvkPoint3d::Distance(const CTvkPoint3d& q) const { return (*this - q).GetLength(); }

// Projects this point on the line through base along dir. The offset added to base is dir times a
// length, so dir has to be a unit vector for the result to be the foot. Example: base (0, 0, 0),
// dir (1, 0, 0) and point (3, 4, 0) give along = 3 and result (3, 0, 0). It returns 1 in every
// case.
int CTvkPoint3d::Project(const CTvkPoint3d& base, const CTvkVector3d& dir,
                         CTvkPoint3d& result) const {
  if (Distance(base) < kProjectBaseDistance) {
    result = *this;
    return 1;
  }
  CTvkVector3d v = *this - base;
  // |v| cos(angle between dir and v), which is |v| itself when that angle is taken as 0.
  double lengths = dir.GetLength() * v.GetLength();
  double along = lengths > tiny() ? (dir * v) / dir.GetLength() : v.GetLength();
  // The offset v is already computed here, so result may be the same object as this point or as
  // base.
  result = base;
  result += dir * along;
  return 1;
}

void CTvkPoint3d::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << x << y << z;
  } else {
    ar >> x >> y >> z;
  }
}

// ---- CTvkVector3d ----------------------------------------------------------------------

CTvkVector3d::~CTvkVector3d() = default;

double CTvkVector3d::GetLength() const { return std::sqrt(x * x + y * y + z * z); }

// Returns 0 and leaves the vector as it was when it is shorter than the tiny value; callers that
// ignore the result go on with the unscaled vector.
int CTvkVector3d::Normalize() {
  double length = GetLength();
  if (length < tiny()) return 0;
  *this *= 1.0 / length;
  return 1;
}

bool CTvkVector3d::IsNull() const { return GetLength() < tiny(); }

CTvkVector3d CTvkVector3d::CrossProduct(const CTvkVector3d& v) const {
  return CTvkVector3d(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

CTvkVector3d CTvkVector3d::operator*(double s) const { return CTvkVector3d(x * s, y * s, z * s); }

double CTvkVector3d::operator*(const CTvkVector3d& v) const { return x * v.x + y * v.y + z * v.z; }

// Unsigned angle in [0, pi], 0 when the product of the lengths is negligible. The clamp keeps a
// cosine that rounding pushed past 1 from turning into NaN.
double CTvkVector3d::Angle(const CTvkVector3d& v) const {
  double lengths = GetLength() * v.GetLength();
  if (lengths <= tiny()) return 0.0;
  return std::acos(std::clamp((*this * v) / lengths, -1.0, 1.0));
}

// The dot product is not divided by the lengths, so the tolerance bounds the cosine only for unit
// vectors, such as the directions of `CTvkLine3d`.
bool CTvkVector3d::IsPerpendicularTo(const CTvkVector3d& v) const {
  return std::fabs(*this * v) <= precision();
}

// Opposite directions count as parallel, since the absolute cosine is compared with 1. A null
// vector counts as parallel to everything, which `ProjectInPlane` relies on for a point at the
// origin.
bool CTvkVector3d::IsParallelTo(const CTvkVector3d& v) const {
  CTvkVector3d u1 = *this, u2 = v;
  if (!u1.Normalize() || !u2.Normalize()) return true;
  return std::fabs(1.0 - std::fabs(u1 * u2)) <= precision();
}

// The result is perpendicular but not normalised: (3, 4, 0) gives (4, -3, 0). A vector along z
// would give a null result by the first formula, so it takes the second: (0, 0, 5) gives (0, -5,
// 0).
void CTvkVector3d::SetPerpendicularTo(const CTvkVector3d& v) {
  if (std::fabs(v.x) > tiny() || std::fabs(v.y) > tiny()) {
    SetCoord(v.y, -v.x, 0.0);
  } else {
    SetCoord(0.0, -v.z, v.y);
  }
}

// Projects p on the plane through the origin whose normal is this vector. A point along the normal
// lands on the origin and has no in-plane direction to normalise, hence the early return.
void CTvkVector3d::ProjectInPlane(CTvkPoint3d& p) const {
  CTvkVector3d pv(p.x, p.y, p.z);
  if (IsParallelTo(pv)) {
    p.SetCoord(0.0, 0.0, 0.0);
    return;
  }
  // The double cross product points along the part of p perpendicular to the normal. For normal
  // (0, 0, 1) and p (1, 2, 3) it is (1, 2, 0), and projecting p on that direction gives (1, 2, 0).
  CTvkVector3d w = CrossProduct(pv).CrossProduct(*this);
  w.Normalize();
  CTvkVector3d inPlane = w * (w * pv);
  p.SetCoord(inPlane.x, inPlane.y, inPlane.z);
}

// ---- CTvkPoint2d -----------------------------------------------------------------------

CTvkPoint2d::~CTvkPoint2d() = default;

void CTvkPoint2d::SetCoord(double nx, double ny) {
  x = nx;
  y = ny;
}

void CTvkPoint2d::Translate(double dx, double dy) { SetCoord(x + dx, y + dy); }

void CTvkPoint2d::GetCoord(double& ox, double& oy) const {
  ox = x;
  oy = y;
}

void CTvkPoint2d::GetCoord(float& ox, float& oy) const {
  ox = static_cast<float>(x);
  oy = static_cast<float>(y);
}

// The values stay within 32 bits even where long is wider, so this overload and the int one agree.
void CTvkPoint2d::GetCoord(long& ox, long& oy) const {
  std::int32_t ix, iy;
  scaledInto32(x, y, ix, iy);
  ox = ix;
  oy = iy;
}

void CTvkPoint2d::GetCoord(int& ox, int& oy) const {
  std::int32_t ix, iy;
  scaledInto32(x, y, ix, iy);
  ox = ix;
  oy = iy;
}

double CTvkPoint2d::Distance(const CTvkPoint2d& q) const { return std::hypot(q.x - x, q.y - y); }

// Direction from this point to q, counter-clockwise from the x axis. A negligible dy is settled
// first: otherwise a slightly negative one with dx > 0 would give almost a full turn instead of 0.
// Coinciding points give 0. For q straight below, atan2 gives -pi/2, which becomes 3 pi/2.
double CTvkPoint2d::Angle(const CTvkPoint2d& q) const {
  double dx = q.x - x, dy = q.y - y;
  if (std::fabs(dy) < tiny()) return dx < 0.0 ? kPi2d : 0.0;
  double a = std::atan2(dy, dx);
  return a < 0.0 ? a + kTwoPi2d : a;
}

void CTvkPoint2d::Polar(CTvkPoint2d& result, double distance, double angle) const {
  result.SetCoord(x + distance * std::cos(angle), y + distance * std::sin(angle));
}

// Turns q about this point. Distance and direction are both read before `Polar` overwrites q.
void CTvkPoint2d::Rotate(CTvkPoint2d& q, double angle) const {
  double distance = Distance(q);
  double direction = Angle(q) + angle;
  if (direction > kTwoPi2d) direction -= kTwoPi2d;
  Polar(q, distance, direction);
}

// ---- CTvkLine3d ------------------------------------------------------------------------

CTvkLine3d::CTvkLine3d(const CTvkPoint3d& base, const CTvkVector3d& direction) : m_base(base) {
  SetDirection(direction);
}

CTvkLine3d::~CTvkLine3d() = default;

void CTvkLine3d::SetDirection(const CTvkVector3d& direction) {
  m_direction = direction;
  // The other methods use dot products with m_direction as lengths, which holds only for a unit
  // vector. A direction too short to normalise is stored as given.
  m_direction.Normalize();
}

bool CTvkLine3d::IsParallelTo(const CTvkLine3d& other) const {
  return m_direction.IsParallelTo(other.m_direction);
}

bool CTvkLine3d::IsPerpendicularTo(const CTvkLine3d& other) const {
  return m_direction.IsPerpendicularTo(other.m_direction);
}

// Parallel lines share one line when the vector between their bases is null or runs along the
// common direction.
bool CTvkLine3d::IsCollinear(const CTvkLine3d& other) const {
  if (!IsParallelTo(other)) return false;
  CTvkVector3d between = other.m_base - m_base;
  return between.IsNull() || between.IsParallelTo(m_direction);
}

// Length of what remains of v after its part along the unit direction is removed: with base (0, 0,
// 0) and direction (1, 0, 0), the point (3, 4, 0) gives 4.
double CTvkLine3d::Distance(const CTvkPoint3d& p) const {
  CTvkVector3d v = p - m_base;
  return (v - CTvkPoint3d(m_direction * (v * m_direction))).GetLength();
}

int CTvkLine3d::GetNearestPoint(const CTvkPoint3d& p, CTvkPoint3d& foot) const {
  CTvkVector3d v = p - m_base;
  foot = m_base;
  foot += m_direction * (v * m_direction);
  return 1;
}

// p1 is the point on this line, p2 the one on the other. Collinear lines must be tested before
// parallel ones, because they pass both tests; in both cases the base of this line serves as p1.
int CTvkLine3d::GetNearestPoints(const CTvkLine3d& other, CTvkPoint3d& p1,
                                 CTvkPoint3d& p2) const {
  const CTvkPoint3d& B = m_base;
  const CTvkVector3d& d1 = m_direction;
  if (IsCollinear(other)) {
    p1 = p2 = B;
    return 1;
  }
  if (IsParallelTo(other)) {
    // Subtracting the part of w perpendicular to the lines carries B across to the other line.
    // With B at the origin, d1 = (1, 0, 0) and other base (5, 3, 0), that part is (0, -3, 0) and
    // p2 is (0, 3, 0).
    CTvkVector3d w = B - other.m_base;
    p1 = p2 = B;
    p2 -= w - d1 * (w * d1);
    return 1;
  }
  // Move the other line into the plane through this line parallel to it.
  CTvkPoint3d onThis = B, alongOther = B, moved;
  onThis += d1;
  alongOther += other.m_direction;
  if (!GeoProjectOnPlane(moved, other.m_base, B, onThis, alongOther)) return 0;
  CTvkLine3d inPlane(moved, other.m_direction);
  CTvkPoint3d f0, f1;
  // The distance to the moved line changes linearly along this line, so its values at B and one
  // unit further on locate the crossing. A distance of practically 0 at B means the crossing is B
  // itself.
  inPlane.GetNearestPoint(B, f0);
  double dist0 = f0.Distance(B);
  p1 = B;
  if (dist0 >= tiny()) {
    inPlane.GetNearestPoint(onThis, f1);
    double dist1 = f1.Distance(onThis);
    if (std::fabs(dist0 - dist1) < tiny()) return 0;
    // Both offsets are perpendicular to the moved line within one plane, so the sign of their dot
    // product tells whether B and onThis lie on the same side of it.
    bool sameSide = (f0 - B) * (f1 - onThis) >= 0.0;
    // t counts units of d1 from B. On the same side, distances 3 and 2 give t = 3, and 3 and 4
    // give t = -3, behind B. On opposite sides, 0.25 and 0.75 give t = 0.25.
    double t = sameSide ? dist0 / (dist0 - dist1) : dist0 / (dist0 + dist1);
    p1 += d1 * t;
  }
  p2 = p1;
  // Undoes the shift into the plane, which puts p2 back on the other line.
  p2 += other.m_base - moved;
  return 1;
}

double CTvkLine3d::Distance(const CTvkLine3d& other) const {
  CTvkPoint3d p1, p2;
  // A result of 0.0 stands for touching lines as well as for a failed `GetNearestPoints`; a caller
  // that must tell them apart has to call that method itself.
  return GetNearestPoints(other, p1, p2) ? p1.Distance(p2) : 0.0;
}

// ---- CTvkMatrix3x3 ---------------------------------------------------------------------

CTvkMatrix3x3::CTvkMatrix3x3() { SetToIdentity(); }
CTvkMatrix3x3::~CTvkMatrix3x3() = default;

void CTvkMatrix3x3::SetToIdentity() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

double& CTvkMatrix3x3::operator()(int r, int c) {
  // An index out of range yields the last element, so writing through such a reference changes
  // m[2][2].
  if (r < 0 || r > 2 || c < 0 || c > 2) return m[2][2];
  return m[r][c];
}

double CTvkMatrix3x3::operator()(int r, int c) const {
  return const_cast<CTvkMatrix3x3&>(*this)(r, c);
}

CTvkVector3d& CTvkMatrix3x3::GetVector(int i, CTvkVector3d& v) const {
  // Here an index out of range falls back to row 0, unlike the element access above.
  if (i < 0 || i > 2) i = 0;
  v.SetValue(m[i]);
  return v;
}

void CTvkMatrix3x3::SetVector(int i, const CTvkVector3d& v) {
  if (i < 0 || i > 2) i = 0;
  v.GetValue(m[i]);
}

void CTvkMatrix3x3::SetValue(const double* v) {
  for (int k = 0; k < 9; ++k) m[k / 3][k % 3] = v[k];
}

void CTvkMatrix3x3::GetValue(double* v) const {
  for (int k = 0; k < 9; ++k) v[k] = m[k / 3][k % 3];
}

// The point is a row vector multiplied from the left, so row i is the image of axis i.
// `GeoTransformPoint` uses column vectors, so a matrix passed between the two must be transposed.
void CTvkMatrix3x3::Transform(CTvkPoint3d& p) const {
  double in[3] = {p.x, p.y, p.z}, out[3];
  for (int j = 0; j < 3; ++j) out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j];
  p.SetValue(out);
}

CTvkPoint3d CTvkMatrix3x3::Transformed(const CTvkPoint3d& p) const {
  CTvkPoint3d copy(p.x, p.y, p.z);
  Transform(copy);
  return copy;
}

// With row vectors, a * b applies a first and then b. The product is built in a separate matrix,
// so `operator*=` also works with itself as the operand.
CTvkMatrix3x3 CTvkMatrix3x3::operator*(const CTvkMatrix3x3& b) const {
  CTvkMatrix3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
  return r;
}

CTvkMatrix3x3& CTvkMatrix3x3::operator*=(const CTvkMatrix3x3& b) { return *this = *this * b; }

CTvkMatrix3x3 CTvkMatrix3x3::operator+(const CTvkMatrix3x3& b) const {
  CTvkMatrix3x3 r = *this;
  return r += b;
}

CTvkMatrix3x3& CTvkMatrix3x3::operator+=(const CTvkMatrix3x3& b) {
  for (int k = 0; k < 9; ++k) m[k / 3][k % 3] += b.m[k / 3][k % 3];
  return *this;
}

CTvkMatrix3x3 CTvkMatrix3x3::operator-(const CTvkMatrix3x3& b) const {
  CTvkMatrix3x3 r = *this;
  return r -= b;
}

CTvkMatrix3x3& CTvkMatrix3x3::operator-=(const CTvkMatrix3x3& b) {
  for (int k = 0; k < 9; ++k) m[k / 3][k % 3] -= b.m[k / 3][k % 3];
  return *this;
}

// The 3x3 block is placed in a 4x4 identity, whose inverse holds the wanted inverse in the same
// block. A singular matrix returns 0 and stays unchanged.
int CTvkMatrix3x3::Inverse() {
  double embedded[16], inverse[16];
  GeoMatrix4Identity(embedded);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) embedded[4 * r + c] = m[r][c];
  if (!GeoMatrix4Inverse(inverse, embedded)) return 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = inverse[4 * r + c];
  return 1;
}

// Makes the rows a right-handed orthonormal frame that keeps the direction of row 0. Row 2 counts
// only when rows 0 and 1 are parallel, yet a null row of the three fails. Rows (2, 0, 0), (1, 1,
// 0), (0, 0, -1) become the identity, so z is reversed here. On failure the matrix is unchanged.
int CTvkMatrix3x3::SetToCoordSystem() {
  CTvkVector3d x, y, z;
  GetVector(0, x);
  GetVector(1, y);
  GetVector(2, z);
  if (!x.Normalize() || !y.Normalize() || !z.Normalize()) return 0;
  CTvkVector3d c = x.CrossProduct(y);
  if (c.Normalize()) {
    z = c;
    y = z.CrossProduct(x);
  } else {
    y = z.CrossProduct(x);
    // The given z need not be perpendicular to x, so y needs normalising here, and z is then
    // rebuilt from x and y. A null y means that all three rows are parallel and define no frame.
    if (!y.Normalize()) return 0;
    z = x.CrossProduct(y);
  }
  SetVector(0, x);
  SetVector(1, y);
  SetVector(2, z);
  return 1;
}

// Keeps the direction of row 1; row 2 is made perpendicular to it. Row 0 is overwritten before the
// check, so it stays changed when this returns 0.
int CTvkMatrix3x3::CalculateX() {
  CTvkVector3d y, z;
  SetVector(0, GetVector(1, y).CrossProduct(GetVector(2, z)));
  return SetToCoordSystem();
}

int CTvkMatrix3x3::CalculateY() {
  CTvkVector3d x, z;
  SetVector(1, GetVector(0, x).CrossProduct(GetVector(2, z)));
  return SetToCoordSystem();
}

// The perpendicular set here decides the frame only when row 1 is parallel to row 0; otherwise
// `SetToCoordSystem` replaces it by x cross y. Row 1 must therefore not be null.
int CTvkMatrix3x3::CalculateZ() {
  CTvkVector3d x, z;
  z.SetPerpendicularTo(GetVector(0, x));
  SetVector(2, z);
  return SetToCoordSystem();
}

// Builds a frame from row 0 alone. An x along the world y axis still works, because
// `SetToCoordSystem` then falls back on the z row.
int CTvkMatrix3x3::CalculateYZ() {
  SetVector(1, CTvkVector3d(0.0, 1.0, 0.0));
  SetVector(2, CTvkVector3d(0.0, 0.0, 1.0));
  return SetToCoordSystem();
}

void CTvkMatrix3x3::Serialize(CArchive& ar) {
  for (auto& row : m) {
    for (double& value : row) {
      if (ar.IsStoring()) {
        ar << value;
      } else {
        ar >> value;
      }
    }
  }
}

// ---- CTvkMatrix4x4 ---------------------------------------------------------------------

CTvkMatrix4x4::~CTvkMatrix4x4() = default;

// Twelve doubles: the rotation row by row in v[0..8], then the translation in v[9..11].
void CTvkMatrix4x4::SetValue(const double* v) {
  m_rotation.SetValue(v);
  m_translation.SetValue(v + 9);
}

void CTvkMatrix4x4::GetValue(double* v) const {
  m_rotation.GetValue(v);
  m_translation.GetValue(v + 9);
}

void CTvkMatrix4x4::Transform(CTvkPoint3d& p) const {
  m_rotation.Transform(p);
  p += m_translation;
}

// Directions do not depend on position, so the translation is left out.
void CTvkMatrix4x4::Transform(CTvkVector3d& v) const { m_rotation.Transform(v); }

// Shifts before rotating, the reverse order of `Transform`; this is the order an inverted
// placement needs.
void CTvkMatrix4x4::Transform2(CTvkPoint3d& p) const {
  p += m_translation;
  m_rotation.Transform(p);
}

// Stores the inverse rotation and the negated translation, a pair meant for `Transform2`, not
// `Transform`. With a scale of 2 and translation (1, 0, 0), (3, 0, 0) maps to (7, 0, 0); after
// inversion `Transform2` computes (7 - 1) * 0.5 = 3. A singular rotation returns 0 with the
// placement unchanged.
int CTvkMatrix4x4::Inverse() {
  if (!m_rotation.Inverse()) return 0;
  m_translation *= -1.0;
  return 1;
}
