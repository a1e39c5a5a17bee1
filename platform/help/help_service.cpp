// The help service: where a topic's HTML page lives, opening it with xdg-open through
// posix_spawn, and the recording service for tests.
#include "platform/help/help_service.h"

#include "platform/common/service_slot.h"
#include "platform/process/process.h"
#include "platform/texts/encoding.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

namespace tvk::help {
namespace {

// Turns a help request into an HTML page by two separate routes. HelpPage derives the page from
// the help file's own path, and the desktop service opens that page with xdg-open; MappedHelpPage
// instead finds the folder of the project's pages and looks the call up in its table. The service
// in use sits in this one slot, which the free functions at the end read or change.
ServiceSlot<HelpService, DesktopHelpService> g_slot;

// Works on a copy, byte by byte. The lambda takes unsigned char because std::tolower is undefined
// for negative values, which the bytes of UTF-8 letters beyond ASCII are where char is signed.
std::string lowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool hasContentsPage(const std::filesystem::path& folder)
{
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_regular_file(folder / kHelpContentsPage, ec);
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

std::vector<HelpTableRow> ReadHelpTable(const std::filesystem::path& table, std::string* error)
{
    std::ifstream in(table);
    if (!in) {
        if (error) {
            *error = "cannot read " + table.string();
        }
        return {};
    }
    std::vector<HelpTableRow> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts empty and comment lines too, so that the number in an error or a row is the one
        // an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> fields = splitTabs(line);
        if (fields.size() != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty()) {
            if (error) {
                *error = table.string() + ":" + std::to_string(number) + ": not three fields apart by tabs";
            }
            // One bad line gives up the rows already read as well: the caller gets the full
            // mapping or none.
            return {};
        }
        rows.push_back({fields[0], fields[1], fields[2], number});
    }
    return rows;
}

std::filesystem::path InstalledHelpFolder()
{
    Dl_info info{};
    // The address of this very function makes dladdr name the library that holds it, wherever that
    // was installed.
    if (dladdr(reinterpret_cast<void*>(&InstalledHelpFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::error_code ec;
    // Links are resolved before climbing two levels: /usr/lib/libx.so leads to /usr and so to
    // /usr/share/torvik/help.
    const std::filesystem::path library = std::filesystem::weakly_canonical(info.dli_fname, ec);
    if (ec) {
        return {};
    }
    const std::filesystem::path folder = library.parent_path().parent_path() / "share" / "torvik" / "help";
    return hasContentsPage(folder) ? folder : std::filesystem::path();
}

std::filesystem::path HelpPagesFolder(const HelpRequest& request)
{
    if (request.helpFile.has_parent_path()) {
        const std::filesystem::path beside = request.helpFile.parent_path() / "help";
        if (hasContentsPage(beside)) {
            return beside;
        }
    }
    return InstalledHelpFolder();
}

std::filesystem::path MappedHelpPage(const HelpRequest& request)
{
    const std::filesystem::path folder = HelpPagesFolder(request);
    if (folder.empty()) {
        return {};
    }
    const std::string file = lowerAscii(request.helpFile.filename().string());
    std::string topic;
    if (request.context) {
      topic.assign(1, '#').append(std::to_string(*request.context));
    } else {
      topic = lowerAscii(WideToUtf8(request.topic));
    }
    std::string anyPage;
    for (const HelpTableRow& row : ReadHelpTable(folder / kHelpTableName)) {
        if (lowerAscii(row.helpFile) != file) {
            continue;
        }
        // An exact row ends the search and replaces a "*" page found earlier, so their order does
        // not matter; among several "*" rows the first counts. A request with neither topic nor
        // context can match only "*".
        if (!topic.empty() && lowerAscii(row.topic) == topic) {
            anyPage = row.page;
            break;
        }
        if (row.topic == "*" && anyPage.empty()) {
            anyPage = row.page;
        }
    }
    std::error_code ec;
    // When the chosen row's page is missing, the contents page answers, even if the file also has
    // a "*" row.
    if (!anyPage.empty() && std::filesystem::is_regular_file(folder / anyPage, ec)) {
        return folder / anyPage;
    }
    return folder / kHelpContentsPage;
}

std::filesystem::path HelpPage(const HelpRequest& request)
{
    // For /opt/torvik/dorsel.chm and context 12 the page is /opt/torvik/dorsel/context-12.html.
    // The index page given otherwise is not checked here, so a caller must test that it exists, as
    // Show does.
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
    // An absolute path does not depend on the browser's working folder.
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
    // The copy is made under the lock, so the caller can walk through it while other threads still
    // record.
    return m_requests;
}

std::shared_ptr<HelpService> CurrentHelpService() { return g_slot.Current(); }

std::shared_ptr<HelpService> SetHelpService(std::shared_ptr<HelpService> service)
{
    return g_slot.Exchange(std::move(service));
}

void SetDefaultHelpService(std::shared_ptr<HelpService> service) { g_slot.SetDefault(std::move(service)); }

}  // namespace tvk::help
