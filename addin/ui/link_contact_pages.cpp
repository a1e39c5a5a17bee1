// The rack and pinion, cam and belt pages of the link definition sheet: their controls under
// the common page's, the exchange with their kind data and their checks before Finish.
#include "addin/ui/link_contact_pages.h"

#include "addin/cad/entity_analyser.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/escape_watch.h"
#include "addin/ui/help_dialog.h"
#include "lumetra/globject.h"
#include "lumetra/glshapes.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/num_edit.h"
#include "shared/pictures/pictures.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <cstring>

namespace torvik_10102006 {

namespace {

/// Radii, pitches and distances below this are none.
constexpr double kTiny = 1e-20;
// With no active assembly the hints are dropped silently, so the pages can call this at any time,
// even while loading.
void SetHints(const AnalysisHints& hints)
{
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->SetAnalysisHints(hints);
}

// A null widget or one that is not a button counts as unticked, because qobject_cast gives null
// for both.
bool Checked(QWidget* widget)
{
  auto* button = qobject_cast<QAbstractButton*>(widget);
  return button != nullptr && button->isChecked();
}

}  // namespace

// ---- rack and pinion, friction drive ----

CPignonCremDataPage::CPignonCremDataPage(int kind) : CLinkDataPage(kTemplate)
{
  m_kind = kind;
  m_strHelpTopic = kind == 39 ? L"hlp_dlg_friction_cylindre_plan" : L"hlp_dlg_pignon_crem";
  setMinimumSize(420, KindControlsTop() + 90);
  Named(new QLabel(QString::fromUtf8("Rayon du pignon (pouce):"), this), kIdRadiusLabel)->setGeometry(8, KindControlsTop(), 190, 22);
  m_radiusEdit = Named(new CDoubleEdit(this), kIdRadius);
  m_radiusEdit->setGeometry(200, KindControlsTop(), 120, 22);
  // The radius comes from the analysed geometry.
  m_radiusEdit->setReadOnly(true);
  auto* angles = Named(new QGroupBox(QString::fromUtf8("Angles (deg)"), this), kIdAnglesGroup);
  angles->setGeometry(8, KindControlsTop() + 28, 404, 56);
  Named(new QLabel(QString::fromUtf8("Pression:"), angles), kIdPressureLabel)->setGeometry(8, 22, 60, 22);
  m_pressureEdit = Named(new CDoubleEdit(angles), kIdPressure);
  m_pressureEdit->setGeometry(70, 22, 90, 22);
  Named(new QLabel(QString::fromUtf8("Hélice:"), angles), kIdHelixLabel)->setGeometry(168, 22, 50, 22);
  m_helixEdit = Named(new CDoubleEdit(angles), kIdHelix);
  m_helixEdit->setGeometry(220, 22, 90, 22);
  m_pressureEdit->SetUnit(L"degrés");
  m_helixEdit->SetUnit(L"degrés");
  kinomat::SetField(m_pressureEdit, CPignonRoueDataPage::kPressureField);
  kinomat::SetField(m_helixEdit, CPignonRoueDataPage::kHelixField);
  Named(new QRadioButton(QString::fromUtf8("Droite"), angles), kIdRight)->setGeometry(316, 10, 84, 20);
  Named(new QRadioButton(QString::fromUtf8("Gauche"), angles), kIdLeft)->setGeometry(316, 30, 84, 20);
  qobject_cast<QRadioButton*>(Item(kIdRight))->setChecked(true);
  // The friction drive has no teeth: no angles, no hand.
  if (kind == 39) {
    // These controls are hidden, not left out: the checks, the saving and the loading below still
    // read and write the angle edits for kind 39 without testing the kind.
    for (int id : {int(kIdAnglesGroup), int(kIdPressureLabel), int(kIdPressure), int(kIdHelixLabel), int(kIdHelix),
                   int(kIdRight), int(kIdLeft)}) {
      ShowItem(id, false);
    }
  }
  // The frame of a rack is never inverted.
  ShowItem(kIdInvert, false);
  EnableItem(kIdInvert, false);
}

bool CPignonCremDataPage::OnInitDialog()
{
  CLinkDataPage::OnInitDialog();
  Item(kIdRadiusLabel)->setProperty("text", QString::fromStdWString(L"Rayon de la roue (" + UnitLabel() + L"):"));
  return true;
}

bool CPignonCremDataPage::Validate()
{
  // The common check goes first and ends the validation when it fails, so the angles and the
  // radius are judged only once the link has mates or objects that define it.
  if (!CLinkDataPage::Validate()) return false;
  // The two upper bounds differ: a pressure angle of exactly 90 passes, a helix angle of exactly
  // 90 is refused. The checks are chained with &&, so the first that fails stops the rest.
  const double pressure = *m_pressureEdit;
  const double helix = *m_helixEdit;
  // A negative radius is refused as it is, not made positive first.
  return Holds(pressure >= 0.0 && pressure <= 90.0, CPignonRoueDataPage::kBadPressure) &&
         Holds(helix >= 0.0 && helix < 90.0, CPignonRoueDataPage::kBadHelix) &&
         Holds(m_radius >= kTiny, CPignonRoueDataPage::kBadPinionRadius);
}

void CPignonCremDataPage::SaveToData(CLinkData& data)
{
  CLinkDataPage::SaveToData(data);
  auto* rack = dynamic_cast<CPignonCremData*>(&data);
  // Data of another kind keeps what the common page has just stored and gets nothing more.
  if (rack == nullptr) return;
  rack->SetHelixDirection(Checked(Item(kIdRight)) ? 1 : 0);
  rack->SetHelixAngle(*m_helixEdit);
  rack->SetPressureAngle(*m_pressureEdit);
  // The radius is taken from the member, not from the read-only edit. It is held in the document's
  // unit and stored multiplied by the factor: with a factor of 0.0254, a radius of 2 is stored as
  // 0.0508.
  rack->SetPinionRadius(m_radius * UnitFactor());
}

// The stored values are read before the common page loads. In objects mode that load analyses the
// entities again and calls SetGeometry, whose fresh radius must replace the stored one; in the
// other order the old radius would win.
void CPignonCremDataPage::LoadFromData(CLinkData& data)
{
  if (auto* rack = dynamic_cast<CPignonCremData*>(&data)) {
    *m_helixEdit = *rack->GetHelixAngle();
    *m_pressureEdit = *rack->GetPressureAngle();
    m_radius = *rack->GetPinionRadius() / UnitFactor();
    *m_radiusEdit = m_radius;
    // The two radio buttons share a parent, so ticking one unticks the other.
    qobject_cast<QRadioButton*>(Item(rack->GetHelixDirection() != 0 ? kIdRight : kIdLeft))->setChecked(true);
  }
  CLinkDataPage::LoadFromData(data);
}

void CPignonCremDataPage::SetGeometry(const LinkRecord& record)
{
  CLinkDataPage::SetGeometry(record);
  // Slot 14 of the record holds the radius in the stored unit, hence the division. SaveToData
  // multiplies by the same factor, so the value comes back unchanged.
  m_radius = record[14] / UnitFactor();
  *m_radiusEdit = m_radius;
}

// ---- cam ----

CCameDataPage::CCameDataPage() : CLinkDataPage(kTemplate), m_shock(*this, KindControlsTop() + 28, "Restitution")
{
  // The cam's frame is the follower's contact: the user never inverts it.
  EnableItem(kIdInvert, false);
  m_kind = 52;
  m_strHelpTopic = L"hlp_dlg_came";
  setMinimumSize(420, KindControlsTop() + 150);
  m_centre = Named(new QCheckBox(QString::fromUtf8("Centre au contact"), this), kIdCentre);
  m_centre->setGeometry(8, KindControlsTop(), 200, 22);
  m_automatic = Named(new QCheckBox(QString::fromUtf8("Contours automatiques"), this), kIdAutomatic);
  // Under the shock options' group, which ends at KindControlsTop() + 110.
  m_automatic->setGeometry(8, KindControlsTop() + 116, 200, 22);
  Named(new QLabel(QString::fromUtf8("Angle maxi"), this), kIdAngleLabel)->setGeometry(216, KindControlsTop() + 116, 80, 22);
  m_angle = Named(new CNumEdit(this), kIdAngle);
  m_angle->setGeometry(296, KindControlsTop() + 116, 80, 22);
  m_spin = Named(new CNumSpinCtrl(this), kIdAngleSpin);
  m_spin->setGeometry(378, KindControlsTop() + 116, 20, 22);
  // SetAngle moves the spin control while GetAngle reads the edit, so this pairing is what carries
  // a value from one to the other.
  m_spin->SetBuddy(m_angle);
  m_spin->SetRange(0.0, kAngleMax);
  m_spin->SetDelta(1.0);
  m_spin->SetPos(kAngleStart);
  kinomat::SetField(m_angle, L"Angle maxi");
  // A new page starts with restitution 0, rebound limit 0, forced contact 1 and the height option
  // 0, the same argument order as in LoadFromData.
  m_shock.Load(0.0, 0.0, 1, 0);
  // Only a user's click arrives here, since setChecked does not emit clicked; loading a link
  // therefore starts no analysis through this path. The hints go to the assembly before the
  // analysis that depends on them.
  connect(m_centre, &QCheckBox::clicked, this, InContext(Context(), [this] {
    WriteHints();
    if (m_mode == 1) AnalyseSelection();
  }));
  // The shock controls are brought in line with the box first, then the hints are written from
  // them. In mates mode the hints are still written but no objects are analysed.
  connect(m_shock.ForcedBox(), &QCheckBox::clicked, this, InContext(Context(), [this] {
    m_shock.Update();
    WriteHints();
    if (m_mode == 1) AnalyseSelection();
  }));
}

CCameDataPage::~CCameDataPage() = default;

bool CCameDataPage::OnInitDialog()
{
  CLinkDataPage::OnInitDialog();
  // LoadFromData may have run before the dialog was initialised, so the state it kept in
  // m_centreUsable is applied again.
  m_centre->setEnabled(m_centreUsable);
  m_shock.Update();
  return true;
}

double CCameDataPage::GetAngle() const { return m_angle->GetValue(); }

// Out of range values are brought to the nearest end: 400 becomes 360 and -5 becomes 0.
void CCameDataPage::SetAngle(double degrees) { m_spin->SetPos(std::clamp(degrees, 0.0, kAngleMax)); }

// The hints start from a fresh structure and are sent whole, so fields not set here go out with
// their defaults and nothing from a belt page's hints is carried over.
void CCameDataPage::WriteHints()
{
  AnalysisHints hints;
  hints.centreAtContact = m_centre->isChecked() ? 1 : 0;
  hints.forcedContact = m_shock.Forced();
  SetHints(hints);
}

// The shock options are checked only when the common check passes.
bool CCameDataPage::Validate() { return CLinkDataPage::Validate() && m_shock.Validate(); }

void CCameDataPage::SaveToData(CLinkData& data)
{
  // This stores the entity names that the reordering below reads back, so it must come first.
  CLinkDataPage::SaveToData(data);
  auto* cam = dynamic_cast<CCameData*>(&data);
  if (cam == nullptr) return;
  // The follower's entity (on the first part) comes first, the cam's faces after it.
  if (ICadAssembly* assembly = ActiveAssembly(); assembly != nullptr && m_mode == 1) {
    std::vector<std::wstring> names = cam->GetEntityNames();
    // The partition is stable, so each group keeps its own order: cam1, follower, cam2 becomes
    // follower, cam1, cam2. A name whose geometry cannot be read goes with the second group. In
    // mates mode the names are mates, and the block is skipped.
    std::stable_partition(names.begin(), names.end(), [&](const std::wstring& name) {
      EntityGeometry geometry;
      return assembly->GetEntityGeometry(name, geometry) && geometry.component == m_component1;
    });
    cam->SetEntityNames(names);
  }
  cam->SetContactMode(m_centre->isChecked() ? 1 : 0);
  cam->SetContactDistance(m_distance * UnitFactor());
  cam->SetRestitution(m_shock.Restitution());
  cam->SetLimitRebound(m_shock.Rebound());
  cam->SetForcedContact(m_shock.Forced());
  cam->SetLimitAsHeight(m_shock.Height());
  cam->SetContactOption2(m_option2);
  // Comes last, when the names are in their final order and all the options are already in the
  // data.
  cam->UpdateCamGeometry();
}

void CCameDataPage::LoadFromData(CLinkData& data)
{
  if (auto* cam = dynamic_cast<CCameData*>(&data)) {
    // A plane follower always measures from its contact.
    const bool plane = cam->GetFollowerShape() == 1;
    m_centre->setChecked(plane || cam->GetContactMode() != 0);
    // A plane follower leaves the box ticked and locked; any other follower takes the stored mode
    // and leaves the box to the user.
    m_centreUsable = !plane;
    m_centre->setEnabled(m_centreUsable);
    m_distance = cam->GetContactDistance() / UnitFactor();
    // No control of this page shows this option. It is only carried through, so that saving gives
    // back the value that was loaded.
    m_option2 = cam->GetContactOption2();
    m_shock.Load(cam->GetRestitution(), cam->GetLimitRebound(), cam->GetForcedContact(), cam->GetLimitAsHeight());
    // The common load below may analyse the stored objects, so the hints must describe this link
    // before it starts.
    WriteHints();
  }
  CLinkDataPage::LoadFromData(data);
}

void CCameDataPage::SetGeometry(const LinkRecord& record)
{
  CLinkDataPage::SetGeometry(record);
  // The contact distance follows each successful analysis; SaveToData stores this value, which no
  // control shows.
  m_distance = record[18] / UnitFactor();
}

void CCameDataPage::OnSelectionChanged()
{
  CLinkDataPage::OnSelectionChanged();
  // The common handler has refreshed the held objects by now, and the contour controls depend on
  // their number.
  if (m_mode == 1) UpdateContour();
}

void CCameDataPage::AnalyseSelection()
{
  if (m_selectingContour) return;
  AnalyseEntities();
  UpdateContour();
}

void CCameDataPage::UpdateContour()
{
  const std::size_t n = m_entities.size();
  // The contour settings can be changed while fewer than two objects are held. Disabling the box
  // does not clear its tick, so a tick made beforehand still starts the search once the second
  // object is picked.
  for (int id : {int(kIdAutomatic), int(kIdAngleLabel), int(kIdAngle), int(kIdAngleSpin)}) EnableItem(id, n < 2);
  ICadAssembly* assembly = ActiveAssembly();
  // Without an assembly the contour controls are up to date, but the centre box keeps its last
  // state.
  if (assembly == nullptr) return;
  // The picks come last selected first: the contour grows from the first one picked.
  // Escape ends the selection; the faces selected so far stay selected.
  if (n == 2 && m_automatic->isChecked()) {
    // The lambda holds the watch by reference, so it must outlive the call to SelectSmoothFaces.
    CEscapeWatch escape;
    m_selectingContour = true;
    assembly->SelectSmoothFaces(m_entities.back(), GetAngle(), [&escape] { return escape.EscapePressed(); });
    m_selectingContour = false;
  }
  // A plane picked last is a flat follower, which measures from its contact; any other
  // follower leaves the choice to the user again, whatever follower the link had before.
  EntityGeometry last;
  // The count is tested first because front() needs a list that is not empty. A plane is kind 2 in
  // the entity's geometry but shape 1 in the stored cam data, so the two codes must not be mixed.
  const bool plane = n >= 2 && assembly->GetEntityGeometry(m_entities.front(), last) && last.kind == 2;
  if (plane) m_centre->setChecked(true);
  m_centreUsable = !plane;
  m_centre->setEnabled(m_centreUsable);
}

// ---- belt ----

const wchar_t* const CCourroieDataPage::kSameCentres = L"Les centres des roues sont confondus";

CCourroieDataPage::CCourroieDataPage() : CLinkDataPage(kTemplate)
{
  // The belt's frame is its pulleys': the user never inverts it.
  EnableItem(kIdInvert, false);
  m_kind = 60;
  m_strHelpTopic = L"hlp_dlg_courroie";
  setMinimumSize(420, KindControlsTop() + 120);
  auto* group = Named(new QGroupBox(QString::fromUtf8("Rayons (pouce)"), this), kIdRadiusGroup);
  group->setGeometry(8, KindControlsTop(), 250, 112);
  auto row = [group](const char* label, int id, int y) -> CDoubleEdit* {
    (new QLabel(QString::fromUtf8(label), group))->setGeometry(8, y, 70, 22);
    auto* edit = Named(new CDoubleEdit(group), id);
    edit->setGeometry(80, y, 160, 22);
    return edit;
  };
  // The two radii get field names; the centre distance gets none, as it is a disabled edit filled
  // from the analysis.
  m_radius1Edit = kinomat::SetField(row("R1 :", kIdRadius1, 20), L"Rayon R1");
  m_radius2Edit = kinomat::SetField(row("R2 :", kIdRadius2, 48), L"Rayon R2");
  m_distanceEdit = row("Entraxe :", kIdDistance, 76);
  m_distanceEdit->setEnabled(false);
  m_force = Named(new QCheckBox(QString::fromUtf8("Forcer les valeurs"), this), kIdForce);
  m_force->setGeometry(266, KindControlsTop(), 146, 22);
  static const char* const kTypes[4] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    m_types[i] = Named(new QCheckBox(QString::fromLatin1(kTypes[i]), this), kIdTypeA + i);
    m_types[i]->setGeometry(266 + 37 * i, KindControlsTop() + 30, 36, 22);
    // Each box stands for one bit, and i is captured by value so that each handler keeps its own:
    // box A sends 1 and box D sends 8.
    connect(m_types[i], &QCheckBox::clicked, this, InContext(Context(), [this, i] { OnTypeClicked(1 << i); }));
  }
  // The four belt types drawn (bitmap 17978), each under its box.
  auto* types = Named(new QLabel(this), kIdBeltPicture);
  types->setPixmap(pictures::Bitmap(pictures::PictureOwner::Torvik, 17978));
  types->setGeometry(266, KindControlsTop() + 56, 148, 44);
  // A radius left in objects mode is analysed again and the centre line redrawn.
  for (CDoubleEdit* edit : {m_radius1Edit, m_radius2Edit}) {
    // The explicit preview is needed because SetGeometry, which also redraws the line, is called
    // only when the analysis gives a result. In mates mode a changed radius waits in its edit
    // until the page is checked or saved.
    connect(edit, &CNotifyEdit::notifyEditKillFocus, this, InContext(Context(), [this](int) {
      if (m_mode != 1) return;
      OnSelectionChanged();
      UpdatePreview();
    }));
  }
  // Fills the boxes and edits from the members' first values, so it has to follow the creation of
  // all of them.
  ShowType();
}

CCourroieDataPage::~CCourroieDataPage()
{
  // The page may go after its sheet's handlers, with no document's context in force.
  ModelContextScope scope(Context());
  // The line belongs to the mechanism's scene and would stay drawn after the page is gone.
  RemoveLine();
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->Redraw();
}

bool CCourroieDataPage::OnInitDialog()
{
  CLinkDataPage::OnInitDialog();
  qobject_cast<QGroupBox*>(Item(kIdRadiusGroup))->setTitle(QString::fromStdWString(L"Rayons (" + UnitLabel() + L")"));
  ShowType();
  return true;
}

void CCourroieDataPage::OnPartsChanged(const std::wstring& part1, const std::wstring& part2)
{
  // The edit's unit text is used here to show which part each radius belongs to, the first part
  // for R1 and the second for R2.
  m_radius1Edit->SetUnit(L"-> [ " + part1 + L" ]");
  m_radius2Edit->SetUnit(L"-> [ " + part2 + L" ]");
}

void CCourroieDataPage::ReadEdits()
{
  m_radius1 = *m_radius1Edit;
  m_radius2 = *m_radius2Edit;
}

void CCourroieDataPage::ShowType()
{
  // Exactly the bits in m_type are ticked: with 4, only box C. Setting a box from code does not
  // emit clicked, so this cannot call OnTypeClicked again.
  for (int i = 0; i < 4; ++i) m_types[i]->setChecked((m_type & (1 << i)) != 0);
  *m_radius1Edit = m_radius1;
  *m_radius2Edit = m_radius2;
  *m_distanceEdit = m_distance;
  UpdatePreview();
}

void CCourroieDataPage::OnTypeClicked(int type)
{
  // The type is set before the analysis because WriteHints sends it along. ShowType then unticks
  // the other boxes, and ticks the same box again if the user clicked the one already chosen, so
  // one type stays chosen.
  m_type = type;
  OnSelectionChanged();
  ShowType();
}

// The radii go out in the stored unit, multiplied by the factor, while the type is sent in both
// cases.
void CCourroieDataPage::WriteHints(bool radii)
{
  const double factor = UnitFactor();
  AnalysisHints hints;
  hints.radius1 = radii ? m_radius1 * factor : 0.0;
  hints.radius2 = radii ? m_radius2 * factor : 0.0;
  hints.beltType = m_type;
  SetHints(hints);
}

void CCourroieDataPage::OnSelectionChanged()
{
  // The typed radii must be in the members before WriteHints sends them, and the hints must be set
  // before the common handler analyses the selection.
  ReadEdits();
  // Without "Forcer les valeurs" the analysis finds the radii itself.
  WriteHints(m_force->isChecked());
  CLinkDataPage::OnSelectionChanged();
}

bool CCourroieDataPage::Validate()
{
  if (!CLinkDataPage::Validate()) return false;
  ReadEdits();
  // The radii kept are the positive ones, in the edits too: they are what is stored.
  m_radius1 = std::abs(m_radius1);
  // A typed -3 becomes 3 and is accepted, while 0 stays 0 and is refused below. The rack page
  // treats the sign differently.
  m_radius2 = std::abs(m_radius2);
  *m_radius1Edit = m_radius1;
  *m_radius2Edit = m_radius2;
  return Holds(m_radius1 >= kTiny, CPignonRoueDataPage::kBadPinionRadius) &&
         Holds(m_radius2 >= kTiny, CPignonRoueDataPage::kBadWheelRadius) && Holds(m_distance >= kTiny, kSameCentres);
}

void CCourroieDataPage::SaveToData(CLinkData& data)
{
  CLinkDataPage::SaveToData(data);
  auto* belt = dynamic_cast<CCourroieData*>(&data);
  if (belt == nullptr) return;
  const double factor = UnitFactor();
  // The radii are read from the edits once more, so the text shown is what gets stored. The
  // distance comes from its member, as the user cannot type it.
  ReadEdits();
  belt->SetFirstRadius(m_radius1 * factor);
  belt->SetSecondRadius(m_radius2 * factor);
  belt->SetCentreDistance(m_distance * factor);
  belt->SetBeltType(m_type);
  belt->SetForceValues(m_force->isChecked() ? 1 : 0);
  // Gives back the drawing state that LoadFromData switched off for as long as the page was open.
  belt->SetDrawingEnabled(m_savedDrawing);
  // The link's frame: the page's point with the axes the analysis gave the belt.
  CTvkPoint3d point;
  CTvkMatrix3x3 axes;
  GetFrame(point, axes);
  // Only the point from GetFrame is used; its axes are replaced by those of the belt data.
  SetFrame(point, belt->GetAxes());
  ShowType();
}

void CCourroieDataPage::LoadFromData(CLinkData& data)
{
  if (auto* belt = dynamic_cast<CCourroieData*>(&data)) {
    const double factor = UnitFactor();
    m_radius1 = *belt->GetFirstRadius() / factor;
    m_radius2 = *belt->GetSecondRadius() / factor;
    m_distance = *belt->GetCentreDistance() / factor;
    m_type = belt->GetBeltType();
    m_force->setChecked(belt->GetForceValues() != 0);
    *m_radius1Edit = m_radius1;
    *m_radius2Edit = m_radius2;
    // The stored link's analysis starts from its stored radii.
    WriteHints(true);
    // The belt is not drawn while its page is open.
    m_savedDrawing = belt->GetDrawingEnabled();
    // The old state has to be read before this line. SaveToData puts it back when the definition
    // is kept, and OnDefinitionCancelled when it is given up.
    belt->SetDrawingEnabled(0);
  }
  CLinkDataPage::LoadFromData(data);
}

void CCourroieDataPage::OnDefinitionCancelled(CLinkData& data)
{
  // Only the drawing state needs restoring: the other belt values are written to the data by
  // SaveToData alone.
  if (auto* belt = dynamic_cast<CCourroieData*>(&data)) belt->SetDrawingEnabled(m_savedDrawing);
}

void CCourroieDataPage::SetGeometry(const LinkRecord& record)
{
  CLinkDataPage::SetGeometry(record);
  const double factor = UnitFactor();
  // Slots 14, 15 and 16 hold the two radii and the centre distance in the stored unit. The radii
  // found replace any typed ones, in the edits as well.
  m_radius1 = record[14] / factor;
  m_radius2 = record[15] / factor;
  m_distance = record[16] / factor;
  if (m_radius1Edit != nullptr) {
    *m_radius1Edit = m_radius1;
    *m_radius2Edit = m_radius2;
    *m_distanceEdit = m_distance;
  }
  // Comes after the radii are set, since the preview draws nothing unless both are above 0.
  UpdatePreview();
}

void CCourroieDataPage::RemoveLine()
{
  // The scene of a mechanism gone since took the line with it.
  if (m_line != nullptr && m_lineMechanism != nullptr && Context().mechanism == m_lineMechanism) {
    m_lineMechanism->GetScene().DeleteGLShape(m_line);
  }
  // Both pointers are cleared even when nothing was deleted, so a second call does nothing. The
  // mechanism is compared by address before it is used, so one that is no longer the context's is
  // never dereferenced.
  m_line = nullptr;
  m_lineMechanism = nullptr;
}

void CCourroieDataPage::UpdatePreview()
{
  // The old line goes first, so that the page never has more than one in a scene and shows none
  // when the conditions below fail.
  RemoveLine();
  CMechanism* mechanism = Context().mechanism;
  if (m_mode == 1 && m_radius1 > 0.0 && m_radius2 > 0.0 && mechanism != nullptr) {
    // The pulley centres the belt analysis left, joined in the mechanism's scene.
    const auto& p = LinkAnalysisSettings().beltPoints;
    auto line = std::make_unique<CGLPolyline>();
    line->AddVertex(p[0], p[1], p[2]);
    line->AddVertex(p[3], p[4], p[5]);
    line->ColorSet(static_cast<COLORREF>(COptions::GetTemporaryColour()));
    // The address is kept before release() empties the smart pointer. From then on the page only
    // refers to the line, and RemoveLine needs the mechanism stored beside it to find the right
    // scene.
    m_line = line.get();
    m_lineMechanism = mechanism;
    mechanism->GetScene().AddGLShape(line.release());
  }
  // Redraws even when no new line was added, so that a removed one disappears from the view.
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->Redraw();
}

// ---- the factory ----

CLinkDataPage* MakeContactDataPage(const char* pageClass)
{
  // Names are compared exactly, case included, and pageClass must not be null. Two names lead to
  // the same class, and the kind passed, 19 or 39, decides whether the angles are shown.
  if (std::strcmp(pageClass, "CPignonCremDataPage") == 0) return new CPignonCremDataPage(19);
  if (std::strcmp(pageClass, "CFrictionCylindrePlanDataPage") == 0) return new CPignonCremDataPage(39);
  if (std::strcmp(pageClass, "CCameDataPage") == 0) return new CCameDataPage;
  if (std::strcmp(pageClass, "CCourroieDataPage") == 0) return new CCourroieDataPage;
  return nullptr;
}

}  // namespace torvik_10102006
