// Nearest points on the analytic geometry of faces and edges, and the minimum distance
// between two entities. The surfaces are analytic, so projections are exact (planes trimmed
// by their loops, cylinders, cones, spheres, tori); the distance between two entities is
// minimised over the parameters of one of them.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "platform/cad/generators.h"

namespace tvk::cad {

/// The point of a face nearest to p, with its (u, v); nothing for a mesh face or a point
/// that is not finite. A point on a cylinder's or cone's axis, or at a sphere's centre, takes
/// the lowest u (and, for a sphere, v = 0).
struct FacePoint {
  Vec3 point{};
  double u = 0, v = 0;
};
std::optional<FacePoint> NearestOnFace(const FaceGeom& face, const Vec3& p);

/// The point of the untrimmed surface nearest to p, with its (u, v); nothing for a mesh.
std::optional<FacePoint> NearestOnSurface(const SurfaceGeometry& s, const Vec3& p);

/// The point of an edge nearest to p and its curve parameter.
struct EdgePoint {
  Vec3 point{};
  double t = 0;
};
std::optional<EdgePoint> NearestOnEdge(const EdgeGeom& edge, const Vec3& p);

/// Points along an edge, ends included: lines give their two ends, arcs `segments` steps a
/// whole turn (at least one).
std::vector<Vec3> EdgePoints(const EdgeGeom& edge, int segments);

/// One entity seen by the distance search: its parameter count (0 vertex, 1 edge, 2 face),
/// their ranges, the point at given parameters and the projection of any point onto it,
/// both in a common frame.
struct DistanceShape {
  int dims = 0;
  std::array<double, 4> range{};  // lo, hi of the first parameter, then of the second
  std::function<Vec3(double, double)> at;
  std::function<std::optional<Vec3>(const Vec3&)> project;
};

/// Minimum distance between two shapes and the two nearest points; nothing when a
/// projection fails everywhere.
struct DistanceResult {
  double distance = 0;
  Vec3 on_a{}, on_b{};
};
std::optional<DistanceResult> MinimumDistance(const DistanceShape& a, const DistanceShape& b);

}  // namespace tvk::cad
