// The advice dialog: layout, the page read by the rich-text reader, pictures and video.
#include "addin/host/advice_dialog.h"

#include "addin/services/rtf_reader.h"
#include "platform/settings/settings.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/smallcontrols.h"
#include "shared/preview/avipreview.h"
#include "shared/text/textfile.h"
#include "shared/pictures/pictures.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>


namespace torvik_10102006 {

namespace {

// The dialog as its template places it; the size it is created with.
constexpr QSize kCreationSize(560, 360);
constexpr QRect kPageRect(8, 8, 300, 310);
constexpr QRect kFrameRect(316, 8, 236, 280);
constexpr QRect kPreviousRect(316, 292, 32, 24);
constexpr QRect kNextRect(352, 292, 32, 24);
constexpr QRect kOkRect(472, 326, 80, 26);
// Module and type of the default picture among the Qt resources.
constexpr const wchar_t* kResourceModule = L"torvik";
constexpr const wchar_t* kResourceType = L"JPG";

QString Id(int id) { return QString::number(id); }

// The frame in which the picture or the video's first frame is drawn.
class CMediaFrame : public QFrame {
 public:
  // The dialog is kept by reference and must outlive the frame, which holds as the frame is its
  // child. The picture frame has a box around it, the video viewer none.
  CMediaFrame(const CAdviceDlg& dialog, QWidget* parent, bool boxed = true) : QFrame(parent), m_dialog(dialog)
  {
    setFrameShape(boxed ? QFrame::Box : QFrame::NoFrame);
  }

 protected:
  void paintEvent(QPaintEvent* event) override
  {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The base has already drawn the border; contentsRect leaves it out, so the media does not
    // paint over it.
    m_dialog.DrawMedia(painter, contentsRect());
  }

 private:
  const CAdviceDlg& m_dialog;
};
}  // namespace

// Creates the controls at their template places and connects them; no item is read yet. Pictures,
// page and video are loaded in OnInitDialog, so SetItem must come before that.
CAdviceDlg::CAdviceDlg(QWidget* parent) : CResizingDialog(17866, parent)
{
  setObjectName(Id(17866));
  setWindowTitle(QString::fromUtf8("Conseils"));
  resize(kCreationSize);
  m_page = new CRichEditCtrlEx(this);
  m_page->setObjectName(Id(kPage));
  m_page->setReadOnly(true);
  m_page->setGeometry(kPageRect);
  m_frame = new CMediaFrame(*this, this);
  m_frame->setObjectName(Id(kFrame));
  m_frame->setGeometry(kFrameRect);
  m_viewer = new CMediaFrame(*this, this, false);
  m_viewer->setObjectName(QStringLiteral("video"));
  m_viewer->hide();
  m_previous = new CButtonST(this);
  m_next = new CButtonST(this);
  const std::pair<CButtonST*, int> buttons[] = {{m_previous, kPrevious}, {m_next, kNext}};
  for (auto [button, id] : buttons) {
    button->setObjectName(Id(id));
    button->hide();  // shown when there is a picture
  }
  m_previous->setGeometry(kPreviousRect);
  m_next->setGeometry(kNextRect);
  connect(m_previous, &QPushButton::clicked, this, [this] { OnPrevious(); });
  connect(m_next, &QPushButton::clicked, this, [this] { OnNext(); });
  auto* ok = new QPushButton(QString::fromUtf8("Ok"), this);
  ok->setObjectName(Id(kOk));
  ok->setGeometry(kOkRect);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  SetControlInfo(kPage, 4 | 8);
  SetControlInfo(kFrame, 1);
  SetControlInfo(kPrevious, 1);
  SetControlInfo(kNext, 1);
  SetControlInfo(kOk, 1 | 2);
  // Comes after the controls have been placed and their layout flags set, so that the size
  // recorded belongs to that arrangement.
  RecordCreationSize();
}

// Covers a dialog destroyed without passing through done; after done the flag in SaveSize makes
// this call do nothing.
CAdviceDlg::~CAdviceDlg() { SaveSize(); }

// Keeps the pointer, not a copy: the item must live as long as the dialog uses it, since
// OnPrevious and OnNext read its picture list again.
void CAdviceDlg::SetItem(const std::wstring& folder, const CAdviceItem* item)
{
  m_folder = folder;
  m_item = item;
}

bool CAdviceDlg::OnInitDialog()
{
  CResizingDialog::OnInitDialog();
  using tvk::settings::Scope;
  const auto cx = tvk::settings::GetInt32(Scope::User, kSettingsKey, L"CX");
  const auto cy = tvk::settings::GetInt32(Scope::User, kSettingsKey, L"CY");
  // The stored size is used only when both values are there and not zero; otherwise the creation
  // size stays.
  if (cx.value_or(0) != 0 && cy.value_or(0) != 0) resize(*cx, *cy);
  if (m_item == nullptr) return true;
  if (!m_item->file.empty()) LoadPage();
  if (!m_item->pictures.empty()) {
    // Pictures take precedence: an item with both pictures and a video never loads the video. If
    // the first picture fails, the default image stands in with index 0, so the next button goes
    // on to picture 1.
    if (!LoadPicture(0)) LoadDefaultImage();
  } else if (!m_item->video.empty()) {
    m_video = std::make_unique<CAVIStaveloer>();
    m_video->SelChanged((m_folder + m_item->video).c_str());
    // The viewer takes the frame's place, which it hides, once the video can be read.
    if (!m_video->Path().empty()) {
      m_viewer->setGeometry(m_frame->geometry());
      m_viewer->show();
      m_frame->hide();
    }
  }
  if (!m_item->label.empty()) setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::fromStdWString(m_item->label));
  if (m_item->pictures.empty() && m_item->video.empty()) {
    m_nPicture = 0;
    LoadDefaultImage();
  }
  // The buttons appear once any picture has loaded, the default one included. With a video
  // m_picture is null and they stay hidden.
  if (m_picture) {
    pictures::SetButtonPicture(m_previous, pictures::PictureOwner::Torvik, 17873, 17876);
    pictures::SetButtonPicture(m_next, pictures::PictureOwner::Torvik, 17874, 17875);
    for (CButtonST* button : {m_previous, m_next}) {
      button->SetBtnCursor(pictures::HandCursor(pictures::PictureOwner::Torvik));
      button->setFlat(true);
      button->show();
    }
    m_previous->SetTooltipText(L"Image précédente");
    m_next->SetTooltipText(L"Image suivante");
  }
  return true;
}

// Replaces the page's text by the item's file. A file that cannot be read leaves the reason in the
// page instead, so the dialog still opens.
void CAdviceDlg::LoadPage()
{
  m_page->clear();
  std::wstring problem;
  const std::optional<std::string> bytes = ReadAdvicePage(m_folder, m_item->file, problem);
  if (!bytes) {
    m_page->setPlainText(QString::fromStdWString(problem));
    return;
  }
  std::vector<RtfParagraph> paragraphs = ReadRtf(*bytes);
  // Bounded runs, characters and paragraphs, and words with places to break: the layout of
  // any page takes a fraction of a second.
  BoundAdvicePage(paragraphs);
  // One edit: the page is laid out once, not after every paragraph.
  QTextCursor cursor(m_page->document());
  cursor.beginEditBlock();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // The cleared document already has one empty block, which takes the first paragraph; three
    // paragraphs need only two insertions.
    if (i > 0) cursor.insertBlock();
    for (const RtfRun& run : paragraphs[i].runs) {
      // A new format for each run, with weight and slant both set, keeps bold or italic from
      // carrying over into the next run.
      QTextCharFormat format;
      format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(run.italic);
      cursor.insertText(QString::fromStdWString(run.text), format);
    }
  }
  cursor.endEditBlock();
}

// Loads into a new object first: on failure the picture on display, its index and the default flag
// stay as they were. The index must lie within the item's picture list, which is not checked here.
bool CAdviceDlg::LoadPicture(int index)
{
  auto picture = std::make_unique<CPicture>();
  if (!picture->Load(m_folder + m_item->pictures[static_cast<std::size_t>(index)])) return false;
  m_picture = std::move(picture);
  m_nPicture = index;
  m_bDefault = false;
  m_frame->update();
  return true;
}

void CAdviceDlg::LoadDefaultImage()
{
  auto picture = std::make_unique<CPicture>();
  picture->SetModuleName(kResourceModule);
  if (picture->Load(kDefaultImage, kResourceType)) {
    m_picture = std::move(picture);
    m_bDefault = true;
    // Only an index still at -1 is moved to 0; one already set is kept.
    if (m_nPicture < 0) m_nPicture = 0;
  }
  m_frame->update();
}

void CAdviceDlg::OnPrevious()
{
  if (m_item == nullptr || m_nPicture <= 0 || m_item->pictures.empty()) return;
  const int previous = m_nPicture;
  // The index moves on even when the file fails, so a broken picture does not block the way. From
  // picture 2 with picture 1 unreadable, the first click gives index 1 and the second loads
  // picture 0.
  if (!LoadPicture(m_nPicture - 1)) m_nPicture = previous - 1;  // a picture that does not load leaves the last one
}

void CAdviceDlg::OnNext()
{
  // The size is made an int before 1 is taken off, so an empty list gives -1 and the test returns,
  // where an unsigned size would wrap to a huge number. With three pictures, index 2 is the last.
  if (m_item == nullptr || m_nPicture >= static_cast<int>(m_item->pictures.size()) - 1) return;
  const int previous = m_nPicture;
  if (!LoadPicture(m_nPicture + 1)) m_nPicture = previous + 1;
}

void CAdviceDlg::DrawMedia(QPainter& painter, const QRect& rect) const
{
  if (m_picture) {
    const QSize natural = m_picture->GetSize(&painter);
    // Drawn at the rectangle that FittedRect works out from the picture's own size and the space
    // given, on each paint, so a resized frame needs no reloading.
    const QRect target = CAVIStaveloer::FittedRect(natural, rect);
    m_picture->Draw(&painter, target.topLeft(), target.size());
  } else if (m_video) {
    m_video->DrawImage(&painter, &rect);
  }
}

void CAdviceDlg::resizeEvent(QResizeEvent* event)
{
  CResizingDialog::resizeEvent(event);
  // The base has to run first because it may move the frame whose geometry is copied here.
  // isVisibleTo asks whether the viewer would show along with the dialog, so it also holds while
  // the dialog itself is still off screen.
  if (m_viewer->isVisibleTo(this)) m_viewer->setGeometry(m_frame->geometry());
}

void CAdviceDlg::SaveSize()
{
  // Writes once per dialog, and only if it was initialised; a dialog built but never opened leaves
  // the stored size alone.
  if (m_bSizeSaved || !IsInitialised()) return;
  m_bSizeSaved = true;
  using tvk::settings::Scope;
  tvk::settings::SetInt32(Scope::User, kSettingsKey, L"CX", width());
  tvk::settings::SetInt32(Scope::User, kSettingsKey, L"CY", height());
}

void CAdviceDlg::done(int result)
{
  // Saved before the base closes the dialog, while it still has the size the user gave it.
  SaveSize();
  CResizingDialog::done(result);
}

bool CAdviceDlg::Show(const std::wstring& folder, const CAdviceItem& item)
{
  CAdviceDlg dialog;
  dialog.SetItem(folder, &item);
  // exec returns only when the dialog is closed, so the caller's item outlives the pointer handed
  // over above.
  dialog.exec();
  return true;
}

}  // namespace torvik_10102006
