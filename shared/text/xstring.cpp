// The extended string: element lists split on the separator, number text without locale,
// Windows-1252 case folding for the case-insensitive operations.
#include "shared/text/xstring.h"

#include "platform/texts/encoding.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cwctype>
#include <functional>
#include <vector>

// One pair of values for all strings: the element methods that take no separator argument read SEP
// at the time of the call, so changing it changes how existing texts are split.
char XString::SEP = '|';
char XString::OLDSEP = '|';

namespace {

using ElementList = std::vector<std::wstring>;

// Goes through unsigned char because a signed char above 0x7F would be sign-extended into a wrong
// wide character.
wchar_t separatorChar(char sep) { return static_cast<wchar_t>(static_cast<unsigned char>(sep)); }

// n separators give n + 1 parts and an empty text gives one empty part, so join with the same
// separator restores the text exactly.
ElementList split(const std::wstring& s, char sep)
{
  ElementList parts;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(separatorChar(sep), start)) != std::wstring::npos; start = at + 1) {
    parts.push_back(s.substr(start, at - start));
  }
  parts.push_back(s.substr(start));
  return parts;
}

std::wstring join(const ElementList& parts, char sep)
{
  std::wstring out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separatorChar(sep);
    out += parts[i];
  }
  return out;
}

// Upper-case letters of Windows-1252 beyond Latin-1's regular block, with their small ones.
struct CasePair {
  wchar_t upper;
  wchar_t lower;
};
// These pairs do not follow the fixed distance of 0x20 used below. The last one has its small
// letter in Latin-1 and its capital outside, which is why the range in toUpper ends at 0xFE.
constexpr CasePair kExtraCasePairs[] = {{0x0152, 0x0153}, {0x0160, 0x0161}, {0x017D, 0x017E}, {0x0178, 0x00FF}};

wchar_t toLower(wchar_t c)
{
  if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<wchar_t>(c + 0x20);
  for (const CasePair& p : kExtraCasePairs) {
    if (c == p.upper) return p.lower;
  }
  return c;
}

wchar_t toUpper(wchar_t c)
{
  if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<wchar_t>(c - 0x20);
  for (const CasePair& p : kExtraCasePairs) {
    if (c == p.lower) return p.upper;
  }
  return c;
}

// Maps character for character, so the length is kept and a position in the folded text is the
// same position in the original; the callers of findIn rely on this.
std::wstring lowered(std::wstring s)
{
  std::transform(s.begin(), s.end(), s.begin(), toLower);
  return s;
}

bool isWhiteSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// Leading decimal integer after white space, with sign; 0 when none; clamped to int.
int readInt(const std::wstring& s)
{
  std::size_t i = 0;
  while (i < s.size() && isWhiteSpace(s[i])) ++i;
  const bool negative = i < s.size() && s[i] == L'-';
  if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) ++i;
  long long value = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    // Capped at INT_MAX + 1 after each digit, which prevents overflow on long inputs yet keeps the
    // magnitude of INT_MIN: "-2147483648" is read exactly, "2147483648" is clamped to INT_MAX.
    value = std::min<long long>(value * 10 + (s[i] - L'0'), 1LL + INT_MAX);
  }
  return static_cast<int>(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

// Leading number after white space (decimal point, optional exponent); 0 when none.
double readDouble(const std::wstring& s)
{
  std::string text = tvk::WideToUtf8(s);
  std::size_t i = text.find_first_not_of(" \t\r\n\v\f");
  if (i == std::string::npos) return 0.0;
  // from_chars accepts neither leading white space nor a plus sign, so both are passed over here.
  // When it finds no number it leaves value at 0.0.
  if (text[i] == '+') ++i;
  double value = 0.0;
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

std::wstring numberText(double x)
{
  char text[64];
  // Six significant digits, as with printf's %g: 2.5 gives "2.5", 1234567 gives "1.23457e+06".
  const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6);
  return tvk::Utf8ToWide(std::string(text, result.ptr));
}

// Position of the first occurrence of needle at or after from, in the folded or exact text.
std::size_t findIn(const std::wstring& text, const std::wstring& needle, bool ignoreCase, std::size_t from = 0)
{
  if (!ignoreCase) return text.find(needle, from);
  return lowered(text).find(lowered(needle), from);
}

std::wstring removeFirst(const std::wstring& text, const std::wstring& s, bool ignoreCase)
{
  if (s.empty()) return text;
  const std::size_t at = findIn(text, s, ignoreCase);
  return at == std::wstring::npos ? text : text.substr(0, at) + text.substr(at + s.size());
}

// Replaces every occurrence, scanning forward past each replacement; counts them.
int replaceEvery(std::wstring& text, const std::wstring& newText, const std::wstring& oldText, bool ignoreCase)
{
  // An empty text is found at any position, so the loop below would not end.
  if (oldText.empty()) return 0;
  int count = 0;
  // Resuming after the inserted text keeps a replacement that contains oldText from being replaced
  // again: "a" replaced by "aa" ends after one pass.
  for (std::size_t at = findIn(text, oldText, ignoreCase); at != std::wstring::npos;
       at = findIn(text, oldText, ignoreCase, at + newText.size())) {
    text.replace(at, oldText.size(), newText);
    ++count;
  }
  return count;
}

// [first, last] clamped to the string; empty when it holds no character.
bool clampRange(int length, int& first, int& last)
{
  first = std::max(first, 0);
  last = std::min(last, length - 1);
  return first <= last;
}

template <typename Key>
std::wstring sortedBy(const std::wstring& s, Key key)
{
  ElementList parts = split(s, XString::SEP);
  // Equal keys keep their order: "2b|1|2a" sorted by readInt gives "1|2b|2a".
  std::stable_sort(parts.begin(), parts.end(),
                   [&](const std::wstring& a, const std::wstring& b) { return key(a) < key(b); });
  return join(parts, XString::SEP);
}

wchar_t firstChar(const std::wstring& s) { return s.empty() ? L'\0' : s[0]; }

template <typename Equal>
int indexWhere(const std::wstring& s, Equal equal)
{
  const ElementList parts = split(s, XString::SEP);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (equal(parts[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

XString::XString(const char* text) : m_str(tvk::Windows1252ToWide(text != nullptr ? text : "")) {}

XString::XString(wchar_t c, int n) : m_str(static_cast<std::size_t>(std::max(n, 0)), c) {}

XString::XString(const wchar_t* text, int n)
{
  // The length is measured first, so text must end with a null character even when n is smaller; a
  // larger n takes the whole text.
  if (text != nullptr && n > 0) m_str = std::wstring(text, std::wcslen(text)).substr(0, static_cast<std::size_t>(n));
}

XString::XString(int n) : m_str(std::to_wstring(n)) {}

XString::XString(unsigned int n) : m_str(std::to_wstring(n)) {}

XString::XString(double x) : m_str(numberText(x)) {}

char XString::SetSeparator(char c)
{
  // One earlier separator is remembered. From '|', setting ';' and then ',' leaves ';' in OLDSEP,
  // so RestoreSeparator goes back to ';' and not to '|'.
  OLDSEP = SEP;
  SEP = c;
  return c;
}

char XString::RestoreSeparator()
{
  SEP = OLDSEP;
  return SEP;
}

XString XString::Elements(int first, int last) const { return Elements(first, last, SEP); }

XString XString::Elements(int first, int last, char sep) const
{
  ElementList parts = split(m_str, sep);
  // A negative last means up to the final element: on "a|b|c", 1 and -1 give "b|c".
  if (last < 0) last = static_cast<int>(parts.size()) - 1;
  if (first < 0 || last < first) return XString();
  // Missing elements up to last are added as empty ones, so 2 and 4 on "a|b|c" give "c||", and a
  // single element past the end reads as empty.
  parts.resize(std::max(parts.size(), static_cast<std::size_t>(last) + 1));
  return join(ElementList(parts.begin() + first, parts.begin() + last + 1), sep);
}

XString XString::Element(int i) const { return Elements(i, i, SEP); }
XString XString::Element(int i, char sep) const { return Elements(i, i, sep); }
int XString::GetInt(int i) const { return Element(i).Int(); }
int XString::GetInt(int i, char sep) const { return Element(i, sep).Int(); }
double XString::GetDouble(int i) const { return Element(i).Double(); }
double XString::GetDouble(int i, char sep) const { return Element(i, sep).Double(); }
wchar_t XString::GetChar(int i) const { return Element(i).Char(); }
wchar_t XString::GetChar(int i, char sep) const { return Element(i, sep).Char(); }
bool XString::GetBool(int i) const { return Element(i).Bool(); }
bool XString::GetBool(int i, char sep) const { return Element(i, sep).Bool(); }

XString XString::SetElement(int i, const XString& value) const
{
  if (i < 0) return *this;
  ElementList parts = split(m_str, SEP);
  // Grows the list as needed: setting element 3 of "a" to "x" gives "a|||x". A value that itself
  // holds SEP counts as several elements from then on.
  parts.resize(std::max(parts.size(), static_cast<std::size_t>(i) + 1));
  parts[static_cast<std::size_t>(i)] = value.m_str;
  return join(parts, SEP);
}

int XString::ElementIndex(const XString& value) const
{
  return indexWhere(m_str, [&](const std::wstring& e) { return e == value.m_str; });
}

int XString::ElementIndex(double value) const
{
  // Compares numbers, not texts: 1.5 finds "1.50". The equality is exact, with no tolerance.
  return indexWhere(m_str, [&](const std::wstring& e) { return readDouble(e) == value; });
}

int XString::ElementIndex(int value) const
{
  // Elements without a number read as 0, so looking for 0 in "a|0" gives index 0.
  return indexWhere(m_str, [&](const std::wstring& e) { return readInt(e) == value; });
}

int XString::ElementIndex(wchar_t value) const
{
  return indexWhere(m_str, [&](const std::wstring& e) { return firstChar(e) == value; });
}

int XString::elementIndexOfBool(bool value) const
{
  return indexWhere(m_str, [&](const std::wstring& e) { return (readInt(e) != 0) == value; });
}

XString XString::ElementSortString() const { return sortedBy(m_str, std::identity()); }
XString XString::ElementSortDouble() const { return sortedBy(m_str, readDouble); }
XString XString::ElementSortInt() const { return sortedBy(m_str, readInt); }
XString XString::ElementSortChar() const { return sortedBy(m_str, firstChar); }

int XString::Count(wchar_t c) const { return static_cast<int>(std::count(m_str.begin(), m_str.end(), c)); }

int XString::Count(const XString& s) const
{
  if (s.m_str.empty()) return 0;
  int count = 0;
  // Continues after the whole match, so matches do not overlap: "aa" is counted once in "aaa".
  for (std::size_t at = m_str.find(s.m_str); at != std::wstring::npos; at = m_str.find(s.m_str, at + s.m_str.size())) {
    ++count;
  }
  return count;
}

int XString::FindIndex(wchar_t c, int n) const
{
  if (n <= 0) return 0;
  std::size_t at = std::wstring::npos;
  for (int k = 0; k < n; ++k) {
    // n counts from 1. at is npos on the first round alone, since a failed search returns. "a-b-c"
    // with '-' and n = 2 gives 3.
    at = m_str.find(c, at == std::wstring::npos ? 0 : at + 1);
    if (at == std::wstring::npos) return -1;
  }
  return static_cast<int>(at);
}

int XString::NCFind(const XString& s) const
{
  const std::size_t at = findIn(m_str, s.m_str, true);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int XString::NCFind(wchar_t c) const { return NCFind(XString(c, 1)); }

XString XString::Remove(const XString& s) const { return removeFirst(m_str, s.m_str, false); }
XString XString::Remove(wchar_t c) const { return Remove(XString(c, 1)); }
XString XString::NCRemove(const XString& s) const { return removeFirst(m_str, s.m_str, true); }
XString XString::NCRemove(wchar_t c) const { return NCRemove(XString(c, 1)); }
XString XString::RemoveAll(const XString& s) const { return Replace(XString(), s); }
XString XString::RemoveAll(wchar_t c) const { return RemoveAll(XString(c, 1)); }

XString XString::NCRemoveAll(const XString& s) const
{
  XString copy = *this;
  copy.NCReplaceAll(XString(), s);
  return copy;
}

XString XString::NCRemoveAll(wchar_t c) const { return NCRemoveAll(XString(c, 1)); }

XString XString::Remove(int first, int last) const { return Replace(XString(), first, last); }

XString XString::Replace(const XString& newText, const XString& oldText) const
{
  XString copy = *this;
  copy.ReplaceAll(newText, oldText);
  return copy;
}

// Changes the first occurrence alone, whereas Replace with two texts changes all of them through
// ReplaceAll.
XString XString::NCReplace(const XString& newText, const XString& oldText) const
{
  if (oldText.m_str.empty()) return *this;
  const std::size_t at = findIn(m_str, oldText.m_str, true);
  if (at == std::wstring::npos) return *this;
  std::wstring copy = m_str;
  copy.replace(at, oldText.m_str.size(), newText.m_str);
  return copy;
}

XString XString::Replace(const XString& s, int first, int last) const
{
  // Both ends are inclusive: 1 to 3 in "abcde" replaced by "X" gives "aXe". Ends outside the text
  // are clamped; a range that holds no character leaves it unchanged.
  if (!clampRange(GetLength(), first, last)) return *this;
  std::wstring copy = m_str;
  copy.replace(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1), s.m_str);
  return copy;
}

int XString::ReplaceAll(const XString& newText, const XString& oldText)
{
  return replaceEvery(m_str, newText.m_str, oldText.m_str, false);
}

int XString::NCReplaceAll(const XString& newText, const XString& oldText)
{
  return replaceEvery(m_str, newText.m_str, oldText.m_str, true);
}

XString XString::Insert(const XString& s, int at) const
{
  std::wstring copy = m_str;
  copy.insert(static_cast<std::size_t>(std::clamp(at, 0, GetLength())), s.m_str);
  return copy;
}

XString XString::ReplaceTabs(int width) const
{
  if (width < 1) return *this;
  std::wstring out;
  std::size_t column = 0;
  for (wchar_t c : m_str) {
    if (c == L'\t') {
      // Fills up to the next multiple of width: with width 4, a tab at column 5 adds 3 blanks, one
      // at column 8 a full 4.
      const std::size_t blanks = static_cast<std::size_t>(width) - column % static_cast<std::size_t>(width);
      out.append(blanks, L' ');
      column += blanks;
    } else {
      out += c;
      column = c == L'\n' ? 0 : column + 1;
    }
  }
  return out;
}

XString XString::ReplaceTextW(const XString& list) const
{
  constexpr wchar_t kPlaceholder = L'*';
  constexpr wchar_t kLiteralStar = L'\u00A7';  // "§"
  std::wstring text = m_str;
  for (const std::wstring& element : split(list.m_str, SEP)) {
    // The search restarts at the beginning, so a "*" brought in by one element would be filled by
    // the next. Placeholders beyond the list stay as "*"; elements beyond the placeholders are
    // dropped.
    const std::size_t at = text.find(kPlaceholder);
    if (at == std::wstring::npos) break;
    text.replace(at, 1, element);
  }
  // Done after the filling, so that a "*" meant literally is not taken for a placeholder: "* of
  // *§" with "2|5" gives "2 of 5*".
  std::replace(text.begin(), text.end(), kLiteralStar, kPlaceholder);
  return text;
}

XString XString::Fill(int n) const
{
  std::wstring copy = m_str;
  if (n > GetLength()) copy.append(static_cast<std::size_t>(n - GetLength()), L' ');
  return copy;
}

XString XString::Trim() const
{
  const auto first = std::find_if_not(m_str.begin(), m_str.end(), isWhiteSpace);
  const auto last = std::find_if_not(m_str.rbegin(), m_str.rend(), isWhiteSpace).base();
  // In a text of blanks alone, first is the end and last the beginning, hence the test before a
  // string is built from them.
  return first < last ? std::wstring(first, last) : std::wstring();
}

XString XString::Upper() const
{
  std::wstring copy = m_str;
  std::transform(copy.begin(), copy.end(), copy.begin(), toUpper);
  return copy;
}

XString XString::Lower() const { return lowered(m_str); }

XString XString::Reverse() const { return std::wstring(m_str.rbegin(), m_str.rend()); }

XString XString::Left(int n) const { return m_str.substr(0, static_cast<std::size_t>(std::clamp(n, 0, GetLength()))); }

XString XString::Right(int n) const
{
  const int count = std::clamp(n, 0, GetLength());
  return m_str.substr(static_cast<std::size_t>(GetLength() - count));
}

XString XString::Mid(int first) const { return Mid(first, GetLength()); }

XString XString::Mid(int first, int n) const
{
  first = std::clamp(first, 0, GetLength());
  // first is limited before n, so the remaining length is not negative and substr cannot throw:
  // "abc" with 2 and 5 gives "c".
  n = std::clamp(n, 0, GetLength() - first);
  return m_str.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(n));
}

XString XString::operator--()
{
  if (!m_str.empty()) m_str.pop_back();
  return *this;
}

XString XString::operator--(int)
{
  XString before = *this;
  --*this;
  return before;
}

XString XString::GetDoubleFormatString() const
{
  const std::size_t point = m_str.find(L'.');
  // The text serves as a model, its length giving the width and the digits after the point the
  // precision: "999.99" gives "%6.2lf", "999" gives "%3.0lf".
  const int decimals = point == std::wstring::npos ? 0 : GetLength() - static_cast<int>(point) - 1;
  return L"%" + std::to_wstring(GetLength()) + L"." + std::to_wstring(decimals) + L"lf";
}

int XString::Int() const { return readInt(m_str); }

double XString::Double() const { return readDouble(m_str); }

wchar_t XString::Char() const { return firstChar(m_str); }

// Goes by the leading integer, so "true" and "0.5" both give false.
bool XString::Bool() const { return readInt(m_str) != 0; }
