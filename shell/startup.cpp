#include "shell/startup.h"

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "platform/textscreen.h"
#include "shell/config.h"
#include "shell/exitscreen.h"
#include "shell/screen.h"
#include "shell/sky_clock.h"
#include "shell/state.h"

namespace shell {

ScreenHooks Hooks;

const char* const kMenuCredits[3] = {
    "Zenitharo V6.2 - Sun, Moon, planets and Jupiter's moons for any date",
    "Planets after VSOP87, Moon after ELP-2000/82, Pluto 43 terms (Meeus)",
    "Choose a screen with 1 to 5, end the program with ESC",
};

namespace {

constexpr char kBlank = ' ';
constexpr char kEscape = 27;

// One body of the menu: symbol position, symbol number and colour, name position and text.
struct MenuBody {
  int X, Y, Symbol, Colour, NameX, NameY;
  const char* Name;
};
constexpr MenuBody kMenuBodies[] = {
    {80, 110, 1, 1, 65, 132, "Mercury"},   {80, 175, 2, 2, 65, 195, "Venus"},
    {80, 235, 3, 3, 65, 257, "Sun  "},     {80, 295, 10, 15, 67, 317, "Moon"},
    {80, 355, 4, 4, 66, 375, "Mars"},      {560, 110, 5, 5, 540, 130, "Jupiter"},
    {560, 175, 6, 6, 540, 195, "Saturn"},  {560, 235, 7, 7, 540, 255, "Uranus"},
    {560, 295, 8, 8, 540, 315, "Neptune"}, {560, 355, 9, 9, 545, 376, "Pluto"},
};

struct MenuLine {
  int X, Y;
  const char* Text;
};
constexpr MenuLine kMenuLines[] = {
    {219, 160, " 1  Heliozentric  "}, {219, 190, " 2  Aequatoreal"},
    {219, 220, " 3  Horizon"},        {219, 250, " 4  Jupitermoons"},
    {219, 280, " 5  Diary"},          {215, 315, "ESC Quit Program "},
};

char UpperCase(uint8_t key) {
  return static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
}

// Reads keys until a digit 1 to 5 or ESC; an extended key (0, code) is skipped whole.
char ReadMenuChoice() {
  const platform::OfferedKeysScope offered({{"1", "2", "3", "4", "5", "Esc"}, false, ""});
  for (;;) {
    const platform::WholeKey key = platform::ReadKeyWhole();
    if (key.Extended) continue;
    const char choice = UpperCase(key.Code);
    if ((choice >= '1' && choice <= '5') || choice == kEscape) return choice;
  }
}

// The 640x480 mode as the menu and the views use it. Switching the mode resets
// the drawing state, so the empty fill in colour 0 of the start-up is set again
// and bars keep clearing to black.
void EnterMenuGraphics() {
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
}

}  // namespace

void DrawMainMenu() {
  SelectArea(ScreenArea::kMenu);
  platform::ClearDevice();
  MenuPalette();
  DrawStrokedText(150, 10, 10, 5, "Zenitharo V6.2");
  DrawStrokedText(225, 95, 11, 4, "Mainmenu");
  platform::SetColor(15);
  for (const MenuBody& body : kMenuBodies) {
    DrawBodySymbol(true, body.X, body.Y, body.Symbol, body.Colour);
    platform::DrawText(body.NameX, body.NameY, body.Name);
  }
  for (const MenuLine& line : kMenuLines) DrawStrokedText(line.X, line.Y, 14, 2, line.Text);
  platform::SetColor(6);
  for (int i = 0; i < 3; ++i) platform::DrawText(20, 450 + 10 * i, kMenuCredits[i]);
}

void MainMenu(char first) {
  EnterMenuGraphics();
  char choice = UpperCase(static_cast<uint8_t>(first));
  bool quit = false;
  for (;;) {
    if (choice == kBlank) {
      quit = false;
      DrawMainMenu();
      choice = ReadMenuChoice();
      if (choice == kEscape) quit = true;
    }
    platform::SetColor(15);
    switch (choice) {
      case '1': Hooks.HeliocentricView(); break;
      case '2': Hooks.EquatorialView(); break;
      case '3': Hooks.HorizonView(); break;
      case '4': Hooks.JupiterMoonsView(320, 70); break;
      case '5':
        platform::ClearDevice();
        platform::RestoreTextMode();
        Hooks.DiaryScreen();
        EnterMenuGraphics();
        platform::ClearDevice();
        ViewPalette();
        break;
      default: break;
    }
    choice = kBlank;
    if (quit) break;
  }
}

void ClosingSequence() {
  platform::RestoreTextMode();
  platform::SetTextBackground(0);
  platform::ClearScreen();
  ExitScreen();
}

const char* MissingScreen() {
  const struct {
    bool Wired;
    const char* Name;
  } entries[] = {
      {Hooks.InitTableEngine != nullptr, "Hooks.InitTableEngine"},
      {Hooks.LoadHorizonProfile != nullptr, "Hooks.LoadHorizonProfile"},
      {Hooks.TitleScreen != nullptr, "Hooks.TitleScreen"},
      {Hooks.HeliocentricView != nullptr, "Hooks.HeliocentricView"},
      {Hooks.EquatorialView != nullptr, "Hooks.EquatorialView"},
      {Hooks.HorizonView != nullptr, "Hooks.HorizonView"},
      {Hooks.JupiterMoonsView != nullptr, "Hooks.JupiterMoonsView"},
      {Hooks.DiaryScreen != nullptr, "Hooks.DiaryScreen"},
      {Hooks.MissingViewScreen != nullptr, "Hooks.MissingViewScreen"},
  };
  for (const auto& entry : entries) {
    if (!entry.Wired) return entry.Name;
  }
  return Hooks.MissingViewScreen();
}

int StartUp(const std::vector<std::string>& parameters) {
  // 0. A program built without one of its screens stops before it starts.
  if (const char* missing = MissingScreen()) {
    ShowFinalReport(std::string("screen not wired: ") + missing);
    return 1;
  }
  // 1. Run-time, graphics, text screen, keyboard and toolkit need no set-up of
  //    their own; the table engine prepares its sort buffer and memo file.
  Hooks.InitTableEngine();
  // 2. Defaults of the program state.
  SetSkyDefaults();
  UseSkyTimeZoneForClock();
  // 3. The observer's place.
  Sky.LocationFileName = "Location.cfg";
  if (const int code = LoadLocationConfig(); code != 0) {
    ReportIoError(code, platform::FullFileName(Sky.LocationFileName));
    return code;
  }
  // 4. The current instant from the clock.
  ReadSystemClock();
  // 5. The horizon profile.
  Hooks.LoadHorizonProfile();
  // 6, 7. Graphics in the 640x350 two-page mode when the adapter allows it.
  const bool graphics = platform::DetectVgaAdapter();
  if (graphics) {
    platform::SetGraphicsMode(platform::GraphicsMode::kEga640x350TwoPages);
    // 8. Palette, 9. bars clear to black, 10. the screen areas.
    ViewPalette();
    platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
    SetStandardAreas();
    // 11. Command line and menu.
    const std::string first =
        parameters.empty() ? std::string() : parameters.front().substr(0, 255);
    if (first.empty()) {
      Hooks.TitleScreen(true);
      MainMenu(kBlank);
    } else if (first[0] == '/') {
      Hooks.TitleScreen(false);
      MainMenu(first.size() > 1 ? first[1] : '\0');
    }
  }
  // 12. Closing.
  ClosingSequence();
  return 0;
}

}  // namespace shell
