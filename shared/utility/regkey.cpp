// The registry key wrapper: key handles as scope and path, every operation forwarded to the
// settings store.
#include "shared/utility/regkey.h"

#include <algorithm>
#include <cstring>

namespace {

// parent\subKey, without a separator when either part is empty.
std::wstring joinPath(const std::wstring& parent, const std::wstring& subKey)
{
  // An empty parent path is a root of the scope. Joining it with a backslash would give a path
  // that starts with a separator, so parent "" and sub-key "A" give "A", while "A" and "B" give
  // "A\B".
  if (parent.empty()) return subKey;
  if (subKey.empty()) return parent;
  return parent + L"\\" + subKey;
}

}  // namespace

CKey::~CKey() { Close(); }

bool CKey::Create(const HKEY& parent, const std::wstring& subKey)
{
  // The former key is dropped before anything can fail, so false leaves the object closed. The
  // parent must not be this object's own handle, because it is read after this.
  Close();
  if (!parent) return false;
  const std::wstring path = joinPath(parent.path, subKey);
  if (!tvk::settings::CreateKey(parent.scope, path)) return false;
  m_hKey = HKEY{parent.scope, path, true};
  return true;
}

bool CKey::Open(const HKEY& parent, const std::wstring& subKey, bool create)
{
  Close();
  if (!parent) return false;
  const std::wstring path = joinPath(parent.path, subKey);
  if (tvk::settings::KeyExists(parent.scope, path)) {
    m_hKey = HKEY{parent.scope, path, true};
    return true;
  }
  // With create false the store is left as it was. Create joins the path again from the same
  // parent.
  return create && Create(parent, subKey);
}

void CKey::Close() { m_hKey = HKEY{}; }

bool CKey::SetStringValue(const std::wstring& text, const std::wstring& valueName)
{
  return m_hKey && tvk::settings::SetString(m_hKey.scope, m_hKey.path, valueName, text);
}

bool CKey::GetStringValue(std::wstring& s, const std::wstring& valueName)
{
  // Emptied before the first test, so that no failure leaves old text in s.
  s.clear();
  if (!m_hKey) return false;
  const auto value = tvk::settings::GetString(m_hKey.scope, m_hKey.path, valueName);
  if (!value) return false;
  s = *value;
  return true;
}

bool CKey::SetBinaryValue(const void* data, std::uint32_t size, const std::wstring& valueName)
{
  // A null pointer is accepted only with size 0, which writes an empty value.
  if (!m_hKey || (data == nullptr && size > 0)) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return tvk::settings::SetBinary(m_hKey.scope, m_hKey.path, valueName,
                                  std::vector<std::uint8_t>(bytes, bytes + size));
}

bool CKey::GetBinaryValue(void* buffer, std::uint32_t size, const std::wstring& valueName)
{
  if (!m_hKey || (buffer == nullptr && size > 0)) return false;
  const auto value = tvk::settings::GetBinary(m_hKey.scope, m_hKey.path, valueName);
  if (!value) return false;
  // The shorter length wins, and the result is true either way. With size 8 and a stored value of
  // 4 bytes, bytes 4 to 7 of the buffer keep their content.
  const std::size_t count = std::min<std::size_t>(size, value->size());
  if (count > 0) std::memcpy(buffer, value->data(), count);
  return true;
}

bool CKey::ReadSubKeys(std::vector<std::wstring>& names)
{
  if (!m_hKey) return false;
  const std::vector<std::wstring> subKeys = tvk::settings::SubKeys(m_hKey.scope, m_hKey.path);
  // Earlier entries of names stay, but the result speaks only of the sub-keys found by this call.
  names.insert(names.end(), subKeys.begin(), subKeys.end());
  return !subKeys.empty();
}
