// The trajectory consultation dialog.
#include "addin/ui/consult_trajectory.h"

#include "addin/model/mechanism.h"
#include "addin/model/result_file.h"
#include "addin/model/trajectory.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/resutilit.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/dialog_icons.h"
#include "shared/controls/buttonst.h"
#include "shared/tables/tvktable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace torvik_10102006 {

// Builds the window and its connections but shows no data: the list stays empty until
// SetTrajectory binds a trajectory. The registration comes last, once every control exists.
CDlgConsultTrajectory::CDlgConsultTrajectory(QWidget* parent)
    : CHelpDialog(17832, parent), m_pMechanism(CurrentModelContext().mechanism)
{
  m_strHelpTopic = L"hlp_dlg_consult_trajectory";
  setWindowTitle(QString::fromUtf8("Consultation de trajectoire"));
  auto* layout = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(QStringLiteral("Nom:"), this));
  m_name = Named(new QLineEdit(this), kName);
  m_name->setEnabled(false);
  nameRow->addWidget(m_name);
  layout->addLayout(nameRow);
  auto* values = new QGroupBox(QStringLiteral("Valeurs"), this);
  auto* valuesLayout = new QHBoxLayout(values);
  const char* labels[5] = {"Trajectoire", "Vitesse", "Accélération", "Accélération normale",
                           "Accélération tangentielle"};
  // One index ties box, label and table field together: box i has the identifier kPosition + i and
  // shows kFields[i] in BuildTable. Box 2, for instance, is 1167 + 2 = 1169, kAcceleration. A
  // change of order must be made in the enum, the labels and kFields alike.
  for (int i = 0; i < 5; ++i) {
    m_boxes[i] = Named(new QCheckBox(QString::fromUtf8(labels[i]), values), kPosition + i);
    valuesLayout->addWidget(m_boxes[i]);
    connect(m_boxes[i], &QCheckBox::clicked, this, InContext(m_registration.CommandContext(), [this, i] { OnQuantityClicked(kPosition + i); }));
  }
  // setChecked does not emit clicked, so OnQuantityClicked does not run here; it would reach
  // FillList before m_title and m_list are created.
  m_boxes[0]->setChecked(true);
  layout->addWidget(values);
  m_title = Named(new QLabel(this), kTitle);
  m_title->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_title);
  m_list = Named(new CTableListCtrl(this), kList);
  layout->addWidget(m_list);
  // An empty selection returns early, so the last record chosen stays in m_nRow and DrawOverlay
  // goes on marking it.
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
    std::vector<int> rows;
    if (m_list->GetSelectedListItems(1, rows) < 1 || LiveTrajectory() == nullptr) return;
    m_nRow = rows[0];
    ModelContextScope scope(m_registration.CommandContext());
    m_trajectory->ShowPosition(m_nRow);
  });
  auto* buttons = new QHBoxLayout;
  const std::pair<int, const char*> named[] = {{kFirst, "|<"}, {kPrevious, "<"}, {kNext, ">"}, {kLast, ">|"},
                                               {kCurves, "Courbes..."}, {kIdCancel, "Sortie"}, {kIdHelp, "Aide"}};
  for (auto [id, text] : named) {
    if (id == kCurves) {
      // An icon button with the hand cursor, as "Courbes..." is in every consultation.
      CButtonST* curves = AddButton(id, QString::fromUtf8(text));
      curves->SetIcon(DialogIcon(kIconConsult), DialogIcon(kIconConsult), DialogIcon(kIconConsultDisabled));
      SetHandCursor(curves);
      buttons->addWidget(curves);
      continue;
    }
    auto* button = Named(new QPushButton(QString::fromUtf8(text), this), id);
    button->setDefault(id == kIdHelp);  // Enter opens the help, as the window's template has it
    buttons->addWidget(button);
    // The init-capture copies the identifier, since a structured binding cannot be captured by
    // name in C++17.
    connect(button, &QPushButton::clicked, this,
            InContext(m_registration.CommandContext(), [this, id = id] { OnCommand(id); }));
  }
  layout->addLayout(buttons);
  m_registration.Register(this);
}

// Covers destruction without a close event, such as the parent's deletion. The child controls
// still exist at this point, so Finish can use the list.
CDlgConsultTrajectory::~CDlgConsultTrajectory() { Finish(); }

CDlgConsultTrajectory* CDlgConsultTrajectory::Open(CTrajectory* trajectory, QWidget* parent)
{
  if (trajectory == nullptr) return nullptr;
  // The parent is chosen before the constructor runs, because the constructor registers the new
  // dialog as the open one.
  QWidget* over = parent != nullptr ? parent : COpenDialog::Get();
  if (over == nullptr) over = COpenDialog::GetTabWindow();
  auto* dialog = new CDlgConsultTrajectory(over);
  // Qt deletes the dialog once it is closed, so the caller must neither delete the returned
  // pointer nor keep it beyond that.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->SetTrajectory(trajectory);
  dialog->show();
  return dialog;
}

// The pointer is stored before FillList, which reads it through BuildTable. With null, the name
// and the list are left empty.
void CDlgConsultTrajectory::SetTrajectory(CTrajectory* trajectory)
{
  m_trajectory = trajectory;
  m_guard.Hold({m_pMechanism, trajectory});
  m_name->setText(trajectory != nullptr ? QString::fromStdWString(trajectory->GetName()) : QString());
  FillList();
}

// At least one box stays set. From "Trajectoire" alone, a click on "Vitesse" leaves only
// "Vitesse"; a second click clears it and sets the other four, and the list returns to the
// position, the first box set. setChecked emits no clicked, so the loop does not call this method
// again.
void CDlgConsultTrajectory::OnQuantityClicked(int id)
{
  // The box clicked now shows its new state: set, it stands alone; cleared, the others are set.
  const bool set = m_boxes[id - kPosition]->isChecked();
  for (int i = 0; i < 5; ++i) {
    if (kPosition + i != id) m_boxes[i]->setChecked(!set);
  }
  FillList();
}

// Opens the result file anew at each call. Null also means that the trajectory or mechanism is
// gone, or that the results could not be opened.
CTvkTable* CDlgConsultTrajectory::BuildTable() const
{
  if (LiveTrajectory() == nullptr || m_pMechanism == nullptr) return nullptr;
  static const std::int32_t kFields[5] = {CTrajectory::kFieldNone, CTrajectory::kVelocity, CTrajectory::kAcceleration,
                                         CTrajectory::kNormalAcceleration, CTrajectory::kTangentialAcceleration};
  int shown = -1;
  for (int i = 0; i < 5 && shown < 0; ++i) {
    if (m_boxes[i]->isChecked()) shown = i;
  }
  if (shown < 0) return nullptr;
  CTvkResult result(m_pMechanism);
  if (!result.Open(CTvkResult::kReading)) return nullptr;
  CTvkTable* table = CTrajectory::BuildFieldTable(result, m_trajectory->GetPoint(), m_trajectory->GetResultPartName(),
                                                  m_trajectory->GetResultReferenceName(), kFields[shown]);
  // The callers read the table after this, so it must not depend on the result object, which ends
  // with this method.
  result.Close();
  return table;
}

void CDlgConsultTrajectory::FillList()
{
  ModelContextScope scope(m_registration.CommandContext());
  // Cleared before the table is built, so that a failure leaves an empty list instead of the
  // previous quantity's values.
  m_list->ResetContent();
  m_title->clear();
  std::unique_ptr<CTvkTable> table(BuildTable());
  if (!table) return;
  std::wstring title;
  m_title->setText(QString::fromStdWString(table->GetTitle(title)));
  m_list->FillFromTable(*table);
}

// Builds its own table instead of reading the list, so the curves follow the boxes as they stand
// now. The dialog is hidden while ShowGraph runs and comes back when it returns.
void CDlgConsultTrajectory::ShowCurves()
{
  ModelContextScope scope(m_registration.CommandContext());
  std::unique_ptr<CTvkTable> table(BuildTable());
  if (!table || m_pMechanism == nullptr) return;
  CCrbDataStruct* data = table->CreateDataStruct(127);
  std::wstring folder, base;
  if (m_pMechanism->GetStudyFolder(folder, base)) {
    data->m_subtitle = folder;
    data->m_title = base;
  }
  // The curve window finds the curves' data by the study's name among the block's sources.
  data->m_sourceNames.push_back(CResUtilit::StudyLabel(m_pMechanism));
  CCurvano curvano(data);
  hide();
  curvano.ShowGraph(0);
  show();
}

// The four navigation commands only move the list's selection; the itemSelectionChanged handler
// then updates m_nRow and the mark on the trajectory.
bool CDlgConsultTrajectory::OnCommand(int id)
{
  switch (id) {
    case kFirst: m_list->SelectListItem(0); return true;
    case kPrevious: m_list->SelectPreviousListItem(); return true;
    case kNext: m_list->SelectNextListItem(); return true;
    case kLast: m_list->SelectLastListItem(); return true;
    case kCurves: ShowCurves(); return true;
    case kIdOk:
    case kIdCancel: close(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// Marks the last chosen record again. Row -1 means none: the state before a first selection and
// after Finish.
void CDlgConsultTrajectory::DrawOverlay()
{
  if (LiveTrajectory() != nullptr && m_nRow >= 0) m_trajectory->ShowPosition(m_nRow);
}

void CDlgConsultTrajectory::closeEvent(QCloseEvent* event)
{
  Finish();
  CHelpDialog::closeEvent(event);
}

// Only compares addresses, never using the object itself. Once a pointer is null, BuildTable
// returns null and Finish skips the drawing.
void CDlgConsultTrajectory::ForgetObject(const CTvkObject* object)
{
  if (object == m_pMechanism) m_pMechanism = nullptr;
  if (object == m_trajectory) m_trajectory = nullptr;
}

CTrajectory* CDlgConsultTrajectory::LiveTrajectory() const
{
  return m_trajectory != nullptr && CTvkObject::IsValid(m_trajectory) ? m_trajectory : nullptr;
}

// Runs once, from closeEvent or the destructor, whichever comes first; m_finished turns the later
// call into a no-op.
void CDlgConsultTrajectory::Finish()
{
  if (m_finished) return;
  m_finished = true;
  // Cut first, so that a selection change while the window goes away cannot set m_nRow or mark a
  // record again.
  m_list->disconnect(this);
  m_nRow = -1;
  if (LiveTrajectory() != nullptr) {
    ModelContextScope scope(m_registration.CommandContext());
    m_trajectory->ShowPosition(-1);
  }
  // Released last, because the scope above takes its context from the registration.
  m_registration.Release();
}

}  // namespace torvik_10102006
