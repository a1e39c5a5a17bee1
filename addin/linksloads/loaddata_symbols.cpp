// The symbols of the load kinds over the model: straight arrows for forces, rotation arrows
// for torques, built into the load's two display lists at the mechanism's symbol length.
#include "addin/cad/assembly.h"
#include "addin/services/utility.h"
#include "addin/linksloads/anchored_shape.h"
#include "addin/linksloads/linkdata.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "lumetra/glshapes.h"

namespace torvik_10102006 {

namespace {

// A new list in the slot holding a straight arrow (or a rotation arrow) along the direction
// at the origin; the slot stays empty for a null direction.
void PutArrow(std::unique_ptr<CDisplayList>& slot, const CTvkVector3d& direction, const CTvkPoint3d& origin,
              double length, bool rotation)
{
  Matrix16 placement;
  if (!CTvkModelUtility::ArrowMatrix(direction, origin, length, placement)) return;
  slot = std::make_unique<CDisplayList>();
  if (rotation) {
    CTvkModelUtility::DrawRotationArrow(*slot, &placement);
  } else {
    CTvkModelUtility::DrawAxis(*slot, 0, &placement);
  }
}

}  // namespace

void CLoadData::BuildDisplayLists(CLoadSymbolLists&, double) const {}

void CLoadData::DrawDisplayLists(const CLoadSymbolLists& lists, BOOL highlighted, COLORREF colour) const
{
  for (const auto& list : lists) {
    if (list) list->DrawPacked(colour, highlighted != 0);
  }
}

void CInconnuData::BuildDisplayLists(CLoadSymbolLists& lists, double length) const
{
  PutArrow(lists[0], GetResultantDirection(), m_point, length, false);
  PutArrow(lists[1], GetMomentDirection(), m_point, length, true);
}

void CMoteurIncData::BuildRotationArrow(CLoadSymbolLists& lists, double length, bool reversed) const
{
  const auto* link = dynamic_cast<const CLink*>(GetComponent(0));
  if (link == nullptr) return;
  CTvkVector3d axis;
  link->GetOrientation().GetVector(0, axis);
  if (reversed) axis = CTvkVector3d(-axis.x, -axis.y, -axis.z);
  PutArrow(lists[0], axis, link->GetPoint(), length, true);
}

void CMoteurIncData::BuildDisplayLists(CLoadSymbolLists& lists, double length) const
{
  BuildRotationArrow(lists, length, false);
}

void CMoteurData::BuildDisplayLists(CLoadSymbolLists& lists, double length) const
{
  BuildRotationArrow(lists, length, m_dTorque < 0.0);
}

void CVerinIncData::BuildDisplayLists(CLoadSymbolLists& lists, double length) const
{
  PutArrow(lists[0], GetAnchorPoint(1) - GetAnchorPoint(0), GetAnchorPoint(0), length, false);
  PutArrow(lists[1], GetAnchorPoint(0) - GetAnchorPoint(1), GetAnchorPoint(1), length, false);
}

void CBarreTorsionVarData::BuildDisplayLists(CLoadSymbolLists& lists, double length) const
{
  PutArrow(lists[0], GetAnchorPoint(1) - GetAnchorPoint(0), GetAnchorPoint(0), length, true);
  PutArrow(lists[1], GetAnchorPoint(0) - GetAnchorPoint(1), GetAnchorPoint(1), length, true);
}

void CWeightData::BuildDisplayLists(CLoadSymbolLists& lists, double length) const
{
  CTvkPoint3d centre;
  CTvkVector3d force;
  GetApplicationPoint(centre);
  GetForce(force);
  PutArrow(lists[0], force, centre, length, false);
}

// ---- the spring's helix ----

namespace {
// The helix keeps its own quality outside this range.
constexpr int kMinimumQuality = 10, kMaximumQuality = 50;
}  // namespace

void CRessortVarData::PlaceFrame(const CTvkPoint3d& a, const CTvkPoint3d& b, const CTvkVector3d& r)
{
  CTvkVector3d axis = b - a;
  CTvkVector3d second = r;
  if (axis.Normalize() && second.Normalize() && second.IsPerpendicularTo(axis)) {
    CTvkVector3d first = second.CrossProduct(axis);
    first.Normalize();
    m_spring->SetMatrix(FrameMatrix(first, second, axis, a).data());
    return;
  }
  Matrix16 matrix{};
  if (!CTvkModelUtility::AxisToMatrix(b - a, a, matrix)) return;
  m_spring->SetMatrix(matrix.data());
}

bool CRessortVarData::ReadAnchors(CTvkPoint3d& a, CTvkPoint3d& b, CTvkVector3d& r) const
{
  const auto* part1 = dynamic_cast<const CPart*>(GetComponent(0));
  const auto* part2 = dynamic_cast<const CPart*>(GetComponent(1));
  const std::vector<std::wstring>& names = GetAnchorEntityNames();
  ICadAssembly* assembly = ActiveAssembly();
  AttachmentPoints points;
  if (part1 == nullptr || part2 == nullptr || names.size() < 2 || assembly == nullptr ||
      !assembly->GetAttachmentPoints(part1->GetComponentName(), part2->GetComponentName(), names[0], names[1],
                                     points)) {
    return false;
  }
  a = CTvkPoint3d(points.a[0], points.a[1], points.a[2]);
  b = CTvkPoint3d(points.b[0], points.b[1], points.b[2]);
  r = CTvkVector3d(points.direction[0], points.direction[1], points.direction[2]);
  return true;
}

void CRessortVarData::BuildRepresentation()
{
  if (!IsDrawingReady()) {
    m_spring.reset();
    return;
  }
  m_spring.reset();
  if (GetComponent(0) == nullptr || GetComponent(1) == nullptr || ActiveAssembly() == nullptr) return;
  // Two anchors named, or no helix; anchors that cannot be read take the helix away until
  // the drawing is set again.
  if (GetAnchorEntityNames().size() < 2) return;
  CTvkPoint3d a, b;
  CTvkVector3d r;
  if (!ReadAnchors(a, b, r)) {
    m_nReady = 0;
    return;
  }
  const double length = (b - a).GetLength();
  if (length < kAnchorMove) return;
  const double coil = (m_dOuter - m_dWire) / 2;
  // A helix without wire, coil or turn cannot be drawn: the spring keeps its plain symbol.
  if (m_dWire <= 0.0 || coil <= 0.0 || m_nTurns < 1) return;
  m_spring = std::make_unique<CGLSpring>(m_dWire / 2, coil, coil, length, m_nTurns, 0);
  m_spring->SetType(m_nType != 0 ? 1 : 0);
  m_spring->SetType2(m_nEnd);
  if (m_nQuality >= kMinimumQuality && m_nQuality <= kMaximumQuality) m_spring->SetQuality(m_nQuality);
  // Drawn as the view shows the model, shaded or in wires, as the belt is.
  const CMechanism* mechanism = CurrentModelContext().mechanism;
  m_spring->SetShadedMode(mechanism != nullptr ? mechanism->GetViewValue() : 1);
  PlaceFrame(a, b, r);
  // The next drawing places the helix on the anchors as they are then.
  m_lastA = CTvkPoint3d();
  m_lastB = CTvkPoint3d();
}

void CRessortVarData::DrawRepresentation(COLORREF colour, BOOL highlighted, int position)
{
  (void)colour, (void)position;
  if (!IsDrawingReady() || !m_spring) return;
  CTvkPoint3d a, b;
  CTvkVector3d r;
  if (!ReadAnchors(a, b, r)) return;
  if (AnchorsMoved(a, b, m_lastA, m_lastB)) {
    m_spring->SetLength((b - a).GetLength());
    PlaceFrame(a, b, r);
    m_lastA = a;
    m_lastB = b;
  }
  m_spring->ColorSet(static_cast<COLORREF>(highlighted ? kAnchoredHighlight : static_cast<COLORREF>(m_nColour)));
  m_spring->Draw();
}

}  // namespace torvik_10102006
