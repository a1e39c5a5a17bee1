// Text into the solver's fixed-size record fields.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace vorta_run {

// Copies a text into a fixed field of a record, the rest of the field zeroed; false (the
// field untouched) when the text and its terminating zero do not fit.
template <std::size_t N>
bool copy_field(char (&field)[N], const std::string& text) {
  if (text.size() >= N) return false;
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
  return true;
}

}  // namespace vorta_run
