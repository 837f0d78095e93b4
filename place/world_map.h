// The world map: the coastlines in a plain longitude/latitude projection, with
// a place marked on it.
//
// DrawWorldMap sets the map transform (centre and two whole-number divisors in
// hundredths of a degree per pixel) that a following PlotPlace uses:
//   x = cx + longitude_east_hundredths div xdiv
//   y = cy - latitude_hundredths div ydiv     (div truncates towards zero)
// Drawing goes to the current viewport of the drawing library.
#pragma once

#include "shell/coastline.h"

namespace place {

// A map transform. Purpose: PlotPlace draws in the same scale as the map it
// marks (the last DrawWorldMap's, ScreenState::WorldMap in place/screen_state.h).
struct MapTransform {
  int Cx = 320;
  int Cy = 230;
  int Xdiv = 60;  // hundredths of a degree per pixel, horizontally
  int Ydiv = 43;  // and vertically
};

// A pixel position on the map.
struct MapPixel {
  int X = 0;
  int Y = 0;
  friend bool operator==(const MapPixel&, const MapPixel&) = default;
};

// The transform for a map centred on (cx, cy): span is the width in pixels that
// 360 degrees of longitude take at aspect 1, aspect stretches the horizontal
// scale. xdiv = Trunc(640 / span * 64 / aspect), ydiv = Trunc(640 / span *
// 46.6676389); divisors below 1 are taken as 1.
MapTransform MapTransformFor(int cx, int cy, double span, double aspect);

// Pixel of a coastline point (hundredths of a degree, east positive).
MapPixel CoastPixel(const MapTransform& map, int latitude, int longitude);
// Pixel of a place: longitude in degrees west positive, latitude in degrees
// north positive: x = cx + Trunc(-100 * longitude / xdiv), y = cy -
// Trunc(100 * latitude / ydiv).
MapPixel PlacePixel(const MapTransform& map, double longitude, double latitude);

// Draws the coastline table in `colour` centred on (cx, cy) and makes its
// transform the one PlotPlace uses.
void DrawWorldMap(int cx, int cy, double span, double aspect, int colour);

// Marks a place (longitude degrees west positive, latitude degrees north
// positive) with one pixel in pixel_colour; kCircledDot first draws a circle of
// radius 3 around it in circle_colour. The drawing colour is circle_colour after.
void PlotPlace(shell::PlaceMark mode, double longitude, double latitude, int circle_colour,
               int pixel_colour);

}  // namespace place
