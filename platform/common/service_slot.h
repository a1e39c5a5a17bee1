// A process-wide slot for a replaceable service (message boxes, help): the installed
// service, or a default one when none is installed. Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tvk {

template <typename Service, typename Default>
class ServiceSlot {
public:
    // The installed service, or the default (never null).
    std::shared_ptr<Service> Current()
    {
        std::lock_guard lock(m_mutex);
        if (m_service) {
            return m_service;
        }
        if (!m_default) {
            m_default = std::make_shared<Default>();
        }
        return m_default;
    }

    // Replaces the default (null brings back a fresh Default); an installed service still wins.
    void SetDefault(std::shared_ptr<Service> service)
    {
        std::lock_guard lock(m_mutex);
        m_default = std::move(service);
    }

    // Installs a service (null restores the default); returns the one installed before.
    std::shared_ptr<Service> Exchange(std::shared_ptr<Service> service)
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_service, std::move(service));
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<Service> m_service;
    std::shared_ptr<Service> m_default;
};

}  // namespace tvk
