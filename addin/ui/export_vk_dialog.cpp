// The export dialog: the file shown abbreviated, "..." for another file, the quality with its
// up-down control, "Exporter" and "Annuler".
#include "addin/ui/export_vk_dialog.h"

#include "addin/ui/field_messages.h"
#include "addin/ui/file_chooser_slot.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>
#include <vector>

namespace torvik_10102006 {

namespace {

// Returns an empty string when the user cancels, which OnBrowse takes as "keep the present path".
// A name typed without an extension receives "tdf" from the dialog's default suffix.
std::wstring PlatformChooser(QWidget* parent, const std::wstring& initial)
{
  QFileDialog dialog(parent, QString::fromUtf8("Export Velkora"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromUtf8("Export Velkora (*.tdf)"));
  dialog.setDefaultSuffix(QStringLiteral("tdf"));
  if (!initial.empty()) dialog.selectFile(QString::fromStdWString(initial));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdWString();
}

// One slot serves all export dialogs. It is created on first use with the platform's chooser,
// which stays in place until SetFileChooser installs another.
CFileChooserSlot& Chooser()
{
  static CFileChooserSlot slot(PlatformChooser);
  return slot;
}

}  // namespace

CExportVKDlg::FileChooser CExportVKDlg::SetFileChooser(FileChooser chooser)
{
  return Chooser().Set(std::move(chooser));
}

// Shortens a path for display by dropping folders after the first, as few as needed. With a
// maximum of 28, "/home/work/projects/model.tdf" (29 characters) becomes
// "/home/.../projects/model.tdf", exactly 28. Only '/' counts as a separator.
std::wstring CExportVKDlg::AbbreviatePath(const std::wstring& path, std::size_t maximum)
{
  if (path.size() <= maximum) return path;
  const std::size_t slash = path.rfind(L'/');
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // The file name is never cut, so the result can exceed the maximum when the name alone is
  // longer.
  if (maximum < name.size() || slash == std::wstring::npos) return name;
  // The folders between the root and the file name.
  const bool absolute = path.front() == L'/';
  std::vector<std::wstring> folders;
  for (std::size_t start = absolute ? 1 : 0; start < slash;) {
    // The search always succeeds: `start` is before `slash`, which is itself a separator, so `end`
    // is at most `slash`.
    const std::size_t end = path.find(L'/', start);
    folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  // The head kept: the root, and the first folder when there are several.
  std::wstring head;
  std::size_t first = 0;
  if (folders.size() > 1) {
    head = (absolute ? L"/" : L"") + folders.front();
    first = 1;
  }
  const std::wstring ellipsis = L"/...";
  // Each turn drops one more leading folder from the tail. The last one, k equal to the number of
  // folders, leaves just the file name behind the ellipsis.
  for (std::size_t k = first; k <= folders.size(); ++k) {
    std::wstring tail;
    for (std::size_t i = k; i < folders.size(); ++i) tail += L"/" + folders[i];
    tail += L"/" + name;
    if (head.size() + ellipsis.size() + tail.size() <= maximum) return head + ellipsis + tail;
  }
  return name;
}

CExportVKDlg::CExportVKDlg(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Export vers Velkora";
  setWindowTitle(QString::fromStdWString(m_strCaption));
  // Icon 18167, big and small.
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Torvik, 18167));

  auto* fileGroup = new QGroupBox(QString::fromUtf8("Fichier"), this);
  auto* fileRow = new QHBoxLayout(fileGroup);
  m_pathEdit = new QLineEdit(fileGroup);
  m_pathEdit->setObjectName(QString::number(kIdPath));
  m_pathEdit->setReadOnly(true);
  m_pathEdit->setMinimumWidth(m_pathEdit->fontMetrics().averageCharWidth() * static_cast<int>(kShownLength + 2));
  auto* browse = new QPushButton(QStringLiteral("..."), fileGroup);
  browse->setObjectName(QString::number(kIdBrowse));
  // Without this a focused "..." button would take the Enter key from "Exporter"; "Annuler" is
  // treated likewise below.
  browse->setAutoDefault(false);
  fileRow->addWidget(m_pathEdit, 1);
  fileRow->addWidget(browse);

  auto* qualityGroup = new QGroupBox(QString::fromUtf8("Qualité ( 0 - 100 )"), this);
  auto* qualityRow = new QHBoxLayout(qualityGroup);
  m_qualityEdit = new CNumEdit(qualityGroup);
  m_qualityEdit->setObjectName(QString::number(kIdQuality));
  kinomat::SetField(m_qualityEdit, L"Qualité", {0.0, 100.0});
  m_qualitySpin = new CNumSpinCtrl(qualityGroup);
  m_qualitySpin->setObjectName(QString::number(kIdSpin));
  m_qualitySpin->SetBuddy(m_qualityEdit);
  m_qualitySpin->SetRange(0, 100);
  m_qualitySpin->SetDelta(1);
  qualityRow->addWidget(m_qualityEdit, 1);
  qualityRow->addWidget(m_qualitySpin);
  qualityRow->addStretch(1);

  // "Exporter" and "Annuler": the base gives them the OK and Cancel icons and the hand cursor
  // at initialisation; their clicks reach OnCommand.
  m_export = AddButton(kIdExport, QString::fromUtf8("Exporter"));
  m_export->DrawBorder(true);
  m_export->setDefault(true);
  m_cancel = AddButton(kIdCancel, QString::fromUtf8("Annuler"));
  m_cancel->DrawBorder(true);
  m_cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_export);
  buttons->addWidget(m_cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileGroup);
  layout->addWidget(qualityGroup);
  layout->addLayout(buttons);

  // This is a plain button, not one made by AddButton, so its click has to be led to OnCommand by
  // hand.
  connect(browse, &QPushButton::clicked, this, [this] { OnCommand(kIdBrowse); });
  // Comes last because SetQuality writes to the spin control, which must exist and have its edit
  // and range by then.
  SetQuality(m_nQuality);
}

CExportVKDlg::~CExportVKDlg() = default;

bool CExportVKDlg::OnCommand(int id)
{
  switch (id) {
    case kIdBrowse: OnBrowse(); return true;
    case kIdExport: OnExport(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// The full path lives in m_strPath and the edit holds only its shortened form, so the path must
// not be read back from the edit.
void CExportVKDlg::SetPath(const std::wstring& path)
{
  m_strPath = path;
  m_pathEdit->setText(QString::fromStdWString(AbbreviatePath(m_strPath)));
}

// Sets the stored value and the control together. A value the user types afterwards reaches
// m_nQuality only in OnExport, so cancelling leaves the earlier quality.
void CExportVKDlg::SetQuality(int quality)
{
  m_nQuality = quality;
  m_qualitySpin->SetPos(quality);
}

void CExportVKDlg::OnBrowse()
{
  const std::wstring chosen = Chooser().Choose(this, m_strPath);
  SetPath(chosen.empty() ? m_strPath : chosen);
}

// An empty path or a field that fails its check leaves the dialog open. A fractional quality is
// cut, not rounded: 79.9 gives 79. The dialog's result is kIdExport, which callers must compare
// with rather than assume QDialog::Accepted.
void CExportVKDlg::OnExport()
{
  if (m_strPath.empty() || !FieldsHold(*this)) return;
  m_nQuality = static_cast<int>(std::trunc(m_qualitySpin->GetPos()));
  done(kIdExport);
}

}  // namespace torvik_10102006
