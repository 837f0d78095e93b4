// The Jupiter-moons view (menu choice 4): Jupiter as a yellow disc with Io, Europa, Ganymed
// and Kallisto as small coloured squares as an inverting telescope shows them (south up,
// west to the left), their shadows on the disc, moons hidden behind the disc or darkened in
// Jupiter's shadow, and a small plan of the four orbits seen from above, in the upper band
// (area 3); the moons' legend, date and time, step and "F1 Help" in the lower band (area 4).
// Moons, shadows and plan dashes save the pixels they cover and put them back before they
// move, so the disc is drawn only when the screen is built or resized.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics.h"
#include "views/equatorial_view.h"
#include "views/galilean_moons.h"

namespace views {

inline constexpr int kJupiterDiscLargest = 35;
inline constexpr int kJupiterDiscSmallest = 10;
inline constexpr int kJupiterDiscStep = 5;
inline constexpr int kJupiterDiscColour = 14;
// Width of the moon's 4 x 4 cell; the moon itself is the 3 x 3 block at its lower right.
inline constexpr int kMoonCellSize = 4;

// Names as the legend shows them (eight characters each) and colours (with JupiterPalette:
// red, green, blue, cyan; the colour - 4 is the dark version of the same hue).
inline constexpr std::array<const char*, kGalileanMoonCount> MoonName = {"Io      ", "Europa  ",
                                                                         "Ganymed ", "Kallisto"};
inline constexpr std::array<int, kGalileanMoonCount> MoonColour = {5, 6, 7, 8};

// A moon's 4 x 4 cell for a disc of radius R pixels (pixels per Jupiter radius) centred on
// (cx, cy): x = cx + round(-X R - 0.5) - 2, y = cy + round(-Y R / 1.3715 + 0.5) - 2, halves
// rounded to even, so a moon at X = Y = 0 has its block centred on (cx, cy). Visible when
// 3 <= x <= 630; x is then kept within 2 ... 630.
struct MoonCellPlace {
  int16_t X = 0, Y = 0;
  bool Visible = false;
};
// One moon's state in the view. Purpose: its position and tests of this update and the
// cells (with the pixels saved under them) that the next update puts back.
struct JupiterMoonState {
  GalileanMoon Moon;
  double ShadowOffset = 0;  // Jupiter radii
  bool MoonEclipsed = false;
  bool ShadowOnDisc = false;
  // The cell of this update (step 1 of DrawJupiterMoons, placed by the update).
  MoonCellPlace Place;
  // The 4 x 4 cell whose background is saved (the previous update's until it is put back).
  int16_t CellX = 0, CellY = 0;
  platform::PixelImage Background;
  bool BackgroundSaved = false;
  // The shadow's 4 x 4 cell.
  int16_t ShadowX = 0, ShadowY = 0;
  platform::PixelImage ShadowBackground;
  bool ShadowDrawn = false;
  // The 2 x 1 dash of the orbit plan.
  int16_t DashX = 0, DashY = 0;
  platform::PixelImage DashBackground;
  bool DashDrawn = false;
};

// The view's state while it runs. Purpose: what DrawJupiterMoons and DrawOrbitPlan remember
// between updates.
struct JupiterScene {
  int Cx = 320, Cy = 70;         // Jupiter's centre in area 3
  double JupiterPhaseAngle = 0;  // degrees, signed angle Sun - Jupiter - Earth
  std::array<JupiterMoonState, kGalileanMoonCount> Moons;
};
extern JupiterScene& Jupiter;  // a member of the views' ViewState (view_state.h)

// ---- Geometry (no drawing) -----------------------------------------------------

// In: the Earth's heliocentric longitude, Jupiter's heliocentric longitude and its apparent
// geocentric longitude, degrees. Out: the phase angle in (-340, 20] degrees (in practice
// within about 12 degrees of 0).
double JupiterPhaseAngle(double earth_l, double jupiter_l, double jupiter_lambda);

// In: the moon, disc radius R, Jupiter's centre. Out: the cell corner and visibility.
MoonCellPlace MoonCellFor(const GalileanMoon& moon, int R, int cx, int cy);

// sin(phase angle) x the mean orbit radius of moon k (1 ... 4): how far the shadow falls
// beside the moon, Jupiter radii.
double MoonShadowOffset(double phase_angle, int k);

// The moon is behind Jupiter (150 < u < 210) and within the shadow band, whose half-width is
// 0.5 + sqrt(1 - Y^2) / 2 Jupiter radii around the shadow offset.
bool MoonInJupiterShadow(const GalileanMoon& moon, double shadow_offset);

// The moon is in front (u > 320 or u < 40) and its shadow's cell x lies within 2R of cx.
bool MoonShadowOnDisc(const GalileanMoon& moon, int cell_x, double shadow_offset, int R, int cx);

// The moon stands in front of the disc (u > 300 or u < 60) and is drawn over it.
bool MoonInFrontOfDisc(double u);

// The disc radius after Up (5 larger, at most 35) and Down (5 smaller, at least 10).
int LargerJupiterDisc(int R);
int SmallerJupiterDisc(int R);

// The plan dash of moon k (1 ... 4) at angle u around (x0, y0): the Earth's direction down,
// west (positive X) to the left, MoonOrbitRadius x scale pixels from the centre.
ChartPoint OrbitPlanDash(double u, int k, int x0, int y0, double scale);

// ---- The view --------------------------------------------------------------------

// Runs the view with Jupiter's centre at (cx, cy) of area 3 until Escape (the menu passes
// (320, 70)).
void JupiterMoonsView(int cx, int cy);

// The view as the loop runs it (sets Jupiter's centre): kind 4, screen build, update, its own
// keys (Up, Down, F1, F10) and the step label after the step dialog.
ViewDefinition JupiterViewDefinition(int cx, int cy);

// Everything drawn on entry, with the first update; area 3 selected at the end.
void BuildJupiterScreen();

// Computes the Sun and Jupiter (always the short series) and the moons for the instant of
// shell::Sky, moves moons, shadows and plan dashes, redraws the time panel; area 3 selected.
void UpdateJupiterView();

// Puts back what the moons and shadows covered, saves the pixels under the cells placed by
// this update and draws shadows and moons there (area 3 selected).
void DrawJupiterMoons(int cx, int cy);

// Moves the plan's dashes; draws the plan's central disc on the first update (area 3).
void DrawOrbitPlan(int x0, int y0, double scale);

// The four coloured blocks with names, and "F1 Help" (area 4 selected).
void DrawMoonLegend(int x, int y);

// Puts back every saved moon and shadow background and forgets the cells, so that the disc
// can be redrawn under them (Up, Down).
void RemoveJupiterMoons();

// Forgets every cell without putting anything back (entry, F1: the screen was cleared).
void ForgetJupiterCells();

// The Up and Down keys: new disc radius, disc redrawn, update.
void EnlargeJupiterDisc();
void ReduceJupiterDisc();

}  // namespace views
