// The chart of one curve page: curves over a grid with the axes through zero, rulers along
// the top and left edges, markers and min/max lines, and the same chart rendered as a whole
// page (title, legend, axis labels, footer) on any paint device.
#pragma once

#include "curves/configstruct.h"

#include <QDateTime>
#include <QRect>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CAxisScale;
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

  /// The colour of curve i: the option `CurveColor` for the current curve when drawing on a
  /// painter, the palette otherwise.
  COLORREF GetCurveColor(int i, const QPainter* painter) const;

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

 private:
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
};
