// Pictures written as PNG files through the replacing writer: the complete file or, with the
// previous file kept, a message naming the file and the reason. Part of tvkplatform_ui.
#pragma once

#include <filesystem>
#include <string>

class QImage;

namespace tvk::ui {

/// Writes the picture as a PNG file in place of `file` once it is complete (a temporary beside
/// it, every write checked, flushed, renamed). False, the previous file as it was and no
/// temporary left, when it could not be; then the reason when asked for.
bool WritePicture(const QImage& image, const std::filesystem::path& file, std::string* reason = nullptr);

/// The same, for a program's message: an empty text when written, otherwise "cannot write
/// FILE: REASON".
std::string SavePicture(const QImage& image, const std::filesystem::path& file);

/// Puts the pointer in the bottom right corner of the primary screen, where no window a
/// picture program shows lies. A window system starts it in the middle of the screen, over
/// whatever button a centred dialog has there, and whether that button is drawn hovered then
/// depends on when the window system told the dialog. Needs a QGuiApplication; does nothing
/// on a platform without a pointer.
void ParkPointer();

}  // namespace tvk::ui
