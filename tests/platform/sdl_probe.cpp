// Opens the window host, shows a picture and prints every key code it reads,
// one a line, until quit is requested ("quit"). Driven by sdl_smoke.sh and
// sdl_fullscreen.sh. With "--snap FILE" it also writes the picture it shows,
// as the display renders it, to FILE (PNG) before it says "ready".
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "platform/sdl/sdl_host.h"

int main(int argc, char** argv) {
  std::string error;
  std::unique_ptr<platform::Host> host = platform::CreateSdlHost(error);
  if (!host) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  platform::InstallHost(std::move(host));
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  platform::SetColor(14);
  platform::DrawText(10, 10, "Key probe");
  platform::SetFillStyle(platform::FillPattern::kSolid, 4);
  platform::Bar(0, 470, 639, 479);  // the picture's edges are seen in the window
  platform::Bar(630, 0, 639, 479);
  if (argc == 3 && std::strcmp(argv[1], "--snap") == 0 &&
      !platform::WritePng(argv[2], platform::TheDisplay().Render(), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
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
