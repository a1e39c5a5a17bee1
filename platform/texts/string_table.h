// String and menu resources: compiled-in tables of texts and menu templates keyed by the
// resource identifiers, grouped in modules as resource-only libraries group them, and the
// process's current module.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvk {

// One text of a table, written in UTF-8 in the source.
struct StringEntry {
    std::uint32_t id;
    const char* utf8;
};

// One item of a menu template: a command (its identifier and text), a pop-up (a text and items
// of its own; its identifier is not used) or a separator (neither text nor items). Texts are
// UTF-8, with "&" before the mnemonic letter.
struct MenuItem {
    std::uint32_t id = 0;
    std::string text;
    std::vector<MenuItem> popup;

    bool IsSeparator() const { return text.empty() && popup.empty(); }
};

// A menu resource: its identifier and its top-level items.
struct MenuResource {
    std::uint32_t id;
    std::vector<MenuItem> items;
};

// A module's resources: its string table and its menu templates.
class ResourceModule {
public:
    ResourceModule(std::string name, std::initializer_list<StringEntry> strings,
                   std::initializer_list<MenuResource> menus = {});

    const std::string& Name() const { return m_name; }
    // The text with this identifier, or null when the module has none.
    const std::wstring* String(std::uint32_t id) const;
    // The items of the menu with this identifier, or null when the module has none.
    const std::vector<MenuItem>* Menu(std::uint32_t id) const;

private:
    std::string m_name;
    std::map<std::uint32_t, std::wstring> m_strings;
    std::map<std::uint32_t, std::vector<MenuItem>> m_menus;
};

// The module that resource lookups use by default (the framework's resource handle);
// null until a library sets it.
const ResourceModule* GetResourceHandle();
void SetResourceHandle(const ResourceModule* module);

// A shared library opened for its string table: the library exports the C function
// tvk_resource_module, which returns its module. The library stays loaded while this
// object lives.
class ResourceLibrary {
public:
    // Opens the library; Module() is null when it cannot be opened or exports no table.
    explicit ResourceLibrary(const std::filesystem::path& path);
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    const ResourceModule* Module() const { return m_module; }

private:
    void* m_handle = nullptr;
    const ResourceModule* m_module = nullptr;
};

// Name of the function a resource library exports, and its type.
inline constexpr const char* kResourceModuleSymbol = "tvk_resource_module";
using ResourceModuleFunction = const ResourceModule* (*)();

}  // namespace tvk
