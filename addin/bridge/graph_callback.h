// The live display of a run with simulation: the assembly's parts follow the positions as
// they are computed, and go back to their places when the display ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace torvik_10102006 {

class CSimulBase;

class CGraphCallback {
 public:
  /// Creates the engine over the current mechanism; every part of the collection is moved,
  /// relative to the first part (the frame).
  CGraphCallback();
  /// Puts the parts back and gives the open dialog back when a window was attached.
  virtual ~CGraphCallback();
  CGraphCallback(const CGraphCallback&) = delete;
  CGraphCallback& operator=(const CGraphCallback&) = delete;

  /// Moves the parts to a block of part results just computed (272 bytes per active part).
  void PlaceComputedParts(int index, const void* partBlock);
  /// Marks a curve window as attached: the add-in's open dialog is taken while it lives.
  void AttachWindow();

 private:
  std::vector<std::uint32_t> m_parts;
  std::unique_ptr<CSimulBase> m_engine;
  int m_nDisplayMode = 0;
  bool m_bPreviousDialog = false;
  int m_nAttached = 0;
};

}  // namespace torvik_10102006
