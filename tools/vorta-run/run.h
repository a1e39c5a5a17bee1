// One run of vorta-run: opens the solver, reads the mechanism, prints its structure analysis
// and, when a study file exists, computes the study and writes its results.
#pragma once

#include <ostream>

#include "options.h"

namespace vorta_run {

// Exit statuses of the program.
inline constexpr int exit_done = 0;
inline constexpr int exit_refused = 1;    // the solver refused the study or a position failed
inline constexpr int exit_bad_input = 2;  // bad arguments, unreadable or unusable files, output not written

// Runs the whole job; `report` receives the analysis and summary, `errors` the messages.
int run(const Options& options, std::ostream& report, std::ostream& errors);

}  // namespace vorta_run
