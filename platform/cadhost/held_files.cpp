// The file stamps and the listing of held files.
#include "platform/cadhost/held_files.h"

#include "platform/settings/settings.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>

namespace fs = std::filesystem;

namespace tvk::cadhost {

namespace {

fs::path HeldFolder() { return settings::ScopeFile(settings::Scope::User).parent_path() / "open"; }

// Signal 0 delivers nothing and only tests that the process exists. Only ESRCH means gone: a
// process that may not be signalled is still running. Zero and negative numbers would address
// process groups, so they never reach kill.
bool ProcessGone(pid_t pid) { return pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH); }

std::string CanonicalText(const fs::path& file) {
  std::error_code error;
  // Resolves links and relative parts, so that two spellings of one file give equal text for
  // OthersHolding to compare. The last parts of the path need not exist.
  const fs::path canonical = fs::weakly_canonical(fs::absolute(file, error), error);
  return error ? fs::absolute(file).lexically_normal().string() : canonical.string();
}

}  // namespace

DiskStamp StampOf(const fs::path& path) {
  DiskStamp stamp;
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  // Whole nanoseconds, so two writes within one second can differ: 2 s and 5 ns give 2000000005.
  stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return stamp;
}

void HeldFile::Hold(const fs::path& file) {
  // Drops the earlier listing first, so one object has at most one.
  Release();
  if (file.empty()) return;
  static std::atomic<unsigned> counter{0};
  std::error_code error;
  fs::create_directories(HeldFolder(), error);
  file_ = CanonicalText(file);
  // The process number lets other windows see whether the holder still runs; the counter separates
  // holders within one process.
  listing_ = HeldFolder() / (std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::ofstream out(listing_, std::ios::binary | std::ios::trunc);
  out << file_ << '\n';
  // Without a listing others cannot see this holder, but file_ stays set, so OthersHolding still
  // counts theirs.
  if (!out) listing_.clear();
}

void HeldFile::Release() {
  if (!listing_.empty()) {
    std::error_code ignored;
    fs::remove(listing_, ignored);
  }
  listing_.clear();
  file_.clear();
}

int HeldFile::OthersHolding() const {
  if (file_.empty()) return 0;
  int others = 0;
  std::error_code error;
  for (fs::directory_iterator it(HeldFolder(), error), end; !error && it != end; it.increment(error)) {
    if (it->path() == listing_) continue;
    const std::string name = it->path().filename().string();
    const std::size_t dash = name.find('-');
    // Accepts only names with one to nine digits before the first dash, such as "123-0", so stol
    // cannot throw and the number fits pid_t. Other files in the folder are neither read nor
    // removed.
    if (dash == std::string::npos || dash == 0 || dash > 9 || name.find_first_not_of("0123456789") != dash) continue;
    if (ProcessGone(static_cast<pid_t>(std::stol(name.substr(0, dash))))) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);  // a window killed while holding it
      continue;
    }
    std::string held;
    std::ifstream in(it->path(), std::ios::binary);
    std::getline(in, held);
    if (held == file_) ++others;
  }
  return others;
}

}  // namespace tvk::cadhost
