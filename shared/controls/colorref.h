// Windows colour values (COLORREF, 0x00BBGGRR) as Qt colours and back, for the colours the
// settings and the stored studies keep in that form.
#pragma once

#include <QColor>

#include <cstdint>

/// A COLORREF (0x00BBGGRR) as a colour; the high byte is ignored.
inline QColor FromColorRef(std::uint32_t colour)
{
  return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                static_cast<int>((colour >> 16) & 0xFFu));
}

/// A colour as a COLORREF (0x00BBGGRR).
inline std::uint32_t ToColorRef(const QColor& colour)
{
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}
