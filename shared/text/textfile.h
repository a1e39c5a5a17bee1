// Whole text files as lines: Windows-1252 ("ANSI") unless a byte-order mark says UTF-8 or
// UTF-16, line ends CR LF or LF on reading, CR LF on writing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stavelo {

/// The byte-order marks that start a UTF-8 and a UTF-16 (little-endian) text file.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

/// How a text file's bytes encode its characters.
enum class TextEncoding { Windows1252, Utf8Bom, Utf16LeBom };

/// The lines of a text file, without their line ends, and how the file was encoded.
struct TextFileContent {
  std::vector<std::wstring> lines;
  TextEncoding encoding = TextEncoding::Windows1252;
};

/// The file system path of a program path (UTF-8 on this system; "\" read as "/").
std::filesystem::path PathFromWide(const std::wstring& path);

/// Reads the whole file; nothing when it cannot be opened or read (a directory too; never
/// throws). A final line end does not start an empty last line; a CR before each LF is dropped.
std::optional<TextFileContent> ReadTextFile(const std::filesystem::path& path);

/// Writes the lines, each followed by CR LF (the last one too unless finalLineEnd is false),
/// in the given encoding. The file is replaced whole or left as it was: false, with the
/// reason in French when asked for, when it cannot be written.
bool WriteTextFile(const std::filesystem::path& path, const std::vector<std::wstring>& lines,
                   TextEncoding encoding = TextEncoding::Windows1252, bool finalLineEnd = true,
                   std::string* reason = nullptr);

}  // namespace stavelo
