// The structure graph of a mechanism in the Rerero window: the records the window is given,
// kept by the tree while the window shows them, and the builder that fills the window.
#pragma once

#include "addin/model/tvkobject.h"
#include "graph/rerero.h"

#include <memory>
#include <vector>

class QWidget;

namespace torvik_10102006 {

class CFMView;
class CMechanism;

/// What the open window shows: one record per part, link and load, each with the object
/// it was made from. The window writes the user's arrangement into them; it is handed back
/// to the objects before the window is emptied.
struct CGraphRecords {
  std::vector<std::pair<CTvkRef, std::unique_ptr<CPartGraf>>> parts;
  std::vector<std::pair<CTvkRef, std::unique_ptr<CLinkGraf>>> links;
  std::vector<std::pair<CTvkRef, std::unique_ptr<CLoadGraf>>> loads;

  /// The window's arrangement written back into the live objects' own records.
  void KeepArrangement() const;
  void Clear();
};

/// Fills the structure graph window of a tab with a mechanism: every part, link and load,
/// inactive ones included, in collection order.
class CTvkVortaGraph {
 public:
  CTvkVortaGraph(CMechanism& mechanism, CFMView& view);
  virtual ~CTvkVortaGraph() = default;

  /// Empties the window and gives it the mechanism again; nothing when no window is open.
  /// Returns 1.
  int BuildGraph();
  /// Shows the window (opened under parent when none is); the graph is built when the
  /// window was not open before. Returns 1.
  int ShowGraph(QWidget* parent);

 private:
  CMechanism& m_mechanism;
  CFMView& m_view;
};

}  // namespace torvik_10102006
