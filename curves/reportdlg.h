// The report generator dialog: the report's name and folder, the current curve or all
// curves, and whether the chart is attached and the report shown; the two ticks are kept in
// the settings store between runs.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CReportDlg : public QDialog {
 public:
  enum : int {
    IDC_NAME = 1001,
    IDC_FOLDER = 1002,
    IDC_BROWSE = 1140,
    IDC_CURRENT = 1099,
    IDC_ALL = 1100,
    IDC_ATTACH = 1102,
    IDC_SHOW = 1103
  };

  explicit CReportDlg(QWidget* parent = nullptr);

  /// Reads the stored ticks and fills the controls (call before running the dialog).
  void OnInitDialog();
  void BrowseFolder();
  /// Reads the controls, stores the two ticks as "%d" text and closes with OK.
  void accept() override;

  int m_showReport = 1;
  int m_attachChart = 1;
  int m_single = 0;
  int m_allCurves = 0;
  std::wstring m_name;
  std::wstring m_folder;

 private:
  QLineEdit* m_nameEdit;
  QLineEdit* m_folderEdit;
  QRadioButton* m_current;
  QRadioButton* m_all;
  QCheckBox* m_attach;
  QCheckBox* m_show;
};
