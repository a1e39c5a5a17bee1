// The settings store that stands in for the registry: typed values (string, 32-bit integer,
// binary) under backslash-separated key paths, in a user scope and a machine scope.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tvk::settings {

// The user scope stands for HKEY_CURRENT_USER, the machine scope for HKEY_LOCAL_MACHINE.
enum class Scope { User, Machine };

enum class ValueType { String, Int32, Binary };

// One stored value: the member named by type holds it.
struct Value {
    ValueType type = ValueType::String;
    std::wstring text;
    std::int32_t number = 0;
    std::vector<std::uint8_t> bytes;
};

// The file that holds a scope:
// - with TORVIK_CONFIG_HOME set: $TORVIK_CONFIG_HOME/user.ini and .../machine.ini;
// - user scope otherwise: $XDG_CONFIG_HOME/torvik/user.ini (fallback ~/.config/torvik);
// - machine scope otherwise: torvik-machine.ini in the folder of the platform library.
std::filesystem::path ScopeFile(Scope scope);

// Key paths use backslashes ("Software\Brano\Torvik SolidWorks\Options") and, as in the
// registry, compare without regard to ASCII case; so do value names. The empty value name
// is the key's default value. Every call reads the file afresh, and every change rewrites
// it through a temporary file renamed into place under a lock, so several processes share
// one store. Calls report failure by their result, never by an exception.

// True when the key exists (it was created, or holds values or sub-keys).
bool KeyExists(Scope scope, const std::wstring& path);
// Creates the key and its missing ancestors; false when the file cannot be written.
bool CreateKey(Scope scope, const std::wstring& path);
// Removes the key with its values and sub-keys; false when it did not exist or on failure.
bool DeleteKey(Scope scope, const std::wstring& path);
// The names of the key's direct sub-keys, in the order of their names.
std::vector<std::wstring> SubKeys(Scope scope, const std::wstring& path);
// The names of the key's values, in the order of their names.
std::vector<std::wstring> ValueNames(Scope scope, const std::wstring& path);

// The value, or nothing when the key or the value is missing.
std::optional<Value> GetValue(Scope scope, const std::wstring& path, const std::wstring& name);
// Writes the value, creating the key; false when the file cannot be written.
bool SetValue(Scope scope, const std::wstring& path, const std::wstring& name, const Value& value);
// Removes the value; false when it did not exist or on failure.
bool DeleteValue(Scope scope, const std::wstring& path, const std::wstring& name);

// Typed shortcuts over GetValue/SetValue; Get* give nothing when the value is missing or
// of another type.
std::optional<std::wstring> GetString(Scope scope, const std::wstring& path, const std::wstring& name);
std::optional<std::int32_t> GetInt32(Scope scope, const std::wstring& path, const std::wstring& name);
std::optional<std::vector<std::uint8_t>> GetBinary(Scope scope, const std::wstring& path, const std::wstring& name);
bool SetString(Scope scope, const std::wstring& path, const std::wstring& name, const std::wstring& text);
bool SetInt32(Scope scope, const std::wstring& path, const std::wstring& name, std::int32_t number);
bool SetBinary(Scope scope, const std::wstring& path, const std::wstring& name, const std::vector<std::uint8_t>& bytes);

}  // namespace tvk::settings
