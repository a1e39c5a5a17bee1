// The model's helpers: symbol placements, wire symbols and the numbers of property texts.
#include "addin/services/utility.h"

#include "shared/utility/utility.h"

#include <cmath>

namespace torvik_10102006 {

namespace {

// Builds wire symbols (circles, arcs, axes, frames, spheres, cones) into a display list, computes
// the matrices that place them, and writes numbers and frames as text. A symbol is drawn in its
// own space as a series of primitives, and where a matrix is given Finish moves each one through
// it before the next is begun. ArrowMatrix builds on AxisToMatrix to lay a symbol drawn along X
// onto a direction.
constexpr double kPi = 3.14159265358979323846;
// Components of a direction below this count as along the global Z axis.
constexpr double kNearZ = 1.0 / 64.0;
constexpr double kHeadHalfWidth = 0.02;
constexpr double kHeadLength = 0.1;

// TransformLastPrimitive reaches one primitive, so this has to follow each of them; an earlier one
// would stay where it was drawn. A null matrix leaves the points as given.
void Finish(CDisplayList& list, const Matrix16* matrix)
{
  if (matrix != nullptr) list.TransformLastPrimitive(*matrix);
}

// Plane 0 is YZ, 1 is XZ and anything else falls to XY, so callers test the range first. Theta
// starts at the plane's first axis: plane 0 with theta pi/2 gives (x, y, z + r).
void PlanePoint(int plane, double x, double y, double z, double r, double theta, double out[3])
{
  const double c = r * std::cos(theta), s = r * std::sin(theta);
  switch (plane) {
    case 0: out[0] = x; out[1] = y + c; out[2] = z + s; break;
    case 1: out[0] = x + c; out[1] = y; out[2] = z + s; break;
    default: out[0] = x + c; out[1] = y + s; out[2] = z; break;
  }
}

// The head from base s to s + 0.1 along X: two strokes and a circle, each finished.
void DrawHead(CDisplayList& list, double s, const Matrix16* matrix)
{
  list.BeginPrimitive(3);
  list.AddPoint(s, kHeadHalfWidth, 0);
  list.AddPoint(s + kHeadLength, 0, 0);
  list.AddPoint(s, -kHeadHalfWidth, 0);
  Finish(list, matrix);
  list.BeginPrimitive(3);
  list.AddPoint(s, 0, kHeadHalfWidth);
  list.AddPoint(s + kHeadLength, 0, 0);
  list.AddPoint(s, 0, -kHeadHalfWidth);
  Finish(list, matrix);
  CTvkModelUtility::DrawCircle(list, 0, s, 0, 0, kHeadHalfWidth);
  Finish(list, matrix);
}

Matrix16 RotationZ(double a)
{
  Matrix16 m = IdentityMatrix();
  m[0] = std::cos(a);
  m[1] = std::sin(a);
  m[4] = -std::sin(a);
  m[5] = std::cos(a);
  return m;
}

// X goes to (cos a, 0, -sin a), so it takes -pi/2, not pi/2, to lift X onto +Z.
Matrix16 RotationY(double a)
{
  Matrix16 m = IdentityMatrix();
  m[0] = std::cos(a);
  m[2] = -std::sin(a);
  m[8] = std::sin(a);
  m[10] = std::cos(a);
  return m;
}

}  // namespace

// ---- geometry ----

BOOL CTvkModelUtility::AxisToMatrix(CTvkVector3d d, CTvkPoint3d origin, Matrix16& matrix)
{
  if (!d.Normalize()) return FALSE;
  // (0, 0, 1) x d shrinks to nothing as d nears the Z axis, up or down, so the Y axis takes over
  // there. For d = (0, 0, 1) this gives x = (1, 0, 0) and y = (0, 1, 0), the identity.
  const bool nearZ = std::fabs(d.x) < kNearZ && std::fabs(d.y) < kNearZ;
  CTvkVector3d x = (nearZ ? CTvkVector3d(0, 1, 0) : CTvkVector3d(0, 0, 1)).CrossProduct(d);
  x.Normalize();
  CTvkVector3d y = d.CrossProduct(x);
  y.Normalize();
  matrix = IdentityMatrix();
  for (int i = 0; i < 3; ++i) {
    matrix[static_cast<std::size_t>(i)] = x[i];
    matrix[static_cast<std::size_t>(4 + i)] = y[i];
    matrix[static_cast<std::size_t>(8 + i)] = d[i];
    matrix[static_cast<std::size_t>(12 + i)] = origin[i];
  }
  return TRUE;
}

BOOL CTvkModelUtility::ArrowMatrix(const CTvkVector3d& direction, const CTvkPoint3d& origin, double scale,
                              Matrix16& matrix)
{
  // A local matrix keeps the caller's untouched on failure.
  Matrix16 placed;
  if (!AxisToMatrix(direction, origin, placed)) return FALSE;
  Matrix16 scaled = IdentityMatrix();
  scaled[0] = scaled[5] = scaled[10] = scale;
  // A point is turned, then scaled, then placed: (1, 0, 0) becomes (0, 0, 1), then (0, 0, scale),
  // then origin + scale * unit direction.
  matrix = MultiplyMatrix(MultiplyMatrix(placed, scaled), RotationY(-kPi / 2));
  return TRUE;
}

// ---- texts ----

std::wstring CTvkModelUtility::Number(double x)
{
  std::wstring s;
  return CUtility::DoubleToCString(x, s);
}

std::wstring& CTvkModelUtility::AppendFrameText(const CTvkMatrix3x3& frame, std::wstring& text)
{
  const std::wstring zero = Number(0.0);
  text += L"\n   O : " + zero + L" " + zero + L" " + zero;
  const wchar_t* axes[] = {L"X", L"Y", L"Z"};
  for (int r = 0; r < 3; ++r) {
    text += L"\n   " + std::wstring(axes[r]) + L" : " + Number(frame(r, 0)) + L" " + Number(frame(r, 1)) +
            L" " + Number(frame(r, 2));
  }
  return text;
}

// ---- symbols ----

void CTvkModelUtility::DrawCircle(CDisplayList& list, int plane, double x, double y, double z, double radius)
{
  list.BeginPrimitive(16);
  if (plane >= 0 && plane <= 2) {
    for (int i = 0; i < 16; ++i) {
      double p[3];
      PlanePoint(plane, x, y, z, radius, i * kPi / 8.0, p);
      list.AddPoint(p[0], p[1], p[2]);
    }
  }
  list.EndPrimitive(0);
}

void CTvkModelUtility::DrawArc(CDisplayList& list, int plane, double x, double y, double z, double radius, double sweep)
{
  list.BeginPrimitive(16);
  if (plane < 0 || plane > 2) return;
  // Both ends of the sweep are included: for 3 pi / 2 the angles go from 0 to 270 degrees in steps
  // of 16.875.
  for (int i = 0; i <= 16; ++i) {
    double p[3];
    PlanePoint(plane, x, y, z, radius, sweep * i / 16.0, p);
    list.AddPoint(p[0], p[1], p[2]);
  }
}

void CTvkModelUtility::DrawAxis(CDisplayList& list, int axis, const Matrix16* matrix)
{
  // The shaft stops at the base of the first head and the last tip is at 1: axis 0 has one head at
  // 0.9, axis 1 two at 0.8 and 0.9, any other value three from 0.7.
  const double shaft = axis == 0 ? 0.9 : axis == 1 ? 0.8 : 0.7;
  list.BeginPrimitive(2);
  list.AddPoint(0, 0, 0);
  list.AddPoint(shaft, 0, 0);
  Finish(list, matrix);
  for (double base : {0.7, 0.8, 0.9}) {
    if (base >= shaft - 1e-9) DrawHead(list, base, matrix);
  }
}

void CTvkModelUtility::DrawFrame(CDisplayList& list)
{
  DrawAxis(list, 0, nullptr);
  const Matrix16 y = RotationZ(kPi / 2);
  DrawAxis(list, 1, &y);
  const Matrix16 z = RotationY(-kPi / 2);
  DrawAxis(list, 2, &z);
}

void CTvkModelUtility::DrawRotationArrow(CDisplayList& list, const Matrix16* matrix)
{
  DrawArc(list, 0, 0, 0, 0, 0.25, 3 * kPi / 2);
  Finish(list, matrix);
  // The arc ends at y = 0, z = -0.25 heading towards +Y, so the head starts there and points along
  // Y.
  list.BeginPrimitive(3);
  list.AddPoint(kHeadHalfWidth, 0, -0.25);
  list.AddPoint(0, kHeadLength, -0.25);
  list.AddPoint(-kHeadHalfWidth, 0, -0.25);
  Finish(list, matrix);
  list.BeginPrimitive(3);
  list.AddPoint(0, 0, -0.23);
  list.AddPoint(0, kHeadLength, -0.25);
  list.AddPoint(0, 0, -0.27);
  Finish(list, matrix);
  DrawCircle(list, 1, 0, 0, -0.25, kHeadHalfWidth);
  Finish(list, matrix);
}

void CTvkModelUtility::DrawSphere(CDisplayList& list, const CTvkPoint3d& centre, double radius, int meridians,
                             int parallels)
{
  if (meridians <= 0 || parallels <= 0) return;
  const float a = static_cast<float>(2 * kPi / meridians), b = static_cast<float>(kPi / parallels);
  // The poles are left out, as a ring there would have no radius, and each ring comes back to its
  // start to close. With 8 meridians and 4 parallels this gives 3 rings of 9 points, then 8 half
  // circles of 5 points.
  for (int i = 1; i <= parallels - 1; ++i) {
    list.BeginPrimitive(meridians + 1);
    for (int j = 0; j <= meridians; ++j) {
      list.AddPoint(centre.x + radius * std::cos(j * a) * std::sin(i * b),
                    centre.y + radius * std::sin(j * a) * std::sin(i * b), centre.z + radius * std::cos(i * b));
    }
  }
  for (int i = 0; i < meridians; ++i) {
    list.BeginPrimitive(parallels + 1);
    for (int j = 0; j <= parallels; ++j) {
      list.AddPoint(centre.x + radius * std::cos(i * a) * std::sin(j * b),
                    centre.y + radius * std::sin(i * a) * std::sin(j * b), centre.z + radius * std::cos(j * b));
    }
  }
}

void CTvkModelUtility::DrawCone(CDisplayList& list, double halfAngle, const Matrix16* matrix)
{
  // The apex is at the origin and the cone opens along +Z to z = 1, where its radius is this
  // tangent. halfAngle is in radians and has to stay below pi/2, past which the tangent turns
  // negative.
  const double t = std::tan(halfAngle);
  for (double level : {1.0, 0.667, 0.333}) {
    DrawCircle(list, 2, 0, 0, level, level * t);
    Finish(list, matrix);
  }
  for (int i = 0; i < 8; ++i) {
    list.BeginPrimitive(2);
    list.AddPoint(0, 0, 0);
    list.AddPoint(t * std::cos(i * kPi / 4), t * std::sin(i * kPi / 4), 1);
    Finish(list, matrix);
  }
}

}  // namespace torvik_10102006
