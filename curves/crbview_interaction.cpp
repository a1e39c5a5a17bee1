// What the user does with a chart: rubber-rectangle zoom, pan, the zoom history and zoom
// commands, picking a point, point tips, markers, print preview, copying the page and the
// print requests sent to the page.
#include "curves/crbview.h"

#include "curves/axisscale.h"
#include "curves/datafile.h"
#include "curves/drawing.h"
#include "curves/ruler.h"
#include "curves/seams.h"
#include "curves/texts.h"
#include "curves/xtooltip.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <cstdio>

namespace {

// A value beyond this magnitude is written in exponent form in the tips.
constexpr double kLargeValue = 1000000.0;
// Pans shorter than this in world units do nothing.
constexpr double kMinPan = 1e-5;
// An ordinate span below this is widened by one unit each way by the zoom commands.
constexpr double kFlatSpan = 1e-6;

// The comparisons are strict, so exactly 1000000 or -1000000 still counts as ordinary and keeps
// its plain form.
bool large(double v) { return v > kLargeValue || v < -kLargeValue; }

}  // namespace

// Runs before anything that calls `MenuAction`, which finds an action by the object name given
// here. The history is empty at this point, so "Zoom précédent" starts greyed.
void CCrbView::BuildMenu() {
  m_menu = new QMenu(this);
  auto add = [this](QMenu* menu, int id, const char* text) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
  };
  add(m_menu, ID_ZOOM_PREVIOUS, "Zoom précédent")->setEnabled(false);
  add(m_menu, ID_ZOOM_ALL, "Zoom Tout");
  add(m_menu, ID_ZOOM_CURVE, "Zoom Courbe");
  add(m_menu, ID_ZOOM_EXTENDED, "Zoom Etendu");
  m_menu->addSeparator();
  QAction* zoom = add(m_menu, ID_MODE_ZOOM, "Mode Zoom");
  zoom->setCheckable(true);
  zoom->setChecked(true);
  add(m_menu, ID_MODE_PAN, "Mode Panoramique")->setCheckable(true);
  m_menu->addSeparator();
  QAction* markers = add(m_menu, ID_MARKERS, "Afficher les marqueurs");
  markers->setCheckable(true);
  m_menu->addSeparator();
  add(m_menu, ID_COPY, "Copier la courbe");
  add(m_menu, ID_PREVIEW, "Aperçu avant impression")->setCheckable(true);
  QMenu* print = m_menu->addMenu(QStringLiteral("Imprimer "));
  add(print, ID_PRINT_CURRENT, "Courbe(s) en cours");
  add(print, ID_PRINT_ALL, "Toutes les courbes");
  m_tip = new CXToolTip(this);
}

// The search goes down into submenus, so the two print commands are found as well. The result is
// null for an id without an action, and the callers here use it unchecked.
QAction* CCrbView::MenuAction(int id) const { return m_menu->findChild<QAction*>(QString::number(id)); }

void CCrbView::EnablePreviewCommand(bool enable) { MenuAction(ID_PREVIEW)->setEnabled(enable); }

void CCrbView::Send(int message, std::int64_t wParam) const {
  if (m_target) m_target(message, wParam);
}

void CCrbView::HideTip() {
  m_tip->Hide();
  // Forgetting the point lets the tip come back when the pointer returns to the same marker;
  // otherwise `mouseMoveEvent` would take it as still shown.
  m_tipPoint = -1;
}

void CCrbView::OnCommand(int id) {
  switch (id) {
    case ID_ZOOM_PREVIOUS:
      if (m_history.empty()) return;
      // The window is applied before its entry is removed, because the argument refers to the last
      // element of the history. Nothing is pushed here, so going back cannot itself be undone.
      ApplyWindow(m_history.back());
      m_history.pop_back();
      if (m_history.empty()) MenuAction(ID_ZOOM_PREVIOUS)->setEnabled(false);
      return;
    case ID_ZOOM_CURVE:
    case ID_ZOOM_EXTENDED:
    case ID_ZOOM_ALL:
      ZoomCommand(id);
      return;
    case ID_MODE_ZOOM:
    case ID_MODE_PAN:
      m_mouseMode = id == ID_MODE_PAN ? 1 : 0;
      // Both check marks are set explicitly: Qt toggles a checkable action when it is clicked, so
      // choosing the mode already in force would otherwise leave it unticked.
      MenuAction(ID_MODE_ZOOM)->setChecked(m_mouseMode == 0);
      MenuAction(ID_MODE_PAN)->setChecked(m_mouseMode == 1);
      return;
    case ID_MARKERS:
      m_markers = !m_markers;
      MenuAction(ID_MARKERS)->setChecked(m_markers);
      update();
      return;
    case ID_PREVIEW:
      m_preview = !m_preview;
      if (m_hRuler) m_hRuler->setVisible(!m_preview);
      if (m_vRuler) m_vRuler->setVisible(!m_preview);
      MenuAction(ID_PREVIEW)->setChecked(m_preview);
      // The value is 0 on entering the preview and 1 on leaving it; the curve window enables its
      // synchronisation box on 1.
      Send(kMsgPreview, m_preview ? 0 : 1);
      update();
      return;
    case ID_COPY:
      CopyPicture();
      return;
    case ID_PRINT_CURRENT:
      Send(kMsgPrintCurrent, 0);
      return;
    case ID_PRINT_ALL:
      Send(kMsgPrintAll, 0);
      return;
    default:
      return;
  }
}

// Saves the window as it is now, so it must come before `ApplyWindow`. The depth is not tested
// here: callers compare it with `kHistoryDepth` first.
void CCrbView::PushHistory() {
  m_history.push_back(m_window);
  MenuAction(ID_ZOOM_PREVIOUS)->setEnabled(true);
}

void CCrbView::ZoomCommand(int id) {
  // With 32 windows saved the zoom commands do nothing until "Zoom précédent" frees an entry.
  if (HistoryDepth() >= kHistoryDepth || m_currentCurve < 0) return;
  // A flat curve is widened by one unit either side when it leads the window: the current
  // curve, or curve 0 for the zooms over all curves; the others add their extremes as they are.
  auto range = [this](int i, bool includeZero, bool widenFlat) {
    const CDataBlock* curve = m_curves[static_cast<size_t>(i)];
    Window w{};
    // `GetRange` takes both minima and then both maxima, whereas `Window` stores xMin, xMax, yMin,
    // yMax; the fields are therefore passed by name, out of their order.
    curve->GetRange(w.xMin, w.yMin, w.xMax, w.yMax, includeZero);
    if (widenFlat && std::fabs(w.yMax - w.yMin) < kFlatSpan) {
      w.yMin -= 1.0;
      w.yMax += 1.0;
    }
    // The coefficient is applied after the widening. A flat curve at 5 with coefficient 10 becomes
    // 4 to 6 and then 40 to 60.
    w.yMin *= curve->GetScale();
    w.yMax *= curve->GetScale();
    return w;
  };
  Window w;
  if (id == ID_ZOOM_CURVE) {
    w = range(m_currentCurve, false, true);
  } else {
    const bool includeZero = id == ID_ZOOM_ALL;
    w = range(0, includeZero, true);
    for (int i = 1; i < m_curveCount; ++i) {
      // A hidden curve does not stretch the window.
      if (!m_curves[static_cast<size_t>(i)]->IsShown()) continue;
      const Window c = range(i, includeZero, false);
      w.xMin = std::min(w.xMin, c.xMin);
      w.xMax = std::max(w.xMax, c.xMax);
      w.yMin = std::min(w.yMin, c.yMin);
      w.yMax = std::max(w.yMax, c.yMax);
    }
  }
  PushHistory();
  ApplyWindow(w);
}

void CCrbView::ZoomToRect() {
  if (HistoryDepth() >= kHistoryDepth || !m_hScale) return;
  // Normalising lets the rectangle be dragged in any direction. Screen y grows downwards, so the
  // bottom edge gives yMin and the top edge yMax.
  const QRect r = m_rubber.normalized();
  const Window w{m_hScale->ToWorld(r.left()), m_hScale->ToWorld(r.right()), m_vScale->ToWorld(r.bottom()),
                 m_vScale->ToWorld(r.top())};
  PushHistory();
  ApplyWindow(w);
}

// Called with false on each move of a drag, which shifts the window without recording it, and with
// true at the release, which saves the window held at the press. One drag thus adds at most one
// history entry.
void CCrbView::Pan(bool history) {
  if ((history && HistoryDepth() >= kHistoryDepth) || !m_hScale) return;
  // The pan start window's scales: the world point under the start follows the pointer.
  const CAxisScale h(kRulerBand, width(), m_panStart.xMin, m_panStart.xMax);
  const CAxisScale v(height(), kRulerBand, m_panStart.yMin, m_panStart.yMax);
  // Distances are measured from the press, not from the previous move, so repeated calls do not
  // add up. With a start window of 0 to 100 and a drag 10 world units to the right, dx is 10 and
  // the new window is -10 to 90.
  const double dx = h.ToWorld(m_rubber.right()) - h.ToWorld(m_rubber.left());
  // Dragging down makes dy positive, and adding it raises the window, so the curve moves down with
  // the pointer.
  const double dy = v.ToWorld(m_rubber.top()) - v.ToWorld(m_rubber.bottom());
  if (std::fabs(dx) < kMinPan && std::fabs(dy) < kMinPan) return;
  if (history) {
    m_history.push_back(m_panStart);
    MenuAction(ID_ZOOM_PREVIOUS)->setEnabled(true);
  }
  ApplyWindow({m_panStart.xMin - dx, m_panStart.xMax - dx, m_panStart.yMin + dy, m_panStart.yMax + dy});
}

// In zoom mode a move only repaints and the window waits for the release; in pan mode the window
// follows the pointer at once.
void CCrbView::DragFeedback() {
  if (m_mouseMode == 0) update();
  else Pan(false);
}

void CCrbView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  HideTip();
  const QPoint at = event->position().toPoint();
  if (m_markers && !m_preview) {
    const std::int64_t point = HitTest(at, false);
    // A press on a marker is a pick and not the start of a drag: `m_buttonDown` stays false, so
    // the following moves and the release change no window.
    if (point >= 0) {
      MoveCursor(m_currentCurve, point);
      Send(kMsgPointPicked, m_cursorPoint);
      return;
    }
  }
  // The grab brings the release here even when the button is let go outside the chart;
  // `mouseReleaseEvent` gives the mouse back.
  grabMouse();
  m_buttonDown = true;
  setCursor(m_mouseMode == 1 ? Qt::SizeAllCursor : Qt::CrossCursor);
  // `Pan` computes every later window from this one and saves it in the history at the end.
  if (m_mouseMode == 1) m_panStart = m_window;
  m_dragStart = at;
  m_rubber = QRect(at, at);
  m_rubber.setRight(at.x());
  m_rubber.setBottom(at.y());
  DragFeedback();
}

void CCrbView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A position outside the chart does not extend the drag, so the rectangle keeps its last corner
  // inside.
  if (m_buttonDown && rect().contains(at)) {
    m_dragMoved = true;
    m_rubber.setCoords(m_dragStart.x(), m_dragStart.y(), at.x(), at.y());
    DragFeedback();
    return;
  }
  if (!m_markers || at == m_lastMouse) return;
  m_lastMouse = at;
  // The first match is enough for a tip and ends the walk over the points early, whereas a press
  // looks for the nearest one.
  const std::int64_t point = HitTest(at, true);
  if (point < 0) {
    HideTip();
    return;
  }
  if (point == m_tipPoint) return;
  m_tip->Hide();
  if (m_dataKind == CDataFile::kCurves) {
    BuildMultiCurveTip(point);
  } else {
    m_tip->SetText(GetPointText(m_currentCurve, point));
  }
  m_tip->ShowAt(mapToGlobal(at));
  m_tipPoint = point;
  m_tipCurve = m_currentCurve;
}

void CCrbView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (m_buttonDown && m_dragMoved) {
    const QRect r = m_rubber.normalized();
    if (m_mouseMode == 0) {
      m_buttonDown = false;
      update();
      // `QRect::width` counts both edge pixels, hence the subtraction. A drag from x 10 to 16
      // gives 7 - 1 = 6 and is long enough; one to 15 gives 5 and is not.
      if (r.width() - 1 > kMinZoomDrag && r.height() - 1 > kMinZoomDrag) ZoomToRect();
    } else {
      // The moves have already shifted the window; this last call adds the history entry.
      Pan(true);
    }
  }
  m_buttonDown = false;
  setCursor(Qt::ArrowCursor);
  m_dragMoved = false;
  releaseMouse();
}

void CCrbView::contextMenuEvent(QContextMenuEvent* event) {
  HideTip();
  if (m_buttonDown && m_dragMoved) return;
  if (VisibleCount() > 1 || m_dataKind == CDataFile::kYAgainstX) MenuAction(ID_PRINT_ALL)->setEnabled(false);
  curvano::PopupMenu(*m_menu, event->globalPos());
}

std::int64_t CCrbView::HitTest(QPoint point, bool firstMatch) const {
  if (!m_hScale || !m_vScale || m_currentCurve < 0) return -1;
  const CDataBlock* curve = m_curves[static_cast<size_t>(m_currentCurve)];
  const int size = m_options.MarkerSize;
  std::int64_t best = -1;
  // Starting one above the marker size lets dy reach it, while dx must stay below it. With a size
  // of 4, dx may be up to 3 and dy up to 4. Later points must be strictly closer, so the earliest
  // wins a tie.
  int bestDistance = size + 1;
  for (std::int64_t i = 0; i < curve->GetPointCount(); ++i) {
    double x, y;
    // The display coefficient is included here, unlike in the tip texts, because the test is made
    // against positions on the screen.
    GetCurvePoint(m_currentCurve, i, x, y, true);
    const int dx = std::abs(static_cast<int>(m_hScale->ToScreen(x)) - point.x());
    if (dx >= size) continue;
    const int dy = std::abs(static_cast<int>(m_vScale->ToScreen(y)) - point.y());
    if (dy >= bestDistance) continue;
    if (firstMatch) return i;
    best = i;
    bestDistance = dy;
  }
  return best;
}

void CCrbView::MoveCursor(int curve, std::int64_t point) {
  if (!m_hScale || !m_vScale || point == m_cursorPoint) return;
  m_cursorPoint = point;
  if (curve >= 0 && curve < m_curveCount && curve != m_currentCurve) SetCurrentCurve(curve);
  update();
}

std::wstring CCrbView::FormatPoint(double x, double y) {
  if (!large(x) && !large(y)) return curvano::FormatNumbers("%lf, %lf", x, y);
  if (!large(x)) return curvano::FormatNumbers("%lf, %.6e", x, y);
  // Beside an abscissa in exponent form the ordinate is cut to three decimals: for 2000000 and 1.5
  // the formats are `%.6e` and `%.3lf`.
  if (!large(y)) return curvano::FormatNumbers("%.6e, %.3lf", x, y);
  return curvano::FormatNumbers("%.6e, %.6e", x, y);
}

// Gives an empty text before the scales exist or for a curve index out of range. The point index
// is not tested, so it must be valid for that curve.
std::wstring CCrbView::GetPointText(int curve, std::int64_t point) const {
  if (!m_hScale || curve < 0 || curve >= m_curveCount) return std::wstring();
  double x, y;
  GetCurvePoint(curve, point, x, y, false);
  return FormatPoint(x, y);
}

void CCrbView::BuildMultiCurveTip(std::int64_t point) {
  if (!m_hScale) return;
  m_tip->Hide();
  double largest = 0.0;
  // Curves shorter than the point index take no part in the tip.
  auto has = [&](int i) {
    const CDataBlock* c = m_curves[static_cast<size_t>(i)];
    return c->IsShown() && point < c->GetPointCount();
  };
  // A first pass finds the largest ordinate so that all lines share one format: a single value of
  // 2000000 puts every ordinate in exponent form.
  for (int i = 0; i < m_curveCount; ++i) {
    if (!has(i)) continue;
    double x, y;
    GetCurvePoint(i, point, x, y, false);
    largest = std::max(largest, std::fabs(y));
  }
  const bool exponent = largest > kLargeValue;
  m_tip->Clear();
  for (int i = 0; i < m_curveCount; ++i) {
    if (!has(i)) continue;
    double x, y;
    GetCurvePoint(i, point, x, y, false);
    // The abscissa appears on the line of the current curve alone; the others show their ordinate.
    const std::wstring line = i == m_currentCurve ? curvano::FormatNumbers(exponent ? "%lf, %.6e" : "%lf, %lf", x, y)
                                                  : curvano::FormatNumber(exponent ? "%.6e" : "%lf", y);
    const QColor colour = curvano::ColorFromRef(GetDrawnCurveColor(i));
    m_tip->AddLine(line, colour);
  }
}

void CCrbView::CopyPicture() {
  QImage image(2 * width(), 2 * height(), QImage::Format_RGB32);
  // RGB32 images start with undefined pixels, so the white fill is needed under the page.
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    DrawPage(painter, image.width(), image.height(), true);
  }
  // The painter was closed by the end of its block, so the drawing is complete before the
  // clipboard receives the image.
  QApplication::clipboard()->setImage(image);
}
