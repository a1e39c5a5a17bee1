// The window-free computations of the consultation windows over the model.
#include "addin/results/consult_geometry.h"

#include <cmath>
#include <cwchar>

#include "platform/cad/interfaces.h"

namespace torvik_10102006 {

namespace {

// Computes the geometry that the consultation windows show: relative motion and its screw axis,
// clipping to a view volume, arrow scaling, stepping through positions, sampling of faces and
// edges, and friction and gear cones. The functions keep no state; results go back by value or
// through reference arguments. Motion data runs from PointVelocity to RelativeTorsor, then to
// CentralAxisOf or AxoidAxisOf, whose point and direction have the form ClipAxis takes. Degenerate
// input, such as a null vector or an empty range, mostly gives a false, zero or neutral result
// instead of a division by zero.
vec3 Cross(const vec3& a, const vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
vec3 Plus(const vec3& a, const vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3 Minus(const vec3& a, const vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 Times(double s, const vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
vec3 FromCad(const tvk::cad::Vec3& p) { return {p[0], p[1], p[2]}; }

}  // namespace

vec3 PointVelocity(const vec3& A, const vec3& VA, const vec3& omega, const vec3& P) {
  // Rigid-body rule: the velocity at P is that at A plus omega x (P - A). With VA null, omega
  // (0,0,2) and P - A = (1,0,0) it gives (0,2,0).
  return Plus(VA, Cross(omega, Minus(P, A)));
}

KinematicTorsor RelativeTorsor(const vec3& B, const vec3& A1, const vec3& V1, const vec3& W1, const vec3& A2,
                               const vec3& V2, const vec3& W2) {
  KinematicTorsor torsor;
  torsor.point = B;
  // Both velocities are first carried to the same point B, as velocities of different points
  // cannot be subtracted. The result is body 2 seen from body 1; swapping the bodies changes the
  // sign.
  torsor.velocity = Minus(PointVelocity(A2, V2, W2, B), PointVelocity(A1, V1, W1, B));
  torsor.omega = Minus(W2, W1);
  return torsor;
}

CentralAxis CentralAxisOf(const KinematicTorsor& torsor) {
  CentralAxis axis;
  const vec3& w = torsor.omega;
  const double w2 = vec3::dot(w, w);
  axis.point = torsor.point;
  // The point moves onto the axis by (omega x V) / omega². With omega (0,0,2) and V (0,2,0) the
  // shift is (-4,0,0) / 4 = (-1,0,0), where the velocity is indeed null. For a slower rotation the
  // quotient could throw the point very far, so the torsor's own point is kept.
  if (w2 > 1e-6) {
    vec3 c = Cross(w, torsor.velocity);
    if (c.length() >= 1e-12) axis.point = Plus(torsor.point, Times(1.0 / w2, c));
  }
  // This limit is lower than the one for the point: an axis exists from an omega of 1e-9, but
  // below about 1e-3 it passes through the torsor's point.
  if (w2 >= 1e-18 && std::sqrt(w2) > 1e-12) {
    axis.exists = true;
    axis.direction = Times(1.0 / std::sqrt(w2), w);
    axis.pitch = vec3::dot(w, torsor.velocity) / w2;
  }
  return axis;
}

CentralAxis AxoidAxisOf(const KinematicTorsor& torsor) {
  CentralAxis axis = CentralAxisOf(torsor);
  const double w = torsor.omega.length();
  // Accepts still slower rotations, from 1e-12, which CentralAxisOf reports as having no axis; the
  // line then passes through the torsor's point.
  if (!axis.exists && w >= 1e-12) {
    axis.exists = true;
    axis.direction = Times(1.0 / w, torsor.omega);
    axis.pitch = vec3::dot(torsor.omega, torsor.velocity) / (w * w);
  }
  return axis;
}

int ClipToSphere(vec3& A, vec3& B, const vec3& centre, double radius) {
  const vec3 d = Minus(B, A);
  const vec3 ac = Minus(A, centre);
  const double a2 = vec3::dot(d, d);
  // Coincident ends give no direction; the negated test also rejects a NaN.
  if (!(a2 > 0) || !std::isfinite(a2)) return 0;
  const double a1 = 2 * vec3::dot(ac, d);
  const double a0 = vec3::dot(ac, ac) - radius * radius;
  const double D = a1 * a1 - 4 * a2 * a0;
  if (!std::isfinite(D) || D < 0) return 0;
  const vec3 origin = A;  // both ends are measured from the original A
  if (D > 0) {
    // The roots are not limited to 0..1, so the whole line is cut and a short segment inside the
    // sphere is lengthened. A gets the larger root, which reverses the ends: from -2 to 2 on x
    // with radius 1, the roots 0.75 and 0.25 give A = 1 and B = -1.
    const double t1 = (-a1 + std::sqrt(D)) / (2 * a2);
    const double t2 = (-a1 - std::sqrt(D)) / (2 * a2);
    A = Plus(origin, Times(t1, d));
    B = Plus(origin, Times(t2, d));
    return 2;
  }
  const vec3 contact = Plus(origin, Times(-a1 / (2 * a2), d));
  if (radius > ac.length())
    B = contact;
  else
    A = contact;
  return 1;
}

ClipVolume MakeClipVolume(const std::array<double, 6>& assemblyBox, double multiplier, const ClipVolume& previous) {
  ClipVolume volume = previous;
  const vec3 lo{assemblyBox[0], assemblyBox[2], assemblyBox[4]};
  const vec3 hi{assemblyBox[1], assemblyBox[3], assemblyBox[5]};
  volume.centre = Times(0.5, Plus(lo, hi));
  // Half the diagonal, so the sphere of this radius holds the whole box: sides 2, 2 and 1 have a
  // diagonal of 3 and give 1.5.
  const double h = 0.5 * Minus(hi, lo).length();
  if (multiplier > 0) {
    volume.box.reset();
    for (int k = 0; k < 3; ++k) volume.box.restrict(k, volume.centre[k] - h, volume.centre[k] + h);
    volume.box.inflate(multiplier);
    volume.radius = multiplier * h;
  } else {
    // Without a positive multiplier the box of the previous volume is kept; only the centre and
    // the radius follow the assembly.
    volume.radius = h;
  }
  return volume;
}

bool ClipAxis(const ClipVolume& volume, const vec3& P, const vec3& u, vec3& end1, vec3& end2) {
  vec3 a = Minus(P, Times(10, u));
  vec3 b = Plus(P, Times(10, u));
  if (volume.spherical) {
    const int r = ClipToSphere(a, b, volume.centre, volume.radius);
    if (r != 1 && r != 2) return false;
  } else if (!volume.box.clip_segment(a, b)) {
    return false;
  }
  // The ends are written only on success, so a caller's values survive a false.
  end1 = a;
  end2 = b;
  return true;
}

double TorsorResultantFactor(double modelSize, double largestOmega, double scale) {
  // The largest arrow becomes 5% of the model size, times the scale: size 2 and omega 4 give
  // 0.025, hence an arrow of 0.1. A null maximum leaves the scale alone.
  return (largestOmega < 1e-12 ? 1.0 : 0.05 * modelSize / largestOmega) * scale;
}

double TorsorMomentFactor(double modelSize, double largestVelocity, double scale) {
  return (largestVelocity < 1e-12 ? 1.0 : 0.05 * modelSize / largestVelocity) * scale;
}

double VelocityFactor(double modelSize, double largestVelocity) {
  if (!(largestVelocity >= 1e-8) || !std::isfinite(largestVelocity)) return 1.0;
  return modelSize / largestVelocity;
}

std::array<vec3, 2> SupportLine(const vec3& A, const vec3& B) {
  const vec3 d = Minus(B, A);
  const double L = d.length();
  return {Minus(A, Times(2 * L, d)), Plus(B, Times(2 * L, d))};
}

vec3 ProjectOnLine(const vec3& V, const vec3& A, const vec3& B) {
  vec3 u = Minus(B, A);
  const double L = u.length();
  if (!(L > 0)) return {0, 0, 0};
  u.scale(1.0 / L);
  return Times(vec3::dot(V, u), u);
}

double ShownValue(double value, double tiny) { return std::fabs(value) < tiny ? 0.0 : value; }

int NextPosition(int current, int step, int last) {
  if (last < 0) return 0;
  // Passing the end restarts at 0 and does not carry the excess over: from 9 by 3 with last 10
  // gives 0. A step of 0 or less counts as 1.
  const int next = current + (step > 0 ? step : 1);
  return next > last ? 0 : next;
}

int PreviousPosition(int current, int step, int last) {
  if (last < 0) return 0;
  const int previous = current - (step > 0 ? step : 1);
  return previous < 0 ? last : previous;
}

int AutoTimerPeriod(int speed) {
  if (speed < 0) speed = 0;
  if (speed > 100) speed = 100;
  // Falls linearly from 1501 at speed 0 to 1 at speed 100, so the period does not reach 0.
  return 1501 - 15 * speed;
}

int IsolationTimerPeriod(int speed) {
  if (speed < 0) speed = 0;
  if (speed > 100) speed = 100;
  const double s = speed;
  // The same as 0.1 * (100 - s)² + 1: 1001 at speed 0, 251 at 50 and 1 at 100. The final 1 keeps
  // the period above 0.
  return static_cast<int>(0.1 * s * s - 20 * s + 1000) + 1;
}

int ParsePosition(const std::wstring& text, int last) {
  // Nine digits at most, so the value fits even a 32-bit long. Signs and spaces are refused along
  // with other characters.
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return -1;
    value = value * 10 + (c - L'0');
  }
  return value <= last ? static_cast<int>(value) : -1;
}

std::vector<vec3> SampleFace(const std::array<double, 4>& uvBounds, const SurfacePoint& evaluate,
                             const FaceParameters& parametersAt) {
  std::vector<vec3> points;
  const double du = (uvBounds[1] - uvBounds[0]) / 10;
  const double dv = (uvBounds[3] - uvBounds[2]) / 10;
  for (int i = 0; i <= 10; ++i) {
    for (int j = 0; j <= 10; ++j) {
      const double u = uvBounds[0] + i * du;
      const double v = uvBounds[2] + j * dv;
      vec3 p;
      double pu = 0, pv = 0;
      if (!evaluate(u, v, p) || !parametersAt(p, pu, pv)) continue;
      // A point is kept only if the face gives back the parameters it came from. Where two grid
      // positions reach one point, as along the seam of a closed surface, at most one of them
      // passes.
      if (std::fabs(pu - u) <= 1e-12 && std::fabs(pv - v) <= 1e-12) points.push_back(p);
    }
  }
  return points;
}

std::vector<vec3> SampleFace(const tvk::cad::Face& face) {
  const auto surface = face.GetSurface();
  if (!surface) return {};
  return SampleFace(
      face.GetUVBounds(),
      [&](double u, double v, vec3& p) {
        tvk::cad::Vec3 point{}, normal{};
        if (!surface->Evaluate(u, v, point, normal)) return false;
        p = FromCad(point);
        return true;
      },
      [&](const vec3& p, double& u, double& v) { return face.GetParametersAt({p[0], p[1], p[2]}, u, v); });
}

std::vector<vec3> SampleLine(const vec3& origin, const vec3& axis, double length) {
  vec3 x = axis;
  x.normalize();
  return {origin, Plus(origin, Times(length / 4, x)), Minus(origin, Times(length / 4, x)),
          Plus(origin, Times(length / 2, x)), Minus(origin, Times(length / 2, x))};
}

std::vector<vec3> SampleEdge(const tvk::cad::Edge& edge) {
  std::vector<vec3> points;
  for (const auto& p : edge.GetTessellation()) points.push_back(FromCad(p));
  return points;
}

std::vector<IsolatedEntry> IsolatedPartEntries(const std::vector<std::wstring>& isolatedParts,
                                               const std::vector<ActingObject>& loads,
                                               const std::vector<ActingObject>& links) {
  std::vector<IsolatedEntry> entries;
  auto sideOf = [](const ActingObject& object, const std::wstring& part) {
    // An empty part name matches nothing, so an object with a blank side is not picked up by it.
    if (!part.empty() && object.part1 == part) return 0;
    if (!part.empty() && object.part2 == part) return 1;
    return -1;
  };
  int rank = 0;
  for (int i = 0; i < static_cast<int>(loads.size()); ++i) {
    if (!loads[i].active) continue;
    for (const auto& part : isolatedParts) {
      const int side = sideOf(loads[i], part);
      if (side >= 0) entries.push_back({8, rank, side, i});
    }
    // The rank counts active objects even when no isolated part is concerned, while i counts them
    // all: with the first load inactive, the second has rank 0 and index 1.
    ++rank;
  }
  rank = 0;
  for (int i = 0; i < static_cast<int>(links.size()); ++i) {
    if (!links[i].active) continue;
    std::vector<IsolatedEntry> found;
    for (const auto& part : isolatedParts) {
      const int side = sideOf(links[i], part);
      if (side >= 0) found.push_back({7, rank, side, i});
    }
    // A link whose two sides are both isolated parts is internal to the group and gives no entry.
    // Loads have no such rule and may enter once per side.
    if (!(isolatedParts.size() > 1 && found.size() >= 2)) entries.insert(entries.end(), found.begin(), found.end());
    ++rank;
  }
  return entries;
}

bool LineOfAction(const box3& box, const vec3& P, const vec3& F, std::array<vec3, 2>& line) {
  const double n = F.length();
  if (!(n > 0) || !std::isfinite(n)) return false;
  vec3 a = Minus(P, Times(10 / n, F));
  vec3 b = Plus(P, Times(10 / n, F));
  if (!box.clip_segment(a, b)) return false;
  line = SupportLine(a, b);
  return true;
}

vec3 FrameAxis(const std::array<double, 9>& R, int k) {
  const auto row = static_cast<std::size_t>(3 * k);
  return vec3{R[row], R[row + 1], R[row + 2]};
}

std::array<vec3, 3> AxisComponents(const vec3& v, const std::array<double, 9>& R, std::array<bool, 3>& present) {
  std::array<vec3, 3> out;
  for (int k = 0; k < 3; ++k) {
    const vec3 axis = FrameAxis(R, k);
    const double c = vec3::dot(v, axis);
    // Components under 1e-6 are flagged absent and zeroed, so rounding noise does not count as a
    // component.
    present[k] = std::fabs(c) >= 1e-6;
    out[k] = present[k] ? Times(c, axis) : vec3{0, 0, 0};
  }
  return out;
}

bool FrictionConeOf(double mu, double scale, const vec3& F, const vec3& axis, FrictionCone& cone) {
  if (!(mu > 0)) return false;
  const double halfAngle = std::atan(mu);
  // The slanted side has the length of the scaled force, and the height is its projection on the
  // axis: mu 0.75 gives a cosine of 0.8, so a force of 10 at scale 1 has height 8.
  const double h = std::cos(halfAngle) * scale * F.length();
  if (!(h >= 1e-8)) return false;
  cone.halfAngle = halfAngle;
  cone.height = h;
  cone.axis = axis;
  cone.axis.normalize();
  // The axis may be given in either sense; it is turned to the side towards which the force
  // points.
  if (vec3::dot(F, cone.axis) < 0) cone.axis.scale(-1);
  return true;
}

vec3 GearConeAxis(const std::array<double, 9>& R, double helixDegrees, double pressureDegrees) {
  const double b = helixDegrees * 0.017453292519943295;
  const double a = pressureDegrees * 0.017453292519943295;
  const vec3 x = FrameAxis(R, 0), y = FrameAxis(R, 1), z = FrameAxis(R, 2);
  // about y by the helix angle, z turns towards x; about the turned x by the pressure angle,
  // z turns towards -y
  const vec3 z1 = Plus(Times(std::sin(b), x), Times(std::cos(b), z));
  // With both angles 0 this is the frame's z axis; with no helix and a pressure angle of 90
  // degrees it is -y. The result has unit length when the rows of R are orthonormal.
  return Minus(Times(std::cos(a), z1), Times(std::sin(a), y));
}

}  // namespace torvik_10102006
