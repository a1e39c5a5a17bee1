// What the shapes stretched between two anchors (a spring's helix, a belt around its
// pulleys) share when drawn: the move below which they stay where they are, and the colour
// they take when highlighted.
#pragma once

#include "shared/geometry/tvkgeometry.h"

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

}  // namespace torvik_10102006
