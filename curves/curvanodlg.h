// The curve window: chart pages in a tab sheet beside the coordinate list and the curve list,
// the scale of the current curve, the cursor that a modeless window's owner follows, the
// animation through the points, and the window's commands (printing, units, options, help).
#pragma once

#include "curves/configstruct.h"
#include "shared/layout/dlglayout.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CButtonST;
class CCrbDataStruct;
class CCrbPropertySheet;
class CDataBlock;
class CDataFile;
class CKey;
class CNumEdit;
class CNumSpinCtrl;
class CPage2;
class CPropRect;
class CUnitTranslator;
class CXListCtrlEx;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QTableWidget;

namespace curvano {
/// What a modeless curve window tells its owner, synchronously: 1025 with the window once it
/// is open, 1024 with a point index while synchronised (0 when synchronisation ends), 1026
/// when it closes.
using Notify = std::function<void(int command, std::intptr_t value)>;
enum : int { kNotifySync = 1024, kNotifyOpened = 1025, kNotifyClosed = 1026 };
}  // namespace curvano

class CCurvanoDlg : public CResizingDialog {
 public:
  /// Commands of the coordinate list's menu handled by the window.
  enum : int {
    ID_COPY_DATA = 32771,
    ID_SAVE_DATA = 32772,
    ID_SHOW_POSITIONS = 32787,
    ID_CREATE_REPORT = 32789,
    ID_CHOOSE_UNITS = 32790
  };
  /// Command of the window's own menu opening the about box.
  static constexpr int ID_ABOUT = 16;
  /// Background of the lists (0x00BBGGRR), text of their cells.
  static constexpr std::uint32_t kListBackground = 0xFFFFE6, kListText = 0x404040, kRed = 0x0000FF;

  explicit CCurvanoDlg(QWidget* parent = nullptr);
  ~CCurvanoDlg() override;

  void SetData(const CCrbDataStruct* data) { m_data = data; }
  void SetOwner(curvano::Notify owner) { m_owner = std::move(owner); }
  void SetModeless(int modeless) { m_modeless = modeless; }
  void SetIncrement(int increment) { m_increment = increment; }
  /// Builds the window from the data block (read here only) and the stored options.
  void Initialise();

  // The window's state, as its commands and tests read it.
  int GetCurveCount() const { return m_curveCount; }
  bool IsCombined() const { return m_combined != 0; }
  int GetCurrentPage() const { return m_currentPage; }
  int GetCurrentCurve() const { return m_currentCurve; }
  std::int64_t GetCurrentPoint() const { return m_currentPoint; }
  int GetIncrement() const { return m_increment; }
  bool IsAnimating() const { return m_timer.isActive(); }
  CDataFile* GetDataFile() const { return m_file.get(); }
  CCrbPropertySheet* Sheet() const { return m_sheet; }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPage2* Page(int i) const;
  const CConfigStruct& Options() const { return m_options; }
  const CUnitTranslator* Catalogue() const { return m_catalogue.get(); }
  /// The text of the coordinate list's tip (1054), empty when none is shown.
  QString PointTip() const { return m_pointTip; }
  /// The text colour of a row of the curve list.
  std::uint32_t CurveRowColour(int row) const;

  void FillCurveList();
  void FillCoordinateList(int index);
  /// The formats of the coordinate list for curve index (also read by tests).
  void ChooseFormats(int index);
  const std::string& XFormat() const { return m_xFormat; }
  const std::string& YFormat() const { return m_yFormat; }

  /// A message from a page, a chart or the coordinate list (numbers from 1024).
  void OnMessage(int message, std::int64_t wParam);
  /// A command of a button or of the coordinate list's menu.
  void OnCommand(int id);
  void StepTo(std::int64_t i);
  /// The increment spin moved by delta (the increment goes down by it, within 1 .. N).
  void OnIncrementDelta(int delta);

  // Commands.
  void PrintCurrent();
  void PrintAll();
  void ChooseUnits();
  void EditOptions();
  /// The report dialog, then the report of the current page or of all pages.
  void CreateHtmlReport();
  /// The report over all pages (each page's first curve) at path + ".htm"; true when written.
  bool CreateAllPagesReport(const std::wstring& path, bool attach, bool show);

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void SetupButtons();
  void OnSync(bool ticked);
  void SyncCursor(int source, std::int64_t i);
  void SetButtonState(CButtonST* button, int state);
  void OnPageActive(int page);
  void OnCurveListClick(int row);
  void OnScaleChange();
  void ShowPointTip(std::int64_t i);
  void Notify(int command, std::intptr_t value);
  void ReleaseAll();
  void LoadWindowSize();
  void SaveWindowSize();
  void ApplyOptionsToPages();
  bool Print(const std::vector<int>& pages);
  CDataBlock* ConcernedCurve() const;
  std::int64_t FirstCurvePoints() const;

  int m_curveCount = 0;
  std::unique_ptr<CDataFile> m_file;
  CCrbPropertySheet* m_sheet = nullptr;
  CPropRect* m_placeholder = nullptr;
  CXListCtrlEx* m_coordinates = nullptr;
  QTableWidget* m_curveList = nullptr;
  CNumSpinCtrl* m_scaleSpin = nullptr;
  CNumEdit* m_scaleEdit = nullptr;
  QLabel* m_banner = nullptr;
  QLabel* m_scaleLabel = nullptr;
  QCheckBox* m_syncBox = nullptr;
  std::wstring m_subtitle, m_title, m_sourceName, m_windowTitle, m_sourceText;
  int m_synchronising = 0;
  std::vector<CPage2*> m_pages;
  int m_currentCurve = 0;
  int m_combined = 0;
  const CCrbDataStruct* m_data = nullptr;
  std::unique_ptr<CKey> m_key;
  curvano::Notify m_owner;
  int m_increment = 1;
  int m_modeless = 0;
  CConfigStruct m_options;
  int m_pointTipShown = 0;
  QString m_pointTip;
  int m_currentPage = -1;
  std::int64_t m_currentPoint = -1;
  std::string m_xFormat = "%.2lf", m_yFormat = "%.2lf";
  CButtonST *m_config = nullptr, *m_help = nullptr, *m_exit = nullptr, *m_animate = nullptr, *m_stop = nullptr,
            *m_forward = nullptr, *m_rewind = nullptr, *m_first = nullptr, *m_last = nullptr;
  QTimer m_timer;
  QLineEdit* m_incrementEdit = nullptr;
  QSpinBox* m_incrementSpin = nullptr;
  std::unique_ptr<CUnitTranslator> m_catalogue;
  bool m_released = false;
};
