// posix_spawn with standard output and error sent to temporary files that are read back once
// the program has ended.
#include "program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// Runs a child to its end and only then reads its output, so the files are complete. Files rather
// than pipes mean that a child writing a lot on both streams cannot block on a full pipe. The
// child receives the caller's current environment, so variables set with setenv beforehand reach
// it.
extern char** environ;

namespace {

std::string read_and_remove(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  unlink(path.c_str());
  return text.str();
}

std::string temporary_file() {
  // A relative pattern, so the file lands in the working directory; mkstemp replaces the X's in
  // place.
  std::string pattern = "program-output-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd >= 0) close(fd);
  return pattern;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string out_path = temporary_file();
  const std::string err_path = temporary_file();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Mode 0 is unused, as the file already exists and O_CREAT is not given.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_TRUNC, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ProgramRun run;
  pid_t pid = 0;
  // posix_spawn takes a path and does not search PATH.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    // A failed start or a death by signal leaves status at -1.
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = read_and_remove(out_path);
  run.err = read_and_remove(err_path);
  return run;
}
