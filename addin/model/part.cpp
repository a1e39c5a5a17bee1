// The part: construction from the options, stored form with its version gates, component
// checks, mass properties, result positions, users, texts and context menu.
#include "addin/model/part.h"

#include "addin/cad/assembly.h"
#include "addin/cad/entity_names.h"
#include "addin/services/model_context.h"
#include "addin/model/namelists.h"
#include "addin/model/mechanism.h"
#include "addin/model/load.h"
#include "addin/model/options.h"

namespace torvik_10102006 {

// The schema number 4 belongs to the class; the gates in Serialize compare the archive's own
// version instead, so the two numbers move independently.
IMPLEMENT_SERIAL(CPart, CTvkObject, 4)

namespace {

ICadAssembly* Assembly()
{
  return CurrentModelContext().assembly;
}

// Frees every live user of a map from its reference to the part.
void DropFrom(CNameMap& users, CTvkObject* part)
{
  for (auto& [name, ref] : users) {
    if (CTvkObject* user = ref.Get()) user->DropReference(part);
  }
  users.clear();
}

}  // namespace

CPart::CPart() : CTvkObject(kTypePart)
{
  // The options are read once, here: changing them later leaves existing parts as they are. The
  // mass is already 1.0 from its member initializer when the graph record takes its copy.
  m_strName = L"Pièce";
  m_colour = COptions::GetPartColour();
  m_strMaterial = COptions::GetMaterial();
  m_nAutomatic = COptions::GetAutoMassDefault();
  m_nNameFromComponent = COptions::GetNameFromComponentDefault();
  m_graf.material = m_strMaterial;
  m_graf.mass = m_dMass;
  AimGraf();
  ResetPlacement();
}

CPart::~CPart()
{
  // Users that are still alive must let go of the part before its memory goes, or they would keep
  // a pointer to a deleted object.
  DropFrom(m_links, this);
  DropFrom(m_loads, this);
  DropFrom(m_trajectories, this);
  DropFrom(m_curves, this);
}

// The graph record holds plain pointers into this very part, so they are valid only as long as it
// lives and must never be taken over from another part's record.
void CPart::AimGraf()
{
  m_graf.centre = &m_centre;
  m_graf.inertiaAxes = &m_inertiaAxes;
  m_graf.framePoint = &m_framePoint;
  m_graf.frameMatrix = &m_frameMatrix;
  m_graf.inertia = &m_inertia;
}

// ---- stored form ----

void CPart::Serialize(CArchive& ar)
{
  // The base and the five geometry members use the same calls in both directions; from there on,
  // the storing and loading branches must keep the same field order.
  CTvkObject::Serialize(ar);
  m_centre.Serialize(ar);
  m_inertiaAxes.Serialize(ar);
  m_framePoint.Serialize(ar);
  m_frameMatrix.Serialize(ar);
  m_inertia.Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_strMaterial << m_dMass;
    SerializeNameMap(ar, m_links);
    SerializeNameMap(ar, m_loads);
    SerializeNameMap(ar, m_trajectories);
    SerializeNameMap(ar, m_curves);
    // The two flags are cast so that their stored width stays 4 bytes, matching the int32
    // temporaries used on loading.
    ar << m_strComponent << static_cast<std::int32_t>(m_nAutomatic) << static_cast<std::int32_t>(m_nNameFromComponent)
       << m_graf.placed << m_graf.x << m_graf.y;
    return;
  }
  const int version = CurrentArchiveVersion();
  ar >> m_strMaterial >> m_dMass;
  m_graf.material = m_strMaterial;
  m_graf.mass = m_dMass;
  SerializeNameMap(ar, m_links);
  // The names must still be read to move the archive past them, even though they are then thrown
  // away.
  if (version <= 1) m_links.clear();
  SerializeNameMap(ar, m_loads);
  // Older archives do not contain these maps, and reading one anyway would shift every later
  // field. Version 7, for example, holds trajectories but neither curves nor a graph position.
  if (version >= 5) SerializeNameMap(ar, m_trajectories);
  if (version >= 9) SerializeNameMap(ar, m_curves);
  std::int32_t automatic = 0, follow = 0;
  ar >> m_strComponent >> automatic >> follow;
  m_nAutomatic = automatic;
  m_nNameFromComponent = follow;
  if (version >= 25) {
    std::int32_t placed = 0;
    ar >> placed;
    // Two forms are accepted: the flag alone, or the marker followed by the flag. Both the
    // sequence 1 and the sequence 9999999, 1 give placed = 1.
    if (placed == kPlacedMarker) ar >> placed;
    m_graf.placed = placed;
    ar >> m_graf.x >> m_graf.y;
  }
  // Presence is not stored: it is worked out again against the current assembly.
  CheckComponent();
}

// ---- verification and mass properties ----

int CPart::CheckComponent()
{
  ICadAssembly* assembly = Assembly();
  // Having no assembly counts as a missing component. The next assignment replaces the whole error
  // word, so any other bit set earlier is lost too.
  m_nPresent = assembly != nullptr && assembly->HasComponent(m_strComponent) ? 1 : 0;
  m_wErrors = m_nPresent ? 0 : kComponentMissing;
  return m_nPresent;
}

BOOL CPart::Verify()
{
  // The result is the base class's answer alone. A missing component shows only in m_nPresent and
  // the error bit, and the part then keeps its last mass properties.
  const BOOL valid = CTvkObject::Verify();
  if (valid) {
    CheckComponent();
    if (m_nPresent) UpdateMassProperties();
  }
  return valid;
}

int CPart::UpdateMassProperties()
{
  ICadAssembly* assembly = Assembly();
  if (assembly == nullptr) return 0;
  MassRecord record{};
  // Record layout: [0..2] centre, [5] mass, [6..8] diagonal inertias, [9..11] the products (1,0),
  // (2,0) and (2,1), [12..20] inertia axes, [21..29] frame matrix. A manual part sends its own
  // values in; an automatic one sends zeros.
  if (!m_nAutomatic) {
    m_centre.GetValue(&record[0]);
    record[5] = m_dMass;
    record[6] = m_inertia(0, 0);
    record[7] = m_inertia(1, 1);
    record[8] = m_inertia(2, 2);
    record[9] = m_inertia(1, 0);
    record[10] = m_inertia(2, 0);
    record[11] = m_inertia(2, 1);
    m_inertiaAxes.GetValue(&record[12]);
    m_frameMatrix.GetValue(&record[21]);
  }
  const int result = assembly->GetMassProperties(m_strComponent, m_nAutomatic, 0.0, record);
  // Nothing has been assigned yet, so a failure leaves the part exactly as it was.
  if (result == 0) return 0;
  SetMass(record[5]);
  m_centre.SetValue(&record[0]);
  // Six values fill a symmetric matrix, each product going to two mirrored cells: record[9] lands
  // in (0,1) and (1,0). Symmetry also makes row or column order irrelevant.
  const double inertia[9] = {record[6], record[9], record[10], record[9], record[7],
                             record[11], record[10], record[11], record[8]};
  m_inertia.SetValue(inertia);
  // Every successful update puts the frame point back on the centre of gravity, replacing one
  // given through SetFramePoint.
  m_framePoint = m_centre;
  m_frameMatrix.SetValue(&record[21]);
  m_inertiaAxes.SetValue(&record[12]);
  UpdateDisplay();
  return result;
}

void CPart::SetMass(double mass)
{
  m_dMass = mass;
  // The graph record keeps its own copy of the mass, unlike the centre and matrices it reaches by
  // pointer, so both must change together.
  m_graf.mass = mass;
}

void CPart::SetFramePoint(const CTvkPoint3d& p)
{
  m_framePoint = p;
  UpdateDisplay();
}

void CPart::SetFrameMatrix(const CTvkMatrix3x3& m)
{
  m_frameMatrix = m;
  UpdateDisplay();
}

BOOL CPart::HasComponent(const std::wstring& name) const
{
  return EqualNoCase(name, m_strComponent);
}

void CPart::SetPositionFromRecord(const double* record)
{
  CTvkMatrix3x3 rotation;
  rotation.SetValue(record + 3);
  // The offset from centre to frame point must be taken before the centre is overwritten. With
  // centre (1,0,0), frame point (3,0,0), no rotation and new centre (5,5,0), the offset (2,0,0)
  // gives frame point (7,5,0).
  CTvkPoint3d v(m_framePoint.x - m_centre.x, m_framePoint.y - m_centre.y, m_framePoint.z - m_centre.z);
  rotation.Transform(v);
  m_centre.SetValue(record);
  m_framePoint.SetCoord(m_centre.x + v.x, m_centre.y + v.y, m_centre.z + v.z);
  // The rotation is applied on top of the current orientation, so giving the same record twice
  // turns the frame twice.
  m_frameMatrix = m_frameMatrix * rotation;
  UpdateDisplay();
}

void CPart::SetPlacement(const double* values)
{
  m_placement.SetValue(values);
  UpdateDisplay();
}

void CPart::ResetPlacement()
{
  // Three rotation rows of the identity, then a zero translation.
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  m_placement.SetValue(identity);
  UpdateDisplay();
}

void CPart::TransformToGlobal(CTvkPoint3d& point, CTvkMatrix3x3& matrix) const
{
  // Works on copies: the placement is laid over the part's own frame, which stays unchanged.
  point = m_framePoint;
  m_placement.Transform(point);
  CTvkMatrix3x3 rotation;
  m_placement.GetTransformation(rotation);
  matrix = m_frameMatrix * rotation;
}

// ---- users ----

void CPart::AddLink(CTvkObject* link) { m_links[link->GetName()] = CTvkRef(link); }
// The key is the load's name at this moment: a second load of the same name replaces the entry,
// and RemoveLoad needs that same name.
void CPart::AddLoad(CTvkObject* load) { m_loads[load->GetName()] = CTvkRef(load); }
void CPart::AddTrajectory(CTvkObject* trajectory) { m_trajectories[trajectory->GetName()] = CTvkRef(trajectory); }
void CPart::AddCurve(CTvkObject* curve) { m_curves[curve->GetName()] = CTvkRef(curve); }

void CPart::ResetUsers()
{
  // Unlike the destructor, this only empties the maps; the users are not told and keep their
  // references to the part.
  m_links.clear();
  m_loads.clear();
  m_trajectories.clear();
  m_curves.clear();
}

void CPart::CollectDependents(CMapPtrToWord& map)
{
  CTvkObject::CollectDependents(map);
  for (const CNameMap* users : {&m_links, &m_loads, &m_trajectories, &m_curves}) {
    for (const auto& [name, ref] : *users) {
      // Passing the same map down also gathers what depends on the part indirectly, through its
      // users.
      if (CTvkObject* user = ref.Get()) user->CollectDependents(map);
    }
  }
}

void CPart::ResolveReferences()
{
  ResolveLinkNames(m_links);
  ResolveLoadNames(m_loads);
  ResolveTrajectoryNames(m_trajectories);
  ResolveCurveNames(m_curves);
}

// ---- names and texts ----

BOOL CPart::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  BOOL changed = CTvkObject::RenameReference(kind, oldName, newName);
  if (CEntityMarker::RenameComponent(m_strComponent, CEntityMarker::kComponentName, kind, oldName, newName)) {
    changed = 1;
  }
  if (changed) {
    // A part that follows its component takes the new name before the modification is announced.
    if (m_nNameFromComponent) SetName(m_strComponent);
    OnModified();
  }
  return changed;
}

std::wstring CPart::GetTypeName() { return L"Pièce"; }

// A name that follows the component would be overwritten at the next component rename, so it
// cannot be edited.
BOOL CPart::CanRename() { return m_nNameFromComponent ? 0 : 1; }

std::wstring& CPart::GetLabel(std::wstring& text)
{
  text = m_strName;
  // The component is shown only when the name may differ from it, as in "Bras ( bras-1 )".
  if (!m_nNameFromComponent) text += L" ( " + m_strComponent + L" )";
  return text;
}

std::wstring& CPart::GetErrorText(std::wstring& text)
{
  if (m_wErrors & kComponentMissing) {
    text += L"\nPièce : " + m_strName + L" ";
    text += L"\n\n  Composant SolidWorks " + m_strComponent + L" effacé";
  }
  return text;
}

std::wstring& CPart::GetProperties(std::wstring& text)
{
  LengthUnit unit;
  if (ICadAssembly* assembly = Assembly()) unit = assembly->GetLengthUnit();
  // Lengths are held in metres and divided by the unit's size: with 0.001 metres per unit, 0.25
  // shows as 250. A zero size falls back to 1 to avoid dividing by zero.
  const double factor = unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
  auto length = [&](double x) { return CTvkModelUtility::Number(x / factor); };
  auto number = [](double x) { return CTvkModelUtility::Number(x); };
  text += L"\nNom : " + m_strName;
  text += L"\nComposant SolidWorks : " + m_strComponent;
  if (!m_nPresent) text += L" ( Effacé ! )";
  text += L"\nEtat : " + std::wstring(IsActive() ? L"Actif" : L"Inactif");
  text += L"\nDéfinition des propriétés cinétiques : " + std::wstring(m_nAutomatic ? L"automatique" : L"manuelle");
  text += L"\n\nCentre de gravité : " + length(m_centre.x) + L" " + length(m_centre.y) + L" " + length(m_centre.z) +
          L"  ( " + unit.label + L" )";
  text += L"\nMasse : " + number(m_dMass) + L" ( kg )";
  text += L"\n\nInerties ( kg.m² ) :";
  const wchar_t* rows[3][3] = {{L"Ixx", L"Ixy", L"Ixz"}, {L"Iyx", L"Iyy", L"Iyz"}, {L"Izx", L"Izy", L"Izz"}};
  for (int r = 0; r < 3; ++r) {
    text += L"\n   " + std::wstring(rows[r][0]) + L" : " + number(m_inertia(r, 0)) + L"  " + rows[r][1] + L" : " +
            number(m_inertia(r, 1)) + L"  " + rows[r][2] + L" : " + number(m_inertia(r, 2));
  }
  text += L"\n\nRepère de base (projeté dans repère général) :";
  text += L"\n   O : " + length(m_framePoint.x) + L" " + length(m_framePoint.y) + L" " + length(m_framePoint.z) + L" ( " +
          unit.label + L" )";
  const wchar_t* axes[3] = {L"X", L"Y", L"Z"};
  for (int r = 0; r < 3; ++r) {
    text += L"\n   " + std::wstring(axes[r]) + L" : " + number(m_frameMatrix(r, 0)) + L" " + number(m_frameMatrix(r, 1)) +
            L" " + number(m_frameMatrix(r, 2));
  }
  return CTvkObject::GetProperties(text);
}

// ---- dialogs, commands, menu ----

namespace {
int OpenDialog(const wchar_t* dialog, CTvkObject* object, int mode)
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  // Without a dialog service the answer is 0, so Define and Edit report failure.
  return dialogs != nullptr ? dialogs->Open({dialog, object, mode}) : 0;
}
}  // namespace

BOOL CPart::Define() { return OpenDialog(L"CPartDefineSheet", this, 0) != 0; }
BOOL CPart::Edit() { return OpenDialog(L"CPartDefineSheet", this, 1) != 0; }

BOOL CPart::Refresh()
{
  CTvkObject::Refresh();
  CMechanism* mechanism = CurrentModelContext().mechanism;
  // With no mechanism or a null gravity there is no weight to create, and the insertion still
  // counts as done.
  if (mechanism == nullptr || mechanism->GetLoads().GetGravity().IsNull()) return 1;
  std::wstring name;
  std::unique_ptr<CLoad> weight(CLoad::CreateWeight(mechanism->GetLoads().MakeUniqueName(name), this));
  if (weight == nullptr) return 1;
  weight->Refresh();
  // The tree took it into the loads; without a tree it goes.
  CColLoad& loads = mechanism->GetLoads();
  for (int i = 0; i < loads.GetCount(); ++i) {
    // Once the loads hold the pointer, ownership must be given up here, or the weight would be
    // deleted on return while still listed.
    if (loads.GetAt(i) == weight.get()) (void)weight.release();
  }
  return 1;
}

BOOL CPart::ShowResults()
{
  OpenDialog(L"CConsultResult", this, 0);
  return 1;
}

BOOL CPart::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (id == kCmdIsolate) {
    OpenDialog(L"CConsultLoadsOnPartDlg", this, 0);
  } else if (id == kCmdKinematicTorsor) {
    OpenDialog(L"CConsultTorseurCinDlg", this, 0);
  } else {
    CTvkObject::OnCommand(id, target);
  }
  return 1;
}

std::unique_ptr<CMenuModel> CPart::GetContextMenu()
{
  auto menu = CTvkObject::GetContextMenu();
  menu->Append(CMenuItem{kCmdIsolate, L"Isolement...", true});
  menu->Append(CMenuItem{kCmdKinematicTorsor, L"Torseur cinématique...", true});
  const ModelContext& context = CurrentModelContext();
  if (!context.dialogOpen && context.mechanism != nullptr && context.mechanism->AreResultsValid()) {
    const int kind = context.mechanism->GetResultStudyKind();
    if (kind != 0) {
      // Study kind 1 passes true for the isolation entry and kind 2 for the kinematic torsor; any
      // other non-zero kind passes false for both.
      menu->Grey(kCmdIsolate, kind == 1);
      menu->Grey(kCmdKinematicTorsor, kind == 2);
    }
  }
  return menu;
}

BOOL CPart::CopyFrom(const CPart& other)
{
  CTvkObject::CopyFrom(other);
  m_strComponent = other.m_strComponent;
  m_nPresent = other.m_nPresent;
  m_nAutomatic = other.m_nAutomatic;
  m_nNameFromComponent = other.m_nNameFromComponent;
  m_centre = other.m_centre;
  m_inertiaAxes = other.m_inertiaAxes;
  m_framePoint = other.m_framePoint;
  m_frameMatrix = other.m_frameMatrix;
  m_strMaterial = other.m_strMaterial;
  m_dMass = other.m_dMass;
  m_inertia = other.m_inertia;
  // The record is copied field by field so that its pointers keep aiming at this part's members.
  // The user maps and the placement are not copied here.
  m_graf.placed = other.m_graf.placed;
  m_graf.x = other.m_graf.x;
  m_graf.y = other.m_graf.y;
  m_graf.name = other.m_graf.name;
  m_graf.material = other.m_graf.material;
  m_graf.mass = other.m_graf.mass;
  AimGraf();
  UpdateDisplay();
  return 1;
}

void CPart::Highlight()
{
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->AddComponentToHighlight(m_strComponent);
  CTvkObject::Highlight();
}

}  // namespace torvik_10102006
