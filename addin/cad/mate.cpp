// Mate records: classification by mate type and entity kinds, the frame of each combination,
// and the reading of a pair's mates from the assembly.
#include "addin/cad/mate.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/model_doc_data.h"
#include "platform/cad/codes.h"
#include "platform/texts/encoding.h"
#include "shared/utility/utility.h"

#include <cmath>

namespace torvik_10102006 {

namespace {

/// One row of the combination table: a mate type, an unordered pair of element codes (-1:
/// any) and the combination kind. Rows of a type are tried in order.
struct CombinationRow {
  int mateType;
  int codeA;
  int codeB;
  int kind;
};

// CombinationOf takes the first row that fits, so the -1 row of a type must stay last among its
// rows. For type 0, codes 3 and 0 give kind 8, while codes 3 and 4 fit no specific row and fall
// through to kind 1.
constexpr CombinationRow kCombinations[] = {
    {0, 3, 0, 8},   {0, 3, 1, 9},   {0, 1, 0, 10},  {0, 3, 3, 11},  {0, 0, 0, 12},  {0, 4, 0, 25},
    {0, 7, 0, 29},  {0, 5, 0, 26},  {0, 1, 1, 41},  {0, -1, -1, 1}, {1, 4, 4, 16},  {1, 4, 0, 17},
    {1, 5, 5, 32},  {1, 4, 5, 33},  {1, -1, -1, 2}, {2, -1, -1, 3}, {3, 3, 3, 13},  {3, 3, 1, 14},
    {3, 1, 1, 15},  {3, -1, -1, 4}, {4, 4, 4, 18},  {4, 3, 4, 19},  {4, 5, 4, 27},  {4, 8, 4, 36},
    {4, 5, 5, 28},  {4, 5, 3, 31},  {4, 5, 7, 30},  {4, -1, -1, 5}, {5, 3, 3, 20},  {5, -1, -1, 6},
    {6, -1, -1, 7}, {9, -1, -1, 35}, {10, -1, -1, 34}, {13, -1, -1, 40}, {17, -1, -1, 38}, {22, -1, -1, 39},
};

struct CombinationLabel {
  int kind;
  const wchar_t* label;
};

constexpr CombinationLabel kLabels[] = {
    {1, L"COINCIDENT"},
    {2, L"CONCENTRIC"},
    {3, L"PERPENDICULAR"},
    {4, L"PARALLEL"},
    {5, L"TANGENT"},
    {6, L"DISTANCE"},
    {7, L"ANGLE"},
    {8, L"Coincident Plane / Point"},
    {9, L"Coincident Plane / Line"},
    {10, L"Coincident Line / Point"},
    {11, L"Coincident Plane / Plane"},
    {12, L"Coincident Point / Point"},
    {13, L"PARALLEL Plane / Plane"},
    {14, L"PARALLEL Plane / Line"},
    {15, L"PARALLEL Line / Line"},
    {16, L"Concentric Cylinder / Cylinder"},
    {17, L"Concentric Cylinder / Point"},
    {18, L"Tangent Cylinder/Cylinder"},
    {19, L"Tangent Cylinder / Plane"},
    {20, L"DISTANCE Plane / Plane"},
    {32, L"Concentric Sphere / Sphere"},
    {33, L"Concentric Cylinder / Sphere"},
    {34, L"Gear"},
    {35, L"CamFollower"},
    {38, L"Screw"},
    {39, L"Hinge"},
    {40, L"Rack / Pinion"},
    {41, L"Coincident Line / Line"},
};

// The readers below share one record layout: a point in 0 to 2, the axis or normal in 3 to 5, a
// second direction in 9 to 11. Value 6 serves as the radius of cylinders and spheres.
CTvkPoint3d PointOf(const CTvkMate::Geometry& g)
{
  return CTvkPoint3d(g[0], g[1], g[2]);
}
CTvkVector3d AxisOf(const CTvkMate::Geometry& g)
{
  return CTvkVector3d(g[3], g[4], g[5]);
}
CTvkVector3d SecondOf(const CTvkMate::Geometry& g)
{
  return CTvkVector3d(g[9], g[10], g[11]);
}
CTvkVector3d Between(const CTvkPoint3d& from, const CTvkPoint3d& to)
{
  return CTvkVector3d(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
}
CTvkPoint3d Moved(const CTvkPoint3d& p, const CTvkVector3d& v, double s)
{
  return CTvkPoint3d(p[0] + v[0] * s, p[1] + v[1] * s, p[2] + v[2] * s);
}
/// The foot of a point on the axis of a record.
CTvkPoint3d FootOnAxis(const CTvkMate::Geometry& g, const CTvkPoint3d& point)
{
  // The dot product gives the distance along the axis, which holds for an axis of unit length.
  // With the axis through (0,0,0) along (0,0,1), the point (3,4,5) has its foot at (0,0,5).
  const CTvkVector3d axis = AxisOf(g);
  return Moved(PointOf(g), axis, Between(PointOf(g), point) * axis);
}
/// Rows X and Y set, Z completed by the named operation.
int FrameXY(CTvkMatrix3x3& frame, const CTvkVector3d& x, const CTvkVector3d& y)
{
  frame.SetVector(0, x);
  frame.SetVector(1, y);
  return frame.CalculateZ();
}
int FrameX(CTvkMatrix3x3& frame, const CTvkVector3d& x)
{
  // For mates whose geometry gives one direction; the other two are left to CalculateYZ, so
  // nothing should depend on which way they turn.
  frame.SetVector(0, x);
  return frame.CalculateYZ();
}
int FrameXZ(CTvkMatrix3x3& frame, const CTvkVector3d& x, const CTvkVector3d& z)
{
  frame.SetVector(0, x);
  frame.SetVector(2, z);
  return frame.CalculateY();
}
double LengthFactor()
{
  CCadContext* context = CurrentCadContext();
  CAssemblyDocData* data = context != nullptr ? context->GetAssemblyDocData() : nullptr;
  // Without an active assembly, values are stored unscaled. The unit's label is an output the call
  // requires and is dropped here.
  if (data == nullptr) return 1.0;
  std::wstring label;
  return data->GetLengthUnit(label);
}

}  // namespace

CTvkMate::~CTvkMate() = default;

void CTvkMate::SetType(int type)
{
  m_nType = type;
  // GetCombinationKind keeps its answer, so a kind found for the former type must be cleared.
  m_nCombination = 0;
}

void CTvkMate::SetEntityName(int index, const std::wstring& component)
{
  m_strEntity[index == 0 ? 0 : 1] = component;
}

void CTvkMate::SetEntityGeometry(int index, int elementCode, const double* values)
{
  // The kept combination kind and computed values are not cleared here, so set the geometry before
  // asking for either, as ReadMateValues does. A null pointer zeroes the record; otherwise twelve
  // doubles are read.
  const int i = index == 0 ? 0 : 1;
  m_nCode[i] = elementCode;
  for (std::size_t k = 0; k < m_geometry[i].size(); ++k) m_geometry[i][k] = values != nullptr ? values[k] : 0.0;
}

void CTvkMate::SetDistance(double value)
{
  // The factor is applied once, on storing, so a later change of the assembly's unit does not
  // alter the stored value.
  m_dFirstValue = value * LengthFactor();
}

void CTvkMate::SetSecondValue(double value)
{
  m_dSecondValue = value * LengthFactor();
}

bool CTvkMate::IsBetween(const std::wstring& first, const std::wstring& second)
{
  // The swapped flag changes only on a match; a failed test leaves the earlier one. GetOrderedKind
  // and the tangent cylinder frame read it, so call this before them when the caller's order
  // matters.
  if (m_strEntity[0] == first && m_strEntity[1] == second) {
    m_nSwapped = 0;
    return true;
  }
  if (m_strEntity[0] == second && m_strEntity[1] == first) {
    m_nSwapped = 1;
    return true;
  }
  return false;
}

int CTvkMate::GetOrderedKind(int i) const
{
  // Maps a component of the asked pair to a mate entity. When swapped, i = 0 compares true with
  // false and picks entity 1, while i = 1 compares false with false and picks entity 0.
  const int index = (i == 0) == (m_nSwapped == 0) ? 0 : 1;
  return m_nCode[index];
}

int CTvkMate::CombinationOf(int mateType, int code0, int code1)
{
  for (const CombinationRow& row : kCombinations) {
    if (row.mateType != mateType) continue;
    // Both orders of the codes are tried, so the row {0, 3, 0, 8} also serves a mate whose first
    // entity is the point and second the plane.
    if (row.codeA < 0 || (row.codeA == code0 && row.codeB == code1) || (row.codeA == code1 && row.codeB == code0)) {
      return row.kind;
    }
  }
  return 0;
}

std::wstring CTvkMate::CombinationName(int kind)
{
  for (const CombinationLabel& label : kLabels) {
    if (label.kind == kind) return label.label;
  }
  return L"TODO";
}

int CTvkMate::GetCombinationKind()
{
  // Zero means both not yet looked up and not in the table, so a type without rows is searched for
  // again at each call.
  if (m_nCombination == 0) m_nCombination = CombinationOf(m_nType, m_nCode[0], m_nCode[1]);
  return m_nCombination;
}

std::wstring CTvkMate::GetCombinationName()
{
  return CombinationName(GetCombinationKind());
}

void CTvkMate::EnsureComputed()
{
  if (m_nComputed != 0) return;
  // The origin and frame are thrown away: ComputeFrame is run for the members it sets on the way.
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  ComputeFrame(origin, frame);
}

int CTvkMate::GetExternalFlag()
{
  EnsureComputed();
  return m_nExternal;
}
int CTvkMate::GetParallelFlag()
{
  EnsureComputed();
  return m_nParallel;
}
int CTvkMate::GetPerpendicularFlag()
{
  EnsureComputed();
  return m_nPerpendicular;
}
double CTvkMate::GetValue(int index)
{
  EnsureComputed();
  return index == 0 ? m_dValueA : m_dValueB;
}
double CTvkMate::GetContactCode()
{
  EnsureComputed();
  return m_dContact;
}
double CTvkMate::GetAngle()
{
  EnsureComputed();
  return m_dAngle;
}

int CTvkMate::ComputeFrame(CTvkPoint3d& origin, CTvkMatrix3x3& frame)
{
  // Set before the work, so the getters do not retry a mate that has no frame. A direct call still
  // computes afresh. Values that a kind does not set keep what they held, zero at first.
  m_nComputed = 1;
  const Geometry& e0 = m_geometry[0];
  const Geometry& e1 = m_geometry[1];
  const int k0 = m_nCode[0];
  // The entity of a code, entity 0 first.
  auto with = [&](int code) -> const Geometry& { return k0 == code ? e0 : e1; };
  // Kinds 1 to 7, the rows for any entities, as well as 35, 36 and 0 have no case and end in the
  // default with no frame.
  switch (GetCombinationKind()) {
    case 8:
      origin = PointOf(with(tvk::cad::kElemPoint));
      return FrameX(frame, AxisOf(with(tvk::cad::kElemPlane)));
    case 9:
    case 14: {
      const Geometry& line = with(tvk::cad::kElemLine);
      origin = PointOf(line);
      return FrameXY(frame, AxisOf(with(tvk::cad::kElemPlane)), AxisOf(line));
    }
    case 10:
      origin = PointOf(with(tvk::cad::kElemPoint));
      return FrameX(frame, AxisOf(with(tvk::cad::kElemLine)));
    // The first plane alone gives the frame, with its normal as X; the second plane's position is
    // not used.
    case 11:
    case 13:
    case 20:
      origin = PointOf(e0);
      return FrameXY(frame, AxisOf(e0), SecondOf(e0));
    // Two points or two concentric spheres give no direction, so the axes stay those of the
    // assembly and the frame still counts as found.
    case 12:
    case 32:
      origin = PointOf(e0);
      frame.SetToIdentity();
      return 1;
    case 15:
      origin = PointOf(e0);
      return FrameX(frame, AxisOf(e0));
    case 16:
    case 38:
    case 39: {
      // The entity with the smaller value 8 gives the whole frame, entity 0 on a tie: 0.02 against
      // 0.05 takes the first.
      const Geometry& shorter = e0[8] <= e1[8] ? e0 : e1;
      origin = PointOf(shorter);
      return FrameXY(frame, AxisOf(shorter), SecondOf(shorter));
    }
    case 17:
    case 33: {
      const Geometry& axial = k0 != tvk::cad::kElemPoint ? e0 : e1;
      const Geometry& other = k0 != tvk::cad::kElemPoint ? e1 : e0;
      origin = PointOf(other);
      return FrameXY(frame, AxisOf(axial), SecondOf(axial));
    }
    case 18: return FrameTangentCylinders(origin, frame);
    case 19: {
      const Geometry& cylinder = with(tvk::cad::kElemCylinder);
      const Geometry& plane = with(tvk::cad::kElemPlane);
      const CTvkVector3d normal = AxisOf(plane);
      // The origin lies one radius from the cylinder's axis, against the plane's normal. With an
      // axis point (0,0,0.01), normal (0,0,1) and radius 0.01 it is (0,0,0), and Y is (0,0,-1).
      origin = Moved(PointOf(cylinder), normal, -cylinder[6]);
      m_dValueA = cylinder[6];
      const CTvkVector3d x = AxisOf(cylinder);
      const CTvkVector3d y = normal * -1.0;
      frame.SetVector(0, x);
      frame.SetVector(1, y);
      frame.SetVector(2, x.CrossProduct(y));
      // If the three rows are not accepted as a coordinate system, the frame is built again from X
      // and Y, with Z left to CalculateZ.
      if (frame.SetToCoordSystem()) return 1;
      return FrameXY(frame, x, y);
    }
    case 25: {
      const Geometry& cylinder = with(tvk::cad::kElemCylinder);
      origin = PointOf(with(tvk::cad::kElemPoint));
      m_dValueA = cylinder[6];
      m_dValueB = 0.0;
      m_nExternal = 0;
      m_dContact = 1.0;
      // X runs from the cylinder's axis out to the point and Z along the axis. A point lying on
      // the axis would leave X without length.
      return FrameXZ(frame, Between(FootOnAxis(cylinder, origin), origin), AxisOf(cylinder));
    }
    case 26: {
      const Geometry& sphere = with(tvk::cad::kElemSphere);
      origin = PointOf(with(tvk::cad::kElemPoint));
      m_dValueA = sphere[6];
      m_dValueB = 0.0;
      m_nExternal = 0;
      m_dContact = 3.0;
      return FrameX(frame, Between(PointOf(sphere), origin));
    }
    case 27: {
      const Geometry& cylinder = with(tvk::cad::kElemCylinder);
      const Geometry& sphere = with(tvk::cad::kElemSphere);
      origin = PointOf(sphere);
      const CTvkVector3d x = Between(FootOnAxis(cylinder, origin), origin);
      const double d = x.GetLength();
      m_dValueA = cylinder[6];
      m_dValueB = sphere[6];
      // The flag is 1 when the sphere's centre is farther from the axis than either radius. Radii
      // 10 and 3 at distance 13 give 1; at distance 7 the sphere touches from inside and the flag
      // is 0.
      m_nExternal = d > m_dValueA && d > m_dValueB ? 1 : 0;
      m_dContact = 1.0;
      return FrameXZ(frame, x, AxisOf(cylinder));
    }
    case 28: {
      // Value A belongs to the larger sphere and X points from it to the smaller one. Equal radii
      // count entity 1 as the smaller. When entity 0 is the smaller, the pair is marked swapped.
      const bool secondSmaller = e1[6] <= e0[6];
      const Geometry& smaller = secondSmaller ? e1 : e0;
      const Geometry& larger = secondSmaller ? e0 : e1;
      if (!secondSmaller) m_nSwapped = 1;
      origin = PointOf(smaller);
      const CTvkVector3d x = Between(PointOf(larger), origin);
      const double d = x.GetLength();
      m_dValueA = larger[6];
      m_dValueB = smaller[6];
      m_nExternal = d > m_dValueA && d > m_dValueB ? 1 : 0;
      m_dContact = 3.0;
      return FrameX(frame, x);
    }
    case 29:
      // A point on a cone yields its position and contact code but no axes, hence the zero result
      // although the origin is set.
      origin = PointOf(with(tvk::cad::kElemPoint));
      m_dContact = 2.0;
      return 0;
    case 30: {
      const Geometry& cone = with(tvk::cad::kElemCone);
      const Geometry& sphere = with(tvk::cad::kElemSphere);
      origin = PointOf(sphere);
      const CTvkVector3d x = Between(FootOnAxis(cone, origin), origin);
      const double d = x.GetLength();
      // A cone's radius changes along its axis, so value A is the distance from the axis to the
      // sphere's centre, and the cone's own value 7 is kept as the angle.
      m_dValueA = d;
      m_dValueB = sphere[6];
      m_nExternal = d > cone[6] && d > m_dValueB ? 1 : 0;
      m_dContact = 2.0;
      m_dAngle = cone[7];
      return FrameXZ(frame, x, AxisOf(cone));
    }
    case 31: {
      const Geometry& sphere = with(tvk::cad::kElemSphere);
      origin = PointOf(sphere);
      // The plane has no radius, so value A is zero; the origin is the sphere's centre and not the
      // point of contact.
      m_dValueA = 0.0;
      m_dValueB = sphere[6];
      m_nExternal = 0;
      return FrameX(frame, AxisOf(with(tvk::cad::kElemPlane)));
    }
    case 34: return FrameGear(origin, frame);
    case 40: return FrameRackPinion(origin, frame);
    case 41:
      origin = PointOf(e1);
      return FrameX(frame, AxisOf(e0));
    // A cam-follower mate has no frame of its own: cams are defined by objects.
    default: return 0;
  }
}

int CTvkMate::FrameTangentCylinders(CTvkPoint3d& origin, CTvkMatrix3x3& frame)
{
  // The first cylinder is that of the component named first in IsBetween. A record on which it was
  // not called keeps the entities' own order.
  const Geometry& first = m_nSwapped != 0 ? m_geometry[1] : m_geometry[0];
  const Geometry& second = m_nSwapped != 0 ? m_geometry[0] : m_geometry[1];
  const CTvkVector3d x = AxisOf(first);
  m_nParallel = x.IsParallelTo(AxisOf(second)) ? 1 : 0;
  m_nPerpendicular = x.IsPerpendicularTo(AxisOf(second)) ? 1 : 0;
  m_dValueA = first[6];
  m_dValueB = second[6];
  frame.SetVector(0, x);
  // Crossed axes: the origin lies on the common perpendicular, one first radius from the first
  // axis. Axes that meet have no such direction, so Normalize fails and there is no frame.
  if (m_nPerpendicular != 0) {
    CTvkPoint3d n1, n2;
    const CTvkLine3d line1(PointOf(first), x);
    const CTvkLine3d line2(PointOf(second), AxisOf(second));
    if (!line1.GetNearestPoints(line2, n1, n2)) return 0;
    CTvkVector3d d = Between(n1, n2);
    if (!d.Normalize()) return 0;
    frame.SetVector(1, d);
    origin = Moved(n1, d, m_dValueA);
    return frame.CalculateZ();
  }
  // Also taken by axes that are neither parallel nor perpendicular. The offset between the two
  // points may have a part along the axis, so Y is read back from the finished frame before the
  // distance is measured along it.
  const CTvkVector3d offset = Between(PointOf(first), PointOf(second));
  frame.SetVector(1, offset);
  frame.SetVector(2, x.CrossProduct(offset));
  int c = frame.SetToCoordSystem();
  CTvkVector3d w;
  frame.GetVector(1, w);
  const double d = offset * w;
  m_nExternal = d > m_dValueA && d > m_dValueB ? 1 : 0;
  // The first cylinder lies inside the larger second one, so contact is on the side away from the
  // second axis. With radii 3 and 10 and distance 7, the origin goes to -3, which is where the
  // second surface lies: 7 - 10.
  if (m_nExternal == 0 && m_dValueA < m_dValueB) {
    w = w * -1.0;
    frame.SetVector(1, w);
    // Turning Y round makes the Z set earlier wrong, so success is cleared to have Z computed
    // again below.
    c = 0;
  }
  origin = Moved(PointOf(first), w, m_dValueA);
  if (c != 0) return 1;
  return frame.CalculateZ();
}

int CTvkMate::FrameGear(CTvkPoint3d& origin, CTvkMatrix3x3& frame)
{
  const Geometry& e0 = m_geometry[0];
  const Geometry& e1 = m_geometry[1];
  const CTvkPoint3d p0 = PointOf(e0);
  // The two mate values are used as a ratio, so the length factor that scaled both cancels out of
  // the radii.
  const double w1 = m_dFirstValue;
  const double w2 = m_dSecondValue;
  if (AxisOf(e0).IsParallelTo(AxisOf(e1))) {
    m_nParallel = 1;
    m_nPerpendicular = 0;
    CTvkPoint3d foot;
    p0.Project(PointOf(e1), AxisOf(e1), foot);
    const double c = p0.Distance(foot);
    // Gears on one common axis, or values that cancel each other, give no pitch radii and would
    // divide by zero.
    if (c < 1e-12 || std::fabs(w1 + w2) < CUtility::GetTinyValue()) return 0;
    // The axis distance is shared out by the ratio. With c = 60 and values 1 and 2, A is 40 and B
    // is 20, which add up to c: external. With -1 and 3, A is 90 and B is 30, which differ by c:
    // internal.
    m_dValueA = std::fabs(c * w2 / (w1 + w2));
    m_dValueB = std::fabs(c * w1 / (w1 + w2));
    double t = 0.0;
    CUtility::GetPrecision(t);
    m_nExternal = 1;
    if (std::fabs(c - m_dValueA - m_dValueB) >= t &&
        (std::fabs(m_dValueA + c - m_dValueB) < t || std::fabs(c - m_dValueA + m_dValueB) < t)) {
      m_nExternal = 0;
    }
    CTvkVector3d u = Between(p0, foot);
    u.Normalize();
    // In an internal pair with the smaller gear first, the pitch point lies behind it. With values
    // 3 and -1 at distance 60, A is 30 and B is 90, so the origin is at -30, which is also 60 -
    // 90.
    const double side = m_nExternal == 0 && m_dValueA < m_dValueB ? -1.0 : 1.0;
    origin = Moved(p0, u, side * m_dValueA);
    return FrameXY(frame, AxisOf(e0), u);
  }
  if (AxisOf(e0).IsPerpendicularTo(AxisOf(e1))) {
    m_nParallel = 0;
    m_nPerpendicular = 1;
    const double angle = std::atan2(w2, w1);
    CTvkPoint3d foot;
    PointOf(e1).Project(p0, AxisOf(e0), foot);
    m_dValueB = p0.Distance(foot);
    // The tangent of the angle is the second value over the first. With values 1 and 2 and the
    // foot 30 from the first point, B is 30 and A is 60.
    m_dValueA = std::tan(angle) * m_dValueB;
    CTvkVector3d towards = Between(foot, PointOf(e1));
    if (!towards.Normalize()) return 0;
    origin = Moved(p0, towards, m_dValueA);
    CTvkVector3d x = Between(p0, foot);
    CTvkVector3d y = Between(p0, origin);
    // X fails when the first gear's point is itself the foot, and Y when value A is zero; either
    // way the axes cannot be set.
    if (!x.Normalize() || !y.Normalize()) return 0;
    return FrameXY(frame, x, y);
  }
  // Gear axes at an angle other than parallel or perpendicular get no frame.
  return 0;
}

int CTvkMate::FrameRackPinion(CTvkPoint3d& origin, CTvkMatrix3x3& frame)
{
  // The pinion is the circle or cylinder, whichever entity it is.
  const auto round = [](int code) { return code == tvk::cad::kElemCircle || code == tvk::cad::kElemCylinder; };
  // Entity 1 is the pinion only if it is round and entity 0 is not; if both or neither are round,
  // entity 0 is taken.
  const int pinion = round(m_nCode[0]) || !round(m_nCode[1]) ? 0 : 1;
  const Geometry& r = m_geometry[pinion];
  const Geometry& q = m_geometry[1 - pinion];
  m_dValueA = r[6];
  if (m_nCode[1 - pinion] == tvk::cad::kElemPlane) {
    // A face of the rack: its axis is its normal, across the rack's travel. The pitch point is
    // where the pinion's pitch circle meets the face, Y from the pinion's axis towards it, and
    // the travel Z lies in the face, across the pinion's axis (as for a rack defined by objects).
    CTvkVector3d y = AxisOf(q);
    // A face's normal may point either way, so it is turned to run from the pinion towards the
    // face; otherwise the pitch point would land on the far side of the pinion.
    if (Between(PointOf(r), PointOf(q)) * y < 0.0) y = y * -1.0;
    origin = Moved(PointOf(r), y, m_dValueA);
    return FrameXY(frame, AxisOf(r) * -1.0, y);
  }
  // Here the rack's axis is its travel and serves as Z. Y comes out of X and Z, so the origin has
  // to wait until the frame is complete.
  const int found = FrameXZ(frame, AxisOf(r) * -1.0, AxisOf(q));
  CTvkVector3d y;
  frame.GetVector(1, y);
  origin = Moved(PointOf(r), y, m_dValueA);
  return found;
}

/// One unsuppressed mate of the document as read for the links: its feature's name, its two
/// components (CAD and display names), and what its values and geometry are read from.
struct MateSource {
  std::shared_ptr<tvk::cad::Mate> mate;
  std::wstring name;
  std::shared_ptr<tvk::cad::MateEntity> entities[2];
  std::wstring cadNames[2];
  std::wstring displayNames[2];
};

namespace {

/// The mate features of the document's mate groups in feature-tree order, each with whether
/// it is suppressed: what the mates read from them depend on, beside the update stamp.
std::vector<std::pair<std::shared_ptr<tvk::cad::Feature>, bool>> MateFeatures(const tvk::cad::ModelDoc& document)
{
  std::vector<std::pair<std::shared_ptr<tvk::cad::Feature>, bool>> features;
  for (const auto& group : document.GetFeatures()) {
    if (group == nullptr || group->GetTypeName() != "MateGroup") continue;
    for (const auto& feature : group->GetSubFeatures()) {
      // Suppressed features are listed too, so that a change of suppression makes this list differ
      // from the one kept in the index.
      if (feature != nullptr) features.emplace_back(feature, feature->IsSuppressed());
    }
  }
  return features;
}

/// Calls `use` with each unsuppressed mate of the document's mate groups, in feature-tree order.
template <typename Use>
void ForEachMate(const std::vector<std::pair<std::shared_ptr<tvk::cad::Feature>, bool>>& features, Use&& use)
{
  for (const auto& [feature, suppressed] : features) {
    if (suppressed) continue;
    MateSource source;
    source.mate = tvk::cad::As<tvk::cad::Mate>(feature->GetSpecificFeature());
    if (source.mate == nullptr) continue;
    source.name = tvk::Utf8ToWide(feature->Name());
    const int count = source.mate->GetEntityCount();
    // At most two entities are read. A missing entity or component leaves its names empty, which
    // CollectMatesByPair later uses to leave the mate out.
    for (int i = 0; i < 2 && i < count; ++i) {
      source.entities[i] = source.mate->GetEntity(i);
      const auto component = source.entities[i] != nullptr ? source.entities[i]->GetComponent() : nullptr;
      if (component == nullptr) continue;
      source.cadNames[i] = tvk::Utf8ToWide(component->Name());
      CModelDocUtility::CadNameToDisplayName(source.cadNames[i], source.displayNames[i]);
    }
    // The source is made anew for each feature and passed as an lvalue, so the callback may move
    // it away, as CurrentMateIndex does.
    use(source);
  }
}

/// A new record of the mate, named, its components' display names set.
std::unique_ptr<CTvkMate> NamedRecord(const MateSource& source)
{
  auto record = std::make_unique<CTvkMate>();
  record->SetName(source.name);
  for (int i = 0; i < 2; ++i) {
    if (!source.cadNames[i].empty()) record->SetEntityName(i, source.displayNames[i]);
  }
  return record;
}


/// Reads a kept mate's type, values and its entities' geometry in the assembly into its record.
void ReadMateValues(CModelDocData& data, const MateSource& source, CTvkMate& record)
{
  const auto& mate = *source.mate;
  record.SetType(mate.GetType());
  // A gear mate has two values and a rack or screw mate one. For other types both stay at the
  // record's zero.
  if (mate.GetType() == tvk::cad::kMateGear) {
    record.SetDistance(mate.GetValue(0));
    record.SetSecondValue(mate.GetValue(1));
  } else if (mate.GetType() == tvk::cad::kMateRackPinion || mate.GetType() == tvk::cad::kMateScrew) {
    record.SetDistance(mate.GetValue(0));
  }
  if (mate.HasFlag()) record.SetFlag(mate.GetFlag());
  for (int i = 0; i < 2; ++i) {
    if (source.entities[i] == nullptr) continue;
    // Each entity's record starts afresh, so that nothing of the other entity stays.
    double values[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0};
    int code = -1;
    const auto reference = source.entities[i]->GetReferenceEntity();
    // The geometry in the assembly is preferred and is looked up by the CAD name, not the display
    // name. The fallback clears the array first, as the failed call may have written part of it.
    if (reference == nullptr || !data.GetEntityGeometryInAssembly(source.cadNames[i], reference, code, values)) {
      for (double& v : values) v = 0.0;
      values[11] = 1.0;
      code = source.entities[i]->GetReferenceType();
      const std::vector<double> parameters = source.entities[i]->GetParameters();
      // A shorter parameter list leaves the remaining values at zero and the last at 1; a longer
      // one is cut at twelve.
      for (std::size_t k = 0; k < parameters.size() && k < 12; ++k) values[k] = parameters[k];
    }
    record.SetEntityGeometry(i, code, values);
  }
}

}  // namespace

/// The document's unsuppressed mates grouped by the pair of components they join, kept while
/// the document, its update stamp (a mate added, renamed or a component renamed is a rebuild)
/// and its mate features with their suppression stay the same.
struct CModelDocData::MateIndex {
  // A weak pointer, so the index does not keep a closed document alive; once the document is gone,
  // lock gives null and the index no longer matches.
  std::weak_ptr<tvk::cad::ModelDoc> document;
  std::int64_t stamp = 0;
  std::vector<std::pair<std::shared_ptr<tvk::cad::Feature>, bool>> features;
  std::map<std::pair<std::wstring, std::wstring>, std::vector<MateSource>> byPair;
};

namespace {

/// The index of the data's document, made again when what it was made from changed.
const CModelDocData::MateIndex* CurrentMateIndex(CModelDocData& data)
{
  const auto& document = data.GetModelDoc();
  if (document == nullptr) return nullptr;
  // The feature list is read at every call, even when the index is kept, because comparing it is
  // how a changed suppression is noticed.
  auto features = MateFeatures(*document);
  std::shared_ptr<CModelDocData::MateIndex>& index = data.MateIndexCache();
  // Features are compared by object identity and suppression flag, in order, so a reordered tree
  // also rebuilds the index.
  if (index != nullptr && index->document.lock() == document && index->stamp == document->GetUpdateStamp() &&
      index->features == features) {
    // The pointer belongs to the data's cache and holds until the index is rebuilt, so callers use
    // it at once and do not store it.
    return index.get();
  }
  index = std::make_shared<CModelDocData::MateIndex>();
  index->document = document;
  index->stamp = document->GetUpdateStamp();
  ForEachMate(features, [&](MateSource& source) {
    // The key copies the names before the source is moved into its group, and appending keeps the
    // feature-tree order within the pair.
    index->byPair[PairKey(source.displayNames[0], source.displayNames[1])].push_back(std::move(source));
  });
  // Moved last, because ForEachMate still reads the list above.
  index->features = std::move(features);
  return index.get();
}

}  // namespace

void CollectMates(CModelDocData& data, std::vector<std::unique_ptr<CTvkMate>>& mates, const std::wstring& first,
                  const std::wstring& second)
{
  const CModelDocData::MateIndex* index = CurrentMateIndex(data);
  if (index == nullptr) return;
  const auto found = index->byPair.find(PairKey(first, second));
  if (found == index->byPair.end()) return;
  for (const MateSource& source : found->second) {
    auto record = NamedRecord(source);
    // The key has lost the caller's order, so this call restores it. Asking for B and A finds the
    // group of A and B, and a mate with entities A, B is marked swapped.
    if (!record->IsBetween(first, second)) continue;
    ReadMateValues(data, source, *record);
    mates.push_back(std::move(record));
  }
}

void CollectMatesByPair(CModelDocData& data, MatesByPair& mates)
{
  const CModelDocData::MateIndex* index = CurrentMateIndex(data);
  if (index == nullptr) return;
  for (const auto& [pair, sources] : index->byPair) {
    // Leaves out mates with an unnamed side, such as a missing component, and those joining a
    // component to itself.
    if (pair.first.empty() || pair.second.empty() || pair.first == pair.second) continue;
    auto& kept = mates[pair];
    for (const MateSource& source : sources) {
      // IsBetween is not called here, so the swapped flag stays 0. A caller who needs a given
      // order calls it before asking for the frame.
      auto record = NamedRecord(source);
      ReadMateValues(data, source, *record);
      kept.push_back(std::move(record));
    }
  }
}

}  // namespace torvik_10102006
