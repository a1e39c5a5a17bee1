// Assemblies as this window read them: what the file on disk was when read or last saved (to
// tell a file another window saved meanwhile), and the list of the files the running windows
// hold open (to tell a window opening one another holds).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tvk::cadhost {

/// What identifies a file's content on disk without reading it: a save replaces the file by
/// another (a new inode), and a write in place changes its size or time.
struct DiskStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const DiskStamp&) const = default;
};

/// The stamp of the file at that path now; `exists` false when there is none.
DiskStamp StampOf(const std::filesystem::path& path);

/// While it lives, the file is listed as held open by this window: one small file in the
/// user's settings folder ("open/<pid>-<n>") holding the file's canonical path. Listings of
/// processes that are gone are ignored and removed.
class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(const std::filesystem::path& file) { Hold(file); }
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  /// Holds that file in place of any held before (an empty path holds none).
  void Hold(const std::filesystem::path& file);
  void Release();

  /// How many other listings (other windows, of this process or another running one) hold
  /// the same file.
  int OthersHolding() const;

 private:
  std::filesystem::path listing_;
  std::string file_;
};

}  // namespace tvk::cadhost
