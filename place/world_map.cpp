// The world map: coastline drawing and place marking (see world_map.h).
#include "place/world_map.h"

#include <cmath>

#include "shell/coastline.h"
#include "platform/graphics.h"

namespace place {

MapTransform WorldMap;

// Centre in pixels, span in pixels per 360 degrees, aspect > 0 -> transform.
MapTransform MapTransformFor(int cx, int cy, double span, double aspect) {
  MapTransform map;
  map.cx = cx;
  map.cy = cy;
  double x = 640.0 / span * 64.0 / aspect;
  double y = 640.0 / span * 46.6676389;
  map.xdiv = std::isfinite(x) && x >= 1.0 && x < 1e9 ? static_cast<int>(x) : 1;
  map.ydiv = std::isfinite(y) && y >= 1.0 && y < 1e9 ? static_cast<int>(y) : 1;
  return map;
}

// Hundredths of a degree (latitude north, longitude east) -> pixel.
MapPixel CoastPixel(const MapTransform& map, int latitude, int longitude) {
  return {map.cx + longitude / map.xdiv, map.cy - latitude / map.ydiv};
}

// Degrees (longitude west positive, latitude north positive) -> pixel.
MapPixel PlacePixel(const MapTransform& map, double longitude, double latitude) {
  return {map.cx + static_cast<int>(std::trunc(-100.0 * longitude / map.xdiv)),
          map.cy - static_cast<int>(std::trunc(100.0 * latitude / map.ydiv))};
}

// Draws every coastline polyline in table order in `colour`.
void DrawWorldMap(int cx, int cy, double span, double aspect, int colour) {
  WorldMap = MapTransformFor(cx, cy, span, aspect);
  platform::SetColor(colour);
  MapPixel previous;
  for (const shell::CoastlinePoint& point : shell::Coastline()) {
    MapPixel here = CoastPixel(WorldMap, point.latitude, point.longitude);
    if (point.start == 0) platform::Line(previous.x, previous.y, here.x, here.y);
    previous = here;
  }
}

// Marks one place with the transform of the last DrawWorldMap.
void PlotPlace(shell::PlaceMark mode, double longitude, double latitude, int circleColour,
               int pixelColour) {
  platform::SetColor(circleColour);
  MapPixel at = PlacePixel(WorldMap, longitude, latitude);
  if (mode == shell::PlaceMark::kCircledDot) platform::Circle(at.x, at.y, 3);
  platform::PutPixel(at.x, at.y, pixelColour);
}

}  // namespace place
