// The window host (SDL2), in the library zen_platform_sdl.
//
// Shows the visual page (640x480, 640x350) or the text screen (640x400) in a
// resizable window, each screen pixel the same whole number of window pixels,
// near 4:3, centred on black (screen_frame.h). Typed characters come from
// the window's text input (any keyboard layout), mapped to code page 437;
// Enter, Escape, Backspace, Tab, the arrows, F1..F10, PgUp/PgDn, Home/End,
// Ins/Del and their Ctrl forms come from the key events. F11 and Alt+Enter
// switch between the window and the full screen and never reach the program;
// nor does Ctrl+Alt+N, which turns night mode (night.h) on and off.
// Closing the window requests quit (host.h). So does losing the display (the
// X server goes away): the host then says "zenitharo: the display was lost" on
// stderr, records a failed output (exit code 1, std_streams.h) and makes no
// more calls on the window. Blinking text and the text cursor
// blink. At the end of the run the last picture (the farewell screen) stays
// until a key, the window's closing or 5 seconds.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace platform {

// Opens the window. Returns nullptr with a message in `error` when SDL cannot
// open a window (no display).
std::unique_ptr<Host> CreateSdlHost(std::string& error);

}  // namespace platform
