// What the shapes stretched between two anchors (a spring's helix, a belt around its
// pulleys) share when drawn: the move below which they stay where they are, and the colour
// they take when highlighted.
#pragma once

#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <cstdint>

namespace torvik_10102006 {

/// An anchor that moved by this much or less (metres) leaves its shape where it is.
constexpr double kAnchorMove = 1e-6;
/// The colour of a highlighted shape: green.
constexpr std::uint32_t kAnchoredHighlight = 65280;

/// Whether either anchor moved by more than kAnchorMove from where the shape was last placed.
inline bool AnchorsMoved(const CTvkPoint3d& a, const CTvkPoint3d& b, const CTvkPoint3d& lastA,
                         const CTvkPoint3d& lastB)
{
  return (a - lastA).GetLength() > kAnchorMove || (b - lastB).GetLength() > kAnchorMove;
}

/// The column-major placement whose axes are x, y, z and whose origin is o, as a shape's
/// SetMatrix takes it.
inline std::array<double, 16> FrameMatrix(const CTvkVector3d& x, const CTvkVector3d& y, const CTvkVector3d& z,
                                          const CTvkPoint3d& o)
{
  return {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, o.x, o.y, o.z, 1};
}

}  // namespace torvik_10102006
