// Parlux's name and version, shown in the window title, the about box and the help page.
#pragma once

namespace parlux {
inline constexpr const char* kProgramName = "Parlux";
inline constexpr const char* kVersion = "1.0.0.4";
}  // namespace parlux
