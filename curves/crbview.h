// The chart of one curve page: curves over a grid with the axes through zero, rulers along
// the top and left edges, markers and min/max lines, and the same chart rendered as a whole
// page (title, legend, axis labels, footer) on any paint device.
#pragma once

#include "curves/configstruct.h"

#include <QDateTime>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAxisScale;
class CXToolTip;
class QAction;
class QMenu;
class CDataBlock;
class CUnitTranslator;
class FHRuler;
class FVRuler;
class QImage;
class QPainter;

/// The chart widget. It shows the curves given with `AddCurve` (not owned) in the colours,
/// pen styles and marker settings of its copy of the display options.
class CCrbView : public QWidget {
 public:
  /// Most curves a chart holds.
  static constexpr int kMaxCurves = 256;
  /// A curve of at most this many points switches the markers on.
  static constexpr std::int64_t kMarkerPointLimit = 256;
  /// The band of the rulers, along the top and the left.
  static constexpr int kRulerBand = 15;
  /// The curve palette (0x00BBGGRR); curve i takes entry i mod 13.
  static const std::array<COLORREF, 13> kPalette;

  /// Messages to the parent page (the page passes them on to the curve window).
  enum : int { kMsgPointPicked = 1045, kMsgPrintCurrent = 1073, kMsgPrintAll = 1074, kMsgPreview = 1079 };
  /// Commands of the context menu; each menu action carries its command as object name.
  enum : int {
    ID_COPY = 103, ID_PRINT_CURRENT = 203, ID_PRINT_ALL = 32774, ID_ZOOM_PREVIOUS = 32776, ID_MARKERS = 32777,
    ID_PREVIEW = 32780, ID_MODE_ZOOM = 32783, ID_MODE_PAN = 32784, ID_ZOOM_EXTENDED = 32785,
    ID_ZOOM_CURVE = 32786, ID_ZOOM_ALL = 32788
  };
  /// Most windows the zoom history holds.
  static constexpr int kHistoryDepth = 32;
  /// A drag must exceed this many pixels both ways to zoom.
  static constexpr int kMinZoomDrag = 5;
  using MessageTarget = std::function<void(int message, std::int64_t wParam)>;

  explicit CCrbView(QWidget* parent = nullptr);
  ~CCrbView() override;

  /// The unit catalogue `ApplyOptions` converts with (not owned).
  void SetCatalogue(const CUnitTranslator* catalogue) { m_catalogue = catalogue; }
  /// Adds a curve (refused beyond 256): the first visible one becomes current; a curve of at
  /// most 256 points switches the markers on, a longer one off.
  bool AddCurve(CDataBlock* curve, int dataKind, bool visible);
  /// Copies the options; converts every curve to the preferred units of the options.
  void ApplyOptions(const CConfigStruct& options);
  const CConfigStruct& GetOptions() const { return m_options; }
  void SetCurrentCurve(int index);
  int GetCurrentCurve() const { return m_currentCurve; }
  int GetCurveCount() const { return m_curveCount; }
  /// Sets the visible window and the rulers' ranges, then repaints.
  void SetWindow(double xMin, double xMax, double yMin, double yMax);
  void GetWindow(double& xMin, double& xMax, double& yMin, double& yMax) const;
  /// Deletes the rulers; the next paint builds them and the initial window again.
  void ResetRulers();
  /// Builds the rulers and the initial window when there are none yet.
  void CreateRulers();
  /// Draws a marker at the centre: a normal one when the markers are on, or, selected, the
  /// XOR cursor line there (erasing the previous one) with the selected marker, the previous
  /// selection drawn again as a normal marker.
  void DrawMarker(QPainter& painter, QPoint centre, bool selected);
  /// The same at point i of the current curve (nothing for another curve).
  void DrawMarkerAtPoint(QPainter& painter, int curve, std::int64_t point, bool selected);
  /// The selected point of the current curve (-1: none), drawn fresh by the next paint.
  void SetCursorPoint(std::int64_t point);
  bool MarkersOn() const { return m_markers; }
  void SetMarkers(bool on) { m_markers = on; }
  void SetPreview(bool on);
  FHRuler* HorizontalRuler() const { return m_hRuler; }
  FVRuler* VerticalRuler() const { return m_vRuler; }

  /// Where the chart's messages go (the page).
  void SetMessageTarget(MessageTarget target) { m_target = std::move(target); }
  /// Runs a command of the context menu.
  void OnCommand(int id);
  QMenu* ContextMenu() const { return m_menu; }
  QAction* MenuAction(int id) const;
  /// Enables or greys "Aperçu avant impression".
  void EnablePreviewCommand(bool enable);
  bool IsPreview() const { return m_preview; }
  int MouseMode() const { return m_mouseMode; }
  int HistoryDepth() const { return static_cast<int>(m_history.size()); }
  std::int64_t GetCursorPoint() const { return m_cursorPoint; }
  /// Moves the cursor to point i of the curve (nothing when it is there already).
  void MoveCursor(int curve, std::int64_t point);
  /// The point of the current curve under the device point (-1: none): within MarkerSize
  /// pixels across, the nearest vertically below MarkerSize + 1, or with firstMatch the first.
  std::int64_t HitTest(QPoint point, bool firstMatch) const;
  /// "x, y" of a point in display units, without the display coefficient.
  std::wstring GetPointText(int curve, std::int64_t point) const;
  static std::wstring FormatPoint(double x, double y);
  /// Fills the tip with a line per visible curve at that point index.
  void BuildMultiCurveTip(std::int64_t point);
  CXToolTip* ToolTip() const { return m_tip; }
  /// Puts a picture of the page at twice the client size on the clipboard.
  void CopyPicture();

  /// The colour of curve i: the option `CurveColor` for the current curve when drawing on a
  /// painter, the palette otherwise.
  COLORREF GetCurveColor(int i, const QPainter* painter) const;
  /// The colour the chart draws curve i with: `CurveColor` for the current curve, the
  /// palette's for the others. The curve list and the point tip name a curve by it.
  COLORREF GetDrawnCurveColor(int i) const;

  /// Renders the page layout on the painter's device, for a page of width x height.
  void DrawPage(QPainter& painter, int width, int height, bool print);
  /// A white image of the rectangle's size holding the page.
  void RenderToBitmap(QImage& image, const QRect& rect);
  /// The date and time written in the page footer (the current time when not set).
  void SetFooterDateTime(const QDateTime& when) { m_footerTime = when; }

  /// One legend entry of a page: the curve, its text and its cell.
  struct LegendEntry {
    int curve;
    std::wstring text;
    QRect cell;
  };
  /// The legend of a page of that size (several curves; empty otherwise).
  std::vector<LegendEntry> PageLegend(int width, int height) const;
  /// The vertical axis title of a page for exponent E.
  std::wstring VerticalAxisTitle(int exponent) const;
  /// The factor by which a printed page of that size multiplies the marker size (the size
  /// drawn is the product, truncated).
  double PageMarkerFactor(int width, int height) const;
  /// A text cut into lines of at most width characters, at blanks or '>' when it can.
  static std::vector<std::wstring> WrapText(const std::wstring& text, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildMenu();
  void Send(int message, std::int64_t wParam) const;
  void DragFeedback();
  void ZoomToRect();
  void Pan(bool history);
  void PushHistory();
  void ZoomCommand(int id);
  void HideTip();
  struct Window {
    double xMin, xMax, yMin, yMax;
  };
  void UpdateScales();
  /// Stores the window, rebuilds the scales, gives the rulers their ranges and repaints.
  void ApplyWindow(const Window& window);
  void UpdateRulerTitles();
  void LayoutRulers();
  void DrawGrid(QPainter& painter, const QRect& rect, bool page, bool print);
  void DrawCurves(QPainter& painter, const QRect& rect, bool print);
  void DrawMinMaxLabels(QPainter& painter, const CDataBlock& curve);
  void DrawAxisLabels(QPainter& painter, const QRect& band, int axis);
  void DrawLegendCell(QPainter& painter, int curve, int longest, const QRect& cell, const std::wstring& text);
  void DrawTitles(QPainter& painter, int width, int height);
  void DrawFooter(QPainter& painter, int width, int height);
  void SetClipWindow(const QRect& rect);
  /// Cohen-Sutherland clipping against the clip window; false when nothing is left.
  bool ClipSegment(double& x1, double& y1, double& x2, double& y2) const;
  void DrawClippedSegment(QPainter& painter, double x1, double y1, double x2, double y2);
  void GetCurvePoint(int curve, std::int64_t i, double& x, double& y, bool withScale) const;
  int VisibleCount() const;
  bool MultipleSources() const;
  std::wstring LegendText(int curve, bool multipleSources) const;

  std::array<CDataBlock*, kMaxCurves> m_curves{};
  const CUnitTranslator* m_catalogue = nullptr;
  FHRuler* m_hRuler = nullptr;
  FVRuler* m_vRuler = nullptr;
  bool m_preview = false;
  int m_dataKind = 0;
  int m_currentCurve = -1;
  int m_curveCount = 0;
  CConfigStruct m_options;
  double m_axisTitleHeight = 0.0, m_tickLabelHeight = 0.0;
  double m_clipLeft = 0.0, m_clipBottom = 0.0, m_clipRight = 0.0, m_clipTop = 0.0;
  bool m_markers = false;
  QRect m_plotArea;
  std::int64_t m_cursorPoint = -1;
  QPoint m_lastSelected;
  bool m_cursorLineDrawn = false;
  std::unique_ptr<CAxisScale> m_hScale, m_vScale;
  Window m_window{1e30, -1e30, 1e30, -1e30};
  QDateTime m_footerTime;

  MessageTarget m_target;
  QMenu* m_menu = nullptr;
  CXToolTip* m_tip = nullptr;
  int m_mouseMode = 0;
  bool m_buttonDown = false, m_dragMoved = false;
  QPoint m_dragStart;
  QRect m_rubber;  // left/top: the start point; right/bottom: the pointer
  Window m_panStart{0, 0, 0, 0};
  std::vector<Window> m_history;
  std::int64_t m_tipPoint = -1;
  int m_tipCurve = -1;
  QPoint m_lastMouse{-1, -1};
};
