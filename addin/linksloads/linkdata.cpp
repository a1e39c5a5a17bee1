// The common link data: stored form with its version gates, recomputation from mates or
// marked entities through the assembly, texts; and the friction record.
#include "addin/linksloads/linkdata.h"

#include "addin/cad/assembly.h"
#include "addin/cad/entity_names.h"
#include "addin/linksloads/page_factory.h"
#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/part.h"

#include <algorithm>

namespace torvik_10102006 {

// Keeps the names of the mates or marked entities that define a link and turns them, through the
// active assembly, into the owner link's point, orientation and part order. Recompute chooses the
// route by definition mode. StartRecompute first sets the failure state, the analysis result goes
// to the owner through ApplyFrame, and MarkMissing then adds what was not found. Names and flags
// run in parallel by index, with flag 1 for a missing item, and the texts read the flags and
// status left by the last run.
IMPLEMENT_SERIAL(CLinkData, CObject, 3)

ICadAssembly* ActiveAssembly()
{
  return CurrentModelContext().assembly;
}

void RedrawView()
{
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->Redraw();
}

void AppendEntityLines(const std::vector<std::wstring>& names, const std::vector<std::uint16_t>& flags,
                       const std::wstring& component1, const std::wstring& component2, std::wstring& text)
{
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr) return;
  // The display text call takes no component, so both component names have to be given to the
  // assembly before the loop.
  assembly->PrepareEntitySelection(component1, component2);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::wstring display;
    if (assembly->GetEntityDisplayText(names[i], display)) {
      text += L"\n  " + display;
      // The index test allows a flag list shorter than the names; a name without a flag is shown
      // as found.
      if (i < flags.size() && flags[i] == 1) text += L" (  Effacée ! )";
    } else {
      text += L"\n  Objet effacé ou appartenant à d'autres composants!";
    }
  }
}

LengthUnit ActiveLengthUnit()
{
  ICadAssembly* assembly = ActiveAssembly();
  return assembly != nullptr ? assembly->GetLengthUnit() : LengthUnit{};
}

// ---- friction ----

CFrottement::~CFrottement() = default;

void CFrottement::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // The stored order differs from the member order: dry comes before viscous. Changing it would
    // exchange the two coefficients of existing documents.
    ar << dry << viscous << radius << length;
    return;
  }
  ar >> dry >> viscous >> radius;
  if (CurrentArchiveVersion() > 14) ar >> length;
}

BOOL CFrottement::Copy(const CFrottement& other)
{
  viscous = other.viscous;
  dry = other.dry;
  radius = other.radius;
  length = other.length;
  return TRUE;
}

// ---- link data ----

CLinkData::CLinkData() = default;
CLinkData::~CLinkData() = default;

int CLinkData::OwnerKind() const
{
  return m_pLink != nullptr ? m_pLink->GetKind() : 0;
}

bool CLinkData::OwnerComponents(std::wstring& component1, std::wstring& component2) const
{
  // On false neither output string has been touched, because both parts are checked before the
  // first name is written.
  if (m_pLink == nullptr) return false;
  CPart* part1 = m_pLink->GetPart(0);
  CPart* part2 = m_pLink->GetPart(1);
  if (part1 == nullptr || part2 == nullptr) return false;
  component1 = part1->GetComponentName();
  component2 = part2->GetComponentName();
  return true;
}

void CLinkData::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // Flags and status are not stored; they describe the last recomputation, and reading starts
    // with every flag at 0.
    ar << m_nMode;
    SerializeStringArray(ar, m_names);
    return;
  }
  ar >> m_nMode;
  // The methods here test for modes 0 and 1; a 2 left in place would never be recomputed and would
  // be described as keyboard input.
  if (m_nMode == 2) m_nMode = 1;
  SerializeStringArray(ar, m_names);
  m_flags.assign(m_names.size(), 0);
  const int version = CurrentArchiveVersion();
  if (version < 7) CEntityMarker::ConvertLegacyNames(m_names);
  const int kind = OwnerKind();
  // The kind comes from the owner, so SetLink has to precede reading. Without it the kind is 0,
  // the 4 + 2 * 8 = 20 bytes stay in the stream and all later values are read from the wrong
  // place.
  if ((version == 36 || version == 37) && (kind == 14 || kind == 16)) {
    std::int32_t skippedInt = 0;
    double skipped[2];
    ar >> skippedInt >> skipped[0] >> skipped[1];
  }
}

void CLinkData::DrawRepresentation(COLORREF, BOOL, int) {}
void CLinkData::BuildRepresentation() {}
void CLinkData::OnRepresentation3D() {}

std::wstring& CLinkData::GetSubKindName(std::wstring& text) const
{
  text.clear();
  return text;
}

BOOL CLinkData::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  const int nameKind = m_nMode == 0 ? CEntityMarker::kMateName : CEntityMarker::kMarkerName;
  BOOL changed = FALSE;
  for (std::wstring& name : m_names) {
    // The call stands on the right of |=, so it runs for every name even after one has changed.
    changed |= CEntityMarker::RenameComponent(name, nameKind, kind, oldName, newName) ? 1 : 0;
  }
  return changed;
}

std::wstring& CLinkData::AppendStatusText(std::wstring& text) const
{
  // One message at most, missing items before a failed frame: a failed mate analysis with a mate
  // gone leaves 8 | 2 = 10 and reports the mates.
  if (m_wStatus & kMatesMissing) {
    text += L"\n\n  Des contraintes effacées ou appliquées sur d'autres composants";
  } else if (m_wStatus & kObjectsMissing) {
    text += L"\n\n  Des objets effacés ou appartenant à d'autres composants";
  } else if (m_wStatus & kFrameFailed) {
    text += L"\n\n  Calcul du repère idéal échoué";
  }
  return text;
}

void CLinkData::CollectEntityNames(CNameMap& names) const
{
  // Mates are left out: in mode 0 the names belong to mates, not to marked entities.
  if (m_nMode != 1) return;
  for (const std::wstring& name : m_names) names[name] = CTvkRef();
}

void CLinkData::SelectEntities()
{
  // Mates in mode 0, marked entities in mode 1; the other modes name nothing in the model.
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (assembly == nullptr || (m_nMode != 0 && m_nMode != 1)) return;
  if (m_nMode == 1) {
    assembly->AddMarkedEntitiesToHighlight(m_names);
    return;
  }
  for (const std::wstring& name : m_names) assembly->AddMateToHighlight(name);
}

BOOL CLinkData::Recompute()
{
  if (m_nMode == 0) {
    RecomputeFromMates();
  } else if (m_nMode == 1) {
    RecomputeFromObjects();
  }
  // TRUE says nothing about success; callers find that in the status flags.
  return TRUE;
}

void CLinkData::StartRecompute()
{
  // Starting from failure lets the analyses skip their work, for want of an assembly or a part,
  // and still leave the right status without code of their own.
  m_wStatus = kFrameFailed;
  m_flags.assign(m_names.size(), 1);
}

void CLinkData::MarkMissing(std::uint16_t flag)
{
  // Runs after the status may have been cleared: a frame found while one mate is missing ends as 0
  // | 2 = 2.
  if (std::find(m_flags.begin(), m_flags.end(), 1) != m_flags.end()) m_wStatus |= flag;
}

BOOL CLinkData::RecomputeFromMates()
{
  StartRecompute();
  ICadAssembly* assembly = ActiveAssembly();
  std::wstring component1, component2;
  std::vector<std::wstring> collected;
  if (assembly != nullptr && OwnerComponents(component1, component2) &&
      assembly->CollectMates(component1, component2, collected)) {
    std::vector<std::wstring> input;
    for (const std::wstring& mate : collected) {
      // MarkNameFound does two things here: it clears the mate's flag and keeps mates that are not
      // part of this definition out of the analysis.
      if (MarkNameFound(mate)) input.push_back(mate);
    }
    std::vector<LinkRecord> results;
    if (assembly->AnalyseMates(OwnerKind(), input, results) > 0 && !results.empty()) {
      ApplyFrame(results[0]);
      m_wStatus = 0;
    }
  }
  MarkMissing(kMatesMissing);
  return TRUE;
}

BOOL CLinkData::RecomputeFromObjects()
{
  StartRecompute();
  ICadAssembly* assembly = ActiveAssembly();
  std::wstring component1, component2;
  if (assembly != nullptr && OwnerComponents(component1, component2)) {
    std::vector<LinkRecord> results;
    // Nothing in this method clears a flag itself; one still at 1 after this call makes
    // MarkMissing report missing objects.
    if (assembly->AnalyseEntities(OwnerKind(), component1, component2, m_names, m_flags, results) > 0 &&
        !results.empty()) {
      LinkRecord record{};
      record = results[0];
      ApplyFrame(record);
      m_wStatus = 0;
    }
  }
  MarkMissing(kObjectsMissing);
  return TRUE;
}

BOOL CLinkData::CopyFrom(const CLinkData& other)
{
  // The owner is left alone, so a later recomputation of the copy works on the parts of its own
  // link.
  m_nMode = other.m_nMode;
  m_wStatus = other.m_wStatus;
  m_names = other.m_names;
  m_flags = other.m_flags;
  return TRUE;
}

std::wstring& CLinkData::AppendDescription(std::wstring& text) const
{
  text += L"\n\nMode de définition : ";
  if (m_nMode == 0) {
    text += L"Contraintes";
    for (std::size_t i = 0; i < m_names.size(); ++i) {
      text += L"\n  " + m_names[i];
      if (i < m_flags.size() && m_flags[i] == 1) text += L" (  Effacée ou appliquée sur d'autres composants ! )";
    }
  } else if (m_nMode == 1) {
    text += L"Objets";
    if (m_pLink != nullptr) {
      const CPart* part1 = m_pLink->GetPart(0);
      const CPart* part2 = m_pLink->GetPart(1);
      AppendEntityLines(m_names, m_flags, part1 != nullptr ? part1->GetComponentName() : std::wstring(),
                        part2 != nullptr ? part2->GetComponentName() : std::wstring(), text);
    }
  } else {
    text += L"Clavier";
  }
  return text;
}

void CLinkData::ApplyFrame(const LinkRecord& record)
{
  // Record layout: 0 to 2 the point, 3 to 11 the orientation, 12 the kind code, 13 the part
  // exchange. Kinds with values of their own read on from 14.
  if (m_pLink == nullptr) return;
  m_pLink->SetPoint(CTvkPoint3d(record[0], record[1], record[2]));
  CTvkMatrix3x3 orientation;
  orientation.SetValue(&record[3]);
  m_pLink->SetOrientation(orientation);
  m_pLink->SwapParts(record[13] != 0.0 ? TRUE : FALSE);
}

namespace {
// One slot serves all kinds; the class name handed to MakePage tells the factory which page to
// build.
CPageFactorySlot<CLinkDataPage> g_pageFactory;
}  // namespace

CLinkDataPage* CLinkData::CreatePage() { return MakePage("CLinkDataPage"); }

CLinkData::PageFactory CLinkData::SetPageFactory(PageFactory factory) { return g_pageFactory.Set(factory); }

CLinkDataPage* CLinkData::MakePage(const char* pageClass) { return g_pageFactory.Make(pageClass); }

void CLinkData::SetEntityNames(const std::vector<std::wstring>& names)
{
  m_names = names;
  // New names count as present until the next recomputation, so no text reports them as missing
  // meanwhile.
  m_flags.assign(m_names.size(), 0);
  m_wStatus = 0;
}

BOOL CLinkData::MarkNameFound(const std::wstring& name)
{
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] == name) {
      // The name's index is used for the flags too, which requires both vectors to have the same
      // length; StartRecompute ensures it before the mates are matched.
      m_flags[i] = 0;
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace torvik_10102006
