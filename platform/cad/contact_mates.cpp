// The contact rules that find mates from the faces of an assembly's parts, and the mate
// records they become in the assembly file.
#include "platform/cad/contact_mates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/cad/math.h"

namespace tvk::cad {
namespace {

// A face with its surface in assembly coordinates.
struct PlacedFace : ContactFace {
  std::shared_ptr<Face> face;
  std::string reference;  // "Bati-1#hole_a"
  bool nameable = false;  // its name finds it again in its part, so a mate can name it
  Placement placement{};  // of its component
};

struct PlacedPart {
  std::shared_ptr<Component> component;
  std::vector<PlacedFace> faces;
  std::array<double, 6> box{};
  double size = 0;  // diagonal of its box
};

// The faces of a component's own bodies, in assembly coordinates, added to its top-level part.
void AddFaces(PlacedPart& part, const std::shared_ptr<Component>& c) {
  const Placement p = c->GetPlacement();
  const auto model = c->GetModelDoc();
  for (const auto& body : c->GetBodies()) {
    for (const auto& f : body->GetFaces()) {
      PlacedFace pf;
      pf.face = f;
      pf.reference = c->Name() + "#" + f->ModelName();
      pf.surface = f->GetSurface()->GetGeometry();
      pf.surface.origin = TransformPoint(p, pf.surface.origin);
      pf.surface.axis = TransformVector(p, pf.surface.axis);
      pf.surface.x_dir = TransformVector(p, pf.surface.x_dir);
      pf.reversed = f->IsReversed();
      pf.uv = f->GetUVBounds();
      pf.placement = p;
      pf.nameable = model && model->EntityByName(f->ModelName()) == f;
      part.faces.push_back(std::move(pf));
    }
  }
}

// A top-level component as one part of the mechanism: its own faces and those of every
// component below it that is not suppressed, in tree order (a sub-assembly moves as one
// part, as the assembly's mates would hold it), and the box around them all.
PlacedPart PlacePart(const std::shared_ptr<Component>& top) {
  PlacedPart part;
  part.component = top;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  part.box = {kInf, kInf, kInf, -kInf, -kInf, -kInf};
  std::vector<std::shared_ptr<Component>> pending{top};
  while (!pending.empty()) {
    const std::shared_ptr<Component> c = pending.back();
    pending.pop_back();
    const std::size_t before = part.faces.size();
    AddFaces(part, c);
    std::array<double, 6> box{};
    if (part.faces.size() > before && c->GetBox(0, box)) {
      for (int i = 0; i < 3; ++i) {
        part.box[i] = std::min(part.box[i], box[i]);
        part.box[i + 3] = std::max(part.box[i + 3], box[i + 3]);
      }
    }
    const auto children = c->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (*it && !(*it)->IsSuppressed()) pending.push_back(*it);
    }
  }
  if (part.box[0] <= part.box[3]) {
    part.size = Norm(Sub({part.box[3], part.box[4], part.box[5]}, {part.box[0], part.box[1], part.box[2]}));
  }
  return part;
}

bool BoxesMeet(const std::array<double, 6>& a, const std::array<double, 6>& b, double tol) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] > b[i + 3] + tol || b[i] > a[i + 3] + tol) return false;
  }
  return true;
}

double DistanceToAxis(const Vec3& q, const Vec3& origin, const Vec3& axis) {
  const Vec3 d = Sub(q, origin);
  return Norm(Sub(d, Mul(axis, Dot(d, axis))));
}

// Sine of the angle between two lines (directions of either sense).
double LineSine(const Vec3& a, const Vec3& b) { return Norm(Cross(Unit(a), Unit(b))); }

// Interval [lo, hi] that a cylindrical face covers along `axis` from `origin`.
std::array<double, 2> AxialExtent(const ContactFace& f, const Vec3& origin, const Vec3& axis) {
  const double base = Dot(Sub(f.surface.origin, origin), axis);
  const double sense = Dot(f.surface.axis, axis);
  const double a = base + sense * f.uv[2], b = base + sense * f.uv[3];
  return {std::min(a, b), std::max(a, b)};
}

// Length along the axis that two coaxial cylindrical faces share; negative for a gap.
double AxialOverlap(const ContactFace& a, const ContactFace& b) {
  const Vec3 axis = Unit(a.surface.axis);
  const auto ea = AxialExtent(a, a.surface.origin, axis), eb = AxialExtent(b, a.surface.origin, axis);
  return std::min(ea[1], eb[1]) - std::max(ea[0], eb[0]);
}

Vec3 OutwardNormal(const ContactFace& f) { return Unit(f.reversed ? Mul(f.surface.axis, -1) : f.surface.axis); }

// Points in the plane of two opposed faces, and the triangles of a face there.
using Point2 = std::array<double, 2>;
using Polygon2 = std::vector<Point2>;

// The face's triangles in the plane frame (origin, e1, e2), each counter-clockwise.
std::vector<Polygon2> PlaneTriangles(const PlacedFace& f, const Vec3& origin, const Vec3& e1, const Vec3& e2) {
  std::vector<double> corners, normals;
  const int n = f.face->GetTessellation(corners, normals);
  std::vector<Polygon2> out;
  for (int t = 0; t < n; ++t) {
    Polygon2 tri;
    for (int k = 0; k < 3; ++k) {
      const Vec3 local{corners[9 * t + 3 * k], corners[9 * t + 3 * k + 1], corners[9 * t + 3 * k + 2]};
      const Vec3 d = Sub(TransformPoint(f.placement, local), origin);
      tri.push_back({Dot(d, e1), Dot(d, e2)});
    }
    const double turn = (tri[1][0] - tri[0][0]) * (tri[2][1] - tri[0][1]) - (tri[1][1] - tri[0][1]) * (tri[2][0] - tri[0][0]);
    if (turn < 0) std::swap(tri[1], tri[2]);
    out.push_back(std::move(tri));
  }
  return out;
}

// The part of a convex polygon inside a counter-clockwise triangle (clipped edge by edge).
Polygon2 ClipToTriangle(Polygon2 poly, const Polygon2& tri) {
  for (int e = 0; e < 3 && !poly.empty(); ++e) {
    const Point2 a = tri[e], b = tri[(e + 1) % 3];
    auto side = [&](const Point2& p) { return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]); };
    Polygon2 kept;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Point2 p = poly[i], q = poly[(i + 1) % poly.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) kept.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        const double k = sp / (sp - sq);
        kept.push_back({p[0] + k * (q[0] - p[0]), p[1] + k * (q[1] - p[1])});
      }
    }
    poly = std::move(kept);
  }
  return poly;
}

// Centre and width of a convex polygon (twice its area over its perimeter: the width of a
// strip, the diameter of a disc); width 0 for a polygon reduced to a segment or a point.
struct PolygonSpan {
  Point2 centre{};
  double width = 0;
};
PolygonSpan SpanOf(const Polygon2& poly) {
  PolygonSpan span;
  double area = 0, perimeter = 0, cx = 0, cy = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point2 p = poly[i], q = poly[(i + 1) % poly.size()];
    const double cross = p[0] * q[1] - q[0] * p[1];
    area += cross / 2;
    cx += (p[0] + q[0]) * cross / 6;
    cy += (p[1] + q[1]) * cross / 6;
    perimeter += std::hypot(q[0] - p[0], q[1] - p[1]);
  }
  if (!(area > 0) || !(perimeter > 0)) return span;
  span.centre = {cx / area, cy / area};
  span.width = 2 * area / perimeter;
  return span;
}

// Whether a point of the assembly lies on the face (its exact geometry) within tol.
bool OnFace(const PlacedFace& f, const Vec3& point, double tol) {
  const auto back = InvertPlacement(f.placement);
  if (!back) return false;
  const Vec3 local = TransformPoint(*back, point);
  Vec3 closest{};
  return f.face->GetClosestPointOn(local, closest) && Norm(Sub(closest, local)) <= tol;
}

// True when two opposed plane faces share area wider than tol, wherever it lies on them: the
// overlaps of their triangles, each confirmed at its centre on both exact faces (triangles cut
// across round holes by chords; two faces meeting along an edge share no width).
bool SharesArea(const PlacedFace& a, const PlacedFace& b, double tol) {
  const Vec3 normal = OutwardNormal(a);
  const Vec3 e1 = Unit(Sub(a.surface.x_dir, Mul(normal, Dot(a.surface.x_dir, normal)))), e2 = Cross(normal, e1);
  const Vec3 origin = a.surface.origin;
  const std::vector<Polygon2> ta = PlaneTriangles(a, origin, e1, e2), tb = PlaneTriangles(b, origin, e1, e2);
  for (const Polygon2& p : ta) {
    for (const Polygon2& q : tb) {
      const PolygonSpan span = SpanOf(ClipToTriangle(p, q));
      if (!(span.width > tol)) continue;
      const Vec3 centre = Add(origin, Add(Mul(e1, span.centre[0]), Mul(e2, span.centre[1])));
      if (OnFace(a, centre, tol) && OnFace(b, centre, tol)) return true;
    }
  }
  return false;
}

// The mate two faces make, if any: its type and the label of its surfaces.
bool MateOfFaces(const PlacedFace& a, const PlacedFace& b, double tol, ContactMate& mate) {
  const SurfaceKind ka = a.surface.kind, kb = b.surface.kind;
  if (ka != kb || !a.nameable || !b.nameable) return false;
  if (ka == SurfaceKind::kCylinder && CylindersConcentric(a, b, tol)) {
    mate.type = kMateConcentric;
    mate.surfaces = "cylindre / cylindre";
  } else if (ka == SurfaceKind::kPlane && PlanesOpposed(a, b, tol) && SharesArea(a, b, tol)) {
    mate.type = kMateCoincident;
    mate.surfaces = "plan / plan";
  } else if (ka == SurfaceKind::kSphere && SpheresConcentric(a, b, tol)) {
    mate.type = kMateConcentric;
    mate.surfaces = "sphère / sphère";
  } else {
    return false;
  }
  mate.entities[0] = a.reference;
  mate.entities[1] = b.reference;
  return true;
}

// Two bores of parts i and j that a pin of another part stands in.
bool PinnedByAnother(const std::vector<PlacedPart>& parts, size_t i, size_t j, const PlacedFace& a, const PlacedFace& b,
                     double tol) {
  if (!a.reversed || !b.reversed) return false;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k == i || k == j) continue;
    for (const PlacedFace& pin : parts[k].faces) {
      if (pin.surface.kind == SurfaceKind::kCylinder && PinJoinsBores(pin, a, b, tol)) return true;
    }
  }
  return false;
}

bool PartsTouch(const ModelDoc& doc, const PlacedPart& a, const PlacedPart& b, double tol) {
  for (const PlacedFace& fa : a.faces) {
    for (const PlacedFace& fb : b.faces) {
      double d = 0;
      Vec3 pa{}, pb{};
      if (doc.GetMinimumDistance(fa.face, fb.face, d, pa, pb) && d <= tol) return true;
    }
  }
  return false;
}

}  // namespace

bool CylindersConcentric(const ContactFace& a, const ContactFace& b, double tol) {
  if (LineSine(a.surface.axis, b.surface.axis) > kContactAngleTolerance) return false;
  if (DistanceToAxis(b.surface.origin, a.surface.origin, Unit(a.surface.axis)) > tol) return false;
  if (std::fabs(a.surface.radius - b.surface.radius) > tol) return false;
  const double overlap = AxialOverlap(a, b);
  if (a.reversed != b.reversed) return overlap > tol;  // a pin in a hole
  return a.reversed && overlap >= -tol;                 // two bores end to end
}

bool PinJoinsBores(const ContactFace& pin, const ContactFace& a, const ContactFace& b, double tol) {
  return !pin.reversed && CylindersConcentric(pin, a, tol) && CylindersConcentric(pin, b, tol);
}

bool SpheresConcentric(const ContactFace& a, const ContactFace& b, double tol) {
  return a.reversed != b.reversed && Norm(Sub(a.surface.origin, b.surface.origin)) <= tol &&
         std::fabs(a.surface.radius - b.surface.radius) <= tol;
}

bool PlanesOpposed(const ContactFace& a, const ContactFace& b, double tol) {
  const Vec3 na = OutwardNormal(a), nb = OutwardNormal(b);
  if (Dot(na, nb) >= 0 || LineSine(na, nb) > kContactAngleTolerance) return false;
  return std::fabs(Dot(Sub(b.surface.origin, a.surface.origin), na)) <= tol &&
         std::fabs(Dot(Sub(a.surface.origin, b.surface.origin), nb)) <= tol;
}

ContactFindings FindContactMates(const std::shared_ptr<ModelDoc>& doc) {
  ContactFindings found;
  auto assembly = As<AssemblyDoc>(doc);
  if (!assembly) return found;
  std::vector<PlacedPart> parts;
  for (const auto& c : assembly->GetComponents(true)) {
    if (!c->IsSuppressed()) parts.push_back(PlacePart(c));
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    for (size_t j = i + 1; j < parts.size(); ++j) {
      const double tol = kContactRelativeTolerance * std::max(parts[i].size, parts[j].size);
      if (!BoxesMeet(parts[i].box, parts[j].box, tol)) continue;
      bool any = false;
      for (const PlacedFace& fa : parts[i].faces) {
        for (const PlacedFace& fb : parts[j].faces) {
          ContactMate mate;
          if (MateOfFaces(fa, fb, tol, mate) && !PinnedByAnother(parts, i, j, fa, fb, tol)) {
            found.mates.push_back(std::move(mate));
            any = true;
          }
        }
      }
      if (!any && PartsTouch(*doc, parts[i], parts[j], tol)) {
        found.unrecognised.push_back({{parts[i].component->Name(), parts[j].component->Name()}});
      }
    }
  }
  return found;
}

bool DocumentHasMates(const std::shared_ptr<ModelDoc>& doc) {
  if (!doc) return false;
  for (const auto& f : doc->GetFeatures()) {
    if (f->GetTypeName() == "MateGroup" && !f->GetSubFeatures().empty()) return true;
  }
  return false;
}

std::vector<MateDef> ContactMateDefinitions(const std::vector<ContactMate>& mates) {
  std::vector<MateDef> defs;
  int concentric = 0, coincident = 0;
  for (const ContactMate& m : mates) {
    MateDef d;
    d.type = m.type;
    d.name = m.type == kMateConcentric ? "Coaxialité" + std::to_string(++concentric)
                                       : "Coïncidence" + std::to_string(++coincident);
    d.entities = {m.entities[0], m.entities[1]};
    defs.push_back(std::move(d));
  }
  return defs;
}

}  // namespace tvk::cad
