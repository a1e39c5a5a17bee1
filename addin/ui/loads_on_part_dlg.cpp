// The part isolation window.
#include "addin/ui/loads_on_part_dlg.h"

#include "addin/host/utility.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/collections.h"
#include "addin/model/icons.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/image_list.h"
#include "addin/ui/position_group.h"
#include "addin/ui/tvk_registry_key.h"
#include "shared/controls/buttonst.h"
#include "shared/tables/tvktable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <cmath>

namespace torvik_10102006 {

namespace {

constexpr double kTiny = 1e-20;
constexpr int kGearLink = 36;

}  // namespace

// The two multipliers live in function statics, so they outlast a window and are offered again by
// the next one. They start at 1 with each run of the program, as SaveSettings does not write them
// to the registry.
float& CConsultLoadsOnPartDlg::StoredResultantMultiplier() { static float value = 1.0f; return value; }
float& CConsultLoadsOnPartDlg::StoredMomentMultiplier() { static float value = 1.0f; return value; }

CConsultLoadsOnPartDlg::CConsultLoadsOnPartDlg(QWidget* parent)
    : CModelConsultation(kTemplate, L"Isolement de pièces", L"hlp_dlg_loads_on_part", parent)
{
  m_group->periodForSpeed = [](int speed) { return IsolationTimerPeriod(speed); };
  // Something to animate: an isolated part; the multipliers pass their exchange.
  m_group->mayAnimate = [this] { return !m_parts.empty(); };
  if (m_mechanism != nullptr) m_partCount = m_mechanism->GetParts().GetCount();
  // Lets the position group ask whether both multipliers can be read. The multiplier edits'
  // handler below relies on the same answer before it rebuilds the arrows.
  m_group->valuesRead = [this] { return MultipliersValid(); };
  auto* upper = new QWidget(this);
  auto* grid = new QGridLayout(upper);
  m_partList = Named(new CSymbolList(upper), kIdParts);
  m_partList->ShowIcons(false);
  m_partList->SetHighlight(true);
  m_entryList = Named(new QListWidget(upper), kIdEntries);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Pièces"), upper), 0, 0);
  grid->addWidget(m_partList, 1, 0);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Efforts extérieurs et de liaison"), upper), 0, 1);
  grid->addWidget(m_entryList, 1, 1);

  auto* resultants = new QGroupBox(QString::fromWCharArray(L"Résultantes"), upper);
  auto* rGrid = new QGridLayout(resultants);
  m_resultantMultiplier = AddVectorRows(resultants, rGrid,
                                        {kIdResultantColour, COptions::GetResultantColour(), kIdResultantScale,
                                         kIdResultantSpin, StoredResultantMultiplier(), kIdResultantProjections,
                                         kIdResultantProjectionColour, L"couleur des projections résultantes"},
                                        1);
  rGrid->addWidget(MakeCheck(kIdLines, L"Porteuses", false, resultants), 2, 0);
  rGrid->addWidget(MakePicker(kIdLineColour, ReadColour(L"couleur des porteuses", 0xC0C0C0), resultants), 2, 1);
  rGrid->addWidget(MakeCheck(kIdCone, L"Cône frot.", false, resultants), 3, 0);
  rGrid->addWidget(MakePicker(kIdConeColour, ReadColour(L"couleur des cones de frottement", 0xC0C0C0), resultants), 3,
                   1);
  auto* moments = new QGroupBox(QStringLiteral("Moments"), upper);
  auto* mGrid = new QGridLayout(moments);
  m_momentMultiplier = AddVectorRows(moments, mGrid,
                                     {kIdMomentColour, COptions::GetMomentColour(), kIdMomentScale, kIdMomentSpin,
                                      StoredMomentMultiplier(), kIdMomentProjections, kIdMomentProjectionColour,
                                      L"couleur des projections moments"},
                                     1);
  auto* frame = new QGroupBox(QString::fromWCharArray(L"Repère de projection"), upper);
  auto* fLayout = new QGridLayout(frame);
  m_partFrame = Named(new QRadioButton(QString::fromWCharArray(L"Pièce"), frame), kIdPartFrame);
  m_generalFrame = Named(new QRadioButton(QString::fromWCharArray(L"Général"), frame), kIdGeneralFrame);
  m_generalFrame->setChecked(true);
  fLayout->addWidget(m_partFrame, 0, 0);
  fLayout->addWidget(m_generalFrame, 0, 1);
  grid->addWidget(resultants, 2, 0);
  grid->addWidget(moments, 2, 1);
  grid->addWidget(frame, 3, 0, 1, 2);

  // The two check boxes kept between sessions.
  {
    CTvkRegistryKey key;
    // Both flags start at zero, so the boxes come up unchecked when the key cannot be opened. They
    // are set before the toggled signals are connected, so restoring them causes no redraw.
    std::int32_t lines = 0, cones = 0;
    if (key.Open(L"Options", false)) {
      key.GetBinaryValue(&lines, sizeof lines, L"afficher les porteuses");
      key.GetBinaryValue(&cones, sizeof cones, L"afficher les cones de frottement");
    }
    static_cast<QCheckBox*>(Item(kIdLines))->setChecked(lines != 0);
    static_cast<QCheckBox*>(Item(kIdCone))->setChecked(cones != 0);
  }
  // The cone waits for a suitable entry, see SelectEntry, and the frame choice waits for exactly
  // one isolated part, see AddPart.
  Item(kIdCone)->setEnabled(false);
  m_partFrame->setEnabled(false);
  m_generalFrame->setEnabled(false);

  std::wstring unit;
  LengthFactor(&unit);
  const QString pointTitle = QString::fromStdWString(L" Pt. réduc. (" + unit + L")");
  BuildFrame(upper, {QString(), QStringLiteral(" X"), QStringLiteral(" Y"), QStringLiteral(" Z"),
                     QStringLiteral(" Norme")},
             {QString::fromWCharArray(L" Résultante (N)"), QStringLiteral(" Moment (Nm)"), pointTitle}, 45);
  m_valueLabel->setText(QString::fromWCharArray(L"Valeurs de l'effort sélectionné"));
  UpdateValues();

  for (int id : {kIdResultantProjections, kIdMomentProjections, kIdLines, kIdCone}) {
    connect(static_cast<QCheckBox*>(Item(id)), &QCheckBox::toggled, this, [this] { ModelContextScope scope(Context()); Redraw(); });
  }
  // The animation is rechecked first, even for text that cannot be read. Only then does an invalid
  // multiplier end the handler, which leaves the previous arrows in place while the user is still
  // typing.
  for (QLineEdit* edit : {m_resultantMultiplier, m_momentMultiplier}) {
    connect(edit, &QLineEdit::textChanged, this, [this] {
      ModelContextScope scope(Context());
      m_group->RecheckAnimation();
      if (!m_group->ValuesRead()) return;
      BuildArrows();
      Redraw();
    });
  }
  // Switching frames toggles both buttons. The one going off is ignored, so the work is done once.
  // The frame must be computed before the arrows and values, since both use it.
  for (QRadioButton* radio : {m_partFrame, m_generalFrame}) {
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      ModelContextScope scope(Context());
      if (!on) return;
      m_inPartFrame = m_partFrame->isChecked();
      ComputePartFrame();
      BuildArrows();
      UpdateValues();
      Redraw();
    });
  }
  connect(m_entryList, &QListWidget::currentRowChanged, this, [this](int row) { ModelContextScope scope(Context()); SelectEntry(row); });
  connect(m_partList, &CSymbolList::deleted, this, [this] { ModelContextScope scope(Context()); OnPartListChanged(); });
}

CConsultLoadsOnPartDlg::~CConsultLoadsOnPartDlg() = default;

CConsultLoadsOnPartDlg* CConsultLoadsOnPartDlg::CreateModeless(QWidget* parent) { return CreateModelessOf<CConsultLoadsOnPartDlg>(parent); }

// Writes the projection, line and cone colours and the two check boxes to the registry, under the
// names the constructor reads. The multipliers go to the statics instead.
void CConsultLoadsOnPartDlg::SaveSettings()
{
  auto colour = [this](int id) { return static_cast<CColourPickerXP*>(Item(id))->GetColor(); };
  WriteColour(L"couleur des projections résultantes", colour(kIdResultantProjectionColour));
  WriteColour(L"couleur des projections moments", colour(kIdMomentProjectionColour));
  WriteColour(L"couleur des porteuses", colour(kIdLineColour));
  WriteColour(L"couleur des cones de frottement", colour(kIdConeColour));
  CTvkRegistryKey key;
  if (key.Open(L"Options", true)) {
    const std::int32_t lines = static_cast<QCheckBox*>(Item(kIdLines))->isChecked() ? 1 : 0;
    const std::int32_t cones = static_cast<QCheckBox*>(Item(kIdCone))->isChecked() ? 1 : 0;
    key.SetBinaryValue(&lines, sizeof lines, L"afficher les porteuses");
    key.SetBinaryValue(&cones, sizeof cones, L"afficher les cones de frottement");
  }
  StoredResultantMultiplier() = static_cast<float>(Multiplier(m_resultantMultiplier));
  StoredMomentMultiplier() = static_cast<float>(Multiplier(m_momentMultiplier));
}

// The multiplier typed in the box, between 0 and kMaxScale, with 1 as the value to fall back on.
// MultipliersValid tests the same limits without replacing anything.
double CConsultLoadsOnPartDlg::Multiplier(QLineEdit* edit) const { return EditValue(edit, 0, kMaxScale, 1.0); }

bool CConsultLoadsOnPartDlg::MultipliersValid() const
{
  return EditHolds(m_resultantMultiplier, 0, kMaxScale) && EditHolds(m_momentMultiplier, 0, kMaxScale);
}

// Adds a part if one is given, then rebuilds everything that depends on the isolated parts.
// OnTreeCommand and OnPartListChanged pass null after changing m_parts themselves, to get just the
// rebuild. A name already in the list is not added twice.
void CConsultLoadsOnPartDlg::AddPart(CPart* part)
{
  if (part != nullptr && CTvkObject::IsValid(part) && m_partList->FindItemText(-1, part->GetName()) < 0) {
    m_parts.push_back(part);
    m_partList->AddItem(part->GetName());
  }
  std::vector<int> studied;
  std::vector<std::wstring> names;
  for (CPart* p : m_parts) {
    studied.push_back(PartIndex(p->GetName()));
    names.push_back(p->GetName());
  }
  SetMovedParts(studied);
  // The entries go before the rows. If clearing the list reports a row change, SelectEntry then
  // finds no entry to use.
  m_entries.clear();
  m_entryList->clear();
  m_selected = -1;
  if (m_parts.empty() || m_mechanism == nullptr) {
    // No part left to isolate: no table, no last position, no arrow, no value; everything
    // set aside comes back.
    LoadResults();
    m_group->SetLast(0);
    m_partFrame->setEnabled(false);
    m_generalFrame->setEnabled(false);
    m_inPartFrame = false;
    BuildArrows();
    UpdateValues();
    RestoreOthers();
    Redraw();
    return;
  }

  // What acts on the isolated parts: the active loads, then the active links, each at its
  // slot among the active objects of its kind (the result file's slots).
  std::vector<ActingObject> loads, links;
  std::vector<CTvkObject*> loadObjects, linkObjects;
  CColLoad& loadCollection = m_mechanism->GetLoads();
  for (int i = 0; i < loadCollection.GetCount(); ++i) {
    // A place is kept even for an object that is inactive or of another class, so that positions
    // in these vectors match positions in the collection. Skipping one would make entry.object
    // designate the wrong object below.
    auto* load = dynamic_cast<CLoad*>(loadCollection.GetAt(i));
    ActingObject acting;
    acting.active = load != nullptr && load->IsActive();
    if (load != nullptr) {
      // A load receives just the names of isolated parts, on the side where each was found: 0 for
      // the first part, 1 for the second. With both ends isolated, both are filled. A link gives
      // both of its part names, isolated or not.
      for (const std::wstring& name : names) {
        const int side = load->FindNameIndex(name);
        if (side == 0) acting.part1 = name;
        if (side == 1) acting.part2 = name;
      }
    }
    loads.push_back(acting);
    loadObjects.push_back(load);
  }
  CColLink& linkCollection = m_mechanism->GetLinks();
  for (int i = 0; i < linkCollection.GetCount(); ++i) {
    auto* link = dynamic_cast<CLink*>(linkCollection.GetAt(i));
    ActingObject acting;
    acting.active = link != nullptr && link->IsActive();
    if (link != nullptr) {
      acting.part1 = link->GetPartName(0);
      acting.part2 = link->GetPartName(1);
    }
    links.push_back(acting);
    linkObjects.push_back(link);
  }
  for (const IsolatedEntry& entry : IsolatedPartEntries(names, loads, links)) {
    auto item = std::make_unique<CLoadOnPart>();
    item->SetType(entry.kind);
    item->SetIndex(entry.resultIndex);
    item->SetSide(entry.side);
    // Kind 8 is a load and any other kind is taken from the links; link entries are recognised
    // elsewhere by type 7. The pointer is borrowed from the mechanism's collection, while the
    // entry itself is owned by m_entries.
    item->SetObject(entry.kind == 8 ? loadObjects[static_cast<std::size_t>(entry.object)]
                                    : linkObjects[static_cast<std::size_t>(entry.object)]);
    m_entries.push_back(std::move(item));
  }
  // The entries must exist before the results are read, as they decide which actions the table
  // holds. The last position in turn comes from the motion table: 101 records give position 100,
  // and no table gives 0.
  LoadResults();
  m_group->SetLast(m_motion != nullptr ? std::max(0, m_motion->GetRecordNumber() - 1) : 0);
  for (const auto& entry : m_entries) {
    std::wstring label;
    entry->GetObject()->GetLabel(label);
    // Each action with its object's label and icon.
    auto* row = new QListWidgetItem(QString::fromStdWString(label), m_entryList);
    row->setIcon(QIcon(QPixmap::fromImage(TreeImage(CTvkIconManager::GetImageIndex(entry->GetObject())))));
  }
  // A part's own frame is meaningful for a single isolated part. With several, both buttons are
  // disabled and the projection returns to the general frame, even if the part button is still
  // checked.
  const bool one = m_parts.size() == 1;
  m_partFrame->setEnabled(one);
  m_generalFrame->setEnabled(one);
  m_inPartFrame = one && m_partFrame->isChecked();
  SetOthersAside(names);
  std::array<double, 6> box{};
  AssemblyBox(box);
  m_box.reset();
  // The box holds a pair of values per axis: 0 and 1 for X, 2 and 3 for Y, 4 and 5 for Z.
  // BuildArrows cuts the lines of action with the resulting m_box, so it has to be filled before
  // that call.
  for (int axis = 0; axis < 3; ++axis) m_box.extend(axis, box[static_cast<std::size_t>(2 * axis)], box[static_cast<std::size_t>(2 * axis + 1)]);
  m_box.inflate(2.0);
  // The frame, arrows and values are rebuilt explicitly after the return to position 0. This way
  // the new entries are shown even if the position was 0 already and no change is reported.
  m_group->GoTo(0);
  ComputePartFrame();
  BuildArrows();
  UpdateValues();
  Redraw();
}

// Reads the tables for the current parts and entries. Everything is reset first, so each early
// return leaves null tables and zero maxima, which the methods using them test for.
void CConsultLoadsOnPartDlg::LoadResults()
{
  m_motion.reset();
  m_actions.reset();
  m_linkMotion.reset();
  m_largestResultant = m_largestMoment = 0;
  if (m_parts.empty() || !HasResults()) return;
  CTvkResult store(m_mechanism);
  if (!store.Open(CTvkResult::kReading)) return;
  CColPart& parts = m_mechanism->GetParts();
  // The first part of the mechanism is the reference for both motion tables. With no part there,
  // the name is empty.
  const std::wstring frame = parts.GetCount() > 0 && parts.GetAt(0) ? parts.GetAt(0)->GetName() : L"";
  m_motion = ReadPartMotion(store, frame);
  std::vector<const CLoadOnPart*> entries;
  // The order of this vector fixes the layout of the table: action e of a record belongs to
  // m_entries[e], which GetAction relies on.
  for (const auto& entry : m_entries) entries.push_back(entry.get());
  if (!entries.empty()) m_actions.reset(store.GetActionsOnPartTable(entries));
  m_linkMotion.reset(store.GetLinkMotionTable(frame, store.GetLinkCount()));
  store.Close();
  if (m_actions == nullptr) return;
  for (std::size_t e = 0; e < m_entries.size(); ++e) {
    // The largest absolute value of each component is taken over all positions, and the length is
    // computed from the three. This is an upper bound, not a force actually reached: peaks of 3 in
    // X and 4 in Y at different positions give 5. It serves to scale the arrows.
    vec3 maxR(0, 0, 0), maxM(0, 0, 0);
    for (int k = 0; k < 3; ++k) {
      double lo = 0, hi = 0;
      m_actions->GetFieldMinMaxValue(static_cast<int>(9 * e) + k, lo, hi);
      maxR[k] = std::max(std::fabs(lo), std::fabs(hi));
      m_actions->GetFieldMinMaxValue(static_cast<int>(9 * e) + 3 + k, lo, hi);
      maxM[k] = std::max(std::fabs(lo), std::fabs(hi));
    }
    m_largestResultant = std::max(m_largestResultant, maxR.length());
    m_largestMoment = std::max(m_largestMoment, maxM.length());
  }
}

// The action of entry i at the current position, in the general frame. With no table, or an entry
// or position out of range, the result has present false, and callers must test that before using
// the vectors.
CConsultLoadsOnPartDlg::Action CConsultLoadsOnPartDlg::GetAction(int i) const
{
  Action action;
  const int j = GetPosition();
  if (m_actions == nullptr || i < 0 || i >= GetEntryCount() || j < 0 || j >= m_actions->GetRecordNumber())
    return action;
  const double* record = m_actions->GetRecord(j);
  if (record == nullptr) return action;
  // Nine numbers per entry, with no leading field: force, moment, then point of reduction. Entry 2
  // therefore starts at field 18, its moment at 21 and its point at 24.
  const double* e = record + 9 * i;
  action.present = true;
  action.force = vec3(e);
  action.moment = vec3(e + 3);
  action.point = vec3(e + 6);
  return action;
}

// The same action expressed in the chosen frame, for the table of values. Force and moment are
// only rotated; the point is first taken relative to the origin. The moment stays reduced at the
// same point. The arrows use GetAction instead, as they are drawn in general coordinates.
CConsultLoadsOnPartDlg::Action CConsultLoadsOnPartDlg::GetShownAction(int i) const
{
  Action action = GetAction(i);
  if (!action.present || !m_inPartFrame) return action;
  vec3 d = action.point;
  d -= m_origin;
  Action shown;
  shown.present = true;
  // Row a of m_frame is used as axis a. With the origin at (10, 0, 0) and a first row of (0, 1,
  // 0), the point (10, 5, 0) gets 5 as its first coordinate. The sums need the vectors of a new
  // Action to start at zero.
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      const double r = m_frame[static_cast<std::size_t>(3 * a + b)];
      shown.force[a] += r * action.force[b];
      shown.moment[a] += r * action.moment[b];
      shown.point[a] += r * d[b];
    }
  }
  return shown;
}

void CConsultLoadsOnPartDlg::ComputePartFrame()
{
  // The identity and a zero origin are set first, so every early return below leaves the general
  // frame in force.
  m_frame = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  m_origin = vec3(0, 0, 0);
  if (!m_inPartFrame || m_parts.empty() || m_motion == nullptr || !CTvkObject::IsValid(m_parts[0])) return;
  const int j = GetPosition();
  const int index = PartIndex(m_parts[0]->GetName());
  // A motion record has one leading field, then 28 per part. Index 2 thus needs 1 + 28 * 3 = 85
  // fields; a shorter table or an unknown part is refused before the record is read.
  if (j < 0 || j >= m_motion->GetRecordNumber() || index < 0 || 1 + 28 * (index + 1) > m_motion->GetFieldNumber())
    return;
  const double* record = m_motion->GetRecord(j);
  if (record == nullptr) return;
  // The part at this position (its symbol is drawn there), and its own frame carried with it:
  // the frame's point is the origin, the frame's axes the projection axes.
  CPart* part = m_parts[0];
  part->SetPlacement(RigidPlacement::InMotionRecord(record, index));
  CTvkPoint3d origin;
  CTvkMatrix3x3 axes;
  part->TransformToGlobal(origin, axes);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m_frame[static_cast<std::size_t>(3 * r + c)] = axes(r, c);
  m_origin = vec3(origin.x, origin.y, origin.z);
}

// Rebuilds all display lists for the current position, selection, frame and multipliers. Call it
// after any of these changes, and after ComputePartFrame when the frame or position did.
// DrawOverlay then just draws what was prepared here.
void CConsultLoadsOnPartDlg::BuildArrows()
{
  m_lines.clear();
  m_hasLine.clear();
  m_resultants.clear();
  m_moments.clear();
  for (CDisplayList& list : m_projections) list.Clear();
  m_cone.Clear();
  if (m_entries.empty()) return;
  const double size = ModelSize();
  // At multiplier 1 the scale brings the largest resultant to 5 % of the model's size: for a size
  // of 400 and a largest force of 1000, it is 0.02. When all forces are practically zero the
  // division is avoided and 1 is used. Moments follow the same rule with their own maximum.
  m_resultantScale = (m_largestResultant < kTiny ? 1.0 : 0.05 * size / m_largestResultant) * Multiplier(m_resultantMultiplier);
  m_momentScale = (m_largestMoment < kTiny ? 1.0 : 0.05 * size / m_largestMoment) * Multiplier(m_momentMultiplier);
  for (int i = 0; i < GetEntryCount(); ++i) {
    // One element is added to each list before any test can skip the entry, so index i designates
    // the same entry in all four lists and in m_entries. DrawOverlay compares that index with
    // m_selected.
    m_lines.emplace_back();
    m_hasLine.push_back(false);
    m_resultants.emplace_back();
    m_moments.emplace_back();
    const Action action = GetAction(i);
    if (!action.present) continue;
    std::array<vec3, 2> line;
    // A line is recorded just when LineOfAction finds one in the box. The flag tells DrawOverlay
    // which lists hold a line.
    if (LineOfAction(m_box, action.point, action.force, line)) {
      for (const vec3& p : line) m_lines.back().AddPoint(p[0], p[1], p[2]);
      m_hasLine.back() = true;
    }
    CTrajectoryDisplay::DrawVectorArrow(Vector(action.force), m_resultantScale, Point(action.point), m_resultants.back());
    CTrajectoryDisplay::DrawVectorArrow(Vector(action.moment), m_momentScale, Point(action.point), m_moments.back());
    // Projections and cone exist for the selected entry alone. The components follow the axes of
    // m_frame, forces in m_projections 0 to 2 and moments in 3 to 5, and a component reported as
    // absent gets no arrow.
    if (i != m_selected) continue;
    std::array<bool, 3> present{};
    const std::array<vec3, 3> forces = AxisComponents(action.force, m_frame, present);
    for (int k = 0; k < 3; ++k) {
      if (present[static_cast<std::size_t>(k)])
        CTrajectoryDisplay::DrawVectorArrow(Vector(forces[static_cast<std::size_t>(k)]), m_resultantScale,
                                            Point(action.point), m_projections[k]);
    }
    const std::array<vec3, 3> moments = AxisComponents(action.moment, m_frame, present);
    for (int k = 0; k < 3; ++k) {
      if (present[static_cast<std::size_t>(k)])
        CTrajectoryDisplay::DrawVectorArrow(Vector(moments[static_cast<std::size_t>(k)]), m_momentScale,
                                            Point(action.point), m_projections[3 + k]);
    }
    // The friction cone of a selected link.
    const CLoadOnPart& entry = *m_entries[static_cast<std::size_t>(i)];
    auto* link = entry.GetType() == 7 ? dynamic_cast<CLink*>(entry.GetObject()) : nullptr;
    if (link == nullptr || m_linkMotion == nullptr || link->GetDryFriction() <= 0) continue;
    const int j = GetPosition();
    // Each link takes 15 fields after a leading one: index 2 starts at 31 and needs 46 fields in
    // all. A negative position cannot get here, since GetAction would have reported the action as
    // absent.
    if (j >= m_linkMotion->GetRecordNumber() || 1 + 15 * (entry.GetIndex() + 1) > m_linkMotion->GetFieldNumber())
      continue;
    const double* frame = m_linkMotion->GetRecord(j) + 1 + 15 * entry.GetIndex();
    std::array<double, 9> R{};
    for (std::size_t k = 0; k < 9; ++k) R[k] = frame[k];
    vec3 axis(0, 0, 0);
    // The cone's axis depends on the kind of link: the frame's axis 0 for kinds 9 and 52, an axis
    // derived from the tooth angles for a gear. Other kinds get no cone.
    if (link->GetKind() == 9 || link->GetKind() == 52) {
      axis = FrameAxis(R, 0);
    } else if (auto* gear = dynamic_cast<CPignonRoueData*>(link->GetData()); link->GetKind() == kGearLink && gear) {
      // The teeth of this link: its own helix and pressure angles.
      axis = GearConeAxis(R, *gear->GetHelixAngle(), gear->GetPressureAngle());
    } else {
      continue;
    }
    FrictionCone cone;
    if (!FrictionConeOf(link->GetDryFriction(), m_resultantScale, action.force, axis, cone)) continue;
    Matrix16 matrix;
    if (!CTvkUtility::AxisToMatrix(Vector(cone.axis), Point(action.point), matrix)) continue;
    // Elements 0, 5 and 10 are the diagonal of the 4 by 4 matrix. Scaling all three axes by the
    // height changes the cone's size but not its opening angle.
    Matrix16 scale = IdentityMatrix();
    scale[0] = scale[5] = scale[10] = cone.height;
    const Matrix16 placed = MultiplyMatrix(matrix, scale);
    CTvkUtility::DrawCone(m_cone, cone.halfAngle, &placed);
  }
}

// Fills the table for the selected entry in the chosen frame. Without a selection or results, the
// cells show the names of the components instead.
void CConsultLoadsOnPartDlg::UpdateValues()
{
  if (m_selected < 0 || m_selected >= GetEntryCount() || m_actions == nullptr) {
    SetPlaceholders({{L" Rx", L" Mx", L" Px"}, {L" Ry", L" My", L" Py"}, {L" Rz", L" Mz", L" Pz"}, {L" N", L" N", L""}});
    return;
  }
  const Action action = GetShownAction(m_selected);
  if (!action.present) return;
  const double factor = LengthFactor();
  const vec3 &f = action.force, &m = action.moment, &p = action.point;
  for (int k = 0; k < 3; ++k) {
    SetCell(k + 1, 1, FormatLoadValue(f[k]));
    SetCell(k + 1, 2, FormatLoadValue(m[k]));
    // The point is divided by the length factor, to match the unit in the column's title: with a
    // factor of 25.4, 50.8 is shown as 2. Force and moment need no conversion.
    SetCell(k + 1, 3, FormatLoadValue(p[k] / factor));
  }
  SetCell(4, 1, FormatLoadValue(f.length()));
  SetCell(4, 2, FormatLoadValue(m.length()));
  SetCell(4, 3, QString());
}

// An index outside the entries, such as the -1 Qt gives when no row is current, clears the
// selection. The arrows are then rebuilt because projections and cone belong to the selected
// entry.
void CConsultLoadsOnPartDlg::SelectEntry(int entry)
{
  m_selected = entry >= 0 && entry < GetEntryCount() ? entry : -1;
  bool cone = false;
  if (m_selected >= 0) {
    const CLoadOnPart& e = *m_entries[static_cast<std::size_t>(m_selected)];
    auto* link = e.GetType() == 7 ? dynamic_cast<CLink*>(e.GetObject()) : nullptr;
    // The cone box is offered for a link with dry friction when link motion was read. The kind is
    // not tested here, so BuildArrows may still produce no cone, and DrawOverlay checks for an
    // empty list.
    cone = m_linkMotion != nullptr && link != nullptr && link->GetDryFriction() > 0;
  }
  Item(kIdCone)->setEnabled(cone);
  BuildArrows();
  Redraw();
  UpdateValues();
}

// Refreshes the display for a new position. The frame comes first, because a part's frame moves
// with it and both the projections and the values depend on it.
void CConsultLoadsOnPartDlg::OnPositionChanged(int)
{
  if (m_parts.empty()) return;
  ComputePartFrame();
  BuildArrows();
  UpdateValues();
  Redraw();
}

// Takes a part picked in the tree. Other commands, inactive parts and parts refused by TakePart
// change nothing. The animation is stopped before the rebuild, which replaces the tables it plays
// from.
void CConsultLoadsOnPartDlg::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (code != kCmdObjectsPicked || m_mechanism == nullptr) return;
  auto* part = dynamic_cast<CPart*>(CTvkUtility::GetLastSelectedObjectOfType(selection, kTypePart));
  if (part == nullptr || !part->IsActive()) return;
  if (!TakePart(*m_partList, m_parts, part, m_partCount)) return;
  m_group->SetAnimating(false);
  AddPart(nullptr);
}

// Rebuilds m_parts from the names left in the list, so the list decides after a deletion. A name
// that no longer matches a part of the mechanism is passed over. With no part left, AddPart
// restores the rest of the model.
void CConsultLoadsOnPartDlg::OnPartListChanged()
{
  m_group->SetAnimating(false);
  m_parts.clear();
  for (int i = 0; i < m_partList->count() && m_mechanism != nullptr; ++i) {
    auto* part = dynamic_cast<CPart*>(m_mechanism->GetParts().FindByName(m_partList->item(i)->text().toStdWString(), FALSE));
    if (part != nullptr) m_parts.push_back(part);
  }
  AddPart(nullptr);
}

void CConsultLoadsOnPartDlg::DrawOverlay()
{
  auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
  auto colour = [this](int id) { return static_cast<CColourPickerXP*>(Item(id))->GetColor(); };
  // In the part's frame the isolated parts are rendered here too. Each is tested first, since
  // m_parts holds plain pointers to objects the window does not own.
  if (m_inPartFrame) {
    for (CPart* part : m_parts) {
      if (CTvkObject::IsValid(part)) part->Render(-1);
    }
  }
  if (checked(kIdLines)) {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
      if (m_hasLine[i]) m_lines[i].Draw(colour(kIdLineColour), false, 2);
    }
  }
  // The selected entry passes true to DrawPacked, for its resultant as for its moment. With no
  // selection, m_selected is -1 and matches no index.
  for (std::size_t i = 0; i < m_resultants.size(); ++i) {
    m_resultants[i].DrawPacked(colour(kIdResultantColour), static_cast<int>(i) == m_selected);
  }
  for (std::size_t i = 0; i < m_moments.size(); ++i) {
    m_moments[i].DrawPacked(colour(kIdMomentColour), static_cast<int>(i) == m_selected);
  }
  // What follows belongs to the selected entry, so nothing more is drawn without one. The check
  // boxes act here and not in BuildArrows, which is why toggling them needs just a redraw.
  if (m_selected < 0) return;
  if (checked(kIdResultantProjections)) {
    for (int k = 0; k < 3; ++k) m_projections[k].DrawPacked(colour(kIdResultantProjectionColour), false);
  }
  if (checked(kIdMomentProjections)) {
    for (int k = 3; k < 6; ++k) m_projections[k].DrawPacked(colour(kIdMomentProjectionColour), false);
  }
  if (checked(kIdCone) && !m_cone.IsEmpty()) m_cone.DrawPacked(colour(kIdConeColour), false);
}

}  // namespace torvik_10102006
