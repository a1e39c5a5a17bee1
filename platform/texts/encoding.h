// Text encodings met in files and streams: Windows-1252 ("ANSI" files), UTF-8 (inside the
// program and in our own files) and UTF-16 (wide strings in archives), to and from wstring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tvk {

// Each Windows-1252 byte as its Unicode character (0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the
// code page leaves undefined, map to the C1 control of the same value, as Windows does).
std::wstring Windows1252ToWide(std::string_view bytes);
// Each character as its Windows-1252 byte; characters the code page lacks become replacement.
std::string WideToWindows1252(std::wstring_view text, char replacement = '?');

// UTF-8 and wide strings. Invalid UTF-8 sequences decode to U+FFFD, one per bad byte.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view text);

// Windows-1252 bytes and UTF-8 directly.
std::string Windows1252ToUtf8(std::string_view bytes);
std::string Utf8ToWindows1252(std::string_view utf8, char replacement = '?');

// UTF-16 code units and wide strings (surrogate pairs joined and split; a lone surrogate
// decodes to U+FFFD).
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view units);

// File system paths and wide text through UTF-8, whatever the locale: the standard library
// converts wide paths (a path made of a wstring, path::wstring()) through the "C" locale and
// throws on the first accented letter. Never throw.
std::filesystem::path WidePath(std::wstring_view text);
std::wstring PathText(const std::filesystem::path& path);

// Outside bytes made fit to quote in a message: UTF-8 whose invalid bytes, controls and
// U+FFFD become "?", cut to at most maxCharacters characters (then ending with "…").
std::string PrintableText(std::string_view bytes, std::size_t maxCharacters = 80);

}  // namespace tvk
