// The simulation engine: moves the CAD components of the mechanism's parts to computed
// positions, relative to a reference part, and puts them back when it ends.
#pragma once

#include "addin/bridge/graph_callback.h"

#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTvkTable;

namespace torvik_10102006 {

class CInterference;
class CMechanism;
class CPart;
class CTvkObject;

/// Works on the current mechanism and the active assembly of the model context. The
/// components' placements read at construction are given back by `RestorePlacements` and
/// by destruction, unless a stored position was made the reference position. The stored
/// positions are read from the study's result file, relative to the reference part, at the
/// first question about them; the live display of a run places the parts from the solver's
/// records instead.
class CSimulBase : public ISimulationEngine {
 public:
  CSimulBase();
  ~CSimulBase() override;
  CSimulBase(const CSimulBase&) = delete;
  CSimulBase& operator=(const CSimulBase&) = delete;

  /// Binds the mechanism and reads the components' placements (after restoring them when
  /// already bound).
  void Init(int alreadyBound);
  /// The reference part: the tables are read again, at the next question about them, when
  /// it differs from the one they were read for. 1.
  int SetReferencePart(const std::wstring& name);
  /// The parts moved (indices in the part collection) and the reference part.
  int SetMovedParts(const std::wstring& reference, const std::vector<std::int32_t>& parts) override;
  /// The parts tested for collisions, then the moved parts and the reference part. 1.
  int SetParts(const std::wstring& reference, const std::vector<std::int32_t>& moved,
               const std::vector<std::int32_t>& collision);
  const std::vector<std::int32_t>& GetMovedParts() const { return m_movedParts; }
  const std::vector<std::int32_t>& GetCollisionParts() const { return m_collisionParts; }
  /// 1 and the message " Collision détectée entre <a> et <b>" (one line) when two of the
  /// collision parts' bodies share volume where they stand now, else 0 (faces in contact
  /// are no collision). Parts without a component are not tested.
  int CheckCollision(std::wstring& text);
  /// The collision message of two component names, on one line.
  static std::wstring CollisionText(const std::wstring& first, const std::wstring& second);

  /// Moves the moved parts' components to the placements of a block of solver part results:
  /// slot i holds the i-th active part of the collection. Returns 1.
  int PlacePartsFromRecord(const void* block) override;
  /// Puts every component and link back where `Init` found it (unless a reference position
  /// was set: they then stay there), and the parts to their own placements.
  void RestorePlacements();

  /// (Re)reads the part and link motion tables from the result file; none without valid
  /// results or when the file does not open.
  void LoadMotion();
  /// The last position that can be shown: 0 without a table; ceil(duration / step) when
  /// positions follow the time (option "simulation fonction du temps"), else the records - 1.
  int GetLastPositionIndex();
  /// Places the moved parts' components, the parts, the visible trajectories of those parts
  /// and the links at a stored position (`byRecord`: the position is the record index).
  /// The one-based number of the record shown, -1 without a table.
  int ShowPosition(int position, int byRecord) override;
  /// The mechanism's symbol display switch; the previous value.
  int SetDisplayMode(int mode) override;
  /// Makes a stored position (record index) the mechanism's reference position; the
  /// mechanism's verification. The components then stay where they are.
  int SetReferencePosition(int record);

 private:
  /// Reads the tables when the reference part changed since they were read.
  void ReloadIfChanged();

  CMechanism* m_pMechanism = nullptr;
  std::vector<std::int32_t> m_movedParts;
  std::vector<std::int32_t> m_collisionParts;
  std::unique_ptr<CInterference> m_interference;
  std::vector<std::wstring> m_components;  ///< per part, empty when the component is missing
  std::vector<std::array<double, 16>> m_initial;
  std::wstring m_strReference;
  std::wstring m_strLoaded;  ///< the reference part of the tables read
  bool m_loaded = false;
  std::unique_ptr<CTvkTable> m_partMotion;
  std::unique_ptr<CTvkTable> m_linkMotion;
  double m_duration = 0;
  double m_step = 0;
  std::vector<std::pair<CTvkPoint3d, CTvkMatrix3x3>> m_initialLinks;
  int m_bReferenceSet = 0;
};

}  // namespace torvik_10102006
