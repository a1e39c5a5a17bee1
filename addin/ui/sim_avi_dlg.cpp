// The video page of the simulation player and its recording: the view resized to multiples
// of 4 while frames are taken, each frame the view's image or the screen under the view,
// the text band drawn over it, the file finished (with its sound) or abandoned at the end.
#include "addin/ui/sim_avi_dlg.h"

#include "addin/services/dyn_params.h"
#include "addin/services/model_context.h"
#include "addin/ui/avi_caption.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/file_chooser_slot.h"
#include "addin/ui/help_dialog.h"
#include "platform/cad/interfaces.h"
#include "platform/files/write_guard.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "shared/preview/avipreview.h"
#include "shared/preview/stavelodialog.h"
#include "shared/utility/regkey.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <utility>

namespace torvik_10102006 {

const wchar_t* const CSimAviDlg::kNoFileName = L"Veuillez entrer le nom du fichier AVI à générer !";
const wchar_t* const CSimAviDlg::kCodecNotSupported = L"Codec non supporté dans ce mode !";
const wchar_t* const CSimAviDlg::kWriteFailed = L"Impossible d'écrire le fichier AVI « %s » :\n%s";
const wchar_t* const CSimAviDlg::kSaveQuestion = L"Enregistrer le fichier AVI ?";
const wchar_t* const CSimAviDlg::kTextValue = L"incrustation AVI";
const wchar_t* const CSimAviDlg::kDirectCaptureValue = L"capture images DIB";

namespace {

CSimAviDlg::EngineStarter& Starter()
{
  static CSimAviDlg::EngineStarter starter;
  return starter;
}

// The save dialog previewing the videos of its folder, each played in a loop.
std::wstring ChooseWithPreview(QWidget* parent, const std::wstring& initial)
{
  CAVIStaveloer previewer;
  CViewer* previous = std::exchange(CStaveloDialog::m_pViewer, &previewer);
  CStaveloDialog dialog(false, L"avi", initial.empty() ? nullptr : initial.c_str(), CStaveloDialog::kOverwritePrompt,
                        L"Video for Windows (*.avi) |*.avi||", parent);
  const bool chosen = dialog.DoModal() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  CStaveloDialog::m_pViewer = previous;
  return chosen ? dialog.selectedFiles().front().toStdWString() : std::wstring();
}

CFileChooserSlot& Chooser()
{
  static CFileChooserSlot slot(ChooseWithPreview);
  return slot;
}

tvk::ui::MessageButton Show(const std::wstring& text, const wchar_t* caption, tvk::ui::MessageIcon icon,
                            std::uint32_t buttons = tvk::ui::ButtonOk)
{
  tvk::ui::Message message;
  message.text = text;
  message.caption = caption;
  message.icon = icon;
  message.buttons = buttons;
  return tvk::ui::ShowMessage(message);
}

// The bytes of one frame of the format (24 bits, rows padded to 4 bytes, bottom-up) from an
// image: its top-left part where it is larger, black where it is smaller.
std::vector<std::uint8_t> FrameBytes(const QImage& source, const BITMAPINFOHEADER& format)
{
  const int width = format.biWidth, height = format.biHeight;
  const int row = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(row) * height, 0);
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  const int w = std::min(width, image.width()), h = std::min(height, image.height());
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = image.constScanLine(y);
    std::uint8_t* out = &bits[static_cast<std::size_t>(height - 1 - y) * row];
    for (int x = 0; x < w; ++x) {
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  return bits;
}

// The image of a device-independent bitmap of 24 bits (header, then the rows); null when the
// bytes do not hold one.
QImage ImageOfDib(const std::vector<std::uint8_t>& dib)
{
  BITMAPINFOHEADER header;
  if (dib.size() < sizeof header) return {};
  std::memcpy(&header, dib.data(), sizeof header);
  if (header.biSize != sizeof header || header.biBitCount != 24 || header.biCompression != 0 || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biWidth > 16384 || std::abs(header.biHeight) > 16384) {
    return {};
  }
  const int width = header.biWidth, height = std::abs(header.biHeight);
  const std::size_t row = static_cast<std::size_t>(width * 3 + 3) / 4 * 4;
  if (dib.size() < sizeof header + row * height) return {};
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    const int stored = header.biHeight > 0 ? height - 1 - y : y;
    const std::uint8_t* in = dib.data() + sizeof header + row * stored;
    std::uint8_t* out = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  return image;
}

}  // namespace

void SetPlayerRecording(QWidget* playerWindow, int recording, const QIcon& normalIcon)
{
  CDynParams::Get().recording = recording != 0 ? 1 : 0;
  if (playerWindow != nullptr) playerWindow->setWindowIcon(recording != 0 ? DialogIcon(kIconRecording) : normalIcon);
}

CSimAviDlg::FileChooser CSimAviDlg::SetFileChooser(FileChooser chooser)
{
  return Chooser().Set(std::move(chooser));
}

CSimAviDlg::EngineStarter CSimAviDlg::SetEngineStarter(EngineStarter starter)
{
  return std::exchange(Starter(), std::move(starter));
}

CSimAviDlg::CSimAviDlg(QWidget* parent)
    : QWidget(parent), m_pContext(&CurrentModelContext()), m_options(std::make_unique<COptionsForAVI>(this))
{
  setObjectName(QString::number(kTemplate));
  auto* grid = new QGridLayout(this);
  m_generate = Named(new QCheckBox(QStringLiteral("Générer le fichier"), this), kIdGenerate);
  grid->addWidget(m_generate, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Fichier :"), this), 1, 0);
  m_file = Named(new QLineEdit(this), kIdFile);
  grid->addWidget(m_file, 1, 1);
  m_browse = Named(new QPushButton(QStringLiteral("..."), this), kIdBrowse);
  m_browse->setAutoDefault(false);
  m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
  grid->addWidget(m_browse, 1, 2);
  m_automatic = Named(new QCheckBox(QStringLiteral("Automatiquement"), this), kIdAutomatic);
  grid->addWidget(m_automatic, 2, 0, 1, 2);
  m_directCapture = Named(new QCheckBox(QStringLiteral("Capture directe"), this), kIdDirectCapture);
  grid->addWidget(m_directCapture, 3, 0, 1, 2);
  m_minimise = Named(new QCheckBox(QStringLiteral("Réduire en cours d'enregistrement"), this), kIdMinimise);
  grid->addWidget(m_minimise, 4, 0, 1, 3);
  m_summary = Named(new QLabel(this), kIdSummary);
  m_summary->setWordWrap(true);
  grid->addWidget(m_summary, 5, 0, 1, 2);
  m_advanced = Named(new QPushButton(QStringLiteral("Opt. avancées..."), this), kIdAdvanced);
  m_advanced->setAutoDefault(false);
  grid->addWidget(m_advanced, 5, 2);
  grid->setRowStretch(6, 1);
  grid->setColumnStretch(1, 1);

  connect(m_generate, &QCheckBox::clicked, this, InContext(*m_pContext, [this] { OnGenerate(); }));
  connect(m_browse, &QPushButton::clicked, this, InContext(*m_pContext, [this] { OnBrowse(); }));
  connect(m_advanced, &QPushButton::clicked, this, InContext(*m_pContext, [this] { OnAdvancedOptions(); }));
  connect(m_file, &QLineEdit::textChanged, this, InContext(*m_pContext, [this](const QString& text) { m_strFile = text.toStdWString(); }));
  m_summary->setText(QString::fromStdWString(m_options->GetSummaryText()));
  EnableControls();
}

CSimAviDlg::~CSimAviDlg()
{
  // A recording still open is abandoned: the view goes back, an existing file stays.
  RestoreView();
}

void CSimAviDlg::showEvent(QShowEvent* event)
{
  if (!m_bInitialised) {
    m_bInitialised = true;
    OnInitDialog();
  }
  QWidget::showEvent(event);
}

void CSimAviDlg::OnInitDialog()
{
  m_summary->setText(QString::fromStdWString(m_options->GetSummaryText()));
  m_automatic->setChecked(false);
  EnableControls();
  // The view of the document the page was made for: shown later from the event loop, the
  // page finds no current document of its own.
  if (!m_view) {
    if (const auto& document = m_pContext->document) m_view = document->GetActiveView();
  }
}

void CSimAviDlg::EnableControls()
{
  const bool on = m_generate->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{m_file, m_browse, m_automatic, m_directCapture, m_advanced,
                                                          m_summary, m_minimise}) {
    control->setEnabled(on);
  }
}

void CSimAviDlg::LoadOptions(CKey& key)
{
  std::wstring text;
  if (key.GetStringValue(text, kTextValue)) SetEmbeddedText(text);
  std::int32_t direct = 0;
  if (key.GetBinaryValue(&direct, sizeof direct, kDirectCaptureValue)) SetDirectCapture(direct != 0);
}

bool CSimAviDlg::SaveOptions(CKey& key) const
{
  const std::int32_t direct = GetDirectCapture() ? 1 : 0;
  const bool text = key.SetStringValue(m_strText, kTextValue);
  return key.SetBinaryValue(&direct, sizeof direct, kDirectCaptureValue) && text;
}

bool CSimAviDlg::IsAutomatic() const { return m_automatic->isChecked(); }

bool CSimAviDlg::GetDirectCapture() const { return m_directCapture->isChecked(); }

void CSimAviDlg::SetDirectCapture(bool direct) { m_directCapture->setChecked(direct); }

void CSimAviDlg::SetFileName(const std::wstring& name)
{
  m_strFile = name;
  m_file->setText(QString::fromStdWString(name));
}

void CSimAviDlg::SetFrameCount(int n)
{
  m_options->SetFrameCount(n);
  m_summary->setText(QString::fromStdWString(m_options->GetSummaryText()));
  m_nFramesLeft = n;
}

void CSimAviDlg::OnGenerate()
{
  if (m_player.setRecording) m_player.setRecording(m_generate->isChecked() ? 1 : 0);
  EnableControls();
}

void CSimAviDlg::OnBrowse()
{
  const std::wstring chosen = Chooser().Choose(this, m_strFile);
  if (!chosen.empty()) SetFileName(chosen);
}

void CSimAviDlg::OnAdvancedOptions()
{
  m_options->SetEmbeddedText(m_strText);
  if (m_options->RunRestoringOnCancel() != 1) return;
  m_summary->setText(QString::fromStdWString(m_options->GetSummaryText()));
  m_strText = m_options->GetEmbeddedText();
}

QWidget* CSimAviDlg::ViewWindow() const
{
  return m_view ? static_cast<QWidget*>(m_view->GetWindowHandle()) : nullptr;
}

void CSimAviDlg::RestoreView()
{
  if (!m_bPlacementSaved) return;
  m_bPlacementSaved = false;
  if (QWidget* window = ViewWindow()) {
    window->setGeometry(m_savedPlacement);
    window->setUpdatesEnabled(true);
  }
}

bool CSimAviDlg::StartRecording()
{
  if (m_strFile.empty()) {
    Show(kNoFileName, L"Torvik", tvk::ui::MessageIcon::Warning);
    return false;
  }
  m_writer = std::make_unique<CAVIGenerator>();
  m_writer->SetRate(m_options->WriterRate());
  m_writer->SetFileName(m_strFile.c_str());
  // The video never replaces a file an open document holds (the name as the writer ends it).
  if (const std::wstring refusal = tvk::WriteRefusal(tvk::WidePath(m_writer->GetFileName())); !refusal.empty()) {
    m_writer.reset();
    Show(refusal, L"Torvik", tvk::ui::MessageIcon::Error);
    return false;
  }

  // The view's area becomes a whole number of 4-pixel blocks, kept at the bottom right.
  QWidget* window = ViewWindow();
  int clientWidth = 0, clientHeight = 0;
  if (window != nullptr) {
    m_savedPlacement = window->geometry();
    m_bPlacementSaved = true;
    clientWidth = window->width();
    clientHeight = window->height();
    const int panel = std::clamp(m_nPanelWidth, 0, clientWidth);
    const int width = panel + (clientWidth - panel) / 4 * 4;
    const int height = clientHeight / 4 * 4;
    window->setGeometry(m_savedPlacement.x() + clientWidth - width, m_savedPlacement.y() + clientHeight - height,
                        width, height);
    QCoreApplication::processEvents();
  }

  // The frame format is the view's image's; a view that gives none is copied from the screen.
  const QImage image = m_view ? ImageOfDib(m_view->imageDib()) : QImage();
  if (!image.isNull()) {
    m_writer->SetBitmapHeader(image.width(), image.height());
  } else {
    m_writer->SetBitmapHeader(window != nullptr ? window->width() - m_nPanelWidth : 0,
                              window != nullptr ? window->height() : 0);
  }
  m_captionFont = CaptionFont(clientHeight);

  // The compressor choice is a window of its own: the player may be closed meanwhile, this
  // page and its writer with it. The writer being started is held here until it returns.
  std::unique_ptr<CAVIGenerator> writer = std::move(m_writer);
  const QPointer<CSimAviDlg> alive(this);
  const EngineStarter& starter = Starter();
  const int result = starter ? starter(*writer, this) : writer->InitEngine(this);
  if (!alive) return false;
  if (result != 0) {
    // Nothing was written: the writer's temporary file goes, an existing file stays.
    RestoreView();
    if (result == CAVIGenerator::kCodecFailure) Show(kCodecNotSupported, L"Torvik", tvk::ui::MessageIcon::Warning);
    else if (result != CAVIGenerator::kCancelled) ReportWriteFailure(*writer);
    return false;
  }
  m_writer = std::move(writer);
  if (m_minimise->isChecked() && m_player.window) {
    if (QWidget* player = m_player.window()) player->showMinimized();
  }
  m_bStarted = 1;
  return true;
}

void CSimAviDlg::ReportWriteFailure(const CAVIGenerator& writer)
{
  Show(FormatWriteFailure(writer.GetFileName(), writer.GetLastErrorMessage()), L"Torvik", tvk::ui::MessageIcon::Error);
}

std::wstring CSimAviDlg::FormatWriteFailure(const std::wstring& file, const std::wstring& reason)
{
  std::wstring text = kWriteFailed;
  for (const std::wstring* value : {&file, &reason}) {
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, *value);
  }
  return text;
}

std::vector<std::uint8_t> CSimAviDlg::TakeFrame()
{
  const BITMAPINFOHEADER& format = m_writer->GetBitmapHeader();
  QImage image;
  if (m_directCapture->isChecked() && m_view) {
    image = ImageOfDib(m_view->imageDib());
  } else if (QWidget* window = ViewWindow()) {
    // The view as it draws itself, right of the pane that may lie over its left: not the
    // screen, where the player or any other window may lie over the view. Its own image when
    // it gives one (a GL view draws nowhere else), else its window drawn for the frame.
    QCoreApplication::processEvents();
    const QRect area(m_nPanelWidth, 0, format.biWidth, format.biHeight);
    const QImage own = m_view ? ImageOfDib(m_view->imageDib()) : QImage();
    image = !own.isNull() ? own.copy(area) : window->grab(area).toImage();
  }
  std::vector<std::uint8_t> bits = FrameBytes(image, format);
  if (!m_strText.empty()) {
    bits = FrameWithEmbeddedText(format, bits.data(), QString::fromStdWString(m_strText), m_captionFont);
  }
  return bits;
}

bool CSimAviDlg::CaptureFrame()
{
  if (m_nFramesLeft <= 0 || !m_bStarted || !m_writer) return false;
  const std::vector<std::uint8_t> frame = TakeFrame();
  if (m_writer->AddFrame(frame.data()) != 0) {
    // The file cannot take the frame: it is abandoned (an existing one stays) and the player
    // stops, as after the last frame.
    ReportWriteFailure(*m_writer);
    m_writer.reset();
    RestoreView();
    FinishRecordingState();
    m_nFramesLeft = 0;
    if (m_player.endOfRecording) m_player.endOfRecording(true);
    return false;
  }
  --m_nFramesLeft;
  if (m_nFramesLeft == 0) {
    const bool automatic = m_automatic->isChecked();
    if (m_player.endOfRecording) m_player.endOfRecording(automatic);
    if (m_minimise->isChecked() && m_player.window) {
      if (QWidget* player = m_player.window()) player->showNormal();
    }
  }
  return m_nFramesLeft > 0;
}

void CSimAviDlg::FinishRecordingState()
{
  m_generate->setChecked(false);
  EnableControls();
  if (m_player.setRecording) m_player.setRecording(0);
  m_bStarted = 0;
}

int CSimAviDlg::StopRecording(bool automatic)
{
  if (!m_bStarted) return 1;
  if (!automatic && Show(kSaveQuestion, L"Confirmation", tvk::ui::MessageIcon::Question,
                         tvk::ui::ButtonYes | tvk::ui::ButtonNo) != tvk::ui::ButtonYes) {
    // Not kept: the unfinished file is discarded, an existing file stays as it was.
    m_writer.reset();
    RestoreView();
    FinishRecordingState();
    return 1;
  }
  bool written = false;
  {
    CWaitAVIWnd wait(window());
    RestoreView();
    const std::wstring sound = m_options->GetSoundStream();
    written = m_writer->ReleaseEngine(sound.empty() ? nullptr : sound.c_str()) == 0;
  }
  if (!written) ReportWriteFailure(*m_writer);
  m_writer.reset();
  FinishRecordingState();
  return 1;
}

}  // namespace torvik_10102006
