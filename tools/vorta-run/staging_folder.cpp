// Creating the staging folder under the temporary directory with symbolic links, and removing
// it with whatever the solver wrote there.
#include "staging_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace vorta_run {
namespace fs = std::filesystem;

// Builds the folder in steps that share one error code, and any failure leaves folder_ empty,
// which is what ready() tests. The folder must exist before the file paths can be formed, since
// they derive from folder_. The object has to outlive the solver's use of those paths, because its
// destructor deletes them.
StagingFolder::StagingFolder(const std::string& mechanism, const std::string& study,
                             const std::string& name,
                             const std::optional<std::string>& mechanism_bytes)
    : name_(name) {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "vorta-run-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (error || !mkdtemp(buffer.data())) return;
  folder_ = buffer.data();
  if (mechanism_bytes) {
    std::ofstream copy(mechanism_file(), std::ios::binary);
    copy << *mechanism_bytes;
    // Closing flushes, so a full disk shows in the stream state tested next.
    copy.close();
    if (!copy) error = std::make_error_code(std::errc::io_error);
  } else {
    // A relative target would be resolved from the link's own folder, hence the absolute path.
    fs::create_symlink(fs::absolute(mechanism), mechanism_file(), error);
  }
  if (!error && fs::exists(study))
    fs::create_symlink(fs::absolute(study), study_file(), error);
  if (error) {
    fs::remove_all(folder_, error);
    folder_.clear();
  }
}

StagingFolder::~StagingFolder() {
  std::error_code ignored;
  // remove_all deletes the links themselves, not the user's files they point to.
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::string StagingFolder::mechanism_name() const { return (fs::path(folder_) / name_).string(); }

std::string StagingFolder::mechanism_file() const {
  // Appended rather than replacing an extension: "a.b" gives "a.b.DAT".
  return (fs::path(folder_) / (name_ + ".DAT")).string();
}

std::string StagingFolder::study_file() const {
  return (fs::path(folder_) / (name_ + ".vsc")).string();
}

}  // namespace vorta_run
