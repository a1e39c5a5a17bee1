// Running a piece of work in a child process, for benchmarks that report the memory a reading
// takes (the child's peak resident size) beside its time.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace torvik_bench {

struct ChildRun {
  int status = -1;        ///< the exit status; -1 when the child did not exit by itself
  double seconds = 0.0;   ///< elapsed, from start to end of the child
  double peakMb = 0.0;    ///< the child's peak resident size, in MB
};

inline ChildRun Waited(pid_t child, std::chrono::steady_clock::time_point start) {
  ChildRun run;
  if (child < 0) return run;
  int wstatus = 0;
  rusage usage{};
  if (wait4(child, &wstatus, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.peakMb = usage.ru_maxrss / 1024.0;
  return run;
}

/// Runs `work` in a forked child; its result is the child's exit status.
inline ChildRun RunInChild(const std::function<int()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(work());
  return Waited(child, start);
}

/// Runs a program with these arguments (its output and errors to /dev/null).
inline ChildRun RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return Waited(child, start);
}

}  // namespace torvik_bench
