// Names of a mechanism file's parts, joints and loads, in file order: the solver numbers its
// objects in that order but gives no names back, so the host reads them for its reports.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorta_run {

struct MechanismNames {
  std::vector<std::string> parts;   // UTF-8, part 1 (the frame) first
  std::vector<std::string> joints;
  std::vector<std::string> loads;
};

// Reads the counts and the "Nom : " lines of a mechanism text file (Windows-1252). Empty when
// the file cannot be opened, its counts are missing or unreadable, or they add up to more
// objects than the file has lines; names the file lacks are left empty.
std::optional<MechanismNames> read_mechanism_names(const std::string& path);

}  // namespace vorta_run
