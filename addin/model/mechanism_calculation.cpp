// The start and end of a calculation of the mechanism.
#include "addin/model/mechanism.h"
#include "addin/cad/assembly.h"
#include "addin/model/cycle.h"
#include "addin/model/file_lists.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "shared/tables/tvktable.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/options.h"
#include "addin/model/result_store.h"
#include "addin/services/model_context.h"
#include "platform/texts/encoding.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

// Takes a calculation from its first checks to the display of its results. StartCalculation
// settles the study folder, creates the bridge to the solver and opens its window; EndCalculation
// takes over the results of a valid run and drops the bridge. m_pBridge carries the run between
// the two, and BuildCycles borrows it, or creates one of its own when there is none, to turn the
// solver's chains into cycles. The remaining methods gather the study's files and place the
// mechanism's objects from a table of records.
constexpr const wchar_t* kNotWritableText =
    L"Le répertoire contenant le modèle n'est pas accessible en écriture\n\nLe calcul est abandonné !";

constexpr const wchar_t* kFolderRefusedText = L"Impossible de créer le dossier de l'étude ";

// A temporary file can be created in the folder (and is removed).
bool IsWritable(const fs::path& folder)
{
  std::string pattern = (folder / "tvkXXXXXX").string();
  // mkstemp replaces the X's inside pattern itself, so after the call pattern names the file
  // really created and can be used to remove it.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  ::close(fd);
  // With an error code the removal does not throw; the folder counts as writable even if the file
  // could not be removed, since it was created.
  std::error_code ignored;
  fs::remove(pattern, ignored);
  return true;
}

// Null until SetFactory is called; Create then gives a null bridge, which its callers test for
// before they use it.
ICalculationBridge::Factory g_bridgeFactory = nullptr;

}  // namespace

// Returns the factory that was in place, so that a caller can put it back afterwards.
ICalculationBridge::Factory ICalculationBridge::SetFactory(Factory factory)
{
  return std::exchange(g_bridgeFactory, factory);
}

std::shared_ptr<ICalculationBridge> ICalculationBridge::Create(CMechanism* mechanism, const std::string& studyFolder,
                                                               const std::wstring& baseName)
{
  return g_bridgeFactory != nullptr ? g_bridgeFactory(mechanism, studyFolder, baseName) : nullptr;
}

// TRUE only when the calculation window has opened. Refusals up to the folder check leave the
// earlier bridge in place, as it is replaced only once the folder exists.
BOOL CMechanism::StartCalculation()
{
  // The calculation whose window is open or opening goes on: its bridge is not deleted under
  // the window (the menus grey the command then; one that arrives all the same does nothing).
  if (m_pBridge != nullptr && m_pBridge->IsWindowOpen()) return FALSE;
  std::wstring folder, base;
  if (!GetStudyFolder(folder, base)) return FALSE;
  // The parent is tested because the study folder itself may not exist yet: it is created further
  // down.
  if (!IsWritable(tvk::WidePath(folder).parent_path())) {
    CurrentModelContext().ShowMessage(kNotWritableText, tvk::ui::MessageIcon::Warning);
    return FALSE;
  }
  // The folder the saved file holds stays as it is: the run goes into a folder of its own.
  IStudyFolders* saved = CurrentModelContext().studyFolders;
  // Cleared at each start that gets this far, so that it is filled only when this run was moved
  // away from a saved folder.
  m_strSavedStudyFolder.clear();
  if (saved != nullptr && saved->IsSaved(m_strStudyId)) {
    // Copied before the move, since folder is the run's folder afterwards; the member receives the
    // copy only if the move succeeds.
    const std::wstring savedFolder = folder;
    if (!MoveToRunFolder(*saved, folder)) return FALSE;
    m_strSavedStudyFolder = savedFolder;
  }
  std::error_code error;
  fs::create_directories(tvk::WidePath(folder), error);
  // The folder's presence decides, not the result of create_directories, which is also false when
  // the folder already existed.
  if (!fs::is_directory(tvk::WidePath(folder), error)) {
    CurrentModelContext().ShowMessage(kFolderRefusedText + folder + L"\n\nLe calcul est abandonné !",
                                      tvk::ui::MessageIcon::Warning);
    return FALSE;
  }
  // The run's results are stamped with the change count: an assembly moved since it was
  // last looked at counts first.
  NoteDocumentChange();
  // The old bridge is released before the new one is created; the assignment alone would keep both
  // alive while the factory runs.
  m_pBridge.reset();
  m_pBridge = ICalculationBridge::Create(this, tvk::WidePath(folder).string(), base);
  if (m_pBridge == nullptr || !m_pBridge->IsReady()) return FALSE;
  // The calculation's messages only: what an earlier command left ("Restauration...") goes.
  ClearErrors();
  return m_pBridge->OpenCalculationWindow() ? TRUE : FALSE;
}

// An invalid end only drops the bridge: the results flag, the cycles and the display increment
// stay as they were.
void CMechanism::EndCalculation(BOOL valid)
{
  if (valid && m_pBridge) {
    // Set before the steps below because UpdateResultIncrement returns at once while the flag is
    // off.
    m_bResultsValid = TRUE;
    m_nResultStudyKind = m_pBridge->GetStudyKind();
    AfterCalculation();
    RefreshCurveStates();
    // Must come before the bridge is dropped, so that the chains are read from the bridge of this
    // very run.
    BuildCycles(TRUE);
    UpdateResultIncrement();
  }
  m_pBridge.reset();
}

// A count equal to a limit falls in the next band, and the limits have to rise for the bands to
// make sense. With limits 100, 500 and 1000, for example, 99 records give 1, 100 give the first
// increment, 500 the second and 1000 the third.
int CMechanism::ResultIncrementFor(int records)
{
  if (records < COptions::GetPositionLimit1()) return 1;
  if (records < COptions::GetPositionLimit2()) return COptions::GetResultIncrement1();
  if (records < COptions::GetPositionLimit3()) return COptions::GetResultIncrement2();
  return COptions::GetResultIncrement3();
}

void CMechanism::UpdateResultIncrement()
{
  if (!m_bResultsValid) return;
  // Stays 0 without a result store or a readable file, and the increment is then chosen for zero
  // records.
  int records = 0;
  if (IResultStoreFactory* results = CurrentModelContext().results) {
    if (std::unique_ptr<IResultFile> file = results->OpenForReading(*this)) records = file->GetRecordCount();
  }
  m_nDisplayIncrement = ResultIncrementFor(records);
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
}

// Numbers start at 1 and skip inactive links: with A active, B inactive and C active, 2 gives C,
// while 0 and 3 give null.
CLink* CMechanism::GetSolverLink(int number) const
{
  // The solver is handed the active links only, in the collection's order.
  for (int i = 0, active = 0; i < m_links.GetCount(); ++i) {
    auto* link = dynamic_cast<CLink*>(m_links.GetAt(i));
    if (link != nullptr && link->IsActive() && ++active == number) return link;
  }
  return nullptr;
}

void CMechanism::BuildCycles(BOOL rebuildTree)
{
  // Cycles already present are kept, so a caller that wants them built again must empty the
  // collection first.
  if (m_links.GetCount() == 0 || m_cycles.GetCount() != 0) return;
  // A local share: a bridge created below lives until the method returns and never becomes
  // m_pBridge, so no calculation appears to be running.
  std::shared_ptr<ICalculationBridge> bridge = m_pBridge;
  if (bridge == nullptr) {
    std::wstring folder, base;
    if (!GetStudyFolder(folder, base)) return;
    bridge = ICalculationBridge::Create(this, tvk::WidePath(folder).string(), base);
    if (bridge == nullptr || !bridge->IsReady()) return;
  }
  int open = 0, closed = 0;
  if (!bridge->GetChainCounts(open, closed)) return;
  std::vector<std::int32_t> numbers;
  // Closed chains come first in the numbering: with 2 closed and 1 open, indices 0 and 1 are
  // marked closed and 2 is not.
  for (int index = 0; index < closed + open; ++index) {
    if (bridge->GetSimpleStructure(index, numbers) < 0) continue;
    auto cycle = std::make_shared<CCycle>();
    if (index < closed) cycle->MarkClosed();
    for (std::int32_t number : numbers) {
      // A number that matches no active link is left out, and the cycle keeps its other links.
      if (CLink* link = GetSolverLink(number)) cycle->AddLink(link);
    }
    cycle->BuildPolyline();
    m_cycles.Add(cycle);
  }
  if (rebuildTree) {
    if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Send(kCmdRebuildTree, this);
  }
}

// Adds to both lists without emptying them. The study's own files are listed only if they exist;
// an absent one is not reported as missing.
void CMechanism::CollectStudyFiles(std::vector<std::wstring>& existing, std::vector<std::wstring>& missing,
                                   bool withResults, const std::vector<std::wstring>& motionLaws) const
{
  std::wstring folder, base;
  if (GetStudyFolder(folder, base)) {
    for (const wchar_t* extension : {L".vsc", L".tsc", L".trs", L".ini"}) {
      if (!withResults && std::wstring(extension) == L".trs") continue;
      const std::wstring path = NormalizePath(tvk::PathText(tvk::WidePath(folder) / tvk::WidePath(base + extension)));
      std::error_code error;
      if (fs::is_regular_file(tvk::WidePath(path), error) && !ListHoldsPath(existing, path)) existing.push_back(path);
    }
  }
  const std::wstring& documentFolder = CurrentModelContext().documentFolder;
  for (const std::wstring& law : motionLaws) {
    // A law whose text holds a semicolon is not looked up as a file.
    if (law.find(L';') == std::wstring::npos) AddFileByExistence(law, documentFolder, existing, missing);
  }
  // The loads' curve files: one for the variable kinds, two for kind 42.
  for (int i = 0; i < m_loads.GetCount(); ++i) {
    const auto* load = dynamic_cast<const CLoad*>(m_loads.GetAt(i));
    if (load == nullptr) continue;
    const auto* variable = dynamic_cast<const CVariableDataBase*>(load->GetData());
    if (variable == nullptr) continue;
    switch (load->GetKind()) {
      case 42:
        AddFileByExistence(variable->GetCurveFile(), documentFolder, existing, missing);
        AddFileByExistence(variable->GetSecondCurveFile(), documentFolder, existing, missing);
        break;
      case 22: case 23: case 41: case 48: case 56: case 57:
        AddFileByExistence(variable->GetCurveFile(), documentFolder, existing, missing);
        break;
      default: break;
    }
  }
}

// Records are expected as active parts, then active links, then active loads. With 3 parts, 2
// links and 4 loads, 5 records place parts and links, 9 place everything, and 7 are refused. The
// refusal comes before the first object is moved.
BOOL CMechanism::SetPositionsFromTable(const CTvkTable& table)
{
  auto active = [](const CTvkCollection& collection) {
    std::vector<CTvkObject*> objects;
    for (int i = 0; i < collection.GetCount(); ++i) {
      CTvkObject* object = collection.GetAt(i);
      if (object != nullptr && object->IsActive()) objects.push_back(object);
    }
    return objects;
  };
  const std::vector<CTvkObject*> parts = active(m_parts), links = active(m_links), loads = active(m_loads);
  const std::size_t records = static_cast<std::size_t>(table.GetRecordNumber());
  const std::size_t placed = parts.size() + links.size();
  // Loads are placed only by a table that holds them all (the kinds that store loads).
  const bool withLoads = records > placed;
  if (table.GetFieldNumber() < 12 || records < placed || (withLoads && records < placed + loads.size())) return FALSE;
  // One index runs through the three loops, so their order must match the order of the records.
  int r = 0;
  for (CTvkObject* object : parts) static_cast<CPart*>(object)->SetPositionFromRecord(table.GetRecord(r++));
  for (CTvkObject* object : links) static_cast<CLink*>(object)->SetPositionFromRecord(table.GetRecord(r++));
  if (withLoads) {
    for (CTvkObject* object : loads) static_cast<CLoad*>(object)->SetPositionFromRecord(table.GetRecord(r++));
  }
  return TRUE;
}

}  // namespace torvik_10102006
