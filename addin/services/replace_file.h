// A study file written beside its place and put there only once complete.
#pragma once

#include <cstddef>
#include <filesystem>

namespace torvik_10102006 {

/// A file written as the CAD program saves its assemblies: into "<file>.tmp-<pid>" beside
/// it, flushed to the disk, then renamed over the file. A process killed meanwhile leaves
/// the previous file whole; the temporaries of processes that are gone are removed when the
/// next one is made. One writer of a file at a time in a process (the callers see to it).
class CReplacingFile {
 public:
  explicit CReplacingFile(std::filesystem::path path);
  /// A temporary not committed is removed: the file stays as it was.
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  /// Creates the temporary (permissions as a new file gets them); false when it cannot be.
  bool Create();
  /// The temporary's descriptor while it is open; -1 otherwise.
  int Descriptor() const { return m_fd; }
  /// Writes the bytes at the temporary's current offset; false on any failure.
  bool Write(const void* data, std::size_t size);
  /// Flushes and closes the temporary and renames it over the file. False, the temporary
  /// removed and the file untouched, when any step fails.
  bool Commit();
  /// Closes and removes the temporary.
  void Discard();
  const std::filesystem::path& TemporaryPath() const { return m_temporary; }

  /// The whole file at once.
  static bool WriteWhole(const std::filesystem::path& path, const void* data, std::size_t size);
  /// Removes "<file>.tmp-<pid>" files of that file whose process is gone.
  static void RemoveStaleTemporaries(const std::filesystem::path& path);

 private:
  std::filesystem::path m_path;
  std::filesystem::path m_temporary;
  int m_fd = -1;
};

}  // namespace torvik_10102006
