// The web edition: the program draws on the page's canvas.
#include "app/window_host.h"
#include "platform/web/web_host.h"

namespace app {

platform::WindowHostFactory WindowHost() { return platform::CreateWebHost; }

}  // namespace app
