// Solid generators: box, bar with two holes, extruded profile with holes, cylinder, frustum,
// sphere, torus and triangle mesh, each giving named faces, edges and vertices on analytic geometry.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/cad/definition.h"

namespace tvk::cad {

/// A closed boundary on a plane, in the plane's (u, v): a polygon or a circle.
struct Loop2 {
  bool is_circle = false;
  std::array<double, 2> centre{};
  double radius = 0;
  std::vector<std::array<double, 2>> polygon;
};

struct FaceGeom {
  std::string name;
  SurfaceGeometry surface;
  bool reversed = false;
  std::array<double, 4> uv{};  // umin, umax, vmin, vmax
  Loop2 outer;                  // planes only
  std::vector<Loop2> holes;     // planes only
  std::vector<double> mesh;     // mesh surfaces: nine coordinates per triangle
  // A face read from a file whose (u, v) rectangle does not bound it (a curved face cut by
  // another): its triangles, nine coordinates each, counter-clockwise seen from outside.
  std::vector<double> triangles;
  double area = 0;
  std::vector<int> edges;
};

struct EdgeGeom {
  std::string name;
  CurveGeometry curve;
  double t0 = 0, t1 = 0;
  int v0 = -1, v1 = -1;  // vertices; -1 for a closed edge
  int f0 = -1, f1 = -1;  // the two faces
};

struct VertexGeom {
  std::string name;
  Vec3 point{};
  std::vector<int> edges;
};

/// Mass integrals of a body for a density of 1, computed exactly from its file's geometry:
/// volume, centre, and inertia about the centre (Ixx, Iyy, Izz, Ixy, Ixz, Iyz, the terms of
/// the tensor: Ixy = -integral of x y dV).
struct UnitMass {
  double volume = 0;
  Vec3 centre{};
  std::array<double, 6> inertia{};
};

struct BodyGeom {
  std::string name;
  std::vector<FaceGeom> faces;
  std::vector<EdgeGeom> edges;
  std::vector<VertexGeom> vertices;
  double volume = 0;
  std::optional<UnitMass> exact_mass;  // bodies read from a file
  std::vector<Vec3> hull;  // points whose box bounds the body
};

/// One generator kind: its name and the numbers it takes (required, then optional with a
/// default), and whether it takes a profile and holes.
struct GeneratorForm {
  const char* kind;
  std::vector<const char*> required;
  std::vector<std::pair<const char*, double>> optional;
  bool takes_profile;
  bool takes_triangles = false;
};
const std::vector<GeneratorForm>& GeneratorTable();
const GeneratorForm* FindGenerator(const std::string& kind);

/// Builds the body of a definition, placed by its placement. Nothing, with the reason in
/// *error (a key below "generator", such as "holes[1].radius: ..."), when the numbers do not
/// make a valid solid.
std::optional<BodyGeom> GenerateBody(const BodyDef& body, std::string* error);

/// Signed area of a polygon in the plane: positive when it runs counter-clockwise.
double SignedPolygonArea(const std::vector<std::array<double, 2>>& polygon);

/// Point of a surface at (u, v) and its outward unit normal.
void EvaluateSurface(const SurfaceGeometry& s, double u, double v, Vec3& point, Vec3& normal);
/// The derivatives of the point along u and v at (u, v).
void SurfaceDerivatives(const SurfaceGeometry& s, double u, double v, Vec3& du, Vec3& dv);
Vec3 EvaluateCurve(const CurveGeometry& c, double t);
/// The point of a polyline at a parameter from 0 (first point) to 1 (last), equal steps a
/// segment.
Vec3 PolylinePoint(const std::vector<Vec3>& points, double t);
/// Chords an ellipse's length is summed over: within 1e-7 of its own, relative, for any
/// eccentricity a file gives (the chords' error falls with the square of their angle).
inline constexpr int kEllipseLengthSteps = 4096;
/// Length of a curve between two parameters.
double CurveLength(const CurveGeometry& c, double t0, double t1);

}  // namespace tvk::cad
