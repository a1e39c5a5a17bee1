// Advice on each kind of link: a rich-text page, pictures or a video, or a help file, as the
// "Links" section of "Support.ini" in the support folder lists them. One table is shared by
// every mechanism: built with the first, deleted with the last.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// The advice of one link kind.
struct CAdviceItem {
  std::wstring name;   ///< the link kind's display name, the key callers look items up by
  std::wstring label;  ///< added to the dialog's caption
  std::wstring file;   ///< the page or help file, relative to the advice folder; may be empty
  std::wstring video;  ///< a video (".avi"), relative to the advice folder; may be empty
  std::vector<std::wstring> pictures;  ///< picture files, relative to the advice folder
};

/// The advice table.
class CAdvice {
 public:
  /// The keys of the "Links" section and the link kinds they belong to.
  struct Key {
    const wchar_t* key;
    const wchar_t* name;
  };
  static const std::vector<Key>& Keys();

  /// Shows an item in its dialog (the host installs the advice dialog); true when shown.
  using Viewer = std::function<bool(const std::wstring& folder, const CAdviceItem& item)>;
  /// Installs the viewer; returns the previous one.
  static Viewer SetViewer(Viewer viewer);

  /// Builds the table from "Support.ini" in that folder ("Label", then the 22 keys); a
  /// missing folder or file leaves it empty.
  void Load(const std::wstring& folder);

  /// Stores the folder with a trailing "/".
  void SetFolder(const std::wstring& folder);
  const std::wstring& GetFolder() const { return m_folder; }
  /// Appends an item; the file is kept only when not empty, the media file as AddMedia.
  bool AddItem(const std::wstring& label, const std::wstring& name, const std::wstring& file,
               const std::wstring& media);
  /// A media file ending in "avi" (any case) becomes the item's video, any other non-empty
  /// one is appended to its pictures; false when no item bears that name.
  bool AddMedia(const std::wstring& name, const std::wstring& media);
  /// The item of that name (exact comparison), or null.
  CAdviceItem* FindItem(const std::wstring& name) const;
  /// True when the item exists and the folder followed by its file exists on disk.
  bool HasItemFile(const std::wstring& name) const;
  /// A ".hlp" file opens through the help service; otherwise the advice dialog shows the
  /// item. False when no item bears that name.
  bool ShowItem(const std::wstring& name) const;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  const CAdviceItem& GetAt(int index) const { return *m_items[static_cast<std::size_t>(index)]; }

 private:
  std::vector<std::unique_ptr<CAdviceItem>> m_items;
  std::wstring m_folder;
};

/// The folder the table is read from: the first support folder that holds "Support.ini"
/// (the installation's, else the program's, else the one shipped beside the libraries).
std::wstring AdviceFolder();
/// Adds a reference to the shared table; the first builds it from that folder.
void AcquireAdviceLibrary();
/// Drops a reference; the last deletes the table.
void ReleaseAdviceLibrary();
/// The shared table; null while no mechanism exists.
CAdvice* GetAdviceLibrary();
/// The number of references held.
int GetAdviceReferenceCount();

}  // namespace torvik_10102006
