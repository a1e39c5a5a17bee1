// The study list: studies and the current one, their storage in the document's stream,
// study folders across saves under a new name and at close, and the computation log.
#include "addin/host/studylist.h"

#include "addin/results/supercurve.h"

#include "addin/cad/model_doc_data.h"
#include "addin/model/icons.h"
#include "addin/services/model_context.h"
#include "addin/host/utility.h"
#include "addin/model/namelists.h"
#include "platform/cad/interfaces.h"
#include "platform/texts/encoding.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace torvik_10102006 {

namespace {

// The path a save could not write, with the reason in French ("… (accès refusé)").
std::wstring Refused(const std::filesystem::path& path, const std::string& reason)
{
  const std::wstring named = tvk::PathText(path);
  return reason.empty() ? named : named + L" (" + tvk::Utf8ToWide(reason) + L")";
}

std::wstring Refused(const std::filesystem::path& path, const std::error_code& error)
{
  return Refused(path, error ? tvk::FileErrorReason(error.value()) : std::string());
}

// Adds the identifier to the list when it is not there yet.
void Hold(std::vector<std::wstring>& ids, const std::wstring& id)
{
  if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

namespace fs = std::filesystem;

const wchar_t* const CStudyList::kNewerVersionText =
    L"Impossible de récupérer le mécanisme qui a été créé avec une version plus récente de Torvik !";
const wchar_t* const CStudyList::kDamagedText =
    L"Les études enregistrées dans ce document sont illisibles : le document s'ouvre avec une nouvelle "
    L"étude, et les études enregistrées restent telles quelles dans le document.";
const wchar_t* const CStudyList::kRestoreNoneText =
    L"Aucun mécanisme de cette étude n'est enregistré dans le document : le mécanisme reste tel quel.";
const wchar_t* const CStudyList::kRestoreDamagedText =
    L"Le mécanisme enregistré dans le document est illisible : le mécanisme reste tel quel.";
const wchar_t* const CStudyList::kStudyCopyFailedText =
    L"Les études ne sont pas enregistrées : impossible d'écrire ";
const wchar_t* const CStudyList::kReplaceStoredText =
    L"Les études enregistrées dans ce document n'ont pas pu être relues.\n\nLes remplacer par les études "
    L"actuelles lors du prochain enregistrement ?";

namespace {

const char* const kOpeningLine = "===== Ouverture de session =====";
const char* const kClosingLine = "===== Fermeture de session =====";
const wchar_t* const kStudyExtensions[] = {L".vsc", L".tsc", L".trs", L".ini"};
// No stored study is smaller than this: a study count that the bytes left cannot hold is
// refused before any study is made.
constexpr std::uint64_t kSmallestStudyBytes = 100;

// Two paths are one file only when they name one file: equal, or both there and one file (a
// link). Here "fb.tvkasm" and "FB.tvkasm" are two files; taken for one, a save under the
// second kept the first's study folders, whose files bear the first's name.
bool SamePath(const std::wstring& a, const std::wstring& b)
{
  if (a == b) return true;
  std::error_code error;
  const bool same = fs::equivalent(tvk::WidePath(a), tvk::WidePath(b), error);
  return same && !error;
}

std::wstring StemOf(const std::string& utf8Name)
{
  return tvk::PathText(fs::u8path(utf8Name).stem());
}

// The tree shows a study locked by its password with the lock overlay.
bool IsLockedStudy(const CTvkObject& object)
{
  const auto* study = dynamic_cast<const CCaseStudy*>(&object);
  return study != nullptr && study->IsLocked();
}

// The mechanism's "Restaurer" reads the document's stored studies through the study list.
[[maybe_unused]] const bool kStoredMechanismReaderInstalled =
    (CMechanism::SetStoredMechanismReader(&CStudyList::RestoreStoredMechanism), true);

}  // namespace

CStudyList::CStudyList(ModelContext& context) : m_context(context)
{
  m_context.studyFolders = this;
  static const bool lockQueryInstalled = (CTvkIconManager::SetStudyLockQuery(IsLockedStudy), true);
  (void)lockQueryInstalled;
}

CStudyList::~CStudyList()
{
  if (m_context.studyFolders == this) m_context.studyFolders = nullptr;
  if (m_context.mechanism != nullptr) {
    for (const auto& study : m_studies) {
      if (&study->GetMechanism() == m_context.mechanism) m_context.mechanism = nullptr;
    }
  }
  m_studies.clear();
  if (m_log != nullptr) {
    WriteLogLine(m_log.get(), "%s", kClosingLine);
    if (m_context.log == m_log.get()) m_context.log = nullptr;
    m_log.reset();
  }
}

// ---- studies ----

std::unique_ptr<CCaseStudy> CStudyList::NewStudy()
{
  auto study = std::make_unique<CCaseStudy>();
  study->GetMechanism().AttachDocument();
  return study;
}

void CStudyList::InitTree()
{
  if (m_log == nullptr) OpenLog();
  m_studies.clear();
  m_studies.push_back(NewStudy());
  MakeCurrent(0);
}

CCaseStudy* CStudyList::GetAt(int index) const
{
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_studies[static_cast<std::size_t>(index)].get();
}

void CStudyList::MakeCurrent(int index)
{
  m_nCurrent = index;
  for (int i = 0; i < GetCount(); ++i) {
    if (i != index) m_studies[static_cast<std::size_t>(i)]->Activate(FALSE);
  }
  CCaseStudy* study = GetAt(index);
  m_context.mechanism = study != nullptr ? &study->GetMechanism() : nullptr;
  if (study != nullptr) study->Activate(TRUE);
  UpdateTreeState();
}

void CStudyList::UpdateTreeState()
{
  for (const auto& study : m_studies) study->SetTreeState(GetCount(), false);
}

BOOL CStudyList::SetCurrent(int index)
{
  if (GetAt(index) == nullptr) return FALSE;
  MakeCurrent(index);
  return TRUE;
}

CCaseStudy* CStudyList::AddStudy()
{
  m_studies.push_back(NewStudy());
  UpdateTreeState();
  return m_studies.back().get();
}

CCaseStudy* CStudyList::DuplicateStudy(int index)
{
  CCaseStudy* source = GetAt(index);
  if (source == nullptr) return nullptr;
  auto copy = std::make_unique<CCaseStudy>();
  // A copy that failed half way is dropped whole: no study is appended.
  if (!copy->CopyFrom(*source)) return nullptr;
  m_studies.push_back(std::move(copy));
  UpdateTreeState();
  return m_studies.back().get();
}

BOOL CStudyList::RemoveStudy(int index)
{
  if (GetAt(index) == nullptr || GetCount() < 2) return FALSE;
  const bool wasCurrent = index == m_nCurrent;
  if (&m_studies[static_cast<std::size_t>(index)]->GetMechanism() == m_context.mechanism) {
    m_context.mechanism = nullptr;
  }
  Hold(m_heldIds, m_studies[static_cast<std::size_t>(index)]->GetMechanism().GetStudyFolderId());
  m_studies.erase(m_studies.begin() + index);
  if (wasCurrent) {
    MakeCurrent(0);
  } else {
    if (index < m_nCurrent) --m_nCurrent;
    UpdateTreeState();
  }
  return TRUE;
}

// ---- storage ----

void CStudyList::WriteStudies(CArchive& ar)
{
  CMechanism* saved = m_context.mechanism;
  int current = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CCaseStudy* study = m_studies[static_cast<std::size_t>(i)].get();
    m_context.mechanism = &study->GetMechanism();
    study->Serialize(ar);
    if (i == 0) ar << static_cast<std::int32_t>(GetCount());
    if (i > 0 && &study->GetMechanism() == saved) current = i;
  }
  m_context.mechanism = saved;
  ar << static_cast<std::int32_t>(current);
  m_superCurves->Serialize(ar);
}

std::vector<std::uint8_t> CStudyList::StoreBytes()
{
  CMemFile file;
  CArchive ar(file, CArchive::store);
  StoreStudies(ar);
  return file.Bytes();
}

void CStudyList::StoreStudies(CArchive& ar)
{
  if (!m_keptBytes.empty()) {
    CMemFile file;
    CArchive now(file, CArchive::store);
    WriteStudies(now);
    const bool unchanged = file.Bytes() == m_freshSnapshot;
    if (unchanged || m_replaceRefused || !ConfirmReplaceStored()) {
      ar.Write(m_keptBytes.data(), m_keptBytes.size());
      return;
    }
  }
  WriteStudies(ar);
  RefreshSavedFolderList();
}

bool CStudyList::ConfirmReplaceStored()
{
  if (m_keptBytes.empty()) return true;
  if (m_replaceRefused) return false;
  const auto answer = m_context.ShowMessage(kReplaceStoredText, tvk::ui::MessageIcon::Question,
                                            tvk::ui::ButtonYes | tvk::ui::ButtonNo);
  if (answer != tvk::ui::ButtonYes) {
    m_replaceRefused = true;
    return false;
  }
  m_keptBytes.clear();
  m_freshSnapshot.clear();
  return true;
}

void CStudyList::ReadStudies(CArchive& ar, StudyVector& studies, int& current, CColSuperMultiCurve& curves)
{
  CMechanism*& mechanism = m_context.mechanism;
  auto readOne = [&]() {
    studies.push_back(NewStudy());
    CCaseStudy& study = *studies.back();
    mechanism = &study.GetMechanism();
    study.Serialize(ar);
    const int failure = study.GetMechanism().GetLoadFailure();
    if (failure == CMechanism::kLoadNewerVersion) {
      throw CArchiveException(CArchiveException::badSchema, study.GetMechanism().GetLoadFailureText());
    }
    if (failure != CMechanism::kLoadOk) {
      throw CArchiveException(CArchiveException::genericException, study.GetMechanism().GetLoadFailureText());
    }
  };
  readOne();
  current = 0;
  if (studies.front()->GetMechanism().HasExtendedData()) {
    std::int32_t count = 0;
    ar >> count;
    if (count < 1 || static_cast<std::uint64_t>(count - 1) > ar.Remaining() / kSmallestStudyBytes) {
      throw CArchiveException(CArchiveException::badIndex, "study count beyond the stream");
    }
    for (std::int32_t i = 1; i < count; ++i) readOne();
    std::int32_t index = 0;
    ar >> index;
    if (index < 0 || index >= count) throw CArchiveException(CArchiveException::badIndex, "current study out of range");
    current = index;
  }
  mechanism = &studies[static_cast<std::size_t>(current)]->GetMechanism();
  if (mechanism->GetFileVersion() >= 47) curves.Serialize(ar);
}

bool CStudyList::LoadStudies(CArchive& ar)
{
  if (m_log == nullptr) OpenLog();
  // The stream is taken whole first, so that a refused one can be written back unchanged.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ar.Remaining()));
  if (!bytes.empty()) ar.Read(bytes.data(), bytes.size());
  return LoadBytes(bytes);
}

bool CStudyList::LoadBytes(const std::vector<std::uint8_t>& bytes)
{
  if (m_log == nullptr) OpenLog();
  CMechanism* previous = m_context.mechanism;
  StudyVector studies;
  auto curves = std::make_unique<CColSuperMultiCurve>();
  int current = 0;
  int failure = CMechanism::kLoadOk;
  try {
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    ReadStudies(ar, studies, current, *curves);
  } catch (const CArchiveException& error) {
    failure = error.m_cause == CArchiveException::badSchema ? CMechanism::kLoadNewerVersion : CMechanism::kLoadDamaged;
  } catch (...) {
    failure = CMechanism::kLoadDamaged;
  }
  m_context.mechanism = previous;
  if (failure != CMechanism::kLoadOk) {
    studies.clear();
    m_context.ShowMessage(failure == CMechanism::kLoadNewerVersion ? kNewerVersionText : kDamagedText,
                          tvk::ui::MessageIcon::Error);
    StartFresh(bytes);
    return false;
  }
  m_studies = std::move(studies);
  m_superCurves = std::move(curves);
  std::vector<CMechanism*> mechanisms;
  for (const auto& study : m_studies) mechanisms.push_back(&study->GetMechanism());
  BindInterStudyCurves(mechanisms, *m_superCurves);
  m_keptBytes.clear();
  m_freshSnapshot.clear();
  m_replaceRefused = false;
  MakeCurrent(current);
  RefreshSavedFolderList();
  return true;
}

void CStudyList::StartFresh(const std::vector<std::uint8_t>& kept)
{
  InitTree();
  m_keptBytes = kept;
  m_replaceRefused = false;
  CMemFile file;
  CArchive ar(file, CArchive::store);
  WriteStudies(ar);
  m_freshSnapshot = file.Bytes();
  // An empty stream is nothing to keep: the next save writes the fresh study.
  if (m_keptBytes.empty()) m_freshSnapshot.clear();
}

bool CStudyList::StoreWithNewFolders(CArchive& ar, const std::wstring& oldPath, const std::wstring& newPath,
                                     std::wstring* failure)
{
  if (m_keptBytes.empty()) {
    const fs::path oldFile = tvk::WidePath(oldPath), newFile = tvk::WidePath(newPath);
    const std::wstring oldBase = tvk::PathText(oldFile.stem()), newBase = tvk::PathText(newFile.stem());
    // A save under a new name that never ended took its folders back already.
    OnFileWritten(false);
    std::vector<std::wstring>& oldIds = m_pending.oldIds;
    std::vector<fs::path>& made = m_pending.made;
    std::wstring refused;
    for (const auto& study : m_studies) {
      CMechanism& mechanism = study->GetMechanism();
      oldIds.push_back(mechanism.GetStudyFolderId());
      mechanism.RenewStudyFolderId();
      const fs::path folder = newFile.parent_path() / tvk::WidePath(mechanism.GetStudyFolderId());
      // Listed before it exists, and kept at the next start only if the new file was then
      // written: a save killed before its end leaves no folder behind.
      m_pending.listings.emplace_back(folder, newFile);
      std::error_code error;
      if (!fs::create_directories(folder, error)) {
        refused = Refused(folder, error);
        break;
      }
      made.push_back(folder);
      for (const wchar_t* extension : kStudyExtensions) {
        const fs::path from = oldFile.parent_path() / tvk::WidePath(oldIds.back()) / tvk::WidePath(oldBase + extension);
        if (!fs::is_regular_file(from, error)) continue;
        const fs::path to = folder / tvk::WidePath(newBase + extension);
        std::string reason;
        if (!tvk::ReplacingFile::CopyWhole(from, to, &reason)) {
          refused = Refused(to, reason);
          break;
        }
      }
      if (!refused.empty()) break;
    }
    if (!refused.empty()) {
      OnFileWritten(false);
      if (failure != nullptr) *failure = kStudyCopyFailedText + refused;
      return false;
    }
  }
  StoreStudies(ar);
  return true;
}

void CStudyList::ListLeftFolders(const std::vector<std::wstring>& before)
{
  m_leftBeforeWrite.clear();
  if (m_context.document == nullptr || m_context.document->GetPathName().empty()) return;
  const fs::path file = fs::absolute(fs::u8path(m_context.document->GetPathName()));
  for (const std::wstring& id : before) {
    if (IsSaved(id)) continue;
    m_leftBeforeWrite.push_back(
        {id, tvk::TemporaryListing(file.parent_path() / tvk::WidePath(id), file, tvk::TemporaryListing::Keeper::kDropsIt)});
  }
}

void CStudyList::OnFileWritten(bool written)
{
  if (written) {
    for (LeftFolder& left : m_leftBeforeWrite) m_leftFolders.push_back(std::move(left));
  }
  m_leftBeforeWrite.clear();
  if (written) {
    // The runs' folders the file now holds are that file's, whatever this window does next
    // (a save under another name, a close).
    for (auto it = m_runFolders.begin(); it != m_runFolders.end();) {
      if (!IsSaved(it->id)) {
        ++it;
        continue;
      }
      it->listing.Forget();
      it = m_runFolders.erase(it);
    }
  }
  if (!written) {
    // The studies keep their folders and the new ones go: the open document loses nothing.
    for (std::size_t i = 0; i < m_pending.oldIds.size() && i < m_studies.size(); ++i) {
      m_studies[i]->GetMechanism().SetStudyFolderId(m_pending.oldIds[i]);
    }
    for (const fs::path& folder : m_pending.made) CTvkUtility::DeleteFolder(tvk::PathText(folder));
    if (!m_pending.oldIds.empty()) RefreshSavedFolderList();
    if (m_savedBeforeWrite) m_savedFolders = *m_savedBeforeWrite;
  }
  m_savedBeforeWrite.reset();
  m_pending = PendingFolders();
}

void CStudyList::RefreshSavedFolderList()
{
  m_savedFolders.clear();
  for (const auto& study : m_studies) {
    m_savedFolders.push_back(study->GetMechanism().GetStudyFolderId());
    Hold(m_heldIds, m_savedFolders.back());
  }
}

bool CStudyList::IsSaved(const std::wstring& id) const
{
  return std::find(m_savedFolders.begin(), m_savedFolders.end(), id) != m_savedFolders.end();
}

void CStudyList::NoteRunFolder(const std::wstring& leftId, const std::wstring& madeId, const std::wstring& made)
{
  Hold(m_heldIds, leftId);
  Hold(m_heldIds, madeId);
  RunFolder folder{madeId, tvk::WidePath(made), {}};
  // A program killed before the file holding it was written leaves no run folder behind.
  if (m_context.document != nullptr && !m_context.document->GetPathName().empty()) {
    folder.listing.List(folder.folder, fs::absolute(fs::u8path(m_context.document->GetPathName())));
  }
  m_runFolders.push_back(std::move(folder));
}

std::vector<CErrorItem> CStudyList::TakeLoadMessages()
{
  std::vector<CErrorItem> messages;
  for (const auto& study : m_studies) {
    CMechanism& mechanism = study->GetMechanism();
    const auto& errors = mechanism.GetErrors();
    messages.insert(messages.end(), errors.begin(), errors.end());
    mechanism.ClearErrors();
  }
  return messages;
}

// ---- the document ----

void CStudyList::OnFileSaved(const std::string& fileName)
{
  if (m_context.document == nullptr) return;
  m_oldPath = m_context.document->GetPathName();
  m_newName = fileName;
  if (m_oldPath.empty()) {
    std::error_code error;
    m_oldPath = (fs::temp_directory_path(error) / tvk::WidePath(StemOf(m_context.document->GetTitle()) + L".sldasm")).string();
  }
}

bool CStudyList::StoreToDocument(std::wstring* failure)
{
  const std::shared_ptr<tvk::cad::ModelDoc> document = m_context.document;
  if (document == nullptr) return false;
  if (m_oldPath.empty() || m_newName.empty()) m_oldPath = m_newName = document->GetPathName();
  const std::string oldPath = m_oldPath, newName = m_newName;
  // The file holds the folders only once written: a save that fails leaves the list as the
  // file has it, so that the close removes the runs' folders it never held.
  const std::vector<std::wstring> savedBefore = m_savedFolders;
  m_savedBeforeWrite.reset();
  m_oldPath.clear();
  m_newName.clear();
  CMemFile file;
  {
    CArchive ar(file, CArchive::store);
    if (!SamePath(tvk::Utf8ToWide(newName), tvk::Utf8ToWide(oldPath))) {
      if (!StoreWithNewFolders(ar, tvk::Utf8ToWide(oldPath), tvk::Utf8ToWide(newName), failure)) {
        return false;
      }
    } else {
      StoreStudies(ar);
      ListLeftFolders(savedBefore);
    }
  }
  m_savedBeforeWrite = savedBefore;
  auto stream = document->OpenStream(kStreamName, true);
  if (stream == nullptr) {
    if (failure != nullptr) *failure = kStudyCopyFailedText + tvk::Utf8ToWide(newName);
    return false;
  }
  const bool written = stream->Write(file.Bytes().data(), file.Bytes().size());
  document->ReleaseStream(kStreamName);
  if (!written && failure != nullptr) *failure = kStudyCopyFailedText + tvk::Utf8ToWide(newName);
  return written;
}

namespace {

// The bytes of the document's stream; false when it has none.
bool ReadDocumentStream(const std::shared_ptr<tvk::cad::ModelDoc>& document, std::vector<std::uint8_t>& bytes)
{
  if (document == nullptr) return false;
  auto stream = document->OpenStream(CStudyList::kStreamName, false);
  if (stream == nullptr) return false;
  std::uint8_t buffer[4096];
  for (;;) {
    const std::size_t read = stream->Read(buffer, sizeof buffer);
    if (read == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  document->ReleaseStream(CStudyList::kStreamName);
  return true;
}

}  // namespace

bool CStudyList::LoadFromDocument()
{
  std::vector<std::uint8_t> bytes;
  if (!ReadDocumentStream(m_context.document, bytes)) return false;
  return LoadBytes(bytes);
}

bool CStudyList::RestoreStoredMechanism(CMechanism& mechanism)
{
  ModelContext& context = CurrentModelContext();
  CMechanism* const previous = context.mechanism;
  std::vector<std::uint8_t> bytes;
  const bool stored = ReadDocumentStream(context.document, bytes) && !bytes.empty();
  // The stored studies are read apart: the tree's studies stay as they are.
  StudyVector studies;
  bool readable = stored;
  if (stored) {
    // The reader takes the context's study folders while it lives and leaves none: the tab's
    // list gets them back, or the next run would write into a saved study's own folder.
    IStudyFolders* const folders = context.studyFolders;
    readable = CStudyList(context).ReadStudiesApart(bytes, studies);
    context.studyFolders = folders;
  }
  if (!readable) {
    studies.clear();
    context.ShowMessage(stored ? kRestoreDamagedText : kRestoreNoneText, tvk::ui::MessageIcon::Warning);
    return false;
  }
  CMechanism* found = nullptr;
  for (const auto& study : studies) {
    if (study->GetMechanism().GetStudyFolderId() == mechanism.GetStudyFolderId()) found = &study->GetMechanism();
  }
  if (found == nullptr) {
    context.ShowMessage(kRestoreNoneText, tvk::ui::MessageIcon::Warning);
    return false;
  }
  // The stored mechanism, checked whole, is read into the mechanism through its stored form.
  CMemFile copy;
  {
    CArchive ar(copy, CArchive::store);
    context.mechanism = found;
    found->Serialize(ar);
  }
  context.mechanism = &mechanism;
  {
    CMemFile file(copy.Bytes());
    CArchive ar(file, CArchive::load);
    mechanism.Serialize(ar);
  }
  context.mechanism = previous;
  return mechanism.GetLoadFailure() == CMechanism::kLoadOk;
}

bool CStudyList::ReadStudiesApart(const std::vector<std::uint8_t>& bytes, StudyVector& studies)
{
  CMechanism* const previous = m_context.mechanism;
  bool read = true;
  try {
    CColSuperMultiCurve curves;
    int current = 0;
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    ReadStudies(ar, studies, current, curves);
  } catch (...) {
    read = false;
  }
  m_context.mechanism = previous;
  return read;
}

bool CStudyList::FoldersTheFileNames(std::vector<std::wstring>& ids)
{
  ids.clear();
  if (m_context.document == nullptr) return false;
  std::vector<std::uint8_t> bytes;
  if (!CModelDocData::ReadStreamOfFile(m_context.document->GetPathName(), kStreamName, bytes) || bytes.empty()) {
    return false;
  }
  StudyVector studies;
  const bool read = ReadStudiesApart(bytes, studies);
  if (read) {
    for (const auto& study : studies) ids.push_back(study->GetMechanism().GetStudyFolderId());
  }
  studies.clear();
  return read;
}

void CStudyList::CleanStudyFolders()
{
  // What the file on disk names now: another window may have saved over this window's last
  // save ("Remplacer"), and a folder only that save named is then nobody's.
  std::vector<std::wstring> named;
  const bool fileRead = FoldersTheFileNames(named);
  const std::vector<std::wstring>& saved = fileRead ? named : m_savedFolders;
  const auto isSaved = [&](const std::wstring& id) { return std::find(saved.begin(), saved.end(), id) != saved.end(); };
  // The runs' folders the file does not hold go first, whoever uses them now.
  for (RunFolder& run : m_runFolders) {
    if (!isSaved(run.id)) CTvkUtility::DeleteFolder(tvk::PathText(run.folder));
    run.listing.Forget();
  }
  m_runFolders.clear();
  if (m_context.document == nullptr) return;
  std::vector<std::wstring> held = m_heldIds;
  for (const auto& study : m_studies) Hold(held, study->GetMechanism().GetStudyFolderId());
  const fs::path folder = tvk::WidePath(DocumentFolderOf(m_context.document->GetPathName()));
  if (folder.empty()) return;
  const std::wstring title = StemOf(m_context.document->GetTitle());
  std::vector<std::wstring> candidates;
  CTvkUtility::ListStudyFolders(tvk::PathText(folder), candidates);
  for (const std::wstring& candidate : candidates) {
    const std::wstring name = tvk::PathText(tvk::WidePath(candidate).filename());
    const bool savedFolder = std::any_of(saved.begin(), saved.end(),
                                         [&](const std::wstring& entry) { return entry.find(name) != std::wstring::npos; });
    if (savedFolder) continue;
    // A folder none of this window's studies had is another window's (a study it added, a
    // run it made): it stays.
    if (std::find(held.begin(), held.end(), name) == held.end()) continue;
    bool loadedStudy = false;
    for (const auto& study : m_studies) {
      std::wstring studyFolder, base;
      if (study->GetMechanism().IsLoaded() && study->GetMechanism().GetStudyFolder(studyFolder, base) &&
          SamePath(studyFolder, candidate)) {
        loadedStudy = true;
      }
    }
    // The folder of a study read from the file is the file's, unless the file now says otherwise.
    if (loadedStudy && !fileRead) continue;
    std::error_code error;
    const bool ours = fs::is_regular_file(fs::symlink_status(tvk::WidePath(candidate + L"/" + title + L".vsc"), error)) ||
                      fs::is_regular_file(fs::symlink_status(tvk::WidePath(candidate + L"/" + title + L".tsc"), error));
    if (ours) CTvkUtility::DeleteFolder(candidate);
  }
  // What the file stopped naming went above, or is the file's again: no longer listed.
  m_leftFolders.clear();
}

// ---- the log ----

void CStudyList::OpenLog()
{
  std::string folder, title;
  if (m_context.document != nullptr) {
    folder = tvk::WideToUtf8(DocumentFolderOf(m_context.document->GetPathName()));
    title = fs::u8path(m_context.document->GetTitle()).stem().string();
  }
  if (folder.empty()) {
    std::error_code error;
    folder = fs::temp_directory_path(error).string();
  }
  if (title.empty()) title = "Torvik";
  m_log = std::make_unique<CCalculationLog>(CCalculationLog::PathFor(folder, title));
  // The calculations of this document's studies write their runs to it.
  m_context.log = m_log.get();
  WriteLogLine(m_log.get(), "%s", kOpeningLine);
}

}  // namespace torvik_10102006
