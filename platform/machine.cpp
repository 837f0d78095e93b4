// The one machine and its reset.
#include "platform/machine.h"

#include <utility>

namespace platform {

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

namespace {

// Made while static objects are initialised, before main: handlers that the
// program registers with std::atexit (removing a scratch file, say) then run
// before the machine is destroyed and may still use its file system.
[[maybe_unused]] Machine& MadeBeforeMain = TheMachine();

}  // namespace

// The old machine is destroyed only once the fresh one is in place, so a host
// that is torn down sees a whole machine.
void ResetPlatform() { Machine old = std::exchange(TheMachine(), Machine{}); }

}  // namespace platform
