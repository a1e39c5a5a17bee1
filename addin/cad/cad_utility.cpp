// The add-in's helpers over the CAD model: contact geometry, attachment points, masses.
#include "addin/cad/cad_utility.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/entity_data.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/model_doc_data.h"
#include "platform/cad/interfaces.h"

#include <cmath>

namespace torvik_10102006 {

namespace {

// Works out where gear pairs touch, where two attached entities meet, and the mass and centre of
// mass of components. The gear functions read each entity's origin and frame, take row 0 as its
// axis, and derive radii and a contact point from the relation of the two axes. Attachment points
// go through the current context to the active assembly, because entity records have to be placed
// by their components. The geometry functions return 1 for success and 0 for failure, while the
// mass functions use their return value differently.
constexpr double kPi = 3.14159265358979323846;

CTvkVector3d Unit(CTvkVector3d v)
{
  v.Normalize();
  return v;
}

CTvkVector3d Row(const CTvkMatrix3x3& m, int i)
{
  CTvkVector3d v;
  return m.GetVector(i, v);
}

}  // namespace

int CTvkCadUtility::GetParallelCirclesContact(const CTvkEntity& first, const CTvkEntity& second,
                                            double pitchRadius1, double /*pitchRadius2*/, CTvkPoint3d& contact,
                                            int& external)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  if (!first.GetFrame(o1, f1) || !second.GetFrame(o2, f2)) return 0;
  const CTvkVector3d a1 = Row(f1, 0), a2 = Row(f2, 0);
  if (!a1.IsParallelTo(a2)) return 0;
  const double r1 = first.GetRadius(), r2 = second.GetRadius();
  CTvkPoint3d v = o2 - o1;
  // Drops the part of the offset along the axis, so dist is the distance between the axes even
  // when the circles lie in different planes.
  a1.ProjectInPlane(v);
  CTvkVector3d u(v.x, v.y, v.z);
  const double dist = u.GetLength();
  // Coaxial circles leave no direction to step in; the call ends before contact or external is
  // written.
  if (!u.Normalize()) return 0;
  // Internal contact is assumed once either radius reaches the centre distance. With r1 = 10, r2 =
  // 30 and dist = 20, the smaller first circle lies inside, so the sign is -1 and the contact is
  // on the side of o1 away from o2. With the radii swapped the sign stays +1 and the contact lies
  // beyond o2.
  external = (r1 < dist && r2 < dist) ? 1 : 0;
  const double sign = (!external && r1 < r2) ? -1.0 : 1.0;
  contact = o1;
  contact += u * (sign * pitchRadius1);
  return 1;
}

int CTvkCadUtility::GetBevelGearContact(const CTvkEntity& first, const CTvkEntity& second, int teeth1,
                                      int teeth2, double& radius, double& distance, CTvkPoint3d& contact,
                                      CTvkMatrix3x3& frame)
{
  // Half angle of the first gear's pitch cone for axes at right angles. Teeth 20 and 40 give a
  // tangent of 0.5, so a distance of 80 yields a radius of 40.
  const double pitch = std::atan2(static_cast<double>(teeth1), static_cast<double>(teeth2));
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  first.GetFrame(o1, f1);
  second.GetFrame(o2, f2);
  CTvkPoint3d h;
  // h is the foot of o2 on the first axis; its distance from o1 is the height of the pitch cone.
  o2.Project(o1, Row(f1, 0), h);
  distance = (o1 - h).GetLength();
  radius = std::tan(pitch) * distance;
  contact = o1;
  contact += Unit(o2 - h) * radius;
  // Row 0 runs from o1 towards h and row 1 towards the contact; the third row is computed from
  // these two.
  frame.SetVector(0, Unit(h - o1));
  frame.SetVector(1, Unit(contact - o1));
  return frame.CalculateZ() ? 1 : 0;
}

int CTvkCadUtility::GetWormGearContact(const CTvkEntity& first, const CTvkEntity& second, int count1,
                                     int count2, double& radius1, double& radius2, double helixAngle,
                                     CTvkPoint3d& contact, CTvkMatrix3x3& frame)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  if (!first.GetFrame(o1, f1) || !second.GetFrame(o2, f2)) return 0;
  const CTvkVector3d a1 = Row(f1, 0), a2 = Row(f2, 0);
  if (!a1.IsPerpendicularTo(a2)) return 0;
  CTvkPoint3d n1, n2;
  if (!CTvkLine3d(o1, a1).GetNearestPoints(CTvkLine3d(o2, a2), n1, n2)) return 0;
  // The shortest distance between the two axes is the centre distance that the radii share out.
  const double g = (n2 - n1).GetLength();
  if (count1 != 0 && count2 != 0) {
    const double lambda = helixAngle * kPi / 180.0;
    // The cosine of the complement is the sine of lambda, so s and c are the sine and cosine of
    // the helix angle, given in degrees.
    const double s = std::cos(kPi / 2 - lambda), c = std::cos(lambda);
    // The two radii add up to g. At 45 degrees s equals c, so counts 1 and 3 with g = 80 give 20
    // and 60.
    radius1 = std::fabs(g / (c * count2 / (s * count1) + 1.0));
    radius2 = std::fabs(g / (s * count1 / (c * count2) + 1.0));
  } else {
    // Without both counts there is no ratio, so the distance is halved.
    radius1 = radius2 = g / 2.0;
  }
  CTvkPoint3d origin;
  // Starts from the first entity's frame to keep its axis as row 0; only the other two rows are
  // replaced.
  if (!first.GetFrame(origin, frame)) return 0;
  contact = n1;
  contact += Unit(n2 - n1) * radius1;
  frame.SetVector(1, contact - origin);
  return frame.CalculateZ() ? 1 : 0;
}

namespace {

// The point and direction of one end in the assembly: its component's placement, then the
// entity's record under that placement.
bool ReadAttachmentEnd(CAssemblyDocData& assembly, const AttachmentEnd& end, CTvkPoint3d& point,
                       CTvkVector3d& direction)
{
  if (end.record == nullptr || end.entity == nullptr) return false;
  std::unique_ptr<double[]> placement;
  CModelDocUtility::GetComponentTransform(assembly.GetModelDoc(), end.componentName, placement);
  CTvkEntity::Geometry record{};
  if (!CEntityData::GetEntityGeometry(end.entity, end.selectionType, nullptr, record.data(), nullptr,
                                      placement.get())) {
    return false;
  }
  point = CTvkPoint3d(record[0], record[1], record[2]);
  direction = CTvkVector3d(record[3], record[4], record[5]);
  return true;
}

}  // namespace

int CTvkCadUtility::GetAttachmentPoints(const AttachmentEnd& first, const AttachmentEnd& second, CTvkPoint3d& point1,
                                      CTvkPoint3d& point2, CTvkVector3d& direction1, CTvkVector3d& direction2)
{
  CCadContext* context = CurrentCadContext();
  CAssemblyDocData* assembly = context != nullptr ? context->GetAssemblyDocData() : nullptr;
  if (assembly == nullptr) return 0;
  CTvkPoint3d p1, p2;
  CTvkVector3d d1, d2;
  // Both ends are read into locals, so the caller's points and directions stay untouched on
  // failure.
  if (!ReadAttachmentEnd(*assembly, first, p1, d1) || !ReadAttachmentEnd(*assembly, second, p2, d2)) return 0;
  const bool cylinder1 = first.record->GetKind() == CTvkEntity::kCylinder;
  const bool cylinder2 = second.record->GetKind() == CTvkEntity::kCylinder;
  // Position along a cylinder's axis is arbitrary, so one point slides along the axis until level
  // with the other. With p1 = (0,0,5), p2 = (3,0,0) and axis z, p2 becomes (3,0,5). The second
  // point moves when the first end is a cylinder, the first point when only the second is;
  // otherwise both stay as read.
  if (cylinder1) {
    CTvkPoint3d projected;
    p1.Project(p2, cylinder2 ? d2 : d1, projected);
    p2 = projected;
  } else if (cylinder2) {
    CTvkPoint3d projected;
    p2.Project(p1, d2, projected);
    p1 = projected;
  }
  point1 = p1;
  point2 = p2;
  direction1 = d1;
  direction2 = d2;
  return 1;
}

// Adds to total without clearing it, so the caller sets the starting value. The result is the
// number of direct children, not a status: leaves of mass 2 and 3 under one parent add 5 and
// return 2, while a leaf or null returns 0.
int CTvkCadUtility::SumComponentMass(const std::shared_ptr<tvk::cad::Component>& component, double& total)
{
  if (component == nullptr) return 0;
  const auto children = component->GetChildren();
  if (children.empty()) {
    if (auto model = component->GetModelDoc()) {
      if (auto mass = model->CreateMassProperty()) total += mass->GetMass();
    }
    return 0;
  }
  for (const auto& child : children) SumComponentMass(child, total);
  return static_cast<int>(children.size());
}

// Returns 0 in every case, and the centre stays at zero when there is no model or mass property.
// The component's placement is not applied here.
int CTvkCadUtility::GetComponentCenterOfMass(const std::shared_ptr<tvk::cad::Component>& component, double centre[3])
{
  centre[0] = centre[1] = centre[2] = 0.0;
  if (component == nullptr) return 0;
  if (auto model = component->GetModelDoc()) {
    if (auto mass = model->CreateMassProperty()) {
      const tvk::cad::Vec3 c = mass->GetCenterOfMass();
      for (int i = 0; i < 3; ++i) centre[i] = c[static_cast<std::size_t>(i)];
    }
  }
  return 0;
}

}  // namespace torvik_10102006
