// A progress bar for long runs on a terminal: drawn on one line of standard error, and only
// when that is a terminal and the run has lasted long enough to be worth watching.
#pragma once

#include <chrono>
#include <ostream>

namespace vorta_run {

class ProgressBar {
 public:
  // `enabled` is false for redirected output or when the user asked for no bar.
  ProgressBar(std::ostream& out, bool enabled, int total);
  ~ProgressBar();

  // `done` positions out of the total are computed.
  void update(int done);
  // Clears the bar's line.
  void finish();

 private:
  std::ostream& out_;
  bool enabled_;
  bool shown_ = false;
  int total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_drawn_;
};

// Whether standard error is a terminal.
bool error_stream_is_terminal();

}  // namespace vorta_run
