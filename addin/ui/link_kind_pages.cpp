// The kind pages of the link definition sheet: their controls under the common page's, the
// exchange with the kind data and their checks before Finish.
#include "addin/ui/link_kind_pages.h"

#include "addin/ui/link_contact_pages.h"

#include "addin/linksloads/linkkinds.h"
#include "addin/model/link.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "addin/cad/cad_utility.h"
#include "shared/utility/utility.h"
#include "addin/ui/help_dialog.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/ui/modal_runner.h"
#include "numeric_controls/browse_button.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>

namespace torvik_10102006 {

namespace {

// Serves both as the floor of a divisor and as the smallest value that counts as positive: a
// radius, pitch or cone angle below it is treated as zero.
constexpr double kTiny = 1e-20;
/// The width of the presets' "..." buttons in the shock options (pixels).
constexpr int kPresetButtonWidth = 18;
constexpr double kDegreesToRadians = 0.01745329238474369;
constexpr double kRadiansToDegrees = 57.295780181884766;
/// A module below this share of the centre distance is rounding noise, shown as 0: the two
/// degree constants are single-precision values, so a helix of 90° leaves cos β at 1.2e-8.
constexpr double kModuleNoise = 1e-7;
/// The largest helix angle, in degrees: acos(0) through the constant above reads 90.000001.
constexpr double kLargestHelix = 90.0;

}  // namespace

// ---- the gear pair family ----

const wchar_t* const CPignonRoueDataPage::kBadPressure = L"Donnez une valeur entre 0.0 et 90.0 pour l'angle de pression !";
const wchar_t* const CPignonRoueDataPage::kBadHelix =
    L"Donnez une valeur entre 0.0 et 90.0 ( >= 0 et < 90 )pour l'angle d'hélice !";
const wchar_t* const CPignonRoueDataPage::kBadTeeth = L"Nombre de dents incorrect !!!";
const wchar_t* const CPignonRoueDataPage::kBadPinionRadius = L"Donnez une valeur positive pour le rayon du pignon !";
const wchar_t* const CPignonRoueDataPage::kBadWheelRadius = L"Donnez une valeur positive pour le rayon de la roue !";
const wchar_t* const CPignonRoueDataPage::kNullWormHelix = L"L'angle d'hélice ne peut être nul !";
const wchar_t* const CPignonRoueDataPage::kPressureField = L"Angle de pression";
const wchar_t* const CPignonRoueDataPage::kHelixField = L"Angle d'hélice";

// One class serves five kinds; 18 is the one that falls to the default topic. m_kind must be set
// before BuildKindControls runs, because the labels, the hidden rows and the disabled module edit
// all depend on it.
CPignonRoueDataPage::CPignonRoueDataPage(int kind) : CLinkDataPage(kTemplate)
{
  m_kind = kind;
  switch (kind) {
    case 35: m_strHelpTopic = L"hlp_dlg_engrenage_conique"; break;
    case 36: m_strHelpTopic = L"hlp_dlg_roue_vis"; break;
    case 37: m_strHelpTopic = L"hlp_dlg_friction_cylindrique"; break;
    case 38: m_strHelpTopic = L"hlp_dlg_friction_conique"; break;
    default: m_strHelpTopic = L"hlp_dlg_pignon_roue"; break;
  }
  BuildKindControls();
}

// Builds the controls of all five kinds, then hides those the current kind does not use, so the
// pointers and identifiers exist for every kind and the other methods need no null tests. The page
// starts in radius mode; ShowTeethMode swaps the views later.
void CPignonRoueDataPage::BuildKindControls()
{
  setMinimumSize(420, KindControlsTop() + 170);
  m_radiusGroup = Named(new QGroupBox(QString::fromUtf8("Rayons (pouce)"), this), kIdRadiusGroup);
  m_radiusGroup->setGeometry(8, KindControlsTop(), 200, 84);
  Named(new QLabel(QString::fromUtf8("Roue I :"), m_radiusGroup), kIdRadius1Label)->setGeometry(8, 20, 70, 22);
  (new QLabel(QString::fromUtf8("Roue II :"), m_radiusGroup))->setGeometry(8, 50, 70, 22);
  m_radius1Edit = Named(new CDoubleEdit(m_radiusGroup), kIdRadius1);
  m_radius2Edit = Named(new CDoubleEdit(m_radiusGroup), kIdRadius2);
  // The teeth edits get the same rectangles as the radius edits, so exactly one pair may be
  // visible at a time; ShowTeethMode keeps that rule.
  m_teeth1Edit = Named(new CIntegerEdit(m_radiusGroup), kIdTeeth1);
  m_teeth2Edit = Named(new CIntegerEdit(m_radiusGroup), kIdTeeth2);
  m_radius1Edit->setGeometry(80, 20, 110, 22);
  m_teeth1Edit->setGeometry(80, 20, 110, 22);
  m_radius2Edit->setGeometry(80, 50, 110, 22);
  m_teeth2Edit->setGeometry(80, 50, 110, 22);
  // The radii come from the geometry or from the teeth counts, never typed.
  m_radius1Edit->setReadOnly(true);
  m_radius2Edit->setReadOnly(true);
  m_teeth1Edit->hide();
  m_teeth2Edit->hide();
  // For kind 36 the first count is the number of threads of the worm, not of teeth;
  // ComputeWormFromTeeth passes it on in that place.
  kinomat::SetField(m_teeth1Edit, m_kind == 36 ? L"Nombre de filets de la vis" : L"Nombre de dents de la roue I");
  kinomat::SetField(m_teeth2Edit, L"Nombre de dents de la roue II");

  auto* tangency = Named(new QGroupBox(QString::fromUtf8("Tangence"), this), kIdTangencyGroup);
  tangency->setGeometry(216, KindControlsTop(), 196, 50);
  auto* external = Named(new QRadioButton(QString::fromUtf8("Extérieure"), tangency), kIdExternal);
  external->setGeometry(8, 20, 90, 22);
  auto* internal = Named(new QRadioButton(QString::fromUtf8("Intérieure"), tangency), kIdInternal);
  internal->setGeometry(100, 20, 90, 22);
  // The tangency is the geometry's.
  external->setEnabled(false);
  internal->setEnabled(false);

  // Makes a label and, 72 pixels to its right, its edit, both children of the page itself rather
  // than of a group box. The edit's pointer is stored through the reference, so each call fills
  // one member.
  auto row = [this](int labelId, const char* text, int editId, CDoubleEdit*& edit, int x, int y) {
    Named(new QLabel(QString::fromUtf8(text), this), labelId)->setGeometry(x, y, 70, 22);
    edit = Named(new CDoubleEdit(this), editId);
    edit->setGeometry(x + 72, y, 110, 22);
  };
  row(kIdDistanceLabel, "Entraxe:", kIdDistance, m_distanceEdit, 216, KindControlsTop() + 56);
  m_distanceEdit->setEnabled(false);
  row(kIdPressureLabel, "Pression:", kIdPressure, m_pressureEdit, 8, KindControlsTop() + 92);
  row(kIdHelixLabel, "Hélice:", kIdHelix, m_helixEdit, 8, KindControlsTop() + 120);
  row(kIdModuleLabel, "Module :", kIdModule, m_moduleEdit, 216, KindControlsTop() + 92);
  m_pressureEdit->SetUnit(L"degrés");
  m_helixEdit->SetUnit(L"degrés");
  kinomat::SetField(m_pressureEdit, kPressureField);
  kinomat::SetField(m_helixEdit, kHelixField);
  // The module only helps to find the helix angle and is not stored: no field check refuses
  // it, the page's own checks judge the gear.
  auto* right = Named(new QRadioButton(QString::fromUtf8("Droite"), this), kIdRight);
  right->setGeometry(216, KindControlsTop() + 120, 90, 22);
  auto* left = Named(new QRadioButton(QString::fromUtf8("Gauche"), this), kIdLeft);
  left->setGeometry(308, KindControlsTop() + 120, 90, 22);
  ShowItem(kIdModuleLabel, false);
  ShowItem(kIdModule, false);

  // Only these four edits start a recomputation. The pressure angle enters no formula of the page,
  // so its edit is left out and is simply read when ReadEdits next runs.
  for (CDoubleEdit* edit : {static_cast<CDoubleEdit*>(m_teeth1Edit), static_cast<CDoubleEdit*>(m_teeth2Edit),
                            m_helixEdit, m_moduleEdit}) {
    // One handler serves all four edits: it recovers the control's identifier from the object name
    // of the sender, so an edit without a numeric name would arrive as 0.
    connect(edit, &CNotifyEdit::notifyEditChange, this, InContext(Context(), [this](int) {
      if (auto* edit = qobject_cast<QWidget*>(sender())) OnValueChanged(edit->objectName().toInt());
    }));
  }

  // What each relative hides.
  std::vector<int> hidden;
  if (m_kind == 35) hidden = {kIdTangencyGroup, kIdDistanceLabel, kIdDistance, kIdModuleLabel, kIdModule};
  if (m_kind == 36) hidden = {kIdTangencyGroup};
  // Friction wheels have neither teeth nor helix, so only the radii remain, with the tangency for
  // kind 37.
  if (m_kind == 37 || m_kind == 38) {
    hidden = {kIdModuleLabel, kIdModule, kIdDistanceLabel, kIdDistance, kIdPressureLabel, kIdPressure,
              kIdHelixLabel,  kIdHelix,  kIdRight,         kIdLeft};
    if (m_kind == 38) hidden.push_back(kIdTangencyGroup);
  }
  for (int id : hidden) ShowItem(id, false);
  // For kind 36 the module is a result only: AnswerValueChange turns a typed module into a helix
  // angle for kind 18 alone.
  if (m_kind == 36) EnableItem(kIdModule, false);
  // The centre distance shows with the teeth counts only.
  if (m_kind == 18 || m_kind == 36) {
    ShowItem(kIdDistanceLabel, false);
    ShowItem(kIdDistance, false);
  }
  WriteEdits();
}

// Replaces the unit written in the constructor's title by the one in force. In teeth mode the
// title reads "Dentures" and must stay, hence the test.
bool CPignonRoueDataPage::OnInitDialog()
{
  CLinkDataPage::OnInitDialog();
  if (!m_teethMode) m_radiusGroup->setTitle(QString::fromStdWString(L"Rayons (" + UnitLabel() + L")"));
  return true;
}

bool CPignonRoueDataPage::OnSetActive()
{
  CLinkDataPage::OnSetActive();
  WriteEdits();
  return true;
}

// Brings the typed values into the members. The radii and the centre distance are left out: their
// edits only display, and the members are their source. Call it before WriteEdits when the user
// may have typed, otherwise the old members overwrite the input.
void CPignonRoueDataPage::ReadEdits()
{
  m_teeth1 = static_cast<int>(*m_teeth1Edit);
  m_teeth2 = static_cast<int>(*m_teeth2Edit);
  m_pressure = static_cast<double>(*m_pressureEdit);
  m_helix = static_cast<double>(*m_helixEdit);
  m_module = static_cast<double>(*m_moduleEdit);
  // The tangency is read back from its radio button although the user cannot click it. Any code
  // that changes m_external must therefore also call CheckTangencyRadio or WriteEdits, or the next
  // ReadEdits restores the former value.
  if (auto* external = qobject_cast<QRadioButton*>(Item(kIdExternal))) m_external = external->isChecked() ? 1 : 0;
  if (auto* right = qobject_cast<QRadioButton*>(Item(kIdRight))) m_right = right->isChecked() ? 1 : 0;
}

bool CPignonRoueDataPage::Typing(const QWidget& edit) const
{
  // The page answers each key with an analysis that writes its values back: the text being
  // typed ("2." on the way to "2.3", or emptied) stays as the user left it.
  return m_typing != 0 && edit.objectName().toInt() == m_typing;
}

void CPignonRoueDataPage::Show(CDoubleEdit& edit, double value) const
{
  if (!Typing(edit)) edit = value;
}

// Pushes all members to the controls. Only the four edits connected in BuildKindControls can be
// the one being typed in, so the radii, the distance and the pressure are written without that
// test.
void CPignonRoueDataPage::WriteEdits()
{
  *m_radius1Edit = m_radius1;
  *m_radius2Edit = m_radius2;
  if (!Typing(*m_teeth1Edit)) *m_teeth1Edit = m_teeth1;
  if (!Typing(*m_teeth2Edit)) *m_teeth2Edit = m_teeth2;
  *m_distanceEdit = m_distance;
  *m_pressureEdit = m_pressure;
  Show(*m_helixEdit, m_helix);
  Show(*m_moduleEdit, m_module);
  CheckTangencyRadio();
  if (auto* button = qobject_cast<QRadioButton*>(Item(m_right != 0 ? kIdRight : kIdLeft))) button->setChecked(true);
}

void CPignonRoueDataPage::CheckTangencyRadio()
{
  if (auto* button = qobject_cast<QRadioButton*>(Item(m_external != 0 ? kIdExternal : kIdInternal))) button->setChecked(true);
}

// Sets the member and its edit together. The distance is in the document's unit; callers divide
// the CAD length by UnitFactor first.
void CPignonRoueDataPage::SetCentreDistance(double distance)
{
  m_distance = distance;
  *m_distanceEdit = distance;
}

// Swaps between radii found from the geometry and teeth counts that produce them. Switching off
// changes only what is visible. Switching on also computes the radii from the counts, so the
// counts, the tangency and the centre distance must be in place before the call.
void CPignonRoueDataPage::ShowTeethMode(bool on)
{
  m_teethMode = on;
  if (on) {
    m_radiusGroup->setTitle(QString::fromUtf8("Dentures"));
  } else {
    m_radiusGroup->setTitle(QString::fromStdWString(L"Rayons (" + UnitLabel() + L")"));
    ShowItem(kIdModuleLabel, false);
    ShowItem(kIdModule, false);
  }
  m_teeth1Edit->setVisible(on);
  m_teeth2Edit->setVisible(on);
  m_radius1Edit->setVisible(!on);
  m_radius2Edit->setVisible(!on);
  // For these kinds the centre distance follows the mode, since it is what the teeth counts divide
  // between the two wheels.
  if (m_kind == 18 || m_kind == 36) {
    ShowItem(kIdDistanceLabel, on);
    ShowItem(kIdDistance, on);
  }
  // A gear's tangency shows the page's flag whichever values are shown.
  if (m_kind == 18) CheckTangencyRadio();
  if (!on) return;
  ReadEdits();
  // Failure is normal here, for instance while the counts are still zero: the module row is hidden
  // and the members keep being shown.
  if (!ComputeFromTeeth()) {
    ShowItem(kIdModuleLabel, false);
    ShowItem(kIdModule, false);
  } else if (m_kind == 18 || m_kind == 36) {
    UpdateModule();
  }
  WriteEdits();
}

// Derives the radii and the link's frame from the teeth counts; kinds 35 and 36 have their own
// contact search. For parallel axes the centre distance is shared in proportion to the counts,
// then the contact point of the two circles becomes the frame's origin. False means that the gear
// could not be completed.
bool CPignonRoueDataPage::ComputeFromTeeth()
{
  ReadEdits();
  if (m_kind == 35) return ComputeBevelFromTeeth();
  if (m_kind == 36) return ComputeWormFromTeeth();
  // Coincident axes leave no distance to share, and missing counts give no ratio. This returns
  // before the radii are touched, so those loaded from the data survive.
  if (m_teeth1 <= 0 || m_teeth2 <= 0 || m_distance < 1e-12) return false;
  // Equal counts cannot mesh inside one another: no radius follows from them.
  const int divisor = m_external != 0 ? m_teeth1 + m_teeth2 : m_teeth2 - m_teeth1;
  if (divisor == 0) {
    Refuse(kBadTeeth);
    return false;
  }
  m_radius1 = std::fabs(m_distance * m_teeth1 / divisor);
  m_radius2 = std::fabs(m_distance * m_teeth2 / divisor);
  *m_radius1Edit = m_radius1;
  *m_radius2Edit = m_radius2;
  // Without picked wheels (counts read back from the data) the link keeps its frame.
  if (m_wheel1 == nullptr || m_wheel2 == nullptr) return true;
  // The members are in the document's unit and the wheels' geometry in the CAD unit, so lengths
  // are multiplied by the factor on the way to the CAD helpers and divided by it on the way back.
  const double factor = UnitFactor();
  CTvkPoint3d contact;
  // The search works on a copy of the tangency, so m_external changes only once a contact point
  // has been found.
  int external = m_external;
  if (!CTvkCadUtility::GetParallelCirclesContact(*m_wheel1, *m_wheel2, m_radius1 * factor, m_radius2 * factor, contact,
                                              external)) {
    Refuse(kNoTangentPoint);
    return false;
  }
  m_external = external;
  CheckTangencyRadio();
  // The frame: wheel I's axis, Y towards the contact point, which is its origin.
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  m_wheel1->GetFrame(origin, frame);
  // Vector 0, the wheel's axis, stays as it is and vector 1 is replaced; CalculateZ then completes
  // the frame. If it cannot, the method leaves before SetFrame and the link keeps the frame it
  // had.
  frame.SetVector(1, contact - origin);
  if (!frame.CalculateZ()) return false;
  SetFrame(contact, frame);
  return true;
}

// Unlike parallel gears, bevel gears take their radii from the picked wheels and not from a stored
// distance, so both wheels are required. Without them the method returns false and the members
// keep their radii.
bool CPignonRoueDataPage::ComputeBevelFromTeeth()
{
  if (m_teeth1 <= 0 || m_teeth2 <= 0 || m_wheel1 == nullptr || m_wheel2 == nullptr) return false;
  double radius = 0.0, distance = 0.0;
  CTvkPoint3d contact;
  CTvkMatrix3x3 frame;
  if (!CTvkCadUtility::GetBevelGearContact(*m_wheel1, *m_wheel2, m_teeth1, m_teeth2, radius, distance, contact, frame)) {
    return false;
  }
  // The pitch cones meet at the apex: wheel II's pitch radius is wheel I's apex distance.
  m_radius1 = radius / UnitFactor();
  m_radius2 = distance / UnitFactor();
  *m_radius1Edit = m_radius1;
  *m_radius2Edit = m_radius2;
  SetFrame(contact, frame);
  return true;
}

// The present radii go in as starting values and come back replaced, together with the contact
// frame. They travel in local variables, so a failed search leaves the members as they were. The
// helix angle is passed in degrees, and a change of it can alter the result.
bool CPignonRoueDataPage::ComputeWormFromTeeth()
{
  if (m_teeth1 <= 0 || m_teeth2 <= 0 || m_wheel1 == nullptr || m_wheel2 == nullptr) return false;
  const double factor = UnitFactor();
  double radius1 = m_radius1 * factor, radius2 = m_radius2 * factor;
  CTvkPoint3d contact;
  CTvkMatrix3x3 frame;
  if (!CTvkCadUtility::GetWormGearContact(*m_wheel1, *m_wheel2, m_teeth1, m_teeth2, radius1, radius2, m_helix, contact,
                                       frame)) {
    return false;
  }
  m_radius1 = radius1 / factor;
  m_radius2 = radius2 / factor;
  *m_radius1Edit = m_radius1;
  *m_radius2Edit = m_radius2;
  SetFrame(contact, frame);
  return true;
}

const wchar_t* const CPignonRoueDataPage::kNoTangentPoint = L"Calcul du point tangent !";

// Puts each part's name in the unit text of its count, so the user can tell which wheel each
// number belongs to.
void CPignonRoueDataPage::OnPartsChanged(const std::wstring& part1, const std::wstring& part2)
{
  m_teeth1Edit->SetUnit(L"dents [ " + part1 + L" ]");
  m_teeth2Edit->SetUnit(L"dents [ " + part2 + L" ]");
}

namespace {

// The rotation axis of a wheel is vector 0 of its frame. Its length is not assumed to be 1 by the
// callers that project on it.
CTvkVector3d Axis(const CTvkMatrix3x3& frame)
{
  CTvkVector3d axis;
  return frame.GetVector(0, axis);
}

}  // namespace

// Tells whether two wheels with parallel axes touch. It also records the centre distance, even
// when the answer is false, because teeth mode then needs that distance to compute the radii. Axes
// that are not parallel, or that coincide, return false and leave the former distance.
bool CPignonRoueDataPage::CheckParallelTangency(const CTvkEntity& first, const CTvkEntity& second)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  first.GetFrame(o1, f1);
  second.GetFrame(o2, f2);
  const CTvkVector3d a1 = Axis(f1);
  if (!a1.IsParallelTo(Axis(f2))) return false;
  // The centre distance: the offset of the centres across wheel I's axis.
  CTvkVector3d between = o2 - o1;
  // Removes the component along the axis; dividing by the axis's squared length makes this right
  // for an axis of any length. With an offset (3, 0, 4) and an axis (0, 0, 2), the product is 8,
  // the share removed is (0, 0, 4) and (3, 0, 0) remains, a distance of 3.
  between = between - a1 * (between * a1) * (1.0 / std::max(a1 * a1, kTiny));
  // The length must be taken before Normalize, which changes the vector. Normalize is called only
  // for its result, which is false when the centres lie on one axis.
  const double c = between.GetLength();
  if (!between.Normalize()) return false;
  SetCentreDistance(c / UnitFactor());
  double p = 0.0;
  CUtility::GetPrecision(p);
  const double r1 = first.GetRadius(), r2 = second.GetRadius();
  return std::fabs(c - r1 - r2) < p || std::fabs(c + r1 - r2) < p || std::fabs(c - r1 + r2) < p;
}

// Tells whether two cones can roll on each other as bevel wheels: perpendicular axes, half-angles
// that add up to a right angle, and apexes that coincide or lie on one generator of cone I. It has
// no side effect.
bool CPignonRoueDataPage::CheckBevelCones(const CTvkEntity& first, const CTvkEntity& second)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  first.GetFrame(o1, f1);
  second.GetFrame(o2, f2);
  const CTvkVector3d a1 = Axis(f1), a2 = Axis(f2);
  if (!a1.IsPerpendicularTo(a2)) return false;
  double p = 0.0;
  CUtility::GetPrecision(p);
  const double h1 = first.GetAngle(), h2 = second.GetAngle();
  // The angles are in radians. A half-angle near zero is a cylinder without an apex and would make
  // the divisions by the tangent below overflow.
  if (std::fabs(h1 + h2 - 1.57079632679485) >= p || h1 < kTiny || h2 < kTiny) return false;
  CTvkPoint3d apex1 = o1, apex2 = o2;
  // The apex lies at radius / tan(half-angle) from the circle's centre along the axis: a radius of
  // 10 with a half-angle of 45° puts it 10 away. The axis is thus taken as pointing from the
  // circle to the apex.
  apex1 += a1 * (first.GetRadius() / std::tan(h1));
  apex2 += a2 * (second.GetRadius() / std::tan(h2));
  const CTvkVector3d between = apex2 - apex1;
  // A common apex is accepted here, which also keeps the angle below from being taken on a vector
  // of almost no length.
  if (between.GetLength() < p) return true;
  const double e = between.Angle(a1);
  // Both directions along the generator are accepted: for a half-angle of 30° the line between the
  // apexes may make 30° or 150° with the axis.
  return std::fabs(e - h1) <= p || std::fabs(e + h1 - 3.1415926535897) <= p;
}

// The centre distance of a worm gear is the shortest distance between its two crossed axes, in the
// document's unit. Axes that are not perpendicular, or that have no nearest points, give 0.
double CPignonRoueDataPage::GetAxesDistance(const CTvkEntity& first, const CTvkEntity& second)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  first.GetFrame(o1, f1);
  second.GetFrame(o2, f2);
  const CTvkVector3d a1 = Axis(f1), a2 = Axis(f2);
  if (!a1.IsPerpendicularTo(a2)) return 0.0;
  CTvkPoint3d n1, n2;
  if (!CTvkLine3d(o1, a1).GetNearestPoints(CTvkLine3d(o2, a2), n1, n2)) return 0.0;
  return n1.Distance(n2) / UnitFactor();
}

// Keeps its own copies of the wheels for later computations from the teeth counts, then chooses
// the mode: radii when the wheels already touch, teeth counts when they do not. Kind 36 is never
// marked tangent and so is always given by its counts. The centre distance has to be set before
// ShowTeethMode, which computes from it.
void CPignonRoueDataPage::SetWheels(const CTvkEntity& first, const CTvkEntity& second)
{
  m_wheel1 = std::make_unique<CTvkEntity>(first);
  m_wheel2 = std::make_unique<CTvkEntity>(second);
  bool tangent = false;
  if (m_kind == 18) tangent = CheckParallelTangency(first, second);
  if (m_kind == 35) tangent = CheckBevelCones(first, second);
  if (m_kind == 36) SetCentreDistance(GetAxesDistance(first, second));
  ShowTeethMode(!tangent);
}

// Rebuilds the two wheels from the names of the picked entities. The mode changes only when each
// part has supplied one; with a single wheel the page stays as it is.
void CPignonRoueDataPage::TakeWheels()
{
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr) return;
  std::unique_ptr<CTvkEntity> wheels[2];
  for (const std::wstring& name : m_entities) {
    EntityGeometry geometry;
    // Names whose geometry cannot be read are skipped. An entity that is not on the first
    // component counts as belonging to the second part.
    if (!assembly->GetEntityGeometry(name, geometry)) continue;
    // Wheel I lies on the first part, wheel II on the second.
    const int which = geometry.component == m_component1 ? 0 : 1;
    // The first usable entity of a part wins; later ones on the same part are ignored.
    if (wheels[which] != nullptr) continue;
    wheels[which] = std::make_unique<CTvkEntity>();
    wheels[which]->SetName(name);
    wheels[which]->SetKind(geometry.kind);
    wheels[which]->SetGeometry(geometry.values.data());
  }
  if (wheels[0] != nullptr && wheels[1] != nullptr) SetWheels(*wheels[0], *wheels[1]);
}

// Finds the module from the centre distance, the counts and the helix angle, and shows its row
// only when both counts are positive. It relies on m_distance and m_helix being current, so it
// runs after ReadEdits.
void CPignonRoueDataPage::UpdateModule()
{
  if (m_teeth1 <= 0 || m_teeth2 <= 0) {
    ShowItem(kIdModuleLabel, false);
    ShowItem(kIdModule, false);
    return;
  }
  ShowItem(kIdModuleLabel, true);
  ShowItem(kIdModule, true);
  const double beta = m_helix * kDegreesToRadians;
  const int zmin = std::min(m_teeth1, m_teeth2);
  const int zmax = std::max(m_teeth1, m_teeth2);
  double module = 0.0;
  if (m_kind == 18) {
    if (m_external != 0) {
      // For 180 and 60 teeth 0.11 apart, a helix of 0° gives 0.22 / 240 = 0.000917, and a helix of
      // 60° gives half of that. Internal tangency divides by 120 instead.
      module = 2 * m_distance * std::cos(beta) / (m_teeth1 + m_teeth2);
    } else {
      // Equal counts inside one another give no module, so the last one stays.
      if (zmax == zmin) return;
      module = 2 * m_distance * std::cos(beta) / (zmax - zmin);
    }
    // Kept as computed: the edit writes it with the digits it needs, so that a small module
    // (0.000917 m for 180 and 60 teeth 0.11 m apart in a metre document) never reads 0;
    // only rounding noise of a right helix angle does.
    if (std::fabs(module) <= kModuleNoise * std::fabs(m_distance)) module = 0.0;
  } else if (m_kind == 36) {
    // Each pitch radius of a worm gear is divided by the sine or the cosine of the helix angle, so
    // an angle where either is exactly zero has no module.
    if (std::cos(beta) == 0.0 || std::sin(beta) == 0.0) return;
    // The smaller count is taken as the worm's threads, whichever edit holds it. With 2 threads,
    // 40 teeth, a helix of 30° and a distance of 50, this is 100 / (4 + 46.19), about 1.99.
    module = 2 * m_distance / (zmin / std::sin(beta) + zmax / std::cos(beta));
  }
  // A module being typed is the user's: the one found back from the helix it gave differs
  // only in its last digits.
  if (m_typing == kIdModule) return;
  m_module = module;
  Show(*m_moduleEdit, module);
}

// Marks the edit being typed in for as long as the answer runs, so that values written back do not
// disturb its text. The former mark is put back rather than cleared, so a nested notification
// leaves the outer one valid. Outside mode 1 a change is ignored.
void CPignonRoueDataPage::OnValueChanged(int id)
{
  if (m_mode != 1) return;
  const int typing = std::exchange(m_typing, id);
  AnswerValueChange(id);
  m_typing = typing;
}

// Reads the edits, recomputes what depends on the one changed, hands the result to the analysers
// as hints and analyses the entities again.
void CPignonRoueDataPage::AnswerValueChange(int id)
{
  ReadEdits();
  // Counts and helix lead to the radii and the module; the module leads back to the helix further
  // down. The identifier decides the direction, so the two computations never run for one change.
  if ((id == kIdTeeth1 || id == kIdTeeth2 || id == kIdHelix) && (m_kind == 18 || m_kind == 36)) {
    if (m_teethMode) ComputeFromTeeth();
    UpdateModule();
  }
  // Inverts UpdateModule's formula: cos β = module × k / (2 × distance), k being the sum of the
  // counts or, for internal tangency, their difference. With 20 and 60 teeth 100 apart, a module
  // of 2 gives 160 / 200 = 0.8 and a helix of 36.87°; 2.5 gives 0°, and 3 gives 1.2, which is
  // refused.
  if (id == kIdModule && m_kind == 18) {
    int k = 0;
    if (m_external != 0) {
      if (m_teeth1 > 0 && m_teeth2 > 0) k = m_teeth1 + m_teeth2;
    } else {
      k = std::abs(m_teeth1 - m_teeth2);
    }
    // A zero k means missing counts or equal ones inside one another; the helix angle then stays
    // as it is.
    if (k != 0 && m_distance > 0.0) {
      // A negative module would give a helix beyond 90°: no helix gives it, as none gives a
      // module above the straight teeth's.
      const double x = m_module * k / (2 * m_distance);
      if (x < 0.0 || x > 1.0) {
        // Only the edit is marked as wrong; m_helix keeps its last value and the analysis below
        // runs with it.
        m_moduleEdit->ForceError();
        m_moduleEdit->update();
      } else {
        m_helix = std::min(std::acos(x) * kRadiansToDegrees, kLargestHelix);
        *m_helixEdit = m_helix;
      }
    }
  }
  // The analysers see the new values through the hints.
  if (ICadAssembly* assembly = ActiveAssembly()) {
    // The hints use the CAD unit for lengths, hence the factor, while the helix angle stays in
    // degrees.
    AnalysisHints hints;
    hints.helixAngle = m_helix;
    hints.radius1 = m_radius1 * UnitFactor();
    hints.radius2 = m_radius2 * UnitFactor();
    hints.teeth1 = m_teeth1;
    hints.teeth2 = m_teeth2;
    hints.tangency = m_external;
    assembly->SetAnalysisHints(hints);
  }
  // Must come after the hints are set, and while m_typing still names the edit, because the
  // results are written back to the page.
  AnalyseEntities();
}

// A new selection makes the counts' wheels obsolete, so the page returns to radii before the
// common page handles the change. SetWheels turns teeth mode on again if the new wheels do not
// touch.
void CPignonRoueDataPage::OnSelectionChanged()
{
  if (m_teethMode && m_mode == 1) ShowTeethMode(false);
  CLinkDataPage::OnSelectionChanged();
}

// Checks the common page first, then the angles and counts, and only then computes and checks the
// radii. The tests stop at the first failure. A pressure angle of 90 is accepted but a helix of 90
// is not.
bool CPignonRoueDataPage::Validate()
{
  if (!CLinkDataPage::Validate()) return false;
  ReadEdits();
  if (!Holds(m_pressure >= 0.0 && m_pressure <= 90.0, kBadPressure) || !Holds(m_helix >= 0.0 && m_helix < 90.0, kBadHelix) ||
      !Holds(!m_teethMode || (m_teeth1 > 0 && m_teeth2 > 0), kBadTeeth)) {
    return false;
  }
  // A new link needs radii from its counts; a modified one keeps those it had.
  if (m_teethMode && !ComputeFromTeeth() && !m_modify) return false;
  // Only the size of a radius matters from here on, so a negative one passes as its absolute value
  // and only one that is practically zero is refused.
  m_radius1 = std::fabs(m_radius1);
  m_radius2 = std::fabs(m_radius2);
  // The helix test applies to kind 36 alone: a worm's formula divides by the sine of that angle,
  // whereas zero is simply a straight tooth for the other gears.
  return Holds(m_radius1 >= kTiny, kBadPinionRadius) && Holds(m_radius2 >= kTiny, kBadWheelRadius) &&
         Holds(m_kind != 36 || std::fabs(m_helix) >= kTiny, kNullWormHelix);
}

// Lengths are stored in the CAD unit and angles in degrees. Data of another kind receives the
// common page's values only. The edits are read again so that the last typed text is stored.
void CPignonRoueDataPage::SaveToData(CLinkData& data)
{
  CLinkDataPage::SaveToData(data);
  auto* gear = dynamic_cast<CPignonRoueData*>(&data);
  if (gear == nullptr) return;
  ReadEdits();
  const double factor = UnitFactor();
  gear->SetHelixAngle(m_helix);
  gear->SetPressureAngle(m_pressure);
  gear->SetPinionRadius(m_radius1 * factor);
  gear->SetWheelRadius(m_radius2 * factor);
  gear->SetExternal(m_external);
  gear->SetHelixDirection(m_right);
  gear->SetTeethCount1(m_teeth1);
  gear->SetTeethCount2(m_teeth2);
}

void CPignonRoueDataPage::LoadFromData(CLinkData& data)
{
  if (auto* gear = dynamic_cast<CPignonRoueData*>(&data)) {
    const double factor = UnitFactor();
    m_helix = *gear->GetHelixAngle();
    m_pressure = gear->GetPressureAngle();
    m_radius1 = *gear->GetPinionRadius() / factor;
    m_radius2 = *gear->GetWheelRadius() / factor;
    m_external = gear->IsExternal();
    m_right = gear->GetHelixDirection();
    m_teeth1 = gear->GetTeethCount1();
    m_teeth2 = gear->GetTeethCount2();
    // The edits must be filled before teeth mode is turned on: ShowTeethMode begins with
    // ReadEdits, which would otherwise replace the loaded counts and angles by what the controls
    // held.
    WriteEdits();
    // One positive count is enough to show the link as defined by its teeth.
    if (m_teeth1 > 0 || m_teeth2 > 0) ShowTeethMode(true);
    if (ICadAssembly* assembly = ActiveAssembly()) {
      AnalysisHints hints;
      // The radii are taken from the data itself, already in the CAD unit, and not from the
      // members, which the computation in ShowTeethMode may just have changed.
      hints.radius1 = *gear->GetPinionRadius();
      hints.radius2 = *gear->GetWheelRadius();
      hints.teeth1 = m_teeth1;
      hints.teeth2 = m_teeth2;
      hints.helixAngle = m_helix;
      hints.tangency = m_external;
      assembly->SetAnalysisHints(hints);
    }
  }
  CLinkDataPage::LoadFromData(data);
}

// Takes the result of an analysis. Values 14 and 15 of the record are the radii in the CAD unit,
// and 16 is the tangency flag, nonzero for external.
void CPignonRoueDataPage::SetGeometry(const LinkRecord& record)
{
  CLinkDataPage::SetGeometry(record);
  // The analysed wheels give the radii and the tangency (the record's kind values).
  const double factor = UnitFactor();
  m_radius1 = record[14] / factor;
  m_radius2 = record[15] / factor;
  m_external = static_cast<int>(record[16]);
  // Nothing is written while the controls do not exist. Otherwise this must precede TakeWheels,
  // whose path through ReadEdits takes the tangency from the radio button and would bring back the
  // old one.
  if (m_radius1Edit != nullptr) WriteEdits();
  // Picked wheels that do not touch are given by their teeth counts.
  if (m_mode == 1 && (m_kind == 18 || m_kind == 35 || m_kind == 36)) TakeWheels();
}

// ---- the helical link ----

const wchar_t* const CHelicoidaleDataPage::kBadPitch = L"Le pas du filet doit avoir une valeur positive !";

// The unit in the label is provisional; OnInitDialog writes the one in force.
CHelicoidaleDataPage::CHelicoidaleDataPage() : CLinkDataPage(kTemplate)
{
  m_kind = 17;
  m_strHelpTopic = L"hlp_dlg_helicoidale";
  setMinimumSize(420, KindControlsTop() + 60);
  auto* group = Named(new QGroupBox(QString::fromUtf8("Filet"), this), kIdGroup);
  group->setGeometry(8, KindControlsTop(), 404, 54);
  Named(new QLabel(QString::fromUtf8("Pas (pouce):"), group), kIdPitchLabel)->setGeometry(8, 22, 90, 22);
  m_pitchEdit = Named(new CDoubleEdit(group), kIdPitch);
  m_pitchEdit->setGeometry(100, 22, 110, 22);
  kinomat::SetField(m_pitchEdit, L"Pas du filet");
  Named(new QRadioButton(QString::fromUtf8("Droite"), group), kIdRight)->setGeometry(220, 22, 80, 22);
  Named(new QRadioButton(QString::fromUtf8("Gauche"), group), kIdLeft)->setGeometry(300, 22, 80, 22);
  // One of the two directions has to be checked from the start, as SaveToData reads only the
  // right-hand button.
  qobject_cast<QRadioButton*>(Item(kIdRight))->setChecked(true);
}

bool CHelicoidaleDataPage::OnInitDialog()
{
  CLinkDataPage::OnInitDialog();
  Item(kIdPitchLabel)->setProperty("text", QString::fromStdWString(L"Pas (" + UnitLabel() + L"):"));
  m_pitchEdit->SetUnit(UnitLabel());
  return true;
}

// A zero or negative pitch is refused; the thread's direction is given by the radio buttons, not
// by the sign.
bool CHelicoidaleDataPage::Validate()
{
  return CLinkDataPage::Validate() && Holds(static_cast<double>(*m_pitchEdit) >= kTiny, kBadPitch);
}

void CHelicoidaleDataPage::SaveToData(CLinkData& data)
{
  CLinkDataPage::SaveToData(data);
  auto* helical = dynamic_cast<CHelicoidaleData*>(&data);
  if (helical == nullptr) return;
  helical->SetRightHanded(qobject_cast<QRadioButton*>(Item(kIdRight))->isChecked() ? 1 : 0);
  // Multiplied here and divided in LoadFromData by the same factor, so the pitch is stored in the
  // CAD unit whatever unit the page shows.
  helical->SetPitch(static_cast<double>(*m_pitchEdit) * UnitFactor());
}

void CHelicoidaleDataPage::LoadFromData(CLinkData& data)
{
  if (auto* helical = dynamic_cast<CHelicoidaleData*>(&data)) {
    *m_pitchEdit = *helical->GetPitch() / UnitFactor();
    qobject_cast<QRadioButton*>(Item(helical->IsRightHanded() != 0 ? kIdRight : kIdLeft))->setChecked(true);
  }
  CLinkDataPage::LoadFromData(data);
}

// Only mode 0 takes the pitch from the record, and only when there is one; otherwise the value in
// the edit stays.
void CHelicoidaleDataPage::SetGeometry(const LinkRecord& record)
{
  CLinkDataPage::SetGeometry(record);
  // Mates that define a thread give its pitch.
  if (m_mode == 0 && m_pitchEdit != nullptr && record[14] > kTiny) *m_pitchEdit = record[14] / UnitFactor();
}

// ---- the free link ----

CMobilityDataPage::CMobilityDataPage() : CLinkDataPage(kTemplate)
{
  m_kind = 51;
  m_strHelpTopic = L"hlp_dlg_libre";
  setMinimumSize(420, KindControlsTop() + 60);
  auto* group = Named(new QGroupBox(QString::fromUtf8("Degrés de mobilité"), this), kIdGroup);
  group->setGeometry(8, KindControlsTop(), 404, 54);
  static const char* const kNames[6] = {"Rx", "Ry", "Rz", "Tx", "Ty", "Tz"};
  for (int i = 0; i < 6; ++i) {
    m_boxes[i] = Named(new QCheckBox(QString::fromLatin1(kNames[i]), group), kIdRx + i);
    m_boxes[i]->setGeometry(8 + 64 * i, 22, 60, 22);
  }
}

void CMobilityDataPage::SaveToData(CLinkData& data)
{
  CLinkDataPage::SaveToData(data);
  auto* free = dynamic_cast<CMobilityData*>(&data);
  if (free == nullptr) return;
  int mask = 0;
  // Rx is bit 0 and Tz bit 5: Rz and Tx checked give 4 + 8 = 12.
  for (int i = 0; i < 6; ++i) mask |= m_boxes[i]->isChecked() ? 1 << i : 0;
  free->SetMobilityMask(mask);
}

void CMobilityDataPage::LoadFromData(CLinkData& data)
{
  if (auto* free = dynamic_cast<CMobilityData*>(&data)) {
    // Bits above the sixth have no box and so are lost when the page is saved again.
    for (int i = 0; i < 6; ++i) m_boxes[i]->setChecked((free->GetMobilityMask() & (1 << i)) != 0);
  }
  CLinkDataPage::LoadFromData(data);
}

// ---- the shock options ----

const wchar_t* const CShockOptions::kBadRestitution = L"Donnez une valeur entre 0.0 et 1.0 pour le coef. de restitution !";
const wchar_t* const CShockOptions::kBadHeight = L"La hauteur de rebond limite doit être supérieure à 1 micron !";
const wchar_t* const CShockOptions::kBadVelocity = L"La vitesse de rebond limite doit être supérieure à 0 !";

// Adds the restitution and rebound controls to a host page. They are children of that page, which
// destroys them and through which they are enabled by identifier, so this object must not outlive
// the page it refers to.
CShockOptions::CShockOptions(CLinkDataPage& page, int top, const char* restitutionLabel) : m_page(page)
{
  Named(new QLabel(QString::fromUtf8(restitutionLabel), &page), kIdRestitutionLabel)->setGeometry(8, top, 130, 22);
  m_restitution = Named(new CDoubleEdit(&page), kIdRestitution);
  m_restitution->setGeometry(140, top, 120, 22);
  auto* group = Named(new QGroupBox(QString::fromUtf8("Rebond limite"), &page), kIdReboundGroup);
  group->setGeometry(8, top + 28, 260, 54);
  m_rebound = Named(new CDoubleEdit(group), kIdRebound);
  m_rebound->setGeometry(8, 22, 120, 22);
  kinomat::SetField(m_restitution, L"Coefficient de restitution");
  kinomat::SetField(m_rebound, L"Rebond limite");
  m_height = Named(new QCheckBox(QString::fromUtf8("Hauteur"), group), kIdHeight);
  m_height->setGeometry(140, 22, 110, 22);
  m_forced = Named(new QCheckBox(QString::fromUtf8("Contact forcé"), &page), kIdForced);
  m_forced->setGeometry(280, top, 130, 22);
  *m_restitution = 0.0;
  *m_rebound = 0.0;
  // A forced contact is the initial state, so the values of 0 above are not judged until the user
  // clears the box.
  m_forced->setChecked(true);
  // Each edit is paired with its own command; ChoosePreset uses the command to find the edit
  // again.
  for (auto [edit, command] : {std::pair{m_restitution, int(kCmdRestitutionPresets)}, {m_rebound, int(kCmdReboundPresets)}}) {
    // A button of 18 pixels without icons: "..." in blue while enabled, light grey while not.
    AttachBrowseButton(edit, command, QIcon(), QIcon(), kPresetButtonWidth);
    QObject::connect(FindBrowseButton(edit), &CBrowseButton::command, &page,
                     InContext(page.Context(), [this](int id) { ChoosePreset(id); }));
  }
  // The clicked signal comes from the user only, not from setChecked, which is why Update is
  // called explicitly here and in Load. The forced box is connected by the host page, which has
  // more to do when it changes.
  QObject::connect(m_height, &QCheckBox::clicked, &page, InContext(page.Context(), [this] { Update(); }));
  Update();
}

// Brings the enabled states and the unit into line with the two boxes. A forced contact has no
// rebound, so all the other controls are disabled. Changing between height and velocity changes
// the unit shown, not the number in the edit.
void CShockOptions::Update()
{
  const bool free = !m_forced->isChecked();
  for (int id : {kIdRestitutionLabel, kIdRestitution, kIdReboundGroup, kIdRebound, kIdHeight}) m_page.EnableItem(id, free);
  for (CDoubleEdit* edit : {m_restitution, m_rebound}) {
    if (CBrowseButton* button = FindBrowseButton(edit)) button->SetActive(free);
  }
  m_rebound->SetUnit(m_height->isChecked() ? L"m" : L"m/s");
}

// A forced contact accepts any values, as they are not used. Otherwise the restitution lies
// between 0 and 1 inclusive, and the limit is either a height of at least 1e-6 m, one micron, or a
// velocity above 0.
bool CShockOptions::Validate() const
{
  if (m_forced->isChecked()) return true;
  const double restitution = Restitution();
  const double rebound = Rebound();
  return Holds(restitution >= 0.0 && restitution <= 1.0, kBadRestitution) &&
         (m_height->isChecked() ? Holds(rebound >= 1e-6, kBadHeight) : Holds(rebound > 0.0, kBadVelocity));
}

void CShockOptions::Load(double restitution, double rebound, int forced, int height)
{
  *m_restitution = restitution;
  *m_rebound = rebound;
  m_forced->setChecked(forced != 0);
  m_height->setChecked(height != 0);
  Update();
}

double CShockOptions::Restitution() const { return static_cast<double>(*m_restitution); }
double CShockOptions::Rebound() const { return static_cast<double>(*m_rebound); }
int CShockOptions::Forced() const { return m_forced->isChecked() ? 1 : 0; }
int CShockOptions::Height() const { return m_height->isChecked() ? 1 : 0; }

// Lets the user pick a stored value for the edit that belongs to the command. Cancelling returns
// false and leaves the edit as it was.
bool CShockOptions::ChoosePreset(int command)
{
  QWidget* parent = COpenDialog::Get() != nullptr ? COpenDialog::Get() : m_page.window();
  CDlgParamChoice dialog(parent);
  dialog.SetPresetKind(command == kCmdRestitutionPresets ? 3 : 2);
  if (RunModal(dialog) != QDialog::Accepted) return false;
  *(command == kCmdRestitutionPresets ? m_restitution : m_rebound) = dialog.GetChosenValue();
  return true;
}

// ---- the point contact ----

const wchar_t* const CPonctuelleDataPage::kBadRestitution = CShockOptions::kBadRestitution;
// These copy pointers defined above for CShockOptions and have to stay below them, since objects
// of one file are initialised in the order of their definitions.
const wchar_t* const CPonctuelleDataPage::kBadHeight = CShockOptions::kBadHeight;
const wchar_t* const CPonctuelleDataPage::kBadVelocity = CShockOptions::kBadVelocity;

CPonctuelleDataPage::CPonctuelleDataPage() : CLinkDataPage(kTemplate), m_shock(*this, KindControlsTop(), "Coef. de restitution")
{
  m_kind = 9;
  m_strHelpTopic = L"hlp_dlg_ponctuelle";
  setMinimumSize(420, KindControlsTop() + 90);
  // The contact's frame is its normal's: the user never inverts it.
  EnableItem(kIdInvert, false);
  // The hint is given in every mode, but the entities are analysed again only in mode 1.
  connect(m_shock.ForcedBox(), &QCheckBox::clicked, this, InContext(Context(), [this] {
    m_shock.Update();
    // The analysers keep or release the contact as the box says.
    if (ICadAssembly* assembly = ActiveAssembly()) {
      // A new set of hints carries the forced flag alone; its other fields keep their defaults.
      AnalysisHints hints;
      hints.forcedContact = m_shock.Forced();
      assembly->SetAnalysisHints(hints);
    }
    if (m_mode == 1) AnalyseEntities();
  }));
}

bool CPonctuelleDataPage::OnInitDialog()
{
  CLinkDataPage::OnInitDialog();
  m_shock.Update();
  return true;
}

bool CPonctuelleDataPage::Validate() { return CLinkDataPage::Validate() && m_shock.Validate(); }

// The surface, radii, cone angle, side and offset have no edits on this page: they come from the
// last analysis or from the loaded data and are passed on. Only the lengths are scaled by the
// factor.
void CPonctuelleDataPage::SaveToData(CLinkData& data)
{
  CLinkDataPage::SaveToData(data);
  auto* contact = dynamic_cast<CPonctuelleData*>(&data);
  if (contact == nullptr) return;
  const double factor = UnitFactor();
  contact->SetSurface(m_surface);
  contact->SetRadius1(m_radius1 * factor);
  contact->SetRadius2(m_radius2 * factor);
  contact->SetConeAngle(m_cone);
  contact->SetContactSide(m_side);
  contact->SetContactOffset(m_offset * factor);
  contact->SetRestitution(m_shock.Restitution());
  contact->SetLimitRebound(m_shock.Rebound());
  contact->SetForcedContact(m_shock.Forced());
  contact->SetLimitAsHeight(m_shock.Height());
}

void CPonctuelleDataPage::LoadFromData(CLinkData& data)
{
  if (auto* contact = dynamic_cast<CPonctuelleData*>(&data)) {
    const double factor = UnitFactor();
    m_surface = contact->GetSubKind();
    m_radius1 = *contact->GetRadius1() / factor;
    m_radius2 = *contact->GetRadius2() / factor;
    m_cone = *contact->GetConeAngle();
    m_side = contact->GetContactSide();
    m_offset = contact->GetContactOffset() / factor;
    // Load also refreshes the enabled states, so the shock controls match the stored forced flag
    // without a click.
    m_shock.Load(contact->GetRestitution(), contact->GetLimitRebound(), contact->GetForcedContact(),
                 contact->GetLimitAsHeight());
    if (ICadAssembly* assembly = ActiveAssembly()) {
      AnalysisHints hints;
      hints.forcedContact = contact->GetForcedContact();
      assembly->SetAnalysisHints(hints);
    }
  }
  CLinkDataPage::LoadFromData(data);
}

// Only members are set here, as no control shows them. The radii and the offset are converted to
// the document's unit; the cone angle is kept as it comes.
void CPonctuelleDataPage::SetGeometry(const LinkRecord& record)
{
  CLinkDataPage::SetGeometry(record);
  // The analysed surface: its kind, radii, side, cone angle and offset.
  const double factor = UnitFactor();
  m_surface = static_cast<int>(record[12]);
  m_radius1 = record[14] / factor;
  m_radius2 = record[15] / factor;
  m_side = static_cast<int>(record[16]);
  m_cone = record[17];
  m_offset = record[18] / factor;
}

// ---- the freewheel ----

CAntiRetourDataPage::CAntiRetourDataPage() : CLinkDataPage(kTemplate)
{
  m_kind = 73;
  m_strHelpTopic = L"hlp_dlg_pivot_antiretour";
  setMinimumSize(420, KindControlsTop() + 60);
  auto* group = Named(new QGroupBox(QString::fromUtf8("Mouvement autorisé"), this), kIdGroup);
  group->setGeometry(8, KindControlsTop(), 404, 54);
  m_positive = Named(new QRadioButton(QString::fromUtf8("Sens trigo"), group), kIdPositive);
  m_positive->setGeometry(8, 22, 180, 22);
  m_negative = Named(new QRadioButton(QString::fromUtf8("Sens horaire"), group), kIdNegative);
  m_negative->setGeometry(200, 22, 180, 22);
  m_positive->setChecked(true);
}

bool CAntiRetourDataPage::OnInitDialog()
{
  CLinkDataPage::OnInitDialog();
  Relabel();
  return true;
}

// Sets the help topic and both button texts from m_kind, so it has to run again after the kind
// changes; initialisation and loading both end with it.
void CAntiRetourDataPage::Relabel()
{
  // The slider's motion goes along its axis, the pivot's around it.
  const bool slider = m_kind == 74;
  m_strHelpTopic = slider ? L"hlp_dlg_glissiere_antiretour" : L"hlp_dlg_pivot_antiretour";
  m_positive->setText(QString::fromUtf8(slider ? "Sens positif" : "Sens trigo"));
  m_negative->setText(QString::fromUtf8(slider ? "Sens négatif" : "Sens horaire"));
}

void CAntiRetourDataPage::SaveToData(CLinkData& data)
{
  CLinkDataPage::SaveToData(data);
  // Stored as 1 or 0; on loading, any nonzero direction counts as positive.
  if (auto* freewheel = dynamic_cast<CAntiRetourData*>(&data)) freewheel->SetDirection(m_positive->isChecked() ? 1 : 0);
}

void CAntiRetourDataPage::LoadFromData(CLinkData& data)
{
  CLinkDataPage::LoadFromData(data);
  if (auto* freewheel = dynamic_cast<CAntiRetourData*>(&data)) {
    (freewheel->GetDirection() != 0 ? m_positive : m_negative)->setChecked(true);
  }
  Relabel();
}

// ---- the pages by class name ----

CLinkDataPage* MakeLinkDataPage(const char* pageClass)
{
  struct Gear {
    const char* page;
    int kind;
  };
  static const Gear kGears[] = {{"CPignonRoueDataPage", 18},         {"CEngrenageConiqueDataPage", 35},
                                {"CRoueVisDataPage", 36},            {"CFrictionCylindriqueDataPage", 37},
                                {"CFrictionConiqueDataPage", 38}};
  for (const Gear& gear : kGears) {
    if (std::strcmp(pageClass, gear.page) == 0) return new CPignonRoueDataPage(gear.kind);
  }
  if (std::strcmp(pageClass, "CHelicoidaleDataPage") == 0) return new CHelicoidaleDataPage;
  if (std::strcmp(pageClass, "CMobilityDataPage") == 0) return new CMobilityDataPage;
  if (std::strcmp(pageClass, "CAntiRetourDataPage") == 0) return new CAntiRetourDataPage;
  if (std::strcmp(pageClass, "CPonctuelleDataPage") == 0) return new CPonctuelleDataPage;
  // The contact pages have their own factory, whose null result means that the name is not one of
  // theirs. An unknown name then ends with the plain common page, so the function never returns
  // null.
  if (CLinkDataPage* page = MakeContactDataPage(pageClass)) return page;
  return new CLinkDataPage;
}

}  // namespace torvik_10102006
