// Mass properties of components, through the context's cache.
#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "platform/texts/encoding.h"

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

namespace {

// Adds the mass of every leaf component below the component (a leaf: its own model's);
// returns the child count.
int SumComponentMass(const std::shared_ptr<tvk::cad::Component>& component, double& total)
{
  // A null component adds nothing. The total is added to, not reset, so callers start it at zero.
  if (component == nullptr) return 0;
  const auto children = component->GetChildren();
  // A component with children counts through them alone: its own model's mass is left out, and if
  // the children are all suppressed it adds nothing.
  if (children.empty()) {
    const auto model = component->GetModelDoc();
    const auto mass = model != nullptr ? model->CreateMassProperty() : nullptr;
    if (mass != nullptr) total += mass->GetMass();
    return 0;
  }
  for (const auto& child : children) {
    if (child != nullptr && !child->IsSuppressed()) SumComponentMass(child, total);
  }
  return static_cast<int>(children.size());
}

CModelDocData::ResultsVoidedHandler& VoidedHandler()
{
  // Holds one handler, null until set. Returning a reference lets SetResultsVoidedHandler replace
  // it; setting null stops the notice.
  static CModelDocData::ResultsVoidedHandler handler = nullptr;
  return handler;
}

void InvalidateResults()
{
  if (CModelDocData::ResultsVoidedHandler handler = VoidedHandler()) handler();
}

}  // namespace

double ComponentMass(const std::shared_ptr<tvk::cad::Component>& component)
{
  double total = 0.0;
  SumComponentMass(component, total);
  return total;
}

void CModelDocData::SetResultsVoidedHandler(ResultsVoidedHandler handler) { VoidedHandler() = handler; }

// Returns 1 with the record filled, otherwise 0. Record layout: centre from 0, volume 3, area 4,
// mass 5, inertia from 6, principal axes from 12, and the first nine placement values from 21.
// With the automatic flag clear, entries 0 to 20 stay the caller's.
int CModelDocData::GetMassProperties(const std::wstring& displayName, int automatic, MassRecord& record)
{
  std::shared_ptr<tvk::cad::Component> component;
  if (!FindComponent(displayName, &component)) return 0;
  const tvk::cad::Placement placement = component->GetPlacement();
  const auto model = component->GetModelDoc();
  if (model == nullptr) return 0;
  CCadContext* context = CurrentCadContext();
  const std::wstring configuration = tvk::Utf8ToWide(component->GetReferencedConfiguration());

  double total = 0.0;
  SumComponentMass(component, total);
  CMassCacheEntry* entry = context != nullptr ? context->GetMassCache().Find(component) : nullptr;
  if (entry != nullptr) {
    // The entry must match in stamp, configuration and mass. A cached mass of 2.5 against a summed
    // 2.5000001 differs by 1e-7, over the 1e-8 limit, so it is computed again. A sum of
    // practically zero skips the mass test.
    const bool serves = !entry->stale && entry->stamp == model->GetUpdateStamp() &&
                        entry->configuration == configuration &&
                        (total <= 1e-12 || std::abs(total - entry->values[5]) <= 1e-8);
    bool moved = false;
    for (std::size_t i = 0; i < placement.size() && !moved; ++i) {
      moved = std::abs(placement[i] - entry->placement[i]) > 1e-6;
    }
    // The caller's own values (automatic flag clear) are kept whatever the model's mass:
    // only a move tells that the results no longer hold, and cached values never replace
    // them.
    if (moved || (automatic && !serves)) InvalidateResults();
    // The cached values are reused, but the placement part comes from the component as it stands
    // now. The entry takes that placement too, so the next call measures a move from here.
    if (serves && automatic) {
      entry->placement = placement;
      std::copy(entry->values.begin(), entry->values.end(), record.begin());
      std::copy_n(placement.begin(), 9, record.begin() + 21);
      return 1;
    }
  }

  if (automatic) {
    std::shared_ptr<tvk::cad::MathUtility> math;
    if (context == nullptr || !context->CadAppRequest142(math)) return 0;
    const auto active = model->GetActiveConfiguration();
    // The referenced configuration must be showing before the mass property is created, or the
    // values would be those of another one. It stays active afterwards.
    if (!configuration.empty() && (active == nullptr || tvk::Utf8ToWide(active->GetName()) != configuration)) {
      model->ShowConfiguration(tvk::WideToUtf8(configuration));
    }
    const auto properties = model->CreateMassProperty();
    const auto transform = math->CreateTransform(placement.data(), placement.size());
    const auto inverse = transform != nullptr ? transform->Inverse() : nullptr;
    // Failing here leaves the record and the cache untouched, since nothing has been written yet.
    if (properties == nullptr || inverse == nullptr || !properties->SetCoordinateSystem(inverse)) return 0;
    record[3] = properties->GetVolume();
    record[4] = properties->GetSurfaceArea();
    record[5] = properties->GetMass();
    // Without mass there is no centre or inertia to read, so the record gets a zero centre, unit
    // moments and identity axes; volume and area stay as read.
    if (record[5] <= 1e-12) {
      std::fill(record.begin(), record.begin() + 3, 0.0);
      const double unit[6] = {1, 1, 1, 0, 0, 0};
      std::copy_n(unit, 6, record.begin() + 6);
      const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      std::copy_n(axes, 9, record.begin() + 12);
    } else {
      const auto centre = properties->GetCenterOfMass();
      std::copy(centre.begin(), centre.end(), record.begin());
      const auto inertia = properties->GetMomentOfInertia();
      std::copy(inertia.begin(), inertia.end(), record.begin() + 6);
      const auto axes = properties->GetPrincipalAxes();
      std::copy(axes.begin(), axes.end(), record.begin() + 12);
    }
  }
  std::copy_n(placement.begin(), 9, record.begin() + 21);

  if (context != nullptr) {
    CMassCacheEntry& stored = context->GetMassCache().Store(component);
    stored.stale = false;
    stored.configuration = configuration;
    stored.placement = placement;
    // Read after a possible configuration switch, so a stamp changed by that switch does not make
    // the new entry miss on the next call.
    stored.stamp = model->GetUpdateStamp();
    stored.modelMass = total;
    stored.path = model->GetPathName();
    std::copy_n(record.begin(), stored.values.size(), stored.values.begin());
  }
  return 1;
}

}  // namespace torvik_10102006
