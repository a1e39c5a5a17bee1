// Message boxes and curve requests of the solver, answered for the add-in.
#include "addin/bridge/solver_callbacks.h"
#include "addin/bridge/library_loader.h"

#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "platform/texts/encoding.h"
#include "shared/solverhost/solver_host.h"
#include "shared/splines/spline.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

using namespace tvk::ui;

namespace {

// True when at least one bit of the code is set in the sum, so a code made of several bits would
// already match on one of them.
bool Has(std::int32_t sum, std::int32_t code) { return (sum & code) != 0; }

// One button and the result it stands for. The table is read both ways: SolverMessageBox goes from
// result to button, SolverAnswer from button to result.
struct AnswerRow {
  MessageButton button;
  std::int32_t result;
};
// Box buttons and the modal results they give.
constexpr std::array<AnswerRow, 9> kAnswers = {{
    {ButtonOk, mr_ok},
    {ButtonCancel, mr_annuler},
    {ButtonAbort, mr_abandonner},
    {ButtonRetry, mr_reessayer},
    {ButtonIgnore, mr_ignorer},
    {ButtonYes, mr_oui},
    {ButtonNo, mr_non},
    {ButtonYesToAll, mr_oui_a_tous},
    {ButtonNoToAll, mr_non_a_tous},
}};

std::mutex g_messageLock;
// Read before every position: counted without the lock, the text kept under it.
std::atomic<std::uint64_t> g_messageCount{0};
std::wstring g_lastMessage;

// Guards the list and the mark together, since the mark must never exceed the number of curves.
std::mutex g_registerLock;
std::vector<std::unique_ptr<CSpline>> g_curves;
// Number of curves at the front of the list that PrepareRun keeps.
int g_mark = 0;

constexpr std::int32_t kRequestLoad = 0;
constexpr std::int32_t kRequestEvaluate = 1;
constexpr std::int32_t kRequestRelease = 2;

void ReportOutside(const CSpline& curve, double abscissa)
{
  const std::wstring text = tvk::Utf8ToWide(solver_host::OutOfRangeText(curve, abscissa));
  if (auto* mechanism = torvik_10102006::CurrentModelContext().mechanism) mechanism->AddWarning(text, 100);
}

std::int32_t LoadCurve(courbe_struct& block)
{
  const std::string name = solver_host::FieldText(block.fichier, sizeof block.fichier);
  if (name.empty()) return 0;
  // Cleared before the load, so that a failed load leaves handle 0, which Find answers with null.
  block.reference = 0;
  std::unique_ptr<CSpline> curve = solver_host::LoadCurve(tvk::Windows1252ToWide(name), block);
  if (!curve) return 0;
  const std::int32_t handle = CCurveRegister::Add(std::move(curve));
  block.reference = handle;
  return handle != 0 ? 1 : 0;
}

std::int32_t EvaluateCurve(courbe_struct& block)
{
  CSpline* curve = CCurveRegister::Find(block.reference);
  if (curve == nullptr) return 0;
  // Copied first because the evaluation is handed the whole block; the warning must name the
  // abscissa that was asked for.
  const double abscissa = block.abscisse;
  // An abscissa outside the range only adds a warning: the request still counts as answered.
  if (solver_host::EvaluateCurve(*curve, block)) ReportOutside(*curve, abscissa);
  return 1;
}

}  // namespace

Message SolverMessageBox(const char* text, std::int32_t type, std::int32_t buttons, std::int32_t helpContext)
{
  Message message;
  message.text = tvk::Windows1252ToWide(text ? text : "");
  message.caption = kSolverMessageCaption;
  message.icon = type == message_avertissement ? MessageIcon::Warning
                 : type == message_erreur      ? MessageIcon::Error
                                               : MessageIcon::Information;
  message.buttons = ButtonNone;
  // A result without a row in the table adds no button.
  for (const std::int32_t result : solver_host::BoxButtons(buttons))
    for (const auto& row : kAnswers)
      if (row.result == result) message.buttons |= row.button;
  if (Has(buttons, bouton_aide)) {
    message.buttons |= ButtonHelp;
    // With a negative context the help button is still shown, but no help request is attached to
    // it.
    if (helpContext >= 0) {
      const std::filesystem::path file =
          std::filesystem::path(CLibraryLoader::InstallationFolder()) / tvk::WideToUtf8(kSolverMessageHelpFile);
      message.help = tvk::help::HelpRequest{file, L"", static_cast<std::uint32_t>(helpContext)};
    }
  }
  return message;
}

// The comparison is exact, so a combination of buttons or one without a row, such as help, gives
// mr_ok.
std::int32_t SolverAnswer(MessageButton answer)
{
  for (const auto& row : kAnswers)
    if (row.button == answer) return row.result;
  return mr_ok;
}

// The text is recorded before the box is shown, so it can be read even while the box is open. An
// exception is turned into mr_ok and does not reach the solver.
std::int32_t OnSolverMessage(const char* text, std::int32_t type, std::int32_t buttons, std::int32_t help)
{
  try {
    const Message message = SolverMessageBox(text, type, buttons, help);
    {
      // The lock ends with this block: held during Show, it would make LastSolverMessage wait
      // until the box is closed.
      std::lock_guard<std::mutex> lock(g_messageLock);
      g_lastMessage = message.text;
      // Counted after the text is stored, so a reader who sees the new count gets this text or a
      // later one from LastSolverMessage.
      g_messageCount.fetch_add(1, std::memory_order_release);
    }
    const auto& context = torvik_10102006::CurrentModelContext();
    const auto service = context.messages ? context.messages : CurrentMessageService();
    // Without any message service nothing is shown and the default answer of the buttons is
    // returned.
    return SolverAnswer(service ? service->Show(message) : DefaultAnswer(message.buttons));
  } catch (...) {
    return mr_ok;
  }
}

std::uint64_t SolverMessageCount() { return g_messageCount.load(std::memory_order_acquire); }

std::wstring LastSolverMessage()
{
  std::lock_guard<std::mutex> lock(g_messageLock);
  return g_lastMessage;
}

std::int32_t OnSolverCurve(courbe_struct* block)
{
  if (block == nullptr) return 0;
  try {
    switch (block->requete) {
      case kRequestLoad: return LoadCurve(*block);
      case kRequestEvaluate: return EvaluateCurve(*block);
      case kRequestRelease: return 1;
      default: return 0;
    }
  } catch (...) {
    return 0;
  }
}

// Curves leave the list only from its end or all at once, so the handles of the remaining ones
// stay right. Handles are reused: with mark 2 and five curves, PrepareRun deletes 5, 4 and 3, and
// the next curve gets 3 again.
std::int32_t CCurveRegister::Add(std::unique_ptr<CSpline> curve)
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  if (!curve || g_curves.size() >= static_cast<std::size_t>(INT32_MAX - 1)) return 0;
  g_curves.push_back(std::move(curve));
  return static_cast<std::int32_t>(g_curves.size());
}

// The lock covers the lookup only. The pointer stays owned by the register and dangles once
// PrepareRun or Clear deletes the curve.
CSpline* CCurveRegister::Find(std::int32_t handle)
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  if (handle < 1 || static_cast<std::size_t>(handle) > g_curves.size()) return nullptr;
  return g_curves[static_cast<std::size_t>(handle) - 1].get();
}

int CCurveRegister::Count()
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  return static_cast<int>(g_curves.size());
}

int CCurveRegister::GetMark()
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  return g_mark;
}

void CCurveRegister::SetMark(int mark)
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  // Clamped to the list: with five curves, -1 becomes 0 and 9 becomes 5.
  g_mark = std::max(0, std::min(mark, static_cast<int>(g_curves.size())));
}

void CCurveRegister::PrepareRun()
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  while (static_cast<int>(g_curves.size()) > g_mark) g_curves.pop_back();
  for (auto& curve : g_curves) curve->setOutside(false);
}

void CCurveRegister::Clear()
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  g_curves.clear();
  g_mark = 0;
}
