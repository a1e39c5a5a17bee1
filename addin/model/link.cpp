// The link: the kind table, kind data, parts, frame, friction, users, stored form with its
// version gates, verification, texts and context menu.
#include "addin/model/link.h"

#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/model/namelists.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"

#include <cmath>

namespace torvik_10102006 {

// Joins two parts at a point and an orientation, with a kind code that selects the rest. SetKind
// looks the code up in the table and creates the matching data object, which Verify, the texts,
// the stored form and some of the masks then consult; it is null for a code outside the table.
// Each part is held as a reference and a name: the name goes to the archive, and ResolveReferences
// finds the part again after loading. UpdateDisplay rebuilds the symbol from point, orientation
// and flip, but not every setter calls it.
IMPLEMENT_SERIAL(CLink, CTvkObject, 2)

namespace {

// Gives a table row a plain function that creates its data type. The object comes from new and
// belongs to the caller; SetKind puts it into m_pData at once.
template <class T>
CLinkData* Make()
{
  return new T();
}

// Stands for a mask that depends on the link's data. Being negative, it cannot be taken for a real
// mask, which lies between 0 and 63.
constexpr int kByData = -1;

// A dropping of every live user's reference to the link.
void DropFrom(CNameMap& users, CTvkObject* link)
{
  for (auto& [name, ref] : users) {
    // A user that is already gone gives null here and needs no notice.
    if (CTvkObject* user = ref.Get()) user->DropReference(link);
  }
  users.clear();
}

CMechanism* Mechanism()
{
  return CurrentModelContext().mechanism;
}

}  // namespace

// A row holds code, name, data class, creator, then the masks of freedom, motion, transmitted
// components and friction. For the simple kinds freedom and transmission add up to 63, as 1 + 62
// for code 14. Others break that sum, such as code 18 with 1 and 32, so the transmitted mask has
// its own column.
const std::vector<LinkKindInfo>& CLink::KindTable()
{
  // Built once, at the first call. FindKind returns pointers into it, so the rows must stay where
  // they are.
  static const std::vector<LinkKindInfo> table = {
      {9, L"Ponctuelle", "CPonctuelleData", &Make<CPonctuelleData>, 55, kByData, 8, 7},
      {10, L"Linéaire annulaire", "CLinkData", &Make<CLinkData>, 15, 15, 48, 14},
      {11, L"Linéaire rectiligne", "CLinkData", &Make<CLinkData>, 51, 51, 12, 0},
      {12, L"Appui plan", "CLinkData", &Make<CLinkData>, 49, 49, 14, 6},
      {13, L"Rotule", "CLinkData", &Make<CLinkData>, 7, 7, 56, 6},
      {14, L"Pivot", "CLinkData", &Make<CLinkData>, 1, 1, 62, 14},
      {15, L"Pivot glissant", "CLinkData", &Make<CLinkData>, 9, 9, 54, 14},
      {16, L"Glissière", "CLinkData", &Make<CLinkData>, 8, 8, 55, 14},
      {17, L"Helicoïdale", "CHelicoidaleData", &Make<CHelicoidaleData>, 9, 1, 62, 14},
      {18, L"Pignon / roue", "CPignonRoueData", &Make<CPignonRoueData>, 1, 1, 32, 0},
      {19, L"Pignon / crémaillère", "CPignonCremData", &Make<CPignonCremData>, 1, 1, 32, 0},
      {35, L"Engrenage conique", "CEngrenageConiqueData", &Make<CEngrenageConiqueData>, 1, 1, 32, 0},
      {36, L"Roue / vis", "CRoueVisData", &Make<CRoueVisData>, 1, 1, 32, 1},
      {37, L"Friction cylindrique", "CFrictionCylindriqueData", &Make<CFrictionCylindriqueData>, 1, 1, 62, 0},
      {38, L"Friction conique", "CFrictionConiqueData", &Make<CFrictionConiqueData>, 1, 1, 62, 0},
      {39, L"Friction cylindre / plan", "CFrictionCylindrePlanData", &Make<CFrictionCylindrePlanData>, 1, 1, 62, 0},
      {40, L"Encastrement", "CLinkData", &Make<CLinkData>, 0, 0, 63, 0},
      {51, L"Généralisée", "CMobilityData", &Make<CMobilityData>, kByData, kByData, kByData, 14},
      {52, L"Came", "CCameData", &Make<CCameData>, kByData, kByData, 8, 7},
      {60, L"Lien souple", "CCourroieData", &Make<CCourroieData>, 1, 1, 32, 0},
      {73, L"Pivot Anti Retour", "CAntiRetourData", &Make<CAntiRetourData>, 1, 1, 62, 14},
      {74, L"Glissière Anti Retour", "CAntiRetourData", &Make<CAntiRetourData>, 8, 8, 55, 14},
      {78, L"Elastique", "CElasticData", &Make<CElasticData>, kByData, kByData, kByData, 14},
  };
  return table;
}

const LinkKindInfo* CLink::FindKind(int code)
{
  for (const LinkKindInfo& info : KindTable()) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

std::wstring CLink::GetKindName(int code)
{
  const LinkKindInfo* info = FindKind(code);
  return info != nullptr ? info->name : std::wstring();
}

BOOL CLink::HasFriction(int code)
{
  const LinkKindInfo* info = FindKind(code);
  return info != nullptr && info->frictionMask != 0 ? TRUE : FALSE;
}

CLink::CLink() : CTvkObject(kTypeLink)
{
  m_strName = L"Liaison";
  m_colour = COptions::GetLinkColour();
  m_nKind = 0;
  AimGraf();
}

CLink::~CLink()
{
  // Runs while the part references and the name are still there, since the parts remove the link
  // by its name. The loads and curves are then told to let go, so that they do not keep a
  // reference to a destroyed link.
  Register(FALSE);
  DropFrom(m_loads, this);
  DropFrom(m_curves, this);
}

void CLink::AimGraf()
{
  // These addresses lie inside this very link, so they must never be taken over from another one.
  m_graf.point = &m_point;
  m_graf.orientation = &m_orientation;
}

// ---- kind ----

void CLink::SetKind(int code, BOOL keep)
{
  // With keep, data of the same kind survives with its values. In the other cases it is replaced
  // by a new object with default values, or by null when the code is not in the table.
  if (!(keep && code == m_nKind && m_pData)) {
    m_nKind = code;
    m_pData.reset();
    if (const LinkKindInfo* info = FindKind(code)) m_pData.reset(info->create());
  }
  if (m_pData) m_pData->SetLink(this);
  m_nKind = code;
}

std::wstring CLink::GetSubKindName() const
{
  std::wstring text;
  if (m_pData) m_pData->GetSubKindName(text);
  return text;
}

int CLink::GetFreedomMask() const
{
  const LinkKindInfo* info = FindKind(m_nKind);
  if (info == nullptr) return 0;
  if (info->freedom != kByData) return info->freedom;
  if (auto* mobility = dynamic_cast<CMobilityData*>(m_pData.get())) return mobility->GetMobilityMask();
  if (auto* elastic = dynamic_cast<CElasticData*>(m_pData.get())) return elastic->GetActiveComponents();
  // Sub-kind 59 gives 55, which is 63 without bit 8, the one component that the table lists as
  // transmitted for this kind.
  if (m_nKind == 52) return m_pData && m_pData->GetSubKind() == 59 ? 55 : 20;
  return 0;
}

int CLink::GetMotionMask() const
{
  const LinkKindInfo* info = FindKind(m_nKind);
  if (info == nullptr) return 0;
  if (info->motion != kByData) return info->motion;
  if (auto* point = dynamic_cast<CPonctuelleData*>(m_pData.get())) {
    // Unless contact is forced, a gap between radius and offset means the parts do not touch, and
    // all six components may move. A radius of 0.010 with an offset of 0.012 differs by 0.002,
    // above 1e-4, and gives 63; an offset of 0.01005 gives 55.
    return !point->GetForcedContact() && std::fabs(*point->GetRadius2() - point->GetContactOffset()) > 1e-4 ? 63 : 55;
  }
  if (auto* cam = dynamic_cast<CCameData*>(m_pData.get())) {
    return !cam->GetForcedContact() && std::fabs(cam->GetFollowerRadius() - cam->GetContactDistance()) > 1e-4 ? 63
                                                                                                              : 55;
  }
  // Reached by these two kinds only when the data object is absent or of another type; they are
  // then treated as touching.
  if (m_nKind == 9 || m_nKind == 52) return 55;
  return GetFreedomMask();
}

int CLink::GetTransmittedComponents() const
{
  const LinkKindInfo* info = FindKind(m_nKind);
  if (info == nullptr) return 0;
  if (info->transmitted != kByData) return info->transmitted;
  // What is not free is transmitted: a freedom mask of 7 gives 56. The subtraction is right only
  // while the mask stays within 0 to 63.
  return 63 - GetFreedomMask();
}

// ---- parts ----

void CLink::SetPart(int which, CPart* part)
{
  CTvkRef ref(part);
  // The name is kept beside the reference, empty for a null part. The part itself is not told
  // about the link here; that takes Register.
  const std::wstring name = part != nullptr ? part->GetName() : std::wstring();
  if (which == 0) {
    m_part1 = ref;
    m_strPart1 = name;
  } else {
    m_part2 = ref;
    m_strPart2 = name;
  }
}

CPart* CLink::GetPart(int which) const
{
  return static_cast<CPart*>((which == 0 ? m_part1 : m_part2).Get());
}

int CLink::ComparePart(const std::wstring& name) const
{
  // The first part wins if both names are equal. An empty name matches a side that has no part.
  if (name == m_strPart1) return 0;
  if (name == m_strPart2) return 1;
  return -1;
}

void CLink::SwapParts(BOOL swap)
{
  if (!swap) return;
  // Reference and name have to move together, or ComparePart and GetPart would disagree on the
  // side. Point, orientation and flip stay as they are.
  std::swap(m_part1, m_part2);
  std::swap(m_strPart1, m_strPart2);
  OnModified();
}

void CLink::RefreshPartNames()
{
  // A part that no longer resolves leaves its last name in place, so ResolveReferences can still
  // look for it.
  if (CPart* part = GetPart(0)) m_strPart1 = part->GetName();
  if (CPart* part = GetPart(1)) m_strPart2 = part->GetName();
}

// ---- geometry ----

void CLink::SetPoint(const CTvkPoint3d& p)
{
  // Both points coincide after this. The symbol is not rebuilt, so a caller that also sets the
  // orientation should set the point first and let SetOrientation refresh the display.
  m_point = p;
  m_secondPoint = p;
}

void CLink::SetOrientation(const CTvkMatrix3x3& m)
{
  m_orientation = m;
  UpdateDisplay();
}

void CLink::SetPlacement(const double* values)
{
  // The array holds 15 numbers: nine of the orientation, three of the point, three of the second
  // point.
  m_orientation.SetValue(values);
  m_point.SetValue(values + 9);
  m_secondPoint.SetValue(values + 12);
  UpdateDisplay();
}

void CLink::SetPositionFromRecord(const double* record)
{
  // The order differs from SetPlacement: the point comes first, then the orientation from index 3.
  // The symbol is not refreshed.
  m_point.SetValue(record);
  m_orientation.SetValue(record + 3);
  m_secondPoint = m_point;
}

CTvkVector3d CLink::Axis(int row) const
{
  CTvkVector3d v;
  m_orientation.GetVector(row, v);
  // The flip reverses rows 0 and 2 and keeps row 1, which is a half turn about row 1, so a
  // right-handed frame stays right-handed. Subtracting from 0.0 turns a zero into +0.0, where a
  // unary minus would give -0.0 and could show in the texts.
  if (m_nFlip && row != 1) v = CTvkVector3d(0.0 - v.x, 0.0 - v.y, 0.0 - v.z);  // no negative zeros
  return v;
}

void CLink::UpdateDisplay()
{
  if (!m_pDisplayList) CreateDisplayList();
  CMechanism* mechanism = Mechanism();
  const double length = mechanism != nullptr ? mechanism->GetSymbolLength() : 0.0;
  // Without a mechanism or a symbol length the axes would shrink to nothing, so the former matrix
  // is kept.
  if (std::fabs(length) < 1e-6) return;
  for (int c = 0; c < 3; ++c) {
    const CTvkVector3d axis = Axis(c);
    // Each axis fills four consecutive values, and the point goes to 12 to 14. With a length of
    // 0.05 and row 1 equal to (0, 1, 0), values 4 to 7 become 0, 0.05, 0, 0.
    for (int r = 0; r < 3; ++r) m_symbol[c * 4 + r] = axis[r] * length;
    m_symbol[c * 4 + 3] = 0.0;
  }
  for (int r = 0; r < 3; ++r) m_symbol[12 + r] = m_point[r];
  m_symbol[15] = 1.0;
  m_pDisplayList->SetMatrix(m_symbol);
}

// ---- users ----

void CLink::AddLoad(CTvkObject* load)
{
  // The name is the key, so a second load of the same name takes the place of the first.
  if (load != nullptr) m_loads[load->GetName()] = CTvkRef(load);
}

void CLink::AddCurve(CTvkObject* curve)
{
  if (curve != nullptr) m_curves[curve->GetName()] = CTvkRef(curve);
}

void CLink::Register(BOOL enter)
{
  // Either side may be unset, as after DropReference, and is then passed over.
  for (CPart* part : {GetPart(0), GetPart(1)}) {
    if (part == nullptr) continue;
    if (enter) {
      part->AddLink(this);
    } else {
      part->RemoveLink(m_strName);
    }
  }
}

void CLink::ResetUsers()
{
  m_loads.clear();
  m_curves.clear();
}

void CLink::DropReference(CTvkObject* object)
{
  if (object == nullptr) return;
  // Compares the object's address, not its name, and clears one side at most. The stored part name
  // is left as it was.
  if (m_part1.Address() == object) {
    m_part1 = CTvkRef();
  } else if (m_part2.Address() == object) {
    m_part2 = CTvkRef();
  }
}

void CLink::CollectDependents(CMapPtrToWord& map)
{
  CTvkObject::CollectDependents(map);
  for (CNameMap* users : {&m_loads, &m_curves}) {
    for (auto& [name, ref] : *users) {
      if (CTvkObject* user = ref.Get()) {
        // A user already in the map is not visited again, which avoids repeated work and keeps
        // objects that refer to each other from recursing without end.
        if (map.count(user) == 0) user->CollectDependents(map);
      }
    }
  }
}

void CLink::ResolveReferences()
{
  CMechanism* mechanism = Mechanism();
  if (mechanism != nullptr) {
    // The names alone decide here. A name that finds no part leaves that side empty, so all parts
    // must be loaded before this runs.
    m_part1 = CTvkRef(mechanism->GetParts().FindByName(m_strPart1, TRUE));
    m_part2 = CTvkRef(mechanism->GetParts().FindByName(m_strPart2, TRUE));
  }
  ResolveLoadNames(m_loads);
  ResolveCurveNames(m_curves);
}

// ---- stored form ----

void CLink::Serialize(CArchive& ar)
{
  CTvkObject::Serialize(ar);
  m_point.Serialize(ar);
  m_orientation.Serialize(ar);
  if (ar.IsStoring()) {
    // Parts may have been renamed since the names were last taken, and the names are all that the
    // archive keeps of them.
    RefreshPartNames();
    ar << m_strPart1 << m_strPart2;
    SerializeNameMap(ar, m_loads);
    SerializeNameMap(ar, m_curves);
    m_friction.Serialize(ar);
    ar << m_graf.placed << m_graf.x << m_graf.y << m_nFlip;
    if (m_pData) m_pData->Serialize(ar);
    return;
  }
  const int version = CurrentArchiveVersion();
  // The second point is not stored; until the link is placed again it equals the point.
  m_secondPoint = m_point;
  ar >> m_strPart1 >> m_strPart2;
  SerializeNameMap(ar, m_loads);
  // Each gate must match what that version wrote, or all later reads shift. An archive of version
  // 30 holds curves, friction and graph position but no flip, so m_nFlip keeps its present value.
  if (version >= 9) SerializeNameMap(ar, m_curves);
  if (version >= 10) m_friction.Serialize(ar);
  if (version >= 25) ar >> m_graf.placed >> m_graf.x >> m_graf.y;
  if (version >= 45) ar >> m_nFlip;
  // The data object must exist before it can read its own part of the archive, so the kind has to
  // be known by now. The flip is read earlier because UpdateDisplay uses it.
  SetKind(m_nKind, FALSE);
  UpdateDisplay();
  if (m_pData) m_pData->Serialize(ar);
}

BOOL CLink::CopyFrom(const CLink& other, BOOL registerWithParts)
{
  CTvkObject::CopyFrom(other);
  m_point = other.m_point;
  m_orientation = other.m_orientation;
  m_secondPoint = m_point;
  m_strPart1 = other.m_strPart1;
  m_strPart2 = other.m_strPart2;
  if (CMechanism* mechanism = Mechanism()) {
    // The parts are looked up by name in the current mechanism, so a copy made into another
    // mechanism joins the parts of the same names there.
    m_part1 = CTvkRef(mechanism->GetParts().FindByName(m_strPart1, TRUE));
    m_part2 = CTvkRef(mechanism->GetParts().FindByName(m_strPart2, TRUE));
  }
  m_friction.Copy(other.m_friction);
  // Copied field by field, since the point and orientation addresses in m_graf must go on
  // referring to this link; AimGraf sets them again.
  m_graf.placed = other.m_graf.placed;
  m_graf.x = other.m_graf.x;
  m_graf.y = other.m_graf.y;
  m_graf.name = other.m_graf.name;
  m_graf.kind = other.m_graf.kind;
  m_graf.part1 = other.m_graf.part1;
  m_graf.part2 = other.m_graf.part2;
  AimGraf();
  // A new data object is created, so the two links never share one. Its values follow, and SetLink
  // then makes sure that it refers to this link.
  SetKind(other.m_nKind, FALSE);
  if (m_pData && other.m_pData) {
    m_pData->CopyFrom(*other.m_pData);
    m_pData->SetLink(this);
  }
  // Must come before UpdateDisplay, which draws the axes with the flip applied.
  m_nFlip = other.m_nFlip;
  UpdateDisplay();
  if (registerWithParts) Register(TRUE);
  return 1;
}

// ---- verification and texts ----

BOOL CLink::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  BOOL result = CTvkObject::RenameReference(kind, oldName, newName);
  if (!m_pData) {
    // Replaces the other error bits: without data, this is the one state reported.
    m_wErrors = kNoData;
    return result;
  }
  result |= m_pData->RenameReference(kind, oldName, newName);
  m_wErrors = m_pData->GetStatusFlags();
  return result;
}

BOOL CLink::Verify()
{
  const BOOL valid = CTvkObject::Verify();
  if (valid) {
    RefreshPartNames();
    if (!m_pData) {
      m_wErrors = kNoData;
    } else {
      // The order matters: the status is read only after the data has been recomputed, and the
      // symbol is drawn last so that it shows the resulting placement.
      m_pData->Recompute();
      m_wErrors = m_pData->GetStatusFlags();
    }
    UpdateDisplay();
  }
  return valid;
}

void CLink::OnRepresentation3D()
{
  if (m_pData) m_pData->OnRepresentation3D();
  if (CMechanism* mechanism = Mechanism()) mechanism->OnModified(FALSE);
}

std::wstring& CLink::GetErrorText(std::wstring& text)
{
  if (m_wErrors == 0) return text;
  text += L"\nLiaison : " + m_strName + L" ";
  if (m_pData) {
    m_pData->AppendStatusText(text);
  } else {
    text += L"\n  Donneés géométriques non définies";
  }
  return text;
}

void CLink::CollectEntityNames(CNameMap& names)
{
  CTvkObject::CollectEntityNames(names);
  if (m_pData) m_pData->CollectEntityNames(names);
}

std::wstring& CLink::GetTreeLabel(std::wstring& text)
{
  // A side without a part gets an empty name, in the label and in the member alike, whereas
  // RefreshPartNames would keep the last name.
  m_strPart1 = GetPart(0) != nullptr ? GetPart(0)->GetName() : std::wstring();
  m_strPart2 = GetPart(1) != nullptr ? GetPart(1)->GetName() : std::wstring();
  text = m_strName + L" ( " + m_strPart1 + L" , " + m_strPart2 + L" )";
  return text;
}

std::wstring& CLink::GetLabel(std::wstring& text)
{
  text = m_strName;
  return text;
}

void CLink::Highlight()
{
  // The parts are highlighted first, then the entities of the data, and the link itself last.
  for (CPart* part : {GetPart(0), GetPart(1)}) {
    if (part != nullptr) part->Highlight();
  }
  if (m_pData) m_pData->SelectEntities();
  SetHighlighted(TRUE);
}

std::wstring& CLink::GetAxisText(int bit, std::wstring& text, BOOL withCoordinates, CTvkVector3d* axis) const
{
  int row = -1;
  switch (bit) {
    // A rotation and a translation along the same axis share one row, so Rx and Tx both give row
    // 0. A value that is not exactly one of the six bits gives an empty text and a default vector.
    case kRx: text = L"Rx"; row = 0; break;
    case kRy: text = L"Ry"; row = 1; break;
    case kRz: text = L"Rz"; row = 2; break;
    case kTx: text = L"Tx"; row = 0; break;
    case kTy: text = L"Ty"; row = 1; break;
    case kTz: text = L"Tz"; row = 2; break;
    default: text.clear(); break;
  }
  const CTvkVector3d v = row < 0 ? CTvkVector3d() : Axis(row);
  if (axis != nullptr) *axis = v;
  if (withCoordinates && row >= 0) {
    // Each number as the system writes numbers, padded to its column width.
    text += L" ( " + CTvkModelUtility::Number(v.x) + L" , " + CTvkModelUtility::Number(v.y) + L" , " +
            CTvkModelUtility::Number(v.z) + L")";
  }
  return text;
}

std::wstring& CLink::GetAxisShortText(int bit, std::wstring& text, BOOL withCoordinates) const
{
  GetAxisText(bit, text, withCoordinates);
  // Turns the name of a movement into that of its effort by the first letter alone: "Tx" becomes
  // "Fx" and "Rz" becomes "Mz". Coordinates that follow are untouched.
  if (!text.empty()) text[0] = text[0] == L'T' ? L'F' : L'M';
  return text;
}

std::wstring& CLink::GetProperties(std::wstring& text)
{
  text += L"\nNom : " + m_strName;
  text += L"\nType : " + GetKindName(m_nKind) + L" " + GetSubKindName();
  text += L"\nEntre les pièces : " + m_strPart1 + L" et " + m_strPart2;
  text += std::wstring(L"\nEtat : ") + (IsActive() ? L"Actif" : L"Inactif");
  if (m_friction.dry != 0.0 || m_friction.viscous != 0.0) {
    text += L"\n\nFrottement :";
    if (m_friction.dry != 0.0) text += FormatW(L"\n   Sec : %lf", m_friction.dry);
    if (m_friction.viscous != 0.0) text += FormatW(L"\n   Visqueux : %lf N.s/m3", m_friction.viscous);
  }
  const LengthUnit unit = ActiveLengthUnit();
  // Lengths are kept in metres and divided for display: 0.25 at 0.001 metres per unit reads 250. A
  // unit of 0 falls back to metres, which avoids a division by zero.
  const double factor = unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
  text += L"\n\nRepère idéal :";
  text += L"\n   O : " + CTvkModelUtility::Number(m_point.x / factor) + L" " + CTvkModelUtility::Number(m_point.y / factor) +
          L" " + CTvkModelUtility::Number(m_point.z / factor) + L"  ( " + unit.label + L" )";
  static const wchar_t* const kAxes[3] = {L"X", L"Y", L"Z"};
  for (int r = 0; r < 3; ++r) {
    // Axis applies the flip, so a flipped link lists X and Z reversed although m_orientation is
    // unchanged.
    const CTvkVector3d v = Axis(r);
    text += std::wstring(L"\n   ") + kAxes[r] + L" : " + CTvkModelUtility::Number(v.x) + L" " + CTvkModelUtility::Number(v.y) +
            L" " + CTvkModelUtility::Number(v.z);
  }
  if (m_pData) m_pData->AppendDescription(text);
  return CTvkObject::GetProperties(text);
}

BOOL CLink::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (id == kCmdSymmetricLink) {
    if (CMechanism* mechanism = Mechanism()) mechanism->AddSymmetricBelt(this);
    return 1;
  }
  if (id == kCmdFriction) {
    EditFriction();
    return 1;
  }
  if (id == kCmdKinematicTorsor || id == kCmdAxoids) {
    // The result dialogs belong to the user interface.
    if (IDialogService* dialogs = CurrentModelContext().dialogs) {
      dialogs->Open(DialogRequest{id == kCmdAxoids ? L"CAxoidesDlg" : L"CConsultTorseurCinDlg", this, 0});
    }
    return 1;
  }
  // The result of the base class is not passed on; the caller gets 1 for any command.
  CTvkObject::OnCommand(id, target);
  return 1;
}

BOOL CLink::Edit()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  DialogRequest request{L"CLinkDefineSheet", this, kSheetModify};
  // Modifying opens on page 1, while DefineOnPage lets the caller choose the page and opens the
  // same sheet to add.
  request.page = 1;
  return dialogs != nullptr && dialogs->Open(request) != 0 ? TRUE : FALSE;
}

BOOL CLink::ShowResults()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CConsultResult", this, 0});
  return 1;
}

BOOL CLink::DefineOnPage(int page)
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  DialogRequest request{L"CLinkDefineSheet", this, kSheetAdd};
  request.page = page;
  return dialogs != nullptr && dialogs->Open(request) != 0 ? TRUE : FALSE;
}

BOOL CLink::EditFriction()
{
  const LinkKindInfo* info = FindKind(m_nKind);
  IDialogService* dialogs = CurrentModelContext().dialogs;
  // Refuses before any dialog opens when the kind is unknown, has no friction (mask 0) or no
  // dialog service is there.
  if (info == nullptr || info->frictionMask == 0 || dialogs == nullptr) return FALSE;
  // The dialog reads and writes the four values of this link's friction; the mask says
  // which it shows.
  if (dialogs->Open(DialogRequest{L"CDlgLinkOptions", this, info->frictionMask}) != IDOK) return FALSE;
  // Reached only after OK, so a cancelled dialog does not mark the link as modified.
  OnModified();
  return TRUE;
}

std::unique_ptr<CMenuModel> CLink::GetContextMenu()
{
  std::unique_ptr<CMenuModel> menu = BuildObjectMenu();
  const ModelContext& context = CurrentModelContext();
  // Starts greyed; the end of this method enables it only when there are results to show.
  menu->Append(CMenuItem(kCmdKinematicTorsor, L"Torseur cinématique...", true));
  // Both insertions use place 2, but they never meet: kind 60 has a friction mask of 0 in the
  // table.
  if (m_nKind == 60) menu->InsertAt(2, CMenuItem(kCmdSymmetricLink, L"Créer lien symétrique", context.dialogOpen));
  if (HasFriction(m_nKind)) menu->InsertAt(2, CMenuItem(kCmdFriction, L"Frottement...", context.dialogOpen));
  if (!context.dialogOpen && context.mechanism != nullptr && context.mechanism->AreResultsValid()) {
    const int study = context.mechanism->GetResultStudyKind();
    // Needs valid results, no open dialog and a study kind other than 0 and 2; in all other cases
    // the entry stays grey.
    if (study != 0 && study != 2) menu->Grey(kCmdKinematicTorsor, false);
  }
  return menu;
}

}  // namespace torvik_10102006
