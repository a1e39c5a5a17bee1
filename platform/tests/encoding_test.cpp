// Tests of the text encodings: the whole Windows-1252 upper half, UTF-8 and UTF-16
// round trips, and invalid input.
#include "platform/texts/encoding.h"

#include <gtest/gtest.h>

namespace {

using namespace tvk;

// One byte and the character it decodes to. The five bytes that Windows-1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) are paired with the control character of the same value, so that
// they too survive a round trip.
struct CodePageCase {
    unsigned char byte;
    wchar_t character;
};

// Bytes 0x80 to 0x9F, where Windows-1252 differs from Latin-1.
const CodePageCase kWindows1252High[] = {
    {0x80, L'\u20AC'}, {0x81, L'\u0081'}, {0x82, L'\u201A'}, {0x83, L'\u0192'}, {0x84, L'\u201E'},
    {0x85, L'\u2026'}, {0x86, L'\u2020'}, {0x87, L'\u2021'}, {0x88, L'\u02C6'}, {0x89, L'\u2030'},
    {0x8A, L'\u0160'}, {0x8B, L'\u2039'}, {0x8C, L'\u0152'}, {0x8D, L'\u008D'}, {0x8E, L'\u017D'},
    {0x8F, L'\u008F'}, {0x90, L'\u0090'}, {0x91, L'\u2018'}, {0x92, L'\u2019'}, {0x93, L'\u201C'},
    {0x94, L'\u201D'}, {0x95, L'\u2022'}, {0x96, L'\u2013'}, {0x97, L'\u2014'}, {0x98, L'\u02DC'},
    {0x99, L'\u2122'}, {0x9A, L'\u0161'}, {0x9B, L'\u203A'}, {0x9C, L'\u0153'}, {0x9D, L'\u009D'},
    {0x9E, L'\u017E'}, {0x9F, L'\u0178'},
};

TEST(Encoding, Windows1252UpperHalf)
{
    for (const CodePageCase& c : kWindows1252High) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(Windows1252ToWide(byte), std::wstring(1, c.character)) << int(c.byte);
        EXPECT_EQ(WideToWindows1252(std::wstring(1, c.character)), byte) << int(c.byte);
        EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(byte)), byte) << int(c.byte);
    }
}

TEST(Encoding, EveryByteRoundTrips)
{
    // Starts with the NUL byte, so a conversion that stopped at a terminator would lose the whole
    // text.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(WideToWindows1252(Windows1252ToWide(all)), all);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Encoding, Windows1252KnownTexts)
{
    // The f is written \x66 because a plain f after \xE9 would be read as a further hex digit.
    EXPECT_EQ(Windows1252ToUtf8("d\xE9\x66inition"), "d\u00E9finition");
    // U+4E2D has no Windows-1252 byte and becomes a question mark.
    EXPECT_EQ(Utf8ToWindows1252("\u00E9\u20AC\u4E2D"), "\xE9\x80?");
}

TEST(Encoding, Utf8RoundTripAndInvalidInput)
{
    const std::wstring text = L"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    // One character for each UTF-8 length, from one byte to four.
    EXPECT_EQ(WideToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("\xC3"), L"\uFFFD");             // cut sequence
    // Each refused byte gives its own U+FFFD, and the x after the surrogate's three bytes is kept.
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), L"\uFFFD\uFFFD");   // overlong form
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80x"), L"\uFFFD\uFFFD\uFFFDx");  // encoded surrogate
}

TEST(Encoding, PrintableTextOfOutsideBytes)
{
    // The second case passes its length, 8, because its text holds a NUL. In the third, the valid
    // two-byte U+0085 gives one question mark, and so does each invalid byte. The ellipsis comes
    // on top of `max`: a text of exactly 3 stays whole.
    const struct {
        std::string bytes;
        std::size_t max;
        std::string printable;
    } cases[] = {
        {"d\xC3\xA9" "but", 80, "d\u00E9but"},                // accents kept
        {std::string("a\0b\x1B[2J\x7F", 8), 80, "a?b?[2J?"},  // controls replaced
        {"\xC2\x85x\xFF\xC3", 80, "?x??"},                    // C1 control, invalid bytes
        {"abcdef", 3, "abc\u2026"},                            // cut, and said so
        {"abc", 3, "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableText(c.bytes, c.max), c.printable) << c.bytes;
}

TEST(Encoding, Utf16SurrogatePairs)
{
    const std::wstring text = L"\u00E9\U0001F600";
    const std::u16string units = WideToUtf16(text);
    // 0x1F600 - 0x10000 = 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(units, (std::u16string{0x00E9, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToWide(units), text);
    // A high surrogate without its low half is replaced alone; the unit after it is not swallowed.
    EXPECT_EQ(Utf16ToWide(std::u16string{0xD83D, u'x'}), L"\uFFFDx");
}

}  // namespace
