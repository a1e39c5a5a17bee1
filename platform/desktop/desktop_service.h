// The desktop service: opens an address (a web page, an e-mail address, a file) with the
// desktop's own programs; a recording implementation for tests.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvk::desktop {

// Whether the address may be handed to the desktop: a "http://", "https://", "mailto:" or
// "file://" address (any letter case), nothing that could read as a program option.
bool IsOpenableAddress(const std::wstring& address);

class DesktopService {
public:
    virtual ~DesktopService() = default;
    // Opens the address with the desktop's program for it; false when it was refused or
    // nothing could be started.
    virtual bool OpenUrl(const std::wstring& address) = 0;
};

// Starts xdg-open on the address (without a shell) for the addresses IsOpenableAddress allows.
class XdgDesktopService : public DesktopService {
public:
    bool OpenUrl(const std::wstring& address) override;
};

// Test service: records each openable address and opens nothing; false for the others.
class RecordingDesktopService : public DesktopService {
public:
    bool OpenUrl(const std::wstring& address) override;
    std::vector<std::wstring> Addresses() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_addresses;
};

// The service every library uses; XdgDesktopService until another is installed.
std::shared_ptr<DesktopService> CurrentDesktopService();
// Installs a service (null restores the default); returns the previous one.
std::shared_ptr<DesktopService> SetDesktopService(std::shared_ptr<DesktopService> service);

}  // namespace tvk::desktop
