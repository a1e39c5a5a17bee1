// The text band of a simulation video: the caption font and the text drawn three times over
// the bottom of a frame, so that it reads on any background.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

struct BITMAPINFOHEADER;
class QPainter;

namespace torvik_10102006 {

/// The caption font of a view of that client height: "Trebuchet MS" (or the nearest family
/// the machine has), a twentieth of the height in pixels, drawn without antialiasing so that
/// the band holds its three colours exactly.
QFont CaptionFont(int clientHeight);

/// The band of rect the text goes in: its full width, 1.2 text heights tall, down to rect's
/// bottom.
QRect EmbeddedTextBand(const QRect& rect, const QFont& font);

/// Draws the text in the band of rect, single line, centred, on a transparent background:
/// black shifted right by e, white shifted left by e, then 0xC0C0C0 in place, e being a fifth
/// of the width of "O". The painter's font, pen and background mode are put back after.
void DrawEmbeddedText(QPainter& dc, const QRect& rect, const QString& text, const QFont& font);

/// A frame of the format (24-bit, rows padded to 4 bytes, bottom-up for a positive height)
/// with the band drawn over its whole area; the same bytes for an empty text.
std::vector<std::uint8_t> FrameWithEmbeddedText(const BITMAPINFOHEADER& format, const std::uint8_t* bits,
                                                const QString& text, const QFont& font);

}  // namespace torvik_10102006
