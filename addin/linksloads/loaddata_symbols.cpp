// The symbols of the load kinds over the model: straight arrows for forces, rotation arrows
// for torques, built into the load's two display lists at the mechanism's symbol length.
#include "addin/services/utility.h"
#include "addin/linksloads/anchored_shape.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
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

void CRessortVarData::PlaceFrame(const CTvkPoint3d& a, const CTvkPoint3d& b)
{
  Matrix16 matrix{};
  if (!CTvkModelUtility::AxisToMatrix(b - a, a, matrix)) return;
  m_spring->SetMatrix(matrix.data());
}

void CRessortVarData::BuildRepresentation()
{
  if (!IsDrawingReady()) {
    m_spring.reset();
    return;
  }
  m_spring.reset();
  if (GetComponent(0) == nullptr || GetComponent(1) == nullptr) return;
  const double length = (m_b - m_a).GetLength();
  if (length < kAnchorMove) return;
  const double coil = (m_dOuter - m_dWire) / 2;
  m_spring = std::make_unique<CGLSpring>(m_dWire / 2, coil, coil, length, m_nTurns, 0);
  m_spring->SetType(m_nType != 0 ? 1 : 0);
  m_spring->SetType2(m_nEnd);
  if (m_nQuality >= kMinimumQuality && m_nQuality <= kMaximumQuality) m_spring->SetQuality(m_nQuality);
  PlaceFrame(m_a, m_b);
  // The next drawing places the helix on the anchors as they are then.
  m_lastA = CTvkPoint3d();
  m_lastB = CTvkPoint3d();
}

void CRessortVarData::DrawRepresentation(COLORREF colour, BOOL highlighted, int position)
{
  (void)colour, (void)position;
  if (!IsDrawingReady() || !m_spring) return;
  if (AnchorsMoved(m_a, m_b, m_lastA, m_lastB)) {
    m_spring->SetLength((m_b - m_a).GetLength());
    PlaceFrame(m_a, m_b);
    m_lastA = m_a;
    m_lastB = m_b;
  }
  m_spring->ColorSet(static_cast<COLORREF>(highlighted ? kAnchoredHighlight : static_cast<COLORREF>(m_nColour)));
  m_spring->Draw();
}

}  // namespace torvik_10102006
