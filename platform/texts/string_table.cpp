// String tables and menu templates: compiled-in modules, the process's current module, and
// modules loaded from shared libraries through their exported table function.
#include "platform/texts/string_table.h"

#include "platform/texts/encoding.h"

#include <dlfcn.h>

#include <atomic>

namespace tvk {
namespace {

// A module widens its texts once, when built, and then answers lookups with pointers into its own
// maps. The process-wide handle is an atomic pointer that owns nothing, so whoever sets it must
// keep the module alive.
std::atomic<const ResourceModule*> g_resourceHandle{nullptr};

}  // namespace

ResourceModule::ResourceModule(std::string name, std::initializer_list<StringEntry> strings,
                               std::initializer_list<MenuResource> menus)
    : m_name(std::move(name))
{
    for (const StringEntry& entry : strings) {
        // A repeated identifier keeps its last text.
        m_strings[entry.id] = Utf8ToWide(entry.utf8);
    }
    for (const MenuResource& menu : menus) {
        m_menus[menu.id] = menu.items;
    }
}

const std::vector<MenuItem>* ResourceModule::Menu(std::uint32_t id) const
{
    const auto it = m_menus.find(id);
    return it == m_menus.end() ? nullptr : &it->second;
}

const std::wstring* ResourceModule::String(std::uint32_t id) const
{
    const auto it = m_strings.find(id);
    return it == m_strings.end() ? nullptr : &it->second;
}

const ResourceModule* GetResourceHandle() { return g_resourceHandle.load(); }

void SetResourceHandle(const ResourceModule* module) { g_resourceHandle.store(module); }

ResourceLibrary::ResourceLibrary(const std::filesystem::path& path)
{
    // RTLD_NOW makes an unresolved symbol fail here, not at a later call; RTLD_LOCAL keeps the
    // library's symbols from serving others.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        return;
    }
    auto function = reinterpret_cast<ResourceModuleFunction>(dlsym(m_handle, kResourceModuleSymbol));
    if (function != nullptr) {
        m_module = function();
    }
}

ResourceLibrary::~ResourceLibrary()
{
    // A module held in the library goes with it, so its pointers must not outlive this object.
    if (m_handle != nullptr) {
        dlclose(m_handle);
    }
}

}  // namespace tvk
