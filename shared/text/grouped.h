// A count written as French texts write it: digits in groups of three ("2 000 000").
#pragma once

#include <cstddef>
#include <string>

namespace tvk::text {

/// The digits of `value` in groups of three, separated by spaces: "1 000 000".
inline std::string Grouped(long long value)
{
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace tvk::text
