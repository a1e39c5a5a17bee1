// The entity analyser's acceptance table, its selection and pairing steps and its handlers;
// the point and frame analysers.
#include "addin/cad/entity_analyser.h"

#include "addin/cad/geometry.h"
#include "addin/cad/cad_utility.h"
#include "shared/geometry/georoutines.h"
#include "shared/utility/utility.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace torvik_10102006 {

namespace {

using E = CTvkEntity;

/// Entity kinds accepted per link kind; kinds absent take nothing, 51 and 78 take all.
struct AcceptRow {
  // An initializer_list only refers to its elements. Braces written directly in the
  // namespace-scope table keep the arrays alive for the whole run; a list copied out of a
  // function's local braces would dangle.
  std::initializer_list<int> links;
  std::initializer_list<int> entities;
};

// Keep a link kind in a single row: Accepts stops at the first row that holds it, so a second row
// for the same kind would have no effect.
const AcceptRow kAccepted[] = {
    {{9}, {E::kPlane, E::kPoint, E::kSphere, E::kCylinder, E::kCone}},
    {{10}, {E::kCylinder, E::kPoint, E::kCircle, E::kSphere}},
    {{11}, {E::kPlane, E::kLine, E::kCylinder}},
    {{12}, {E::kPlane, E::kSphere, E::kPoint}},
    {{13}, {E::kSphere, E::kPoint, E::kPlane, E::kCylinder, E::kLine, E::kRefAxis, E::kCircle}},
    {{14, 15, 73}, {E::kCylinder, E::kRefAxis, E::kLine, E::kPoint, E::kSphere, E::kCircle}},
    {{16, 74}, {E::kCylinder, E::kPoint, E::kSphere, E::kLine, E::kCircle, E::kRefAxis, E::kPlane}},
    {{17}, {E::kCylinder, E::kRefAxis, E::kPoint, E::kSphere, E::kCircle}},
    {{18, 37}, {E::kCylinder, E::kCircle}},
    {{19, 39}, {E::kCylinder, E::kCircle, E::kPlane, E::kRefAxis, E::kLine}},
    {{35}, {E::kCircle, E::kCylinder, E::kCone}},
    {{36}, {E::kCylinder, E::kCircle}},
    {{38}, {E::kCone}},
    {{40}, {E::kCylinder, E::kCircle, E::kPoint, E::kSphere, E::kPlane}},
    {{52}, {E::kPoint, E::kPlane, E::kSphere, E::kCone, E::kNone, E::kCylinder, E::kCircle, E::kLine, E::kTorus}},
    {{60}, {E::kCylinder, E::kRefAxis, E::kCircle}},
};

bool In(std::initializer_list<int> list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

double Precision()
{
  // Starts at zero, so the tolerance is defined even if the call leaves it alone.
  double t = 0.0;
  CUtility::GetPrecision(t);
  return t;
}

CTvkVector3d Between(const CTvkPoint3d& from, const CTvkPoint3d& to)
{
  return CTvkVector3d(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
}
CTvkPoint3d Moved(const CTvkPoint3d& p, const CTvkVector3d& v, double s)
{
  return CTvkPoint3d(p[0] + v[0] * s, p[1] + v[1] * s, p[2] + v[2] * s);
}
// The analysers take row 0 of an entity's frame as its main direction: the normal of a plane, the
// axis of a cylinder or cone, the direction of a line. Most of the geometry below rests on that
// convention.
CTvkVector3d Row(const CTvkMatrix3x3& m, int i)
{
  CTvkVector3d v;
  return m.GetVector(i, v);
}
bool IsPointLike(const CTvkEntity* e)
{
  return e->GetKind() == E::kPoint || e->GetKind() == E::kSphere;
}
/// The first entity of the list of that kind (any kind for -1).
CTvkEntity* FirstOf(const std::vector<CTvkEntity*>& list, int kind)
{
  for (CTvkEntity* e : list) {
    if (kind < 0 || e->GetKind() == kind) return e;
  }
  return nullptr;
}
/// The first e1 of list 1 of kind 1 with an e2 of kind 2 in list 2.
bool FindPair(const std::vector<CTvkEntity*>& l1, const std::vector<CTvkEntity*>& l2, int k1, int k2,
              CTvkEntity*& e1, CTvkEntity*& e2)
{
  // A kind of -1 matches anything. The partner is the first match in list 2 whatever the
  // candidate, so other combinations are not tried when the caller later rejects the pair. e1 and
  // e2 are written on success only.
  for (CTvkEntity* candidate : l1) {
    if (k1 >= 0 && candidate->GetKind() != k1) continue;
    if (CTvkEntity* other = FirstOf(l2, k2)) {
      e1 = candidate;
      e2 = other;
      return true;
    }
  }
  return false;
}

/// The axis entity of a pick of one or two (the one not point-like) and the point-like one
/// placing it; main null for another count or a lone point.
void AxisAndPoint(const std::vector<CTvkEntity*>& all, CTvkEntity*& main, CTvkEntity*& secondary)
{
  main = nullptr;
  secondary = nullptr;
  if (all.size() == 1 && !IsPointLike(all[0])) {
    main = all[0];
  } else if (all.size() == 2) {
    // With two entities and no point among them, the first becomes main and the second still
    // serves as the one that places it. With a point first, the roles are exchanged.
    const bool firstPoint = IsPointLike(all[0]);
    main = firstPoint ? all[1] : all[0];
    secondary = firstPoint ? all[0] : all[1];
  }
}
/// An entity of each part's list, both with a frame (origin and axes).
struct FramedPair {
  CTvkEntity* e1;
  CTvkPoint3d p1;
  CTvkMatrix3x3 f1;
  CTvkEntity* e2;
  CTvkPoint3d p2;
  CTvkMatrix3x3 f2;
};
/// Every pair of an entity of list 1 and one of list 2 that both give a frame, list 1 outer.
std::vector<FramedPair> FramedPairs(const std::vector<CTvkEntity*>& l1, const std::vector<CTvkEntity*>& l2)
{
  std::vector<FramedPair> pairs;
  for (CTvkEntity* e1 : l1) {
    FramedPair pair{};
    pair.e1 = e1;
    // Without a frame for e1 no pair with it can be complete, so the inner loop is skipped.
    if (!e1->GetFrame(pair.p1, pair.f1)) continue;
    for (CTvkEntity* e2 : l2) {
      pair.e2 = e2;
      if (e2->GetFrame(pair.p2, pair.f2)) pairs.push_back(pair);
    }
  }
  return pairs;
}

}  // namespace

CLinkAnalysisSettings& LinkAnalysisSettings()
{
  // One instance serves the whole process. The analysers read teeth counts, radii and contact
  // options from it, and the belt analysis writes its points back, so a change made for one
  // analysis is seen by the next.
  static CLinkAnalysisSettings settings;
  return settings;
}

CEntityAnalyser::~CEntityAnalyser() = default;

bool CEntityAnalyser::Accepts(int linkKind, int entityKind)
{
  if (linkKind == 51 || linkKind == 78) return true;
  // A link kind without a row accepts nothing. For example, kind 11 with a circle finds its row,
  // which lists plane, line and cylinder, and gives false.
  for (const AcceptRow& row : kAccepted) {
    if (In(row.links, linkKind)) return In(row.entities, entityKind);
  }
  return false;
}

bool CEntityAnalyser::SplitByPart(List& first, List& second) const
{
  // Whatever is not owned by the first name goes to the second list, even if its owner is neither
  // name. m_names[0] must exist, which Analyse checks beforehand. The lists are filled even when
  // the result is false, and the ball joint relies on that. The pointers must have been stored as
  // CTvkEntity*, since the cast from void* does no checking.
  for (void* p : m_entities) {
    auto* e = static_cast<CTvkEntity*>(p);
    if (e == nullptr || !Accepts(m_nKind, e->GetKind())) continue;
    (e->GetOwnerName() == m_names[0] ? first : second).push_back(e);
  }
  return !first.empty() && !second.empty();
}

CEntityAnalyser::List CEntityAnalyser::Collect() const
{
  List all;
  for (void* p : m_entities) {
    auto* e = static_cast<CTvkEntity*>(p);
    if (e != nullptr && Accepts(m_nKind, e->GetKind())) all.push_back(e);
  }
  return all;
}

// Lays out the 19 numbers of a result: 0 to 2 the centre, 3 to 11 the frame row by row, 12 the
// result kind, 13 the swap mark, 14 to 18 values that depend on the kind. When values is given it
// must hold all 19; its slots 0 to 11 and 13 are overwritten. It returns true throughout, so
// callers can end with it.
bool CEntityAnalyser::AddFrameResult(const CTvkPoint3d& centre, const CTvkMatrix3x3& frame, double swap,
                                     const std::vector<void*>& entities, const double* values)
{
  std::array<double, 19> r{};
  if (values != nullptr) std::copy_n(values, 19, r.begin());
  for (int i = 0; i < 3; ++i) r[i] = centre[i];
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) r[3 + 3 * row + c] = frame(row, c);
  }
  // A kind already set by the caller stays, as 45 does for a contact on a cylinder; a zero there
  // is replaced by the analyser's own link kind.
  if (values == nullptr || values[12] == 0.0) r[12] = m_nKind;
  r[13] = swap;
  AddResult(r.data(), entities);
  return true;
}

bool CEntityAnalyser::EntityFrameResult(CTvkEntity* entity, CTvkEntity* at)
{
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  if (entity == nullptr || !entity->GetFrame(origin, frame)) return false;
  std::vector<void*> sources{entity};
  if (at != nullptr) {
    // The second entity lends its point only; the axes remain those of the first.
    origin = CTvkPoint3d(&at->GetGeometry()[0]);
    sources.push_back(at);
  }
  return AddFrameResult(origin, frame, 0.0, sources);
}

bool CEntityAnalyser::FallbackFrame()
{
  // Looks through the entities without asking Accepts, so a line or a reference plane can still
  // give a frame to a link kind whose row leaves it out. The first entity of these kinds decides,
  // whether or not it yields a frame.
  for (void* p : m_entities) {
    auto* e = static_cast<CTvkEntity*>(p);
    if (e == nullptr) continue;
    const int kind = e->GetKind();
    if (kind == E::kLine || kind == E::kRefPlane || kind == E::kSketchPlane) return EntityFrameResult(e);
  }
  return false;
}

int CEntityAnalyser::Analyse(int)
{
  // Results of an earlier run are dropped before any check, so a return of 0 leaves none of them
  // behind. The handlers' bool becomes the 1 or 0 returned.
  Reset();
  if (m_names.size() < 2 || m_entities.empty()) return 0;
  switch (m_nKind) {
    case 9: return AnalysePointContact();
    case 10: return AnalyseLinearAnnular();
    case 11: return AnalyseLinearRectilinear();
    case 12:
    case 14:
    case 15:
    case 17:
    case 40:
    case 73: return AnalyseAxisJoint();
    case 13: return AnalyseBallJoint();
    case 16:
    case 74: return AnalyseSlider();
    case 18:
    case 37: return AnalyseGearPair();
    case 19:
    case 39: return AnalyseRackPinion();
    case 35:
    case 38: return AnalyseBevelGear();
    case 51: return AnalyseGeneralised();
    case 60: return AnalyseBelt();
    case 36: return AnalyseWormGear();
    case 52: return AnalyseCam();
    default: return 0;
  }
}

bool CEntityAnalyser::AnalyseLinearAnnular()
{
  List l1, l2;
  // The result can be ignored: with an empty list neither FindPair succeeds and the method returns
  // false.
  SplitByPart(l1, l2);
  CTvkEntity *cylinder = nullptr, *other = nullptr;
  double swap = 0.0;
  // The cylinder is sought in part 1 first. With a sphere in part 1 and the cylinder in part 2,
  // the second search finds them and swap becomes 1. Two cylinders match at once, so swap stays 0.
  if (!FindPair(l1, l2, E::kCylinder, -1, cylinder, other)) {
    if (!FindPair(l1, l2, -1, E::kCylinder, other, cylinder)) return false;
    swap = 1.0;
  }
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  if (!cylinder->GetFrame(o1, f1) || !other->GetFrame(o2, f2)) return false;
  // The centre comes from the other entity and the axes from the cylinder, whichever part each is
  // in.
  return AddFrameResult(o2, f1, swap, {cylinder, other});
}

bool CEntityAnalyser::AnalyseLinearRectilinear()
{
  List l1, l2;
  SplitByPart(l1, l2);
  CTvkEntity *plane = nullptr, *line = nullptr;
  double swap = 0.0;
  bool found = FindPair(l1, l2, E::kPlane, E::kLine, plane, line);
  if (!found && FindPair(l1, l2, E::kLine, E::kPlane, line, plane)) {
    found = true;
    swap = 1.0;
  }
  if (found) {
    CTvkPoint3d origin;
    CTvkMatrix3x3 frame;
    CTvkPoint3d lo;
    CTvkMatrix3x3 lf;
    if (plane->GetFrame(origin, frame) && line->GetFrame(lo, lf)) {
      // X stays the plane's normal and Y takes the line's direction; Z follows from both. If the
      // frame can't be completed, the search goes on with a cylinder lying against a plane.
      frame.SetVector(1, Row(lf, 0));
      if (frame.CalculateZ()) return AddFrameResult(lo, frame, swap, {plane, line});
    }
  }
  CTvkEntity *gear = nullptr, *flat = nullptr;
  CTvkPoint3d contact;
  // Here swap is 1 when the cylinder is in part 1, because the flat is the main entity of this
  // result and is listed first in its sources.
  swap = 1.0;
  if (!GearAgainstFlat(l1, l2, true, gear, flat, contact)) {
    swap = 0.0;
    if (!GearAgainstFlat(l2, l1, true, gear, flat, contact)) return false;
  }
  // GearAgainstFlat also accepts lines and axes, but this link needs a plane's normal.
  if (flat->GetKind() != E::kPlane) return false;
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  if (!gear->GetFrame(origin, frame)) return false;
  // The cylinder's axis must be copied to row 1 before row 0 is overwritten, otherwise it would be
  // lost. Row 0 then points from the contact to the cylinder's centre.
  frame.SetVector(1, Row(frame, 0));
  frame.SetVector(0, Between(contact, origin));
  if (!frame.CalculateZ()) return false;
  return AddFrameResult(origin, frame, swap, {flat, gear});
}

bool CEntityAnalyser::AnalyseAxisJoint()
{
  // The parts are not told apart here, so one or two accepted entities from either side will do
  // and the result carries no swap. Three or more leave main null and lead to the fallback.
  const List all = Collect();
  CTvkEntity *main = nullptr, *secondary = nullptr;
  AxisAndPoint(all, main, secondary);
  if (main != nullptr && EntityFrameResult(main, secondary)) return true;
  return FallbackFrame();
}

bool CEntityAnalyser::AnalyseSlider()
{
  const List all = Collect();
  if (all.empty()) return FallbackFrame();
  CTvkEntity *main = nullptr, *secondary = nullptr;
  AxisAndPoint(all, main, secondary);
  // A plane has no sliding axis of its own, so it is left to the search for two planes below.
  if (main != nullptr && main->GetKind() != E::kPlane && EntityFrameResult(main, secondary)) return true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i]->GetKind() != E::kPlane) continue;
    const CTvkVector3d xp(&all[i]->GetGeometry()[3]);
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (all[j]->GetKind() != E::kPlane) continue;
      const CTvkVector3d xq(&all[j]->GetGeometry()[3]);
      // Parallel normals have a zero cross product and give no direction to slide in.
      if (xp.IsParallelTo(xq)) continue;
      CTvkMatrix3x3 frame;
      // The slide runs along both planes, hence along the cross product of their normals. Normals
      // (0,0,1) and (0,1,0) give X = (-1,0,0), with Y = (0,0,1) from the first plane.
      frame.SetVector(0, xp.CrossProduct(xq));
      frame.SetVector(1, xp);
      if (!frame.CalculateZ()) continue;
      return AddFrameResult(CTvkPoint3d(&all[i]->GetGeometry()[0]), frame, 0.0, {all[i], all[j]});
    }
  }
  return FallbackFrame();
}

bool CEntityAnalyser::AnalyseBallJoint()
{
  List l1, l2;
  // The result is not tested because entities from a single part are also usable, through the
  // second half of the method.
  SplitByPart(l1, l2);
  CTvkPoint3d origin, so;
  CTvkMatrix3x3 frame, sf;
  if (!l1.empty() && !l2.empty()) {
    CTvkEntity *sphere = nullptr, *other = nullptr;
    double swap = 0.0;
    // A sphere in part 2 is preferred and gives swap 0; one in part 1 gives swap 1. The centre is
    // the sphere's and the axes are the other entity's.
    if (!FindPair(l1, l2, -1, E::kSphere, other, sphere)) {
      if (!FindPair(l1, l2, E::kSphere, -1, sphere, other)) return FallbackFrame();
      swap = 1.0;
    }
    if (other->GetFrame(origin, frame) && sphere->GetFrame(so, sf)) {
      return AddFrameResult(so, frame, swap, {sphere, other});
    }
    return FallbackFrame();
  }
  // At most one list has entries here. If both are empty, no point is found below and the fallback
  // is tried.
  const List& list = !l1.empty() ? l1 : l2;
  const double swap = !l1.empty() ? 0.0 : 1.0;
  CTvkEntity* q = nullptr;
  for (CTvkEntity* e : list) {
    if (IsPointLike(e)) {
      q = e;
      break;
    }
  }
  if (q == nullptr) return FallbackFrame();
  // The point gives the centre, and the first other entity of the same part that has a frame gives
  // the axes. A point on its own falls back on its own frame.
  for (CTvkEntity* r : list) {
    if (r != q && r->GetFrame(origin, frame)) {
      return AddFrameResult(CTvkPoint3d(&q->GetGeometry()[0]), frame, swap, {q, r});
    }
  }
  return EntityFrameResult(q) || FallbackFrame();
}

bool CEntityAnalyser::AnalyseGeneralised()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return FallbackFrame();
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  if (!l1[0]->GetFrame(o1, f1) || !l2[0]->GetFrame(o2, f2)) return FallbackFrame();
  // The first entity of part 1 gives the axes and the first of part 2 the origin, so the order in
  // which entities were picked matters.
  return AddFrameResult(o2, f1, 0.0, {l2[0], l1[0]});
}

bool CEntityAnalyser::AnalysePointContact()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return FallbackFrame();
  // Within this method the name Row means this type and hides the helper function above.
  struct Row {
    int surface, body;
    bool (CEntityAnalyser::*compute)(CTvkEntity*, CTvkEntity*, double);
    bool direct;
  };
  // The order is the priority. A row is tried with the surface in part 1, then, unless direct,
  // with the surface in part 2 and swap 1. Two spheres are marked direct because the reversed
  // search would look for the same pair of kinds.
  const Row rows[] = {
      {E::kPlane, E::kPoint, &CEntityAnalyser::PlaneContact, false},
      {E::kPlane, E::kSphere, &CEntityAnalyser::PlaneContact, false},
      {E::kCylinder, E::kPoint, &CEntityAnalyser::CylinderContact, false},
      {E::kCylinder, E::kSphere, &CEntityAnalyser::CylinderContact, false},
      {E::kSphere, E::kPoint, &CEntityAnalyser::SphereContact, false},
      {E::kSphere, E::kSphere, &CEntityAnalyser::SphereContact, true},
      {E::kCone, E::kPoint, &CEntityAnalyser::ConeContact, false},
      {E::kCone, E::kSphere, &CEntityAnalyser::ConeContact, false},
  };
  for (const Row& row : rows) {
    CTvkEntity *surface = nullptr, *body = nullptr;
    double swap = 0.0;
    bool found = FindPair(l1, l2, row.surface, row.body, surface, body);
    if (!found && !row.direct && FindPair(l1, l2, row.body, row.surface, body, surface)) {
      found = true;
      swap = 1.0;
    }
    // A contact that can't be computed does not end the search; the next rows still get their
    // turn.
    if (found && (this->*row.compute)(surface, body, swap)) return true;
  }
  return FallbackFrame();
}

bool CEntityAnalyser::PlaneContact(CTvkEntity* s, CTvkEntity* b, double swap)
{
  CTvkPoint3d c, so;
  CTvkMatrix3x3 bf, frame;
  if (!b->GetFrame(c, bf) || !s->GetFrame(so, frame)) return false;
  const CTvkVector3d n = Row(frame, 0);
  CTvkPoint3d foot;
  CTvkPlane(so, n).ProjectPoint(c, foot);
  double rho = b->GetRadius();
  const double d = c.Distance(foot);
  // When contact is forced, the body's radius is made to reach the plane: a sphere of radius 5
  // whose centre is 7 away gets 7. Differences within the precision leave the real radius.
  if (LinkAnalysisSettings().forcedContact != 0 && std::fabs(d - rho) > Precision()) rho = d;
  // X points from the plane to the body's centre. With the centre on the plane that vector has no
  // usable direction, so the plane's normal takes its place.
  frame.SetVector(0, d > Precision() ? Between(foot, c) : n);
  if (!frame.CalculateZ()) return false;
  double v[19] = {};
  v[12] = 9;
  v[14] = 0.0;
  v[15] = rho;
  v[16] = 1.0;
  v[18] = d;
  return AddFrameResult(c, frame, swap, {s, b}, v);
}

namespace {

/// The frame of a body about the axis of a surface of revolution: X from the axis to the
/// body's centre c, Z along the axis u; h is the centre's height along the axis from the
/// surface's point, d its distance from the axis.
bool RadialFrame(const CTvkEntity* s, const CTvkEntity* b, CTvkPoint3d& so, CTvkPoint3d& c, CTvkVector3d& u,
                 double& h, double& d, CTvkMatrix3x3& frame)
{
  CTvkMatrix3x3 sf, bf;
  if (!s->GetFrame(so, sf) || !b->GetFrame(c, bf)) return false;
  u = Row(sf, 0);
  // The dot product gives the height along the axis. For an axis along Z through the origin and c
  // = (3,4,10), h is 10, the radial vector is (3,4,0), d is 5 and X becomes (0.6,0.8,0).
  h = Between(so, c) * u;
  CTvkVector3d radial = Between(Moved(so, u, h), c);
  d = radial.GetLength();
  // A centre on the axis has no radial direction, so no frame can be built. The length is taken
  // before this call because normalising changes the vector.
  if (!radial.Normalize()) return false;
  frame.SetVector(0, radial);
  frame.SetVector(2, u);
  return frame.CalculateY() != 0;
}

}  // namespace

bool CEntityAnalyser::CylinderContact(CTvkEntity* s, CTvkEntity* b, double swap)
{
  CTvkPoint3d so, c;
  CTvkVector3d u;
  CTvkMatrix3x3 frame;
  double h = 0.0, d = 0.0;
  if (!RadialFrame(s, b, so, c, u, h, d, frame)) return false;
  const double radius = s->GetRadius();
  const double rho = b->GetRadius();
  // The body counts as outside once its centre is at least both radii from the axis. With radius
  // 10 and rho 2, d = 12 gives 1 in slot 16 and d = 8 gives 0; slots 15 and 18 are 2 in both
  // cases.
  const bool outside = d >= radius + rho;
  double v[19] = {};
  v[12] = 45;
  v[14] = radius;
  v[15] = std::fabs(d - radius);
  v[16] = outside ? 1.0 : 0.0;
  v[18] = outside ? d - radius : radius - d;
  return AddFrameResult(c, frame, swap, {s, b}, v);
}

bool CEntityAnalyser::SphereContact(CTvkEntity* s, CTvkEntity* b, double swap)
{
  const double rs = s->GetRadius();
  const double rb = b->GetRadius();
  CTvkEntity* big = s;
  CTvkEntity* small = b;
  // Equal radii also take this branch, so the second sphere then counts as the big one.
  if (!(rs > rb)) {
    std::swap(big, small);
    swap = 1.0;
  }
  CTvkPoint3d cb, cs;
  CTvkMatrix3x3 fb, fs;
  if (!big->GetFrame(cb, fb) || !small->GetFrame(cs, fs)) return false;
  const double r = std::max(rs, rb);
  CTvkVector3d v = Between(cb, cs);
  const double d = v.GetLength();
  // Concentric spheres define no contact direction. Otherwise X runs from the big sphere's centre
  // to the small one's, which is also the centre of the result.
  if (!v.Normalize()) return false;
  CTvkMatrix3x3 frame;
  frame.SetVector(0, v);
  if (!frame.CalculateYZ()) return false;
  double values[19] = {};
  values[12] = 46;
  if (swap != 0.0) {
    values[14] = std::fabs(d - r);
    values[15] = rb;
  } else {
    values[14] = rs;
    values[15] = std::fabs(d - r);
  }
  // Tells whether the small centre lies beyond the big radius, and by how much it is off the
  // surface. For r = 10, d = 13 gives 1 and 3, and d = 7 gives 0 and 3.
  values[16] = r < d ? 1.0 : 0.0;
  values[18] = r < d ? d - r : r - d;
  return AddFrameResult(cs, frame, swap, {s, b}, values);
}

bool CEntityAnalyser::ConeContact(CTvkEntity* s, CTvkEntity* b, double swap)
{
  CTvkPoint3d so, c;
  CTvkVector3d u;
  CTvkMatrix3x3 frame;
  double h = 0.0, t = 0.0;
  if (!RadialFrame(s, b, so, c, u, h, t, frame)) return false;
  const double rc = s->GetRadius();
  const double rho = b->GetRadius();
  const double alpha = s->GetAngle();
  // The cone's radius at the body's height is rc - k. With rc = 10, a half-angle of 45 degrees and
  // h = 4, k is 4 and the radius there is 6; a body at t = 9 then has a radial gap w of 3.
  const double k = std::tan(alpha) * h;
  const double w = std::fabs(t - rc + k);
  double v[19] = {};
  v[12] = 47;
  v[14] = t;
  // The cosine turns the radial gap into the distance square to the cone's surface: a gap of 3 at
  // 45 degrees gives about 2.12.
  v[15] = std::fabs(std::cos(alpha) * w);
  v[16] = t > rc + rho - k ? 1.0 : 0.0;
  v[17] = alpha;
  v[18] = w;
  return AddFrameResult(c, frame, swap, {s, b}, v);
}

bool CEntityAnalyser::AnalyseGearPair()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return false;
  const double precision = Precision();
  CTvkEntity *e1 = nullptr, *e2 = nullptr;
  bool external = false, fits = false, tested = false;
  double d = 0.0;
  CTvkVector3d u;
  for (CTvkEntity* a : l1) {
    CTvkPoint3d pa;
    CTvkMatrix3x3 fa;
    if (!a->GetFrame(pa, fa)) continue;
    const CTvkVector3d xa = Row(fa, 0);
    for (CTvkEntity* b : l2) {
      CTvkPoint3d pb;
      CTvkMatrix3x3 fb;
      if (!b->GetFrame(pb, fb) || !Row(fb, 0).IsParallelTo(xa)) continue;
      CTvkVector3d v = Between(pa, pb);
      // Removing the part along the axis leaves the distance between the axes, so wheels shifted
      // sideways along their shafts still compare correctly. Coaxial wheels give a zero vector and
      // are skipped just below.
      v = v - xa * (v * xa);
      const double length = v.GetLength();
      if (!v.Normalize()) continue;
      e1 = a;
      e2 = b;
      tested = true;
      d = length;
      u = v;
      const double r1 = a->GetRadius(), r2 = b->GetRadius();
      // The wheels are taken as external when the centre distance exceeds both radii. Radii 20 and
      // 30 then fit at d = 50; internally they fit at d = 10, since 20 + 10 = 30.
      external = d > r1 && d > r2;
      fits = external ? std::fabs(d - r1 - r2) < precision
                      : std::fabs(std::min(r1, r2) + d - std::max(r1, r2)) < precision;
      // The first usable partner settles the matter for this wheel. If it does not fit, the next
      // wheel of part 1 is tried, and without any fit the last pair tested is the one kept.
      break;
    }
    if (fits) break;
  }
  if (!tested) return false;
  const CTvkPoint3d p1(&e1->GetGeometry()[0]);
  const double r1 = e1->GetRadius(), r2 = e2->GetRadius();
  double v[19] = {};
  double rho = r1;
  if (fits) {
    v[14] = r1;
    v[15] = r2;
  } else {
    // Pitch radii from the teeth counts the page gives; before it gives any, wheel I's own
    // radius, so that the page learns the wheels do not touch and asks for the counts.
    const CLinkAnalysisSettings& settings = LinkAnalysisSettings();
    const double sum = external ? settings.teeth1 + settings.teeth2 : settings.teeth2 - settings.teeth1;
    if (d < 1e-12) return false;
    // The centre distance is shared out by teeth: 20 and 40 teeth at d = 90 give 20 * 90 / 60 = 30
    // for wheel 1. The test on the sum avoids dividing by zero with no counts, or with equal
    // counts in an internal pair.
    rho = std::fabs(sum) < 0.5 ? r1 : std::fabs(settings.teeth1 * d / sum);
    v[14] = settings.radius1;
    v[15] = settings.radius2;
  }
  v[16] = external ? 1.0 : 0.0;
  // A smaller wheel inside a larger one touches it on the side away from the larger centre. With
  // r1 = 20, r2 = 30 and d = 10, the contact is 20 behind p1, seen towards wheel 2.
  const double side = !external && r1 <= r2 ? -1.0 : 1.0;
  const CTvkPoint3d contact = Moved(p1, u, side * rho);
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  e1->GetFrame(origin, frame);
  // X remains the wheel's axis and Y points from its centre to the contact.
  frame.SetVector(1, Between(p1, contact));
  if (!frame.CalculateZ()) return false;
  v[12] = m_nKind;
  return AddFrameResult(contact, frame, 0.0, {e1, e2}, v);
}

bool CEntityAnalyser::GearAgainstFlat(const List& gears, const List& flats, bool tangency, CTvkEntity*& gear,
                                      CTvkEntity*& flat, CTvkPoint3d& contact)
{
  for (CTvkEntity* g : gears) {
    // Lists may hold mixed kinds: what can't be a wheel, and below what can't be a flat, is passed
    // over. Callers can therefore try the parts both ways round.
    if (g->GetKind() != E::kCylinder && g->GetKind() != E::kCircle) continue;
    CTvkPoint3d pg;
    CTvkMatrix3x3 fg;
    if (!g->GetFrame(pg, fg)) continue;
    const CTvkVector3d u = Row(fg, 0);
    for (CTvkEntity* f : flats) {
      const int kind = f->GetKind();
      if (kind != E::kPlane && kind != E::kRefAxis && kind != E::kLine) continue;
      CTvkPoint3d pf;
      CTvkMatrix3x3 ff;
      if (!f->GetFrame(pf, ff)) continue;
      const CTvkVector3d xf = Row(ff, 0);
      // A plane's normal must be square to the wheel's axis, which makes the plane parallel to
      // that axis. A line must itself run square to the axis.
      if (!xf.IsPerpendicularTo(u)) continue;
      CTvkVector3d n = xf;
      if (kind != E::kPlane) {
        // A line has no normal, so the direction square to both the axis and the line is used to
        // measure its distance.
        n = u.CrossProduct(xf);
        if (!n.Normalize()) continue;
      }
      CTvkVector3d v = Between(pg, pf);
      v = v - u * (v * u);
      // Signed distance from the wheel's axis to the flat along n, once the shift along the axis
      // is removed. The sign chooses the side of the contact.
      const double t = v * n;
      if (tangency && std::fabs(g->GetRadius() - std::fabs(t)) >= Precision()) continue;
      gear = g;
      flat = f;
      // The contact lies on the wheel, not on the flat. Without the tangency test, a wheel of
      // radius 10 and a flat 12 away still give a point 10 from the axis.
      contact = Moved(pg, n, t < 0 ? -g->GetRadius() : g->GetRadius());
      return true;
    }
  }
  return false;
}

bool CEntityAnalyser::AnalyseRackPinion()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return false;
  CTvkEntity *gear = nullptr, *flat = nullptr;
  CTvkPoint3d contact;
  double swap = 0.0;
  // Tangency is not asked for, so a rack that stands off the pinion is accepted too. Swap is 1
  // when the pinion is in part 2.
  if (!GearAgainstFlat(l1, l2, false, gear, flat, contact)) {
    if (!GearAgainstFlat(l2, l1, false, gear, flat, contact)) return false;
    swap = 1.0;
  }
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  // The result needs no test, as GearAgainstFlat returns only wheels whose frame it has already
  // obtained.
  gear->GetFrame(origin, frame);
  frame.SetVector(1, Between(origin, contact));
  if (!frame.CalculateZ()) return false;
  double v[19] = {};
  v[12] = m_nKind;
  v[14] = gear->GetRadius();
  return AddFrameResult(contact, frame, swap, {gear, flat}, v);
}

bool CEntityAnalyser::AnalyseBevelGear()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return false;
  const double precision = Precision();
  CTvkEntity *last1 = nullptr, *last2 = nullptr;
  for (const FramedPair& pair : FramedPairs(l1, l2)) {
    // The bindings follow the declaration order of FramedPair, so reordering its fields would
    // silently change their meaning here.
    const auto& [e1, p1, f1, e2, p2, f2] = pair;
    // Remembered before the tests, so the computation from teeth counts after the loop has a pair
    // to work on even when all are rejected. It is the last pair, not the first.
    last1 = e1;
    last2 = e2;
    const CTvkVector3d x1 = Row(f1, 0), x2 = Row(f2, 0);
    const double a1 = e1->GetAngle(), a2 = e2->GetAngle();
    // Pitch cones that roll on each other at right angles have half-angles adding up to 90
    // degrees, such as 30 and 60.
    if (!x1.IsPerpendicularTo(x2) || e1->GetKind() != E::kCone || e2->GetKind() != E::kCone ||
        std::fabs(a1 + a2 - 1.57079632679485) >= precision) {
      continue;
    }
    // The tangent of an angle near zero would make the divisions below blow up.
    if (a1 < CUtility::GetTinyValue() || a2 < CUtility::GetTinyValue()) continue;
    // The apex is radius / tan(angle) along the axis: radius 10 at 45 degrees puts it 10 from the
    // cone's point.
    const CTvkPoint3d apex1 = Moved(p1, x1, e1->GetRadius() / std::tan(a1));
    const CTvkPoint3d apex2 = Moved(p2, x2, e2->GetRadius() / std::tan(a2));
    const CTvkVector3d between = Between(apex1, apex2);
    if (between.GetLength() >= precision) {
      // Apexes that do not coincide are still accepted if the line between them makes the first
      // cone's half-angle with its axis, in either sense. For 30 degrees, theta may be 30 or 150.
      const double theta = between.Angle(x1);
      if (std::fabs(theta - a1) > precision && std::fabs(theta + a1 - 3.1415926535897) > precision) continue;
    }
    const CTvkPoint3d contact = Moved(p1, x2, -e1->GetRadius());
    // The second radius is measured from the contact to the second axis rather than read from the
    // cone, so both radii meet at the same point.
    const double rho2 = CTvkLine3d(p2, x2).Distance(contact);
    CTvkMatrix3x3 frame = f1;
    frame.SetVector(1, Between(p1, contact));
    if (!frame.CalculateZ()) return false;
    return AddRadiiResult(contact, frame, e1, e2, e1->GetRadius(), rho2);
  }
  if (last1 == nullptr) return false;
  // No pair fits: the pitch cones from the teeth counts of the page.
  const CLinkAnalysisSettings& settings = LinkAnalysisSettings();
  double rho1 = 0.0, rho2 = 0.0;
  CTvkPoint3d contact;
  CTvkMatrix3x3 frame;
  // A count of zero is replaced by 2, so the call gets non-zero counts even before any are given.
  if (!CTvkCadUtility::GetBevelGearContact(*last1, *last2, settings.teeth1 != 0 ? settings.teeth1 : 2,
                                        settings.teeth2 != 0 ? settings.teeth2 : 2, rho1, rho2, contact,
                                        frame)) {
    return false;
  }
  return AddRadiiResult(contact, frame, last1, last2, rho1, rho2);
}

bool CEntityAnalyser::AnalyseWormGear()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return false;
  for (const FramedPair& pair : FramedPairs(l1, l2)) {
    const auto& [e1, p1, f1, e2, p2, f2] = pair;
    // The first pair with axes at right angles decides; if its contact can't be computed, no other
    // pair is tried.
    if (!Row(f1, 0).IsPerpendicularTo(Row(f2, 0))) continue;
    const CLinkAnalysisSettings& settings = LinkAnalysisSettings();
    double rho1 = 0.0, rho2 = 0.0;
    CTvkPoint3d contact;
    CTvkMatrix3x3 frame;
    if (!CTvkCadUtility::GetWormGearContact(*e1, *e2, settings.teeth1, settings.teeth2, rho1, rho2,
                                         settings.helixAngle, contact, frame)) {
      return false;
    }
    return AddRadiiResult(contact, frame, e1, e2, rho1, rho2);
  }
  return false;
}

bool CEntityAnalyser::AddRadiiResult(const CTvkPoint3d& contact, const CTvkMatrix3x3& frame, CTvkEntity* first,
                                     CTvkEntity* second, double rho1, double rho2)
{
  double v[19] = {};
  v[12] = m_nKind;
  v[14] = rho1;
  v[15] = rho2;
  // The first entity comes from part 1 in both callers, hence the fixed swap of 0.
  return AddFrameResult(contact, frame, 0.0, {first, second}, v);
}

bool CEntityAnalyser::AnalyseBelt()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return false;
  CTvkEntity *e1 = nullptr, *e2 = nullptr;
  CTvkPoint3d c1, c2;
  CTvkVector3d f;
  for (CTvkEntity* a : l1) {
    CTvkMatrix3x3 fa;
    if (!a->GetFrame(c1, fa)) continue;
    for (CTvkEntity* b : l2) {
      CTvkMatrix3x3 fb;
      // c1 and c2 are overwritten by every frame read, so leaving both loops at once is what keeps
      // them in step with e1 and e2.
      if (b->GetFrame(c2, fb) && Row(fb, 0).IsParallelTo(Row(fa, 0))) {
        e1 = a;
        e2 = b;
        f = Row(fa, 0);
        break;
      }
    }
    if (e1 != nullptr) break;
  }
  if (e1 == nullptr) return false;
  CLinkAnalysisSettings& settings = LinkAnalysisSettings();
  // A radius within 1e-6 of zero in the settings means none was given, and the entity's own is
  // used.
  const double rho1 = std::fabs(settings.radius1) < 1e-6 ? e1->GetRadius() : settings.radius1;
  const double rho2 = std::fabs(settings.radius2) < 1e-6 ? e2->GetRadius() : settings.radius2;
  // Both centres in one plane normal to the axes.
  CTvkPoint3d projected;
  // c2 is the centre that moves, except when the second entity is a cylinder and the first is not;
  // then c1 moves.
  if (e1->GetKind() == E::kCylinder || e2->GetKind() != E::kCylinder) {
    c1.Project(c2, f, projected);
    c2 = projected;
  } else {
    c2.Project(c1, f, projected);
    c1 = projected;
  }
  CTvkVector3d u = Between(c1, c2);
  const double t = u.GetLength();
  if (!u.Normalize()) return false;
  CTvkMatrix3x3 local;
  // A local frame with X from centre to centre and Z along the axes reduces the belt to a flat
  // problem: wheel 1 at the origin, wheel 2 at (t,0,0). Coinciding centres have failed just above.
  local.SetVector(0, u);
  local.SetVector(2, f);
  if (!local.CalculateY()) return false;
  const double a[3] = {0, 0, 0}, b[3] = {t, 0, 0};
  GeoLine tangent{};
  if (!CircleTangentLine(a, rho1, b, rho2, settings.beltType & 0xff, &tangent)) return false;
  const CTvkVector3d t1(tangent.p0[0], tangent.p0[1], tangent.p0[2]);
  const CTvkVector3d t2(tangent.p1[0], tangent.p1[1], tangent.p1[2]);
  CTvkVector3d w3 = t2 - t1;
  // The length must be read before w3 is normalised, since it later places the second tangent
  // point.
  const double length = w3.GetLength();
  // Wheel 1's centre is the local origin, so minus t1 points from the tangent point to that
  // centre. A tangent from (0,5,0) to (20,5,0) gives w3 = (1,0,0), w2 = (0,-1,0) and w1 = (0,0,1).
  CTvkVector3d w2 = t1 * -1.0;
  if (!w3.Normalize() || !w2.Normalize()) return false;
  CTvkVector3d w1 = w2.CrossProduct(w3);
  if (!w1.Normalize()) return false;
  CTvkMatrix3x3 rows;
  rows.SetVector(0, w1);
  rows.SetVector(1, w2);
  rows.SetVector(2, w3);
  // The rows are expressed in the local frame; the product, in this order, turns them into model
  // directions.
  const CTvkMatrix3x3 frame = rows * local;
  const CTvkVector3d y = Row(frame, 1), z = Row(frame, 2);
  // Y points towards the centre, so going back by rho1 reaches the tangent point on wheel 1. The
  // second one lies the belt's free length further along Z.
  const CTvkPoint3d tp1 = Moved(c1, y, -rho1);
  const CTvkPoint3d tp2 = Moved(tp1, z, length);
  const CTvkPoint3d* points[] = {&c1, &c2, &tp1, &tp2};
  for (int i = 0; i < 4; ++i) {
    // The shared settings receive twelve numbers in the order centre 1, centre 2, tangent point 1,
    // tangent point 2. The checks that can fail come before, so a failed analysis leaves the
    // earlier points in place.
    for (int k = 0; k < 3; ++k) settings.beltPoints[3 * i + k] = (*points[i])[k];
  }
  double v[19] = {};
  v[12] = m_nKind;
  v[14] = rho1;
  v[15] = rho2;
  v[16] = t;
  return AddFrameResult(tp1, frame, 0.0, {e1, e2}, v);
}

namespace {

ICamSearch*& CamSearchSlot()
{
  // Returned by reference so that the getter and the setter work on the same pointer. It is not
  // owned here: replacing it deletes nothing, and whoever sets a search must keep it alive while
  // it is set.
  static ICamSearch* search = nullptr;
  return search;
}

CTvkVector3d VectorOf(const std::array<double, 3>& v)
{
  return CTvkVector3d(v[0], v[1], v[2]);
}

}  // namespace

ICamSearch* CurrentCamSearch()
{
  return CamSearchSlot();
}

ICamSearch* SetCamSearch(ICamSearch* search)
{
  // Handing back the previous search lets a caller install its own for a while and then restore
  // the old one.
  ICamSearch* previous = CamSearchSlot();
  CamSearchSlot() = search;
  return previous;
}

bool CEntityAnalyser::AnalyseCam()
{
  List l1, l2;
  if (!SplitByPart(l1, l2)) return false;
  // The first accepted entity of part 1 is the follower and any others there are ignored; part 2
  // supplies the cam's faces.
  CTvkEntity* follower = l1[0];
  const int kind = follower->GetKind();
  // Narrower than the acceptance row for this link: a cone or an entity of kind kNone may be a cam
  // face but not a follower.
  if (!In({E::kCylinder, E::kPlane, E::kSphere, E::kTorus, E::kLine, E::kCircle, E::kPoint}, kind)) return false;
  ICamSearch* search = CurrentCamSearch();
  if (search == nullptr) return false;
  std::vector<std::wstring> faces;
  std::vector<void*> sources{follower};
  for (CTvkEntity* e : l2) {
    // The range test depends on the numerical order of the entity kinds, so inserting or
    // renumbering kinds changes which faces count.
    if (e->GetKind() >= E::kNone && e->GetKind() <= E::kTorus) {
      faces.push_back(e->GetName());
      sources.push_back(e);
    }
  }
  if (faces.empty()) return false;
  const CLinkAnalysisSettings& settings = LinkAnalysisSettings();
  const int mode = settings.forcedContact != 0 ? 0 : 1;
  CamContact contact;
  CTvkPoint3d centre;
  CTvkMatrix3x3 frame;
  double distance = 0.0;
  if (kind == E::kPlane) {
    if (!search->FindContactAlongRay(follower->GetName(), faces, mode, contact)) return false;
    centre = CTvkPoint3d(contact.point.data());
    frame.SetVector(0, VectorOf(contact.normal));
    if (!frame.CalculateYZ()) return false;
    distance = contact.distance;
  } else if (kind == E::kCylinder || kind == E::kLine) {
    CTvkPoint3d origin;
    CTvkMatrix3x3 own;
    follower->GetFrame(origin, own);
    // The contact's point is an input as well: it carries the follower's origin into the search,
    // which then provides the contact read below.
    for (int i = 0; i < 3; ++i) contact.point[static_cast<std::size_t>(i)] = origin[i];
    if (!search->FindFollowerContact(follower->GetName(), faces, settings.centreAtContact, mode, contact)) return false;
    centre = CTvkPoint3d(contact.point.data());
    frame.SetVector(0, VectorOf(contact.normal));
    frame.SetVector(1, VectorOf(contact.tangent));
    if (!frame.CalculateZ()) return false;
    distance = contact.distance;
  } else {
    CTvkPoint3d origin;
    CTvkMatrix3x3 own;
    if (!follower->GetFrame(origin, own)) return false;
    for (int i = 0; i < 3; ++i) contact.point[static_cast<std::size_t>(i)] = origin[i];
    if (!search->FindClosestPoint(faces, contact)) return false;
    const CTvkPoint3d nearest(contact.point.data());
    // Measured from the follower's origin to the nearest point of the cam, so the follower's own
    // radius is not taken off.
    distance = origin.Distance(nearest);
    centre = origin;
    if (settings.centreAtContact != 0) {
      if (settings.forcedContact != 0) {
        centre = nearest;
      } else {
        // Moves the centre from the origin towards the cam by the follower's radius: a sphere of
        // radius 4 whose nearest point is 10 away gets a centre 4 along that line. Points and
        // circles use 0 and stay at the origin, as does a follower whose origin is already the
        // nearest point.
        const double radius = kind == E::kSphere || kind == E::kTorus ? follower->GetRadius() : 0.0;
        CTvkVector3d towards = Between(origin, nearest);
        if (towards.Normalize()) centre = Moved(origin, towards, radius);
      }
    }
    frame.SetVector(0, VectorOf(contact.normal));
    if (!frame.CalculateYZ()) return false;
  }
  double v[19] = {};
  // Set explicitly, so the result carries 59 instead of the link kind.
  v[12] = 59;
  v[18] = distance;
  return AddFrameResult(centre, frame, 0.0, sources, v);
}

// ---- points and frames ----

namespace {

bool AcceptsPoint(int kind)
{
  return In({E::kSphere, E::kLine, E::kCircle, E::kPoint, E::kRefPlane, E::kSketchPlane, E::kCylinder}, kind);
}

}  // namespace

CPointAnalyser::~CPointAnalyser()
{
  m_entities.clear();
  m_names.clear();
}

int CPointAnalyser::Analyse(int flag)
{
  Reset();
  std::vector<CTvkEntity*> candidates, first, second;
  for (void* p : m_entities) {
    auto* e = static_cast<CTvkEntity*>(p);
    if (e == nullptr || !AcceptsPoint(e->GetKind())) continue;
    candidates.push_back(e);
    (!m_names.empty() && e->GetOwnerName() == m_names[0] ? first : second).push_back(e);
  }
  // For a single point the candidates stay in the order given, whatever their part. Otherwise a
  // flag with a non-zero low byte puts part 1's entities before part 2's, and a zero one takes
  // exactly the first of each part.
  if (m_nPoints != 1) {
    if ((flag & 0xff) != 0) {
      candidates = first;
      candidates.insert(candidates.end(), second.begin(), second.end());
    } else {
      if (first.empty() || second.empty()) return 0;
      candidates = {first[0], second[0]};
    }
  }
  // Checked before indexing below. In the one-per-part case there are two candidates, so asking
  // for three points ends here.
  if (candidates.empty() || static_cast<int>(candidates.size()) < m_nPoints) return 0;
  for (int i = 0; i < m_nPoints; ++i) {
    CTvkPoint3d origin;
    CTvkMatrix3x3 frame;
    if (!candidates[static_cast<std::size_t>(i)]->GetFrame(origin, frame)) break;
    AddResult(static_cast<const double*>(origin), {candidates[static_cast<std::size_t>(i)]});
  }
  return 1;
}

CUCSAnalyser::~CUCSAnalyser() = default;

int CUCSAnalyser::Analyse(int)
{
  Reset();
  for (void* p : m_entities) {
    auto* e = static_cast<CTvkEntity*>(p);
    if (e == nullptr || !In({E::kPlane, E::kCircle, E::kRefPlane, E::kSketchPlane}, e->GetKind())) continue;
    CTvkPoint3d origin;
    CTvkMatrix3x3 frame;
    // The first entity of an accepted kind decides; later ones are not tried if it has no frame.
    if (!e->GetFrame(origin, frame)) return 0;
    double r[12];
    // The rows are shifted cyclically, so the entity's main direction becomes the third axis: a
    // normal (0,0,1) lands in slots 6 to 8. A cyclic shift keeps the frame's handedness, which
    // exchanging two rows would reverse.
    const CTvkVector3d rows[3] = {Row(frame, 1), Row(frame, 2), Row(frame, 0)};
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) r[3 * i + k] = rows[i][k];
    }
    // The origin comes last here, in slots 9 to 11, whereas the link results put their centre
    // first.
    for (int k = 0; k < 3; ++k) r[9 + k] = origin[k];
    AddResult(r, {e});
    return 1;
  }
  return 0;
}

}  // namespace torvik_10102006
