// vorta-run: computes a mechanism from the command line through the solver's exported
// interface, as the add-in does, and writes the results as CSV.
#include <iostream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/files/checked_output.h"
#include "run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = vorta_run::parse_command_line(arguments);
  if (!parsed.options) {
    (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << '\n';
    return tvk::FinishStandardOutput("vorta-run", parsed.exit_code, vorta_run::exit_bad_input);
  }
  const auto& options = *parsed.options;
  std::ostream& report = options.results == "-" ? std::cerr : std::cout;
  // The report and results on standard output count as output: lost ones are a failure.
  return tvk::FinishStandardOutput("vorta-run", vorta_run::run(options, report, std::cerr), vorta_run::exit_bad_input);
}
