// The desktop build: the program opens an SDL2 window.
#include "app/window_host.h"
#include "platform/sdl/sdl_host.h"

namespace app {

platform::WindowHostFactory WindowHost() { return platform::CreateSdlHost; }

}  // namespace app
