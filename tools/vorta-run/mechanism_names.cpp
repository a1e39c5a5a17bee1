// Scans a mechanism text file for its three counts and the name line of each block, which
// come in the order the solver adds the objects: parts, then joints, then loads.
#include "mechanism_names.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/texts/encoding.h"

namespace vorta_run {
namespace {

// Labels as Windows-1252 bytes ("\xE8" is "è").
constexpr std::string_view name_label = "Nom : ";
constexpr std::array<std::string_view, 3> count_labels = {
    "Nombre des pi\xE8" "ces:", "Nombre des liaisons:", "Nombre des efforts:"};
// A count above this is not a mechanism this host reports on (the solver's tables are
// indexed by 32-bit numbers, names would fill memory long before).
constexpr int largest_count = 1 << 20;

bool starts_with(std::string_view line, std::string_view label) {
  return line.substr(0, label.size()) == label;
}

// The text after the label with blanks trimmed.
std::string value_after(std::string_view line, std::string_view label) {
  std::string_view value = line.substr(label.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == ':')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
  return std::string(value);
}

std::optional<int> count_in(std::string_view value) {
  double number = 0.0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Written so that NaN, which compares false with everything, is refused too.
  if (error != std::errc() || !(number >= 0 && number <= largest_count)) return std::nullopt;
  return static_cast<int>(number + 0.5);
}

// Length of the UTF-8 sequence that starts with `lead`, 0 when no sequence starts so.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool is_utf8_beyond_ascii(std::string_view bytes) {
  bool beyond = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = sequence_length(lead);
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
    const auto second = length > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
      return false;
    beyond = beyond || length > 1;
    i += length;
  }
  return beyond;
}

std::optional<std::string> read_mechanism_bytes(const std::string& path, bool* converted) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes;
  try {
    // A folder opens but cannot be read: the stream's buffer throws rather than setting a flag.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (file.bad()) return std::nullopt;
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  const bool marked = bytes.starts_with(byte_order_mark);
  const bool utf8 = marked || is_utf8_beyond_ascii(bytes);
  if (converted) *converted = utf8;
  if (!utf8) return bytes;
  return tvk::Utf8ToWindows1252(std::string_view(bytes).substr(marked ? byte_order_mark.size() : 0));
}

std::optional<MechanismNames> read_mechanism_names(const std::string& path) {
  const auto bytes = read_mechanism_bytes(path);
  return bytes ? mechanism_names_of(*bytes) : std::nullopt;
}

std::optional<MechanismNames> mechanism_names_of(const std::string& bytes) {
  std::istringstream file(bytes);
  std::array<std::optional<int>, 3> counts;
  std::vector<std::string> names;
  std::string line;
  std::size_t lines = 0;
  while (std::getline(file, line)) {
    ++lines;
    for (std::size_t k = 0; k < counts.size(); ++k)
      if (!counts[k] && starts_with(line, count_labels[k]))
        counts[k] = count_in(value_after(line, count_labels[k]));
    if (counts[2] && starts_with(line, name_label))
      names.push_back(tvk::Windows1252ToUtf8(value_after(line, name_label)));
  }
  if (!counts[0] || !counts[1] || !counts[2]) return std::nullopt;
  // Every object takes at least its name line: a file cannot hold more objects than lines.
  const auto objects = static_cast<std::size_t>(*counts[0] + *counts[1] + *counts[2]);
  if (objects > lines) return std::nullopt;
  names.resize(objects);
  MechanismNames result;
  const auto part_end = names.begin() + *counts[0];
  const auto joint_end = part_end + *counts[1];
  result.parts.assign(names.begin(), part_end);
  result.joints.assign(part_end, joint_end);
  result.loads.assign(joint_end, names.end());
  return result;
}

}  // namespace vorta_run
