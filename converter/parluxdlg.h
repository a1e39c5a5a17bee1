// Parlux's main dialog: the sheet name, the column list with a check box in each heading,
// the curve preview, smoothing, periodicity, unit and time column, and the curve writing.
#pragma once

#include "converter/columns.h"
#include "converter/preview.h"

#include <QDialog>
#include <QStyle>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

/// Control identifiers of the dialog, also the widgets' object names.
enum ParluxControl : int {
  IDOK = 1,
  IDHELP = 9,
  IDC_OPEN = 1000,
  IDC_LIST = 1001,
  IDC_SHEET = 1002,
  IDC_SAVE = 1003,
  IDC_PREVIEW = 1004,
  IDC_PERIODIC = 1009,
  IDC_UNIT = 1010,
  IDC_SMOOTHING = 1011,
  IDC_TIME_SPAN = 1012,
  IDC_REFRESH = 1013,
  IDC_TIME_COLUMN = 1014,
  IDM_ABOUTBOX = 16,
};

class CParluxDlg : public QDialog {
 public:
  /// Shows a message to the user; the program's default is a warning box.
  using MessageSink = std::function<void(const QString&)>;
  /// Asks for the workbook to open: the chosen path, or empty when cancelled.
  using OpenChooser = std::function<QString()>;
  /// Asks where to save the curve, given the suggested file name: a path or empty.
  using SaveChooser = std::function<QString(const QString& suggested)>;

  explicit CParluxDlg(QWidget* parent = nullptr);

  void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
  void SetOpenChooser(OpenChooser chooser) { openChooser_ = std::move(chooser); }
  void SetSaveChooser(SaveChooser chooser) { saveChooser_ = std::move(chooser); }

  /// Opening: asks for a workbook, then reads it.
  void OnOpenWorkbook();
  /// Reads the workbook at `path` (the sheet named in 1002), as after choosing it; false
  /// (after its message) when no column could be listed.
  bool OpenWorkbook(const QString& path);
  /// Writing: checks the ticked columns, asks for the file name and writes the curve.
  void WriteCurveFile();
  void OnRefreshList();
  void OnTimeColumn();
  /// Ticks "Intervalle de temps" with `span` typed in its field, as a user does before
  /// opening a workbook; false (after its message) when the span is refused.
  bool SetTimeSpan(const QString& span);
  /// Ticks or unticks list column `column` as a click on its heading's check box does.
  void ToggleTick(int column);
  void OnColumnsTicked();
  void OnHelp();
  void OnAbout();

  /// The ticked list columns, in column order.
  const std::vector<int>& TickedColumns() const { return ticked_; }
  bool IsTicked(int column) const;
  CCurvePreviewWnd* Preview() const { return preview_; }
  const QString& DefaultOutputName() const { return defaultOutputName_; }

 private:
  void BuildControls();
  /// An icon button with its icons of the picture set (normal, and shown under the mouse).
  QToolButton* MakeIconButton(int id, int icon, int other, const QString& tip);
  bool UpdateData();
  bool ReadWorkbook();
  void ShowList(parlux::ListContent content);
  void ClearList();
  void UpdateHeaderChecks();
  void BuildPreview();
  void DropPreview();
  bool ColumnNumbers(int listColumn, std::vector<double>& values);
  void Message(const QString& text);

  // Controls.
  QTableWidget* list_ = nullptr;
  QLineEdit* sheet_ = nullptr;
  QLineEdit* unit_ = nullptr;
  QLineEdit* timeSpan_ = nullptr;
  QComboBox* smoothing_ = nullptr;
  QCheckBox* periodic_ = nullptr;
  QCheckBox* timeColumn_ = nullptr;
  QToolButton* save_ = nullptr;
  QToolButton* refresh_ = nullptr;
  CCurvePreviewWnd* preview_ = nullptr;

  // Dialog data.
  QString sheetName_;
  QString workbookPath_;
  double span_ = 1.0;
  parlux::ListContent content_;
  std::vector<int> ticked_;
  std::vector<bool> checks_;
  std::optional<PreviewData> previewData_;
  QString defaultOutputName_;

  MessageSink messageSink_;
  OpenChooser openChooser_;
  SaveChooser saveChooser_;
};
