// Files replaced whole: written beside their place and put there only once complete.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tvk {

/// A file written as the CAD program saves its assemblies: into "<file>.tmp-<pid>" beside it
/// (".tvk.tmp-<pid>-<n>" when the file's name leaves no room for the mark within 255 bytes),
/// created new (never through a link standing there), flushed to the disk, then renamed over
/// the file. A process killed meanwhile leaves the
/// previous file whole. A symbolic link standing at the file's place is written through: the
/// file it finally points to is replaced (its temporary beside it) and the link stays
/// (WritingDestination). Each temporary is listed, while it exists, in the user's settings
/// folder, so that the next start of a program removes those of processes that are gone
/// (RemoveAbandonedTemporaries). One writer of a file at a time in a process.
///
/// A library that opens its output by name writes TemporaryPath() after Create(); Commit()
/// then flushes what it wrote.
/// The reason a file operation failed with this error number, in French and UTF-8 (the
/// system's own words for errors without a French text).
std::string FileErrorReason(int error);

/// Where a file written whole at `path` goes: `path` itself, or, when a symbolic link stands
/// there, the file it finally points to (each relative link read from its own folder), so that
/// the link stays and the file behind it takes the new content; a dangling link's target is
/// created when its folder exists. Empty, with the reason in French naming the link and its
/// target, when the target's folder does not exist or the links loop; a link that another user
/// put in a folder anyone writes to (/tmp) is not followed, as the system itself refuses to.
std::filesystem::path WritingDestination(const std::filesystem::path& path, std::string* reason);

/// A temporary file or study folder made by a writer that names it itself, listed in the
/// user's settings folder while this object lives, so that the next start of a program
/// removes it if the process that made it was killed (RemoveAbandonedTemporaries). The
/// owner removes or renames the file itself on every path it lives through.
class TemporaryListing {
 public:
  /// What a write of the keeper file after the listing makes of the listed folder or file.
  enum class Keeper {
    /// It is the keeper's now (a save killed after its file was complete keeps the folders
    /// it names); otherwise the next start removes it.
    kKeepsIt,
    /// It is nobody's now (the folder a save stopped naming); otherwise it stays, as the
    /// keeper file still names it.
    kDropsIt,
  };

  TemporaryListing() = default;
  /// With a keeper, the next start decides by whether the keeper file was written after the
  /// listing, as `rule` says.
  explicit TemporaryListing(const std::filesystem::path& temporary, const std::filesystem::path& keeper = {},
                            Keeper rule = Keeper::kKeepsIt);
  ~TemporaryListing();
  TemporaryListing(const TemporaryListing&) = delete;
  TemporaryListing& operator=(const TemporaryListing&) = delete;
  TemporaryListing(TemporaryListing&& other) noexcept;
  TemporaryListing& operator=(TemporaryListing&& other) noexcept;

  /// Lists that temporary (an absolute path) in place of any listed before.
  void List(const std::filesystem::path& temporary, const std::filesystem::path& keeper = {},
            Keeper rule = Keeper::kKeepsIt);
  /// No longer listed (the file was removed or took its place).
  void Forget();

 private:
  std::filesystem::path m_listing;
};

/// Closes the descriptor from a thread of its own. The last descriptor of a file replaced by
/// another frees the file's blocks as it closes, which for a file of hundreds of megabytes
/// takes the file system a noticeable while that nobody needs to wait for.
void CloseInBackground(int fd);

/// Creates a new empty file named `name` followed by six random letters and digits in the
/// folder, listed in `listing` before it exists, with the permissions a new file gets. Its
/// path; empty (nothing listed, errno set) when the folder cannot take it.
std::filesystem::path CreateListedTemporary(const std::filesystem::path& folder, const std::string& name,
                                            TemporaryListing& listing);

class ReplacingFile {
 public:
  explicit ReplacingFile(std::filesystem::path path);
  /// A temporary not committed is removed: the file stays as it was.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  /// Creates the temporary (with the file's permissions when it exists, else those a new file
  /// gets); false when it cannot be.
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
  const std::filesystem::path& Path() const { return m_path; }
  const std::filesystem::path& TemporaryPath() const { return m_temporary; }
  /// Why the last step failed, in French and UTF-8 ("espace disque insuffisant"); empty when
  /// nothing failed.
  const std::string& Reason() const { return m_reason; }

  /// The whole file at once; on failure the reason when asked for.
  static bool WriteWhole(const std::filesystem::path& path, const void* data, std::size_t size,
                         std::string* reason = nullptr);
  /// The same, except that a regular file already holding exactly these bytes is left as it
  /// is (not written, flushed nor renamed again): for files saved again and again unchanged.
  static bool WriteWholeIfChanged(const std::filesystem::path& path, const void* data, std::size_t size,
                                  std::string* reason = nullptr);
  /// A copy of the file `from` at `to`, written whole as the others: a copy that fails leaves
  /// `to` as it was, and says why in French, the system's own reason of the read or the
  /// write that failed ("fichier trop volumineux" past the file-size limit, "espace disque
  /// insuffisant"), never a short copy taken for an input-output error.
  static bool CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string* reason = nullptr);
  /// Removes "<file>.tmp-<pid>" files of that file whose process is gone.
  static void RemoveStaleTemporaries(const std::filesystem::path& path);
  /// Removes the temporaries that processes now gone left anywhere, this class's and those of
  /// a TemporaryListing; a program calls it as it starts. Only regular files, and folders
  /// named "{...}" as study folders are, are removed; with a listed file go the files a
  /// library made of it beside it ("<temporary>.<anything>", as libzip's own temporary).
  static void RemoveAbandonedTemporaries();

 private:
  void Fail();

  std::filesystem::path m_path;
  // The file replaced: m_path, or the file a link standing there points to.
  std::filesystem::path m_destination;
  std::filesystem::path m_temporary;
  TemporaryListing m_listing;
  std::string m_reason;
  int m_fd = -1;
};

}  // namespace tvk
