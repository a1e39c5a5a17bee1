// Window placements kept in the settings as "left,top,right,bottom,show,flags": the calculation
// window's, the piloting window's and the cursor properties dialog's.
#pragma once

#include <QRect>

#include <optional>

class QWidget;

namespace kinomat {

/// The normal rectangle stored under the key's value: only a text of exactly six numbers
/// with a non-empty rectangle gives one.
std::optional<QRect> ReadPlacement(const wchar_t* key, const wchar_t* value);
/// Stores the window's normal rectangle (show command normal, no flags).
void WritePlacement(const wchar_t* key, const wchar_t* value, const QWidget& window);

}  // namespace kinomat
