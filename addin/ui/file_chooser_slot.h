// The file chooser of a dialog's "..." button, which tests replace: the chooser installed,
// else the platform's own dialog.
#pragma once

#include <functional>
#include <string>
#include <utility>

class QWidget;

namespace torvik_10102006 {

class CFileChooserSlot {
 public:
  /// Chooses a file, starting from the initial name; empty when cancelled.
  using Chooser = std::function<std::wstring(QWidget* parent, const std::wstring& initial)>;
  using Platform = std::wstring (*)(QWidget* parent, const std::wstring& initial);

  explicit CFileChooserSlot(Platform platform) : m_platform(platform) {}

  /// Installs a chooser (an empty one gives the platform's back); returns the previous one.
  Chooser Set(Chooser chooser) { return std::exchange(m_installed, std::move(chooser)); }
  /// The file the installed chooser, or the platform's, gives.
  std::wstring Choose(QWidget* parent, const std::wstring& initial) const
  {
    return m_installed ? m_installed(parent, initial) : m_platform(parent, initial);
  }

 private:
  Platform m_platform;
  Chooser m_installed;
};

}  // namespace torvik_10102006
