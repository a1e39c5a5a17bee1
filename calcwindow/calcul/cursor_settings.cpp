// Cursor settings texts split at ';' and read in the C locale, their checks and the units of
// the cursors.
#include "calcwindow/calcul/cursor_settings.h"

#include "numeric_controls/number_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kinomat {
namespace {

/// Degrees to radians and "tr/min" to rad/s, as the solver's units ask.
constexpr double kRadiansPerDegree = 0.017453292519943295;
// 60 / (2 * pi): 1 rad/s is about 9.549 tr/min, so going to rad/s means dividing by it.
constexpr double kRevPerMinutePerRadPerSecond = 9.54929658551372;
constexpr double kMillimetresPerMetre = 1000.0;

// The count for a law text alone; MakeRunCursor expects one more, for the velocity it puts in
// front.
constexpr int kSettingsFields = 9;

/// The fields of a text split at ';' as numbers; nothing when one is not a finite number.
std::optional<std::vector<double>> NumericFields(const std::wstring& text)
{
  std::vector<double> out;
  std::size_t begin = 0;
  while (true) {
    // One field more than there are semicolons: a text ending in ';' still yields a last, empty
    // field to scan instead of being cut short.
    const std::size_t end = text.find(L';', begin);
    const std::wstring field = text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
    const auto ascii = numtext::NarrowAscii(field);
    const auto number = ascii ? numtext::ScanSingleNumber(*ascii) : std::nullopt;
    // One bad field rejects the whole text. Infinities and NaN are refused as well, since a NaN
    // would pass through the clamp of IntField and its cast to int is undefined.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    out.push_back(*number);
    if (end == std::wstring::npos) break;
    begin = end + 1;
  }
  return out;
}

/// A "%d" field: truncated toward zero, saturated to the int range.
int IntField(double x)
{
  // Both limits of a 32-bit int are exact as doubles. Clamping comes before the cast because
  // casting a double outside the range is undefined: 3e9 becomes 2147483647, and -2.7 becomes -2.
  constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::trunc(x), lowest, highest));
}

/// The nine settings fields from fields[first].
CursorSettings SettingsFrom(const std::vector<double>& fields, std::size_t first)
{
  // The indexes are not checked here: nine fields must follow from `first` on, which both callers
  // make sure of by comparing the size.
  CursorSettings s;
  s.minimum = fields[first];
  s.maximum = fields[first + 1];
  s.increment = fields[first + 2];
  s.steps = IntField(fields[first + 3]);
  // Any number but 0 turns the elastic mode on, 0.5 included, which truncation to int would turn
  // off.
  s.elastic = fields[first + 4] != 0;
  s.movement = IntField(fields[first + 5]);
  s.filter = IntField(fields[first + 6]);
  s.axis = IntField(fields[first + 7]);
  s.timeConstant = IntField(fields[first + 8]);
  return s;
}

}  // namespace

std::optional<CursorSettings> ParseCursorSettings(const std::wstring& text)
{
  const auto fields = NumericFields(text);
  if (!fields || fields->size() != kSettingsFields) return std::nullopt;
  return SettingsFrom(*fields, 0);
}

// The defaults give "0.000000;100.000000;5.000000;100;0;1;0;0;20". Range and increment keep six
// decimals, so finer digits do not survive a round trip through the text.
std::wstring FormatCursorSettings(const CursorSettings& s)
{
  std::string text = numtext::Fixed(s.minimum, 6) + ";" + numtext::Fixed(s.maximum, 6) + ";" +
                     numtext::Fixed(s.increment, 6);
  // SettingsFrom reads the fields by position, so this order and its indexes must change together.
  for (int n : {s.steps, s.elastic ? 1 : 0, s.movement, s.filter, s.axis, s.timeConstant}) {
    text += ';';
    text += std::to_string(n);
  }
  return numtext::Widen(text);
}

RunCursor MakeRunCursor(double initialVelocity, const std::wstring& law)
{
  // The velocity passes through the text too, so the start value is the one rounded to six
  // decimals: 1.23456789 starts at 1.234568.
  const std::wstring text = numtext::Widen(numtext::Fixed(initialVelocity, 6)) + L";" + law;
  RunCursor cursor;
  const auto fields = NumericFields(text);
  if (!fields || fields->size() != kSettingsFields + 1) {
    // Only the time constant departs from the defaults of the struct, 5 instead of 20. The start
    // stays 0 even when the velocity given was another value.
    cursor.settings.timeConstant = 5;
    return cursor;
  }
  cursor.start = (*fields)[0];
  cursor.settings = SettingsFrom(*fields, 1);
  // A start of 150 with a law range of 0 to 100 gives 0 to 150, so the cursor begins inside its
  // range.
  cursor.settings.minimum = std::min(cursor.start, cursor.settings.minimum);
  cursor.settings.maximum = std::max(cursor.start, cursor.settings.maximum);
  return cursor;
}

CursorCheck CheckCursorSettings(double initial, const CursorSettings& s)
{
  // Written as a negation so that equal bounds, and a NaN, are refused too. The later tests count
  // on a range above zero.
  if (!(s.minimum < s.maximum)) return CursorCheck::MinimumAboveMaximum;
  if (initial > s.maximum) return CursorCheck::InitialAboveMaximum;
  if (initial < s.minimum) return CursorCheck::InitialBelowMinimum;
  // An increment of 0 or fewer than one step would divide the range by nothing.
  if (!(s.increment > 0) || s.increment > s.maximum - s.minimum || s.steps < 1) return CursorCheck::BadIncrement;
  // Only whole increments count: a range of 100 with an increment of 30 gives 3.33, cut to 3, so 3
  // steps are enough and 2 are not.
  if (s.steps < std::trunc((s.maximum - s.minimum) / s.increment)) return CursorCheck::FewSteps;
  return CursorCheck::Ok;
}

std::wstring CursorCheckText(CursorCheck check)
{
  switch (check) {
    case CursorCheck::MinimumAboveMaximum: return L"Minimum > Maximum";
    case CursorCheck::InitialAboveMaximum: return L"Valeur initiale > Maximum";
    case CursorCheck::InitialBelowMinimum: return L"Valeur initiale < Minimum";
    case CursorCheck::BadIncrement: return L"Valeur incorrecte de l'incrément";
    default: return {};
  }
}

// Needs steps other than 0. In accept this holds, because CheckCursorSettings refuses fewer than
// one step before it can answer FewSteps.
double AdvisedIncrement(const CursorSettings& s) { return (s.maximum - s.minimum) * 2 / s.steps; }

// The question shows three decimals while accept uses the full value: 6.667 is shown for a range
// of 100 and 30 steps, which gives 6.6666...
std::wstring AdvisedIncrementQuestion(double increment)
{
  return L"Nombre de pas trop faible par rapport à l'incrément choisi.\nLa valeur minimale conseillée pour l'incrément "
         L"est : " +
         numtext::Widen(numtext::Fixed(increment, 3)) + L"\n\nVoulez-vous forcer cette valeur";
}

std::wstring CursorUnit(int componentBit, int movement)
{
  // Only 0 is a position; any other number, even one no radio stands for, is treated as a
  // velocity.
  const bool position = movement == kCursorPosition;
  if (IsRotationBit(componentBit)) return position ? L"deg" : L"tr/min";
  return position ? L"mm" : L"m/s";
}

double ToSolverUnits(int componentBit, bool position, double value)
{
  // 180 deg becomes about 3.1416 rad; for translations 250 mm becomes 0.25 m, while m/s is already
  // the solver's unit and passes unchanged.
  if (IsRotationBit(componentBit)) return position ? value * kRadiansPerDegree : value / kRevPerMinutePerRadPerSecond;
  return position ? value / kMillimetresPerMetre : value;
}

}  // namespace kinomat
