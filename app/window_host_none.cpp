// A build without a window host: the program runs headless only.
#include "app/window_host.h"

namespace app {

platform::WindowHostFactory WindowHost() { return nullptr; }

}  // namespace app
