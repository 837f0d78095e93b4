// Opens the window host, shows a picture and prints every key code it reads,
// one a line, until quit is requested ("quit"). Driven by sdl_smoke.sh.
#include <cstdio>
#include <string>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/sdl/sdl_host.h"

int main() {
  std::string error;
  std::unique_ptr<platform::Host> host = platform::CreateSdlHost(error);
  if (!host) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  platform::InstallHost(std::move(host));
  platform::SetGraphicsMode(platform::GraphicsMode::Vga640x480);
  platform::SetColor(14);
  platform::DrawText(10, 10, "Key probe");
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    const std::uint8_t code = platform::ReadKey();
    if (platform::QuitRequested() && platform::QueuedKeyCount() == 0 && code == 27) {
      std::printf("quit\n");
      break;
    }
    std::printf("%d\n", code);
    std::fflush(stdout);
  }
  platform::InstallHost(nullptr);
  return 0;
}
