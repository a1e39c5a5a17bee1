// The numbers the generated STEP fixtures are made of, shared by their generator (tvkstepgen)
// and the tests that check what the reader makes of them.
#pragma once

#include <cmath>

#include "platform/cad/math.h"

namespace tvk::cad::step_fixtures {

/// The frames of the nested four-bar's three sub-assemblies (level 1 to 3), each in its
/// parent: turns about z (30 degrees), x (90) and y (45), with offsets, so that a placement
/// composed in a wrong order shows.
inline Placement NestedLevel(int level) {
  const double c30 = std::sqrt(3.0) / 2, s45 = std::sqrt(0.5);
  switch (level) {
    case 1: return PlacementFromFrame({0.3, -0.1, 0.05}, {c30, 0.5, 0}, {-0.5, c30, 0});
    case 2: return PlacementFromFrame({0.02, 0.04, -0.01}, {1, 0, 0}, {0, 0, 1});
    default: return PlacementFromFrame({-0.05, 0.01, 0.03}, {s45, 0, -s45}, {0, 1, 0});
  }
}

/// The roller chain: links of this pitch with two holes of this radius, plates this thick
/// and half this wide, stacked alternately at z = 0 and z = one plate; a pin through each
/// joint, two plates long.
inline constexpr int kChainLinks = 200;
inline constexpr double kChainPitch = 0.0254, kChainHoleRadius = 0.004, kChainPlate = 0.002, kChainHalfWidth = 0.008;

}  // namespace tvk::cad::step_fixtures
