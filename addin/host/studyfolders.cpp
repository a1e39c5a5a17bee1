// Study folders on disk: listing the braced folders beside an assembly and deleting one.
#include "addin/host/utility.h"
#include "platform/texts/encoding.h"

#include <filesystem>
#include <system_error>

namespace torvik_10102006 {

namespace fs = std::filesystem;

void CTvkUtility::DeleteFolder(const std::wstring& folder)
{
  std::error_code error;
  const fs::path path = tvk::WidePath(folder);
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::is_directory(status)) return;
  fs::directory_iterator it(path, error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::file_status entry = it->symlink_status(error);
    if (error) break;
    if (fs::is_directory(entry)) {
      DeleteFolder(tvk::PathText(it->path()));
    } else {
      std::error_code ignored;
      fs::remove(it->path(), ignored);  // a symbolic link goes as a link
    }
  }
  std::error_code ignored;
  fs::remove(path, ignored);  // only when it is empty now
}

void CTvkUtility::ListStudyFolders(const std::wstring& folder, std::vector<std::wstring>& folders)
{
  std::error_code error;
  fs::directory_iterator it(tvk::WidePath(folder), error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::file_status entry = it->symlink_status(error);
    if (error) break;
    if (!fs::is_directory(entry)) continue;
    const std::wstring name = tvk::PathText(it->path().filename());
    if (name.size() >= 2 && name.front() == L'{' && name.back() == L'}') folders.push_back(tvk::PathText(it->path()));
  }
}

}  // namespace torvik_10102006
