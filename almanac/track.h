// A body's apparent place over a time range, computed from the theories at nodes a fixed step
// apart and interpolated between them (four-point Lagrange), and what a place on the Earth sees
// of it: hour angle, altitude, azimuth.
//
// The nodes are 6 hours apart for the Moon and 12 hours for the others. The interpolation error
// of a four-point formula is about 0.56 h^4/24 times the fourth derivative; the Moon's longitude
// has a fourth derivative below 0.05 degree/day^4 (its largest periodic terms: 6.3 degrees over
// 27.6 days, 0.66 over 14.8, 1.27 over 31.8), which gives 0.01" at h = 0.25 day; Mercury near
// inferior conjunction, the fastest of the others, stays below 1" at h = 0.5 day. Both are far
// below what the theories themselves are worth and below 0.1 s of any event time.
#pragma once

#include <vector>

#include "almanac/bodies.h"
#include "almanac/events.h"

namespace almanac {

class Track {
 public:
  // Nodes covering [from - 2 days, to + 2 days].
  Track(Body body, astro::JulianDate from, astro::JulianDate to);

  Body Subject() const { return body_; }
  // The interpolated place at the UTC Julian Day `utc` (within the covered range).
  ApparentPlace At(astro::JulianDate utc);

 private:
  const ApparentPlace& Node(long index);

  Body body_;
  double step_;
  astro::JulianDate origin_;
  std::vector<ApparentPlace> nodes_;
  std::vector<bool> done_;
};

// What the place sees of a place of the sky at an instant.
struct LocalView {
  double HourAngle = 0;  // degrees, -180 < H <= 180, west positive
  double Altitude = 0;   // degrees, geometric
  double Azimuth = 0;    // degrees from the south through the west, 0 <= A < 360
};
LocalView ViewFrom(const Place& place, const ApparentPlace& sky, astro::JulianDate utc);

// The event of `kind` of the track's body at `t` (UTC Julian Day), with where
// the place sees the body then.
Event MakeEvent(Track& track, const Place& place, double t, EventKind kind);
// The hour angle alone, and the altitude alone (what the searches evaluate most).
double HourAngleFrom(const Place& place, const ApparentPlace& sky, astro::JulianDate utc);
double AltitudeFrom(const Place& place, const ApparentPlace& sky, astro::JulianDate utc);

}  // namespace almanac
