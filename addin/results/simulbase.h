// The simulation engine: moves the CAD components of the mechanism's parts to computed
// positions, relative to a reference part, and puts them back when it ends.
#pragma once

#include "addin/bridge/graph_callback.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CMechanism;

/// Works on the current mechanism and the active assembly of the model context. The
/// components' placements read at construction are given back by `RestorePlacements` and
/// by destruction. The part motion table and the collision tests come with the result
/// tables; this engine serves the live display of a run.
class CSimulBase : public ISimulationEngine {
 public:
  CSimulBase();
  ~CSimulBase() override;
  CSimulBase(const CSimulBase&) = delete;
  CSimulBase& operator=(const CSimulBase&) = delete;

  /// Binds the mechanism and reads the components' placements (after restoring them when
  /// already bound).
  void Init(int alreadyBound);
  int SetReferencePart(const std::wstring& name);
  /// The parts moved (indices in the part collection) and the reference part.
  int SetMovedParts(const std::wstring& reference, const std::vector<std::int32_t>& parts) override;
  /// Moves the moved parts' components to the placements of a block of solver part results:
  /// slot i holds the i-th active part of the collection. Returns 1.
  int PlacePartsFromRecord(const void* block) override;
  /// Puts every component back where `Init` found it.
  void RestorePlacements();

 private:
  CMechanism* m_pMechanism = nullptr;
  std::vector<std::int32_t> m_movedParts;
  std::vector<std::wstring> m_components;  ///< per part, empty when the component is missing
  std::vector<std::array<double, 16>> m_initial;
  std::wstring m_strReference;
};

}  // namespace torvik_10102006
