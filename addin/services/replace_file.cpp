// Files replaced whole: a temporary beside the file, flushed, renamed over it.
#include "addin/services/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

// The process that made a temporary: its name's digits after ".tmp-"; 0 when not one.
pid_t TemporaryOwner(const std::string& name, const std::string& prefix)
{
  // At most nine digits pass, so std::stol cannot throw and the number fits pid_t; a name that
  // ends at the prefix is refused too.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0 ||
      name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
    return 0;
  }
  return static_cast<pid_t>(std::stol(name.substr(prefix.size())));
}

}  // namespace

CReplacingFile::CReplacingFile(fs::path path) : m_path(std::move(path)) {}

CReplacingFile::~CReplacingFile() { Discard(); }

void CReplacingFile::RemoveStaleTemporaries(const fs::path& path)
{
  const std::string prefix = path.filename().string() + ".tmp-";
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string(), prefix);
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves it gone:
    // with EPERM it lives under another user, and its temporary stays. Zero is kept out because
    // kill would take it for the caller's own process group.
    if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

bool CReplacingFile::Create()
{
  Discard();
  RemoveStaleTemporaries(m_path);
  // The same folder means the same file system, which rename needs to swap the file in one step.
  m_temporary = m_path;
  m_temporary += ".tmp-" + std::to_string(::getpid());
  m_fd = ::open(m_temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return m_fd >= 0;
}

bool CReplacingFile::Write(const void* data, std::size_t size)
{
  if (m_fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(m_fd, bytes, size);
    // A call cut short by a signal before writing anything is tried again; a partial write goes on
    // from the byte it reached.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CReplacingFile::Commit()
{
  if (m_fd < 0) return false;
  // Flushed before the rename, or a crash could leave the final name on a file whose content never
  // reached the disk.
  const bool flushed = ::fsync(m_fd) == 0;
  const bool closed = ::close(m_fd) == 0;
  // Cleared before Discard can run, which would otherwise close the same descriptor twice.
  m_fd = -1;
  if (!flushed || !closed || ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
    Discard();
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(m_path.has_parent_path() ? m_path.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  // With no name left, the destructor's Discard has nothing to unlink.
  m_temporary.clear();
  return true;
}

void CReplacingFile::Discard()
{
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

bool CReplacingFile::WriteWhole(const fs::path& path, const void* data, std::size_t size)
{
  // When a step fails, the destructor removes the temporary and the file at `path` keeps its old
  // content.
  CReplacingFile file(path);
  return file.Create() && file.Write(data, size) && file.Commit();
}

}  // namespace torvik_10102006
