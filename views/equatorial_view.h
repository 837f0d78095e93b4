// The equatorial view (menu choice 2): the Sun, the Moon, the planets and Pluto on a chart of
// right ascension and declination in the upper band (area 3), the legend, date and time,
// step, "F1 Help" and, on request (key M), the Moon phase picture in the lower band (area 4).
// The symbols move over the chart through the body symbol layer; the grid is drawn only when
// the screen is built.
#pragma once

#include <cstdint>
#include <string>

#include "views/view_loop.h"

namespace views {

// A pixel position in the view's drawing area.
struct ChartPoint {
  int16_t X = 0, Y = 0;
  friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// Chart scales: 640 pixels for 360 degrees of right ascension, 350 pixels for 90 degrees of
// declination, declination 0 on y = 175.
inline constexpr double kEquatorialPixelsPerDegreeRA = 1.7777777777;
inline constexpr double kEquatorialPixelsPerDegreeDec = 3.88888888888;
// A symbol is drawn only above this row (the bottom of the chart).
inline constexpr int kEquatorialBottomRow = 346;

// Runs the view until Escape.
void EquatorialView();

// The view as the loop runs it: kind 2, screen build, update, its own keys (M, F1, F10) and
// the step label after the step dialog.
ViewDefinition EquatorialViewDefinition();

// Everything drawn on entry, with the first update: screen cleared, palette, frames, grid,
// bodies, legend, step label and "F1 Help". Area 3 is selected at the end.
void BuildEquatorialScreen();

// Normalises and computes the instant of shell::Sky (precision Sky.HighPrecision), moves the
// ten body symbols, redraws the time panel and draws or clears the Moon phase picture.
// Ends with area 4 selected.
void UpdateEquatorialView();

// In: right ascension in hours, declination in degrees. Out: the pixel position; 0 h on
// x = 320 growing to the right, the left and right edges 12 h; +45 degrees on y = 0, -45 on
// y = 350. Rounded to the nearest pixel.
ChartPoint EquatorialPosition(double RA, double dec);

// The chart's declination lines every 5 degrees, hour lines with their labels, the equator,
// the declination labels and the frame; area 3 selected.
void DrawEquatorialGrid();

// The label of hour line j (1 ... 24): the right ascension on the line, (j + 12) mod 24,
// as two digits ("01" ... "23", "00" on line 12).
std::string EquatorialHourLabel(int j);

// The M key: switches the Moon phase picture on or off and updates the view.
void ToggleMoonPhase();

}  // namespace views
