// The entity filter: allowed kinds, kept entities and their frame origins.
#include "addin/host/entity_filter.h"

#include <algorithm>

namespace torvik_10102006 {

BOOL CEntityFilter::AddType(unsigned kind)
{
  if (HasType(kind)) return FALSE;
  m_kinds.push_back(kind);
  return TRUE;
}

BOOL CEntityFilter::HasType(unsigned kind) const
{
  return std::find(m_kinds.begin(), m_kinds.end(), kind) != m_kinds.end() ? TRUE : FALSE;
}

void CEntityFilter::Reset()
{
  m_results.clear();
  m_resultEntities.clear();
}

BOOL CEntityFilter::Analyse(const std::vector<const ITvkEntityGeometry*>& entities)
{
  Reset();
  bool kept = false;
  for (const ITvkEntityGeometry* entity : entities) {
    if (entity == nullptr || entity->GetKind() < 0 || !HasType(static_cast<unsigned>(entity->GetKind()))) continue;
    kept = true;
    CTvkPoint3d origin;
    CTvkMatrix3x3 axes;
    if (!entity->GetFrame(origin, axes)) continue;
    m_results.push_back({origin.x, origin.y, origin.z});
    m_resultEntities.push_back({entity});
  }
  return kept ? TRUE : FALSE;
}

}  // namespace torvik_10102006
