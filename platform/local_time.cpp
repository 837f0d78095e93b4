// The machine's local time (see local_time.h).
#include "platform/local_time.h"

#include <algorithm>
#include <ctime>

namespace platform {

DateTime LocalDateTime() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = std::min(local.tm_sec, 59);
  t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  t.weekday = local.tm_wday;
  return t;
}

int MsToNextSecond() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  return static_cast<int>(1000 - ts.tv_nsec / 1'000'000) + 1;
}

}  // namespace platform
