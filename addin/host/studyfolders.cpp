// Study folders on disk: listing the braced folders beside an assembly and deleting one.
#include "addin/host/utility.h"

#include <filesystem>
#include <system_error>

namespace torvik_10102006 {

namespace fs = std::filesystem;

void CTvkUtility::DeleteFolder(const std::wstring& folder)
{
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  if (error || !fs::is_directory(status)) return;
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::file_status entry = it->symlink_status(error);
    if (error) break;
    if (fs::is_directory(entry)) {
      DeleteFolder(it->path().wstring());
    } else {
      std::error_code ignored;
      fs::remove(it->path(), ignored);  // a symbolic link goes as a link
    }
  }
  std::error_code ignored;
  fs::remove(folder, ignored);  // only when it is empty now
}

void CTvkUtility::ListStudyFolders(const std::wstring& folder, std::vector<std::wstring>& folders)
{
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::file_status entry = it->symlink_status(error);
    if (error) break;
    if (!fs::is_directory(entry)) continue;
    const std::wstring name = it->path().filename().wstring();
    if (name.size() >= 2 && name.front() == L'{' && name.back() == L'}') folders.push_back(it->path().wstring());
  }
}

}  // namespace torvik_10102006
