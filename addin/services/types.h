// The Windows scalar types the add-in's code keeps: BOOL with TRUE and FALSE, COLORREF.
#pragma once

#include <cstdint>

namespace torvik_10102006 {

using BOOL = int;
using COLORREF = std::uint32_t;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

}  // namespace torvik_10102006
