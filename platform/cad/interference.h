// Interference of two bodies (the body operation 15901): triangle meshes tested by FCL after
// shrinking each by its chord error, so that faces that only touch (a pin in a hole of the
// same radius, two coincident faces) do not collide; and a ray parity test for a body
// enclosed in another.
#pragma once

#include <vector>

#include "platform/cad/generators.h"

namespace tvk::cad {

/// Segments a turn of the meshes that interference is tested on.
inline constexpr int kInterferenceSegments = 64;

/// A body's geometry placed somewhere: its faces mapped by a placement.
struct PlacedBody {
  BodyGeom geom;
  Placement placement{};
};

/// True when the two bodies share volume: their shrunk meshes cross, or one lies inside the
/// other.
bool BodiesInterfere(const PlacedBody& a, const PlacedBody& b);

}  // namespace tvk::cad
