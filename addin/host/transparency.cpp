// Component transparency: the part's component found in the active assembly, its material
// values saved, replaced and given back.
#include "addin/host/transparency.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "addin/model/part.h"
#include "platform/cad/interfaces.h"

namespace torvik_10102006 {

// Works on the component found through the current CAD context's assembly data. The record is
// emptied before anything else, so one that still holds a component must pass through
// RestoreComponentMaterial first, or its saved values are lost.
void SetComponentTransparent(const CPart& part, CComponentTransparency& record)
{
  record = {};
  CCadContext* cad = CurrentCadContext();
  CAssemblyDocData* data = cad != nullptr ? cad->GetAssemblyDocData() : nullptr;
  std::shared_ptr<tvk::cad::Component> component;
  if (data == nullptr || !data->FindComponent(part.GetComponentName(), &component) || component == nullptr) return;
  // Kept before the appearance is read: when GetAppearance fails, the record still names the
  // component with no saved values, which tells the restore to remove the material instead of
  // setting one.
  record.component = component;
  tvk::cad::Appearance own{};
  if (component->GetAppearance(own)) record.saved = own;
  const double red = record.saved ? (*record.saved)[0] : 0.75;
  const double green = record.saved ? (*record.saved)[1] : 0.75;
  const double blue = record.saved ? (*record.saved)[2] : 0.75;
  component->SetMaterialValues({red, green, blue, 1.0, 1.0, 1.0, 0.4, 0.8, 0.0});
}

void RestoreComponentMaterial(CComponentTransparency& record)
{
  if (record.component == nullptr) return;
  if (record.saved) {
    record.component->SetMaterialValues(*record.saved);
  } else {
    record.component->RemoveMaterialValues();
  }
  // Emptied so that a second call does nothing.
  record = {};
}

}  // namespace torvik_10102006
