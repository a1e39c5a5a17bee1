// Mates found from the geometry of an assembly that holds none: faces of two parts in
// contact (a pin in a hole, two flat faces pressed together, a ball in its seat) give mates.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/definition.h"
#include "platform/cad/interfaces.h"

namespace tvk::cad {

/// Distances below this fraction of the larger part's size count as contact: well above the
/// rounding of placements written with 15 digits (1e-15 relative), well below any clearance
/// a designer draws between parts that do not touch (a fit leaves 1e-4 of the size).
inline constexpr double kContactRelativeTolerance = 1e-6;
/// Axes and normals within this angle (radians) count as parallel: the same margin over the
/// rounding of rotations written with 15 digits.
inline constexpr double kContactAngleTolerance = 1e-6;

/// A mate found from two faces in contact: its type (concentric or coincident) and its two
/// entities as the assembly file names them ("Bati-1#hole_a").
struct ContactMate {
  int type = kMateCoincident;
  std::string entities[2];
  std::string surfaces;  // "cylindre / cylindre", "plan / plan", "sphère / sphère"
};

/// Two parts that touch where no mate was recognised (a contact of general surfaces).
struct UnrecognisedContact {
  std::string components[2];
};

struct ContactFindings {
  std::vector<ContactMate> mates;
  std::vector<UnrecognisedContact> unrecognised;
  bool Empty() const { return mates.empty() && unrecognised.empty(); }
};

/// A face's surface in assembly coordinates, as the contact rules read it.
struct ContactFace {
  SurfaceGeometry surface;
  bool reversed = false;       // a hole or a seat: the material is outside the surface
  std::array<double, 4> uv{};  // cylinders: the face runs from uv[2] to uv[3] along the axis
};

/// Coaxial cylinders of equal radii: a pin in a hole that overlap along the axis by more
/// than tol, or two holes whose extents meet or overlap (aligned bores whose pin the
/// assembly leaves out). Two outer cylinders never mate.
bool CylindersConcentric(const ContactFace& a, const ContactFace& b, double tol);
/// True when `pin` (an outer cylinder) stands in both bores `a` and `b`, overlapping each
/// along the axis by more than tol: the pin joins them, the bores do not mate each other.
bool PinJoinsBores(const ContactFace& pin, const ContactFace& a, const ContactFace& b, double tol);
/// A ball in a seat: one face reversed, centres and radii equal within tol.
bool SpheresConcentric(const ContactFace& a, const ContactFace& b, double tol);
/// Planes with opposite outward normals lying on each other within tol (whether their areas
/// overlap is tested on the faces themselves).
bool PlanesOpposed(const ContactFace& a, const ContactFace& b, double tol);

/// The contact rules between the top-level components of an assembly, pair by pair in
/// feature-tree order, suppressed components left out. A sub-assembly's parts at any depth
/// take part as their top-level component (one part of the mechanism: its own parts touch
/// without a mate), each mate naming the face of the part that holds it ("Bras-1/Bielle-1#top"):
/// - coaxial cylindrical faces of equal radii, a pin in a hole overlapping along the axis, or
///   two holes meeting end to end (aligned bores whose pin the assembly leaves out; where a
///   third part's pin stands in both, the pin's mates join them instead): concentric;
/// - planar faces coplanar with opposite normals whose areas overlap: coincident;
/// - a sphere in a spherical seat of the same centre and radius: concentric.
/// Pairs that touch (closer than the tolerance) with none of these are unrecognised.
ContactFindings FindContactMates(const std::shared_ptr<ModelDoc>& doc);

/// True when the document's mate group holds at least one mate.
bool DocumentHasMates(const std::shared_ptr<ModelDoc>& doc);

/// The mates as the assembly file stores them, named as the CAD program names new mates
/// ("Coaxialité1", "Coïncidence1"), numbered by type in order.
std::vector<MateDef> ContactMateDefinitions(const std::vector<ContactMate>& mates);

}  // namespace tvk::cad
