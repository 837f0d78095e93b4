// A progress line for a long task of a command-line tool, on standard error.
//
// The line is shown only where someone watches it: when standard error is a
// terminal. A tool whose own output streams onto the screen as it works asks
// for none either when standard output is a terminal, where the line would
// break into the output. In a pipe, a file or a test run nothing is written, so
// the tool's standard error stays as it was.
//
//   platform::ProgressLine progress("zenitharo-db: indexing CITY.DBF", "records",
//                                   total, platform::ProgressLine::kAlongsideTerminalOutput);
//   for (...) progress.Update(done);
//   progress.Finish();  // clears the line (also done by the destructor)
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class ProgressLine {
 public:
  enum Output { kAlongsideTerminalOutput, kNotOverTerminalOutput };

  // `what` opens the line, `unit` names what is counted; `total` of them in all.
  ProgressLine(std::string what, std::string unit, std::int64_t total, Output output);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // True when the line is shown.
  bool Shown() const { return shown_; }
  // Rewrites the line when the whole percentage of `done` changed, so a task
  // of any length writes the line at most 101 times.
  void Update(std::int64_t done);
  // Clears the line; later updates write nothing.
  void Finish();

 private:
  std::string what_, unit_;
  std::int64_t total_;
  bool shown_;
  int percent_ = -1;
};

}  // namespace platform
