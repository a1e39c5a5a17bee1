// The lookup of the mechanism's trajectories.
#include "addin/results/trajectory_lookup.h"

#include "addin/model/mechanism.h"
#include "addin/model/trajectory.h"

namespace torvik_10102006 {

// Searches the mechanism's own collection by name; a null mechanism, or a find that is not a
// CTrajectory, gives null.
const IResultTrajectory* CTrajectoryLookup::FindTrajectory(CMechanism* mechanism, const std::wstring& name) const
{
  if (mechanism == nullptr) return nullptr;
  return dynamic_cast<CTrajectory*>(mechanism->GetTrajectories().FindByName(name, TRUE));
}

}  // namespace torvik_10102006
