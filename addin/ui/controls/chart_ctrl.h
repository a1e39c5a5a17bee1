// The result chart control over Qt Charts: series with a display factor, a point cursor on
// the selected series that reports its point to the owner, zoom by rectangle, middle-button
// pan, a legend that reads the cursor's values, point navigation, and the export of every
// series to curve files (".crb") or workbooks (".xlsx").
#pragma once

#include <QChartView>
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QChart;
class QPrinter;
class QToolButton;
class QValueAxis;
class QXYSeries;

namespace torvik_10102006 {

class CChartCtrl;

/// What a line through the points shows in `columns` pixel columns spread evenly over
/// [xMinimum, xMaximum], each Y times `factor`: the points in the order they come, each run
/// of consecutive points falling in one column (the columns left and right of the range
/// included) kept as its first point, its lowest, its highest and its last. The segments
/// between them cover the same pixels as the whole run's, so the picture is the same, at
/// four points a column at most whatever the count.
std::vector<QPointF> ReduceToColumns(const std::vector<QPointF>& points, double factor, double xMinimum,
                                     double xMaximum, int columns);

/// One series: the stored points, drawn with their Y values times the display factor. The
/// stored points never change with the factor; the files written hold them as they are.
class CChartSerie {
 public:
  /// Kinds of series.
  enum Kind : int { kLine = 0, kPoints = 1, kSurface = 2 };
  /// What writing a file came to.
  enum WriteResult : int { kWritten = 0, kUnsupported = 1, kNotCreated = 2 };

  CChartSerie(QXYSeries* drawn, int kind);

  const std::wstring& GetName() const { return m_name; }
  void SetName(const std::wstring& name);
  int GetKind() const { return m_kind; }
  bool IsVisible() const { return m_visible; }
  void SetVisible(bool visible);
  QColor GetColour() const { return m_colour; }
  double GetDisplayFactor() const { return m_factor; }
  /// Redraws the series with the new factor; the stored points stay.
  void SetDisplayFactor(double factor);
  /// Replaces every point at once.
  void SetPoints(std::vector<QPointF> points);
  /// A line series drawn smoothed passes through its points along cubic splines
  /// (`SplineSmoothPolyline`, 6 samples a segment); the stored points, the cursor and the
  /// files written stay the points themselves. Fewer than three points are drawn as they are.
  void SetSmooth(bool smooth);
  bool IsSmooth() const { return m_smooth; }
  const std::vector<QPointF>& GetPoints() const { return m_points; }
  int GetPointCount() const { return static_cast<int>(m_points.size()); }
  /// The drawn Y of a point (stored Y times the display factor).
  double DrawnY(int index) const { return m_points[static_cast<std::size_t>(index)].y() * m_factor; }
  /// The Qt series drawn: the points with their display factor (smoothed when asked); a line
  /// of more than four points a pixel column of the plot gets only what its columns show
  /// (`ReduceToColumns`), made again when the visible range or the plot's size changes.
  QXYSeries* Drawn() const { return m_drawn; }
  /// Whether the drawn series holds the column reduction rather than every point.
  bool IsReduced() const { return m_reduced; }

  /// The unit text a curve file ends with: the text between the last "(" and the last ")"
  /// after it, unless it is exactly "SI"; empty when the name holds none.
  std::wstring UnitText() const;
  /// Writes the stored points to the path by its extension, case included: ".crb" a curve
  /// file, ".xlsx" a workbook; anything else is not supported and the path is not touched.
  /// A failed write gives its reason when asked for.
  WriteResult WriteFile(const std::wstring& path, std::wstring* reason = nullptr) const;

 private:
  friend class CChartCtrl;
  /// The points, factor or smoothing changed: the smoothed line again, then drawn.
  void Redraw();
  /// The visible range or the plot changed: drawn again when it is reduced or should be.
  void DrawVisible(bool always);

  QXYSeries* m_drawn;
  CChartCtrl* m_owner = nullptr;  ///< lays its legend out again when the name changes
  int m_kind;
  std::wstring m_name;
  std::vector<QPointF> m_points;
  double m_factor = 1.0;
  bool m_visible = true;
  bool m_smooth = false;
  bool m_reduced = false;
  std::vector<QPointF> m_smoothed;  ///< the smoothed line with its factor, when smoothed
  QColor m_colour;
};

/// The chart control. Messages to its owner go through callbacks: `onPoint` is message 3033
/// (the point index), sent whenever a click or a navigation step moves the cursor.
class CChartCtrl : public QChartView {
 public:
  /// Commands of the context menu.
  enum : int { kIdZoomAll = 32700, kIdExport = 32823, kIdPrint = 1029 };
  /// Cursor arguments of `RefreshWithCursor`.
  enum : int { kKeepCursor = -1, kLastPoint = -2 };
  /// Colours of the series in the order they are added (0x00BBGGRR).
  static const std::vector<unsigned> kSerieColours;
  /// The message of a path whose extension is neither ".crb" nor ".xlsx".
  static const wchar_t* const kUnsupportedFormat;

  /// The windows that would block: the save chooser (empty when cancelled), the system print
  /// dialog (true to print), the context menu (the command chosen, 0 for none). Tests answer
  /// them at once.
  struct Seams {
    std::function<std::wstring(QWidget* parent, const std::wstring& initialName)> saveFile;
    std::function<bool(QPrinter& printer, QWidget* parent)> printDialog;
    std::function<int(QWidget* parent, const QPoint& globalPos)> contextMenu;
  };
  /// Replaces the seams of every chart (an empty member keeps the platform's window);
  /// returns the previous ones.
  static Seams SetSeams(Seams seams);

  explicit CChartCtrl(QWidget* parent = nullptr);
  ~CChartCtrl() override;

  std::function<void(int point)> onPoint;

  // ---- series ----
  /// A new series, visible unless `hidden`, coloured by the number of series already there.
  /// The first visible series becomes the selected one.
  CChartSerie* AddSerie(int kind, bool hidden = false);
  void RemoveAllSeries();
  int GetSerieCount() const { return static_cast<int>(m_series.size()); }
  CChartSerie* GetSerie(int index) const;
  int GetSelectedSerie() const { return m_selected; }
  /// Fits the axes to the series' points once they are all set, and describes them (the
  /// accessible description: "N séries, M points", the visible ones).
  void SeriesChanged();

  // ---- appearance ----
  void SetBottomTitle(const std::wstring& title);
  std::wstring GetBottomTitle() const { return m_bottomTitle; }
  void SetPlotBackground(unsigned colour);
  void SetZoomRectColour(unsigned colour) { m_zoomColour = colour; }
  void SetLegendVisible(bool visible);
  bool IsLegendVisible() const { return m_legendVisible; }
  void SetLegendFont(const QString& family, int tenthsOfPoint);
  void SetNavigationVisible(bool visible);
  void EnableCursor(bool enable) { m_cursorEnabled = enable; }
  void EnableZoom(bool enable) { m_zoomEnabled = enable; }
  void EnablePan(bool enable) { m_panEnabled = enable; }

  // ---- cursor ----
  /// Redraws and puts the cursor of the selected series at a point index (>= 0), where it
  /// was (kKeepCursor) or at the last point (kLastPoint).
  void RefreshWithCursor(int index);
  /// The selected series becomes the given one (unless -1); refreshed at that point when
  /// `redraw` and the cursor is enabled.
  void CursorToPoint(int index, int serie, bool redraw);
  int GetCursorIndex() const { return m_cursorIndex; }
  /// The cursor's pixel position in the control.
  QPointF GetCursorPosition() const { return m_cursorPos; }
  /// The index of the series' point nearest to a pixel of the control; -1 without points.
  int NearestPoint(int serie, const QPointF& pixel) const;
  /// A point of a series in pixels of the control (its Y drawn with the display factor).
  QPointF PointToPixel(int serie, int index) const;
  /// The plot area in pixels of the control.
  QRectF PlotArea() const;

  // ---- ranges ----
  /// Fits the axes to one series (with two points at least) or to all visible ones (-1);
  /// the cursor then goes to the last point when `cursorToLast`, else stays.
  void ZoomToFit(int serie, bool cursorToLast);
  void GetXRange(double& minimum, double& maximum) const;
  void GetYRange(double& minimum, double& maximum) const;

  // ---- navigation ----
  void FirstPoint();
  void PreviousPoint(bool repeat);
  void NextPoint(bool repeat);
  void LastPoint();
  /// The current period of the step timer (ms) and whether it runs.
  int GetStepPeriod() const { return m_stepPeriod; }
  bool IsStepping() const { return m_stepTimer.isActive(); }

  // ---- legend ----
  /// The legend's heading: the bottom title up to and including its last blank, and the X of
  /// the first series' cursor point with six significant digits.
  QString LegendHeading() const;
  QString LegendXValue() const;
  /// The legend line of a series at the cursor point.
  QString LegendEntry(int serie) const;
  /// The rectangle of a series' legend entry in the control; empty when not shown.
  QRect LegendEntryRect(int serie) const;
  /// The series whose legend entry holds the pixel; -1 when none.
  int LegendEntryAt(const QPoint& pixel) const;

  // ---- commands ----
  /// 32700, 32823 and 1029; false for another command.
  bool OnCommand(int id);
  /// Every series to a file the user chooses (`saveFile`), one file per series named after
  /// it when there are several.
  void Export();
  /// Prints the chart after the system print dialog, document "Impression".
  void Print();
  /// The files an export to a path writes, one per series in order.
  std::vector<std::wstring> ExportPaths(const std::wstring& path) const;
  /// Writes every series to the files of `ExportPaths`; a format not supported, or a file not
  /// created, is reported and the other series are still written.
  void ExportTo(const std::wstring& path);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;

 private:
  void DescribeSeries();
  friend class CChartSerie;
  void LayoutPlot();
  /// The plot's width in device pixels (a default before the chart is laid out).
  int PlotColumns() const;
  void DrawVisibleSeries();
  int LegendWidth() const;
  void SendPoint(int index);
  void StartStepping(int direction);
  void OnStepTimer();
  void ShowContextMenu(const QPoint& globalPos);
  void ApplyRange(QValueAxis* axis, double minimum, double maximum);
  void DrawLegend(QPainter& painter) const;
  int VisibleSerieCount() const;

  QChart* m_chart;
  QValueAxis* m_axisX;
  QValueAxis* m_axisY;
  std::vector<std::unique_ptr<CChartSerie>> m_series;
  int m_selected = -1;
  std::wstring m_bottomTitle;

  bool m_panEnabled = true, m_panning = false;
  QPoint m_panAnchor;
  bool m_cursorEnabled = true;
  bool m_printing = false;
  QPointF m_cursorPos;
  int m_cursorIndex = 0;
  bool m_zoomEnabled = true, m_zooming = false;
  QPoint m_zoomFirst, m_zoomSecond;
  unsigned m_zoomColour = 0xffffff;

  bool m_legendVisible = false;
  bool m_navigationVisible = false;
  QFont m_legendFont;
  int m_tooltipEntry = -1;
  std::vector<QToolButton*> m_navigation;

  QTimer m_stepTimer;
  int m_stepPeriod = kInitialStepPeriod;
  int m_stepTicks = 0;
  int m_stepDirection = 1;
  static constexpr int kInitialStepPeriod = 100;
};

}  // namespace torvik_10102006
