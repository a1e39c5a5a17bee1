// Conversions between Windows-1252, UTF-8, UTF-16 and wide strings: the code page's upper
// half is a table; UTF-8 and UTF-16 are coded by hand so no locale is involved.
#include "platform/texts/encoding.h"

#include <array>

namespace tvk {
namespace {

// Every conversion goes through single Unicode code points: one helper pair maps them to and from
// Windows-1252 bytes, another codes and decodes UTF-8, and the public functions loop over their
// input with these. Nothing here reports an error: input that cannot be represented becomes U+FFFD
// or the caller's replacement character. Wide strings are treated as one code point per wchar_t,
// as on Linux, so surrogates count as invalid in them and pairs appear only in the UTF-16
// functions.
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Unicode characters of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Byte 0x80 takes table entry 0, U+20AC, while 0xE9 lies outside the table and stands for itself.
char32_t windows1252ToCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return kWindows1252High[byte - 0x80];
    }
    return byte;
}

// The byte for a code point, or -1 when Windows-1252 has none.
int codePointToWindows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    // Code points U+0080 to U+009F come here too, as they do not in general equal their byte:
    // U+0081 is found at index 1 and gives 0x81, but U+0085 is not in the table and gives -1.
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c)
{
    // Replacing these first keeps the output valid UTF-8 whatever the caller passes.
    if (c > kMaxCodePoint || isSurrogate(c)) {
        c = kReplacementCharacter;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC is coded here as E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at pos, advancing pos; a bad sequence consumes one byte.
char32_t decodeUtf8(std::string_view s, std::size_t& pos)
{
    // The caller must make sure that pos is inside the string.
    const auto lead = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t c = 0;
    // The smallest code point that needs this length; anything below it is an overlong form.
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacementCharacter;
    }
    // pos + extra is the index of the last byte of the sequence, so a sequence cut off by the end
    // of the input is caught before it is read.
    if (pos + extra >= s.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(s[pos + i]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the byte that broke the sequence is decoded
            // afresh: E2 41 gives U+FFFD and then "A".
            ++pos;
            return kReplacementCharacter;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum 0x80, so it is refused; its second byte is then bad on
    // its own and gives another U+FFFD.
    if (c < minimum || c > kMaxCodePoint || isSurrogate(c)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += extra + 1;
    return c;
}

}  // namespace

std::wstring Windows1252ToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        out += static_cast<wchar_t>(windows1252ToCodePoint(static_cast<unsigned char>(b)));
    }
    return out;
}

std::string WideToWindows1252(std::wstring_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const int byte = codePointToWindows1252(static_cast<char32_t>(c));
        out += byte < 0 ? replacement : static_cast<char>(byte);
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    // Each call consumes at least one byte and yields one character, so the loop ends and the
    // reserved size is enough.
    for (std::size_t pos = 0; pos < utf8.size();) {
        out += static_cast<wchar_t>(decodeUtf8(utf8, pos));
    }
    return out;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        appendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

std::string PrintableText(std::string_view bytes, std::size_t maxCharacters)
{
    std::string out;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < bytes.size(); ++characters) {
        // The limit is tested only while bytes remain: with a limit of 3, "abcd" becomes "abc…"
        // but "abc" stays whole. The ellipsis comes on top of the limit.
        if (characters == maxCharacters) {
            out += "\u2026";
            break;
        }
        const char32_t c = decodeUtf8(bytes, pos);
        // The decoder marks bad bytes with U+FFFD, so a genuine U+FFFD in the input cannot be told
        // apart and is replaced as well.
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == kReplacementCharacter;
        appendUtf8(out, control ? U'?' : c);
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        appendUtf8(out, windows1252ToCodePoint(static_cast<unsigned char>(b)));
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view utf8, char replacement)
{
    // Invalid UTF-8 ends up as the replacement too, since the code page has no U+FFFD.
    return WideToWindows1252(Utf8ToWide(utf8), replacement);
}

std::u16string WideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (c > kMaxCodePoint || isSurrogate(c)) {
            c = kReplacementCharacter;
        }
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view units)
{
    std::wstring out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool nextLow = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (high && nextLow) {
            // The reverse sum: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            // Skips the low half, which has been used already.
            ++i;
        } else {
            out += static_cast<wchar_t>(isSurrogate(u) ? kReplacementCharacter : u);
        }
    }
    return out;
}

std::filesystem::path WidePath(std::wstring_view text) { return std::filesystem::path(WideToUtf8(text)); }

// On Linux the native form is the path's raw bytes, so a name that is not valid UTF-8 comes back
// with U+FFFD in it.
std::wstring PathText(const std::filesystem::path& path) { return Utf8ToWide(path.native()); }

}  // namespace tvk
