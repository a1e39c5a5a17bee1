// Names of a mechanism file's parts, joints and loads, in file order: the solver numbers its
// objects in that order but gives no names back, so the host reads them for its reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorta_run {

struct MechanismNames {
  std::vector<std::string> parts;   // UTF-8, part 1 (the frame) first
  std::vector<std::string> joints;
  std::vector<std::string> loads;
};

// The bytes of a mechanism text file as the solver reads them, Windows-1252. A file that is
// valid UTF-8 with characters beyond ASCII (what a Linux editor writes; a leading byte order
// mark is dropped) is converted, and `converted` tells so. Empty when the file cannot be read.
std::optional<std::string> read_mechanism_bytes(const std::string& path, bool* converted = nullptr);

// True when the bytes are valid UTF-8 and hold at least one character beyond ASCII.
bool is_utf8_beyond_ascii(std::string_view bytes);

// Reads the counts and the "Nom : " lines of a mechanism text (Windows-1252). Empty when its
// counts are missing or unreadable, or they add up to more objects than the text has lines;
// names the text lacks are left empty.
std::optional<MechanismNames> mechanism_names_of(const std::string& bytes);

// The same for a mechanism file, read with read_mechanism_bytes; empty when it cannot be read.
std::optional<MechanismNames> read_mechanism_names(const std::string& path);

}  // namespace vorta_run
