// The chart pages of the curve window: a page holding one chart and its curves, the tab sheet
// of pages labelled with the curves' names, and the placeholder that keeps the sheet on its
// rectangle of the window.
#pragma once

#include "curves/crbview.h"
#include "shared/layout/dlglayout.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CDataBlock;
class CDataFile;
class CHtmlReport;

/// One page: a chart filling it and the curves shown on it (not owned). The chart's messages
/// go on unchanged to the curve window, and becoming the active page sends 1034 with the page
/// index.
class CPage2 : public QWidget {
 public:
  /// Message of a page becoming active.
  static constexpr int kMsgPageActive = 1034;
  static constexpr int kMaxCurves = 256;
  using MessageTarget = std::function<void(int message, std::int64_t wParam)>;

  explicit CPage2(QWidget* parent = nullptr);
  ~CPage2() override;

  void SetMainWindow(MessageTarget target) { m_main = std::move(target); }
  void SetPageIndex(int index) { m_pageIndex = index; }
  int GetPageIndex() const { return m_pageIndex; }
  /// Adds a curve (nothing beyond 256) to the page and its chart.
  void AddCurve(CDataBlock* curve, int dataKind, bool visible);
  void SetCurrentCurve(int index);
  int GetCurrentCurve() const { return m_currentCurve; }
  int GetCurveCount() const { return static_cast<int>(m_curves.size()); }
  CDataBlock* GetCurve(int k) const;
  CCrbView& Chart() { return m_chart; }

  std::wstring GetXLabel(int k) const;
  std::wstring GetYLabel(int k) const;
  double GetValue(int k, std::int64_t i, bool ordinate) const;
  std::int64_t GetPointCount() const;
  double GetMinOrdinate(int k) const;
  double GetMaxOrdinate(int k) const;

  /// Number of hidden curves (the sources of a combined curve, added first).
  int GetHiddenCount() const { return m_hiddenCount; }
  /// The curve the exports write: the one shown as current, after the hidden curves.
  CDataBlock* ExportedCurve() const;

  /// Commands of the coordinate list's menu.
  enum : int { ID_COPY_DATA = 32771, ID_SAVE_DATA = 32772 };
  /// The save chooser, then the export in the chosen format; false when cancelled or failed
  /// (a failure is reported to the user).
  bool SaveData();
  /// The current curve's text export without title on the clipboard.
  void CopyData();
  /// The report of every curve of the page (all), or of the current curve, at path + ".htm"
  /// (path without extension); the failure message 2012 when a file cannot be created, else
  /// the browser (show) or "Rapport %s créé". True when the report was written.
  bool CreateReport(bool all, const std::wstring& path, bool attach, bool show);
  bool CreateCurveReport(int k, const std::wstring& path, bool attach, bool show);

  /// Sends 1034 (the sheet calls it when the page becomes active).
  void OnSetActive();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  /// The chart's page and image for a report; false, with the file and the reason in
  /// `failure`, when they cannot be written.
  bool WriteChartPage(const std::wstring& folder, const std::wstring& title, std::wstring& link, std::wstring& failure);
  /// Ends the report; when it cannot be written, the chart page it links goes with it.
  static bool FinishReport(CHtmlReport& report, const std::wstring& folder, const std::wstring& link, bool show,
                           std::uint32_t doneText);

  CCrbView m_chart;
  int m_pageIndex = 0;
  std::vector<CDataBlock*> m_curves;
  CDlgItemResizer m_resizer;
  int m_currentCurve = 0;
  int m_hiddenCount = 0;
  MessageTarget m_main;
};

/// The tab sheet of the pages, embedded in the curve window. Tabs carry the curves' names,
/// or "Courbes" for a window of kinds 0x4002 and 0x4004; a name longer than 32 characters
/// shows its first 29 and "..." with the whole name as the tab's tip.
class CCrbPropertySheet : public CResizablePropertySheet {
 public:
  static constexpr int kMaxLabel = 32;
  static constexpr int kCutLabel = 29;
  /// The tab tooltip's maximum width in pixels: a longer name goes on several lines.
  static constexpr int kTipWidth = 400;
  /// The text broken into lines no wider than kTipWidth in that font.
  static QString TipWithinWidth(const QString& text, const QFontMetrics& metrics);

  CCrbPropertySheet(const QString& caption, QWidget* parent);
  void SetDataFile(const CDataFile* file) { m_file = file; }
  void UpdateTabLabels();
  CPage2* Page(int index) const;

 protected:
  void OnSize() override;

 private:
  const CDataFile* m_file = nullptr;
};

/// The placeholder of the sheet: an empty child of the window whose rectangle, stretched by
/// the window's layout, the sheet follows.
class CPropRect : public QWidget {
 public:
  explicit CPropRect(QWidget* parent = nullptr);
  void Attach(QWidget* parent, QWidget* child);
  void FitChild();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QWidget* m_parent = nullptr;
  QWidget* m_child = nullptr;
};
