// The crash-test kill switch (see kill_switch.h).
#include "platform/kill_switch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

bool SettingsRead = false;
long KillAtEvent = 0;  // 0: never
long EventCount = 0;
std::string CountFileName;

// Writes the count with plain system calls: the file layer would count it.
void WriteCount() {
  const std::string text = std::to_string(EventCount) + "\n";
  int fd = ::open(CountFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

}  // namespace

void KillSwitchEvent() {
  if (!SettingsRead) ReadSettings();
  ++EventCount;
  if (EventCount == KillAtEvent) ::raise(SIGKILL);
}

long KillSwitchEventCount() { return EventCount; }

}  // namespace platform
