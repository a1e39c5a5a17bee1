// The help service: opens the HTML page of a help topic or context number from the help
// files beside the program; a recording implementation for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tvk::help {

// What a program asks: a help file (e.g. "/opt/torvik/dorsel.chm") and either a topic
// name or a context number.
struct HelpRequest {
    std::filesystem::path helpFile;
    std::wstring topic;
    std::optional<std::uint32_t> context;
};

// The HTML page that answers a request. A help file "<folder>/<name>.<ext>" is published
// as the folder "<folder>/<name>/": a topic T is the page "T.html", a context number N the
// page "context-N.html"; when that page is missing, "index.html" of the folder.
std::filesystem::path HelpPage(const HelpRequest& request);

class HelpService {
public:
    virtual ~HelpService() = default;
    // Opens the help for the request; false when nothing could be shown.
    virtual bool Show(const HelpRequest& request) = 0;
};

// Opens the page in the desktop's browser with xdg-open (started without a shell); false
// when the page does not exist or xdg-open cannot be started.
class DesktopHelpService : public HelpService {
public:
    bool Show(const HelpRequest& request) override;
};

// Test service: records each request and shows nothing.
class RecordingHelpService : public HelpService {
public:
    bool Show(const HelpRequest& request) override;
    std::vector<HelpRequest> Requests() const;

private:
    mutable std::mutex m_mutex;
    std::vector<HelpRequest> m_requests;
};

// The service every library uses; DesktopHelpService until another is installed.
std::shared_ptr<HelpService> CurrentHelpService();
// Installs a service (null restores the desktop default); returns the previous one.
std::shared_ptr<HelpService> SetHelpService(std::shared_ptr<HelpService> service);

}  // namespace tvk::help
