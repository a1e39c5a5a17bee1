// The dialog "Choix du compresseur" in which the user picks the codec of a video and its
// quality, key-frame interval and data rate.
#pragma once

#include "shared/video/avigenerator.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

/// Lists the codecs this build writes (`CAVIGenerator::AvailableCodecs`), the proposed one
/// selected; quality in percent (the options' 0 to 10000 in hundredths), a key frame every so
/// many frames and a data rate in kilobytes a second, each with its box. Full frames have no
/// settings: their controls are disabled.
class CCompressorChoiceDlg : public QDialog {
 public:
  /// Control identifiers (the widgets' object names).
  enum : int {
    IDD = 1600,
    IDC_CODEC = 1601,
    IDC_QUALITY = 1602,
    IDC_QUALITY_TEXT = 1603,
    IDC_KEYFRAME_CHECK = 1604,
    IDC_KEYFRAME = 1605,
    IDC_DATARATE_CHECK = 1606,
    IDC_DATARATE = 1607,
    IDOK = 1,
    IDCANCEL = 2,
  };

  CCompressorChoiceDlg(const AVICOMPRESSOPTIONS& proposed, QWidget* parent = nullptr);
  /// The options as the controls stand.
  AVICOMPRESSOPTIONS Options() const;

 private:
  void OnCodecChanged();

  std::vector<AviCodec> m_codecs;
  QComboBox* m_codec = nullptr;
  QSlider* m_quality = nullptr;
  QLabel* m_qualityText = nullptr;
  QCheckBox* m_keyFrameCheck = nullptr;
  QSpinBox* m_keyFrame = nullptr;
  QCheckBox* m_dataRateCheck = nullptr;
  QSpinBox* m_dataRate = nullptr;
};
