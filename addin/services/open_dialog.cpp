// The add-in's open dialog and the rule it is registered with.
#include "addin/services/open_dialog.h"

#include "addin/services/model_context.h"

#include <algorithm>
#include <vector>

namespace torvik_10102006 {

namespace {
QWidget* g_openDialog = nullptr;
QWidget* g_tab = nullptr;
IOpenDialogRule* g_rule = nullptr;
// A window registered and not yet released, with the animation it last reported.
struct Registered {
  const QWidget* window;
  int animation;
};
// The windows registered and not yet released, in the order they were registered.
std::vector<Registered> g_registered;

std::vector<Registered>::iterator FindRegistered(const void* window)
{
  return std::find_if(g_registered.begin(), g_registered.end(),
                      [window](const Registered& entry) { return entry.window == window; });
}

bool StillRegistered(const void* window) { return FindRegistered(window) != g_registered.end(); }

// The animation a registered window last reported; 0 for another window.
int AnimationOf(const void* window)
{
  auto at = FindRegistered(window);
  return at != g_registered.end() ? at->animation : 0;
}
}  // namespace

QWidget* COpenDialog::Set(QWidget* dialog)
{
  QWidget* previous = g_openDialog;
  g_openDialog = dialog;
  return previous;
}

QWidget* COpenDialog::Get() { return g_openDialog; }

QWidget* COpenDialog::SetTabWindow(QWidget* tab)
{
  QWidget* previous = g_tab;
  g_tab = tab;
  return previous;
}

QWidget* COpenDialog::GetTabWindow() { return g_tab; }

IOpenDialogRule* COpenDialog::SetRule(IOpenDialogRule* rule)
{
  IOpenDialogRule* previous = g_rule;
  g_rule = rule;
  return previous;
}

IOpenDialogRule* COpenDialog::GetRule() { return g_rule; }

void FollowOpenDialogRule(ModelContext& context, const IOpenDialogRule& rule)
{
  const bool open = rule.IsDialogOpen();
  if (open && !context.dialogOpen) {
    context.dialogOpen = true;
    context.dialogOpenByRule = true;
  } else if (!open && context.dialogOpenByRule) {
    context.dialogOpen = false;
    context.dialogOpenByRule = false;
  }
  context.menuAvailable = rule.IsMenuAvailable();
}

void FollowOpenDialogRule(ModelContext& context)
{
  if (const IOpenDialogRule* rule = COpenDialog::GetRule()) FollowOpenDialogRule(context, *rule);
}

void COpenDialogRegistration::Register(QWidget* window, int animation)
{
  Release();
  m_window = window;
  m_previousWindow = COpenDialog::Set(window);
  if (IOpenDialogRule* rule = COpenDialog::GetRule()) {
    m_previousRuleWindow = rule->GetOpenDialog();
    m_previousIsRegistration = StillRegistered(m_previousRuleWindow);
    rule->SetOpenDialog(window, true, animation);
  }
  g_registered.push_back({window, animation});
  // The context of the tab that opened the window, which outlives the command.
  m_context = &CurrentModelContext();
  m_contextAlive = m_context->lifetime;
  m_previousFlag = m_context->dialogOpen;
  m_context->dialogOpen = true;
}

void COpenDialogRegistration::Release()
{
  if (m_window == nullptr) return;
  if (COpenDialog::Get() == m_window) COpenDialog::Set(m_previousWindow);
  if (ModelContext* context = LiveContext()) context->dialogOpen = m_previousFlag;
  if (auto at = FindRegistered(m_window); at != g_registered.end()) g_registered.erase(at);
  IOpenDialogRule* rule = COpenDialog::GetRule();
  if (rule != nullptr && rule->GetOpenDialog() == m_window) {
    // Back to the window that held the rule before, unless that one ended first (a window
    // closed with its parent): then to the last one still registered.
    // It gets back the animation it reported last (the player may have stopped meanwhile).
    const void* back = m_previousRuleWindow;
    if (m_previousIsRegistration && !StillRegistered(back)) back = g_registered.empty() ? nullptr : g_registered.back().window;
    rule->SetOpenDialog(back, true, AnimationOf(back));
  }
  m_window = nullptr;
  m_previousRuleWindow = nullptr;
}

void COpenDialogRegistration::SetAnimation(int animation)
{
  if (auto at = FindRegistered(m_window); m_window != nullptr && at != g_registered.end()) at->animation = animation;
  IOpenDialogRule* rule = COpenDialog::GetRule();
  if (m_window != nullptr && rule != nullptr && rule->GetOpenDialog() == m_window) rule->SetOpenDialog(m_window, true, animation);
}

ModelContext* COpenDialogRegistration::LiveContext() const { return m_contextAlive.expired() ? nullptr : m_context; }

ModelContext& COpenDialogRegistration::CommandContext() const
{
  ModelContext* context = m_window != nullptr ? LiveContext() : nullptr;
  return context != nullptr ? *context : CurrentModelContext();
}

}  // namespace torvik_10102006
