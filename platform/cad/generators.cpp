// Solid generators on analytic geometry: extrusions of a profile with circular holes, and
// solids of revolution (cylinder, frustum, sphere, torus), with their names.
#include "platform/cad/generators.h"

#include <cmath>

#include "platform/cad/math.h"

namespace tvk::cad {
namespace {

// Turns a body definition into faces, edges, vertices, areas, a volume and bounding points, and
// evaluates points, normals and lengths on surfaces and curves. GenerateBody drives the building:
// BuildUnplaced checks the numbers and calls Extrude, Revolve or WholeSurface, or gathers a mesh
// itself; then edges are linked to their faces and vertices, and the placement is applied last.
// Faces, edges and vertices refer to each other by index into the body's vectors, so the order in
// which they are added matters. The generator table supplies both the numbers to check and the
// defaults that Number returns.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Smallest wall left between a hole and the outline, or a bore and the outside: below it the
// solid would have faces that touch.
constexpr double kMinWall = 1e-9;

using P2 = std::array<double, 2>;

// Each row gives the kind, its required numbers, which BuildUnplaced insists are greater than 0,
// and its optional numbers with their defaults. An optional radius of 0 means "not given": no
// bore, or a second bar hole as large as the first.
const std::vector<GeneratorForm> kGenerators = {
    {"box", {"size_x", "size_y", "size_z"}, {}, false},
    {"bar", {"length", "width", "thickness", "hole_radius"}, {{"hole_b_radius", 0}}, false},
    {"profile", {"thickness"}, {}, true},
    {"cylinder", {"radius", "length"}, {{"bore_radius", 0}, {"bore_x", 0}, {"bore_y", 0}}, false},
    {"frustum",
     {"radius_bottom", "radius_top", "length"},
     {{"bore_radius", 0}, {"bore_x", 0}, {"bore_y", 0}},
     false},
    {"sphere", {"radius"}, {}, false},
    {"torus", {"major_radius", "minor_radius"}, {}, false},
    {"mesh", {}, {}, false, true},
};

// The result is false on every call, so a check can report and return in one statement. Functions
// that answer an optional write "Fail(...), std::nullopt" to drop the false.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}


// Projects q onto the line through a and b and clamps the foot to the segment. For a = (0, 0), b =
// (2, 0), q = (5, 4), t is 10 / 4 = 2.5, clamped to 1, and the distance is hypot(3, 4) = 5. A
// segment of no length gives the distance to a.
double DistanceToSegment(const P2& q, const P2& a, const P2& b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((q[0] - a[0]) * dx + (q[1] - a[1]) * dy) / len2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(q[0] - a[0] - t * dx, q[1] - a[1] - t * dy);
}

// Even-odd rule: counts the edges that a ray from q towards +x crosses. The strict comparison on
// both ends counts a vertex level with q consistently for its two edges and skips horizontal
// edges, so the division never has a zero divisor.
bool InsidePolygon(const P2& q, const std::vector<P2>& p) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i][1] > q[1]) != (p[j][1] > q[1]) &&
        q[0] < (p[j][0] - p[i][0]) * (q[1] - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0]) {
      in = !in;
    }
  }
  return in;
}

Loop2 CircleLoop(P2 centre, double radius) {
  Loop2 l;
  l.is_circle = true;
  l.centre = centre;
  l.radius = radius;
  return l;
}

// (u, v) of a point on a plane surface.
P2 PlaneUV(const SurfaceGeometry& s, const Vec3& p) {
  // The v direction is axis x x_dir, so it depends on the normal: on a bottom face with normal -z
  // and x_dir +x, v runs along -y and the point (2, 3) becomes (2, -3).
  const Vec3 d = Sub(p, s.origin);
  return {Dot(d, s.x_dir), Dot(d, Cross(s.axis, s.x_dir))};
}

// The absolute value is needed because a counter-clockwise profile turns clockwise once mirrored
// into a bottom face's (u, v).
double LoopArea(const Loop2& l) {
  return l.is_circle ? kPi * l.radius * l.radius : std::fabs(SignedPolygonArea(l.polygon));
}

// Derives area and (u, v) bounds from the loops, so it must run after the outer loop and the holes
// are in place. Holes reduce the area but not the bounds, which come from the outer loop alone.
void FinishPlane(FaceGeom& f) {
  double area = LoopArea(f.outer);
  for (const Loop2& h : f.holes) area -= LoopArea(h);
  f.area = area;
  if (f.outer.is_circle) {
    f.uv = {f.outer.centre[0] - f.outer.radius, f.outer.centre[0] + f.outer.radius,
            f.outer.centre[1] - f.outer.radius, f.outer.centre[1] + f.outer.radius};
  } else {
    // Starts from an inverted range so that the first point sets all four bounds.
    f.uv = {1e300, -1e300, 1e300, -1e300};
    for (const P2& q : f.outer.polygon) {
      f.uv[0] = std::fmin(f.uv[0], q[0]);
      f.uv[1] = std::fmax(f.uv[1], q[0]);
      f.uv[2] = std::fmin(f.uv[2], q[1]);
      f.uv[3] = std::fmax(f.uv[3], q[1]);
    }
  }
}

// Gives a face without loops; the caller adds them and then calls FinishPlane. The normal and
// x_dir must be perpendicular unit vectors, or PlaneUV would distort lengths.
FaceGeom PlaneFace(const std::string& name, Vec3 origin, Vec3 normal, Vec3 x_dir) {
  FaceGeom f;
  f.name = name;
  f.surface.kind = SurfaceKind::kPlane;
  f.surface.origin = origin;
  f.surface.axis = normal;
  f.surface.x_dir = x_dir;
  return f;
}

// Circle edge about +z at height z.
EdgeGeom CircleEdge(const std::string& name, P2 centre, double z, double radius, int f0, int f1) {
  EdgeGeom e;
  e.name = name;
  e.curve.kind = CurveKind::kCircle;
  e.curve.origin = {centre[0], centre[1], z};
  e.curve.direction = {0, 0, 1};
  e.curve.x_dir = {1, 0, 0};
  e.curve.radius = radius;
  // A full turn closes the edge on itself, so no end vertices are set. f0 and f1 are the indices
  // of the two faces that meet here.
  e.t0 = 0;
  e.t1 = kTwoPi;
  e.f0 = f0;
  e.f1 = f1;
  return e;
}

int AddVertex(BodyGeom& b, const std::string& name, Vec3 p) {
  VertexGeom v;
  v.name = name;
  v.point = p;
  b.vertices.push_back(v);
  return static_cast<int>(b.vertices.size()) - 1;
}

// Both vertices must already be in the body. The direction is made a unit vector, so the parameter
// is the distance from v0 and runs from 0 to the edge's length; CurveLength relies on this for
// lines.
void AddLineEdge(BodyGeom& b, const std::string& name, int v0, int v1, int f0, int f1) {
  EdgeGeom e;
  e.name = name;
  const Vec3 a = b.vertices[v0].point, c = b.vertices[v1].point;
  e.curve.kind = CurveKind::kLine;
  e.curve.origin = a;
  e.curve.direction = Unit(Sub(c, a));
  e.t0 = 0;
  e.t1 = Norm(Sub(c, a));
  e.v0 = v0;
  e.v1 = v1;
  e.f0 = f0;
  e.f1 = f1;
  b.edges.push_back(e);
}

void AddCircleEdge(BodyGeom& b, EdgeGeom e) { b.edges.push_back(std::move(e)); }

// An extrusion along +z from z0 to z0 + h of a counter-clockwise profile with holes.
BodyGeom Extrude(const std::vector<P2>& profile, const std::vector<std::string>& side_names,
                 const std::vector<HoleDef>& holes, double z0, double h) {
  BodyGeom b;
  const size_t n = profile.size();
  const double z1 = z0 + h;
  FaceGeom bottom = PlaneFace("bottom", {0, 0, z0}, {0, 0, -1}, {1, 0, 0});
  FaceGeom top = PlaneFace("top", {0, 0, z1}, {0, 0, 1}, {1, 0, 0});
  bottom.outer.polygon.clear();
  for (const P2& p : profile) {
    bottom.outer.polygon.push_back(PlaneUV(bottom.surface, {p[0], p[1], z0}));
    top.outer.polygon.push_back(PlaneUV(top.surface, {p[0], p[1], z1}));
  }
  // Holes go through PlaneUV like the outline, so that on the mirrored bottom face they stay in
  // the right place relative to it.
  for (const HoleDef& hole : holes) {
    bottom.holes.push_back(CircleLoop(PlaneUV(bottom.surface, {hole.x, hole.y, z0}), hole.radius));
    top.holes.push_back(CircleLoop(PlaneUV(top.surface, {hole.x, hole.y, z1}), hole.radius));
  }
  FinishPlane(bottom);
  FinishPlane(top);
  b.faces.push_back(bottom);  // 0
  b.faces.push_back(top);     // 1
  // For a counter-clockwise profile the solid lies to the left of each edge, so (x[1], -x[0])
  // points outwards. The edge (-1, -1) to (1, -1) has x = (1, 0) and normal (0, -1). In the face's
  // own coordinates u then runs along the edge and v upwards. Two equal neighbouring points would
  // make len zero.
  for (size_t i = 0; i < n; ++i) {
    const P2 s = profile[i], e = profile[(i + 1) % n];
    const double len = std::hypot(e[0] - s[0], e[1] - s[1]);
    const Vec3 x = {(e[0] - s[0]) / len, (e[1] - s[1]) / len, 0};
    FaceGeom side = PlaneFace(side_names[i], {s[0], s[1], z0}, {x[1], -x[0], 0}, x);
    side.outer.polygon = {{0, 0}, {len, 0}, {len, h}, {0, h}};
    FinishPlane(side);
    b.faces.push_back(side);  // 2 + i
  }
  const int first_hole_face = static_cast<int>(b.faces.size());
  for (const HoleDef& hole : holes) {
    FaceGeom f;
    f.name = hole.name;
    f.surface.kind = SurfaceKind::kCylinder;
    f.surface.origin = {hole.x, hole.y, z0};
    f.surface.axis = {0, 0, 1};
    f.surface.x_dir = {1, 0, 0};
    f.surface.radius = hole.radius;
    // The cylinder's own normal points away from its axis, which in a hole is into the material;
    // the flag records that the face looks the other way.
    f.reversed = true;
    f.uv = {0, kTwoPi, 0, h};
    f.area = kTwoPi * hole.radius * h;
    b.faces.push_back(f);
  }
  // The bottom ring takes vertices 0 to n - 1 and the top ring n to 2n - 1. The edges below
  // compute their indices from this layout.
  for (size_t k = 0; k < n; ++k) {
    AddVertex(b, "bottom_" + std::to_string(k), {profile[k][0], profile[k][1], z0});
  }
  for (size_t k = 0; k < n; ++k) {
    AddVertex(b, "top_" + std::to_string(k), {profile[k][0], profile[k][1], z1});
  }
  // Each side adds its bottom edge, its top edge and the upright edge at its far end, shared with
  // the next side. For a box, i = 3 gives j = 0, so "left_front" joins vertices 0 and 4 between
  // faces 5 and 2.
  for (size_t i = 0; i < n; ++i) {
    const int j = static_cast<int>((i + 1) % n);
    const int side = 2 + static_cast<int>(i);
    const int next_side = 2 + j;
    AddLineEdge(b, "bottom_" + side_names[i], static_cast<int>(i), j, 0, side);
    AddLineEdge(b, "top_" + side_names[i], static_cast<int>(n + i), static_cast<int>(n) + j, 1, side);
    AddLineEdge(b, side_names[i] + "_" + side_names[j], j, static_cast<int>(n) + j, side, next_side);
  }
  for (size_t k = 0; k < holes.size(); ++k) {
    const int face = first_hole_face + static_cast<int>(k);
    AddCircleEdge(b, CircleEdge(holes[k].name + "_top", {holes[k].x, holes[k].y}, z1,
                                holes[k].radius, 1, face));
    AddCircleEdge(b, CircleEdge(holes[k].name + "_bottom", {holes[k].x, holes[k].y}, z0,
                                holes[k].radius, 0, face));
  }
  // Subtracting whole discs holds only if the holes lie inside the profile and do not overlap,
  // which CheckHoles makes sure of beforehand.
  double area = std::fabs(SignedPolygonArea(profile));
  for (const HoleDef& hole : holes) area -= kPi * hole.radius * hole.radius;
  b.volume = area * h;
  for (const VertexGeom& v : b.vertices) b.hull.push_back(v.point);
  return b;
}

// A solid of revolution about +z from z = 0 to `length`: radius r0 at the bottom, r1 at the
// top, an optional bore of radius rb parallel to the axis at (bx, by).
BodyGeom Revolve(double r0, double r1, double length, double rb, double bx, double by) {
  BodyGeom b;
  FaceGeom side;
  side.name = "side";
  side.surface.x_dir = {1, 0, 0};
  // Equal radii make a cylinder even when the kind is a frustum, since a cone would have a half
  // angle of 0.
  if (r0 == r1) {
    side.surface.kind = SurfaceKind::kCylinder;
    side.surface.origin = {0, 0, 0};
    side.surface.axis = {0, 0, 1};
    side.surface.radius = r0;
    side.area = kTwoPi * r0 * length;
  } else {
    // The cone's radius shrinks along its axis: from the wide end towards the narrow one.
    const bool shrinks_up = r1 < r0;
    // With r0 = 1, r1 = 3 and length 4, the origin is at z = 4, the axis points down, the radius
    // is 3 and the half angle has tangent 0.5. EvaluateSurface then gives 3 - 0.5 * 4 = 1 at v =
    // 4, the bottom radius.
    side.surface.kind = SurfaceKind::kCone;
    side.surface.origin = shrinks_up ? Vec3{0, 0, 0} : Vec3{0, 0, length};
    side.surface.axis = shrinks_up ? Vec3{0, 0, 1} : Vec3{0, 0, -1};
    side.surface.radius = std::fmax(r0, r1);
    side.surface.half_angle = std::atan(std::fabs(r0 - r1) / length);
    side.area = kPi * (r0 + r1) * std::hypot(length, r0 - r1);
  }
  side.uv = {0, kTwoPi, 0, length};
  FaceGeom bottom = PlaneFace("bottom", {0, 0, 0}, {0, 0, -1}, {1, 0, 0});
  FaceGeom top = PlaneFace("top", {0, 0, length}, {0, 0, 1}, {1, 0, 0});
  bottom.outer = CircleLoop({0, 0}, r0);
  top.outer = CircleLoop({0, 0}, r1);
  if (rb > 0) {
    bottom.holes.push_back(CircleLoop(PlaneUV(bottom.surface, {bx, by, 0}), rb));
    top.holes.push_back(CircleLoop(PlaneUV(top.surface, {bx, by, length}), rb));
  }
  FinishPlane(bottom);
  FinishPlane(top);
  // The edges name faces by this order: side 0, top 1, bottom 2 and, when there is one, bore 3. It
  // differs from Extrude, which puts the bottom first.
  b.faces = {side, top, bottom};
  b.edges.push_back(CircleEdge("top_edge", {0, 0}, length, r1, 1, 0));
  b.edges.push_back(CircleEdge("bottom_edge", {0, 0}, 0, r0, 2, 0));
  // The frustum formula also covers the cylinder: with r0 = r1 = r it becomes pi * r * r * length.
  b.volume = kPi * length * (r0 * r0 + r0 * r1 + r1 * r1) / 3;
  if (rb > 0) {
    FaceGeom bore;
    bore.name = "bore";
    bore.surface.kind = SurfaceKind::kCylinder;
    bore.surface.origin = {bx, by, 0};
    bore.surface.axis = {0, 0, 1};
    bore.surface.x_dir = {1, 0, 0};
    bore.surface.radius = rb;
    bore.reversed = true;
    bore.uv = {0, kTwoPi, 0, length};
    bore.area = kTwoPi * rb * length;
    b.faces.push_back(bore);
    b.edges.push_back(CircleEdge("bore_top", {bx, by}, length, rb, 1, 3));
    b.edges.push_back(CircleEdge("bore_bottom", {bx, by}, 0, rb, 2, 3));
    b.volume -= kPi * rb * rb * length;
  }
  const double r = std::fmax(r0, r1);
  // Two opposite corners stand for a box here, since a round side has no vertices to list;
  // PlaceBody expands them to eight.
  b.hull = {{-r, -r, 0}, {r, r, length}};
  return b;
}

// For solids bounded by a single closed face, which need no edges or vertices. The hull is a cube
// reaching the same distance each way, given by two corners.
BodyGeom WholeSurface(const std::string& name, SurfaceGeometry s, std::array<double, 4> uv,
                      double area, double volume, double reach) {
  BodyGeom b;
  FaceGeom f;
  f.name = name;
  f.surface = s;
  f.uv = uv;
  f.area = area;
  b.faces.push_back(f);
  b.volume = volume;
  b.hull = {{-reach, -reach, -reach}, {reach, reach, reach}};
  return b;
}

// Only position and directions change, not the radii, so the placement must be rigid. It must not
// mirror either, because the second direction is recomputed as axis x x_dir.
void PlaceSurface(SurfaceGeometry& s, const Placement& p) {
  s.origin = TransformPoint(p, s.origin);
  s.axis = TransformVector(p, s.axis);
  s.x_dir = TransformVector(p, s.x_dir);
}

void PlaceBody(BodyGeom& b, const Placement& p) {
  for (FaceGeom& f : b.faces) {
    // Plane loops are kept in (u, v), which a rigid placement leaves unchanged.
    PlaceSurface(f.surface, p);
    // Mesh corners are stored as a flat run of x, y, z, so each step of three is one point.
    for (size_t i = 0; i + 2 < f.mesh.size(); i += 3) {
      const Vec3 q = TransformPoint(p, {f.mesh[i], f.mesh[i + 1], f.mesh[i + 2]});
      for (int k = 0; k < 3; ++k) f.mesh[i + k] = q[k];
    }
  }
  for (EdgeGeom& e : b.edges) {
    e.curve.origin = TransformPoint(p, e.curve.origin);
    e.curve.direction = TransformVector(p, e.curve.direction);
    e.curve.x_dir = TransformVector(p, e.curve.x_dir);
  }
  for (VertexGeom& v : b.vertices) v.point = TransformPoint(p, v.point);
  std::vector<Vec3> hull;
  // Turning only the two corners would no longer bound the box. A hull of exactly two points is
  // taken as a box: extrusions list at least six vertices and meshes at least three corners, so
  // they don't fall in this case.
  if (b.hull.size() == 2) {
    // A box given by two corners: place all eight.
    const Vec3 lo = b.hull[0], hi = b.hull[1];
    for (int k = 0; k < 8; ++k) {
      // The bits of k choose low or high per axis: k = 5 takes high x, low y and high z.
      hull.push_back(TransformPoint(p, {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]}));
    }
  } else {
    for (const Vec3& q : b.hull) hull.push_back(TransformPoint(p, q));
  }
  b.hull = hull;
}

// Appends the reverse links, so it must run once, after the last edge is added. Negative indices
// mean no face or no vertex and are skipped.
void LinkFacesToEdges(BodyGeom& b) {
  for (size_t i = 0; i < b.edges.size(); ++i) {
    for (int f : {b.edges[i].f0, b.edges[i].f1}) {
      if (f >= 0) b.faces[f].edges.push_back(static_cast<int>(i));
    }
    for (int v : {b.edges[i].v0, b.edges[i].v1}) {
      if (v >= 0) b.vertices[v].edges.push_back(static_cast<int>(i));
    }
  }
}

bool CheckHoles(const std::vector<P2>& profile, const std::vector<HoleDef>& holes,
                std::string* error) {
  // A centre inside the outline is not enough: every edge must also be farther away than the
  // radius plus the minimum wall. In a bar 20 wide, a radius of 10 is refused because the distance
  // 10 is less than 10 + 1e-9.
  for (size_t k = 0; k < holes.size(); ++k) {
    const HoleDef& h = holes[k];
    const std::string key = "holes[" + std::to_string(k) + "]";
    // Written as a negation so that a NaN radius is refused too.
    if (!(h.radius > 0)) return Fail(error, key + ".radius: must be greater than 0");
    if (!InsidePolygon({h.x, h.y}, profile)) return Fail(error, key + ".centre: outside the profile");
    for (size_t i = 0; i < profile.size(); ++i) {
      if (DistanceToSegment({h.x, h.y}, profile[i], profile[(i + 1) % profile.size()]) <
          h.radius + kMinWall) {
        return Fail(error, key + ".radius: the hole cuts the outline");
      }
    }
    // Comparing with earlier holes only tests each pair once, and the message is filed under the
    // later hole.
    for (size_t j = 0; j < k; ++j) {
      if (std::hypot(h.x - holes[j].x, h.y - holes[j].y) < h.radius + holes[j].radius + kMinWall) {
        return Fail(error, key + ": overlaps holes[" + std::to_string(j) + "]");
      }
    }
  }
  return true;
}

// Builds the solid in its own coordinates, without name, links or placement, which GenerateBody
// adds. An unknown kind has no table row, skips the checks on required numbers and ends at the
// last message.
std::optional<BodyGeom> BuildUnplaced(const BodyDef& def, std::string* error) {
  const GeneratorDef& g = def.generator;
  const std::string& kind = g.kind;
  auto positive = [&](const char* key) -> bool {
    if (g.Number(key) > 0) return true;
    return Fail(error, std::string(key) + ": must be greater than 0");
  };
  if (const GeneratorForm* form = FindGenerator(kind)) {
    for (const char* key : form->required) {
      if (!positive(key)) return std::nullopt;
    }
  }
  // The box is centred on the origin in all three directions, while the bar, profile, cylinder and
  // frustum start at z = 0.
  if (kind == "box") {
    const double x = g.Number("size_x") / 2, y = g.Number("size_y") / 2, z = g.Number("size_z");
    return Extrude({{-x, -y}, {x, -y}, {x, y}, {-x, y}}, {"front", "right", "back", "left"}, {},
                   -z / 2, z);
  }
  // Hole A sits at the origin and hole B at x = length, with half the width beyond each centre.
  // Length 100 and width 20 give an outline from x = -10 to 110 and y = -10 to 10.
  if (kind == "bar") {
    const double l = g.Number("length"), w = g.Number("width") / 2, r = g.Number("hole_radius");
    const double rb = g.Number("hole_b_radius") > 0 ? g.Number("hole_b_radius") : r;
    std::vector<P2> profile = {{-w, -w}, {l + w, -w}, {l + w, w}, {-w, w}};
    std::vector<HoleDef> holes = {{"hole_a", 0, 0, r}, {"hole_b", l, 0, rb}};
    if (!CheckHoles(profile, holes, error)) return std::nullopt;
    return Extrude(profile, {"front", "end_b", "back", "end_a"}, holes, 0, g.Number("thickness"));
  }
  if (kind == "profile") {
    if (g.points.size() < 3) return Fail(error, "points: needs at least 3 points"), std::nullopt;
    // The index wraps, so a profile that repeats its first point at the end is refused as well.
    // This keeps Extrude from dividing by a zero side length.
    for (size_t i = 0; i < g.points.size(); ++i) {
      const P2& a = g.points[i];
      const P2& b = g.points[(i + 1) % g.points.size()];
      if (std::hypot(b[0] - a[0], b[1] - a[1]) <= kMinWall) {
        return Fail(error, "points[" + std::to_string(i) + "]: repeats the next point"), std::nullopt;
      }
    }
    // Extrude needs this direction for its side normals to point outwards. A zero or NaN area
    // fails the test too.
    if (!(SignedPolygonArea(g.points) > 0)) {
      return Fail(error, "points: must run counter-clockwise"), std::nullopt;
    }
    if (!CheckHoles(g.points, g.holes, error)) return std::nullopt;
    std::vector<std::string> names;
    for (size_t i = 0; i < g.points.size(); ++i) names.push_back("side_" + std::to_string(i));
    return Extrude(g.points, names, g.holes, 0, g.Number("thickness"));
  }
  if (kind == "cylinder" || kind == "frustum") {
    const bool cyl = kind == "cylinder";
    const double r0 = cyl ? g.Number("radius") : g.Number("radius_bottom");
    const double r1 = cyl ? r0 : g.Number("radius_top");
    const double rb = g.Number("bore_radius"), bx = g.Number("bore_x"), by = g.Number("bore_y");
    if (rb < 0) return Fail(error, "bore_radius: must not be negative"), std::nullopt;
    // The bore runs the whole length, so the narrower end sets the limit. With radius 10 and the
    // bore centred at (3, 4), a bore radius of 4 reaches 9 and passes, while 5 reaches 10 and is
    // refused for lack of wall.
    if (rb > 0 && std::hypot(bx, by) + rb + kMinWall > std::fmin(r0, r1)) {
      return Fail(error, "bore_radius: the bore cuts the outside"), std::nullopt;
    }
    return Revolve(r0, r1, g.Number("length"), rb, bx, by);
  }
  if (kind == "sphere") {
    const double r = g.Number("radius");
    SurfaceGeometry s;
    s.kind = SurfaceKind::kSphere;
    s.radius = r;
    return WholeSurface("surface", s, {0, kTwoPi, -kPi / 2, kPi / 2}, 4 * kPi * r * r,
                        4 * kPi * r * r * r / 3, r);
  }
  if (kind == "torus") {
    const double big = g.Number("major_radius"), small = g.Number("minor_radius");
    // A tube as thick as the ring's radius would reach the axis and touch itself.
    if (small >= big) return Fail(error, "minor_radius: must be less than major_radius"), std::nullopt;
    SurfaceGeometry s;
    s.kind = SurfaceKind::kTorus;
    s.radius = big;
    s.radius2 = small;
    BodyGeom b = WholeSurface("surface", s, {0, kTwoPi, 0, kTwoPi}, 4 * kPi * kPi * big * small,
                              2 * kPi * kPi * big * small * small, big + small);
    // Replaces the cube with a flatter box, as the torus rises only by the minor radius above and
    // below its centre plane.
    b.hull = {{-big - small, -big - small, -small}, {big + small, big + small, small}};
    return b;
  }
  if (kind == "mesh") {
    if (g.triangles.empty()) return Fail(error, "triangles: needs at least one triangle"), std::nullopt;
    BodyGeom b;
    FaceGeom f;
    f.name = "surface";
    f.surface.kind = SurfaceKind::kMesh;
    f.uv = {0, 1, 0, 1};
    double volume = 0;
    for (size_t i = 0; i < g.triangles.size(); ++i) {
      const auto& t = g.triangles[i];
      const Vec3 a = {t[0], t[1], t[2]}, b2 = {t[3], t[4], t[5]}, c = {t[6], t[7], t[8]};
      const double area = Norm(Cross(Sub(b2, a), Sub(c, a))) / 2;
      // The negated test catches NaN along with zero, and the second one an overflow to infinity.
      if (!(area > 0) || !std::isfinite(area)) {
        return Fail(error, "triangles[" + std::to_string(i) + "]: has no area"), std::nullopt;
      }
      f.area += area;
      // Sums signed tetrahedra between the origin and each triangle; the parts outside a closed
      // mesh cancel out. The corners (1, 0, 0), (0, 1, 0), (0, 0, 1) add 1/6. The final absolute
      // value accepts triangles wound inwards throughout.
      volume += Dot(a, Cross(b2, c)) / 6;  // closed meshes: the enclosed volume
      f.mesh.insert(f.mesh.end(), t.begin(), t.end());
      b.hull.insert(b.hull.end(), {a, b2, c});
    }
    b.faces.push_back(f);
    b.volume = std::fabs(volume);
    return b;
  }
  Fail(error, "kind: unknown generator \"" + kind + "\"");
  return std::nullopt;
}

}  // namespace

// Shoelace formula, positive for a counter-clockwise outline. For (0, 0), (2, 0), (2, 3), (0, 3)
// the terms are 0, 6, 6, 0, which gives 6. An empty list gives 0.
double SignedPolygonArea(const std::vector<std::array<double, 2>>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& s = p[i];
    const auto& e = p[(i + 1) % p.size()];
    a += s[0] * e[1] - e[0] * s[1];
  }
  return a / 2;
}

// A value given in the definition wins, even when it is 0; then comes the table's default for the
// kind, and the caller's fallback only for a name found in neither. If a name is given twice, the
// first counts.
double GeneratorDef::Number(const std::string& name, double fallback) const {
  for (const auto& [key, value] : numbers) {
    if (key == name) return value;
  }
  if (const GeneratorForm* form = FindGenerator(kind)) {
    for (const auto& [key, value] : form->optional) {
      if (name == key) return value;
    }
  }
  return fallback;
}

const std::vector<GeneratorForm>& GeneratorTable() { return kGenerators; }

// The answer points into the constant table, so callers must not free it; null means the kind is
// unknown.
const GeneratorForm* FindGenerator(const std::string& kind) {
  for (const GeneratorForm& g : kGenerators) {
    if (kind == g.kind) return &g;
  }
  return nullptr;
}

std::optional<BodyGeom> GenerateBody(const BodyDef& body, std::string* error) {
  // Imported geometry is answered as a copy without linking, renaming or placing it, so it must
  // arrive complete and already in the part's coordinates.
  if (body.imported) return *body.imported;
  std::optional<BodyGeom> b = BuildUnplaced(body, error);
  if (!b) return std::nullopt;
  b->name = body.name;
  LinkFacesToEdges(*b);
  PlaceBody(*b, body.placement);
  return b;
}

// Angles are in radians. The normal is that of the bare surface: a face's reversed flag is not
// applied here, so callers working on holes and bores must allow for it.
void EvaluateSurface(const SurfaceGeometry& s, double u, double v, Vec3& point, Vec3& normal) {
  const Vec3 y_dir = Cross(s.axis, s.x_dir);
  const Vec3 radial = Add(Mul(s.x_dir, std::cos(u)), Mul(y_dir, std::sin(u)));
  switch (s.kind) {
    case SurfaceKind::kPlane:
      point = Add(s.origin, Add(Mul(s.x_dir, u), Mul(y_dir, v)));
      normal = s.axis;
      return;
    case SurfaceKind::kCylinder:
      point = Add(s.origin, Add(Mul(s.axis, v), Mul(radial, s.radius)));
      normal = radial;
      return;
    case SurfaceKind::kCone: {
      const double r = s.radius - std::tan(s.half_angle) * v;
      point = Add(s.origin, Add(Mul(s.axis, v), Mul(radial, r)));
      // The normal leans towards the axis direction because the radius shrinks that way; it is the
      // same along the whole slant, since v plays no part.
      normal = Add(Mul(radial, std::cos(s.half_angle)), Mul(s.axis, std::sin(s.half_angle)));
      return;
    }
    case SurfaceKind::kSphere: {
      normal = Add(Mul(radial, std::cos(v)), Mul(s.axis, std::sin(v)));
      point = Add(s.origin, Mul(normal, s.radius));
      return;
    }
    case SurfaceKind::kTorus: {
      normal = Add(Mul(radial, std::cos(v)), Mul(s.axis, std::sin(v)));
      // First goes out to the centre of the tube, then from there along the normal by the tube's
      // radius.
      point = Add(s.origin, Add(Mul(radial, s.radius), Mul(normal, s.radius2)));
      return;
    }
    default:
      point = s.origin;
      normal = s.axis;
  }
}

// Gives the partial derivatives of the point that EvaluateSurface computes, so the two must change
// together. They are not unit vectors: on a sphere du shrinks towards zero at the poles. Kinds
// without a formula, such as a mesh, give zero vectors.
void SurfaceDerivatives(const SurfaceGeometry& s, double u, double v, Vec3& du, Vec3& dv) {
  const Vec3 y_dir = Cross(s.axis, s.x_dir);
  const Vec3 radial = Add(Mul(s.x_dir, std::cos(u)), Mul(y_dir, std::sin(u)));
  const Vec3 around = Cross(s.axis, radial);  // d(radial)/du
  const Vec3 up = Add(Mul(radial, -std::sin(v)), Mul(s.axis, std::cos(v)));
  switch (s.kind) {
    case SurfaceKind::kPlane:
      du = s.x_dir;
      dv = y_dir;
      return;
    case SurfaceKind::kCylinder:
      du = Mul(around, s.radius);
      dv = s.axis;
      return;
    case SurfaceKind::kCone: {
      const double t = std::tan(s.half_angle);
      du = Mul(around, s.radius - t * v);
      dv = Sub(s.axis, Mul(radial, t));
      return;
    }
    case SurfaceKind::kSphere:
      du = Mul(around, s.radius * std::cos(v));
      dv = Mul(up, s.radius);
      return;
    case SurfaceKind::kTorus:
      du = Mul(around, s.radius + s.radius2 * std::cos(v));
      dv = Mul(up, s.radius2);
      return;
    default:
      du = dv = Vec3{0, 0, 0};
  }
}

// The meaning of t depends on the kind: a distance on a line with a unit direction, an angle in
// radians on circles and ellipses, and a fraction from 0 to 1 on a polyline.
Vec3 EvaluateCurve(const CurveGeometry& c, double t) {
  if (c.kind == CurveKind::kLine) return Add(c.origin, Mul(c.direction, t));
  if (c.kind == CurveKind::kOther) return PolylinePoint(c.points, t);
  const Vec3 y_dir = Cross(c.direction, c.x_dir);
  const double b = c.kind == CurveKind::kEllipse ? c.radius2 : c.radius;
  return Add(c.origin, Add(Mul(c.x_dir, c.radius * std::cos(t)), Mul(y_dir, b * std::sin(t))));
}

// Each segment takes an equal share of t, whatever its length. With 5 points, t = 0.6 gives at =
// 2.4, which is 0.4 of the way from point 2 to point 3. Values outside 0 to 1 stop at the ends,
// and NaN gives the first point.
Vec3 PolylinePoint(const std::vector<Vec3>& points, double t) {
  if (points.empty()) return {};
  if (points.size() == 1 || !(t > 0)) return points.front();
  if (t >= 1) return points.back();
  const double at = t * static_cast<double>(points.size() - 1);
  // The cap keeps i + 1 within the list should the product round up to the last index.
  const size_t i = std::min(static_cast<size_t>(at), points.size() - 2);
  return Add(points[i], Mul(Sub(points[i + 1], points[i]), at - static_cast<double>(i)));
}

double CurveLength(const CurveGeometry& c, double t0, double t1) {
  if (c.kind == CurveKind::kLine) return std::fabs(t1 - t0);
  if (c.kind == CurveKind::kCircle) return std::fabs(t1 - t0) * c.radius;
  // Ellipses and polylines: summed over fine chords (exact for a polyline's own points).
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  // The minimum of one step keeps the division below valid for a curve without points, whose
  // length is then 0.
  const int steps = c.kind == CurveKind::kOther ? std::max<int>(1, static_cast<int>(c.points.size()) * 4)
                                                : kEllipseLengthSteps;
  double length = 0;
  Vec3 previous = EvaluateCurve(c, lo);
  for (int k = 1; k <= steps; ++k) {
    const Vec3 p = EvaluateCurve(c, lo + (hi - lo) * k / steps);
    length += Norm(Sub(p, previous));
    previous = p;
  }
  return length;
}

}  // namespace tvk::cad
