// The "Fichiers AVI" page of the simulation player: the video file recorded while the player
// animates, one frame per position shown, from the CAD view's own image or a copy of the
// screen, with the advanced options (rate, sound, text band).
#pragma once

#include "addin/ui/options_for_avi.h"
#include "shared/video/avigenerator.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKey;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tvk::cad {
class ModelView;
}

namespace torvik_10102006 {

struct ModelContext;

/// What the page asks of the player that owns it. Each member may be left empty.
struct CSimAviPlayerLink {
  /// "Générer le fichier" ticked (1) or cleared (0): the player's recording flag, the
  /// display parameters' recording flag and the window's icon (see `SetPlayerRecording`).
  std::function<void(int recording)> setRecording;
  /// After the last frame: the player's end of recording (normal icon; `OnStop` when
  /// automatic, which finishes the file through `StopRecording`).
  std::function<void(bool automatic)> endOfRecording;
  /// The player's window, minimised while recording when 1319 is ticked.
  std::function<QWidget*()> window;
};

/// The part of the player's `SetRecording` that does not depend on the player: the display
/// parameters' recording flag and the window's icon (17908 recording, else `normalIcon`).
void SetPlayerRecording(QWidget* playerWindow, int recording, const QIcon& normalIcon);

/// "Fichiers AVI" (17899): 1315 "Générer le fichier", the file 1314 with "..." 1302 (save
/// dialog previewing videos), 1317 "Automatiquement", 1430 "Capture directe", 1318 "Opt.
/// avancées...", the rate summary 1316, 1319 "Réduire en cours d'enregistrement".
///
/// The player calls `SetFrameCount` when it starts (last position + 1) and when playing
/// starts (last position / increment + 1); `StartRecording` when playing starts while
/// "Générer le fichier" is ticked (false: the player stops); `CaptureFrame` after each
/// position shown while recording; `StopRecording` from Pause and Stop while recording.
class CSimAviDlg : public QWidget {
 public:
  enum : int {
    kTemplate = 17899,
    kIdGenerate = 1315,
    kIdFile = 1314,
    kIdBrowse = 1302,
    kIdAutomatic = 1317,
    kIdDirectCapture = 1430,
    kIdAdvanced = 1318,
    kIdSummary = 1316,
    kIdMinimise = 1319,
  };
  static const wchar_t* const kNoFileName;
  static const wchar_t* const kCodecNotSupported;
  /// A file that cannot be written: its name, then the writer's reason ("%s" each).
  static const wchar_t* const kWriteFailed;
  static std::wstring FormatWriteFailure(const std::wstring& file, const std::wstring& reason);
  static const wchar_t* const kSaveQuestion;
  /// The player's settings values this page reads and writes.
  static const wchar_t* const kTextValue;
  static const wchar_t* const kDirectCaptureValue;

  /// The file chosen by "..." (empty: cancelled); tests install their own. Empty: the
  /// save dialog previewing videos.
  using FileChooser = std::function<std::wstring(QWidget* parent, const std::wstring& initial)>;
  static FileChooser SetFileChooser(FileChooser chooser);
  /// Opens the writer's engine: by default `InitEngine(parent)`, which asks for the
  /// compressor; tests install their own.
  using EngineStarter = std::function<int(CAVIGenerator& writer, QWidget* parent)>;
  static EngineStarter SetEngineStarter(EngineStarter starter);

  explicit CSimAviDlg(QWidget* parent = nullptr);
  ~CSimAviDlg() override;

  void SetPlayer(CSimAviPlayerLink player) { m_player = std::move(player); }
  /// The CAD view recorded; by default the active view of the document that was current when
  /// the page was made, taken when the page is first shown.
  void SetView(std::shared_ptr<tvk::cad::ModelView> view) { m_view = std::move(view); }
  /// Width of a CAD pane lying over the left of the view (0: none).
  void SetPanelWidth(int width) { m_nPanelWidth = width; }

  /// "incrustation AVI" and "capture images DIB" from the player's key (missing values
  /// leave the current ones); written back by `SaveOptions`. False when a write failed.
  void LoadOptions(CKey& key);
  bool SaveOptions(CKey& key) const;
  /// Whether the page may record with that many parts marked for collision tests: fewer
  /// than two (recording and collision tests never run together).
  static bool AllowedWith(int collisionParts) { return collisionParts < 2; }

  /// The frame count (options' 1064 and, when synchronised, the rate), 1316 and the frames
  /// left.
  void SetFrameCount(int n);
  /// Resizes the view to multiples of 4 and opens the file; false (with its message) when
  /// nothing was started.
  bool StartRecording();
  /// Adds the frame of the position shown; false when no frame is left afterwards (or was
  /// before).
  bool CaptureFrame();
  /// Finishes the file (asking first unless automatic) or abandons it; always 1.
  int StopRecording(bool automatic);

  void OnGenerate();
  void OnBrowse();
  void OnAdvancedOptions();

  bool IsStarted() const { return m_bStarted != 0; }
  /// "Automatiquement": the player's Pause and Stop finish the file without asking.
  bool IsAutomatic() const;
  int GetFramesLeft() const { return m_nFramesLeft; }
  const std::wstring& GetFileName() const { return m_strFile; }
  void SetFileName(const std::wstring& name);
  const std::wstring& GetEmbeddedText() const { return m_strText; }
  void SetEmbeddedText(const std::wstring& text) { m_strText = text.substr(0, COptionsForAVI::kLongestText); }
  bool GetDirectCapture() const;
  void SetDirectCapture(bool direct);
  COptionsForAVI& Options() { return *m_options; }
  /// The writer of the recording in progress (null when none).
  const CAVIGenerator* Writer() const { return m_writer.get(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void EnableControls();
  QWidget* ViewWindow() const;
  void RestoreView();
  /// The frame of the writer's format from the view's image or the screen.
  std::vector<std::uint8_t> TakeFrame();
  void FinishRecordingState();
  void ReportWriteFailure(const CAVIGenerator& writer);

  CSimAviPlayerLink m_player;
  ModelContext* m_pContext;  ///< the document's context when the page was made
  std::shared_ptr<tvk::cad::ModelView> m_view;
  std::unique_ptr<COptionsForAVI> m_options;
  std::unique_ptr<CAVIGenerator> m_writer;
  std::wstring m_strFile;
  std::wstring m_strText;
  QFont m_captionFont;
  QRect m_savedPlacement;
  int m_nFramesLeft = 0;
  int m_nPanelWidth = 0;
  int m_bStarted = 0;
  bool m_bInitialised = false;
  bool m_bPlacementSaved = false;

  QCheckBox* m_generate;
  QLineEdit* m_file;
  QPushButton* m_browse;
  QCheckBox* m_automatic;
  QCheckBox* m_directCapture;
  QPushButton* m_advanced;
  QLabel* m_summary;
  QCheckBox* m_minimise;
};

}  // namespace torvik_10102006
