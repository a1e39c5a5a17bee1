// The add-in's settings key below the product key.
#include "addin/ui/tvk_registry_key.h"

namespace torvik_10102006 {

const wchar_t* const CTvkRegistryKey::kProductKey = L"Software\\Brano\\Torvik SolidWorks";

bool CTvkRegistryKey::Open(const std::wstring& subKey, bool create)
{
  return CKey::Open(HKEY_CURRENT_USER, std::wstring(kProductKey) + L"\\" + subKey, create);
}

}  // namespace torvik_10102006
