// The error-list dialog: its layout (OK, label, list with warning and error icons), the
// help file named by a registry value, the help opened by a double click, and the items it
// deletes when it is destroyed.
#include "numeric_controls/error_list_dialog.h"

#include "numeric_controls/control_id.h"
#include "platform/help/help_service.h"
#include "shared/text/textfile.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Role of a list line holding its icon index (0 warning, 1 error).
constexpr int kIconRole = Qt::UserRole + 1;

}  // namespace

CDlgGlobalErrors::CDlgGlobalErrors(QWidget* parent)
    : QDialog(parent), m_labelControl(new QLabel(this)), m_list(new QListWidget(this)) {
  setWindowTitle(QStringLiteral("Informations"));
  kinomat::SetControlId(this, IDD);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  kinomat::SetControlId(ok, IDOK);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  kinomat::SetControlId(m_labelControl, IDC_LABEL);
  m_labelControl->setAlignment(Qt::AlignCenter);
  kinomat::SetControlId(m_list, IDC_LIST);
  m_list->setIconSize(QSize(32, 32));
  connect(m_list, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenHelpOfRow(m_list->row(item)); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(buttons, 0, Qt::AlignRight);
  layout->addWidget(m_labelControl);
  layout->addWidget(m_list);
  resize(555, 205);
}

CDlgGlobalErrors::~CDlgGlobalErrors() {
  if (!m_items) return;
  for (CErrorItem* item : *m_items) delete item;
  m_items->clear();
}

void CDlgGlobalErrors::SetError(std::vector<CErrorItem*>* items) { m_items = items; }

void CDlgGlobalErrors::SetLabel(const std::wstring& text) { m_label = text; }

void CDlgGlobalErrors::SetHelpFile(const std::wstring& path) { m_helpFile = path; }

void CDlgGlobalErrors::SetHelpFile(const HKEY& root, const std::wstring& subKey,
                                   const std::wstring& valueName, const std::wstring& fileName) {
  CKey key;
  std::wstring folder;
  if (key.Open(root, subKey)) key.GetStringValue(folder, valueName);
  // The folder and the file are joined with the separator of this system's paths: joined with
  // a backslash, the help opener would find no such file and show the contents page.
  const bool separated = !folder.empty() && folder.back() == L'/';
  m_helpFile = folder.empty() ? fileName : folder + (separated ? L"" : L"/") + fileName;
}

void CDlgGlobalErrors::InitDialog() {
  m_initialised = true;
  m_labelControl->setText(QString::fromStdWString(m_label));
  m_list->clear();
  if (!m_items) return;
  const QIcon icons[] = {style()->standardIcon(QStyle::SP_MessageBoxWarning),
                         style()->standardIcon(QStyle::SP_MessageBoxCritical)};
  for (const CErrorItem* item : *m_items) {
    if (!item) {
      new QListWidgetItem(m_list);  // keeps the lines in step with the caller's rows
      continue;
    }
    auto* line = new QListWidgetItem(QString::fromStdWString(item->m_message), m_list);
    const int icon = item->m_kind == kErrorIcon ? kErrorIcon : kWarningIcon;
    line->setIcon(icons[icon]);
    line->setData(kIconRole, icon);
  }
}

void CDlgGlobalErrors::OpenHelpOfRow(int row) {
  if (!m_items || row < 0 || row >= static_cast<int>(m_items->size())) return;
  const CErrorItem* item = (*m_items)[row];
  if (!item || item->m_helpContext == -1) return;
  tvk::help::HelpRequest request;
  request.helpFile = stavelo::PathFromWide(m_helpFile);
  request.context = static_cast<std::uint32_t>(item->m_helpContext);
  tvk::help::CurrentHelpService()->Show(request);
}

void CDlgGlobalErrors::showEvent(QShowEvent* e) {
  if (!m_initialised) InitDialog();
  QDialog::showEvent(e);
}
