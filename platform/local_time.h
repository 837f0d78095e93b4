// The clock's seconds, for the hosts that run in real time (the window and the
// browser); the time itself is the host's UTC (HostUtcNow in clock.h).
#pragma once

#include "platform/clock.h"

namespace platform {

// Milliseconds until just after the clock's next whole second: an idle host
// sleeps no longer, so that a screen that follows the clock sees each second.
int MsToNextSecond();

}  // namespace platform
