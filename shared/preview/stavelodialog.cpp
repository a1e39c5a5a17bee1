// The file dialog with a preview pane: the pane's controls, the viewer asked at each change
// of selection, and the width with and without the pane.
#include "shared/preview/stavelodialog.h"

#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

// Extends Qt's file dialog with a pane showing what a CViewer makes of the selected file. A change
// of selection reaches OnSelChange, which gives the path to the viewer, queues a repaint of the
// picture and fills in the description; the picture's paint event then has the same viewer draw.
// The check box goes through OnPreviewToggled, which records the choice and resizes the window.
// Viewer, switch and widths are static, so a choice made in one dialog carries over to the next.
CViewer* CStaveloDialog::m_pViewer = nullptr;
int CStaveloDialog::m_showPreview = 1;
// Stays 0 until a dialog is first shown, which ApplyWidth and OnSelChange take as "not measured
// yet".
int CStaveloDialog::m_orgWidth = 0;
int CStaveloDialog::m_reducedWidth = 0;

namespace {

constexpr const wchar_t* kDefaultFilter = L"Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*||";
constexpr int kPaneWidth = 190;
constexpr const wchar_t* kBoxCaption = L"Torvik";

// "text|pattern|text|pattern||" as Qt's name filters "text (patterns)".
QStringList NameFilters(const wchar_t* filter) {
  const QStringList parts = QString::fromWCharArray(filter ? filter : kDefaultFilter).split('|');
  QStringList filters;
  // The default filter splits into six parts, the last two empty: the pairs at 0 and 2 become
  // filters and the empty text at 4 ends the loop.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // The text's own parentheses are cut off because Qt takes the patterns from them: "Images
    // (*.bmp;*.jpg)|*.bmp;*.jpg" becomes "Images (*.bmp *.jpg)".
    filters << (parts[i].contains('(') ? parts[i].section('(', 0, 0).trimmed() : parts[i]) + " (" +
                   patterns + ")";
  }
  return filters;
}

// The picture of the pane, drawn by the viewer while the preview is on.
class PreviewPicture : public QWidget {
 public:
  explicit PreviewPicture(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!CStaveloDialog::m_pViewer || !CStaveloDialog::m_showPreview) return;
    QPainter painter(this);
    const QRect area = rect();
    CStaveloDialog::m_pViewer->DrawImage(&painter, &area);
  }
};

}  // namespace

CStaveloDialog::CStaveloDialog(bool open, const wchar_t* defaultExtension, const wchar_t* fileName,
                               std::uint32_t flags, const wchar_t* filter, QWidget* parent)
    : QFileDialog(parent) {
  // Comes before layout() is used below, since the grid that receives the pane exists only with
  // Qt's own widgets.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (defaultExtension) setDefaultSuffix(QString::fromWCharArray(defaultExtension));
  if (fileName) selectFile(QString::fromWCharArray(fileName));
  setNameFilters(NameFilters(filter));
  if (open && (flags & kFileMustExist) != 0) setFileMode(QFileDialog::ExistingFile);
  // A file that must exist implies a folder that must exist, so either flag turns on the check in
  // accept().
  m_pathMustExist = (flags & (kPathMustExist | kFileMustExist)) != 0;
  setOption(QFileDialog::DontConfirmOverwrite, (flags & kOverwritePrompt) == 0);

  m_pane = new QWidget(this);
  auto* title = new QLabel(QStringLiteral("Aperçu"), m_pane);
  title->setObjectName(QString::number(IDC_TITLE));
  m_picture = new PreviewPicture(m_pane);
  m_picture->setObjectName(QString::number(IDC_PICTURE));
  m_picture->setMinimumSize(165, 100);
  m_description = new QPlainTextEdit(m_pane);
  m_description->setObjectName(QString::number(IDC_DESCRIPTION));
  m_description->setReadOnly(true);
  auto* column = new QVBoxLayout(m_pane);
  column->addWidget(title);
  column->addWidget(m_picture);
  column->addWidget(m_description);
  // As wide as the description's heading line and a pair of limits need, so that neither
  // wraps; never narrower than the pane's own width.
  m_pane->setFixedWidth(PaneWidthFor(QStringLiteral("Limites de la courbe ( X, Y ) :\n-00000.000000 -00000.000000")));

  m_check = new QCheckBox(QStringLiteral("Aperçu"), this);
  m_check->setObjectName(QString::number(IDC_PREVIEW));
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    // The pane takes a new column at the right over all existing rows; the check box then gets a
    // new row below them.
    grid->addWidget(m_pane, 0, grid->columnCount(), grid->rowCount(), 1);
    grid->addWidget(m_check, grid->rowCount(), 0);
  }
  // Set before the signal is connected, so that building the dialog does not run OnPreviewToggled.
  m_check->setChecked(m_showPreview != 0);
  connect(m_check, &QCheckBox::toggled, this, &CStaveloDialog::OnPreviewToggled);
  connect(this, &QFileDialog::currentChanged, this, &CStaveloDialog::OnSelChange);
}

int CStaveloDialog::DoModal() { return exec(); }

void CStaveloDialog::showEvent(QShowEvent* e) {
  QFileDialog::showEvent(e);
  m_orgWidth = width() + 2;
  // With a window of 800 and a pane of 190, the widths are 802 with the pane and 612 without.
  m_reducedWidth = m_orgWidth - m_pane->width();
  // Another dialog may have changed the shared switch since construction. A change here runs
  // OnPreviewToggled and so ApplyWidth, which is why both widths are computed first.
  m_check->setChecked(m_showPreview != 0);
  ApplyWidth();
}

void CStaveloDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (m_pathMustExist && !chosen.isEmpty()) {
    const QFileInfo file(chosen.front());
    // A folder passes through to the base class; for a file, absoluteDir() is the folder holding
    // it. Returning without the base call keeps the dialog open.
    if (!file.isDir() && !file.absoluteDir().exists()) {
      tvk::ui::ShowMessage({L"Le dossier « " + QDir::toNativeSeparators(file.absolutePath()).toStdWString() +
                                L" » n'existe pas : choisissez un fichier dans un dossier existant.",
                            kBoxCaption, tvk::ui::MessageIcon::Warning, tvk::ui::ButtonOk});
      return;
    }
  }
  QFileDialog::accept();
}

void CStaveloDialog::ApplyWidth() {
  m_pane->setVisible(m_showPreview != 0);
  if (m_orgWidth > 0) resize(m_showPreview ? m_orgWidth : m_reducedWidth, height());
}

void CStaveloDialog::OnSelChange(const QString& path) {
  // Kept even while the preview is off, so that switching it on can show the current selection.
  m_path = path;
  if (!m_check->isChecked()) return;
  if (!m_pViewer) {
    m_description->clear();
    return;
  }
  const std::wstring file = path.left(1024).toStdWString();
  m_pViewer->SelChanged(file.c_str());
  // update() only queues the painting, so DrawImage runs later, when the viewer already has the
  // new path.
  m_picture->update();
  std::wstring description;
  m_pViewer->GetDescription(description);
  const QString text = QString::fromStdWString(description);
  // A longer line widens the pane and the window with it rather than wrap.
  const int wider = PaneWidthFor(text) - m_pane->width();
  // The pane only ever grows: a shorter description later leaves it as wide as it is.
  if (wider > 0) {
    m_pane->setFixedWidth(m_pane->width() + wider);
    // m_reducedWidth stays as it is, because the growth belongs to the pane: needing 230 instead
    // of 190 turns 802 into 842, while the width without the pane remains 612.
    if (m_orgWidth > 0) m_orgWidth += wider;
    resize(width() + wider, height());
  }
  m_description->setPlainText(text);
}

int CStaveloDialog::PaneWidthFor(const QString& text) const {
  const QFontMetrics metrics(m_description->font());
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
  const QMargins margins = m_pane->layout() != nullptr ? m_pane->layout()->contentsMargins() : QMargins();
  // Adds to the longest line all that surrounds it, scroll bar included. A line of 150 with
  // document margin 4, frame 1, scroll bar 16 and layout margins of 9 needs 150 + 8 + 2 + 16 + 18
  // + 4 = 198; a line of 120 needs 168 and gets the minimum of 190.
  const int room = widest + 2 * static_cast<int>(m_description->document()->documentMargin()) + 2 * m_description->frameWidth() +
                   style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins.left() + margins.right() + 4;
  return std::max(kPaneWidth, room);
}

void CStaveloDialog::OnPreviewToggled(bool on) {
  // Stored first, because both ApplyWidth and the picture's paint event read it.
  m_showPreview = on ? 1 : 0;
  ApplyWidth();
  if (on) {
    OnSelChange(m_path);
  } else {
    m_picture->update();
    m_description->clear();
  }
}
