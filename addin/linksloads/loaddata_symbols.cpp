// The symbols of the load kinds over the model: straight arrows for forces, rotation arrows
// for torques, built into the load's two display lists at the mechanism's symbol length.
#include "addin/services/utility.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"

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

}  // namespace torvik_10102006
