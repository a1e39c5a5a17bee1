// The add-in's helpers over the CAD model alone: the contact geometry of recognised
// entities, the end points of an element stretched between two components, and component
// masses.
#pragma once

#include "addin/cad/entity_records.h"
#include "shared/geometry/tvkgeometry.h"

#include <memory>
#include <string>

namespace tvk::cad {
class Component;
class Object;
}

namespace torvik_10102006 {

/// One end of an element stretched between two components: the entity's record (its kind
/// tells a cylindrical end), the CAD entity, its selection type and the CAD name of its
/// component ("Sub-1/Pin-3"), whose placement brings the entity into assembly coordinates.
struct AttachmentEnd {
  const CTvkEntity* record = nullptr;
  std::shared_ptr<tvk::cad::Object> entity;
  int selectionType = 0;
  std::wstring componentName;
};

/// The CAD part of the add-in's static helpers (`CTvkUtility` gathers them all). Answers
/// are 1 (TRUE) or 0 (FALSE).
class CTvkCadUtility {
 public:
  /// The contact point of two gears with parallel axes; external when both radii are below
  /// the centre distance.
  static int GetParallelCirclesContact(const CTvkEntity& first, const CTvkEntity& second, double pitchRadius1,
                                       double pitchRadius2, CTvkPoint3d& contact, int& external);
  /// Bevel gears (intersecting axes): radius, distance, contact point and frame.
  static int GetBevelGearContact(const CTvkEntity& first, const CTvkEntity& second, int teeth1, int teeth2,
                                 double& radius, double& distance, CTvkPoint3d& contact, CTvkMatrix3x3& frame);
  /// Worm and wheel (perpendicular axes): both radii, the contact point and frame.
  static int GetWormGearContact(const CTvkEntity& first, const CTvkEntity& second, int count1, int count2,
                                double& radius1, double& radius2, double helixAngle, CTvkPoint3d& contact,
                                CTvkMatrix3x3& frame);
  /// The end points of a spring, damper, jack or belt: each end's point and direction read
  /// in the active assembly (the CAD context's), then a cylindrical end (kind 1) projects
  /// the other end's point onto its axis line. 0 when an end cannot be read.
  static int GetAttachmentPoints(const AttachmentEnd& first, const AttachmentEnd& second, CTvkPoint3d& point1,
                                 CTvkPoint3d& point2, CTvkVector3d& direction1, CTvkVector3d& direction2);
  /// Adds the masses of the leaf components' models below the component; the number of
  /// the component's children.
  static int SumComponentMass(const std::shared_ptr<tvk::cad::Component>& component, double& total);
  /// The centre of mass of the component's model; (0, 0, 0) without a model. Always 0.
  static int GetComponentCenterOfMass(const std::shared_ptr<tvk::cad::Component>& component, double centre[3]);
};

}  // namespace torvik_10102006
