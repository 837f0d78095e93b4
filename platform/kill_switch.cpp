// The crash-test kill switch (see kill_switch.h).
#include "platform/kill_switch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

bool g_read = false;
long g_kill_at = 0;  // 0: never
long g_events = 0;
std::string g_count_file;

// Writes the count with plain system calls: the file layer would count it.
void WriteCount() {
  const std::string text = std::to_string(g_events) + "\n";
  int fd = ::open(g_count_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, text.data(), text.size()) < 0) {
    // Nothing to report to: the test that asked for the count sees it missing.
  }
  ::close(fd);
}

void ReadSettings() {
  g_read = true;
  if (const char* at = std::getenv("ZENITHARO_KILL_AT")) {
    char* end = nullptr;
    long n = std::strtol(at, &end, 10);
    if (end != at && *end == '\0' && n > 0) g_kill_at = n;
  }
  if (const char* file = std::getenv("ZENITHARO_COUNT_EVENTS")) {
    if (*file != '\0') {
      g_count_file = file;
      std::atexit(WriteCount);
    }
  }
}

}  // namespace

void KillSwitchEvent() {
  if (!g_read) ReadSettings();
  ++g_events;
  if (g_events == g_kill_at) ::raise(SIGKILL);
}

long KillSwitchEventCount() { return g_events; }

}  // namespace platform
