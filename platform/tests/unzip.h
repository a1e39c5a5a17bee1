// Tests' reader of one member of a zip file (workbooks, archives) through the unzip program.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace tvk_test {

/// The bytes of the member, empty when the file or the member is missing.
inline std::string UnzipMember(const std::filesystem::path& file, const char* member) {
  const std::string command = "unzip -p '" + file.string() + "' " + member + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace tvk_test
