// The context menu as a model: a titled popup of items (id, text, greyed, checked) and
// separators that the tree turns into a real menu and tests read directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// One entry of a popup: a command (id not 0), a sub-popup (id 0, a text and children) or
/// a separator (id 0, no text, no children).
struct CMenuItem {
  CMenuItem() = default;
  CMenuItem(std::uint32_t itemId, std::wstring itemText, bool isGreyed = false, bool isChecked = false)
      : id(itemId), text(std::move(itemText)), greyed(isGreyed), checked(isChecked)
  {
  }

  std::uint32_t id = 0;
  std::wstring text;
  bool greyed = false;
  bool checked = false;
  std::vector<CMenuItem> children;

  bool IsSeparator() const { return id == 0 && text.empty() && children.empty(); }
  bool IsPopup() const { return id == 0 && !children.empty(); }
};

/// A sub-popup entry.
CMenuItem MenuPopup(std::wstring text, std::vector<CMenuItem> children);

/// A context menu: the resource's identifier and name, and the items of its first popup.
class CMenuModel {
 public:
  CMenuModel(std::uint32_t resourceId, std::wstring title, std::vector<CMenuItem> items);

  std::uint32_t ResourceId() const { return m_resourceId; }
  const std::wstring& Title() const { return m_title; }
  const std::vector<CMenuItem>& Items() const { return m_items; }

  /// The item with that command id, at any depth, or null.
  const CMenuItem* Find(std::uint32_t id) const;
  bool Contains(std::uint32_t id) const { return Find(id) != nullptr; }
  /// Greys (or enables) the item; nothing when absent.
  void Grey(std::uint32_t id, bool greyed = true);
  void Check(std::uint32_t id, bool checked = true);
  void SetText(std::uint32_t id, const std::wstring& text);
  /// Removes the item at any depth, and the separator it leaves at the end of its popup;
  /// nothing when absent.
  void Remove(std::uint32_t id);
  /// Inserts an item at a position of the popup (clamped to the end).
  void InsertAt(std::size_t position, const CMenuItem& item);
  /// Appends an item.
  void Append(const CMenuItem& item) { m_items.push_back(item); }

 private:
  CMenuItem* find(std::uint32_t id);

  std::uint32_t m_resourceId;
  std::wstring m_title;
  std::vector<CMenuItem> m_items;
};

}  // namespace torvik_10102006
