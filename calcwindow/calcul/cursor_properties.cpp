// "Propriétés Curseur": its controls, the checks of OK with the advised increment, "Raz" and
// help; and the law cell's editor that opens it.
#include "calcwindow/calcul/cursor_properties.h"

#include "calcwindow/calcul/icon_button.h"
#include "shared/controls/buttonst.h"

#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/placement.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/num_edit.h"
#include "numeric_controls/say.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

/// A group box of radio buttons numbered from firstId, one per text; the group's ids are the
/// choices' values (0, 1, ...).
QGroupBox* RadioGroup(QWidget* parent, const char* title, int firstId, std::initializer_list<const char*> texts,
                      QButtonGroup*& group)
{
  // The box is the Qt parent of the radios and of the button group, so the pointer handed back
  // through `group` is valid only as long as the box lives.
  auto* box = new QGroupBox(QString::fromUtf8(title), parent);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  int value = 0;
  for (const char* text : texts) {
    // Control ids run on from firstId while the group ids start at 0. With firstId 1263 the third
    // filter gets control id 1265 and group id 2, the value SetInput selects and CheckedIn reads
    // back.
    auto* radio = kinomat::Identified(new QRadioButton(QString::fromUtf8(text), box), firstId + value);
    group->addButton(radio, value++);
    layout->addWidget(radio);
  }
  return box;
}

// A refusal in a plain box with its OK button.
void Say(const std::wstring& text)
{
  kinomat::Say(text, tvk::ui::MessageIcon::None);
}

/// Whether an edit holds a usable number; when not, it is marked, takes the focus and the
/// user is told which field and why.
bool Usable(QWidget& edit)
{
  const std::wstring refusal = kinomat::CheckField(edit);
  if (refusal.empty()) return true;
  // An edit of another class makes the cast null; it only takes the focus and the message.
  if (auto* formula = qobject_cast<CDoubleEdit*>(&edit)) formula->ForceError();
  edit.setFocus();
  Say(refusal);
  return false;
}

}  // namespace

const wchar_t* const CScrollBarPropertyDlg::kPlacementValue = L"ScrollBarProperty Placement";

// The control pointers have no initial value in the class, so each must be set here before another
// method runs; the three button groups are set through RadioGroup's last argument. The settings
// themselves come later, with SetInput.
CScrollBarPropertyDlg::CScrollBarPropertyDlg(QWidget* parent) : QDialog(parent)
{
  kinomat::SetControlId(this, IDD);
  setWindowTitle(QString::fromUtf8("Propriétés Curseur"));
  m_initial = kinomat::Identified(new CDoubleEdit(this), IDC_INITIAL);
  // For display only: accept compares with m_initialValue and does not read this edit back.
  m_initial->setEnabled(false);
  m_minimum = kinomat::Identified(new CDoubleEdit(this), IDC_MINIMUM);
  m_maximum = kinomat::Identified(new CDoubleEdit(this), IDC_MAXIMUM);
  m_increment = kinomat::Identified(new CDoubleEdit(this), IDC_INCREMENT);
  m_steps = kinomat::Identified(new CIntegerEdit(this), IDC_STEPS);
  m_elastic = kinomat::Identified(new QCheckBox(QString::fromUtf8("Mode élastique"), this), IDC_ELASTIC);
  m_timeConstant = kinomat::Identified(new CNumEdit(this), IDC_TIME_CONSTANT);
  m_spin = kinomat::Identified(new CNumSpinCtrl(this), IDC_SPIN);

  kinomat::SetField(m_minimum, L"Minimum");
  kinomat::SetField(m_maximum, L"Maximum");
  kinomat::SetField(m_increment, L"Incrément");
  kinomat::SetField(m_steps, L"Nbre de pas", kinomat::kCount);
  // The same two constants bound the spin below and the clamps in SetInput and accept, so a new
  // limit belongs in the constants, not here.
  kinomat::SetField(m_timeConstant, L"Constante de temps",
                    kinomat::FieldRange{kFewestTimeSteps, kMostTimeSteps, false, true});
  auto* values = new QGridLayout;
  int row = 0;
  // The first pair spells out its type because the edits are of different classes: the braced list
  // needs one element type, and QWidget* fits them all.
  for (auto [text, edit] : {std::pair<const char*, QWidget*>{"Valeur initiale", m_initial}, {"Minimum", m_minimum},
                            {"Maximum", m_maximum}, {"Incrément", m_increment}, {"Nbre de pas", m_steps}}) {
    values->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0);
    values->addWidget(edit, row++, 1);
  }
  // After the five pairs row is 5, so the check box takes the line below them, across both
  // columns.
  values->addWidget(m_elastic, row, 0, 1, 2);

  QGroupBox* filter = RadioGroup(this, "Filtre", IDC_FILTER, {"Aucun", "Ordre 1", "Ordre 2"}, m_filters);
  auto* constant = new QHBoxLayout;
  constant->addWidget(new QLabel(QString::fromUtf8("Constante de temps"), filter));
  // The arrows against their edit, as a buddy spin stands; the edit as wide as its numbers
  // (a few digits), not the group.
  m_timeConstant->setFixedWidth(m_timeConstant->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
  auto* buddy = new QHBoxLayout;
  buddy->setSpacing(0);
  buddy->addWidget(m_timeConstant);
  buddy->addWidget(m_spin);
  constant->addLayout(buddy);
  constant->addStretch(1);
  // The cast holds because RadioGroup gives its box a QVBoxLayout; another layout there would have
  // to change this line too. The time constant lands below the three filter radios.
  static_cast<QVBoxLayout*>(filter->layout())->addLayout(constant);
  QGroupBox* axes = RadioGroup(this, "Axe manette associé", IDC_AXIS, {"Aucun", "Jx", "Jy", "Jz"}, m_axes);
  m_movementGroup = RadioGroup(this, "Mouvement", IDC_MOVEMENT, {"Position", "Vitesse"}, m_movements);
  kinomat::SetControlId(m_movementGroup, IDC_MOVEMENT_GROUP);
  // idClicked follows a click, not setChecked, which is why SetInput refreshes the unit itself.
  connect(m_movements, &QButtonGroup::idClicked, this, [this](int) { ShowMovementUnit(); });

  auto* buttons = new QHBoxLayout;
  auto button = [this, buttons](const char* text, int id, int icon) {
    QPushButton* b = kinomat::IconTextButton(this, QString::fromUtf8(text), id, icon);
    buttons->addWidget(b);
    return b;
  };
  // OK, Annuler and Raz can close the dialog; Aide leaves it open with its contents untouched.
  connect(button("OK", IDOK, 3047), &QPushButton::clicked, this, &CScrollBarPropertyDlg::accept);
  connect(button("Annuler", IDCANCEL, 3039), &QPushButton::clicked, this, &CScrollBarPropertyDlg::reject);
  connect(button("Raz", IDC_RESET, 3057), &QPushButton::clicked, this, &CScrollBarPropertyDlg::Reset);
  connect(button("Aide", IDC_HELP, 3061), &QPushButton::clicked, this,
          [] { kinomat::ShowHelpTopic(CScrollBarPropertyDlg::kHelpTopic); });

  auto* grid = new QGridLayout(this);
  grid->addLayout(values, 0, 0);
  grid->addWidget(filter, 0, 1);
  grid->addWidget(axes, 1, 0);
  grid->addWidget(m_movementGroup, 1, 1);
  grid->addLayout(buttons, 2, 0, 1, 2);

  m_spin->SetBuddy(m_timeConstant);
  m_spin->SetRange(kFewestTimeSteps, kMostTimeSteps);
  m_spin->SetDelta(1);
  m_timeConstant->SetNumDecimals(0);
  // Without a stored placement the dialog keeps the position and size Qt gives it.
  if (const auto placement = kinomat::ReadPlacement(CCalculCfgPage::kSettingsKey, kPlacementValue)) {
    kinomat::ApplyPlacement(*this, *placement, false);
  }
}

CScrollBarPropertyDlg::~CScrollBarPropertyDlg()
{
  // The destructor runs however the dialog was closed, so the placement is kept after Annuler as
  // well.
  kinomat::WritePlacement(CCalculCfgPage::kSettingsKey, kPlacementValue, *this);
}

// To be called before the dialog is run: accept checks the range against m_initialValue, and the
// title of the movement group depends on m_componentBit.
void CScrollBarPropertyDlg::SetInput(double initial, const kinomat::CursorSettings& s, int componentBit)
{
  m_initialValue = initial;
  m_componentBit = componentBit;
  *m_initial = initial;
  *m_minimum = s.minimum;
  *m_maximum = s.maximum;
  *m_increment = s.increment;
  *m_steps = s.steps;
  m_elastic->setChecked(s.elastic);
  for (auto [group, value] : {std::pair{m_filters, s.filter}, {m_axes, s.axis}, {m_movements, s.movement}}) {
    // The settings may come from a text with any integer in it. A filter of 7 has no button and
    // selects nothing; a group left with no choice is read as 0 by CheckedIn.
    if (QAbstractButton* radio = group->button(value)) radio->setChecked(true);
  }
  // The parsed time constant is not limited either: 0 is shown as 1 and 5000 as 1000.
  m_spin->SetPos(std::clamp(s.timeConstant, kFewestTimeSteps, kMostTimeSteps));
  ShowMovementUnit();
}

// checkedId is -1 when no radio is checked; that counts as 0, the first choice of the group.
int CScrollBarPropertyDlg::CheckedIn(const QButtonGroup& group) const { return std::max(group.checkedId(), 0); }

void CScrollBarPropertyDlg::ShowMovementUnit()
{
  // Reads the radio as it stands now, so the selection must be made before the call. Component bit
  // 2 with "Vitesse" gives "Mouvement ( tr/min )".
  const std::wstring unit = kinomat::CursorUnit(m_componentBit, CheckedIn(*m_movements));
  m_movementGroup->setTitle(QStringLiteral("Mouvement ( %1 )").arg(QString::fromStdWString(unit)));
}

// Each refusal returns without calling QDialog::accept, which keeps the dialog open with the
// user's entries. m_result is written only once all checks have passed, just before closing.
void CScrollBarPropertyDlg::accept()
{
  // The first unusable field ends the attempt, so the user gets one message at a time, in this
  // order. The conversions below rely on all five having passed.
  for (QWidget* edit : std::initializer_list<QWidget*>{m_minimum, m_maximum, m_increment, m_steps, m_timeConstant}) {
    if (!Usable(*edit)) return;
  }
  kinomat::CursorSettings s;
  s.minimum = *m_minimum;
  s.maximum = *m_maximum;
  s.increment = *m_increment;
  s.steps = static_cast<int>(*m_steps);
  s.elastic = m_elastic->isChecked();
  s.filter = CheckedIn(*m_filters);
  s.axis = CheckedIn(*m_axes);
  s.movement = CheckedIn(*m_movements);
  const kinomat::CursorCheck check = kinomat::CheckCursorSettings(m_initialValue, s);
  // With a range of 0 to 100, an increment of 1 and 20 steps, 100 increments do not fit in 20
  // steps. The advised increment is 100 * 2 / 20 = 10, and Yes puts it into both the settings and
  // the edit.
  if (check == kinomat::CursorCheck::FewSteps) {
    const double advised = kinomat::AdvisedIncrement(s);
    const auto answer = kinomat::Say(kinomat::AdvisedIncrementQuestion(advised), tvk::ui::MessageIcon::None,
                                      tvk::ui::ButtonYes | tvk::ui::ButtonNo);
    // Any answer but Yes returns to the dialog with the user's increment unchanged.
    if (answer != tvk::ui::ButtonYes) return;
    s.increment = advised;
    *m_increment = advised;
  } else if (check != kinomat::CursorCheck::Ok) {
    Say(kinomat::CursorCheckText(check));
    return;
  }
  // Taken from the spin rather than from its edit, rounded to the nearest whole step. It is filled
  // in after the check because CheckCursorSettings does not look at it.
  s.timeConstant = std::clamp(static_cast<int>(std::lround(m_spin->GetPos())), kFewestTimeSteps, kMostTimeSteps);
  m_result = kinomat::FormatCursorSettings(s);
  QDialog::accept();
}

// Closes as accepted without checking a field: Run then takes over the empty text, whereas Annuler
// would leave the cell's text as it was.
void CScrollBarPropertyDlg::Reset()
{
  m_result.clear();
  QDialog::accept();
}

CInPlaceScrollBarEdit::CInPlaceScrollBarEdit(QWidget* parent, const QRect& cell, int id, int row, int column,
                                             const std::wstring& text, double currentValue, int componentBit)
    : QLineEdit(QString::fromStdWString(text), parent),
      m_row(row),
      m_column(column),
      m_currentValue(currentValue),
      m_componentBit(componentBit)
{
  kinomat::SetControlId(this, id);
  setGeometry(cell);
  // The user cannot type here; the text changes only when Run takes over the dialog's result.
  setReadOnly(true);
  // Qt does not show a child created after its parent became visible unless asked to.
  show();
}

void CInPlaceScrollBarEdit::Run()
{
  // deleteLater leaves the object alive for a while after the end; this keeps a further call from
  // opening the dialog and sending endLabelEdit again.
  if (m_ended) return;
  kinomat::CursorSettings s = kinomat::ParseCursorSettings(text().toStdWString()).value_or(kinomat::CursorSettings{});
  // A current value of 120 with the default range 0 to 100 gives 0 to 120. Without the widening,
  // OK would refuse the range for a value the user cannot edit in the dialog.
  s.minimum = std::min(m_currentValue, s.minimum);
  s.maximum = std::max(m_currentValue, s.maximum);
  {
    // The block destroys the dialog, which stores its placement, before the grid is told of the
    // end.
    CScrollBarPropertyDlg dialog(this);
    dialog.SetInput(m_currentValue, s, m_componentBit);
    if (kinomat::RunModal(dialog) == QDialog::Accepted) setText(QString::fromStdWString(dialog.GetResult()));
  }
  m_ended = true;
  // Sent after a cancel too, then with the text the cell came with. Deletion is deferred so that
  // the receivers and this method can finish with the object still alive.
  emit endLabelEdit(kinomat::ControlId(this), m_row, m_column, text(), 0);
  deleteLater();
}
