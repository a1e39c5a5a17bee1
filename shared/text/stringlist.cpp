// The string-list tokenizer: cutting at a separator, and element getters that read numbers
// the same way under every locale.
#include "shared/text/stringlist.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <stdexcept>

namespace {

// The element at index, or null beyond the end; a negative index is refused.
const std::wstring* ElementAt(const CStringArray& array, int index)
{
  // Tested before the cast below: as an unsigned size, -1 would be huge and pass for an index
  // beyond the end, which would hide the caller's error.
  if (index < 0) throw std::invalid_argument("negative index of a string list");
  if (static_cast<std::size_t>(index) >= array.size()) return nullptr;
  return &array[static_cast<std::size_t>(index)];
}

// The leading decimal integer of text, saturated to long long's range.
long long LeadingInteger(const std::wstring& text)
{
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  // The sign is stepped over in the same expression. One sign counts, so "--5" stops at the second
  // and gives 0.
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // The limit is tested before the multiplication, so value * 10 + 9 cannot overflow. Once value
    // is LLONG_MAX, each further digit lands here again and leaves it there; its negation still
    // fits.
    if (value > (LLONG_MAX - 9) / 10) {
      value = LLONG_MAX;
      continue;
    }
    value = value * 10 + (text[i] - L'0');
  }
  return negative ? -value : value;
}

int SaturatedInt(long long v)
{
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The "C" numeric rules, made once and kept for the life of the process.
locale_t CNumericLocale()
{
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

CStringArray SplitString(std::wstring text, const std::wstring& separator)
{
  CStringArray result;
  // The separator must be exactly "=" for this branch; "==" takes the general path below, where
  // parentheses do not count.
  if (separator == L"=") {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'(') {
        ++depth;
      } else if (text[i] == L')') {
        --depth;
      } else if (text[i] == L'=' && depth == 0) {
        // "a=f(b=c)=d" is cut at positions 1 and 8; the "=" at 5 is met at depth 1 and stays in
        // its piece.
        result.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    result.push_back(text.substr(start));
    return result;
  }
  if (separator.empty()) {
    result.push_back(text);
    return result;
  }
  const wchar_t cut = separator[0];
  std::size_t start = 0;
  for (std::size_t i = text.find(cut); i != std::wstring::npos; i = text.find(cut, start)) {
    result.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  // start equals the size here when the text ends in the separator; substr then gives the empty
  // last piece.
  result.push_back(text.substr(start));
  return result;
}

int GetArrayCount(const CStringArray& array)
{
  return static_cast<int>(array.size());
}

void GetArrayString(const CStringArray& array, int index, std::wstring& value)
{
  const std::wstring* element = ElementAt(array, index);
  value = element != nullptr ? *element : std::wstring();
}

void GetArrayInt(const CStringArray& array, int index, int& value)
{
  const std::wstring* element = ElementAt(array, index);
  value = element != nullptr ? SaturatedInt(LeadingInteger(*element)) : 0;
}

short GetArrayShort(const CStringArray& array, int index, short& value)
{
  int wide = 0;
  GetArrayInt(array, index, wide);
  // Keeps the low 16 bits rather than saturating: an element "70000" gives 4464.
  value = static_cast<short>(wide);
  return value;
}

void GetArrayLong(const CStringArray& array, int index, long& value)
{
  int wide = 0;
  // Read through int, so the result stays in the int range even where long is wider.
  GetArrayInt(array, index, wide);
  value = wide;
}

void GetArrayDouble(const CStringArray& array, int index, double& value)
{
  const std::wstring* element = ElementAt(array, index);
  if (element == nullptr) {
    value = 0.0;
    return;
  }
  const locale_t c = CNumericLocale();
  value = c != static_cast<locale_t>(0) ? wcstod_l(element->c_str(), nullptr, c)
                                         : std::wcstod(element->c_str(), nullptr);
}
