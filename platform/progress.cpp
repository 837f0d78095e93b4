// The progress line of a command-line tool on a terminal.
#include "platform/progress.h"

#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

void WriteStderr(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(2, text.data() + at, text.size() - at);
    if (n <= 0) return;  // nothing to be done about a progress line that cannot be shown
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace

ProgressLine::ProgressLine(std::string what, std::string unit, std::int64_t total, Output output)
    : what_(std::move(what)),
      unit_(std::move(unit)),
      total_(std::max<std::int64_t>(total, 1)),
      shown_(::isatty(2) == 1 && (output == kAlongsideTerminalOutput || ::isatty(1) != 1)) {}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Update(std::int64_t done) {
  if (!shown_) return;
  done = std::clamp<std::int64_t>(done, 0, total_);
  const int percent = static_cast<int>(done * 100 / total_);
  if (percent == percent_) return;
  percent_ = percent;
  WriteStderr("\r" + what_ + ": " + std::to_string(percent) + "% (" + std::to_string(done) +
              " of " + std::to_string(total_) + " " + unit_ + ")\x1b[K");
}

void ProgressLine::Finish() {
  if (!shown_) return;
  if (percent_ >= 0) WriteStderr("\r\x1b[K");
  shown_ = false;
}

}  // namespace platform
