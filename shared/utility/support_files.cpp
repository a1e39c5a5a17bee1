// The support files' folders: those the settings name, then the one shipped beside the
// libraries.
#include "shared/utility/support_files.h"

#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "shared/utility/utility.h"

#include <dlfcn.h>

#include <algorithm>

namespace stavelo {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kInstallationKey = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";

fs::path fromSetting(const std::wstring& text) { return fs::path(tvk::WideToUtf8(text)); }

// The folder shipped with the libraries: "share/torvik/support" beside their "lib" folder,
// in a build tree as in an installed tree.
fs::path shippedFolder()
{
  // The address of this function leads dladdr to the binary that contains it, so the folder
  // follows the library wherever it is installed.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&shippedFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  // Links are resolved first, so that the two parent steps start from the real file:
  // /opt/x/lib/liby.so gives /opt/x/share/torvik/support.
  const fs::path library = fs::weakly_canonical(fs::path(info.dli_fname), error);
  if (error) return {};
  return library.parent_path().parent_path() / "share" / "torvik" / "support";
}

void addFolder(std::vector<fs::path>& folders, const fs::path& folder)
{
  // Paths are compared as written, so two spellings of one folder are both kept. The first entry
  // keeps its place, which preserves the search order.
  if (folder.empty() || std::find(folders.begin(), folders.end(), folder) != folders.end()) return;
  folders.push_back(folder);
}

}  // namespace

std::vector<fs::path> SupportFolders()
{
  std::vector<fs::path> folders;
  std::wstring current;
  // GetCurrentPath also returns true when the value is missing, with an empty text, hence the
  // second test.
  if (CUtility::GetCurrentPath(L"Support", current) && !current.empty()) addFolder(folders, fromSetting(current));
  using tvk::settings::Scope;
  const std::wstring support = tvk::settings::GetString(Scope::Machine, kInstallationKey, L"Support").value_or(L"");
  if (!support.empty()) addFolder(folders, fromSetting(support));
  std::wstring program;
  if (CUtility::GetCurrentPath(L"DLLPath", program) && !program.empty())
    addFolder(folders, fromSetting(program) / "Support");
  program = tvk::settings::GetString(Scope::Machine, kInstallationKey, L"DLLPath").value_or(L"");
  // The test must come before "Support" is appended: an empty path would become the relative
  // folder "Support", looked up in the working directory.
  if (!program.empty()) addFolder(folders, fromSetting(program) / "Support");
  addFolder(folders, shippedFolder());
  return folders;
}

fs::path SupportFolderOf(const std::wstring& name)
{
  const fs::path relative = fromSetting(name);
  for (const fs::path& folder : SupportFolders()) {
    // With an error code, a missing or unreadable folder counts as not holding the file, and the
    // search goes on instead of throwing.
    std::error_code error;
    if (fs::is_regular_file(folder / relative, error)) return folder;
  }
  return {};
}

}  // namespace stavelo
