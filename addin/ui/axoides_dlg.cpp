// The axoid surfaces window.
#include "addin/ui/axoides_dlg.h"

#include "addin/host/utility.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/position_group.h"
#include "addin/ui/tvk_registry_key.h"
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

// The window draws the two surfaces swept by the central axis of the relative motion of two parts.
// SetLink settles the pair, ComputeAxes reads the stored results and keeps one axis per position
// in three frames, and DrawOverlay draws them through BuildOverlay, which clips and places them
// for the current position. m_cached holds the position the display lists were built for; code
// that changes their input sets it to -1 to have them rebuilt. The settings under this key are
// read by the constructor and written by SaveSettings.
const wchar_t* const kSettingsKey = L"Options\\Axoides";

// The value is filled as raw bytes over the fallback, so a key that did not open gives the
// fallback. T must have the size and layout that SaveSettings writes under the same name.
template <class T>
T ReadValue(CTvkRegistryKey& key, bool open, const wchar_t* name, T fallback)
{
  T value = fallback;
  if (open) key.GetBinaryValue(&value, sizeof value, name);
  return value;
}

}  // namespace

CAxoidesDlg::CAxoidesDlg(QWidget* parent)
    : CModelConsultation(kTemplate, L"Surfaces axoïdes", L"hlp_dlg_axoides", parent)
{
  CTvkRegistryKey key;
  const bool open = key.Open(kSettingsKey, false);
  const int showAxis = ReadValue<std::int32_t>(key, open, L"affichage axe central", 0);
  const int spherical = ReadValue<std::int32_t>(key, open, L"clipping spherique", 0);
  const float multiplier = ReadValue<float>(key, open, L"facteur multiplicateur clipping", 1.0f);
  const std::uint32_t firstColour = ReadValue<std::uint32_t>(key, open, L"couleur premiere surface axoide", 0x0000FF);
  const std::uint32_t secondColour = ReadValue<std::uint32_t>(key, open, L"couleur seconde surface axoide", 0x00FF00);

  auto* upper = new QWidget(this);
  auto* grid = new QGridLayout(upper);
  m_first = Named(new CColorEdit(upper), kIdFirstPart);
  m_second = Named(new CColorEdit(upper), kIdSecondPart);
  m_reference = Named(new CColorEdit(upper), kIdReference);
  for (CColorEdit* edit : {m_first, m_second, m_reference}) {
    // Names arrive from a tree pick or from a link and are not typed, so the text can be looked up
    // as a part name.
    edit->setReadOnly(true);
    // The filter is how the window learns which of the three pickers the next tree pick should
    // fill.
    edit->installEventFilter(this);
  }
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Première pièce"), upper), 0, 0);
  grid->addWidget(m_first, 1, 0);
  grid->addWidget(MakeCheck(kIdDrawFirst, L"Tracer", true, upper), 1, 1);
  grid->addWidget(MakePicker(kIdFirstColour, firstColour, upper), 1, 2);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Seconde pièce"), upper), 2, 0);
  grid->addWidget(m_second, 3, 0);
  grid->addWidget(MakeCheck(kIdDrawSecond, L"Tracer", true, upper), 3, 1);
  grid->addWidget(MakePicker(kIdSecondColour, secondColour, upper), 3, 2);
  grid->addWidget(MakeCheck(kIdCentralAxis, L"Axe central", showAxis != 0, upper), 4, 0);
  grid->addWidget(MakePicker(kIdAxisColour, COptions::GetCentralAxisColour(), upper), 4, 2);
  grid->addWidget(new QLabel(QString::fromWCharArray(L"Réf."), upper), 5, 0);
  grid->addWidget(m_reference, 5, 1, 1, 2);
  auto* clipping = new QGroupBox(QStringLiteral("Clipping"), upper);
  auto* clipLayout = new QGridLayout(clipping);
  clipLayout->addWidget(MakeCheck(kIdSpherical, L"Sphérique", spherical != 0, clipping), 0, 0, 1, 2);
  clipLayout->addWidget(new QLabel(QStringLiteral("Multiplicateur"), clipping), 1, 0);
  // From 0 (the box kept, the sphere's radius the half diagonal) so that a multiplier below 1
  // can be typed digit by digit; the arrows step by 0.25.
  m_multiplier = MakeNumberEdit(clipping, kIdMultiplier, kIdMultiplierSpin, static_cast<double>(multiplier), 0, 10,
                                0.25, clipLayout, 1, 1);
  grid->addWidget(clipping, 6, 0, 1, 3);
  BuildFrame(upper, {}, {}, 0);

  for (int id : {kIdCentralAxis, kIdDrawFirst, kIdDrawSecond, kIdSpherical}) {
    // Invalidate is enough even for the spherical box, because ClipSegment reads that box again at
    // each call.
    connect(static_cast<QCheckBox*>(Item(id)), &QCheckBox::toggled, this, [this] { ModelContextScope scope(Context()); Invalidate(); });
  }
  // A multiplier that does not read, or any other value of the window, changes nothing.
  m_group->valuesRead = [this] { return EditHolds(m_multiplier, 0, 10); };
  connect(m_multiplier, &QLineEdit::textChanged, this, [this] {
    ModelContextScope scope(Context());
    // While the text does not read as a number in range, the last good clipping volume stays in
    // use.
    if (!m_group->ValuesRead()) return;
    m_cached = -1;
    ComputeClipVolume(true);
  });

  if (m_mechanism != nullptr) {
    // The frame is the reference; the symbols off, the second switch on, trajectories off.
    CColPart& parts = m_mechanism->GetParts();
    // Part 0 is the frame of the mechanism and serves as the reference until another part is
    // picked.
    if (parts.GetCount() > 0 && parts.GetAt(0) != nullptr) *m_reference = parts.GetAt(0)->GetName().c_str();
    m_mechanism->SetDisplayFlagB(TRUE);
  }
  SetTarget(kIdFirstPart);
  AssemblyBox(m_assemblyBox);
  ComputeClipVolume(true);
}

CAxoidesDlg::~CAxoidesDlg() = default;

CAxoidesDlg* CAxoidesDlg::CreateModeless(QWidget* parent) { return CreateModelessOf<CAxoidesDlg>(parent); }

bool CAxoidesDlg::OnInitDialog()
{
  return CModelConsultation::OnInitDialog();
}

// The names and types must match those the constructor reads: 32-bit integers for the two boxes, a
// float for the multiplier, unsigned 32-bit colours. The colour of the central axis is not among
// them, as it is taken from COptions.
void CAxoidesDlg::SaveSettings()
{
  CTvkRegistryKey key;
  // Opened for creation, unlike in the constructor; if that fails nothing is saved and the next
  // window starts with what was there.
  if (!key.Open(kSettingsKey, true)) return;
  const std::int32_t showAxis = static_cast<QCheckBox*>(Item(kIdCentralAxis))->isChecked() ? 1 : 0;
  const std::int32_t spherical = static_cast<QCheckBox*>(Item(kIdSpherical))->isChecked() ? 1 : 0;
  const float multiplier = static_cast<float>(GetMultiplier());
  const std::uint32_t first = static_cast<CColourPickerXP*>(Item(kIdFirstColour))->GetColor();
  const std::uint32_t second = static_cast<CColourPickerXP*>(Item(kIdSecondColour))->GetColor();
  key.SetBinaryValue(&showAxis, sizeof showAxis, L"affichage axe central");
  key.SetBinaryValue(&spherical, sizeof spherical, L"clipping spherique");
  key.SetBinaryValue(&multiplier, sizeof multiplier, L"facteur multiplicateur clipping");
  key.SetBinaryValue(&first, sizeof first, L"couleur premiere surface axoide");
  key.SetBinaryValue(&second, sizeof second, L"couleur seconde surface axoide");
}

// The bounds 0 and 10 also appear where the edit is made and where its text is checked, and must
// change together.
double CAxoidesDlg::GetMultiplier() const { return EditValue(m_multiplier, 0, 10, 1.0); }

// Records which picker receives the next part chosen in the tree and marks it as the active one.
void CAxoidesDlg::SetTarget(int id)
{
  m_target = id;
  m_first->SetActive(id == kIdFirstPart);
  m_second->SetActive(id == kIdSecondPart);
  m_reference->SetActive(id == kIdReference);
}

bool CAxoidesDlg::eventFilter(QObject* watched, QEvent* event)
{
  // The picker that last got the focus, or a click.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
    if (watched == m_first) SetTarget(kIdFirstPart);
    if (watched == m_second) SetTarget(kIdSecondPart);
    if (watched == m_reference) SetTarget(kIdReference);
  }
  // The event is only observed: it goes on to the base class, so the edits still get their focus
  // and clicks.
  return CModelConsultation::eventFilter(watched, event);
}

// Returns 0 when the object is taken and 1 when it is refused. A part fills the second picker
// only; a link fills both and locks them. Null means that the pickers already hold the names, as
// after a tree pick, and only the recomputation is wanted.
int CAxoidesDlg::SetLink(CTvkObject* object)
{
  if (object != nullptr) {
    // Checked before GetType, so an invalid object is refused without asking it for anything.
    if (!CTvkObject::IsValid(object)) return 1;
    if (object->GetType() == kTypePart) {
      *m_second = object->GetName().c_str();
    } else if (object->GetType() == kTypeLink) {
      // From here on m_link also makes OnTreeCommand ignore picks and ComputeAxes use the link's
      // own point.
      m_link = static_cast<CLink*>(object);
      *m_first = m_link->GetPartName(0).c_str();
      *m_second = m_link->GetPartName(1).c_str();
      m_first->setEnabled(false);
      m_second->setEnabled(false);
      setWindowTitle(QString::fromStdWString(m_strCaption + L" - Liaison " + m_link->GetName()));
    } else {
      return 1;
    }
  }
  // The indices are needed by ComputeAxes below, which gives up if either is negative.
  m_firstIndex = PartIndex(m_first->GetText());
  m_secondIndex = PartIndex(m_second->GetText());
  SetMovedParts({m_firstIndex, m_secondIndex, PartIndex(m_reference->GetText())});
  ComputeAxes();
  // Must follow ComputeAxes, which loads m_motion. Positions count from 0, so 36 records give a
  // last position of 35; without results only position 0 remains.
  m_group->SetLast(m_motion != nullptr ? std::max(0, m_motion->GetRecordNumber() - 1) : 0);
  m_group->GoTo(0);
  ComputeClipVolume(true);
  if (m_firstIndex >= 0 || m_secondIndex >= 0) SetOthersAside({m_first->GetText(), m_second->GetText()});
  Redraw();
  return 0;
}

// Puts the picked part in the active picker and recomputes everything. Once a link is set the pair
// is fixed, so picks are ignored.
void CAxoidesDlg::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (code != kCmdObjectsPicked || m_link != nullptr) return;
  CTvkObject* part = CTvkUtility::GetLastSelectedObjectOfType(selection, kTypePart);
  if (part == nullptr) return;
  const std::wstring name = part->GetName();
  // A part has no motion relative to itself, so the first and second must differ; the reference
  // may be the same as either.
  if (m_target == kIdFirstPart && name == m_second->GetText()) return;
  if (m_target == kIdSecondPart && name == m_first->GetText()) return;
  CColorEdit* edit = m_target == kIdFirstPart ? m_first : m_target == kIdSecondPart ? m_second : m_reference;
  *edit = name.c_str();
  // The timer stops; "Auto" and the position controls stay as they are.
  m_group->StopTimer();
  SetLink(nullptr);
}

// Turns the stored kinematics into one axis per position, seen from the first part, the second
// part and the frame. The three lists grow together, with a null entry where there is no axis, so
// that an index is always a position.
void CAxoidesDlg::ComputeAxes()
{
  // Everything is emptied before the first early return, so a pair that cannot be computed shows
  // nothing instead of the previous surfaces.
  for (auto& axes : m_axes) axes.clear();
  m_motion.reset();
  m_frameMotion.reset();
  m_kinematics.reset();
  m_cached = -1;
  const std::wstring first = m_first->GetText(), second = m_second->GetText(), reference = m_reference->GetText();
  if (first.empty() || second.empty() || reference.empty() || !HasResults()) return;
  if (m_firstIndex < 0 || m_secondIndex < 0) return;
  CTvkResult store(m_mechanism);
  if (!store.Open(CTvkResult::kReading)) return;
  CColPart& parts = m_mechanism->GetParts();
  const std::wstring frame = parts.GetCount() > 0 && parts.GetAt(0) ? parts.GetAt(0)->GetName() : std::wstring();
  // Two motions are read: the one seen from the frame serves to compute the axes, the one seen
  // from the chosen reference serves to draw them.
  m_frameMotion = ReadPartMotion(store, frame);
  m_motion = ReadPartMotion(store, reference);
  m_kinematics.reset(store.GetPartKinematicsTable({first, second}, m_link));
  store.Close();
  if (m_frameMotion == nullptr || m_kinematics == nullptr) return;
  const int count = m_frameMotion->GetRecordNumber();
  for (int j = 0; j < count; ++j) {
    const double* sample = j < m_kinematics->GetRecordNumber() ? m_kinematics->GetRecord(j) : nullptr;
    // The last read below starts at field 18 and takes three, so 21 fields are required: three for
    // a point, then nine for each part.
    if (sample == nullptr || m_kinematics->GetFieldNumber() < 21) {
      for (auto& axes : m_axes) axes.emplace_back();
      continue;
    }
    const vec3 A1 = Read3(sample + 3), V1 = Read3(sample + 6), W1 = Read3(sample + 9);
    const vec3 A2 = Read3(sample + 12), V2 = Read3(sample + 15), W2 = Read3(sample + 18);
    // The relative motion is reduced at the link's point when there is one, otherwise at the
    // second part's point.
    const vec3 B = m_link != nullptr ? Read3(sample) : A2;
    const CentralAxis axis = AxoidAxisOf(RelativeTorsor(B, A1, V1, W1, A2, V2, W2));
    // There may be no central axis at a position, for instance when the parts do not rotate
    // relative to each other.
    if (!axis.exists) {
      for (auto& axes : m_axes) axes.emplace_back();
      continue;
    }
    const double* record = m_frameMotion->GetRecord(j);
    const RigidPlacement p1 = RigidPlacement::FromMotionRecord(record, m_firstIndex);
    const RigidPlacement p2 = RigidPlacement::FromMotionRecord(record, m_secondIndex);
    // Undoing the part's placement expresses the axis in that part's own coordinates. The
    // successive axes then form a surface fixed to the part, which drawing can move as one piece.
    m_axes[kFirstPart].push_back(
        std::make_unique<CCentralAxis>(p1.Uncarry(axis.point), p1.UncarryDirection(axis.direction)));
    m_axes[kSecondPart].push_back(
        std::make_unique<CCentralAxis>(p2.Uncarry(axis.point), p2.UncarryDirection(axis.direction)));
    // The axis was computed in the frame's coordinates, so this copy needs no conversion.
    m_axes[kFrame].push_back(std::make_unique<CCentralAxis>(axis.point, axis.direction));
  }
}

// Null means either a position outside the list or a position without an axis; callers treat both
// as nothing to draw.
const CCentralAxis* CAxoidesDlg::GetAxis(AxisFrame frame, int position) const
{
  const auto& axes = m_axes[frame];
  if (position < 0 || position >= static_cast<int>(axes.size())) return nullptr;
  return axes[static_cast<std::size_t>(position)].get();
}

// With recompute true the assembly's box is measured again; with false only the volume is rebuilt
// from the box already held, as when the position changes. In both cases the display lists become
// stale.
void CAxoidesDlg::ComputeClipVolume(bool recompute)
{
  if (recompute) AssemblyBox(m_assemblyBox);
  m_volume = MakeClipVolume(m_assemblyBox, GetMultiplier(), m_volume);
  m_volume.spherical = static_cast<QCheckBox*>(Item(kIdSpherical))->isChecked();
  m_cached = -1;
  Redraw();
}

bool CAxoidesDlg::ClipSegment(const vec3& point, const vec3& direction, vec3& a, vec3& b) const
{
  // A copy is changed because the method is const; the box is read here so that the clipping
  // follows its present state.
  ClipVolume volume = m_volume;
  volume.spherical = static_cast<QCheckBox*>(Item(kIdSpherical))->isChecked();
  return ClipAxis(volume, point, direction, a, b);
}

void CAxoidesDlg::Invalidate()
{
  m_cached = -1;
  Redraw();
}

void CAxoidesDlg::OnPositionChanged(int)
{
  // The box is not measured again, so the clipping limits do not shift as the mechanism moves.
  ComputeClipVolume(false);
}

// Builds the segment for the current position only. The list is cleared first, so a position
// without an axis leaves it empty.
void CAxoidesDlg::BuildCentralAxis()
{
  m_axisLine.Clear();
  if (m_motion == nullptr) return;
  const int j = GetPosition();
  const CCentralAxis* axis = GetAxis(kFrame, j);
  // The two motions are read separately, so the position is checked against this one's own length
  // too.
  if (axis == nullptr || j >= m_motion->GetRecordNumber()) return;
  // The axis is held in the frame's coordinates, and the frame is part 0 of a motion record; its
  // placement carries the axis into the view of the reference.
  const RigidPlacement frame = RigidPlacement::FromMotionRecord(m_motion->GetRecord(j), 0);
  vec3 a, b;
  if (ClipSegment(frame.Carry(axis->GetPoint()), frame.CarryDirection(axis->GetDirection()), a, b)) {
    m_axisLine.AddPoint(a[0], a[1], a[2]);
    m_axisLine.AddPoint(b[0], b[1], b[2]);
  }
}

// Builds both surfaces from the axes of all positions, each placed as its part stands at the
// current one. This is why a change of position rebuilds them, although the axes themselves do not
// change.
void CAxoidesDlg::BuildAxoids()
{
  const int j = GetPosition();
  for (int i = 0; i < 2; ++i) {
    CDisplayList& list = m_axoids[i];
    list.Clear();
    if (m_motion == nullptr || j >= m_motion->GetRecordNumber()) continue;
    const RigidPlacement placement =
        RigidPlacement::FromMotionRecord(m_motion->GetRecord(j), i == 0 ? m_firstIndex : m_secondIndex);
    // A facet needs two neighbouring axes that both meet the volume. Thirty-six such axes give 35
    // facets; if one in the middle is missing, the two facets touching it are dropped and 33
    // remain, with no facet stretched over the gap.
    bool previous = false;
    vec3 a0, b0;
    for (const auto& axis : m_axes[i]) {
      vec3 a, b;
      const bool clipped = axis != nullptr && ClipSegment(placement.Carry(axis->GetPoint()),
                                                          placement.CarryDirection(axis->GetDirection()), a, b);
      if (clipped && previous) {
        list.BeginPrimitive(4);
        // The corners go round the facet, along the new axis and back along the previous one; with
        // the last two exchanged, its sides would cross.
        for (const vec3* p : {&a, &b, &b0, &a0}) list.AddPoint((*p)[0], (*p)[1], (*p)[2]);
        list.EndPrimitive(0);
      }
      previous = clipped;
      if (clipped) {
        a0 = a;
        b0 = b;
      }
    }
  }
  // Set here and not in BuildCentralAxis, so both must run before the lists count as current.
  m_cached = j;
}

// Does nothing when the lists already match the position, so a plain repaint costs no clipping.
void CAxoidesDlg::BuildOverlay()
{
  if (m_motion == nullptr || m_cached == GetPosition()) return;
  BuildCentralAxis();
  BuildAxoids();
}

void CAxoidesDlg::DrawOverlay()
{
  if (m_motion == nullptr) return;
  BuildOverlay();
  auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
  auto colour = [this](int id) { return static_cast<CColourPickerXP*>(Item(id))->GetColor(); };
  // The boxes decide only what is drawn; the axis and both surfaces are built whatever they say.
  if (checked(kIdCentralAxis)) m_axisLine.Draw(colour(kIdAxisColour), true, 2);
  if (checked(kIdDrawFirst)) m_axoids[0].DrawPacked(colour(kIdFirstColour), false);
  if (checked(kIdDrawSecond)) m_axoids[1].DrawPacked(colour(kIdSecondColour), false);
}

}  // namespace torvik_10102006
