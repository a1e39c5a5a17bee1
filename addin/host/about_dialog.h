// The add-in's About dialog.
#pragma once

#include <QDialog>

#include <string>

namespace torvik_10102006 {

/// "A propos de Torvik": the product's title, its version line and OK (object name
/// "CDlgAbout"; the version line is "1207").
class CDlgAbout : public QDialog {
 public:
  /// The add-in's version as the version line shows it.
  static constexpr const char* kProductVersion = "13.0";

  explicit CDlgAbout(QWidget* parent);
  /// "Version %s - %d bits" with the product version and the bit count of the process.
  static std::wstring VersionLine();
};

}  // namespace torvik_10102006
