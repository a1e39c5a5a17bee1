// The simulation engine's live part: placing components from the solver's part results.
#include "addin/results/simulbase.h"

#include "addin/cad/assembly.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "vorta64.h"

#include <cstring>

namespace torvik_10102006 {

namespace {

using Matrix = std::array<double, 9>;  // rows are axes
using Vector = std::array<double, 3>;

Matrix Multiply(const Matrix& a, const Matrix& b)
{
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return m;
}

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

CSimulBase::~CSimulBase()
{
  RestorePlacements();
  if (m_pMechanism != nullptr) m_pMechanism->SetResultDialogOpen(false);
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
}

void CSimulBase::Init(int alreadyBound)
{
  if (alreadyBound) RestorePlacements();
  m_pMechanism = CurrentModelContext().mechanism;
  m_components.clear();
  m_initial.clear();
  if (m_pMechanism == nullptr) return;
  m_pMechanism->SetResultDialogOpen(true);
  ICadAssembly* assembly = CurrentModelContext().assembly;
  auto& parts = m_pMechanism->GetParts();
  m_strReference = parts.GetCount() > 0 && parts.GetAt(0) ? parts.GetAt(0)->GetName() : std::wstring();
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = dynamic_cast<CPart*>(parts.GetAt(i));
    std::array<double, 16> placement{};
    const bool found = part != nullptr && assembly != nullptr &&
                       assembly->GetComponentPlacement(part->GetComponentName(), placement);
    m_components.push_back(found ? part->GetComponentName() : std::wstring());
    m_initial.push_back(placement);
  }
}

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

int CSimulBase::PlacePartsFromRecord(const void* block)
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (m_pMechanism == nullptr || assembly == nullptr || block == nullptr) return 1;
  auto& parts = m_pMechanism->GetParts();
  // The slot of each part: its place among the active parts.
  std::vector<int> slots(static_cast<std::size_t>(parts.GetCount()), -1);
  for (int i = 0, active = 0; i < parts.GetCount(); ++i) {
    if (parts.GetAt(i) != nullptr && parts.GetAt(i)->IsActive()) slots[static_cast<std::size_t>(i)] = active++;
  }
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
    const Matrix m = Multiply(orientation(record(c)), rrInverse);
    const Vector pc = centre(record(c));
    const Vector gc = Point(part->GetCentreOfGravity());
    Vector v = Transform(rrInverse, {pc[0] - pr[0], pc[1] - pr[1], pc[2] - pr[2]});
    const Vector mg = Transform(m, gc);
    const Vector mt = Transform(m, t0);
    for (int i = 0; i < 3; ++i) v[i] = v[i] - (gc[i] - gr[i]) + gc[i] - mg[i] + mt[i];
    const Matrix r = Multiply(r0, m);
    std::array<double, 16> placement{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], v[0], v[1], v[2], 1.0, 0, 0, 0};
    assembly->SetComponentPlacement(m_components[static_cast<std::size_t>(c)], placement);
  }
  assembly->Redraw();
  return 1;
}

void CSimulBase::RestorePlacements()
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  for (std::int32_t a : m_movedParts) {
    if (a < 0 || static_cast<std::size_t>(a) >= m_components.size()) continue;
    if (assembly != nullptr && !m_components[static_cast<std::size_t>(a)].empty()) {
      assembly->SetComponentPlacement(m_components[static_cast<std::size_t>(a)], m_initial[static_cast<std::size_t>(a)]);
    }
  }
  m_movedParts.clear();
  m_components.clear();
  m_initial.clear();
}

namespace {
// The live display of a run moves the parts with this engine.
[[maybe_unused]] const bool kEngineInstalled =
    (ISimulationEngine::SetFactory([]() -> std::unique_ptr<ISimulationEngine> { return std::make_unique<CSimulBase>(); }),
     true);
}  // namespace

}  // namespace torvik_10102006
