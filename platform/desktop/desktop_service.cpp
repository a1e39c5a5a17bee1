// The desktop service: addresses opened with xdg-open through posix_spawn, and the recording
// service for tests.
#include "platform/desktop/desktop_service.h"

#include "platform/common/service_slot.h"
#include "platform/process/process.h"
#include "platform/texts/encoding.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace tvk::desktop {
namespace {

// One slot for the process; its XdgDesktopService is not made before Current() first finds nothing
// installed.
ServiceSlot<DesktopService, XdgDesktopService> g_slot;

}  // namespace

bool IsOpenableAddress(const std::wstring& address)
{
    std::wstring lower = address;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    for (const std::wstring scheme : {L"http://", L"https://", L"mailto:", L"file://"}) {
        if (lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0) {
            return lower.find_first_of(L"\r\n") == std::wstring::npos;
        }
    }
    return false;
}

bool XdgDesktopService::OpenUrl(const std::wstring& address)
{
    return IsOpenableAddress(address) && process::SpawnDetached({"xdg-open", WideToUtf8(address)});
}

bool RecordingDesktopService::OpenUrl(const std::wstring& address)
{
    if (!IsOpenableAddress(address)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_addresses.push_back(address);
    return true;
}

std::vector<std::wstring> RecordingDesktopService::Addresses() const
{
    // The copy is made under the lock, so a later OpenUrl does not change the caller's list.
    std::lock_guard lock(m_mutex);
    return m_addresses;
}

std::shared_ptr<DesktopService> CurrentDesktopService() { return g_slot.Current(); }

std::shared_ptr<DesktopService> SetDesktopService(std::shared_ptr<DesktopService> service)
{
    // Null comes back when only the default was in use; installing that result again restores the
    // default.
    return g_slot.Exchange(std::move(service));
}

}  // namespace tvk::desktop
