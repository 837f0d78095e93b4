// Opens the window host, draws in each mode with a present after every few
// primitives, and after each mode reads the window's pixels back from the X
// server: they must equal the display's own rendering, one window line per
// screen row, centred, black above and below. Then Ctrl+Alt+N (a key event
// put in SDL's queue) turns night mode on: the window must show the
// rendering's luminance in red; a second Ctrl+Alt+N turns it off again.
// Exit code 0 when they do. Run by sdl_picture.sh on a virtual X server.
#include <cstdio>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/night.h"
#include "platform/sdl/sdl_host.h"
#include "platform/textscreen.h"

// Last: Xlib's macros (CursorShape, None, ...) would clash with the names above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace platform;

// Pixels of the window that differ from the display's rendering (the window
// is 640x480: window line y shows screen row y - (480 - height) / 2).
int Mismatches(Display* x, Window w, bool night = false) {
  XImage* image = XGetImage(x, w, 0, 0, 640, 480, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  RgbImage screen = TheDisplay().Render(true, true);
  if (night) ToNight(screen);
  const std::uint8_t black[3] = {0, 0, 0};
  int n = 0;
  for (int y = 0; y < 480; ++y)
    for (int col = 0; col < 640; ++col) {
      const unsigned long p = XGetPixel(image, col, y);
      const int row = y - (480 - screen.Height) / 2;
      const std::uint8_t* want = row < 0 || row >= screen.Height
                                     ? black
                                     : &screen.Rgb[(static_cast<std::size_t>(row) * 640 + col) * 3];
      n += ((p >> 16) & 0xFF) != want[0] || ((p >> 8) & 0xFF) != want[1] || (p & 0xFF) != want[2];
    }
  XDestroyImage(image);
  return n;
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<Host> host = CreateSdlHost(error);
  if (!host) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  InstallHost(std::move(host));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* sdl_window = SDL_GetWindowFromID(1);
  if (sdl_window == nullptr || !SDL_GetWindowWMInfo(sdl_window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "not an X11 window\n");
    return 1;
  }
  Display* x = XOpenDisplay(nullptr);
  SleepMs(300);  // the window is mapped and shown
  std::mt19937 rng(5);
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int failures = 0;
  for (int mode = 0; mode < 3; ++mode) {
    if (mode == 0)
      RestoreTextMode();
    else
      SetGraphicsMode(mode == 1 ? GraphicsMode::kEga640x350TwoPages : GraphicsMode::kVga640x480);
    for (int round = 0; round < 150; ++round) {
      if (mode == 0) {
        WriteTextAt(r(1, 75), r(1, 25), "Mars", static_cast<std::uint8_t>(r(1, 127)));
      } else {
        SetFillStyle(FillPattern::kSolid, r(0, 15));
        Bar(r(0, 639), r(0, 479), r(0, 639), r(0, 479));
        SetColor(r(0, 15));
        Line(r(0, 639), r(0, 479), r(0, 639), r(0, 479));
        DrawText(r(0, 600), r(0, 470), "Saturn");
        if (round % 40 == 39) SetPaletteRgb(r(0, 15), r(0, 63), r(0, 63), r(0, 63));
      }
      PresentNow();
    }
    SetCursorShape(32, 0);  // no blinking cursor in text mode: the phase is the host's
    PresentNow();
    const int n = Mismatches(x, info.info.x11.window);
    std::printf("mode %d: %d pixels differ\n", mode, n);
    failures += n != 0;
  }
  // The night key, pressed twice.
  for (const bool night : {true, false}) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.windowID = SDL_GetWindowID(sdl_window);
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = SDLK_n;
    press.key.keysym.scancode = SDL_SCANCODE_N;
    press.key.keysym.mod = KMOD_LCTRL | KMOD_LALT;
    SDL_PushEvent(&press);
    PresentNow();
    const int n = Mismatches(x, info.info.x11.window, night);
    std::printf("night %d: %d pixels differ\n", night, n);
    failures += n != 0;
  }
  if (KeyWaiting()) {
    std::printf("the night key reached the program\n");
    ++failures;
  }
  XCloseDisplay(x);
  InstallHost(nullptr);
  return failures == 0 ? 0 : 1;
}
