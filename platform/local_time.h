// The machine's local time, for the hosts that run in real time (the window
// and the browser).
#pragma once

#include "platform/clock.h"

namespace platform {

// The local date and time now, to the hundredth of a second.
DateTime LocalDateTime();

// Milliseconds until just after the clock's next whole second: an idle host
// sleeps no longer, so that a screen that follows the clock sees each second.
int MsToNextSecond();

}  // namespace platform
