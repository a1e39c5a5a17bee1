// Command line of vorta-run: the mechanism file, where results go, how the solver's message
// boxes are answered and what is shown on the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cam_circles.h"

namespace vorta_run {

// The answer given to every message box of the solver: the box's default button, or a named
// button when the box has it (the default otherwise).
enum class AnswerPolicy { default_button, ok, cancel, yes, no, abort, retry, ignore };

struct Options {
  std::string mechanism;       // the ".DAT" file
  std::string study;           // the ".vsc" file beside it (may not exist)
  bool study_given = false;    // the study file was named with --study: it must exist
  std::string results;         // CSV output; "-" for standard output; empty for none
  std::string work_folder;     // the solver's working folder (its error log goes there)
  AnswerPolicy answer = AnswerPolicy::default_button;
  bool analysis_only = false;  // run the structure analysis even when a study exists
  bool write_study = false;    // write the solver's default study file, then stop
  bool quiet = false;          // no analysis report on standard output
  bool progress = true;        // progress bar on a terminal during long runs
  std::vector<CamCircle> cam_circles;  // circle profiles of the cam joints (--cam-circle)
};

struct ParsedCommandLine {
  std::optional<Options> options;  // empty when the program should stop
  std::string message;             // usage text or what was wrong
  int exit_code = 0;               // 0 after --help, 2 after a bad argument
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments);

// The text of --help.
std::string usage_text();

// The initial-conditions file of a mechanism file: its extension replaced by ".vsc".
std::string study_file_of(const std::string& mechanism);

}  // namespace vorta_run
