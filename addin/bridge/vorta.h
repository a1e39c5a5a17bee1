// The add-in's bridge to the solver library: loading it, handing the mechanism over and
// asking it about the mechanism's structure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addin/bridge/condition.h"
#include "addin/bridge/library_loader.h"
#include "addin/model/calculation_bridge.h"
#include "vorta64.h"

class CCalculationLog;
struct CalculationWindowHold;
struct CalculationWindowHoldDeleter {
  void operator()(CalculationWindowHold* hold) const;
};

namespace torvik_10102006 {
class CMechanism;
class CGraphCallback;
class CTvkAnalyzeCondition;
class CTvkResult;
struct ModelContext;
}

/// The engine behind the analysis conditions: one run after the other while the
/// calculation window lives.
class CTvkCallback {
 public:
  virtual int ComputePosition(int index, double& time) = 0;
  virtual int ComputeAndReportPosition(int index, double& time) = 0;
  virtual void CloseCalculation() = 0;
  virtual bool BeginCalculation(int positions, double duration, int simulate, int ignored,
                                CalculationProgress progress, void* userData) = 0;
  virtual int EndCalculation(unsigned int status) = 0;
  virtual ~CTvkCallback() = default;
};

/// Log and list texts of a run.
inline constexpr const wchar_t* kRunStoppedText = L"Calcul interrompu par l'utilisateur";
inline constexpr const wchar_t* kPositionFailedFormat = L"Position n° %d impossible à atteindre !";
inline constexpr const wchar_t* kResultWriteText = L"Le fichier de résultats ne peut pas être écrit : ";
inline constexpr const wchar_t* kAnalysisRefusedText = L"Analyse du système incorrecte : le calcul est abandonné.";

/// Texts of the bridge's message boxes.
std::wstring SolverNotFoundText();  ///< "Le fichier libvorta64.so est introuvable !"
std::wstring SolverDamagedText();   ///< "Le fichier libvorta64.so est endommagé !"
std::wstring SolverVersionText();   ///< "Version incorrecte du fichier libvorta64.so"
inline constexpr const wchar_t* kSolverModuleText = L"Version du module de Calcul incorrecte !!!";
inline constexpr const wchar_t* kIsostaticText = L"Le mécanisme est isostatique\nCette analyse est inutile";

/// One bridge serves one mechanism for one operation. It is ready once the library was
/// accepted and `init_donnees` called; an unready bridge's operations give false or 0.
class CTvkVorta : public CTvkCallback, public torvik_10102006::ICalculationBridge {
 public:
  /// Loads the solver from the installation folder and initialises it with that folder, the
  /// study folder and the base name (by default the document's folder and the mechanism's
  /// name from the model context).
  explicit CTvkVorta(torvik_10102006::CMechanism* mechanism, const std::string& studyFolder = {},
                     const std::wstring& baseName = {});
  /// Frees every registered curve, ends the solver's data and unloads it.
  ~CTvkVorta() override;
  CTvkVorta(const CTvkVorta&) = delete;
  CTvkVorta& operator=(const CTvkVorta&) = delete;

  bool IsReady() const override { return m_ready; }
  CTvkVorta* GetVorta() override { return this; }
  void* GetModule() const { return m_loader ? m_loader->GetModule() : nullptr; }

  bool ResetModel();
  /// Calls an export without argument; true when it returns >= 0.
  bool CallSolver(const char* name);
  bool AnalysePreliminaire(analyse_struct& record);
  /// Hands the callbacks and every active part, link and load to the solver. A refused
  /// object or a solver refusal fails the transfer with a message naming the object.
  bool TransferModel();
  /// With run: the search's solution count. Without: the hyperstatism degree (0 shows the
  /// isostatic message).
  int AnalyseHyperstatism(const std::int32_t* parameters, int count, bool run);
  /// Solution `index` of the last search (1-based; 0 is the mechanism unchanged) copied into
  /// the buffer: five counts (the second minus the third is the solution's hyperstatism), then
  /// one joint code per link sent, in the order sent. The buffer must hold 5 + the number of
  /// links sent; the export's result (1 copied, 0 none), 0 when unready or the export is
  /// missing (after the message).
  int GetHyperstatismResult(int index, std::int32_t* buffer);
  /// Transfers the model and counts its chains; 1 when counted, 0 otherwise.
  int GetChainCounts(int& open, int& closed) override;
  /// The 1-based link numbers of chain index (0-based: the closed chains first), sized from
  /// the solver's length query; the count, or -1.
  int GetSimpleStructure(int index, std::vector<std::int32_t>& links) override;

  /// Transfers the model, analyses it and creates the study's conditions over the study path
  /// ("<folder>/<base>"), loading its studies. With `openWindow` the study folder is created
  /// and, when no study file reads, the solver writes its own one, read in turn. False when
  /// the bridge is unready or the transfer or analysis fails; otherwise true (the conditions
  /// then hold at least one study).
  bool PrepareConditions(bool openWindow);
  /// The study's conditions read for an export, without window and without writing the
  /// solver's own file: the model is transferred and analysed for the degrees the studies
  /// are fitted to (none when the solver refuses it). True when a study file was read; the
  /// conditions then stand (`GetCondition`).
  bool LoadConditions();
  /// The conditions prepared as above, then Kinomat's calculation window over them:
  /// `DoCalculation` looked up in libkinomat.so, opened at run time from the add-in's own
  /// folder, called with the solver's module, the conditions and the parent window. The
  /// window becomes the add-in's open dialog until it closes. In a process without a widget
  /// application (a headless host) no window opens and the prepared conditions are left to a
  /// driver. False when the conditions or the window cannot be made (with a message).
  bool OpenCalculationWindow(void* parentWindow = nullptr) override;
  bool IsWindowOpen() const override { return m_window != nullptr; }
  /// The calculation window while it lives; null otherwise.
  void* GetCalculationWindow() const;
  /// A command sent to the calculation window (its `OnCommand`), when it lives.
  void SendToWindow(std::uint32_t code);
  /// The conditions (owned by the bridge); null before `PrepareConditions`.
  torvik_10102006::CTvkAnalyzeCondition* GetCondition() const { return m_condition.get(); }
  /// The log the run writes to (not owned; null: none).
  void SetLog(CCalculationLog* log) { m_log = log; }

  int ComputePosition(int index, double& time) override;
  int ComputeAndReportPosition(int index, double& time) override;
  /// The calculation window is going: the open dialog is released and the mechanism's tree
  /// is posted 32877 with the results flag as second parameter; the flag stays readable
  /// (`AreResultsAvailable`) until the bridge is deleted, and the conditions live as long as
  /// the bridge. A bridge deleted while its window lives closes the window first (which ends
  /// a run in progress) and posts nothing.
  void CloseCalculation() override;
  /// Starts a run: log lines, curve marks, initial conditions read by the solver, data
  /// verified, the per-position exports bound, then the run's new result file begun beside
  /// the study's (which it replaces at the run's end). From then on no results are
  /// available until the run ends.
  bool BeginCalculation(int positions, double duration, int simulate, int ignored, CalculationProgress progress,
                        void* userData) override;
  /// Ends a run: status 0 done, 1 stopped by the user, 256 + n position n failed. The record
  /// count reaches the file's header; results are available unless writing failed.
  int EndCalculation(unsigned int status) override;
  bool AreResultsAvailable() const { return m_bResultsAvailable; }
  /// The status the last run ended with (0 before any).
  unsigned int GetLastStatus() const { return m_nLastStatus; }
  /// The study kind of the last finished run.
  int GetStudyKind() const override { return m_nLastStudyKind; }
  bool IsRunning() const { return m_bRunning; }
  /// The study path given to the conditions ("<folder>/<base>").
  std::wstring GetStudyPath() const;

  /// A run that cannot start: the error goes to the mechanism's list, which is shown; false.
  bool RefuseRun(const std::wstring& text);

 private:
  void* Export(const char* name) const;
  void Message(const std::wstring& text) const;
  /// Packs a folder's path into one of the solver's path fields; a path longer than the field
  /// is given as the folder's descriptor held open ("/proc/self/fd/N"). False when neither
  /// fits or the folder cannot be opened.
  bool PackFolder(const std::string& folder, char* field, std::size_t size);
  void ReleaseWindow();
  /// Registers the window (this bridge while the window opens) with the one-open-dialog rule.
  void RegisterWithRule(const void* window);
  /// The conditions over the study path with the mechanism's links, loads and analysis.
  std::unique_ptr<torvik_10102006::CTvkAnalyzeCondition> MakeCondition(bool withImages);

  torvik_10102006::CMechanism* m_mechanism;
  std::unique_ptr<CLibraryLoader> m_loader;
  bool m_ready = false;
  std::vector<int> m_folderDescriptors;  ///< folders given to the solver by descriptor, closed after it
  analyse_struct m_analysis{};
  std::string m_studyFolder;
  std::wstring m_baseName;
  std::unique_ptr<torvik_10102006::CTvkAnalyzeCondition> m_condition;
  std::unique_ptr<torvik_10102006::CTvkResult> m_store;
  std::unique_ptr<torvik_10102006::CGraphCallback> m_graph;
  CCalculationLog* m_log = nullptr;
  std::unique_ptr<CLibraryLoader> m_kinomat;
  std::unique_ptr<CalculationWindowHold, CalculationWindowHoldDeleter> m_window;
  bool m_bClosing = false;
  // The context the window was opened in: its runs and its closing come from Qt's event
  // loop, outside any command of the tab, and work in that context.
  torvik_10102006::ModelContext* m_context = nullptr;
  int m_nSimulate = 0;
  int m_previousTrajectories = 1;  ///< the mechanism's trajectory display before the run
  CalculationProgress m_progress = nullptr;
  void* m_pUserData = nullptr;
  int m_nLastStudyKind = 0;
  unsigned int m_nLastStatus = 0;
  double m_dTimeStep = 0.0;
  bool m_bResultsAvailable = false;
  bool m_bRunning = false;
  bool m_bWriteFailed = false;
  // What the solver said when the last position failed: listed with the failure.
  std::wstring m_positionFailure;
  decltype(&position_suivante) m_nextPosition = nullptr;
  decltype(&resultats_piece) m_partResults = nullptr;
  decltype(&resultats_liaison) m_linkResults = nullptr;
  decltype(&resultats_effort) m_loadResults = nullptr;
  decltype(&temps_absolu) m_absoluteTime = nullptr;
};
