// The entity filter: of a list of recognised entities, keeps those of the allowed kinds and
// gives, for each kept entity with a frame, one point, its frame's origin. It stands on
// its own over ITvkEntityGeometry until the analyser base of the CAD access layer takes it.
#pragma once

#include "addin/host/utility.h"

#include <array>
#include <vector>

namespace torvik_10102006 {

class CEntityFilter {
 public:
  /// TRUE when added, FALSE when the kind was already allowed.
  BOOL AddType(unsigned kind);
  BOOL HasType(unsigned kind) const;
  /// Frees the previous results, keeps the entities of allowed kinds in input order and
  /// gives one result per kept entity whose frame can be read. TRUE when any was kept.
  BOOL Analyse(const std::vector<const ITvkEntityGeometry*>& entities);
  /// Doubles per result: 3.
  int GetResultSize() const { return 3; }
  int GetResultCount() const { return static_cast<int>(m_results.size()); }
  const std::array<double, 3>& GetResult(int i) const { return m_results.at(static_cast<std::size_t>(i)); }
  /// The entities of result i (just the one it was taken from).
  const std::vector<const ITvkEntityGeometry*>& GetResultEntities(int i) const
  {
    return m_resultEntities.at(static_cast<std::size_t>(i));
  }
  void Reset();

 private:
  std::vector<unsigned> m_kinds;
  std::vector<std::array<double, 3>> m_results;
  std::vector<std::vector<const ITvkEntityGeometry*>> m_resultEntities;
};

}  // namespace torvik_10102006
