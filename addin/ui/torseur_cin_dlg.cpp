// The kinematic torsor window.
#include "addin/ui/torseur_cin_dlg.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "addin/cad/selection_analyser.h"
#include "addin/host/entity_filter.h"
#include "addin/host/utility.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/position_group.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/math.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

namespace {

// Shows how one or more listed parts move relative to a reference part, one stored position at a
// time, as arrows, central axes and numbers in a grid. Picks arrive in OnTreeCommand and go to
// SetObject or PickReductionEntities. SetObject reloads the tables through LoadTables and
// refreshes the clip box, then BuildDisplay turns the record of the current position into display
// lists that DrawOverlay puts on screen. m_partList holds the names of the studied parts and
// m_parts the pointers behind them, in row order, so a change to one has to be carried to the
// other.
constexpr int kCamLink = 52;

// The kinds of entity the reduction points come from, in the order the filter takes them.
constexpr unsigned kReductionKinds[] = {CTvkEntity::kPoint, CTvkEntity::kLine, CTvkEntity::kCircle, 9,
                                        CTvkEntity::kPlane, CTvkEntity::kCylinder, CTvkEntity::kSphere,
                                        CTvkEntity::kNone};

// Null when there is no CAD context, so the caller has to test the result before sampling
// anything.
CModelDocData* DocData()
{
  CCadContext* cad = CurrentCadContext();
  return cad != nullptr ? cad->GetAssemblyDocData() : nullptr;
}

// Points of a component's own coordinates placed where the component stands now.
void PlaceInAssembly(CModelDocData& data, const std::shared_ptr<tvk::cad::Object>& entity, std::vector<vec3>& points)
{
  // The points are changed in place. An entity that belongs to no component leaves them in the
  // coordinates they came in.
  const auto component = data.GetEntityComponent(entity);
  if (component == nullptr) return;
  const tvk::cad::Placement placement = component->GetPlacement();
  for (vec3& p : points) {
    const tvk::cad::Vec3 placed = tvk::cad::TransformPoint(placement, {p[0], p[1], p[2]});
    p = vec3(placed[0], placed[1], placed[2]);
  }
}

}  // namespace

// A function-local static keeps the scale for as long as the program runs. It is returned by
// reference so that SaveSettings can write it and the next constructor read it.
float& CConsultTorseurCinDlg::StoredResultantScale() { static float scale = 1.0f; return scale; }
float& CConsultTorseurCinDlg::StoredMomentScale() { static float scale = 1.0f; return scale; }

// The controls and the grid are built before the signals are connected, so the values set while
// building do not run BuildDisplay on a half-made dialog.
CConsultTorseurCinDlg::CConsultTorseurCinDlg(QWidget* parent)
    : CModelConsultation(kTemplate, L"Torseur(s) cinématique(s)", L"hlp_dlg_torseur_cin", parent)
{
  // Something to animate: a studied part; the scales pass their exchange.
  m_group->mayAnimate = [this] { return m_partList->count() > 0; };
  // Both callbacks read members that are filled further down, so nothing may call them before the
  // part list and the two scale edits exist.
  m_group->valuesRead = [this] { return ScalesValid(); };
  auto* upper = new QWidget(this);
  auto* grid = new QGridLayout(upper);
  m_partList = Named(new CSymbolList(upper), kIdParts);
  m_partList->ShowIcons(false);
  m_reductionList = Named(new CSymbolList(upper), kIdReductionList);
  m_reference = Named(new CColorEdit(upper), kIdReference);
  m_reference->setReadOnly(true);
  // The filter lets eventFilter see focus and clicks on the three pickers and make the one touched
  // the target of the next pick.
  for (QWidget* w : {static_cast<QWidget*>(m_partList), static_cast<QWidget*>(m_reductionList),
                     static_cast<QWidget*>(m_reference)})
    w->installEventFilter(this);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Pièces"), upper), 0, 0);
  grid->addWidget(m_partList, 1, 0);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Points de réduction"), upper), 0, 1, 1, 2);
  grid->addWidget(m_reductionList, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Pièce de référence:"), upper), 2, 0);
  grid->addWidget(m_reference, 3, 0);

  auto* rotation = Named(new QGroupBox(QStringLiteral("Rotation"), upper), 1466);
  auto* rotationGrid = new QGridLayout(rotation);
  m_resultantScale = AddVectorRows(rotation, rotationGrid,
                                   {kIdResultantColour, COptions::GetResultantColour(), kIdResultantScale,
                                    kIdResultantSpin, StoredResultantScale(), kIdResultantComponents,
                                    kIdResultantComponentsColour, L"couleur des projections résultantes"},
                                   2);
  auto* translation = Named(new QGroupBox(QStringLiteral("Translation"), upper), 1467);
  auto* translationGrid = new QGridLayout(translation);
  m_momentScale = AddVectorRows(translation, translationGrid,
                                {kIdMomentColour, COptions::GetMomentColour(), kIdMomentScale, kIdMomentSpin,
                                 StoredMomentScale(), kIdMomentComponents, kIdMomentComponentsColour,
                                 L"couleur des projections moments"},
                                2);
  grid->addWidget(rotation, 4, 0);
  grid->addWidget(translation, 4, 1, 1, 2);
  grid->addWidget(MakeCheck(kIdCentralAxis, L"Axe central", false, upper), 5, 0);
  grid->addWidget(MakePicker(kIdAxisColour, COptions::GetCentralAxisColour(), upper), 5, 1);
  // The box is hidden but has to exist: SetObject and the central axis handler both dereference
  // Item(kIdRollingBase).
  auto* rolling = MakeCheck(kIdRollingBase, L"Base et roulante", false, upper);
  rolling->setVisible(false);
  grid->addWidget(rolling, 5, 2);

  std::wstring unit;
  LengthFactor(&unit);
  const QString pointTitle = QString::fromStdWString(L" Pt. réduc. (" + unit + L")");
  // The four titled columns are cells 1 to 4 and the three rows are 1 to 3, the numbering that
  // BuildDisplay uses in SetCell(column, row).
  BuildFrame(upper, {QString(), QStringLiteral(" X"), QStringLiteral(" Y"), QStringLiteral(" Z"),
                     QStringLiteral(" Norme")},
             {QStringLiteral(" Rotation (rad/s)"), QStringLiteral(" Translation (m/s)"), pointTitle}, 45);
  m_valueLabel->setText(QString::fromWCharArray(L"Valeurs au centre de gravité"));
  ResetPlaceholders();

  for (int id : {kIdResultantComponents, kIdMomentComponents, kIdCentralAxis}) {
    connect(static_cast<QCheckBox*>(Item(id)), &QCheckBox::toggled, this, [this, id] {
      ModelContextScope scope(Context());
      if (id == kIdCentralAxis) {
        // The box is enabled with the central axis checked and exactly one part listed. SetObject
        // repeats this test because the number of parts changes there.
        Item(kIdRollingBase)->setEnabled(static_cast<QCheckBox*>(Item(kIdCentralAxis))->isChecked() &&
                                         m_partList->count() == 1);
      }
      BuildDisplay();
      Redraw();
    });
  }
  for (QLineEdit* edit : {m_resultantScale, m_momentScale}) {
    connect(edit, &QLineEdit::textChanged, this, [this] {
      ModelContextScope scope(Context());
      m_group->RecheckAnimation();
      // While a scale is refused, for instance half typed, the last drawing stays on screen.
      if (!m_group->ValuesRead()) return;
      BuildDisplay();
      Redraw();
    });
  }
  // Either list's selection (its message 4025) gives the selected row.
  for (CSymbolList* list : {m_partList, m_reductionList}) {
    connect(list, &CSymbolList::itemChangeNotice, this, InContext(Context(), [this](int, CSymbolList* sender) {
              // No selected row gives -1. The comparison with m_selectedRow below avoids a rebuild
              // when the notice brings no change of row.
              std::vector<int> rows;
              const int row = sender->GetSelectedIndices(1, rows) > 0 ? rows[0] : -1;
              if (row != m_selectedRow) SelectRow(row);
            }));
  }
  connect(m_partList, &CSymbolList::deleted, this, [this] { ModelContextScope scope(Context()); OnListDeleted(); });
  connect(m_reductionList, &CSymbolList::deleted, this, [this] {
    ModelContextScope scope(Context());
    // A deletion in this list drops every reduction point, not just the row deleted, and the
    // display returns to its default point.
    SetReductionPoints({}, {});
  });

  // The mechanism's first part is the reference until the user picks another or a link sets its
  // own.
  if (m_mechanism != nullptr) {
    CColPart& parts = m_mechanism->GetParts();
    if (parts.GetCount() > 0 && parts.GetAt(0) != nullptr) *m_reference = parts.GetAt(0)->GetName().c_str();
  }
  SetTarget(kIdParts);
  RefreshClipBox();
}

CConsultTorseurCinDlg::~CConsultTorseurCinDlg() = default;

CConsultTorseurCinDlg* CConsultTorseurCinDlg::CreateModeless(QWidget* parent) { return CreateModelessOf<CConsultTorseurCinDlg>(parent); }

void CConsultTorseurCinDlg::SaveSettings()
{
  // The constructor hands these same names to AddVectorRows, so a change to one has to be made in
  // both places.
  WriteColour(L"couleur des projections résultantes",
              static_cast<CColourPickerXP*>(Item(kIdResultantComponentsColour))->GetColor());
  WriteColour(L"couleur des projections moments",
              static_cast<CColourPickerXP*>(Item(kIdMomentComponentsColour))->GetColor());
  // The scales go to the static variables and not through WriteColour's settings: they last until
  // the program ends.
  StoredResultantScale() = static_cast<float>(Scale(m_resultantScale));
  StoredMomentScale() = static_cast<float>(Scale(m_momentScale));
}

double CConsultTorseurCinDlg::Scale(QLineEdit* edit) const { return EditValue(edit, 0, kMaxScale, 1.0); }

bool CConsultTorseurCinDlg::ScalesValid() const
{
  return EditHolds(m_resultantScale, 0, kMaxScale) && EditHolds(m_momentScale, 0, kMaxScale);
}

// m_target decides which branch of OnTreeCommand takes the next pick. The three highlights are set
// together so that at most one picker looks active.
void CConsultTorseurCinDlg::SetTarget(int id)
{
  m_target = id;
  m_partList->SetHighlight(id == kIdParts);
  m_reductionList->SetHighlight(id == kIdReductionList);
  m_reference->SetActive(id == kIdReference);
}

bool CConsultTorseurCinDlg::eventFilter(QObject* watched, QEvent* event)
{
  // The picker that last got the focus, or a click.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
    if (watched == m_partList) SetTarget(kIdParts);
    if (watched == m_reductionList) SetTarget(kIdReductionList);
    if (watched == m_reference) SetTarget(kIdReference);
  }
  // The event is only observed here and goes on to the base class, so the controls still take the
  // focus and the clicks.
  return CModelConsultation::eventFilter(watched, event);
}

// The names come in row order, which LoadTables turns into the order of the parts in the torsor
// table. Row i here is therefore pass i in BuildDisplay.
std::vector<std::wstring> CConsultTorseurCinDlg::GetListedParts() const
{
  std::vector<std::wstring> names;
  for (int i = 0; i < m_partList->count(); ++i) names.push_back(m_partList->item(i)->text().toStdWString());
  return names;
}

// Null skips the listing and runs just the rebuild below, which is how OnTreeCommand and
// OnListDeleted apply a change they have already made. A refused object returns 1 before any
// member is touched.
int CConsultTorseurCinDlg::SetObject(CTvkObject* object)
{
  if (object != nullptr) {
    if (!CTvkObject::IsValid(object)) return 1;
    if (object->GetType() == kTypePart) {
      // A part already listed is not added a second time, though the tables and the display are
      // still rebuilt.
      if (m_partList->FindItemText(-1, object->GetName()) < 0) {
        m_parts.push_back(static_cast<CPart*>(object));
        m_partList->AddItem(object->GetName());
      }
    } else if (object->GetType() == kTypeLink) {
      m_link = static_cast<CLink*>(object);
      const bool cam = m_link->GetKind() == kCamLink;
      *m_reference = m_link->GetPartName(cam ? 1 : 0).c_str();
      // The row is added by name even when the link gives no part, so m_parts can be empty while
      // the list has one row.
      CPart* listed = m_link->GetPart(cam ? 0 : 1);
      m_partList->DeleteAllItems();
      m_parts.clear();
      if (listed != nullptr) m_parts.push_back(listed);
      m_partList->AddItem(m_link->GetPartName(cam ? 0 : 1));
      // A link fixes both parts of the study. The pickers are locked, and OnTreeCommand ignores
      // picked objects once m_link is set.
      m_reference->setEnabled(false);
      m_partList->setEnabled(false);
      setWindowTitle(QString::fromStdWString(m_strCaption + L" - Liaison " + m_link->GetName()));
      m_valueLabel->setText(QString::fromWCharArray(L"Valeurs au centre de liaison"));
    } else {
      return 1;
    }
  }
  std::vector<int> studied;
  for (CPart* part : m_parts) studied.push_back(PartIndex(part->GetName()));
  SetMovedParts(studied);
  Item(kIdRollingBase)->setEnabled(static_cast<QCheckBox*>(Item(kIdCentralAxis))->isChecked() &&
                                   m_partList->count() == 1);
  // The tables come before SetLast because the last position is read from m_motion: 101 records
  // give 100, and no table gives 0.
  LoadTables();
  m_group->SetLast(m_motion != nullptr ? std::max(0, m_motion->GetRecordNumber() - 1) : 0);
  std::vector<std::wstring> kept = GetListedParts();
  kept.push_back(m_reference->GetText());
  if (m_link != nullptr && m_link->GetPart(0) != nullptr) kept.push_back(m_link->GetPartName(0));
  SetOthersAside(kept);
  // Reduction points are used with a single part, the same condition that BuildDisplay tests
  // before reading them.
  m_reductionList->setEnabled(m_partList->count() < 2);
  RefreshClipBox();
  m_group->GoTo(0);
  // The display is rebuilt explicitly, so new parts or tables show even when the dialog already
  // stood at position 0.
  BuildDisplay();
  Redraw();
  return 0;
}

void CConsultTorseurCinDlg::RefreshClipBox()
{
  // Each refresh starts again from the assembly's box, doubled about its centre.
  std::array<double, 6> box{};
  AssemblyBox(box);
  m_box.reset();
  // The six values are pairs, one for each axis: axis 1 reads box[2] and box[3].
  for (int axis = 0; axis < 3; ++axis) m_box.extend(axis, box[static_cast<std::size_t>(2 * axis)], box[static_cast<std::size_t>(2 * axis + 1)]);
  m_box.inflate(2.0);
}

void CConsultTorseurCinDlg::LoadTables()
{
  const std::vector<std::wstring> listed = GetListedParts();
  // Without a part listed nothing is kept: no table, no last position.
  m_motion.reset();
  m_torsors.reset();
  // Starting from 1.0 keeps both maxima from ever being zero. Speeds of 0.2 and 3.5 give 3.5,
  // while 0.2 alone leaves 1.0.
  m_largestOmega = m_largestVelocity = 1.0;
  if (m_reference->GetText().empty() || listed.empty() || !HasResults()) return;
  CTvkResult store(m_mechanism);
  // If the results cannot be opened both tables stay null, and BuildDisplay then returns with
  // nothing to draw.
  if (!store.Open(CTvkResult::kReading)) return;
  CColPart& parts = m_mechanism->GetParts();
  m_motion = ReadPartMotion(store, parts.GetCount() > 0 && parts.GetAt(0) ? parts.GetAt(0)->GetName() : L"");
  // The reference goes first, so its values form block 0 of each record and listed row i forms
  // block i + 1. BuildDisplay relies on this order.
  std::vector<std::wstring> names{m_reference->GetText()};
  names.insert(names.end(), listed.begin(), listed.end());
  m_torsors.reset(store.GetPartKinematicsTable(names, m_link));
  store.Close();
  if (m_torsors == nullptr) return;
  const int n = static_cast<int>(listed.size());
  for (int k = 0; k < m_torsors->GetRecordNumber(); ++k) {
    const double* record = m_torsors->GetRecord(k);
    if (record == nullptr) continue;
    for (int i = 1; i <= n; ++i) {
      // A record starts with three values for a point, then nine for each part: position,
      // velocity, rotation. Here i counts the reference as block 0, so i = 2 starts at 21, with
      // its velocity at 24 and its rotation at 27. The maxima use these stored values, before the
      // reference part's motion is combined with them.
      m_largestVelocity = std::max(m_largestVelocity, Read3(record + 3 + 9 * i + 3).length());
      m_largestOmega = std::max(m_largestOmega, Read3(record + 3 + 9 * i + 6).length());
    }
  }
}

void CConsultTorseurCinDlg::SetReductionPoints(const std::vector<std::wstring>& names, const std::vector<vec3>& points)
{
  // The picked names have to go, or BuildDisplay would sample those entities again and overwrite
  // the points given here.
  m_pickedEntities.clear();
  ShowReductionPoints(names, points);
}

void CConsultTorseurCinDlg::PickReductionEntities()
{
  CEntityFilter filter;
  for (unsigned kind : kReductionKinds) filter.AddType(kind);
  CSelectionAnalyser analysis(&filter, nullptr, nullptr);
  std::vector<std::unique_ptr<CTvkEntity>> entities;
  std::vector<std::wstring> names;
  int count = 0;
  analysis.AnalyseSelection(entities, names, count);
  // The names are stored before sampling because SampleReductionEntities reads them. They outlive
  // the entities found here, so the points can be sampled again at another position. An empty
  // selection leaves no points and brings back the default one.
  m_pickedEntities = names;
  ShowReductionPoints(names, SampleReductionEntities());
}

std::vector<vec3> CConsultTorseurCinDlg::SampleReductionEntities() const
{
  std::vector<vec3> points;
  CModelDocData* data = DocData();
  if (data == nullptr) return points;
  for (const std::wstring& name : m_pickedEntities) {
    std::unique_ptr<CTvkEntity> entity;
    // A name that can no longer be resolved is skipped without a message, and the others are still
    // sampled.
    if (data->GetNamedEntity(name, entity) == 0 || entity == nullptr) continue;
    const int kind = entity->GetKind();
    std::vector<vec3> found;
    const CTvkEntity::Geometry& g = entity->GetGeometry();
    if (kind >= CTvkEntity::kNone && kind <= CTvkEntity::kTorus) {
      std::shared_ptr<tvk::cad::Face> face;
      if (!data->GetNamedEntityAsFace(name, face) || face == nullptr) continue;
      found = SampleFace(*face);
      // Points from a face or an edge are moved to where the component stands now. Lines and
      // points take the entity's geometry as it is given, with no placement applied.
      PlaceInAssembly(*data, face, found);
    } else if (kind == CTvkEntity::kLine) {
      found = SampleLine(vec3(g[0], g[1], g[2]), vec3(g[3], g[4], g[5]), entity->GetLength());
    } else if (kind == CTvkEntity::kCircle || kind == 9) {
      std::shared_ptr<tvk::cad::Edge> edge;
      if (!data->GetNamedEntityAsEdge(name, edge) || edge == nullptr) continue;
      found = SampleEdge(*edge);
      PlaceInAssembly(*data, edge, found);
    } else if (kind == CTvkEntity::kPoint) {
      found.emplace_back(g[0], g[1], g[2]);
    }
    // One name can add many points (a face's 11 x 11 grid adds 121), so the points do not match
    // the names by index.
    points.insert(points.end(), found.begin(), found.end());
  }
  return points;
}

void CConsultTorseurCinDlg::ShowReductionPoints(const std::vector<std::wstring>& names, const std::vector<vec3>& points)
{
  m_reductionNames = names;
  m_reductionPoints = points;
  m_reductionList->DeleteAllItems();
  for (const std::wstring& name : names) m_reductionList->AddItem(name);
  m_reductionList->SetAllChecked(true);
  // Picked points take precedence over the link's centre, and that over the centre of gravity.
  m_valueLabel->setText(QString::fromWCharArray(
      !points.empty() ? L"Valeurs au point de réduction"
                      : m_link != nullptr ? L"Valeurs au centre de liaison" : L"Valeurs au centre de gravité"));
  BuildDisplay();
  Redraw();
}

// The row chosen here gets the component arrows and, when there is neither a link nor reduction
// points, fills the grid.
void CConsultTorseurCinDlg::SelectRow(int row)
{
  m_selectedRow = row;
  BuildDisplay();
  Redraw();
}

// BuildDisplay leaves a component's list empty when its value is below 1e-6, so a null component
// is not counted.
int CConsultTorseurCinDlg::GetComponentArrowCount() const
{
  return static_cast<int>(
      std::count_if(std::begin(m_components), std::end(m_components), [](const CDisplayList& list) { return !list.IsEmpty(); }));
}

// There is one group for each of the columns X, Y, Z and norm. The last text is empty because the
// reduction point has no norm.
void CConsultTorseurCinDlg::ResetPlaceholders()
{
  SetPlaceholders({{L" Rx", L" Mx", L" Px"}, {L" Ry", L" My", L" Py"}, {L" Rz", L" Mz", L" Pz"}, {L" N", L" N", L""}});
}

// The argument is not needed: BuildDisplay asks the base class for the current position.
void CConsultTorseurCinDlg::OnPositionChanged(int)
{
  BuildDisplay();
  Redraw();
}

void CConsultTorseurCinDlg::BuildDisplay()
{
  // Everything is emptied before the first return, so a missing part, table or record leaves no
  // arrows of an earlier position on screen.
  m_reductions.clear();
  m_axisLines.clear();
  m_spheres.clear();
  m_resultants.clear();
  m_moments.clear();
  m_centralResultants.clear();
  m_centralMoments.clear();
  for (CDisplayList& list : m_components) list.Clear();
  const int listed = m_partList->count();
  if (listed == 0) return;
  // The picked entities' points follow their components from position to position.
  if (!m_pickedEntities.empty()) m_reductionPoints = SampleReductionEntities();
  const double size = ModelSize();
  // The maxima cover all the records, so arrow lengths can be compared from one position to the
  // next.
  m_resultantFactor = TorsorResultantFactor(size, m_largestOmega, Scale(m_resultantScale));
  m_momentFactor = TorsorMomentFactor(size, m_largestVelocity, Scale(m_momentScale));
  const bool usePoints = !m_reductionPoints.empty() && listed == 1;
  // With no row to show, the grid goes back to its symbols and does not keep the numbers of a row
  // selected earlier.
  if (!usePoints && m_link == nullptr && m_selectedRow < 0) ResetPlaceholders();
  const int j = GetPosition();
  if (m_torsors == nullptr || j < 0 || j >= m_torsors->GetRecordNumber()) return;
  const double* record = m_torsors->GetRecord(j);
  // The record must hold the leading point, the reference and each listed part: two parts need 3 +
  // 9 * 3 = 30 fields.
  if (record == nullptr || m_torsors->GetFieldNumber() < 3 + 9 * (listed + 1)) return;
  const vec3 C = Read3(record), G0 = Read3(record + 3), V0 = Read3(record + 6), W0 = Read3(record + 9);
  std::wstring unit;
  const double factor = LengthFactor(&unit);
  const int passes = usePoints ? 1 : listed;
  for (int i = 0; i < passes; ++i) {
    // Block 0 is the reference, so the first listed part (i = 0) starts at 12 and the second at
    // 21.
    const double* entry = record + 3 + 9 * (i + 1);
    const vec3 Gi = Read3(entry), Vi = Read3(entry + 3), Wi = Read3(entry + 6);
    // All six vectors get an entry on each pass, even when no central axis is found, because
    // DrawOverlay reads the axis vectors with one shared index and the arrow vectors with another.
    m_axisLines.emplace_back();
    m_spheres.emplace_back();
    m_resultants.emplace_back();
    m_moments.emplace_back();
    m_centralResultants.emplace_back();
    m_centralMoments.emplace_back();
    // Without picked points the torsor is reduced at the link's centre C, or at the part's own
    // centre Gi when no link is studied.
    std::vector<vec3> points = usePoints ? m_reductionPoints : std::vector<vec3>{m_link != nullptr ? C : Gi};
    for (const vec3& P : points) {
      Reduction reduction;
      reduction.point = P;
      reduction.torsor = RelativeTorsor(P, G0, V0, W0, Gi, Vi, Wi);
      reduction.axis = CentralAxisOf(reduction.torsor);
      const vec3& w = reduction.torsor.omega;
      const vec3& v = reduction.torsor.velocity;
      // With several reduction points each one overwrites the same cells, so the grid ends up with
      // the last point's values.
      if (usePoints || m_link != nullptr || i == m_selectedRow) {
        for (int k = 0; k < 3; ++k) {
          SetCell(k + 1, 1, FormatValue(w[k]));
          SetCell(k + 1, 2, FormatValue(v[k]));
          // P is in metres and is divided by the unit's factor: with a factor of 0.001, 0.25 shows
          // as 250.
          SetCell(k + 1, 3, FormatValue(P[k] / factor));
        }
        SetCell(4, 1, FormatValue(w.length()));
        SetCell(4, 2, FormatValue(v.length()));
        SetCell(4, 3, QString());
      }
      // A torsor without rotation has no central axis; the pass then adds no axis, sphere or
      // central arrows.
      if (reduction.axis.exists) {
        const vec3& I = reduction.axis.point;
        vec3 a, b;
        vec3 from = I, to = I;
        for (int k = 0; k < 3; ++k) {
          from[k] -= 10 * reduction.axis.direction[k];
          to[k] += 10 * reduction.axis.direction[k];
        }
        a = from;
        b = to;
        if (m_box.clip_segment(a, b)) {
          // Several reduction points of one pass share this entry. Clearing it first keeps a
          // single segment where the points would otherwise chain into one polyline.
          m_axisLines.back().Clear();
          m_axisLines.back().AddPoint(a[0], a[1], a[2]);
          m_axisLines.back().AddPoint(b[0], b[1], b[2]);
        }
        CTvkUtility::DrawSphere(m_spheres.back(), Point(I), size / 200, 8, 8);
        // The velocity depends on the point, so it is computed again at I, where it is parallel to
        // the rotation. The rotation is the same at any point of the part, so w is reused.
        const KinematicTorsor atI = RelativeTorsor(I, G0, V0, W0, Gi, Vi, Wi);
        CTrajectoryDisplay::DrawVectorArrow(Vector(w), m_resultantFactor, Point(I), m_centralResultants.back());
        CTrajectoryDisplay::DrawVectorArrow(Vector(atI.velocity), m_momentFactor, Point(I), m_centralMoments.back());
      }
      // m_components has room for one row: indices 0 to 2 hold the rotation along X, Y and Z, and
      // 3 to 5 the velocity.
      if (i == m_selectedRow) {
        for (int k = 0; k < 3; ++k) {
          vec3 wk(0, 0, 0), vk(0, 0, 0);
          wk[k] = w[k];
          vk[k] = v[k];
          if (std::fabs(w[k]) >= 1e-6)
            CTrajectoryDisplay::DrawVectorArrow(Vector(wk), m_resultantFactor, Point(P), m_components[k]);
          if (std::fabs(v[k]) >= 1e-6)
            CTrajectoryDisplay::DrawVectorArrow(Vector(vk), m_momentFactor, Point(P), m_components[3 + k]);
        }
      }
      CTrajectoryDisplay::DrawVectorArrow(Vector(w), m_resultantFactor, Point(P), m_resultants.back());
      CTrajectoryDisplay::DrawVectorArrow(Vector(v), m_momentFactor, Point(P), m_moments.back());
      m_reductions.push_back(reduction);
    }
  }
}

// Check boxes and colours are read at drawing time, so a new colour needs a redraw but no rebuild
// of the lists.
void CConsultTorseurCinDlg::DrawOverlay()
{
  if (m_partList->count() == 0) return;
  auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
  auto colour = [this](int id) { return static_cast<CColourPickerXP*>(Item(id))->GetColor(); };
  if (checked(kIdCentralAxis)) {
    for (std::size_t i = 0; i < m_axisLines.size(); ++i) {
      m_axisLines[i].Draw(colour(kIdAxisColour), false, 2);
      m_spheres[i].DrawPacked(colour(kIdAxisColour), false);
      m_centralResultants[i].DrawPacked(colour(kIdResultantColour), false);
      m_centralMoments[i].DrawPacked(colour(kIdMomentColour), false);
    }
  }
  if (checked(kIdResultantComponents)) {
    for (int k = 0; k < 3; ++k) m_components[k].DrawPacked(colour(kIdResultantComponentsColour), false);
  }
  if (checked(kIdMomentComponents)) {
    for (int k = 3; k < 6; ++k) m_components[k].DrawPacked(colour(kIdMomentComponentsColour), false);
  }
  for (std::size_t i = 0; i < m_resultants.size(); ++i) {
    m_resultants[i].DrawPacked(colour(kIdResultantColour), false);
    m_moments[i].DrawPacked(colour(kIdMomentColour), false);
  }
}

void CConsultTorseurCinDlg::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (code == kCmdCadSelection) {
    // A CAD selection counts only while the reduction list is the target and is enabled, that is,
    // with fewer than two parts listed.
    if (m_target == kIdReductionList && m_reductionList->isEnabled()) PickReductionEntities();
    return;
  }
  if (code != kCmdObjectsPicked || m_link != nullptr) return;
  if (m_target == kIdReference) {
    CTvkObject* part = CTvkUtility::GetLastSelectedObjectOfType(selection, kTypePart);
    // A part that is already listed is refused as the reference, since it would be studied against
    // itself.
    if (part == nullptr || m_partList->FindItemText(-1, part->GetName()) >= 0) return;
    *m_reference = part->GetName().c_str();
  } else if (m_target == kIdParts) {
    // A link is accepted only into an empty list, and it wins over a part in the same selection.
    // The animation is stopped before the tables it plays are replaced.
    if (m_partList->count() == 0) {
      if (CTvkObject* link = CTvkUtility::GetLastSelectedObjectOfType(selection, kTypeLink)) {
        m_group->SetAnimating(false);
        SetObject(link);
        return;
      }
    }
    auto* part = dynamic_cast<CPart*>(CTvkUtility::GetLastSelectedObjectOfType(selection, kTypePart));
    const int count = m_mechanism != nullptr ? m_mechanism->GetParts().GetCount() : 0;
    if (!TakePart(*m_partList, m_parts, part, count)) return;
    // The reference is looked for after the part has been taken. The clashing row is removed from
    // the list and from m_parts at the same index, so the two have to be in step here. takeItem
    // hands the item to the caller, hence the delete.
    const int clash = m_partList->FindItemText(-1, m_reference->GetText());
    if (clash >= 0) {
      CurrentModelContext().ShowMessage(L"La pièce de référence ne peut pas être sélectionnée !",
                                        tvk::ui::MessageIcon::Error);
      delete m_partList->takeItem(clash);
      m_parts.erase(m_parts.begin() + clash);
    }
  } else {
    return;
  }
  m_group->SetAnimating(false);
  SetObject(nullptr);
}

void CConsultTorseurCinDlg::OnListDeleted()
{
  m_group->SetAnimating(false);
  // The signal does not say which rows went, so m_parts is rebuilt from the names still listed, in
  // row order. A name the mechanism does not know is dropped.
  m_parts.clear();
  for (const std::wstring& name : GetListedParts()) {
    if (m_mechanism == nullptr) break;
    if (auto* part = dynamic_cast<CPart*>(m_mechanism->GetParts().FindByName(name, FALSE))) m_parts.push_back(part);
  }
  SetObject(nullptr);
}

}  // namespace torvik_10102006
