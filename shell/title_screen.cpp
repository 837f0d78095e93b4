// The title screen; see title_screen.h.
#include "shell/title_screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "shell/coastline.h"
#include "shell/program.h"
#include "shell/screen.h"

namespace shell {

namespace {

// T[i] = 65450 * sin(i * 0.5 degrees), rounded to the nearest whole number.
std::array<std::uint16_t, 181> BuildIntSinTable() {
  std::array<std::uint16_t, 181> t{};
  for (int i = 0; i <= 180; ++i)
    t[i] = static_cast<std::uint16_t>(
        std::lround(65450.0 * std::sin(i * 0.5 * std::numbers::pi / 180.0)));
  return t;
}

constexpr int kFrameMilliseconds = 100;  // about ten frames a second in a window

}  // namespace

const std::array<std::uint16_t, 181> kIntSinTable = BuildIntSinTable();

// Folds the angle into the table's quarter turn by symmetry. For a = 540 the second half turn
// gives sign -1 and leaves 180, T[180] / 385 is 170, and the result is -170.
int IntSin(int a) {
  if (a > 720) a = a % 720;
  // The remainder of a negative number is negative or zero, so a whole turn is added: -90 becomes
  // 630, and -720 becomes 720, which folds down to index 0.
  if (a < 0) a = (a % 720) + 720;
  int sign = 1;
  if (a > 360) {
    sign = -1;
    a -= 360;
  }
  if (a > 180) a = 360 - a;
  return sign * static_cast<int>(static_cast<unsigned>(kIntSinTable[a]) / 385u);
}

int IntCos(int a) { return IntSin(a + 180); }

void TitlePalette() {
  struct Entry {
    int Entry, R, G, B;
  };
  static constexpr Entry kEntries[] = {
      {1, 63, 10, 63},  {2, 63, 20, 63}, {3, 63, 35, 63}, {4, 63, 45, 63},
      {5, 25, 15, 20},  {6, 63, 55, 63}, {10, 63, 0, 63}, {11, 40, 63, 20},
      {12, 30, 53, 63}, {13, 12, 7, 7},  {14, 63, 45, 0}, {15, 63, 63, 63},
  };
  for (const Entry& e : kEntries) platform::SetPaletteRgb(e.Entry, e.R, e.G, e.B);
}

// The radius must lie between 1 and 28900, since zero has no quotient for m and a larger one makes
// m zero; the title loop keeps it between 50 and 190.
void DrawGlobe(const GlobeSettings& settings, std::int32_t angle, int radius, int cx, int cy) {
  const double r = radius;
  platform::SetColor(15);
  // 1. The outline.
  if (settings.Outline)
    platform::Ellipse(cx, cy, static_cast<int>(std::lround(r)) - 1,
                      static_cast<int>(std::lround(r / 1.37)) - 1);
  // 2. Divisor and vertical radius; the angle within one turn.
  const int m = static_cast<int>(std::trunc(28900.0 / r));
  // A 640x350 picture on a 4:3 screen has pixels about 1.37 times as high as wide, so the vertical
  // radius shrinks by that factor to look round.
  const int v = static_cast<int>(std::lround(r / 1.37));
  if (angle > 36000) angle %= 36000;
  // 3. The coastline points.
  bool previous_hidden = false;
  int px = 0, py = 0;
  for (const CoastlinePoint& p : Coastline()) {
    const std::int32_t turned = angle + p.Longitude;
    bool hidden = false;
    if (settings.HideFarSide) {
      const std::int32_t d = turned / 100;
      // Whole degrees from the viewer's meridian; the last range is the far side one turn further
      // on. Angle 30000 with longitude 17000 gives d = 470, which is 110 degrees and hidden.
      hidden = (d > 90 && d < 270) || (d >= -179 && d < -90) || (d > 450 && d < 540);
    }
    if (hidden) {
      previous_hidden = true;
      continue;
    }
    // Division by 50 turns hundredths of a degree into half-degrees, and m takes out the square of
    // 170 that the two factors bring in. With radius 175, m is 165, so a point on the equator at
    // 90 degrees lands 28900 / 165 = 175 pixels right of the centre.
    const int x = cx + (IntCos(p.Latitude / 50) * IntSin(turned / 50)) / m;
    const int y = cy - (v * IntSin(p.Latitude / 50)) / 170;
    // A point after a hidden one only sets the pen position, so no line cuts across the globe from
    // where the coast went out of sight.
    if (!p.Start && !previous_hidden) platform::Line(px, py, x, y);
    px = x;
    py = y;
    previous_hidden = false;
  }
}

int TitleScreen(bool wait_for_user) {
  GlobeSettings globe;
  TitlePalette();
  int page = 0;
  int last_key = 0;
  TheProgram().TitleFramesDrawn = 0;
  const platform::OfferedKeysScope offered({{"Enter", "PgUp", "PgDn", "+", "-", "H", "R", "Esc"},
                                            false,
                                            "Enter",
                                            {"Zenitharo V6.2", "Press Enter to continue"}});
  for (int frame = 1;; ++frame) {
    // 1. Turn the globe; draw on the hidden page.
    globe.Angle += globe.Speed;
    page = 1 - page;
    platform::SetActivePage(page);
    // 2. Limits.
    if (globe.Radius < 50) globe.Radius = 50;
    if (globe.Speed < 100) globe.Speed = 100;
    // 3. The page's texts.
    platform::ClearDevice();
    DrawStrokedText(330, 20, 10, 4, "Zenitharo V6.2");
    platform::SetColor(6);
    platform::DrawText(410, 330, "Press Enter to continue");
    // 4. The globe, then show the page.
    DrawGlobe(globe, globe.Angle, globe.Radius, globe.CentreX, globe.CentreY);
    platform::SetVisualPage(page);
    TheProgram().TitleFramesDrawn = frame;
    // 5. Keys.
    bool done = false;
    if (platform::KeyWaiting()) {
      const platform::WholeKey whole = platform::ReadKeyWhole();
      int key = whole.Code;
      if (whole.Extended) {
        if (key == platform::keys::kPgUp) globe.Radius += 15;
        if (key == platform::keys::kPgDn) globe.Radius -= 15;
        // The upper limit holds at once, the lower one from the next frame: PgDn at 50 gives 35,
        // which is raised to 50 before anything is drawn.
        if (globe.Radius > 190) globe.Radius = 190;
      } else {
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        if (key == platform::keys::kEnter || key == platform::keys::kEscape ||
            (key >= '1' && key <= '5'))
          done = true;
        else if (key == '+')
          globe.Speed += 100;
        else if (key == '-')
          // Never below 100 at the next turn: the limit of step 2 comes after it.
          globe.Speed = std::max(globe.Speed - 100, 100);
        else if (key == 'H')
          globe.HideFarSide = !globe.HideFarSide;
        else if (key == 'R')
          globe.Outline = !globe.Outline;
      }
      last_key = key;
    }
    // 6. The self-ending form stops after 16 frames.
    if (done || (!wait_for_user && frame > 15)) break;
    platform::SleepMs(kFrameMilliseconds);
  }
  return last_key;
}

int TitleFramesDrawn() { return TheProgram().TitleFramesDrawn; }

}  // namespace shell
