// zenitharo: the program's main executable. The launcher takes the options
// beginning with "--" (window or headless host, working directory, key script,
// clock, snapshot); the program's own parameters then go to the start-up
// sequence, which runs the title and the menu and ends with the farewell screen.
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/launcher.h"
#include "platform/std_streams.h"
#include "shell/startup.h"

#if ZENITHARO_HAVE_SDL
#include "platform/sdl/sdl_host.h"
#endif
#if ZENITHARO_HAVE_WEB
#include "platform/web/web_host.h"
#endif

// The screens of the other folders, each where its folder is built.
#if ZENITHARO_HAVE_DB && __has_include("db/tbx.h") && __has_include("db/memo.h")
#include "db/dbf.h"
#include "db/memo.h"
#include "db/tbx.h"
#define ZENITHARO_TABLE_ENGINE 1
#endif
#if ZENITHARO_HAVE_PLACE && __has_include("shell/title_screen.h")
#include "shell/title_screen.h"  // the globe draws the coastline of place/
#define ZENITHARO_TITLE 1
#endif
#if ZENITHARO_HAVE_PLACE && __has_include("place/diary_screen.h")
#include "place/diary_screen.h"
#define ZENITHARO_DIARY 1
#endif
#if ZENITHARO_HAVE_PLACE && __has_include("place/location_screen.h")
#include "place/location_screen.h"
#include "place/world_map.h"
#define ZENITHARO_LOCATION 1
#endif
#if ZENITHARO_HAVE_VIEWS
#if __has_include("views/horizon_profile.h")
#include "views/horizon_profile.h"
#define ZENITHARO_HORIZON_PROFILE 1
#endif
#if __has_include("views/heliocentric_view.h")
#include "views/heliocentric_view.h"
#define ZENITHARO_HELIOCENTRIC 1
#endif
#if __has_include("views/equatorial_view.h")
#include "views/equatorial_view.h"
#define ZENITHARO_EQUATORIAL 1
#endif
#if __has_include("views/horizon_view.h")
#include "views/horizon_view.h"
#define ZENITHARO_HORIZON 1
#endif
#if __has_include("views/jupiter_view.h")
#include "views/jupiter_view.h"
#define ZENITHARO_JUPITER 1
#endif
#endif

namespace {

#if ZENITHARO_TABLE_ENGINE
// Start-up step 1 of the table engine: its sort buffer and memo exchange file.
// The exchange file is removed when the program ends, however it ends: the
// closing sequence, a report that stops it, an exit from inside a screen.
// The tables are dated with the program's clock: its local date.
db::DbfDate ProgramToday() {
  const platform::DateTime now = platform::PeekDateTime();
  return db::DbfDate{now.year, now.month, now.day};
}

void InitTableEngine() {
  db::SetDbToday(ProgramToday);
  db::InitSortBuffer();
  db::UseDefaultMemoExchangeFile();
  std::atexit(db::RemoveMemoExchangeFile);
}
#endif

// Fills the shell's table of screens with the screens built into this program.
// A screen that is not here leaves its menu choice returning to the menu.
void InstallScreens() {
#if ZENITHARO_TABLE_ENGINE
  shell::Hooks.InitTableEngine = InitTableEngine;
#endif
#if ZENITHARO_HORIZON_PROFILE
  shell::Hooks.LoadHorizonProfile = views::LoadHorizonProfile;
#endif
#if ZENITHARO_TITLE
  shell::Hooks.TitleScreen = shell::TitleScreen;
#endif
#if ZENITHARO_HELIOCENTRIC
  shell::Hooks.HeliocentricView = views::HeliocentricView;
#endif
#if ZENITHARO_EQUATORIAL
  shell::Hooks.EquatorialView = views::EquatorialView;
#endif
#if ZENITHARO_HORIZON
  shell::Hooks.HorizonView = views::HorizonView;
#endif
#if ZENITHARO_JUPITER
  shell::Hooks.JupiterMoonsView = views::JupiterMoonsView;
#endif
#if ZENITHARO_DIARY
  shell::Hooks.DiaryScreen = place::DiaryScreen;
#endif
#if ZENITHARO_HORIZON && ZENITHARO_DIARY
  views::HorizonHooks.DiaryScreen = place::DiaryScreen;
#endif
#if ZENITHARO_HORIZON && ZENITHARO_LOCATION
  views::HorizonHooks.LocationScreen = place::LocationScreen;
  views::HorizonHooks.DrawWorldMap = place::DrawWorldMap;
  views::HorizonHooks.PlotPlace = place::PlotPlace;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  platform::OpenStandardDescriptors();
#if ZENITHARO_HAVE_SDL
  const platform::WindowHostFactory window = platform::CreateSdlHost;
#elif ZENITHARO_HAVE_WEB
  const platform::WindowHostFactory window = platform::CreateWebHost;  // the page's canvas
#else
  const platform::WindowHostFactory window = nullptr;
#endif
  const platform::LaunchResult launch = platform::Launch(argc, argv, window);
  if (launch.exit_now) return platform::CloseStandardOutput("zenitharo", launch.exit_code);
  InstallScreens();
  int code = 0;
  try {
    code = shell::StartUp(launch.parameters);
  } catch (const platform::QuitNow&) {
    // A screen kept reading after quit was requested: close down from here.
    shell::ClosingSequence();
    code = 0;
  }
  return platform::CloseStandardOutput("zenitharo", platform::FinishRun(code));
}
