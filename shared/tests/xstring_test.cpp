// Tests of the extended string: element lists, sorting, search and replacement with and
// without case, placeholders, number conversions and the separator overloads.
#include "shared/text/xstring.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace {

// Each case: a name, the operation's result and the text it must give.
struct TextCase {
  // Serves twice: in the failure message and, once cleaned, as part of the test's name.
  const char* name;
  // A function and not a ready value, so the string operation runs inside its test and not while
  // the table is built at program start.
  std::function<XString()> result;
  const wchar_t* expected;
};

const TextCase kTextCases[] = {
    {"Element 1 of a|b|c", [] { return XString(L"a|b|c").Element(1); }, L"b"},
    {"Elements 1..last", [] { return XString(L"a|b|c").Elements(1, -1); }, L"b|c"},
    {"Elements 2..4 adds empty ones", [] { return XString(L"a|b|c").Elements(2, 4); }, L"c||"},
    {"Elements with first < 0", [] { return XString(L"a|b|c").Elements(-1, 2); }, L""},
    {"Elements with last < first", [] { return XString(L"a|b|c").Elements(2, 1); }, L""},
    {"operator() of one element", [] { return XString(L"a|b|c")(2); }, L"c"},
    {"operator() of a range", [] { return XString(L"a|b|c")(0, 1); }, L"a|b"},
    {"empty element", [] { return XString(L"a||c").Element(1); }, L""},
    {"Element with its own separator", [] { return XString(L"a;b|c").Element(1, ';'); }, L"b|c"},
    {"SetElement beyond the end", [] { return XString(L"a|b").SetElement(4, L"x"); }, L"a|b|||x"},
    {"SetElement inside", [] { return XString(L"a|b|c").SetElement(1, L"z"); }, L"a|z|c"},
    {"SetElement with i < 0", [] { return XString(L"a|b").SetElement(-1, L"x"); }, L"a|b"},
    {"SetElement of an int", [] { return XString(L"a").SetElement(1, 42); }, L"a|42"},
    {"SetElement of a double", [] { return XString(L"a").SetElement(1, 0.5); }, L"a|0.5"},
    {"SetElement of a bool", [] { return XString(L"a|b").SetElement(0, true); }, L"1|b"},
    {"SetElement of a character", [] { return XString(L"a|b").SetElement(1, L'q'); }, L"a|q"},
    {"ElementSortInt", [] { return XString(L"10|9|100").ElementSortInt(); }, L"9|10|100"},
    {"ElementSortString", [] { return XString(L"10|9|100").ElementSortString(); }, L"10|100|9"},
    {"ElementSortDouble", [] { return XString(L"2.5|-1|1e1").ElementSortDouble(); }, L"-1|2.5|1e1"},
    {"ElementSortChar", [] { return XString(L"b|a|c").ElementSortChar(); }, L"a|b|c"},
    {"ElementSort is by text", [] { return XString(L"b|B|a").ElementSort(); }, L"B|a|b"},
    {"ReplaceTabs 4 at column 0", [] { return XString(L"\tx").ReplaceTabs(4); }, L"    x"},
    {"ReplaceTabs 4 at column 1", [] { return XString(L"a\tx").ReplaceTabs(4); }, L"a   x"},
    {"ReplaceTextW", [] { return XString(L"a*b*c").ReplaceTextW(L"x|y"); }, L"axbyc"},
    {"ReplaceTextW literal star", [] { return XString(L"a*\u00A7").ReplaceTextW(L"x"); }, L"ax*"},
    {"ReplaceTextW with fewer stars", [] { return XString(L"*").ReplaceTextW(L"x|y"); }, L"x"},
    {"GetDoubleFormatString of 12.345", [] { return XString(L"12.345").GetDoubleFormatString(); }, L"%6.3lf"},
    {"GetDoubleFormatString without point", [] { return XString(L"12").GetDoubleFormatString(); }, L"%2.0lf"},
    {"Replace every occurrence", [] { return XString(L"aXbXc").Replace(L"--", L"X"); }, L"a--b--c"},
    {"Replace is not searched again", [] { return XString(L"aa").Replace(L"aa", L"a"); }, L"aaaa"},
    {"NCReplace replaces the first only", [] { return XString(L"xAbab").NCReplace(L"_", L"ab"); }, L"x_ab"},
    {"Replace a range", [] { return XString(L"abcdef").Replace(L"XY", 1, 3); }, L"aXYef"},
    {"Remove a range", [] { return XString(L"abcdef").Remove(1, 3); }, L"aef"},
    {"Remove a range past the end", [] { return XString(L"abc").Remove(1, 99); }, L"a"},
    {"Remove first occurrence", [] { return XString(L"abab").Remove(L"b"); }, L"aab"},
    {"Remove a character", [] { return XString(L"abab").Remove(L'a'); }, L"bab"},
    {"NCRemove", [] { return XString(L"xABab").NCRemove(L"ab"); }, L"xab"},
    {"RemoveAll", [] { return XString(L"abab").RemoveAll(L'a'); }, L"bb"},
    {"NCRemoveAll", [] { return XString(L"\u00C9t\u00E9").NCRemoveAll(L'\u00E9'); }, L"t"},
    {"Insert", [] { return XString(L"ac").Insert(L"b", 1); }, L"abc"},
    {"Insert past the end", [] { return XString(L"ac").Insert(L"b", 9); }, L"acb"},
    {"Fill", [] { return XString(L"ab").Fill(4); }, L"ab  "},
    {"Fill shorter than the text", [] { return XString(L"abc").Fill(2); }, L"abc"},
    {"Trim", [] { return XString(L" \tab c \n").Trim(); }, L"ab c"},
    {"Upper", [] { return XString(L"d\u00E9f\u0153").Upper(); }, L"D\u00C9F\u0152"},
    {"Lower", [] { return XString(L"D\u00C9F").Lower(); }, L"d\u00E9f"},
    {"Reverse", [] { return XString(L"abc").Reverse(); }, L"cba"},
    {"Left", [] { return XString(L"abcdef").Left(2); }, L"ab"},
    {"Right", [] { return XString(L"abcdef").Right(2); }, L"ef"},
    {"Mid", [] { return XString(L"abcdef").Mid(4); }, L"ef"},
    {"Mid with count", [] { return XString(L"abcdef").Mid(1, 2); }, L"bc"},
    {"FromTo", [] { return XString(L"abcdef").FromTo(1, 3); }, L"bcd"},
    {"from int", [] { return XString(-12); }, L"-12"},
    {"from unsigned", [] { return XString(4000000000u); }, L"4000000000"},
    {"from double", [] { return XString(0.1); }, L"0.1"},
    {"from large double", [] { return XString(1234567.0); }, L"1.23457e+06"},
    {"repeated character", [] { return XString(L'-', 3); }, L"---"},
    {"first characters", [] { return XString(L"abcdef", 2); }, L"ab"},
    {"narrow Windows-1252 text", [] { return XString("\xE9t\xE9"); }, L"\u00E9t\u00E9"},
};

// Carries no state: each row of the table becomes a separate test, so one failing row does not
// hide the others.
class XStringText : public testing::TestWithParam<TextCase> {};

TEST_P(XStringText, Gives)
{
  // The case name is added because the two texts alone do not tell which operation gave them.
  EXPECT_EQ(GetParam().result().str(), GetParam().expected) << GetParam().name;
}

// The last argument makes the test names; without it the rows would be known by number only.
INSTANTIATE_TEST_SUITE_P(XString, XStringText, testing::ValuesIn(kTextCases), [](const auto& info) {
  // A copy, since the parameter is const and the characters are changed in place.
  std::string name = info.param.name;
  // GoogleTest accepts only letters, digits and underscores here, so "Element 1 of a|b|c" becomes
  // "Element_1_of_a_b_c". Names must still differ after this change, which a new row has to
  // respect. The cast is needed because isalnum is undefined for negative values of char.
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// The same shape as the text cases for operations giving a position, a count or a number.
struct IndexCase {
  const char* name;
  // Results of type bool or wchar_t are cast to int within the row, so that one table serves them
  // all.
  std::function<int()> result;
  // For the searches -1 means not found, while 0 is a real position.
  int expected;
};

// Number searches compare values and not spelling: 2.5 finds "2.50" and 7 finds "07"; true finds
// the 5, passing over the zeros. Count does not overlap its matches, so "aaaa" holds "aa" twice
// and not three times, and an empty text counts 0 instead of looping. FindIndex numbers
// occurrences from 1: the second bar of "a|b|c" is at position 3, a third gives -1, and occurrence
// 0 gives 0. Int skips leading blanks, stops at the first character that is no digit, gives 0
// without a number and stays at the largest int on overflow.
const IndexCase kIndexCases[] = {
    {"ElementIndex of c", [] { return XString(L"a|b|c").ElementIndex(L"c"); }, 2},
    {"ElementIndex of d", [] { return XString(L"a|b|c").ElementIndex(L"d"); }, -1},
    {"ElementIndex is case-sensitive", [] { return XString(L"a|b|C").ElementIndex(L"c"); }, -1},
    {"ElementIndex of a number", [] { return XString(L"x|2.50|3").ElementIndex(2.5); }, 1},
    {"ElementIndex of an int", [] { return XString(L"x|07|3").ElementIndex(7); }, 1},
    {"ElementIndex of a character", [] { return XString(L"ab|cd").ElementIndex(L'c'); }, 1},
    {"ElementIndex of a bool", [] { return XString(L"0|0|5").ElementIndex(true); }, 2},
    {"three elements", [] { return XString(L"a|b|c").Count(L'|') + 1; }, 3},
    {"Count of a text", [] { return XString(L"aaaa").Count(L"aa"); }, 2},
    {"Count of an empty text", [] { return XString(L"aaaa").Count(L""); }, 0},
    {"FindIndex 0", [] { return XString(L"a|b|c").FindIndex(L'|', 0); }, 0},
    {"FindIndex 2", [] { return XString(L"a|b|c").FindIndex(L'|', 2); }, 3},
    {"FindIndex beyond", [] { return XString(L"a|b|c").FindIndex(L'|', 3); }, -1},
    {"NCFind", [] { return XString(L"xyAbC").NCFind(L"abc"); }, 2},
    {"NCFind character", [] { return XString(L"xy\u00C9").NCFind(L'\u00E9'); }, 2},
    {"NCFind missing", [] { return XString(L"xy").NCFind(L"z"); }, -1},
    {"GetInt", [] { return XString(L"a|-12|c").GetInt(1); }, -12},
    {"GetInt with separator", [] { return XString(L"a;42").GetInt(1, ';'); }, 42},
    {"GetBool", [] { return static_cast<int>(XString(L"0|3").GetBool(1)); }, 1},
    {"GetChar of empty element", [] { return static_cast<int>(XString(L"a||b").GetChar(1)); }, 0},
    {"Int of text with blanks", [] { return XString(L"  17abc").Int(); }, 17},
    {"Int of no number", [] { return XString(L"abc").Int(); }, 0},
    {"Int clamps", [] { return XString(L"99999999999").Int(); }, 2147483647},
};

// A fixture of its own because a parameterised suite has a single parameter type.
class XStringIndex : public testing::TestWithParam<IndexCase> {};

TEST_P(XStringIndex, Gives) { EXPECT_EQ(GetParam().result(), GetParam().expected) << GetParam().name; }

// The prefix is the same as for the text cases; the different suite name keeps the full test names
// apart.
INSTANTIATE_TEST_SUITE_P(XString, XStringIndex, testing::ValuesIn(kIndexCases), [](const auto& info) {
  std::string name = info.param.name;
  // Same cleaning as for the text cases, with the same need for names that stay distinct.
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST(XString, ReplaceAllChangesTheObjectAndCounts)
{
  XString s(L"a-b-c");
  // The replacement comes first and the searched text second. The object itself changes and the
  // return value is the number of replacements, here the two dashes.
  EXPECT_EQ(s.ReplaceAll(L"+", L"-"), 2);
  EXPECT_EQ(s.str(), L"a+b+c");
  // Both pairs match whatever their case, so the count is 2 even though the new text equals the
  // searched one. The search has to resume after the inserted text, or it would find it again.
  XString t(L"AbAB");
  EXPECT_EQ(t.NCReplaceAll(L"ab", L"ab"), 2);  // replacing with itself must not loop
  EXPECT_EQ(t.str(), L"abab");
}

TEST(XString, DecrementOperators)
{
  XString s(L"abc");
  // The postfix form returns the text as it was before the last character is removed; the next
  // line sees the shortened object.
  EXPECT_EQ((s--).str(), L"abc");
  EXPECT_EQ(s.str(), L"ab");
  // The prefix form returns the text already shortened, from "ab" to "a".
  EXPECT_EQ((--s).str(), L"a");
  // Removes the last remaining character; the following decrement is the one that meets an empty
  // string.
  --s;
  --s;  // an empty string stays empty
  // The negation is true for an empty string.
  EXPECT_TRUE(!s);
}

TEST(XString, SeparatorChangesAndRestores)
{
  // The separator is shared by all strings, so a change left in place would break the tests that
  // count on '|'. The call returns the separator just set.
  EXPECT_EQ(XString::SetSeparator(';'), ';');
  // Without a separator argument Element uses the shared one, now ';'.
  EXPECT_EQ(XString(L"a;b").Element(1).str(), L"b");
  // Goes back to the default bar and returns it, which also leaves the shared state clean for the
  // other tests.
  EXPECT_EQ(XString::RestoreSeparator(), '|');
  EXPECT_EQ(XString::SEP, '|');
  // A one-call separator leaves SEP as it was.
  EXPECT_EQ(XString(L"a,b").Element(1, ',').str(), L"b");
  EXPECT_EQ(XString::SEP, '|');
}

TEST(XString, NumbersIgnoreCommaDecimalLocale)
{
  // Copied into a string because the pointer setlocale returns may be invalid after the next call
  // to it.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // The French locale writes a comma as decimal sign; it must be installed on the machine,
  // otherwise the test stops here with the locale unchanged.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"), nullptr);
  // Both conversions run while the comma is in force. One that followed the locale would write
  // "0,5", and would read "2.75" as 2 by stopping at the point.
  const XString half(0.5);
  const double read = XString(L"x|2.75").GetDouble(1);
  // Restored before the checks: the locale belongs to the whole process and other tests must not
  // inherit the comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(half.str(), L"0.5");
  EXPECT_EQ(read, 2.75);
}

}  // namespace
