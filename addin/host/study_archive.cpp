// The study archive: the files gathered from the assembly's components and its studies,
// then written with libzip into a file beside the target that replaces it once complete.
#include "addin/host/study_archive.h"
#include "platform/files/replacing_file.h"
#include "platform/files/write_guard.h"

#include "addin/bridge/analyze_condition.h"
#include "addin/host/studylist.h"
#include "addin/model/mechanism.h"
#include "addin/model/casestudy.h"
#include "addin/model/file_lists.h"
#include "addin/services/model_context.h"
#include "addin/ui/modal_runner.h"
#include "addin/ui/study_dialogs.h"
#include "platform/archive/archive.h"
#include "platform/cad/codes.h"
#include "platform/cad/interfaces.h"
#include "platform/texts/encoding.h"

#include <zip.h>

#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace torvik_10102006 {

namespace fs = std::filesystem;

const wchar_t* const CStudyArchive::kPartOnlyText = L"Only works with assemblies !!!";
const wchar_t* const CStudyArchive::kMissingHeading = L"Les fichiers suivants n'ont pas été trouvés :\n\n";
const wchar_t* const CStudyArchive::kMissingQuestion = L"\n\nVoulez-vous continuer ?";
const wchar_t* const CStudyArchive::kSaveFailedText =
    L"Des problèmes ont été rencontrés lors de la sauvegarde du modèle\nLa procédure est avortée !";
const wchar_t* const CStudyArchive::kCreateFailedText = L"Impossible de créer le fichier archive\n%s";
const wchar_t* const CStudyArchive::kSuccessText = L"Fichier archive créé avec succès\n\n%s";
const wchar_t* const CStudyArchive::kSuccessDefragText =
    L"Fichier archive créé avec succès\nRéduction totale de taille est de : %lu octest\n\n%s";
const wchar_t* const CStudyArchive::kErrorsHeading =
    L"Les fichiers suivants n'ont pu être archivés avec leur chemin d'accès d'origine :\n\n";
const wchar_t* const CStudyArchive::kNoteHeading =
    L"Note:\nLes fichiers suivants sont localisés sur un disque différent\net n'ont pas pu être archivés avec leur "
    L"chemin d'accès.\n\n";
const wchar_t* const CStudyArchive::kNoteFooter =
    L"\nIls ont quand même été archivés dans un répertoire nommé <__Failure__>\n\n\n";

namespace {

std::wstring Replace(std::wstring text, const wchar_t* mark, const std::wstring& value)
{
  const std::size_t at = text.find(mark);
  if (at != std::wstring::npos) text.replace(at, std::wcslen(mark), value);
  return text;
}

tvk::ui::MessageButton Show(const std::wstring& text, tvk::ui::MessageIcon icon,
                            std::uint32_t buttons = tvk::ui::ButtonOk)
{
  return CurrentModelContext().ShowMessage(text, icon, buttons);
}

// The archive could not be made: its name, in an information box, whatever the reason.
void ShowCreateFailed(const fs::path& target)
{
  Show(Replace(CStudyArchive::kCreateFailedText, L"%s", tvk::PathText(target)), tvk::ui::MessageIcon::Information);
}

// A "__Failure__/" name not given yet: "name.ext", then "name (2).ext", "name (3).ext", ...;
// backslashes and ".." of the file's name made "_", so that no unzip tool reads a path in it.
std::string FailureName(const fs::path& given, std::set<std::string>& used)
{
  std::string plain = given.filename().string();
  std::replace(plain.begin(), plain.end(), '\\', '_');
  for (std::size_t at; (at = plain.find("..")) != std::string::npos;) plain.replace(at, 2, 1, '_');
  const fs::path file(plain.empty() ? std::string("_") : plain);
  const std::string stem = file.stem().string(), extension = file.extension().string();
  std::string name = CStudyArchive::kFailureFolder + file.filename().string();
  for (int n = 2; used.count(name) != 0; ++n) {
    name = CStudyArchive::kFailureFolder + stem + " (" + std::to_string(n) + ")" + extension;
  }
  used.insert(name);
  return name;
}

bool AddFile(zip_t* archive, const std::string& entry, const std::string& file)
{
  zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
  if (source == nullptr) return false;
  if (zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

bool AddText(zip_t* archive, const std::string& entry, const std::string& text)
{
  // libzip frees the copy once the archive is written.
  void* copy = std::malloc(text.size() + 1);
  if (copy == nullptr) return false;
  std::memcpy(copy, text.data(), text.size());
  zip_source_t* source = zip_source_buffer(archive, copy, text.size(), 1);
  if (source == nullptr) {
    std::free(copy);
    return false;
  }
  if (zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

// The motion laws of every study of the mechanism's ".tsc" file; none when it is missing,
// has not the conditions' mark or is damaged.
std::vector<std::wstring> ReadMotionLaws(const CMechanism& mechanism)
{
  std::wstring folder, base;
  if (!mechanism.GetStudyFolder(folder, base)) return {};
  const fs::path path = tvk::WidePath(folder) / tvk::WidePath(base);
  CFile file;
  if (!file.Open(tvk::WidePath(tvk::PathText(path) + L".tsc"), CFile::modeRead)) return {};
  try {
    CArchive ar(file, CArchive::load);
    CTvkAnalyzeCondition condition(tvk::PathText(path));
    return condition.ReadMotionLaws(ar);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::wstring CStudyArchive::ArchivePathFor(const std::wstring& path)
{
  fs::path archive = tvk::WidePath(path);
  archive.replace_extension(".zip");
  return tvk::PathText(archive);
}

std::wstring CStudyArchive::GetCommonRootFolder(const std::wstring& first, const std::vector<std::wstring>& files)
{
  // Names are compared as the file system does, with their case: "/a/d" and "/A/d" are two
  // files here.
  const std::wstring start = NormalizePath(first);
  std::wstring accepted;
  // Every folder prefix of the first path, the shortest first, each ending with "/".
  for (std::size_t slash = start.find(L'/'); slash != std::wstring::npos; slash = start.find(L'/', slash + 1)) {
    const std::wstring prefix = start.substr(0, slash + 1);
    bool all = true;
    for (const std::wstring& file : files) {
      if (NormalizePath(file).rfind(prefix, 0) != 0) {
        all = false;
        break;
      }
    }
    if (!all) break;
    accepted = prefix;
  }
  return accepted == L"/" ? std::wstring() : accepted;
}

std::string CStudyArchive::EntryName(const std::wstring& path, const std::wstring& root)
{
  if (root.empty()) return {};
  const std::wstring normal = NormalizePath(path);
  if (normal.size() <= root.size() || normal.compare(0, root.size(), root) != 0) return {};
  // A name holding a backslash would be a path to an unzip tool that splits on it.
  if (normal.find(L'\\', root.size()) != std::wstring::npos) return {};
  const fs::path relative = tvk::WidePath(normal.substr(root.size()));
  if (relative.empty() || relative.is_absolute()) return {};
  for (const fs::path& part : relative) {
    if (part == ".." || part == ".") return {};
  }
  return relative.generic_string();
}

std::uint64_t CStudyArchive::CopyDefragmented(const std::wstring& source, const std::wstring& target, bool& copied)
{
  std::error_code error;
  copied = fs::copy_file(tvk::WidePath(source), tvk::WidePath(target), fs::copy_options::overwrite_existing, error) && !error;
  return 0;
}

int CStudyArchive::CollectComponentFiles(const std::shared_ptr<tvk::cad::Component>& component,
                                         std::vector<std::wstring>& found, std::vector<std::wstring>& missing)
{
  if (component == nullptr || component->IsSuppressed()) return 0;
  if (auto model = component->GetModelDoc()) {
    const std::wstring path = tvk::Utf8ToWide(model->GetPathName());
    if (!path.empty()) AddFileByExistence(path, CurrentModelContext().documentFolder, found, missing);
  }
  const auto children = component->GetChildren();
  for (const auto& child : children) CollectComponentFiles(child, found, missing);
  return static_cast<int>(children.size());
}

void CStudyArchive::ListStudyFiles(CStudyList& studies, std::vector<std::wstring>& found,
                                   std::vector<std::wstring>& missing, bool withResults)
{
  for (int i = 0; i < studies.GetCount(); ++i) {
    CCaseStudy* study = studies.GetAt(i);
    if (study == nullptr) continue;
    study->CollectLinkedDocuments(found, missing);
    study->GetMechanism().CollectStudyFiles(found, missing, withResults, ReadMotionLaws(study->GetMechanism()));
  }
}

void CStudyArchive::ListHeldFiles(tvk::cad::ModelDoc* document, CStudyList* studies, std::vector<std::wstring>& used)
{
  std::vector<std::wstring> missing;
  if (document != nullptr) {
    if (auto configuration = document->GetActiveConfiguration()) {
      if (auto root = configuration->GetRootComponent()) CollectComponentFiles(root, used, missing);
    }
  }
  if (studies != nullptr) ListStudyFiles(*studies, used, missing, true);
}

namespace {

// A CAD program's error text without its leading tag ("(file): ", "(save): "), which names
// the part of the program that failed and tells the user nothing.
std::string WithoutSourceTag(const std::string& error)
{
  const std::size_t end = error.find("): ");
  if (error.empty() || error.front() != '(' || end == std::string::npos) return error;
  return error.substr(end + 3);
}

}  // namespace

bool CStudyArchive::ArchiveFiles(const std::wstring& archive, tvk::cad::ModelDoc& document,
                                 std::vector<std::wstring> found, bool defragment)
{
  const std::wstring documentPath = NormalizePath(tvk::Utf8ToWide(document.GetPathName()));
  if (!documentPath.empty()) {
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const std::wstring& file) { return NormalizePath(file) == documentPath; }),
                found.end());
    found.insert(found.begin(), documentPath);
  }
  if (found.empty()) return false;
  const fs::path target = tvk::WidePath(ArchivePathFor(archive));
  // Never over a file an open document holds: its results would become the archive.
  if (const std::wstring refusal = tvk::WriteRefusal(target); !refusal.empty()) {
    Show(refusal, tvk::ui::MessageIcon::Error);
    return false;
  }
  std::string saveError;
  if (!document.Save(&saveError)) {
    // The save's own words name the assembly and the system's reason, without the CAD
    // program's tag of where it failed.
    const std::string reason = WithoutSourceTag(saveError);
    Show(reason.empty() ? std::wstring(kSaveFailedText) : kSaveFailedText + (L"\n" + tvk::Utf8ToWide(reason)),
         tvk::ui::MessageIcon::Error);
    return false;
  }
  // The saved document is copied first, so that the archive holds the state just saved.
  std::error_code error;
  const fs::path temporaryFolder = fs::temp_directory_path(error);
  // Both temporaries go at the next start if this process is killed meanwhile.
  tvk::TemporaryListing copyListing;
  const std::string documentCopy = tvk::CreateListedTemporary(temporaryFolder, "tvkasm", copyListing).string();
  bool copied = false;
  std::uint64_t saved = 0;
  if (documentCopy.empty()) return false;
  saved += CopyDefragmented(found.front(), tvk::Utf8ToWide(documentCopy), copied);
  if (!copied) {
    fs::remove(documentCopy, error);
    return false;
  }
  const std::wstring root = GetCommonRootFolder(found.front(), found);

  // A symbolic link at the archive's place is written through: the file it points to takes
  // the archive and the link stays.
  const fs::path destination = tvk::WritingDestination(target, nullptr);
  if (destination.empty()) {
    fs::remove(documentCopy, error);
    ShowCreateFailed(target);
    return false;
  }
  // The archive is written beside its destination under a name of its own.
  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::current_path(error);
  if (!folder.empty()) fs::create_directories(folder, error);
  tvk::TemporaryListing partialListing;
  const std::string partial = tvk::CreateListedTemporary(folder, ".tvkzip", partialListing).string();
  zip_t* zip = nullptr;
  if (!partial.empty()) {
    int code = 0;
    zip = zip_open(partial.c_str(), ZIP_TRUNCATE, &code);
  }
  // Nothing of the archive stays: neither the partial file nor the document's copy.
  auto failed = [&] {
    if (zip != nullptr) zip_discard(zip);
    if (!partial.empty()) fs::remove(partial, error);
    fs::remove(documentCopy, error);
    ShowCreateFailed(target);
    return false;
  };
  if (zip == nullptr) return failed();

  std::vector<std::wstring> failures;
  std::set<std::string> used;
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::string entry = EntryName(found[i], root);
    if (!entry.empty() && !used.insert(entry).second) entry.clear();  // never one entry for two files
    if (entry.empty()) {
      entry = FailureName(tvk::WidePath(found[i]), used);
      if (!ListHoldsPath(failures, found[i])) failures.push_back(found[i]);
    }
    const std::string source = i == 0 ? documentCopy : tvk::WideToUtf8(found[i]);
    if (!AddFile(zip, entry, source)) return failed();
  }
  std::wstring note;
  if (!failures.empty()) {
    std::wstring errors = kErrorsHeading;
    note = kNoteHeading;
    for (const std::wstring& failure : failures) {
      errors += failure + L"\n";
      note += L"   " + failure + L"\n";
    }
    note += kNoteFooter;
    if (!AddText(zip, std::string(kFailureFolder) + "errors.txt", tvk::WideToUtf8(errors))) return failed();
  }
  // Written in full (the sources are read now), then put in place.
  if (zip_close(zip) != 0) return failed();
  zip = nullptr;
  fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                  error);
  fs::rename(partial, destination, error);
  if (error) return failed();
  fs::remove(documentCopy, error);
  std::wstring message = defragment ? Replace(kSuccessDefragText, L"%lu", std::to_wstring(saved)) : kSuccessText;
  Show(Replace(message, L"%s", note), tvk::ui::MessageIcon::Information);
  return true;
}

void CStudyArchive::UnfragAndZip(const std::shared_ptr<tvk::cad::ModelDoc>& document, CStudyList* studies)
{
  if (document == nullptr) return;
  const std::wstring path = tvk::Utf8ToWide(document->GetPathName());
  CUnfragAndZipDlg dialog(nullptr);
  dialog.SetArchiveName(path.empty() ? std::wstring(L"Dummy.zip") : ArchivePathFor(path));
  if (RunCommandModal(dialog) != QDialog::Accepted) return;
  if (document->GetType() == tvk::cad::kDocPart) {
    Show(kPartOnlyText, tvk::ui::MessageIcon::None);
    return;
  }
  if (document->GetType() != tvk::cad::kDocAssembly) return;
  std::vector<std::wstring> found, missing;
  if (auto configuration = document->GetActiveConfiguration()) {
    if (auto root = configuration->GetRootComponent()) CollectComponentFiles(root, found, missing);
  }
  if (studies != nullptr) ListStudyFiles(*studies, found, missing, dialog.GetSaveResults() != 0);
  if (!missing.empty()) {
    std::wstring text = kMissingHeading;
    for (const std::wstring& file : missing) text += L"   " + file + L"\n";
    text += kMissingQuestion;
    if (Show(text, tvk::ui::MessageIcon::Information, tvk::ui::ButtonYes | tvk::ui::ButtonNo) == tvk::ui::ButtonNo) {
      return;
    }
  }
  ArchiveFiles(dialog.GetArchiveName(), *document, found, dialog.GetDefragment() != 0);
}

}  // namespace torvik_10102006
