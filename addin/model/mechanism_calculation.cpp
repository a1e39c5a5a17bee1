// The start and end of a calculation of the mechanism.
#include "addin/model/mechanism.h"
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
    UpdateResultIncrement();
  }
  m_pBridge.reset();
}

}  // namespace torvik_10102006
