// The pure rules of stored CAD names.
#include "addin/cad/entity_names.h"

namespace torvik_10102006 {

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
    if (slash != std::wstring::npos) name = name.substr(slash + 1) + L"@" + name.substr(0, slash);
  }
  return static_cast<int>(names.size());
}

bool CEntityMarker::RenameComponent(std::wstring& storedName, int nameKind, int renameKind,
                                    const std::wstring& oldName, const std::wstring& newName)
{
  if (nameKind != kComponentName || renameKind != kComponentRename || storedName != oldName) return false;
  storedName = newName;
  return true;
}

void CModelDocUtility::CadNameToDisplayName(const std::wstring& cadName, std::wstring& displayName)
{
  const std::size_t slash = cadName.rfind(L'/');
  std::wstring name = slash != std::wstring::npos ? cadName.substr(slash + 1) : cadName;
  const std::size_t dash = name.rfind(L'-');
  if (dash != std::wstring::npos && dash + 1 < name.size() &&
      name.find_first_not_of(L"0123456789", dash + 1) == std::wstring::npos) {
    name = name.substr(0, dash) + L"<" + name.substr(dash + 1) + L">";
  }
  displayName = name;
}

}  // namespace torvik_10102006
