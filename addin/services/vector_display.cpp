// Arrows of vectors and the polyline of a point's positions, built into display lists.
#include "addin/services/vector_display.h"

#include "addin/services/utility.h"
#include "shared/tables/tvktable.h"

#include <cmath>

namespace torvik_10102006 {

namespace {

// Turns table records into drawings: BuildDisplay refills a polyline from the positions, then asks
// BuildArrow for one arrow per position, which reads the vector through RecordVector and draws it
// with DrawVectorArrow. Entry i of the arrows belongs to record i throughout, and a null entry
// stands for no arrow.
constexpr double kTiny = 1e-20;
constexpr double kSmallestScale = 1e-10;

// Fields 1 to 3 of record i, or false for a record that is absent, null or too short.
bool RecordVector(const CTvkTable* table, int i, CTvkVector3d& v)
{
  if (table == nullptr || i < 0 || i >= table->GetRecordNumber() || table->GetFieldNumber() < 4) return false;
  const double* record = table->GetRecord(i);
  if (record == nullptr) return false;
  v = CTvkVector3d(record[1], record[2], record[3]);
  return true;
}

}  // namespace

void CTrajectoryDisplay::DrawVectorArrow(const CTvkVector3d& vector, double scale, const CTvkPoint3d& point,
                                         CDisplayList& list)
{
  if (scale < kTiny || !std::isfinite(scale)) return;
  const double length = vector.GetLength();
  // Written as a negation so that a NaN length is refused too.
  if (!(length > kTiny) || !std::isfinite(length)) return;
  Matrix16 matrix;
  if (!CTvkModelUtility::ArrowMatrix(vector, point, scale * length, matrix)) return;
  // The axis symbol ends at 1, so the matrix stretches it to scale * length: (0, 0, 5) at scale
  // 0.1 gives an arrow 0.5 long.
  CTvkModelUtility::DrawAxis(list, 0, &matrix);
}

std::unique_ptr<CDisplayList> CTrajectoryDisplay::BuildArrow(const CTvkTable* vectorTable, int record, double scale,
                                                             const CTvkPoint3d& point)
{
  CTvkVector3d v;
  if (scale < kTiny || !RecordVector(vectorTable, record, v) || !(v.GetLength() > kTiny)) return nullptr;
  auto list = std::make_unique<CDisplayList>();
  DrawVectorArrow(v, scale, point, *list);
  // A NaN scale passes the tests above but draws nothing, and the empty list becomes null.
  if (list->IsEmpty()) return nullptr;
  return list;
}

void CTrajectoryDisplay::BuildDisplay(const CTvkTable* positionTable, const CTvkTable* vectorTable, double scale,
                                      CLaf2& polyline, CArrowLists& arrows, const double* commonScale)
{
  if (positionTable == nullptr) return;
  const int n = positionTable->GetRecordNumber();
  polyline.Clear();
  polyline.Reserve(n);
  std::vector<CTvkPoint3d> where(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    CTvkVector3d p;
    if (RecordVector(positionTable, i, p)) {
      where[static_cast<std::size_t>(i)] = CTvkPoint3d(p.x, p.y, p.z);
      polyline.AddPoint(p.x, p.y, p.z);
    }
  }
  arrows.clear();
  // The caller's own scale decides whether there are arrows before a common scale replaces it: 0
  // with a common scale of 2 gives none, 1 with 2 gives arrows at scale 2.
  if (vectorTable == nullptr || scale < kSmallestScale) return;
  if (commonScale != nullptr) scale = *commonScale;
  arrows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) arrows.push_back(BuildArrow(vectorTable, i, scale, where[static_cast<std::size_t>(i)]));
}

}  // namespace torvik_10102006
