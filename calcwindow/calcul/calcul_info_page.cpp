// The analysis dialog's texts, buttons and its start-up setting.
#include "calcwindow/calcul/calcul_info_page.h"

#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/icon_button.h"
#include "shared/controls/buttonst.h"
#include "numeric_controls/control_id.h"
#include "platform/settings/settings.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const wchar_t* const CCalculInfoPage::kShowAtStartValue = L"Afficher l'analyse au lancement du calcul";

namespace {
QPlainTextEdit* ReadOnlyText(QWidget* parent, int id)
{
  auto* edit = new QPlainTextEdit(parent);
  edit->setReadOnly(true);
  kinomat::SetControlId(edit, id);
  return edit;
}
QGroupBox* Group(const char* title, QWidget* content, QWidget* parent)
{
  auto* box = new QGroupBox(QString::fromUtf8(title), parent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(content);
  return box;
}
}  // namespace

CCalculInfoPage::CCalculInfoPage(QWidget* parent) : QDialog(parent)
{
  kinomat::SetControlId(this, IDD);
  setWindowTitle(QString::fromUtf8("Analyse du mécanisme"));
  m_kinematic = ReadOnlyText(this, IDC_KINEMATIC);
  m_static = ReadOnlyText(this, IDC_STATIC);
  m_summary = ReadOnlyText(this, IDC_SUMMARY);
  m_showAtStart = new QCheckBox(QString::fromStdWString(kShowAtStartValue), this);
  kinomat::SetControlId(m_showAtStart, IDC_SHOW_AT_START);
  m_showAtStart->setChecked(ShowAtStart());
  m_ok = kinomat::WithHandCursor(kinomat::IconTextButton(this, QStringLiteral("Continuer"), IDOK, 3047));
  m_ok->setAutoDefault(true);
  m_cancel = kinomat::WithHandCursor(kinomat::IconTextButton(this, QStringLiteral("Annuler"), IDCANCEL, 3039));
  connect(m_ok, &QPushButton::clicked, this, &CCalculInfoPage::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CCalculInfoPage::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Group("Analyse cinématique", m_kinematic, this), 0, 0);
  grid->addWidget(Group("Analyse Statique", m_static, this), 0, 1);
  grid->addWidget(Group("Résumé", m_summary, this), 1, 0);
  auto* right = new QVBoxLayout;
  right->addWidget(m_showAtStart);
  // Both buttons alike at the right: alone, OK takes Cancel's place.
  const int width = std::max(m_ok->sizeHint().width(), m_cancel->sizeHint().width());
  m_ok->setFixedWidth(width);
  m_cancel->setFixedWidth(width);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  right->addLayout(buttons);
  grid->addLayout(right, 1, 1);
}

void CCalculInfoPage::Fill(CCondition* condition)
{
  if (condition == nullptr) return;
  std::wstring text;
  condition->GetKinematicReport(text);
  m_kinematic->setPlainText(QString::fromStdWString(text));
  condition->GetStaticReport(text);
  m_static->setPlainText(QString::fromStdWString(text));
  condition->GetMobilityReport(text);
  // The report opens with a line break the summary does without.
  m_summary->setPlainText(QString::fromStdWString(text.size() > 2 ? text.substr(2) : std::wstring()));
}

void CCalculInfoPage::SetSingleButton()
{
  m_bStartMode = false;
  m_ok->setAccessibleName(QStringLiteral("OK"));
  m_ok->setToolTip(QStringLiteral("OK"));
  m_ok->setText(QStringLiteral("OK"));
  m_cancel->hide();
}

bool CCalculInfoPage::ShowAtStart()
{
  const auto bytes = tvk::settings::GetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, kShowAtStartValue);
  if (!bytes || bytes->size() != 4) return true;
  return (*bytes)[0] != 0 || (*bytes)[1] != 0 || (*bytes)[2] != 0 || (*bytes)[3] != 0;
}

void CCalculInfoPage::SaveCheckBox()
{
  tvk::settings::SetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, kShowAtStartValue,
                           {static_cast<std::uint8_t>(m_showAtStart->isChecked() ? 1 : 0), 0, 0, 0});
}

void CCalculInfoPage::accept()
{
  SaveCheckBox();
  QDialog::accept();
}

void CCalculInfoPage::reject()
{
  if (!m_bStartMode) SaveCheckBox();
  QDialog::reject();
}
