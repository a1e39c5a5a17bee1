// The advanced video options: the rate typed or following the sound's length, the sound
// file read for its length, the embedded text of at most 64 characters, and the record that
// puts every value back when the window is cancelled.
#include "addin/ui/options_for_avi.h"

#include "addin/ui/field_messages.h"
#include "addin/ui/file_chooser_slot.h"
#include "numeric_controls/num_edit.h"
#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "shared/controls/buttonst.h"
#include "shared/preview/stavelodialog.h"
#include "shared/utility/englishlocale.h"
#include "shared/video/avireader.h"
#include "shared/text/textfile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace torvik_10102006 {

namespace {

// Runs the file dialog with the shared static viewer pointer set to null, then puts the pointer
// back whatever the answer. The dialog is both built and run in between, so an early return added
// there would leave the pointer null for later users. Cancelling and accepting without a file both
// give an empty string.
std::wstring PlatformChooser(QWidget* parent, const std::wstring& initial)
{
  CViewer* viewer = std::exchange(CStaveloDialog::m_pViewer, nullptr);
  CStaveloDialog dialog(true, L"wav", initial.empty() ? nullptr : initial.c_str(),
                        CStaveloDialog::kPathMustExist | CStaveloDialog::kFileMustExist,
                        L"Fichier wave Microsoft (*.au; *.wav) |*.au; *.wav||", parent);
  const bool chosen = dialog.DoModal() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  CStaveloDialog::m_pViewer = viewer;
  return chosen ? dialog.selectedFiles().front().toStdWString() : std::wstring();
}

CFileChooserSlot& Chooser()
{
  // Built on first use and shared by all option windows, so a chooser installed through
  // SetFileChooser holds for each of them.
  static CFileChooserSlot slot(PlatformChooser);
  return slot;
}

// A number written with three decimals and a decimal point, whatever the locale.
std::wstring ThreeDecimals(double value)
{
  // snprintf takes its decimal separator from the C locale. This object has to live until the
  // number is written, or a French locale could give "12,500" in place of "12.500".
  CEnglishLocale english;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::wstring SoundLengthText(double seconds)
{
  return L"Durée du son : " + ThreeDecimals(seconds) + L" secondes";
}

}  // namespace

COptionsForAVI::FileChooser COptionsForAVI::SetFileChooser(FileChooser chooser)
{
  return Chooser().Set(std::move(chooser));
}

COptionsForAVI::COptionsForAVI(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Options avancées AVI";
  m_strHelpTopic = L"hlp_dlg_options_avi";
  setWindowTitle(QString::fromStdWString(m_strCaption));

  auto* grid = new QGridLayout;
  m_rateEdit = Named(new CNumEdit(this), kIdRate);
  // The bounds are given to the edit and again to its field record below; change both together.
  m_rateEdit->SetRange(kLowestRate, kHighestRate);
  m_rateEdit->SetNumDecimals(3);
  kinomat::SetField(m_rateEdit, L"Images par seconde", {kLowestRate, kHighestRate});
  grid->addWidget(new QLabel(QStringLiteral("Images par seconde :"), this), 0, 0);
  grid->addWidget(m_rateEdit, 0, 1);
  m_framesText = Named(new QLabel(this), kIdFramesText);
  grid->addWidget(m_framesText, 0, 2);

  m_soundEdit = Named(new QLineEdit(this), kIdSound);
  auto* browse = Named(new QPushButton(QStringLiteral("..."), this), kIdBrowseSound);
  // Qt lets an auto-default button answer Return in a dialog, so it is turned off here and kept
  // for OK alone among the buttons below.
  browse->setAutoDefault(false);
  grid->addWidget(new QLabel(QStringLiteral("Fichier son :"), this), 1, 0);
  grid->addWidget(m_soundEdit, 1, 1);
  grid->addWidget(browse, 1, 2);
  m_soundText = Named(new QLabel(this), kIdSoundText);
  grid->addWidget(m_soundText, 2, 1);
  m_synchronise = Named(new QCheckBox(QStringLiteral("Synchronisation avec le son"), this), kIdSynchronise);
  grid->addWidget(m_synchronise, 3, 1);

  m_textEdit = Named(new QLineEdit(this), kIdText);
  m_textEdit->setMaxLength(kLongestText);
  grid->addWidget(new QLabel(QStringLiteral("Texte incrusté (64 car.)"), this), 4, 0);
  grid->addWidget(m_textEdit, 4, 1, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (const auto& [id, text] : {std::pair{kIdOk, "OK"}, std::pair{kIdCancel, "Annuler"}, std::pair{kIdHelp, "Aide"}}) {
    CButtonST* button = AddButton(id, QString::fromUtf8(text));
    button->DrawBorder(true);
    button->setAutoDefault(id == kIdOk);
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(browse, &QPushButton::clicked, this, [this] { OnCommand(kIdBrowseSound); });
  connect(m_soundEdit, &QLineEdit::textChanged, this, [this] {
    if (m_bInitialised) OnSoundChanged();
  });
  connect(m_synchronise, &QCheckBox::toggled, this, [this] {
    if (m_bInitialised) OnSynchroniseChanged();
  });
  ShowValues();
}

COptionsForAVI::~COptionsForAVI() = default;

// The order matters. ShowValues first puts the stored file name into the edit, because
// OnSoundChanged reads the name back from there. The flag comes last, so the change handlers stay
// quiet until the window is filled.
bool COptionsForAVI::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  ShowValues();
  OnSoundChanged();
  m_bInitialised = true;
  return true;
}

void COptionsForAVI::ShowValues()
{
  // Without these blockers, filling the controls of an initialised window would run OnSoundChanged
  // and OnSynchroniseChanged halfway through, with part of the values not yet shown.
  const QSignalBlocker blockSound(m_soundEdit);
  const QSignalBlocker blockSynchronise(m_synchronise);
  m_rateEdit->SetValue(m_dRate);
  m_soundEdit->setText(QString::fromStdWString(m_strSound));
  m_synchronise->setChecked(m_bSynchronise != 0);
  m_textEdit->setText(QString::fromStdWString(m_strText));
  SetFrameCount(m_nFrames);
}

void COptionsForAVI::SetFrameCount(int n)
{
  m_nFrames = n;
  m_framesText->setText(QStringLiteral("Nombre total des images: %1").arg(n));
  const bool synchronised = m_bSynchronise != 0 && m_dSoundDuration > 0;
  if (synchronised && n > 0) {
    // n frames have n - 1 intervals between them, so the last frame falls at the end of the sound:
    // 101 frames over 5 s give 100 / 5 = 20 per second. 1001 frames over 10 s would give 100 and
    // are held at 30, so that video outlasts its sound.
    m_dRate = std::min(n > 1 ? (n - 1) / m_dSoundDuration : kSingleFrameRate, kHighestRate);
    m_rateEdit->SetValue(m_dRate);
  }
  // The edit is locked by the switch itself, even while no rate can be computed. OnOk relies on
  // this state to tell a typed rate from a computed one.
  m_rateEdit->setReadOnly(m_bSynchronise != 0);
}

std::wstring COptionsForAVI::GetSummaryText() const
{
  std::wstring text = L"vitesse d'animation : " + ThreeDecimals(m_dRate) + L" images / seconde";
  if (m_dSoundDuration > 0) text += SoundLengthText(m_dSoundDuration);
  return text;
}

std::wstring COptionsForAVI::GetSoundStream() const
{
  // m_strSound keeps the name of a file that could not be used, so the duration decides whether
  // there is a sound to merge.
  return m_dSoundDuration > 0 ? m_strSound : std::wstring();
}

void COptionsForAVI::SetEmbeddedText(const std::wstring& text)
{
  m_strText = text.substr(0, kLongestText);
  m_textEdit->setText(QString::fromStdWString(m_strText));
}

void COptionsForAVI::SetSoundFile(const std::wstring& file)
{
  m_strSound = file;
  // Blocked so that the sound file is read once, by the call below, which also runs when the name
  // is the same as before and Qt would send no signal.
  const QSignalBlocker block(m_soundEdit);
  m_soundEdit->setText(QString::fromStdWString(file));
  OnSoundChanged();
}

void COptionsForAVI::SetRate(double rate)
{
  // While the rate follows a sound, the next SetFrameCount with at least one frame replaces the
  // value set here.
  m_dRate = std::clamp(rate, kLowestRate, kHighestRate);
  m_rateEdit->SetValue(m_dRate);
}

void COptionsForAVI::SetSynchronise(bool synchronise)
{
  // The request is dropped without a usable sound and at least one frame, so call SetSoundFile and
  // SetFrameCount first.
  m_bSynchronise = synchronise && m_dSoundDuration > 0 && m_nFrames > 0 ? 1 : 0;
  const QSignalBlocker block(m_synchronise);
  m_synchronise->setChecked(m_bSynchronise != 0);
  SetFrameCount(m_nFrames);
}

std::uint32_t COptionsForAVI::WriterRate() const
{
  // The fraction is cut, not rounded: 29.97 gives 29, and 0.4 gives 0, which is then raised to 1.
  return static_cast<std::uint32_t>(std::max(1.0, std::trunc(std::min(m_dRate, kHighestRate))));
}

void COptionsForAVI::FreeSound()
{
  // A negative duration means that no sound is usable. The file name is kept.
  m_dSoundDuration = -1.0;
}

bool COptionsForAVI::LoadSound()
{
  // The old duration goes first, so that an empty name or an unreadable file cannot leave the
  // previous sound's length in force.
  FreeSound();
  if (m_strSound.empty()) return false;
  const double duration = ReadSoundDuration(stavelo::PathFromWide(m_strSound));
  if (duration > 0) m_dSoundDuration = duration;
  return m_dSoundDuration > 0;
}

void COptionsForAVI::OnSoundChanged()
{
  // The edit is the source here, so code that changes the file must write it to the edit before
  // calling this.
  m_strSound = m_soundEdit->text().toStdWString();
  const bool usable = LoadSound();
  if (usable) {
    m_soundText->setText(QString::fromStdWString(SoundLengthText(m_dSoundDuration)));
  } else {
    m_soundText->setText(m_strSound.empty() ? QString() : QStringLiteral("Fichier inutilisable !"));
  }
  // A rate cannot follow a missing sound or an empty recording, so the switch is cleared in the
  // value and in the box. A frame count set later does not turn it back on.
  if (!usable || m_nFrames <= 0) {
    m_bSynchronise = 0;
    const QSignalBlocker block(m_synchronise);
    m_synchronise->setChecked(false);
  }
  m_synchronise->setVisible(usable);
  SetFrameCount(m_nFrames);
}

void COptionsForAVI::OnSynchroniseChanged()
{
  // Switching off leaves the last computed rate in place and makes it editable.
  m_bSynchronise = m_synchronise->isChecked() ? 1 : 0;
  SetFrameCount(m_nFrames);
}

void COptionsForAVI::OnOk()
{
  // A typed rate that is none or out of its bounds keeps the dialog open, named in a message
  // (a rate that follows the sound is not typed).
  if (!FieldsHold(*this)) return;
  // A rate that follows the sound is already in m_dRate, put there by SetFrameCount. The sound
  // file needs no line here either, since OnSoundChanged stored it when it changed.
  if (!m_rateEdit->isReadOnly()) m_dRate = m_rateEdit->GetValue();
  m_strText = m_textEdit->text().left(kLongestText).toStdWString();
  m_bSynchronise = m_synchronise->isChecked() ? 1 : 0;
  done(kIdOk);
}

bool COptionsForAVI::OnCommand(int id)
{
  switch (id) {
    case kIdOk:
      OnOk();
      return true;
    case kIdBrowseSound: {
      const std::wstring chosen = Chooser().Choose(this, m_strSound);
      // An empty answer means cancelled, and the current file stays.
      if (!chosen.empty()) {
        const QSignalBlocker block(m_soundEdit);
        m_soundEdit->setText(QString::fromStdWString(chosen));
        OnSoundChanged();
      }
      return true;
    }
    default:
      return CHelpDialog::OnCommand(id);
  }
}

// Both branches must keep the same field order. The duration and the frame count are not in the
// record: the duration is read again from the file, before ShowValues, because the rate may be
// computed from it.
void COptionsForAVI::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_bSynchronise) << m_dRate << m_strSound << m_strText;
    return;
  }
  std::int32_t synchronise = 0;
  ar >> synchronise >> m_dRate >> m_strSound >> m_strText;
  m_bSynchronise = synchronise != 0 ? 1 : 0;
  LoadSound();
  ShowValues();
}

int COptionsForAVI::RunRestoringOnCancel()
{
  CMemFile memory;
  {
    // The inner block ends the storing archive before the window runs, so the record is complete
    // in memory when it is read back.
    CArchive store(memory, CArchive::store);
    Serialize(store);
  }
  const int result = exec();
  if (result != kIdOk) {
    memory.SeekToBegin();
    CArchive load(memory, CArchive::load);
    Serialize(load);
    // ShowValues does not touch the sound's length text or the visibility of the synchronisation
    // box; this call brings both back in line with the restored file.
    OnSoundChanged();
  }
  return result;
}

}  // namespace torvik_10102006
