// The CAD side of the application object and the mass-property cache.
#include "addin/cad/cad_context.h"

#include "addin/cad/entity_names.h"
#include "addin/cad/model_doc_data.h"
#include "platform/texts/encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace torvik_10102006 {

namespace {

// Holds the pointer to the context in force and the work behind it: finding the active assembly
// and keeping mass readings by component. The pointer owns nothing, so whoever installs a context
// keeps it alive and puts the previous one back. Asking for the assembly first releases a closed
// document and purges the cache, then creates the wrapper or binds it to the active document.
// Cache keys are weak pointers ordered by owner, which lets an expired key keep its place in the
// map until a purge erases it.
CCadContext* g_context = nullptr;

}  // namespace

// Stale entries are returned too, so the caller has to test the flag before using the values.
CMassCacheEntry* CMassCache::Find(const std::shared_ptr<tvk::cad::Component>& component)
{
  Purge();
  if (component == nullptr) return nullptr;
  const auto found = m_entries.find(Key(component));
  return found != m_entries.end() ? &found->second : nullptr;
}

// An existing entry comes back with its old values and stale flag; the caller overwrites both.
CMassCacheEntry& CMassCache::Store(const std::shared_ptr<tvk::cad::Component>& component)
{
  return m_entries[Key(component)];
}

void CMassCache::Remove(const std::shared_ptr<tvk::cad::Component>& component)
{
  if (component != nullptr) m_entries.erase(Key(component));
}

void CMassCache::Purge()
{
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    it = it->first.expired() ? m_entries.erase(it) : std::next(it);
  }
}

void CMassCache::MarkAllStale()
{
  for (auto& [key, entry] : m_entries) entry.stale = true;
}

void CMassCache::CheckComponentPlacements()
{
  Purge();
  for (auto& [key, entry] : m_entries) {
    const auto component = key.lock();
    if (component == nullptr) continue;
    const auto model = component->GetModelDoc();
    const tvk::cad::Placement placement = component->GetPlacement();
    // The null test comes first because the stamp is read through the model.
    bool changed = model == nullptr || model->GetUpdateStamp() != entry.stamp ||
                   tvk::Utf8ToWide(component->GetReferencedConfiguration()) != entry.configuration;
    for (std::size_t i = 0; i < placement.size() && !changed; ++i) {
      // Compared value by value: a shift from 0.1 to 0.1000005 stays within the tolerance, 0.1 to
      // 0.10001 does not.
      changed = std::abs(placement[i] - entry.placement[i]) > 1e-6;
    }
    if (changed) entry.stale = true;
  }
}

// The marker is defined from the member, since the parameter has already been moved from; this
// relies on m_application being declared before m_markerDef.
CCadContext::CCadContext(std::shared_ptr<tvk::cad::Application> application)
    : m_application(std::move(application)), m_markerDef(CEntityMarker::DefineMarkerAttribute(m_application))
{
}

CCadContext::~CCadContext()
{
  if (g_context == this) g_context = nullptr;
}

void CCadContext::ReleaseClosedDocuments()
{
  if (m_assembly != nullptr && m_assembly->GetModelDoc() != nullptr) {
    const auto open = m_application != nullptr ? m_application->Documents() : std::vector<std::shared_ptr<tvk::cad::ModelDoc>>();
    if (std::find(open.begin(), open.end(), m_assembly->GetModelDoc()) == open.end()) m_assembly.reset();
  }
  m_massCache.Purge();
}

CAssemblyDocData* CCadContext::GetAssemblyDocData()
{
  ReleaseClosedDocuments();
  const auto active = m_application != nullptr ? m_application->ActiveDoc() : nullptr;
  if (active == nullptr || active->GetType() != tvk::cad::kDocAssembly) return nullptr;
  if (m_assembly == nullptr) m_assembly = std::make_unique<CAssemblyDocData>();
  // The same wrapper object is bound again, so a pointer from an earlier call now describes the
  // new document.
  if (m_assembly->GetModelDoc() != active) m_assembly->SetModelDoc(active);
  return m_assembly.get();
}

bool CCadContext::CadAppRequest142(std::shared_ptr<tvk::cad::MathUtility>& utility) const
{
  utility = m_application != nullptr ? m_application->GetMathUtility() : nullptr;
  return utility != nullptr;
}

int CCadContext::GetRevision() const
{
  // atoi stops at the first non-digit, so "20.1.0" gives 20.
  return m_application != nullptr ? std::atoi(m_application->RevisionNumber().c_str()) : 0;
}

CCadContext* CurrentCadContext()
{
  return g_context;
}

CCadContext* SetCadContext(CCadContext* context)
{
  CCadContext* previous = g_context;
  g_context = context;
  return previous;
}

}  // namespace torvik_10102006
