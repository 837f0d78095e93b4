// zenitharo: the program's main executable. The launcher takes the options
// beginning with "--" (window or headless host, working directory, key script,
// clock, snapshot); the program's own parameters then go to the start-up
// sequence, which runs the title and the menu and ends with the farewell screen.
#include <cstdlib>
#include <string>

#include "app/window_host.h"
#include "db/memo.h"
#include "db/tbx.h"
#include "place/diary_screen.h"
#include "place/location_screen.h"
#include "place/world_map.h"
#include "platform/host.h"
#include "platform/launcher.h"
#include "platform/std_streams.h"
#include "shell/startup.h"
#include "shell/title_screen.h"
#include "views/equatorial_view.h"
#include "views/heliocentric_view.h"
#include "views/horizon_profile.h"
#include "views/horizon_view.h"
#include "views/jupiter_view.h"

namespace {

// Start-up step 1 of the table engine: its sort buffer and memo exchange file.
// The exchange file is removed when the program ends, however it ends: the
// closing sequence, a report that stops it, an exit from inside a screen.
void InitTableEngine() {
  db::InitSortBuffer();
  db::UseDefaultMemoExchangeFile();
  std::atexit(db::RemoveMemoExchangeFile);
}

// Fills the shell's table of screens, and the horizon view's, with the screens
// of the other folders.
void InstallScreens() {
  shell::Hooks.InitTableEngine = InitTableEngine;
  shell::Hooks.LoadHorizonProfile = views::LoadHorizonProfile;
  shell::Hooks.TitleScreen = shell::TitleScreen;
  shell::Hooks.HeliocentricView = views::HeliocentricView;
  shell::Hooks.EquatorialView = views::EquatorialView;
  shell::Hooks.HorizonView = views::HorizonView;
  shell::Hooks.JupiterMoonsView = views::JupiterMoonsView;
  shell::Hooks.DiaryScreen = place::DiaryScreen;
  shell::Hooks.MissingViewScreen = views::MissingHorizonScreen;
  views::HorizonHooks.DiaryScreen = place::DiaryScreen;
  views::HorizonHooks.LocationScreen = place::LocationScreen;
  views::HorizonHooks.DrawWorldMap = place::DrawWorldMap;
  views::HorizonHooks.PlotPlace = place::PlotPlace;
}

}  // namespace

int main(int argc, char** argv) {
  platform::OpenStandardDescriptors();
  const platform::LaunchResult launch = platform::Launch(argc, argv, app::WindowHost());
  if (launch.ExitNow) return platform::CloseStandardOutput("zenitharo", launch.ExitCode);
  InstallScreens();
  int code = 0;
  try {
    code = shell::StartUp(launch.Parameters);
  } catch (const platform::QuitNow&) {
    // A screen kept reading after quit was requested: close down from here.
    shell::ClosingSequence();
    code = 0;
  }
  return platform::CloseStandardOutput("zenitharo", platform::FinishRun(code));
}
