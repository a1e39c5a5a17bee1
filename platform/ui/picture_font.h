// The fonts pictures are drawn with. A family named by a drawing ("Arial", "sans-serif", the
// platform's "Sans Serif"...) resolves to whatever the machine has installed, so the same
// window comes out with other glyphs where Liberation or Noto fonts are present. Programs
// that make reference or documentation pictures, and the tests that compare with them, load
// DejaVu's files by path and put those families over to them. The stored settings (Rerero's
// "Arial" among them) stay as they are. Part of tvkplatform_ui.
#pragma once

#include <string>
#include <vector>

namespace tvk::ui {

/// A font file and the families a drawing may name that are to be drawn with it.
struct PictureFontFile {
    std::string path;
    std::vector<std::string> standsFor;
};

/// DejaVu Sans in its four styles and DejaVu Sans Mono in two (the packages fonts-dejavu-core
/// and fonts-dejavu-extra, which scripts/setup.sh installs).
const std::vector<PictureFontFile>& PictureFontFiles();

/// Loads every file into the application's fonts, makes the family of the first one the
/// application's font (its size kept) and has each family of `standsFor` drawn with the
/// file's own family. Loading a file again does nothing. Needs a QGuiApplication. Returns
/// an empty text when every file was loaded, else a message naming the file that could not
/// be.
std::string PinPictureFont(const std::vector<PictureFontFile>& files = PictureFontFiles());

}  // namespace tvk::ui
