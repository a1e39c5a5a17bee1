// The "..." button inside an edit: placement at the edit's right end, colours of the active
// flag, and the command sent by a click while active.
#include "numeric_controls/browse_button.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Draws a small button over the right end of a QLineEdit that is its parent, and keeps it there.
// The Attach functions find or create the button, then set its look and finally its width.
// SetActive is where flag, colours and icons meet: it copies the current choice into the palette
// and icon that paintEvent draws from, so the icon and colour setters run it again. Place computes
// the geometry and reserves the edit's right text margin, both when the width is set and, through
// the event filter, on each resize of the edit.
constexpr QRgb kActiveText = qRgb(0, 0, 255);
constexpr QRgb kInactiveText = qRgb(128, 128, 128);

}  // namespace

CBrowseButton::CBrowseButton(QLineEdit* edit, int commandId)
    : QToolButton(edit), m_commandId(commandId), m_activeText(kActiveText), m_inactiveText(kInactiveText) {
  setText(kText);
  setObjectName(QString::number(commandId));
  // A child without a cursor of its own would show the edit's text cursor.
  setCursor(Qt::ArrowCursor);
  // A click leaves the keyboard focus in the edit.
  setFocusPolicy(Qt::NoFocus);
  // An inactive button is not a disabled widget: it still receives clicks and looks pressed, and
  // this test is what drops the command.
  connect(this, &QToolButton::clicked, this, [this] {
    if (m_active) emit command(m_commandId);
  });
  edit->installEventFilter(this);
  SetActive(false);
  Place();
  // A child created after its parent is already visible stays hidden until shown.
  show();
}

void CBrowseButton::SetActive(bool active) {
  m_active = active;
  QPalette colours = palette();
  const QColor& text = active ? m_activeText : m_inactiveText;
  // The application palette is asked because the button's own palette already holds the colour set
  // by an earlier call.
  colours.setColor(QPalette::ButtonText, text.isValid() ? text : QApplication::palette(this).color(QPalette::ButtonText));
  setPalette(colours);
  if (!m_activeIcon.isNull()) setIcon(active ? m_activeIcon : m_inactiveIcon);
  update();
}

void CBrowseButton::SetIcons(const QIcon& active, const QIcon& inactive) {
  m_activeIcon = active;
  m_inactiveIcon = inactive;
  setToolButtonStyle(active.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  SetActive(m_active);
}

void CBrowseButton::SetButtonText(const QString& text) { setText(text); }

void CBrowseButton::SetTextColours(const QColor& active, const QColor& inactive) {
  m_activeText = active;
  m_inactiveText = inactive;
  SetActive(m_active);
}

// Place runs here but not in SetIcons or SetButtonText, so the width is set after them, even when
// it is 0.
void CBrowseButton::SetButtonWidth(int width) {
  m_width = width;
  Place();
}

// With an edit 200 by 24 and a given width of 60, the side is 20, the button lies at x 138, y 2,
// and the right text margin becomes 62.
void CBrowseButton::Place() {
  auto* edit = static_cast<QLineEdit*>(parentWidget());
  const int side = edit->height() - 4;
  // Square unless its text needs more: "..." whole.
  QStyleOptionToolButton option;
  option.initFrom(this);
  option.toolButtonStyle = toolButtonStyle();
  const int textWidth = style()->sizeFromContents(QStyle::CT_ToolButton, &option,
                                                  QSize(fontMetrics().horizontalAdvance(text()), 0), this).width();
  const int needed = toolButtonStyle() == Qt::ToolButtonIconOnly ? side : std::max(side, textWidth);
  const int width = m_width > 0 ? m_width : needed;
  // Only a given width can be too small for the text; the automatic one was measured from it.
  if (m_width > 0 && toolButtonStyle() != Qt::ToolButtonIconOnly) FitTextTo(QSize(width, side));
  setGeometry(edit->width() - width - 2, 2, width, side);
  // Only the right margin changes, so that typed text stops before the button.
  QMargins margins = edit->textMargins();
  margins.setRight(width + 2);
  edit->setTextMargins(margins);
}

void CBrowseButton::FitTextTo(const QSize& room) {
  // A button narrower than its text in the edit's font shows it in a smaller one, down to a
  // size still read.
  constexpr double kSmallestPoints = 5.0;
  QStyleOptionToolButton option;
  option.initFrom(this);
  option.toolButtonStyle = toolButtonStyle();
  // Measured with empty contents, this is the style's own border, added to the text size below.
  const QSize frame = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, 0), this);
  // Starting from the edit's font, not the button's, lets text shrunk earlier grow back when there
  // is more room.
  QFont font = parentWidget()->font();
  if (font.pointSizeF() <= 0) return;  // a font sized in pixels keeps its size
  auto fits = [&](const QFont& f) {
    const QSize need = QFontMetrics(f).size(Qt::TextShowMnemonic, text()) + frame;
    return need.width() <= room.width() && need.height() <= room.height();
  };
  // Half-point steps: 9 points tries 8.5, then 8, and stops at the first size that fits, or at 5
  // even if the text is still too wide.
  while (font.pointSizeF() > kSmallestPoints && !fits(font)) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  setFont(font);
}

void CBrowseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  const bool pressed = isDown();
  if (!m_activeIcon.isNull()) {
    painter.fillRect(area, Qt::white);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QPoint shift = pressed && m_active ? QPoint(1, 1) : QPoint(0, 0);
    const QPixmap picture = icon().pixmap(side, side);
    painter.drawPixmap(QPoint(area.width() - side - 1, 2) + shift, picture);
    return;
  }
  const QPalette& colours = palette();
  QRect inside = area;
  if (pressed) {
    // Flat: a one-pixel frame in the shadow colour.
    painter.setPen(colours.color(QPalette::Dark));
    // A one-pixel pen draws a rectangle one pixel wider and higher than given, hence the
    // reduction.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    inside.adjust(1, 1, -1, -1);
  } else {
    qDrawWinButton(&painter, area, colours, false, nullptr);
    inside.adjust(2, 2, -2, -2);
  }
  painter.fillRect(inside, colours.color(QPalette::Button));
  painter.setPen(colours.color(QPalette::ButtonText));
  painter.setFont(font());
  painter.drawText(inside.translated(pressed ? QPoint(1, 1) : QPoint(0, 0)),
                   Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

bool CBrowseButton::eventFilter(QObject* watched, QEvent* e) {
  // The edit already has its new size when this event arrives, and the event still goes on to the
  // edit.
  if (watched == parentWidget() && e->type() == QEvent::Resize) Place();
  return QToolButton::eventFilter(watched, e);
}

CBrowseButton* FindBrowseButton(const QLineEdit* edit) {
  return edit ? edit->findChild<CBrowseButton*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

CBrowseButton* AttachBrowseButton(QLineEdit* edit, int commandId) {
  // A button already attached keeps the command identifier it was created with.
  if (CBrowseButton* existing = FindBrowseButton(edit)) return existing;
  return new CBrowseButton(edit, commandId);
}

bool AttachBrowseButton(QLineEdit* edit, int commandId, const QIcon& enabledIcon, const QIcon& disabledIcon,
                        int width) {
  if (edit == nullptr || enabledIcon.isNull() != disabledIcon.isNull()) return false;
  CBrowseButton* button = AttachBrowseButton(edit, commandId);
  button->SetIcons(enabledIcon, disabledIcon);
  // Without icons, "..." in blue while enabled and light grey while not.
  button->SetTextColours(QColor(kBrowseEnabledText), QColor(kBrowseDisabledText));
  button->SetButtonWidth(width);
  return true;
}

bool AttachTextButton(QLineEdit* edit, int commandId, const QString& text, int width) {
  if (edit == nullptr) return false;
  CBrowseButton* button = AttachBrowseButton(edit, commandId);
  button->SetButtonText(text);
  // A text button's text is in the default text colour.
  button->SetTextColours(QColor(), QColor());
  button->SetButtonWidth(width);
  return true;
}
