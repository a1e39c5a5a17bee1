// The load kinds' data: application objects and their names, stored forms with their
// version gates, recomputation through the assembly, curve files and texts.
#include "addin/linksloads/loaddata.h"
#include "lumetra/glshapes.h"

#include "addin/cad/assembly.h"
#include "addin/cad/entity_names.h"
#include "addin/linksloads/page_factory.h"
#include "addin/services/model_context.h"
#include "addin/model/namelists.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

// Holds what loads on parts and links need: archive storage, binding to the mechanism's objects,
// recomputation through the CAD assembly, and French descriptions. Applied objects are kept twice,
// as stored names in m_names and as live references in m_components; loading fills the names, and
// ResolveComponents must run once the parts and links exist. Verify then recomputes points and
// frames and sets m_nStatus and the missing flags, which the status and description texts read
// later. Variable kinds add a curve-file mixin with a name and reference pair of its own for the
// driving link. The order of fields in the Serialize methods is the file format.
IMPLEMENT_SERIAL(CLoadData, CObject, 1)
IMPLEMENT_SERIAL(CInconnuData, CLoadData, 1)
IMPLEMENT_SERIAL(CVariableData, CInconnuData, 1)
IMPLEMENT_SERIAL(CMoteurIncData, CLoadData, 1)
IMPLEMENT_SERIAL(CMoteurData, CMoteurIncData, 1)
IMPLEMENT_SERIAL(CMoteurVarData, CMoteurIncData, 1)
IMPLEMENT_SERIAL(CAmortisseurData, CMoteurIncData, 1)
IMPLEMENT_SERIAL(CVerinIncData, CLoadData, 1)
IMPLEMENT_SERIAL(CVerinData, CVerinIncData, 1)
IMPLEMENT_SERIAL(CVerinVarData, CVerinIncData, 1)
IMPLEMENT_SERIAL(CRessortData, CVerinIncData, 1)
IMPLEMENT_SERIAL(CRessortVarData, CVerinIncData, 2)
IMPLEMENT_SERIAL(CAmortisseurVarData, CRessortVarData, 2)
IMPLEMENT_SERIAL(CBarreTorsionVarData, CRessortVarData, 2)

namespace {

// What the loads of older documents say when asked for what they never give: a damper's page,
// the constant spring's page, description or storing.
const wchar_t* const kDamperPageText = L"Should'nt happen !!!";
const wchar_t* const kOldSpringText = L"Should NOT happen !!!!";

// Read from the current context at each call and possibly null, so the callers here test it before
// use.
CMechanism* Mechanism()
{
  return CurrentModelContext().mechanism;
}

// A flag of 1 means not found. The Verify methods preset their flags to 1 before the analysis, so
// without an assembly each listed entity counts as missing; an empty list gives false.
bool AnyMissing(const std::vector<std::uint16_t>& flags)
{
  return std::find(flags.begin(), flags.end(), 1) != flags.end();
}

std::wstring PointText(const CTvkPoint3d& p)
{
  const LengthUnit unit = ActiveLengthUnit();
  // Coordinates are held in metres and divided by the unit's size: with 0.001 metres per unit,
  // 0.25 is shown as 250. A factor of zero is replaced by 1 to keep the division defined.
  const double f = unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
  return CTvkModelUtility::Number(p.x / f) + L" " + CTvkModelUtility::Number(p.y / f) + L" " + CTvkModelUtility::Number(p.z / f) +
         L"  ( " + unit.label + L" )";
}

std::wstring VectorText(const CTvkVector3d& v)
{
  return CTvkModelUtility::Number(v.x) + L" " + CTvkModelUtility::Number(v.y) + L" " + CTvkModelUtility::Number(v.z);
}

// The status line of the loads defined by marked entities: entities missing first.
std::wstring& AppendEntityStatus(std::int32_t status, std::wstring& text)
{
  // Both bits can be set together, because Verify adds kEntitiesMissing on top of kFrameFailed.
  // The missing entities are reported alone, being the more precise reason.
  if (status & CLoadData::kEntitiesMissing) {
    text += L"\n\n  Des objets effacés ou appartenant à d'autres composants";
  } else if (status & CLoadData::kFrameFailed) {
    text += L"\n\n  Calcul du repère de référence a échoué";
  }
  return text;
}

// "Défini par:" and each marked entity's display text, marked when not found last time;
// nothing without an assembly.
void AppendDefinedBy(const std::vector<std::wstring>& names, const std::vector<std::uint16_t>& flags,
                     const std::wstring& component1, const std::wstring& component2, std::wstring& text)
{
  if (ActiveAssembly() == nullptr) return;
  text += L"\n\n  Défini par:";
  AppendEntityLines(names, flags, component1, component2, text);
}

// The CAD component of an application object that is a part; empty otherwise.
std::wstring PartComponentOf(CTvkObject* object)
{
  // The validity test must come before the dynamic_cast: the cast reads the object itself, which
  // is undefined on one already destroyed.
  const auto* part = CTvkObject::IsValid(object) ? dynamic_cast<const CPart*>(object) : nullptr;
  return part != nullptr ? part->GetComponentName() : std::wstring();
}

void ConvertOlderNames(std::vector<std::wstring>& names)
{
  // Files up to version 6 hold entity names in an older form. Call this while loading only, since
  // the test depends on the version of the archive being read.
  if (CurrentArchiveVersion() <= 6) CEntityMarker::ConvertLegacyNames(names);
}

}  // namespace

// ---- base ----

CLoadData::CLoadData() = default;

namespace {
// One slot shared by all load kinds: SetPageFactory fills it and MakePage builds pages through it
// by class name, so this file needs no page classes.
CPageFactorySlot<CLoadDataPage> g_loadPageFactory;
}  // namespace

CLoadData::PageFactory CLoadData::SetPageFactory(PageFactory factory) { return g_loadPageFactory.Set(factory); }

CLoadDataPage* CLoadData::MakePage(const char* pageClass) { return g_loadPageFactory.Make(pageClass); }

CLoadData::~CLoadData() = default;

// Storing first refreshes the names, so an object renamed since loading is written under its
// present name. Loading drops the old references and clears m_bBound, which keeps RefreshNames
// from emptying the names just read before ResolveComponents has run.
void CLoadData::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) RefreshNames();
  SerializeStringArray(ar, m_names);
  if (ar.IsLoading()) {
    m_components.clear();
    m_bBound = false;
  }
}

void CLoadData::GetFileNames(std::vector<std::wstring>& names) const { names.clear(); }
BOOL CLoadData::RenameReference(int, const std::wstring&, const std::wstring&) { return 0; }
void CLoadData::SetPosition(const double*) {}

// Exact comparison; with duplicate names the first index wins, and -1 means not found.
// CMoteurIncData replaces this with a search among the parts of its link.
int CLoadData::FindNameIndex(const std::wstring& name) const
{
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

void CLoadData::DrawRepresentation(COLORREF, BOOL, int) {}
void CLoadData::BuildRepresentation() {}
void CLoadData::OnRepresentation3D() {}

// Adds the owning load to the objects it acts on, or removes it from them by name. References that
// are empty or of the wrong type are skipped, and nothing happens before m_pLoad is set.
void CLoadData::RegisterUsers(BOOL enter)
{
  if (m_pLoad == nullptr) return;
  std::vector<unsigned> kinds;
  int count = 0;
  GetComponentKinds(kinds, count);
  // The first kind alone decides between parts and links: 6 means parts, anything else links. An
  // override of GetComponentKinds must therefore put 6 first for parts, and never first for links;
  // ResolveComponents uses the same rule.
  const bool parts = !kinds.empty() && kinds[0] == 6;
  for (const CTvkRef& ref : m_components) {
    CTvkObject* object = ref.Get();
    if (object == nullptr) continue;
    if (parts) {
      auto* part = dynamic_cast<CPart*>(object);
      if (part == nullptr) continue;
      if (enter) {
        part->AddLoad(m_pLoad);
      } else {
        part->RemoveLoad(m_pLoad->GetName());
      }
    } else if (auto* link = dynamic_cast<CLink*>(object)) {
      if (enter) {
        link->AddLoad(m_pLoad);
      } else {
        link->RemoveLoad(m_pLoad->GetName());
      }
    }
  }
}

// The dropped object leaves an empty slot instead of being erased, so the second part of a jack
// stays at index 1 of m_components when the first one goes.
void CLoadData::DropReference(CTvkObject* object)
{
  if (object == nullptr) return;
  bool changed = false;
  std::vector<CTvkObject*> copy;
  for (const CTvkRef& ref : m_components) {
    if (ref.Address() == object) {
      copy.push_back(nullptr);
      changed = true;
    } else {
      copy.push_back(ref.Get());
    }
  }
  // Rebuilt on a real change only. SetComponents marks the data as bound and rewrites the names,
  // so calling it on data just loaded, whose m_components is still empty, would lose the names
  // read.
  if (changed) SetComponents(copy);
}

std::wstring& CLoadData::AppendStatusText(std::wstring& text) const { return text; }
void CLoadData::CollectEntityNames(CNameMap&) const {}

// Appends to kinds without clearing it, so callers pass an empty vector; count is the number of
// objects the load acts on. The default is a single part.
void CLoadData::GetComponentKinds(std::vector<unsigned>& kinds, int& count) const
{
  kinds.push_back(6);
  count = 1;
}

// The base step just refreshes names and clears the status. Overrides that compute geometry call
// it first and set their status bits afterwards, as it would wipe bits set earlier.
BOOL CLoadData::Verify()
{
  RefreshNames();
  m_nStatus = 0;
  return TRUE;
}

void CLoadData::SelectComponents()
{
  for (const CTvkRef& ref : m_components) {
    if (CTvkObject* object = ref.Get()) object->Highlight();
  }
}

// Looks up each stored name among the parts or the links, by the first kind. A name not found, or
// a missing mechanism, gives an empty reference, so m_components keeps the order of m_names at
// this point.
void CLoadData::ResolveComponents()
{
  std::vector<unsigned> kinds;
  int count = 0;
  GetComponentKinds(kinds, count);
  m_components.clear();
  CMechanism* mechanism = Mechanism();
  for (const std::wstring& name : m_names) {
    CTvkObject* object = nullptr;
    if (mechanism != nullptr) {
      object = !kinds.empty() && kinds[0] == 6 ? mechanism->GetParts().FindByName(name, TRUE)
                                               : mechanism->GetLinks().FindByName(name, TRUE);
    }
    m_components.push_back(CTvkRef(object));
  }
  // From here on the references are the authority: the next RefreshNames rebuilds the names from
  // them, and a name that found no object is then dropped.
  m_bBound = true;
}

std::wstring& CLoadData::AppendDescription(std::wstring& text) const { return text; }

// Copies the names and looks them up again in the current mechanism instead of sharing references.
// m_pLoad is left alone, so the copy keeps its own owner.
BOOL CLoadData::CopyFrom(const CLoadData& other)
{
  m_nStatus = other.m_nStatus;
  m_names = other.m_names;
  ResolveComponents();
  return TRUE;
}

// Slots are kept, so the result can contain null pointers that the caller must test.
std::vector<CTvkObject*> CLoadData::GetComponents() const
{
  std::vector<CTvkObject*> out;
  for (const CTvkRef& ref : m_components) out.push_back(ref.Get());
  return out;
}

void CLoadData::SetComponents(const std::vector<CTvkObject*>& components)
{
  m_components.clear();
  for (CTvkObject* object : components) m_components.push_back(CTvkRef(object));
  // Must be set before RefreshNames, which returns at once for unbound data and would leave the
  // previous names in place.
  m_bBound = true;
  RefreshNames();
}

// Null for an index out of range as well as for a reference whose object is gone, so callers need
// a single test.
CTvkObject* CLoadData::GetComponent(int i) const
{
  if (i < 0 || i >= static_cast<int>(m_components.size())) return nullptr;
  return m_components[i].Get();
}

std::wstring CLoadData::GetComponentName(int i) const
{
  if (i < 0 || i >= static_cast<int>(m_names.size())) return std::wstring();
  return m_names[i];
}

void CLoadData::RefreshNames()
{
  // Names read but not yet bound stand as read: storing them again must not lose them.
  if (!m_bBound) return;
  m_names.clear();
  for (const CTvkRef& ref : m_components) {
    if (CTvkObject* object = ref.Get()) m_names.push_back(object->GetName());
  }
}

std::wstring CLoadData::GetOwnerName() const
{
  return m_pLoad != nullptr ? m_pLoad->GetName() : std::wstring();
}

// ---- unknown and known loads ----

CInconnuData::CInconnuData() = default;

// Transform works in place, so the vector is first copied into a point and the argument stays
// untouched.
CTvkVector3d CInconnuData::ToVector(const CTvkVector3d& v) const
{
  CTvkPoint3d p = v;
  m_frame.Transform(p);
  return CTvkVector3d(p.x, p.y, p.z);
}

// The same calls read and write, so the field order serves both directions. New fields need a
// version test, or older files would be read out of step.
void CInconnuData::Serialize(CArchive& ar)
{
  CLoadData::Serialize(ar);
  m_point.Serialize(ar);
  m_frame.Serialize(ar);
  m_resultant.Serialize(ar);
  m_moment.Serialize(ar);
  SerializeStringArray(ar, m_pointNames);
  SerializeStringArray(ar, m_frameNames);
  if (ar.IsLoading()) {
    // The flags are not stored. They are sized to match the names and start at 0, not reported
    // missing, until Verify looks for the entities.
    m_pointFlags.assign(m_pointNames.size(), 0);
    m_frameFlags.assign(m_frameNames.size(), 0);
    ConvertOlderNames(m_pointNames);
    ConvertOlderNames(m_frameNames);
  }
}

BOOL CInconnuData::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  BOOL changed = 0;
  for (auto* names : {&m_pointNames, &m_frameNames}) {
    for (std::wstring& name : *names) {
      // The |= does not short-circuit, so the renaming goes on through both lists after the first
      // name has changed.
      changed |= CEntityMarker::RenameComponent(name, CEntityMarker::kMarkerName, kind, oldName, newName) ? 1 : 0;
    }
  }
  return changed;
}

// Turns the resultant and moment with a new position. With no frame entities Verify sets m_frame
// to identity, so the vectors themselves must carry the rotation; with frame entities the frame is
// found again from them. Other load kinds, and data without an owner, are left as they are.
void CInconnuData::SetPosition(const double* record)
{
  const int kind = m_pLoad != nullptr ? m_pLoad->GetKind() : 0;
  if (!m_frameNames.empty() || (kind != 21 && kind != 23 && kind != 29)) return;
  CTvkMatrix3x3 rotation;
  // The rotation starts at the fourth value of the record; the three before it are not used, since
  // a translation does not change these vectors.
  rotation.SetValue(record + 3);
  for (CTvkVector3d* v : {&m_resultant, &m_moment}) rotation.Transform(*v);
}

std::wstring& CInconnuData::AppendStatusText(std::wstring& text) const
{
  return AppendEntityStatus(m_nStatus, text);
}

// The names serve as keys with empty references, so an entity used for both the point and the
// frame appears once.
void CInconnuData::CollectEntityNames(CNameMap& names) const
{
  for (const std::wstring& name : m_pointNames) names[name] = CTvkRef();
  for (const std::wstring& name : m_frameNames) names[name] = CTvkRef();
}

void CInconnuData::SelectComponents()
{
  if (ICadAssembly* assembly = CurrentModelContext().assembly) {
    assembly->AddMarkedEntitiesToHighlight(m_frameNames);
    assembly->AddMarkedEntitiesToHighlight(m_pointNames);
  }
  CLoadData::SelectComponents();
}

BOOL CInconnuData::Verify()
{
  CLoadData::Verify();
  // Preset to missing, so that entities stay reported when there is no part or no assembly to look
  // for them.
  m_pointFlags.assign(m_pointNames.size(), 1);
  m_frameFlags.assign(m_frameNames.size(), 1);
  auto* part = dynamic_cast<CPart*>(GetComponent(0));
  ICadAssembly* assembly = ActiveAssembly();
  if (part != nullptr) {
    // Failure is assumed first and cleared only when both the point and the frame are found. On
    // failure m_point or m_frame keeps its last value.
    m_nStatus = kFrameFailed;
    bool pointFound = false;
    bool frameFound = false;
    if (assembly != nullptr) {
      std::vector<std::array<double, 3>> points;
      if (assembly->AnalysePoints({part->GetComponentName()}, m_pointNames, m_pointFlags, points) > 0 &&
          !points.empty()) {
        m_point.SetCoord(points[0][0], points[0][1], points[0][2]);
        pointFound = true;
      }
    }
    // Without frame entities the reference frame is the identity, which succeeds even with no
    // assembly open.
    if (m_frameNames.empty()) {
      m_frame.SetToIdentity();
      frameFound = true;
    } else if (assembly != nullptr) {
      std::array<double, 12> frame{};
      if (assembly->FindFrame(m_frameNames, m_frameFlags, frame)) {
        m_frame.SetValue(frame.data());
        frameFound = true;
      }
    }
    if (pointFound && frameFound) m_nStatus = 0;
  }
  // Added with |= so that a frame failure is kept. The bit can also stand alone, for instance when
  // the point was computed though one of several entities was not found.
  if (AnyMissing(m_pointFlags) || AnyMissing(m_frameFlags)) m_nStatus |= kEntitiesMissing;
  return TRUE;
}

std::wstring& CInconnuData::AppendDescription(std::wstring& text) const
{
  text += L"\nAppliqué sur la pièce : " + GetComponentName(0);
  text += L"\n\nPoint de réduction : " + PointText(m_point);
  // The point is found on the part's entities, the frame on any component's.
  AppendDefinedBy(m_pointNames, m_pointFlags, PartComponentOf(GetComponent(0)), std::wstring(), text);
  // An unknown load has directions only, so its vectors are printed without units; a known one
  // prints values in N and N.m.
  if (IsUnknown()) {
    text += L"\n\nDirection de la résultante : " + VectorText(m_resultant);
    text += L"\n\nDirection du moment : " + VectorText(m_moment);
  } else {
    text += L"\n\nRésultante : " + VectorText(m_resultant) + L" ( N )";
    text += L"\n\nMoment : " + VectorText(m_moment) + L" ( N.m )";
  }
  text += L"\n\nRepère de référence de la résultante et du moment:";
  CTvkModelUtility::AppendFrameText(m_frame, text);
  if (!m_frameNames.empty()) AppendDefinedBy(m_frameNames, m_frameFlags, std::wstring(), std::wstring(), text);
  return text;
}

// The cast lets a load of another kind be the source: only the common base data is then taken.
// Flags and status come along, so the copy shows the same state before its own Verify.
BOOL CInconnuData::CopyFrom(const CLoadData& other)
{
  CLoadData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CInconnuData*>(&other)) {
    m_point = o->m_point;
    m_frame = o->m_frame;
    m_resultant = o->m_resultant;
    m_moment = o->m_moment;
    m_pointNames = o->m_pointNames;
    m_frameNames = o->m_frameNames;
    m_pointFlags = o->m_pointFlags;
    m_frameFlags = o->m_frameFlags;
  }
  return TRUE;
}

// New entities make the last result obsolete, so flags and status are cleared. m_point itself
// keeps its former value until Verify runs.
void CInconnuData::SetPointNames(const std::vector<std::wstring>& names)
{
  m_pointNames = names;
  m_pointFlags.assign(names.size(), 0);
  m_nStatus = 0;
}

void CInconnuData::SetFrameNames(const std::vector<std::wstring>& names)
{
  m_frameNames = names;
  m_frameFlags.assign(names.size(), 0);
  m_nStatus = 0;
}

// ---- the curve-file mixin ----

CVariableDataBase::~CVariableDataBase() = default;

// The static_cast relies on m_link being filled from a CLink pointer or from a search in the link
// list. Keep to that when adding a way to set it; an empty reference gives null.
CLink* CVariableDataBase::GetLink() const
{
  return static_cast<CLink*>(m_link.Get());
}

// A null link means that the curve depends on time, which is stored as an empty link name.
void CVariableDataBase::SetLink(CLink* link)
{
  m_link = CTvkRef(link);
  m_strLink = link != nullptr ? link->GetName() : std::wstring();
  m_bLinkBound = true;
}

// An empty name means time and needs no search. A name that is not found stays in m_strLink while
// the reference is empty; CRessortVarData::Verify tells a lost link from a time curve by exactly
// this.
void CVariableDataBase::ResolveLink()
{
  m_bLinkBound = true;
  if (m_strLink.empty()) return;
  CMechanism* mechanism = Mechanism();
  m_link = CTvkRef(mechanism != nullptr ? mechanism->GetLinks().FindByName(m_strLink, TRUE) : nullptr);
}

BOOL CVariableDataBase::RefreshLinkName()
{
  // When the link is gone the last known name is kept rather than cleared, so the loss can still
  // be recognised.
  if (CLink* link = GetLink()) m_strLink = link->GetName();
  return 1;
}

void CVariableDataBase::RegisterWithLink(BOOL enter, CLoad* load)
{
  CLink* link = GetLink();
  if (link == nullptr || load == nullptr) return;
  if (enter) {
    link->AddLoad(load);
  } else {
    link->RemoveLoad(load->GetName());
  }
}

// Empties the reference but keeps m_strLink, so the loss of the link remains visible to a later
// Verify.
void CVariableDataBase::DropReference(CTvkObject* object)
{
  if (object != nullptr && m_link.Address() == object) m_link = CTvkRef();
}

std::wstring& CVariableDataBase::AppendDescription(std::wstring& text) const
{
  CLink* link = GetLink();
  if (link == nullptr) {
    text += L"\n\nType de paramètre : temps";
    return text;
  }
  text += std::wstring(L"\n\nType de paramètre : ") + (m_nMode == 1 ? L"position de liaison" : L"vitesse de liaison");
  text += L"\n  Liaison : " + m_strLink;
  std::wstring axis;
  text += L"\n  Composant de la liaison : " + link->GetAxisText(m_nComponent, axis, TRUE);
  return text;
}

void CVariableDataBase::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // Bound data writes the link's present name, or an empty one when there is no link. Data not
    // yet resolved writes the name back as it was read.
    if (m_bLinkBound) {
      CLink* link = GetLink();
      m_strLink = link != nullptr ? link->GetName() : std::wstring();
    }
    ar << m_strLink << m_nComponent << m_strFile1 << m_strFile2 << m_nMode;
    return;
  }
  ar >> m_strLink >> m_nComponent >> m_strFile1 >> m_strFile2;
  m_link = CTvkRef();
  m_bLinkBound = false;
  // The mode is in files from version 6 on. Older ones get 1, link position, so the default has to
  // be set before the conditional read.
  m_nMode = 1;
  if (CurrentArchiveVersion() > 5) ar >> m_nMode;
}

// The name, the reference and the bound flag travel together; copying the reference without its
// flag would make a later store use the wrong one of the two.
BOOL CVariableDataBase::CopyVariableFrom(const CVariableDataBase& other)
{
  m_strFile1 = other.m_strFile1;
  m_strFile2 = other.m_strFile2;
  m_strLink = other.m_strLink;
  m_link = other.m_link;
  m_bLinkBound = other.m_bLinkBound;
  m_nComponent = other.m_nComponent;
  m_nMode = other.m_nMode;
  return 1;
}

void CVariableDataBase::CheckCurveFiles(const std::wstring& loadName, bool second)
{
  const ModelContext& context = CurrentModelContext();
  // Without a known document folder nothing is sought, but the missing file is listed all the
  // same.
  std::wstring* files[2] = {&m_strFile1, second ? &m_strFile2 : nullptr};
  for (int index = 0; index < 2; ++index) {
    std::wstring* file = files[index];
    // Empty paths and files that exist need no check. The second slot is null when the load has a
    // single curve.
    if (file == nullptr || file->empty() || CTvkModelUtility::FileExists(*file)) continue;
    std::wstring message;
    int replaced = 0;
    // The path is passed as the member itself, so a replacement found near the document takes
    // effect at once. It then counts as a warning; a file still missing is an error.
    CTvkModelUtility::CheckLoadCurveFile(message, index, loadName, context.documentFolder, *file, replaced);
    if (message.empty() || context.mechanism == nullptr) continue;
    if (replaced) {
      context.mechanism->AddWarning(message, -1);
    } else {
      context.mechanism->AddError(message, -1);
    }
  }
}

std::wstring CVariableDataBase::FileLines(const std::wstring& file)
{
  std::wstring text = L"\n  " + file;
  if (!CTvkModelUtility::FileExists(file)) text += L"\n   fichier non trouvé";
  return text;
}

// ---- variable force or moment ----

void CVariableData::Serialize(CArchive& ar)
{
  SerializeVariable(ar, true);
}

// The result has two entries in a fixed order, the moment's file before the resultant's, and an
// unused curve gives an empty string.
void CVariableData::GetFileNames(std::vector<std::wstring>& names) const
{
  names.clear();
  names.push_back(m_strFile2);
  names.push_back(m_strFile1);
}

BOOL CVariableData::Verify()
{
  // A curve is wanted only where its direction is not null: with resultant (0, 0, 1) and moment
  // (0, 0, 0) the arguments are true and false.
  VerifyFiles(!GetResultantDirection().IsNull(), !GetMomentDirection().IsNull());
  return 1;
}

std::wstring& CVariableData::AppendDescription(std::wstring& text) const
{
  CInconnuData::AppendDescription(text);
  CVariableDataBase::AppendDescription(text);
  text += L"\n\nFichiers de courbes";
  if (!m_strFile1.empty()) {
    text += L"\n  Résutante : " + m_strFile1;
    if (!CTvkModelUtility::FileExists(m_strFile1)) text += L"\n   fichier non trouvé";
  }
  if (!m_strFile2.empty()) {
    text += L"\n  Moment : " + m_strFile2;
    if (!CTvkModelUtility::FileExists(m_strFile2)) text += L"\n   fichier non trouvé";
  }
  return text;
}

// ---- motors and the old damper ----

int CMoteurIncData::FindNameIndex(const std::wstring& name) const
{
  // The name sought here is a part's, not the link's: the result is the side of the link on which
  // that part stands, or -1 when no link has it.
  for (const CTvkRef& ref : m_components) {
    if (auto* link = dynamic_cast<CLink*>(ref.Get())) {
      const int side = link->ComparePart(name);
      if (side != -1) return side;
    }
  }
  return -1;
}

// The first kind is not 6, so the base class looks the name up among the links and registers the
// load with a link.
void CMoteurIncData::GetComponentKinds(std::vector<unsigned>& kinds, int& count) const
{
  kinds.insert(kinds.end(), {14u, 15u, 73u});
  count = 1;
}

std::wstring& CMoteurIncData::AppendDescription(std::wstring& text) const
{
  text += L"\nAppliqué sur la liaison : " + GetComponentName(0);
  return text;
}

void CMoteurData::Serialize(CArchive& ar)
{
  CMoteurIncData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dTorque;
  } else {
    ar >> m_dTorque;
  }
}

std::wstring& CMoteurData::AppendDescription(std::wstring& text) const
{
  CMoteurIncData::AppendDescription(text);
  text += L"\n\nCouple : " + CTvkModelUtility::Number(m_dTorque) + L" ( N.m )";
  return text;
}

BOOL CMoteurData::CopyFrom(const CLoadData& other)
{
  CMoteurIncData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CMoteurData*>(&other)) m_dTorque = o->m_dTorque;
  return TRUE;
}

void CMoteurVarData::Serialize(CArchive& ar)
{
  SerializeVariable(ar, false);
}

BOOL CMoteurVarData::Verify()
{
  VerifyFiles(true);
  return 1;
}

std::wstring& CMoteurVarData::AppendDescription(std::wstring& text) const
{
  CMoteurIncData::AppendDescription(text);
  CVariableDataBase::AppendDescription(text);
  text += L"\n\nFichier de courbe du couple" + FileLines(m_strFile1);
  return text;
}

void CAmortisseurData::Serialize(CArchive& ar)
{
  CMoteurIncData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dCoefficient;
  } else {
    ar >> m_dCoefficient;
  }
}

// Gives a message and no page, so the caller must accept null.
CLoadDataPage* CAmortisseurData::CreatePage()
{
  CurrentModelContext().ShowMessage(kDamperPageText, tvk::ui::MessageIcon::Warning);
  return nullptr;
}

void CAmortisseurData::GetComponentKinds(std::vector<unsigned>& kinds, int& count) const
{
  kinds.insert(kinds.end(), {16u, 15u, 14u, 74u, 73u});
  count = 1;
}

// ---- jacks ----

void CVerinIncData::Serialize(CArchive& ar)
{
  CLoadData::Serialize(ar);
  m_a.Serialize(ar);
  m_b.Serialize(ar);
  SerializeStringArray(ar, m_anchorNames);
  if (ar.IsLoading()) {
    m_anchorFlags.assign(m_anchorNames.size(), 0);
    ConvertOlderNames(m_anchorNames);
  }
}

BOOL CVerinIncData::RenameReference(int, const std::wstring&, const std::wstring&) { return 0; }

std::wstring& CVerinIncData::AppendStatusText(std::wstring& text) const
{
  return AppendEntityStatus(m_nStatus, text);
}

void CVerinIncData::CollectEntityNames(CNameMap& names) const
{
  for (const std::wstring& name : m_anchorNames) names[name] = CTvkRef();
}

void CVerinIncData::SelectComponents()
{
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->AddMarkedEntitiesToHighlight(m_anchorNames);
  CLoadData::SelectComponents();
}

// Two parts, one at each end: component 0 and component 1 are the anchors that Verify passes to
// the assembly.
void CVerinIncData::GetComponentKinds(std::vector<unsigned>& kinds, int& count) const
{
  kinds.push_back(6);
  count = 2;
}

BOOL CVerinIncData::Verify()
{
  CLoadData::Verify();
  m_anchorFlags.assign(m_anchorNames.size(), 1);
  auto* part1 = dynamic_cast<CPart*>(GetComponent(0));
  auto* part2 = dynamic_cast<CPart*>(GetComponent(1));
  if (part1 != nullptr && part2 != nullptr) {
    // Failure is assumed until the assembly returns a point. Until then the anchors keep their
    // last values, so a description can still show them.
    m_nStatus = kFrameFailed;
    std::vector<std::array<double, 3>> points;
    ICadAssembly* assembly = ActiveAssembly();
    // This analysis runs even when the attachment points are used afterwards, because it is the
    // call that receives m_anchorFlags.
    if (assembly != nullptr &&
        assembly->AnalysePoints({part1->GetComponentName(), part2->GetComponentName()}, m_anchorNames, m_anchorFlags,
                                points) > 0 &&
        !points.empty()) {
      // The anchors where the two entities attach (a hole's axis meets the other end's), the
      // analyser's points only when they cannot be had.
      AttachmentPoints attached;
      if (m_anchorNames.size() >= 2 &&
          assembly->GetAttachmentPoints(part1->GetComponentName(), part2->GetComponentName(), m_anchorNames[0],
                                        m_anchorNames[1], attached)) {
        m_a.SetCoord(attached.a[0], attached.a[1], attached.a[2]);
        m_b.SetCoord(attached.b[0], attached.b[1], attached.b[2]);
      } else {
        m_a.SetCoord(points[0][0], points[0][1], points[0][2]);
        if (points.size() > 1) m_b.SetCoord(points[1][0], points[1][1], points[1][2]);
      }
      m_nStatus = 0;
    }
  }
  // Tested outside the part check, so missing entities are reported even when one of the two parts
  // is gone.
  if (AnyMissing(m_anchorFlags)) m_nStatus |= kEntitiesMissing;
  return 1;
}

std::wstring& CVerinIncData::AppendDescription(std::wstring& text) const
{
  text += L"\nPièces d'ancrage : " + GetComponentName(0) + L" et " + GetComponentName(1);
  text += L"\n\nPoints d'ancrage : ";
  text += L"\n  " + PointText(m_a);
  text += L"\n  " + PointText(m_b);
  AppendDefinedBy(m_anchorNames, m_anchorFlags, PartComponentOf(GetComponent(0)), PartComponentOf(GetComponent(1)),
                  text);
  return text;
}

BOOL CVerinIncData::CopyFrom(const CLoadData& other)
{
  CLoadData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CVerinIncData*>(&other)) {
    m_a = o->m_a;
    m_b = o->m_b;
    m_anchorNames = o->m_anchorNames;
    m_anchorFlags = o->m_anchorFlags;
  }
  return 1;
}

// As with the other entity names, a new choice clears the last result; the anchor points stay as
// they were until Verify.
void CVerinIncData::SetAnchorEntityNames(const std::vector<std::wstring>& names)
{
  m_anchorNames = names;
  m_anchorFlags.assign(names.size(), 0);
  m_nStatus = 0;
}

void CVerinData::Serialize(CArchive& ar)
{
  CVerinIncData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dThrust;
  } else {
    ar >> m_dThrust;
  }
}

std::wstring& CVerinData::AppendDescription(std::wstring& text) const
{
  CVerinIncData::AppendDescription(text);
  text += L"\n\nPoussée : " + CTvkModelUtility::Number(m_dThrust) + L" ( N )";
  return text;
}

BOOL CVerinData::CopyFrom(const CLoadData& other)
{
  CVerinIncData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CVerinData*>(&other)) m_dThrust = o->m_dThrust;
  return 1;
}

void CVerinVarData::Serialize(CArchive& ar)
{
  SerializeVariable(ar, false);
}

BOOL CVerinVarData::Verify()
{
  VerifyFiles(true);
  return 1;
}

std::wstring& CVerinVarData::AppendDescription(std::wstring& text) const
{
  CVerinIncData::AppendDescription(text);
  CVariableDataBase::AppendDescription(text);
  text += L"\n\nFichier de courbe de la poussée" + FileLines(m_strFile1);
  return text;
}

// ---- springs ----

void CRessortData::Serialize(CArchive& ar)
{
  CVerinIncData::Serialize(ar);
  if (ar.IsStoring()) {
    // Never stored (read, then turned into a variable spring): said aloud should it be, and
    // nothing written after the jack's body.
    CurrentModelContext().ShowMessage(kOldSpringText, tvk::ui::MessageIcon::Warning);
  } else {
    ar >> m_dFreeLength >> m_dStiffness;
  }
}

CLoadDataPage* CRessortData::CreatePage()
{
  CurrentModelContext().ShowMessage(kOldSpringText, tvk::ui::MessageIcon::Warning);
  return nullptr;
}

// Leaves the text unchanged, without even the jack's lines, and shows the message instead.
std::wstring& CRessortData::AppendDescription(std::wstring& text) const
{
  CurrentModelContext().ShowMessage(kOldSpringText, tvk::ui::MessageIcon::Warning);
  return text;
}

BOOL CRessortData::Verify()
{
  CVerinIncData::Verify();
  return 1;
}

BOOL CRessortData::CopyFrom(const CLoadData& other)
{
  CVerinIncData::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CRessortData*>(&other)) SetValues(o->m_dFreeLength, o->m_dStiffness);
  return 1;
}

CRessortVarData::CRessortVarData() = default;
CRessortVarData::~CRessortVarData() = default;

// Decides whether the helix can be drawn. An outer size of 0.02 with a wire of 0.002 and 8 turns
// gives 1; a wire of 0.02 gives 0, as the outer size must be strictly larger. The flag is derived,
// so run this again after changing any of these values.
void CRessortVarData::UpdateReady()
{
  m_nReady = (m_nKind == kSpring && m_nShow3D == 1 && m_dOuter > 0.0 && m_dWire > 0.0 && m_nTurns != 0 &&
              m_dOuter > m_dWire)
                 ? 1
                 : 0;
}

void CRessortVarData::Serialize(CArchive& ar)
{
  CVerinIncData::Serialize(ar);
  CVariableDataBase::Serialize(ar);
  if (ar.IsStoring()) {
    // The kind is written before the drawing values because reading depends on it: only a spring
    // has that block, and a damper or torsion bar stops here.
    ar << m_dFreeLength << m_dCoefficient << m_nByCurve << m_nKind;
    if (m_nKind == kSpring) {
      ar << m_nShow3D << m_nType << m_nEnd << m_nColour << m_nTurns << static_cast<double>(m_nQuality) << m_dOuter
         << m_dWire;
    }
  } else {
    ar >> m_dFreeLength >> m_dCoefficient >> m_nByCurve >> m_nKind;
    if (m_nKind == kSpring) {
      double quality = 0.0;
      ar >> m_nShow3D >> m_nType >> m_nEnd >> m_nColour >> m_nTurns >> quality >> m_dOuter >> m_dWire;
      // A quality of 0 stands for the helix's own 20.
      const bool usable = std::isfinite(quality) && quality != 0.0 && std::fabs(quality) < 2e9;
      m_nQuality = usable ? static_cast<std::int32_t>(quality) : 20;
    }
    // m_nReady is not in the file, so it is worked out again from the values read.
    UpdateReady();
  }
  // Runs after storing as well as loading. The owner's name in the message is empty while no load
  // has been attached.
  CheckCurveFiles(GetOwnerName(), false);
}

BOOL CRessortVarData::Verify()
{
  // A curve against AB or B/A is carried by the mechanism's first link; when that link went,
  // the curve stays one of AB or B/A on the first link there is now (not one of time).
  if (m_nByCurve != 0 && !m_strLink.empty() && GetLink() == nullptr) {
    CMechanism* mechanism = Mechanism();
    CLink* first = mechanism != nullptr && mechanism->GetLinks().GetCount() > 0
                       ? dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(0))
                       : nullptr;
    if (first != nullptr) {
      SetLink(first);
      // SetLink changes only this data. The link must be told separately, or it would not know
      // that the load depends on it.
      if (m_pLoad != nullptr) first->AddLoad(m_pLoad);
    }
  }
  VerifyFiles(m_nByCurve != 0);
  // The flag is brought up to date before the shape is rebuilt, and the redraw comes last so that
  // the view shows the new shape.
  UpdateReady();
  BuildRepresentation();
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->Redraw();
  return 1;
}

std::wstring& CRessortVarData::AppendDescription(std::wstring& text) const
{
  CVerinIncData::AppendDescription(text);
  CVariableDataBase::AppendDescription(text);
  const LengthUnit unit = ActiveLengthUnit();
  const double f = unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
  if (m_nKind == kSpring) {
    if (m_nByCurve) {
      text += L"\n\nFichier de définition de la raideur" + FileLines(m_strFile1);
    } else {
      // Stiffness is multiplied by the unit while lengths are divided by it. In millimetres f is
      // 0.001, so 5000 N/m reads 5 N/mm and a free length of 0.05 m reads 50 mm.
      text += L"\n\nRaideur : " + CTvkModelUtility::Number(m_dCoefficient * f) + L" ( N/" + unit.label + L" )";
    }
    text += L"\n\nLongueur libre : " + CTvkModelUtility::Number(m_dFreeLength / f) + L" ( " + unit.label + L" )";
  } else if (m_nKind == kDamper) {
    if (m_nByCurve) {
      text += L"\n\nFichier de définition de l'amortissement" + FileLines(m_strFile1);
    } else {
      text += L"\n\nConstante d'amortissement : " + CTvkModelUtility::Number(m_dCoefficient) + L" ";
    }
  } else if (m_nByCurve) {
    text += L"\n\nFichier de définition de la raideur" + FileLines(m_strFile1);
  } else {
    // What is neither spring nor damper is treated as a torsion stiffness; being per radian, it
    // takes no length conversion.
    text += L"\n\nRaideur : " + CTvkModelUtility::Number(m_dCoefficient) + L" ( N.m/rad )";
  }
  return text;
}

BOOL CRessortVarData::CopyFrom(const CLoadData& other)
{
  CVariableKind<CVerinIncData>::CopyFrom(other);
  if (const auto* o = dynamic_cast<const CRessortVarData*>(&other)) {
    m_nKind = o->m_nKind;
    m_dFreeLength = o->m_dFreeLength;
    m_dCoefficient = o->m_dCoefficient;
    m_nByCurve = o->m_nByCurve;
    m_nReady = o->m_nReady;
    m_nColour = o->m_nColour;
    m_nShow3D = o->m_nShow3D;
    m_nType = o->m_nType;
    m_nEnd = o->m_nEnd;
    m_dOuter = o->m_dOuter;
    m_dWire = o->m_dWire;
    m_nTurns = o->m_nTurns;
    m_nQuality = o->m_nQuality;
  }
  // Checks the copy against its own mechanism and rebuilds its shape. The call is virtual, so a
  // derived kind's Verify runs here.
  Verify();
  return 1;
}

// The coefficient's meaning follows m_nKind: N/m for a spring, a damping constant for a damper,
// N.m/rad otherwise. Values are in SI units, and nothing is verified or redrawn here.
void CRessortVarData::SetCharacteristic(int byCurve, double freeLength, double coefficient)
{
  m_nByCurve = byCurve;
  m_dFreeLength = freeLength;
  m_dCoefficient = coefficient;
}

void CRessortVarData::OnRepresentation3D()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  // Only springs have a drawn helix to edit; the other kinds of this class return without a
  // dialog.
  if (dialogs == nullptr || m_pLoad == nullptr || m_nKind != kSpring) return;
  // The dialog reads and writes the drawing values of this data; a new helix follows OK.
  if (dialogs->Open(DialogRequest{L"CDlgRessort", m_pLoad, 0}) == IDOK) Verify();
}

void CRessortVarData::SetDrawingValues(int show, int type, int end, std::int32_t colour, double outer, double wire,
                                       int turns, int quality)
{
  m_nShow3D = show;
  m_nType = type;
  m_nEnd = end;
  m_nColour = colour;
  m_dOuter = outer;
  m_dWire = wire;
  m_nTurns = turns;
  m_nQuality = quality;
  // Updates the flag only; the shape itself follows at the next Verify, as after the dialog's OK.
  UpdateReady();
}

// ---- weight ----

void CWeightData::GetApplicationPoint(CTvkPoint3d& point) const
{
  // With no part the point is left as the caller passed it, so callers should initialise it.
  if (auto* part = dynamic_cast<CPart*>(GetComponent(0))) point = part->GetCentreOfGravity();
}

// Gravity times the part's mass, read at the time of the call, so a change of mass or gravity
// needs no Verify. Without a part or mechanism the force is left unchanged.
void CWeightData::GetForce(CTvkVector3d& force) const
{
  auto* part = dynamic_cast<CPart*>(GetComponent(0));
  CMechanism* mechanism = Mechanism();
  if (part == nullptr || mechanism == nullptr) return;
  CTvkVector3d gravity;
  mechanism->GetLoads().GetGravity().GetVectorInFrame(gravity);
  force = gravity * part->GetMass();
}

// Gives gravity's own vector times the mass together with the frame it refers to, for display,
// where GetForce uses GetVectorInFrame. With a mass of 2 and gravity (0, 0, -9.81) the vector is
// (0, 0, -19.62).
void CWeightData::GetReferenceFrame(CTvkVector3d& vector, CTvkMatrix3x3& frame) const
{
  auto* part = dynamic_cast<CPart*>(GetComponent(0));
  CMechanism* mechanism = Mechanism();
  if (part == nullptr || mechanism == nullptr) return;
  CGravity& gravity = mechanism->GetLoads().GetGravity();
  vector = gravity.GetVector() * part->GetMass();
  gravity.GetFrame(frame);
}

// The point, vector and frame are fetched again for each text instead of being read from stored
// results, so the description follows the part as it is now.
std::wstring& CWeightData::AppendDescription(std::wstring& text) const
{
  text += L"\nAppliqué sur la pièce : " + GetComponentName(0);
  CTvkPoint3d point;
  GetApplicationPoint(point);
  text += L"\n\nPoint de réduction : " + PointText(point);
  CTvkVector3d vector;
  CTvkMatrix3x3 frame;
  GetReferenceFrame(vector, frame);
  text += L"\n\nRésultante : " + VectorText(vector) + L" ( N )";
  text += L"\n\nRepère de référence de la résultante:";
  return CTvkModelUtility::AppendFrameText(frame, text);
}

}  // namespace torvik_10102006
