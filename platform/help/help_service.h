// The help service: opens the HTML page of a help topic or context number from the help
// files beside the program; the project's own help pages and the table that maps each call
// to one of them; a recording implementation for tests.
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

// The project's help: HTML pages in one folder, "help" beside the program's help files (the
// folder of a request's help file) or, when that folder has none, the installed one
// ("share/torvik/help" beside the "lib" folder of the libraries). Its table "topics.tsv"
// maps each call to a page, one row a line, three fields apart by tabs: the help file's
// name (as the code names it; compared without case), the topic (compared without case),
// "#N" for the context number N or "*" for any call of that file, and the page's file name.
// Empty lines and lines that begin with "#" are comments. "index.html" is the contents page.
inline constexpr const char* kHelpTableName = "topics.tsv";
inline constexpr const char* kHelpContentsPage = "index.html";

struct HelpTableRow {
    std::string helpFile;
    std::string topic;
    std::string page;
    int line = 0;
};

// The rows of a table file; a line that is not three fields is refused: the result is empty
// and error (when given) names the line.
std::vector<HelpTableRow> ReadHelpTable(const std::filesystem::path& table, std::string* error = nullptr);

// The installed pages' folder, found from the folder of this library; empty when it has no
// contents page.
std::filesystem::path InstalledHelpFolder();

// The pages' folder for a request (see above); empty when none is found.
std::filesystem::path HelpPagesFolder(const HelpRequest& request);

// The project's page for a request: the table's row of its help file and topic (or context
// number), else its file's "*" row, else the contents page; empty when no pages are found.
std::filesystem::path MappedHelpPage(const HelpRequest& request);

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

// The service every library uses: the installed one, else the default.
std::shared_ptr<HelpService> CurrentHelpService();
// Installs a service (null restores the default); returns the previous one.
std::shared_ptr<HelpService> SetHelpService(std::shared_ptr<HelpService> service);
// Replaces the default service (the window library makes its help window the default of a
// program with widgets); null brings back the desktop default.
void SetDefaultHelpService(std::shared_ptr<HelpService> service);

}  // namespace tvk::help
