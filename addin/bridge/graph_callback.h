// The live display of a run with simulation: the assembly's parts follow the positions as
// they are computed, and go back to their places when the display ends.
#pragma once

#include "addin/services/open_dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace torvik_10102006 {

/// What the live display asks of the simulation engine, which lives with the results
/// (`CSimulBase`) and installs its factory; without one the parts stay where they are.
class ISimulationEngine {
 public:
  virtual ~ISimulationEngine() = default;
  /// The parts moved (indices in the part collection) and the reference part.
  virtual int SetMovedParts(const std::wstring& reference, const std::vector<std::int32_t>& parts) = 0;
  /// Moves the moved parts' components to a block of solver part results.
  virtual int PlacePartsFromRecord(const void* block) = 0;
  /// Places the moved parts at a stored position of the study's results (`byRecord`: the
  /// position is the record index); the one-based record shown, -1 without results.
  virtual int ShowPosition(int position, int byRecord) = 0;
  /// The mechanism's symbol display switch; the previous value.
  virtual int SetDisplayMode(int mode) = 0;

  /// Makes an engine over the current mechanism, which puts the parts back when deleted.
  using Factory = std::unique_ptr<ISimulationEngine> (*)();
  static void SetFactory(Factory factory);
  /// A new engine; null when none is installed.
  static std::unique_ptr<ISimulationEngine> Create();
};

class CGraphCallback {
 public:
  /// Creates the engine over the current mechanism; every part of the collection is moved,
  /// relative to the first part (the frame). The symbols are hidden (display mode 0) while
  /// the callback lives.
  CGraphCallback();
  /// Places the parts at record 0 (when positions were shown), restores the display mode,
  /// gives the open dialog back when a window was attached and puts the parts back.
  virtual ~CGraphCallback();
  CGraphCallback(const CGraphCallback&) = delete;
  CGraphCallback& operator=(const CGraphCallback&) = delete;

  /// Moves the parts to a block of part results just computed (272 bytes per active part).
  void PlaceComputedParts(int index, const void* partBlock);
  /// Places the parts at a stored position of the study (a point of a synchronised curve
  /// window): the record index when the positions do not follow the time.
  void ShowPosition(int index);
  /// Marks a curve window as attached: the add-in's open dialog is taken while it lives. The
  /// window given (a synchronised curve window) becomes the add-in's open dialog, which the
  /// application's rule registers; without a window only the context's flag is raised.
  void AttachWindow(QWidget* window = nullptr);

 private:
  std::vector<std::uint32_t> m_parts;
  std::unique_ptr<ISimulationEngine> m_engine;
  int m_nDisplayMode = 0;
  bool m_bPreviousDialog = false;
  int m_nAttached = 0;
  bool m_bPlaced = false;  ///< a position was shown
  COpenDialogRegistration m_registration;
};

}  // namespace torvik_10102006
