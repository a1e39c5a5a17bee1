// Files replaced whole: a temporary beside the file, flushed, renamed over it; each temporary
// listed while it exists, so that one a killed process left is removed at the next start.
#include "platform/files/replacing_file.h"

#include "platform/settings/settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace tvk {

namespace {

constexpr const char* kTemporaryMark = ".tmp-";
// The longest file name the file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;
// Links followed to a file's destination before they are taken as a loop: the kernel's own
// limit for a path's links (MAXSYMLINKS).
constexpr int kMaxLinkHops = 40;
// The third line of a listing whose keeper, once written, drops the temporary.
constexpr const char* kDroppedByKeeper = "dropped-by-keeper";
// The bytes a copy reads and writes at a time: few system calls for a result file of hundreds
// of megabytes, little memory held.
constexpr std::size_t kCopyChunk = 1 << 20;

// The process that made a temporary: its name's digits after the prefix; 0 when not one.
pid_t TemporaryOwner(const std::string& name, const std::string& prefix)
{
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0 ||
      name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
    return 0;
  }
  return static_cast<pid_t>(std::stol(name.substr(prefix.size())));
}

bool ProcessGone(pid_t pid) { return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// A write past the process's file-size limit (ulimit -f) ends the process by the signal
// SIGXFSZ unless it is ignored; ignored, the write fails with EFBIG, and every writer reports
// it as any failed write, naming the file and the reason, the previous file kept. Every
// program links this library, so loading it sets this before main runs.
[[maybe_unused]] const bool kFileSizeSignalIgnored = [] { return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();

// Where the temporaries being written are listed: one small file per temporary, named
// "<pid>-<n>", holding the temporary's path.
fs::path ListingFolder() { return settings::ScopeFile(settings::Scope::User).parent_path() / "temporaries"; }

// Whether the path is a regular file (not itself a link) holding exactly these bytes.
bool HoldsBytes(const fs::path& path, const void* data, std::size_t size)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) == size;
  const auto* expected = static_cast<const char*>(data);
  char buffer[16384];
  std::size_t done = 0;
  while (same && done < size) {
    const ssize_t got = ::pread(fd, buffer, std::min(sizeof buffer, size - done), static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    same = got > 0 && std::memcmp(buffer, expected + done, static_cast<std::size_t>(got)) == 0;
    if (same) done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return same;
}

// The file about to be replaced keeps its permissions: the temporary that takes its place
// gets them (a private file stays private, a shared one shared). A new file keeps those it
// was created with.
void KeepPermissions(const fs::path& file, int temporary)
{
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::fchmod(temporary, info.st_mode & 0777);
}

}  // namespace

std::string FileErrorReason(int error)
{
  switch (error) {
  case ENOSPC: return "espace disque insuffisant";
  case EDQUOT: return "quota disque dépassé";
  case EFBIG: return "fichier trop volumineux";
  case EACCES:
  case EPERM: return "accès refusé";
  case EROFS: return "système de fichiers en lecture seule";
  case ENOENT: return "dossier introuvable";
  case ENOTDIR: return "un élément du chemin n'est pas un dossier";
  case EISDIR: return "c'est un dossier";
  case EIO: return "erreur d'entrée-sortie du disque";
  case ENAMETOOLONG: return "nom trop long";
  case ELOOP: return "trop de liens symboliques enchaînés";
  default: return error != 0 ? std::strerror(error) : "erreur inconnue";
  }
}

namespace {

// Whether the system itself would follow that link (its protected links): in a folder anyone
// may write to but only owners delete from (/tmp), a link another user put there is followed
// only when it is the folder owner's.
bool FollowedLink(const fs::path& link, const struct stat& info)
{
  const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
  struct stat shared {};
  if (::stat(folder.c_str(), &shared) != 0) return false;
  const bool anyoneWrites = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return !anyoneWrites || info.st_uid == ::geteuid() || info.st_uid == shared.st_uid;
}

}  // namespace

fs::path WritingDestination(const fs::path& path, std::string* reason)
{
  fs::path current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    const bool found = ::lstat(current.c_str(), &info) == 0;
    const bool missing = !found && errno == ENOENT;
    if (found && S_ISLNK(info.st_mode)) {
      if (!FollowedLink(current, info)) {
        *reason = "le lien " + current.string() + " appartient à un autre utilisateur d'un dossier partagé";
        errno = EACCES;
        return {};
      }
      std::error_code error;
      const fs::path target = fs::read_symlink(current, error);
      if (error) {
        *reason = FileErrorReason(error.value());
        errno = error.value();
        return {};
      }
      current = target.is_absolute() ? target : current.parent_path() / target;
      continue;
    }
    if (hop == 0 || !missing) return current;  // no link, or the writer says why it fails
    // A dangling link: its target is created where its folder exists.
    const fs::path folder = current.has_parent_path() ? current.parent_path() : fs::path(".");
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return current;
    *reason = "le lien " + path.string() + " mène à " + current.string() + ", dont le dossier n'existe pas";
    errno = ENOENT;
    return {};
  }
  *reason = FileErrorReason(ELOOP);
  errno = ELOOP;
  return {};
}

ReplacingFile::ReplacingFile(fs::path path) : m_path(std::move(path)) {}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Fail()
{
  const int error = errno;
  if (m_reason.empty()) m_reason = FileErrorReason(error);
}

void ReplacingFile::RemoveStaleTemporaries(const fs::path& path)
{
  const std::string prefix = path.filename().string() + kTemporaryMark;
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (ProcessGone(TemporaryOwner(it->path().filename().string(), prefix))) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

namespace {

// Whether the keeper of a listed temporary is a file written since the listing was: file
// times tick coarsely, so a keeper of the same time counts as written after.
bool KeeperWrittenSince(const fs::path& keeper, const fs::path& listing)
{
  if (keeper.empty() || !keeper.is_absolute()) return false;
  std::error_code error;
  if (!fs::is_regular_file(keeper, error)) return false;
  const auto written = fs::last_write_time(keeper, error);
  if (error) return false;
  const auto listed = fs::last_write_time(listing, error);
  return !error && written >= listed;
}

// The regular files beside a temporary whose names extend its own after a dot.
void RemoveDerivedFiles(const fs::path& temporary)
{
  const std::string prefix = temporary.filename().string() + ".";
  if (prefix.size() < 2) return;
  std::error_code error;
  for (fs::directory_iterator it(temporary.parent_path(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        fs::is_regular_file(it->symlink_status(ignored))) {
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

void CloseInBackground(int fd)
{
  if (fd < 0) return;
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);  // no thread: closed here
  }
}

fs::path CreateListedTemporary(const fs::path& folder, const std::string& name, TemporaryListing& listing)
{
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  std::mt19937 random(device() ^ (static_cast<unsigned>(::getpid()) << 8) ^ counter++);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string leaf = name;
    for (int i = 0; i < 6; ++i) leaf += kLetters[pick(random)];
    const fs::path path = folder / leaf;
    // Listed before it exists: a kill between the two leaves only the listing.
    listing.List(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    const int error = errno;
    listing.Forget();
    if (error != EEXIST) {
      errno = error;
      return {};
    }
  }
  errno = EEXIST;
  return {};
}

void ReplacingFile::RemoveAbandonedTemporaries()
{
  const fs::path folder = ListingFolder();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 9 || name.find_first_not_of("0123456789") != dash) continue;
    const auto owner = static_cast<pid_t>(std::stol(name.substr(0, dash)));
    if (!ProcessGone(owner)) continue;
    std::string listed, keeper, rule;
    {
      std::ifstream in(it->path(), std::ios::binary);
      std::getline(in, listed);
      std::getline(in, keeper);
      std::getline(in, rule);
    }
    const fs::path temporary(listed);
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(temporary, ignored);
    const std::string leaf = temporary.filename().string();
    const bool written = KeeperWrittenSince(fs::path(keeper), it->path());
    if (rule == kDroppedByKeeper ? !written : written) {
      // The keeper holds it: the save it belonged to was complete, or the save that stopped
      // naming it never wrote its file.
    } else if (temporary.is_absolute() && !fs::is_directory(status)) {
      if (fs::is_regular_file(status)) fs::remove(temporary, ignored);
      RemoveDerivedFiles(temporary);
    } else if (temporary.is_absolute() && fs::is_directory(status) && leaf.size() > 2 && leaf.front() == '{' &&
               leaf.back() == '}') {
      fs::remove_all(temporary, ignored);
    }
    fs::remove(it->path(), ignored);
  }
}

TemporaryListing::TemporaryListing(const fs::path& temporary, const fs::path& keeper, Keeper rule)
{
  List(temporary, keeper, rule);
}

TemporaryListing::~TemporaryListing() { Forget(); }

TemporaryListing::TemporaryListing(TemporaryListing&& other) noexcept : m_listing(std::move(other.m_listing))
{
  other.m_listing.clear();
}

TemporaryListing& TemporaryListing::operator=(TemporaryListing&& other) noexcept
{
  if (this != &other) {
    Forget();
    m_listing = std::move(other.m_listing);
    other.m_listing.clear();
  }
  return *this;
}

void TemporaryListing::List(const fs::path& temporary, const fs::path& keeper, Keeper rule)
{
  static std::atomic<unsigned> counter{0};
  Forget();
  std::error_code error;
  const fs::path folder = ListingFolder();
  fs::create_directories(folder, error);
  m_listing = folder / (std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::ofstream listing(m_listing, std::ios::binary | std::ios::trunc);
  listing << fs::absolute(temporary, error).string() << '\n';
  if (!keeper.empty()) listing << fs::absolute(keeper, error).string() << '\n';
  if (!keeper.empty() && rule == Keeper::kDropsIt) listing << kDroppedByKeeper << '\n';
  if (!listing) {
    listing.close();
    Forget();
  }
}

void TemporaryListing::Forget()
{
  if (m_listing.empty()) return;
  std::error_code ignored;
  fs::remove(m_listing, ignored);
  m_listing.clear();
}

bool ReplacingFile::Create()
{
  Discard();
  m_reason.clear();
  m_destination = WritingDestination(m_path, &m_reason);
  if (m_destination.empty()) return false;
  RemoveStaleTemporaries(m_destination);
  m_temporary = fs::absolute(m_destination);
  const std::string mark = kTemporaryMark + std::to_string(::getpid());
  if (m_temporary.filename().string().size() + mark.size() <= kMaxNameBytes) {
    m_temporary += mark;
  } else {
    // A name near the file system's limit leaves no room for the mark: a short name beside
    // the file instead, found again through its listing if the process is killed.
    static std::atomic<unsigned> counter{0};
    m_temporary.replace_filename(".tvk" + mark + "-" + std::to_string(counter++));
  }
  // Listed before it exists: a kill between the two leaves only the listing, removed later.
  m_listing.List(m_temporary);
  // Never through a link standing at that foreseeable name, put there by someone else: the
  // link goes and the file is made new in its place. A file of this name (this process's own
  // writer of the same file) is opened as it is, as its writers expect.
  errno = 0;
  m_fd = ::open(m_temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (m_fd < 0 && errno == ELOOP && ::unlink(m_temporary.c_str()) == 0) {
    m_fd = ::open(m_temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (m_fd < 0) {
    Fail();
    m_listing.Forget();
    m_temporary.clear();
    return false;
  }
  KeepPermissions(m_destination, m_fd);
  return true;
}

bool ReplacingFile::Write(const void* data, std::size_t size)
{
  if (m_fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    errno = 0;
    const ssize_t written = ::write(m_fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0 && errno == 0) errno = ENOSPC;
      Fail();
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReplacingFile::Commit()
{
  if (m_fd < 0) return false;
  errno = 0;
  bool done = ::fsync(m_fd) == 0;
  if (!done) Fail();
  if (::close(m_fd) != 0 && done) {
    Fail();
    done = false;
  }
  m_fd = -1;
  if (done && ::rename(m_temporary.c_str(), m_destination.c_str()) != 0) {
    Fail();
    done = false;
  }
  if (!done) {
    Discard();
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(m_destination.has_parent_path() ? m_destination.parent_path().c_str() : ".",
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  m_temporary.clear();
  m_listing.Forget();
  return true;
}

void ReplacingFile::Discard()
{
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_temporary.clear();
  m_listing.Forget();
}

bool ReplacingFile::WriteWhole(const fs::path& path, const void* data, std::size_t size, std::string* reason)
{
  ReplacingFile file(path);
  const bool written = file.Create() && file.Write(data, size) && file.Commit();
  if (!written && reason != nullptr) *reason = file.Reason();
  return written;
}

bool ReplacingFile::CopyWhole(const fs::path& from, const fs::path& to, std::string* reason)
{
  const auto refuse = [reason](const std::string& why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return refuse(FileErrorReason(errno));
  ReplacingFile file(to);
  std::vector<char> chunk(kCopyChunk);
  bool copied = file.Create();
  while (copied) {
    const ssize_t got = ::read(source, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(source);
      return refuse(FileErrorReason(error));
    }
    if (got == 0) break;
    copied = file.Write(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(source);
  copied = copied && file.Commit();
  return copied || refuse(file.Reason());
}

bool ReplacingFile::WriteWholeIfChanged(const fs::path& path, const void* data, std::size_t size,
                                        std::string* reason)
{
  std::string unused;
  const fs::path destination = WritingDestination(path, &unused);
  if (!destination.empty() && HoldsBytes(destination, data, size)) {
    if (reason != nullptr) reason->clear();
    return true;
  }
  return WriteWhole(path, data, size, reason);
}

}  // namespace tvk
