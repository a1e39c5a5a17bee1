// What the CAD access layer takes from the application object: the CAD application, the
// wrapper of the active assembly, the marker attribute definition, the math utility and
// the cache of component mass properties. Programs and tests install one context.
#pragma once

#include "platform/cad/interfaces.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace torvik_10102006 {

class CAssemblyDocData;

/// One cached reading of a component's mass properties.
struct CMassCacheEntry {
  std::wstring configuration;          ///< the model's configuration the component uses
  std::int64_t stamp = 0;              ///< the update stamp of the component's model
  std::array<double, 21> values{};     ///< values 0-20 of the mass record
  tvk::cad::Placement placement{};     ///< the component's placement
  bool stale = false;                  ///< set when a rebuild changed the component
  double modelMass = 0.0;              ///< the mass of the component's models when stored
  std::string path;                    ///< the path of the component's model when stored
};

/// The mass of a component: the sum over its unsuppressed leaf components' models.
double ComponentMass(const std::shared_ptr<tvk::cad::Component>& component);

/// Mass properties by component. Entries are keyed by the component object itself, never
/// by its address: an entry whose component is gone (its document closed) is never served
/// and is dropped on the next lookup.
class CMassCache {
 public:
  CMassCacheEntry* Find(const std::shared_ptr<tvk::cad::Component>& component);
  CMassCacheEntry& Store(const std::shared_ptr<tvk::cad::Component>& component);
  void Remove(const std::shared_ptr<tvk::cad::Component>& component);
  /// Marks stale every entry whose component moved, changed configuration or model stamp.
  void CheckComponentPlacements();
  /// Drops the entries of components that are gone.
  void Purge();
  /// Every entry is read again from the CAD model on its next use.
  void MarkAllStale();
  std::size_t GetCount() const { return m_entries.size(); }

 private:
  using Key = std::weak_ptr<tvk::cad::Component>;
  std::map<Key, CMassCacheEntry, std::owner_less<Key>> m_entries;
};

/// The CAD side of the application object.
class CCadContext {
 public:
  /// Defines the marker attribute on the application (none when it refuses).
  explicit CCadContext(std::shared_ptr<tvk::cad::Application> application);
  CCadContext(const CCadContext&) = delete;
  CCadContext& operator=(const CCadContext&) = delete;
  ~CCadContext();

  const std::shared_ptr<tvk::cad::Application>& GetApplication() const { return m_application; }
  /// The wrapper of the active document when it is an assembly, created on first use and
  /// bound again when another assembly became active; null otherwise.
  CAssemblyDocData* GetAssemblyDocData();
  /// "tvkEntityMarquer", or null.
  const std::shared_ptr<tvk::cad::AttributeDef>& GetEntityMarkerDef() const { return m_markerDef; }
  /// The CAD application's math utility; false when it gives none.
  bool CadAppRequest142(std::shared_ptr<tvk::cad::MathUtility>& utility) const;
  CMassCache& GetMassCache() { return m_massCache; }
  /// Lets go of a wrapped document that is no longer open, then drops the cache entries
  /// of components that are gone with it.
  void ReleaseClosedDocuments();
  /// The CAD system's major revision (20 for the 2012 release).
  int GetRevision() const;

 private:
  std::shared_ptr<tvk::cad::Application> m_application;
  std::shared_ptr<tvk::cad::AttributeDef> m_markerDef;
  std::unique_ptr<CAssemblyDocData> m_assembly;
  CMassCache m_massCache;
};

/// The context in force (null when none is installed).
CCadContext* CurrentCadContext();
/// Installs a context (null: none); returns the previous one.
CCadContext* SetCadContext(CCadContext* context);

/// Installs a context for the life of a scope.
class CadContextScope {
 public:
  explicit CadContextScope(CCadContext& context) : m_previous(SetCadContext(&context)) {}
  ~CadContextScope() { SetCadContext(m_previous); }
  CadContextScope(const CadContextScope&) = delete;
  CadContextScope& operator=(const CadContextScope&) = delete;

 private:
  CCadContext* m_previous;
};

}  // namespace torvik_10102006
