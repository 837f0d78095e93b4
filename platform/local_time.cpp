// The real-time hosts' wait for the clock's next second (see local_time.h).
#include "platform/local_time.h"

#include <ctime>

namespace platform {

int MsToNextSecond() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  return static_cast<int>(1000 - ts.tv_nsec / 1'000'000) + 1;
}

}  // namespace platform
