// The computation log: opened for appending only, so earlier sessions are never lost.
#include "addin/bridge/calculation_log.h"

#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {
// Keeps a dated text log that is flushed after each line, so what was written survives a later
// crash of the program. The constructor opens the file and proves it writable with the opening
// banner; WriteLogLine formats a message and hands it to WriteLine, which adds the date under the
// lock. The destructor writes the closing banner.
constexpr const char* kOpeningBanner = "\n===============Init Logging================\n\n";
constexpr const char* kClosingBanner = "\n===============Finish Logging================\n\n";
}  // namespace

std::string CCalculationLog::PathFor(const std::string& folder, const std::string& title)
{
  if (folder.empty() || title.empty() || folder.front() != '/') return {};
  return (std::filesystem::path(folder) / (title + ".log")).string();
}

CCalculationLog::CCalculationLog(const std::string& path) : m_path(path)
{
  if (path.empty() || !std::filesystem::path(path).is_absolute()) return;
  std::error_code error;
  const bool existed = std::filesystem::exists(path, error);
  m_file = std::fopen(path.c_str(), "a");
  if (m_file == nullptr) return;
  const bool written = std::fputs(kOpeningBanner, m_file) >= 0 && std::fflush(m_file) == 0;
  if (!written) {
    // A disk that takes nothing: no log, and none made empty by this attempt.
    std::fclose(m_file);
    m_file = nullptr;
    // Only an empty file that this attempt created is removed; one that was there before stays,
    // even if empty.
    if (!existed && std::filesystem::file_size(path, error) == 0 && !error) std::filesystem::remove(path, error);
  }
}

CCalculationLog::~CCalculationLog()
{
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_file == nullptr) return;
  std::fputs(kClosingBanner, m_file);
  std::fclose(m_file);
  m_file = nullptr;
}

void CCalculationLog::WriteLine(const std::string& text)
{
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_file == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(m_file, "%02d/%02d/%d - %02d:%02d:%02d \t%s\n", local.tm_mday, local.tm_mon + 1,
               local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, text.c_str());
  std::fflush(m_file);
}

// Formats twice: the first pass only measures, so a message of any length fits.
void WriteLogLine(CCalculationLog* log, const char* format, ...)
{
  if (log == nullptr || !log->IsOpen() || format == nullptr) return;
  va_list args;
  va_start(args, format);
  // A va_list can be walked only once, so the measuring pass uses a copy and leaves args for the
  // second.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    // The extra byte holds the terminator that vsnprintf writes; it is not taken into the text.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
  log->WriteLine(text);
}
