// The model's view of an assembly over the CAD document interfaces.
#include "addin/cad/document_assembly.h"

#include "addin/cad/entity_names.h"
#include "platform/texts/encoding.h"

namespace torvik_10102006 {

namespace {

// Depth-first search of the component tree for a display name.
std::shared_ptr<tvk::cad::Component> Search(const std::shared_ptr<tvk::cad::Component>& parent,
                                            const std::wstring& displayName)
{
  for (const auto& child : parent->GetChildren()) {
    if (child == nullptr) continue;
    std::wstring display;
    CModelDocUtility::CadNameToDisplayName(tvk::Utf8ToWide(child->Name()), display);
    if (display == displayName) return child;
    if (auto found = Search(child, displayName)) return found;
  }
  return nullptr;
}

}  // namespace

CDocumentAssembly::CDocumentAssembly(std::shared_ptr<tvk::cad::ModelDoc> document) : m_document(std::move(document)) {}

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
  placement = component->GetPlacement();
  return true;
}

bool CDocumentAssembly::GetBoundingBox(int option, std::array<double, 6>& box)
{
  return m_document != nullptr && m_document->GetBox(option, box);
}

int CDocumentAssembly::GetUpdateStamp()
{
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

LengthUnit CDocumentAssembly::GetLengthUnit()
{
  const auto& info = tvk::cad::LengthUnitByCode(m_document != nullptr ? m_document->GetLengthUnit() : tvk::cad::kUnitMetre);
  return LengthUnit{info.to_metres, tvk::Utf8ToWide(info.name)};
}

int CDocumentAssembly::GetMassProperties(const std::wstring&, int, double, MassRecord&)
{
  return 0;
}

bool CDocumentAssembly::FindFrame(const std::vector<std::wstring>&, std::vector<std::uint16_t>&, std::array<double, 12>&)
{
  return false;
}

bool CDocumentAssembly::GetEntityDisplayText(const std::wstring&, std::wstring&)
{
  return false;
}

}  // namespace torvik_10102006
