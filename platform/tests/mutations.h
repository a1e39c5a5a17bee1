// Deterministic damage done to a valid text file for the readers' robustness tests: cuts,
// lost, doubled and swapped lines, absurd numbers, long lines, foreign bytes and line ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvk_test {

/// Texts that stand in for a number in a damaged file.
inline const std::vector<std::string>& AbsurdNumbers() {
  static const std::vector<std::string> numbers = {
      "1e999", "-1e999", "1e308", "-1e308", "NaN", "nan", "inf", "-inf", "", "-1", "-2147483649",
      "2147483648", "4294967296", "99999999999999999999", "1e-320", "0", "-0", "1e", ".", "-",
      "0x10", "1.5.5", "2147483647", "1e6", "999999"};
  return numbers;
}

/// Makes damaged copies of one valid text. The same seed gives the same copies everywhere:
/// the generator is a fixed linear congruential one, not a library distribution.
class Mutator {
 public:
  Mutator(std::string valid, std::uint32_t seed) : valid_(std::move(valid)), state_(seed) {
    SplitLines();
  }

  /// The next damaged copy; the kinds of damage take turns.
  std::string Next() {
    const std::uint32_t kind = count_++ % kKinds;
    switch (kind) {
      case 0: return TruncateAtLine();
      case 1: return TruncateAtByte();
      case 2: return DeleteLine();
      case 3: return DuplicateLine();
      case 4: return SwapLines();
      case 5: return ReplaceNumber();
      case 6: return InsertLongLine();
      case 7: return InsertBytes("\xff\xfe\x80\xc3");
      case 8: return CarriageReturnsOnly();
      case 9: return InsertBytes(std::string(1, '\0'));
      case 10: return ReplaceNumber(ReplaceNumber());
      default: return ReplaceLineByNumber();
    }
  }

  /// `count` damaged copies.
  std::vector<std::string> Take(std::size_t count) {
    std::vector<std::string> copies;
    copies.reserve(count);
    for (std::size_t i = 0; i < count; ++i) copies.push_back(Next());
    return copies;
  }

 private:
  static constexpr std::uint32_t kKinds = 12;
  // Length of the inserted long line: far beyond any line a reader keeps on the stack.
  static constexpr std::size_t kLongLine = 70000;

  std::uint32_t Random(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return bound == 0 ? 0 : (state_ >> 8) % bound;
  }
  std::size_t Pick(std::size_t bound) { return Random(static_cast<std::uint32_t>(bound)); }

  void SplitLines() {
    std::size_t start = 0;
    while (start < valid_.size()) {
      std::size_t end = valid_.find('\n', start);
      end = end == std::string::npos ? valid_.size() : end + 1;
      lines_.push_back(valid_.substr(start, end - start));
      start = end;
    }
    if (lines_.empty()) lines_.push_back(std::string());
  }

  static std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }

  std::string TruncateAtLine() {
    std::vector<std::string> lines(lines_.begin(), lines_.begin() + Pick(lines_.size() + 1));
    return Join(lines);
  }
  std::string TruncateAtByte() { return valid_.substr(0, Pick(valid_.size() + 1)); }
  std::string DeleteLine() {
    std::vector<std::string> lines = lines_;
    lines.erase(lines.begin() + Pick(lines.size()));
    return Join(lines);
  }
  std::string DuplicateLine() {
    std::vector<std::string> lines = lines_;
    const std::size_t at = Pick(lines.size());
    lines.insert(lines.begin() + at, lines[at]);
    return Join(lines);
  }
  std::string SwapLines() {
    std::vector<std::string> lines = lines_;
    std::swap(lines[Pick(lines.size())], lines[Pick(lines.size())]);
    return Join(lines);
  }

  // Start and length of the number-like runs (digits, sign, point, exponent) of a text.
  static std::vector<std::pair<std::size_t, std::size_t>> NumberRuns(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    auto numeric = [](char c) {
      return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e';
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size()) {
      if (!numeric(text[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      bool hasDigit = false;
      for (; end < text.size() && numeric(text[end]); ++end) hasDigit = hasDigit || digit(text[end]);
      if (hasDigit) runs.emplace_back(i, end - i);
      i = end;
    }
    return runs;
  }

  std::string ReplaceNumber() { return ReplaceNumber(valid_); }
  std::string ReplaceNumber(std::string text) {
    const auto runs = NumberRuns(text);
    const std::string& absurd = AbsurdNumbers()[Pick(AbsurdNumbers().size())];
    if (runs.empty()) return text + absurd;
    const auto [start, length] = runs[Pick(runs.size())];
    return text.replace(start, length, absurd);
  }
  std::string ReplaceLineByNumber() {
    std::vector<std::string> lines = lines_;
    const std::size_t at = Pick(lines.size());
    const std::string end = lines[at].ends_with("\r\n") ? "\r\n" : "\n";
    lines[at] = AbsurdNumbers()[Pick(AbsurdNumbers().size())] + end;
    return Join(lines);
  }
  std::string InsertLongLine() {
    std::vector<std::string> lines = lines_;
    const char filler = "x9 .("[Pick(5)];
    lines.insert(lines.begin() + Pick(lines.size() + 1), std::string(kLongLine, filler) + "\r\n");
    return Join(lines);
  }
  std::string InsertBytes(const std::string& bytes) {
    std::string text = valid_;
    return text.insert(Pick(text.size() + 1), bytes);
  }
  std::string CarriageReturnsOnly() {
    std::string text;
    for (std::size_t i = 0; i < valid_.size(); ++i) {
      if (valid_[i] == '\n') {
        if (text.empty() || text.back() != '\r') text += '\r';
      } else {
        text += valid_[i];
      }
    }
    return text;
  }

  std::string valid_;
  std::vector<std::string> lines_;
  std::uint32_t state_;
  std::uint32_t count_ = 0;
};

}  // namespace tvk_test
