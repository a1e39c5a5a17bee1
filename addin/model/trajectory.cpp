// The trajectory: stored form, result caches, drawing, point recomputation, texts, menu and
// exports.
#include "addin/model/trajectory.h"

#include "addin/cad/assembly.h"
#include "addin/cad/entity_names.h"
#include "addin/model/mechanism.h"
#include "addin/model/namelists.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/services/dyn_params.h"
#include "addin/services/model_context.h"
#include "addin/services/utility.h"
#include "platform/files/replacing_file.h"
#include "platform/files/write_guard.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/texts/encoding.h"
#include "shared/tables/tvktable.h"
#include "shared/text/textfile.h"
#include "shared/utility/englishlocale.h"
#include "shared/utility/utility.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>

namespace torvik_10102006 {

// Follows one point of a part as seen from a reference part: its path comes from the mechanism's
// results and is drawn as a polyline, with optional arrows for a velocity or acceleration field.
// Parts and curves are stored by name and become references again in ResolveReferences. The two
// table getters build their tables on first use and drop them once the results are no longer
// valid; drawing and CreateSpline read these cached tables, while the file exports work on a
// separate copy. Verify finds the point again from its CAD entities, and like AfterCalculation it
// drops the tables before rebuilding the display.
IMPLEMENT_SERIAL(CTrajectory, CTvkObject, 1)

const std::int32_t CTrajectory::kFieldTypes[11] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512};

namespace {


CMechanism* Mechanism() { return CurrentModelContext().mechanism; }

ICadAssembly* Assembly() { return CurrentModelContext().assembly; }

// Null for an empty name, without a mechanism, or when the object found under that name is not a
// part.
CPart* FindActivePart(const std::wstring& name)
{
  CMechanism* mechanism = Mechanism();
  if (mechanism == nullptr || name.empty()) return nullptr;
  return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE));
}

void Redraw()
{
  if (ICadAssembly* assembly = Assembly()) assembly->Redraw();
}

// Without a dialog service the answer is 0, which Define and Edit report as a refusal.
int OpenDialog(const wchar_t* dialog, CTvkObject* object, int mode)
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  return dialogs != nullptr ? dialogs->Open({dialog, object, mode}) : 0;
}

std::string Utf8(const std::wstring& text) { return tvk::WideToUtf8(text); }

/// The name completed with the extension unless it holds it in lower or upper case.
std::wstring WithExtension(std::wstring path, const std::wstring& lower, const std::wstring& upper)
{
  if (path.find(lower) == std::wstring::npos && path.find(upper) == std::wstring::npos) path += lower;
  return path;
}

// The workbook is written in the ".xlsx" format: a name that already says so stays, one
// ending in ".xls" (the older workbook's extension, typed out of habit) takes the "x" it lacks,
// any other takes ".xlsx".
std::wstring WorkbookPath(std::wstring path)
{
  // Each character may match either case, so a mixed ending such as ".Xlsx" is recognised too.
  auto endsWith = [&path](const wchar_t* lower, const wchar_t* upper) {
    const std::size_t n = std::wcslen(lower);
    if (path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const wchar_t c = path[path.size() - n + i];
      if (c != lower[i] && c != upper[i]) return false;
    }
    return true;
  };
  if (endsWith(L".xlsx", L".XLSX")) return path;
  // The added letter follows the case of the last one: "a.xls" becomes "a.xlsx" and "A.XLS"
  // becomes "A.XLSX".
  if (endsWith(L".xls", L".XLS")) return path + (path.back() == L'S' ? L"X" : L"x");
  return WithExtension(path, L".xlsx", L".XLSX");
}

}  // namespace

// The option colours are only starting values: loading replaces the vector colour with the stored
// one.
CTrajectory::CTrajectory() : CTvkObject(kTypeTrajectory), m_placementMatrix(IdentityMatrix())
{
  m_strName = L"Trajectoire";
  m_colour = COptions::GetTrajectoryColour();
  m_vectorColour = COptions::GetFieldColour();
}

CTrajectory::~CTrajectory()
{
  DeleteCaches();
  // Must run while m_part and m_reference still hold their parts, since Register reaches the parts
  // through them.
  Register(FALSE);
  for (auto& [name, ref] : m_curves) {
    // A curve that no longer exists, or was never resolved, gives null here and is skipped.
    if (CTvkObject* curve = ref.Get()) curve->DropReference(this);
  }
  m_curves.clear();
  m_arrows.DeleteAll();
}

// ---- stored form ----

void CTrajectory::Serialize(CArchive& ar)
{
  CTvkObject::Serialize(ar);
  m_point.Serialize(ar);
  if (ar.IsStoring()) {
    // The names are refreshed from the live parts, so a part renamed since is stored under its
    // present name. An unresolved part keeps the last name known.
    if (CPart* part = GetPart()) m_strPart = part->GetName();
    if (CPart* reference = GetReferencePart()) m_strReference = reference->GetName();
    SerializeStringArray(ar, m_entityNames);
    // The reading branch takes these values back in exactly this order and with these types; a
    // change here needs the same change there, guarded by the version.
    ar << m_strPart << m_strReference << m_nFieldType << static_cast<std::int32_t>(m_vectorColour) << m_dScale;
    std::vector<std::wstring> curves = GetCurveNames();
    SerializeStringArray(ar, curves);
    return;
  }
  const int version = CurrentArchiveVersion();
  SerializeStringArray(ar, m_entityNames);
  std::int32_t colour = 0;
  ar >> m_strPart >> m_strReference >> m_nFieldType >> colour >> m_dScale;
  m_vectorColour = static_cast<COLORREF>(colour);
  m_curves.clear();
  // Archives up to version 40 hold no curve list; trying to read one would consume the data that
  // follows.
  if (version > 40) {
    std::vector<std::wstring> curves;
    SerializeStringArray(ar, curves);
    // Only the names are known at this stage: the references stay empty until ResolveReferences
    // looks the curves up.
    for (const std::wstring& name : curves) m_curves[name] = CTvkRef();
  }
  // The flags are not stored. One zero per entity name keeps the two arrays parallel until Verify
  // sets them.
  m_missing.assign(m_entityNames.size(), 0);
  if (version < 7) CEntityMarker::ConvertLegacyNames(m_entityNames);
}

// The names come from the map keys, so curves not yet resolved are listed as well and are not lost
// when the document is saved.
const std::vector<std::wstring> CTrajectory::GetCurveNames() const
{
  std::vector<std::wstring> names;
  for (const auto& [name, ref] : m_curves) names.push_back(name);
  return names;
}

// ---- parts and curves ----

CPart* CTrajectory::GetPart() const { return static_cast<CPart*>(m_part.Get()); }
// The unchecked cast relies on m_part and m_reference being assigned from CPart pointers only, as
// the setters, ResolveReferences and CopyFrom do.
CPart* CTrajectory::GetReferencePart() const { return static_cast<CPart*>(m_reference.Get()); }

// A null part empties the reference but keeps the name, which GetResultPartName then still
// answers. The part is not told about the trajectory here; that takes a call to Register.
void CTrajectory::SetPart(CPart* part)
{
  m_part = CTvkRef(part);
  if (part != nullptr) m_strPart = part->GetName();
}

void CTrajectory::SetReferencePart(CPart* part)
{
  m_reference = CTvkRef(part);
  if (part != nullptr) m_strReference = part->GetName();
}

// The live name wins over the stored one, so that the results are searched under the part's
// present name.
std::wstring CTrajectory::GetResultPartName() const
{
  const CPart* part = GetPart();
  return part != nullptr ? part->GetName() : m_strPart;
}

std::wstring CTrajectory::GetResultReferenceName() const
{
  const CPart* part = GetReferencePart();
  return part != nullptr ? part->GetName() : m_strReference;
}

// The flags are resized with the names, as both are read by the same index, and earlier errors are
// forgotten until Verify judges the new entities.
void CTrajectory::SetEntityNames(const std::vector<std::wstring>& names)
{
  m_entityNames = names;
  m_missing.assign(names.size(), 0);
  m_wErrors = 0;
}

// The key is the curve's name at this moment: a second curve of the same name replaces the first,
// and RemoveCurve needs that same name.
void CTrajectory::AddCurve(CTvkObject* curve)
{
  if (curve != nullptr) m_curves[curve->GetName()] = CTvkRef(curve);
}

void CTrajectory::RemoveCurve(const std::wstring& name) { m_curves.erase(name); }

// Entering passes the object but leaving passes its name, so m_strName must still be the one the
// parts know when the trajectory is withdrawn.
void CTrajectory::Register(BOOL enter)
{
  for (CPart* part : {GetPart(), GetReferencePart()}) {
    if (part == nullptr) continue;
    if (enter) {
      part->AddTrajectory(this);
    } else {
      part->RemoveTrajectory(m_strName);
    }
  }
}

// A name that is not found leaves an empty reference, while the name itself stays and can be
// resolved by a later call.
void CTrajectory::ResolveReferences()
{
  m_part = CTvkRef(FindActivePart(m_strPart));
  m_reference = CTvkRef(FindActivePart(m_strReference));
  ResolveCurveNames(m_curves);
}

void CTrajectory::CollectDependents(CMapPtrToWord& map)
{
  CTvkObject::CollectDependents(map);
  for (auto& [name, ref] : m_curves) {
    // The call goes on into the curve, so whatever depends on the curve is collected along with
    // the trajectory.
    if (CTvkObject* curve = ref.Get()) curve->CollectDependents(map);
  }
}

void CTrajectory::CollectEntityNames(CNameMap& names)
{
  // The map serves as a set: an entity used several times appears once, with an empty reference.
  for (const std::wstring& name : m_entityNames) names[name] = CTvkRef();
}

BOOL CTrajectory::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  BOOL changed = CTvkObject::RenameReference(kind, oldName, newName);
  // A component renamed in the CAD program: the entity names that end with its name
  // follow it, so that the point is found again.
  if (kind == 2) {
    for (std::wstring& name : m_entityNames) {
      // The split works on a copy, so a name that belongs to another component stays exactly as it
      // was.
      std::wstring entity = name, component;
      CEntityMarker::SplitQualifiedName(entity, component);
      if (component.empty() || component != oldName) continue;
      // Writes into the array element itself, since name is a reference to it.
      CEntityMarker::FormatQualifiedName(entity, newName, name);
      changed = 1;
    }
  }
  return changed;
}

// Copies the definition and the placement, but not the curves, the cached tables or the error
// flags. The parts are looked up again by name, and Register comes last because it works through
// the references just found.
BOOL CTrajectory::CopyFrom(const CTrajectory& other)
{
  CTvkObject::CopyFrom(other);
  m_point = other.m_point;
  m_entityNames = other.m_entityNames;
  m_missing = other.m_missing;
  m_strPart = other.m_strPart;
  m_strReference = other.m_strReference;
  m_nFieldType = other.m_nFieldType;
  m_vectorColour = other.m_vectorColour;
  m_dScale = other.m_dScale;
  m_placement = other.m_placement;
  m_placementMatrix = other.m_placementMatrix;
  m_polyline.SetMatrix(m_placementMatrix);
  m_part = CTvkRef(FindActivePart(m_strPart));
  m_reference = CTvkRef(FindActivePart(m_strReference));
  Register(TRUE);
  return 1;
}

// ---- result tables ----

bool CTrajectory::ResultsValid() const
{
  // No mechanism counts as no valid results, so the table getters then answer null instead of
  // failing.
  const CMechanism* mechanism = Mechanism();
  return mechanism != nullptr && mechanism->AreResultsValid();
}

// Pointers obtained earlier from GetPositionTable or GetVectorTable are dangling after this call.
// The polyline and arrows already built are not touched.
void CTrajectory::DeleteCaches()
{
  m_positions.reset();
  m_vectors.reset();
}

// Answers a new table that the caller owns, or null for an unknown field type or when the result
// gives none.
CTvkTable* CTrajectory::BuildFieldTable(CTvkResult& result, const CTvkPoint3d& point, const std::wstring& part,
                                        const std::wstring& reference, std::int32_t fieldType)
{
  const std::array<double, 3> p{point.x, point.y, point.z};
  CTvkTable* table = nullptr;
  int component = 0;
  switch (fieldType) {
    case kFieldNone: return result.GetPointPositionTable(p, part, reference);
    // The component cases fall through to the common call, and the first one entered fixes the
    // component. For kVelocityY, component becomes 2, the Z case finds it already set and leaves
    // it, and kVelocity fetches the table.
    case kVelocityX: component = 1; [[fallthrough]];
    case kVelocityY: if (component == 0) component = 2; [[fallthrough]];
    case kVelocityZ: if (component == 0) component = 3; [[fallthrough]];
    case kVelocity: table = result.GetPointVelocityTable(p, part, reference); break;
    case kAccelerationX: component = 1; [[fallthrough]];
    case kAccelerationY: if (component == 0) component = 2; [[fallthrough]];
    case kAccelerationZ: if (component == 0) component = 3; [[fallthrough]];
    case kAcceleration: table = result.GetPointAccelerationTable(p, part, reference); break;
    case kTangentialAcceleration: return result.GetPointTangentialAccelerationTable(p, part, reference);
    case kNormalAcceleration: return result.GetPointNormalAccelerationTable(p, part, reference);
    default: return nullptr;
  }
  // A full vector is returned as it came; only a single component needs the trimming below.
  if (table == nullptr || component == 0) return table;
  // One component kept: the two others are 0, the norm is that component, with its head.
  for (int i = 1; i <= 3; ++i) {
    if (i != component) table->SetFieldValue(i, 0.0);
  }
  // The copy keeps the sign, unlike a true norm: with Y kept, a velocity of (3, -4, 0) and norm 5
  // becomes (0, -4, 0) with -4 in the fourth field.
  table->CopyFieldValue(4, component);
  std::wstring head;
  table->SetFieldHead(4, table->GetFieldHead(component, head));
  return table;
}

// Opens the results for this one table and closes them before returning. The new table belongs to
// the caller, and null means no mechanism, results that cannot be opened, or no table for the
// field.
CTvkTable* CTrajectory::BuildTable(std::int32_t fieldType)
{
  CMechanism* mechanism = Mechanism();
  if (mechanism == nullptr) return nullptr;
  CTvkResult result(mechanism);
  if (!result.Open(1)) return nullptr;
  CTvkTable* table = BuildFieldTable(result, m_point, GetResultPartName(), GetResultReferenceName(), fieldType);
  result.Close();
  return table;
}

// The table stays the property of the trajectory: callers must not delete it, nor keep it beyond
// the next DeleteCaches.
CTvkTable* CTrajectory::GetPositionTable()
{
  if (!ResultsValid()) {
    DeleteCaches();
    return nullptr;
  }
  // A failed build leaves the cache empty, so the next call tries again.
  if (!m_positions) m_positions.reset(BuildTable(kFieldNone));
  return m_positions.get();
}

CTvkTable* CTrajectory::GetVectorTable()
{
  if (!ResultsValid()) {
    DeleteCaches();
    return nullptr;
  }
  // The cache does not remember which field it was built for. After a change of m_nFieldType it
  // has to be dropped, as OnModified does, or the old field would still be answered.
  if (m_nFieldType != kFieldNone && !m_vectors) m_vectors.reset(BuildTable(m_nFieldType));
  return m_vectors.get();
}

// Unlike the cached tables, this one is a new copy owned by the caller; both file exports hold it
// in a unique_ptr.
CTvkTable* CTrajectory::BuildCurveTable()
{
  CTvkTable* positions = GetPositionTable();
  if (positions == nullptr) return nullptr;
  auto* table = new CTvkTable();
  std::wstring title;
  table->SetTitle(positions->GetTitle(title));
  // The four fields are the time followed by X, Y and Z, which is why the exports read the
  // coordinates from record[1] to record[3].
  table->SetFieldNumber(4);
  table->SetXUnit(L"s");
  table->SetYUnit(L"m");
  wchar_t heads[128];
  // The heads are padded to fixed widths, 6 + 4 x 11 = 50 characters, well within the buffer.
  std::swprintf(heads, 128, L"%-6ls%-11ls%-11ls%-11ls%-11ls", L"No", L"Temps(#x)", L"X(#y)", L"Y(#y)", L"Z(#y)");
  table->SetFieldHead(heads);
  for (int i = 0; i < positions->GetRecordNumber(); ++i) {
    if (const double* record = positions->GetRecord(i)) table->AddRecord(record);
  }
  return table;
}

// ---- display ----

Matrix16 CTrajectory::PlacementMatrix(const double* values)
{
  // Twelve values are read: three columns of three, then the translation. Each column moves to a
  // stride of four, so values[5] (c = 1, r = 2) lands in m[6], and values[9] to values[11] land in
  // m[12] to m[14]. The remaining elements keep their identity values.
  Matrix16 m = IdentityMatrix();
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) m[static_cast<std::size_t>(c * 4 + r)] = values[c * 3 + r];
    m[static_cast<std::size_t>(12 + c)] = values[9 + c];
  }
  return m;
}

void CTrajectory::SetPlacement(const double* values)
{
  m_placement.SetValue(values);
  m_placementMatrix = PlacementMatrix(values);
  // Polyline and arrows must get the same matrix, or the arrows would leave the path.
  m_polyline.SetMatrix(m_placementMatrix);
  m_arrows.SetMatrix(m_placementMatrix);
}

void CTrajectory::BuildDisplay(CTvkTable* positions, CTvkTable* vectors, double scale, CLaf2& polyline,
                               CDisplayListArray& arrows)
{
  if (positions == nullptr) return;
  const CDynParams& params = CDynParams::Get();
  const double common = params.vectorScale;
  // The address of the common scale is passed only when uniformisation is on; null tells the
  // display builder that there is none.
  CTrajectoryDisplay::BuildDisplay(positions, vectors, scale, polyline, arrows.Lists(),
                                   params.uniformisation != 0 ? &common : nullptr);
}

void CTrajectory::CreateDisplayList()
{
  CTvkTable* positions = GetPositionTable();
  if (positions == nullptr) return;
  CTvkTable* vectors = m_nFieldType != kFieldNone ? GetVectorTable() : nullptr;
  BuildDisplay(positions, vectors, m_dScale, m_polyline, m_arrows);
  // The arrows may have just been rebuilt, so they are given the current placement again.
  m_arrows.SetMatrix(m_placementMatrix);
}

// Clears before building: without valid results the display ends up empty, and Render sees from
// the zero point count that it has to try again.
void CTrajectory::UpdateDisplay()
{
  m_polyline.Clear();
  m_arrows.DeleteAll();
  CreateDisplayList();
}

void CTrajectory::Render(int position)
{
  if (!IsVisible() || !ResultsValid()) return;
  const CDynParams& params = CDynParams::Get();
  const bool simulation = params.simulation != 0;
  const bool fields = params.trajectoryFieldsShown != 0;
  const bool isolated = params.unitTrajectoryFields != 0;
  const bool alone = params.trajectoryFieldsOnly != 0;
  if (m_polyline.GetPointCount() == 0) UpdateDisplay();
  // Still empty after the rebuild means there is nothing to draw, for instance when the result
  // table could not be built.
  if (m_polyline.GetPointCount() == 0) return;
  int n = m_polyline.GetPointCount();
  if (simulation && (params.dynamicTrajectories != 0 || (fields && isolated)) && position >= 0) {
    // Position 4 draws the 5 points 0 to 4, and a position past the end draws the whole path. A
    // negative position does not get here and leaves the path complete.
    n = std::min(n, position + 1);
  }
  // The path is left out only in a simulation that shows the fields alone.
  if (!(simulation && fields && alone)) m_polyline.Draw(m_colour, (m_uDisplay & 2u) != 0, n);
  if ((simulation && !fields) || m_arrows.GetSize() == 0) return;
  // With isolated fields the range starts at the current position: in a simulation at position 4,
  // first is 4 and n is 5, which leaves the arrow of that position alone. Otherwise the arrows
  // start from the first point.
  const int first = position != -1 && isolated ? position : 0;
  m_arrows.DrawRangeHighlight(first, n, m_vectorColour, kShownArrowColour, m_nShown, false);
}

void CTrajectory::ShowPosition(int index)
{
  if (!IsVisible()) return;
  if (GetPositionTable() == nullptr) return;
  // Called for its effect only: it fills the vector cache when a field is chosen.
  GetVectorTable();
  // The consultation window marks its position again on every repaint: the same mark asks for
  // no redraw, or the view would repaint without end.
  if (index == m_nShown) return;
  // Set before the redraw, because Render passes m_nShown on as the arrow to highlight.
  m_nShown = index;
  Redraw();
}

// Hiding frees the tables and answers 0 whatever the base class returned. The polyline is kept, so
// showing the trajectory again can draw it without a rebuild.
std::uint32_t CTrajectory::SetVisible(BOOL show)
{
  const std::uint32_t flags = CTvkObject::SetVisible(show);
  if (!show) {
    DeleteCaches();
    return 0;
  }
  return flags;
}

BOOL CTrajectory::AfterCalculation()
{
  // The tables must go first: they would pass as valid under the new results, and the display
  // would be rebuilt from the old values.
  DeleteCaches();
  UpdateDisplay();
  return 1;
}

BOOL CTrajectory::OnModified()
{
  DeleteCaches();
  return CTvkObject::OnModified();
}

// ---- point ----

BOOL CTrajectory::Verify()
{
  const BOOL result = CTvkObject::Verify();
  if (result) {
    DeleteCaches();
    if (CPart* part = GetPart()) m_strPart = part->GetName();
    if (CPart* reference = GetReferencePart()) m_strReference = reference->GetName();
    // Starts from the worst case, every entity missing and the point failed. Without an assembly
    // the flags stay at 1, and the loop below then reports the entities as missing.
    m_missing.assign(m_entityNames.size(), 1);
    m_wErrors = kPointFailed;
    std::vector<std::array<double, 3>> points;
    ICadAssembly* assembly = Assembly();
    if (assembly != nullptr && !m_entityNames.empty()) {
      assembly->AnalysePoints({}, m_entityNames, m_missing, points);
    }
    if (!points.empty()) {
      // Only the first point found is used, even if the analysis answers several.
      m_point.SetCoord(points[0][0], points[0][1], points[0][2]);
      m_wErrors = 0;
    } else if (CPart* part = GetPart()) {
      // The centre of gravity stands in for a point that cannot be found. This clears
      // kPointFailed, yet the loop below can still add kEntityMissing, so the user learns that
      // entities are gone.
      m_point = part->GetCentreOfGravity();
      m_wErrors = 0;
    }
    // Without a point part the previous point stays, flagged as not computed.
  }
  for (std::uint16_t missing : m_missing) {
    if (missing == 1) {
      m_wErrors |= kEntityMissing;
      break;
    }
  }
  // Comes last, so that the path is computed for the new point; the tables of the old one were
  // dropped above.
  UpdateDisplay();
  return result;
}

// ---- texts ----

std::wstring& CTrajectory::GetLabel(std::wstring& text)
{
  // The label uses the live parts only: an unresolved part leaves its place empty, even though its
  // stored name is known.
  const CPart* part = GetPart();
  const CPart* reference = GetReferencePart();
  text = m_strName + L" ( " + (part != nullptr ? part->GetName() : std::wstring()) + L" / " +
         (reference != nullptr ? reference->GetName() : std::wstring()) + L" )";
  return text;
}

std::wstring CTrajectory::GetFieldName(std::int32_t fieldType)
{
  switch (fieldType) {
    case kFieldNone: return L"Aucun";
    case kVelocityX: return L"Vitesse / X";
    case kVelocityY: return L"Vitesse / Y";
    case kVelocityZ: return L"Vitesse / Z";
    case kVelocity: return L"Vitesse";
    case kAccelerationX: return L"Accélération / X";
    case kAccelerationY: return L"Accélération / Y";
    case kAccelerationZ: return L"Accélération / Z";
    case kTangentialAcceleration: return L"Accélération tangente";
    case kNormalAcceleration: return L"Accélération normale";
    case kAcceleration: return L"Accélération";
    default: return std::wstring();
  }
}

std::wstring& CTrajectory::GetProperties(std::wstring& text)
{
  text += L"\nNom : " + m_strName + L"\nType : Trajectoire";
  text += L"\n\nPièce du point : " + m_strPart + L"\nPièce de référence : " + m_strReference;
  ICadAssembly* assembly = Assembly();
  const LengthUnit unit = assembly != nullptr ? assembly->GetLengthUnit() : LengthUnit();
  // Coordinates are held in metres and divided by the length of the display unit: 0.25 m with
  // 0.001 metres per unit shows as 250. A unit of 0 falls back to 1, which avoids a division by
  // zero.
  const double factor = unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
  std::wstring x, y, z;
  CUtility::DoubleToCString(m_point.x / factor, x);
  CUtility::DoubleToCString(m_point.y / factor, y);
  CUtility::DoubleToCString(m_point.z / factor, z);
  text += L"\n\nPoint de trajectoire : " + x + L" " + y + L" " + z + L"  ( " + unit.label + L" )";
  if (assembly != nullptr && GetPart() != nullptr) {
    text += L"\n\n  Défini par:";
    for (std::size_t i = 0; i < m_entityNames.size(); ++i) {
      std::wstring display;
      if (assembly->GetEntityDisplayText(m_entityNames[i], display)) {
        text += L"\n  " + display;
        // The index is checked because the flags are a separate array whose length is not assumed
        // to match.
        if (i < m_missing.size() && m_missing[i] == 1) text += L" (  Effacée ! )";
      } else {
        text += L"\n  Objet effacé ou appartenant à d'autres composants!";
      }
    }
  }
  if (m_nFieldType != kFieldNone) text += L"\n\nChamp affiché:  " + GetFieldName(m_nFieldType);
  return CTvkObject::GetProperties(text);
}

std::wstring& CTrajectory::GetErrorText(std::wstring& text)
{
  // Without an error the caller's text comes back unchanged. When both flags are set, the missing
  // entities are reported rather than the failed point.
  if (m_wErrors == 0) return text;
  text += L"\nTrajectoire : " + m_strName + L" ";
  text += (m_wErrors & kEntityMissing) ? L"\n\n  Des objets effacés" : L"\n\n  Calcul du point de trajectoire a échoué";
  return text;
}

void CTrajectory::Highlight()
{
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->AddMarkedEntitiesToHighlight(m_entityNames);
  SetHighlighted(TRUE);
  Redraw();
}

void CTrajectory::Unhighlight()
{
  SetHighlighted(FALSE);
  Redraw();
}

// ---- dialogs, menu, commands ----

BOOL CTrajectory::Define() { return OpenDialog(L"CTrajectoryDlg", this, 0) != 0; }
BOOL CTrajectory::Edit() { return OpenDialog(L"CTrajectoryDlg", this, 1) != 0; }

BOOL CTrajectory::ShowResults()
{
  OpenDialog(L"CDlgConsultTrajectory", this, 0);
  return 1;
}

std::unique_ptr<CMenuModel> CTrajectory::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      17777, L"TRAJECTOIRE",
      std::vector<CMenuItem>{CMenuItem(kCmdModify, L"Modifier..."), CMenuItem(kCmdDeleteOrReset, L"Effacer..."),
                             CMenuItem(kCmdProperties, L"Propriétés..."),
                             CMenuItem(kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"), CMenuItem(),
                             CMenuItem(kCmdShowSymbols, L"Afficher"), CMenuItem(kCmdHideSymbols, L"Cacher"), CMenuItem(),
                             CMenuItem(kCmdResults, L"Consulter..."), CMenuItem(kCmdCreateSpline, L"Créer Spline SW"),
                             CMenuItem(kCmdTrajectoryExport, L"Exporter...")});
  if (m_wErrors == 0) menu->Remove(kCmdWhatIsWrong);
  const bool dialogOpen = CurrentModelContext().dialogOpen;
  const bool valid = ResultsValid();
  if (dialogOpen || !valid) {
    // These commands need valid results and no other open dialog.
    for (std::uint32_t id : {kCmdModify, kCmdResults, kCmdCreateSpline, kCmdTrajectoryExport}) menu->Grey(id);
  }
  if (dialogOpen) menu->Grey(kCmdDeleteOrReset);
  if (!valid) {
    menu->Grey(kCmdShowSymbols);
    menu->Grey(kCmdHideSymbols);
  }
  // Only the command that changes the present state stays in the menu.
  menu->Remove(IsVisible() ? kCmdShowSymbols : kCmdHideSymbols);
  return menu;
}

// The answer is 1 for any command, even when an export is cancelled or the spline fails; those
// cases show their own messages where needed.
BOOL CTrajectory::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (id == kCmdCreateSpline) {
    CreateSpline();
    return 1;
  }
  if (id == kCmdTrajectoryExport) {
    Export();
    return 1;
  }
  CTvkObject::OnCommand(id, target);
  return 1;
}

// ---- exports ----

std::wstring CTrajectory::CannotWriteText(const std::wstring& path, const std::wstring& reason)
{
  std::wstring text = L"Impossible d'écrire le fichier « " + path + L" »";
  if (!reason.empty()) text += L" : " + reason;
  return text + L".";
}

// True (the refusal shown) when the chosen file is one an open document holds: its assembly,
// studies, log or design would be lost under the trajectory.
namespace {
bool HeldFileRefused(const std::wstring& path)
{
  const std::wstring refusal = tvk::WriteRefusal(stavelo::PathFromWide(path));
  if (refusal.empty()) return false;
  CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Error);
  return true;
}
}  // namespace

BOOL CTrajectory::Export()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  if (dialogs == nullptr) return FALSE;
  std::wstring path = m_strName.substr(0, 260);
  // The dialog gets the address of path: it starts from the trajectory's name and can put the
  // chosen file there.
  DialogRequest request{L"CTrajectoryExportFile", this, 0, &path};
  const int answer = dialogs->Open(request);
  if (answer == kExportTrajectoryFile) return WriteTrajectoryFile(path);
  if (answer == kExportWorkbook) return WriteWorkbook(path);
  return FALSE;
}

BOOL CTrajectory::WriteTrajectoryFile(std::wstring path)
{
  path = WithExtension(path, L".trj", L".TRJ");
  // Tested after the extension is added, because the check must concern the very file that would
  // be written.
  if (HeldFileRefused(path)) return FALSE;
  // The table first: without results no file is touched.
  std::unique_ptr<CTvkTable> table(BuildCurveTable());
  if (!table) return FALSE;
  std::string text;
  {
    // Lives only for this block, so the numbers are formatted under the English locale and the
    // error message below is outside it.
    CEnglishLocale english;
    text = "// Fichier Trajectoire : " + Utf8(path) + "\r\n\r\n";
    text += std::to_string(table->GetRecordNumber()) + "\r\n";
    for (int i = 0; i < table->GetRecordNumber(); ++i) {
      // The first value of the record, the time, is not written: the file holds coordinates only.
      const double* record = table->GetRecord(i);
      if (record == nullptr) continue;
      std::wstring x, y, z;
      CUtility::DoubleToCString(record[1], x);
      CUtility::DoubleToCString(record[2], y);
      CUtility::DoubleToCString(record[3], z);
      text += Utf8(x) + " " + Utf8(y) + " " + Utf8(z) + "\r\n";
    }
  }
  // Replaced whole or left as it was.
  std::string reason;
  if (!tvk::ReplacingFile::WriteWhole(stavelo::PathFromWide(path), text.data(), text.size(), &reason)) {
    CurrentModelContext().ShowMessage(CannotWriteText(path, tvk::Utf8ToWide(reason)), tvk::ui::MessageIcon::Error);
    return FALSE;
  }
  return TRUE;
}

BOOL CTrajectory::WriteWorkbook(std::wstring path)
{
  path = WorkbookPath(path);
  if (HeldFileRefused(path)) return FALSE;
  std::unique_ptr<CTvkTable> table(BuildCurveTable());
  if (!table) return FALSE;
  // A workbook that cannot be made says why when saved.
  tvk::spreadsheet::Workbook workbook(path);
  if (workbook.AddSheet()) {
    const wchar_t* heads[3] = {L"X", L"Y", L"Z"};
    for (int c = 0; c < 3; ++c) workbook.WriteText(0, c, heads[c], true);
    for (int i = 0; i < table->GetRecordNumber(); ++i) {
      const double* record = table->GetRecord(i);
      if (record == nullptr) continue;
      // Row 0 holds the heads and record[0] the time, hence both shifts: X of the first record
      // goes to row 1, column 0.
      for (int c = 0; c < 3; ++c) workbook.WriteNumber(i + 1, c, record[c + 1]);
    }
  }
  std::wstring error;
  if (!workbook.Save(error)) {
    CurrentModelContext().ShowMessage(CannotWriteText(path, error), tvk::ui::MessageIcon::Error);
    return FALSE;
  }
  return TRUE;
}

BOOL CTrajectory::CreateSpline()
{
  CTvkTable* table = GetPositionTable();
  ICadAssembly* assembly = Assembly();
  bool done = false;
  // A curve needs at least two points. The order of the tests matters: the curve is begun only
  // once everything else is known to be there.
  if (table != nullptr && assembly != nullptr && table->GetRecordNumber() > 1 && assembly->BeginCurveThroughPoints()) {
    bool added = true;
    for (int i = 0; i < table->GetRecordNumber() && added; ++i) {
      const double* record = table->GetRecord(i);
      // A missing record or a refused point ends the loop at once.
      added = record != nullptr && assembly->AddCurvePoint(record[1], record[2], record[3]);
    }
    // Called even after a refused point, so that a curve once begun is also ended.
    done = assembly->EndCurveThroughPoints();
  }
  // One message covers the different causes: no valid results, no assembly, too few points or a
  // failure in the CAD program.
  if (!done) CurrentModelContext().ShowMessage(kSplineFailed, tvk::ui::MessageIcon::Error);
  return done ? TRUE : FALSE;
}

}  // namespace torvik_10102006
