// What the tree's small programs answer to their arguments before doing anything: the usage
// on standard output for "--help", on standard error with the reason for bad arguments.
#pragma once

#include <cstdio>
#include <cstring>

namespace tvk::tools {

/// The exit status of bad arguments.
constexpr int kBadArguments = 2;

/// "<program>: <why>" and the usage on standard error; the exit status of bad arguments.
inline int BadArguments(const char* program, const char* why, const char* usage)
{
  std::fprintf(stderr, "%s: %s\n%s", program, why, usage);
  return kBadArguments;
}

/// For a program of one argument that is not an option: -1 when argv[1] is that argument;
/// else the exit status, after the usage on standard output for "--help" or "-h" (0), or on
/// standard error for another count or an option (2).
inline int CheckSingleArgument(int argc, char** argv, const char* usage)
{
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(usage, stderr);
    return kBadArguments;
  }
  return -1;
}

}  // namespace tvk::tools
