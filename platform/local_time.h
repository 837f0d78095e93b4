// The clock's seconds, for the hosts that run in real time (the window and the
// browser), and the machine's own zone; the time itself is the host's UTC
// (HostUtcNow in clock.h).
#pragma once

#include "platform/clock.h"

namespace platform {

// Milliseconds until just after the clock's next whole second: an idle host
// sleeps no longer, so that a screen that follows the clock sees each second.
int MsToNextSecond();

// The machine's own zone at the instant of HostUtcNow, hours east of UTC (with
// its daylight saving), as a ClockZoneSource: for the command-line tools, whose
// dates are the user's calendar date rather than an observer's (InstallToolHost).
double MachineZoneHours();

}  // namespace platform
