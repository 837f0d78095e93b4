// zenitharo: the program's main executable. The launcher takes the options
// beginning with "--" (window or headless host, working directory, key script,
// clock, snapshot); the program's own parameters then go to the start-up
// sequence, which runs the menu and ends with the farewell screen.
#include <string>

#include "platform/host.h"
#include "platform/launcher.h"
#include "shell/startup.h"

#if ZENITHARO_HAVE_SDL
#include "platform/sdl/sdl_host.h"
#endif
#if ZENITHARO_HAVE_VIEWS
#include "views/heliocentric_view.h"
#include "views/horizon_profile.h"
#endif

namespace {

// Fills the shell's table of screens with the screens built into this program.
// A screen that is not here leaves its menu choice returning to the menu.
void InstallScreens() {
#if ZENITHARO_HAVE_VIEWS
  shell::Hooks.LoadHorizonProfile = views::LoadHorizonProfile;
  shell::Hooks.HeliocentricView = views::HeliocentricView;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#if ZENITHARO_HAVE_SDL
  const platform::WindowHostFactory window = platform::CreateSdlHost;
#else
  const platform::WindowHostFactory window = nullptr;
#endif
  const platform::LaunchResult launch = platform::Launch(argc, argv, window);
  if (launch.exit_now) return launch.exit_code;
  InstallScreens();
  int code = 0;
  try {
    code = shell::StartUp(launch.parameters);
  } catch (const platform::QuitNow&) {
    // A screen kept reading after quit was requested: close down from here.
    shell::ClosingSequence();
    code = 0;
  }
  return platform::FinishRun(code);
}
