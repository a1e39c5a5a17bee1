// Curve text file: the three layouts read line by line with C-locale numbers and checked
// (counts, points, increasing abscissas); the current layout written in CR LF.
#include "shared/splines/curvefile.h"

#include "shared/tables/tvktable.h"
#include "platform/texts/encoding.h"
#include "shared/text/grouped.h"
#include "shared/text/textfile.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace stavelo {

namespace {

// Word that starts every point line of the oldest layout.
constexpr std::string_view kOldPointWord = "XY";

// A UTF-16 file is decoded whole; past this size it cannot be a curve within the point cap.
constexpr std::uintmax_t kMaxUtf16Bytes = 64ull * 1024 * 1024;

void skipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// Leading integer of a line as "%d" reads it: blanks, sign, digits.
std::optional<int> leadingInt(std::string_view view) {
  skipBlanks(view);
  if (view.starts_with('+')) view.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// Next number of text as "%lf" reads it, in the C locale whatever the process locale.
std::optional<double> nextDouble(std::string_view& text) {
  skipBlanks(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

// The lines of a curve file one at a time, as bytes: numbers are read straight from them
// (ASCII in every encoding; other bytes stop a number) and only the unit line is decoded.
// Windows-1252 and UTF-8 files are read as they stream; a UTF-16 file is decoded first and
// its lines given as UTF-8.
class CurveLines {
 public:
  bool open(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    m_in.rdbuf()->pubsetbuf(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_in.open(path, std::ios::binary);
    if (!m_in) return false;
    char mark[3] = {};
    m_in.read(mark, 3);
    const std::string_view start(mark, static_cast<size_t>(m_in.gcount()));
    m_in.clear();
    if (start.starts_with(kUtf16LeBom)) {
      m_in.close();
      const std::uintmax_t size = std::filesystem::file_size(path, ec);
      if (ec || size > kMaxUtf16Bytes) return false;
      std::optional<TextFileContent> content = ReadTextFile(path);
      if (!content) return false;
      m_wide = std::move(content->lines);
      m_utf16 = true;
      return true;
    }
    m_utf8 = start.starts_with(kUtf8Bom);
    m_in.seekg(m_utf8 ? 3 : 0);
    return static_cast<bool>(m_in);
  }

  /// The next line without its end; false at the end of the file.
  bool next(std::string& line) {
    if (m_utf16) {
      if (m_number >= m_wide.size()) return false;
      line = tvk::WideToUtf8(m_wide[m_number++]);
      return true;
    }
    if (!std::getline(m_in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++m_number;
    return true;
  }

  /// The characters of a line given by next().
  std::wstring decode(const std::string& line) const {
    return m_utf8 || m_utf16 ? tvk::Utf8ToWide(line) : tvk::Windows1252ToWide(line);
  }

  /// The number (from 1) of the line last given.
  size_t number() const { return m_number; }

 private:
  std::array<char, 1 << 16> m_buffer{};
  std::ifstream m_in;
  bool m_utf8 = false;
  bool m_utf16 = false;
  std::vector<std::wstring> m_wide;
  size_t m_number = 0;
};

// Reads the lines of a curve file in order and words the errors met.
class CurveReader {
 public:
  CurveReader(const std::wstring& path, CurveLines& lines) : m_path(path), m_lines(lines) {}

  /// The next line, or false at the end of the file.
  bool take() { return m_lines.next(m_line); }
  const std::string& line() const { return m_line; }
  std::wstring lineText() const { return m_lines.decode(m_line); }

  std::optional<int> integerLine(const wchar_t* what) {
    if (!take()) {
      fail(L"le fichier se termine avant " + std::wstring(what));
      return std::nullopt;
    }
    std::optional<int> value = leadingInt(m_line);
    if (!value) fail(std::wstring(what) + L" attendu");
    return value;
  }

  bool point(bool oldLayout, double& x, double& y) {
    std::string_view view = m_line;
    if (oldLayout) {
      if (!view.starts_with(kOldPointWord)) return fail(L"point \"XY x y\" attendu");
      view.remove_prefix(kOldPointWord.size());
    }
    std::optional<double> px = nextDouble(view);
    if (px && commaNext(view)) return failComma();
    std::optional<double> py = px ? nextDouble(view) : std::nullopt;
    if (!px || !py) return fail(L"deux nombres attendus");
    // Nothing may follow the two numbers: read up to a decimal comma, "0 1,5" would give
    // the point (0, 1) without a word, and a word after them is not a curve's point either.
    if (commaNext(view)) return failComma();
    skipBlanks(view);
    if (!view.empty()) return fail(L"texte après les deux nombres du point");
    x = *px;
    y = *py;
    return true;
  }

  // A comma after a number (blanks skipped): a decimal comma, "1,5" or "1, 5".
  static bool commaNext(std::string_view text) {
    skipBlanks(text);
    return text.starts_with(',');
  }
  bool failComma() { return fail(L"nombre à virgule décimale ; le séparateur décimal est le point"); }

  // Records the error at the line just read; false, for callers to return.
  bool fail(const std::wstring& what) {
    m_fault = {m_lines.number(), what};
    return false;
  }
  const CurveFileFault& fault() const { return m_fault; }
  std::wstring error() const {
    return L"Fichier courbe " + m_path + L", ligne " + std::to_wstring(m_fault.line) + L" : " + m_fault.what;
  }

 private:
  std::wstring m_path;
  CurveLines& m_lines;
  std::string m_line;
  CurveFileFault m_fault;
};

std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool readPoints(CurveReader& reader, int count, bool oldLayout, CurveFileData& curve) {
  if (count < 0) return reader.fail(L"nombre de points négatif");
  if (count > kMaxCurvePoints) {
    return reader.fail(L"le fichier annonce " + widen(tvk::text::Grouped(count)) + L" points, plus que les " +
                       widen(tvk::text::Grouped(kMaxCurvePoints)) + L" qu'une courbe peut avoir");
  }
  curve.x.resize(count);
  curve.y.resize(count);
  for (int i = 0; i < count; ++i) {
    if (!reader.take()) return reader.fail(L"le fichier se termine avant ses " + std::to_wstring(count) + L" points");
    if (!reader.point(oldLayout, curve.x[i], curve.y[i])) return false;
    if (i > 0 && !(curve.x[i] > curve.x[i - 1])) {
      return reader.fail(L"les abscisses doivent être strictement croissantes");
    }
  }
  return true;
}

bool readCurve(CurveReader& reader, CurveFileData& curve) {
  std::optional<int> version = reader.integerLine(L"le numéro de version");
  if (!version) return false;
  bool oldLayout = *version < kCurveVersionNoPeriodic;
  curve.kind = SPL_CUBIC;
  curve.periodic = false;
  int count = *version;
  if (!oldLayout) {
    std::optional<int> kind = reader.integerLine(L"le type de lissage");
    if (!kind) return false;
    // Any kind is read: a spline refuses an unknown one when it computes its coefficients.
    curve.kind = static_cast<spl_type>(*kind);
    if (*version >= kCurveVersion) {
      std::optional<int> periodic = reader.integerLine(L"l'indicateur de périodicité");
      if (!periodic) return false;
      curve.periodic = *periodic != 0;
    }
    std::optional<int> points = reader.integerLine(L"le nombre de points");
    if (!points) return false;
    count = *points;
  }
  if (!readPoints(reader, count, oldLayout, curve)) return false;
  curve.unit = reader.take() ? reader.lineText() : std::wstring();
  return true;
}

}  // namespace

// "%lf" (six decimals) when that gives back the same double, else the shortest fixed
// notation that does.
std::string CurveFileNumber(double value) {
  char buffer[400];
  auto six = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  double back = 0.0;
  std::from_chars(buffer, six.ptr, back);
  if (back == value) return std::string(buffer, six.ptr);
  auto exact = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, exact.ptr);
}

bool ReadCurveFile(const std::wstring& path, CurveFileData& curve, std::wstring* error, CurveFileFault* fault) {
  CurveLines lines;
  bool opened = false;
  try {
    opened = lines.open(PathFromWide(path));
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) {
    if (error) *error = L"Impossible de lire le fichier courbe " + path;
    if (fault) *fault = {0, L"le fichier ne peut pas être lu"};
    return false;
  }
  CurveReader reader(path, lines);
  CurveFileData read;
  if (!readCurve(reader, read)) {
    if (error) *error = reader.error();
    if (fault) *fault = reader.fault();
    return false;
  }
  curve = std::move(read);
  return true;
}

bool WriteCurveFile(const std::wstring& path, const CurveFileData& curve, std::wstring* reason) {
  std::vector<std::wstring> lines = {std::to_wstring(kCurveVersion),
                                     std::to_wstring(static_cast<int>(curve.kind)),
                                     curve.periodic ? L"1" : L"0",
                                     std::to_wstring(curve.x.size())};
  for (size_t i = 0; i < curve.x.size() && i < curve.y.size(); ++i) {
    lines.push_back(widen(CurveFileNumber(curve.x[i]) + " " + CurveFileNumber(curve.y[i])));
  }
  if (!curve.unit.empty()) lines.push_back(curve.unit);
  std::string why;
  if (WriteTextFile(PathFromWide(path), lines, TextEncoding::Windows1252, true, &why)) return true;
  if (reason) *reason = tvk::Utf8ToWide(why);
  return false;
}

int ReadCurveIntoTable(const std::wstring& path, CTvkTable& table, spl_type& kind, bool& periodic,
                       std::wstring& unit, CurveFileFault* fault) {
  table.Reset();
  CurveFileData curve;
  if (!ReadCurveFile(path, curve, nullptr, fault)) return 0;
  for (size_t i = 0; i < curve.x.size(); ++i) {
    double record[2] = {curve.x[i], curve.y[i]};
    table.AddRecord(record);
  }
  kind = curve.kind;
  periodic = curve.periodic;
  unit = curve.unit;
  return 1;
}

int ReadCurveKind(const std::wstring& path) {
  CurveLines lines;
  std::string first, second;
  try {
    if (!lines.open(PathFromWide(path)) || !lines.next(first) || !lines.next(second)) return SPL_CUBIC;
  } catch (const std::exception&) {
    return SPL_CUBIC;
  }
  std::optional<int> version = leadingInt(first);
  if (!version || *version < kCurveVersionNoPeriodic) return SPL_CUBIC;
  return leadingInt(second).value_or(SPL_CUBIC);
}

std::wstring ReadCurveUnit(const std::wstring& path) {
  try {
    CurveLines lines;
    std::string line;
    if (!lines.open(PathFromWide(path)) || !lines.next(line)) return std::wstring();
    std::optional<int> version = leadingInt(line);
    if (!version || *version < kCurveVersionNoPeriodic) return std::wstring();
    // Skip the kind (and periodic) lines, then the count's worth of lines, without checking.
    const int headerLines = *version >= kCurveVersion ? 2 : 1;
    for (int i = 0; i < headerLines; ++i)
      if (!lines.next(line)) return std::wstring();
    if (!lines.next(line)) return std::wstring();
    std::optional<int> count = leadingInt(line);
    if (!count || *count < 0 || *count > kMaxCurvePoints) return std::wstring();
    for (int i = 0; i < *count; ++i)
      if (!lines.next(line)) return std::wstring();
    return lines.next(line) ? lines.decode(line) : std::wstring();
  } catch (const std::exception&) {
    return std::wstring();
  }
}

}  // namespace stavelo
