// The open dialog's registration: the context's flag and the window that parents the
// windows opened meanwhile (the curve window among them).
#include "addin/ui/open_dialog.h"

#include "addin/bridge/curvano_bridge.h"
#include "addin/host/model_context.h"

namespace torvik_10102006 {

void COpenDialogRegistration::Register(QWidget* window)
{
  Release();
  m_window = window;
  m_previousWindow = CCurvano::SetOpenDialog(window);
  // The context of the tab that opened the window, which outlives the command.
  m_context = &CurrentModelContext();
  m_previousFlag = m_context->dialogOpen;
  m_context->dialogOpen = true;
}

void COpenDialogRegistration::Release()
{
  if (m_window == nullptr) return;
  if (CCurvano::GetOpenDialog() == m_window) CCurvano::SetOpenDialog(m_previousWindow);
  m_context->dialogOpen = m_previousFlag;
  m_window = nullptr;
}

}  // namespace torvik_10102006
