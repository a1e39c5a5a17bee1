// Triangles of a face: planar faces with holes by GLU's tessellator (simple outlines by ear
// clipping), curved faces by a grid over their (u, v) rectangle, mesh faces as given. Circles
// of plane outlines and the grid lines of curved faces fall on the same angles, so a body's
// mesh is closed.
#pragma once

#include <vector>

#include "platform/cad/generators.h"

namespace tvk::cad {

/// Tessellation quality of a new document (1 to 100): 32 segments a turn.
inline constexpr int kDefaultTessellationQuality = 20;

/// Segments of a whole circle and of a turn of a curved face for a quality q (clamped to
/// 1..100): 8 + ceil(1.2 q).
int SegmentsPerTurn(int quality);

/// Triangles of a face, with `segments` steps a whole turn in its part's coordinates: nine corner coordinates per triangle into
/// `corners` and the face's unit normal at each corner into `normals` (outward from the
/// material: reversed faces are turned), corners counter-clockwise seen from that side.
/// Answers the number of triangles.
int TessellateFace(const FaceGeom& face, int segments, std::vector<double>& corners,
                   std::vector<double>& normals);

/// Triangles (index triples) of a simple polygon with holes in the plane (GLU's tessellator
/// when there are holes, ear clipping otherwise or when it refuses): the outer loop
/// counter-clockwise, each hole clockwise, no loop touching another. Points are numbered as
/// in the outer loop followed by each hole in turn. Nothing for a degenerate outline.
std::vector<int> TriangulatePolygon(const std::vector<std::array<double, 2>>& outer,
                                    const std::vector<std::vector<std::array<double, 2>>>& holes);

}  // namespace tvk::cad
