// Runs a program with an argument vector (no shell) and collects its exit status and what it
// wrote on standard output and standard error.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments);
