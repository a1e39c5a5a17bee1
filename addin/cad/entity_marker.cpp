// The entity marker: names that last for faces, edges and vertices (attributes of the
// add-in's definition), feature and sketch item names, and their lookup.
#include "addin/cad/entity_names.h"

#include "platform/texts/encoding.h"

#include <cwctype>
#include <ctime>

namespace torvik_10102006 {

namespace {

using tvk::cad::As;

// Process-wide counter of the marker names made here.
int g_markerCounter = 0;

// The kind word of a stored sketch item: segment type, or -1 for a sketch point; -2 when
// the word is none of them.
int SketchItemType(const std::wstring& word)
{
  // The words are matched whole and by exact case. "Point" shares the table but is no segment
  // type, so its -1 sends FindByQualifiedName to the sketch's point list instead of its segments.
  static const struct {
    const wchar_t* word;
    int type;
  } kWords[] = {{L"Ligne", tvk::cad::kSegLine},   {L"Arc", tvk::cad::kSegArc},
                {L"Ellipse", tvk::cad::kSegEllipse}, {L"Spline", tvk::cad::kSegSpline},
                {L"Texte", tvk::cad::kSegText},   {L"Parabole", tvk::cad::kSegParabola},
                {L"Point", -1}};
  for (const auto& row : kWords) {
    if (word == row.word) return row.type;
  }
  return -2;
}

}  // namespace

// Either pointer may be null: the methods that need one test it and return false, or do nothing in
// the case of DeleteMarkers.
CEntityMarker::CEntityMarker(std::shared_ptr<tvk::cad::ModelDoc> document,
                             std::shared_ptr<tvk::cad::AttributeDef> definition)
    : m_document(std::move(document)), m_definition(std::move(definition))
{
}

CEntityMarker::~CEntityMarker() = default;

std::shared_ptr<tvk::cad::AttributeDef> CEntityMarker::DefineMarkerAttribute(
    const std::shared_ptr<tvk::cad::Application>& app)
{
  if (app == nullptr) return nullptr;
  auto definition = app->DefineAttribute(kDefinitionName);
  if (definition == nullptr) return nullptr;
  // The parameter is added before Register, so the registered definition already carries it.
  // CreateMarker later writes the selection type into it and FindAttributeEntity reads it back.
  definition->AddParameter(kParameterName, 0, 0.0, 0);
  if (!definition->Register()) return nullptr;
  return definition;
}

// Two ways to a name: reference geometry and sketch items are named by text alone and leave the
// document untouched, while any other selection type must be an Entity and goes to CreateMarker,
// which may add an attribute to the document.
bool CEntityMarker::MarkEntity(const std::shared_ptr<tvk::cad::Object>& object, int selectionType,
                               const std::wstring* displayName, std::wstring& name, int option)
{
  if (m_document == nullptr || m_definition == nullptr || object == nullptr) return false;
  switch (selectionType) {
    case tvk::cad::kSelRefPlane:
    case tvk::cad::kSelRefAxis:
    case tvk::cad::kSelSketch:
    case tvk::cad::kSelSketchSegment:
    case tvk::cad::kSelSketchPoint:
    case tvk::cad::kSelExtSketchSegment:
    case tvk::cad::kSelExtSketchPoint: {
      if (displayName != nullptr) {
        // Splitting and joining again gives every result at least one "@".
        // "Plan<Ligne3@Esquisse1>" is cut to "Ligne3@Esquisse1" and comes back the same, while a
        // bare "Plan1" becomes "Plan1@".
        std::wstring text = ExtractInstance(*displayName);
        std::wstring component;
        SplitQualifiedName(text, component);
        FormatQualifiedName(text, component, name);
        return true;
      }
      std::wstring feature;
      if (!CModelDocUtility::GetFeatureName(object, feature)) return false;
      std::wstring component;
      CModelDocUtility::GetEntityComponentName(object, component);
      // An object without a component leaves that part empty, giving "Plan1@". FindByQualifiedName
      // takes the empty part as the marker's own document, so the name still resolves.
      FormatQualifiedName(feature, component, name);
      return true;
    }
    default: break;
  }
  const auto entity = As<tvk::cad::Entity>(object);
  return entity != nullptr && CreateMarker(entity, selectionType, name, option);
}

bool CEntityMarker::CreateMarker(const std::shared_ptr<tvk::cad::Entity>& entity, int selectionType,
                                 std::wstring& name, int option)
{
  if (m_document == nullptr || m_definition == nullptr || entity == nullptr) return false;
  // An entity already marked keeps its name, so marking it twice gives the same text and adds
  // nothing. The selection type and option passed this time are then ignored.
  if (const auto existing = entity->FindAttribute(m_definition, 0)) {
    name = tvk::Utf8ToWide(existing->Name());
    return true;
  }
  // The counter starts again with each process: a name the document already holds (a
  // marker made in the same second by an earlier session) is skipped.
  const long long now = static_cast<long long>(std::time(nullptr));
  std::string text;
  // The counter advances on every try, taken or not, so each pass tests a different name. With a
  // time of 1000 and a counter at 7, the tries are "Tvk10007", then "Tvk10008".
  do {
    text = "Tvk" + std::to_string(now) + std::to_string(g_markerCounter++);
  } while (m_document->FeatureByName(text) != nullptr);
  const auto instance = m_definition->CreateInstance(m_document, entity, text, option, 2);
  if (instance == nullptr) return false;
  name = tvk::Utf8ToWide(text);
  // The selection type is stored as a double in the marker itself, so a later lookup by name can
  // tell what kind of entity it designates without examining its geometry.
  const auto parameter = instance->GetParameter(kParameterName);
  return parameter != nullptr && parameter->SetDoubleValue(static_cast<double>(selectionType));
}

// The last "@" decides where to search: an empty component means m_document, otherwise the model
// of the component found at that path. In that model a remaining "@" means a sketch item, and its
// absence a marker or a named feature. object is emptied first, so a failed lookup leaves it null.
bool CEntityMarker::FindByQualifiedName(const std::wstring& name, std::shared_ptr<tvk::cad::Object>& object,
                                        int& selectionType)
{
  object.reset();
  std::wstring entityPart = name;
  std::wstring componentPart;
  // Only the last "@" is split off here: "Ligne3@Esquisse1@Sub-1/Pin-3" leaves "Ligne3@Esquisse1"
  // as the entity part and "Sub-1/Pin-3" as the component path.
  SplitQualifiedName(entityPart, componentPart);
  if (componentPart.empty()) return FindMarkedEntity(entityPart, object, selectionType, m_document);
  const auto component = CModelDocUtility::FindComponentByPath(m_document, componentPart);
  const auto model = component != nullptr ? component->GetModelDoc() : nullptr;
  if (model == nullptr) return false;
  const std::size_t at = entityPart.find(L'@');
  if (at == std::wstring::npos) return FindMarkedEntity(entityPart, object, selectionType, model);

  // A sketch item: kind word and number, "@", the sketch's name.
  const std::wstring item = entityPart.substr(0, at);
  const auto feature = CModelDocUtility::FindFeature(model, entityPart.substr(at + 1));
  const auto sketch = feature != nullptr ? As<tvk::cad::Sketch>(feature->GetSpecificFeature()) : nullptr;
  if (sketch == nullptr) return false;
  // The first digit separates word from number: "Ligne12" gives the word "Ligne" and the number
  // 12. An item without digits is refused.
  std::size_t digits = 0;
  while (digits < item.size() && !std::iswdigit(item[digits])) ++digits;
  if (digits == item.size()) return false;
  const int type = SketchItemType(item.substr(0, digits));
  if (type == -2) return false;
  long number = 0;
  for (std::size_t i = digits; i < item.size(); ++i) {
    // The limit is tested before multiplying, so number can reach at most 100000000 * 10 + 9,
    // which fits a 32-bit long. A non-digit after the number, as in "Ligne12a", refuses the whole
    // name.
    if (!std::iswdigit(item[i]) || number > 100000000L) return false;
    number = number * 10 + (item[i] - L'0');
  }
  if (type == -1) {
    for (const auto& point : sketch->GetPoints()) {
      // The number in the name is compared with the second element of the item's ID; the first is
      // not looked at.
      if (point != nullptr && point->GetID()[1] == number) {
        object = point;
        selectionType = tvk::cad::kSelExtSketchPoint;
        return true;
      }
    }
    return false;
  }
  for (const auto& segment : sketch->GetSegments()) {
    // The type must match as well as the number, so "Ligne12" never returns an arc whose ID also
    // holds 12.
    if (segment != nullptr && segment->GetSegmentType() == type && segment->GetID()[1] == number) {
      object = segment;
      selectionType = tvk::cad::kSelExtSketchSegment;
      return true;
    }
  }
  return false;
}

// Tries the feature as a marker first, then by its type name. object and selectionType are
// meaningful only when the result is true.
bool CEntityMarker::FindMarkedEntity(const std::wstring& name, std::shared_ptr<tvk::cad::Object>& object,
                                     int& selectionType, const std::shared_ptr<tvk::cad::ModelDoc>& document)
{
  if (document == nullptr || m_definition == nullptr) return false;
  const auto feature = CModelDocUtility::FindFeature(document, name);
  if (feature == nullptr) return false;
  std::shared_ptr<tvk::cad::Entity> entity;
  const int found = FindAttributeEntity(feature, entity, selectionType);
  if (found == 1) {
    object = entity;
    return true;
  }
  // A 2 means a marker that lacks its entity or parameter; it ends the search. Only a 0 goes on to
  // the comparison of type names.
  if (found != 0) return false;
  const std::string type = feature->GetTypeName();
  if (type == tvk::cad::kFeatureSketch) {
    selectionType = tvk::cad::kSelSketch;
  } else if (type == tvk::cad::kFeatureRefPlane) {
    selectionType = tvk::cad::kSelRefPlane;
  } else if (type == tvk::cad::kFeatureRefAxis) {
    selectionType = tvk::cad::kSelRefAxis;
  } else {
    return false;
  }
  // Here object is the feature itself, not the sketch, plane or axis behind it, whereas a marker
  // yields the entity it is attached to.
  object = feature;
  return true;
}

// Relies on the value CreateMarker stored: the double is cast back to the integer selection type.
// selectionType is written only when the result is 1.
int CEntityMarker::FindAttributeEntity(const std::shared_ptr<tvk::cad::Feature>& feature,
                                       std::shared_ptr<tvk::cad::Entity>& entity, int& selectionType)
{
  if (feature == nullptr || feature->GetTypeName() != tvk::cad::kFeatureAttribute) return 0;
  const auto attribute = As<tvk::cad::Attribute>(feature->GetSpecificFeature());
  if (attribute == nullptr) return 0;
  entity = attribute->GetEntity();
  const auto parameter = attribute->GetParameter(kParameterName);
  if (entity == nullptr || parameter == nullptr) {
    // The entity may have been found while the parameter was not, so it is dropped to keep callers
    // from receiving half a result.
    entity.reset();
    return 2;
  }
  selectionType = static_cast<int>(parameter->GetDoubleValue());
  return 1;
}

bool CEntityMarker::IsMarkerAttribute(const std::shared_ptr<tvk::cad::Feature>& feature)
{
  if (feature == nullptr || feature->GetTypeName() != tvk::cad::kFeatureAttribute) return false;
  const auto attribute = As<tvk::cad::Attribute>(feature->GetSpecificFeature());
  // The parameter's presence is the whole test and the entity is not consulted. A marker whose
  // entity is gone, for which FindAttributeEntity gives 2, is therefore still listed by
  // ListMarkers and can be passed to DeleteMarkers.
  return attribute != nullptr && attribute->GetParameter(kParameterName) != nullptr;
}

bool CEntityMarker::ListMarkers(std::vector<std::wstring>& names)
{
  names.clear();
  if (m_document == nullptr) return false;
  for (const auto& feature : m_document->GetFeatures()) {
    if (IsMarkerAttribute(feature)) names.push_back(tvk::Utf8ToWide(feature->Name()));
  }
  return true;
}

void CEntityMarker::DeleteMarkers(const std::vector<std::wstring>& names)
{
  if (m_document == nullptr || names.empty()) return;
  // DeleteSelection acts on whatever is selected, so the current selection must be emptied first
  // or the user's own picks would be deleted along with the markers. An empty list returns before
  // this and leaves the selection alone.
  m_document->ClearSelection();
  for (const auto& name : names) {
    m_document->SelectByID(tvk::WideToUtf8(name), tvk::cad::kSelectWordAttribute, 0, 0, 0, true, 0);
  }
  m_document->DeleteSelection();
}

}  // namespace torvik_10102006
