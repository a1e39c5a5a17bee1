// The live display of a run.
#include "addin/bridge/graph_callback.h"

#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"

namespace torvik_10102006 {

namespace {
ISimulationEngine::Factory g_engineFactory = nullptr;
}  // namespace

void ISimulationEngine::SetFactory(Factory factory) { g_engineFactory = factory; }

std::unique_ptr<ISimulationEngine> ISimulationEngine::Create()
{
  return g_engineFactory != nullptr ? g_engineFactory() : nullptr;
}

CGraphCallback::CGraphCallback() : m_engine(ISimulationEngine::Create())
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  if (mechanism == nullptr || m_engine == nullptr) return;
  auto& parts = mechanism->GetParts();
  std::vector<std::int32_t> moved;
  for (int i = 0; i < parts.GetCount(); ++i) {
    if (CTvkObject::IsValid(parts.GetAt(i))) {
      m_parts.push_back(static_cast<std::uint32_t>(i));
      moved.push_back(i);
    }
  }
  m_nDisplayMode = m_engine->SetDisplayMode(0);
  m_engine->SetMovedParts(parts.GetCount() > 0 ? parts.GetAt(0)->GetName() : std::wstring(), moved);
}

CGraphCallback::~CGraphCallback()
{
  if (m_engine != nullptr) {
    m_engine->SetDisplayMode(m_nDisplayMode);
    // Record 0 only after positions were shown: a curve window never synchronised leaves
    // the document as it was.
    if (m_bPlaced) m_engine->ShowPosition(0, 1);
  }
  m_engine.reset();  // the engine puts the parts back
  if (m_registration.IsRegistered()) {
    // The open dialog goes back to the window that held it before, for the rule too.
    m_registration.Release();
  } else if (m_nAttached) {
    CurrentModelContext().dialogOpen = m_bPreviousDialog;
  }
}

void CGraphCallback::ShowPosition(int index)
{
  if (m_engine == nullptr || index < 0) return;
  m_bPlaced = true;
  m_engine->ShowPosition(index, COptions::GetSimulationVsTime() == 0 ? 1 : 0);
}

void CGraphCallback::PlaceComputedParts(int, const void* partBlock)
{
  if (m_engine == nullptr) return;
  m_bPlaced = true;
  m_engine->PlacePartsFromRecord(partBlock);
}

void CGraphCallback::AttachWindow(QWidget* window)
{
  m_nAttached = 1;
  if (window != nullptr) {
    m_registration.Register(window);
    return;
  }
  m_bPreviousDialog = CurrentModelContext().dialogOpen;
  CurrentModelContext().dialogOpen = true;
}

}  // namespace torvik_10102006
