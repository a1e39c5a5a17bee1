// The wire path of an extension spring: its helix, with Bézier ends running into the
// hooks, as the point list that GLE's poly-cylinder draws.
#pragma once

#include <array>
#include <vector>

namespace lumetra_detail {

using SpringPoint = std::array<double, 3>;

/// Samples of each Bézier end: t = 0, 0.1, ... up to 1.1, the last one past the end, where
/// GLE reads the direction in which the tube ends.
inline constexpr int kBezierSamples = 12;

/// The path of an extension spring of wire radius w, coil radius c, length L, n coils,
/// sub-type type2 (type2 × 0.25 extra turns) and quality (path points per turn): first
/// (c, 0, -1), GLE's start direction; then the Bézier from (c, 0, 0) into the third helix
/// point; the helix of radius c from height g/2 (g = 2 (c - w)) rising (L - g) / (n + q)
/// per turn; the Bézier from its third-last point out to the top hook's end M·(c, 0, L),
/// M the turn about Z by the extra turns. Empty when the spring is too short for its hooks.
std::vector<SpringPoint> ExtensionSpringPath(double w, double c, double L, double n, int type2, int quality);

} // namespace lumetra_detail
