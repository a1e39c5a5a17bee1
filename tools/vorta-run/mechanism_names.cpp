// Scans a mechanism text file for its three counts and the name line of each block, which
// come in the order the solver adds the objects: parts, then joints, then loads.
#include "mechanism_names.h"

#include <array>
#include <charconv>
#include <fstream>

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

}  // namespace

std::optional<MechanismNames> read_mechanism_names(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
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
