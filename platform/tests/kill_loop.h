// Writers killed at random instants: a write timed once in this process, then made again and
// again by child processes killed before, during or after it, each kill checked by the caller.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace tvk_test {

/// Times `timed` here, then `kills` times forks a child that runs `write` and kills it at a
/// random instant up to 5/4 of that time (the same instants on every run); `checked` gets the
/// kill's number once the child is gone. A child that fails to start ends the loop: false.
inline bool KillAtRandomInstants(int kills, const std::function<void()>& timed, const std::function<void()>& write,
                                 const std::function<void(int)>& checked)
{
  const auto start = std::chrono::steady_clock::now();
  timed();
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(20261216);
  std::uniform_int_distribution<long> instant(0, span.count() * 5 / 4 + 1);
  for (int kill = 0; kill < kills; ++kill) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      write();
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(instant(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    checked(kill);
  }
  return true;
}

}  // namespace tvk_test
