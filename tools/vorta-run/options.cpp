// Reading vorta-run's command line into its options; anything unexpected is refused with a
// message and exit status 2.
#include "options.h"

#include <array>
#include <filesystem>
#include <utility>

namespace vorta_run {
namespace {

// Turns the argument list into an Options value in one pass from left to right. Two tables tie
// option names to members of Options, while --cam-circle and --answer parse their values with
// functions of their own. A problem ends the pass at once through refuse, so the caller gets
// either filled options or a message with an exit status. The study path depends on the mechanism
// path, so it is settled after the loop, when both are known.
constexpr int exit_bad_arguments = 2;

constexpr std::array<std::pair<const char*, AnswerPolicy>, 8> answer_names = {{
    {"default", AnswerPolicy::default_button},
    {"ok", AnswerPolicy::ok},
    {"cancel", AnswerPolicy::cancel},
    {"yes", AnswerPolicy::yes},
    {"no", AnswerPolicy::no},
    {"abort", AnswerPolicy::abort},
    {"retry", AnswerPolicy::retry},
    {"ignore", AnswerPolicy::ignore},
}};

// Compares text by content and case: "ok" is found, "OK" is not and gives nullopt, which the
// caller turns into a refusal.
std::optional<AnswerPolicy> answer_named(const std::string& name) {
  for (const auto& [text, policy] : answer_names)
    if (name == text) return policy;
  return std::nullopt;
}

ParsedCommandLine refuse(const std::string& message) {
  return {std::nullopt, "vorta-run: " + message + "\nTry 'vorta-run --help'.", exit_bad_arguments};
}

// Options that take a value, and where it goes.
struct ValueOption {
  const char* name;
  // A pointer to a member, applied as options.*field, so that one loop stores the values of all
  // the options in the table.
  std::string Options::*field;
};
constexpr std::array<ValueOption, 3> value_options = {{
    {"--out", &Options::results},
    {"--study", &Options::study},
    {"--work", &Options::work_folder},
}};

struct FlagOption {
  const char* name;
  bool Options::*field;
  // What the flag stores: --no-progress has to clear a field that starts out true.
  bool value;
};
constexpr std::array<FlagOption, 4> flag_options = {{
    {"--analysis-only", &Options::analysis_only, true},
    {"--write-study", &Options::write_study, true},
    {"--quiet", &Options::quiet, true},
    {"--no-progress", &Options::progress, false},
}};

}  // namespace

std::string usage_text() {
  return "Usage: vorta-run MECHANISM.DAT [options]\n"
         "Analyses the structure of a mechanism and, when its study file MECHANISM.vsc\n"
         "exists, computes the study position after position.\n"
         "\n"
         "  --out FILE        write the results as CSV (\"-\": standard output)\n"
         "  --study FILE      study file to use instead of MECHANISM.vsc\n"
         "  --work DIR        solver working folder, where its error log tvk.err goes\n"
         "                    (default: the current folder)\n"
         "  --answer BUTTON   answer to the solver's message boxes: default (the box's\n"
         "                    default button), ok, cancel, yes, no, abort, retry, ignore\n"
         "  --cam-circle NAME=CX,CY,CZ,R[,AX,AY,AZ]\n"
         "                    the cam joint NAME's profile is the circle of radius R about\n"
         "                    (CX, CY, CZ), axis A (default global z), in metres; repeatable\n"
         "  --analysis-only   stop after the structure analysis\n"
         "  --write-study     write the solver's default study file MECHANISM.vsc and stop\n"
         "  --quiet           do not print the analysis\n"
         "  --no-progress     never show the progress bar\n"
         "  --help            show this text\n"
         "\n"
         "Exit status: 0 done, 1 the solver refused the study or a position could not be\n"
         "reached, 2 bad arguments, unreadable files or an output that cannot be written\n"
         "(the message names it and the reason; an earlier file of that name stays as it was).\n";
}

// Only the last extension is replaced: "arm.v2.DAT" gives "arm.v2.vsc", and a name without
// extension gets ".vsc" added.
std::string study_file_of(const std::string& mechanism) {
  return std::filesystem::path(mechanism).replace_extension(".vsc").string();
}

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Help wins only over what follows it; a bad argument before it has already been refused.
    if (argument == "--help" || argument == "-h") return {std::nullopt, usage_text(), 0};
    bool known = false;
    for (const auto& option : value_options) {
      if (argument != option.name) continue;
      if (i + 1 >= arguments.size()) return refuse(argument + " needs a value");
      // The increment also steps over the value, or the next turn of the loop would take it for a
      // mechanism file. The value is stored as it stands, which lets "--out -" through; a repeated
      // option keeps its last value.
      options.*option.field = arguments[++i];
      known = true;
    }
    for (const auto& option : flag_options) {
      if (argument != option.name) continue;
      options.*option.field = option.value;
      known = true;
    }
    if (argument == "--cam-circle") {
      if (i + 1 >= arguments.size()) return refuse("--cam-circle needs a value");
      const auto circle = parse_cam_circle(arguments[++i]);
      // The index already points at the value here, so the message quotes the value and not the
      // option.
      if (!circle) return refuse("malformed cam circle '" + arguments[i] + "'");
      // Circles add up over repeated options, unlike the other values, which are overwritten.
      options.cam_circles.push_back(*circle);
      known = true;
    }
    if (argument == "--answer") {
      if (i + 1 >= arguments.size()) return refuse("--answer needs a value");
      const auto policy = answer_named(arguments[++i]);
      if (!policy) return refuse("unknown answer '" + arguments[i] + "'");
      options.answer = *policy;
      known = true;
    }
    if (known) continue;
    // The size test keeps a lone "-" from counting as an option; it goes on as a file name.
    if (argument.size() > 1 && argument[0] == '-') return refuse("unknown option '" + argument + "'");
    if (!options.mechanism.empty()) return refuse("only one mechanism file may be given");
    options.mechanism = argument;
  }
  if (options.mechanism.empty()) return refuse("no mechanism file given");
  // Must be read before the next line fills in the default path, or a default study would look
  // like one the user named. An empty --study value counts as not given.
  options.study_given = !options.study.empty();
  if (!options.study_given) options.study = study_file_of(options.mechanism);
  return {std::move(options), {}, 0};
}

}  // namespace vorta_run
