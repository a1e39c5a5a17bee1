// The link kinds with values of their own: stored forms with their version gates, copies,
// analysis hints, the values taken from a link geometry record, and description lines.
#include "addin/linksloads/linkkinds.h"

#include "addin/services/model_context.h"
#include "addin/model/namelists.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "lumetra/glshapes.h"

#include <cmath>
#include <cwchar>

namespace torvik_10102006 {

// Adds to the common link data the values particular to gears, racks, cams, belts, point contacts,
// screws, freewheels and free or elastic links. Where a kind guides the analysis, its Recompute
// first hands hints to the assembly and then runs the base recomputation, which comes back through
// the virtual ApplyFrame with the record holding the new values. Stored forms begin with the base
// part, and the version gates on reading must follow the order of writing exactly. CopyFrom takes
// the common part from any link data, but the particular values only from data of the same kind.
IMPLEMENT_SERIAL(CPignonRoueData, CLinkData, 3)
IMPLEMENT_SERIAL(CPignonCremData, CLinkData, 3)
IMPLEMENT_SERIAL(CCameData, CLinkData, 3)
IMPLEMENT_SERIAL(CCourroieData, CLinkData, 3)
IMPLEMENT_SERIAL(CPonctuelleData, CLinkData, 3)
IMPLEMENT_SERIAL(CAntiRetourData, CLinkData, 3)
IMPLEMENT_SERIAL(CHelicoidaleData, CLinkData, 3)
IMPLEMENT_SERIAL(CMobilityData, CLinkData, 3)
IMPLEMENT_SERIAL(CElasticData, CLinkData, 3)

namespace {

// The kind values of a link geometry record follow its kind code (12) and its part
// exchange flag (13).
double KindValue(const LinkRecord& record, int i)
{
  // Index 0 is element 14 of the record, so the third value, index 2, is element 16.
  return record[14 + i];
}

// A length in the document unit with its label, as the description lines show it.
std::wstring LengthLine(const wchar_t* format, double metres)
{
  const LengthUnit unit = ActiveLengthUnit();
  // With 0.001 metres per unit, 0.025 is shown as 25. A factor of zero would divide by zero, so
  // the value is then shown in metres.
  const double shown = unit.metresPerUnit != 0.0 ? metres / unit.metresPerUnit : metres;
  return FormatW(format, CTvkModelUtility::Number(shown).c_str(), unit.label.c_str());
}

std::wstring NumberLine(const wchar_t* format, double value)
{
  // The number is already text when it is formatted, so the format needs %ls in its place, not a
  // floating-point specifier.
  return FormatW(format, CTvkModelUtility::Number(value).c_str());
}

// Reading an older stream: the hand was the helix angle's sign.
void HandFromSign(double& helix, std::int32_t& direction)
{
  // A stored -20 becomes 20 with direction 0, shown as left; 20 stays 20 with direction 1, shown
  // as right. Zero counts as right.
  if (helix < 0.0) {
    helix = -helix;
    direction = 0;
  } else {
    direction = 1;
  }
}

void AddHints(const AnalysisHints& hints)
{
  // The hints have to reach the assembly before the base recomputation starts the analysis.
  // Callers fill a new structure each time, so fields they do not set keep their defaults.
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->SetAnalysisHints(hints);
}

}  // namespace

std::wstring& AppendMaskLines(int mask, std::wstring& text)
{
  static const wchar_t* const kNames[6] = {L"Rx", L"Ry", L"Rz", L"Tx", L"Ty", L"Tz"};
  for (int i = 0; i < 6; ++i) {
    // Bit i stands for name i: mask 5 has bits 0 and 2 and lists Rx and Rz. Bits above 5 are
    // ignored.
    if (mask & (1 << i)) text += std::wstring(L"\n   ") + kNames[i];
  }
  return text;
}

// ---- gear pair family ----

CPignonRoueData::CPignonRoueData()
    : m_dRadius1(COptions::GetPinionRadius()),
      m_dRadius2(COptions::GetWheelRadius()),
      m_dPressureAngle(COptions::GetPressureAngle()),
      m_dHelixAngle(COptions::GetHelixAngle()),
      m_nTangency(COptions::GetExternalTangency()),
      m_nHelixDirection(COptions::GetRightHandHelix())
{
}

void CPignonRoueData::Serialize(CArchive& ar)
{
  // The base part opens the stream in both directions; the gear values can be read only once mode
  // and names are past.
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dRadius1 << m_dRadius2 << m_dPressureAngle << m_dHelixAngle << m_nTangency << m_nHelixDirection
       << m_nTeeth1 << m_nTeeth2;
    return;
  }
  const int version = CurrentArchiveVersion();
  ar >> m_dRadius1 >> m_dRadius2 >> m_dPressureAngle >> m_dHelixAngle >> m_nTangency;
  // Version 7 and below have no direction field and carry the hand in the sign of the angle.
  // Reading the field there would consume bytes of whatever follows.
  if (version >= 8) {
    ar >> m_nHelixDirection;
  } else {
    HandFromSign(m_dHelixAngle, m_nHelixDirection);
  }
  // The tooth counts were appended at the end, so documents of versions 8 to 10 stop before them
  // and the counts keep the values they had.
  if (version >= 11) ar >> m_nTeeth1 >> m_nTeeth2;
}

BOOL CPignonRoueData::Recompute()
{
  AnalysisHints hints;
  // The radii and tangency sent here are a starting point: a successful analysis writes its own
  // through ApplyFrame, and the next call sends those.
  hints.helixAngle = m_dHelixAngle;
  hints.radius1 = m_dRadius1;
  hints.radius2 = m_dRadius2;
  hints.teeth1 = m_nTeeth1;
  hints.teeth2 = m_nTeeth2;
  hints.tangency = m_nTangency;
  AddHints(hints);
  return CLinkData::Recompute();
}

BOOL CPignonRoueData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  // Data of another kind gives a null pointer here; its mode and names are still taken over, while
  // the gear values stay as they are.
  if (const auto* o = dynamic_cast<const CPignonRoueData*>(&other)) {
    m_nTeeth1 = o->m_nTeeth1;
    m_nTeeth2 = o->m_nTeeth2;
    m_dRadius1 = o->m_dRadius1;
    m_dRadius2 = o->m_dRadius2;
    m_dPressureAngle = o->m_dPressureAngle;
    m_dHelixAngle = o->m_dHelixAngle;
    m_nTangency = o->m_nTangency;
    m_nHelixDirection = o->m_nHelixDirection;
  }
  return 1;
}

std::wstring& CPignonRoueData::AppendDescription(std::wstring& text) const
{
  // The gear lines come first and the base appends the definition mode with its names after them.
  text += LengthLine(IsWorm() ? L"\n\nRayon de la vis : %ls ( %ls )" : L"\n\nRayon de la première roue : %ls ( %ls )",
                     m_dRadius1);
  text += LengthLine(L"\nRayon de la seconde roue : %ls ( %ls )", m_dRadius2);
  if (ShowsTangency()) {
    text += FormatW(L"\n\nTangence entre les deux roues : %ls ", m_nTangency ? L"Extérieure" : L"Intérieure");
  }
  if (ShowsAngles()) {
    text += NumberLine(L"\n\nAngle de pression : %ls ( deg )", m_dPressureAngle);
    text += NumberLine(L"\nAngle d'hélice : %ls ( deg )", m_dHelixAngle);
    text += FormatW(L"\nDirection d'hélice : %ls ", m_nHelixDirection ? L"Droite" : L"Gauche");
  }
  return CLinkData::AppendDescription(text);
}

void CPignonRoueData::ApplyFrame(const LinkRecord& record)
{
  CLinkData::ApplyFrame(record);
  // Only radii and tangency come from the analysis; angles, hand and tooth counts remain as
  // entered or read.
  m_dRadius1 = KindValue(record, 0);
  m_dRadius2 = KindValue(record, 1);
  m_nTangency = static_cast<std::int32_t>(KindValue(record, 2));
}

CRoueVisData::CRoueVisData()
{
  // Set in the body because the base constructor has already filled in the ordinary gear's default
  // helix angle.
  m_dHelixAngle = COptions::GetWormHelixAngle();
}

void CRoueVisData::Serialize(CArchive& ar)
{
  CPignonRoueData::Serialize(ar);
  // The mode tested is the one the base call has just read, so this check cannot come before it.
  // Without a current mechanism there is nowhere to put the warning and it is dropped.
  if (ar.IsLoading() && CurrentArchiveVersion() >= 11 && m_nMode == 0) {
    if (CMechanism* mechanism = CurrentModelContext().mechanism) {
      const std::wstring name = m_pLink != nullptr ? m_pLink->GetName() : std::wstring();
      mechanism->AddWarning(FormatW(L"La liaison roue vis <%ls> définie par contraintes a été transformée en mode par "
                                    L"objets mais ses paramètres doivent être redéfinis",
                                    name.c_str()),
                            -1);
    }
  }
}

// ---- rack and pinion ----

CPignonCremData::CPignonCremData()
    : m_dRadius(COptions::GetPinionRadius()),
      m_dPressureAngle(COptions::GetPressureAngle()),
      m_dHelixAngle(COptions::GetHelixAngle()),
      m_nHelixDirection(COptions::GetRightHandHelix())
{
}

void CPignonCremData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dRadius << m_dPressureAngle << m_dHelixAngle << m_nHelixDirection;
    return;
  }
  ar >> m_dRadius >> m_dPressureAngle >> m_dHelixAngle;
  // The same gate as for the gear pair: up to version 7 the hand is recovered from the sign of the
  // helix angle.
  if (CurrentArchiveVersion() >= 8) {
    ar >> m_nHelixDirection;
  } else {
    HandFromSign(m_dHelixAngle, m_nHelixDirection);
  }
}

BOOL CPignonCremData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  // Copies the values alone and starts no analysis, unlike the cam and belt copies.
  if (const auto* o = dynamic_cast<const CPignonCremData*>(&other)) {
    m_dRadius = o->m_dRadius;
    m_dPressureAngle = o->m_dPressureAngle;
    m_dHelixAngle = o->m_dHelixAngle;
    m_nHelixDirection = o->m_nHelixDirection;
  }
  return 1;
}

std::wstring& CPignonCremData::AppendDescription(std::wstring& text) const
{
  text += LengthLine(L"\n\nRayon de la roue : %ls ( %ls )", m_dRadius);
  if (ShowsAngles()) {
    text += NumberLine(L"\n\nAngle de pression : %ls ( deg )", m_dPressureAngle);
    text += NumberLine(L"\nAngle d'hélice : %ls ( deg )", m_dHelixAngle);
    text += FormatW(L"\nDirection d'hélice : %ls ", m_nHelixDirection ? L"Droite" : L"Gauche");
  }
  return CLinkData::AppendDescription(text);
}

void CPignonCremData::ApplyFrame(const LinkRecord& record)
{
  CLinkData::ApplyFrame(record);
  // The rack's analysis supplies one value, the pinion radius; the angles and the hand are not
  // changed by a recomputation.
  m_dRadius = KindValue(record, 0);
}

// ---- cam ----

CCameData::CCameData() = default;

void CCameData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nCentreAtContact << m_nReserved << m_nForcedContact << m_dRestitution << m_dLimitRebound
       << m_dContactDistance << m_nLimitAsHeight << m_nContactOption2;
    return;
  }
  const int version = CurrentArchiveVersion();
  // Reset before its gate, so a document of version 15 or below gives 0 whatever the object held.
  // The other fields keep their present values when their gate is closed: version 20 reads the
  // first two fields and nothing more.
  m_nCentreAtContact = 0;
  if (version >= 16) ar >> m_nCentreAtContact;
  if (version >= 17) ar >> m_nReserved;
  if (version >= 21) ar >> m_nForcedContact >> m_dRestitution >> m_dLimitRebound;
  if (version >= 22) ar >> m_dContactDistance >> m_nLimitAsHeight;
  if (version >= 46) ar >> m_nContactOption2;
  // A distance from a document is final. Left marked as fresh, it would have the plane follower's
  // radius added at the next geometry update.
  m_bFreshDistance = false;
}

BOOL CCameData::Recompute()
{
  AnalysisHints hints;
  hints.centreAtContact = m_nCentreAtContact;
  hints.forcedContact = m_nForcedContact;
  AddHints(hints);
  // Through ApplyFrame this may bring a new contact distance and mark it fresh, which the geometry
  // update below relies on; the order of the two cannot be changed.
  CLinkData::Recompute();
  // With an entity gone, the follower and face data from the last good run are kept instead of
  // being rebuilt from an incomplete list.
  if (m_wStatus & kObjectsMissing) return 0;
  return UpdateCamGeometry();
}

BOOL CCameData::UpdateCamGeometry()
{
  ICadAssembly* assembly = ActiveAssembly();
  // The first name is the follower and the names after it are the cam's faces, so the order of the
  // names carries meaning.
  if (assembly == nullptr || m_names.empty()) return 0;
  EntityGeometry follower;
  if (assembly->GetEntityGeometry(m_names[0], follower)) {
    m_follower = m_names[0];
    // Geometry kind 2 is handled as a plane follower: it gets a fixed radius and forces the centre
    // to the contact. Other kinds bring their own radius, and kind 1 also sets shape 2; for the
    // rest the shape is unchanged.
    if (follower.kind == 2) {
      m_nFollowerShape = 1;
      m_nCentreAtContact = 1;
      m_dFollowerRadius = kPlaneFollowerRadius;
      // The analysed distance runs to the plane; the follower's radius is added once to
      // each new analysed value, never again to a distance that already holds it.
      if (m_bFreshDistance) m_dContactDistance += kPlaneFollowerRadius;
    } else {
      m_dFollowerRadius = follower.radius;
      if (follower.kind == 1) m_nFollowerShape = 2;
    }
    // Cleared for every follower kind, so a second update on the same analysis leaves the distance
    // as it is.
    m_bFreshDistance = false;
    std::array<double, 16> placement{};
    if (assembly->GetComponentPlacement(follower.component, placement)) m_followerTransform = placement;
  }
  m_faces.clear();
  for (std::size_t i = 1; i < m_names.size(); ++i) {
    EntityGeometry face;
    // An unreadable face ends the update with 0, and m_faces then holds just the faces before it.
    if (!assembly->GetEntityGeometry(m_names[i], face)) return 0;
    // The list is empty only at the first face, so the cam's placement is taken once, from that
    // face's component.
    if (m_faces.empty()) {
      std::array<double, 16> placement{};
      if (assembly->GetComponentPlacement(face.component, placement)) m_camTransform = placement;
    }
    m_faces.push_back(m_names[i]);
  }
  return 1;
}

BOOL CCameData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CCameData*>(&other)) {
    m_nCentreAtContact = o->m_nCentreAtContact;
    m_nReserved = o->m_nReserved;
    m_follower = o->m_follower;
    m_faces = o->m_faces;
    // Assigns just the contact and shock part that this class shares with the point contact, in
    // one step.
    static_cast<CContactShockOptions&>(*this) = *o;
    m_dContactDistance = o->m_dContactDistance;
    m_nContactOption2 = o->m_nContactOption2;
    // The copied distance is taken as complete; the recomputation below marks it fresh again if it
    // brings a new one.
    m_bFreshDistance = false;
  }
  // The copy belongs to another link, so its frame, follower and faces are worked out again with
  // that link's own parts.
  Recompute();
  return 1;
}

std::wstring& CCameData::AppendDescription(std::wstring& text) const
{
  CLinkData::AppendDescription(text);
  text += NumberLine(L"\n\nCoefficient de restitution : %ls", m_dRestitution);
  text += NumberLine(L"\nVitesse de rebond limite : %ls", m_dLimitRebound);
  return text;
}

void CCameData::ApplyFrame(const LinkRecord& record)
{
  CLinkData::ApplyFrame(record);
  // Element 18 is the raw distance of the analysis. The mark set with it tells UpdateCamGeometry
  // to add the radius of a plane follower exactly once.
  m_dContactDistance = record[18];
  m_bFreshDistance = true;
}

// ---- belt ----

CCourroieData::CCourroieData() = default;
CCourroieData::~CCourroieData() = default;

void CCourroieData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    // Type and force flag are stored as doubles, followed by four zeros that hold places in the
    // layout. The drawing flag is not stored.
    ar << m_dRadius1 << m_dRadius2 << m_dDistance << m_nDisplay1 << m_nDisplay2 << m_nColour
       << static_cast<double>(m_nType) << (m_nForceValues ? 1.0 : 0.0);
    for (int i = 0; i < 4; ++i) ar << 0.0;
    return;
  }
  double type = 0.0, force = 0.0, reserved = 0.0;
  ar >> m_dRadius1 >> m_dRadius2 >> m_dDistance >> m_nDisplay1 >> m_nDisplay2 >> m_nColour >> type >> force;
  // The four values are not used, but they must be consumed or the next object would be read from
  // the wrong position.
  for (int i = 0; i < 4; ++i) ar >> reserved;
  // Finiteness and range are tested before the cast, since converting a NaN or an oversized double
  // to int is undefined.
  const int byte = (std::isfinite(type) && type >= 0.0 && type < 256.0) ? static_cast<int>(type) : 0;
  // The accepted types are single bits: a stored 4.0 gives 4, while 3.0, or a NaN turned into 0
  // above, falls back to 1.
  m_nType = (byte == 1 || byte == 2 || byte == 4 || byte == 8) ? byte : 1;
  m_nForceValues = force != 0.0 ? 1 : 0;
}

BOOL CCourroieData::Recompute()
{
  AnalysisHints hints;
  // The stored radii are sent only when the user's values are to be forced; otherwise 0.0 goes
  // out, so that results of an earlier analysis are not passed off as given.
  hints.radius1 = m_nForceValues ? m_dRadius1 : 0.0;
  hints.radius2 = m_nForceValues ? m_dRadius2 : 0.0;
  hints.beltType = m_nType;
  AddHints(hints);
  const BOOL result = CLinkData::Recompute();
  // Has to follow the base call: the belt shape is built from the radii that ApplyFrame has just
  // stored. The redraw comes last so that the view shows the new shape.
  BuildRepresentation();
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->Redraw();
  return result;
}

BOOL CCourroieData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CCourroieData*>(&other)) {
    m_dRadius1 = o->m_dRadius1;
    m_dRadius2 = o->m_dRadius2;
    m_dDistance = o->m_dDistance;
    m_nType = o->m_nType;
    m_nForceValues = o->m_nForceValues;
    m_nDrawing = o->m_nDrawing;
    m_nColour = o->m_nColour;
    m_nDisplay1 = o->m_nDisplay1;
    m_nDisplay2 = o->m_nDisplay2;
    m_axes = o->m_axes;
    // The belt shape itself is not copied. The recomputation below builds one for this link when
    // drawing is on and its pulleys are found, and that build resets these last positions.
    m_lastA = o->m_lastA;
    m_lastB = o->m_lastB;
  }
  Recompute();
  return 1;
}

std::wstring& CCourroieData::AppendDescription(std::wstring& text) const
{
  text += LengthLine(L"\n\nRayon première poulie : %ls ( %ls )", m_dRadius1);
  text += LengthLine(L"\n\nRayon seconde poulie : %ls ( %ls )", m_dRadius2);
  text += LengthLine(L"\n\nEntraxe : %ls ( %ls )", m_dDistance);
  return CLinkData::AppendDescription(text);
}

void CCourroieData::ApplyFrame(const LinkRecord& record)
{
  CLinkData::ApplyFrame(record);
  m_dRadius1 = KindValue(record, 0);
  m_dRadius2 = KindValue(record, 1);
  m_dDistance = KindValue(record, 2);
  // Elements 3 to 11 are the same orientation the base has just given to the link; the belt keeps
  // its own copy.
  m_axes.SetValue(&record[3]);
}

// ---- point contact ----

CPonctuelleData::CPonctuelleData() = default;

void CPonctuelleData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nSurface << m_dRadius1 << m_dRadius2 << m_nSide;
    // The angle is in the stream for cones alone, so the length of the record depends on the
    // surface written before it.
    if (m_nSurface == kCone) ar << m_dConeAngle;
    ar << m_dOffset << m_dRestitution << m_dLimitRebound << m_nForcedContact << m_nLimitAsHeight;
    return;
  }
  const int version = CurrentArchiveVersion();
  // Version 9 and below hold none of these values, and versions 10 to 19 hold the surface without
  // the shock values; whatever is not read keeps its present value.
  if (version >= 10) {
    ar >> m_nSurface >> m_dRadius1 >> m_dRadius2 >> m_nSide;
    // A surface other than a cone has no stored angle, and the reset keeps one from an earlier
    // state from surviving.
    m_dConeAngle = 0.0;
    if (m_nSurface == kCone) ar >> m_dConeAngle;
  }
  if (version >= 20) ar >> m_dOffset >> m_dRestitution >> m_dLimitRebound >> m_nForcedContact >> m_nLimitAsHeight;
}

std::wstring& CPonctuelleData::GetSubKindName(std::wstring& text) const
{
  switch (m_nSurface) {
    case kPlane: text = L"Plan"; break;
    case kCylinder: text = L"Cylindre"; break;
    case kSphere: text = L"Sphère"; break;
    case kCone: text = L"Cone"; break;
    // An unknown surface code gives an empty name instead of leaving the caller's old text in
    // place.
    default: text.clear(); break;
  }
  return text;
}

BOOL CPonctuelleData::Recompute()
{
  AnalysisHints hints;
  // Forced contact is the one setting the analysis gets in advance; surface, radii, side and
  // offset come back in the record.
  hints.forcedContact = m_nForcedContact;
  AddHints(hints);
  return CLinkData::Recompute();
}

BOOL CPonctuelleData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CPonctuelleData*>(&other)) {
    m_nSurface = o->m_nSurface;
    m_dRadius1 = o->m_dRadius1;
    m_dRadius2 = o->m_dRadius2;
    m_dConeAngle = o->m_dConeAngle;
    m_nSide = o->m_nSide;
    m_dOffset = o->m_dOffset;
    static_cast<CContactShockOptions&>(*this) = *o;
  }
  return 1;
}

std::wstring& CPonctuelleData::AppendDescription(std::wstring& text) const
{
  CLinkData::AppendDescription(text);
  text += NumberLine(L"Coefficient de restitution : %ls", m_dRestitution);
  text += NumberLine(L"Vitesse de rebond limite : %ls", m_dLimitRebound);
  return text;
}

void CPonctuelleData::ApplyFrame(const LinkRecord& record)
{
  CLinkData::ApplyFrame(record);
  // The record's kind code doubles as the surface type here, so the analysis decides between
  // plane, cylinder, sphere and cone and replaces the earlier choice.
  m_nSurface = static_cast<std::int32_t>(record[12]);
  m_dRadius1 = record[14];
  m_dRadius2 = record[15];
  m_nSide = static_cast<std::int32_t>(record[16]);
  m_dConeAngle = record[17];
  m_dOffset = record[18];
}

// ---- freewheel, helical, free and elastic links ----

void CAntiRetourData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    // No version gate: the direction is present in every stored form that this code reads.
    ar << m_direction;
  } else {
    ar >> m_direction;
  }
}

BOOL CAntiRetourData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CAntiRetourData*>(&other)) m_direction = o->m_direction;
  return 1;
}

CHelicoidaleData::CHelicoidaleData()
    : m_dPitch(COptions::GetThreadPitch()), m_nRightHand(COptions::GetRightHandThread())
{
}

void CHelicoidaleData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dPitch << m_nRightHand;
  } else {
    ar >> m_dPitch >> m_nRightHand;
  }
}

BOOL CHelicoidaleData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CHelicoidaleData*>(&other)) {
    m_dPitch = o->m_dPitch;
    m_nRightHand = o->m_nRightHand;
  }
  return 1;
}

std::wstring& CHelicoidaleData::AppendDescription(std::wstring& text) const
{
  text += LengthLine(L"\n\nPas du filet : %ls ( %ls )", m_dPitch);
  text += FormatW(L"\nDirection d'hélice : %ls ", m_nRightHand ? L"Droite" : L"Gauche");
  return CLinkData::AppendDescription(text);
}

void CHelicoidaleData::ApplyFrame(const LinkRecord& record)
{
  CLinkData::ApplyFrame(record);
  // The pitch is taken from a mate analysis only, and only when it found one: 0.0015 replaces the
  // present pitch, 0 leaves it. With marked entities the entered pitch stands.
  if (m_nMode == 0 && KindValue(record, 0) > 1e-20) m_dPitch = KindValue(record, 0);
}

void CMobilityData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nMask;
  } else {
    ar >> m_nMask;
  }
}

BOOL CMobilityData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  // The mask is the kind's sole value; data of another kind leaves it unchanged.
  if (const auto* o = dynamic_cast<const CMobilityData*>(&other)) m_nMask = o->m_nMask;
  return 1;
}

std::wstring& CMobilityData::AppendDescription(std::wstring& text) const
{
  text += L"\n\nDégrés de mobilité :";
  // The same bit order as for the elastic link, so a mask reads alike in both descriptions.
  AppendMaskLines(m_nMask, text);
  return CLinkData::AppendDescription(text);
}

void CElasticData::Serialize(CArchive& ar)
{
  CLinkData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nMask;
    // Stiffness and damping alternate entry by entry, 72 doubles in all, and are not two blocks of
    // 36; the reading loop has to keep the same alternation.
    for (int i = 0; i < 36; ++i) ar << m_stiffness[i] << m_damping[i];
    for (double v : m_further) ar << v;
    return;
  }
  ar >> m_nMask;
  for (int i = 0; i < 36; ++i) ar >> m_stiffness[i] >> m_damping[i];
  // The further values came in at version 44. No count is stored with them, so the container's
  // size is part of the format and changing it would break existing documents.
  if (CurrentArchiveVersion() >= 44) {
    for (double& v : m_further) ar >> v;
  }
}

BOOL CElasticData::CopyFrom(const CLinkData& other)
{
  CLinkData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CElasticData*>(&other)) {
    m_nMask = o->m_nMask;
    m_stiffness = o->m_stiffness;
    m_damping = o->m_damping;
    m_further = o->m_further;
  }
  return 1;
}

std::wstring& CElasticData::AppendDescription(std::wstring& text) const
{
  text += L"\n\nDégrés de mobilité :";
  AppendMaskLines(m_nMask, text);
  return CLinkData::AppendDescription(text);
}

}  // namespace torvik_10102006
