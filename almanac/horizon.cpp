// The horizon profile line of the almanac.
#include "almanac/horizon.h"

#include <algorithm>
#include <cmath>

namespace almanac {

HorizonProfile::HorizonProfile(std::vector<HorizonPoint> points) : points_(std::move(points)) {
  // A file's points come in increasing azimuth; one out of order is put in its place, as the
  // line through it can only be read one way as a function of azimuth.
  std::stable_sort(
      points_.begin(), points_.end(),
      [](const HorizonPoint& a, const HorizonPoint& b) { return a.Azimuth < b.Azimuth; });
  if (points_.empty()) return;
  lowest_ = highest_ = points_[0].Altitude;
  for (const HorizonPoint& p : points_) {
    lowest_ = std::min(lowest_, p.Altitude);
    highest_ = std::max(highest_, p.Altitude);
  }
}

double HorizonProfile::AltitudeAt(double azimuth_north) const {
  if (points_.empty()) return 0;
  double a = std::fmod(azimuth_north, 360.0);
  if (a < 0) a += 360.0;
  if (a <= points_.front().Azimuth) return points_.front().Altitude;
  if (a >= points_.back().Azimuth) return points_.back().Altitude;
  const auto hi = std::upper_bound(points_.begin(), points_.end(), a,
                                   [](double v, const HorizonPoint& p) { return v < p.Azimuth; });
  const auto lo = hi - 1;
  const double span = hi->Azimuth - lo->Azimuth;
  if (span <= 0) return std::max(lo->Altitude, hi->Altitude);
  return lo->Altitude + (a - lo->Azimuth) / span * (hi->Altitude - lo->Altitude);
}

}  // namespace almanac
