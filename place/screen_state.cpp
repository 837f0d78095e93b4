// The database screens' state (see screen_state.h).
#include "place/screen_state.h"

#include <cstdlib>
#include <utility>

#include "db/engine.h"
#include "platform/launcher.h"
#include "shell/program.h"

namespace place {

void FinishRunAndExit(int exit_code) { std::exit(platform::FinishRun(exit_code)); }

ScreenState& TheScreenState() {
  static ScreenState state;
  return state;
}

void ResetScreenState() { ScreenState old = std::exchange(TheScreenState(), ScreenState{}); }

namespace {

// The database screens' part of the program: their state, then the table engine
// under them (the tables the old state still held are closed by then).
void ResetDatabasePart() {
  ResetScreenState();
  db::ResetEngine();
}

[[maybe_unused]] const bool kRegistered = shell::AddProgramPart(&ResetDatabasePart);

}  // namespace

}  // namespace place
