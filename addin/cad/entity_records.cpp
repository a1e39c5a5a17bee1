// The analyser base, entity records and planes.
#include "addin/cad/entity_records.h"

#include "shared/utility/utility.h"

#include <algorithm>
#include <stdexcept>

namespace torvik_10102006 {

// Carries the data that recognition passes along: an analyser base that takes untyped entity
// pointers and yields fixed-size rows of doubles, a record of one entity in twelve doubles, and a
// plane for projections. A derived analyser can override Analyse and GetResultSize and store its
// rows through AddResult; callers then read them by index. The entity record uses one array layout
// for every kind, so its accessors depend on fixed positions in that array.
int CAnalyser::Analyse(int)
{
  return 1;
}

int CAnalyser::GetResultSize() const
{
  return 1;
}

CAnalyser::~CAnalyser()
{
  m_results.clear();
  m_resultEntities.clear();
  m_entities.clear();
  m_names.clear();
}

void CAnalyser::Reset()
{
  // Only the outputs go; names and input entities stay, so the same inputs can be analysed again.
  m_results.clear();
  m_resultEntities.clear();
}

void CAnalyser::AddEntities(const std::vector<void*>& entities)
{
  m_entities.insert(m_entities.end(), entities.begin(), entities.end());
}

void CAnalyser::SetPartNames(const wchar_t* name1, const wchar_t* name2)
{
  m_names.clear();
  if (name1 != nullptr) m_names.emplace_back(name1);
  if (name2 != nullptr) m_names.emplace_back(name2);
}

void CAnalyser::GetResult(double* out, int index) const
{
  if (index < 0 || index >= GetResultCount() || out == nullptr) throw std::invalid_argument("result index");
  // The row length is asked for again here, so GetResultSize must answer as it did when AddResult
  // allocated the row; a larger answer would read past its end.
  std::copy_n(m_results[static_cast<std::size_t>(index)].get(), GetResultSize(), out);
}

const std::vector<void*>* CAnalyser::GetResultEntities(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_resultEntities.size())) return nullptr;
  return m_resultEntities[static_cast<std::size_t>(index)].get();
}

void CAnalyser::AddResult(const double* values, const std::vector<void*>& entities)
{
  const int size = GetResultSize();
  auto result = std::make_unique<double[]>(static_cast<std::size_t>(size));
  std::copy_n(values, size, result.get());
  // Both lists grow together, so one index finds a row and the inputs it came from.
  m_results.push_back(std::move(result));
  m_resultEntities.push_back(std::make_unique<std::vector<void*>>(entities));
}

CTvkEntity::~CTvkEntity() = default;

int CTvkEntity::CopyFrom(const CTvkEntity& other)
{
  m_kind = other.m_kind;
  m_name = other.m_name;
  m_owner = other.m_owner;
  m_geometry = other.m_geometry;
  return 1;
}

void CTvkEntity::SetGeometry(const double* values)
{
  std::copy_n(values, m_geometry.size(), m_geometry.begin());
}

int CTvkEntity::GetFrame(CTvkPoint3d& origin, CTvkMatrix3x3& frame) const
{
  origin.SetValue(&m_geometry[0]);
  frame.SetVector(0, CTvkVector3d(&m_geometry[3]));
  frame.SetVector(1, CTvkVector3d(&m_geometry[9]));
  return frame.CalculateZ();
}

double CTvkEntity::GetExtent() const
{
  return m_kind == kCylinder || m_kind == kPlane || m_kind == kSphere ? m_geometry[8] : 0.0;
}

double CTvkEntity::GetLength() const
{
  switch (m_kind) {
    case kCylinder: {
      const double radius = m_geometry[6];
      if (radius <= CUtility::GetTinyValue()) return 0.0;
      return m_geometry[8] / radius * radius * 3.1415926535;
    }
    case kLine:
    case kCircle: return m_geometry[8];
    default: return 0.0;
  }
}

CTvkPlane::CTvkPlane(const CTvkPoint3d& origin, const CTvkVector3d& normal) : m_origin(origin), m_normal(normal)
{
  m_normal.Normalize();
}

CTvkPlane::~CTvkPlane() = default;

int CTvkPlane::ProjectPoint(const CTvkPoint3d& point, CTvkPoint3d& out) const
{
  const CTvkVector3d offset = point - m_origin;
  // The unit normal makes d a signed distance: with origin (0,0,0) and normal (0,0,2), stored as
  // (0,0,1), the point (1,2,5) gives d = 5 and projects to (1,2,0).
  const double d = offset * m_normal;
  out = point;
  out -= m_normal * d;
  return 1;
}

double CTvkPlane::DistanceTo(const CTvkPoint3d& point) const
{
  CTvkPoint3d projected;
  ProjectPoint(point, projected);
  return point.Distance(projected);
}

}  // namespace torvik_10102006
