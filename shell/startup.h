// The program's main sequence, the main menu and the closing sequence, and the
// table of screens the menu and the start-up call.
//
// The screens of other folders (views, diary, title, horizon profile, table
// engine) join through ScreenHooks: the executable fills Hooks before StartUp.
// Every entry must be filled: StartUp checks them all before it does anything
// else and stops the program with a report when one is empty.
#pragma once

#include <string>
#include <vector>

namespace shell {

// The screens and start-up steps that live outside the shell.
// Purpose: lets the menu call the views without the shell depending on them.
struct ScreenHooks {
  // Start-up step 1: the table engine's sort buffer and memo exchange file.
  void (*InitTableEngine)() = nullptr;
  // Start-up step 5: reads HORIZONT.DAT into the horizon profile.
  void (*LoadHorizonProfile)() = nullptr;
  // The title screen in the 640x350 two-page mode; wait_for_user false: ends by
  // itself after 16 frames. Returns the last key (ignored).
  int (*TitleScreen)(bool wait_for_user) = nullptr;
  // Menu choices 1 to 5.
  void (*HeliocentricView)() = nullptr;
  void (*EquatorialView)() = nullptr;
  void (*HorizonView)() = nullptr;
  void (*JupiterMoonsView)(int x, int y) = nullptr;  // entered with (320, 70)
  void (*DiaryScreen)() = nullptr;
  // The screens that the views open through tables of their own (the horizon
  // view's): names the first empty entry there, or returns nullptr.
  const char* (*MissingViewScreen)() = nullptr;
};
extern ScreenHooks Hooks;

// The first empty entry of Hooks ("Hooks.TitleScreen", ...), else the one that
// Hooks.MissingViewScreen names; nullptr when every screen is wired.
const char* MissingScreen();

// The credit block at the foot of the main menu, three lines.
extern const char* const kMenuCredits[3];

// The main sequence: defaults, Location.cfg, clock, horizon, graphics, then the
// title and menu as the first parameter asks ("" ordinary start, "/c" self-ending
// title and menu choice c, anything else straight to the closing), then the
// closing sequence. parameters: the program's own command-line parameters.
// Returns the exit code: 0; 1 when a screen is not wired (MissingScreen, reported
// as "screen not wired: <entry>" before anything else runs); or the I/O error code
// when Location.cfg cannot be read (reported on the text screen and standard error
// before graphics are opened).
int StartUp(const std::vector<std::string>& parameters);

// Runs the menu until the user quits. first: ' ' for the ordinary start, any
// other character is handled as if chosen before the menu is first drawn.
void MainMenu(char first);

// Draws the main menu on a cleared screen in area 5 with MenuPalette.
void DrawMainMenu();

// Back to text mode, black background, cleared screen, farewell screen.
void ClosingSequence();

}  // namespace shell
