// The report generator dialog.
#include "curves/reportdlg.h"

#include "curves/seams.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// OnInitDialog reads and accept writes through this one path, which is what lets the two ticks be
// found again on the next run.
std::wstring ReportsKey() { return CUtility::GetOptionKey() + L"\\Rapports"; }

// std::stoi throws on empty or non-numeric text and on a number too large for int; the catch turns
// all of these into the fallback, as for a value that is absent. Text such as "0" gives 0.
int ReadFlag(CKey& key, const wchar_t* name, int fallback) {
  std::wstring text;
  if (!key.GetStringValue(text, name)) return fallback;
  try {
    return std::stoi(text);
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// Only builds and wires the controls. The values come later from OnInitDialog, so the caller sets
// m_name, m_folder and m_single between the two calls.
CReportDlg::CReportDlg(QWidget* parent)
    : QDialog(parent),
      m_nameEdit(new QLineEdit(this)),
      m_folderEdit(new QLineEdit(this)),
      m_current(new QRadioButton(QStringLiteral("Courbe en cours"), this)),
      m_all(new QRadioButton(QStringLiteral("Toutes les courbes"), this)),
      m_attach(new QCheckBox(QStringLiteral("Associer le graphique"), this)),
      m_show(new QCheckBox(QStringLiteral("Afficher le rapport"), this)) {
  setWindowTitle(QString::fromUtf8("Générateur de rapport"));
  setObjectName(QStringLiteral("235"));
  m_nameEdit->setObjectName(QString::number(IDC_NAME));
  m_folderEdit->setObjectName(QString::number(IDC_FOLDER));
  // The folder changes only through BrowseFolder, which keeps this field and m_folder in step.
  m_folderEdit->setReadOnly(true);
  m_current->setObjectName(QString::number(IDC_CURRENT));
  m_all->setObjectName(QString::number(IDC_ALL));
  m_attach->setObjectName(QString::number(IDC_ATTACH));
  m_show->setObjectName(QString::number(IDC_SHOW));
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName(QString::number(IDC_BROWSE));
  connect(browse, &QPushButton::clicked, this, [this] { BrowseFolder(); });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Nom du rapport"), this), 0, 0, 1, 2);
  grid->addWidget(m_nameEdit, 1, 0, 1, 2);
  grid->addWidget(new QLabel(QString::fromUtf8("Répertoire"), this), 2, 0, 1, 2);
  grid->addWidget(m_folderEdit, 3, 0);
  grid->addWidget(browse, 3, 1);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* optionsLayout = new QVBoxLayout(options);
  // Adding the buttons to this layout moves them from the dialog to the group box; sharing that
  // parent is what makes the two radio buttons exclude each other.
  for (QWidget* w : std::initializer_list<QWidget*>{m_current, m_all, m_attach, m_show}) optionsLayout->addWidget(w);
  grid->addWidget(options, 4, 0, 1, 2);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("1"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CReportDlg::accept);
  // Cancelling bypasses accept, so the stored ticks and m_name stay as they were; a folder picked
  // with BrowseFolder is already in m_folder by then.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 5, 0, 1, 2);
  // The report's picture (bitmap 240) on the left of the fields.
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("240"));
  picture->setPixmap(pictures::Bitmap(pictures::PictureOwner::Curvano, 240));
  picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // Constructed on the dialog, this row becomes its layout and takes ownership of the grid. The
  // stretch of 1 gives extra width to the fields, not to the picture.
  auto* row = new QHBoxLayout(this);
  row->addWidget(picture, 0, Qt::AlignTop);
  row->addLayout(grid, 1);
}

void CReportDlg::OnInitDialog() {
  m_current->setChecked(true);
  // With a nonzero m_single the choice stays on the current curve, so accept can only leave
  // m_allCurves at 0.
  m_all->setEnabled(m_single == 0);
  CKey key;
  if (key.Open(HKEY_CURRENT_USER, ReportsKey(), false)) {
    // The member's present value is the fallback: with the default 1, a stored "0" unticks the
    // box, while a missing value leaves it ticked.
    m_attachChart = ReadFlag(key, L"Graphiques", m_attachChart);
    m_showReport = ReadFlag(key, L"Afficher", m_showReport);
  }
  m_attach->setChecked(m_attachChart != 0);
  m_show->setChecked(m_showReport != 0);
  m_nameEdit->setText(QString::fromStdWString(m_name));
  // The proposed name (the curve's title and the date and time) is seen whole in its field.
  const QFontMetrics metrics(m_nameEdit->font());
  // Measured after setText because the width depends on the text: 300 pixels of text and an
  // average character of 7 give 300 + 14 + 12 = 326.
  m_nameEdit->setMinimumWidth(metrics.horizontalAdvance(m_nameEdit->text()) + 2 * metrics.averageCharWidth() + 12);
  m_folderEdit->setText(QString::fromStdWString(m_folder));
}

void CReportDlg::BrowseFolder() {
  const QString chosen = curvano::ChooseFolder(this, QStringLiteral("Choisir un répertoire"),
                                               QString::fromStdWString(m_folder));
  // An empty answer means no folder was chosen, and the previous one is kept.
  if (chosen.isEmpty()) return;
  m_folder = chosen.toStdWString();
  m_folderEdit->setText(chosen);
}

// The members are filled before QDialog::accept ends the dialog, so the caller can read them once
// it has closed.
void CReportDlg::accept() {
  m_name = m_nameEdit->text().toStdWString();
  m_folder = m_folderEdit->text().toStdWString();
  m_allCurves = m_all->isChecked() ? 1 : 0;
  m_attachChart = m_attach->isChecked() ? 1 : 0;
  m_showReport = m_show->isChecked() ? 1 : 0;
  CKey key;
  // If the key cannot be opened, the choices still hold for this report and are just not
  // remembered.
  if (key.Open(HKEY_CURRENT_USER, ReportsKey(), true)) {
    key.SetStringValue(std::to_wstring(m_attachChart), L"Graphiques");
    key.SetStringValue(std::to_wstring(m_showReport), L"Afficher");
  }
  QDialog::accept();
}
