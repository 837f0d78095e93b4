// The current host and the quit flag (both held by the machine, machine.h).
#include "platform/host.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/headless.h"
#include "platform/local_time.h"
#include "platform/machine.h"

namespace platform {

namespace {

// Keeps the current host and the quit flag on TheMachine() and forwards presenting and
// final-report calls to that host. CurrentHost builds a headless host with an empty script when
// the slot is empty, so InstallHost(nullptr) amounts to a return to the default. Command-line
// tools install a ToolHost instead, with real time and no keys.
std::unique_ptr<Host> MakeDefaultHost() {
  HeadlessOptions options;
  options.Start = DateTime{2000, 1, 1, 0, 0, 0, 0, 6};
  return std::make_unique<HeadlessHost>(std::move(options));
}

// Signals noted and not yet turned into the quit request / noted in all.
volatile std::sig_atomic_t QuitSignalPending = 0;
volatile std::sig_atomic_t QuitSignals = 0;

extern "C" void OnQuitSignal(int signal_number) {
  if (QuitSignals != 0) {
    // The first one has not ended the program: end it as the signal would.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  QuitSignals = 1;
  QuitSignalPending = 1;
}

class ToolHost : public Host {
 public:
  void PollInput(bool) override {}
  // ReadKey loops until a code is queued or quit is requested; without this request it would spin
  // for ever.
  void WaitForInput() override { RequestQuit(); }
  DateTime Now() override { return HostUtcNow(); }
  void Sleep(int milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

void InstallToolHost() {
  InstallHost(std::make_unique<ToolHost>());
  SetClockZoneSource(MachineZoneHours);
}

void RequestQuit() { TheMachine().Quit = true; }

bool QuitRequested() {
  if (QuitSignalPending != 0) {
    QuitSignalPending = 0;
    TheMachine().Quit = true;
  }
  return TheMachine().Quit;
}

void InstallQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait on events is cut short
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal_number, &action, nullptr);
}

Host& CurrentHost() {
  std::unique_ptr<Host>& slot = TheMachine().Host;
  if (!slot) slot = MakeDefaultHost();
  return *slot;
}

void InstallHost(std::unique_ptr<Host> host) { TheMachine().Host = std::move(host); }

void PresentNow() { CurrentHost().PresentNow(); }

std::int64_t Host::MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Declared in clock.h with the other clock readings; it goes straight to the host.
std::int64_t MonotonicMilliseconds() { return CurrentHost().MonotonicMs(); }

void HoldFinalReport() { CurrentHost().HoldFinalReport(); }

}  // namespace platform
