// The help service: where a topic's HTML page lives, opening it with xdg-open through
// posix_spawn, and the recording service for tests.
#include "platform/help/help_service.h"

#include "platform/common/service_slot.h"
#include "platform/process/process.h"
#include "platform/texts/encoding.h"

#include <utility>

namespace tvk::help {
namespace {

ServiceSlot<HelpService, DesktopHelpService> g_slot;

}  // namespace

std::filesystem::path HelpPage(const HelpRequest& request)
{
    std::filesystem::path folder = request.helpFile;
    folder.replace_extension();
    std::filesystem::path page;
    if (request.context) {
        page = folder / ("context-" + std::to_string(*request.context) + ".html");
    } else {
        page = folder / (WideToUtf8(request.topic) + ".html");
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(page, ec) ? page : folder / "index.html";
}

bool DesktopHelpService::Show(const HelpRequest& request)
{
    const std::filesystem::path page = HelpPage(request);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec)) {
        return false;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(page, ec);
    return !ec && process::SpawnDetached({"xdg-open", absolute.string()});
}

bool RecordingHelpService::Show(const HelpRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    return true;
}

std::vector<HelpRequest> RecordingHelpService::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::shared_ptr<HelpService> CurrentHelpService() { return g_slot.Current(); }

std::shared_ptr<HelpService> SetHelpService(std::shared_ptr<HelpService> service)
{
    return g_slot.Exchange(std::move(service));
}

}  // namespace tvk::help
