// The text band of a simulation video, drawn with QPainter on the frame's pixels.
#include "addin/ui/avi_caption.h"

#include "shared/video/avigenerator.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace torvik_10102006 {

namespace {
// The band is this many text heights tall.
constexpr double kBandHeights = 1.2;
// The alpha byte is zero, which does no harm because QColor::fromRgb ignores it and gives an
// opaque colour.
constexpr QRgb kCaptionGrey = 0xC0C0C0;
}  // namespace

QFont CaptionFont(int clientHeight)
{
  QFont font(QStringLiteral("Trebuchet MS"));
  // A height of 240 gives 12 pixels; below 20 the division gives 0, which Qt refuses as a pixel
  // size.
  font.setPixelSize(std::max(1, clientHeight / 20));
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QRect EmbeddedTextBand(const QRect& rect, const QFont& font)
{
  const int h = QFontMetrics(font).height();
  // QRect::bottom() is the last row inside, hence the + 1. For rows 0 to 239 and a text height of
  // 14, 16.8 truncates to 16 and the band starts at 224.
  const int top = rect.bottom() + 1 - static_cast<int>(h * kBandHeights);
  // A view shorter than the band gets a band of its whole height.
  return QRect(QPoint(rect.left(), std::max(rect.top(), top)), rect.bottomRight());
}

void DrawEmbeddedText(QPainter& dc, const QRect& rect, const QString& text, const QFont& font)
{
  dc.save();
  dc.setFont(font);
  dc.setBackgroundMode(Qt::TransparentMode);
  const QRect band = EmbeddedTextBand(rect, font);
  const int e = QFontMetrics(font).horizontalAdvance(QLatin1Char('O')) / 5;
  const int flags = Qt::AlignCenter | Qt::TextSingleLine;
  // The grey copy must come last, to cover the middle and leave black and white only at the edges.
  dc.setPen(QColor(Qt::black));
  dc.drawText(band.translated(e, 0), flags, text);
  dc.setPen(QColor(Qt::white));
  dc.drawText(band.translated(-e, 0), flags, text);
  dc.setPen(QColor::fromRgb(kCaptionGrey));
  dc.drawText(band, flags, text);
  dc.restore();
}

std::vector<std::uint8_t> FrameWithEmbeddedText(const BITMAPINFOHEADER& format, const std::uint8_t* bits,
                                                const QString& text, const QFont& font)
{
  const int width = format.biWidth;
  const int height = std::abs(format.biHeight);
  // Rows are rounded up to 4 bytes: a width of 321 needs 963 bytes and takes 964.
  const std::size_t stride = (static_cast<std::size_t>(width) * 24 + 31) / 32 * 4;
  std::vector<std::uint8_t> frame(bits, bits + stride * static_cast<std::size_t>(height));
  if (text.isEmpty() || width <= 0 || height <= 0) return frame;
  // The rows counted from the top, whichever way the format stores them.
  auto row = [&](int y) { return frame.data() + stride * static_cast<std::size_t>(format.biHeight > 0 ? height - 1 - y : y); };
  // This format has the frame's own byte order, so rows are copied without swapping channels.
  QImage image(width, height, QImage::Format_BGR888);
  for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), row(y), static_cast<std::size_t>(width) * 3);
  {
    // The painter must end before the pixels are read back.
    QPainter painter(&image);
    DrawEmbeddedText(painter, image.rect(), text, font);
  }
  // Only the pixels are copied, so padding bytes keep their given values.
  for (int y = 0; y < height; ++y) std::memcpy(row(y), image.constScanLine(y), static_cast<std::size_t>(width) * 3);
  return frame;
}

}  // namespace torvik_10102006
