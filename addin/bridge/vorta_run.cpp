// The run side of the bridge: the study's conditions, the start of a run, each position
// into the result file, and the end of the run.
#include "addin/bridge/analyze_condition.h"
#include "addin/bridge/calculation_log.h"
#include "addin/bridge/graph_callback.h"
#include "addin/bridge/solver_callbacks.h"
#include "addin/bridge/vorta.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"
#include "addin/model/collection.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/result_file.h"
#include "platform/texts/encoding.h"
#include "shared/solverhost/study_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QApplication>
#include <QPointer>
#include <QWidget>

using namespace torvik_10102006;

namespace fs = std::filesystem;

namespace {

template <class F>
F As(void* address)
{
  return reinterpret_cast<F>(address);
}

/// The calculation window's library and entry.
constexpr const char* kWindowLibrary = "libkinomat.so";
using DoCalculationFunction = void* (*)(void* solverModule, void* condition, void* parentWindow);

/// Works in the bridge's context while a call lasts (none without one).
class BridgeScope {
 public:
  explicit BridgeScope(ModelContext* context)
      : m_install(context != nullptr),
        m_previous(m_install ? SetModelContext(context) : nullptr)
  {
  }
  ~BridgeScope()
  {
    if (m_install) SetModelContext(m_previous);
  }
  BridgeScope(const BridgeScope&) = delete;
  BridgeScope& operator=(const BridgeScope&) = delete;

 private:
  bool m_install;
  ModelContext* m_previous;
};

/// The list's text for a study file the solver refused, which the solver does not explain: the
/// file and the line its reader stops at for the analysed model of that many joints.
std::wstring StudyFileRefusal(const std::wstring& path, const analyse_struct& analysis, int joints)
{
  std::ifstream file(tvk::WidePath(path), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const solver_host::StudyFileProblem problem =
      solver_host::FindStudyFileProblem(text, analysis.degre_mobilite, analysis.degre_hyperstaticite, joints);
  const std::wstring refused = L"Fichier d'étude " + path + L" refusé";
  const std::wstring line = L" : la ligne " + std::to_wstring(problem.line);
  switch (problem.fault) {
    case solver_host::StudyFileFault::kUnreadable: return refused + line + L" ne peut pas être lue.";
    case solver_host::StudyFileFault::kMotionCount:
      return refused + line + L" ne donne pas le nombre de mouvements pilotes du mécanisme (" +
             std::to_wstring(analysis.degre_mobilite) + L").";
    case solver_host::StudyFileFault::kJointNumber:
      return refused + line + L" ne nomme pas une liaison du mécanisme (1 à " + std::to_wstring(joints) + L").";
    case solver_host::StudyFileFault::kHyperstaticCount:
      return refused + line + L" ne donne pas le degré d'hyperstaticité du mécanisme (" +
             std::to_wstring(analysis.degre_hyperstaticite) + L").";
    case solver_host::StudyFileFault::kNone: break;
  }
  return refused + L" par le module de calcul.";
}

/// The links the bridge sends to the solver: the active ones.
int ActiveLinkCount(CMechanism& mechanism)
{
  int count = 0;
  auto& links = mechanism.GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    const auto* link = dynamic_cast<CLink*>(links.GetAt(i));
    if (link != nullptr && link->IsActive()) ++count;
  }
  return count;
}

/// « Le fichier de résultats ne peut pas être écrit : FILE », with the system's reason when it
/// gave one (« … : FILE (espace disque insuffisant) »).
std::wstring ResultWriteFailure(const CTvkResult& store)
{
  std::wstring path;
  store.GetFilePath(path);
  const std::string& reason = store.GetWriteFailure();
  return kResultWriteText + path + (reason.empty() ? std::wstring() : L" (" + tvk::Utf8ToWide(reason) + L")");
}

}  // namespace

/// The calculation window while it lives, and the open dialog it replaced.
struct CalculationWindowHold {
  QPointer<QWidget> window;     ///< null while the window opens
  QWidget* previousOpen = nullptr;
  const void* registered = nullptr;  ///< what the one-open-dialog rule was given
};

void CalculationWindowHoldDeleter::operator()(CalculationWindowHold* hold) const { delete hold; }

CTvkVorta::~CTvkVorta()
{
  // A window still open goes first, synchronously: it ends its run and tells the conditions
  // while both still stand.
  m_bClosing = true;
  if (m_window && m_window->window) delete m_window->window.data();
  ReleaseWindow();
  if (m_bRunning) EndCalculation(1);
  m_store.reset();
  CCurveRegister::Clear();
  if (m_loader && m_loader->IsLoaded()) {
    if (auto end = As<decltype(&end_donnees)>(Export("end_donnees"))) end();
  }
  m_loader.reset();
  m_condition.reset();
  for (const int fd : m_folderDescriptors) ::close(fd);
}

std::wstring CTvkVorta::GetStudyPath() const
{
  return tvk::PathText(fs::path(m_studyFolder) / tvk::WidePath(m_baseName));
}

std::unique_ptr<CTvkAnalyzeCondition> CTvkVorta::MakeCondition(bool withImages)
{
  auto condition = std::make_unique<CTvkAnalyzeCondition>(GetStudyPath(), withImages);
  condition->SetBridge(this);
  auto info = std::make_unique<CStructureInfo>();
  info->analysis = &m_analysis;
  info->partCount = m_mechanism->GetParts().GetCount();
  info->module = GetModule();
  condition->SetStructureInfo(std::move(info));
  condition->SetLinks(&m_mechanism->GetLinks());
  condition->SetLoads(&m_mechanism->GetLoads());
  return condition;
}

bool CTvkVorta::PrepareConditions(bool openWindow)
{
  if (!m_ready || m_mechanism == nullptr) return false;
  if (!ResetModel() || !TransferModel() || !AnalysePreliminaire(m_analysis)) return false;
  std::error_code error;
  if (openWindow) fs::create_directories(fs::path(m_studyFolder), error);
  m_condition.reset();
  auto condition = MakeCondition(openWindow);
  bool loaded = condition->LoadConditions();
  // A study file the window cannot read goes aside, named in the window's message, and the
  // window shows a study that can be computed: the solver's own, written in its place.
  if (!loaded && openWindow && condition->PutRefusedStudyFileAside(m_mechanism->GetSavedStudyFolder())) {
    loaded = condition->LoadConditions();
  }
  const fs::path studyFile = tvk::WidePath(GetStudyPath() + L".vsc");
  // The solver writes its default study only where no study file stands: a refused one of the
  // user's that could not be put aside stays as it is.
  if (!loaded && openWindow && fs::symlink_status(studyFile, error).type() == fs::file_type::not_found) {
    if (auto write = As<void (*)()>(Export("enregistrement_conditions_initiales"))) write();
    loaded = condition->LoadConditions();
    // The solver says nothing of a write that failed (a full disk): the empty file it left is
    // no study. It goes, the default study stands, and "Calcul" writes it and names the failed
    // write with the system's reason.
    if (!loaded && fs::is_regular_file(studyFile, error) && fs::file_size(studyFile, error) == 0 && !error) {
      fs::remove(studyFile, error);
      condition = MakeCondition(openWindow);
      loaded = condition->LoadConditions();
    }
  }
  m_condition = std::move(condition);
  return openWindow || loaded;
}

bool CTvkVorta::LoadConditions()
{
  if (!m_ready || m_mechanism == nullptr) return false;
  // The studies are fitted to the degrees of the solver's analysis; a mechanism the solver
  // refuses has none, and its studies keep no motion.
  m_analysis = {};
  if (!ResetModel() || !TransferModel() || !AnalysePreliminaire(m_analysis)) m_analysis = {};
  m_condition = MakeCondition(false);
  return m_condition->LoadConditions();
}

bool CTvkVorta::BeginCalculation(int positions, double duration, int simulate, int, CalculationProgress progress,
                                 void* userData)
{
  BridgeScope scope(m_context);
  if (!m_ready || m_mechanism == nullptr || m_bRunning) return false;
  m_dTimeStep = positions > 0 ? duration / positions : 0.0;
  WriteLogLine(m_log, "Début du calcul");
  WriteLogLine(m_log, "Nombre de positions : %d", positions);
  WriteLogLine(m_log, "Simulation %s", simulate ? "activée" : "inactivée");
  CCurveRegister::PrepareRun();
  WriteLogLine(m_log, "Lecture des conditions initiales");
  if (!CallSolver("lecture_conditions_initiales")) {
    WriteLogLine(m_log, "Conditions initiales refusées");
    WriteLogLine(m_log, "Abandon du calcul");
    return RefuseRun(StudyFileRefusal(GetStudyPath() + L".vsc", m_analysis, ActiveLinkCount(*m_mechanism)));
  }
  CallSolver("init_calcul");
  auto verify = As<decltype(&verification_donnees)>(Export("verification_donnees"));
  const std::uint64_t messages = SolverMessageCount();
  // The solver's verification refuses with a negative result; 0 and above let the run go.
  if (verify == nullptr || verify(&m_analysis) < 0) {
    WriteLogLine(m_log, "Analyse du système incorrecte");
    WriteLogLine(m_log, "Abandon du calcul");
    // The list keeps the reason the solver gave, when it gave one.
    std::wstring text = kAnalysisRefusedText;
    if (SolverMessageCount() != messages) {
      std::wstring reason = LastSolverMessage();
      std::replace(reason.begin(), reason.end(), L'\r', L'\n');
      text += L"\n" + reason;
    }
    return RefuseRun(text);
  }
  // The exports are bound before the result file is touched: a damaged library keeps the
  // previous results.
  m_nextPosition = As<decltype(m_nextPosition)>(Export("position_suivante"));
  m_partResults = As<decltype(m_partResults)>(Export("resultats_piece"));
  m_linkResults = As<decltype(m_linkResults)>(Export("resultats_liaison"));
  m_loadResults = As<decltype(m_loadResults)>(Export("resultats_effort"));
  m_absoluteTime = As<decltype(m_absoluteTime)>(Export("temps_absolu"));
  if (!m_nextPosition || !m_partResults || !m_linkResults || !m_loadResults || !m_absoluteTime) {
    Message(SolverDamagedText());
    return false;
  }
  m_store = std::make_unique<CTvkResult>(m_mechanism, GetStudyPath() + L".trs");
  m_bWriteFailed = false;
  m_positionFailure.clear();
  if (!m_store->Open(CTvkResult::kWriting)) {  // held by a reader or no room: the file is untouched
    const std::wstring text = ResultWriteFailure(*m_store);
    m_store.reset();
    return RefuseRun(text);
  }
  // Until the run ends no results are shown; the study's file stays until the run's new
  // file replaces it complete.
  m_bResultsAvailable = false;
  m_mechanism->SetResultsValid(FALSE);
  if (!m_store->BeginWrite(&m_analysis)) {
    m_store->Close();
    const std::wstring text = ResultWriteFailure(*m_store);
    m_store.reset();
    Message(text);
    return false;
  }
  // The trajectories are not drawn while positions are computed; the run's end shows them
  // again as they were.
  m_previousTrajectories = m_mechanism->SetShowTrajectories(FALSE);
  m_graph = std::make_unique<CGraphCallback>();
  m_nSimulate = simulate;
  m_progress = progress;
  m_pUserData = userData;
  m_bRunning = true;
  return true;
}

bool CTvkVorta::RefuseRun(const std::wstring& text)
{
  BridgeScope scope(m_context);
  m_mechanism->AddError(text, -1);
  m_mechanism->ShowErrorList(CMechanism::kErrorListTitle);
  return false;
}

int CTvkVorta::ComputePosition(int index, double& time)
{
  BridgeScope scope(m_context);
  if (!m_bRunning || m_store == nullptr) return 0;
  const std::uint64_t messages = SolverMessageCount();
  if (m_nextPosition(index, nullptr) < 0) {
    // The list gives the failure with the reason the solver gave, when it gave one.
    m_positionFailure.clear();
    if (SolverMessageCount() != messages) {
      m_positionFailure = LastSolverMessage();
      std::replace(m_positionFailure.begin(), m_positionFailure.end(), L'\r', L'\n');
    }
    return 0;
  }
  time = m_analysis.type_etude == etude_dynamique ? m_absoluteTime() : index * m_dTimeStep;

  std::uint8_t* parts = m_store->GetPartBuffer();
  if (parts != nullptr) std::memset(parts, 0, static_cast<std::size_t>(CTvkResult::kPartSize) * m_store->GetPartCount());
  auto& partCollection = m_mechanism->GetParts();
  int active = 0;
  for (int i = 0; i < partCollection.GetCount() && active < m_store->GetPartCount(); ++i) {
    CTvkObject* part = partCollection.GetAt(i);
    if (part == nullptr || !part->IsActive()) continue;
    m_partResults(active + 1, reinterpret_cast<res_piece_struct*>(parts + CTvkResult::kPartSize * active));
    ++active;
  }
  if (m_nSimulate && m_graph) m_graph->PlaceComputedParts(index, parts);
  std::uint8_t* links = m_store->GetLinkBuffer();
  if (links != nullptr) std::memset(links, 0, static_cast<std::size_t>(CTvkResult::kLinkSize) * m_store->GetLinkCount());
  auto& linkCollection = m_mechanism->GetLinks();
  active = 0;
  for (int i = 0; i < linkCollection.GetCount() && active < m_store->GetLinkCount(); ++i) {
    CTvkObject* link = linkCollection.GetAt(i);
    if (link == nullptr || !link->IsActive()) continue;
    m_linkResults(active + 1, reinterpret_cast<res_liaison_struct*>(links + CTvkResult::kLinkSize * active));
    ++active;
  }
  if (CTvkResult::StoresLoads(m_analysis.type_etude) && m_store->GetLoadBuffer() != nullptr) {
    std::uint8_t* loads = m_store->GetLoadBuffer();
    for (int d = 0; d < m_store->GetLoadCount(); ++d) {
      auto* block = reinterpret_cast<res_effort_struct*>(loads + CTvkResult::kLoadSize * d);
      std::memset(block, 0, CTvkResult::kLoadSize);
      m_loadResults(d + 1, block);
    }
  }
  if (!m_store->AppendRecord(time)) {
    m_bWriteFailed = true;
    return 0;
  }
  return 1;
}

int CTvkVorta::ComputeAndReportPosition(int index, double& time)
{
  if (ComputePosition(index, time) == 0) return 0;
  if (m_progress) m_progress(0, static_cast<unsigned int>(index), m_pUserData);
  return 1;
}

int CTvkVorta::EndCalculation(unsigned int status)
{
  BridgeScope scope(m_context);
  if (!m_bRunning) return 0;
  if (m_bWriteFailed) {
    m_mechanism->AddError(m_store ? ResultWriteFailure(*m_store) : std::wstring(kResultWriteText), -1);
  } else if (status == 1) {
    m_mechanism->AddWarning(kRunStoppedText, -1);
  } else if (status != 0) {
    wchar_t text[128];
    std::swprintf(text, 128, kPositionFailedFormat, static_cast<int>(status) - 256);
    m_mechanism->AddError(m_positionFailure.empty() ? std::wstring(text) : text + (L"\n" + m_positionFailure), -1);
  }
  m_mechanism->ShowErrorList(CMechanism::kErrorListTitle);
  WriteLogLine(m_log, "Fin du calcul");
  const bool written = m_store != nullptr && m_store->Close() && !m_bWriteFailed;
  if (!written && !m_bWriteFailed) Message(m_store ? ResultWriteFailure(*m_store) : std::wstring(kResultWriteText));
  m_store.reset();
  m_bResultsAvailable = written;
  m_nLastStudyKind = m_analysis.type_etude;
  m_nLastStatus = status;
  m_mechanism->SetShowTrajectories(m_previousTrajectories);
  m_graph.reset();  // the simulated parts go back to their places
  m_nSimulate = 0;
  m_progress = nullptr;
  m_pUserData = nullptr;
  m_bRunning = false;
  return 0;
}

bool CTvkVorta::OpenCalculationWindow(void* parentWindow)
{
  if (!PrepareConditions(true)) return false;
  m_context = &CurrentModelContext();
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return true;  // headless
  if (!m_kinomat) m_kinomat = std::make_unique<CLibraryLoader>(CLibraryLoader::AddinFolder(), kWindowLibrary);
  auto open = As<DoCalculationFunction>(m_kinomat->GetProcAddress("DoCalculation"));
  if (open == nullptr) {
    Message(L"Le fichier libkinomat.so est introuvable ou endommagé !");
    return false;
  }
  // The open dialog from before the window opens: its opening asks the start questions in a
  // modal dialog, whose event loop runs the CAD program's commands, and the mechanism just
  // handed to the solver must stay as it is meanwhile (the menus and the tree grey what would
  // change it or start another calculation, which would delete this bridge under its window).
  m_window.reset(new CalculationWindowHold);
  m_window->previousOpen = COpenDialog::Get();
  m_context->dialogOpen = true;
  RegisterWithRule(this);
  auto* window = static_cast<QWidget*>(open(GetModule(), static_cast<CCondition*>(m_condition.get()), parentWindow));
  if (window == nullptr) {
    ReleaseWindow();
    m_context->dialogOpen = false;
    return false;
  }
  // The open dialog while the window lives: the tree greys what would change the mechanism.
  m_window->window = window;
  COpenDialog::Set(window);
  RegisterWithRule(window);
  return true;
}

void CTvkVorta::RegisterWithRule(const void* window)
{
  m_window->registered = window;
  if (IOpenDialogRule* rule = COpenDialog::GetRule()) rule->SetOpenDialog(window, true, 0);
}

void* CTvkVorta::GetCalculationWindow() const { return m_window ? m_window->window.data() : nullptr; }

void CTvkVorta::SendToWindow(std::uint32_t code)
{
  QWidget* window = m_window ? m_window->window.data() : nullptr;
  if (window == nullptr) return;
  // Reached by name: the add-in knows the window only as a widget.
  QMetaObject::invokeMethod(window, "OnCommand", Qt::DirectConnection, Q_ARG(int, static_cast<int>(code)));
}

void CTvkVorta::ReleaseWindow()
{
  if (!m_window) return;
  COpenDialog::Set(m_window->previousOpen);
  IOpenDialogRule* rule = COpenDialog::GetRule();
  if (rule != nullptr && rule->GetOpenDialog() == m_window->registered) rule->SetOpenDialog(nullptr, false, 0);
  m_window.reset();
}

void CTvkVorta::CloseCalculation()
{
  BridgeScope scope(m_context);
  ReleaseWindow();
  ModelContext& context = CurrentModelContext();
  context.dialogOpen = false;
  if (m_bClosing) return;  // the bridge itself is going: nobody is left to take the results
  if (context.notifier != nullptr && m_mechanism != nullptr) {
    context.notifier->PostParam(kCmdCalculationClosed, m_bResultsAvailable ? 1 : 0);
  }
}
