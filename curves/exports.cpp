// The curve exports: text, curve file, spreadsheet and clipboard text.
#include "curves/exports.h"

#include "curves/datafile.h"
#include "curves/texts.h"
#include "platform/files/write_guard.h"
#include "platform/files/replacing_file.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/texts/encoding.h"
#include "shared/utility/englishlocale.h"
#include "shared/splines/curvefile.h"
#include "shared/text/textfile.h"
#include "shared/utility/utility.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

namespace curvano {

namespace {

constexpr int kCurveFileVersion = 20020704;
const wchar_t* const kNotFiniteText = L"La courbe contient une valeur infinie ou indéfinie : le fichier courbe n'est pas écrit.";
const wchar_t* const kUnreadableText = L"Le fichier courbe ne pourrait pas être relu, il n'est pas écrit :\n";
const wchar_t* const kExtensions[] = {L".txt", L".crb", L".xlsx"};

std::string Bytes(const std::wstring& text) { return tvk::WideToWindows1252(text); }

std::string Printf(const char* format, double a, double b) {
  CEnglishLocale english;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

std::string Printf(const std::wstring& format, double a) {
  CEnglishLocale english;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, Bytes(format).c_str(), a);
  return buffer;
}

// The value a reader of an export gets: the display value stripped of the last-bit noise of
// the unit conversion (a file's 30.5 mm, kept as 0.0305 m and shown times 1000), that is the
// value to 15 significant digits when that lies within 4 units in the last place, else the
// value itself.
double ExportValue(double value) {
  if (!std::isfinite(value) || value == 0.0) return value;
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
  double rounded = value;
  std::from_chars(buffer, end, rounded);
  const double ulp = std::nextafter(std::fabs(value), HUGE_VAL) - std::fabs(value);
  return std::fabs(rounded - value) <= 4 * ulp ? rounded : value;
}

// A number of an exported curve file: six decimals when they give back the export's value,
// else as many as it takes, so that values that differ stay apart.
std::string ExportNumber(double value) { return stavelo::CurveFileNumber(ExportValue(value)); }

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 0x20);
  }
  return text;
}

// The cannot-create message with the reason the system gave.
std::wstring CannotCreate(const std::wstring& path, const std::string& reason) {
  std::wstring text = ReplaceAll(Text(IDS_CANNOT_CREATE_FILE), L"%s", path);
  if (!reason.empty()) text += L" : " + tvk::Utf8ToWide(reason);
  return text;
}

// The bytes into a temporary beside the file; with check, the temporary must pass it before it
// replaces the file. The previous file stays whole on any failure.
bool WriteFile(const std::wstring& path, const std::string& bytes, std::wstring& error,
               const std::function<bool(const std::filesystem::path&, std::wstring&)>& check = {}) {
  tvk::ReplacingFile file(stavelo::PathFromWide(path));
  if (!file.Create() || !file.Write(bytes.data(), bytes.size())) {
    error = CannotCreate(path, file.Reason());
    return false;
  }
  if (check && !check(file.TemporaryPath(), error)) return false;
  if (!file.Commit()) {
    error = CannotCreate(path, file.Reason());
    return false;
  }
  return true;
}

}  // namespace

std::wstring WithExportExtension(const std::wstring& path, int format) {
  if (format < kExportText || format > kExportSpreadsheet) return path;
  const std::wstring extension = kExtensions[format];
  if (path.find(extension) != std::wstring::npos || path.find(Upper(extension)) != std::wstring::npos) return path;
  return path + extension;
}

int ExportFormatOfPath(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : FoldCase(path.substr(dot));
  if (extension == L".crb") return kExportCurve;
  if (extension == L".xlsx") return kExportSpreadsheet;
  return kExportText;
}

// A text export is read by people, in the platform's encoding: UTF-8.
std::string TextExport(const CDataBlock& curve, bool withTitle) {
  CEnglishLocale english;
  std::string out;
  if (withTitle) out += tvk::WideToUtf8(curve.GetSourceText()) + "\r\n";
  out += tvk::WideToUtf8(curve.GetName()) + "\r\n";
  out += tvk::WideToUtf8(curve.GetXHeading() + L" " + curve.GetYHeading()) + "\r\n";
  for (std::int64_t i = 0; i < curve.GetPointCount(); ++i) {
    double x = 0.0, y = 0.0;
    curve.GetPoint(i, x, y);
    out += Printf("%lf %lf", x, y) + "\r\n";
  }
  double xMin = 0.0, yMin = 0.0, xMax = 0.0, yMax = 0.0;
  curve.GetRawRange(xMin, yMin, xMax, yMax);
  out += tvk::WideToUtf8(tvk::Windows1252ToWide(Printf(Text(IDS_EXPORT_MIN), yMin))) + "\r\n";
  out += tvk::WideToUtf8(tvk::Windows1252ToWide(Printf(Text(IDS_EXPORT_MAX), yMax))) + "\r\n";
  return out;
}

std::wstring UnitShortName(const std::wstring& unit) {
  const size_t open = unit.find(L'(');
  if (open == std::wstring::npos || unit.empty() || unit.back() != L')') return unit;
  return unit.substr(open + 1, unit.size() - open - 2);
}

bool CurveFileExport(const CDataBlock& curve, std::string& bytes, std::wstring& error) {
  std::string out = std::to_string(kCurveFileVersion) + "\r\n0\r\n0\r\n" + std::to_string(curve.GetPointCount()) + "\r\n";
  double previous = 0.0;
  for (std::int64_t i = 0; i < curve.GetPointCount(); ++i) {
    double x = 0.0, y = 0.0;
    curve.GetPoint(i, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      error = kNotFiniteText;
      return false;
    }
    x = ExportValue(x);
    if (i > 0 && !(x > previous)) {
      error = Text(IDS_CURVE_FILE_NOT_INCREASING);
      return false;
    }
    previous = x;
    // As many digits as give back each double: abscissas that differ stay apart.
    out += ExportNumber(x) + " " + ExportNumber(y) + "\r\n";
  }
  // A curve without unit has no unit line ("x" and "y" only stand in for a missing unit).
  const std::wstring unit = UnitShortName(curve.GetYUnit());
  if (unit != L"x" && unit != L"y") out += Bytes(unit);
  bytes = std::move(out);
  return true;
}

std::pair<std::wstring, std::wstring> SpreadsheetTitles(const std::wstring& xHeading, const std::wstring& yHeading) {
  auto title = [](std::wstring heading) {
    const size_t open = heading.find(L'(');
    if (open != std::wstring::npos) heading.resize(open);
    return ReplaceAll(heading, L".", L"_");
  };
  std::wstring x = title(xHeading), y = title(yHeading);
  if (EqualsNoCase(x, y)) {
    y = x + L"_2";
    x += L"_1";
  }
  return {x, y};
}

bool ExportCurve(const CDataBlock& curve, const std::wstring& path, int format, std::wstring& error) {
  // Never over a file the program that shows the curve holds open (its assembly, its studies).
  if (std::wstring refusal = tvk::WriteRefusal(stavelo::PathFromWide(path)); !refusal.empty()) {
    error = refusal;
    return false;
  }
  switch (format) {
    case kExportText:
      return WriteFile(path, TextExport(curve, true), error);
    case kExportCurve: {
      std::string bytes;
      if (!CurveFileExport(curve, bytes, error)) return false;
      // A file the curve reader refuses is not written.
      return WriteFile(path, bytes, error, [](const std::filesystem::path& written, std::wstring& why) {
        stavelo::CurveFileData back;
        std::wstring reason;
        if (stavelo::ReadCurveFile(tvk::PathText(written), back, &reason)) return true;
        why = kUnreadableText + reason;
        return false;
      });
    }
    case kExportSpreadsheet: {
      // Replaced whole once saved; a workbook not saved leaves the previous file as it was.
      tvk::spreadsheet::Workbook book(path);
      const auto [xTitle, yTitle] = SpreadsheetTitles(curve.GetXHeading(), curve.GetYHeading());
      bool written = book.AddSheet() && book.WriteText(0, 0, xTitle, true) && book.WriteText(0, 1, yTitle, true);
      for (std::int64_t i = 0; written && i < curve.GetPointCount(); ++i) {
        double x = 0.0, y = 0.0;
        curve.GetPoint(i, x, y);
        const int row = static_cast<int>(i + 1);
        written = book.WriteNumber(row, 0, ExportValue(x)) && book.WriteNumber(row, 1, ExportValue(y));
      }
      std::wstring reason = book.CreationFailure();
      if (!written || !book.Save(reason)) {
        error = ReplaceAll(Text(IDS_CANNOT_CREATE_FILE), L"%s", path);
        if (!reason.empty()) error += L" : " + reason;
        return false;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace curvano
