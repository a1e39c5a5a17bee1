// The start and end of a calculation of the mechanism.
#include "addin/model/mechanism.h"
#include "addin/cad/assembly.h"
#include "addin/model/cycle.h"
#include "addin/model/link.h"
#include "addin/model/options.h"
#include "addin/model/result_store.h"
#include "addin/services/model_context.h"
#include "platform/texts/encoding.h"

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

constexpr const wchar_t* kNotWritableText =
    L"Le répertoire contenant le modèle n'est pas accessible en écriture\n\nLe calcul est abandonné !";

// A temporary file can be created in the folder (and is removed).
bool IsWritable(const fs::path& folder)
{
  std::string pattern = (folder / "tvkXXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  ::close(fd);
  std::error_code ignored;
  fs::remove(pattern, ignored);
  return true;
}

ICalculationBridge::Factory g_bridgeFactory = nullptr;

}  // namespace

void ICalculationBridge::SetFactory(Factory factory) { g_bridgeFactory = factory; }

std::shared_ptr<ICalculationBridge> ICalculationBridge::Create(CMechanism* mechanism, const std::string& studyFolder,
                                                               const std::wstring& baseName)
{
  return g_bridgeFactory != nullptr ? g_bridgeFactory(mechanism, studyFolder, baseName) : nullptr;
}

BOOL CMechanism::StartCalculation()
{
  std::wstring folder, base;
  if (!GetStudyFolder(folder, base)) return FALSE;
  if (!IsWritable(fs::path(folder).parent_path())) {
    CurrentModelContext().ShowMessage(kNotWritableText, tvk::ui::MessageIcon::Warning);
    return FALSE;
  }
  m_pBridge.reset();
  m_pBridge = ICalculationBridge::Create(this, fs::path(folder).string(), base);
  if (m_pBridge == nullptr || !m_pBridge->IsReady()) return FALSE;
  return m_pBridge->OpenCalculationWindow() ? TRUE : FALSE;
}

void CMechanism::EndCalculation(BOOL valid)
{
  if (valid && m_pBridge) {
    m_bResultsValid = TRUE;
    m_nResultStudyKind = m_pBridge->GetStudyKind();
    AfterCalculation();
    RefreshCurveStates();
    BuildCycles(TRUE);
    UpdateResultIncrement();
  }
  m_pBridge.reset();
}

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
  int records = 0;
  if (IResultStoreFactory* results = CurrentModelContext().results) {
    if (std::unique_ptr<IResultFile> file = results->OpenForReading(*this)) records = file->GetRecordCount();
  }
  m_nDisplayIncrement = ResultIncrementFor(records);
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
}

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
  if (m_links.GetCount() == 0 || m_cycles.GetCount() != 0) return;
  std::shared_ptr<ICalculationBridge> bridge = m_pBridge;
  if (bridge == nullptr) {
    std::wstring folder, base;
    if (!GetStudyFolder(folder, base)) return;
    bridge = ICalculationBridge::Create(this, fs::path(folder).string(), base);
    if (bridge == nullptr || !bridge->IsReady()) return;
  }
  int open = 0, closed = 0;
  if (!bridge->GetChainCounts(open, closed)) return;
  std::vector<std::int32_t> numbers;
  for (int index = 0; index < closed + open; ++index) {
    if (bridge->GetSimpleStructure(index, numbers) < 0) continue;
    auto cycle = std::make_shared<CCycle>();
    if (index < closed) cycle->MarkClosed();
    for (std::int32_t number : numbers) {
      if (CLink* link = GetSolverLink(number)) cycle->AddLink(link);
    }
    cycle->BuildPolyline();
    m_cycles.Add(cycle);
  }
  if (rebuildTree) {
    if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Send(kCmdRebuildTree, this);
  }
}

}  // namespace torvik_10102006
