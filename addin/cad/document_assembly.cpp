// The model's view of an assembly over the CAD document interfaces.
#include "addin/cad/document_assembly.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/cam_utility.h"
#include "addin/cad/entity_data.h"
#include "addin/cad/model_doc_data.h"
#include "addin/cad/entity_names.h"
#include "platform/cad/math.h"
#include "platform/texts/encoding.h"

namespace torvik_10102006 {

namespace {

// Depth-first search of the component tree for a display name.
std::shared_ptr<tvk::cad::Component> Search(const std::shared_ptr<tvk::cad::Component>& parent,
                                            const std::wstring& displayName)
{
  // A child is compared before its own subtree is entered, so among equal names the one met first
  // in this order wins. The parent passed in is not compared itself, so the root component can't
  // be found by its name.
  for (const auto& child : parent->GetChildren()) {
    if (child == nullptr) continue;
    std::wstring display;
    // The child's name is UTF-8 in CAD form, so it takes both conversions before it can equal a
    // display name: "Bielle-1" must become "Bielle<1>" first.
    CModelDocUtility::CadNameToDisplayName(tvk::Utf8ToWide(child->Name()), display);
    if (display == displayName) return child;
    if (auto found = Search(child, displayName)) return found;
  }
  return nullptr;
}

}  // namespace

CDocumentAssembly::CDocumentAssembly(std::shared_ptr<tvk::cad::ModelDoc> document) : m_document(std::move(document))
{
  // The parameter has been moved from by now, so the member is what must be handed on.
  m_data.SetModelDoc(m_document);
}

// Walks the tree anew at each call and caches nothing, so the answer follows the configuration
// active at that moment. The presence, placement and visibility methods below depend on its null
// for a missing document, configuration, root or name.
std::shared_ptr<tvk::cad::Component> CDocumentAssembly::FindComponent(const std::wstring& displayName) const
{
  if (m_document == nullptr || displayName.empty()) return nullptr;
  const auto configuration = m_document->GetActiveConfiguration();
  const auto root = configuration != nullptr ? configuration->GetRootComponent() : nullptr;
  return root != nullptr ? Search(root, displayName) : nullptr;
}

bool CDocumentAssembly::HasComponent(const std::wstring& name)
{
  return FindComponent(name) != nullptr;
}

bool CDocumentAssembly::GetComponentPlacement(const std::wstring& name, std::array<double, 16>& placement)
{
  const auto component = FindComponent(name);
  if (component == nullptr) return false;
  // Written only once the component is known; on false the caller's array keeps its values.
  placement = component->GetPlacement();
  return true;
}

bool CDocumentAssembly::SetComponentPlacement(const std::wstring& name, const std::array<double, 16>& placement)
{
  const auto component = FindComponent(name);
  // False stands both for an unknown name and for a placement the component did not take.
  return component != nullptr && component->SetPlacement(placement);
}

std::vector<std::wstring> CDocumentAssembly::GetTopLevelComponentNames()
{
  std::vector<std::wstring> names;
  m_data.GetComponentNames(names, true);
  return names;
}

bool CDocumentAssembly::IsComponentHidden(const std::wstring& name)
{
  const auto component = FindComponent(name);
  // An unknown name gives false too, so false alone does not show that a visible component exists;
  // HasComponent tells the two apart.
  return component != nullptr && component->IsHidden();
}

bool CDocumentAssembly::SetComponentHidden(const std::wstring& name, bool hidden)
{
  const auto component = FindComponent(name);
  return component != nullptr && component->SetHidden(hidden);
}

bool CDocumentAssembly::GetBoundingBox(int option, std::array<double, 6>& box)
{
  return m_document != nullptr && m_document->GetBox(option, box);
}

int CDocumentAssembly::GetUpdateStamp()
{
  // The unsigned step keeps the low 32 bits: a stamp of 4294967298 becomes 2. From 2147483648 up
  // the int comes out negative, so compare stamps for equality, not for order. Without a document
  // the stamp is 0.
  return m_document != nullptr ? static_cast<int>(static_cast<std::uint32_t>(m_document->GetUpdateStamp())) : 0;
}

void CDocumentAssembly::Refresh()
{
  if (m_document != nullptr) m_document->SetModified();
}

void CDocumentAssembly::Redraw()
{
  if (m_document != nullptr) m_document->GraphicsRedraw();
}

// The curve calls form one sequence: begin, one add per point, end. No state is kept here about an
// open curve, so the caller must keep the order and check the results.
bool CDocumentAssembly::BeginCurveThroughPoints()
{
  return m_document != nullptr && m_document->InsertCurveFileBegin();
}

bool CDocumentAssembly::AddCurvePoint(double x, double y, double z)
{
  return m_document != nullptr && m_document->InsertCurveFilePoint(x, y, z);
}

bool CDocumentAssembly::EndCurveThroughPoints()
{
  return m_document != nullptr && m_document->InsertCurveFileEnd();
}

LengthUnit CDocumentAssembly::GetLengthUnit()
{
  LengthUnit unit;
  unit.metresPerUnit = m_data.GetLengthUnit(unit.label);
  return unit;
}

int CDocumentAssembly::GetMassProperties(const std::wstring& component, int automatic, double, MassRecord& record)
{
  // The query works on a copy that starts with the caller's values, so a failure leaves the record
  // as it was. The unnamed double plays no part in the result.
  MassRecord work = record;
  if (!m_data.GetMassProperties(component, automatic, work)) return 0;
  record = work;
  return 1;
}

bool CDocumentAssembly::GetEntityDisplayText(const std::wstring& name, std::wstring& text)
{
  return m_data.GetMarkerName(name, text) != 0;
}

bool CDocumentAssembly::FindMarked(const std::wstring& name, std::shared_ptr<tvk::cad::Object>& object, int& type)
{
  // The common way from a marked name to its CAD object, used by the geometry, owner,
  // nearest-point and smooth-face methods. The marker definition comes from the current CAD
  // context, not from this object, so without a context no marked name resolves even when the
  // document is there.
  CCadContext* context = CurrentCadContext();
  if (m_document == nullptr || context == nullptr || context->GetEntityMarkerDef() == nullptr) return false;
  CEntityMarker marker(m_document, context->GetEntityMarkerDef());
  return marker.FindByQualifiedName(name, object, type);
}

bool CDocumentAssembly::GetEntityGeometry(const std::wstring& name, EntityGeometry& geometry)
{
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  if (!FindMarked(name, object, type)) return false;
  const auto component = CModelDocUtility::GetEntityComponent(object);
  // An entity that belongs to no component gets the identity, so the geometry call has a valid
  // placement in both cases.
  const tvk::cad::Placement placement = component != nullptr ? component->GetPlacement() : tvk::cad::IdentityPlacement();
  CTvkEntity::Geometry record{};
  int kind = 0;
  if (!CEntityData::GetEntityGeometry(object, type, nullptr, record.data(), &kind, placement.data())) return false;
  // The last check that can fail is behind, so a false return leaves the caller's geometry
  // untouched.
  geometry.kind = kind;
  geometry.radius = record[6];
  geometry.values = record;
  // Without a component nothing below writes the name, and one left from an earlier use of the
  // structure would remain.
  geometry.component.clear();
  if (component != nullptr) m_data.GetComponentName(component, geometry.component);
  return true;
}

bool CDocumentAssembly::GetEntityComponentName(const std::wstring& name, std::wstring& component)
{
  component.clear();
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  if (!FindMarked(name, object, type)) return false;
  std::shared_ptr<tvk::cad::Component> owner = CModelDocUtility::GetEntityComponent(object);
  if (owner == nullptr) {
    // A sketch's point or segment belongs to the component of its sketch.
    std::shared_ptr<tvk::cad::Sketch> sketch;
    // The casts give null for an object of another type, so an object that is neither point nor
    // segment leaves the sketch null and the owner unset.
    if (const auto point = tvk::cad::As<tvk::cad::SketchPoint>(object)) sketch = point->GetSketch();
    if (const auto segment = tvk::cad::As<tvk::cad::SketchSegment>(object)) sketch = segment->GetSketch();
    if (sketch != nullptr) owner = sketch->GetComponent();
  }
  if (owner != nullptr) m_data.GetComponentName(owner, component);
  // Success is judged by the name, so an owner whose name comes back empty counts as not found.
  return !component.empty();
}

bool CDocumentAssembly::NearestPointOnFace(const std::wstring& name, const std::array<double, 3>& point,
                                           std::array<double, 3>& nearest)
{
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  if (!FindMarked(name, object, type)) return false;
  const auto face = tvk::cad::As<tvk::cad::Face>(object);
  tvk::cad::Vec3 closest{};
  // The cast is null for a marked entity that is not a face. The local result keeps the caller's
  // point unchanged on failure.
  if (face == nullptr || !face->GetClosestPointOn(point, closest)) return false;
  nearest = closest;
  return true;
}

int CDocumentAssembly::SelectSmoothFaces(const std::wstring& name, double maxAngle,
                                         const std::function<bool()>& stopRequested)
{
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  if (!FindMarked(name, object, type)) return 0;
  return CCamUtility::SelectSmoothFaces(tvk::cad::As<tvk::cad::Face>(object), maxAngle, stopRequested);
}

namespace {

// The name added to one of the active assembly's highlight lists by the member given.
void AddToHighlight(const std::wstring& name, int (CModelDocData::*add)(const std::wstring&))
{
  // The name goes to the assembly data of the current context, not to this object's m_data. This
  // step only fills a list; the selection is made by HighlightLists, which is not called here.
  CCadContext* cad = CurrentCadContext();
  if (CAssemblyDocData* data = cad ? cad->GetAssemblyDocData() : nullptr) (data->*add)(name);
}

}  // namespace

void CDocumentAssembly::AddComponentToHighlight(const std::wstring& name)
{
  AddToHighlight(name, &CModelDocData::AddComponentToHighlight);
}

void CDocumentAssembly::AddMateToHighlight(const std::wstring& name)
{
  AddToHighlight(name, &CModelDocData::AddMateToHighlight);
}

void CDocumentAssembly::AddMarkedEntityToHighlight(const std::wstring& name)
{
  AddToHighlight(name, &CModelDocData::AddMarkedEntityToHighlight);
}

namespace {

// The active assembly's highlight lists emptied, each name added by the member given, then
// selected in the CAD model (after its selection when appending).
void HighlightNames(const std::vector<std::wstring>& names, int (CModelDocData::*add)(const std::wstring&),
                    bool append)
{
  CCadContext* cad = CurrentCadContext();
  CAssemblyDocData* data = cad ? cad->GetAssemblyDocData() : nullptr;
  if (data == nullptr) return;
  // Clearing must come first, or names from an earlier call would be highlighted too. With an
  // empty vector the lists stay empty and HighlightLists still runs. The append flag bears on that
  // last step alone, never on the clearing.
  data->ClearHighlightLists();
  for (const std::wstring& name : names) (data->*add)(name);
  data->HighlightLists(append);
}

}  // namespace

void CDocumentAssembly::HighlightComponents(const std::vector<std::wstring>& names)
{
  HighlightNames(names, &CModelDocData::AddComponentToHighlight, false);
}

void CDocumentAssembly::HighlightMates(const std::vector<std::wstring>& names)
{
  HighlightNames(names, &CModelDocData::AddMateToHighlight, false);
}

void CDocumentAssembly::HighlightEntities(const std::vector<std::wstring>& names, bool append)
{
  HighlightNames(names, &CModelDocData::AddMarkedEntityToHighlight, append);
}

}  // namespace torvik_10102006
