// The current host, the quit flag and the whole-platform reset.
#include "platform/host.h"

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace platform {

namespace {

bool& QuitFlag() {
  static bool flag = false;
  return flag;
}

std::unique_ptr<Host>& HostSlot() {
  static std::unique_ptr<Host> host;
  return host;
}

std::unique_ptr<Host> MakeDefaultHost() {
  HeadlessOptions options;
  options.start = DateTime{2000, 1, 1, 0, 0, 0, 0, 6};
  return std::make_unique<HeadlessHost>(std::move(options));
}

}  // namespace

void RequestQuit() { QuitFlag() = true; }
bool QuitRequested() { return QuitFlag(); }

Host& CurrentHost() {
  std::unique_ptr<Host>& slot = HostSlot();
  if (!slot) slot = MakeDefaultHost();
  return *slot;
}

void InstallHost(std::unique_ptr<Host> host) { HostSlot() = std::move(host); }

void PresentNow() { CurrentHost().PresentNow(); }

void HoldFinalReport() { CurrentHost().HoldFinalReport(); }

void ResetPlatform() {
  InstallHost(nullptr);
  QuitFlag() = false;
  ResetKeyboard();
  RestoreTextMode();
  ResetDrawingState();
  SetClockZoneSource(nullptr);
  SetHostUtcSource(nullptr);
}

}  // namespace platform
