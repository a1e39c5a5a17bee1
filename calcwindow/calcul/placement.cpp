// Placement texts of six comma-separated numbers, read and written in the user's settings.
#include "calcwindow/calcul/placement.h"

#include "platform/settings/settings.h"

#include <QStringList>
#include <QWidget>

#include <string>

namespace kinomat {

// Keeps a window's rectangle, show command and flags as one text in the user's settings.
// WritePlacement composes the text from a live window, ReadPlacement parses and checks it without
// touching a window, and ApplyPlacement puts the parsed result on one. The text holds edges while
// QRect holds a size, so the writing and reading sides must change together.
std::optional<WindowPlacement> ReadPlacement(const wchar_t* key, const wchar_t* value)
{
  const auto text = tvk::settings::GetString(tvk::settings::Scope::User, key, value);
  if (!text) return std::nullopt;
  const QStringList parts = QString::fromStdWString(*text).split(QLatin1Char(','));
  if (parts.size() != 6) return std::nullopt;
  int numbers[6];
  for (int i = 0; i < 6; ++i) {
    bool ok = false;
    numbers[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  // Refuses an empty or inverted rectangle: "10,20,10,300,1,0" has no width and gives no
  // placement.
  if (numbers[2] <= numbers[0] || numbers[3] <= numbers[1]) return std::nullopt;
  return WindowPlacement{QRect(numbers[0], numbers[1], numbers[2] - numbers[0], numbers[3] - numbers[1]), numbers[4],
                         numbers[5]};
}

void WritePlacement(const wchar_t* key, const wchar_t* value, const QWidget& window)
{
  // The normal geometry is the one a maximised or minimised window returns to; when Qt has none
  // yet, the current geometry stands in.
  const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  const Qt::WindowStates state = window.windowState();
  const int show = (state & Qt::WindowMinimized) ? kShowMinimized : (state & Qt::WindowMaximized) ? kShowMaximized : kShowNormal;
  const int flags = (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized) ? kRestoreToMaximized : 0;
  // Edges are sums because QRect::right() is left + width - 1: left 100 and width 800 store 900,
  // which ReadPlacement turns back into 800.
  const std::wstring text = std::to_wstring(r.left()) + L"," + std::to_wstring(r.top()) + L"," +
                            std::to_wstring(r.left() + r.width()) + L"," + std::to_wstring(r.top() + r.height()) + L"," +
                            std::to_wstring(show) + L"," + std::to_wstring(flags);
  tvk::settings::SetString(tvk::settings::Scope::User, key, value, text);
}

void ApplyPlacement(QWidget& window, const WindowPlacement& placement, bool keepSize)
{
  if (keepSize) {
    window.move(placement.normal.topLeft());
  } else {
    window.setGeometry(placement.normal);
  }
  // Both bits are cleared first, so a show command of kShowNormal brings back a window that was
  // maximised or minimised.
  Qt::WindowStates state = window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (placement.show == kShowMaximized) state |= Qt::WindowMaximized;
  if (placement.show == kShowMinimized) {
    state |= Qt::WindowMinimized;
    if (placement.flags & kRestoreToMaximized) state |= Qt::WindowMaximized;
  }
  window.setWindowState(state);
}

}  // namespace kinomat
