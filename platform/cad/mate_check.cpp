// The mate check through the CAD interfaces: each mate's entities placed in the assembly and
// compared by the rule of its mate type.
#include "platform/cad/mate_check.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/cad/math.h"

namespace tvk::cad {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A circle, cylinder or cone is compared through its axis, just as a line is. Spheres and points
// fall outside this group and are compared by position alone.
bool IsAxial(int code) { return code == kElemLine || code == kElemCircle || code == kElemCylinder || code == kElemCone; }

// Angle between two lines, whatever their senses: 0 for parallel ones.
double LineAngle(const Vec3& a, const Vec3& b) { return std::atan2(Norm(Cross(a, b)), std::fabs(Dot(a, b))); }
// With the unit vector along d, the cross product's length is the perpendicular offset. For p at
// the origin, d = (0, 0, 2) and q = (3, 4, 7) it is |(4, -3, 0)| = 5; the 7 along the line drops
// out.
double DistanceToLine(const Vec3& q, const Vec3& p, const Vec3& d) { return Norm(Cross(Sub(q, p), Unit(d))); }

// Places both entities, orders them, then picks a formula by mate type and entity kinds. The
// distance and angle left in the result are deviations from what the mate demands, so zero means
// satisfied. `unit` converts a distance mate's value to metres.
MateResidual Measure(const ModelDoc& doc, const std::string& name, const Mate& m, double unit) {
  MateResidual r;
  r.name = name;
  r.type = m.GetType();
  if (m.GetEntityCount() != 2) return r;
  PlacedGeometry a = PlaceEntityGeometry(m.GetEntity(0)->GetReferenceEntity());
  PlacedGeometry b = PlaceEntityGeometry(m.GetEntity(1)->GetReferenceEntity());
  // Order the pair so that a plane comes first, then an axis, then a point.
  auto rank = [](int code) { return code == kElemPlane ? 0 : IsAxial(code) ? 1 : 2; };
  // Later branches rely on this order: if b is a plane then so is a, and if a is neither plane nor
  // axis then neither is b. That is why many cases test only a.
  if (rank(b.code) < rank(a.code)) std::swap(a, b);
  const bool plane_a = a.code == kElemPlane, plane_b = b.code == kElemPlane;
  const bool axis_a = IsAxial(a.code), axis_b = IsAxial(b.code);
  const bool point_b = b.code == kElemPoint || b.code == kElemSphere;
  const double value = m.GetValue(0);
  // Assumed measurable here; a branch that has no rule for the pair clears the flag again.
  r.checked = true;
  switch (m.GetType()) {
    case kMateCoincident:
      if (plane_a && plane_b) {
        r.angle = LineAngle(a.direction, b.direction);
        r.distance = std::fabs(Dot(Sub(b.point, a.point), a.direction));
        r.note = "plane gap";
      } else if (plane_a && (axis_b || point_b)) {
        r.distance = std::fabs(Dot(Sub(b.point, a.point), a.direction));
        // A line lying in the plane is perpendicular to the normal, so the arcsine of the dot
        // product gives its tilt out of the plane. The cap at 1 stops rounding from pushing the
        // argument out of range, which would give NaN.
        if (b.code == kElemLine) r.angle = std::fabs(std::asin(std::fmin(1.0, std::fabs(Dot(b.direction, a.direction)))));
        // A circle's direction is its axis, so it lies flat when that is parallel to the normal,
        // the opposite of the line case.
        if (b.code == kElemCircle) r.angle = LineAngle(a.direction, b.direction);
        r.note = "distance to plane";
      } else if (a.code == kElemLine) {
        r.distance = DistanceToLine(b.point, a.point, a.direction);
        if (b.code == kElemLine) r.angle = LineAngle(a.direction, b.direction);
        r.note = "distance to line";
      } else if (!plane_a && !axis_a) {
        r.distance = Norm(Sub(a.point, b.point));
        r.note = "point gap";
      } else if (a.code == kElemCircle && b.code == kElemCircle) {
        r.distance = Norm(Sub(a.point, b.point));
        r.angle = LineAngle(a.direction, b.direction);
        r.note = "centre gap";
      } else {
        r.checked = false;
      }
      break;
    case kMateConcentric:
      if (axis_a && IsAxial(b.code)) {
        r.angle = LineAngle(a.direction, b.direction);
        // When the axes are not parallel, the offset depends on which point is projected onto
        // which line. Taking the larger of the two makes the result independent of the order of
        // the entities.
        r.distance = std::fmax(DistanceToLine(b.point, a.point, a.direction), DistanceToLine(a.point, b.point, b.direction));
        r.note = "axis offset";
      } else if (axis_a && point_b) {
        r.distance = DistanceToLine(b.point, a.point, a.direction);
        r.note = "axis offset";
      } else if (a.code == kElemSphere || b.code == kElemSphere) {
        r.distance = Norm(Sub(a.point, b.point));
        r.note = "centre gap";
      } else {
        r.checked = false;
      }
      break;
    case kMateParallel:
    case kMatePerpendicular: {
      if ((plane_a || axis_a) && (plane_b || IsAxial(b.code))) {
        // A plane's normal and a line are parallel when the plane and the line are
        // perpendicular, and the other way round.
        double angle = LineAngle(a.direction, b.direction);
        const bool mixed = plane_a != plane_b;
        // The test flips for a plane paired with an axis. A line parallel to a plane has its
        // direction at pi/2 to the normal, so a parallel mate then wants perpendicular directions
        // and the residual is |pi/2 - pi/2| = 0.
        const bool want_parallel_directions = (m.GetType() == kMateParallel) != mixed;
        r.angle = want_parallel_directions ? angle : std::fabs(kPi / 2 - angle);
        r.note = "angle";
      } else {
        r.checked = false;
      }
      break;
    }
    case kMateDistance:
      if (plane_a && plane_b) {
        r.angle = LineAngle(a.direction, b.direction);
        // The gap is taken without sign, so either side of the plane satisfies the mate. With a
        // value of 10, a unit of 0.001 and a signed gap of -0.0102, the residual is |0.0102 -
        // 0.01| = 0.0002.
        r.distance = std::fabs(std::fabs(Dot(Sub(b.point, a.point), a.direction)) - value * unit);
        r.note = "plane gap less distance";
      } else if (plane_a && point_b) {
        r.distance = std::fabs(std::fabs(Dot(Sub(b.point, a.point), a.direction)) - value * unit);
        r.note = "distance to plane less distance";
      } else if (!plane_a && !axis_a) {
        r.distance = std::fabs(Norm(Sub(a.point, b.point)) - value * unit);
        r.note = "point gap less distance";
      } else {
        r.checked = false;
      }
      break;
    case kMateAngle:
      if ((plane_a || axis_a) && (plane_b || IsAxial(b.code))) {
        const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, Dot(Unit(a.direction), Unit(b.direction)))));
        // Either the angle or its supplement may match, since a direction can point either way
        // along its line. Directions 120 degrees apart satisfy a value of 60 degrees, because 180
        // - 120 - 60 = 0.
        r.angle = std::fmin(std::fabs(angle - value), std::fabs(kPi - angle - value));
        r.note = "angle less value";
      } else {
        r.checked = false;
      }
      break;
    case kMateTangent:
    case kMateCamFollower: {
      // Touching faces: their minimum distance, measured on the exact surfaces.
      double d = 0;
      Vec3 pa{}, pb{};
      // Works on the entities themselves and not on the placed pair, so the swap above has no
      // effect here.
      if (doc.GetMinimumDistance(m.GetEntity(0)->GetReferenceEntity(), m.GetEntity(1)->GetReferenceEntity(), d, pa,
                                 pb)) {
        r.distance = d;
        r.note = "contact gap";
      } else {
        r.checked = false;
      }
      break;
    }
    default:
      r.checked = false;
  }
  // Clears whatever a branch may have left, so an unmeasured mate carries no misleading numbers.
  if (!r.checked) {
    r.note = "not measured";
    r.angle = r.distance = 0;
  }
  return r;
}

// The mates under the mate group of a feature tree that are not suppressed.
void MeasureTree(const ModelDoc& doc, const std::vector<std::shared_ptr<Feature>>& features, double unit,
                 std::vector<MateResidual>& out) {
  for (const auto& f : features) {
    if (f->GetTypeName() != kFeatureMateGroup) continue;
    for (const auto& sub : f->GetSubFeatures()) {
      auto mate = As<Mate>(sub->GetSpecificFeature());
      if (mate && !sub->IsSuppressed()) out.push_back(Measure(doc, sub->Name(), *mate, unit));
    }
  }
}

}  // namespace

// Reduces an entity to a code, a point, a direction and radii. Each branch fills these in the
// entity's own model space, and the component's placement is applied once at the end. A null
// entity returns the default geometry.
PlacedGeometry PlaceEntityGeometry(const std::shared_ptr<Entity>& e) {
  PlacedGeometry g;
  if (!e) return g;
  auto c = e->GetComponent();
  const Placement p = c ? c->GetPlacement() : IdentityPlacement();
  if (auto f = As<Face>(e)) {
    const SurfaceGeometry s = f->GetSurface()->GetGeometry();
    g.code = ElementCodeOfSurface(s.kind);
    g.point = s.origin;
    g.direction = s.axis;
    if (s.kind == SurfaceKind::kPlane && f->IsReversed()) g.direction = Mul(s.axis, -1);
    g.radius = s.radius;
    // The meaning depends on the surface: the half angle for a cone, the second radius otherwise.
    g.second = s.kind == SurfaceKind::kCone ? s.half_angle : s.radius2;
  } else if (auto ed = As<Edge>(e)) {
    const CurveGeometry cg = ed->GetCurve()->GetGeometry();
    g.code = ElementCodeOfCurve(cg.kind);
    g.point = cg.origin;
    g.direction = cg.direction;
    g.radius = cg.radius;
  } else if (auto v = As<Vertex>(e)) {
    g.code = kElemPoint;
    g.point = v->GetPoint();
  } else if (auto rp = As<RefPlane>(e)) {
    Vec3 t, d, n;
    rp->GetTransform(t, d, n);
    const Vec3 rows[3] = {d, Cross(n, d), n};
    g.code = kElemPlane;
    for (int r = 0; r < 3; ++r) g.point[r] = -Dot(rows[r], t);
    g.direction = n;
  } else if (auto ra = As<RefAxis>(e)) {
    Vec3 a, b;
    ra->GetPoints(a, b);
    g.code = kElemLine;
    g.point = a;
    g.direction = Unit(Sub(b, a));
  } else {
    std::shared_ptr<Sketch> sketch;
    Vec3 local{}, dir{};
    if (auto sp = As<SketchPoint>(e)) {
      g.code = kElemPoint;
      sketch = sp->GetSketch();
      local = sp->GetPoint();
    } else if (auto ss = As<SketchSegment>(e)) {
      sketch = ss->GetSketch();
      if (ss->GetSegmentType() == kSegLine) {
        g.code = kElemLine;
        local = ss->GetStartPoint();
        dir = Unit(Sub(ss->GetEndPoint(), ss->GetStartPoint()));
      } else {
        g.code = kElemCircle;
        local = ss->GetCenterPoint();
        dir = ss->GetNormal();
        g.radius = Norm(Sub(ss->GetStartPoint(), local));
      }
    }
    // Reached with no sketch for an unsupported entity kind too. A fresh value is returned because
    // the code may already have been set above.
    if (!sketch) return PlacedGeometry{};
    // Sketch entities need two mappings, in this order: sketch to model by this inverse, then
    // model to assembly by the component placement below.
    const Placement frame = *InvertPlacement(sketch->GetModelToSketchTransform());
    g.point = TransformPoint(frame, local);
    g.direction = TransformVector(frame, dir);
  }
  g.point = TransformPoint(p, g.point);
  g.direction = TransformVector(p, g.direction);
  return g;
}

std::vector<MateResidual> CheckMates(const std::shared_ptr<ModelDoc>& doc) {
  std::vector<MateResidual> out;
  if (!doc) return out;
  const double unit = LengthUnitByCode(doc->GetLengthUnit()).to_metres;
  MeasureTree(*doc, doc->GetFeatures(), unit, out);
  auto assembly = As<AssemblyDoc>(doc);
  if (!assembly) return out;
  for (const auto& c : assembly->GetComponents(false)) {
    auto model = c->IsSuppressed() ? nullptr : As<AssemblyDoc>(c->GetModelDoc());
    if (model) MeasureTree(*doc, model->GetFeatures(), unit, out);
  }
  return out;
}

// An unmeasured mate counts as holding, so check `checked` to tell it from a satisfied one. A NaN
// residual fails both comparisons and so does not hold.
bool Holds(const MateResidual& r) {
  return !r.checked || (r.distance <= kMateDistanceTolerance && r.angle <= kMateAngleTolerance);
}

std::vector<MateResidual> BrokenMates(const std::shared_ptr<ModelDoc>& doc) {
  std::vector<MateResidual> broken;
  for (MateResidual& r : CheckMates(doc)) {
    if (!Holds(r)) broken.push_back(std::move(r));
  }
  return broken;
}

namespace {

// As "%.3g" writes it, with a decimal point whatever the process locale.
std::string ThreeDigits(double value) {
  char text[64];
  // to_chars writes no terminating zero, so the string is built from the returned end pointer. For
  // example, 0.000012345 becomes 1.23e-05.
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
  return std::string(text, written.ptr);
}

}  // namespace

std::string DescribeResidual(const MateResidual& r) {
  return r.name + " (" + MateTypeName(r.type) + "): " + r.note + " " + ThreeDigits(r.distance) + " m, angle " +
         ThreeDigits(r.angle) + " rad";
}

}  // namespace tvk::cad
