// The calculation window: the studies of a mechanism as tabs, the current study's kind,
// positions, duration and comment, and the run with its progress, pause and stop.
#pragma once

#include "calcwindow/calcul/condition_contract.h"
#include "calcwindow/calcul/calculation_run.h"
#include "calcwindow/calcul/cursor_driving.h"
#include "calcwindow/calcul/piloting.h"
#include "numeric_controls/say.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCineGridCtrl;
class CDoubleEdit;
class CStatGridCtrl;
class CIntegerEdit;
class CProgressCtrlEx;
class QAction;
class QComboBox;
class QMenu;
class QPoint;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace kinomat {

/// What the window asks of the user through windows that block. Tests answer at once.
struct CalcSeams {
  /// Runs a modal dialog; its result (accepted 1, rejected 0). Empty: QDialog::exec.
  std::function<int(QDialog& dialog)> runDialog{};
  /// Shows a popup menu at a screen point; the action chosen or null. Empty: QMenu::exec.
  std::function<QAction*(QMenu& menu, const QPoint& screenPoint)> popupMenu{};
};
/// Installs the seams; returns the previous ones.
CalcSeams SetCalcSeams(CalcSeams seams);
/// Runs a modal dialog of the window through the seams.
int RunModal(QDialog& dialog);

/// The fixed look of the window's pictures (the README's and the tests' reference): the
/// Fusion style and DejaVu Sans 9 pt, loaded from its pinned file, for the whole application,
/// set before the window opens. Returns an empty text, or a message naming the font file
/// that could not be loaded.
std::string UsePictureLook();
/// The window at the pictures' size, 780 x 530.
void SizeForPicture(QWidget& window);
/// Opens a topic of the product's help file through the platform's help service.
void ShowHelpTopic(const wchar_t* topic);

}  // namespace kinomat

/// The modeless calculation window over one condition, which it never deletes: when the
/// window goes, the condition is told once (CloseCalculation).
class CCalculCfgPage : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 137;
  static constexpr int IDC_CLOSE = 1;
  static constexpr int IDC_STUDY_NAME = 8;
  static constexpr int IDC_HELP = 9;
  static constexpr int IDC_GRID_TABS = 1018;
  static constexpr int IDC_KIND = 1020;
  static constexpr int IDC_POSITIONS = 1021;
  static constexpr int IDC_DURATION = 1022;
  static constexpr int IDC_DURATION_LABEL = 3001;
  static constexpr int IDC_COMMENT = 1032;
  static constexpr int IDC_STUDY_TABS = 1033;
  static constexpr int IDC_PROGRESS = 3014;
  static constexpr int IDC_STOP = 3015;
  static constexpr int IDC_RUN = 3030;
  static constexpr int IDC_ANALYSIS = 3031;
  static constexpr int IDC_PAUSE = 3032;
  static constexpr int IDC_ANIMATION = 3033;

  CCalculCfgPage(CCondition* condition, void* solverModule, QWidget* parent = nullptr);
  ~CCalculCfgPage() override;

  /// Fills the whole view from the condition's current study.
  void RefreshStudy();
  /// Stores the edits' positions, duration and comment into the current study.
  void StoreStudySettings();
  /// Whether the position count and the duration (where it shows) read as finite numbers;
  /// the first that does not is named in a message and gets the focus. Their ranges are
  /// checked by the run.
  bool StudySettingsRead();
  /// Ends the grids' open cell edits; false, the refusal said, when one holds a number
  /// that cannot be used.
  bool GridEditsFinished();
  /// The run (button "Calcul"): problems listed instead of a run, else the run begins and
  /// advances one position per turn of the event loop.
  void RunCalculation();
  /// Stop (button or Escape): the run ends after its current step.
  void StopCalculation();
  /// The analysis dialog in single-button mode (button 3031).
  void ShowAnalysis();
  /// The analysis dialog at start unless switched off; false when the user left it with
  /// "Annuler" (the window then closes without being shown).
  bool ShowStartAnalysis();
  /// Shows the study-name editor over the current tab.
  void BeginRenameStudy();
  bool IsRunning() const { return m_run != nullptr; }
  /// A command of the study menu or its sub-menus (ids below); false for an unknown id.
  Q_INVOKABLE bool OnCommand(int id);
  /// The study menu at a screen point over the study tabs.
  void ShowStudyMenu(const QPoint& screenPoint);
  /// The parameter export (grid command 1025): the pages of the uniform motions and the
  /// loads in the sheet "Export de paramètres"; written to "<study path>.ini" on OK only.
  void ExportParameters();
  /// The grids' popup menu ("Export de paramètres") at a screen point.
  void ShowGridMenu(const QPoint& screenPoint);
  static constexpr int ID_EXPORT_PARAMETERS = 1025;
  /// The add-in's tree selection changed: the selected link goes to the entries whose link
  /// cell is selected in the shown grid.
  static constexpr int ID_TREE_SELECTION = 32858;
  void ApplySelectedLink();
  /// Help topic of the window, through the platform's help service.
  static constexpr const wchar_t* kHelpTopic = L"hlp_calcul_cfg";
  /// The help file of the warning and problem lists' messages (in the installation folder).
  static constexpr const char* kErrorsHelpFile = "XR_Errors.chm";
  void ShowHelp();
  /// The solver's "affiche_donnees" (right click with Alt and Control over the study tabs).
  void ShowSolverData();
  /// The solver's imposed-value entry, bound once when the window is created (null without).
  using SetParameterFunction = kinomat::SetParameterFunction;
  SetParameterFunction GetParameterSetter() const { return m_setValeurPrm; }
  /// The cursors of the run (kinds 1, 3, 4): the kind list (kinomat::kNoCursor for a motion
  /// without cursor), and "Pilotage" with a bar per cursor-driven motion, none without any.
  /// Beyond 16 the motions keep their uniform law, named in one warning.
  void CreatePilotingWindow();
  /// Imposes the filtered value of the record's cursor on the joint component (link number =
  /// motion's link + 1): 1 when sent, 0 without the solver's entry.
  int DriveCursorMotion(bool positionCursor, int linkNumber, int componentBit, const CCursorValueRecord& record);
  /// "Pilotage" while a run with cursors goes on, else null.
  CScrollBarControlDlg* GetPilotingWindow() const { return m_piloting; }
  const std::vector<int>& GetCursorKinds() const { return m_cursorKinds; }
  /// The positions the current (or last) run computed.
  int GetComputedPositions() const { return m_run ? m_run->GetNextIndex() : m_nComputed; }
  /// The grid warnings gathered so far, shown under the heading and emptied.
  void ShowGridWarnings(std::uint32_t heading);
  /// Stores the study settings, saves the studies and writes the window's settings.
  void SaveStudySettings();
  int GetTooltipDelay() const { return m_nTooltipDelay; }
  int GetCursorDelay() const { return m_nCursorDelay; }

  /// The driven motions tested by the solver (32779); a wrong count offers a suggestion.
  void TestMobility();
  /// The solver's driven motions listed; "Appliquer" gives them to the study (32780).
  void SuggestMobilityChoices(bool applyFirst);
  void TestHyperstatism();
  void SuggestHyperstaticChoices(bool applyFirst);
  /// The grid tabs' menu: "Mobilités" or, on the hyperstatism tab, "Hyperstaticités".
  void ShowGridTabMenu(const QPoint& screenPoint);

  enum Command : int {
    ID_SUGGEST_HYPER = 32772,
    ID_TEST_HYPER = 32773,
    ID_TEST_MOBILITY = 32779,
    ID_SUGGEST_MOBILITY = 32780,
    ID_ADD_STUDY = 32774,
    ID_DELETE_STUDY = 32775,
    ID_RENAME_STUDY = 32776,
    ID_RESTORE_STUDIES = 32777,
    ID_SAVE_STUDIES = 32778,
    ID_TOGGLE_SIMULATION = 32781,
    ID_TOOLTIP_IMMEDIATE = 32782,  ///< first of the six tooltip delays
    ID_CURSOR_DELAY_0 = 32791,     ///< first of the four cursor delays
  };
  /// The window's normal rectangle as "left,top,right,bottom,show,flags"; applied back only
  /// when the text holds exactly six numbers.
  void SaveWindowPlacement();
  bool RestoreWindowPlacement();
  /// The registry key of the window's settings (user scope).
  static const wchar_t* const kSettingsKey;
  /// Whether the computing time is shown after each run.
  void SetTimerEnabled(bool on) { m_bTimerEnabled = on; }
  int GetSimulate() const { return m_nSimulate; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  /// While "Pilotage" is open the pointer coming over this window, or moving on it, gives it
  /// the keyboard (Escape).
  void enterEvent(QEnterEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void ReadSettings();
  void ApplyTooltipDelay();
  void ShowLoadMessages();
  void FillKindBox();
  void RebuildGrids();
  void EnableControls(bool editing);
  void OnStudyTabChanged(int index);
  void OnKindChosen(int item);
  void OnRenameFinished();
  /// One turn of a run: one position, then the event loop's turn.
  void OnRunTurn();
  /// The bar moved to the run's value, at most once in kProgressIntervalMs unless `now`.
  void DrawProgress(bool now);
  void FinishRun();
  /// After each position: the bars' pending values, then each cursor's filter stepped and its
  /// value imposed.
  void DriveCursors();
  void DestroyPilotingWindow();
  /// Gives this window the keyboard back from "Pilotage" (nothing when it has it).
  void TakeKeyboardFromPiloting();
  bool ShowProblems();
  void EndRunNow();
  /// Says why a suggestion cannot be listed (an outcome of CSolverChoices); true when it can.
  bool SuggestionReady(int outcome, const wchar_t* tooHighText);
  /// Lists suggested (link, component bit) rows; true on "Appliquer".
  bool ShowSuggestions(const std::wstring& title, const std::vector<std::pair<unsigned int, int>>& rows, bool asLoads);
  /// The solver's export of that name, or null.
  void* SolverExport(const char* name) const;
  /// Shows a message box of the platform's message service, captioned with the product's name
  /// unless another caption is given; the button chosen.
  unsigned int Say(const std::wstring& text, int icon, unsigned int buttons = 1, const wchar_t* caption = kinomat::kMessageCaption);
  /// The caption of the questions that confirm a loss (deleting a study, restoring the studies).
  static constexpr const wchar_t* kConfirmation = L"Confirmation";

  CCondition* m_condition;
  void* m_solverModule;
  SetParameterFunction m_setValeurPrm = nullptr;
  QTabBar* m_studyTabs = nullptr;
  QLineEdit* m_nameEditor = nullptr;
  QTabWidget* m_gridTabs = nullptr;
  CCineGridCtrl* m_motions = nullptr;
  CStatGridCtrl* m_hypers = nullptr;
  QComboBox* m_kindBox = nullptr;
  CIntegerEdit* m_positions = nullptr;
  CDoubleEdit* m_duration = nullptr;
  QLabel* m_durationLabel = nullptr;
  QPlainTextEdit* m_comment = nullptr;
  CProgressCtrlEx* m_progress = nullptr;
  bool m_watchingMoves = false;    ///< the native window's pointer moves are watched
  QPushButton* m_runButton = nullptr;
  QPushButton* m_pauseButton = nullptr;
  QPushButton* m_stopButton = nullptr;
  QPushButton* m_closeButton = nullptr;
  QPushButton* m_analysisButton = nullptr;
  QPushButton* m_helpButton = nullptr;
  QPushButton* m_animationButton = nullptr;
  std::unique_ptr<kinomat::CCalculationRun> m_run;
  QTimer m_turn;
  /// The shortest time between two drawings of the progress bar.
  static constexpr qint64 kProgressIntervalMs = 40;
  /// Started with each turn of a run: with cursors, the position after which the next one
  /// waits for the cursor delay.
  QElapsedTimer m_stepClock;
  /// Started when the bar was last drawn.
  QElapsedTimer m_progressClock;
  int m_nComputed = 0;
  bool m_bStopAsked = false;
  QPointer<CScrollBarControlDlg> m_piloting;
  std::vector<int> m_cursorKinds;
  kinomat::CCursorDrive m_cursorDrive;
  /// A cursor's value record with its motion's link index and component bit.
  struct CursorMotion {
    CCursorValueRecord* record;
    int link;
    int componentBit;
  };
  std::vector<CursorMotion> m_cursorMotions;
  qint64 m_runStartMs = 0;
  int m_nSimulate = 0;
  int m_nTooltipDelay = 1000;
  int m_nCursorDelay = 30;
  bool m_bTimerEnabled = false;
  bool m_bRefreshing = false;
  bool m_bClosed = false;
};

/// The library's entry: the calculation window over the condition (a CCondition), parented
/// to the given widget, shown, and returned at once. Null when it cannot be created.
extern "C" void* DoCalculation(void* solverModule, void* condition, void* parentWindow);
