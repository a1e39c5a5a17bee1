// Reading and writing whole text files as lines, with the encodings and line ends of the
// system's "ANSI" files and byte-order-marked Unicode files.
#include "shared/text/textfile.h"

#include "platform/files/replacing_file.h"

#include "platform/texts/encoding.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace stavelo {

namespace {

std::wstring decode(std::string_view bytes, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8Bom: return tvk::Utf8ToWide(bytes);
    case TextEncoding::Utf16LeBom: {
      std::u16string units(bytes.size() / 2, u'\0');
      for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      return tvk::Utf16ToWide(units);
    }
    default: return tvk::Windows1252ToWide(bytes);
  }
}

std::string encode(const std::wstring& text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8Bom: return tvk::WideToUtf8(text);
    case TextEncoding::Utf16LeBom: {
      std::string bytes;
      for (char16_t unit : tvk::WideToUtf16(text)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
      }
      return bytes;
    }
    default: return tvk::WideToWindows1252(text);
  }
}

}  // namespace

std::filesystem::path PathFromWide(const std::wstring& path) {
  std::wstring slashes = path;
  std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
  return tvk::WidePath(slashes);
}

std::optional<TextFileContent> ReadTextFile(const std::filesystem::path& path) {
  // A directory opens as a stream whose first read throws (EISDIR): only regular files are
  // read, and a read error is a file that cannot be read, never an exception.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::string bytes;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }

  TextFileContent content;
  std::string_view view = bytes;
  if (view.starts_with(kUtf8Bom)) {
    content.encoding = TextEncoding::Utf8Bom;
    view.remove_prefix(kUtf8Bom.size());
  } else if (view.starts_with(kUtf16LeBom)) {
    content.encoding = TextEncoding::Utf16LeBom;
    view.remove_prefix(kUtf16LeBom.size());
  }
  std::wstring text = decode(view, content.encoding);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    content.lines.push_back(std::move(line));
    start = end + 1;
  }
  return content;
}

bool WriteTextFile(const std::filesystem::path& path, const std::vector<std::wstring>& lines,
                   TextEncoding encoding, bool finalLineEnd, std::string* reason) {
  std::string bytes;
  if (encoding == TextEncoding::Utf8Bom) bytes += kUtf8Bom;
  if (encoding == TextEncoding::Utf16LeBom) bytes += kUtf16LeBom;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool lineEnd = finalLineEnd || i + 1 < lines.size();
    bytes += encode(lineEnd ? lines[i] + L"\r\n" : lines[i], encoding);
  }
  // The previous file stays whole until the new one is complete on the disk.
  return tvk::ReplacingFile::WriteWhole(path, bytes.data(), bytes.size(), reason);
}

}  // namespace stavelo
