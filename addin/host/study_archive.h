// The study archive: the active assembly, the documents it uses and every study's files
// packed into one ".zip" file, entries named relative to the files' common folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvk::cad {
class Component;
class ModelDoc;
}  // namespace tvk::cad

namespace torvik_10102006 {

class CStudyList;

/// The archive command and its steps.
class CStudyArchive {
 public:
  static const wchar_t* const kPartOnlyText;
  static const wchar_t* const kMissingHeading;
  static const wchar_t* const kMissingQuestion;
  static const wchar_t* const kSaveFailedText;
  static const wchar_t* const kCreateFailedText;
  static const wchar_t* const kSuccessText;
  static const wchar_t* const kSuccessDefragText;
  static const wchar_t* const kErrorsHeading;
  static const wchar_t* const kNoteHeading;
  static const wchar_t* const kNoteFooter;
  static constexpr const char* kFailureFolder = "__Failure__/";

  /// The archive's path: the file name's extension replaced by ".zip", or ".zip" appended.
  static std::wstring ArchivePathFor(const std::wstring& path);
  /// The deepest folder (ending with "/") that holds the first path and every other file of
  /// the list, compared without case; a folder of "/" alone counts as none (empty).
  static std::wstring GetCommonRootFolder(const std::wstring& first, const std::vector<std::wstring>& files);
  /// The entry name of a file below the root: its relative path with "/"; empty when the
  /// file does not lie below the root or the name would climb out of it.
  static std::string EntryName(const std::wstring& path, const std::wstring& root);
  /// Copies a file (the CAD documents here hold no free space to leave out); the bytes
  /// saved, always 0. False in `copied` when the copy failed.
  static std::uint64_t CopyDefragmented(const std::wstring& source, const std::wstring& target, bool& copied);

  /// The components' documents below `component` (suppressed ones and their children left
  /// out) to `found` or `missing` by existence, each once; the child count.
  static int CollectComponentFiles(const std::shared_ptr<tvk::cad::Component>& component,
                                   std::vector<std::wstring>& found, std::vector<std::wstring>& missing);
  /// The studies' linked documents and study files (with the results when asked) to the
  /// lists, relative paths taken from the assembly's folder.
  static void ListStudyFiles(CStudyList& studies, std::vector<std::wstring>& found, std::vector<std::wstring>& missing,
                             bool withResults);
  /// The files an open document uses and no other write may replace, appended to `used`: the
  /// components' documents of its active configuration, and the studies' files with their
  /// results. Either may be null.
  static void ListHeldFiles(tvk::cad::ModelDoc* document, CStudyList* studies, std::vector<std::wstring>& used);

  /// Writes the archive of the found files (the document first, saved beforehand) and tells
  /// the outcome in a message. The archive is written beside its target and renamed over it
  /// when complete: a failure leaves an existing archive as it was. True when written.
  static bool ArchiveFiles(const std::wstring& archive, tvk::cad::ModelDoc& document, std::vector<std::wstring> found,
                           bool defragment);

  /// The menu command on the active document: the dialog, the lists, the question about
  /// missing files, the archive.
  static void UnfragAndZip(const std::shared_ptr<tvk::cad::ModelDoc>& document, CStudyList* studies);
};

}  // namespace torvik_10102006
