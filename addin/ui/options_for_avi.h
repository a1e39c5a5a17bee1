// "Options avancées AVI": the frame rate of a recorded video, the sound merged into it and
// whether the rate follows the sound, and the text embedded in every frame.
#pragma once

#include "addin/ui/help_dialog.h"

#include <cstdint>
#include <functional>
#include <string>

class CArchive;
class CNumEdit;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace torvik_10102006 {

/// The advanced options of a simulation video. The values live in the object and are shown
/// by its window while it runs (`exec`); OK takes the controls' values back, Cancel leaves
/// them, and `RunRestoringOnCancel` also puts back whatever changed while it ran.
class COptionsForAVI : public CHelpDialog {
 public:
  enum : int {
    kTemplate = 151,
    kIdRate = 1058,         ///< frames per second
    kIdSound = 1059,        ///< the sound file
    kIdSynchronise = 1061,  ///< "Synchronisation avec le son"
    kIdBrowseSound = 1062,  ///< "..." of the sound file
    kIdSoundText = 1063,    ///< the sound's length, or "Fichier inutilisable !"
    kIdFramesText = 1064,   ///< "Nombre total des images: %d"
    kIdText = 1404,         ///< "Texte incrusté (64 car.)"
  };
  static constexpr double kLowestRate = 1e-10, kHighestRate = 30.0, kDefaultRate = 15.0;
  /// The rate of one frame synchronised with a sound (no interval to spread).
  static constexpr double kSingleFrameRate = 15.0;
  static constexpr int kLongestText = 64;

  /// Asks for the sound file, starting at the name given; empty when cancelled.
  using FileChooser = std::function<std::wstring(QWidget* parent, const std::wstring& initial)>;
  /// Installs the chooser of "..." (empty: Stavelo's file dialog with its preview, open mode,
  /// extension "wav", filter "Fichier wave Microsoft (*.au; *.wav)"); the previous one.
  static FileChooser SetFileChooser(FileChooser chooser);

  explicit COptionsForAVI(QWidget* parent = nullptr);
  ~COptionsForAVI() override;

  /// The number of frames to record: "Nombre total des images: %d" in 1064 and, when
  /// synchronised with a usable sound and n > 0, the rate (n - 1) / duration (15 for one
  /// frame), at most 30.
  void SetFrameCount(int n);
  int GetFrameCount() const { return m_nFrames; }
  /// "vitesse d'animation : %.3lf images / seconde", followed directly by "Durée du son :
  /// %.3lf secondes" when a sound is loaded.
  std::wstring GetSummaryText() const;
  /// The sound file to merge into the video: the file when usable, else empty.
  std::wstring GetSoundStream() const;
  void SetEmbeddedText(const std::wstring& text);
  const std::wstring& GetEmbeddedText() const { return m_strText; }
  void SetSoundFile(const std::wstring& file);
  const std::wstring& GetSoundFile() const { return m_strSound; }
  void SetRate(double rate);
  double GetRate() const { return m_dRate; }
  void SetSynchronise(bool synchronise);
  bool GetSynchronise() const { return m_bSynchronise != 0; }
  double GetSoundDuration() const { return m_dSoundDuration; }
  /// The rate a writer takes: the rate truncated, and at least 1 frame a second, which every
  /// player reads.
  std::uint32_t WriterRate() const;

  /// Reads the sound file: its duration, or -1 when it cannot be used; true when usable.
  bool LoadSound();
  void FreeSound();
  /// The record: int32 synchronisation, double rate, the sound file, the embedded text.
  /// Loading reads the sound file again.
  void Serialize(CArchive& ar);
  /// Runs the window modally; on Cancel every value is put back as it was before. The result:
  /// 1 for OK, 0 when cancelled.
  int RunRestoringOnCancel();

  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnSoundChanged();
  void OnSynchroniseChanged();
  void OnOk();
  void ShowValues();

  int m_bSynchronise = 0;
  double m_dRate = kDefaultRate;
  std::wstring m_strSound;
  std::wstring m_strText;
  int m_nFrames = 0;
  double m_dSoundDuration = -1.0;
  bool m_bInitialised = false;

  CNumEdit* m_rateEdit;
  QLineEdit* m_soundEdit;
  QCheckBox* m_synchronise;
  QLabel* m_soundText;
  QLabel* m_framesText;
  QLineEdit* m_textEdit;
};

}  // namespace torvik_10102006
