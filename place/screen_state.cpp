// The database screens' state (see screen_state.h).
#include "place/screen_state.h"

#include <cstdlib>
#include <utility>

#include "platform/launcher.h"

namespace place {

void FinishRunAndExit(int exit_code) { std::exit(platform::FinishRun(exit_code)); }

ScreenState& TheScreenState() {
  static ScreenState state;
  return state;
}

void ResetScreenState() { ScreenState old = std::exchange(TheScreenState(), ScreenState{}); }

}  // namespace place
