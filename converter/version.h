// Parlux's name and version, shown in the window title, the about box and the help page.
#pragma once

namespace parlux {
inline constexpr const char* kProgramName = "Parlux";
inline constexpr const char* kVersion = "1.0.0.4";
/// The caption of the help box, as the converter has always titled it.
inline constexpr const char* kHelpCaption = "Aide Vuvedud";
}  // namespace parlux
