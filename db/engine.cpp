// The one engine and its reset.
#include "db/engine.h"

#include <utility>

#include "db/errors.h"

namespace db {

Engine::Engine() { platform::IoStatus(); }

std::uint16_t Engine::TakeError() {
  if (error_ == 0 && platform::IoStatus() != 0) error_ = kDbPendingIoStatus;
  return std::exchange(error_, 0);
}

std::string Engine::TakeErrorFile() { return std::exchange(error_file_, std::string()); }

bool Engine::EntryCheck() {
  if (error_ == 0 && platform::IoStatus() != 0) error_ = kDbPendingIoStatus;
  return error_ == 0;
}

void Engine::SetError(std::uint16_t code) {
  if (error_ == 0) error_ = code;
}

void Engine::SetIoError(std::uint16_t code, const std::string& file_name) {
  if (error_ != 0) return;
  error_ = code;
  // The full path is kept whole: a deep working folder makes it longer than
  // the names the program uses, and a report must name the file that failed.
  error_file_ = platform::FullFileName(file_name);
}

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

namespace {

// Made while static objects are initialised, before main: handlers that the
// program registers with std::atexit (removing the exchange file) then run
// before the engine is destroyed.
[[maybe_unused]] Engine& MadeBeforeMain = TheEngine();

}  // namespace

// The old exchange file closes with the old engine; a failure of that close is
// no one's error, so the status word is put back as it was.
void ResetEngine() {
  const int pending = platform::TakeIoStatus();
  { Engine old = std::exchange(TheEngine(), Engine()); }
  platform::TakeIoStatus();
  platform::SetIoStatus(pending);
}

}  // namespace db
