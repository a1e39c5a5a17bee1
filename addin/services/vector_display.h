// The drawing builders shared by the trajectories and the consultation windows: a primitive
// that carries its own placement, the arrow of one vector, and the polyline with one arrow
// per position built from a point table and a vector table.
#pragma once

#include "addin/services/displaylist.h"
#include "shared/geometry/tvkgeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTvkTable;

namespace torvik_10102006 {

/// One primitive with a placement of its own, the identity at first: a polyline that is
/// drawn where the placement puts it (a trajectory seen from its reference part, a support
/// line).
class CLaf2 : public CLaf {
 public:
  CLaf2() : m_matrix(IdentityMatrix()) {}
  ~CLaf2() override = default;
  CLaf2(const CLaf2&) = default;
  CLaf2& operator=(const CLaf2&) = default;

  void SetMatrix(const Matrix16& m) { m_matrix = m; }
  const Matrix16& GetMatrix() const { return m_matrix; }
  /// CLaf::Draw under the placement (multiplied onto the model-view matrix, then put back).
  void Draw(std::uint32_t colour, bool smooth, int maxPoints) const override;

 private:
  Matrix16 m_matrix;
};

/// Display lists held one per position; null where a position has no arrow, so that entry i
/// stays the list of position i.
using CArrowLists = std::vector<std::unique_ptr<CDisplayList>>;

/// The builders of a trajectory's display: usable by any owner of a polyline and arrows.
class CTrajectoryDisplay {
 public:
  /// Draws into list the arrow of vector at point, scale x |vector| long: the axis symbol
  /// along the local X of CTvkUtility::ArrowMatrix (a shaft to 0.9 and a cone tip to 1).
  /// Nothing for a scale below 1e-20 or a null vector.
  static void DrawVectorArrow(const CTvkVector3d& vector, double scale, const CTvkPoint3d& point,
                              CDisplayList& list);
  /// The arrow of record i's fields 1 to 3 of the vector table at point; null for a scale
  /// below 1e-20, a null vector, or a record the table does not hold.
  static std::unique_ptr<CDisplayList> BuildArrow(const CTvkTable* vectorTable, int record, double scale,
                                                  const CTvkPoint3d& point);
  /// Refills the polyline with fields 1 to 3 of every position record and the arrows with
  /// one entry per position (BuildArrow of the same record at that point). No vector table,
  /// or a scale below 1e-10, leaves the arrows empty. A common scale, when given, replaces
  /// the scale (the uniform scale of every trajectory). Nothing without a position table.
  static void BuildDisplay(const CTvkTable* positionTable, const CTvkTable* vectorTable, double scale,
                           CLaf2& polyline, CArrowLists& arrows, const double* commonScale = nullptr);
};

}  // namespace torvik_10102006
