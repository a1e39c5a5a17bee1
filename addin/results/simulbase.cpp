// The simulation engine's live part: placing components from the solver's part results.
#include "addin/results/simulbase.h"

#include "addin/cad/assembly.h"
#include "addin/cad/document_assembly.h"
#include "addin/cad/tessellate.h"
#include "addin/model/collections.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/link.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/model/trajectory.h"
#include "shared/tables/tvktable.h"
#include "vorta64.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace torvik_10102006 {

namespace {

using Matrix = std::array<double, 9>;  // rows are axes
using Vector = std::array<double, 3>;

// Row-major product. With axes as rows, Transform by Multiply(a, b) turns a point by a first and
// then by b, so the order of the arguments matters. The zero initialisation is needed because the
// loops accumulate into m.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return m;
}

// For a rotation matrix, whose rows are orthonormal, the transpose is the inverse;
// PlacePartsFromRecord relies on that to go from parent axes back into the reference part's frame.
Matrix Transpose(const Matrix& a)
{
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[3 * i + j] = a[3 * j + i];
  return m;
}

// Frame to parent: the point x given in the frame whose axes are the rows of a.
Vector Transform(const Matrix& a, const Vector& x)
{
  Vector v{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) v[j] += x[i] * a[3 * i + j];
  return v;
}

Vector Point(const CTvkPoint3d& p) { return {p.x, p.y, p.z}; }

}  // namespace

CSimulBase::CSimulBase() { Init(0); }

// The placements go back first, while the component names and initial values are still held; the
// redraw comes last because RestorePlacements does not refresh the view itself.
CSimulBase::~CSimulBase()
{
  RestorePlacements();
  if (m_pMechanism != nullptr) m_pMechanism->SetResultDialogOpen(false);
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
}

// Binds the engine to the current context's mechanism and records the starting placements. The
// constructor passes 0 because nothing has been moved yet. With a nonzero argument the old
// placements are restored first, since the lists and the mechanism pointer they depend on are
// replaced just below.
void CSimulBase::Init(int alreadyBound)
{
  if (alreadyBound) RestorePlacements();
  m_pMechanism = CurrentModelContext().mechanism;
  m_components.clear();
  m_initial.clear();
  m_initialLinks.clear();
  m_partMotion.reset();
  m_linkMotion.reset();
  m_strLoaded.clear();
  m_loaded = false;
  m_bReferenceSet = 0;
  m_interference = std::make_unique<CInterference>();
  if (m_pMechanism == nullptr) return;
  m_pMechanism->SetResultDialogOpen(true);
  m_pMechanism->SetSimulation(true);
  ICadAssembly* assembly = CurrentModelContext().assembly;
  auto& parts = m_pMechanism->GetParts();
  // The first part is the default reference; without parts the name stays empty.
  m_strReference = parts.GetCount() > 0 && parts.GetAt(0) ? parts.GetAt(0)->GetName() : std::wstring();
  AppendPartPlacements(parts, assembly, m_components, m_initial);
  auto& links = m_pMechanism->GetLinks();
  // One entry is stored for each link, a default one when the cast fails, so that an index into
  // m_initialLinks is also the link's index in the collection.
  for (int i = 0; i < links.GetCount(); ++i) {
    auto* link = dynamic_cast<CLink*>(links.GetAt(i));
    m_initialLinks.emplace_back(link != nullptr ? link->GetPoint() : CTvkPoint3d(),
                                link != nullptr ? link->GetOrientation() : CTvkMatrix3x3());
  }
}

// Just stores the name. The motion tables depend on the reference, and ReloadIfChanged notices the
// new name at the next position request.
int CSimulBase::SetReferencePart(const std::wstring& name)
{
  m_strReference = name;
  return 1;
}

int CSimulBase::SetMovedParts(const std::wstring& reference, const std::vector<std::int32_t>& parts)
{
  m_movedParts = parts;
  return SetReferencePart(reference);
}

int CSimulBase::SetParts(const std::wstring& reference, const std::vector<std::int32_t>& moved,
                         const std::vector<std::int32_t>& collision)
{
  m_collisionParts = collision;
  return SetMovedParts(reference, moved);
}

// The line breaks become spaces, so parts A and B give " Collision détectée entre <A> et <B>" on
// one line, with a leading space.
std::wstring CSimulBase::CollisionText(const std::wstring& first, const std::wstring& second)
{
  std::wstring text = L"\nCollision détectée entre\n<" + first + L">\net\n<" + second + L">";
  std::replace(text.begin(), text.end(), L'\n', L' ');
  return text;
}

// Returns 1 and fills the text when the chosen parts collide. In the other cases it returns 0 and
// leaves the text as it was.
int CSimulBase::CheckCollision(std::wstring& text)
{
  if (m_collisionParts.empty() || m_interference == nullptr) return 0;
  // The bodies are the CAD document's: a scripted assembly has none to test.
  auto* document = dynamic_cast<CDocumentAssembly*>(CurrentModelContext().assembly);
  if (document == nullptr) return 0;
  std::vector<std::shared_ptr<tvk::cad::Component>> components;
  // Parts without a component name get a null entry instead of being skipped, which keeps the
  // vector indexed by part number as m_collisionParts expects.
  for (const std::wstring& name : m_components) components.push_back(name.empty() ? nullptr : document->FindComponent(name));
  std::vector<int> parts(m_collisionParts.begin(), m_collisionParts.end());
  m_interference->SetParts(parts, components);
  if (m_interference->DetectCollision() == 0) return 0;
  text = CollisionText(m_interference->GetCollisionName(0), m_interference->GetCollisionName(1));
  return 1;
}

// Places the moved parts from one block of solver results, an array of res_piece_struct holding
// active parts only. Positions are expressed relative to the reference part, which therefore
// appears fixed. Returns 1 even when nothing could be placed.
int CSimulBase::PlacePartsFromRecord(const void* block)
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (m_pMechanism == nullptr || assembly == nullptr || block == nullptr) return 1;
  auto& parts = m_pMechanism->GetParts();
  // The slot of each part: its place among the active parts.
  std::vector<int> slots(static_cast<std::size_t>(parts.GetCount()), -1);
  // Inactive parts take no slot: with parts active, inactive, active the slots are 0, -1, 1, so
  // the third part reads the second structure of the block.
  for (int i = 0, active = 0; i < parts.GetCount(); ++i) {
    if (parts.GetAt(i) != nullptr && parts.GetAt(i)->IsActive()) slots[static_cast<std::size_t>(i)] = active++;
  }
  // The index must have a slot of 0 or more, as -1 would point before the block; both the
  // reference and each moved part are tested before this is called.
  auto record = [&](int index) {
    return static_cast<const res_piece_struct*>(block) + slots[static_cast<std::size_t>(index)];
  };
  auto orientation = [](const res_piece_struct* r) {
    Matrix m;
    std::memcpy(m.data(), r->rotation, sizeof m);
    return m;
  };
  auto centre = [](const res_piece_struct* r) { return Vector{r->centre[0], r->centre[1], r->centre[2]}; };

  const int reference = parts.FindIndexByName(m_strReference, TRUE);
  if (reference < 0 || slots[static_cast<std::size_t>(reference)] < 0) return 1;
  auto* referencePart = dynamic_cast<CPart*>(parts.GetAt(reference));
  const Matrix rrInverse = Transpose(orientation(record(reference)));
  const Vector pr = centre(record(reference));
  const Vector gr = Point(referencePart->GetCentreOfGravity());
  for (std::int32_t c : m_movedParts) {
    if (c < 0 || c >= parts.GetCount() || slots[static_cast<std::size_t>(c)] < 0) continue;
    if (m_components[static_cast<std::size_t>(c)].empty()) continue;
    auto* part = dynamic_cast<CPart*>(parts.GetAt(c));
    if (part == nullptr) continue;
    const std::array<double, 16>& initial = m_initial[static_cast<std::size_t>(c)];
    const Matrix r0{initial[0], initial[1], initial[2], initial[3], initial[4], initial[5], initial[6], initial[7], initial[8]};
    const Vector t0{initial[9], initial[10], initial[11]};
    // The part's rotation seen from the reference part: its own orientation followed by the
    // inverse of the reference's.
    const Matrix m = Multiply(orientation(record(c)), rrInverse);
    const Vector pc = centre(record(c));
    const Vector gc = Point(part->GetCentreOfGravity());
    Vector v = Transform(rrInverse, {pc[0] - pr[0], pc[1] - pr[1], pc[2] - pr[2]});
    const Vector mg = Transform(m, gc);
    const Vector mt = Transform(m, t0);
    // Reduces to v + gr - mg + mt: the new centre of gravity is gr + v, and the component's origin
    // t0 is turned about the old centre gc by m. On one axis without rotation, gr = 0, gc = 10, t0
    // = 4 and v = 12 give 6, the origin moved by 2 like the centre.
    for (int i = 0; i < 3; ++i) v[i] = v[i] - (gc[i] - gr[i]) + gc[i] - mg[i] + mt[i];
    const Matrix r = Multiply(r0, m);
    std::array<double, 16> placement{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], v[0], v[1], v[2], 1.0, 0, 0, 0};
    assembly->SetComponentPlacement(m_components[static_cast<std::size_t>(c)], placement);
  }
  assembly->Redraw();
  return 1;
}

// Puts the moved components and the links back where Init found them, unless SetReferencePosition
// has made a new position the reference. It then empties the lists, so a second call moves nothing
// and the engine needs Init before it can place parts again.
void CSimulBase::RestorePlacements()
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  m_partMotion.reset();
  m_linkMotion.reset();
  m_loaded = false;
  // The mechanism is checked with IsValid before use. When that fails the components still get
  // their placements back, but the part and link objects are left alone.
  if (m_pMechanism != nullptr && CTvkObject::IsValid(m_pMechanism)) m_pMechanism->SetSimulation(false);
  auto* parts = m_pMechanism != nullptr && CTvkObject::IsValid(m_pMechanism) ? &m_pMechanism->GetParts() : nullptr;
  for (std::int32_t a : m_movedParts) {
    if (a < 0 || static_cast<std::size_t>(a) >= m_components.size()) continue;
    if (parts != nullptr && a < parts->GetCount()) {
      if (auto* part = dynamic_cast<CPart*>(parts->GetAt(a))) part->ResetPlacement();
    }
    if (m_bReferenceSet == 0 && assembly != nullptr && !m_components[static_cast<std::size_t>(a)].empty()) {
      assembly->SetComponentPlacement(m_components[static_cast<std::size_t>(a)], m_initial[static_cast<std::size_t>(a)]);
    }
  }
  // Links set at a new reference position keep it, as the components do.
  if (m_bReferenceSet == 0 && m_pMechanism != nullptr && CTvkObject::IsValid(m_pMechanism)) {
    auto& links = m_pMechanism->GetLinks();
    for (int i = 0; i < links.GetCount() && static_cast<std::size_t>(i) < m_initialLinks.size(); ++i) {
      if (auto* link = dynamic_cast<CLink*>(links.GetAt(i))) {
        link->SetPoint(m_initialLinks[static_cast<std::size_t>(i)].first);
        link->SetOrientation(m_initialLinks[static_cast<std::size_t>(i)].second);
      }
    }
  }
  m_movedParts.clear();
  m_collisionParts.clear();
  m_components.clear();
  m_initial.clear();
  m_initialLinks.clear();
  m_interference.reset();
}

void CSimulBase::LoadMotion()
{
  m_partMotion.reset();
  m_linkMotion.reset();
  m_duration = m_step = 0;
  if (m_pMechanism == nullptr || !m_pMechanism->AreResultsValid()) return;
  CTvkResult result(m_pMechanism);
  if (!result.Open(CTvkResult::kReading)) return;
  std::vector<const double*> placements;
  for (std::size_t i = 0; i < m_initial.size(); ++i) {
    // These pointers refer into m_initial, which must not change until the table has been built;
    // null marks a part without a component.
    placements.push_back(m_components[i].empty() ? nullptr : m_initial[i].data());
  }
  m_partMotion.reset(result.GetPartMotionTable(m_strReference, placements));
  if (m_partMotion != nullptr && m_partMotion->GetRecordNumber() > 0) {
    m_linkMotion.reset(result.GetLinkMotionTable(m_strReference, m_pMechanism->GetLinks().GetCount()));
    for (int k = 0; k < m_partMotion->GetRecordNumber(); ++k) {
      const double parameter = m_partMotion->GetRecord(k)[0];
      m_duration = std::max(m_duration, parameter);
      if (k > 0) m_step = std::max(m_step, parameter - m_partMotion->GetRecord(k - 1)[0]);
    }
  } else {
    // An empty table is dropped so that the other methods need only test for null before reading a
    // record.
    m_partMotion.reset();
  }
  result.Close();
}

// The loaded flag is set even when LoadMotion found nothing, so a missing result file is not
// reopened at each position. A new reference name, RestorePlacements or Init causes another
// attempt.
void CSimulBase::ReloadIfChanged()
{
  if (m_loaded && m_strLoaded == m_strReference) return;
  LoadMotion();
  m_strLoaded = m_strReference;
  m_loaded = true;
}

int CSimulBase::GetLastPositionIndex()
{
  ReloadIfChanged();
  // No motion gives 0, the same answer as a single record; ShowPosition tells the two apart by
  // returning -1.
  if (m_partMotion == nullptr) return 0;
  // A step that rounding made a hair longer than the others does not add a position.
  if (COptions::GetSimulationVsTime() != 0 && m_step > 0) return static_cast<int>(std::ceil(m_duration / m_step - 1e-9));
  return m_partMotion->GetRecordNumber() - 1;
}

int CSimulBase::ShowPosition(int position, int byRecord)
{
  ReloadIfChanged();
  if (m_partMotion == nullptr || m_pMechanism == nullptr) return -1;
  const int records = m_partMotion->GetRecordNumber();
  // The record: the position itself, or the first whose parameter reaches position x step.
  const double target = position * m_step;
  // The step is the largest gap, so with parameters starting at 0 record k lies at or before k x
  // step, and the search can start at the position's own index. With 0, 0.1, 0.2, 0.4, position 1
  // aims at 0.2, starts at record 1 and stops at record 2.
  int i = std::clamp(position, 0, records - 1);
  while (!(byRecord != 0 || i == records - 1 || m_partMotion->GetRecord(i)[0] >= target ||
           std::fabs(m_partMotion->GetRecord(i)[0] - target) < 1e-8)) {
    ++i;
  }
  const double* record = m_partMotion->GetRecord(i);
  ICadAssembly* assembly = CurrentModelContext().assembly;
  auto& parts = m_pMechanism->GetParts();
  for (std::int32_t c : m_movedParts) {
    if (c < 0 || static_cast<std::size_t>(c) >= m_components.size() || c >= parts.GetCount()) continue;
    if (m_components[static_cast<std::size_t>(c)].empty()) continue;
    // Field 0 is the parameter, then come 28 values per part: 16 for the component's placement and
    // 12 relative to its initial one. Part 2 starts at field 57. The index is the part number
    // itself, not a slot among active parts.
    const double* block = record + 1 + 28 * c;
    std::array<double, 16> placement{};
    std::copy(block, block + 16, placement.begin());
    if (assembly != nullptr) assembly->SetComponentPlacement(m_components[static_cast<std::size_t>(c)], placement);
    auto* part = dynamic_cast<CPart*>(parts.GetAt(c));
    if (part == nullptr) continue;
    // The visible trajectories seen from this part move with it (9 orientation values, then
    // 3 of translation, relative to its initial placement).
    auto& trajectories = m_pMechanism->GetTrajectories();
    for (int t = 0; t < trajectories.GetCount(); ++t) {
      auto* trajectory = dynamic_cast<CTrajectory*>(trajectories.GetAt(t));
      if (trajectory != nullptr && trajectory->IsVisible() && trajectory->GetReferencePart() == part) {
        trajectory->SetPlacement(block + 16);
      }
    }
    part->SetPlacement(block + 16);
  }
  if (m_linkMotion != nullptr && i < m_linkMotion->GetRecordNumber()) {
    const double* links = m_linkMotion->GetRecord(i);
    auto& collection = m_pMechanism->GetLinks();
    // After the parameter each link takes 15 fields, so 31 fields hold two links; the smaller
    // count keeps both the record and the collection within bounds.
    const int count = std::min(collection.GetCount(), (m_linkMotion->GetFieldNumber() - 1) / 15);
    for (int j = 0; j < count; ++j) {
      if (auto* link = dynamic_cast<CLink*>(collection.GetAt(j))) link->SetPlacement(links + 1 + 15 * j);
    }
  }
  // The mechanism receives the zero-based record index, whereas the caller gets it plus one.
  m_pMechanism->SetShownPosition(i);
  // The view follows the moves; the document is not changed by showing a position (a change
  // notice here would have the user asked to save an assembly they only watched).
  if (assembly != nullptr) assembly->Redraw();
  return i + 1;
}

// Returns the previous mode so that a caller can put it back; 0 is also the answer without a
// mechanism.
int CSimulBase::SetDisplayMode(int mode)
{
  if (m_pMechanism == nullptr) return 0;
  const int previous = m_pMechanism->GetShowSymbols();
  m_pMechanism->SetShowSymbols(mode);
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
  return previous;
}

// Makes the positions of a record the mechanism's own. Once they are accepted, m_bReferenceSet
// stops RestorePlacements from undoing them, until the next Init clears it. Verify runs and gives
// the result even when the file could not be opened.
int CSimulBase::SetReferencePosition(int record)
{
  if (m_pMechanism == nullptr) return 0;
  CTvkResult result(m_pMechanism);
  if (result.Open(CTvkResult::kReading)) {
    std::unique_ptr<CTvkTable> table(result.GetPositionTable(record));
    result.Close();
    if (table != nullptr && m_pMechanism->SetPositionsFromTable(*table)) m_bReferenceSet = 1;
  }
  return m_pMechanism->Verify();
}

namespace {
// The live display of a run moves the parts with this engine.
[[maybe_unused]] const bool kEngineInstalled =
    (ISimulationEngine::SetFactory([]() -> std::unique_ptr<ISimulationEngine> { return std::make_unique<CSimulBase>(); }),
     true);
}  // namespace

}  // namespace torvik_10102006
