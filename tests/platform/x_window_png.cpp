// The pixels an X server holds for a window, for the window tests.
//
//   x_window_png shot WINDOW FILE.png    writes them to a PNG ("root": the screen)
//   x_window_png expect WINDOW FILE.png  exit 0 when the window shows FILE's
//                                        picture pixel for pixel, centred, and
//                                        black around it; else says what differs
//
// WINDOW is an X window id as xdotool prints it. DISPLAY names the server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display.h"
#include "platform/png.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool Grab(Display* x, Window w, platform::RgbImage& out) {
  XWindowAttributes a;
  if (XGetWindowAttributes(x, w, &a) == 0) return false;
  XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  out.Width = a.width;
  out.Height = a.height;
  out.Rgb.resize(static_cast<std::size_t>(a.width) * a.height * 3);
  for (int y = 0; y < a.height; ++y)
    for (int col = 0; col < a.width; ++col) {
      const unsigned long p = XGetPixel(image, col, y);
      std::uint8_t* o = &out.Rgb[(static_cast<std::size_t>(y) * a.width + col) * 3];
      o[0] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
      o[1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
      o[2] = static_cast<std::uint8_t>(p & 0xFF);
    }
  XDestroyImage(image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "shot") != 0 && std::strcmp(argv[1], "expect") != 0)) {
    std::fprintf(stderr, "usage: x_window_png shot|expect WINDOW FILE.png\n");
    return 2;
  }
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const Window w = std::strcmp(argv[2], "root") == 0
                       ? DefaultRootWindow(x)
                       : static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  platform::RgbImage window;
  std::string error;
  if (!Grab(x, w, window)) {
    std::fprintf(stderr, "cannot read window %s\n", argv[2]);
    return 1;
  }
  XCloseDisplay(x);
  if (std::strcmp(argv[1], "shot") == 0) {
    if (platform::WritePng(argv[3], window, error)) return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  platform::RgbImage want;
  if (!platform::ReadPng(argv[3], want, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int ox = (window.Width - want.Width) / 2;
  const int oy = (window.Height - want.Height) / 2;
  int wrong = 0;
  for (int y = 0; y < window.Height; ++y)
    for (int col = 0; col < window.Width; ++col) {
      const int wx = col - ox, wy = y - oy;
      const bool inside = wx >= 0 && wy >= 0 && wx < want.Width && wy < want.Height;
      const std::uint8_t black[3] = {0, 0, 0};
      const std::uint8_t* e =
          inside ? &want.Rgb[(static_cast<std::size_t>(wy) * want.Width + wx) * 3] : black;
      const std::uint8_t* g = &window.Rgb[(static_cast<std::size_t>(y) * window.Width + col) * 3];
      wrong += std::memcmp(e, g, 3) != 0;
    }
  std::printf("window %dx%d, picture at %d,%d: %d pixels differ\n", window.Width, window.Height, ox,
              oy, wrong);
  return wrong == 0 ? 0 : 1;
}
