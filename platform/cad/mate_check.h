// The mate check: how far each mate of a document is from being satisfied (plane gaps, axis
// offsets, angles), measured through the CAD interfaces alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cad/interfaces.h"

namespace tvk::cad {

/// An entity's geometry in assembly coordinates, reduced to its element code, a point, a
/// direction, a radius and a second value (torus minor radius or cone half-angle). Planes
/// carry the normal of their face (turned for a reversed face), lines and circles their
/// direction or axis; code 13 with zeros for what cannot be read.
struct PlacedGeometry {
  int code = kElemNone;
  Vec3 point{}, direction{};
  double radius = 0, second = 0;
};
PlacedGeometry PlaceEntityGeometry(const std::shared_ptr<Entity>& entity);

/// How far one mate is from being satisfied, in the active configuration.
struct MateResidual {
  std::string name;
  int type = 0;
  bool checked = false;  // false: a kind of mate this check does not measure
  double distance = 0;   // metres
  double angle = 0;      // radians
  std::string note;      // what was measured, or why nothing was
};

/// Tolerances of the mate check: hand-written files give 15 digits, so a satisfied mate
/// stays far below them.
inline constexpr double kMateDistanceTolerance = 1e-6;
inline constexpr double kMateAngleTolerance = 1e-6;

/// Residuals of every mate that is not suppressed, in tree order: the document's, then those
/// of each sub-assembly that is not suppressed, depth first. Mate values are read in the
/// document's length unit.
std::vector<MateResidual> CheckMates(const std::shared_ptr<ModelDoc>& doc);

/// Whether a mate holds within the tolerances (a mate not measured holds).
bool Holds(const MateResidual& r);
/// The measured mates that do not hold, in the order of CheckMates.
std::vector<MateResidual> BrokenMates(const std::shared_ptr<ModelDoc>& doc);
/// A residual in a line: "Coaxialité2 (concentric): axis offset 0.01 m, angle 0 rad".
std::string DescribeResidual(const MateResidual& r);

}  // namespace tvk::cad
