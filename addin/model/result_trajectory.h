// A point carried by a part and followed as seen from a reference part: what the result
// utilities ask of a trajectory. The model's trajectories implement it; the results reach
// them through the lookup the product installs.
#pragma once

#include <array>
#include <string>

namespace torvik_10102006 {

class IResultTrajectory {
 public:
  virtual ~IResultTrajectory() = default;
  /// The point in ground coordinates at the assembly position, in metres.
  virtual std::array<double, 3> GetResultPoint() const = 0;
  virtual std::wstring GetResultPartName() const = 0;
  virtual std::wstring GetResultReferenceName() const = 0;
};

}  // namespace torvik_10102006
