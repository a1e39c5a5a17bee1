// The curve preview of Parlux: a plot object that maps curve values to pixels and paints the
// frame, ticks, grid, titles and curve, and the window that shows it beside the list.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

/// The points of the two ticked columns, in row order.
struct PreviewData {
  std::vector<double> x, y;
};

/// Plot area, world limits and scales, and the painting of one preview.
class CPreviewPlot {
 public:
  static constexpr QRgb kBackground = 0xFFFFFF;
  static constexpr QRgb kGrid = 0xE0E0E0;
  static constexpr QRgb kFrame = 0xC0C0C0;
  static constexpr QRgb kTitles = 0xFF0000;  ///< red
  static constexpr QRgb kCurve = 0x0000FF;   ///< blue
  static constexpr int kGridDivisions = 10;
  static constexpr int kTickSteps = 50;

  void SetLimits(double xMin, double yMin, double xMax, double yMax);
  /// Places the plot area inside the client rectangle and computes the scales.
  void Layout(const QRect& client);
  /// Pixel of a curve point. When all abscissas (or ordinates) are equal the scale is zero
  /// and the point goes to the middle of the plot area on that axis.
  QPoint ToPixel(double x, double y) const;
  /// The plot area: left, top, right and bottom edges in pixels.
  QRect PlotArea() const { return QRect(QPoint(left_, top_), QPoint(right_, bottom_)); }

  /// Paints the whole preview of `data` with its titles into `client`.
  void Paint(QPainter& painter, const QRect& client, const PreviewData& data,
             const QString& xTitle, const QString& yTitle);

 private:
  void PaintTitles(QPainter& painter, const QRect& client, const QString& xTitle,
                   const QString& yTitle) const;
  void PaintFrameAndTicks(QPainter& painter, const QRect& client) const;
  void PaintGrid(QPainter& painter) const;
  void PaintCurve(QPainter& painter, const PreviewData& data) const;

  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  double xMin_ = 0.0, yMin_ = 0.0, xMax_ = 1.0, yMax_ = 1.0;
  double sx_ = 1.0, sy_ = 1.0;
  int referenceSize_ = 0;
};

/// The preview window (control 1004): white until the dialog hands it data.
class CCurvePreviewWnd : public QWidget {
 public:
  explicit CCurvePreviewWnd(QWidget* parent = nullptr);

  /// Shows `data` (owned by the caller, kept alive while shown) with the two titles.
  void SetCurve(const PreviewData* data, double xMin, double yMin, double xMax, double yMax,
                const QString& xTitle, const QString& yTitle);
  /// Drops the curve: the window turns white.
  void ClearCurve();
  bool HasCurve() const { return data_ != nullptr; }
  const CPreviewPlot& Plot() const { return plot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CPreviewPlot plot_;
  const PreviewData* data_ = nullptr;
  QString xTitle_, yTitle_;
};
