// Triangles of a face: planar faces with their holes by ear clipping, curved faces by a grid
// over their (u, v) rectangle, mesh faces as given.
#pragma once

#include <vector>

#include "platform/cad/generators.h"

namespace tvk::cad {

/// Segments of a whole circle and of a turn of a curved face: fine enough to draw, coarse
/// enough to stay cheap.
inline constexpr int kCircleSegments = 32;

/// Triangles of a face in its part's coordinates: nine corner coordinates per triangle into
/// `corners` and the face's unit normal at each corner into `normals` (outward from the
/// material: reversed faces are turned), corners counter-clockwise seen from that side.
/// Answers the number of triangles.
int TessellateFace(const FaceGeom& face, std::vector<double>& corners, std::vector<double>& normals);

/// Triangles (index triples) of a simple polygon with holes in the plane: the outer loop
/// counter-clockwise, each hole clockwise, no loop touching another. Points are numbered as
/// in the outer loop followed by each hole in turn. Nothing for a degenerate outline.
std::vector<int> TriangulatePolygon(const std::vector<std::array<double, 2>>& outer,
                                    const std::vector<std::vector<std::array<double, 2>>>& holes);

}  // namespace tvk::cad
