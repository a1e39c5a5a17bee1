// Drawing the progress bar with a carriage return, at most ten times a second, after the run
// has passed its first half second.
#include "progress_bar.h"

#include <unistd.h>

#include <string>

namespace vorta_run {
namespace {

using namespace std::chrono_literals;

// Runs shorter than this finish before a bar would help; redraws closer than the interval
// would only slow the run down.
constexpr auto delay_before_showing = 500ms;
constexpr auto redraw_interval = 100ms;
constexpr int bar_width = 40;

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, bool enabled, int total)
    : out_(out), enabled_(enabled && total > 0), total_(total),
      start_(std::chrono::steady_clock::now()), last_drawn_(start_) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(int done) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < delay_before_showing || (shown_ && now - last_drawn_ < redraw_interval))
    return;
  const int filled = static_cast<int>(static_cast<long long>(bar_width) * done / total_);
  out_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(bar_width - filled), '-') << "] " << done << '/'
       << total_ << std::flush;
  shown_ = true;
  last_drawn_ = now;
}

void ProgressBar::finish() {
  if (!shown_) return;
  out_ << '\r' << std::string(bar_width + 24, ' ') << '\r' << std::flush;
  shown_ = false;
}

bool error_stream_is_terminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace vorta_run
