// The entity filter: allowed kinds, kept entities and their frame origins.
#include "addin/host/entity_filter.h"

#include <algorithm>

namespace torvik_10102006 {

// Picks entities by kind and turns their frames into origin points; kinds must be added before the
// analysis, since an empty list keeps nothing.
CEntityFilter::~CEntityFilter()
{
  m_entities.clear();
  m_names.clear();
  m_kinds.clear();
}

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

int CEntityFilter::Analyse(int)
{
  Reset();
  bool kept = false;
  for (void* input : m_entities) {
    const auto* entity = static_cast<const CTvkEntity*>(input);
    // The sign test must precede the cast: kind -1 would become 4294967295 and could match an
    // allowed kind.
    if (entity == nullptr || entity->GetKind() < 0 || !HasType(static_cast<unsigned>(entity->GetKind()))) continue;
    kept = true;
    CTvkPoint3d origin;
    CTvkMatrix3x3 frame;
    if (!entity->GetFrame(origin, frame)) continue;
    const double point[3] = {origin.x, origin.y, origin.z};
    AddResult(point, {input});
  }
  // Two kept entities without frames give TRUE with no point added.
  return kept ? TRUE : FALSE;
}

}  // namespace torvik_10102006
