// The in-memory model behind the CAD interfaces: building a document from a definition,
// and the mate check that measures how far a document's mates are from being satisfied.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cad/definition.h"
#include "platform/cad/interfaces.h"

namespace tvk::cad {

/// The definition a document would be saved as now (components where they stand now,
/// configurations, attributes and streams included); nothing for a document of another
/// implementation.
std::optional<DocumentDef> CurrentDefinition(const std::shared_ptr<ModelDoc>& doc);

/// How far one mate is from being satisfied, in the active configuration.
struct MateResidual {
  std::string name;
  int type = 0;
  bool checked = false;  // false: a kind of mate this check does not measure
  double distance = 0;   // metres
  double angle = 0;      // radians
  std::string note;      // what was measured, or why nothing was
};

/// Tolerances of the mate check: hand-written files give 15 digits, so a satisfied mate
/// stays far below them.
inline constexpr double kMateDistanceTolerance = 1e-6;
inline constexpr double kMateAngleTolerance = 1e-6;

/// Residuals of every mate that is not suppressed (sub-assembly mates included), in tree
/// order.
std::vector<MateResidual> CheckMates(const std::shared_ptr<ModelDoc>& doc);

}  // namespace tvk::cad
