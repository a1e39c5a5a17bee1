// The static helpers: precision and tolerances, locale-free number text, string helpers,
// files, process start through an argument vector, the product's settings paths and help.
#include "shared/utility/utility.h"

#include "platform/help/help_service.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultPrecision = 6;
// The tiny value of null tests: far below any length, angle or force the system handles.
constexpr double kTinyValue = 1e-20;
// The precision tolerance is this fraction of one unit of the last displayed digit.
constexpr double kPrecisionToleranceFactor = 0.6;
// Width of DoubleToCString's text beyond its decimals: sign, digit, point, "e+00" and room.
constexpr int kScientificExtraWidth = 9;

constexpr const wchar_t* kProductKey = L"Software\\Brano\\Torvik SolidWorks";
constexpr const wchar_t* kOptionKey = L"Software\\Brano\\Torvik SolidWorks\\Options";
constexpr const wchar_t* kCurrentVersionValue = L"Current Version";
constexpr const wchar_t* kLibraryFolderValue = L"DLLPath";
constexpr const wchar_t* kDefaultTopicHelpFile = L"tvksolid.hlp";
constexpr const wchar_t* kDefaultContextHelpFile = L"dorsel.chm";

// The Windows version this system reports to code that tests it (major x 65536 + minor):
// 6.2, the newest version the tests tell apart.
constexpr std::uint32_t kReportedWindowsVersion = (6u << 16) | 2u;

constexpr std::uint32_t windowsVersion(std::uint32_t major, std::uint32_t minor) { return (major << 16) | minor; }

bool isWhiteSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// Wildcard match of * and ? over a whole name.
bool matchesWildcard(std::wstring_view pattern, std::wstring_view name)
{
  // starP is the last * met and starN the name position where the text after that * is currently
  // tried. For "*.dat" and "a.b.dat", the try at position 1 matches the point but fails on b, and
  // the try at position 3 succeeds.
  std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++, starN = n;
    } else if (starP != std::wstring_view::npos) {
      // The last * takes one more character and the rest of the pattern starts again behind it.
      // Earlier stars need no retry, since the last one can absorb whatever they would have.
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // The name is used up here, so a pattern with anything but stars left over fails: "a?" does not
  // match "a".
  return p == pattern.size();
}

fs::path toPath(const std::wstring& text) { return fs::path(tvk::WideToUtf8(text)); }

// The folder of the libraries and help files, or an empty path when it is not known.
fs::path libraryFolder()
{
  std::wstring folder;
  return CUtility::GetCurrentPath(kLibraryFolderValue, folder) && !folder.empty() ? toPath(folder) : fs::path();
}

// The help file's path: in the library folder when it is known, else the name alone.
fs::path helpFilePath(const wchar_t* file, const wchar_t* defaultFile)
{
  // Only null selects the default name; an empty text is taken as given.
  const fs::path name = toPath(file != nullptr ? file : defaultFile);
  const fs::path folder = libraryFolder();
  return folder.empty() ? name : folder / name;
}

}  // namespace

// One precision for the whole process: a change affects both GetPrecision forms and the texts of
// DoubleToCString. SetPrecision returns the old value so that a caller can put it back.
int CUtility::s_precision = kDefaultPrecision;

CUtility::~CUtility() = default;

int CUtility::SetPrecision(int p)
{
  const int previous = s_precision;
  // A negative p changes nothing, so SetPrecision(-1) just reads the current value.
  if (p >= 0) s_precision = p;
  return previous;
}

int CUtility::GetPrecision() { return s_precision; }

double CUtility::GetPrecision(double& tol)
{
  // With precision 2 the loop gives 0.01 and the factor makes it 0.006; with precision 0 the
  // result is 0.6. The same value goes to tol and to the caller.
  tol = 1.0;
  for (int i = 0; i < s_precision; ++i) tol /= 10.0;
  tol *= kPrecisionToleranceFactor;
  return tol;
}

double CUtility::GetTinyValue() { return kTinyValue; }

std::wstring& CUtility::DoubleToCString(double x, std::wstring& s)
{
  // Room for the digits, the sign, the point and the exponent.
  std::string text(static_cast<std::size_t>(s_precision) + 32, '\0');
  // Minus zero (a product or a sum that ends at zero from below) reads as zero.
  if (x == 0.0) x = 0.0;
  // to_chars ignores the locale, so the point stays a point. s_precision counts the digits after
  // it; should the conversion fail, the text consists of blanks only.
  const auto result = std::to_chars(text.data(), text.data() + text.size(), x, std::chars_format::scientific, s_precision);
  const std::string digits = result.ec == std::errc() ? std::string(text.data(), result.ptr) : std::string();
  s = tvk::Utf8ToWide(digits);
  // Padding on the right gives ordinary numbers a common width: at precision 2, 1234.5 becomes
  // "1.23e+03", 8 characters, filled to 2 + 9 = 11. A longer text is not cut.
  const std::size_t width = static_cast<std::size_t>(s_precision) + kScientificExtraWidth;
  if (s.size() < width) s.append(width - s.size(), L' ');
  return s;
}

double CUtility::Truncate(double x) { return x; }

int CUtility::MessageBoxW(const std::wstring& text, const std::wstring& caption, std::uint32_t type)
{
  // The Windows type is translated into a message and the answer back into a Windows result, so
  // callers work with Windows values on both sides.
  const tvk::ui::Message message = tvk::ui::MessageFromWindowsType(text, caption, type);
  return tvk::ui::WindowsResultFromAnswer(tvk::ui::ShowMessage(message));
}

void CUtility::MapToOrderedArray(const CMapPtrToWord& map, CPtrArray& array)
{
  array.clear();
  for (const auto& [key, index] : map) {
    // The map need not be visited in index order, so the array grows on demand and null marks
    // places not filled yet. If two keys share an index, the one visited later stays.
    if (index >= array.size()) array.resize(index + 1u, nullptr);
    array[index] = key;
  }
  // Closing the gaps keeps the order but not the positions: keys with indices 1 and 3 end up at 0
  // and 1. A null key is dropped as well.
  std::erase(array, nullptr);
}

void CUtility::CopyMap(const CMapPtrToWord& from, CMapPtrToWord& to) { to = from; }

char* CUtility::Copy(char* buffer, const std::wstring& s)
{
  // The buffer must have room for s.size() + 1 characters, as nothing here checks it. Only the low
  // byte of each character is kept, so 0x20AC becomes 0xAC.
  std::transform(s.begin(), s.end(), buffer, [](wchar_t c) { return static_cast<char>(c & 0xFF); });
  buffer[s.size()] = '\0';
  return buffer;
}

wchar_t* CUtility::TCopy(wchar_t* buffer, const std::wstring& s)
{
  // As in Copy, the caller provides s.size() + 1 characters, here wide ones.
  std::copy(s.begin(), s.end(), buffer);
  buffer[s.size()] = L'\0';
  return buffer;
}

std::wstring& CUtility::StripBlanks(std::wstring& s)
{
  const auto first = std::find_if_not(s.begin(), s.end(), isWhiteSpace);
  // base() turns the reverse position into the one just after the last non-blank character. In a
  // text of blanks only, first is the end and last the beginning, so the comparison below yields
  // an empty string.
  const auto last = std::find_if_not(s.rbegin(), s.rend(), isWhiteSpace).base();
  s = first < last ? std::wstring(first, last) : std::wstring();
  return s;
}

std::wstring CUtility::GetEndNum(const std::wstring& s)
{
  // The scan runs backwards to the first character that is not 0 to 9: "Part12" gives "12", "12"
  // gives itself and "Part" gives an empty text.
  const auto start = std::find_if_not(s.rbegin(), s.rend(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  return std::wstring(start.base(), s.end());
}

std::wstring& CUtility::TrimRightFromRight(std::wstring& s, wchar_t c)
{
  // The last c goes together with everything after it: "a.b.c" cut at the point becomes "a.b".
  // Without c the text stays whole.
  const std::size_t at = s.rfind(c);
  if (at != std::wstring::npos) s.erase(at);
  return s;
}

bool CUtility::DoesFileExist(const std::wstring& path)
{
  std::error_code ec;
  const fs::path p = toPath(path);
  // Wildcards count only in the last component; the folder part is taken literally. Without
  // wildcards a folder also counts as existing.
  const std::wstring name = tvk::Utf8ToWide(p.filename().string());
  if (name.find_first_of(L"*?") == std::wstring::npos) return fs::exists(p, ec);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  // A folder that cannot be opened or read on sets ec, which ends the loop, and the answer is
  // false.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (matchesWildcard(name, tvk::Utf8ToWide(it->path().filename().string()))) return true;
  }
  return false;
}

bool CUtility::RemoveFile(const std::wstring& path)
{
  const fs::path p = toPath(path);
  // lstat examines a link itself, not its target, in line with the removal below, which also
  // removes the link.
  struct stat status {};
  if (::lstat(p.c_str(), &status) != 0) return false;
  // POSIX lets a read-only file be deleted when its folder is writable, so the owner's write bit
  // is tested explicitly. Folders are refused even when empty, which fs::remove would delete.
  if (S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0) return false;
  std::error_code ec;
  return fs::remove(p, ec);
}

bool CUtility::ExecApp(const wchar_t* commandLine, std::uint16_t show)
{
  if (commandLine == nullptr || *commandLine == L'\0') return false;
  std::vector<std::string> argv;
  // The line is split into separate arguments, each converted to UTF-8 for the new process.
  for (const std::wstring& arg : tvk::process::SplitCommandLine(commandLine)) argv.push_back(tvk::WideToUtf8(arg));
  return tvk::process::SpawnDetached(argv);
}

bool CUtility::IsWin2000() { return kReportedWindowsVersion == windowsVersion(5, 0); }
bool CUtility::IsWinXP()
{
  // The range runs from 5.1 to the highest possible 5.x. The reported 6.2 is 393218, above the
  // upper end of 393215, so the answer is false.
  return kReportedWindowsVersion >= windowsVersion(5, 1) && kReportedWindowsVersion <= windowsVersion(5, 0xFFFF);
}
bool CUtility::IsWinXPorLater() { return kReportedWindowsVersion > windowsVersion(5, 0); }
bool CUtility::IsWinVista() { return kReportedWindowsVersion == windowsVersion(6, 0); }
bool CUtility::IsWinSeven() { return kReportedWindowsVersion == windowsVersion(6, 1); }
bool CUtility::IsWinEight() { return kReportedWindowsVersion == windowsVersion(6, 2); }

std::wstring CUtility::GetProductKey() { return kProductKey; }

std::wstring CUtility::GetOptionKey() { return kOptionKey; }

bool CUtility::GetCurrentVersion(std::wstring& v)
{
  using tvk::settings::Scope;
  if (!tvk::settings::KeyExists(Scope::User, kProductKey)) return false;
  // A key without the value still gives true, with v empty. When the key itself is missing, v is
  // not touched.
  v = tvk::settings::GetString(Scope::User, kProductKey, kCurrentVersionValue).value_or(L"");
  return true;
}

bool CUtility::GetCurrentPath(const std::wstring& name, std::wstring& out)
{
  using tvk::settings::Scope;
  std::wstring version;
  if (!GetCurrentVersion(version)) return false;
  // The version comes from the user's settings but the paths from the machine's: version "v13"
  // leads to the product key followed by \v13\Home.
  const std::wstring home = std::wstring(kProductKey) + L"\\" + version + L"\\Home";
  if (!tvk::settings::KeyExists(Scope::Machine, home)) return false;
  // True means that the key exists, not that the value does; a missing value leaves out empty, so
  // callers test both.
  out = tvk::settings::GetString(Scope::Machine, home, name).value_or(L"");
  return true;
}

bool CUtility::OnHelp(const wchar_t* topic, const wchar_t* file)
{
  tvk::help::HelpRequest request;
  request.helpFile = helpFilePath(file, kDefaultTopicHelpFile);
  // A null topic is passed on as an empty text.
  request.topic = topic != nullptr ? topic : L"";
  return tvk::help::CurrentHelpService()->Show(request);
}

bool CUtility::OnHelp(std::uint32_t id, const wchar_t* file)
{
  tvk::help::HelpRequest request;
  // A numeric id goes with a different default file than a topic text does; an explicit file
  // replaces either.
  request.helpFile = helpFilePath(file, kDefaultContextHelpFile);
  request.context = id;
  return tvk::help::CurrentHelpService()->Show(request);
}
