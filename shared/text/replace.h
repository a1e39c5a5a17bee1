// Small helpers on wide texts that every library formats its labels with: every occurrence of
// a placeholder replaced, and a text of a list read safely past its end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tvk::text {

/// Replaces every occurrence of `what` in `text` by `with`, left to right, never inside what
/// was put in; an empty `what` changes nothing.
inline void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

/// The text at `index` of the list, or an empty text past its end.
inline std::wstring At(const std::vector<std::wstring>& texts, std::size_t index)
{
  return index < texts.size() ? texts[index] : std::wstring();
}

}  // namespace tvk::text
