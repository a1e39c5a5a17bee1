// Lists of files for the study archive: lexical normalisation and the existence rule.
#include "addin/model/file_lists.h"
#include "platform/texts/encoding.h"

#include <filesystem>

namespace torvik_10102006 {

namespace fs = std::filesystem;

// Compares paths as normalised text, so that "/a/./b" and "/a/b" count as one entry.
// AddFileByExistence makes a path absolute through ResolvePath, asks the disk which list it
// belongs to, and appends it unless ListHoldsPath finds it there. The text rules alone never
// follow a symbolic link.
std::wstring NormalizePath(const std::wstring& path)
{
  if (path.empty()) return path;
  std::wstring normal = tvk::PathText(tvk::WidePath(path).lexically_normal());
  // "/a/b/" and "/a/b" name one folder.
  while (normal.size() > 1 && normal.back() == L'/') normal.pop_back();
  return normal;
}

std::wstring ResolvePath(const std::wstring& path, const std::wstring& folder)
{
  fs::path resolved = tvk::WidePath(path);
  if (resolved.is_relative()) {
    std::error_code error;
    const fs::path base = folder.empty() ? fs::current_path(error) : tvk::WidePath(folder);
    resolved = base / resolved;
  }
  return NormalizePath(tvk::PathText(resolved));
}

bool ListHoldsPath(const std::vector<std::wstring>& list, const std::wstring& path)
{
  const std::wstring wanted = NormalizePath(path);
  for (const std::wstring& entry : list) {
    if (NormalizePath(entry) == wanted) return true;
  }
  return false;
}

void AddFileByExistence(const std::wstring& path, const std::wstring& folder, std::vector<std::wstring>& existing,
                        std::vector<std::wstring>& missing)
{
  if (path.empty()) return;
  const std::wstring full = ResolvePath(path, folder);
  std::error_code error;
  // With the error code this test does not throw. A folder, or a path that cannot be examined,
  // counts as missing.
  std::vector<std::wstring>& list = fs::is_regular_file(tvk::WidePath(full), error) ? existing : missing;
  if (!ListHoldsPath(list, full)) list.push_back(full);
}

}  // namespace torvik_10102006
