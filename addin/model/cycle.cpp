// The chain: links, polyline, texts and menu.
#include "addin/model/cycle.h"

#include "addin/model/link.h"
#include "addin/model/options.h"

namespace torvik_10102006 {

// Keeps an ordered list of references to links and turns it into the points of a polyline. AddLink
// fills the list and MarkClosed sets the state and the name; BuildPolyline has to run after both,
// because neither of them refreshes the points. A reference that no longer gives a link is passed
// over in the polyline and in the text.
CCycle::CCycle() : CTvkObject(kTypeCycle)
{
  m_strName = L"Chaine ouverte";
  m_uDisplay &= ~1u;
  m_colour = COptions::GetChainColour();
}

CCycle::~CCycle() = default;

void CCycle::MarkClosed()
{
  m_closed = 1;
  m_strName = L"Cycle";
}

void CCycle::AddLink(CLink* link)
{
  m_links.push_back(CTvkRef(link));
}

void CCycle::BuildPolyline()
{
  m_polyline.clear();
  for (const CTvkRef& ref : m_links) {
    if (auto* link = static_cast<CLink*>(ref.Get())) {
      m_polyline.push_back(link->GetPoint());
      m_polyline.push_back(link->GetSecondPoint());
    }
  }
  // Going back to the first link closes the drawing. Links A and B give four points while open,
  // and six when closed: A1 A2 B1 B2 A1 A2.
  if (m_closed && !m_links.empty()) {
    if (auto* first = static_cast<CLink*>(m_links.front().Get())) {
      m_polyline.push_back(first->GetPoint());
      m_polyline.push_back(first->GetSecondPoint());
    }
  }
}

std::wstring& CCycle::GetProperties(std::wstring& text)
{
  text += L"\nNom : " + m_strName;
  text += std::wstring(L"\nType : ") + (m_closed ? L"Fermé (cycle)" : L"Ouvert");
  text += L"\nLiaisons :";
  for (const CTvkRef& ref : m_links) {
    if (CTvkObject* link = ref.Get()) text += L"\n - " + link->GetName();
  }
  return CTvkObject::GetProperties(text);
}

std::unique_ptr<CMenuModel> CCycle::GetContextMenu()
{
  return std::make_unique<CMenuModel>(0, L"CYCLE",
                                      std::vector<CMenuItem>{CMenuItem(kCmdProperties, L"Propriétés..."),
                                                             CMenuItem(kCmdShowSymbols, L"Afficher symbole"),
                                                             CMenuItem(kCmdHideSymbols, L"Cacher symbole")});
}

}  // namespace torvik_10102006
