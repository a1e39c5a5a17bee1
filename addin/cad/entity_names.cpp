// The rules of stored CAD names and the helpers on component paths and features.
#include "addin/cad/entity_names.h"

#include "platform/texts/encoding.h"

#include <algorithm>

namespace torvik_10102006 {

// "Ligne3@Esquisse1@Pin-3" becomes "Ligne3@Esquisse1" and "Pin-3". A name ending in "@" and a name
// without one both give an empty component, so callers cannot tell them apart. The component is
// copied out before the erase removes it.
void CEntityMarker::SplitQualifiedName(std::wstring& text, std::wstring& component)
{
  const std::size_t at = text.rfind(L'@');
  if (at == std::wstring::npos) {
    component.clear();
    return;
  }
  component = text.substr(at + 1);
  text.erase(at);
}

// The end is cut at the last ">" and the start at the first "<", so inner brackets survive:
// "A<B<1>>" gives "B<1>". Text with neither sign comes back unchanged.
std::wstring CEntityMarker::ExtractInstance(const std::wstring& text)
{
  std::wstring cut = text;
  const std::size_t close = cut.rfind(L'>');
  if (close != std::wstring::npos) cut.erase(close);
  const std::size_t open = cut.find(L'<');
  return open != std::wstring::npos ? cut.substr(open + 1) : cut;
}

void CEntityMarker::FormatQualifiedName(const std::wstring& entity, const std::wstring& component, std::wstring& out)
{
  // The joined text is complete before it is assigned, so out may be the same string as entity or
  // component. The "@" is written even for an empty component, and SplitQualifiedName undoes the
  // join as long as the component itself holds no "@".
  out = entity + L"@" + component;
}

std::wstring CEntityMarker::GetComponentPart(const std::wstring& qualifiedName)
{
  std::wstring text = qualifiedName;
  std::wstring component;
  SplitQualifiedName(text, component);
  return component;
}

int CEntityMarker::ConvertLegacyNames(std::vector<std::wstring>& names)
{
  for (std::wstring& name : names) {
    const std::size_t slash = name.rfind(L'/');
    // "Sub-1/Pin-3/Face1" becomes "Face1@Sub-1/Pin-3". The result can still hold "/", and a second
    // pass would turn it into "Pin-3@Face1@Sub-1", so only names in the older form may be passed.
    // The returned count includes names left as they were.
    if (slash != std::wstring::npos) name = name.substr(slash + 1) + L"@" + name.substr(0, slash);
  }
  return static_cast<int>(names.size());
}

bool CEntityMarker::RenameComponent(std::wstring& storedName, int nameKind, int renameKind,
                                    const std::wstring& oldName, const std::wstring& newName)
{
  // The whole stored text must equal oldName; a path that merely contains it, such as
  // "Sub-1/Pin-3" for "Pin-3", is left alone.
  if (nameKind != kComponentName || renameKind != kComponentRename || storedName != oldName) return false;
  storedName = newName;
  return true;
}

void CModelDocUtility::CadNameToDisplayName(const std::wstring& cadName, std::wstring& displayName)
{
  std::wstring name = cadName;
  if (!name.empty() && name.front() == L'/') name.erase(0, 1);
  const std::size_t slash = name.find(L'/');
  if (slash != std::wstring::npos) name.erase(slash);
  // The last dash is taken because the component's own name may hold others: "Left-Arm-2" gives
  // "Left-Arm<2>". The path was cut down to its first piece before this, so a dash in a deeper
  // piece cannot be picked.
  const std::size_t dash = name.rfind(L'-');
  if (dash != std::wstring::npos) name = name.substr(0, dash) + L"<" + name.substr(dash + 1) + L">";
  displayName = name;
}

void CModelDocUtility::DisplayNameToCadName(const std::wstring& displayName, std::wstring& cadName)
{
  const std::size_t open = displayName.rfind(L'<');
  if (open == std::wstring::npos) {
    cadName = displayName;
    return;
  }
  std::wstring name = displayName;
  // One character replaces another, so the length is unchanged and open can still be compared with
  // the position of ">". "Bracket<2>" passes through "Bracket-2>", and the erase then drops the
  // ">" and anything after it.
  name[open] = L'-';
  const std::size_t close = name.rfind(L'>');
  if (close != std::wstring::npos && close > open) name.erase(close);
  cadName = name;
}

// Consumes one piece of the path per call: "Sub-1/Pin-3" finds the child "Sub-1", then calls
// itself on that child with "Pin-3".
std::shared_ptr<tvk::cad::Component> CModelDocUtility::FindChildComponent(
    const std::shared_ptr<tvk::cad::Component>& component, const std::wstring& path)
{
  if (component == nullptr) return nullptr;
  const std::size_t slash = path.find(L'/');
  const std::string first = tvk::WideToUtf8(path.substr(0, slash));
  for (const auto& child : component->GetChildren()) {
    if (child == nullptr) continue;
    const std::string name = child->Name();
    const std::size_t last = name.rfind('/');
    // A child's name may carry the path of its parents, so only what follows its last "/" is
    // compared with the piece.
    if ((last == std::string::npos ? name : name.substr(last + 1)) != first) continue;
    if (slash == std::wstring::npos) return child;
    return FindChildComponent(child, path.substr(slash + 1));
  }
  return nullptr;
}

std::shared_ptr<tvk::cad::Component> CModelDocUtility::FindComponentByPath(
    const std::shared_ptr<tvk::cad::ModelDoc>& document, const std::wstring& path)
{
  if (document == nullptr) return nullptr;
  const auto configuration = document->GetActiveConfiguration();
  const auto root = configuration != nullptr ? configuration->GetRootComponent() : nullptr;
  // A leading "/" is dropped, since it would otherwise make an empty first piece. A missing
  // configuration or root reaches FindChildComponent as null and gives null.
  const std::wstring relative = !path.empty() && path.front() == L'/' ? path.substr(1) : path;
  return FindChildComponent(root, relative);
}

int CModelDocUtility::GetComponentTransform(const std::shared_ptr<tvk::cad::ModelDoc>& document,
                                           const std::wstring& path, std::unique_ptr<double[]>& placement)
{
  // Any array the caller held is released before the search, so a failure never leaves an old
  // placement behind. On success the caller owns the new copy.
  placement.reset();
  const auto component = FindComponentByPath(document, path);
  if (component == nullptr) return 0;
  const tvk::cad::Placement values = component->GetPlacement();
  placement = std::make_unique<double[]>(values.size());
  std::copy(values.begin(), values.end(), placement.get());
  return 1;
}

std::shared_ptr<tvk::cad::Feature> CModelDocUtility::FindFeature(const std::shared_ptr<tvk::cad::ModelDoc>& document,
                                                                 const std::wstring& name)
{
  if (document == nullptr) return nullptr;
  const int type = document->GetType();
  if (type != tvk::cad::kDocPart && type != tvk::cad::kDocAssembly) return nullptr;
  return document->FeatureByName(tvk::WideToUtf8(name));
}

int CModelDocUtility::GetFeatureName(const std::shared_ptr<tvk::cad::Object>& object, std::wstring& name)
{
  name.clear();
  // The feature test comes first, so objects such as those FindMarkedEntity returns for sketches
  // and planes are named directly. Sketch segments and points that are none of the types tested
  // here end with 0 and an empty name.
  if (const auto feature = tvk::cad::As<tvk::cad::Feature>(object)) {
    name = tvk::Utf8ToWide(feature->Name());
    return 1;
  }
  // A plane, axis or sketch reached as an entity rather than through its feature.
  if (const auto sketch = tvk::cad::As<tvk::cad::Sketch>(object)) {
    name = tvk::Utf8ToWide(sketch->Name());
    return 1;
  }
  if (tvk::cad::As<tvk::cad::RefPlane>(object) != nullptr || tvk::cad::As<tvk::cad::RefAxis>(object) != nullptr) {
    name = tvk::Utf8ToWide(tvk::cad::As<tvk::cad::Entity>(object)->ModelName());
    return 1;
  }
  return 0;
}

std::shared_ptr<tvk::cad::Component> CModelDocUtility::GetEntityComponent(const std::shared_ptr<tvk::cad::Object>& object)
{
  const auto entity = tvk::cad::As<tvk::cad::Entity>(object);
  return entity != nullptr ? entity->GetComponent() : nullptr;
}

int CModelDocUtility::GetEntityComponentName(const std::shared_ptr<tvk::cad::Object>& object, std::wstring& name)
{
  const auto component = GetEntityComponent(object);
  // No component is not an error: the empty text becomes the empty component part of the qualified
  // name built by MarkEntity.
  name = component != nullptr ? tvk::Utf8ToWide(component->Name()) : std::wstring();
  return 1;
}

}  // namespace torvik_10102006
