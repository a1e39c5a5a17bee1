// Tests of the string-list tokenizer: cutting (assignment chains and plain separators) and
// the element getters, numbers included under a comma-decimal locale.
#include "shared/text/stringlist.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace {

// Runs SplitString over a table of texts, then hands its lists to the getters that read one
// element as a string, int, short, long or double. A getter writes through its reference argument,
// so the tests preload that variable with another value to prove it is overwritten. An index past
// the end gives an empty text or zero, while a negative one throws.
struct SplitCase {
  const wchar_t* text;
  const wchar_t* separator;
  CStringArray expected;
};

const SplitCase kSplitCases[] = {
    {L"a=f(b=c)=d", L"=", {L"a", L"f(b=c)", L"d"}},
    {L"", L"=", {L""}},
    {L"", L".", {L""}},
    {L"f(x=1)", L"=", {L"f(x=1)"}},
    {L"2008.1.3", L".", {L"2008", L"1", L"3"}},
    {L"no separator", L".", {L"no separator"}},
    {L"a,,b,", L",", {L"a", L"", L"b", L""}},
    {L"a(b,c),d", L",", {L"a(b", L"c)", L"d"}},  // parentheses count only for "="
};

TEST(StringList, SplitTable)
{
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(SplitString(c.text, c.separator), c.expected) << "text " << std::wstring(c.text).size();
  }
}

TEST(StringList, GettersBeyondTheEndGiveEmptyAndZero)
{
  const CStringArray list = SplitString(L"12abc;x;-7;3.5", L";");
  ASSERT_EQ(GetArrayCount(list), 4);
  // The old text shows that index 4, one past the last element, clears s rather than leaving it
  // alone.
  std::wstring s = L"old";
  GetArrayString(list, 4, s);
  EXPECT_EQ(s, L"");
  int i = -1;
  GetArrayInt(list, 0, i);
  EXPECT_EQ(i, 12);
  // i still holds 12 here, so the 0 must come from reading "x", which has no leading digits.
  GetArrayInt(list, 1, i);
  EXPECT_EQ(i, 0);
  GetArrayInt(list, 2, i);
  EXPECT_EQ(i, -7);
  GetArrayInt(list, 9, i);
  EXPECT_EQ(i, 0);
  short sh = 0;
  // 70000 does not fit a 16-bit short: 70000 - 65536 = 4464 is what both sides give.
  EXPECT_EQ(GetArrayShort(SplitString(L"70000", L";"), 0, sh), static_cast<short>(70000));
  long l = 0;
  GetArrayLong(list, 2, l);
  EXPECT_EQ(l, -7);
  double d = -1;
  GetArrayDouble(list, 9, d);
  EXPECT_EQ(d, 0.0);
}

TEST(StringList, NegativeIndexIsACallerError)
{
  const CStringArray list = SplitString(L"a", L";");
  std::wstring s;
  int i = 0;
  double d = 0;
  EXPECT_THROW(GetArrayString(list, -1, s), std::invalid_argument);
  EXPECT_THROW(GetArrayInt(list, -1, i), std::invalid_argument);
  EXPECT_THROW(GetArrayDouble(list, -1, d), std::invalid_argument);
}

TEST(StringList, NumbersReadAlikeUnderACommaDecimalLocale)
{
  const CStringArray list = SplitString(L"3.25;1,5;-2.5e3", L";");
  // Copied into a string because the pointer from setlocale may be overwritten by the next call.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no comma-decimal locale installed";
  }
  double a = 0, b = 0, c = 0;
  GetArrayDouble(list, 0, a);
  GetArrayDouble(list, 1, b);
  GetArrayDouble(list, 2, c);
  // Restored before the checks, so that a failing one reports with the usual locale in place.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(a, 3.25);
  EXPECT_EQ(b, 1.0);  // the comma ends the number
  EXPECT_EQ(c, -2500.0);
}

}  // namespace
