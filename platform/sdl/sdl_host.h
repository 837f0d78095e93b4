// The window host (SDL2), in the library zen_platform_sdl.
//
// Shows the visual page (640x480, 640x350) or the text screen (640x400) at 4:3,
// integer-scaled, in a resizable window, letterboxed. Typed characters come from
// the window's text input (any keyboard layout), mapped to code page 437;
// Enter, Escape, Backspace, Tab, the arrows, F1..F10, PgUp/PgDn, Home/End,
// Ins/Del and their Ctrl forms come from the key events. Closing the window
// requests quit (host.h). Blinking text and the text cursor blink.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace platform {

// Opens the window. Returns nullptr with a message in `error` when SDL cannot
// open a window (no display).
std::unique_ptr<Host> CreateSdlHost(std::string& error);

}  // namespace platform
