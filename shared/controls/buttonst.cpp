// The icon button and the colour picker button.
#include "shared/controls/buttonst.h"

#include <QColorDialog>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// Runs two kinds of push button. The icon button picks among its three stored icons in SetIcon, in
// SetCheck and when its enabled state changes. The colour picker keeps a 24-bit colour, lets one
// chooser shared by all pickers change a copy of it on a click, then stores the answer, repaints
// and emits the signal. The helpers here turn that number into a QColor and back.
QColor fromRef(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// Red goes in the low byte and alpha is dropped: red 255, green 130, blue 132 give 0x8482FF.
std::uint32_t toRef(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

// Built on first use, so it does not depend on the order in which static objects are initialised;
// an empty function selects Qt's colour dialog.
CColourPickerXP::Chooser& chooserSlot() {
  static CColourPickerXP::Chooser chooser;
  return chooser;
}

}  // namespace

CAutoRepeatButton::CAutoRepeatButton(QWidget* parent) : QPushButton(parent) {}

void CAutoRepeatButton::ActivateAutoRepeat(bool on) {
  setAutoRepeat(on);
  // The first repeat waits no longer than the later ones.
  setAutoRepeatDelay(kRepeatPeriod);
  setAutoRepeatInterval(kRepeatPeriod);
}

// No cursor of its own: the arrow until the owner gives one (SetBtnCursor).
CButtonST::CButtonST(QWidget* parent) : CAutoRepeatButton(parent) {}

void CButtonST::SetIcon(const QIcon& normal, const QIcon& other, const QIcon& disabled) {
  m_normal = normal;
  m_other = other;
  m_disabled = disabled;
  UpdateIcon();
}

void CButtonST::SetBtnCursor(Qt::CursorShape shape) { setCursor(shape); }

void CButtonST::SetBtnCursor(const QCursor& cursor) { setCursor(cursor); }

void CButtonST::SetTooltipText(const std::wstring& text, bool activate) {
  // Deactivating clears the tip and keeps no copy, so the text must be given again to bring it
  // back.
  setToolTip(activate ? QString::fromStdWString(text) : QString());
}

void CButtonST::DrawBorder(bool border) { setFlat(!border); }

void CButtonST::SetCheck(int check, bool repaint) {
  // Must come first: Qt ignores setChecked on a button that is not checkable.
  setCheckable(true);
  setChecked(check != 0);
  UpdateIcon();
  if (repaint) update();
}

void CButtonST::UpdateIcon() {
  // Disabled wins over checked; a missing icon falls through to the next case.
  if (!isEnabled() && !m_disabled.isNull()) setIcon(m_disabled);
  else if (isChecked() && !m_other.isNull()) setIcon(m_other);
  else setIcon(m_normal);
}

void CButtonST::changeEvent(QEvent* event) {
  CAutoRepeatButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) UpdateIcon();
}

CColourPickerXP::Chooser CColourPickerXP::SetChooser(Chooser chooser) {
  // Handing the old chooser back lets the caller restore it later.
  Chooser previous = std::move(chooserSlot());
  chooserSlot() = std::move(chooser);
  return previous;
}

CColourPickerXP::CColourPickerXP(QWidget* parent) : QPushButton(parent) {
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, &CColourPickerXP::Choose);
}

void CColourPickerXP::SetColor(COLORREF colour) {
  // Drops the high byte, and emits nothing: only Choose signals.
  m_colour = colour & 0xFFFFFFu;
  update();
}

void CColourPickerXP::Choose() {
  // The chooser works on a copy, so a cancelled choice leaves the stored colour alone.
  COLORREF colour = m_colour;
  bool chosen;
  if (chooserSlot()) {
    chosen = chooserSlot()(*this, colour);
  } else {
    const QColor picked = QColorDialog::getColor(fromRef(m_colour), this, QString::fromStdWString(m_customText));
    // Qt returns an invalid colour when the dialog is cancelled.
    chosen = picked.isValid();
    if (chosen) colour = toRef(picked);
  }
  if (!chosen) return;
  SetColor(colour);
  emit colourChosen(m_colour);
}

QSize CColourPickerXP::sizeHint() const {
  QSize size = QPushButton::sizeHint();
  // A hint of 80 x 24 becomes 80 + 24 + 5 = 109 wide.
  if (!text().isEmpty()) size.rwidth() += size.height() + kSwatchMargin;
  return size;
}

void CColourPickerXP::paintEvent(QPaintEvent*) {
  // The button without its text, then the colour: the whole face without a text, else a
  // square on the left with the text beside it, never under it.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString text = option.text;
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, option);
  const QRect inner = rect().adjusted(kSwatchMargin, kSwatchMargin, -kSwatchMargin, -kSwatchMargin);
  QRect swatch = inner;
  if (!text.isEmpty()) swatch.setWidth(std::min(inner.width(), inner.height()));
  painter.setPen(isEnabled() ? Qt::black : Qt::gray);
  painter.setBrush(isEnabled() ? fromRef(m_colour) : QColor(Qt::lightGray));
  // The outline adds one pixel to the rectangle's size, hence the -1.
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  if (text.isEmpty()) return;
  // On a 100 x 30 button the square is 20 wide and the text gets 65 pixels from x = 30.
  const QRect room = inner.adjusted(swatch.width() + kSwatchMargin, 0, 0, 0);
  const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, room.width());
  style()->drawItemText(&painter, room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                        shown, QPalette::ButtonText);
}
