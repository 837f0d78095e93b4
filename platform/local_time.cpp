// The real-time hosts' wait for the clock's next second, the machine's zone
// (see local_time.h).
#include "platform/local_time.h"

#include <cstdint>
#include <ctime>

namespace platform {

// Through the clock's seam (HostUnixMs), so that a fixed source fixes it too.
int MsToNextSecond() {
  const std::int64_t into_second = (HostUnixMs() % 1000 + 1000) % 1000;
  return static_cast<int>(1000 - into_second) + 1;
}

// The zone at the instant the machine's clock gives (HostUtcNow), so that the
// daylight saving is that of the clock's date.
double MachineZoneHours() {
  const std::int64_t unix_ms =
      ToMilliseconds(HostUtcNow()) - ToMilliseconds(DateTime{1970, 1, 1, 0, 0, 0, 0, 4});
  const std::time_t now = static_cast<std::time_t>(unix_ms / 1000);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0.0;
  return static_cast<double>(local.tm_gmtoff) / 3600.0;
}

}  // namespace platform
