// Dates and times of workbook cells: which number formats show a date, and the one text that
// a date or time cell reads as, from whichever workbook format it comes.
#include "converter/sheet.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace parlux {

DateKind DateKindOfFormat(std::string_view code) {
  // The general format, under the names the office suites write for it.
  for (std::string_view general : {"General", "Standard"})
    if (code.size() == general.size() &&
        std::equal(code.begin(), code.end(), general.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); }))
      return DateKind::None;
  bool date = false;
  bool time = false;
  bool month = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == ';') break;  // the sections for negative numbers, zero and text follow
    if (c == '"') {       // a quoted text
      const std::size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    if (c == '\\' || c == '_' || c == '*') {  // the next character is shown or spaced as is
      ++i;
      continue;
    }
    if (c == '[') {  // a colour, a locale or a condition, but [h], [mm], [ss]: elapsed time
      const std::size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, end - i - 1);
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) time = true;
      i = end;
      continue;
    }
    if ((c == 'A' || c == 'a') && (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm")) {
      i += 4;
      continue;
    }
    switch (c) {
      case 'y': case 'Y': case 'd': case 'D': date = true; break;
      case 'h': case 'H': case 's': case 'S': time = true; break;
      case 'm': case 'M': month = true; break;
      default: break;
    }
  }
  // "m" is a month beside a year or a day, or alone; next to hours or seconds it is minutes.
  if (date || (month && !time)) return DateKind::Date;
  return time ? DateKind::Time : DateKind::None;
}

DateKind DateKindOfBuiltinFormat(int id) {
  if (id >= 14 && id <= 17) return DateKind::Date;
  if (id >= 18 && id <= 21) return DateKind::Time;
  if (id == 22) return DateKind::Date;
  if (id >= 45 && id <= 47) return DateKind::Time;
  return DateKind::None;
}

std::string DateText(int year, int month, int day, int hour, int minute, int second) {
  char text[64];
  if (hour == 0 && minute == 0 && second == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
  return text;
}

std::string TimeText(long long seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

bool SerialDateText(double serial, DateKind kind, bool from1904, std::string& text) {
  // 2958465 is 9999-12-31 counted from 1900, the last date the workbook formats show.
  if (!std::isfinite(serial) || serial < 0.0 || serial > 2958466.0) return false;
  const long long seconds = std::llround(serial * 86400.0);
  if (kind == DateKind::Time) {
    text = TimeText(seconds);
    return true;
  }
  long long days = seconds / 86400;
  const long long inDay = seconds % 86400;
  using namespace std::chrono;
  sys_days origin = sys_days(year{1904} / January / 1);
  if (!from1904) {
    // Counted from 1900-01-01 as day 1, with the 29 February 1900 that the first
    // spreadsheets believed in: from day 61 on, the days run from 1899-12-30.
    origin = sys_days(year{1899} / December / (days < 61 ? 31 : 30));
  }
  const year_month_day date(origin + sys_days::duration(days));
  if (!date.ok() || int(date.year()) > 9999) return false;
  text = DateText(int(date.year()), static_cast<int>(unsigned(date.month())),
                  static_cast<int>(unsigned(date.day())), static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
  return true;
}

}  // namespace parlux
