// Chart drawing: scales of the window, initial window and rulers, grid and axes, clipped
// curves, markers, min/max lines, display options, and the page layout on any paint device.
#include "curves/crbview.h"

#include "curves/axisscale.h"
#include "curves/datafile.h"
#include "curves/drawing.h"
#include "curves/markers.h"
#include "curves/ruler.h"
#include "curves/texts.h"
#include "curves/units.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// An ordinate span below this, on a chart of one curve, is widened by one unit each way.
constexpr double kFlatWindow = 1e-6;
// Legend entries show the display coefficient when it differs from 1 by more than this.
constexpr double kScaleShown = 1e-6;
// Page bands, as fractions of the width (tenths) and of the height (thirteenths).
constexpr double kTenths = 10.0, kThirteenths = 13.0;
// Subtitles longer than this use a smaller character height.
constexpr size_t kLongSourceText = 224;
// Legend font: smallest divisor of the cell height making the longest entry fit.
constexpr double kLegendCharWidth = 0.55;
constexpr double kLegendDivisorStep = 0.1;
constexpr const wchar_t* kProductNotice = L"Curvano - Torvik";

// Region codes of the clipper.
constexpr int kLeftCode = 8, kRightCode = 4, kBelowCode = 2, kAboveCode = 1;

// Multiplies before dividing and truncates towards zero: fraction(9.5, 1000, 10) is 950.
// Neighbouring bands that pass the same arguments get the same edge, so rounding opens no gap
// between them.
int fraction(double numerator, int size, double denominator) { return static_cast<int>(numerator * size / denominator); }

// A rectangle given by its edges, right and bottom exclusive as the page bands are given.
QRect band(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
// QRect::right() is the last pixel inside, so the exclusive edge has to be x plus width: band(0,
// 0, 100, 50) has right() 99, and this returns 100.
int rightOf(const QRect& r) { return r.x() + r.width(); }
int bottomOf(const QRect& r) { return r.y() + r.height(); }

// Each wide character is cut down to one char, so this suits plain ASCII such as number formats,
// not accented text.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring formatted(const std::wstring& format, const std::wstring& value) {
  return curvano::ReplaceAll(format, L"%s", value);
}

}  // namespace

// COLORREF keeps blue in the high byte, so 0xFF0000 is blue and not red. Curve indexes wrap round
// the table: index 13 would take the colour of index 0.
const std::array<COLORREF, 13> CCrbView::kPalette = {0xFF00FF, 0x00C000, 0xFF0000, 0xFF0080, 0xDCDC00,
                                                     0x808080, 0x404000, 0xD0E040, 0x8200F4, 0x808040,
                                                     0x004080, 0x0080FF, 0x71B33C};

CCrbView::CCrbView(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
  // widget itself, in the preview as well as on the chart.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Mouse moves are reported with no button held.
  setMouseTracking(true);
  m_options.SetDefaults();
  BuildMenu();
}

CCrbView::~CCrbView() = default;

// Refuses a null block or one beyond kMaxCurves and changes nothing then. The bare pointer is
// stored, so the block must live as long as the view uses it.
bool CCrbView::AddCurve(CDataBlock* curve, int dataKind, bool visible) {
  if (!curve || m_curveCount >= kMaxCurves) return false;
  m_curves[static_cast<size_t>(m_curveCount)] = curve;
  curve->SetShown(visible ? 1 : 0);
  // The first curve added as visible becomes the current one. While only hidden curves are added,
  // the index stays negative, which other methods read as no current curve.
  if (visible && m_currentCurve < 0) m_currentCurve = m_curveCount;
  m_dataKind = dataKind;
  // The marker switch belongs to the view and not to a curve, so the last curve added decides it,
  // whatever the sizes of the earlier ones.
  m_markers = curve->GetPointCount() <= kMarkerPointLimit;
  if (QAction* markers = MenuAction(ID_MARKERS)) markers->setChecked(m_markers);
  ++m_curveCount;
  return true;
}

// The painter serves only as a flag: without one, even the current curve gets its palette colour
// instead of the colour from the options.
COLORREF CCrbView::GetCurveColor(int i, const QPainter* painter) const {
  if (i == m_currentCurve && painter) return static_cast<COLORREF>(m_options.CurveColor);
  return kPalette[static_cast<size_t>(i) % kPalette.size()];
}

COLORREF CCrbView::GetDrawnCurveColor(int i) const {
  return i == m_currentCurve ? static_cast<COLORREF>(m_options.CurveColor) : kPalette[static_cast<size_t>(i) % kPalette.size()];
}

void CCrbView::SetPreview(bool on) {
  m_preview = on;
  update();
}

void CCrbView::ResetRulers() {
  // A preview ends as its own command ends it: the window is told (and gives back
  // "Synchronisation") and the command is unchecked.
  if (m_preview) {
    m_preview = false;
    if (QAction* preview = MenuAction(ID_PREVIEW)) preview->setChecked(false);
    Send(kMsgPreview, 1);
  }
  // Deleting a child widget also takes it off its parent. The pointers must then be null, because
  // CreateRulers returns at once while m_hRuler is set; once cleared, its next call fits the
  // window to the visible curves again.
  delete m_hRuler;
  delete m_vRuler;
  m_hRuler = nullptr;
  m_vRuler = nullptr;
}

// Screen ordinates grow downwards, so the vertical scale runs from the widget's height up to the
// ruler band: in a view 400 pixels high yMin lies at 400 and yMax at kRulerBand.
void CCrbView::UpdateScales() {
  const double w = width(), h = height();
  m_hScale = std::make_unique<CAxisScale>(kRulerBand, w, m_window.xMin, m_window.xMax);
  m_vScale = std::make_unique<CAxisScale>(h, kRulerBand, m_window.yMin, m_window.yMax);
}

void CCrbView::resizeEvent(QResizeEvent* event) {
  UpdateScales();
  QWidget::resizeEvent(event);
}

// An unchanged window costs no repaint. The test sits here and not in ApplyWindow, because
// CreateRulers must hand the range to new rulers even when the window stays the same.
void CCrbView::SetWindow(double xMin, double xMax, double yMin, double yMax) {
  if (xMin == m_window.xMin && xMax == m_window.xMax && yMin == m_window.yMin && yMax == m_window.yMax) return;
  ApplyWindow({xMin, xMax, yMin, yMax});
}

void CCrbView::ApplyWindow(const Window& window) {
  m_window = window;
  // The binding goes by position, so it depends on the members of Window being declared in this
  // order.
  const auto [xMin, xMax, yMin, yMax] = window;
  UpdateScales();
  if (m_vRuler) m_vRuler->SetRange(yMin, yMax, false);
  if (m_hRuler) m_hRuler->SetRange(xMin, xMax, false);
  if (m_vRuler) m_vRuler->update();
  if (m_hRuler) m_hRuler->update();
  update();
}

void CCrbView::GetWindow(double& xMin, double& xMax, double& yMin, double& yMax) const {
  xMin = m_window.xMin;
  xMax = m_window.xMax;
  yMin = m_window.yMin;
  yMax = m_window.yMax;
}

int CCrbView::VisibleCount() const {
  int visible = 0;
  for (int i = 0; i < m_curveCount; ++i) visible += m_curves[static_cast<size_t>(i)]->IsShown() ? 1 : 0;
  return visible;
}

// Builds both rulers on the first call and returns at once on later ones; they are created and
// deleted as a pair, so testing one is enough. The first call ends in ApplyWindow, so it replaces
// the window held until then by the range of the visible curves.
void CCrbView::CreateRulers() {
  if (m_hRuler) return;
  // Starts inverted so that the first visible curve replaces every bound through min and max.
  Window w{1e30, -1e30, 1e30, -1e30};
  for (int i = 0; i < m_curveCount; ++i) {
    const CDataBlock* curve = m_curves[static_cast<size_t>(i)];
    if (!curve->IsShown()) continue;
    double xMin, yMin, xMax, yMax;
    // The arguments go xMin, yMin, xMax, yMax, while Window holds both abscissas first; mixing the
    // two orders would compile without complaint.
    curve->GetRange(xMin, yMin, xMax, yMax, m_options.ZoomType != 0);
    w.xMin = std::min(w.xMin, xMin);
    w.xMax = std::max(w.xMax, xMax);
    w.yMin = std::min(w.yMin, yMin);
    w.yMax = std::max(w.yMax, yMax);
  }
  // Nothing visible, or only empty curves: a unit window rather than an inverted one.
  if (w.xMin > w.xMax) w.xMin = 0.0, w.xMax = 1.0;
  if (w.yMin > w.yMax) w.yMin = 0.0, w.yMax = 1.0;
  // A constant curve at 5 gets the window 4 to 6 instead of an empty span. The test counts hidden
  // curves too, so with two curves added a flat one is left as it is.
  if (m_curveCount == 1 && std::fabs(w.yMax - w.yMin) < kFlatWindow) {
    w.yMin -= 1.0;
    w.yMax += 1.0;
  }
  // The view is the parent, so Qt deletes the rulers with it unless ResetRulers has done so
  // before.
  m_hRuler = new FHRuler(this);
  m_vRuler = new FVRuler(this);
  m_hRuler->setObjectName(QStringLiteral("FHRuler"));
  m_vRuler->setObjectName(QStringLiteral("FVRuler"));
  m_hRuler->SetDecimals(m_options.YOnly ? 1 : m_options.DecimalNumber);
  m_vRuler->SetDecimals(m_options.DecimalNumber);
  // A child created after its parent is on screen stays hidden until it is shown explicitly.
  m_hRuler->show();
  m_vRuler->show();
  // Must follow the creation of the rulers, as it does nothing without them. This is how a curve
  // made current earlier gets its headings and statistics displayed.
  UpdateRulerTitles();
  ApplyWindow(w);
}

void CCrbView::UpdateRulerTitles() {
  if (!m_hRuler || m_currentCurve < 0) return;
  const CDataBlock* curve = m_curves[static_cast<size_t>(m_currentCurve)];
  double xMin, yMin, xMax, yMax;
  curve->GetRawRange(xMin, yMin, xMax, yMax);
  m_vRuler->SetStatistics(yMin, yMax, curve->GetMean());
  m_hRuler->SetTexts(curve->GetXHeading(), curve->GetXHeading());
  m_vRuler->SetTexts(curve->GetYHeading(), curve->GetYHeading());
}

void CCrbView::SetCurrentCurve(int index) {
  // Indexes outside the added curves are ignored, and choosing the same curve again causes no
  // repaint. Visibility is not tested, so a hidden curve can become current.
  if (index == m_currentCurve || index < 0 || index >= m_curveCount) return;
  m_currentCurve = index;
  UpdateRulerTitles();
  update();
}

void CCrbView::LayoutRulers() {
  CreateRulers();
  // isHidden reports whether the ruler itself was hidden. isVisible would also be false while the
  // parent is off screen and would give a shown ruler no thickness.
  const int vThickness = m_vRuler->isHidden() ? 0 : m_vRuler->GetThickness();
  const int hThickness = m_hRuler->isHidden() ? 0 : m_hRuler->GetThickness();
  m_vRuler->setGeometry(0, 0, vThickness, height());
  m_hRuler->setGeometry(0, 0, width(), hThickness);
}

// The preview paints the printed page scaled to the widget. Otherwise the layers go down in order:
// frame, grid, curves, cursor, rubber rectangle. The last two use XOR and need the finished chart
// beneath them.
void CCrbView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_preview) {
    painter.fillRect(rect(), Qt::white);
    DrawPage(painter, width(), height(), true);
    return;
  }
  const QRect plot = band(kRulerBand, kRulerBand, width(), height());
  // Kept for DrawMarker, which takes the top and bottom of the cursor line from it.
  m_plotArea = plot;
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.fillRect(rect(), Qt::white);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk by
  // one to keep the frame inside the plot.
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  // On the first paint this creates the rulers, which sets the window and the scales. It has to
  // precede DrawGrid, which takes its clip limits from those scales before anything else.
  LayoutRulers();
  DrawGrid(painter, plot, false, false);
  DrawCurves(painter, plot, false);
  if (m_cursorPoint >= 0 && m_currentCurve >= 0) {
    // The chart has just been repainted, so no old cursor line is left. Without this reset
    // DrawMarker would try to erase one by XOR and so draw a stray line instead.
    m_cursorLineDrawn = false;
    DrawMarkerAtPoint(painter, m_currentCurve, m_cursorPoint, true);
  }
  if (m_buttonDown && m_dragMoved && m_mouseMode == 0) {
    // The rubber rectangle, in XOR with white as it is drawn over the chart.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // White in XOR inverts the pixels beneath, so the rectangle shows on any colour.
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rubber.normalized());
  }
}

// A negative point removes the cursor, since paintEvent then skips it.
void CCrbView::SetCursorPoint(std::int64_t point) {
  m_cursorPoint = point;
  update();
}

// The limits are held in world coordinates and go stale when the scales change, so DrawGrid and
// DrawCurves set them again on entry. The lower screen edge gives the smaller ordinate. Both
// scales must exist.
void CCrbView::SetClipWindow(const QRect& rect) {
  m_clipLeft = m_hScale->ToWorld(rect.x());
  m_clipRight = m_hScale->ToWorld(rightOf(rect));
  m_clipBottom = m_vScale->ToWorld(bottomOf(rect));
  m_clipTop = m_vScale->ToWorld(rect.y());
}

// Cohen-Sutherland clipping, which moves the ends in place. In a window of 0 to 10 both ways, (-5,
// 0)-(5, 10) becomes (0, 5)-(5, 10). When it returns false the ends may already have been moved,
// so the caller must not use them.
bool CCrbView::ClipSegment(double& x1, double& y1, double& x2, double& y2) const {
  // A point on the boundary counts as inside. A bit shared by both ends means that both lie beyond
  // the same edge, so the segment cannot cross the window.
  auto code = [&](double x, double y) {
    int c = 0;
    if (x < m_clipLeft) c |= kLeftCode;
    else if (x > m_clipRight) c |= kRightCode;
    if (y < m_clipBottom) c |= kBelowCode;
    else if (y > m_clipTop) c |= kAboveCode;
    return c;
  };
  // Moves the end (x, y) of the segment from the other end onto the boundary of its highest
  // region bit, until it lies inside; false when the segment misses the window.
  auto clipEnd = [&](double& x, double& y, double ox, double oy) {
    for (int c = code(x, y); c != 0; c = code(x, y)) {
      // Tested again after each move, because a segment passing a corner shares a bit only once it
      // is cut. With a window of 0 to 10, (-5, 8)-(5, 18) first moves to (0, 13), which is above
      // like its other end, and is rejected.
      if (c & code(ox, oy)) return false;
      double nx = x, ny = y;
      // The divisor cannot be zero: the other end does not have this bit, so it lies on the inner
      // side of the edge or on it.
      if (c & kLeftCode) nx = m_clipLeft, ny = y + (oy - y) * (m_clipLeft - x) / (ox - x);
      else if (c & kRightCode) nx = m_clipRight, ny = y + (oy - y) * (m_clipRight - x) / (ox - x);
      else if (c & kBelowCode) ny = m_clipBottom, nx = x + (ox - x) * (m_clipBottom - y) / (oy - y);
      else ny = m_clipTop, nx = x + (ox - x) * (m_clipTop - y) / (oy - y);
      // Finite but huge coordinates can overflow in the interpolation. A NaN compares false with
      // every limit and so gets code 0, which would pass for a point inside.
      if (!std::isfinite(nx) || !std::isfinite(ny)) return false;
      x = nx, y = ny;
    }
    return true;
  };
  // For the same reason non-finite input is refused first. In a curve, such a point leaves a gap
  // on both sides of it.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  if (code(x1, y1) & code(x2, y2)) return false;
  // The second end is cut against the first one as already moved; it still lies on the same line,
  // so the result is the same segment.
  return clipEnd(x1, y1, x2, y2) && clipEnd(x2, y2, x1, y1);
}

// Takes world coordinates. Clipping comes before the conversion to pixels, so that points far
// outside a zoomed window do not produce values too large for int.
void CCrbView::DrawClippedSegment(QPainter& painter, double x1, double y1, double x2, double y2) {
  if (!ClipSegment(x1, y1, x2, y2)) return;
  painter.drawLine(static_cast<int>(m_hScale->ToScreen(x1)), static_cast<int>(m_vScale->ToScreen(y1)),
                   static_cast<int>(m_hScale->ToScreen(x2)), static_cast<int>(m_vScale->ToScreen(y2)));
}

// Draws the screen grid and the page grid with the same code. On a page, m_tickLabelHeight must
// already hold the page's label height, which DrawAxisLabels sets for axis 0; it decides how many
// ticks fit.
void CCrbView::DrawGrid(QPainter& painter, const QRect& rect, bool page, bool print) {
  painter.save();
  const QPen gridPen = curvano::MakePen(m_options.GridPenStyle, 1, m_options.GridColor);
  const QPen axisPen = curvano::MakePen(m_options.AxisPenStyle, 1, m_options.AxisColor);
  const QPen minMaxPen = curvano::MakePen(m_options.MinMaxPenStyle, 1, m_options.MinMaxColor);
  painter.setPen(gridPen);
  painter.setBackgroundMode(Qt::TransparentMode);
  // On screen, paintEvent has already drawn the frame.
  if (page && m_hScale && m_vScale) painter.drawRect(rect);
  SetClipWindow(rect);
  CreateRulers();

  for (int axis = 0; axis < 2; ++axis) {
    const bool vertical = axis == 0;  // vertical grid lines first, along the abscissa
    const FRuler* ruler = vertical ? static_cast<const FRuler*>(m_hRuler) : m_vRuler;
    const CAxisScale& scale = vertical ? *m_hScale : *m_vScale;
    const int h = static_cast<int>(std::fabs(m_tickLabelHeight));
    // The screen ruler knows its own capacity. A page depends on the paint device and the letter
    // height, so the count is worked out for that device.
    const int n = page ? ruler->GetMaxLabelsFor(painter.device(), rect, 0, h) : ruler->GetMaxLabels();
    int exponent = 0, count = 0;
    double step = 0.0, *screen = nullptr, *world = nullptr;
    scale.ComputeTicks(n, exponent, step, count, screen, world);
    // ComputeTicks hands over two arrays for the caller to free; these owners release them at the
    // end of the pass.
    std::unique_ptr<double[]> ownScreen(screen), ownWorld(world);
    painter.setPen(gridPen);
    for (int i = 0; i < count; ++i) {
      // The tick comes as a screen position and is turned back into world coordinates, which
      // DrawClippedSegment expects.
      const double at = scale.ToWorld(screen[i]);
      if (vertical) DrawClippedSegment(painter, at, m_clipBottom, at, m_clipTop);
      else DrawClippedSegment(painter, m_clipLeft, at, m_clipRight, at);
    }
    painter.setPen(axisPen);
    // The axis is the line at zero; clipping drops it when the window does not contain zero.
    if (vertical) DrawClippedSegment(painter, 0.0, m_clipBottom, 0.0, m_clipTop);
    else DrawClippedSegment(painter, m_clipLeft, 0.0, m_clipRight, 0.0);
  }

  // Counts the curves added, not those shown: a second curve, even hidden, suppresses these lines.
  if (m_curveCount == 1 && m_options.ShowMinmax) {
    const CDataBlock& curve = *m_curves[0];
    double xMin, yMin, xMax, yMax;
    curve.GetRawRange(xMin, yMin, xMax, yMax);
    painter.setPen(minMaxPen);
    for (double y : {yMin, curve.GetMean(), yMax}) DrawClippedSegment(painter, m_clipLeft, y, m_clipRight, y);
    // The preview passes print as true, so it shows the labels as the printed page does.
    if (print && m_options.PrintMinmax) DrawMinMaxLabels(painter, curve);
  }
  painter.restore();
}

void CCrbView::DrawMinMaxLabels(QPainter& painter, const CDataBlock& curve) {
  double xMin, yMin, xMax, yMax;
  curve.GetRawRange(xMin, yMin, xMax, yMax);
  painter.setFont(curvano::ChartFont(0.7 * std::fabs(m_tickLabelHeight)));
  // Text drawn in opaque mode gets a white ground, which masks the line running behind the label.
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  const std::string number = narrow(curvano::FixedFormat(m_options.PrinterDecimalNumber, true));
  const struct {
    double y;
    curvano::TextId id;
    // Position of the label along the line, as a share of its clipped length. The three differ, so
    // labels stay apart sideways even when the levels nearly coincide: on a plot 800 wide they
    // stand 200, 600 and 400 from its left edge.
    double at;
  } lines[] = {{yMin, curvano::IDS_MIN_LABEL, 0.25}, {yMax, curvano::IDS_MAX_LABEL, 0.75},
               {curve.GetMean(), curvano::IDS_MEAN_LABEL, 0.5}};
  for (const auto& line : lines) {
    double x1 = m_clipLeft, y1 = line.y, x2 = m_clipRight, y2 = line.y;
    // A level outside the window has no line, so it gets no label.
    if (!ClipSegment(x1, y1, x2, y2)) continue;
    const double x = m_hScale->ToScreen(x1 + (x2 - x1) * line.at);
    const QString text = curvano::ToQString(
        formatted(curvano::Text(line.id), curvano::FormatNumber(number.c_str(), line.y)));
    curvano::DrawAlignedText(painter, x, m_vScale->ToScreen(line.y), text, curvano::TextAlign::BaselineCentre);
  }
  painter.setBackgroundMode(Qt::TransparentMode);
}

// The display coefficient acts on the ordinate alone. The indexes are not checked here, so callers
// must pass valid ones.
void CCrbView::GetCurvePoint(int curve, std::int64_t i, double& x, double& y, bool withScale) const {
  const CDataBlock* block = m_curves[static_cast<size_t>(curve)];
  block->GetPoint(i, x, y);
  if (withScale) y *= block->GetScale();
}

void CCrbView::DrawCurves(QPainter& painter, const QRect& rect, bool print) {
  painter.save();
  SetClipWindow(rect);
  const int visible = VisibleCount();
  for (int i = 0; i < m_curveCount; ++i) {
    const CDataBlock* curve = m_curves[static_cast<size_t>(i)];
    if (!curve->IsShown()) continue;
    // The current curve is thickened just when it needs telling apart: several curves are visible
    // and no markers point it out.
    const int width = (!m_markers && visible > 1 && i == m_currentCurve) ? 3 : 1;
    painter.setPen(curvano::MakePen(m_options.CurvePenStyle, width, GetCurveColor(i, &painter)));
    double px = 0.0, py = 0.0;
    for (std::int64_t j = 0; j < curve->GetPointCount(); ++j) {
      double x, y;
      GetCurvePoint(i, j, x, y, true);
      // Each segment is clipped by itself, so a line leading to a point outside still reaches the
      // edge of the plot. The first point has no predecessor; a curve of one point shows as a
      // marker at most.
      if (j > 0) DrawClippedSegment(painter, px, py, x, y);
      px = x, py = y;
    }
    // Markers go to the current curve alone, and on a page only when it is the one visible curve.
    // They follow the whole line, so that they lie on top of it.
    if (!m_markers || i != m_currentCurve || (visible != 1 && print)) continue;
    for (std::int64_t j = 0; j < curve->GetPointCount(); ++j) {
      double x, y;
      GetCurvePoint(i, j, x, y, true);
      const QPoint centre(static_cast<int>(m_hScale->ToScreen(x)), static_cast<int>(m_vScale->ToScreen(y)));
      // The centre decides, so a marker near the edge may stick out of the plot a little.
      if (rect.contains(centre)) DrawMarker(painter, centre, false);
    }
  }
  painter.restore();
}

// An ordinary marker leaves no state behind. A selected one also moves the cursor line: it erases
// the previous line, draws the new one and remembers the place for the next call.
void CCrbView::DrawMarker(QPainter& painter, QPoint centre, bool selected) {
  const bool hollow = IsHollowMarker(m_options.MarkerShape);
  auto drawShape = [&](QPoint at, COLORREF color) {
    painter.setPen(curvano::MakePen(0, 1, color));
    // A hollow shape is filled with white, not left empty, so the curve does not show through it.
    painter.setBrush(hollow ? QColor(Qt::white) : curvano::ColorFromRef(color));
    DrawMarkerShape(painter, m_options.MarkerShape, at, m_options.MarkerSize);
  };
  const COLORREF normal = static_cast<COLORREF>(m_options.MarkerOffColor);
  const COLORREF chosen = static_cast<COLORREF>(m_options.MarkerOnColor);
  painter.save();
  if (!selected) {
    if (m_markers) drawShape(centre, normal);
    painter.restore();
    return;
  }
  // The cursor line is drawn by XOR with the selection's colour inverted: drawn twice at the
  // same place it disappears.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // On white, XOR with the inverted colour gives the colour itself: for 0x0000FF the pen is
  // 0xFFFF00, and 0xFFFFFF XOR 0xFFFF00 is 0x0000FF. The mask clears the high byte, which is no
  // part of the colour.
  painter.setPen(curvano::MakePen(0, 1, ~chosen & 0xFFFFFFu));
  const int top = m_plotArea.top(), bottom = m_plotArea.bottom();
  if (m_cursorLineDrawn) painter.drawLine(m_lastSelected.x(), top, m_lastSelected.x(), bottom);
  painter.drawLine(centre.x(), top, centre.x(), bottom);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (m_markers) {
    // Marker shapes are painted normally and cannot be erased by XOR, so the previous point is
    // painted over in the ordinary colour.
    if (m_cursorLineDrawn) drawShape(m_lastSelected, normal);
    drawShape(centre, chosen);
  }
  m_lastSelected = centre;
  m_cursorLineDrawn = true;
  painter.restore();
}

void CCrbView::DrawMarkerAtPoint(QPainter& painter, int curve, std::int64_t point, bool selected) {
  if (curve != m_currentCurve || curve < 0 || !m_hScale || !m_vScale) return;
  // A cursor point kept from a longer curve may lie past the end of this one; it is then ignored.
  if (point < 0 || point >= m_curves[static_cast<size_t>(curve)]->GetPointCount()) return;
  double x, y;
  GetCurvePoint(curve, point, x, y, true);
  DrawMarker(painter, QPoint(static_cast<int>(m_hScale->ToScreen(x)), static_cast<int>(m_vScale->ToScreen(y))), selected);
}

// Takes over the options and converts the units of the curves without touching the window. Without
// a catalogue the units stay as they are.
void CCrbView::ApplyOptions(const CConfigStruct& options) {
  m_options = options;
  if (m_hRuler) m_hRuler->SetDecimals(m_options.YOnly ? 1 : m_options.DecimalNumber);
  if (m_vRuler) m_vRuler->SetDecimals(m_options.DecimalNumber);
  if (m_catalogue) {
    // The first preferred unit, in the options' order, of the quantity the unit belongs to,
    // by its short name: the options may hold either form, the headings show the short one.
    auto preferred = [&](const std::wstring& unit, bool& groupFound) -> std::wstring {
      const CUnitGroup* group = m_catalogue->FindGroup(unit);
      // An empty result has two meanings, which the flag separates: the unit belongs to no known
      // group, or its group holds none of the preferred units. The caller treats an ordinate
      // without a group as composite.
      groupFound = group != nullptr;
      if (!group) return {};
      for (int k = 0; k < CConfigStruct::kUnitCount; ++k) {
        if (const CUnit* found = group->FindUnit(m_options.Unit(k))) return found->GetName();
      }
      return {};
    };
    for (int j = 0; j < m_curveCount; ++j) {
      CDataBlock* curve = m_curves[static_cast<size_t>(j)];
      bool xGroup = false, yGroup = false;
      const std::wstring xUnit = preferred(curve->GetXUnit(), xGroup);
      const std::wstring yUnit = preferred(curve->GetYUnit(), yGroup);
      const std::wstring newX = xUnit.empty() ? curve->GetXUnit() : xUnit;
      if (yGroup) {
        // A unit without a preferred replacement is passed back unchanged, and nothing is set when
        // neither axis has one.
        if (!xUnit.empty() || !yUnit.empty()) curve->SetUnits(newX, yUnit.empty() ? curve->GetYUnit() : yUnit);
        continue;
      }
      // A composite ordinate: references "#k" to earlier curves take their headings and factors.
      std::wstring heading = curve->GetYHeadingTemplate();
      double factor = 1.0;
      // Only earlier curves are looked up, since this loop has already given them their new
      // headings and factors. Going from the template rather than the last heading keeps the
      // references available for the next change of options.
      for (int k = 0; k < j; ++k) {
        const std::wstring reference = L"#" + std::to_wstring(k);
        if (heading.find(reference) == std::wstring::npos) continue;
        heading = curvano::ReplaceAll(heading, reference, m_curves[static_cast<size_t>(k)]->GetYHeading());
        // The factors multiply: references to curves with factors 2 and 10 give 20.
        factor *= m_curves[static_cast<size_t>(k)]->GetYFactor();
      }
      curve->SetYFactor(factor);
      curve->SetXUnit(newX, heading);
    }
  }
  update();
}

// ------------------------------------------------------------------------------ page layout

double CCrbView::PageMarkerFactor(int width, int height) const {
  // Half the ratio of the shorter sides: a page of 2000 by 3000 and a view of 500 by 400 give 2000
  // * 0.5 / 400 = 2.5. The parameters hide the widget's own methods, hence this->.
  const int client = std::min(this->width(), this->height());
  if (client <= 0) return 1.0;
  return std::min(width, height) * 0.5 / client;
}

std::wstring CCrbView::VerticalAxisTitle(int exponent) const {
  const std::wstring label = m_curveCount >= 2 ? L"Unités" : (m_vRuler ? m_vRuler->GetLabel() : L"");
  if (exponent == 0) return m_vRuler ? m_vRuler->GetLabel() : L"";
  std::wstring title = formatted(curvano::Text(curvano::IDS_AXIS_TITLE_EXPONENT), label);
  // The sign is written out in both directions, so 3 gives "+3" and -2 gives "-2". The placeholder
  // is replaced as text and never reaches printf.
  return curvano::ReplaceAll(title, L"%+d", (exponent < 0 ? L"-" : L"+") + std::to_wstring(std::abs(exponent)));
}

// Comparing with the first curve is enough: if none differs from it, they are all equal. Hidden
// curves count as well.
bool CCrbView::MultipleSources() const {
  for (int i = 1; i < m_curveCount; ++i) {
    if (m_curves[static_cast<size_t>(i)]->GetSourceName() != m_curves[0]->GetSourceName()) return true;
  }
  return false;
}

std::wstring CCrbView::LegendText(int i, bool multipleSources) const {
  const CDataBlock* curve = m_curves[static_cast<size_t>(i)];
  std::wstring text = multipleSources ? L"[" + curve->GetSourceName() + L"] " + curve->GetName() : curve->GetName();
  // A curve named "Force" with a coefficient of 2.5 reads "Force <x 2.50>", preceded by its source
  // in brackets when the sources differ.
  if (std::fabs(curve->GetScale() - 1.0) > kScaleShown) text += L" <x " + curvano::FormatNumber("%.2lf", curve->GetScale()) + L">";
  return text;
}

std::vector<CCrbView::LegendEntry> CCrbView::PageLegend(int width, int height) const {
  std::vector<LegendEntry> entries;
  const int visible = VisibleCount();
  // A single curve has no legend, since DrawTitles uses the same band for its source text. The
  // test for no visible curve also keeps the row count below from being zero.
  if (m_curveCount < 2 || visible == 0) return entries;
  const QRect area = band(fraction(0.5, width, kTenths), fraction(0.7, height, kThirteenths),
                          fraction(9.5, width, kTenths), fraction(1.7, height, kThirteenths));
  // Two columns, rounded up: five visible curves need three rows.
  const int rows = (visible + 1) / 2;
  const int cellWidth = area.width() / 2, cellHeight = area.height() / rows;
  const bool multiple = MultipleSources();
  int k = 0;
  for (int i = 0; i < m_curveCount; ++i) {
    if (!m_curves[static_cast<size_t>(i)]->IsShown()) continue;
    // k counts the visible curves alone, so hidden ones leave no empty cell. Entries fill row by
    // row: k = 3 is the right cell of the second row.
    const QRect cell(area.x() + (k % 2) * cellWidth, area.y() + (k / 2) * cellHeight, cellWidth, cellHeight);
    entries.push_back({i, LegendText(i, multiple), cell});
    ++k;
  }
  return entries;
}

// Breaks text into lines of at most width characters. With width 5, "abc defgh" gives the piece
// "abc de", is cut at the blank into "abc", and goes on with "defgh". Empty text gives no lines.
std::vector<std::wstring> CCrbView::WrapText(const std::wstring& text, int width) {
  std::vector<std::wstring> lines;
  // At least one character per line, or a cut at the width would not advance and the loop would
  // not end.
  const size_t a = static_cast<size_t>(std::max(1, width));
  for (size_t pos = 0; pos < text.size();) {
    // One character more than fits, so that a blank right after a full line is seen: "abcde fgh"
    // at width 5 yields "abcde" whole.
    const std::wstring piece = text.substr(pos, a + 1);
    std::wstring line;
    if (piece.size() < a + 1) {
      line = piece;
      pos = text.size();
    } else {
      // The last blank or '>' of the piece ends the line and is dropped; a piece without
      // either is cut at the width.
      const size_t cut = piece.find_last_of(L" >");
      if (cut == std::wstring::npos) {
        line = piece.substr(0, a);
        pos += a;
      } else {
        line = piece.substr(0, cut);
        pos += cut + 1;
      }
    }
    // A blank at the start of a piece gives an empty line, which is dropped; the position has
    // still moved past the blank.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void CCrbView::DrawAxisLabels(QPainter& painter, const QRect& area, int axis) {
  CreateRulers();
  painter.save();
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(Qt::black);
  // The rulers on screen are borrowed to work out the page's label count with the printer's
  // decimals, so their own settings are saved here and put back at the end.
  const int hDecimals = m_hRuler->GetDecimals(), vDecimals = m_vRuler->GetDecimals();
  if (!m_options.YOnly) m_hRuler->SetDecimals(m_options.PrinterDecimalNumber);
  m_vRuler->SetDecimals(m_options.PrinterDecimalNumber);
  const int decimals = axis == 0 && m_options.YOnly ? 2 : m_options.PrinterDecimalNumber;
  const std::string number = narrow(curvano::FixedFormat(decimals, true));
  const CAxisScale* scale = axis == 0 ? m_hScale.get() : m_vScale.get();
  if (scale) {
    if (axis == 0) {
      // Axis 0 sets both heights, and axis 1, the grid and the min/max labels reuse them, so it
      // must be drawn first. A band 100 high gives 20 and 25; they are stored negative, and
      // readers take the absolute value.
      m_tickLabelHeight = -(area.height() / 5.0);
      m_axisTitleHeight = -(area.height() * 0.25);
    }
    const int tickHeight = static_cast<int>(std::fabs(m_tickLabelHeight));
    const FRuler* ruler = axis == 0 ? static_cast<const FRuler*>(m_hRuler) : m_vRuler;
    const int n = ruler->GetMaxLabelsFor(painter.device(), area, 0, tickHeight);
    int exponent = 0, count = 0;
    double step = 0.0, *screen = nullptr, *world = nullptr;
    scale->ComputeTicks(n, exponent, step, count, screen, world);
    std::unique_ptr<double[]> ownScreen(screen), ownWorld(world);
    // Ten to the power of minus the exponent, the part that the title carries: with exponent 3, a
    // tick at 2000 is labelled 2.
    const double unscale = std::exp(-exponent * std::log(10.0));
    painter.setFont(curvano::ChartFont(std::fabs(m_axisTitleHeight), true));
    if (axis == 0) {
      std::wstring title = m_hRuler->GetLabel();
      if (exponent != 0) {
        title = curvano::ReplaceAll(formatted(curvano::Text(curvano::IDS_AXIS_TITLE_EXPONENT), title), L"%+d",
                                    (exponent < 0 ? L"-" : L"+") + std::to_wstring(std::abs(exponent)));
      }
      curvano::DrawAlignedText(painter, area.x() + area.width() / 2.0, bottomOf(area), curvano::ToQString(title),
                               curvano::TextAlign::BottomCentre);
      painter.setFont(curvano::ChartFont(tickHeight));
      for (int i = 0; i < count; ++i) {
        const QString label = curvano::ToQString(curvano::FormatNumber(number.c_str(), world[i] * unscale));
        // Tick labels stand two letter heights below the top of the band, leaving its lower part
        // for the title: at 40 and 100 in a band 100 high.
        curvano::DrawAlignedText(painter, screen[i], area.y() + 2.0 * tickHeight, label, curvano::TextAlign::BaselineCentre);
      }
    } else {
      curvano::DrawAlignedText(painter, area.x(), area.y() + area.height() / 2.0,
                               curvano::ToQString(VerticalAxisTitle(exponent)), curvano::TextAlign::BottomCentre, 90.0);
      painter.setFont(curvano::ChartFont(tickHeight));
      const double half = QFontMetricsF(painter.font()).height() / 2.0;
      for (int i = 0; i < count; ++i) {
        const QString label = curvano::ToQString(curvano::FormatNumber(number.c_str(), world[i] * unscale));
        curvano::DrawAlignedText(painter, rightOf(area) - half, screen[i], label, curvano::TextAlign::BaselineCentre, 90.0);
      }
    }
  }
  m_hRuler->SetDecimals(hDecimals);
  m_vRuler->SetDecimals(vDecimals);
  painter.restore();
}

void CCrbView::DrawLegendCell(QPainter& painter, int curve, int longest, const QRect& cell, const std::wstring& text) {
  const double w = cell.width(), h = cell.height();
  // Raises the divisor until the longest entry fits. A cell of 400 by 40 with 30 characters needs
  // 660 / d below 400: 1.6 gives 412.5, 1.7 gives 388, so letters are about 23.5 high. The bound
  // of 1000 ends the loop when the cell has no width.
  double d = 1.0;
  while (!(w > longest * kLegendCharWidth * h / d) && d < 1000.0) d += kLegendDivisorStep;
  const double charHeight = h / d, s = charHeight / 2.0;
  const int bottom = bottomOf(cell);
  // The colour sample is 2s wide and the text starts at 3s, which leaves a gap of s. Passing the
  // painter gives the current curve the same colour as in DrawCurves.
  painter.fillRect(QRectF(cell.x(), bottom - s, 2 * s, s), curvano::ColorFromRef(GetCurveColor(curve, &painter)));
  painter.setFont(curvano::ChartFont(charHeight));
  painter.setPen(Qt::black);
  curvano::DrawAlignedText(painter, cell.x() + 3 * s, bottom, curvano::ToQString(text), curvano::TextAlign::BaselineLeft);
}

void CCrbView::DrawTitles(QPainter& painter, int width, int height) {
  if (m_curveCount == 0) return;
  const QRect titleBand = band(fraction(1.5, width, kTenths), fraction(0.2, height, kThirteenths),
                               fraction(8.5, width, kTenths), fraction(0.7, height, kThirteenths));
  const CDataBlock& first = *m_curves[0];
  const std::wstring source = MultipleSources() ? L"Etudes multiples" : first.GetSourceName();
  painter.setPen(Qt::black);
  painter.setFont(curvano::ChartFont(titleBand.height() / 2.0));
  curvano::DrawAlignedText(painter, titleBand.x() + titleBand.width() / 2.0, bottomOf(titleBand),
                           curvano::ToQString(first.GetTitle() + L" [" + source + L"]"), curvano::TextAlign::BottomCentre);

  // The same band as in PageLegend: one curve puts its source text here, several put their legend.
  // The two sets of fractions must stay equal.
  const QRect sub = band(fraction(0.5, width, kTenths), fraction(0.7, height, kThirteenths),
                         fraction(9.5, width, kTenths), fraction(1.7, height, kThirteenths));
  if (m_curveCount == 1) {
    const std::wstring& text = first.GetSourceText();
    const double charHeight = sub.height() / (text.size() <= kLongSourceText ? 4.0 : 6.0);
    painter.setFont(curvano::ChartFont(charHeight));
    const QFontMetricsF metrics(painter.font());
    const double centre = sub.x() + sub.width() / 2.0;
    if (metrics.horizontalAdvance(curvano::ToQString(text)) > sub.width()) {
      // The width of an 'o' stands for the average letter, so the line length is an estimate. The
      // minimum of 1.0 prevents a division by zero.
      const int perLine = static_cast<int>(sub.width() / std::max(1.0, metrics.horizontalAdvance(QChar('o'))));
      const std::vector<std::wstring> lines = WrapText(text, perLine);
      // Up to three lines start one row lower, which centres them better: in a band 100 high with
      // letters of 25, two lines end at 50 and 75 from its top.
      double y = sub.y() + charHeight * (lines.size() > 3 ? 1 : 2);
      for (const std::wstring& line : lines) {
        curvano::DrawAlignedText(painter, centre, y, curvano::ToQString(line), curvano::TextAlign::BottomCentre);
        y += charHeight;
      }
    } else {
      curvano::DrawAlignedText(painter, centre, sub.y() + sub.height() / 2.0, curvano::ToQString(text),
                               curvano::TextAlign::BottomCentre);
    }
    return;
  }
  const std::vector<LegendEntry> legend = PageLegend(width, height);
  int longest = 0;
  // The longest entry goes to all cells, so the whole legend uses one letter height.
  for (const LegendEntry& entry : legend) longest = std::max(longest, static_cast<int>(entry.text.size()));
  for (const LegendEntry& entry : legend) DrawLegendCell(painter, entry.curve, longest, entry.cell, entry.text);
}

void CCrbView::DrawFooter(QPainter& painter, int width, int height) {
  const QRect footer = band(fraction(1, width, kTenths), fraction(12.5, height, kThirteenths), fraction(9, width, kTenths), height);
  // A time set beforehand makes the footer repeatable; otherwise it shows the moment of drawing,
  // which in the preview changes with each repaint.
  const QDateTime when = m_footerTime.isValid() ? m_footerTime : QDateTime::currentDateTime();
  const std::wstring date = when.toString(QStringLiteral("dd/MM/")).toStdWString() + L"20" +
                            when.toString(QStringLiteral("yy")).toStdWString();
  const std::wstring time = when.toString(QStringLiteral("hh:mm:ss")).toStdWString();
  const std::wstring line = L"* " + std::wstring(kProductNotice) + L" * Document créé le " + date + L" à " + time + L" *";
  painter.setPen(Qt::black);
  painter.setFont(curvano::ChartFont(footer.height() / 3.0, true));
  curvano::DrawAlignedText(painter, footer.x() + footer.width() / 2.0, bottomOf(footer), curvano::ToQString(line),
                           curvano::TextAlign::BottomCentre);
}

void CCrbView::DrawPage(QPainter& painter, int width, int height, bool print) {
  if (width <= 0 || height <= 0) return;
  // Must come before the scales are exchanged: a first call rebuilds the scales for the widget and
  // would overwrite those of the page. The later calls inside the drawing methods then return at
  // once.
  CreateRulers();
  // The drawing methods read the scales from the members, so the page's scales take their place
  // and the window's are set aside. Any exit added before the end must put them back, or the chart
  // would be left with page coordinates.
  std::unique_ptr<CAxisScale> windowH = std::move(m_hScale), windowV = std::move(m_vScale);
  // These fractions repeat those of the plot band below and must change with them. On a page of
  // 1000 by 1300 the plot covers 100 to 900 across and 200 to 1150 down.
  m_hScale = std::make_unique<CAxisScale>(fraction(1, width, kTenths), fraction(9, width, kTenths), m_window.xMin,
                                          m_window.xMax);
  m_vScale = std::make_unique<CAxisScale>(fraction(11.5, height, kThirteenths), fraction(2, height, kThirteenths),
                                          m_window.yMin, m_window.yMax);
  painter.save();
  // The labels precede the grid because they set the letter height from which DrawGrid works out
  // its number of ticks, and axis 0 precedes axis 1 for the same reason.
  DrawAxisLabels(painter, band(fraction(1, width, kTenths), fraction(11.5, height, kThirteenths),
                               fraction(9, width, kTenths), fraction(12.5, height, kThirteenths)), 0);
  DrawAxisLabels(painter, band(fraction(0.5, width, kTenths), fraction(2, height, kThirteenths),
                               fraction(1, width, kTenths), fraction(11.5, height, kThirteenths)), 1);
  const QRect plot = band(fraction(1, width, kTenths), fraction(2, height, kThirteenths), fraction(9, width, kTenths),
                          fraction(11.5, height, kThirteenths));
  // DrawGrid draws the frame with drawRect, which would fill the plot with whatever brush is set.
  painter.setBrush(Qt::NoBrush);
  DrawGrid(painter, plot, true, print);
  const int markerSize = m_options.MarkerSize;
  // DrawCurves reads the marker size from the options, so the enlarged size is put there for that
  // one call and the user's value is restored right after.
  if (print) m_options.MarkerSize = static_cast<int>(markerSize * PageMarkerFactor(width, height));
  DrawCurves(painter, plot, print);
  m_options.MarkerSize = markerSize;
  DrawTitles(painter, width, height);
  DrawFooter(painter, width, height);
  painter.restore();
  m_hScale = std::move(windowH);
  m_vScale = std::move(windowV);
}

// Only the size of the rectangle matters, not its position. Any former content of the image is
// replaced; a new QImage is uninitialised, so it is filled before the page is drawn on it.
void CCrbView::RenderToBitmap(QImage& image, const QRect& rect) {
  image = QImage(rect.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPage(painter, rect.width(), rect.height(), true);
}
