// A local horizon profile for the almanac: points (azimuth, altitude) joined by straight lines,
// as the horizon view draws the profile line.
#pragma once

#include <vector>

namespace almanac {

struct HorizonPoint {
  double Azimuth = 0;   // degrees from the NORTH through the east, 0 ... 360
  double Altitude = 0;  // degrees above the mathematical horizon
};

// The profile in increasing azimuth; the points of a horizon file in file order with the closing
// point at 360 degrees that repeats the first point's altitude. An empty profile is the flat
// horizon at 0 degrees.
class HorizonProfile {
 public:
  HorizonProfile() = default;
  explicit HorizonProfile(std::vector<HorizonPoint> points);

  bool Empty() const { return points_.empty(); }
  const std::vector<HorizonPoint>& Points() const { return points_; }
  double Lowest() const { return lowest_; }
  double Highest() const { return highest_; }

  // The altitude of the profile line at an azimuth from the north (any value; reduced to
  // 0 ... 360): linear between the neighbouring points. Before the first point the line runs at
  // the first point's altitude, the level of the closing point at 360 (= 0) degrees.
  double AltitudeAt(double azimuth_north) const;

 private:
  std::vector<HorizonPoint> points_;
  double lowest_ = 0, highest_ = 0;
};

}  // namespace almanac
