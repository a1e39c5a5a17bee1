// The simulation player: plays the computed motion of the current study in the CAD window,
// position after position, with its settings on tab pages below the player buttons.
#pragma once

#include "addin/services/open_dialog.h"
#include "addin/ui/controls/panels.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/sim_avi_dlg.h"
#include "addin/ui/sim_crb_dlg.h"

#include <QIcon>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CButtonST;
class QCheckBox;
class QLabel;
namespace pictures {
class CAnimatedPicture;
}
class QTabWidget;

namespace torvik_10102006 {

class CMechanism;
class CSimMsgDlg;
class CSimMvtDlg;
class CSimSelDlg;
class CSimTrajDlg;
class CSimulBase;
class CTvkRegistryKey;
struct ModelContext;

/// "Simulation" (17822), modeless: the player buttons 1291 "Animer", 1292 "Pause", 1293
/// "Arrêter", 1294 "Début", 1295 "Rembobiner", 1296 "Avance rapide", 1297 "Fin", the
/// position 1301, the options button 1317 and the options area: "Sauvegarder les options"
/// 1303 and the tabs 1300 ("Sélection", "Mouvement", "Fichiers AVI", "Trajectoires", the
/// pages added by `AddPage`, and "Message" while a collision is reported).
///
/// Playing is a turn of the player's loop on a precise timer: each turn shows the next
/// position unless paused, then waits, reading the high-resolution clock, until the frame
/// has lasted (1000 - speed) ms plus 50 µs; Escape stops it. Nothing waits inside a handler.
class CSimulationDlg : public CHelpDialog, public ISimulationPosition {
 public:
  enum : int {
    kTemplate = 17822,
    kIdPlay = 1291,
    kIdPause = 1292,
    kIdStop = 1293,
    kIdFirst = 1294,
    kIdStepBack = 1295,
    kIdStepForward = 1296,
    kIdLast = 1297,
    kIdTabs = 1300,
    kIdPosition = 1301,
    kIdSaveOptions = 1303,
    kIdOptions = 1317,
    kIdPicture = 1202,
  };
  enum Tab : int { kTabSelection = 0, kTabMovement = 1, kTabAvi = 2, kTabTrajectories = 3 };
  /// The state of a play button.
  enum ButtonState : int { kPushed = 0, kDisabledReleased = 1, kEnabledReleased = 2 };
  /// The settings key below the product key.
  static const wchar_t* const kOptionsKey;
  static const wchar_t* const kSaveFailedText;
  /// The state line (objectName `kStateName`), shown while a recording without
  /// "Automatiquement" has all its frames and the positions go round until Stop.
  static const char* const kStateName;
  static const wchar_t* const kLoopingText;

  explicit CSimulationDlg(QWidget* parent = nullptr);
  ~CSimulationDlg() override;
  /// Creates the player over the parent, shows it and registers it as the open dialog; null
  /// when another dialog is open.
  static CSimulationDlg* CreateModeless(QWidget* parent);

  // ---- what other windows ask of the player ----
  /// The position shown (0 to the last position).
  int CurrentPosition() const override { return m_nPosition; }
  int LastPosition() const override { return m_nLast; }
  /// Shows a position (kept within 0 and the last one), as the step buttons do; nothing
  /// while recording.
  void GoToPosition(int position) override;
  /// Called after every position shown, with the index of the record shown.
  void AddPositionListener(std::function<void(int)> listener);
  /// Adds a page after the player's own.
  void AddPage(QWidget* page, const QString& title);
  /// The video recording's page in place of the greyed "Fichiers AVI" tab; it is enabled
  /// while fewer than two parts are tested for collisions and the player is not playing.
  void SetAviPage(QWidget* page);

  // ---- buttons ----
  void OnPlay();
  void OnPause();
  void OnStop();
  void OnFirst();
  void OnLast();
  void OnStepBack();
  void OnStepForward();
  void OnToggleOptions();
  /// Shows the current position, advancing first when asked; 0 when it reported a
  /// collision (the display then stays locked until the message is closed), else 1.
  int ShowFrame(bool advance);
  /// One turn of the player's loop (the timer's; tests call it with their own clock).
  void LoopTurn();

  // ---- what the pages ask ----
  void OnSelectionChanged(const std::vector<std::int32_t>& moved, const std::vector<std::int32_t>& collision);
  void CloseCollisionMessage();
  void ApplyFrameDisplay(int parts, int links);
  void SetSpeed(int speed) { m_nSpeed = speed; }
  int GetSpeed() const { return m_nSpeed; }
  void SetReverse(int reverse) { m_nReverse = reverse; }
  int GetReverse() const { return m_nReverse; }
  void SetIncrement(int increment) { m_nIncrement = increment; }
  int GetIncrement() const { return m_nIncrement; }
  void SetRecording(int recording);
  /// After the video's last frame: the normal icon back, and the end of the playing when the
  /// page finishes the file on its own.
  void EndOfRecording(bool automatic);
  /// Escape or Cancel from the player or a page: stops the loop while it runs, else closes
  /// the player.
  void OnEscape();
  /// Closes the player without showing position 0 first (a recording in progress finished
  /// first, as Stop finishes it).
  void OnCancel();
  /// Closes the window as its title bar's cross does (`closeEvent`).
  void reject() override;
  /// Redraws the CAD view.
  void Redraw();

  bool OnCommand(int id) override;
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;

  // ---- state ----
  bool IsPlaying() const { return m_bPlaying; }
  bool IsPaused() const { return m_bPaused; }
  bool IsStopped() const { return m_bStop; }
  bool IsCollisionTesting() const { return m_bCollisionTesting; }
  bool IsFrameLocked() const { return m_bFrameLock; }
  bool IsExpanded() const;
  ButtonState GetButtonState(int id) const;
  /// The clock of the loop, in microseconds (the high-resolution timer unless replaced).
  using Clock = std::function<double()>;
  void SetClock(Clock clock) { m_clock = std::move(clock); }
  /// When the frame being shown ends, on the loop's clock.
  double GetFrameDeadline() const { return m_deadline; }
  /// The delay of a frame for a speed, in microseconds: (1000 - speed) ms plus 50 µs.
  static double FrameDelay(int speed) { return (1000 - speed) * 1000.0 + 50.0; }

  CSimulBase* GetEngine() const { return m_engine.get(); }
  CSimSelDlg* GetSelectionPage() const { return m_selection; }
  CSimMvtDlg* GetMovementPage() const { return m_movement; }
  CSimTrajDlg* GetTrajectoryPage() const { return m_trajectories; }
  CSimMsgDlg* GetMessagePage() const { return m_message; }
  QTabWidget* GetTabs() const { return m_tabs; }

  /// Reads the settings of the player's key; a missing value leaves the current one.
  void LoadOptions();
  /// Writes them; false when one could not be written.
  bool SaveOptions();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  /// While the loop runs, Escape pressed in any window of the program stops it, unless a menu
  /// or a modal window other than the player is active (the Escape is theirs).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetButtonStates(ButtonState play, ButtonState pause, ButtonState stop);
  /// Finishes the recording in progress, if any: asked unless "Automatiquement".
  void FinishRecording();
  void WatchEscape(bool on);
  bool EscapeIsAnotherWindows() const;
  void SetExpanded(bool expanded);
  void ShowPositionText();
  void SaveVisibility();
  void RestoreVisibility();
  void UpdateAviTab();
  void ShowCollision(const std::wstring& text);
  void ShowPlayerButtons(bool show);
  double Now();

  ModelContext* m_pContext;
  CMechanism* m_pMechanism = nullptr;
  std::unique_ptr<CSimulBase> m_engine;
  std::unique_ptr<CTvkRegistryKey> m_key;
  int m_nPosition = 0;
  int m_nIncrement = 1;
  int m_nSpeed = 1000;
  int m_nReverse = 0;
  int m_nLast = 0;
  int m_nSaveOptions = 0;
  bool m_bCollisionTesting = false;
  int m_nRecording = 0;
  bool m_bPlaying = false;
  bool m_bPaused = false;
  bool m_bStop = true;
  bool m_bFrameLock = false;
  bool m_bClosing = false;
  bool m_bAviPage = false;
  bool m_bWatchingEscape = false;  ///< the video page is there (else a greyed placeholder)
  int m_nSavedTab = 0;
  bool m_bSavedExpansion = false;
  int m_nSavedDisplayMode = 0;
  int m_nFrameParts = 0;
  int m_nFrameLinks = 0;
  std::wstring m_strTitle;

  // Visibility found at opening (display bit 0).
  bool m_bMechanismVisible = true;
  bool m_bPartsVisible = true, m_bLinksVisible = true, m_bLoadsVisible = true;
  std::vector<bool> m_partsVisible, m_linksVisible, m_loadsVisible;

  CButtonST* m_buttons[7] = {};
  CButtonST* m_options = nullptr;
  QLabel* m_position = nullptr;
  QLabel* m_state = nullptr;
  pictures::CAnimatedPicture* m_picture = nullptr;
  QCheckBox* m_saveOptions = nullptr;
  QWidget* m_area = nullptr;
  QTabWidget* m_tabs = nullptr;
  CSimSelDlg* m_selection = nullptr;
  CSimMvtDlg* m_movement = nullptr;
  QWidget* m_avi = nullptr;
  CSimAviDlg* m_aviPage = nullptr;  ///< the video page while it is the one of "Fichiers AVI"
  QIcon m_normalIcon;
  CSimTrajDlg* m_trajectories = nullptr;
  CSimMsgDlg* m_message = nullptr;

  QTimer m_loop;
  CHighResTimer m_timer;
  Clock m_clock;
  double m_deadline = 0.0;
  std::vector<std::function<void(int)>> m_listeners;
  COpenDialogRegistration m_registration;
};

}  // namespace torvik_10102006
