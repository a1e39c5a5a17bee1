// The self-drawn progress bar: filled extent, gradient bands, the text drawn in two colours,
// and the cancel check between positions of a long computation.
#include "numeric_controls/progress_ctrl_ex.h"

#include "numeric_controls/number_format.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Allowance for the rounding of the fraction: (29 - 0) / (100 - 0) x 100 is 28.999999999999996
// in doubles, and must show 29.
constexpr double kPercentAllowance = 1e-9;

// Colours are 0x00BBGGRR, so shift 0 gives red, 8 green and 16 blue: 0x0000FF yields 255, 0 and 0.
int Component(unsigned colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

CProgressCtrlEx::CProgressCtrlEx(QWidget* parent) : QWidget(parent) {
  // Key presses go to the focused widget, not to the bar, so the filter sits on the application.
  // eventFilter then sees Escape wherever the focus is.
  qApp->installEventFilter(this);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

CProgressCtrlEx::~CProgressCtrlEx() {
  // qApp is null once the application object is gone, and a bar destroyed after it has nothing to
  // detach from.
  if (qApp) qApp->removeEventFilter(this);
}

void CProgressCtrlEx::SetRange(double lower, double upper) {
  m_lower = lower;
  m_upper = upper;
  // No painted extent is -1, so the next SetPos asks for a redraw even if the filled width comes
  // out the same as before.
  m_lastWidth = -1;
  // With a range the bar paints all of itself, and its parent need not paint behind it each
  // time the bar moves; without one it paints nothing and the parent shows through.
  setAttribute(Qt::WA_OpaquePaintEvent, m_upper > m_lower);
  update();
}

void CProgressCtrlEx::GetRange(double& lower, double& upper) const {
  lower = m_lower;
  upper = m_upper;
}

double CProgressCtrlEx::Fraction() const {
  // The negated test also catches a NaN bound, and it keeps the division below away from an empty
  // range.
  if (!(m_upper > m_lower)) return 0;
  return std::clamp((m_position - m_lower) / (m_upper - m_lower), 0.0, 1.0);
}

int CProgressCtrlEx::FilledExtent(int extent) const {
  // Truncated, so a pixel reached only in part stays unfilled: half of 101 pixels fills 50.
  return static_cast<int>(std::trunc(extent * Fraction() + kPercentAllowance));
}

double CProgressCtrlEx::SetPos(double x) {
  const double previous = m_position;
  m_position = x;
  // Compared with the extent last painted, not with the last position set, so small moves cost no
  // redraw until they add up to a pixel.
  const int filled = FilledExtent(m_vertical ? height() : width());
  // Painted with the window's next pass of events, with whatever else the caller changed:
  // the run goes back to the event loop every few milliseconds.
  if (filled != m_lastWidth) update();
  return previous;
}

unsigned CProgressCtrlEx::SetBarColor(unsigned colour) {
  // After the swap the parameter holds the old colour, which is what the caller gets back.
  std::swap(colour, m_barColour);
  update();
  return colour;
}

unsigned CProgressCtrlEx::SetBkColor(unsigned colour) {
  std::swap(colour, m_backColour);
  update();
  return colour;
}

void CProgressCtrlEx::SetShowText(bool show) {
  if (m_showText == int(show)) return;
  m_showText = show;
  update();
}

int CProgressCtrlEx::SetStep(int step) {
  const int previous = m_step;
  m_step = step;
  return previous;
}

void CProgressCtrlEx::StartProgress(double n) {
  if (n == 0) return;
  show();
  SetRange(0, n);
  SetPos(0);
}

void CProgressCtrlEx::ShowProgress(bool hide) { setVisible(!hide); }

void CProgressCtrlEx::SetPercentText() {
  // Only the upper bound counts here, not the lower one, and a bound of 0 or less gives 0.
  // Position 1 of 3 gives "33.33 %". The result is stored as a set text, so it stays until the
  // text is set again, whatever SetPos does.
  const double percent = m_upper > 0 ? static_cast<float>(m_position) * 100.0 / m_upper : 0.0;
  SetText(kinomat::numtext::Widen(kinomat::numtext::Fixed(percent, 2)) + L" %");
}

void CProgressCtrlEx::SetText(const std::wstring& text) {
  if (text == m_text) return;
  m_text = text;
  update();
}

std::wstring CProgressCtrlEx::DisplayText() const {
  if (m_vertical || !m_showText) return {};
  if (!m_text.empty()) return m_text;
  if (m_timeMode) return kinomat::numtext::Widen(kinomat::numtext::Fixed(m_position, 3)) + L" s";
  // Truncated, so 99.9 of 100 still shows 99% and 100% appears only at the end of the range.
  const int percent = static_cast<int>(std::trunc(Fraction() * 100 + kPercentAllowance));
  return std::to_wstring(percent) + L"%";
}

// The largest difference of one component sets the count, so neighbouring bands differ by at most
// one level in each component. Red to blue, the default, gives 255.
int CProgressCtrlEx::GradientBands() const {
  int bands = 0;
  for (int shift : {0, 8, 16})
    bands = std::max(bands,
                     std::abs(Component(m_gradientEnd, shift) - Component(m_gradientStart, shift)));
  return bands;
}

unsigned CProgressCtrlEx::GradientBandColour(int i) const {
  // Two equal colours give no bands, and the floor of 1 keeps the division valid. With the default
  // colours, band 51 of 255 has red 255 - 51 = 204 and blue 51.
  const int n = std::max(GradientBands(), 1);
  unsigned colour = 0;
  for (int shift : {0, 8, 16}) {
    const int start = Component(m_gradientStart, shift), end = Component(m_gradientEnd, shift);
    colour |= static_cast<unsigned>(start + (end - start) * i / n) << shift;
  }
  return colour;
}

int CProgressCtrlEx::GradientBandsDrawn(int width) const {
  const int n = GradientBands();
  const int bar = FilledExtent(width);
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    ++drawn;
    // Stops at the first band whose right edge reaches the bar's end. With a width of 510, 255
    // bands and a bar of 101 pixels, band 50 ends at 102, so 51 are drawn.
    if (static_cast<long>(width) * (i + 1) / n >= bar) break;
  }
  // The loop counts one band even for an empty bar, hence this test.
  return bar > 0 ? drawn : 0;
}

QColor CProgressCtrlEx::Colour(unsigned colour, bool bar) const {
  if ((colour >> 24) == 0xFF) return palette().color(bar ? QPalette::Highlight : QPalette::Base);
  return QColor(Component(colour, 0), Component(colour, 8), Component(colour, 16));
}

void CProgressCtrlEx::paintEvent(QPaintEvent*) {
  if (!(m_upper > m_lower)) return;
  QPainter p(this);
  const QRect client = rect();
  const QColor back = Colour(m_backColour, false), bar = Colour(m_barColour, true);
  p.fillRect(client, back);
  QRect filled = client;
  if (m_vertical) {
    const int h = FilledExtent(client.height());
    // A vertical bar grows from the bottom: 50 filled pixels of 200 start at y 150.
    filled = QRect(0, client.height() - h, client.width(), h);
  } else {
    filled.setWidth(FilledExtent(client.width()));
  }
  m_lastWidth = m_vertical ? filled.height() : filled.width();
  if (m_gradient && !m_vertical) {
    const int n = GradientBands(), drawn = GradientBandsDrawn(client.width());
    for (int i = 0; i < drawn; ++i) {
      // Both edges come from the same formula, so each band starts where the previous one ends and
      // rounding leaves no gaps. The intersection cuts the last band at the bar's end.
      const int left = static_cast<int>(static_cast<long>(client.width()) * i / n);
      const int right = static_cast<int>(static_cast<long>(client.width()) * (i + 1) / n);
      const unsigned c = GradientBandColour(i);
      p.fillRect(QRect(left, 0, right - left, client.height()).intersected(filled),
                 QColor(Component(c, 0), Component(c, 8), Component(c, 16)));
    }
  } else {
    p.fillRect(filled, bar);
  }
  const QString text = QString::fromStdWString(DisplayText());
  if (text.isEmpty()) return;
  p.save();
  // The text is drawn twice at the same place, in the background colour over the filled part and
  // in the bar colour over the rest, so a letter crossed by the edge stays readable on both sides.
  p.setClipRect(filled);
  p.setPen(back);
  p.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
  p.restore();
  p.setClipRegion(QRegion(client).subtracted(filled));
  p.setPen(bar);
  p.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void CProgressCtrlEx::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  m_lastWidth = -1;
}

bool CProgressCtrlEx::eventFilter(QObject* watched, QEvent* e) {
  // Only noted here: the event is passed on below, so the focused widget still receives its
  // Escape. Objects that are not widgets, and widgets of other windows, are ignored.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    auto* target = qobject_cast<QWidget*>(watched);
    if (target && target->window() == window()) {
      m_escape = true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

bool CProgressCtrlEx::IsCancelled() {
  // A cancel request is answered first and leaves a pending Escape for the next call.
  if (m_cancel) {
    m_cancel = 0;
    return true;
  }
  const bool escape = m_escape;
  m_escape = false;
  return escape;
}

bool CProgressCtrlEx::PumpMessages() {
  // Handlers, painting and the Escape filter run inside this call, so the caller must expect its
  // own slots to be entered before it returns.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !m_quitting && !QCoreApplication::closingDown();
}
