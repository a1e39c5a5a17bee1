// The registry key wrapper over the settings store: a key handle (scope and path) that is
// created or opened, then read and written by value name.
#pragma once

#include "platform/settings/settings.h"

#include <cstdint>
#include <string>
#include <vector>

/// A key handle: the scope and the key path; a null handle is not open.
struct HKEY {
  tvk::settings::Scope scope = tvk::settings::Scope::User;
  std::wstring path;
  bool open = false;

  explicit operator bool() const { return open; }
};

/// The two roots the system uses.
inline const HKEY HKEY_CURRENT_USER{tvk::settings::Scope::User, L"", true};
inline const HKEY HKEY_LOCAL_MACHINE{tvk::settings::Scope::Machine, L"", true};

/// One key of the settings store. Copies share the key (a handle here owns nothing, so
/// closing one copy does not close the other).
class CKey {
 public:
  CKey() = default;
  virtual ~CKey();

  /// Creates the key parent\subKey (and its missing ancestors) or opens it; true on success.
  bool Create(const HKEY& parent, const std::wstring& subKey);
  /// Opens parent\subKey when it exists; otherwise, when create is true, Create; true on success.
  bool Open(const HKEY& parent, const std::wstring& subKey, bool create = false);
  /// Closes the key; the handle becomes null.
  void Close();
  /// The handle, usable as the parent of another key.
  const HKEY& Handle() const { return m_hKey; }

  /// Writes a string value; false when the key is not open or the store cannot be written.
  bool SetStringValue(const std::wstring& text, const std::wstring& valueName);
  /// s emptied, then the string value read into it; false when it cannot be read.
  bool GetStringValue(std::wstring& s, const std::wstring& valueName);
  /// Writes size bytes as a binary value.
  bool SetBinaryValue(const void* data, std::uint32_t size, const std::wstring& valueName);
  /// Copies at most size bytes of the binary value into buffer; false when it cannot be read.
  bool GetBinaryValue(void* buffer, std::uint32_t size, const std::wstring& valueName);
  /// Appends the names of the key's sub-keys; false (names unchanged) when it has none.
  bool ReadSubKeys(std::vector<std::wstring>& names);

 private:
  HKEY m_hKey;
};
