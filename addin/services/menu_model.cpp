// The context menu model: lookup, greying, removal and insertion of popup items.
#include "addin/services/menu_model.h"

#include <algorithm>

namespace torvik_10102006 {

CMenuModel::CMenuModel(std::uint32_t resourceId, std::wstring title, std::vector<CMenuItem> items)
    : m_resourceId(resourceId), m_title(std::move(title)), m_items(std::move(items))
{
}

CMenuItem MenuPopup(std::wstring text, std::vector<CMenuItem> children)
{
  CMenuItem popup{0, std::move(text)};
  popup.children = std::move(children);
  return popup;
}

namespace {
CMenuItem* FindIn(std::vector<CMenuItem>& items, std::uint32_t id)
{
  // Depth first: an item is tested before its children, and the first match wins when an id occurs
  // twice. The pointer leads into the vector, so inserting or removing items can invalidate it.
  for (CMenuItem& item : items) {
    if (item.id == id) return &item;
    if (CMenuItem* found = FindIn(item.children, id)) return found;
  }
  return nullptr;
}

void RemoveFrom(std::vector<CMenuItem>& items, std::uint32_t id)
{
  // The size tells whether this level lost an item; a popup that lost none keeps its trailing
  // separator.
  const std::size_t before = items.size();
  std::erase_if(items, [id](const CMenuItem& i) { return i.id == id; });
  // A popup does not end on the separator that stood before the item gone.
  if (items.size() != before && !items.empty() && items.back().IsSeparator()) items.pop_back();
  // The descent goes on after a match, so every item with the id goes, at all depths.
  for (CMenuItem& item : items) RemoveFrom(item.children, id);
}
}  // namespace

CMenuItem* CMenuModel::find(std::uint32_t id)
{
  // Separators and sub-popups share id 0, so a search for it would return the first of them.
  return id == 0 ? nullptr : FindIn(m_items, id);
}

const CMenuItem* CMenuModel::Find(std::uint32_t id) const
{
  return const_cast<CMenuModel*>(this)->find(id);
}

void CMenuModel::Grey(std::uint32_t id, bool greyed)
{
  if (CMenuItem* item = find(id)) item->greyed = greyed;
}

void CMenuModel::Check(std::uint32_t id, bool checked)
{
  if (CMenuItem* item = find(id)) item->checked = checked;
}

void CMenuModel::SetText(std::uint32_t id, const std::wstring& text)
{
  if (CMenuItem* item = find(id)) item->text = text;
}

void CMenuModel::Remove(std::uint32_t id)
{
  // Id 0 would strip every separator and sub-popup from the menu.
  if (id != 0) RemoveFrom(m_items, id);
}

void CMenuModel::InsertAt(std::size_t position, const CMenuItem& item)
{
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_items.size())), item);
}

}  // namespace torvik_10102006
