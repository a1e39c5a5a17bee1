// The string-list tokenizer: cuts a text into a list of strings at a separator (assignment
// chains at "=" respecting parentheses) and reads the list back element by element.
#pragma once

#include <string>
#include <vector>

/// The list type of the tokenizer (the framework's CStringArray).
using CStringArray = std::vector<std::wstring>;

/// Cuts text at separator. With the separator "=" the text is cut as a chain of
/// assignments: only an "=" outside parentheses cuts ("a=f(b=c)=d" gives a, f(b=c), d).
/// Any other separator is its first character, cut at every occurrence; empty pieces are
/// kept. The result always has one element more than cuts, so "" gives one empty element.
/// An empty separator cuts nothing.
CStringArray SplitString(std::wstring text, const std::wstring& separator);

/// The element count.
int GetArrayCount(const CStringArray& array);

/// The getters below throw std::invalid_argument for a negative index (a caller error);
/// an index at or beyond the end gives an empty text or 0.
/// Element index into value.
void GetArrayString(const CStringArray& array, int index, std::wstring& value);
/// The element's leading decimal integer (blanks and one sign allowed before the digits,
/// as the C run time reads it; 0 without digits), saturated to the int range.
void GetArrayInt(const CStringArray& array, int index, int& value);
/// As GetArrayInt, narrowed to 16 bits; also returned.
short GetArrayShort(const CStringArray& array, int index, short& value);
/// As GetArrayInt.
void GetArrayLong(const CStringArray& array, int index, long& value);
/// The element read as a floating number with a decimal point, whatever the process
/// locale (a comma never counts as the decimal separator); 0 when it does not start with
/// a number.
void GetArrayDouble(const CStringArray& array, int index, double& value);
