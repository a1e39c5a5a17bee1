// Placement arithmetic on the CAD system's 16-value form and small vector helpers shared by
// the in-memory model, the assembly file reader and the mate check.
#pragma once

#include <array>
#include <optional>

#include "platform/cad/interfaces.h"

namespace tvk::cad {

/// Tolerance on the rotation of a placement read from a file or set by a caller: rows and
/// columns unit and orthogonal within it. Hand-written files carry 15 to 17 digits.
inline constexpr double kOrthonormalTolerance = 1e-9;

Vec3 Add(const Vec3& a, const Vec3& b);
Vec3 Sub(const Vec3& a, const Vec3& b);
Vec3 Mul(const Vec3& a, double f);
double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
double Norm(const Vec3& a);
/// The unit vector of a; a itself when its length is 0.
Vec3 Unit(const Vec3& a);

/// The identity placement (scale 1).
Placement IdentityPlacement();
/// The placement whose frame has the given origin and axes (x, y, x cross y), scale 1.
Placement PlacementFromFrame(const Vec3& origin, const Vec3& x_dir, const Vec3& y_dir);
/// Column c of the rotation: the image of the unit vector along axis c.
Vec3 PlacementAxis(const Placement& p, int c);
Vec3 PlacementOrigin(const Placement& p);
/// Rotation, then translation; the scale is not applied.
Vec3 TransformPoint(const Placement& p, const Vec3& point);
/// Rotation alone.
Vec3 TransformVector(const Placement& p, const Vec3& vector);
/// outer after inner: p -> outer(inner(p)); keeps the outer scale.
Placement ComposePlacements(const Placement& outer, const Placement& inner);
/// The inverse of rotation and translation (general 3x3 inverse, kept scale); nothing when
/// the rotation is singular (determinant below 1e-12 relative to its size).
std::optional<Placement> InvertPlacement(const Placement& p);
/// True when the rotation is orthonormal and right-handed within kOrthonormalTolerance and
/// every value is finite.
bool IsRigidPlacement(const Placement& p);

}  // namespace tvk::cad
