// Data tables: the computed coordinates of the current instant as a numeric
// table drawn over part of a view (F10), or as the example inside a help panel.
//
// The table always computes with the precise series, whatever Sky.HighPrecision
// holds; the computation fills shell::Eph and normalises Sky's instant fields.
#pragma once

#include <string>

#include "astro/ephemeris.h"
#include "platform/graphics.h"
#include "views/view_kind.h"

namespace views {

// Draws the table of `kind` at (x, y) of the selected area:
//   kHeliocentric: longitude, latitude, radius vector of Mercury .. Pluto;
//   kEquatorial: right ascension, declination, distance, Sun and Moon too;
//   kHorizon: azimuth, altitude, distance, Sun and Moon too;
//   kJupiterMoons: right ascension, declination, azimuth, altitude of Jupiter
//          and the Sun (only those two are computed).
// wait_for_key true (a view's F10): the pixels under the table are saved first and
// put back after a key; false (help panel): the table stays. Either way every
// waiting key is discarded at the end. The equatorial and horizon tables
// redraw the view's legend at (205, 25) in its normal colours at the end.
void ShowDataTable(int x, int y, ViewKind kind, bool wait_for_key);

// The texts of the table rows, without drawing (tests use them): row r (0 = the
// top row) of `kind` for the record `eph`.
std::string DataTableHeading(ViewKind kind);
std::string DataTableRow(ViewKind kind, int row, const astro::Ephemeris& eph);
// Rows of a kind: heliocentric 9, equatorial and horizon 10, Jupiter moons 2.
int DataTableRowCount(ViewKind kind);

// Saves the rectangle of the screen under a table or panel, or ends the program
// with the run-time's out-of-memory report when no buffer can be had for it.
platform::PixelImage SaveImage(int x1, int y1, int x2, int y2);

}  // namespace views
