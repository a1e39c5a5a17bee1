// Message boxes and curve requests of the solver, answered for the add-in.
#include "addin/bridge/solver_callbacks.h"

#include "addin/host/model_context.h"
#include "addin/model/mechanism.h"
#include "platform/texts/encoding.h"
#include "shared/splines/spline.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace tvk::ui;

namespace {

bool Has(std::int32_t sum, std::int32_t code) { return (sum & code) != 0; }

struct BoxRow {
  bool (*applies)(std::int32_t);
  std::uint32_t buttons;
};

// First matching row wins.
const std::array<BoxRow, 8> kBoxRows = {{
    {[](std::int32_t s) { return Has(s, bouton_oui_a_tous); }, ButtonYes | ButtonNo | ButtonYesToAll},
    {[](std::int32_t s) { return Has(s, bouton_non_a_tous); }, ButtonYes | ButtonNo | ButtonNoToAll},
    {[](std::int32_t s) { return Has(s, bouton_annuler) && (Has(s, bouton_oui) || Has(s, bouton_non)); },
     ButtonYes | ButtonNo | ButtonCancel},
    {[](std::int32_t s) {
       return Has(s, bouton_annuler) && (Has(s, bouton_abandonner) || Has(s, bouton_reessayer));
     },
     ButtonAbort | ButtonRetry | ButtonIgnore},
    {[](std::int32_t s) { return Has(s, bouton_annuler) && Has(s, bouton_ok); }, ButtonOk | ButtonCancel},
    {[](std::int32_t s) { return Has(s, bouton_annuler); }, ButtonOk},
    {[](std::int32_t s) { return Has(s, bouton_oui) || Has(s, bouton_non); }, ButtonYes | ButtonNo},
    {[](std::int32_t) { return true; }, ButtonOk},
}};

struct AnswerRow {
  MessageButton button;
  std::int32_t result;
};
constexpr std::array<AnswerRow, 8> kAnswers = {{
    {ButtonCancel, mr_annuler},
    {ButtonAbort, mr_abandonner},
    {ButtonRetry, mr_reessayer},
    {ButtonIgnore, mr_ignorer},
    {ButtonYes, mr_oui},
    {ButtonNo, mr_non},
    {ButtonYesToAll, mr_oui_a_tous},
    {ButtonNoToAll, mr_non_a_tous},
}};

std::mutex g_registerLock;
std::vector<std::unique_ptr<CSpline>> g_curves;
int g_mark = 0;

constexpr std::int32_t kRequestLoad = 0;
constexpr std::int32_t kRequestEvaluate = 1;
constexpr std::int32_t kRequestRelease = 2;

// A fixed 8-bit field read up to its terminating zero, never past the field.
std::string FieldText(const char* field, std::size_t size)
{
  std::size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

std::wstring FileNameOf(const std::wstring& path)
{
  const auto cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

void ReportOutside(const CSpline& curve, double abscissa)
{
  std::array<char, 64> number{};
  std::snprintf(number.data(), number.size(), "%.3f", abscissa / (curve.xFactor != 0.0 ? curve.xFactor : 1.0));
  const std::wstring text = FileNameOf(curve.filename) + L" : Point hors du domaine de définition [abs = " +
                            tvk::Utf8ToWide(number.data()) + L"]";
  if (auto* mechanism = torvik_10102006::CurrentModelContext().mechanism) mechanism->AddWarning(text, 100);
}

std::int32_t LoadCurve(courbe_struct& block)
{
  const std::string name = FieldText(block.fichier, sizeof block.fichier);
  if (name.empty()) return 0;
  block.reference = 0;
  auto curve = std::make_unique<CSpline>();
  if (!curve->Load(tvk::Windows1252ToWide(name), block.unite_abscisse, block.unite_ordonnee)) return 0;
  const std::int32_t handle = CCurveRegister::Add(std::move(curve));
  block.reference = handle;
  return handle != 0 ? 1 : 0;
}

std::int32_t EvaluateCurve(courbe_struct& block)
{
  CSpline* curve = CCurveRegister::Find(block.reference);
  if (curve == nullptr) return 0;
  const double abscissa = block.abscisse;
  const bool outsideBefore = curve->isOutside();
  double x = abscissa;
  curve->evaluate(block.mode, x, block.valeur_1, block.valeur_2, block.valeur_3);
  if (!curve->isPeriodic() && !outsideBefore && curve->isOutside()) ReportOutside(*curve, abscissa);
  return 1;
}

}  // namespace

Message SolverMessageBox(const char* text, std::int32_t type, std::int32_t buttons)
{
  Message message;
  message.text = tvk::Windows1252ToWide(text ? text : "");
  message.caption = kSolverMessageCaption;
  message.icon = type == message_avertissement ? MessageIcon::Warning
                 : type == message_erreur      ? MessageIcon::Error
                                               : MessageIcon::Information;
  for (const auto& row : kBoxRows) {
    if (row.applies(buttons)) {
      message.buttons = row.buttons;
      break;
    }
  }
  if (Has(buttons, bouton_aide)) message.buttons |= ButtonHelp;
  return message;
}

std::int32_t SolverAnswer(MessageButton answer)
{
  for (const auto& row : kAnswers)
    if (row.button == answer) return row.result;
  return mr_ok;
}

std::int32_t OnSolverMessage(const char* text, std::int32_t type, std::int32_t buttons, std::int32_t)
{
  try {
    const Message message = SolverMessageBox(text, type, buttons);
    const auto& context = torvik_10102006::CurrentModelContext();
    const auto service = context.messages ? context.messages : CurrentMessageService();
    return SolverAnswer(service ? service->Show(message) : DefaultAnswer(message.buttons));
  } catch (...) {
    return mr_ok;
  }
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

std::int32_t CCurveRegister::Add(std::unique_ptr<CSpline> curve)
{
  std::lock_guard<std::mutex> lock(g_registerLock);
  if (!curve || g_curves.size() >= static_cast<std::size_t>(INT32_MAX - 1)) return 0;
  g_curves.push_back(std::move(curve));
  return static_cast<std::int32_t>(g_curves.size());
}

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
