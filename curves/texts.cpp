// Curvano's string table and its small text helpers (case folding, replacement, numbers
// written in the C locale).
#include "curves/texts.h"

#include "platform/texts/encoding.h"
#include "shared/utility/englishlocale.h"

#include <algorithm>
#include <cstdio>

namespace curvano {

// The table is a function-local static: it is built once, on the first call, even when several
// threads arrive together, and each call returns the same object. Entries 2076 to 2088 must stay
// consecutive and in the order of the unit catalogue's quantities, because CUnitTranslator::Build
// reaches them as IDS_UNIT_SECOND plus an index.
const tvk::ResourceModule& Module() {
  static const tvk::ResourceModule module(
      "curvano",
      {
          {IDS_AXIS_TITLE_EXPONENT, "%s (x 10e%+d)"},
          {IDS_CANNOT_CREATE_HTML, "Impossible de créer le fichier HTML !!!"},
          {IDS_REPORT_STAMP, "%02d-%02d-%04d %02dh %02dmin %02dsec"},
          {IDS_ALL_MIN_ROW, "<b>Valeurs mini</b>"},
          {IDS_ALL_VALUE, "<b>%lf</b>"},
          {IDS_ALL_MAX_ROW, "<b>Valeurs maxi</b>"},
          {IDS_ALL_REPORT_DONE, "Rapport %s créé"},
          {IDS_PAGE_MIN_ROW, "<b>Valeurs mini</b>"},
          {IDS_PAGE_MAX_ROW, "<b>Valeurs maxi</b>"},
          {IDS_PAGE_REPORT_DONE, "Rapport %s créé"},
          {IDS_CURVE_MIN_ROW, "<b>Valeur mini</b>"},
          {IDS_CURVE_MAX_ROW, "<b>Valeur maxi</b>"},
          {IDS_CURVE_MEAN_ROW, "<b>Valeur moyenne</b>"},
          {IDS_CURVE_REPORT_DONE, "Rapport %s créé"},
          {IDS_EXPORT_MIN, "\nValeur mini ordonnée    = %.6lf"},
          {IDS_EXPORT_MAX, "Valeur maxi ordonnée    = %.6lf"},
          {IDS_SAVE_FILTER, "Fichier Texte(*.txt)|*.txt|Fichier Courbe(*.crb)|*.crb|Fichier Excel(*.xlsx)|*.xlsx"},
          {IDS_MIN_LABEL, "min = %s"},
          {IDS_MAX_LABEL, "max = %s"},
          {IDS_MEAN_LABEL, "moy = %s"},
          {IDS_TIP_MIN, "  min : %s"},
          {IDS_TIP_MAX, "  max : %s"},
          {IDS_TIP_MEAN, "  moy : %s"},
          {2076, "seconde(s)"},
          {2077, "mètre(m)"},
          {2078, "radian(rad)"},
          {2079, "radian/sec(rad/s)"},
          {2080, "mètre/sec(m/s)"},
          {2081, "radian/sec²(rad/s²)"},
          {2082, "mètre/sec²(m/s²)"},
          {2083, "newton(N)"},
          {2084, "newton-mètre(N.m)"},
          {2085, "newton/mètre(N/m)"},
          {2086, "newton-seconde/mètre(N.s/m)"},
          {2087, "joule(J)"},
          {2088, "watt(W)"},
          {IDS_OPTIONS_CAPTION, "Options de Curvano"},
          {IDS_CANNOT_CREATE_FILE, "Impossible de créer le fichier %s"},
          {IDS_CURVE_FILE_NOT_INCREASING,
           "Les abscisses de la courbe ne sont pas strictement croissantes : le fichier courbe ne peut pas être "
           "écrit."},
      });
  return module;
}

// An identifier the table does not hold gives an empty text, not an error, so a missing entry
// shows up only as a blank.
std::wstring Text(std::uint32_t id) {
  const std::wstring* text = Module().String(id);
  return text ? *text : std::wstring();
}

std::wstring FoldCase(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) {
    // In this range a small letter sits 0x20 above its capital: É (0xC9) becomes é (0xE9). 0xD7 is
    // the multiplication sign and is left out, since adding 0x20 would turn it into the division
    // sign.
    const bool latin1Capital = c >= 0xC0 && c <= 0xDE && c != 0xD7;
    if ((c >= L'A' && c <= L'Z') || latin1Capital) c = static_cast<wchar_t>(c + 0x20);
  }
  return out;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  // Folding replaces one character by one, so texts of different lengths cannot match and are
  // rejected before any copy is made.
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& what, const std::wstring& with) {
  // An empty search text is found at every position, so the loop below would never end.
  if (what.empty()) return text;
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again: "a" by "aa" turns "ba" into "baa" and stops.
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

namespace {

template <class... Numbers>
std::wstring formatted(const char* format, Numbers... numbers) {
  // Must live until snprintf has run, because printf takes its decimal separator from the current
  // locale.
  CEnglishLocale english;
  char buffer[512];
  // snprintf writes at most 511 characters plus the terminator; a longer result is cut. One "%lf"
  // of 1e308 takes 316 characters and fits.
  std::snprintf(buffer, sizeof buffer, format, numbers...);
  return tvk::Utf8ToWide(buffer);
}

}  // namespace

// The format must hold exactly one conversion, for a double; it is only known at run time.
std::wstring FormatNumber(const char* format, double value) { return formatted(format, value); }

std::wstring FormatNumbers(const char* format, double a, double b) { return formatted(format, a, b); }

std::wstring FixedFormat(int decimals, bool trailingBlank) {
  // More decimals than a double holds only pad with zeros.
  constexpr int kMostDecimals = 17;
  // The result is itself a format, not a number: 3 with a trailing blank gives "%.3lf ", and -2
  // gives "%.0lf".
  return L"%." + std::to_wstring(std::clamp(decimals, 0, kMostDecimals)) + L"lf" + (trailingBlank ? L" " : L"");
}

}  // namespace curvano
