// The window host the program opens when it is not run headless. Which host
// that is, is the build's choice: app/zenitharo.cmake compiles exactly one of
// window_host_sdl.cpp, window_host_web.cpp and window_host_none.cpp.
#pragma once

#include "platform/launcher.h"

namespace app {

// The factory of this build's window host; nullptr when the build has none.
platform::WindowHostFactory WindowHost();

}  // namespace app
