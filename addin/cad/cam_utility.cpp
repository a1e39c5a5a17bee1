// The cam contact searches on the CAD faces of a cam: nearest point, contact by minimum
// distance, a cylindrical follower's contact along its axis, the smooth contour of a face.
#include "addin/cad/cam_utility.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/model_doc_data.h"
#include "platform/cad/math.h"

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

using tvk::cad::Placement;
using tvk::cad::Vec3;
using namespace tvk::cad;  // Add, Sub, Mul, Dot, Norm, TransformPoint, TransformVector

namespace {

/// No distance found yet.
constexpr double kFar = 1e30;
/// Along a follower's axis: a foot this close to an end is at that end, two distances this
/// close are equal, and the halving stops at this step (metres).
constexpr double kAxisTolerance = 1e-6;
/// Two distances to the cam this close are the same contact distance while halving.
constexpr double kSameDistance = 1e-12;
/// Rounds of the halving search before it gives up.
constexpr int kMaxRounds = 200;
/// Sideways probes along the axis, as a share of its length.
constexpr double kProbe = 0.01;
/// A face-to-point vector and a normal closer than this to parallel are parallel.
constexpr double kParallel = 1e-9;
constexpr double kDegreesToRadians = 0.017453292519943295;

Vec3 FromArray(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }

bool Parallel(const Vec3& a, const Vec3& b)
{
  const double na = Norm(a), nb = Norm(b);
  if (na < 1e-20 || nb < 1e-20) return true;
  return Norm(Cross(a, b)) <= kParallel * na * nb;
}

/// The nearest point of one face to a point, both in the cam's coordinates.
bool Nearest(const Face& face, const Vec3& p, Vec3& point, double& distance)
{
  if (!face.GetClosestPointOn(p, point)) return false;
  distance = Norm(Sub(p, point));
  return true;
}

/// The nearest point over all faces (cam coordinates); the face that gave it.
bool NearestOfAll(const CamFaces& faces, const Vec3& p, Vec3& point, double& distance,
                  std::shared_ptr<Face>* which = nullptr)
{
  distance = kFar;
  for (const auto& face : faces) {
    Vec3 c{};
    double d = 0.0;
    if (face == nullptr || !Nearest(*face, p, c, d) || d >= distance) continue;
    distance = d;
    point = c;
    if (which != nullptr) *which = face;
  }
  return distance < kFar;
}

/// The face's outward normal at the surface point nearest to p (cam coordinates), reversed
/// with the face; false when the surface cannot tell.
bool FaceNormal(const Face& face, const Vec3& p, Vec3& normal, Vec3* tangent = nullptr)
{
  const auto surface = face.GetSurface();
  Vec3 point{};
  double u = 0.0, v = 0.0;
  if (surface == nullptr || !surface->EvaluateAtPoint(p, point, normal, u, v)) return false;
  if (face.IsReversed()) normal = Mul(normal, -1.0);
  if (tangent != nullptr) {
    Vec3 du{}, dv{}, n{};
    if (surface->EvaluateDerivatives(u, v, point, du, dv, n) && Norm(du) > 1e-20) {
      *tangent = Unit(du);
    } else {
      *tangent = Unit(Cross(normal, std::abs(normal[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0}));
    }
  }
  return true;
}

/// The face of the cam nearest to the follower by the document's minimum distance, with its
/// point on the face and on the follower (assembly coordinates).
bool NearestFace(const ModelDoc& document, const std::shared_ptr<Entity>& follower, const CamFaces& faces,
                 std::shared_ptr<Face>& face, Vec3& onFace, Vec3& onFollower, double& distance)
{
  distance = kFar;
  for (const auto& candidate : faces) {
    double d = 0.0;
    Vec3 a{}, b{};
    if (candidate == nullptr || !document.GetMinimumDistance(follower, candidate, d, a, b)) continue;
    if (d < 0.0 || d >= distance) continue;
    distance = d;
    face = candidate;
    onFollower = a;
    onFace = b;
  }
  return distance < kFar;
}

/// The foot of p on the line (base, unit direction).
Vec3 Foot(const Vec3& p, const Vec3& base, const Vec3& direction)
{
  return Add(base, Mul(direction, Dot(Sub(p, base), direction)));
}

/// A follower's axis in its own coordinates: its ends and its radius. Only a cylindrical
/// face is a follower with an axis; any other entity has none.
bool FollowerAxis(const std::shared_ptr<Entity>& follower, Vec3& start, Vec3& end, Vec3& direction, double& radius)
{
  if (const auto face = As<Face>(follower)) {
    const auto surface = face->GetSurface();
    if (surface == nullptr || surface->GetKind() != SurfaceKind::kCylinder) return false;
    const SurfaceGeometry g = surface->GetGeometry();
    double axis[3] = {g.axis[0], g.axis[1], g.axis[2]};
    if (CCamUtility::NormalizeInPlace(axis) < 1e-20) return false;
    direction = {axis[0], axis[1], axis[2]};
    radius = g.radius;
    const auto bounds = face->GetUVBounds();
    Vec3 p0{}, p1{}, n{};
    if (!surface->Evaluate(0.0, bounds[2], p0, n) || !surface->Evaluate(0.0, bounds[3], p1, n)) return false;
    start = Foot(p0, g.origin, direction);
    end = Foot(p1, g.origin, direction);
    return true;
  }
  return false;
}

/// The axis point (cam coordinates) over the contact of an axis running from s to e, whose
/// foot of the nearest face point is f.
Vec3 AxisPointOverContact(const CamFaces& faces, const Vec3& s, const Vec3& e, const Vec3& f, bool footAtEnd)
{
  Vec3 o{}, m{};
  double c = 0.0;
  Vec3 point{};
  if (footAtEnd) {
    double ds = kFar, de = kFar;
    NearestOfAll(faces, s, point, ds);
    NearestOfAll(faces, e, point, de);
    if (std::abs(ds - de) < kAxisTolerance) return Mul(Add(s, e), 0.5);
    const bool startNearer = ds <= de + kAxisTolerance;
    o = startNearer ? s : e;
    m = startNearer ? e : s;
    c = startNearer ? ds : de;
  } else {
    NearestOfAll(faces, f, point, c);
    const Vec3 step = Mul(Sub(e, s), kProbe);
    bool parallel[2] = {false, false};
    double d[2] = {kFar, kFar};
    const Vec3 probes[2] = {Add(f, step), Sub(f, step)};
    for (int i = 0; i < 2; ++i) {
      std::shared_ptr<Face> face;
      Vec3 normal{};
      if (NearestOfAll(faces, probes[i], point, d[i], &face) && FaceNormal(*face, point, normal)) {
        parallel[i] = Parallel(Sub(probes[i], point), normal);
      }
    }
    o = f;
    if (parallel[0]) {
      // The axis runs along the face: its foot is the contact.
      if (parallel[1] && std::abs(d[0] - d[1]) < 1e-9) return f;
      m = e;
    } else {
      m = !parallel[1] && d[0] < d[1] ? e : s;
    }
  }
  // Halving from o towards m while the distance to the cam stays the contact's.
  Vec3 low = o, high = o, v = Sub(m, o);
  for (int round = 0; round <= kMaxRounds && Norm(v) >= kAxisTolerance; ++round) {
    high = Add(low, Mul(v, 0.5));
    double d = 0.0;
    if (NearestOfAll(faces, high, point, d) && std::abs(d - c) <= kSameDistance) {
      low = high;
      high = m;
    }
    v = Sub(high, low);
  }
  Vec3 middle = Mul(Add(o, high), 0.5);
  std::shared_ptr<Face> face;
  Vec3 normal{};
  double d = 0.0;
  if (NearestOfAll(faces, middle, point, d, &face) && FaceNormal(*face, point, normal) &&
      !Parallel(Sub(middle, point), normal)) {
    // Not a regular contact: the middle of the feet of both ends, when both lie on the axis.
    Vec3 ps{}, pe{};
    double dd = 0.0;
    const Vec3 axis = Sub(e, s);
    const double length = Norm(axis);
    if (length > 1e-20 && NearestOfAll(faces, s, ps, dd) && NearestOfAll(faces, e, pe, dd)) {
      const Vec3 unit = Mul(axis, 1.0 / length);
      const double ta = Dot(Sub(ps, s), unit), tb = Dot(Sub(pe, s), unit);
      const bool inside = ta >= 0.0 && ta <= length && tb >= 0.0 && tb <= length;
      middle = inside ? Add(s, Mul(unit, (ta + tb) / 2)) : Mul(Add(s, e), 0.5);
    } else {
      middle = Mul(Add(s, e), 0.5);
    }
  }
  return middle;
}

}  // namespace

double CCamUtility::NormalizeInPlace(double v[3])
{
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0) {
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
  return length;
}

bool CCamUtility::FindClosestPoint(const CamFaces& faces, const Placement& cam, const Placement& camInverse,
                                   CamContact& record)
{
  const Vec3 q = TransformPoint(camInverse, FromArray(record.point));
  double best = kFar;
  for (const auto& face : faces) {
    Vec3 c{};
    double d = 0.0;
    if (face == nullptr || !Nearest(*face, q, c, d) || d >= best) continue;
    best = d;
    record.point = TransformPoint(cam, c);
    const Vec3 towards = TransformVector(cam, Sub(q, c));
    record.normal = d > 0.0 ? Mul(towards, 1.0 / d) : Vec3{0, 0, 0};
    record.distance = d;
  }
  return best < kFar;
}

bool CCamUtility::FindContactAlongRay(const ModelDoc& document, const std::shared_ptr<Entity>& follower,
                                      const CamFaces& faces, const Placement& cam, const Placement& camInverse,
                                      bool followerPoint, CamContact& record)
{
  std::shared_ptr<Face> face;
  Vec3 onFace{}, onFollower{};
  double distance = 0.0;
  if (follower == nullptr || !NearestFace(document, follower, faces, face, onFace, onFollower, distance)) return false;
  Vec3 normal{}, tangent{};
  if (!FaceNormal(*face, TransformPoint(camInverse, onFace), normal, &tangent)) return false;
  record.point = followerPoint ? onFollower : onFace;
  record.normal = TransformVector(cam, normal);
  record.tangent = TransformVector(cam, tangent);
  record.distance = distance;
  return true;
}

bool CCamUtility::FindFollowerContact(const ModelDoc& document, const std::shared_ptr<Entity>& follower,
                                      const CamFaces& faces, const Placement& followerPlacement,
                                      const Placement& followerInverse, const Placement& cam,
                                      const Placement& camInverse, bool centreAtContact, bool onSurface,
                                      CamContact& record)
{
  Vec3 start{}, end{}, direction{};
  double radius = 0.0;
  if (follower == nullptr || !FollowerAxis(follower, start, end, direction, radius)) return false;
  std::shared_ptr<Face> face;
  Vec3 onFace{}, onFollower{};
  double distance = 0.0;
  if (!NearestFace(document, follower, faces, face, onFace, onFollower, distance)) return false;
  const Vec3 foot = Foot(TransformPoint(followerInverse, onFace), start, direction);
  // The axis in the cam's coordinates.
  auto toCam = [&](const Vec3& p) { return TransformPoint(camInverse, TransformPoint(followerPlacement, p)); };
  const Vec3 s = toCam(start), e = toCam(end), f = toCam(foot);
  const bool atEnd = Norm(Sub(foot, start)) < kAxisTolerance || Norm(Sub(foot, end)) < kAxisTolerance;
  const Vec3 axisPoint = TransformPoint(cam, AxisPointOverContact(faces, s, e, f, atEnd));

  record.point = axisPoint;
  record.distance = radius;
  const bool found = FindClosestPoint(faces, cam, camInverse, record);
  record.tangent = TransformVector(followerPlacement, direction);
  if (!found) return false;
  if (!centreAtContact) {
    record.point = axisPoint;
  } else if (onSurface) {
    Vec3 towards = Sub(FromArray(record.point), axisPoint);
    const double length = Norm(towards);
    record.point = length > 0.0 ? Add(axisPoint, Mul(towards, radius / length)) : axisPoint;
  }
  return true;
}

bool CCamUtility::IsFaceInList(const std::shared_ptr<Face>& face, const CamFaces& faces)
{
  return std::find(faces.begin(), faces.end(), face) != faces.end();
}

void CCamUtility::CollectSmoothFaces(const std::shared_ptr<Face>& face, CamFaces& faces, double maxAngle)
{
  if (face == nullptr || IsFaceInList(face, faces)) return;
  faces.push_back(face);
  for (const auto& edge : face->GetEdges()) {
    if (edge == nullptr) continue;
    const auto pair = edge->GetTwoAdjacentFaces();
    std::shared_ptr<Face> neighbour;
    if (pair.size() == 2 && pair[0] == face) neighbour = pair[1];
    if (pair.size() == 2 && pair[1] == face) neighbour = pair[0];
    if (neighbour == nullptr) continue;
    const auto curve = edge->GetCurve();
    if (curve == nullptr) continue;
    // The middle of the edge's parameter range.
    const auto range = edge->GetParams();
    const Vec3 at = curve->Evaluate((range[0] + range[1]) / 2);
    Vec3 n1{}, n2{};
    if (!FaceNormal(*face, at, n1) || !FaceNormal(*neighbour, at, n2)) continue;
    const double cosine = std::clamp(Dot(Unit(n1), Unit(n2)), -1.0, 1.0);
    if (maxAngle > std::acos(cosine)) CollectSmoothFaces(neighbour, faces, maxAngle);
  }
}

int CCamUtility::SelectSmoothFaces(const std::shared_ptr<Face>& start, double maxAngleDegrees,
                                   const std::function<bool()>& stopRequested)
{
  CamFaces faces;
  CollectSmoothFaces(start, faces, maxAngleDegrees * kDegreesToRadians);
  int selected = 0;
  if (faces.size() > 1) {
    for (std::size_t i = 1; i < faces.size(); ++i) {
      if (faces[i]->Select(true, 0)) ++selected;
      if (stopRequested && stopRequested()) break;
    }
  }
  return selected;
}

// ---- the searches over the active assembly ----

namespace {

CAssemblyDocData* ActiveDocData()
{
  CCadContext* context = CurrentCadContext();
  return context != nullptr ? context->GetAssemblyDocData() : nullptr;
}

/// The entity of a display name the selection manager registered, else of a stored name.
std::shared_ptr<Entity> EntityOfName(CAssemblyDocData& data, const std::wstring& name)
{
  std::shared_ptr<Entity> entity;
  if (data.GetNamedEntityAsEntity(name, entity)) return entity;
  CCadContext* context = CurrentCadContext();
  if (data.GetModelDoc() == nullptr || context == nullptr || context->GetEntityMarkerDef() == nullptr) return nullptr;
  CEntityMarker marker(data.GetModelDoc(), context->GetEntityMarkerDef());
  std::shared_ptr<Object> object;
  int type = 0;
  return marker.FindByQualifiedName(name, object, type) ? As<Entity>(object) : nullptr;
}

Placement PlacementOf(const std::shared_ptr<Entity>& entity)
{
  const auto component = entity != nullptr ? entity->GetComponent() : nullptr;
  return component != nullptr ? component->GetPlacement() : IdentityPlacement();
}

Placement Inverse(const Placement& placement)
{
  return InvertPlacement(placement).value_or(IdentityPlacement());
}

/// The faces of the names that can be found, placed by the first one's component.
bool CamOf(CAssemblyDocData& data, const std::vector<std::wstring>& names, CamFaces& faces, Placement& cam,
           Placement& camInverse)
{
  for (const std::wstring& name : names) {
    if (auto face = As<Face>(EntityOfName(data, name))) faces.push_back(face);
  }
  if (faces.empty()) return false;
  cam = PlacementOf(faces.front());
  camInverse = Inverse(cam);
  return true;
}

}  // namespace

bool CCamSearch::FindClosestPoint(const std::vector<std::wstring>& names, CamContact& record)
{
  CAssemblyDocData* data = ActiveDocData();
  CamFaces faces;
  Placement cam{}, inverse{};
  return data != nullptr && CamOf(*data, names, faces, cam, inverse) &&
         CCamUtility::FindClosestPoint(faces, cam, inverse, record);
}

bool CCamSearch::FindContactAlongRay(const std::wstring& follower, const std::vector<std::wstring>& names, int mode,
                                     CamContact& record)
{
  CAssemblyDocData* data = ActiveDocData();
  CamFaces faces;
  Placement cam{}, inverse{};
  if (data == nullptr || data->GetModelDoc() == nullptr || !CamOf(*data, names, faces, cam, inverse)) return false;
  // Mode 1 takes the point on the cam's face, mode 0 the point on the follower.
  return CCamUtility::FindContactAlongRay(*data->GetModelDoc(), EntityOfName(*data, follower), faces, cam, inverse,
                                          mode == 0, record);
}

bool CCamSearch::FindFollowerContact(const std::wstring& follower, const std::vector<std::wstring>& names,
                                     int centreAtContact, int mode, CamContact& record)
{
  CAssemblyDocData* data = ActiveDocData();
  CamFaces faces;
  Placement cam{}, inverse{};
  if (data == nullptr || data->GetModelDoc() == nullptr || !CamOf(*data, names, faces, cam, inverse)) return false;
  const auto entity = EntityOfName(*data, follower);
  const Placement placement = PlacementOf(entity);
  return CCamUtility::FindFollowerContact(*data->GetModelDoc(), entity, faces, placement, Inverse(placement), cam,
                                          inverse, centreAtContact != 0, mode == 0, record);
}

namespace {

// The add-in's searches are the cam analysis's from the library's loading on.
CCamSearch g_camSearch;
const bool g_camSearchInstalled = (CurrentCamSearch() == nullptr ? SetCamSearch(&g_camSearch) : nullptr, true);

}  // namespace

}  // namespace torvik_10102006
