// Curve text file: the three layouts read line by line with C-locale numbers and checked
// (counts, points, kind, increasing abscissas); the current layout written in CR LF.
#include "shared/splines/curvefile.h"

#include "shared/tables/tvktable.h"
#include "platform/texts/encoding.h"
#include "shared/text/textfile.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

namespace stavelo {

namespace {

// Word that starts every point line of the oldest layout.
constexpr std::string_view kOldPointWord = "XY";

// The ASCII characters of a line (numbers are ASCII); others become a byte no number
// contains, so that they stop a scan.
std::string ascii(const std::wstring& line) {
  std::string out(line.size(), '\x01');
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] > 0 && line[i] < 128) out[i] = static_cast<char>(line[i]);
  }
  return out;
}

void skipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// Leading integer of a line as "%d" reads it: blanks, sign, digits.
std::optional<int> leadingInt(const std::wstring& line) {
  std::string text = ascii(line);
  std::string_view view = text;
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

// Reads the lines of a curve file in order and words the errors met.
class CurveReader {
 public:
  CurveReader(const std::wstring& path, std::vector<std::wstring> lines)
      : m_path(path), m_lines(std::move(lines)) {}

  bool atEnd() const { return m_next >= m_lines.size(); }
  size_t linesLeft() const { return m_lines.size() - m_next; }
  int lineNumber() const { return static_cast<int>(m_next); }  // of the line just read
  const std::wstring& take() { return m_lines[m_next++]; }

  std::optional<int> integerLine(const wchar_t* what) {
    if (atEnd()) {
      fail(L"le fichier se termine avant " + std::wstring(what));
      return std::nullopt;
    }
    std::optional<int> value = leadingInt(take());
    if (!value) fail(std::wstring(what) + L" attendu");
    return value;
  }

  bool point(bool oldLayout, double& x, double& y) {
    std::string text = ascii(take());
    std::string_view view = text;
    if (oldLayout) {
      if (!view.starts_with(kOldPointWord)) return fail(L"point \"XY x y\" attendu");
      view.remove_prefix(kOldPointWord.size());
    }
    std::optional<double> px = nextDouble(view), py = nextDouble(view);
    if (!px || !py) return fail(L"deux nombres attendus");
    x = *px;
    y = *py;
    return true;
  }

  // Records the error at the line just read; false, for callers to return.
  bool fail(const std::wstring& what) {
    m_error = L"Fichier courbe " + m_path + L", ligne " + std::to_wstring(lineNumber()) +
              L" : " + what;
    return false;
  }
  const std::wstring& error() const { return m_error; }

 private:
  std::wstring m_path;
  std::vector<std::wstring> m_lines;
  size_t m_next = 0;
  std::wstring m_error;
};

bool readPoints(CurveReader& reader, int count, bool oldLayout, CurveFileData& curve) {
  if (count < 0) return reader.fail(L"nombre de points négatif");
  if (static_cast<size_t>(count) > reader.linesLeft()) {
    return reader.fail(L"le fichier se termine avant ses " + std::to_wstring(count) + L" points");
  }
  curve.x.resize(count);
  curve.y.resize(count);
  for (int i = 0; i < count; ++i) {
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
    if (*kind < SPL_NONE || *kind > SPL_CARLSON) {
      return reader.fail(L"type de lissage inconnu " + std::to_wstring(*kind));
    }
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
  curve.unit = reader.atEnd() ? std::wstring() : reader.take();
  return true;
}

std::optional<std::vector<std::wstring>> fileLines(const std::wstring& path) {
  std::optional<TextFileContent> content = ReadTextFile(PathFromWide(path));
  if (!content) return std::nullopt;
  return std::move(content->lines);
}

std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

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

bool ReadCurveFile(const std::wstring& path, CurveFileData& curve, std::wstring* error) {
  std::optional<std::vector<std::wstring>> lines = fileLines(path);
  if (!lines) {
    if (error) *error = L"Impossible de lire le fichier courbe " + path;
    return false;
  }
  CurveReader reader(path, std::move(*lines));
  CurveFileData read;
  if (!readCurve(reader, read)) {
    if (error) *error = reader.error();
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
                       std::wstring& unit) {
  table.Reset();
  CurveFileData curve;
  if (!ReadCurveFile(path, curve)) return 0;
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
  std::optional<std::vector<std::wstring>> lines = fileLines(path);
  if (!lines || lines->size() < 2) return SPL_CUBIC;
  std::optional<int> version = leadingInt((*lines)[0]);
  if (!version || *version < kCurveVersionNoPeriodic) return SPL_CUBIC;
  return leadingInt((*lines)[1]).value_or(SPL_CUBIC);
}

std::wstring ReadCurveUnit(const std::wstring& path) {
  std::optional<std::vector<std::wstring>> lines = fileLines(path);
  if (!lines || lines->empty()) return std::wstring();
  std::optional<int> version = leadingInt(lines->front());
  if (!version || *version < kCurveVersionNoPeriodic) return std::wstring();
  // Skip the kind (and periodic) lines, then the count's worth of lines, without checking.
  size_t countLine = *version >= kCurveVersion ? 3 : 2;
  if (countLine >= lines->size()) return std::wstring();
  std::optional<int> count = leadingInt((*lines)[countLine]);
  if (!count || *count < 0) return std::wstring();
  size_t unitLine = countLine + 1 + static_cast<size_t>(*count);
  return unitLine < lines->size() ? (*lines)[unitLine] : std::wstring();
}

}  // namespace stavelo
