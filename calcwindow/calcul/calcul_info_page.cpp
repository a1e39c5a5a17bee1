// The analysis dialog's texts, buttons and its start-up setting.
#include "calcwindow/calcul/calcul_info_page.h"

#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/dialog_units.h"
#include "calcwindow/calcul/icon_button.h"
#include "shared/controls/buttonst.h"
#include "numeric_controls/control_id.h"
#include "platform/settings/settings.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QPushButton>
#include <QVBoxLayout>

// The analysis dialog shows three read-only reports taken from a condition and stores one check
// box in the user's settings. The constructor builds the controls at fixed proportions, Fill
// replaces the texts, and FitTexts then enlarges the groups whose text would scroll. Fitting needs
// real widget sizes, so it runs when the dialog is shown, and from Fill only when it is already
// visible. SetSingleButton clears the start-mode flag, which changes both the buttons and whether
// reject stores the check box.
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
  // The same wide string is the check box's label and the name of its stored value, so rewording
  // the label would orphan the settings already saved.
  m_showAtStart = new QCheckBox(QString::fromStdWString(kShowAtStartValue), this);
  kinomat::SetControlId(m_showAtStart, IDC_SHOW_AT_START);
  m_showAtStart->setChecked(ShowAtStart());
  m_ok = kinomat::WithHandCursor(kinomat::IconTextButton(this, QStringLiteral("Continuer"), IDOK, 3047));
  m_ok->setAutoDefault(true);
  m_cancel = kinomat::WithHandCursor(kinomat::IconTextButton(this, QStringLiteral("Annuler"), IDCANCEL, 3039));
  // Both buttons go through the overrides below, which decide about saving the check box before
  // the dialog closes.
  connect(m_ok, &QPushButton::clicked, this, &CCalculInfoPage::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CCalculInfoPage::reject);

  // The template's proportions: 353 x 159 dialog units, the analyses' groups 101 units high
  // over the summary's 39, the two columns alike.
  auto* grid = new QGridLayout(this);
  const int analysisHeight = kinomat::DialogUnitsToPixels(*this, 0, 101).height();
  const int summaryHeight = kinomat::DialogUnitsToPixels(*this, 0, 39).height();
  const struct {
    const char* title;
    QPlainTextEdit* edit;
    int row, column, height;
  } groups[] = {{"Analyse cinématique", m_kinematic, 0, 0, analysisHeight},
                {"Analyse Statique", m_static, 0, 1, analysisHeight},
                {"Résumé", m_summary, 1, 0, summaryHeight}};
  for (const auto& g : groups) {
    // Ignoring the edits' own height hints leaves the row heights to the groups' minimums and the
    // row stretches.
    g.edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    QGroupBox* box = Group(g.title, g.edit, this);
    box->setMinimumHeight(g.height);
    grid->addWidget(box, g.row, g.column);
    // FitTexts needs the groups later: row 1 holds only the summary, and in row 0 the column
    // serves as the array index.
    if (g.row == 1)
      m_summaryGroup = box;
    else
      m_analysisGroups[g.column] = box;
  }
  grid->setRowStretch(0, 101);
  grid->setRowStretch(1, 39);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  resize(kinomat::DialogUnitsToPixels(*this, 353, 159).expandedTo(minimumSizeHint()));
  auto* right = new QVBoxLayout;
  right->addWidget(m_showAtStart);
  // Both buttons alike at the right: alone, OK takes Cancel's place.
  const int width = std::max(m_ok->sizeHint().width(), m_cancel->sizeHint().width());
  m_ok->setFixedWidth(width);
  m_cancel->setFixedWidth(width);
  auto* buttons = new QHBoxLayout;
  // The stretch pushes the buttons right; a hidden button takes no room in the layout, so OK
  // slides into Cancel's place.
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  right->addLayout(buttons);
  grid->addLayout(right, 1, 1);
}

// A null condition leaves the texts as they were.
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
  // Before the first show the widths are not final, so the fitting is left to showEvent.
  if (isVisible()) FitTexts();
}

void CCalculInfoPage::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  FitTexts();
}

void CCalculInfoPage::FitTexts()
{
  // Pending layout changes are applied first, otherwise the viewports measured below could have
  // outdated sizes.
  layout()->activate();
  // The height each text needs at its edit's width, against the height its edit has.
  auto missing = [](const QPlainTextEdit* edit) {
    // A scratch document does the measuring because the plain text edit's own layout counts its
    // height in lines, not pixels.
    QTextDocument document;
    document.setDefaultFont(edit->font());
    document.setDocumentMargin(edit->document()->documentMargin());
    document.setPlainText(edit->toPlainText());
    // Wrapping at the viewport's width makes lineCount include the wrapped lines.
    document.setTextWidth(edit->viewport()->width());
    document.documentLayout()->documentSize();  // lays the lines out
    // The edit shows whole lines a line spacing apart, between its document's margins, and
    // scrolls unless a part of a line more stays free below the last one.
    const double needed = (document.lineCount() + 1) * QFontMetricsF(edit->font()).lineSpacing() +
                          2 * document.documentMargin();
    // With 10 lines, a spacing of 16 and margins of 4, 11 * 16 + 8 = 184 pixels are needed; a
    // viewport of 150 lacks 34, and a taller one gives 0.
    return std::max(0, static_cast<int>(std::ceil(needed)) - edit->viewport()->height());
  };
  // The two analyses share a row, so the larger shortage applies to both.
  const int analyses = std::max(missing(m_kinematic), missing(m_static));
  const int summary = missing(m_summary);
  if (analyses == 0 && summary == 0) return;
  // Minimums start from the present height: a group of 200 lacking 34 gets 234. A shortage of 0
  // pins the present height, so the other row cannot grow at its expense.
  for (QWidget* group : m_analysisGroups) group->setMinimumHeight(group->height() + analyses);
  m_summaryGroup->setMinimumHeight(m_summaryGroup->height() + summary);
  resize(size().expandedTo(minimumSizeHint()));
  layout()->activate();
}

// Clearing the flag makes reject store the check box too. Cancel is hidden, not deleted, and
// Escape still ends in reject.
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
  // A missing value or one of another size counts as ticked, so the dialog appears until the user
  // has turned it off.
  if (!bytes || bytes->size() != 4) return true;
  return (*bytes)[0] != 0 || (*bytes)[1] != 0 || (*bytes)[2] != 0 || (*bytes)[3] != 0;
}

void CCalculInfoPage::SaveCheckBox()
{
  // Four bytes, lowest first, match the size ShowAtStart requires; with another size an unticked
  // box would read back as ticked.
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
  // Cancelling in start mode drops a change made to the check box.
  if (!m_bStartMode) SaveCheckBox();
  QDialog::reject();
}
