// The coloured edit, the picture and the text area that refuses the focus.
#include "shared/controls/smallcontrols.h"
#include "shared/controls/colorref.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPaintDevice>
#include <QPointer>
#include <cmath>

namespace {

// Hundredths of millimetres in an inch.
constexpr int kHimetricPerInch = 2540;

// Multiplies in 64 bits, then rounds to nearest with halves away from zero for a positive divisor:
// 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. A zero divisor gives 0.
int MulDiv(long long a, long long b, long long c) {
  return c == 0 ? 0 : static_cast<int>((a * b + (a * b >= 0 ? c / 2 : -c / 2)) / c);
}

}  // namespace

// The active state is the initial one, so the edit starts out coloured.
CColorEdit::CColorEdit(QWidget* parent) : QLineEdit(parent) { ApplyBackground(); }

bool CColorEdit::SetActive(bool active) {
  const bool previous = m_active;
  if (active != m_active) {
    m_active = active;
    ApplyBackground();
    // Paints now rather than at the next pass of the event loop.
    repaint();
  }
  return previous;
}

void CColorEdit::SetColor(unsigned colour) {
  // While inactive the colour is only remembered; it shows at the next activation.
  m_colour = colour;
  ApplyBackground();
}

CColorEdit& CColorEdit::operator=(const wchar_t* text) {
  // A null pointer empties the edit.
  setText(QString::fromWCharArray(text ? text : L""));
  return *this;
}

QColor CColorEdit::Background() const { return palette().color(QPalette::Base); }

void CColorEdit::ApplyBackground() {
  QPalette colours = palette();
  // The normal background comes from the application's palette, because this widget's own may
  // still hold the active colour.
  colours.setColor(QPalette::Base, m_active ? FromColorRef(m_colour)
                                            : QApplication::palette().color(QPalette::Base));
  setPalette(colours);
  update();
}

CPicture::~CPicture() = default;

bool CPicture::LoadFromBuffer(const QByteArray& bytes) {
  // Bytes that cannot be decoded leave a null image, replacing any earlier picture.
  m_image = QImage::fromData(bytes);
  return !m_image.isNull();
}

bool CPicture::Load(const std::wstring& path) {
  // Cleared before opening, so a missing file does not leave the previous picture in place.
  m_image = QImage();
  QFile file(QString::fromStdWString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadFromBuffer(file.readAll());
}

bool CPicture::Load(const std::wstring& resourceName, const std::wstring& resourceType) {
  m_image = QImage();
  QString resource = QStringLiteral(":/");
  // Without a module, type "PNG" and name "logo" give ":/PNG/logo".
  if (!m_moduleName.empty()) resource += QString::fromStdWString(m_moduleName) + '/';
  resource += QString::fromStdWString(resourceType) + '/' + QString::fromStdWString(resourceName);
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadFromBuffer(file.readAll());
}

QSize CPicture::HimetricSize() const {
  if (m_image.isNull()) return {};
  // Images without a resolution count as 96 pixels per inch.
  const double perMetreX = m_image.dotsPerMeterX() > 0 ? m_image.dotsPerMeterX() : 96 / 0.0254;
  const double perMetreY = m_image.dotsPerMeterY() > 0 ? m_image.dotsPerMeterY() : 96 / 0.0254;
  // A metre holds 100000 hundredths of a millimetre: 100 pixels at 96 per inch give 2646.
  return QSize(static_cast<int>(std::lround(m_image.width() / perMetreX * 100000)),
               static_cast<int>(std::lround(m_image.height() / perMetreY * 100000)));
}

QSize CPicture::GetSize(const QPainter* dc) const {
  if (m_image.isNull() || !dc || !dc->device()) return {0, 0};
  const QSize himetric = HimetricSize();
  // Continuing that example, 2646 * 96 / 2540 rounds to 100 pixels on a 96 dpi device and 2646 *
  // 192 / 2540 to 200 on a 192 dpi one.
  return QSize(MulDiv(himetric.width(), dc->device()->logicalDpiX(), kHimetricPerInch),
               MulDiv(himetric.height(), dc->device()->logicalDpiY(), kHimetricPerInch));
}

bool CPicture::Draw(QPainter* dc, const QPoint& p, const QSize& s) const {
  if (m_image.isNull() || !dc) return false;
  // Stretches the image to fill the rectangle, whatever its proportions.
  dc->drawImage(QRect(p, s), m_image);
  return true;
}

bool CPicture::Draw(QPainter* dc) const { return Draw(dc, QPoint(0, 0)); }

bool CPicture::Draw(QPainter* dc, const QPoint& p) const { return Draw(dc, p, GetSize(dc)); }

bool CPicture::Draw(QPainter* dc, double zoom) const { return Draw(dc, QPoint(0, 0), zoom); }

bool CPicture::Draw(QPainter* dc, const QPoint& p, double zoom) const {
  const QSize natural = GetSize(dc);
  // The zoomed size is cut to whole pixels: 101 at zoom 0.5 gives 50. A null painter or picture is
  // refused by the called overload.
  return Draw(
      dc, p,
      QSize(static_cast<int>(natural.width() * zoom), static_cast<int>(natural.height() * zoom)));
}

CRichEditCtrlEx::CRichEditCtrlEx(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  // The focus-change signal comes after the focus event: the last widget other than this one
  // to take the focus is the one that had it before.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus leaving the application stores null here, and the guarded pointer also turns null if
    // the widget is destroyed.
    if (now != this) m_previousFocus = now;
  });
}

void CRichEditCtrlEx::focusInEvent(QFocusEvent* e) {
  // The base class handles the event first, so its own focus state is complete before the focus
  // moves on.
  QTextEdit::focusInEvent(e);
  if (m_bAllowFocus) return;
  QWidget* previous = m_previousFocus;
  if (previous) {
    previous->setFocus();
  } else {
    // With nobody to give the focus back to, it is simply dropped.
    clearFocus();
  }
}
