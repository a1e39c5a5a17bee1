// The chart's rulers: thin child widgets along the top (abscissa) and left (ordinate) edges
// with graduations, labels scaled by a decade exponent, and a coloured multi-line tooltip.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QPaintDevice;

/// Base of both rulers: range, texts, statistics of the current curve, label decimals.
class FRuler : public QWidget {
 public:
  /// Thickness in pixels, and the most labelled ticks a ruler asks for.
  static constexpr int kThickness = 15;
  static constexpr int kMaxLabelCount = 8;

  explicit FRuler(QWidget* parent = nullptr);
  ~FRuler() override;

  /// Stores the world range; with redraw, repaints at once.
  void SetRange(double minimum, double maximum, bool redraw);
  void SetTexts(const std::wstring& label, const std::wstring& tipTitle);
  /// Statistics shown by the tooltip; exponent form beyond a magnitude of one million.
  void SetStatistics(double minimum, double maximum, double mean);
  int GetThickness() const { return kThickness; }
  /// Labelled ticks that fit on the ruler on screen.
  virtual int GetMaxLabels() const { return 0; }
  /// The same for a rectangle of a page on device, with a tick font of width w, height h.
  virtual int GetMaxLabelsFor(const QPaintDevice* device, const QRect& rect, int w, int h) const { return 0; }

  void SetDecimals(int decimals) { m_decimals = decimals; }
  int GetDecimals() const { return m_decimals; }
  const std::wstring& GetLabel() const { return m_label; }
  const std::wstring& GetTipTitle() const { return m_tipTitle; }
  double GetMinimum() const { return m_minimum; }
  double GetMaximum() const { return m_maximum; }
  void SetMargins(int start, int end) { m_startMargin = start, m_endMargin = end; }

  /// The tooltip's lines with their colours (0x00BBGGRR): the title in black, then with
  /// statistics the minimum, maximum and mean in blue.
  std::vector<std::pair<std::wstring, std::uint32_t>> TooltipLines() const;
  /// The same as rich text, as the tooltip shows it.
  QString TooltipText() const;
  /// The exponent label of the current range: "*e%+d", or empty when the exponent is 0.
  std::wstring ExponentLabel(int exponent) const;
  /// The label of a tick's scaled value with the ruler's decimals.
  std::wstring TickLabel(double scaledValue) const;

  /// The graduation of the ruler's range over screen coordinates start .. end: the decade
  /// exponent, each major tick's position, world value and label (value x 10^-E with the
  /// ruler's decimals), the minor ticks between, and the exponent label.
  struct Graduation {
    int exponent = 0;
    std::vector<int> positions;
    std::vector<double> values;
    std::vector<std::wstring> labels;
    std::vector<int> minorPositions;
    std::wstring exponentLabel;
  };
  Graduation ComputeGraduation(double screenStart, double screenEnd) const;

  /// Labelled ticks for an available length and a sample label width: the length over the
  /// width rounded up, at most 8.
  static int LabelCount(double available, double sampleWidth, int maxLabels = kMaxLabelCount);
  /// The sample label of a ruler with these decimals: 9.99 written with decimals + 1.
  static QString SampleText(int decimals);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  /// Raised strip, graduations and labels along the ruler.
  void PaintRuler(bool horizontal);

  int m_decimals = 1;
  int m_startMargin = kThickness;
  int m_endMargin = 0;
  double m_minimum = 1.0;
  double m_maximum = 100.0;
  double m_statMin = 0.0, m_statMax = 0.0, m_statMean = 0.0;
  bool m_statisticsSet = false;
  std::string m_numberFormat = "%lf";
  std::wstring m_label;
  std::wstring m_tipTitle;
  bool m_tipShown = false;
};

/// The abscissa ruler, along the top of the chart.
class FHRuler : public FRuler {
 public:
  explicit FHRuler(QWidget* parent = nullptr);
  int GetMaxLabels() const override;
  int GetMaxLabelsFor(const QPaintDevice* device, const QRect& rect, int w, int h) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

/// The ordinate ruler, along the left edge of the chart, its texts running upwards.
class FVRuler : public FRuler {
 public:
  explicit FVRuler(QWidget* parent = nullptr);
  int GetMaxLabels() const override;
  int GetMaxLabelsFor(const QPaintDevice* device, const QRect& rect, int w, int h) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
