// The piloting scroll bars: geometry of arrows and thumb, drawing, the mouse and its timers
// (repetition, hover, drag end), and the double-valued bar with its buddy and travel targets.
#include "numeric_controls/xscrollbar.h"

#include "numeric_controls/control_id.h"
#include "numeric_controls/control_message.h"
#include "numeric_controls/num_edit.h"
#include "numeric_controls/number_format.h"
#include "shared/pictures/pictures.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// Tint of the channel left of the thumb: the thumb colour's hue, half its saturation, and
// these lightnesses for the top row, the second row and the rest.
constexpr double kTintTop = 0.92, kTintSecond = 0.87, kTintRest = 0.8;

QColor Tinted(QRgb colour, double lightness) {
  const QColor c(colour);
  // A grey has hue -1, which is raised to 0; its saturation is 0, so the hue makes no difference.
  return QColor::fromHslF(std::max(c.hslHueF(), 0.0f), c.hslSaturationF() / 2, lightness);
}

// Marker pixels of the thumb bitmaps, replaced when the thumb is drawn.
constexpr QRgb kThumbMarker = qRgb(0, 0, 1);
constexpr QRgb kGripperMarker = qRgb(0, 0, 2);
constexpr QRgb kChannelLeftMarker = qRgb(0, 0, 3);
constexpr QRgb kChannelRightMarker = qRgb(0, 0, 4);

}  // namespace

QImage CXScrollBar::MarkedThumb(const QImage& bitmap, const ThumbMarks& marks) {
  // Format_RGB32 makes every pixel one QRgb, which the loop can compare and overwrite in place.
  QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Maps a row of the bitmap to a row of the bar, since the image is stretched when drawn: row 5
    // of 10 stands for row 10 of a bar 20 high.
    const int barRow = image.height() > 0 ? y * marks.channelRows / image.height() : 0;
    for (int x = 0; x < image.width(); ++x) {
      // The markers are opaque values, so the alpha byte is forced to 0xFF before comparing. A
      // marker with no replacement given keeps its own near-black colour.
      const QRgb pixel = row[x] | 0xFF000000u;
      if (pixel == kThumbMarker && marks.thumb) {
        row[x] = *marks.thumb;
      } else if (pixel == kGripperMarker && marks.gripper) {
        row[x] = kGripperColour;
      } else if (pixel == kChannelLeftMarker && marks.channel) {
        row[x] = marks.channel(barRow, true);
      } else if (pixel == kChannelRightMarker && marks.channel) {
        row[x] = marks.channel(barRow, false);
      }
    }
  }
  return image;
}

CXScrollBar::CXScrollBar(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // The repeat delay and the drag end fire once per start; the repetition and the hover check run
  // until they are stopped.
  m_repeatDelay.setSingleShot(true);
  m_dragEnd.setSingleShot(true);
  connect(&m_repeatDelay, &QTimer::timeout, this, &CXScrollBar::OnRepeatDelay);
  connect(&m_repeat, &QTimer::timeout, this, &CXScrollBar::OnRepeat);
  connect(&m_hover, &QTimer::timeout, this, &CXScrollBar::OnHoverCheck);
  connect(&m_dragEnd, &QTimer::timeout, this, &CXScrollBar::OnDragEnd);
}

bool CXScrollBar::CreateFromStatic(int style, QWidget* parent, int staticId, int barId) {
  QWidget* placeholder = parent ? kinomat::FindControl(parent, staticId) : nullptr;
  if (!placeholder) return false;
  // The placeholder only lends its geometry; it stays hidden under the bar and is not deleted.
  placeholder->hide();
  return CreateFromWnd(style, parent, placeholder->geometry(), barId);
}

bool CXScrollBar::CreateFromWnd(int style, QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  setParent(parent);
  // Bit 0 of the style selects a vertical bar, for which paintEvent draws nothing.
  m_vertical = (style & 1) != 0;
  kinomat::SetControlId(this, id);
  setGeometry(rect);
  PlaceThumb();
  show();
  return true;
}

void CXScrollBar::SetBitmaps(int thumbColoured, int thumb, int channel, int left, int leftPressed,
                             int leftDisabled, int right, int rightPressed, int rightDisabled) {
  // The order matters, as paintEvent picks by index: 0 and 1 are the thumbs, 2 the channel, 3 to 5
  // the left arrow and 6 to 8 the right one, each arrow as normal, pressed, disabled.
  m_bitmaps = {thumbColoured, thumb, channel,      left,         leftPressed,
               leftDisabled,  right, rightPressed, rightDisabled};
}

void CXScrollBar::SetScrollRange(int minimum, int maximum, bool redraw) {
  m_minimum = minimum;
  m_maximum = maximum;
  // A new range replaces any page size set before, so SetPageSize must come after it. The division
  // is whole: 0 to 100 gives 5, and 0 to 10 gives 0, which a channel press raises to 1.
  m_page = (maximum - minimum) / 20;
  m_position = std::clamp(m_position, 0, std::max(maximum, 0));
  PlaceThumb();
}

void CXScrollBar::SetPageSize(int page, bool redraw) {
  m_page = page;
  if (redraw) update();
}

int CXScrollBar::SetScrollPos(int position, bool redraw) {
  const int previous = m_position;
  // Positions run from 0 to the maximum. No hscroll is emitted here, so a slot may set the
  // position without being called again.
  m_position = std::clamp(position, 0, std::max(m_maximum, 0));
  PlaceThumb();
  return previous;
}

void CXScrollBar::SetThumbColor(QRgb colour) {
  m_thumbColour = colour;
  m_thumbColourOn = true;
  update();
}

void CXScrollBar::UpdateSize(int id) {
  if (QWidget* control = parentWidget() ? kinomat::FindControl(parentWidget(), id) : nullptr)
    UpdateSize(control->geometry());
}

void CXScrollBar::UpdateSize(const QRect& rect) {
  setGeometry(rect);
  PlaceThumb();
}

int CXScrollBar::ThumbLeftFor(int position) const {
  // Two arrows and the thumb, each m_w wide, leave this much travel for the thumb's left edge.
  // With a width of 200, m_w 20 and a maximum of 100 the span is 140, and position 50 puts the
  // thumb at 20 + 70 = 90.
  const int span = width() - 3 * m_w;
  if (m_maximum <= 0 || span <= 0) return m_w;
  const int left = m_w + static_cast<int>(std::lround(double(span) / m_maximum * position));
  return std::clamp(left, m_w, std::max(m_w, width() - 2 * m_w));
}

// The inverse of ThumbLeftFor: with the same numbers, left edge 90 gives 100 / 140 x 70 = 50. A
// bar too narrow for any travel gives 0.
int CXScrollBar::PositionForThumb(int left) const {
  const int span = width() - 3 * m_w;
  if (span <= 0) return 0;
  const long position = std::lround(double(m_maximum) / span * (left - m_w));
  return static_cast<int>(std::clamp<long>(position, 0, std::max(m_maximum, 0)));
}

void CXScrollBar::PlaceThumb() {
  // The stored left edge depends on width, range and position, so whatever changes one of them
  // must end here. Only a drag sets it directly.
  m_thumbLeft = ThumbLeftFor(m_position);
  update();
}

QRect CXScrollBar::ThumbRect() const {
  // Without a range the rectangle is empty and contains no point, so the thumb can be neither
  // pressed nor hovered.
  if (m_maximum <= 0) return {};
  return QRect(m_thumbLeft, 0, m_w, height());
}

bool CXScrollBar::PtInChannel(const QPoint& point) const {
  return point.x() >= m_w && point.x() < width() - m_w && !ThumbRect().contains(point);
}

int CXScrollBar::ScrollLeft() {
  const bool moved = m_position > 0;
  if (moved) --m_position;
  // Emitted even at the limit, where nothing moved; the return value of 0 is what tells OnRepeat
  // to stop. The thumb is placed afterwards, so it also follows a position changed by a slot.
  emit hscroll(SB_LINELEFT, 0);
  PlaceThumb();
  return moved ? 1 : 0;
}

int CXScrollBar::ScrollRight() {
  const bool moved = m_position < m_maximum;
  if (moved) ++m_position;
  emit hscroll(SB_LINERIGHT, 0);
  PlaceThumb();
  return moved ? 1 : 0;
}

void CXScrollBar::paintEvent(QPaintEvent*) {
  if (m_vertical) return;
  QPainter p(this);
  const int h = height();
  const QColor frame(kFrameColour);
  const QColor face = palette().color(QPalette::Button);
  const bool enabled = isEnabled();

  // Channel, from its bitmap stretched along the bar (or the palette without one), tinted
  // left of the thumb centre when both colours are on.
  const QRect channel(m_w, 0, std::max(0, width() - 2 * m_w), h);
  const QPixmap channelBitmap = pictures::Bitmap(pictures::PictureOwner::Kinomat, m_bitmaps[2]);
  const QImage channelColumn = channelBitmap.isNull() ? QImage() : channelBitmap.toImage();
  if (!channelBitmap.isNull())
    p.drawPixmap(channel, channelBitmap);
  else
    p.fillRect(channel, palette().color(QPalette::Mid));
  const bool tinted = m_channelColour && m_thumbColourOn && m_maximum > 0;
  const QRgb tint = enabled ? m_thumbColour : kDisabledColour;
  const auto tintOfRow = [&](int y) { return Tinted(tint, y == 0 ? kTintTop : y == 1 ? kTintSecond : kTintRest); };
  if (tinted) {
    // The tint runs on to the thumb's centre, and the thumb, drawn last, covers the end of it.
    const int centre = m_thumbLeft + m_w / 2;
    p.fillRect(QRect(m_w, 0, centre - m_w, 1), tintOfRow(0));
    p.fillRect(QRect(m_w, 1, centre - m_w, 1), tintOfRow(1));
    p.fillRect(QRect(m_w, 2, centre - m_w, h - 2), tintOfRow(2));
  }
  // The channel's colour in a row, at its left end (tinted when the tint is on) or its right.
  const auto channelAt = [&](int y, bool leftEnd) -> QRgb {
    // The thumb's marker pixels take the colour of the channel beside them, so the thumb seems to
    // lie on it. The row is scaled to the bitmap: row 19 of a bar 20 high reads row 9 of a bitmap
    // 10 high.
    if (leftEnd && tinted) return tintOfRow(y).rgb();
    if (channelColumn.isNull()) return palette().color(QPalette::Mid).rgb();
    return channelColumn.pixel(0, std::clamp(y * channelColumn.height() / std::max(1, h), 0, channelColumn.height() - 1));
  };

  // Arrows, framed.
  for (const bool left : {true, false}) {
    const QRect arrow = left ? QRect(0, 0, m_w, h - 1) : QRect(width() - m_w, 0, m_w, h - 1);
    const bool pressed = left ? m_leftPressed : m_rightPressed;
    // The arrow's bitmap of the calculation window (normal, pressed, disabled), stretched to
    // the arrow and framed; drawn by hand when the bitmap is unknown.
    const int state = !enabled ? 2 : pressed ? 1 : 0;
    // The state is an offset from the arrow's first bitmap, so the pressed right arrow is 6 + 1 =
    // 7.
    const QPixmap bitmap = pictures::Bitmap(pictures::PictureOwner::Kinomat, m_bitmaps[(left ? 3 : 6) + state]);
    if (!bitmap.isNull()) {
      p.drawPixmap(arrow, bitmap);
      p.setPen(frame);
      p.setBrush(Qt::NoBrush);
      p.drawRect(arrow.adjusted(0, 0, -1, 0));
      continue;
    }
    p.fillRect(arrow, pressed ? face.darker(120) : face);
    p.setPen(frame);
    p.drawRect(arrow.adjusted(0, 0, -1, 0));
    const QPoint c = arrow.center();
    // The sign of d turns the triangle: the tip lies 3 pixels to that side of the centre and the
    // base 3 pixels to the other.
    const int d = left ? -3 : 3;
    const QPolygon triangle{{c.x() + d, c.y()}, {c.x() - d, c.y() - 3}, {c.x() - d, c.y() + 3}};
    p.setBrush(enabled ? palette().color(QPalette::ButtonText) : QColor(kDisabledColour));
    p.drawPolygon(triangle);
  }

  // Thumb, with its gripper: its bitmap (the coloured mode's or the plain one) with its marker
  // pixels replaced by the thumb's colour, the gripper's and the channel's; drawn by hand
  // without a bitmap.
  if (m_maximum > 0) {
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
    // reduction.
    const QRect thumb = ThumbRect().adjusted(0, 0, -1, -1);
    QColor colour = face;
    if (m_thumbColourOn)
      colour = QColor(!enabled ? kDisabledColour : m_thumbHovered ? m_hoverColour : m_thumbColour);
    const QPixmap thumbBitmap =
        pictures::Bitmap(pictures::PictureOwner::Kinomat, m_bitmaps[m_thumbColourOn ? 0 : 1]);
    if (!thumbBitmap.isNull()) {
      ThumbMarks marks;
      if (m_thumbColourOn) marks.thumb = colour.rgb();
      marks.gripper = m_gripper;
      marks.channelRows = h;
      marks.channel = channelAt;
      p.drawImage(ThumbRect(), MarkedThumb(thumbBitmap.toImage(), marks));
      // Leaving here skips only the hand-drawn thumb, since the thumb is the last thing painted.
      return;
    }
    p.setBrush(colour);
    p.setPen(frame);
    p.drawRect(thumb);
    if (m_gripper) {
      p.setPen(QColor(kGripperColour));
      for (int dx = -2; dx <= 2; dx += 2)
        p.drawLine(thumb.center().x() + dx, 3, thumb.center().x() + dx, h - 4);
    }
  }
}

void CXScrollBar::mousePressEvent(QMouseEvent* e) {
  if (!isEnabled() || e->button() != Qt::LeftButton) return;
  QToolTip::hideText();
  const QPoint at = e->position().toPoint();
  const bool inChannel = !ThumbRect().contains(at) && at.x() >= m_w && at.x() < width() - m_w;
  if (!inChannel && (m_channelPress || m_elasticPending)) {
    // An arrow or the thumb taken during a travel or a return ends it where it is.
    m_repeat.stop();
    m_leftPressed = m_rightPressed = m_elasticPending = m_channelPress = false;
    m_stepsPerRepeat = 1;
    // The travel had narrowed the limits to its two ends; the arrow or thumb now needs the full
    // range again.
    ResetDefaultValues();
  }
  if (ThumbRect().contains(at)) {
    m_thumbPressed = true;
  } else if (at.x() < m_w) {
    m_leftPressed = true;
    // The press itself moves nothing. The step comes on release, or from the repetition if the
    // button is held past the delay.
    m_repeatDelay.start(kRepeatDelayMs);
  } else if (at.x() >= width() - m_w) {
    m_rightPressed = true;
    m_repeatDelay.start(kRepeatDelayMs);
  } else {
    // The channel: travel from the current position (or from where a pending return
    // started) to the point, a page per repetition.
    m_repeat.stop();
    const int saved = m_elasticPending ? m_elasticStart : m_position;
    m_elasticPending = false;
    // Centres the thumb under the pointer. With a width of 200, m_w 20 and a maximum of 100, a
    // press at x 100 gives left edge 90 and position 50.
    const int left = std::clamp(at.x() - m_w / 2, m_w, std::max(m_w, width() - 2 * m_w));
    const int target = PositionForThumb(left);
    if (saved != m_position) RestoreStep(saved);
    m_elasticStart = saved;
    // A page of 0, as a short range gives, would never reach the target.
    m_stepsPerRepeat = std::max(1, m_page);
    m_channelPress = true;
    m_channelRight = target > saved;
    m_rightPressed = m_channelRight;
    m_leftPressed = !m_channelRight;
    // The target becomes the limit on the side of travel, so the repetition stops there by itself;
    // true also records the starting value as the opposite limit, where an elastic return ends.
    if (m_rightPressed)
      UpdateMaxPos(target, true);
    else
      UpdateMinPos(target, true);
    PlaceThumb();
    m_repeatDelay.start(kRepeatDelayMs);
  }
  update();
}

void CXScrollBar::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const bool hovered = isEnabled() && ThumbRect().contains(at);
  if (hovered != m_thumbHovered) {
    m_thumbHovered = hovered;
    setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
    // The timer goes on checking the pointer, as no move event arrives once it has left the bar.
    m_hover.start(kHoverMs);
  }
  if (m_thumbPressed) {
    m_dragging = true;
    // The edge follows the pointer and is not rounded to a step, so the thumb moves smoothly; the
    // PlaceThumb on release aligns it with the position.
    m_thumbLeft = std::clamp(at.x() - m_w / 2, m_w, std::max(m_w, width() - 2 * m_w));
    m_position = PositionForThumb(m_thumbLeft);
    emit hscroll(SB_THUMBTRACK, m_position);
    // Not restarted while it runs, so a long drag reports SB_ENDSCROLL at intervals, not only
    // after a pause.
    if (!m_dragEnd.isActive()) m_dragEnd.start(kDragEndMs);
    update();
    return;
  }
  if (isEnabled() && PtInChannel(at)) {
    ShowChannelTip(at);
  } else {
    QToolTip::hideText();
  }
}

void CXScrollBar::ShowChannelTip(const QPoint& at) {
  // Moves that change only y keep the tip as it is.
  if (at.x() == m_lastTipX) return;
  m_lastTipX = at.x();
  const QString tip = ChannelTip(at.x());
  if (!tip.isEmpty()) QToolTip::showText(mapToGlobal(at), tip, this);
}

void CXScrollBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  m_repeat.stop();
  if (m_channelPress && m_elastic) {
    // The return: the side opposite to the movement counts as pressed, and the bar travels
    // back.
    m_leftPressed = m_channelRight;
    m_rightPressed = !m_channelRight;
    m_elasticPending = true;
    m_repeatDelay.start(kRepeatDelayMs);
    PlaceThumb();
    return;
  }
  if (!m_channelPress) {
    // A short click on an arrow takes its single step here, before EndPress clears the flags that
    // tell which arrow it was.
    if (m_leftPressed) ScrollLeft();
    if (m_rightPressed) ScrollRight();
    if (m_thumbPressed) {
      m_thumbHovered = true;
      m_hover.start(kHoverMs);
    }
  }
  EndPress();
  PlaceThumb();
}

void CXScrollBar::EndPress() {
  m_leftPressed = m_rightPressed = m_thumbPressed = m_dragging = m_channelPress = false;
  m_stepsPerRepeat = 1;
  ResetDefaultValues();
  // Sent last, so a slot finds the bar already idle and its limits reset.
  emit hscroll(SB_ENDSCROLL, m_position);
}

void CXScrollBar::OnRepeatDelay() {
  // The delay is not stopped on release, so the flags are tested again: a button let go in time
  // starts no repetition.
  if (m_leftPressed || m_rightPressed) m_repeat.start(kRepeatMs);
}

void CXScrollBar::OnRepeat() {
  const int moving = m_rightPressed ? ScrollRight() : m_leftPressed ? ScrollLeft() : 0;
  // Nothing moved: the limit or the target is reached, or no side is pressed. While a channel
  // press is still held, m_channelPress stays set, so that the release can start the elastic
  // return.
  if (moving == 0) {
    m_repeat.stop();
    m_leftPressed = m_rightPressed = false;
    if (m_elasticPending) {
      // The return is over: the channel press it ended is too, so that the next release of an
      // arrow or of the thumb is theirs.
      m_channelPress = m_thumbPressed = m_dragging = false;
      m_stepsPerRepeat = 1;
    }
    m_elasticPending = false;
  }
  update();
}

void CXScrollBar::OnHoverCheck() {
  if (ThumbRect().contains(mapFromGlobal(QCursor::pos()))) return;
  m_hover.stop();
  m_thumbHovered = false;
  setCursor(Qt::ArrowCursor);
  update();
}

void CXScrollBar::OnDragEnd() {
  // A release before the timer fires has already cleared m_dragging and sent the signal from
  // EndPress.
  if (m_dragging) emit hscroll(SB_ENDSCROLL, m_position);
}

void CXScrollBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  PlaceThumb();
}

void CXScrollBar::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) repaint();
}

CXDoubleScrollBar::CXDoubleScrollBar(QWidget* parent) : CXScrollBar(parent) {}

void CXDoubleScrollBar::SetScrollRange(double minimum, double maximum, int steps, bool redraw) {
  if (std::isnan(minimum) || std::isnan(maximum)) return;
  if (maximum < minimum) std::swap(minimum, maximum);
  // At least one step, as m_delta divides by it: 0 to 10 in 100 steps gives 0.1. The base bar
  // works in whole steps from 0 to m_steps, while the value itself is kept in m_dpos.
  m_steps = std::max(steps, 1);
  m_dmin = minimum;
  m_dmax = maximum;
  m_lower = minimum;
  m_upper = maximum;
  m_delta = (maximum - minimum) / m_steps;
  // Only the range 0 to 0 gives the base bar a maximum of 0, which takes the thumb away.
  const bool empty = minimum == 0 && maximum == 0;
  CXScrollBar::SetScrollRange(0, empty ? 0 : m_steps, redraw);
  // Brings the old value into the new range and recomputes its step, which meant something else
  // under the old one.
  SetScrollPos(m_dpos, redraw);
  if (m_buddy) m_buddy->SetRange(minimum, maximum);
}

double CXDoubleScrollBar::SetScrollPos(double x, bool redraw) {
  const double previous = m_dpos;
  if (std::isnan(x)) return previous;
  if (m_dmin == m_dmax || m_delta <= 0) {
    m_dpos = m_dmin;
    CXScrollBar::SetScrollPos(0, redraw);
  } else {
    m_dpos = std::clamp(x, m_dmin, m_dmax);
    // Only the thumb's step is truncated: on 0 to 10 in 100 steps, 2.57 is kept in m_dpos and
    // shown at step 25.
    CXScrollBar::SetScrollPos(static_cast<int>(std::trunc((m_dpos - m_dmin) / m_delta)), redraw);
  }
  if (m_updateBuddy && m_buddy) m_buddy->SetValue(m_dpos);
  return previous;
}

void CXDoubleScrollBar::GetScrollRange(double& minimum, double& maximum) const {
  minimum = m_dmin;
  maximum = m_dmax;
}

double CXDoubleScrollBar::GetScrollLimit() const {
  // One step past the maximum: 10.1 for 0 to 10 in 100 steps.
  return m_dmin == m_dmax ? m_dmin : m_dmax + m_delta;
}

void CXDoubleScrollBar::SetPageSize(double x, bool redraw) {
  if (!(x > 0)) return;
  // x is in units of the value, the stored page in steps: on 0 to 10 in 100 steps, x = 2 makes 5
  // pages of 20 steps. Capping the pages at m_steps keeps the page at one step or more.
  const double pages = std::trunc((m_dmax - m_dmin) / x);
  // A page larger than the range (no whole page in it) spans every step.
  const int page =
      pages >= 1 ? static_cast<int>(m_steps / std::min(pages, double(m_steps))) : m_steps;
  CXScrollBar::SetPageSize(page, redraw);
}

double CXDoubleScrollBar::ValueOfStep(int n) const {
  // Step 25 of 100 on 0 to 10 gives 2.5, and the last step gives a fraction of exactly 1.
  return double(n) / m_steps * (m_dmax - m_dmin) + m_dmin;
}

// During a drag the base class moves only m_position, so this gives the value under the thumb
// while m_dpos may still hold the earlier one.
double CXDoubleScrollBar::GetTrackPos() const { return ValueOfStep(m_position); }

void CXDoubleScrollBar::UpdateScrollPos(int n, bool redraw) {
  SetScrollPos(m_dpos + n * m_delta, redraw);
}

void CXDoubleScrollBar::SetBuddy(CValidateEdit* edit) {
  m_buddy = edit;
  // A null edit just detaches the buddy; the bar keeps a plain pointer and does not delete the
  // edit.
  if (!edit) return;
  edit->SetRange(m_dmin, m_dmax);
  edit->SetValue(m_dpos);
  edit->SetNumDecimals(6);
}

void CXDoubleScrollBar::UpdateFromEdit() {
  // Text that does not classify as valid, such as a number half typed, leaves the bar where it is.
  if (!m_buddy || m_buddy->Classify(m_buddy->text().toStdWString()) != CValidateEdit::kValid)
    return;
  const bool update = m_updateBuddy;
  // With the flag off, SetScrollPos does not write the value back into the edit the user is typing
  // in; the earlier setting returns afterwards.
  m_updateBuddy = false;
  SetScrollPos(m_buddy->GetValue());
  m_updateBuddy = update;
}

void CXDoubleScrollBar::UpdateMaxPos(int position, bool save) {
  // Both ends of the travel are fixed at once: from value 2 to step 70 of 100 on 0 to 10, the
  // limits become 2 and 7. Moving right stops at 7, and the return stops at 2.
  if (save) m_lower = m_dpos;
  m_upper = ValueOfStep(position);
}

void CXDoubleScrollBar::UpdateMinPos(int position, bool save) {
  if (save) m_upper = m_dpos;
  m_lower = ValueOfStep(position);
}

void CXDoubleScrollBar::ResetDefaultValues() {
  m_upper = m_dmax;
  m_lower = m_dmin;
}

int CXDoubleScrollBar::ScrollLeft() {
  const double next = m_dpos - StepsPerRepeat() * m_delta;
  // Less than one step would remain after this move, so it lands exactly on the limit. With limit
  // 0, step 0.1 and 5 steps a time, 0.55 would go to 0.05 and is set to 0 instead.
  if (next < m_lower + m_delta) {
    SetScrollPos(m_lower);
    // The limit is used up once reached, and later moves may go down to the range's minimum again.
    m_lower = m_dmin;
    emit hscroll(SB_ENDSCROLL, 0);
    return 0;
  }
  SetScrollPos(next);
  emit hscroll(SB_LINERIGHT, 0);
  return 1;
}

int CXDoubleScrollBar::ScrollRight() {
  const double next = m_dpos + StepsPerRepeat() * m_delta;
  // The mirror of ScrollLeft: with maximum 10, step 0.1 and 5 steps a time, 9.6 would go to 10.1
  // and is set to 10.
  if (next > m_upper - m_delta) {
    SetScrollPos(m_upper);
    m_upper = m_dmax;
    emit hscroll(SB_ENDSCROLL, 0);
    return 0;
  }
  SetScrollPos(next);
  emit hscroll(SB_LINELEFT, 0);
  return 1;
}

void CXDoubleScrollBar::ScrollBySteps(int n, bool right) {
  // The step count is borrowed for one move and put back, so a channel travel in progress keeps
  // its page. Slots called during the move see n.
  const int steps = StepsPerRepeat();
  SetStepsPerRepeat(n);
  if (right)
    ScrollRight();
  else
    ScrollLeft();
  SetStepsPerRepeat(steps);
}

void CXDoubleScrollBar::ScrollLeftSteps(int n) { ScrollBySteps(n, false); }

void CXDoubleScrollBar::ScrollRightSteps(int n) { ScrollBySteps(n, true); }

void CXDoubleScrollBar::EndScroll() { emit hscroll(SB_ENDSCROLL, 0); }

bool CXDoubleScrollBar::event(QEvent* e) {
  if (e->type() != kinomat::CControlMessage::EventType()) return CXScrollBar::event(e);
  const auto* message = static_cast<kinomat::CControlMessage*>(e);
  // The message's WParam carries the number of steps; WM_XSB_ENDSCROLL does not use it.
  const int steps = static_cast<int>(message->WParam());
  switch (message->Message()) {
    case WM_XSB_SCROLLLEFT: ScrollLeftSteps(steps); return true;
    case WM_XSB_SCROLLRIGHT: ScrollRightSteps(steps); return true;
    case WM_XSB_ENDSCROLL: EndScroll(); return true;
    default: return false;
  }
}

QString CXDoubleScrollBar::ChannelTip(int x) const {
  const int w = ArrowWidth();
  const int span = width() - 3 * w;
  if (span <= 0) return {};
  // The same geometry as a channel press, so the tip announces the value the press would travel
  // to: with a width of 200, arrows of 20 and 100 steps, x 100 gives (100 - 10 - 20) x 100 / 140 =
  // 50. Near the arrows the result is clamped to the range.
  const long n = std::clamp<long>(std::lround(double(x - w / 2 - w) * m_steps / span), 0, m_steps);
  const double value = ValueOfStep(static_cast<int>(n));
  if (!m_buddy) return QString::fromStdString(kinomat::numtext::Fixed(value, 3));
  std::wstring text;
  // With a buddy the tip uses the edit's number of decimals, and the value is narrowed to single
  // precision first.
  kinomat::NumEditRules::Format(static_cast<float>(value), text, m_buddy->GetNumDecimals(), true);
  return QString::fromStdWString(text);
}
