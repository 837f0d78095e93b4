// The horizon view (menu choice 3): the sky over the observer's place as a chart of azimuth
// (across) and altitude (up) in the upper band (area 3), with the Sun, the Moon, the planets
// and Pluto and the local horizon line from the horizon profile; the legend, date and time,
// place, step, "F1 Help" and the Moon phase picture in the lower band (area 4). Two display
// modes: 1 the whole horizon (north at both edges), 2 the southern half at double width
// (east at the left edge, west at the right). From here the user also opens the world map
// (F2), the location screen (C) and the diary (W).
#pragma once

#include <cstdint>

#include "shell/coastline.h"
#include "shell/state.h"
#include "views/equatorial_view.h"

namespace views {

// The screens of the place-and-diary folder that the horizon view opens. The executable
// fills every entry in; MissingHorizonScreen names an empty one, so that start-up stops
// (shell::Hooks.MissingViewScreen) before a key could reach it.
struct HorizonScreenHooks {
  // C: the location database screen (text mode); may change the observer's place.
  void (*LocationScreen)() = nullptr;
  // W: the astronomical diary (text mode).
  void (*DiaryScreen)() = nullptr;
  // F2: the world map around (cx, cy) spanning `span` pixels, `aspect` vertical stretch.
  void (*DrawWorldMap)(int cx, int cy, double span, double aspect, int colour) = nullptr;
  // F2: marks a place (longitude west positive, latitude) on the map just drawn.
  void (*PlotPlace)(shell::PlaceMark mode, double longitude, double latitude, int circle_colour,
                    int pixel_colour) = nullptr;
};
extern HorizonScreenHooks HorizonHooks;

// The first empty entry of HorizonHooks ("HorizonHooks.LocationScreen", ...), or nullptr.
const char* MissingHorizonScreen();

// Altitude scale of the chart: 350 pixels for 90 degrees, the mathematical horizon on
// y = 350 (just below the chart's bottom row).
inline constexpr double kHorizonPixelsPerDegreeAlt = 3.88888888888;
inline constexpr int kHorizonLine = 350;

// Runs the view until Escape (then area 3 is selected).
void HorizonView();

// The view as the loop runs it: kind 3, entry (screen cleared, palette, DrawHorizonScreen),
// update, its own keys (F7, F2, C, W, F1, F10) and the step label after the step dialog.
ViewDefinition HorizonViewDefinition();

// Builds areas 3 and 4 (frames, legend, place, step label, "F1 Help", grid, horizon line)
// and runs the update.
void DrawHorizonScreen();

// Normalises and computes the instant of shell::Sky (precision Sky.HighPrecision), moves the
// symbols, draws the horizon line over them, the time panel and the Moon phase picture.
// Ends with area 4 selected.
void UpdateHorizonView();

// In: azimuth from the south through the west (degrees, 0 ... 360, as the engine gives it),
// altitude in degrees, and the mode's offset and factor (mode 1: 180, 1; mode 2: 90, 2).
// Out: the chart pixel, each coordinate rounded to the nearest pixel. In mode 2 the northern
// half lies at x >= 640 (east itself at 1280) and is not drawn.
ChartPoint HorizonPosition(double azimuth, double altitude, double offset, double factor);

// The altitude and azimuth lines, altitude labels and compass labels of `mode` (area 3).
void DrawHorizonGrid(shell::HorizonChart mode);

// The horizon line of the profile in `mode`, in the drawing colour (area 3).
void DrawHorizonProfile(shell::HorizonChart mode);

// F7: switches the display mode and draws the chart afresh.
void SwitchHorizonMode();

}  // namespace views
