// Reading of CAD entities into geometry records.
#include "addin/cad/entity_data.h"

#include "addin/cad/cad_math.h"

#include "platform/cad/math.h"
#include "shared/geometry/tvkgeometry.h"

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

namespace {

using tvk::cad::As;
using tvk::cad::Vec3;

// Turns one selected CAD object into a flat record of twelve doubles: point in 0-2, axis in 3-5,
// radius in 6, half angle in 7, size in 8 and second axis in 9-11. GetEntityGeometry picks a
// reader by selection type; the reader fills the record in the object's own coordinates, and the
// placement then carries it into the caller's. Sketch geometry first passes through the inverse of
// the sketch's transform. Readers write only the slots their kind uses, so the others keep what
// the caller had there. After a false return the codes are unchanged, but the record may be partly
// overwritten.
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

void Put(double* record, int at, const Vec3& v)
{
  std::copy(v.begin(), v.end(), record + at);
}

Vec3 Get(const double* record, int at)
{
  return Vec3{record[at], record[at + 1], record[at + 2]};
}

// Either output may be null when the caller doesn't want it. Readers call this only once nothing
// can fail any more, so codes that were set imply a true return.
void SetCodes(int* elementCode, int* kind, int code, int geometricKind)
{
  if (elementCode != nullptr) *elementCode = code;
  if (kind != nullptr) *kind = geometricKind;
}

// Point 0-2 mapped, axis 3-5 and second axis 9-11 turned.
void PlaceRecord(const double* placement, double* record)
{
  // No placement means the record stays in the object's own coordinates. Slots 6-8 are never
  // transformed, so radius, half angle and size keep the values read from the model.
  if (placement == nullptr) return;
  CEntityData::MapPoint(placement, record);
  CEntityData::MapVector(placement, record + 3);
  CEntityData::MapVector(placement, record + 9);
}

// A vector perpendicular to the axis into the second axis (CTvkVector3d's rule).
void PerpendicularSecondAxis(double* record)
{
  // Reads the axis from 3-5, so it must run after that axis has its final direction; a later turn
  // would have to be applied to both.
  CTvkVector3d perpendicular;
  perpendicular.SetPerpendicularTo(CTvkVector3d(record + 3));
  perpendicular.GetValue(record + 9);
}

// The sketch's own placement (model to sketch) inverted and applied to the record (points
// always, directions unless pointOnly), then the component's.
bool ApplySketchPlacement(const std::shared_ptr<tvk::cad::Sketch>& sketch, double* record, bool pointOnly,
                          const double* placement)
{
  if (sketch == nullptr) return false;
  // The stored transform leads from model to sketch while the record holds sketch coordinates,
  // hence the inverse. Without one the record can't be placed and the read fails.
  const auto inverse = tvk::cad::InvertPlacement(sketch->GetModelToSketchTransform());
  if (!inverse) return false;
  CEntityData::MapPoint(inverse->data(), record);
  if (!pointOnly) {
    CEntityData::MapVector(inverse->data(), record + 3);
    CEntityData::MapVector(inverse->data(), record + 9);
  }
  // The component's placement expects model coordinates, so it can only follow the sketch step;
  // swapping the two would give a wrong position.
  if (placement != nullptr) {
    CEntityData::MapPoint(placement, record);
    if (!pointOnly) {
      CEntityData::MapVector(placement, record + 3);
      CEntityData::MapVector(placement, record + 9);
    }
  }
  return true;
}

}  // namespace

CEntityData::~CEntityData() = default;

// Works in place on three doubles. The placement is not checked for null here, so callers test it
// first.
void CEntityData::MapPoint(const double* placement, double* p)
{
  CMathTransform transform;
  transform.SetArrayData(placement);
  CMathPoint point(p);
  point.MultiplyTransform(transform);
  point.GetArrayData(p);
}

// Takes directions, whereas MapPoint takes positions; passing one to the other's method would mix
// up how the placement's translation is handled.
void CEntityData::MapVector(const double* placement, double* v)
{
  CMathTransform transform;
  transform.SetArrayData(placement);
  CMathVector vector(v);
  vector.MultiplyTransform(transform);
  vector.GetArrayData(v);
}

// Scales in place and returns the length from before scaling, which the axis and sketch line
// readers keep as the size: (3, 0, 4) becomes (0.6, 0, 0.8) and returns 5.
double CEntityData::Normalize(double* v)
{
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is left as it is and 0 is returned, which avoids a division by zero.
  if (length > 0.0) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
  return length;
}

bool CEntityData::GetEntityGeometry(const std::shared_ptr<tvk::cad::Object>& entity, int selectionType,
                                    int* elementCode, double* record, int* kind, const double* placement)
{
  if (entity == nullptr || record == nullptr) return false;
  // Planes, axes and sketches are reached through their feature.
  auto specific = [&entity]() -> std::shared_ptr<tvk::cad::Object> {
    // An object that isn't a feature is passed on unchanged, so both the feature and the plane,
    // axis or sketch itself are accepted.
    if (const auto feature = As<tvk::cad::Feature>(entity)) return feature->GetSpecificFeature();
    return entity;
  };
  switch (selectionType) {
    case tvk::cad::kSelEdge:
    case tvk::cad::kSelReferenceEdge: return ReadEdge(As<tvk::cad::Edge>(entity), elementCode, record, kind, placement);
    case tvk::cad::kSelFace:
    case tvk::cad::kSelReferenceSurface:
    case tvk::cad::kSelReferenceFace: return ReadFace(As<tvk::cad::Face>(entity), elementCode, record, kind, placement);
    case tvk::cad::kSelVertex: return ReadVertex(As<tvk::cad::Vertex>(entity), elementCode, record, kind, placement);
    case tvk::cad::kSelRefPlane:
      return ReadRefPlane(As<tvk::cad::RefPlane>(specific()), elementCode, record, kind, placement);
    case tvk::cad::kSelRefAxis:
      return ReadRefAxis(As<tvk::cad::RefAxis>(specific()), elementCode, record, kind, placement);
    case tvk::cad::kSelSketch: return ReadSketch(As<tvk::cad::Sketch>(specific()), elementCode, record, kind, placement);
    case tvk::cad::kSelSketchSegment:
    case tvk::cad::kSelExtSketchSegment:
      return ReadSketchSegment(As<tvk::cad::SketchSegment>(entity), elementCode, record, kind, placement);
    case tvk::cad::kSelSketchPoint:
    case tvk::cad::kSelExtSketchPoint:
      return ReadSketchPoint(As<tvk::cad::SketchPoint>(entity), elementCode, record, kind, placement);
    default: return false;
  }
}

bool CEntityData::ReadFace(const std::shared_ptr<tvk::cad::Face>& face, int* elementCode, double* record, int* kind,
                           const double* placement)
{
  if (face == nullptr) return false;
  const auto surface = face->GetSurface();
  if (surface == nullptr) return false;
  const bool reversed = face->IsReversed();
  const auto uv = face->GetUVBounds();
  const tvk::cad::SurfaceGeometry g = surface->GetGeometry();
  const double vMiddle = (uv[2] + uv[3]) / 2.0;
  // The size value: a cylinder's or cone's axial length, the area of other faces.
  record[8] = face->GetArea();
  Vec3 point{}, normal{};
  switch (g.kind) {
    case tvk::cad::SurfaceKind::kCylinder:
    case tvk::cad::SurfaceKind::kTorus:
    case tvk::cad::SurfaceKind::kCone: {
      const bool torus = g.kind == tvk::cad::SurfaceKind::kTorus;
      // Samples the surface at u = 0, halfway along v for cylinders and cones, so the point and
      // radius derived below belong to the middle of the face.
      if (!surface->Evaluate(0.0, torus ? 0.0 : vMiddle, point, normal)) return false;
      Put(record, 3, g.axis);
      Normalize(record + 3);
      const Vec3 axis = Get(record, 3);
      Put(record, 9, normal);
      Normalize(record + 9);
      // Only the second axis follows the face's orientation; the main axis keeps the direction the
      // surface gives it.
      if (reversed) {
        for (int i = 9; i < 12; ++i) record[i] = -record[i];
      }
      // Projects the sampled point onto the axis: t is its signed distance from the surface
      // origin. With origin (0, 0, 0), axis Z and a sample at (0.01, 0, 0.02), t is 0.02 and the
      // recorded point (0, 0, 0.02).
      const double t = tvk::cad::Dot(tvk::cad::Sub(point, g.origin), axis);
      Put(record, 0, tvk::cad::Add(g.origin, tvk::cad::Mul(axis, t)));
      if (torus) {
        // A torus reports the sum of its two radii, and slot 8 keeps the face area.
        record[6] = g.radius + g.radius2;
        SetCodes(elementCode, kind, tvk::cad::kElemNone, 5);
      } else if (g.kind == tvk::cad::SurfaceKind::kCylinder) {
        record[6] = g.radius;
        // Replaces the area set above with the extent of the face in v, taken as the axial length.
        record[8] = uv[3] - uv[2];
        SetCodes(elementCode, kind, tvk::cad::kElemCylinder, 1);
      } else {
        // The radius at the recorded point, not at the surface origin: origin radius 0.05, half
        // angle 45 degrees and t = 0.02 give 0.03. The half angle is in radians, as std::tan
        // needs.
        record[6] = g.radius - std::tan(g.half_angle) * t;
        record[7] = g.half_angle;
        record[8] = uv[3] - uv[2];
        SetCodes(elementCode, kind, tvk::cad::kElemCone, 3);
      }
      PlaceRecord(placement, record);
      return true;
    }
    case tvk::cad::SurfaceKind::kPlane: {
      Vec3 du{}, dv{};
      // The middle of the parameter bounds need not lie on the material: on a face with a hole or
      // an L shape it can fall outside the trimmed area.
      if (!surface->EvaluateDerivatives((uv[0] + uv[1]) / 2.0, vMiddle, point, du, dv, normal)) return false;
      Put(record, 0, point);
      Put(record, 9, du);
      // Flipping the normal of a reversed face makes the axis follow the face rather than the
      // underlying surface.
      Put(record, 3, reversed ? tvk::cad::Mul(normal, -1.0) : normal);
      SetCodes(elementCode, kind, tvk::cad::kElemPlane, 2);
      PlaceRecord(placement, record);
      return true;
    }
    case tvk::cad::SurfaceKind::kSphere:
      Put(record, 0, g.origin);
      record[6] = g.radius;
      Put(record, 3, Vec3{1, 0, 0});
      Put(record, 9, Vec3{0, 1, 0});
      // Only the centre is placed. A sphere has no direction of its own, so the two axes stay the
      // fixed X and Y whatever the component's rotation.
      if (placement != nullptr) MapPoint(placement, record);
      SetCodes(elementCode, kind, tvk::cad::kElemSphere, 4);
      return true;
    // Other surfaces still succeed, but with kind 0 and only the area written; callers must check
    // the kind before using the point or axes.
    default: SetCodes(elementCode, kind, tvk::cad::kElemNone, 0); return true;
  }
}

bool CEntityData::ReadEdge(const std::shared_ptr<tvk::cad::Edge>& edge, int* elementCode, double* record, int* kind,
                           const double* placement)
{
  if (edge == nullptr) return false;
  const auto curve = edge->GetCurve();
  if (curve == nullptr) return false;
  const Vec3 start = edge->GetStartPoint();
  const Vec3 end = edge->GetEndPoint();
  const auto params = edge->GetParams();
  const tvk::cad::CurveGeometry g = curve->GetGeometry();
  switch (curve->GetKind()) {
    case tvk::cad::CurveKind::kLine:
      record[8] = curve->GetLength(params[0], params[1]);
      Put(record, 0, tvk::cad::Mul(tvk::cad::Add(start, end), 0.5));
      Put(record, 3, g.direction);
      PlaceRecord(placement, record);
      // Runs after placement because it derives the second axis from the already turned axis.
      PerpendicularSecondAxis(record);
      SetCodes(elementCode, kind, tvk::cad::kElemLine, 7);
      return true;
    case tvk::cad::CurveKind::kCircle:
      record[8] = curve->GetLength(params[0], params[1]);
      Put(record, 0, g.origin);
      Put(record, 3, g.direction);
      record[6] = g.radius;
      // Points from the centre to the start of the edge and is stored with the radius as its
      // length, not as a unit vector.
      Put(record, 9, tvk::cad::Sub(start, g.origin));
      PlaceRecord(placement, record);
      SetCodes(elementCode, kind, tvk::cad::kElemCircle, 8);
      return true;
    // Curves other than lines and circles are refused before anything is written to the record.
    default: return false;
  }
}

bool CEntityData::ReadVertex(const std::shared_ptr<tvk::cad::Vertex>& vertex, int* elementCode, double* record,
                             int* kind, const double* placement)
{
  if (vertex == nullptr) return false;
  Put(record, 0, vertex->GetPoint());
  Put(record, 3, Vec3{1, 0, 0});
  Put(record, 9, Vec3{0, 1, 0});
  // The default X and Y are turned too, so a vertex's axes follow its component, unlike those of a
  // sketch point.
  PlaceRecord(placement, record);
  SetCodes(elementCode, kind, tvk::cad::kElemPoint, 10);
  return true;
}

bool CEntityData::ReadRefAxis(const std::shared_ptr<tvk::cad::RefAxis>& axis, int* elementCode, double* record,
                              int* kind, const double* placement)
{
  if (axis == nullptr) return false;
  Vec3 a{}, b{};
  axis->GetPoints(a, b);
  Put(record, 0, tvk::cad::Mul(tvk::cad::Add(a, b), 0.5));
  Put(record, 3, tvk::cad::Sub(b, a));
  // Size is the distance between the axis's two defining points, measured before placement.
  record[8] = Normalize(record + 3);
  PlaceRecord(placement, record);
  PerpendicularSecondAxis(record);
  SetCodes(elementCode, kind, tvk::cad::kElemLine, 12);
  return true;
}

bool CEntityData::ReadRefPlane(const std::shared_ptr<tvk::cad::RefPlane>& plane, int* elementCode, double* record,
                               int* kind, const double* placement)
{
  if (plane == nullptr) return false;
  Vec3 t{}, d{}, n{};
  plane->GetTransform(t, d, n);
  // Completes the rows D, N x D, N. For D = (1, 0, 0), N = (0, 0, 1) and T = (0, 0, -0.05) this
  // row is (0, 1, 0) and the point becomes (0, 0, 0.05).
  const Vec3 m1 = tvk::cad::Cross(n, d);
  // point = -(M T) with M of rows D, N x D, N.
  Put(record, 0, Vec3{-tvk::cad::Dot(d, t), -tvk::cad::Dot(m1, t), -tvk::cad::Dot(n, t)});
  Put(record, 3, n);
  Put(record, 9, d);
  // No area is read for a reference plane; this constant fills the size slot and exceeds any real
  // face area.
  record[8] = 1e100;
  PlaceRecord(placement, record);
  SetCodes(elementCode, kind, tvk::cad::kElemPlane, 11);
  return true;
}

bool CEntityData::ReadSketch(const std::shared_ptr<tvk::cad::Sketch>& sketch, int* elementCode, double* record,
                             int* kind, const double* placement)
{
  if (sketch == nullptr) return false;
  Vec3 point{0, 0, 0}, axis{0, 1, 0}, second{1, 0, 0};
  const std::vector<double> lines = sketch->GetLines();
  // Each line takes seven values: the first is skipped here, then come three for the start and
  // three for the end. The second line's points therefore begin at 8 and 11.
  const std::size_t lineCount = lines.size() / 7;
  if (lineCount >= 1) {
    point = Vec3{lines[1], lines[2], lines[3]};
    // The first line gives both the origin, at its start, and the X direction, so reversing it
    // moves and turns the frame.
    second = tvk::cad::Unit(Vec3{lines[4] - lines[1], lines[5] - lines[2], lines[6] - lines[3]});
    if (lineCount >= 2) axis = tvk::cad::Unit(Vec3{lines[11] - lines[8], lines[12] - lines[9], lines[13] - lines[10]});
  } else {
    const auto points = sketch->GetPoints();
    // Without lines the first sketch point is the origin and X stays (1, 0, 0); an empty sketch
    // falls back to its own origin.
    if (!points.empty() && points.front() != nullptr) point = points.front()->GetPoint();
  }
  CTvkMatrix3x3 frame;
  frame.SetVector(0, CTvkVector3d(second.data()));
  // With fewer than two lines Z is the sketch normal and Y is Z x X. With two, the second line
  // supplies Y and Z is calculated from both.
  if (lineCount < 2) {
    const CTvkVector3d z(0, 0, 1);
    frame.SetVector(2, z);
    frame.SetVector(1, z.CrossProduct(CTvkVector3d(second.data())));
  } else {
    frame.SetVector(1, CTvkVector3d(axis.data()));
    if (!frame.CalculateZ()) return false;
  }
  CTvkVector3d x, z;
  frame.GetVector(0, x);
  frame.GetVector(2, z);
  Put(record, 0, point);
  // X goes to the second axis and Z to the main axis; Y is not stored.
  x.GetValue(record + 9);
  z.GetValue(record + 3);
  if (!ApplySketchPlacement(sketch, record, false, placement)) return false;
  SetCodes(elementCode, kind, tvk::cad::kElemNone, 13);
  return true;
}

bool CEntityData::ReadSketchPoint(const std::shared_ptr<tvk::cad::SketchPoint>& point, int* elementCode,
                                  double* record, int* kind, const double* placement)
{
  if (point == nullptr) return false;
  Put(record, 0, point->GetPoint());
  Put(record, 3, Vec3{1, 0, 0});
  Put(record, 9, Vec3{0, 1, 0});
  // Point only: the position is mapped, while the axes stay the fixed X and Y.
  if (!ApplySketchPlacement(point->GetSketch(), record, true, placement)) return false;
  SetCodes(elementCode, kind, tvk::cad::kElemPoint, 10);
  return true;
}

bool CEntityData::ReadSketchSegment(const std::shared_ptr<tvk::cad::SketchSegment>& segment, int* elementCode,
                                    double* record, int* kind, const double* placement)
{
  if (segment == nullptr) return false;
  const Vec3 start = segment->GetStartPoint();
  const Vec3 end = segment->GetEndPoint();
  switch (segment->GetSegmentType()) {
    case tvk::cad::kSegLine:
      Put(record, 0, tvk::cad::Mul(tvk::cad::Add(start, end), 0.5));
      Put(record, 3, tvk::cad::Sub(end, start));
      if (!ApplySketchPlacement(segment->GetSketch(), record, false, placement)) return false;
      // Normalised after placement, since the axis was stored as the full start-to-end vector; its
      // length is the size.
      record[8] = Normalize(record + 3);
      PerpendicularSecondAxis(record);
      SetCodes(elementCode, kind, tvk::cad::kElemLine, 7);
      return true;
    case tvk::cad::kSegArc: {
      const Vec3 centre = segment->GetCenterPoint();
      const Vec3 normal = segment->GetNormal();
      Vec3 second = tvk::cad::Sub(start, centre);
      const double radius = tvk::cad::Norm(second);
      second = tvk::cad::Unit(second);
      double sweep = kTwoPi;
      if (!segment->IsCircle()) {
        const Vec3 toEnd = tvk::cad::Sub(end, centre);
        const double c = CTvkVector3d(toEnd.data()).Angle(CTvkVector3d(second.data()));
        // The angle between two vectors can't tell an arc from its complement, so the cross
        // product's side of the normal decides. Starting at 0 degrees and ending at 270 about +Z,
        // the angle is 90 and the product points to -Z, giving 360 - 90 = 270.
        sweep = tvk::cad::Dot(normal, tvk::cad::Cross(second, toEnd)) >= 0.0 ? c : kTwoPi - c;
      }
      Put(record, 0, centre);
      Put(record, 3, normal);
      record[6] = radius;
      // Arc length: radius 0.01 gives about 0.0628 for a full circle and 0.0471 for 270 degrees.
      record[8] = sweep * radius;
      Put(record, 9, second);
      if (!ApplySketchPlacement(segment->GetSketch(), record, false, placement)) return false;
      SetCodes(elementCode, kind, tvk::cad::kElemCircle, 8);
      return true;
    }
    default: return false;
  }
}

}  // namespace torvik_10102006
