// The compressor choice: a dialog over the codecs of this build, and the writer's start that
// asks it first.
#include "shared/video/compressordialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

namespace {
// Quality is kept in hundredths of a percent; the slider shows percent.
constexpr int kQualityPerPercent = 100;
constexpr int kBytesPerKilobyte = 1024;
constexpr int kLargestKeyFrameInterval = 600;
// At this limit the rate is 100000 x 1024 = 102,400,000 bytes a second, which fits the 32-bit
// option field.
constexpr int kLargestDataRateKb = 100000;

// Sets the identifier in decimal as object name, "1601" for the codec list, and returns the widget
// so that creation and naming fit in one expression.
template <class Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}
}  // namespace

// Fills the controls from the proposed options, bringing out-of-range values into each control's
// range. The enabling slots are connected after the values are set, so the closing call to
// OnCodecChanged establishes the first state.
CCompressorChoiceDlg::CCompressorChoiceDlg(const AVICOMPRESSOPTIONS& proposed, QWidget* parent)
    : QDialog(parent), m_codecs(CAVIGenerator::AvailableCodecs()) {
  setObjectName(QString::number(IDD));
  setWindowTitle(QStringLiteral("Choix du compresseur"));
  auto* grid = new QGridLayout(this);

  m_codec = Named(new QComboBox(this), IDC_CODEC);
  // Entry 0 stays selected when the proposed codec is not in the list.
  int selected = 0;
  for (std::size_t i = 0; i < m_codecs.size(); ++i) {
    m_codec->addItem(QString::fromStdWString(m_codecs[i].label));
    if (m_codecs[i].fourcc == proposed.fccHandler) selected = static_cast<int>(i);
  }
  m_codec->setCurrentIndex(selected);
  grid->addWidget(new QLabel(QStringLiteral("Compresseur :"), this), 0, 0);
  grid->addWidget(m_codec, 0, 1, 1, 2);

  m_quality = Named(new QSlider(Qt::Horizontal, this), IDC_QUALITY);
  m_quality->setRange(0, 100);
  // Capped while still unsigned, then divided with truncation: 8500 shows 85, and so does 8550.
  m_quality->setValue(static_cast<int>(std::min<std::uint32_t>(proposed.dwQuality, 10000)) /
                      kQualityPerPercent);
  m_qualityText = Named(new QLabel(this), IDC_QUALITY_TEXT);
  grid->addWidget(new QLabel(QStringLiteral("Qualité de compression :"), this), 1, 0);
  grid->addWidget(m_quality, 1, 1);
  grid->addWidget(m_qualityText, 1, 2);
  auto showQuality = [this](int value) { m_qualityText->setText(QString::number(value)); };
  connect(m_quality, &QSlider::valueChanged, this, showQuality);
  // The slider got its value before the connection existed, so the label is filled by hand once.
  showQuality(m_quality->value());

  m_keyFrameCheck = Named(new QCheckBox(QStringLiteral("Image clé toutes les"), this), IDC_KEYFRAME_CHECK);
  m_keyFrame = Named(new QSpinBox(this), IDC_KEYFRAME);
  m_keyFrame->setRange(1, kLargestKeyFrameInterval);
  m_keyFrame->setSuffix(QStringLiteral(" images"));
  // Clamped before the cast, so a huge unsigned value cannot turn negative; 0 becomes 1.
  m_keyFrame->setValue(static_cast<int>(std::clamp<std::uint32_t>(proposed.dwKeyFrameEvery, 1, kLargestKeyFrameInterval)));
  m_keyFrameCheck->setChecked((proposed.dwFlags & AVICOMPRESSOPTIONS::kKeyFrames) != 0);
  grid->addWidget(m_keyFrameCheck, 2, 0);
  grid->addWidget(m_keyFrame, 2, 1);

  m_dataRateCheck = Named(new QCheckBox(QStringLiteral("Débit de données"), this), IDC_DATARATE_CHECK);
  m_dataRate = Named(new QSpinBox(this), IDC_DATARATE);
  m_dataRate->setRange(1, kLargestDataRateKb);
  m_dataRate->setSuffix(QStringLiteral(" Ko/s"));
  // Whole kilobytes, at least 1: 1536 bytes show 1, and so do 500. A rate of 0 also shows 1, but
  // its box is left unchecked below.
  m_dataRate->setValue(std::max(1, static_cast<int>(std::min<std::uint32_t>(
                                       proposed.dwBytesPerSecond / kBytesPerKilobyte, kLargestDataRateKb))));
  m_dataRateCheck->setChecked((proposed.dwFlags & AVICOMPRESSOPTIONS::kDataRate) != 0 &&
                              proposed.dwBytesPerSecond > 0);
  grid->addWidget(m_dataRateCheck, 3, 0);
  grid->addWidget(m_dataRate, 3, 1);

  auto* buttons = new QDialogButtonBox(this);
  // The roles, not the identifiers, decide which of the accepted and rejected signals a button
  // raises.
  Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), IDOK)->setDefault(true);
  Named(buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 4, 0, 1, 3);

  connect(m_codec, &QComboBox::currentIndexChanged, this, &CCompressorChoiceDlg::OnCodecChanged);
  connect(m_keyFrameCheck, &QCheckBox::toggled, this, &CCompressorChoiceDlg::OnCodecChanged);
  connect(m_dataRateCheck, &QCheckBox::toggled, this, &CCompressorChoiceDlg::OnCodecChanged);
  OnCodecChanged();
}

// Serves the codec list and both check boxes. A spin box is enabled only when a codec compresses
// and its own box is checked. Disabling keeps values and checks, so going back to a compressing
// codec finds the earlier settings. An index of -1, no selection, counts as full frames.
void CCompressorChoiceDlg::OnCodecChanged() {
  const int index = m_codec->currentIndex();
  const bool compressed = index >= 0 && m_codecs[static_cast<std::size_t>(index)].fourcc != 0;
  m_quality->setEnabled(compressed);
  m_qualityText->setEnabled(compressed);
  m_keyFrameCheck->setEnabled(compressed);
  m_keyFrame->setEnabled(compressed && m_keyFrameCheck->isChecked());
  m_dataRateCheck->setEnabled(compressed);
  m_dataRate->setEnabled(compressed && m_dataRateCheck->isChecked());
}

// Reverses the constructor's conversions: 85 percent gives 8500, and 250 Ko/s gives 256,000 bytes
// a second. Quality comes back in whole percents, so a proposed 8550 returns as 8500.
AVICOMPRESSOPTIONS CCompressorChoiceDlg::Options() const {
  AVICOMPRESSOPTIONS options;
  const int index = m_codec->currentIndex();
  options.fccHandler = index >= 0 ? m_codecs[static_cast<std::size_t>(index)].fourcc : 0;
  if (options.fccHandler == 0) {
    // Full frames: no codec settings.
    options.dwKeyFrameEvery = options.dwQuality = options.dwBytesPerSecond = options.dwFlags = 0;
    return options;
  }
  options.dwQuality = static_cast<std::uint32_t>(m_quality->value() * kQualityPerPercent);
  options.dwKeyFrameEvery = static_cast<std::uint32_t>(m_keyFrame->value());
  options.dwBytesPerSecond = static_cast<std::uint32_t>(m_dataRate->value()) * kBytesPerKilobyte;
  options.dwFlags = (m_keyFrameCheck->isChecked() ? AVICOMPRESSOPTIONS::kKeyFrames : 0) |
                    (m_dataRateCheck->isChecked() ? AVICOMPRESSOPTIONS::kDataRate : 0);
  // An unchecked setting is zeroed as well as losing its flag, so the spin box's leftover value
  // does not reach the options.
  if (!m_keyFrameCheck->isChecked()) options.dwKeyFrameEvery = 0;
  if (!m_dataRateCheck->isChecked()) options.dwBytesPerSecond = 0;
  return options;
}

// Discard runs before the question is asked, so it takes effect even if the user then cancels. A
// cancel leaves m_options and s_lastCodec unchanged.
int CAVIGenerator::InitEngine(QWidget* parent) {
  Discard();
  // Starts from the structure's defaults, not from m_options: only the codec is remembered between
  // choices.
  AVICOMPRESSOPTIONS proposed;
  proposed.fccHandler = s_lastCodec;
  // Owned by its parent as well: a parent closed while the choice is open takes the dialog
  // with it, and the choice ends as a cancel.
  QPointer<CCompressorChoiceDlg> dialog = new CCompressorChoiceDlg(proposed, parent);
  // The dialog must survive its own closing, because Options reads the controls after exec
  // returns.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  const int answer = dialog->exec();
  // The QPointer becomes null when the parent has destroyed the dialog, so it is tested before the
  // answer; deleting null then does nothing.
  if (!dialog || answer != QDialog::Accepted) {
    delete dialog.data();
    m_lastError = L"ICCompressorChoose failed";
    return kCancelled;
  }
  // The controls die with the dialog, so the options are copied out before the delete.
  m_options = dialog->Options();
  delete dialog.data();
  // Remembered before the engine starts, so the choice is proposed again even when InitEngine then
  // fails.
  s_lastCodec = m_options.fccHandler;
  return InitEngine();
}
