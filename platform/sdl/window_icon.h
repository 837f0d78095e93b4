// The window's icon (window_icon.cpp, written by tools/gen_icon.py from the
// same drawing as the desktop icons).
#pragma once

struct SDL_Window;

namespace platform {

// Gives the window its icon; a window manager shows it in the title bar and the
// task list. Does nothing when SDL cannot make the picture.
void SetWindowIcon(SDL_Window* window);

}  // namespace platform
