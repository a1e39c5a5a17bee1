// Rulers: label counts, painting of the raised strip with ticks, labels and exponent, and
// the tooltip with the axis title and the current curve's statistics.
#include "curves/ruler.h"

#include "curves/axisscale.h"
#include "curves/drawing.h"
#include "curves/texts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <memory>

namespace {

// Beyond this magnitude the statistics are written in exponent form.
constexpr double kExponentFormAbove = 1000000.0;
constexpr std::uint32_t kBlack = 0x000000;
// The bytes run blue, green, red from the highest, so 0xFF0000 is blue here and not red.
constexpr std::uint32_t kBlue = 0xFF0000;
// Font heights of the labels on screen, horizontal and vertical ruler.
constexpr int kHorizontalFontHeight = 14;
constexpr int kVerticalFontHeight = 12;
constexpr int kFontWidth = 8;  // of every character, both rulers
// Tick lengths on screen: major and minor.
constexpr int kMajorTick = 3;
constexpr int kMinorTick = 2;
// Room kept beside the exponent text, and its offset from the top on the vertical ruler.
constexpr int kExponentPadding = 4;
constexpr int kVerticalExponentOffset = 16;

// Titles go into rich text, where an unescaped "<" or "&" would be taken as markup.
QString htmlEscaped(const std::wstring& text) { return curvano::ToQString(text).toHtmlEscaped(); }

}  // namespace

// Without tracking, Qt sends move events only while a button is held, and the tooltip would not
// appear on hovering.
FRuler::FRuler(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

FRuler::~FRuler() = default;

// Nothing is cached from the range: PaintRuler computes the graduation anew on each paint. Without
// redraw, the new range shows at the next paint.
void FRuler::SetRange(double minimum, double maximum, bool redraw) {
  m_minimum = minimum;
  m_maximum = maximum;
  if (redraw) repaint();
}

void FRuler::SetTexts(const std::wstring& label, const std::wstring& tipTitle) {
  m_label = label;
  m_tipTitle = tipTitle;
}

void FRuler::SetStatistics(double minimum, double maximum, double mean) {
  m_statMin = minimum;
  m_statMax = maximum;
  m_statMean = mean;
  // One format serves all three numbers, chosen by the larger magnitude of the two extremes:
  // -2000000 and 5 put them all in exponent form, while exactly 1000000 keeps "%lf".
  m_numberFormat = std::max(std::fabs(minimum), std::fabs(maximum)) > kExponentFormAbove ? "%.6e" : "%lf";
  m_statisticsSet = true;
}

// Until SetStatistics has been called the title is the only line, so the initial zeros are never
// shown as real values.
std::vector<std::pair<std::wstring, std::uint32_t>> FRuler::TooltipLines() const {
  std::vector<std::pair<std::wstring, std::uint32_t>> lines{{m_tipTitle, kBlack}};
  if (!m_statisticsSet) return lines;
  const std::pair<curvano::TextId, double> stats[] = {
      {curvano::IDS_TIP_MIN, m_statMin}, {curvano::IDS_TIP_MAX, m_statMax}, {curvano::IDS_TIP_MEAN, m_statMean}};
  for (const auto& [id, value] : stats) {
    lines.emplace_back(curvano::ReplaceAll(curvano::Text(id), L"%s", curvano::FormatNumber(m_numberFormat.c_str(), value)),
                       kBlue);
  }
  return lines;
}

QString FRuler::TooltipText() const {
  // The pre style keeps the spaces of the texts and stops Qt from wrapping them, so lines break
  // only at the <br> put between them.
  QString html = QStringLiteral("<div style='white-space:pre'>");
  bool first = true;
  for (const auto& [text, color] : TooltipLines()) {
    if (!first) html += QStringLiteral("<br>");
    first = false;
    html += QStringLiteral("<span style='color:%1'>%2</span>").arg(curvano::ColorFromRef(color).name(), htmlEscaped(text));
  }
  return html + QStringLiteral("</div>");
}

// The sign is written separately because to_wstring gives no plus: 3 becomes "*e+3" and -2 becomes
// "*e-2". PaintRuler takes the empty text for 0 as nothing to draw.
std::wstring FRuler::ExponentLabel(int exponent) const {
  if (exponent == 0) return {};
  return std::wstring(L"*e") + (exponent < 0 ? L"-" : L"+") + std::to_wstring(std::abs(exponent));
}

std::wstring FRuler::TickLabel(double scaledValue) const {
  const std::wstring format = curvano::FixedFormat(m_decimals, false);
  return curvano::FormatNumber(std::string(format.begin(), format.end()).c_str(), scaledValue);
}

// The number of major ticks is bounded by the virtual GetMaxLabels, which measures the widget
// itself and not the span passed in. The start may be greater than the end, as it is for the
// vertical ruler.
FRuler::Graduation FRuler::ComputeGraduation(double screenStart, double screenEnd) const {
  Graduation graduation;
  const CAxisScale scale(screenStart, screenEnd, m_minimum, m_maximum);
  int count = 0;
  double step = 0.0, *screen = nullptr, *world = nullptr;
  scale.ComputeTicks(GetMaxLabels(), graduation.exponent, step, count, screen, world);
  // ComputeTicks hands over two arrays that this method must release; the owners free them on
  // every way out.
  std::unique_ptr<double[]> ownScreen(screen), ownWorld(world);
  const double decade = std::exp(graduation.exponent * std::log(10.0));
  for (int i = 0; i < count; ++i) {
    graduation.positions.push_back(static_cast<int>(screen[i]));
    graduation.values.push_back(world[i]);
    // Labels are scaled down by the decade while values keep world units: with exponent 3, a tick
    // at 2000 is labelled from 2.0.
    graduation.labels.push_back(TickLabel(world[i] * std::exp(-graduation.exponent * std::log(10.0))));
    // The step is in scaled units, hence the factor decade: step 0.5 and exponent 3 put minor
    // ticks at 1750 and 2250 around 2000. Taking both sides also covers the half steps before the
    // first and after the last major tick, and ContainsScreen drops those off the ruler. A
    // midpoint shared by two neighbours may be listed twice, which only redraws the same line.
    for (double half : {-step / 2, step / 2}) {
      const double minor = scale.ToScreen(world[i] + half * decade);
      if (scale.ContainsScreen(minor)) graduation.minorPositions.push_back(static_cast<int>(minor));
    }
  }
  graduation.exponentLabel = ExponentLabel(graduation.exponent);
  return graduation;
}

int FRuler::LabelCount(double available, double sampleWidth, int maxLabels) {
  // Written as negated comparisons so that NaN gives 0 as well, and the division below never sees
  // a zero width.
  if (!(sampleWidth > 0.0) || !(available > 0.0)) return 0;
  // The cap is applied before the cast, so a huge quotient cannot overflow the int. A length of
  // 200 over a width of 40 gives 5, 300 gives 7.5 and so 8, and 1000 gives 25, cut to 8.
  return static_cast<int>(std::min<double>(std::ceil(available / sampleWidth), maxLabels));
}

QString FRuler::SampleText(int decimals) {
  // The extra decimal makes the sample wider than a one-digit label, which leaves some space
  // between neighbouring labels.
  const std::wstring format = curvano::FixedFormat(decimals + 1, true);
  return curvano::ToQString(curvano::FormatNumber(std::string(format.begin(), format.end()).c_str(), 9.99));
}

void FRuler::mouseMoveEvent(QMouseEvent* event) {
  // The tip is shown once per visit of the pointer, not at each move. Texts or statistics changed
  // meanwhile appear after the pointer has left and come back, since leaveEvent clears the flag.
  if (!m_tipShown) {
    QToolTip::showText(event->globalPosition().toPoint(), TooltipText(), this);
    m_tipShown = true;
  }
  QWidget::mouseMoveEvent(event);
}

void FRuler::leaveEvent(QEvent* event) {
  m_tipShown = false;
  QToolTip::hideText();
  QWidget::leaveEvent(event);
}

void FRuler::PaintRuler(bool horizontal) {
  QPainter painter(this);
  const QRect r = rect();
  // The start margin is at the left or the top and the end margin at the right or the bottom,
  // whichever way the values run.
  const int s = m_startMargin, e = m_endMargin;
  painter.fillRect(r, palette().color(QPalette::Button));
  const int right = r.right(), bottom = r.bottom();
  // The raised strip: black along the bottom and up the right edge, white back along the top
  // and down the start.
  painter.setPen(Qt::black);
  if (horizontal) {
    painter.drawLine(s, bottom, right, bottom);
    painter.drawLine(right, bottom, right, r.top());
    painter.setPen(Qt::white);
    painter.drawLine(right, r.top(), s, r.top());
    painter.drawLine(s, r.top(), s, bottom);
  } else {
    painter.drawLine(r.left(), bottom, right, bottom);
    painter.drawLine(right, bottom, right, r.top() + s);
    painter.setPen(Qt::white);
    painter.drawLine(right, r.top() + s, r.left(), r.top() + s);
    painter.drawLine(r.left(), r.top() + s, r.left(), bottom);
  }
  const int thickness = horizontal ? r.height() : r.width();
  const int length = horizontal ? r.width() : r.height();
  // A ruler too thin or too short keeps its bare strip. With margins 15 and 0, a length of 20
  // stops here and 21 goes on.
  if (thickness < kThickness - 1 || s + e + 5 >= length) return;

  painter.setFont(curvano::RulerFont(horizontal ? kHorizontalFontHeight : kVerticalFontHeight, kFontWidth));
  painter.setPen(Qt::black);
  const QFontMetricsF metrics(painter.font());
  // Room kept for the exponent at the end where the maximum lies, estimated from a sample text;
  // tick labels stay out of it even when there is no exponent.
  const int cx = static_cast<int>(metrics.horizontalAdvance(QStringLiteral("e-10"))) + kExponentPadding;
  const double textHeight = metrics.height();
  // The vertical ruler passes its bottom first, so that the minimum lies there and values grow
  // upwards.
  const Graduation graduation = horizontal ? ComputeGraduation(r.left() + s, right - e) : ComputeGraduation(bottom - e, r.top() + s);
  for (size_t i = 0; i < graduation.positions.size(); ++i) {
    const int at = graduation.positions[i];
    const QString label = curvano::ToQString(graduation.labels[i]);
    const double width = metrics.horizontalAdvance(label);
    if (horizontal) {
      painter.drawLine(at, bottom, at, bottom - kMajorTick);
      // The tick is drawn in any case, its label only when it fits whole between the start margin
      // and the exponent's room. With s = 15 and a label 30 wide, a tick at 30 goes unlabelled and
      // one at 31 is labelled.
      if (at - width / 2 > s && at + width / 2 < right - cx) {
        painter.drawText(QPointF(at - width / 2, bottom - textHeight + metrics.ascent()), label);
      }
    } else {
      painter.drawLine(right, at, right - kMajorTick, at);
      // The label is turned by 90 degrees, so its width is measured along the height of the ruler.
      if (at + width / 2 < bottom && at - width / 2 > r.top() + s + cx) {
        curvano::DrawAlignedText(painter, right - textHeight + metrics.ascent(), at, label,
                                 curvano::TextAlign::BaselineCentre, 90.0);
      }
    }
  }
  for (int m : graduation.minorPositions) {
    if (horizontal) painter.drawLine(m, bottom, m, bottom - kMinorTick);
    else painter.drawLine(right, m, right - kMinorTick, m);
  }
  const QString exponentText = curvano::ToQString(graduation.exponentLabel);
  if (exponentText.isEmpty()) return;
  if (horizontal) {
    painter.drawText(QPointF(right - cx - 1, bottom - textHeight + metrics.ascent()), exponentText);
  } else {
    // The baseline starts below the top by the reserved room plus the offset, and the text runs
    // upwards from there.
    curvano::DrawAlignedText(painter, right - textHeight + metrics.ascent(), r.top() + cx + kVerticalExponentOffset,
                             exponentText, curvano::TextAlign::BaselineLeft, 90.0);
  }
}

FHRuler::FHRuler(QWidget* parent) : FRuler(parent) {}

int FHRuler::GetMaxLabels() const {
  // This must be the font PaintRuler sets for this direction, or the count would not match the
  // labels painted.
  const QFontMetricsF metrics(curvano::RulerFont(kHorizontalFontHeight, kFontWidth));
  return LabelCount(width() - m_endMargin - m_startMargin, metrics.horizontalAdvance(SampleText(m_decimals)));
}

int FHRuler::GetMaxLabelsFor(const QPaintDevice* device, const QRect& rect, int w, int h) const {
  const QFontMetricsF metrics(curvano::RulerFont(h, w, device), const_cast<QPaintDevice*>(device));
  // On a page the widget's margins do not apply; one font height is taken off the length instead.
  // The font is made for the device, so its metrics are in that device's units.
  return LabelCount(rect.width() - h, metrics.horizontalAdvance(SampleText(m_decimals)));
}

void FHRuler::paintEvent(QPaintEvent*) { PaintRuler(true); }

FVRuler::FVRuler(QWidget* parent) : FRuler(parent) {}

int FVRuler::GetMaxLabels() const {
  const QFontMetricsF metrics(curvano::RulerFont(kVerticalFontHeight, kFontWidth));
  // The labels run along the height, so their horizontal advance is what divides it.
  return LabelCount(height() - m_endMargin - m_startMargin, metrics.horizontalAdvance(SampleText(m_decimals)));
}

int FVRuler::GetMaxLabelsFor(const QPaintDevice* device, const QRect& rect, int w, int h) const {
  const QFontMetricsF metrics(curvano::RulerFont(h, w, device), const_cast<QPaintDevice*>(device));
  return LabelCount(rect.height() - h, metrics.horizontalAdvance(SampleText(m_decimals)));
}

void FVRuler::paintEvent(QPaintEvent*) { PaintRuler(false); }
