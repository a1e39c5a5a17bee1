// The curve text file (".crb"): reading its three layouts with clear errors, and writing
// the current layout. Files are "ANSI" (Windows-1252, CR LF); numbers use the C locale.
#pragma once

#include "shared/splines/splinebase.h"

#include <cstddef>
#include <string>
#include <vector>

class CTvkTable;

namespace stavelo {

/// Version line of the current layout: kind, periodic flag, count, points, optional unit.
inline constexpr int kCurveVersion = 20020704;
/// Version line of the layout without the periodic flag. A first line below it is the point
/// count of the oldest layout, whose points follow the word "XY" and which are cubic.
inline constexpr int kCurveVersionNoPeriodic = 20020703;

/// The most points a curve file may hold: far more than any study or measured curve gives
/// (a study writes a few thousand steps), and few enough that reading and drawing the largest
/// file takes about a second. A file announcing more is refused before its points are read.
inline constexpr int kMaxCurvePoints = 2'000'000;

/// The content of a curve file.
struct CurveFileData {
  spl_type kind = SPL_CUBIC;
  bool periodic = false;
  std::vector<double> x, y;  ///< abscissas strictly increasing
  std::wstring unit;         ///< the unit line, empty when the file has none
};

/// Why a curve file was refused: the line (from 1; 0 when the file could not be opened or
/// read) and what is wrong there, in French.
struct CurveFileFault {
  size_t line = 0;
  std::wstring what;
};

/// Reads a curve file in any of its layouts. Lines are read whole, whatever their length (a
/// line cut at 63 characters, as a fixed buffer would cut it, would leave its rest to be
/// misread as the next line, a point), and end in CR LF or LF. Any kind is read (a
/// spline refuses one outside 0 to 3 when computing its coefficients). False, with a
/// message naming the file and the line in *error and the line and reason in *fault, when
/// the file cannot be read, a count or point line does not hold its numbers, the file ends
/// before its points, the count passes kMaxCurvePoints, or the abscissas do not increase
/// strictly. Numbers are read straight from the file's bytes as its lines stream by.
bool ReadCurveFile(const std::wstring& path, CurveFileData& curve, std::wstring* error = nullptr,
                   CurveFileFault* fault = nullptr);

/// A number as a curve file's point line holds it: six decimals ("%lf") when that reads back
/// to the same double, else the shortest fixed notation that does.
std::string CurveFileNumber(double value);

/// Writes the current layout: "%d" lines, one "x y" line per point (six decimals, more when
/// needed to give back the same double), then the unit line when there is one; CR LF.
/// The file is replaced whole or left as it was: false, with the reason (French) in reason
/// when asked for, when it cannot be written.
bool WriteCurveFile(const std::wstring& path, const CurveFileData& curve, std::wstring* reason = nullptr);

/// What the curve previewer shows: resets the table (two fields) and adds one record (x, y)
/// per point; kind, periodic and unit as read (not periodic for the two older layouts).
/// Returns 1, or 0 when the file cannot be read or is malformed (the table stays empty, and
/// *fault says why).
int ReadCurveIntoTable(const std::wstring& path, CTvkTable& table, spl_type& kind, bool& periodic,
                       std::wstring& unit, CurveFileFault* fault = nullptr);

/// The spline kind a curve file declares: its second line in the two newer layouts, cubic
/// for the oldest layout and for a file that cannot be read.
int ReadCurveKind(const std::wstring& path);

/// The unit line of a curve file; empty when it has none, for the oldest layout, and when
/// the file cannot be read.
std::wstring ReadCurveUnit(const std::wstring& path);

}  // namespace stavelo
