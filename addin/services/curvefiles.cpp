// Curve files named by loads: existence checks and the search for a file that moved with
// its document.
#include "addin/services/utility.h"

#include "platform/texts/encoding.h"
#include "shared/utility/englishlocale.h"

#include <cstdarg>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <vector>

namespace torvik_10102006 {

std::wstring FormatW(const wchar_t* format, ...)
{
  CEnglishLocale english;  // numbers with a point, whatever the user's locale
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) return std::wstring(buffer.data(), n);
    if (buffer.size() > (1u << 20)) return std::wstring();
    buffer.resize(buffer.size() * 4);
  }
}

BOOL CTvkModelUtility::FileExists(const std::wstring& path)
{
  if (path.empty()) return FALSE;
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(tvk::WideToUtf8(path)), error) ? TRUE : FALSE;
}

std::wstring& CTvkModelUtility::CheckLoadCurveFile(std::wstring& message, int form, const std::wstring& loadName,
                                              const std::wstring& documentFolder, std::wstring& path, int& replaced)
{
  replaced = 0;
  message = form <= 1 ? FormatW(L"Le fichier <%ls> associé à l'effort <%ls> ", path.c_str(), loadName.c_str())
                      : FormatW(L"Le fichier <%ls> ", path.c_str());
  // Stored paths come from either system: both separators split the folder part.
  const std::size_t split = path.find_last_of(L"\\/");
  std::wstring folder = split == std::wstring::npos ? std::wstring() : path.substr(0, split + 1);
  const std::wstring name = split == std::wstring::npos ? path : path.substr(split + 1);
  for (wchar_t& c : folder) {
    if (c == L'/') c = L'\\';
  }
  std::wstring base = documentFolder;
  while (!base.empty() && (base.back() == L'/' || base.back() == L'\\')) base.pop_back();
  // Without a document folder there is nowhere to look (never from the root).
  for (std::size_t pos = base.empty() ? std::wstring::npos : folder.rfind(L'\\'); pos != std::wstring::npos;
       pos = pos == 0 ? std::wstring::npos : folder.rfind(L'\\', pos - 1)) {
    std::wstring candidate = base + folder.substr(pos) + name;
    for (wchar_t& c : candidate) {
      if (c == L'\\') c = L'/';
    }
    if (FileExists(candidate)) {
      path = candidate;
      message += FormatW(L" a été remplacé par <%ls>", candidate.c_str());
      replaced = 1;
      return message;
    }
  }
  message += L"n'a pas été trouvé";
  return message;
}

}  // namespace torvik_10102006
