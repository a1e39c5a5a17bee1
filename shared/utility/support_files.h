// The one lookup of the program's support files: the advice table and its pages, the
// friction and shock presets, the unit file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace stavelo {

/// The folders where support files are looked for, in this order: the "Support" folder of
/// the current version's installation key, that of this version's key, the "Support"
/// sub-folder of each one's program folder ("DLLPath"), then the folder the build and the
/// installation ship them in ("share/torvik/support" beside the libraries' "lib" folder).
/// Settings that are missing or empty add nothing; a folder is listed once.
std::vector<std::filesystem::path> SupportFolders();

/// The first folder of `SupportFolders` that holds the file `name` (a name, or a path
/// relative to the folder); empty when none does. A setting that names a folder without
/// the file, as one a first run or an older installation wrote, never hides the file.
std::filesystem::path SupportFolderOf(const std::wstring& name);

}  // namespace stavelo
