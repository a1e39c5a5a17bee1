// Curvano's own texts: the string table of the curve manager (French user texts by their
// resource identifiers), and the text helpers its classes share.
#pragma once

#include "platform/texts/string_table.h"

#include <cstdint>
#include <string>

namespace curvano {

/// Resource identifiers of the texts the curve manager shows.
enum TextId : std::uint32_t {
  IDS_AXIS_TITLE_EXPONENT = 2001,  ///< "%s (x 10e%+d)"
  IDS_CANNOT_CREATE_HTML = 2012,
  IDS_REPORT_STAMP = 2051,  ///< day, month, year, hours, minutes, seconds
  IDS_ALL_MIN_ROW = 2053,
  IDS_ALL_VALUE = 2054,
  IDS_ALL_MAX_ROW = 2055,
  IDS_ALL_REPORT_DONE = 2056,
  IDS_PAGE_MIN_ROW = 2063,
  IDS_PAGE_MAX_ROW = 2064,
  IDS_PAGE_REPORT_DONE = 2065,
  IDS_CURVE_MIN_ROW = 2066,
  IDS_CURVE_MAX_ROW = 2067,
  IDS_CURVE_MEAN_ROW = 2068,
  IDS_CURVE_REPORT_DONE = 2069,
  IDS_EXPORT_MIN = 2070,
  IDS_EXPORT_MAX = 2071,
  IDS_SAVE_FILTER = 2072,
  IDS_MIN_LABEL = 2005,
  IDS_MAX_LABEL = 2006,
  IDS_MEAN_LABEL = 2007,
  IDS_TIP_MIN = 2027,
  IDS_TIP_MAX = 2028,
  IDS_TIP_MEAN = 2029,
  IDS_UNIT_SECOND = 2076,  ///< first of the thirteen SI unit names, in quantity order
  IDS_OPTIONS_CAPTION = 2096,
  IDS_CANNOT_CREATE_FILE = 2097,         ///< "%s": the path
  IDS_CURVE_FILE_NOT_INCREASING = 2098,
};

/// The curve manager's string table.
const tvk::ResourceModule& Module();
/// Text id of the table; empty when it has none.
std::wstring Text(std::uint32_t id);

/// Lower case of the ASCII and Windows-1252 letters, whatever the process locale is.
std::wstring FoldCase(const std::wstring& text);
/// Whether two texts are equal ignoring case (as FoldCase folds it).
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
/// Every occurrence of what in text replaced by with.
std::wstring ReplaceAll(std::wstring text, const std::wstring& what, const std::wstring& with);
/// A printf-style format of numbers in the C locale, as wide text.
std::wstring FormatNumber(const char* format, double value);
/// The same for a format of two numbers ("%lf, %lf").
std::wstring FormatNumbers(const char* format, double a, double b);
/// "%%.%dlf " filled with the decimals (0 to 17): the number format of axis and min/max labels.
std::wstring FixedFormat(int decimals, bool trailingBlank);

}  // namespace curvano
