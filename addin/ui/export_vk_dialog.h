// "Export vers Velkora": the user confirms the export file (".tdf") and the quality of the
// polygon approximation of the exported shapes.
#pragma once

#include "addin/ui/help_dialog.h"

#include <cstddef>
#include <functional>
#include <string>

class CButtonST;
class CNumEdit;
class CNumSpinCtrl;
class QLineEdit;

namespace torvik_10102006 {

class CExportVKDlg : public CHelpDialog {
 public:
  enum : int {
    kTemplate = 18166,
    kIdExport = 1,
    kIdCancel = 2,
    kIdBrowse = 1000,   ///< "..."
    kIdPath = 1001,     ///< the shown path, read-only
    kIdSpin = 1003,     ///< the quality's up-down control
    kIdQuality = 1379,  ///< the quality, 0 to 100
  };
  /// The longest path shown whole.
  static constexpr std::size_t kShownLength = 42;

  /// Asks for the file to save, starting at the path given; empty when cancelled.
  using FileChooser = std::function<std::wstring(QWidget* parent, const std::wstring& initial)>;
  /// Installs the chooser of "..." (empty: the platform's save dialog titled "Export
  /// Velkora", filter "Export Velkora (*.tdf)", extension "tdf", asking before an existing
  /// file is replaced); returns the previous one.
  static FileChooser SetFileChooser(FileChooser chooser);

  /// The path as the dialog shows it within `maximum` characters: whole when it fits; else
  /// the root, the first folder when there are several, "/..." and as many trailing folders
  /// with the file name as fit; the file name alone when even that does not fit.
  static std::wstring AbbreviatePath(const std::wstring& path, std::size_t maximum = kShownLength);

  explicit CExportVKDlg(QWidget* parent = nullptr);
  ~CExportVKDlg() override;

  /// The full path of the file and the quality, set before the dialog runs and read after
  /// it ended with "Exporter" (result 1).
  void SetPath(const std::wstring& path);
  const std::wstring& GetPath() const { return m_strPath; }
  void SetQuality(int quality);
  int GetQuality() const { return m_nQuality; }

  /// "...": the chooser; a path chosen becomes the full path. The shown path follows.
  void OnBrowse();
  /// "Exporter": nothing with an empty path; otherwise the quality becomes the control's
  /// value truncated to an integer and the dialog ends with 1.
  void OnExport();
  /// 1000 "...", 1 "Exporter"; the others as the base handles them (2 cancels).
  bool OnCommand(int id) override;

 private:

  std::wstring m_strPath;
  int m_nQuality = 100;
  QLineEdit* m_pathEdit;
  CNumEdit* m_qualityEdit;
  CNumSpinCtrl* m_qualitySpin;
  CButtonST* m_export;
  CButtonST* m_cancel;
};

}  // namespace torvik_10102006
