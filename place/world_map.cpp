// The world map: coastline drawing and place marking (see world_map.h).
#include "place/world_map.h"

#include <cmath>

#include "place/screen_state.h"
#include "platform/graphics.h"
#include "shell/coastline.h"

namespace place {

// Centre in pixels, span in pixels per 360 degrees, aspect > 0 -> transform.
MapTransform MapTransformFor(int cx, int cy, double span, double aspect) {
  MapTransform map;
  map.Cx = cx;
  map.Cy = cy;
  double x = 640.0 / span * 64.0 / aspect;
  double y = 640.0 / span * 46.6676389;
  map.Xdiv = std::isfinite(x) && x >= 1.0 && x < 1e9 ? static_cast<int>(x) : 1;
  map.Ydiv = std::isfinite(y) && y >= 1.0 && y < 1e9 ? static_cast<int>(y) : 1;
  return map;
}

// Hundredths of a degree (latitude north, longitude east) -> pixel.
MapPixel CoastPixel(const MapTransform& map, int latitude, int longitude) {
  return {map.Cx + longitude / map.Xdiv, map.Cy - latitude / map.Ydiv};
}

// Degrees (longitude west positive, latitude north positive) -> pixel.
MapPixel PlacePixel(const MapTransform& map, double longitude, double latitude) {
  return {map.Cx + static_cast<int>(std::trunc(-100.0 * longitude / map.Xdiv)),
          map.Cy - static_cast<int>(std::trunc(100.0 * latitude / map.Ydiv))};
}

// Draws every coastline polyline in table order in `colour`.
void DrawWorldMap(int cx, int cy, double span, double aspect, int colour) {
  const MapTransform& map = TheScreenState().WorldMap = MapTransformFor(cx, cy, span, aspect);
  platform::SetColor(colour);
  MapPixel previous;
  for (const shell::CoastlinePoint& point : shell::Coastline()) {
    MapPixel here = CoastPixel(map, point.Latitude, point.Longitude);
    if (point.Start == 0) platform::Line(previous.X, previous.Y, here.X, here.Y);
    previous = here;
  }
}

// Marks one place with the transform of the last DrawWorldMap.
void PlotPlace(shell::PlaceMark mode, double longitude, double latitude, int circle_colour,
               int pixel_colour) {
  platform::SetColor(circle_colour);
  MapPixel at = PlacePixel(TheScreenState().WorldMap, longitude, latitude);
  if (mode == shell::PlaceMark::kCircledDot) platform::Circle(at.X, at.Y, 3);
  platform::PutPixel(at.X, at.Y, pixel_colour);
}

}  // namespace place
