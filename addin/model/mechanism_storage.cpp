// The mechanism in the assembly document: its stored body and the steps that follow a
// read, its study folder and the files a copy or an older document brings along.
#include "addin/services/model_context.h"
#include "addin/model/namelists.h"
#include "addin/model/options.h"
#include "addin/cad/assembly.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/model/mechanism.h"
#include "addin/model/trajectory.h"
#include "addin/model/result_store.h"
#include "platform/cad/interfaces.h"
#include "platform/files/replacing_file.h"
#include "platform/texts/encoding.h"

#include <climits>
#include <filesystem>
#include <system_error>

namespace torvik_10102006 {

namespace fs = std::filesystem;

namespace {

// Both writing and reading set this name, so a name held before is replaced.
const wchar_t* const kMechanismName = L"Mécanisme";
// The files copied whenever a study changes folder. One that is absent is skipped, and
// CopyOldStudyFiles takes the presence of the first as the sign that an older study exists.
const wchar_t* const kStudyExtensions[] = {L".vsc", L".tsc", L".trs", L".ini"};
const wchar_t* const kRunFolderRefusedText = L"Impossible de préparer le dossier de l'étude ";

// Values of a part in one record of the placement table.
constexpr std::size_t kValuesPerPart = 28;

// Puts the archive version back to the one written, however the read ends.
class VersionRestore {
 public:
  // ReadStored sets the version to the file's own while the items are read. The destructor undoes
  // that on a normal return and on an exception alike.
  explicit VersionRestore(CMechanism& mechanism) : m_mechanism(mechanism) {}
  ~VersionRestore() { m_mechanism.SetArchiveVersion(CMechanism::kArchiveSchema); }
  VersionRestore(const VersionRestore&) = delete;
  VersionRestore& operator=(const VersionRestore&) = delete;

 private:
  CMechanism& m_mechanism;
};

// Makes a mechanism the current one for a while (the items read ask it for their gates).
class CurrentMechanismScope {
 public:
  // The previous mechanism is saved in the initialiser list, before the body replaces it, so
  // nested scopes unwind to the right one.
  explicit CurrentMechanismScope(CMechanism* mechanism)
      : m_previous(CurrentModelContext().mechanism)
  {
    CurrentModelContext().mechanism = mechanism;
  }
  ~CurrentMechanismScope() { CurrentModelContext().mechanism = m_previous; }
  CurrentMechanismScope(const CurrentMechanismScope&) = delete;
  CurrentMechanismScope& operator=(const CurrentMechanismScope&) = delete;

 private:
  CMechanism* m_previous;
};

// A missing source leaves the target as it stands. The outcome of the copy isn't passed on, so a
// caller that must know it calls CopyWhole itself, as MoveToRunFolder does.
void CopyFileOver(const fs::path& from, const fs::path& to)
{
  std::error_code error;
  if (!fs::is_regular_file(from, error)) return;
  tvk::ReplacingFile::CopyWhole(from, to);
}

}  // namespace

// ---- stored body ----

void CMechanism::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    CTvkObject::Serialize(ar);
    m_strName = kMechanismName;
    // The version is stored negated so that a reader can tell it from the change counter, which
    // sits in this place in bodies without a version: -24 means version 24, while 7 means counter
    // 7.
    m_nArchiveVersion = -kArchiveSchema;
    // A non-zero value tells ReadStored that the study identifier, the two orders and the
    // expansion flags follow.
    m_nExtendedData = 1;
    ar << m_nDocumentStamp << m_nArchiveVersion << m_nChangeCounter << m_dSymbolSize << m_nExtendedData
       << m_strStudyId << m_nLinkOrder << m_nLoadOrder;
    for (std::int32_t flag : m_expansion) ar << flag;
    m_nLoaded = 1;
    // No marker separates the collections here, so ReadStored must read them in this same order.
    m_parts.Serialize(ar);
    m_links.Serialize(ar);
    m_loads.Serialize(ar);
    m_trajectories.Serialize(ar);
    m_curves.Serialize(ar);
    return;
  }
  // Each read starts from a clean state, so a failure of an earlier read can't empty the
  // collections below.
  m_nLoadFailure = kLoadOk;
  m_loadFailureText.clear();
  // No exception of a read leaves this method: it ends as a failure code and a text. Exceptions
  // while storing do reach the caller.
  try {
    // Declared first, hence destroyed last: the previous current mechanism comes back before the
    // version does, and both happen before a catch block runs.
    VersionRestore restore(*this);
    CurrentMechanismScope current(this);
    ReadStored(ar);
  } catch (const CArchiveException& error) {
    // Only a bad schema is reported as a newer version; other archive errors count as damage.
    m_nLoadFailure = error.m_cause == CArchiveException::badSchema ? kLoadNewerVersion : kLoadDamaged;
    m_loadFailureText = error.what();
  } catch (const std::exception& error) {
    m_nLoadFailure = kLoadDamaged;
    m_loadFailureText = error.what();
  } catch (...) {
    m_nLoadFailure = kLoadDamaged;
    m_loadFailureText = "unknown error";
  }
  if (m_nLoadFailure != kLoadOk) {
    // A read that stopped halfway may have filled some collections and not others, so none is kept
    // and no results are offered for them.
    EmptyCollections();
    m_bResultsValid = FALSE;
  }
}

// Reads the header by version, then the collections, then runs AfterReading. It reports failure by
// throwing and relies on Serialize to have set the current mechanism and to put the version back.
void CMechanism::ReadStored(CArchive& ar)
{
  CTvkObject::Serialize(ar);
  m_strName = kMechanismName;
  m_errors.clear();

  std::int32_t stamp = 0, second = 0;
  ar >> stamp >> second;
  m_nDocumentStamp = stamp;
  int version = 0;
  // A negative second value is the version; otherwise it is already the change counter and the
  // version stays 0, which makes each version test below fail.
  if (second < 0) {
    // INT32_MIN has no positive counterpart in 32 bits, and negating it would overflow. INT32_MAX
    // stands in for it and goes on to the version test below.
    version = second == INT32_MIN ? INT32_MAX : -second;
    ar >> m_nChangeCounter;
  } else {
    m_nChangeCounter = second;
  }
  // The version is kept before the refusal, so that a newer document is told as such.
  m_nFileVersion = -version;
  if (version > kArchiveSchema) {
    throw CArchiveException(CArchiveException::badSchema, "mechanism written by a newer version");
  }
  m_nArchiveVersion = -version;
  if (version >= 4) {
    double symbolSize = 0.0;
    ar >> symbolSize;  // the option's symbol size stays
  }
  // Stays 0 for versions under 24, which have no such field. AfterReading uses that to look for
  // study files kept in the older place.
  m_nExtendedData = 0;
  if (version >= 24) ar >> m_nExtendedData;
  if (m_nExtendedData != 0) {
    std::wstring id;
    ar >> id >> m_nLinkOrder >> m_nLoadOrder;
    for (std::int32_t& flag : m_expansion) ar >> flag;
    m_strStudyId = id;
    m_nLoaded = 1;
  }

  // Parts, links and loads are in each version; the other two came later. A version 7 body has
  // trajectories but no curves, and reading curves from it would run past its data.
  m_parts.Serialize(ar);
  m_links.Serialize(ar);
  m_loads.Serialize(ar);
  if (version >= 5) m_trajectories.Serialize(ar);
  if (version >= 9) m_curves.Serialize(ar);
  // Called while the file's version is still in force and this mechanism is the current one.
  AfterReading();
}

// The steps depend on their order: references are bound first, results are read next, users are
// counted afresh, and only then is the whole verified.
void CMechanism::AfterReading()
{
  // Taken now because the version is set to the current schema further down, while the tests for
  // older files still need the file's own.
  const int version = GetArchiveVersion();
  m_parts.ResolveReferences();
  m_links.ResolveReferences();
  m_loads.ResolveReferences();
  m_trajectories.ResolveReferences();
  m_curves.ResolveReferences();
  if (version <= 1) {
    for (int i = 0; i < m_links.GetCount(); ++i) m_links.GetAt(i)->Register(TRUE);
  }
  if (version <= 2) m_nDocumentStamp = 0;

  // Comes after the references are resolved, since it asks each trajectory for its reference part.
  ReadResultFile();
  // Results computed with the loads as they were before conversion no longer count as valid.
  if (ConvertOldLoads()) m_bResultsValid = FALSE;

  for (CTvkCollection* collection : {static_cast<CTvkCollection*>(&m_parts), static_cast<CTvkCollection*>(&m_links),
                                     static_cast<CTvkCollection*>(&m_loads),
                                     static_cast<CTvkCollection*>(&m_trajectories),
                                     static_cast<CTvkCollection*>(&m_curves)}) {
    // All five collections are reset before the first registration of the next loop. Doing both in
    // one pass could wipe what an earlier item had just registered on a later one.
    for (int i = 0; i < collection->GetCount(); ++i) collection->GetAt(i)->ResetUsers();
  }
  for (CTvkCollection* collection : {static_cast<CTvkCollection*>(&m_links), static_cast<CTvkCollection*>(&m_loads),
                                     static_cast<CTvkCollection*>(&m_trajectories),
                                     static_cast<CTvkCollection*>(&m_curves)}) {
    for (int i = 0; i < collection->GetCount(); ++i) collection->GetAt(i)->Register(TRUE);
  }
  // Remembers whether results were still valid before Verify. The message then appears only when
  // Verify itself turns them down, not a second time after a refusal in ReadResultFile.
  const BOOL offered = m_bResultsValid;
  Verify();
  if (offered && !m_bResultsValid) TellResultsOfAnotherAssembly();
  // Only a body without the extended data, up to version 24, can have its study files beside the
  // document instead of in a study folder.
  if (m_nExtendedData == 0 && version <= 24) CopyOldStudyFiles();
  SetArchiveVersion(kArchiveSchema);
  RefreshCurveStates();
  // The chains are never stored: valid results bring them back, with the display increment
  // their number of positions calls for.
  if (m_bResultsValid) {
    BuildCycles(FALSE);
    UpdateResultIncrement();
  }
}

// Results are invalid from the start, so each early return before the file is opened leaves them
// so.
void CMechanism::ReadResultFile()
{
  m_bResultsValid = FALSE;
  IResultStoreFactory* store = CurrentModelContext().results;
  if (store == nullptr) return;
  // Results that are not the saved study's are never offered as its own, and the user hears
  // why rather than finding them greyed.
  int fileStamp = 0;
  // An empty text means the results are accepted; the call also fills in the stamp used just
  // below.
  const std::wstring refusal = store->WhyNotTheStudysResults(*this, fileStamp);
  if (!refusal.empty()) {
    // Computed on changes that were never saved: no later change may count as theirs.
    if (fileStamp > m_nChangeCounter) m_nChangeCounter = fileStamp + 1;
    CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Warning);
    return;
  }
  std::unique_ptr<IResultFile> file = store->OpenForReading(*this);
  if (file == nullptr) return;
  m_bResultsValid = file->IsUpToDate() ? TRUE : FALSE;
  // The kind is taken even from a file that isn't up to date; RefreshCurveStates later asks the
  // curves about it.
  m_nResultStudyKind = file->GetAnalysisKind();
  if (m_trajectories.GetCount() == 0) return;
  // The trajectories take their reference part's placement in the first record (its 12
  // values start at 28 p + 17 for part p). A table without records, or a short one, leaves
  // them at the identity placement: the study is read all the same.
  std::vector<double> record;
  if (!file->GetFirstPartMotion(record)) return;
  for (int i = 0; i < m_trajectories.GetCount(); ++i) {
    auto* trajectory = dynamic_cast<CTrajectory*>(m_trajectories.GetAt(i));
    if (trajectory == nullptr) continue;
    // Stays -1 when the trajectory's reference part isn't among the parts, and the trajectory is
    // then passed over.
    int index = -1;
    for (int p = 0; p < m_parts.GetCount(); ++p) {
      if (m_parts.GetAt(p) == static_cast<CTvkObject*>(trajectory->GetReferencePart())) index = p;
    }
    // For part 2 the start is 28 * 2 + 17 = 73, so the record needs at least 85 values. An index
    // of -1 gives a wrapped number, which the index test rejects before it is used.
    const std::size_t start = kValuesPerPart * static_cast<std::size_t>(index) + 17;
    if (index < 0 || record.size() < start + 12) continue;
    trajectory->SetPlacement(record.data() + start);
  }
}

void CMechanism::TellResultsOfAnotherAssembly()
{
  // Without a document there is no study folder to name, and the message leaves the file out.
  std::wstring folder, base;
  const std::wstring file = GetStudyFolder(folder, base) ? L" du fichier " + folder + L"/" + base + L".trs" : L"";
  CurrentModelContext().ShowMessage(L"Les résultats" + file + kAssemblyChangedText, tvk::ui::MessageIcon::Warning);
}

void CMechanism::RefreshCurveStates()
{
  ITreeNotifier* tree = CurrentModelContext().notifier;
  if (tree == nullptr) return;
  for (int i = 0; i < m_curves.GetCount(); ++i) {
    CTvkObject* curve = m_curves.GetAt(i);
    auto* state = dynamic_cast<ICurveState*>(curve);
    // A curve that doesn't implement ICurveState counts as unavailable, so it is shown inactive
    // whatever its own state.
    const bool available = state != nullptr && state->IsAvailable(m_nResultStudyKind);
    tree->Send(curve->IsActive() && available ? kCmdItemActive : kCmdItemInactive, curve);
  }
}

// ---- copies ----

BOOL CMechanism::CopyFrom(const CTvkObject& other)
{
  // The base part is copied even from an object that isn't a mechanism, but the answer is then
  // FALSE and nothing below runs.
  const auto* source = dynamic_cast<const CMechanism*>(&other);
  CTvkObject::CopyFrom(other);
  if (source == nullptr) return FALSE;
  m_nResultStudyKind = source->m_nResultStudyKind;
  m_nChangeCounter = source->m_nChangeCounter;
  m_nDisplayIncrement = source->m_nDisplayIncrement;
  m_nShowSymbols = source->m_nShowSymbols;
  m_nSecondDisplay = source->m_nSecondDisplay;
  m_nShowTrajectories = source->m_nShowTrajectories;
  m_nViewValue = source->m_nViewValue;
  m_nLinkOrder = source->m_nLinkOrder;
  m_nLoadOrder = source->m_nLoadOrder;
  m_expansion = source->m_expansion;
  m_bResultDialogOpen = false;
  BOOL copied = FALSE;
  {
    // The copy is the current mechanism here, so names bound through ResolvePartNames and its
    // siblings find the copy's items, not the source's.
    CurrentMechanismScope current(this);
    // The chain stops at the first collection that fails; references are then left unresolved and
    // no files are copied.
    copied = m_parts.CopyFrom(source->m_parts) && m_links.CopyFrom(source->m_links) &&
             m_loads.CopyFrom(source->m_loads) && m_trajectories.CopyFrom(source->m_trajectories) &&
             m_curves.CopyFrom(source->m_curves);
    if (copied) {
      m_parts.ResolveReferences();
      m_links.ResolveReferences();
      m_loads.ResolveReferences();
      m_trajectories.ResolveReferences();
      m_curves.ResolveReferences();
    }
  }
  if (copied) {
    std::wstring otherFolder, baseName, folder, ignored;
    if (source->GetStudyFolder(otherFolder, baseName) && GetStudyFolder(folder, ignored)) {
      // The copy's folder is a sibling of the other's, named by the copy's identifier.
      const fs::path target = tvk::WidePath(otherFolder).parent_path() / tvk::WidePath(m_strStudyId);
      std::error_code error;
      fs::create_directories(target, error);
      for (const wchar_t* extension : kStudyExtensions) {
        // The files keep the source's base name; only the folder differs.
        CopyFileOver(tvk::WidePath(otherFolder + L"/" + baseName + extension), target / tvk::WidePath(baseName + extension));
      }
    }
    // Validity is taken over last, and only when all five collections were copied.
    m_bResultsValid = source->m_bResultsValid;
  }
  UpdateDisplay();
  return copied;
}

// ---- study folder ----

BOOL CMechanism::GetStudyFolder(std::wstring& folder, std::wstring& baseName) const
{
  // Only builds the two names and creates nothing on disk. A document titled "Bras.sldasm" gives
  // the base name "Bras" and a folder named by the study identifier.
  const std::shared_ptr<tvk::cad::ModelDoc>& document = CurrentModelContext().document;
  if (document == nullptr) return FALSE;
  // Beside the assembly, however its path was given; only a document never saved, which has
  // no folder, keeps its studies in the temporary folder.
  fs::path parent = tvk::WidePath(DocumentFolderOf(document->GetPathName()));
  if (parent.empty()) {
    std::error_code error;
    parent = fs::temp_directory_path(error);
  }
  folder = tvk::PathText(parent / tvk::WidePath(m_strStudyId));
  baseName = tvk::PathText(fs::u8path(document->GetTitle()).stem());
  return TRUE;
}

// Gives the study a new identifier and copies its files into the matching folder. On entry folder
// is the present study folder; on success it is the new one, and on failure both folder and
// identifier are as before.
BOOL CMechanism::MoveToRunFolder(IStudyFolders& saved, std::wstring& folder)
{
  const std::wstring left = m_strStudyId, from = folder;
  std::wstring base;
  m_strStudyId = CreateGuid();
  // The folder name is derived from the identifier, so the new identifier must be set before this
  // call.
  GetStudyFolder(folder, base);
  const fs::path to = tvk::WidePath(folder);
  // What could not be written, and why.
  fs::path refused;
  std::string reason;
  std::error_code failure;
  // create_directories also answers false when the folder exists already, without an error. Only
  // false together with an error is a refusal.
  if (!fs::create_directories(to, failure) && failure) {
    refused = to;
    reason = tvk::FileErrorReason(failure.value());
  }
  for (const wchar_t* extension : kStudyExtensions) {
    std::error_code absent;
    const fs::path source = tvk::WidePath(from) / tvk::WidePath(base + extension);
    // After the first refusal the remaining files are skipped, so the message names the file or
    // folder that failed first.
    if (!refused.empty() || !fs::is_regular_file(source, absent)) continue;
    const fs::path copy = to / tvk::WidePath(base + extension);
    if (!tvk::ReplacingFile::CopyWhole(source, copy, &reason)) refused = copy;
  }
  if (refused.empty()) {
    // The move is noted only once every file present has been copied.
    saved.NoteRunFolder(left, m_strStudyId, folder);
    return TRUE;
  }
  std::error_code ignored;
  // Takes away the new folder with whatever was already copied; the source files were only read.
  fs::remove_all(to, ignored);
  m_strStudyId = left;
  folder = from;
  CurrentModelContext().ShowMessage(kRunFolderRefusedText + tvk::PathText(refused) + L" : " + tvk::Utf8ToWide(reason) +
                                        L"\n\nLe calcul est abandonné !",
                                    tvk::ui::MessageIcon::Warning);
  return FALSE;
}

// Brings the files of an older study, kept beside the document under its title, into the study
// folder. The older files are copied, not moved.
BOOL CMechanism::CopyOldStudyFiles()
{
  const std::shared_ptr<tvk::cad::ModelDoc>& document = CurrentModelContext().document;
  if (document == nullptr || document->GetPathName().empty()) return FALSE;
  const fs::path documentPath = fs::u8path(document->GetPathName());
  const std::wstring title = tvk::PathText(fs::u8path(document->GetTitle()).stem());
  const fs::path oldBase = documentPath.parent_path() / tvk::WidePath(title);
  std::error_code error;
  // The extension is added as text because replace_extension would cut a title holding a dot:
  // "Bras.v2" must give "Bras.v2.vsc", not "Bras.vsc".
  if (!fs::is_regular_file(tvk::WidePath(tvk::PathText(oldBase) + L".vsc"), error)) return FALSE;
  std::wstring folder, baseName;
  if (!GetStudyFolder(folder, baseName)) return FALSE;
  fs::create_directories(tvk::WidePath(folder), error);
  for (const wchar_t* extension : kStudyExtensions) {
    CopyFileOver(tvk::WidePath(tvk::PathText(oldBase) + extension), tvk::WidePath(folder + L"/" + baseName + extension));
  }
  return TRUE;
}

}  // namespace torvik_10102006
