// The trajectory definition dialog and the vector scale dialog.
#include "addin/ui/trajectory_dlg.h"

#include "addin/cad/assembly.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/model/trajectory.h"
#include "addin/services/commands.h"
#include "addin/services/dyn_params.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/position_group.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/regkey.h"

#include <QCheckBox>

#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <utility>

namespace torvik_10102006 {

namespace {

// Defines the trajectory of a point of one part as seen from another, with a live preview, and in
// a second dialog sets the scaling of trajectory vectors. GetInstance opens the single definition
// dialog held in g_instance, and SetTrajectory then loads it. Changes of part, entity or field
// pass through RebuildPreview, which reads m_result, and DrawOverlay draws what it built. OnOK
// writes the values into the trajectory and OnCancel drops them; both close the dialog, and Finish
// puts back what the constructor changed in the mechanism and the assembly. CTrajFactorDlg writes
// to the shared CDynParams while the user edits and restores the saved values on cancel.
CTrajectoryDlg* g_instance = nullptr;

// In a motion record one leading value is followed by 28 for each part: 16 that ShowPosition reads
// from 1 + 28p, then 12 that PlacementInRecord reads from 17 + 28p. For part 2 they start at 57
// and 73.
constexpr std::size_t kValuesPerPart = 28;

void Message(const wchar_t* text)
{
  CurrentModelContext().ShowMessage(text, tvk::ui::MessageIcon::Error);
}

// Null for no mechanism, an empty name or an unknown one, so Validate can test both edits with a
// single call each.
CPart* ActivePart(CMechanism* mechanism, const std::wstring& name)
{
  if (mechanism == nullptr || name.empty()) return nullptr;
  return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE));
}

}  // namespace

// ---- the definition dialog ----

CTrajectoryDlg::CTrajectoryDlg(QWidget* parent)
    : CHelpDialog(17963, parent),
      m_pMechanism(CurrentModelContext().mechanism),
      m_assembly(CurrentModelContext().assembly)
{
  m_strHelpTopic = L"hlp_dlg_define_trajectory";
  setWindowTitle(QStringLiteral("Trajectoire"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QString::fromUtf8("Pièce de base"), this), 0, 0);
  m_referenceEdit = Named(new CColorEdit(this), kReference);
  grid->addWidget(m_referenceEdit, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("Pièce associée"), this), 1, 0);
  m_pointEdit = Named(new CColorEdit(this), kPointPart);
  grid->addWidget(m_pointEdit, 1, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("Point de passage"), this), 2, 0);
  m_entityList = Named(new CSymbolList(this), kEntities);
  m_entityList->ShowIcons(true);
  m_entityList->EnableDeleteKey(true);
  grid->addWidget(m_entityList, 2, 1);
  layout->addLayout(grid);
  m_positions = new CPositionGroup(this);
  layout->addWidget(m_positions);
  auto* buttons = new QHBoxLayout;
  auto* expand = Named(new CButtonST(this), kOptions);
  expand->setFixedWidth(28);
  expand->SetBtnCursor();
  buttons->addWidget(expand);
  buttons->addStretch(1);
  auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), kIdOk);
  auto* cancel = Named(new QPushButton(QStringLiteral("Annuler"), this), kIdCancel);
  auto* help = Named(new QPushButton(QStringLiteral("Aide"), this), kIdHelp);
  for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // The capture id = id makes a copy, because a structured binding cannot be captured by its plain
  // name before C++20.
  for (auto [button, id] : {std::pair{ok, int(kIdOk)}, std::pair{cancel, int(kIdCancel)}, std::pair{help, int(kIdHelp)}})
    connect(button, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this, id = id] { OnCommand(id); }));
  auto* collapsedMarker = Named(new QFrame(this), kCollapsedMarker);
  collapsedMarker->setFrameShape(QFrame::HLine);
  layout->addWidget(collapsedMarker);

  // The options: the colours, the field and its scale.
  auto* lower = new QWidget(this);
  auto* options = new QGridLayout(lower);
  options->setContentsMargins(0, 0, 0, 0);
  options->addWidget(new QLabel(QStringLiteral("Couleur"), lower), 0, 0);
  m_colour = Named(new CColourPickerXP(lower), kColour);
  options->addWidget(m_colour, 0, 1);
  options->addWidget(new QLabel(QString::fromUtf8("Champ à afficher"), lower), 1, 0);
  m_field = Named(new QComboBox(lower), kField);
  options->addWidget(m_field, 1, 1);
  m_vectorColour = Named(new CColourPickerXP(lower), kVectorColour);
  options->addWidget(m_vectorColour, 1, 2);
  options->addWidget(new QLabel(QStringLiteral("Echelle"), lower), 2, 0);
  // The scale 0 to 100, its arrows stepping by 0.1 the number its edit holds.
  m_scale = MakeNumberEdit(lower, kScale, kScaleSpin, 1.0, 0.0, kMaxScale, 0.1, options, 2, 1);
  m_scale->SetNumDecimals(6);
  m_scale->SetValue(1.0);
  // The name and range given here are what CheckField works from when CheckScale refuses a text.
  kinomat::SetField(m_scale, kScaleName, {0.0, kMaxScale});
  m_scaleSpin = lower->findChild<CNumSpinCtrl*>(QString::number(kScaleSpin));
  auto* expandedMarker = Named(new QFrame(lower), kExpandedMarker);
  expandedMarker->setFrameShape(QFrame::HLine);
  options->addWidget(expandedMarker, 3, 0, 1, 3);
  layout->addWidget(lower);
  m_expander.Initialize(this, expand, collapsedMarker, expandedMarker, lower, false);

  // The type is stored as the item's data, so SelectedField does not depend on the order of the
  // texts. Entry 0 is the exception: it is treated as no field at all.
  for (std::int32_t type : CTrajectory::kFieldTypes) {
    m_field->addItem(QString::fromStdWString(CTrajectory::GetFieldName(type)), type);
  }
  // This is connected after the items are added, since filling an empty combo box changes its
  // current index and would run the handler too early.
  connect(m_field, &QComboBox::currentIndexChanged, this, [this] {
    ModelContextScope scope(m_registration.CommandContext());
    UpdateFieldControls();
    RebuildPreview();
    if (m_assembly != nullptr) m_assembly->Redraw();
  });
  connect(m_scale, &QLineEdit::textChanged, this, InContext(m_registration.CommandContext(), [this] {
    // A text that is no scale yet (a number being typed) changes nothing.
    if (m_scale->IsValid() != CNumEdit::kValid) return;
    // A new scale needs no new tables: the arrows are rebuilt from the ones RebuildPreview left.
    m_previewScale = m_scale->GetValue();
    CTrajectory::BuildDisplay(m_previewPositions.get(), m_previewVectors.get(), m_previewScale, m_polyline, m_arrows);
    if (m_assembly != nullptr) m_assembly->Redraw();
  }));
  // The names are read when editing ends, so a name half typed does not rebuild the tables.
  connect(m_referenceEdit, &QLineEdit::editingFinished, this, InContext(m_registration.CommandContext(), [this] { OnPartsChanged(); }));
  connect(m_pointEdit, &QLineEdit::editingFinished, this, InContext(m_registration.CommandContext(), [this] { OnPartsChanged(); }));
  m_referenceEdit->installEventFilter(this);
  m_pointEdit->installEventFilter(this);
  m_entityList->installEventFilter(this);
  connect(m_entityList, &CSymbolList::deleted, this, InContext(m_registration.CommandContext(), [this](int, CSymbolList*) { OnEntitiesDeleted(); }));
  m_positions->onPosition = [this](int index) { ShowPosition(index); };
  m_positions->onAnimation = [this](bool running) { m_registration.SetAnimation(running ? 1 : 0); };

  m_registration.Register(this);

  // The mechanism's own drawing is switched off: the preview alone is drawn.
  if (m_pMechanism != nullptr) {
    // The setters return the former states, which Finish passes back to them.
    m_switches[0] = m_pMechanism->SetShowSymbols(FALSE);
    m_switches[1] = m_pMechanism->SetDisplayFlagB(FALSE);
    m_switches[2] = m_pMechanism->SetShowTrajectories(FALSE);
    m_pMechanism->SetResultDialogOpen(true);
    CColPart& parts = m_pMechanism->GetParts();
    for (int i = 0; i < parts.GetCount(); ++i) {
      auto* part = dynamic_cast<CPart*>(parts.GetAt(i));
      std::array<double, 16> placement{};
      std::wstring component;
      if (part != nullptr && m_assembly != nullptr &&
          m_assembly->GetComponentPlacement(part->GetComponentName(), placement)) {
        component = part->GetComponentName();
      }
      // An entry is added for each part, with an empty name and a zero placement when no component
      // was found. This keeps index p here equal to the part's index in the motion table.
      m_components.push_back(component);
      m_saved.push_back(placement);
    }
    m_result = std::make_unique<CTvkResult>(m_pMechanism);
    // The dialog stays open without results, but RebuildPreview then returns false and the
    // positions stay disabled.
    if (!m_result->Open(CTvkResult::kReading)) {
      m_result.reset();
      Message(kStoreFailed);
    }
  }
  // An increment of 0 or less is raised to 1.
  m_positions->SetInterval(m_pMechanism != nullptr ? std::max(1, m_pMechanism->GetDisplayIncrement()) : 1);
  m_positions->setEnabled(false);
  UpdateFieldControls();
  // The entity list receives the CAD selection first, and has the focus when the window
  // opens (an edit taking it would take the first pick); neither part edit is active.
  SetSelectionReceiver(kEntities);
  m_entityList->setFocus(Qt::OtherFocusReason);
}

// Covers a dialog destroyed without having been closed. After a normal close m_finished is already
// set and Finish returns at once.
CTrajectoryDlg::~CTrajectoryDlg()
{
  Finish();
  if (g_instance == this) g_instance = nullptr;
}

CTrajectoryDlg* CTrajectoryDlg::Current() { return g_instance; }

CTrajectoryDlg* CTrajectoryDlg::GetInstance(QWidget* parent)
{
  // A second call returns the open dialog and ignores its parent argument. With another dialog
  // open or no mechanism the result is null, which the caller has to test.
  if (g_instance != nullptr) return g_instance;
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen || context.mechanism == nullptr) return nullptr;
  g_instance = new CTrajectoryDlg(parent != nullptr ? parent : COpenDialog::GetTabWindow());
  // The object deletes itself on close. Finish clears g_instance on the way, so no pointer to the
  // deleted dialog remains.
  g_instance->setAttribute(Qt::WA_DeleteOnClose);
  g_instance->show();
  return g_instance;
}

bool CTrajectoryDlg::OnInitDialog()
{
  return CHelpDialog::OnInitDialog();
}

void CTrajectoryDlg::SetTrajectory(CTrajectory* trajectory, bool edit)
{
  if (trajectory == nullptr) return;
  m_edit = edit;
  m_trajectory = trajectory;
  // A new trajectory belongs to the dialog from here on: OnOK hands it to the mechanism, and any
  // other way out deletes it.
  if (!edit) m_owned.reset(trajectory);
  // The visibility is read before the trajectory is hidden, because OnCancel and Finish restore
  // this value. Hiding it keeps the old drawing from showing beside the preview.
  m_wasVisible = trajectory->IsVisible();
  trajectory->SetVisible(FALSE);
  LoadFromTrajectory();
  // A new trajectory is the dialog's own until OK: only one of the mechanism is held.
  m_guard.Hold({edit ? trajectory : nullptr});
}

void CTrajectoryDlg::ForgetTrajectory(const CTvkObject* object)
{
  // Once the pointer is dropped, OnOK does nothing and neither OnCancel nor Finish touches the
  // object.
  if (object == m_trajectory) m_trajectory = nullptr;
}

void CTrajectoryDlg::LoadFromTrajectory()
{
  CTrajectory& t = *m_trajectory;
  *m_pointEdit = t.GetPartName().c_str();
  std::wstring reference = t.GetReferencePartName();
  // A trajectory without a reference part starts from the mechanism's first part.
  if (reference.empty() && m_pMechanism != nullptr && m_pMechanism->GetParts().GetCount() > 0) {
    reference = m_pMechanism->GetParts().GetAt(0)->GetName();
  }
  *m_referenceEdit = reference.c_str();
  m_colour->SetColor(t.GetColour());
  m_colour->SetCustomText(L"Plus de couleurs...");
  m_vectorColour->SetColor(t.GetVectorColour());
  m_vectorColour->SetCustomText(L"Plus de couleurs...");
  const int index = m_field->findData(t.GetFieldType());
  {
    // The signal is blocked so that the handler does not build a preview before the point and the
    // entities have been loaded. A type missing from the list falls back to entry 0.
    const QSignalBlocker block(m_field);
    m_field->setCurrentIndex(index >= 0 ? index : 0);
  }
  {
    const QSignalBlocker block(m_scale);
    m_scale->SetValue(t.GetScale());
  }
  // The edit's signal was blocked above, so the preview scale its handler would have set is copied
  // by hand.
  m_previewScale = t.GetScale();
  const CTvkPoint3d point = t.GetPoint();
  m_point = {point.x, point.y, point.z};
  m_entities = t.GetEntityNames();
  AnalyseEntities();
  RebuildMotionTable();
  if (!t.GetPartName().empty() && !m_selected.empty()) MovePoint(m_point, false);
  FillEntityList();
  UpdateFieldControls();
  // The preview is built once, at the end, when the controls and the point have their values.
  OnPartsChanged();
}

void CTrajectoryDlg::AnalyseEntities()
{
  // The point stands on the analysis's entity: only its name is held, and with no point found
  // none is, the other picks staying listed unchecked.
  m_selected.clear();
  if (m_entities.empty() || m_assembly == nullptr) return;
  std::vector<std::uint16_t> flags(m_entities.size(), 1);
  std::vector<std::array<double, 3>> points;
  if (m_assembly->AnalysePoints({}, m_entities, flags, points) > 0 && !points.empty()) {
    // Of the points found, the first is the one taken.
    m_point = points[0];
    m_selected = KeptNames(*m_assembly, m_entities);
  }
}

void CTrajectoryDlg::FillEntityList()
{
  m_entityList->DeleteAllItems();
  for (std::size_t i = 0; i < m_entities.size(); ++i) {
    // The stored name is the starting text, so a row still has one when there is no assembly to
    // ask.
    std::wstring text = m_entities[i];
    if (m_assembly != nullptr) m_assembly->GetEntityDisplayText(m_entities[i], text);
    const int row = m_entityList->AddItem(text);
    // The row carries its index in m_entities, which OnEntitiesDeleted uses to find the names to
    // drop.
    m_entityList->SetItemValue(row, static_cast<int>(i));
    m_entityList->SetItemChecked(row, std::find(m_selected.begin(), m_selected.end(), m_entities[i]) != m_selected.end());
  }
  // The model shows the entities selected while the dialog lives.
  if (m_assembly != nullptr && (m_highlighted || !m_entities.empty())) {
    // A CAD program may report this selection as the user's: it is not picked again.
    const bool wasHighlighting = std::exchange(m_highlighting, true);
    m_assembly->HighlightEntities(m_entities, false);
    m_highlighting = wasHighlighting;
    // Remembered so that a list emptied later still sends an empty selection to the model, and so
    // that Finish knows there is a highlight to clear.
    m_highlighted = !m_entities.empty();
  }
}

// Gives 0 for the first entry and for no entry, the value that RebuildPreview takes as having no
// vectors to draw.
std::int32_t CTrajectoryDlg::SelectedField() const
{
  return m_field->currentIndex() > 0 ? m_field->currentData().toInt() : 0;
}

void CTrajectoryDlg::UpdateFieldControls()
{
  const bool field = m_field->currentIndex() > 0;
  m_vectorColour->setEnabled(field);
  // The arrows carry their edit with them.
  m_scaleSpin->setEnabled(field);
  // CheckScale looks at this state: a disabled scale is not checked on OK.
  m_scale->setEnabled(field);
}

// The comparison is exact, unlike FindByName with FALSE in ActivePart. The index found is also the
// part's block in the motion table, and -1 means not found.
int CTrajectoryDlg::PartIndex(const std::wstring& name) const
{
  if (m_pMechanism == nullptr) return -1;
  CColPart& parts = m_pMechanism->GetParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    if (parts.GetAt(i)->GetName() == name) return i;
  }
  return -1;
}

void CTrajectoryDlg::RebuildMotionTable()
{
  const std::wstring reference = m_referenceEdit->GetText();
  // The table depends on the reference part alone, so it is kept until that name changes. After a
  // failure m_motion is null and the next call tries again.
  if (m_motion && reference == m_motionFor) return;
  m_motion.reset();
  m_motionFor = reference;
  int last = 0;
  if (m_result != nullptr && !reference.empty()) {
    std::vector<const double*> placements;
    // The pointers lead into m_saved, which the constructor filled with one placement for each
    // part in mechanism order.
    for (const auto& saved : m_saved) placements.push_back(saved.data());
    m_motion.reset(m_result->GetPartMotionTable(reference, placements));
    if (m_motion) last = std::max(0, m_motion->GetRecordNumber() - 1);
  }
  // Without a table the last position is 0, which takes back the range of an earlier reference.
  m_positions->SetLast(last);
}

// The pointer leads into m_motion and is valid only until that table is rebuilt. An unknown part,
// a record out of range or a record too short gives null.
const double* CTrajectoryDlg::PlacementInRecord(const std::wstring& name, int record) const
{
  const int index = PartIndex(name);
  if (!m_motion || index < 0 || record < 0 || record >= m_motion->GetRecordNumber()) return nullptr;
  // Skips the leading value and the part's first 16: part 1 starts at 28 + 17 = 45, so the table
  // needs at least 57 fields.
  const std::size_t start = kValuesPerPart * static_cast<std::size_t>(index) + 17;
  if (static_cast<std::size_t>(m_motion->GetFieldNumber()) < start + 12) return nullptr;
  const double* values = m_motion->GetRecord(record);
  return values != nullptr ? values + start : nullptr;
}

// Uses the placement that the point's part has in record 0. Inverse goes from the assembly to the
// part's own coordinates. On false the point is unchanged.
bool CTrajectoryDlg::MovePoint(std::array<double, 3>& point, bool inverse) const
{
  // Without a motion table the point stays as it was picked.
  const double* placement = PlacementInRecord(m_pointEdit->GetText(), 0);
  if (placement == nullptr) return false;
  CTvkMatrix4x4 matrix;
  matrix.SetValue(placement);
  CTvkPoint3d p(point[0], point[1], point[2]);
  if (inverse) {
    CTvkVector3d translation;
    // The translation is read before Inverse changes the matrix, then taken off p by hand, and the
    // matrix keeps the rotation alone. With t = (10, 0, 0) and a quarter turn about Z, p = (10, 5,
    // 0) becomes (0, 5, 0) and then q = (5, 0, 0).
    matrix.GetTranslation(translation);
    if (!matrix.Inverse()) return false;
    // p = R q + t, so q = R^-1 (p - t).
    p -= translation;
    matrix.SetTranslation(CTvkVector3d(0, 0, 0));
    matrix.Transform(p);
  } else {
    matrix.Transform(p);
  }
  point = {p.x, p.y, p.z};
  return true;
}

// True only when the table of positions was built; the callers use the result to enable the
// position controls.
bool CTrajectoryDlg::RebuildPreview()
{
  if (m_referenceEdit->GetText().empty()) return false;
  // This comes before the test of the point's part, so the range of positions follows the
  // reference even while no point part is named.
  RebuildMotionTable();
  const std::wstring part = m_pointEdit->GetText();
  if (part.empty()) return false;
  // A copy is moved into the part's coordinates while m_point stays as it was found, because OnOK
  // makes the same move again from m_point.
  std::array<double, 3> point = m_point;
  // Without an entity the point stands on, the point is the part's centre of gravity.
  if (m_selected.empty()) {
    if (CPart* p = ActivePart(m_pMechanism, part)) {
      const CTvkPoint3d& centre = p->GetCentreOfGravity();
      // The centre of gravity is stored in m_point as well. With no entity selected, OnOK then
      // saves it without moving it.
      point = m_point = {centre.x, centre.y, centre.z};
    }
  } else {
    MovePoint(point, true);
  }
  m_previewPositions.reset();
  m_previewVectors.reset();
  if (m_result == nullptr) return false;
  const CTvkPoint3d at(point[0], point[1], point[2]);
  // Field type 0 gives the positions along the path. A second table holds the vectors when a field
  // is chosen; otherwise BuildDisplay receives null for them.
  m_previewPositions.reset(CTrajectory::BuildFieldTable(*m_result, at, part, m_referenceEdit->GetText(), 0));
  if (SelectedField() != 0) {
    m_previewVectors.reset(
        CTrajectory::BuildFieldTable(*m_result, at, part, m_referenceEdit->GetText(), SelectedField()));
  }
  m_polyline.Clear();
  m_arrows.DeleteAll();
  CTrajectory::BuildDisplay(m_previewPositions.get(), m_previewVectors.get(), m_previewScale, m_polyline, m_arrows);
  return m_previewPositions != nullptr;
}

// Typed names, parts picked in the tree and a freshly loaded trajectory all end here, so they get
// the same preview and start at position 0.
void CTrajectoryDlg::OnPartsChanged()
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  if (m_finished) return;
  const bool ready = RebuildPreview();
  m_positions->setEnabled(ready);
  m_positions->GoTo(0);
  if (m_assembly != nullptr) m_assembly->Redraw();
}

void CTrajectoryDlg::ShowPosition(int index)
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  if (!m_motion || index < 0 || index >= m_motion->GetRecordNumber() || m_assembly == nullptr) return;
  const double* record = m_motion->GetRecord(index);
  if (record == nullptr) return;
  for (std::size_t p = 0; p < m_components.size(); ++p) {
    // A part without a component is skipped, but p still counts it, so the later blocks are read
    // at their right place.
    if (m_components[p].empty()) continue;
    const std::size_t start = 1 + kValuesPerPart * p;
    // The blocks lie at rising offsets: once one does not fit in the record, no later one can.
    if (static_cast<std::size_t>(m_motion->GetFieldNumber()) < start + 16) break;
    std::array<double, 16> transform{};
    // The 16 values are copied as they stand and passed on in the same array type that
    // GetComponentPlacement filled in the constructor.
    std::memcpy(transform.data(), record + start, sizeof(double) * 16);
    m_assembly->SetComponentPlacement(m_components[p], transform);
  }
  m_assembly->Redraw();
}

void CTrajectoryDlg::DrawOverlay()
{
  if (!m_motion) return;
  // The preview is placed where the reference part stands at the current position, so it follows
  // that part during the animation. If no placement is found, the last matrix stays in use.
  if (const double* placement = PlacementInRecord(m_referenceEdit->GetText(), m_positions->GetPosition())) {
    const Matrix16 matrix = CTrajectory::PlacementMatrix(placement);
    m_polyline.SetMatrix(matrix);
    m_arrows.SetMatrix(matrix);
  }
  m_polyline.Draw(m_colour->GetColor(), false, m_polyline.GetPointCount());
  m_arrows.DrawRange(0, m_arrows.GetSize(), m_vectorColour->GetColor(), false);
}

// m_receiver decides whether picks in the tree or selections in the model are used, and the
// highlights show the user which control is waiting.
void CTrajectoryDlg::SetSelectionReceiver(int id)
{
  m_receiver = id;
  m_referenceEdit->SetActive(id == kReference);
  m_pointEdit->SetActive(id == kPointPart);
  m_entityList->SetHighlight(id == kEntities);
}

bool CTrajectoryDlg::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_referenceEdit) SetSelectionReceiver(kReference);
    if (watched == m_pointEdit) SetSelectionReceiver(kPointPart);
    if (watched == m_entityList) SetSelectionReceiver(kEntities);
  }
  return CHelpDialog::eventFilter(watched, event);
}

void CTrajectoryDlg::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  if (code == kCmdCadSelection) {
    OnCadSelection();
    return;
  }
  // While the entity list is waiting, parts picked in the tree are ignored; OnCadSelection takes
  // the entities instead.
  if (code != kCmdObjectsPicked || m_receiver == kEntities) return;
  CTvkObject* picked = nullptr;
  for (CTvkObject* object : selection) {
    // With several parts in the selection, the last one is taken.
    if (object != nullptr && object->GetType() == kTypePart) picked = object;
  }
  if (picked == nullptr) return;
  CColorEdit* receiving = m_receiver == kReference ? m_referenceEdit : m_pointEdit;
  CColorEdit* other = m_receiver == kReference ? m_pointEdit : m_referenceEdit;
  // The part already named in the other edit is refused without a message, since a part has no
  // motion relative to itself.
  if (picked->GetName() == other->GetText()) return;
  *receiving = picked->GetName().c_str();
  m_positions->SetAnimating(false);
  OnPartsChanged();
}

void CTrajectoryDlg::OnCadSelection()
{
  if (m_receiver != kEntities || m_assembly == nullptr || m_highlighting) return;
  // The components go back to position 0 before the entities are measured, because MovePoint
  // undoes the placement of record 0 and no other.
  m_positions->GoTo(0);
  std::vector<std::wstring> names;
  if (m_assembly->MarkSelectedEntities(std::wstring(), std::wstring(), names) <= 0) return;
  m_entities = names;
  AnalyseEntities();
  // The point's part is the one whose component holds the entities picked.
  for (const std::wstring& name : m_entities) {
    std::wstring component;
    if (m_pMechanism == nullptr || !m_assembly->GetEntityComponentName(name, component)) continue;
    // When the entities belong to several parts, the last one resolved stays in the edit.
    if (CPart* part = m_pMechanism->GetParts().FindByComponent(component)) *m_pointEdit = part->GetName().c_str();
  }
  FillEntityList();
  // The preview is built after the edit has its part, because RebuildPreview reads the part's name
  // from there.
  m_positions->setEnabled(RebuildPreview());
  m_assembly->Redraw();
}

void CTrajectoryDlg::OnEntitiesDeleted()
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  if (m_finished || m_receiver != kEntities) return;
  m_positions->GoTo(0);
  std::vector<int> keys;
  m_entityList->GetKeys(keys);
  // The indices are marked first and the names dropped in one pass afterwards, so that no index
  // shifts while others are still to be read. An index outside m_entities is ignored.
  std::vector<bool> gone(m_entities.size(), false);
  for (int key : keys) {
    const int index = m_entityList->GetItemValue(key);
    if (index >= 0 && static_cast<std::size_t>(index) < gone.size()) gone[static_cast<std::size_t>(index)] = true;
  }
  std::vector<std::wstring> kept;
  for (std::size_t i = 0; i < m_entities.size(); ++i) {
    if (!gone[i]) kept.push_back(m_entities[i]);
  }
  m_entities = std::move(kept);
  // The point follows the entities left (with none, the centre of gravity of the preview).
  AnalyseEntities();
  FillEntityList();
  m_positions->setEnabled(RebuildPreview());
  if (m_assembly != nullptr) m_assembly->Redraw();
}

bool CTrajectoryDlg::CheckScale()
{
  // The scale is read only with a field to draw; a text that is no scale of 0 to 100 is
  // refused naming the field, shown with the options.
  if (!m_scale->isEnabled()) return true;
  const std::wstring refusal = kinomat::CheckField(*m_scale);
  if (refusal.empty()) return true;
  Message(refusal.c_str());
  if (!m_expander.IsExpanded()) m_expander.Expand(true);
  m_scale->setFocus();
  return false;
}

// The checks stop at the first failure, so the user gets one message at a time and OnOK leaves the
// dialog open.
bool CTrajectoryDlg::Validate()
{
  const std::wstring pointPart = m_pointEdit->GetText(), reference = m_referenceEdit->GetText();
  if (ActivePart(m_pMechanism, pointPart) == nullptr) {
    Message(kBadPointPart);
    return false;
  }
  CPart* const referencePart = ActivePart(m_pMechanism, reference);
  if (referencePart == nullptr) {
    Message(kBadReference);
    return false;
  }
  // The parts are found whatever the case of the names typed: one part named twice.
  if (referencePart == ActivePart(m_pMechanism, pointPart)) {
    Message(kSameParts);
    return false;
  }
  return true;
}

void CTrajectoryDlg::OnOK()
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  // A refusal returns before the trajectory is touched, and the dialog stays open for a
  // correction.
  if (m_trajectory == nullptr || !CheckScale() || !Validate()) return;
  CTrajectory& t = *m_trajectory;
  // Register(FALSE) and Register(TRUE) enclose the changes of parts, entities and point. A setter
  // added later belongs between them.
  t.Register(FALSE);
  t.SetPart(ActivePart(m_pMechanism, m_pointEdit->GetText()));
  t.SetReferencePart(ActivePart(m_pMechanism, m_referenceEdit->GetText()));
  t.SetColour(m_colour->GetColor());
  t.SetFieldType(SelectedField());
  t.SetVectorColour(m_vectorColour->GetColor());
  t.SetScale(m_scale->GetValue());
  // Only the names that the point stands on are saved; entities listed but unchecked are lost on
  // OK.
  t.SetEntityNames(m_selected);
  std::array<double, 3> point = m_point;
  // A point taken from an entity is moved into the part's coordinates, while the centre of gravity
  // is already in them. MovePoint needs m_motion, so this comes before the tables are released
  // below.
  if (!m_selected.empty()) MovePoint(point, true);
  t.SetPoint(CTvkPoint3d(point[0], point[1], point[2]));
  t.Register(TRUE);
  // The trajectory is drawn where its reference part stands in the first record, as seen
  // from the frame.
  if (m_pMechanism != nullptr && m_pMechanism->GetParts().GetCount() > 0 && m_result != nullptr) {
    const std::wstring frame = m_pMechanism->GetParts().GetAt(0)->GetName();
    const int index = PartIndex(t.GetReferencePartName());
    std::vector<const double*> placements;
    for (const auto& saved : m_saved) placements.push_back(saved.data());
    // m_motion is relative to the part in the reference edit. The placement is wanted relative to
    // the mechanism's first part, so a separate table is built.
    std::unique_ptr<CTvkTable> table(m_result->GetPartMotionTable(frame, placements));
    // For an index of -1 the unsigned product wraps round, so index has to be tested before start
    // is used in the condition below.
    const std::size_t start = kValuesPerPart * static_cast<std::size_t>(index) + 17;
    if (table && index >= 0 && table->GetRecordNumber() > 0 &&
        static_cast<std::size_t>(table->GetFieldNumber()) >= start + 12) {
      if (const double* record = table->GetRecord(0)) t.SetPlacement(record + start);
    }
  }
  // The result file and the tables are let go before the trajectory is refreshed, and nothing
  // after this point may read them.
  m_result.reset();
  m_motion.reset();
  m_previewPositions.reset();
  m_previewVectors.reset();
  // An edited trajectory gets back the visibility it had when it was loaded; a new one is shown.
  t.SetVisible(m_edit ? m_wasVisible : TRUE);
  if (m_edit) {
    t.OnModified();
  } else {
    // Ownership is given up first, otherwise Finish would delete an object the mechanism now
    // holds. The Holds test keeps it from being listed twice.
    CTrajectory* added = m_owned.release();
    added->Refresh();
    if (m_pMechanism != nullptr && !m_pMechanism->GetTrajectories().Holds(added)) {
      m_pMechanism->GetTrajectories().AddItem(added);
    }
  }
  // Cleared before close, so that Finish does not set the visibility a second time.
  m_trajectory = nullptr;
  close();
}

void CTrajectoryDlg::OnCancel()
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  m_positions->SetAnimating(false);
  if (m_trajectory != nullptr && m_edit) m_trajectory->SetVisible(m_wasVisible);
  // For a new trajectory this points to the object that m_owned is about to delete, so it is
  // cleared first.
  m_trajectory = nullptr;
  m_owned.reset();
  close();
}

bool CTrajectoryDlg::OnCommand(int id)
{
  return OnCommandWith(id, [this] { OnOK(); }, [this] { OnCancel(); });
}

void CTrajectoryDlg::closeEvent(QCloseEvent* event)
{
  // OnOK and OnCancel both end in close(), so the mechanism and the assembly are restored here
  // whichever was chosen.
  Finish();
  CHelpDialog::closeEvent(event);
}

void CTrajectoryDlg::Finish()
{
  if (m_finished) return;
  // Set before the rest, so that a call made again by one of the steps below returns at once.
  m_finished = true;
  // The edits losing the focus while the dialog goes must not reach it any more.
  m_referenceEdit->disconnect(this);
  m_pointEdit->disconnect(this);
  m_field->disconnect(this);
  m_scale->disconnect(this);
  // The callback is removed before the animation stops, so that stopping it cannot move the
  // components again before they are put back.
  m_positions->onPosition = nullptr;
  m_positions->SetAnimating(false);
  // This matters when the dialog closes without OK or Cancel, both of which have already cleared
  // m_trajectory.
  if (m_trajectory != nullptr && m_edit) m_trajectory->SetVisible(m_wasVisible);
  m_owned.reset();
  m_trajectory = nullptr;
  // The mechanism may have been deleted while the dialog was open, so the pointer is checked
  // before its switches are put back.
  if (m_pMechanism != nullptr && CTvkObject::IsValid(m_pMechanism)) {
    m_pMechanism->SetShowSymbols(m_switches[0]);
    m_pMechanism->SetDisplayFlagB(m_switches[1]);
    m_pMechanism->SetShowTrajectories(m_switches[2]);
    m_pMechanism->SetResultDialogOpen(false);
  }
  if (m_assembly != nullptr) {
    if (m_highlighted) m_assembly->HighlightEntities({}, false);
    m_highlighted = false;
    for (std::size_t p = 0; p < m_components.size(); ++p) {
      // Each component returns to the placement it had when the dialog opened. An empty name marks
      // a part for which none was saved.
      if (!m_components[p].empty()) m_assembly->SetComponentPlacement(m_components[p], m_saved[p]);
    }
    m_assembly->Redraw();
  }
  m_arrows.DeleteAll();
  m_registration.Release();
  m_guard.ReleaseAll();
  // From here on GetInstance creates a new dialog, even if this one has not been deleted yet.
  if (g_instance == this) g_instance = nullptr;
}

// ---- the vector scale dialog ----

const wchar_t* const CTrajFactorDlg::kScaleField = L"Facteur d'échelle";

CTrajFactorDlg::CTrajFactorDlg(CColTrajectory* collection, QWidget* parent)
    : CHelpDialog(17970, parent), m_collection(collection)
{
  setWindowTitle(QString::fromUtf8("Tracé des champs de vecteurs"));
  auto* layout = new QVBoxLayout(this);
  m_uniform = Named(new QCheckBox(QString::fromUtf8("Uniformisation des échelles"), this), kUniform);
  layout->addWidget(m_uniform);
  m_choices[0] = Named(new QCheckBox(QString::fromUtf8("Valeur mini des facteurs d'échelle"), this), kSmallest);
  m_choices[1] = Named(new QCheckBox(QString::fromUtf8("Valeur maxi des facteurs d'échelle"), this), kLargest);
  m_choices[2] = Named(new QCheckBox(this), kTyped);
  for (QCheckBox* box : m_choices) layout->addWidget(box);
  // The typed scale 0 to 1000, its arrows stepping by 0.25 the number its edit holds.
  auto* typed = new QGridLayout;
  m_value = MakeNumberEdit(this, kValue, kValueSpin, 1.0, 0.0, kMaxValue, 0.25, typed, 0, 0);
  m_value->SetNumDecimals(6);
  kinomat::SetField(m_value, kScaleField, {0.0, kMaxValue, false});
  m_valueSpin = findChild<CNumSpinCtrl*>(QString::number(kValueSpin));
  layout->addLayout(typed);
  auto* buttons = new QHBoxLayout;
  auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), kIdOk);
  auto* cancel = Named(new QPushButton(QStringLiteral("Annuler"), this), kIdCancel);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this] { OnCommand(kIdOk); }));
  connect(cancel, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this] { OnCommand(kIdCancel); }));

  CDynParams& params = CDynParams::Get();
  // The three values are kept for OnCancel, because the handlers below change the shared
  // CDynParams at once.
  m_savedUniform = params.uniformisation;
  m_savedParameter = params.vectorParameter;
  m_savedScale = params.vectorScale;
  // The value is set before textChanged is connected, so opening the dialog does not rescale
  // anything.
  m_value->SetValue(params.vectorScale);
  EnableValue(false);
  m_uniform->setChecked(params.uniformisation != 0);
  // Parameter 0 stands for the largest factor, 1 for the smallest, and any other value for the
  // typed scale. Choose writes the same code back. Each box's object name is its id as text, which
  // the next line compares.
  const int checked = params.vectorParameter == 0 ? kLargest : params.vectorParameter == 1 ? kSmallest : kTyped;
  for (QCheckBox* box : m_choices) box->setChecked(box->objectName().toInt() == checked);
  EnableValue(checked == kTyped);
  connect(m_uniform, &QCheckBox::clicked, this, InContext(m_registration.CommandContext(), [this](bool on) {
    CDynParams::Get().uniformisation = on ? 1 : 0;
    Rescale();
  }));
  for (QCheckBox* box : m_choices) {
    // clicked is used and not toggled, because setChecked in Choose would emit toggled and call
    // Choose again for the other boxes.
    connect(box, &QCheckBox::clicked, this, InContext(m_registration.CommandContext(), [this, box] { Choose(box->objectName().toInt()); }));
  }
  connect(m_value, &QLineEdit::textChanged, this, InContext(m_registration.CommandContext(), [this] {
    // A text that is no scale yet (a number being typed) changes nothing.
    if (m_value->IsValid() != CNumEdit::kValid) return;
    const double value = m_value->GetValue();
    CDynParams& p = CDynParams::Get();
    p.vectorScale = value;
    // A 0 is stored but not applied while typing, since a text such as 0.5 passes through 0 on the
    // way.
    if (value > 0 && p.uniformisation != 0) Rescale();
  }));
  m_registration.Register(this);
}

CTrajFactorDlg::~CTrajFactorDlg() = default;

CTrajFactorDlg* CTrajFactorDlg::Open(CColTrajectory* collection, QWidget* parent)
{
  // The parent given comes first, then the open dialog, then the tab window. Each call creates a
  // new dialog, which deletes itself on close.
  QWidget* over = parent != nullptr ? parent : COpenDialog::Get();
  if (over == nullptr) over = COpenDialog::GetTabWindow();
  auto* dialog = new CTrajFactorDlg(collection, over);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}

void CTrajFactorDlg::Choose(int id)
{
  // The boxes are made exclusive by hand. Setting them all also keeps a box checked when it is
  // clicked a second time.
  for (QCheckBox* box : m_choices) box->setChecked(box->objectName().toInt() == id);
  CDynParams& params = CDynParams::Get();
  params.vectorParameter = id == kLargest ? 0 : id == kSmallest ? 1 : 2;
  EnableValue(id == kTyped);
  // The typed scale is taken over only if it is valid; otherwise the previous scale stays in
  // force.
  if (id == kTyped && m_value->IsValid() == CNumEdit::kValid) params.vectorScale = m_value->GetValue();
  if (params.uniformisation != 0) Rescale();
}

void CTrajFactorDlg::EnableValue(bool on)
{
  // The arrows carry their edit with them.
  m_valueSpin->setEnabled(on);
  m_value->setEnabled(on);
}

void CTrajFactorDlg::Rescale()
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  // Without a collection the parameters still change, but no trajectory is rescaled.
  if (m_collection != nullptr) m_collection->OnCommand(CColTrajectory::kCmdRescale, nullptr);
}

void CTrajFactorDlg::OnOK()
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  // A typed scale that is no number or lies outside 0 to 1000 is refused, naming the field; 0
  // is a scale like any other (the vectors are then not drawn).
  if (m_choices[2]->isChecked()) {
    const std::wstring refusal = kinomat::CheckField(*m_value);
    if (!refusal.empty()) {
      CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Error);
      m_value->setFocus();
      return;
    }
  }
  // The choices are already in CDynParams, so OK has only to write them to the registry. If the
  // key cannot be opened they still apply in memory.
  const CDynParams& params = CDynParams::Get();
  CKey key;
  if (key.Open(HKEY_CURRENT_USER, CDynParams::kOptionsKey, true)) {
    // The values are written as raw bytes, so the lengths 4, 4 and 8 have to follow any change of
    // these members' types.
    key.SetBinaryValue(&params.uniformisation, 4, L"uniformisation vecteurs trajectoires");
    key.SetBinaryValue(&params.vectorParameter, 4, L"paramètre vecteurs trajectoires");
    key.SetBinaryValue(&params.vectorScale, 8, L"échelle vecteurs trajectoires");
    key.Close();
  }
  // Released before closing: close() leads to reject(), which treats a dialog still registered as
  // cancelled and would bring the old values back.
  m_registration.Release();
  close();
}

void CTrajFactorDlg::OnCancel()
{
  // The commands run in the context of the tab that opened the dialog.
  ModelContextScope scope(m_registration.CommandContext());
  // The saved values go back before Rescale, so the trajectories are redrawn with the scales they
  // had when the dialog opened.
  CDynParams& params = CDynParams::Get();
  params.uniformisation = m_savedUniform;
  params.vectorParameter = m_savedParameter;
  params.vectorScale = m_savedScale;
  Rescale();
  // Released before close() for the same path through reject(), which would otherwise call
  // OnCancel again.
  m_registration.Release();
  close();
}

void CTrajFactorDlg::reject()
{
  // Escape and the title bar's cross are the Cancel button: the values come back.
  if (m_registration.IsRegistered()) OnCancel();
  // Reached from a close, the close in progress is not made again: the dialog hides here.
  if (isVisible()) CHelpDialog::reject();
}

bool CTrajFactorDlg::OnCommand(int id)
{
  return OnCommandWith(id, [this] { OnOK(); }, [this] { OnCancel(); });
}

}  // namespace torvik_10102006
