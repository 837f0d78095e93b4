// The heliocentric view (menu choice 1): the solar system seen from the north
// pole of the ecliptic, the Sun in the middle of the left square (area 2), the
// planets Mercury to Pluto at their heliocentric longitude and distance, the
// legend, date and time and step in the right panel (area 1). Up and Down
// change the scale.
#pragma once

#include <cstdint>

#include "views/view_loop.h"

namespace views {

// Scale of the view in astronomical units per 100 pixels; 2.3 on entry, kept
// between kHelioZoomLowest and kHelioZoomHighest.
extern double& HelioZoom;  // a member of the views' ViewState (view_state.h)
inline constexpr double kHelioZoomStart = 2.3;
inline constexpr double kHelioZoomLowest = 0.25;
inline constexpr double kHelioZoomHighest = 15;

// Pixel offsets of a body from the Sun.
struct HelioOffset {
  int16_t Dx = 0, Dy = 0;
  friend bool operator==(const HelioOffset&, const HelioOffset&) = default;
};

// Runs the view until Escape (then area 3 is selected).
void HeliocentricView();

// The view as the common loop runs it: build, update, its keys (Up, Down, F1,
// F10) and what follows the step dialog.
ViewDefinition HelioViewDefinition();

// Builds the screen of the view and runs its first update (what entering does).
void BuildHelioScreen();

// Normalises and computes the current instant of shell::Sky (precision from
// Sky.HighPrecision), places bodies 1..9 and redraws them and the time panel.
void UpdateHelioView();

// In: heliocentric longitude L (degrees) and radius vector R (AU). Out: the
// offsets from the Sun at the current HelioZoom: 0 degrees straight above the
// Sun, 90 degrees to its left; each rounded to the nearest pixel.
HelioOffset HelioPosition(double L, double R);

// Wipes and draws the symbols of bodies 1 .. count - 1 (the view passes 10).
// Mercury is hidden when HelioZoom > 3, Venus > 4, the Earth > 8, Mars > 12; a
// body is drawn only when its centre lies strictly inside 10..470 on both axes.
void DrawHelioPlanets(int count);

// The zoom keys: Up multiplies HelioZoom by 0.9 (not below 0.25), Down by 1.1
// (not above 15). They do not redraw.
void ZoomHelioIn();
void ZoomHelioOut();

}  // namespace views
