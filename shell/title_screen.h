// The title: a wire-frame globe of the Earth's coastlines turning behind the
// program's name, drawn with double buffering on the two pages of the 640x350
// mode, with an integer sine and cosine in half-degree steps.
#pragma once

#include <array>
#include <cstdint>

namespace shell {

// T[i] = 65450 * sin(i * 0.5 degrees), rounded; only T[i] div 385 is used.
extern const std::array<std::uint16_t, 181> kIntSinTable;

// Sine and cosine of a, in half-degrees (720 = full circle), scaled to -170..170.
int IntSin(int a);
int IntCos(int a);

// The globe's settings, owned by the title loop.
struct GlobeSettings {
  std::int32_t Angle = 0;  // rotation, hundredths of a degree
  int Speed = 200;         // hundredths of a degree per frame
  int Radius = 175;        // horizontal radius, pixels
  int CentreX = 175, CentreY = 150;
  bool Outline = true;      // draw the outline ellipse
  bool HideFarSide = true;  // leave out the points on the far side
};

// Palette entries 1-6 and 10-15 of the title; 0, 7, 8 and 9 keep their values.
void TitlePalette();

// One frame of the globe in colour 15 on the active page: the outline (when on)
// and every coastline line, the far side left out when the settings say so.
void DrawGlobe(const GlobeSettings& settings, std::int32_t angle, int radius, int cx, int cy);

// Runs the title until Enter, Escape or a digit 1 to 5; with wait_for_user false it
// also ends by itself after 16 frames. Keys: PgUp/PgDn radius +-15 (at most 190,
// at least 50), "+"/"-" speed +-100 (at least 100), H far side, R outline.
// In a window the frames come about ten a second. Returns the last key read (0
// when none).
int TitleScreen(bool wait_for_user);

// Frames drawn by the last TitleScreen.
int TitleFramesDrawn();

}  // namespace shell
