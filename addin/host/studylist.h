// The studies of one assembly without their window: the list of studies, the current one,
// the inter-study curves, the folders last saved and the computation log, and their
// storage in the document's "TorvikAssembly" stream. The mechanism tree holds one.
#pragma once

#include "addin/bridge/calculation_log.h"
#include "addin/model/casestudy.h"
#include "addin/model/supercurve_collection.h"
#include "addin/services/model_context.h"
#include "platform/archive/archive.h"
#include "platform/files/replacing_file.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvk::cad {
class ModelDoc;
}

namespace torvik_10102006 {

class CStudyList : public IStudyFolders {
 public:
  /// The name of the document's stream.
  static constexpr const char* kStreamName = "TorvikAssembly";
  /// Message 2399: a study written by a newer version.
  static const wchar_t* const kNewerVersionText;
  /// The study files of a save under a new name cannot be written (followed by the path).
  static const wchar_t* const kStudyCopyFailedText;
  /// A stream that cannot be read.
  static const wchar_t* const kDamagedText;
  /// The question before a change replaces a stream that could not be read.
  static const wchar_t* const kReplaceStoredText;
  /// A restore that finds no stored mechanism of the study, or stored studies it cannot read.
  static const wchar_t* const kRestoreNoneText;
  static const wchar_t* const kRestoreDamagedText;

  /// Works in the context given (its document, current mechanism and message service); the
  /// context must outlive the list. The list starts empty: InitTree gives it its first study.
  explicit CStudyList(ModelContext& context);
  /// Closes the log with its closing lines.
  ~CStudyList() override;
  CStudyList(const CStudyList&) = delete;
  CStudyList& operator=(const CStudyList&) = delete;

  /// Opens the log, then one new study, current.
  void InitTree();
  int GetCount() const { return static_cast<int>(m_studies.size()); }
  CCaseStudy* GetAt(int index) const;
  int GetCurrentIndex() const { return m_nCurrent; }
  CCaseStudy* GetCurrent() const { return GetAt(m_nCurrent); }
  /// Makes the study current (its configuration shown); FALSE for an index out of range.
  BOOL SetCurrent(int index);
  /// A new study attached to the document, appended (not made current).
  CCaseStudy* AddStudy();
  /// A copy of a study (new name, new folder with its study files), appended; null, with
  /// nothing appended, when the index is out of range or the study cannot be copied.
  CCaseStudy* DuplicateStudy(int index);
  /// Removes a study; the last one is never removed. The current index follows.
  BOOL RemoveStudy(int index);
  CColSuperMultiCurve& GetSuperCurves() { return *m_superCurves; }

  // ---- storage ----
  /// Study 0, the study count, the other studies, the current index, the inter-study
  /// curves; then the saved folder list. While a stream that could not be read is kept,
  /// its bytes are written back unchanged until a change was allowed to replace them.
  void StoreStudies(CArchive& ar);
  /// Reads the studies. The studies are read apart and take the list's place only when
  /// the whole stream was read; otherwise one message says why, the list holds one fresh
  /// study, and the stream's bytes are kept for the next saves. True when read.
  bool LoadStudies(CArchive& ar);
  /// The save under a new name: every study gets a new identifier and folder beside the
  /// new file, with its four study files copied and renamed; then StoreStudies. When a
  /// folder or a file cannot be written, the studies keep their identifiers, the folders
  /// made go, nothing is stored and the failure names what could not be written.
  bool StoreWithNewFolders(CArchive& ar, const std::wstring& oldPath, const std::wstring& newPath,
                           std::wstring* failure = nullptr);
  /// The bytes StoreStudies writes.
  std::vector<std::uint8_t> StoreBytes();
  bool LoadBytes(const std::vector<std::uint8_t>& bytes);

  // ---- the document ----
  /// The save notice (before the file is written): remembers the document's path and the
  /// file name it is saved under.
  void OnFileSaved(const std::string& fileName);
  /// The store event: writes the stream, through StoreWithNewFolders after a notice with a
  /// new name. False when the stream cannot be opened or the study files cannot be copied
  /// (nothing changes; the failure, when asked for, says what could not be written).
  bool StoreToDocument(std::wstring* failure = nullptr);
  /// The end of a save whose store was accepted: after a save under a new name, the new
  /// study folders are the document's once the file was written; when it was not, the
  /// studies take their folders back and the new ones go. Until then the new folders are
  /// listed as temporaries, so a program killed in between leaves none behind. The runs'
  /// folders the file written holds are then that file's.
  void OnFileWritten(bool written);
  /// The load event: reads the stream when there is one. False when there is none or it
  /// was refused.
  bool LoadFromDocument();
  /// Reads the document's stored studies apart and puts the stored mechanism that has this
  /// mechanism's study folder identifier in its place. False, with a message, when the
  /// document stores none or its stored studies cannot be read: nothing changes then.
  static bool RestoreStoredMechanism(CMechanism& mechanism);
  /// At the document's close: deletes the folders this window made for its runs that the file
  /// does not hold, then the study folders beside the assembly that hold this assembly's files,
  /// belong to no saved study and were this window's studies' (another window's new folders
  /// stay). The saved studies are those the file on disk names now (another window may have
  /// saved over this window's save), this window's last save when it cannot be read.
  /// Symbolic links are never followed.
  void CleanStudyFolders();
  /// The saved study folders (IStudyFolders): the identifiers as last stored or read.
  bool IsSaved(const std::wstring& id) const override;
  /// A run's folder: listed as a temporary of the document until the file holds it, removed at
  /// the close when it does not.
  void NoteRunFolder(const std::wstring& leftId, const std::wstring& madeId, const std::wstring& made) override;
  /// The study folder identifiers as last stored or read.
  const std::vector<std::wstring>& GetSavedFolders() const { return m_savedFolders; }
  void RefreshSavedFolderList();
  /// The messages the studies collected while they were read, each study's list emptied.
  std::vector<CErrorItem> TakeLoadMessages();

  /// The first change after a stream was refused: asks (Yes/No) whether the change may
  /// replace the kept bytes. True when the stored bytes may be replaced (or none are kept).
  bool ConfirmReplaceStored();
  /// Whether the bytes of a refused stream are kept.
  bool IsKeepingStoredBytes() const { return !m_keptBytes.empty(); }

  // ---- the log ----
  /// "<folder>/<title>.log" beside the document (the temporary folder for a document
  /// never saved); the opening line follows the banner.
  void OpenLog();
  CCalculationLog* GetLog() const { return m_log.get(); }

 private:
  using StudyVector = std::vector<std::unique_ptr<CCaseStudy>>;

  std::unique_ptr<CCaseStudy> NewStudy();
  void WriteStudies(CArchive& ar);
  void ReadStudies(CArchive& ar, StudyVector& studies, int& current, CColSuperMultiCurve& curves);
  /// Reads the studies a stored stream holds into `studies`, apart from the list's own; the
  /// context's mechanism is left as it was. False when the bytes cannot be read.
  bool ReadStudiesApart(const std::vector<std::uint8_t>& bytes, StudyVector& studies);
  /// The study folder identifiers the document's file on disk names now; false when it cannot
  /// be read (no file yet, not an assembly file, no stream, a stream that cannot be read).
  bool FoldersTheFileNames(std::vector<std::wstring>& ids);
  void MakeCurrent(int index);
  void UpdateTreeState();
  void StartFresh(const std::vector<std::uint8_t>& kept);

  ModelContext& m_context;
  StudyVector m_studies;
  int m_nCurrent = 0;
  std::unique_ptr<CColSuperMultiCurve> m_superCurves = std::make_unique<CColSuperMultiCurve>();
  std::vector<std::wstring> m_savedFolders;
  /// The saved folders before the store of a save whose file is not written yet.
  std::optional<std::vector<std::wstring>> m_savedBeforeWrite;
  std::unique_ptr<CCalculationLog> m_log;
  std::vector<std::uint8_t> m_keptBytes;      ///< a refused stream, written back unchanged
  std::vector<std::uint8_t> m_freshSnapshot;  ///< the bytes of the fresh study made then
  bool m_replaceRefused = false;              ///< the user kept the refused stream
  std::string m_oldPath;                      ///< the document's path at the save notice
  std::string m_newName;                      ///< the file name of the save notice
  /// A save under a new name not yet over: the studies' former folder identifiers, and the
  /// new folders, listed as temporaries until the file is written.
  struct PendingFolders {
    std::vector<std::wstring> oldIds;
    std::vector<std::filesystem::path> made;
    std::vector<tvk::TemporaryListing> listings;
  };
  PendingFolders m_pending;
  /// Every study folder identifier this window's studies have had (read, left or removed):
  /// the only folders its close may delete.
  std::vector<std::wstring> m_heldIds;
  /// The folders made for runs, each listed until the file holding it is written.
  struct RunFolder {
    std::wstring id;
    std::filesystem::path folder;
    tvk::TemporaryListing listing;
  };
  std::vector<RunFolder> m_runFolders;
  /// The saved folders a save stopped naming (a run's or a deleted study's former folder),
  /// removed at the close; each listed, so that a program killed before its close leaves
  /// them to the next start once the file that stopped naming them was written. Those of the
  /// save not yet written apart: a save whose file is not written drops them.
  struct LeftFolder {
    std::wstring id;
    tvk::TemporaryListing listing;
  };
  std::vector<LeftFolder> m_leftFolders;
  std::vector<LeftFolder> m_leftBeforeWrite;
  /// Lists the saved folders of `before` that the studies' folders no longer are.
  void ListLeftFolders(const std::vector<std::wstring>& before);
};

}  // namespace torvik_10102006
