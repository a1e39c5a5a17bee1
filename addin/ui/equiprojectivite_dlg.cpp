// The equiprojectivity window.
#include "addin/ui/equiprojectivite_dlg.h"

#include "addin/cad/entity_analyser.h"
#include "addin/cad/selection_analyser.h"
#include "addin/host/utility.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/position_group.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>


#include <cmath>

namespace torvik_10102006 {

namespace {

// Reads fields 1 to 3 of a record as a vector; field 0 is skipped, so a table needs at least four
// fields. A null table, a record outside the table or a null record gives the zero vector, which a
// caller cannot tell from a point at the origin or at rest.
vec3 Field(const CTvkTable* table, int record)
{
  if (table == nullptr || record < 0 || record >= table->GetRecordNumber() || table->GetFieldNumber() < 4)
    return vec3(0, 0, 0);
  const double* r = table->GetRecord(record);
  return r != nullptr ? vec3(r[1], r[2], r[3]) : vec3(0, 0, 0);
}

}  // namespace

// One value shared by all these windows while the program runs: the constructor reads it as the
// initial size and SaveSettings assigns through the returned reference.
float& CEquiprojectiviteDlg::StoredSize()
{
  static float size = 1.0f;
  return size;
}

CEquiprojectiviteDlg::CEquiprojectiviteDlg(QWidget* parent)
    : CModelConsultation(kTemplate, L"Equiprojectivité", L"hlp_dlg_equiprojectivite", parent)
{
  auto* upper = new QWidget(this);
  auto* grid = new QGridLayout(upper);
  m_reference = Named(new CColorEdit(upper), kIdReference);
  m_pointsPart = Named(new CColorEdit(upper), kIdPointsPart);
  m_pointList = Named(new CSymbolList(upper), kIdPoints);
  // The filter lets eventFilter learn which of the three pickers the user last entered, and so
  // where the next pick in the tree or the CAD view goes.
  for (QWidget* w : {static_cast<QWidget*>(m_reference), static_cast<QWidget*>(m_pointsPart),
                     static_cast<QWidget*>(m_pointList)})
    w->installEventFilter(this);
  m_reference->setReadOnly(true);
  m_pointsPart->setReadOnly(true);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Pièce de référence:"), upper), 0, 0);
  grid->addWidget(m_reference, 1, 0);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Pièce des points"), upper), 0, 1);
  grid->addWidget(m_pointsPart, 1, 1);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Points de passage"), upper), 2, 0);
  grid->addWidget(m_pointList, 3, 0, 1, 2);

  auto* field = Named(new QGroupBox(QStringLiteral("Champs de vitesse"), upper), 1467);
  auto* fieldGrid = new QGridLayout(field);
  fieldGrid->addWidget(new QLabel(QStringLiteral("Couleur"), field), 0, 0);
  // The key strings of these pickers must stay identical to those in SaveSettings, or a saved
  // colour is not found again. The support line's picker below starts from the options instead,
  // and SaveSettings does not write it.
  fieldGrid->addWidget(MakePicker(kIdVelocityColour, ReadColour(L"couleur des vecteurs vitesse", 0xFF00FF), field), 0, 1);
  fieldGrid->addWidget(new QLabel(QStringLiteral("Taille"), field), 1, 0);
  m_size = MakeNumberEdit(field, kIdSize, kIdSizeSpin, StoredSize(), 0, 100000, 0.5, fieldGrid, 1, 1);
  fieldGrid->addWidget(new QLabel(QStringLiteral("Projections"), field), 2, 0);
  fieldGrid->addWidget(
      MakePicker(kIdProjectionColour, ReadColour(L"couleur des projections vitesse", 0xC0C0C0), field), 2, 1);
  fieldGrid->addWidget(MakeCheck(kIdSupportLine, L"Porteuse", true, field), 3, 0);
  fieldGrid->addWidget(MakePicker(kIdLineColour, COptions::GetCentralAxisColour(), field), 3, 1);
  auto* paths = Named(new QGroupBox(QStringLiteral("Trajectoires"), upper), 1466);
  auto* pathGrid = new QGridLayout(paths);
  pathGrid->addWidget(MakePicker(kIdTrajectory1Colour, ReadColour(L"couleur des trajectoires (1)", 0x00FF00), paths), 0, 0);
  pathGrid->addWidget(MakePicker(kIdTrajectory2Colour, ReadColour(L"couleur des trajectoires (2)", 0x0000FF), paths), 0, 1);
  grid->addWidget(field, 4, 0);
  grid->addWidget(paths, 4, 1);

  BuildFrame(upper,
             {QStringLiteral(" Point I"), QStringLiteral(" Position"), QStringLiteral(" Vitesse"), QStringLiteral(" "),
              QStringLiteral(" Point II"), QStringLiteral(" Position"), QStringLiteral(" Vitesse")},
             {}, 55, 1);
  m_valueLabel->setText(QStringLiteral("Valeurs aux points de passage"));
  // The six triples stand for columns 1 to 6 of the headings above. The null ones are the blank
  // separator and the "Point II" column, which is why BuildSupportAndVectors fills only columns 1,
  // 2, 5 and 6.
  SetPlaceholders({{L" X", L" Y", L" Z"}, {L" Vx", L" Vy", L" Vz"}, {nullptr, nullptr, nullptr},
                   {nullptr, nullptr, nullptr}, {L" X", L" Y", L" Z"}, {L" Vx", L" Vy", L" Vz"}});

  connect(static_cast<QCheckBox*>(Item(kIdSupportLine)), &QCheckBox::toggled, this, [this] { ModelContextScope scope(Context()); Redraw(); });
  m_group->valuesRead = [this] { return EditHolds(m_size, 0, kMaxScale); };
  // A new size changes only the arrows' scale, so the tables are kept and just the current
  // position is rebuilt. While the text does not hold a valid number the handler leaves early and
  // the previous arrows stay.
  connect(m_size, &QLineEdit::textChanged, this, [this] {
    ModelContextScope scope(Context());
    m_group->RecheckAnimation();
    if (!m_group->ValuesRead()) return;
    BuildSupportAndVectors();
    Redraw();
  });
  connect(m_pointList, &CSymbolList::deleted, this, [this] {
    ModelContextScope scope(Context());
    std::vector<std::wstring> names;
    for (int i = 0; i < m_pointList->count(); ++i) names.push_back(m_pointList->item(i)->text().toStdWString());
    m_pointList->SetAllChecked(false);
    LoadTables();
    m_group->GoTo(0);
    Redraw();
  });

  // The first part serves as the default reference, so the target set below is the points' part,
  // the one still to be picked. Without a mechanism the reference stays empty and LoadTables loads
  // nothing.
  if (m_mechanism != nullptr) {
    CColPart& parts = m_mechanism->GetParts();
    if (parts.GetCount() > 0 && parts.GetAt(0) != nullptr) *m_reference = parts.GetAt(0)->GetName().c_str();
  }
  SetTarget(kIdPointsPart);
}

CEquiprojectiviteDlg::~CEquiprojectiviteDlg() = default;

CEquiprojectiviteDlg* CEquiprojectiviteDlg::CreateModeless(QWidget* parent) { return CreateModelessOf<CEquiprojectiviteDlg>(parent); }

void CEquiprojectiviteDlg::SaveSettings()
{
  auto colour = [this](int id) { return static_cast<CColourPickerXP*>(Item(id))->GetColor(); };
  WriteColour(L"couleur des vecteurs vitesse", colour(kIdVelocityColour));
  WriteColour(L"couleur des projections vitesse", colour(kIdProjectionColour));
  WriteColour(L"couleur des trajectoires (1)", colour(kIdTrajectory1Colour));
  WriteColour(L"couleur des trajectoires (2)", colour(kIdTrajectory2Colour));
  StoredSize() = static_cast<float>(Size());
}

double CEquiprojectiviteDlg::Size() const { return EditValue(m_size, 0, 100000, 1.0); }

// Keeps m_target and the three highlights in step: one picker at a time is marked, and
// OnTreeCommand reads m_target to decide where a pick goes.
void CEquiprojectiviteDlg::SetTarget(int id)
{
  m_target = id;
  m_reference->SetActive(id == kIdReference);
  m_pointsPart->SetActive(id == kIdPointsPart);
  m_pointList->SetHighlight(id == kIdPoints);
}

bool CEquiprojectiviteDlg::eventFilter(QObject* watched, QEvent* event)
{
  // The picker that last got the focus, or a click.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
    if (watched == m_reference) SetTarget(kIdReference);
    if (watched == m_pointsPart) SetTarget(kIdPointsPart);
    if (watched == m_pointList) SetTarget(kIdPoints);
  }
  // The event goes on to the base in every case, so the edits and the list still react to the
  // click or the focus.
  return CModelConsultation::eventFilter(watched, event);
}

// A CAD selection counts only while the point list is the target, and a picked part only while one
// of the two part edits is. Other combinations change nothing.
void CEquiprojectiviteDlg::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (code == kCmdCadSelection && m_target == kIdPoints) {
    // The two points from the CAD selection: one point per picked entity.
    CPointAnalyser analyser(2);
    CSelectionAnalyser analysis(&analyser, nullptr, nullptr);
    // Any two entities of the selection, not one on each of two parts (the jacks' anchors).
    analysis.m_nAnalyseFlag = 1;
    std::vector<std::unique_ptr<CTvkEntity>> entities;
    std::vector<std::wstring> names;
    int count = 0;
    analysis.AnalyseSelection(entities, names, count);
    std::vector<vec3> points;
    // Points are read only when the analysis gave exactly two. With one entity picked, `points`
    // stays empty: SetPoints then lists the single name, keeps the former coordinates, and
    // LoadTables drops the tables because the list has fewer than two rows.
    for (int i = 0; count == 2 && i < 2; ++i) {
      double p[3] = {0, 0, 0};
      analysis.GetResult(p, i);
      points.emplace_back(p);
    }
    SetPoints(names, points);
    return;
  }
  if (code != kCmdObjectsPicked) return;
  CTvkObject* part = CTvkUtility::GetLastSelectedObjectOfType(selection, kTypePart);
  if (part == nullptr) return;
  const std::wstring name = part->GetName();
  if (m_target == kIdReference) {
    // The reference and the points' part must differ, since a part has no velocity relative to
    // itself. A pick that would make them equal is ignored, here and in the branch below.
    if (name == m_pointsPart->GetText()) return;
    *m_reference = name.c_str();
  } else if (m_target == kIdPointsPart) {
    if (name == m_reference->GetText()) return;
    *m_pointsPart = name.c_str();
  } else {
    return;
  }
  // The animation stops before ApplyParts replaces the tables whose records the positions index.
  m_group->SetAnimating(false);
  ApplyParts();
}

void CEquiprojectiviteDlg::ApplyParts()
{
  SetMovedParts({PartIndex(m_pointsPart->GetText())});
  // Both tables depend on the two parts, so a change of either reloads them and returns to
  // position 0. With fewer than two points there is nothing to load yet.
  if (m_pointList->count() > 1) {
    LoadTables();
    m_group->GoTo(0);
  }
  SetOthersAside({m_pointsPart->GetText()});
  Redraw();
}

void CEquiprojectiviteDlg::SetPoints(const std::vector<std::wstring>& names, const std::vector<vec3>& points)
{
  m_group->GoTo(0);
  if (points.size() == 2) {
    m_points[0] = points[0];
    m_points[1] = points[1];
  }
  m_pointList->DeleteAllItems();
  for (const std::wstring& name : names) m_pointList->AddItem(name);
  m_pointList->SetAllChecked(true);
  LoadTables();
  m_group->GoTo(0);
  // LoadTables empties the line and the trajectories but not the arrows. This call clears them
  // when no tables could be loaded, and otherwise draws them for position 0.
  BuildSupportAndVectors();
  Redraw();
}

// Everything loaded is dropped first, so each early return leaves the window with no tables and 0
// as its last position. Loading needs both part names, two listed points, results, and a store
// that opens for reading.
void CEquiprojectiviteDlg::LoadTables()
{
  m_motion.reset();
  for (int i = 0; i < 2; ++i) {
    m_positions[i].reset();
    m_velocities[i].reset();
    m_trajectories[i].Clear();
  }
  m_line.Clear();
  m_group->SetLast(0);
  const std::wstring reference = m_reference->GetText(), part = m_pointsPart->GetText();
  if (reference.empty() || part.empty() || m_pointList->count() < 2 || !HasResults()) return;
  CTvkResult store(m_mechanism);
  if (!store.Open(CTvkResult::kReading)) return;
  CColPart& parts = m_mechanism->GetParts();
  m_motion = ReadPartMotion(store, parts.GetCount() > 0 && parts.GetAt(0) ? parts.GetAt(0)->GetName() : L"");
  double largest = 0;
  for (int i = 0; i < 2; ++i) {
    const std::array<double, 3> point{m_points[i][0], m_points[i][1], m_points[i][2]};
    // The window takes ownership of the returned tables. Either may be null, which is checked here
    // before the velocities are read and in GetState before use.
    m_positions[i].reset(store.GetPointPositionTable(point, part, reference));
    m_velocities[i].reset(store.GetPointVelocityTable(point, part, reference));
    if (m_velocities[i] == nullptr) continue;
    for (int k = 0; k < m_velocities[i]->GetRecordNumber(); ++k) {
      const double norm = Field(m_velocities[i].get(), k).length();
      // Speeds below 1e-8 count as zero, so numerical noise cannot set the scale. The maximum runs
      // over both points and all positions, giving one factor for every arrow: peaks of 0.2 and
      // 0.5 give 0.5, and the arrows stay comparable while the position changes.
      if (norm >= 1e-8) largest = std::max(largest, norm);
    }
  }
  store.Close();
  // Positions count from 0, so 101 records give 100 as the last one; no motion gives 0.
  m_group->SetLast(m_motion != nullptr ? std::max(0, m_motion->GetRecordNumber() - 1) : 0);
  // The longest arrow at size 1 is as long as the model.
  m_velocityFactor = VelocityFactor(ModelSize(), largest);
  if (m_positions[0] != nullptr && m_positions[1] != nullptr) {
    CArrowLists none;
    // The trajectories cover all positions and are built once per load. Without a velocity table
    // only the path is wanted, and `none` merely fills the arrow argument.
    for (int i = 0; i < 2; ++i) CTrajectoryDisplay::BuildDisplay(m_positions[i].get(), nullptr, 1.0, m_trajectories[i], none);
    BuildSupportAndVectors();
  }
}

// Returns false, leaving the arguments untouched, unless all four tables are present. For a rigid
// part the two projections agree: with A at (0,0,0), B at (2,0,0), va = (1,1,0) and a rotation of
// 1 rad/s about z, vb = (1,3,0), and both project to (1,0,0).
bool CEquiprojectiviteDlg::GetState(vec3& a, vec3& b, vec3& va, vec3& vb, vec3& pa, vec3& pb) const
{
  if (m_positions[0] == nullptr || m_positions[1] == nullptr || m_velocities[0] == nullptr ||
      m_velocities[1] == nullptr)
    return false;
  const int j = GetPosition();
  a = Field(m_positions[0].get(), j);
  b = Field(m_positions[1].get(), j);
  va = Field(m_velocities[0].get(), j);
  vb = Field(m_velocities[1].get(), j);
  pa = ProjectOnLine(va, a, b);
  pb = ProjectOnLine(vb, a, b);
  return true;
}

void CEquiprojectiviteDlg::BuildSupportAndVectors()
{
  // Clearing comes before the test on GetState, so that nothing from an earlier position stays
  // drawn when the tables are gone.
  m_line.Clear();
  for (int i = 0; i < 2; ++i) {
    m_arrows[i].Clear();
    m_projections[i].Clear();
  }
  vec3 a, b, va, vb, pa, pb;
  if (!GetState(a, b, va, vb, pa, pb)) return;
  const std::array<vec3, 2> line = SupportLine(a, b);
  for (const vec3& p : line) m_line.AddPoint(p[0], p[1], p[2]);
  // Velocities and projections share this scale, so a projection is drawn in true proportion to
  // its velocity. Size 0.5 halves every arrow.
  const double f = Size() * m_velocityFactor;
  CTrajectoryDisplay::DrawVectorArrow(Vector(va), f, Point(a), m_arrows[0]);
  CTrajectoryDisplay::DrawVectorArrow(Vector(pa), f, Point(a), m_projections[0]);
  CTrajectoryDisplay::DrawVectorArrow(Vector(vb), f, Point(b), m_arrows[1]);
  CTrajectoryDisplay::DrawVectorArrow(Vector(pb), f, Point(b), m_projections[1]);
  // The points' positions as their tables hold them, in metres, as the velocities are in m/s.
  for (int k = 0; k < 3; ++k) {
    SetCell(1, k + 1, FormatValue(a[k]));
    SetCell(2, k + 1, FormatValue(pa[k]));
    SetCell(5, k + 1, FormatValue(b[k]));
    SetCell(6, k + 1, FormatValue(pb[k]));
  }
}

// The argument is unnamed because GetState asks for the current position itself.
void CEquiprojectiviteDlg::OnPositionChanged(int)
{
  BuildSupportAndVectors();
  Redraw();
}

void CEquiprojectiviteDlg::DrawOverlay()
{
  if (m_motion == nullptr) return;
  // The points' tables are seen from the reference part: drawn where it stands now.
  Matrix16 m = IdentityMatrix();
  const int a = PartIndex(m_reference->GetText());
  const int j = GetPosition();
  // The first part, index 0, and a name that yields no positive index keep the identity matrix.
  // The test on j guards the record read from the motion table.
  if (a > 0 && j < m_motion->GetRecordNumber()) {
    const RigidPlacement placement = RigidPlacement::FromMotionRecord(m_motion->GetRecord(j), a);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[static_cast<std::size_t>(4 * r + c)] = placement.r[static_cast<std::size_t>(3 * r + c)];
    for (int c = 0; c < 3; ++c) m[static_cast<std::size_t>(12 + c)] = placement.t[c];
  }
  for (CLaf2* primitive : {&m_line, &m_trajectories[0], &m_trajectories[1]}) primitive->SetMatrix(m);
  for (int i = 0; i < 2; ++i) {
    m_arrows[i].SetMatrix(m);
    m_projections[i].SetMatrix(m);
  }
  // Colours are read from the pickers at each drawing, so a new colour needs a redraw but no
  // rebuilding.
  auto colour = [this](int id) { return static_cast<CColourPickerXP*>(Item(id))->GetColor(); };
  // The full point count is passed, so the whole path shows at every position, not just the part
  // already travelled.
  m_trajectories[0].Draw(colour(kIdTrajectory1Colour), false, m_trajectories[0].GetPointCount());
  m_trajectories[1].Draw(colour(kIdTrajectory2Colour), false, m_trajectories[1].GetPointCount());
  if (static_cast<QCheckBox*>(Item(kIdSupportLine))->isChecked()) m_line.Draw(colour(kIdLineColour), false, 2);
  for (int i = 0; i < 2; ++i) m_arrows[i].DrawPacked(colour(kIdVelocityColour), false);
  for (int i = 0; i < 2; ++i) m_projections[i].DrawPacked(colour(kIdProjectionColour), false);
}

}  // namespace torvik_10102006
