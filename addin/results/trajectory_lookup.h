// The mechanism's trajectories as the result utilities look them up by name.
#pragma once

#include "addin/results/curve_items.h"

namespace torvik_10102006 {

/// Finds a trajectory of the mechanism's collection by name (inactive ones included).
class CTrajectoryLookup : public IResultTrajectories {
 public:
  const IResultTrajectory* FindTrajectory(CMechanism* mechanism, const std::wstring& name) const override;
};

}  // namespace torvik_10102006
