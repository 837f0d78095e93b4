// The crash-test kill switch (see kill_switch.h).
#include "platform/kill_switch.h"

#if ZENITHARO_TEST_SWITCHES
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

namespace platform {

namespace {

#if ZENITHARO_TEST_SWITCHES
long EventCount = 0;
bool SettingsRead = false;
long KillAtEvent = 0;  // 0: never
std::string CountFileName;

// Writes the count with plain system calls: the file layer would count it.
// Never through a symbolic link (its target would be truncated) and never
// waiting for a reader (a FIFO).
void WriteCount() {
  const std::string text = std::to_string(EventCount) + "\n";
  int fd =
      ::open(CountFileName.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return;
  if (::write(fd, text.data(), text.size()) < 0) {
    // Nothing to report to: the test that asked for the count sees it missing.
  }
  ::close(fd);
}

void ReadSettings() {
  SettingsRead = true;
  if (const char* at = std::getenv("ZENITHARO_KILL_AT")) {
    char* end = nullptr;
    long n = std::strtol(at, &end, 10);
    if (end != at && *end == '\0' && n > 0) KillAtEvent = n;
  }
  if (const char* file = std::getenv("ZENITHARO_COUNT_EVENTS")) {
    if (*file != '\0') {
      CountFileName = file;
      std::atexit(WriteCount);
    }
  }
}
#endif

}  // namespace

void KillSwitchEvent() {
#if ZENITHARO_TEST_SWITCHES
  if (!SettingsRead) ReadSettings();
  ++EventCount;
  if (EventCount == KillAtEvent) ::raise(SIGKILL);
#endif
}

}  // namespace platform
