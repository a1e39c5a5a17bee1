// Window placements kept in the settings as "left,top,right,bottom,show,flags": the calculation
// window's, the piloting window's and the cursor properties dialog's.
#pragma once

#include <QRect>

#include <optional>

class QWidget;

namespace kinomat {

/// The show commands and the flag a placement holds, as the window placement gives them.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kRestoreToMaximized = 2;  // flag: a minimised window comes back maximised

/// What one placement text holds: the window's normal rectangle, its show command and its
/// placement flags.
struct WindowPlacement {
  QRect normal;
  int show = kShowNormal;
  int flags = 0;
};

/// The placement stored under the key's value: only a text of exactly six numbers with a
/// non-empty rectangle gives one.
std::optional<WindowPlacement> ReadPlacement(const wchar_t* key, const wchar_t* value);
/// Stores the window's normal rectangle, its show command (normal, minimised or maximised)
/// and whether a minimised window comes back maximised.
void WritePlacement(const wchar_t* key, const wchar_t* value, const QWidget& window);
/// Gives the window the placement: its normal rectangle (or only its position when
/// `keepSize`), then maximised or minimised as the show command says.
void ApplyPlacement(QWidget& window, const WindowPlacement& placement, bool keepSize);

}  // namespace kinomat
