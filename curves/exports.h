// The exports of one curve: text file, curve file (".crb"), spreadsheet (".xlsx") and the
// text the clipboard receives. Files are Windows-1252 with CR LF; numbers are written in the
// C locale whatever the user's locale is.
#pragma once

#include <string>
#include <utility>

class CDataBlock;

namespace curvano {

/// The save chooser's filters, in order: text, curve file, spreadsheet.
enum ExportFormat : int { kExportText = 0, kExportCurve = 1, kExportSpreadsheet = 2 };

/// The path with the format's extension appended, unless the name already holds it in lower
/// or upper case anywhere (".txt", ".crb", ".xlsx").
std::wstring WithExportExtension(const std::wstring& path, int format);
/// The format named by the path's extension (case-blind): ".crb", ".xlsx", anything else text.
int ExportFormatOfPath(const std::wstring& path);

/// The text export: with title the source text, then the name, the headings, one "%lf %lf"
/// line per point, the minimum after a bare line feed, the maximum; CR LF after each line.
std::string TextExport(const CDataBlock& curve, bool withTitle);
/// The curve file: version, smoothing none, not periodic, count, "%lf %lf" points, then the
/// ordinate unit's short name without line end when there is one. False, with a message in
/// error, when the abscissas do not increase strictly (no reader would take the file back).
bool CurveFileExport(const CDataBlock& curve, std::string& bytes, std::wstring& error);
/// The short name of a unit written "full name(short)"; other texts unchanged.
std::wstring UnitShortName(const std::wstring& unit);
/// The spreadsheet's column titles for the X and Y headings: each cut before its first '(',
/// '.' made '_'; titles equal but for case become "%s_1" and "%s_2" of the X title.
std::pair<std::wstring, std::wstring> SpreadsheetTitles(const std::wstring& xHeading, const std::wstring& yHeading);

/// Writes the export of the format to the path, replacing the file. False, with a message
/// for the user in error, when it cannot be written.
bool ExportCurve(const CDataBlock& curve, const std::wstring& path, int format, std::wstring& error);

}  // namespace curvano
