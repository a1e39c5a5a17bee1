// The check of a typed number before its window uses it: a field that is no number, not
// finite or out of its range is refused with a message naming it (and its range). A field
// takes part once it has a name; hidden, disabled and read-only fields are left alone.
#pragma once

#include <limits>
#include <string>

class QWidget;
class CDoubleEdit;
class CNumEdit;
struct CDataExchange;

namespace kinomat {

/// "%ls" stands for the field's name.
inline constexpr const wchar_t* kFieldNotANumberText = L"Le champ « %ls » doit contenir un nombre !";
inline constexpr const wchar_t* kFieldNotFiniteText = L"Le champ « %ls » doit contenir un nombre fini !";
/// The field's name, then its range ("> 0", "≥ 1 et ≤ 100000").
inline constexpr const wchar_t* kFieldRangeText = L"Le champ « %ls » doit contenir un nombre %ls !";
/// A count typed with a fraction.
inline constexpr const wchar_t* kFieldWholeText = L"Le champ « %ls » doit contenir un nombre entier !";

/// The values a field accepts: from minimum (itself excluded when told) to maximum, whole
/// numbers only when told.
struct FieldRange {
  double minimum = -std::numeric_limits<double>::infinity();
  double maximum = std::numeric_limits<double>::infinity();
  bool minimumExcluded = false;
  bool whole = false;

  bool Holds(double x) const { return (minimumExcluded ? x > minimum : x >= minimum) && x <= maximum; }
};
/// Above 0.
inline constexpr FieldRange kPositive{0.0, std::numeric_limits<double>::infinity(), true};
/// 0 or above.
inline constexpr FieldRange kNotNegative{0.0, std::numeric_limits<double>::infinity(), false};
/// A count of 1 or more.
inline constexpr FieldRange kCount{1.0, std::numeric_limits<double>::infinity(), false, true};

/// One of the texts above with the field's name in place.
std::wstring FieldMessage(const wchar_t* format, const std::wstring& field);
/// The range as the messages write it: "> 0", "≥ 1 et ≤ 100000"; empty for any number.
std::wstring RangeText(const FieldRange& range);
/// The message that refuses a value of the field outside its range.
std::wstring RangeMessage(const std::wstring& field, const FieldRange& range);
/// The refusal of a value read from a field (readable: the text is a number); empty when
/// the value can be used.
std::wstring FieldRefusal(const std::wstring& field, bool readable, double value, const FieldRange& range);
/// The refusal of a formula edit's value (a changed text evaluated first); a blank text is
/// no number.
std::wstring FieldRefusal(const std::wstring& field, CDoubleEdit& edit, const FieldRange& range = {});

/// The name of a field from its label's text: without the ":" or "=" that ends it.
std::wstring FieldNameOfLabel(std::wstring label);

/// Names the field (and gives its range) for the checks below; returns the edit.
CDoubleEdit* SetField(CDoubleEdit* edit, const std::wstring& name, const FieldRange& range = {});
CNumEdit* SetField(CNumEdit* edit, const std::wstring& name, const FieldRange& range = {});
/// The field's name; empty when it has none.
std::wstring FieldName(const QWidget& edit);
/// The field's range.
FieldRange FieldRangeOf(const QWidget& edit);
/// Gives the field another range (its name kept).
void SetFieldRange(QWidget& edit, const FieldRange& range);
/// The refusal of the field's value (evaluating a changed formula first); empty when it can
/// be used or the field is not named.
std::wstring CheckField(QWidget& edit);
/// The refusal of the first named field under the window, in creation order, that the user
/// sees and can type in; the field gets the focus. Empty when every one can be used.
std::wstring CheckFields(QWidget& window);

/// The data exchange of a named formula edit with its bounds: saving, a text that is no
/// formula or has no finite value is refused naming the field (the edit's own exchange would
/// refuse the first without a word, and no range check catches the second), the field taking
/// the focus; otherwise DDX_DoubleEdit, then when saving DDV_DoubleEdit with its own messages
/// ("La valeur est trop petite !", "La valeur est trop grande !"). False when the exchange
/// failed (or had failed before).
bool ExchangeNumber(CDataExchange* pDX, int id, CDoubleEdit& edit, double min, double max);

}  // namespace kinomat
