// The result chart control: Qt Charts draws the axes, the grid and the series; the control
// adds the cursor, the legend with its readout and navigation, zoom, pan and the exports.
#include "addin/ui/controls/chart_ctrl.h"

#include "addin/model/splines.h"
#include "platform/files/replacing_file.h"
#include "platform/files/write_guard.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "shared/controls/colorref.h"
#include "shared/splines/curvefile.h"

#include <QChart>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineSeries>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QToolButton>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace torvik_10102006 {

namespace {

/// Samples a segment of a series drawn smoothed.
constexpr int kSmoothSamples = 6;
/// Past this many points a pixel column a line is drawn from its column reduction.
constexpr std::size_t kPointsPerColumn = 4;
/// The columns assumed before the chart is first laid out.
constexpr int kDefaultColumns = 1024;
/// Colour of the cursor's lines and square.
constexpr unsigned kCursorColour = 0x808080;
/// Colour of the X value in the legend (blue).
constexpr unsigned kLegendXColour = 0xff0000;
/// A zoom rectangle narrower or lower than this (pixels) is a click.
constexpr int kSmallestZoom = 10;
/// A Y range narrower than this is widened by kFlatWidening on each side, so that a flat
/// series still gets a readable axis.
constexpr double kFlatRange = 1e-8;
constexpr double kFlatWidening = 0.001;
/// The tooltip of a legend entry stands this many pixels above the mouse.
constexpr int kTooltipLift = 25;
/// Half the side of the cursor's square (7 pixels).
constexpr double kCursorHalfSquare = 3.5;
/// Margin around the chart inside the control, the legend's strip aside.
constexpr int kMargin = 4;
/// The legend's strip: its padding, the height of the navigation buttons' row.
constexpr int kLegendPadding = 6;
// LayoutPlot puts the buttons' top this far above the control's lower edge. They are 24 pixels
// high, so 10 pixels stay free beneath them.
constexpr int kNavigationRow = 34;

/// Characters a series name keeps in the name of its export file.
bool IsFileNameCharacter(wchar_t c)
{
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
}

// One set of replacements shared by all the charts, created on first use. Each dialog helper below
// asks it first and opens the real dialog only when the matching function is empty.
CChartCtrl::Seams& CurrentSeams()
{
  static CChartCtrl::Seams seams;
  return seams;
}

std::wstring ChooseSaveFile(QWidget* parent, const std::wstring& initialName)
{
  if (CurrentSeams().saveFile) return CurrentSeams().saveFile(parent, initialName);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("xlsx");
  dialog.setNameFilters({"Fichiers Excel (*.xlsx)", "Fichiers Courbe (*.crb)", "Tous les fichiers (*)"});
  dialog.selectFile(QString::fromStdWString(initialName));
  // An empty path stands for a cancelled dialog, and Export then writes nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::wstring();
  return dialog.selectedFiles().front().toStdWString();
}

bool AskPrinter(QPrinter& printer, QWidget* parent)
{
  if (CurrentSeams().printDialog) return CurrentSeams().printDialog(printer, parent);
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

int ChooseMenuCommand(QWidget* parent, const QPoint& globalPos)
{
  if (CurrentSeams().contextMenu) return CurrentSeams().contextMenu(parent, globalPos);
  // A menu of its own, not the chart's child: the window holding the chart may close while the
  // menu runs (a program closing it), and a child on this stack would be freed with the chart.
  // The chart gone, its menu closes with nothing chosen.
  QMenu menu;
  if (parent != nullptr) QObject::connect(parent, &QObject::destroyed, &menu, &QMenu::close);
  const auto add = [&menu](int id, const char* text) {
    // The command number travels as the action's object name and is turned back into a number
    // after the menu closes. 0 means nothing was chosen, so no command may use 0.
    menu.addAction(QString::fromUtf8(text))->setObjectName(QString::number(id));
  };
  add(CChartCtrl::kIdZoomAll, "Zoom étendu");
  menu.addSeparator();
  add(CChartCtrl::kIdExport, "Exporter");
  add(CChartCtrl::kIdPrint, "Imprimer");
  QAction* chosen = menu.exec(globalPos);
  return chosen != nullptr ? chosen->objectName().toInt() : 0;
}

void Report(const std::wstring& text)
{
  tvk::ui::ShowMessage(tvk::ui::Message{text, L"Torvik", tvk::ui::MessageIcon::Error, tvk::ui::ButtonOk});
}

/// The curve file of the points: version, no smoothing, not periodic, count, one "x y" line
/// each, then the unit text without line end; Windows-1252, CR LF.
bool WriteCurveText(const std::wstring& path, const std::vector<QPointF>& points, const std::wstring& unit,
                    std::wstring* reason)
{
  std::string text = std::to_string(stavelo::kCurveVersion) + "\r\n0\r\n0\r\n" + std::to_string(points.size()) + "\r\n";
  for (const QPointF& point : points) {
    text += stavelo::CurveFileNumber(point.x()) + " " + stavelo::CurveFileNumber(point.y()) + "\r\n";
  }
  text += tvk::WideToWindows1252(unit);
  // Replaced whole or left as it was: a failed write never empties the file it would replace.
  std::string why;
  if (tvk::ReplacingFile::WriteWhole(tvk::WidePath(path), text.data(), text.size(), &why)) return true;
  if (reason != nullptr) *reason = tvk::Utf8ToWide(why);
  return false;
}

bool WriteWorkbook(const std::wstring& path, const std::vector<QPointF>& points, std::wstring* reason)
{
  tvk::spreadsheet::Workbook book(path);
  bool written = book.AddSheet() && book.WriteText(0, 0, L"X", true) && book.WriteText(0, 1, L"Y", true);
  // Row 0 holds the headings, so point i lands in row i + 1. The first cell that cannot be written
  // ends the loop.
  for (std::size_t i = 0; written && i < points.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    written = book.WriteNumber(row, 0, points[i].x()) && book.WriteNumber(row, 1, points[i].y());
  }
  std::wstring error;
  const bool saved = book.Save(error) && written;
  if (!saved && reason != nullptr) *reason = error;
  return saved;
}

}  // namespace

// Thins a long line to at most four points for each run of neighbours falling in the same pixel
// column: the first, the lowest, the highest and the last. The vertical extent of each column is
// kept, as are the joins to the next one. Points outside the range are thinned the same way
// instead of dropped, so that segments entering the plot keep their slope. The Y values returned
// already include the factor.
std::vector<QPointF> ReduceToColumns(const std::vector<QPointF>& points, double factor, double xMinimum,
                                     double xMaximum, int columns)
{
  std::vector<QPointF> kept;
  if (points.empty() || columns <= 0) return kept;
  const double width = xMaximum - xMinimum;
  // A range of no width gives a scale of 0, which puts a point lying on it in column 0 without
  // dividing by zero.
  const double scale = width > 0 ? columns / width : 0.0;
  // -1 left of the range, `columns` right of it; a point on the right edge is in the last column.
  const auto column = [&](double x) -> long long {
    if (!(x >= xMinimum)) return -1;  // NaN with them
    if (x > xMaximum) return columns;
    // With a range of 0 to 10 and 5 columns the scale is 0.5: x = 3 gives 1.5 and so column 1,
    // while x = 10 gives 5 and is brought back to 4, the last column.
    return std::min(static_cast<long long>((x - xMinimum) * scale), static_cast<long long>(columns) - 1);
  };
  const auto drawnY = [&](std::size_t i) { return points[i].y() * factor; };
  // An estimate, not a limit: four points a column and four for each side outside the range. A
  // line that turns back in X opens a new run at each visit to a column and may need more.
  kept.reserve(std::min(points.size(), 4 * static_cast<std::size_t>(columns) + 8));
  for (std::size_t first = 0; first < points.size();) {
    const long long here = column(points[first].x());
    std::size_t low = first, high = first, last = first;
    while (last + 1 < points.size() && column(points[last + 1].x()) == here) {
      ++last;
      if (drawnY(last) < drawnY(low)) low = last;
      if (drawnY(last) > drawnY(high)) high = last;
    }
    // In the order they come, each once.
    std::size_t order[4] = {first, std::min(low, high), std::max(low, high), last};
    for (std::size_t k = 0; k < 4; ++k) {
      if (k > 0 && order[k] == order[k - 1]) continue;
      kept.emplace_back(points[order[k]].x(), drawnY(order[k]));
    }
    first = last + 1;
  }
  return kept;
}

// ---- CChartSerie ----

CChartSerie::CChartSerie(QXYSeries* drawn, int kind) : m_drawn(drawn), m_kind(kind) {}

void CChartSerie::SetName(const std::wstring& name)
{
  m_name = name;
  m_drawn->setName(QString::fromStdWString(name));
  // The legend's width depends on the names, and the plot's right margin on the legend's width.
  if (m_owner != nullptr) m_owner->LayoutPlot();
}

void CChartSerie::SetVisible(bool visible)
{
  m_visible = visible;
  m_drawn->setVisible(visible);
}

void CChartSerie::SetDisplayFactor(double factor)
{
  m_factor = factor;
  Redraw();
}

// Renews the drawn line only. The axes and the accessible description follow when the owner's
// SeriesChanged is called.
void CChartSerie::SetPoints(std::vector<QPointF> points)
{
  m_points = std::move(points);
  Redraw();
}

void CChartSerie::SetSmooth(bool smooth)
{
  m_smooth = smooth;
  Redraw();
}

void CChartSerie::Redraw()
{
  m_smoothed.clear();
  // A spline is computed only for a line of at least three points. Otherwise m_smoothed stays
  // empty, which DrawVisible reads as "draw m_points".
  if (m_smooth && m_kind == kLine && m_points.size() >= 3) {
    std::vector<SplinePoint> knots;
    knots.reserve(m_points.size());
    // The factor goes in before the smoothing, so the samples are already in drawn units and
    // DrawVisible must not scale them again.
    for (const QPointF& point : m_points) knots.push_back({point.x(), point.y() * m_factor});
    SplinePoint* samples = nullptr;
    const int count =
        SplineSmoothPolyline(static_cast<int>(knots.size()), knots.data(), &samples, kSmoothSamples, 0);
    if (count > 0 && samples != nullptr) {
      m_smoothed.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) m_smoothed.emplace_back(samples[i].x, samples[i].y);
    }
    std::free(samples);  // the routine's own allocation; nothing when it failed
  }
  // Forced, because the points, the factor or the smoothing changed even if the visible columns
  // did not.
  DrawVisible(true);
}

// Hands the chart either all the points or their column reduction. Redraw forces it after a data
// change, while the chart calls it unforced when the X range or the plot area changes, and it then
// works only if a reduction is in use or has become necessary.
void CChartSerie::DrawVisible(bool always)
{
  const bool smoothed = !m_smoothed.empty();
  const std::vector<QPointF>& source = smoothed ? m_smoothed : m_points;
  const double factor = smoothed ? 1.0 : m_factor;
  const int columns = m_owner != nullptr ? m_owner->PlotColumns() : 0;
  // With 1024 columns the reduction starts at 4097 points. Scatter series are never reduced, and a
  // series without an owner has no columns to reduce to.
  const bool reduce = m_kind == kLine && columns > 0 && source.size() > kPointsPerColumn * static_cast<std::size_t>(columns);
  // m_reduced still tells how the line was drawn last time. If it was reduced and no longer needs
  // to be, the code goes on, so that the full set of points replaces the thinned one.
  if (!always && !reduce && !m_reduced) return;  // every point already drawn
  m_reduced = reduce;
  if (reduce) {
    double xMinimum = 0, xMaximum = 0;
    m_owner->GetXRange(xMinimum, xMaximum);
    const std::vector<QPointF> kept = ReduceToColumns(source, factor, xMinimum, xMaximum, columns);
    m_drawn->replace(QList<QPointF>(kept.begin(), kept.end()));
    return;
  }
  QList<QPointF> drawn;
  drawn.reserve(static_cast<qsizetype>(source.size()));
  for (const QPointF& point : source) drawn.append(QPointF(point.x(), point.y() * factor));
  m_drawn->replace(drawn);
}

// Takes the text between the last pair of parentheses in the name: "Effort (N)" gives "N", "Couple
// (SI)" and "Angle" give an empty text. A last '(' standing after the last ')' counts as no unit.
std::wstring CChartSerie::UnitText() const
{
  const std::size_t close = m_name.rfind(L')');
  const std::size_t open = m_name.rfind(L'(');
  if (open == std::wstring::npos || close == std::wstring::npos || open > close) return std::wstring();
  std::wstring unit = m_name.substr(open + 1, close - open - 1);
  return unit == L"SI" ? std::wstring() : unit;
}

// The extension picks the format. Both writers receive m_points as they were set, without the
// display factor or the smoothing.
CChartSerie::WriteResult CChartSerie::WriteFile(const std::wstring& path, std::wstring* reason) const
{
  const std::size_t slash = path.rfind(L'/');
  const std::size_t dot = path.rfind(L'.');
  const std::wstring extension =
      dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? path.substr(dot) : std::wstring();
  if (extension == L".crb") return WriteCurveText(path, m_points, UnitText(), reason) ? kWritten : kNotCreated;
  if (extension == L".xlsx") return WriteWorkbook(path, m_points, reason) ? kWritten : kNotCreated;
  return kUnsupported;
}

// ---- CChartCtrl ----

const std::vector<unsigned> CChartCtrl::kSerieColours = {255,      65280,    0xff0000, 0xff00ff, 0xffff00,
                                                         192,      49152,    0xc00000, 0xc000c0, 0xc0c000};
const wchar_t* const CChartCtrl::kUnsupportedFormat = L"Format de fichier non supporté.";

// Returns the functions that were in place, so the caller can restore them with a second call. The
// change applies to every chart control.
CChartCtrl::Seams CChartCtrl::SetSeams(Seams seams)
{
  std::swap(CurrentSeams(), seams);
  return seams;
}

// Sets up the axes, the signals and the navigation buttons that the rest relies on. Series are
// then added and filled, and SeriesChanged fits the axes to them. Two members tie the interaction
// together: m_selected, the series that the mouse and the buttons act on, and m_cursorIndex, the
// point that the legend reads in each series. Most actions end in RefreshWithCursor, which brings
// the index back into range and repaints the viewport, where drawForeground adds the cursor, the
// zoom rectangle and the legend.
CChartCtrl::CChartCtrl(QWidget* parent)
    : QChartView(parent), m_chart(new QChart), m_axisX(new QValueAxis), m_axisY(new QValueAxis)
{
  setFrameShape(QFrame::NoFrame);
  setRenderHint(QPainter::Antialiasing, false);
  setChart(m_chart);
  m_chart->legend()->hide();
  m_chart->setBackgroundRoundness(0);
  m_chart->addAxis(m_axisX, Qt::AlignBottom);
  m_chart->addAxis(m_axisY, Qt::AlignLeft);
  m_axisX->setRange(0, 1);
  m_axisY->setRange(0, 1);
  // Long lines are drawn from what the plot's columns show: again when zoom, pan or a new
  // size change them.
  QObject::connect(m_axisX, &QValueAxis::rangeChanged, this, [this] { DrawVisibleSeries(); });
  QObject::connect(m_chart, &QChart::plotAreaChanged, this, [this] { DrawVisibleSeries(); });
  m_legendFont = font();
  setMouseTracking(true);
  // A scroll area receives its mouse events through the viewport. Without tracking there, moves
  // would come only with a button held, and the legend's tooltips would not appear on hovering.
  viewport()->setMouseTracking(true);
  m_stepTimer.setSingleShot(false);
  QObject::connect(&m_stepTimer, &QTimer::timeout, this, [this] { OnStepTimer(); });
  static const char* const kNavigationTexts[] = {"|<", "<", ">", ">|"};
  for (const char* text : kNavigationTexts) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setObjectName(QString("navigation") + text);
    button->hide();
    m_navigation.push_back(button);
  }
  QObject::connect(m_navigation[0], &QToolButton::clicked, this, [this] { FirstPoint(); });
  // The two step buttons act on the press, because they repeat while held, and their release stops
  // the timer. The first and last buttons act on a full click.
  QObject::connect(m_navigation[1], &QToolButton::pressed, this, [this] { PreviousPoint(true); });
  QObject::connect(m_navigation[2], &QToolButton::pressed, this, [this] { NextPoint(true); });
  QObject::connect(m_navigation[3], &QToolButton::clicked, this, [this] { LastPoint(); });
  for (QToolButton* button : {m_navigation[1], m_navigation[2]}) {
    QObject::connect(button, &QToolButton::released, this, [this] { m_stepTimer.stop(); });
  }
  LayoutPlot();
}

CChartCtrl::~CChartCtrl() = default;

CChartSerie* CChartCtrl::AddSerie(int kind, bool hidden)
{
  QXYSeries* drawn = kind == CChartSerie::kPoints ? static_cast<QXYSeries*>(new QScatterSeries)
                                                  : static_cast<QXYSeries*>(new QLineSeries);
  // The chart takes ownership of the drawn series here. A series must belong to the chart before
  // an axis can be attached to it.
  m_chart->addSeries(drawn);
  drawn->attachAxis(m_axisX);
  drawn->attachAxis(m_axisY);
  auto serie = std::make_unique<CChartSerie>(drawn, kind);
  serie->m_owner = this;
  // The ten colours are used in turn, so the eleventh series gets the first colour again.
  serie->m_colour = FromColorRef(kSerieColours[m_series.size() % kSerieColours.size()]);
  QPen pen(serie->m_colour);
  pen.setWidth(1);
  drawn->setPen(pen);
  drawn->setColor(serie->m_colour);
  serie->SetVisible(!hidden);
  m_series.push_back(std::move(serie));
  // The first series added visible becomes the selected one, and later ones leave the selection
  // alone.
  if (m_selected < 0 && !hidden) m_selected = static_cast<int>(m_series.size()) - 1;
  LayoutPlot();
  // The control keeps ownership. The pointer stays good while more series are added, since the
  // vector moves only the unique_ptr, and it ends with RemoveAllSeries or the control.
  return m_series.back().get();
}

void CChartCtrl::RemoveAllSeries()
{
  // The chart deletes its drawn series here, which leaves each m_drawn dangling. m_series must be
  // emptied before the layout and refresh below go through it.
  m_chart->removeAllSeries();
  m_series.clear();
  m_selected = -1;
  m_cursorIndex = 0;
  LayoutPlot();
  RefreshWithCursor(kKeepCursor);
  DescribeSeries();
}

CChartSerie* CChartCtrl::GetSerie(int index) const
{
  // Any index out of range gives null, including the -1 that m_selected holds when nothing is
  // selected. The callers rely on this instead of checking the index themselves.
  return index >= 0 && index < GetSerieCount() ? m_series[static_cast<std::size_t>(index)].get() : nullptr;
}

void CChartCtrl::SeriesChanged()
{
  ZoomToFit(-1, false);
  DescribeSeries();
}

void CChartCtrl::DescribeSeries()
{
  int visible = 0, points = 0;
  for (const auto& serie : m_series) {
    if (!serie->IsVisible()) continue;
    ++visible;
    points += serie->GetPointCount();
  }
  setAccessibleDescription(QStringLiteral("%1 séries, %2 points").arg(visible).arg(points));
}

void CChartCtrl::SetBottomTitle(const std::wstring& title)
{
  m_bottomTitle = title;
  m_axisX->setTitleText(QString::fromStdWString(title));
}

void CChartCtrl::SetPlotBackground(unsigned colour)
{
  m_chart->setPlotAreaBackgroundBrush(FromColorRef(colour));
  m_chart->setPlotAreaBackgroundVisible(true);
}

void CChartCtrl::SetLegendVisible(bool visible)
{
  m_legendVisible = visible;
  LayoutPlot();
}

void CChartCtrl::SetLegendFont(const QString& family, int tenthsOfPoint)
{
  m_legendFont = QFont(family);
  // A size of 85 gives 8.5 points.
  m_legendFont.setPointSizeF(tenthsOfPoint / 10.0);
  LayoutPlot();
}

void CChartCtrl::SetNavigationVisible(bool visible)
{
  m_navigationVisible = visible;
  LayoutPlot();
}

int CChartCtrl::VisibleSerieCount() const
{
  return static_cast<int>(std::count_if(m_series.begin(), m_series.end(), [](const auto& s) { return s->IsVisible(); }));
}

// ---- layout and drawing ----

int CChartCtrl::LegendWidth() const
{
  if (!m_legendVisible) return 0;
  const QFontMetrics metrics(m_legendFont);
  // Room for the widest value the cursor may read, so that the plot keeps its size as it moves.
  const int value = metrics.horizontalAdvance(" : -0.00000e-000");
  int widest = std::max(metrics.horizontalAdvance(LegendHeading()), value);
  for (const auto& serie : m_series) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdWString(serie->GetName())) + value + 20);
  }
  // Never under 120 pixels, nor over a third of the control when that is more. At a width of 600
  // the cap is 200; at 300 a third would be 100, so the inner max raises the cap to 120, because
  // clamp needs an upper bound not below the lower one.
  return std::clamp(widest + 2 * kLegendPadding, 120, std::max(120, width() / 3));
}

void CChartCtrl::LayoutPlot()
{
  const int legend = LegendWidth();
  // The legend is not part of the chart: its strip is won by widening the right margin, and
  // drawForeground paints into it.
  m_chart->setMargins(QMargins(kMargin, kMargin, kMargin + legend, kMargin));
  const int buttonSize = 24;
  // Four buttons of 24 pixels with gaps of 2 take 102 pixels, which fits the legend's minimum of
  // 120 with the padding.
  int x = width() - legend + kLegendPadding;
  for (QToolButton* button : m_navigation) {
    button->setGeometry(x, height() - kNavigationRow, buttonSize, buttonSize);
    button->setVisible(m_legendVisible && m_navigationVisible);
    x += buttonSize + 2;
  }
  viewport()->update();
}

int CChartCtrl::PlotColumns() const
{
  // Counted in device pixels: 400 units at a ratio of 1.5 make 600 columns. Counting logical
  // pixels would thin lines too much on dense screens.
  const double width = m_chart->plotArea().width() * devicePixelRatioF();
  return width >= 1 ? static_cast<int>(std::ceil(width)) : kDefaultColumns;
}

void CChartCtrl::DrawVisibleSeries()
{
  for (const auto& serie : m_series) serie->DrawVisible(false);
}

void CChartCtrl::resizeEvent(QResizeEvent* event)
{
  QChartView::resizeEvent(event);
  LayoutPlot();
  RefreshWithCursor(kKeepCursor);
}

QRectF CChartCtrl::PlotArea() const
{
  // The plot area is in the chart's own coordinates. It goes through the scene to the view, where
  // the mouse positions and the legend are measured.
  return mapFromScene(m_chart->mapToScene(m_chart->plotArea())).boundingRect();
}

QPointF CChartCtrl::PointToPixel(int serie, int index) const
{
  const CChartSerie* s = GetSerie(serie);
  if (s == nullptr || index < 0 || index >= s->GetPointCount()) return QPointF();
  // DrawnY supplies the height as drawn, so the cursor sits on the displayed line even with a
  // display factor. A point that does not exist gives a null position.
  const QPointF value(s->GetPoints()[static_cast<std::size_t>(index)].x(), s->DrawnY(index));
  return mapFromScene(m_chart->mapToScene(m_chart->mapToPosition(value, s->Drawn())));
}

// Measures distances in pixels, not axis units, so that X and Y weigh the same whatever their
// scales. It goes through all the points, keeps the first of equally near ones, and returns -1 for
// an unknown or empty series.
int CChartCtrl::NearestPoint(int serie, const QPointF& pixel) const
{
  const CChartSerie* s = GetSerie(serie);
  if (s == nullptr) return -1;
  double best = 1e30;
  int nearest = -1;
  for (int i = 0; i < s->GetPointCount(); ++i) {
    const QPointF d = PointToPixel(serie, i) - pixel;
    const double distance = std::hypot(d.x(), d.y());
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

// Moves the cursor to a point of the selected series: kLastPoint takes the last one, an index from
// 0 up is limited to the last one, and another negative value keeps the present index.
void CChartCtrl::RefreshWithCursor(int index)
{
  const CChartSerie* selected = GetSerie(m_selected);
  if (selected != nullptr && selected->GetPointCount() > 0) {
    const int last = selected->GetPointCount() - 1;
    if (index == kLastPoint) m_cursorIndex = last;
    else if (index >= 0) m_cursorIndex = std::min(index, last);
    // A kept index may exceed a series that is shorter or newly selected: index 50 in a series of
    // 20 points becomes 19.
    m_cursorIndex = std::clamp(m_cursorIndex, 0, last);
    m_cursorPos = PointToPixel(m_selected, m_cursorIndex);
  }
  // The thick line marks the selected series only when at least two are visible to tell apart.
  const bool highlight = VisibleSerieCount() >= 2;
  for (int i = 0; i < GetSerieCount(); ++i) {
    QPen pen = m_series[static_cast<std::size_t>(i)]->Drawn()->pen();
    pen.setWidth(highlight && i == m_selected ? 3 : 1);
    m_series[static_cast<std::size_t>(i)]->Drawn()->setPen(pen);
  }
  viewport()->update();
}

void CChartCtrl::CursorToPoint(int index, int serie, bool redraw)
{
  // The selection changes even when no redraw is asked for. -1 or an unknown index leaves it as it
  // is.
  if (serie != -1 && GetSerie(serie) != nullptr) m_selected = serie;
  if (redraw && m_cursorEnabled) RefreshWithCursor(index);
}

void CChartCtrl::drawForeground(QPainter* painter, const QRectF& rect)
{
  QChartView::drawForeground(painter, rect);
  painter->save();
  const QRectF plot = PlotArea();
  const CChartSerie* selected = GetSerie(m_selected);
  // The chart lays itself out after a size change: the cursor follows its point.
  if (selected != nullptr && m_cursorIndex < selected->GetPointCount()) m_cursorPos = PointToPixel(m_selected, m_cursorIndex);
  // A point moved sideways out of the plot by zoom or pan gets no cursor, which would otherwise
  // run across the legend or the axis labels.
  if (m_cursorEnabled && !m_printing && selected != nullptr && selected->GetPointCount() > 0 && m_cursorPos.x() >= plot.left() &&
      m_cursorPos.x() <= plot.right()) {
    painter->setPen(QPen(FromColorRef(kCursorColour), 1));
    painter->drawLine(QPointF(m_cursorPos.x(), plot.top()), QPointF(m_cursorPos.x(), plot.bottom()));
    painter->drawLine(QPointF(plot.left(), m_cursorPos.y()), QPointF(plot.right(), m_cursorPos.y()));
    painter->drawRect(QRectF(m_cursorPos.x() - kCursorHalfSquare, m_cursorPos.y() - kCursorHalfSquare,
                             2 * kCursorHalfSquare, 2 * kCursorHalfSquare));
  }
  if (m_zooming) {
    painter->setPen(QPen(FromColorRef(m_zoomColour), 1));
    painter->setBrush(Qt::NoBrush);
    // Normalised because the drag may go in any direction from its first corner.
    painter->drawRect(QRect(m_zoomFirst, m_zoomSecond).normalized());
  }
  DrawLegend(*painter);
  painter->restore();
}

// ---- legend ----

QString CChartCtrl::LegendHeading() const
{
  // Drops the last word of the axis title, usually its unit: "Temps (s)" gives "Temps ". A title
  // without a blank is kept whole.
  const std::size_t blank = m_bottomTitle.rfind(L' ');
  return QString::fromStdWString(blank == std::wstring::npos ? m_bottomTitle : m_bottomTitle.substr(0, blank + 1));
}

QString CChartCtrl::LegendXValue() const
{
  const CChartSerie* first = GetSerie(0);
  if (first == nullptr || first->GetPointCount() == 0) return QString();
  // The X value is read in the first series, whichever is selected, at the cursor's index or at
  // the last point if that series is shorter.
  const int index = std::min(m_cursorIndex, first->GetPointCount() - 1);
  return QString::number(first->GetPoints()[static_cast<std::size_t>(index)].x(), 'g', 6);
}

QString CChartCtrl::LegendEntry(int serie) const
{
  const CChartSerie* s = GetSerie(serie);
  if (s == nullptr) return QString();
  QString text = QString::fromStdWString(s->GetName());
  if (s->GetPointCount() > 0) {
    // A series shorter than the cursor's index shows its last value.
    const int index = std::min(m_cursorIndex, s->GetPointCount() - 1);
    text += " : " + QString::number(s->DrawnY(index), 'g', 6);
  }
  return text;
}

QRect CChartCtrl::LegendEntryRect(int serie) const
{
  if (!m_legendVisible || GetSerie(serie) == nullptr) return QRect();
  const int line = QFontMetrics(m_legendFont).height() + 2;
  const int left = width() - LegendWidth();
  // Two lines are left for the heading and the X value. With a line of 15 pixels the first entry
  // starts at 4 + 6 + 30 = 40; hidden series take no line, so the next visible one starts at 55.
  int top = kMargin + kLegendPadding + 2 * line;
  for (int i = 0; i < serie; ++i) {
    if (m_series[static_cast<std::size_t>(i)]->IsVisible()) top += line;
  }
  // The empty rectangle contains no pixel, so LegendEntryAt cannot hit a hidden series and
  // DrawLegend skips it. Drawing and hit testing share this method and so stay aligned.
  if (!m_series[static_cast<std::size_t>(serie)]->IsVisible()) return QRect();
  return QRect(left + kLegendPadding, top, LegendWidth() - 2 * kLegendPadding, line);
}

int CChartCtrl::LegendEntryAt(const QPoint& pixel) const
{
  for (int i = 0; i < GetSerieCount(); ++i) {
    if (LegendEntryRect(i).contains(pixel)) return i;
  }
  return -1;
}

void CChartCtrl::DrawLegend(QPainter& painter) const
{
  if (!m_legendVisible) return;
  const QFontMetrics metrics(m_legendFont);
  const int line = metrics.height() + 2;
  const int left = width() - LegendWidth() + kLegendPadding;
  painter.setFont(m_legendFont);
  painter.setPen(Qt::black);
  const int top = kMargin + kLegendPadding;
  painter.drawText(QPoint(left, top + metrics.ascent()), LegendHeading());
  painter.setPen(FromColorRef(kLegendXColour));
  painter.drawText(QPoint(left, top + line + metrics.ascent()), LegendXValue());
  for (int i = 0; i < GetSerieCount(); ++i) {
    const QRect entry = LegendEntryRect(i);
    if (entry.isEmpty()) continue;
    const CChartSerie& s = *m_series[static_cast<std::size_t>(i)];
    painter.setPen(QPen(s.GetColour(), i == m_selected ? 3 : 1));
    painter.drawLine(entry.left(), entry.center().y(), entry.left() + 14, entry.center().y());
    painter.setPen(Qt::black);
    painter.drawText(QPoint(entry.left() + 20, entry.top() + metrics.ascent()), LegendEntry(i));
  }
}

// ---- ranges ----

void CChartCtrl::ApplyRange(QValueAxis* axis, double minimum, double maximum)
{
  if (minimum > maximum) return;
  // Equal ends would leave an axis without extent: 5 to 5 becomes 4.999 to 5.001.
  if (minimum == maximum) {
    minimum -= kFlatWidening;
    maximum += kFlatWidening;
  }
  axis->setRange(minimum, maximum);
}

// Fits both axes to the visible series for -1, or to the one given, hidden or not. Heights are
// taken as drawn, with the display factor.
void CChartCtrl::ZoomToFit(int serie, bool cursorToLast)
{
  // The limits start inverted, so the first point sets all four. If no series has the two points
  // required, xMin stays above xMax and the axes keep their ranges.
  double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
  for (int i = 0; i < GetSerieCount(); ++i) {
    const CChartSerie& s = *m_series[static_cast<std::size_t>(i)];
    const bool chosen = serie == -1 ? s.IsVisible() : i == serie;
    if (!chosen || s.GetPointCount() < 2) continue;
    for (int k = 0; k < s.GetPointCount(); ++k) {
      const double x = s.GetPoints()[static_cast<std::size_t>(k)].x(), y = s.DrawnY(k);
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
      yMin = std::min(yMin, y);
      yMax = std::max(yMax, y);
    }
  }
  if (xMin <= xMax) {
    // Y is widened here because ApplyRange only catches exactly equal ends. Heights that all equal
    // 2 give an axis from 1.999 to 2.001.
    if (yMax - yMin < kFlatRange) {
      yMin -= kFlatWidening;
      yMax += kFlatWidening;
    }
    ApplyRange(m_axisX, xMin, xMax);
    ApplyRange(m_axisY, yMin, yMax);
  }
  RefreshWithCursor(cursorToLast ? kLastPoint : kKeepCursor);
}

void CChartCtrl::GetXRange(double& minimum, double& maximum) const
{
  minimum = m_axisX->min();
  maximum = m_axisX->max();
}

void CChartCtrl::GetYRange(double& minimum, double& maximum) const
{
  minimum = m_axisY->min();
  maximum = m_axisY->max();
}

// ---- mouse ----

void CChartCtrl::SendPoint(int index)
{
  if (onPoint) onPoint(index);
}

void CChartCtrl::mousePressEvent(QMouseEvent* event)
{
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    QToolTip::hideText();
    m_tooltipEntry = -1;
    if (PlotArea().contains(pos) && !m_series.empty()) {
      // One press both moves the cursor and opens a possible zoom rectangle. Whether it was a
      // click or a zoom is settled by the rectangle's size on release.
      if (m_zoomEnabled) {
        m_zooming = true;
        m_zoomFirst = m_zoomSecond = pos;
      }
      const int nearest = NearestPoint(m_selected, pos);
      if (nearest >= 0) {
        // The listener hears of the point even when the cursor is disabled.
        SendPoint(nearest);
        m_cursorPos = PointToPixel(m_selected, nearest);
        if (m_cursorEnabled) RefreshWithCursor(nearest);
      }
    } else {
      const int entry = LegendEntryAt(pos);
      if (entry >= 0) {
        m_selected = entry;
        RefreshWithCursor(kKeepCursor);
      }
    }
  } else if (event->button() == Qt::MiddleButton && m_panEnabled) {
    m_panning = true;
    m_panAnchor = pos;
  } else if (event->button() == Qt::RightButton) {
    // On a legend entry the right button selects that series and fits the axes to it. Anywhere
    // else it opens the menu.
    const int entry = LegendEntryAt(pos);
    if (entry >= 0) {
      m_selected = entry;
      ZoomToFit(entry, false);
    } else {
      ShowContextMenu(event->globalPosition().toPoint());
    }
  }
  event->accept();
}

void CChartCtrl::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint pos = event->position().toPoint();
  if (m_panning && (event->buttons() & Qt::MiddleButton)) {
    if (pos != m_panAnchor) {
      const QPoint move = pos - m_panAnchor;
      // The chart scrolls its visible range, so X is negated to make the curve follow the mouse. Y
      // is not, because pixels grow downwards and values upwards.
      m_chart->scroll(-move.x(), move.y());
      RefreshWithCursor(kKeepCursor);
      // The next move is measured from here. Keeping the first anchor would add the whole distance
      // again at each event.
      m_panAnchor = pos;
    }
  } else if (m_zooming) {
    m_zoomSecond = pos;
    viewport()->update();
  } else if (m_legendVisible && pos.x() >= width() - LegendWidth()) {
    const int entry = LegendEntryAt(pos);
    if (entry < 0) {
      QToolTip::hideText();
    } else if (entry != m_tooltipEntry) {
      QToolTip::showText(mapToGlobal(pos - QPoint(0, kTooltipLift)), LegendEntry(entry), this);
    }
    m_tooltipEntry = entry;
  }
  event->accept();
}

void CChartCtrl::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::MiddleButton) {
    m_panning = false;
  } else if (event->button() == Qt::LeftButton) {
    if (!m_zooming) {
      m_stepTimer.stop();
    } else {
      m_zooming = false;
      m_zoomSecond = event->position().toPoint();
      const QRect zoom = QRect(m_zoomFirst, m_zoomSecond).normalized();
      const CChartSerie* selected = GetSerie(m_selected);
      // A press and release on the same pixel gives a rectangle 1 pixel wide, which counts as a
      // click. Both sides must reach 10 pixels for the drag to act on the axes.
      if (zoom.width() < kSmallestZoom || zoom.height() < kSmallestZoom || selected == nullptr) {
        RefreshWithCursor(kKeepCursor);
      } else if (m_zoomSecond.x() < m_zoomFirst.x() || m_zoomSecond.y() < m_zoomFirst.y()) {
        ZoomToFit(m_selected, false);
      } else {
        const auto value = [this, selected](const QPoint& pixel) {
          return m_chart->mapToValue(m_chart->mapFromScene(mapToScene(pixel)), selected->Drawn());
        };
        const QPointF a = value(zoom.topLeft()), b = value(zoom.bottomRight());
        // The top left pixel has the smaller X but normally the larger Y value, so the ends are
        // sorted before they reach ApplyRange, which ignores an inverted range.
        ApplyRange(m_axisX, std::min(a.x(), b.x()), std::max(a.x(), b.x()));
        ApplyRange(m_axisY, std::min(a.y(), b.y()), std::max(a.y(), b.y()));
        RefreshWithCursor(kKeepCursor);
      }
    }
  }
  event->accept();
}

void CChartCtrl::ShowContextMenu(const QPoint& globalPos)
{
  const QPointer<CChartCtrl> alive(this);
  const int command = ChooseMenuCommand(this, globalPos);
  // The chart may be destroyed while the menu runs. The QPointer is then null and no member may be
  // touched.
  if (alive && command != 0) OnCommand(command);
}

// ---- navigation ----

void CChartCtrl::FirstPoint()
{
  SendPoint(0);
  RefreshWithCursor(0);
}

void CChartCtrl::PreviousPoint(bool repeat)
{
  const CChartSerie* selected = GetSerie(m_selected);
  if (selected == nullptr || selected->GetPointCount() == 0) return;
  // Before the first point comes the last one, so stepping goes round. NextPoint wraps the other
  // way.
  const int index = m_cursorIndex > 0 ? m_cursorIndex - 1 : selected->GetPointCount() - 1;
  SendPoint(index);
  RefreshWithCursor(index);
  // Only the press of a button passes true. The timer steps with false, otherwise each tick would
  // restart the timer at its initial period and the stepping would never speed up.
  if (repeat) StartStepping(-1);
}

void CChartCtrl::NextPoint(bool repeat)
{
  const CChartSerie* selected = GetSerie(m_selected);
  if (selected == nullptr || selected->GetPointCount() == 0) return;
  const int index = m_cursorIndex < selected->GetPointCount() - 1 ? m_cursorIndex + 1 : 0;
  SendPoint(index);
  RefreshWithCursor(index);
  if (repeat) StartStepping(1);
}

void CChartCtrl::LastPoint()
{
  const CChartSerie* selected = GetSerie(m_selected);
  if (selected == nullptr || selected->GetPointCount() == 0) return;
  SendPoint(selected->GetPointCount() - 1);
  RefreshWithCursor(kLastPoint);
}

void CChartCtrl::StartStepping(int direction)
{
  m_stepDirection = direction;
  m_stepPeriod = kInitialStepPeriod;
  m_stepTicks = 0;
  m_stepTimer.start(m_stepPeriod);
}

void CChartCtrl::OnStepTimer()
{
  if (m_stepDirection > 0) NextPoint(false);
  else PreviousPoint(false);
  // Every fifth tick halves the period: from 400 it would reach 200 after five ticks and 100 after
  // ten. It stops at 1, because a period of 0 would fire whenever the event loop is idle.
  if (++m_stepTicks % 5 == 0 && m_stepPeriod > 1) {
    m_stepPeriod /= 2;
    m_stepTimer.setInterval(m_stepPeriod);
  }
}

// ---- commands ----

bool CChartCtrl::OnCommand(int id)
{
  switch (id) {
    case kIdZoomAll: ZoomToFit(-1, true); return true;
    case kIdExport: Export(); return true;
    case kIdPrint: Print(); return true;
    // False tells the caller that the command is not one of the chart's.
    default: return false;
  }
}

// Gives one path per series, in the order of m_series, which ExportTo relies on to pair them by
// index. A single series keeps the path as given. With several, "out/run.xlsx" and a series named
// "Effort (N)" give "out/run_Effort.xlsx", since the name is cut at its first character that is
// not a plain letter, a digit or an underscore.
std::vector<std::wstring> CChartCtrl::ExportPaths(const std::wstring& path) const
{
  const std::size_t slash = path.rfind(L'/');
  std::size_t dot = path.rfind(L'.');
  // A dot in a folder's name is not an extension. The path then serves whole as the base, and the
  // extension is empty.
  if (dot != std::wstring::npos && slash != std::wstring::npos && dot < slash) dot = std::wstring::npos;
  const std::wstring base = path.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : path.substr(dot);
  std::vector<std::wstring> paths;
  for (const auto& serie : m_series) {
    if (m_series.size() == 1) {
      paths.push_back(base + extension);
      continue;
    }
    const std::wstring& name = serie->GetName();
    const auto end = std::find_if_not(name.begin(), name.end(), IsFileNameCharacter);
    paths.push_back(base + L"_" + std::wstring(name.begin(), end) + extension);
  }
  return paths;
}

void CChartCtrl::ExportTo(const std::wstring& path)
{
  const std::vector<std::wstring> paths = ExportPaths(path);
  // Each series is handled by itself: a refusal or a failure is reported and the next file is
  // still tried.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A file an open document holds (its assembly, studies, curve files, design) is never
    // replaced by a series.
    if (const std::wstring refusal = tvk::WriteRefusal(tvk::WidePath(paths[i])); !refusal.empty()) {
      Report(refusal);
      continue;
    }
    std::wstring reason;
    switch (m_series[i]->WriteFile(paths[i], &reason)) {
      case CChartSerie::kUnsupported: Report(kUnsupportedFormat); break;
      case CChartSerie::kNotCreated:
        Report(L"Impossible de créer le fichier " + paths[i] + (reason.empty() ? L"" : L" : " + reason));
        break;
      case CChartSerie::kWritten: break;
    }
  }
}

void CChartCtrl::Export()
{
  const std::wstring path = ChooseSaveFile(this, L"Dummy");
  if (!path.empty()) ExportTo(path);
}

void CChartCtrl::Print()
{
  QPrinter printer;
  printer.setDocName("Impression");
  if (!AskPrinter(printer, this)) return;
  QPainter painter;
  if (!painter.begin(&printer)) return;
  // The cursor is drawn on the screen only.
  m_printing = true;
  // grab paints the control at once, through drawForeground too, so m_printing has to be set
  // around this call and reset right after it.
  const QPixmap picture = grab();
  m_printing = false;
  const QRect page = painter.viewport();
  // The picture keeps its proportions and starts at the page's top left: 800 by 400 on a page of
  // 2000 by 3000 is printed 2000 by 1000. The window set below lets the drawing use the picture's
  // own pixels.
  const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setWindow(picture.rect());
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  painter.drawPixmap(0, 0, picture);
  painter.end();
}

}  // namespace torvik_10102006
