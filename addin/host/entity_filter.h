// The entity filter: of the recognised entities given to it, keeps those of the allowed
// kinds and gives, for each kept entity with a frame, one point, its frame's origin.
#pragma once

#include "addin/cad/entity_records.h"
#include "addin/model/tvkobject.h"

#include <vector>

namespace torvik_10102006 {

/// An analyser over CTvkEntity inputs (AddEntity) whose results are 3 doubles, the frame
/// origin of one kept entity, with that entity as the result's only input.
class CEntityFilter : public CAnalyser {
 public:
  CEntityFilter() = default;
  ~CEntityFilter() override;

  /// TRUE when added, FALSE when the kind was already allowed.
  BOOL AddType(unsigned kind);
  BOOL HasType(unsigned kind) const;
  /// Frees the previous results, keeps the entities of allowed kinds in input order and
  /// gives one result per kept entity whose frame can be read. TRUE when any was kept, even
  /// without a frame; the flag is not used.
  int Analyse(int flag) override;
  /// Doubles per result: 3.
  int GetResultSize() const override { return 3; }

 private:
  std::vector<unsigned> m_kinds;
};

}  // namespace torvik_10102006
