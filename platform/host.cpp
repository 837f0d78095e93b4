// The current host and the quit flag (both held by the machine, machine.h).
#include "platform/host.h"

#include <chrono>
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
bool QuitRequested() { return TheMachine().Quit; }

Host& CurrentHost() {
  std::unique_ptr<Host>& slot = TheMachine().Host;
  if (!slot) slot = MakeDefaultHost();
  return *slot;
}

void InstallHost(std::unique_ptr<Host> host) { TheMachine().Host = std::move(host); }

void PresentNow() { CurrentHost().PresentNow(); }

void HoldFinalReport() { CurrentHost().HoldFinalReport(); }

}  // namespace platform
