// The extended string: a wide string with number conversions, case-insensitive search and
// replacement, and lists whose elements are separated by one separator character.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

/// A wide string; also a list of elements separated by SEP: a text with k separators holds
/// k + 1 elements, numbered from 0. Operations return new strings and leave the object as
/// it is unless they say otherwise. Numbers are written and read with a decimal point,
/// whatever the process locale. "Ignoring case" folds the letters of Windows-1252.
class XString {
 public:
  /// The separator of elements ('|' initially) and the one before the last change.
  static char SEP;
  static char OLDSEP;

  XString() = default;
  XString(const std::wstring& s) : m_str(s) {}
  XString(const wchar_t* text) : m_str(text != nullptr ? text : L"") {}
  /// An 8-bit text, read as Windows-1252.
  XString(const char* text);
  /// c repeated n times.
  XString(wchar_t c, int n);
  /// The first n characters of text.
  XString(const wchar_t* text, int n);
  /// The number as "%d", "%u" or "%g" writes it.
  explicit XString(int n);
  explicit XString(unsigned int n);
  explicit XString(double x);

  operator const std::wstring&() const { return m_str; }
  const std::wstring& str() const { return m_str; }
  const wchar_t* c_str() const { return m_str.c_str(); }
  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool operator!() const { return m_str.empty(); }
  bool operator==(const XString& other) const = default;

  /// SEP becomes c, OLDSEP the previous SEP; returns c.
  static char SetSeparator(char c);
  /// SEP becomes OLDSEP; returns it.
  static char RestoreSeparator();

  // ---- elements (overloads with a char use that separator for the one call) ----

  /// Elements first to last with their separators; last < 0 means the last element;
  /// first < 0 or last < first gives "". Elements beyond the end count as empty.
  XString Elements(int first, int last) const;
  XString Elements(int first, int last, char sep) const;
  XString Element(int i) const;
  XString Element(int i, char sep) const;
  XString operator()(int i) const { return Element(i); }
  XString operator()(int first, int last) const { return Elements(first, last); }
  XString GetString2(int i) const { return Element(i); }
  XString GetString2(int i, char sep) const { return Element(i, sep); }
  /// Element i read as a decimal integer, a number, its first character (0 when empty),
  /// or an integer tested for non-zero.
  int GetInt(int i) const;
  int GetInt(int i, char sep) const;
  double GetDouble(int i) const;
  double GetDouble(int i, char sep) const;
  wchar_t GetChar(int i) const;
  wchar_t GetChar(int i, char sep) const;
  bool GetBool(int i) const;
  bool GetBool(int i, char sep) const;
  void Get(XString& value, int i) const { value = Element(i); }
  void Get(int& value, int i) const { value = GetInt(i); }
  void Get(double& value, int i) const { value = GetDouble(i); }
  void Get(wchar_t& value, int i) const { value = GetChar(i); }
  void Get(bool& value, int i) const { value = GetBool(i); }
  /// A copy in which element i is the value (numbers as the constructors write them, a
  /// bool as 0 or 1); separators are appended up to i when needed; i < 0 changes nothing.
  XString SetElement(int i, const XString& value) const;
  XString SetElement(int i, const wchar_t* value) const { return SetElement(i, XString(value)); }
  XString SetElement(int i, int value) const { return SetElement(i, XString(value)); }
  XString SetElement(int i, double value) const { return SetElement(i, XString(value)); }
  XString SetElement(int i, wchar_t value) const { return SetElement(i, XString(value, 1)); }
  template <std::same_as<bool> B>
  XString SetElement(int i, B value) const { return SetElement(i, XString(value ? L"1" : L"0")); }
  /// Index of the first element equal to the value (as text, case-sensitive; as a number;
  /// as an integer; by first character; as a bool), or -1.
  int ElementIndex(const XString& value) const;
  int ElementIndex(const wchar_t* value) const { return ElementIndex(XString(value)); }
  int ElementIndex(double value) const;
  int ElementIndex(int value) const;
  int ElementIndex(wchar_t value) const;
  template <std::same_as<bool> B>
  int ElementIndex(B value) const { return elementIndexOfBool(value); }
  /// Copies with the elements sorted ascending as texts (case-sensitive), numbers,
  /// integers or first characters; ElementSort sorts as texts.
  XString ElementSortString() const;
  XString ElementSortDouble() const;
  XString ElementSortInt() const;
  XString ElementSortChar() const;
  XString ElementSort() const { return ElementSortString(); }

  // ---- text ----

  int Count(wchar_t c) const;
  /// Non-overlapping occurrences; 0 for an empty s.
  int Count(const XString& s) const;
  /// Position of the n-th occurrence of c (n = 0 gives 0), or -1 when there are fewer.
  int FindIndex(wchar_t c, int n) const;
  /// Position of the first occurrence ignoring case, or -1.
  int NCFind(const XString& s) const;
  int NCFind(wchar_t c) const;
  /// Copies without the first occurrence (NC: found ignoring case) or without any.
  XString Remove(const XString& s) const;
  XString Remove(wchar_t c) const;
  XString NCRemove(const XString& s) const;
  XString NCRemove(wchar_t c) const;
  XString RemoveAll(const XString& s) const;
  XString RemoveAll(wchar_t c) const;
  XString NCRemoveAll(const XString& s) const;
  XString NCRemoveAll(wchar_t c) const;
  /// A copy without the characters first to last (clamped to the string).
  XString Remove(int first, int last) const;
  /// A copy in which every occurrence of oldText is newText (inserted text is not
  /// searched again).
  XString Replace(const XString& newText, const XString& oldText) const;
  /// A copy in which the first occurrence of oldText, found ignoring case, is newText.
  XString NCReplace(const XString& newText, const XString& oldText) const;
  /// A copy in which characters first to last (clamped) are s.
  XString Replace(const XString& s, int first, int last) const;
  /// Replaces every occurrence in the object itself, scanning forward; returns how many.
  int ReplaceAll(const XString& newText, const XString& oldText);
  int NCReplaceAll(const XString& newText, const XString& oldText);
  /// A copy with s inserted before position at (clamped).
  XString Insert(const XString& s, int at) const;
  /// A copy in which each tab is blanks up to the next multiple of width (width >= 1).
  XString ReplaceTabs(int width) const;
  /// Fills placeholders: for each element of list in turn, the first "*" of the text (if
  /// any is left) becomes the element; then each "§" becomes "*".
  XString ReplaceTextW(const XString& list) const;
  /// A copy padded on the right with blanks to n characters.
  XString Fill(int n) const;
  XString Trim() const;
  XString Upper() const;
  XString Lower() const;
  XString Reverse() const;
  XString Left(int n) const;
  XString Right(int n) const;
  XString Mid(int first) const;
  XString Mid(int first, int n) const;
  XString FromTo(int first, int last) const { return Mid(first, last - first + 1); }
  /// Removes the last character of the object: the prefix form returns the shortened
  /// string, the postfix form the string before.
  XString operator--();
  XString operator--(int);
  /// "%<length>.<decimals>lf": a printf format writing numbers like this text.
  XString GetDoubleFormatString() const;
  /// The whole text as an integer, a number, its first character, or an integer != 0.
  int Int() const;
  double Double() const;
  wchar_t Char() const;
  bool Bool() const;

 private:
  int elementIndexOfBool(bool value) const;

  std::wstring m_str;
};
