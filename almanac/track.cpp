// Interpolated apparent places and their local horizontal coordinates.
#include "almanac/track.h"

#include <cmath>

#include "astro/angles.h"

namespace almanac {

namespace {

// Spares the searches a full theory evaluation at every instant they try. A Track computes a node
// when it is first needed and keeps it, At blends the four nodes around an instant, and the free
// functions turn that place into angles for an observer. Lookups fill the cache without locking,
// so a Track belongs to one thread at a time.
constexpr double kRad = 0.017453292519943295;
constexpr double kMargin = 2;  // days of nodes beyond each end of the range

// `value` moved by whole turns to within half a turn of `near`.
double Unwrapped(double value, double near, double turn) {
  // With turn 24, a value of 0.5 near 23.5 becomes 24.5, so blending across the wrap does not
  // average through 12.
  return value - turn * std::round((value - near) / turn);
}

}  // namespace

Track::Track(Body body, astro::JulianDate from, astro::JulianDate to)
    : body_(body), step_(body == Body::kMoon ? 0.25 : 0.5) {
  // Rounding down to a multiple of the step puts the nodes on the same grid whatever the start:
  // 98.3 becomes 98.25 for the Moon.
  origin_ = std::floor((from - kMargin) / step_) * step_;
  const auto count = static_cast<size_t>(std::ceil((to + kMargin - origin_) / step_)) + 4;
  nodes_.resize(count);
  done_.assign(count, false);
}

const ApparentPlace& Track::Node(long index) {
  if (index < 0) index = 0;
  if (index >= static_cast<long>(nodes_.size())) index = static_cast<long>(nodes_.size()) - 1;
  const auto i = static_cast<size_t>(index);
  if (!done_[i]) {
    nodes_[i] = PlaceOf(body_, origin_ + static_cast<double>(index) * step_);
    done_[i] = true;
  }
  return nodes_[i];
}

ApparentPlace Track::At(astro::JulianDate utc) {
  const double x = (utc - origin_) / step_;
  long k = static_cast<long>(std::floor(x));
  // Nodes k - 1 to k + 2 must all exist; beyond the ends, p leaves 0 to 1 and the end nodes
  // extrapolate.
  if (k < 1) k = 1;
  if (k > static_cast<long>(nodes_.size()) - 3) k = static_cast<long>(nodes_.size()) - 3;
  const double p = x - static_cast<double>(k);
  // Lagrange weights for nodes at -1, 0, 1 and 2, summing to 1; p = 0.5 gives -0.0625, 0.5625,
  // 0.5625, -0.0625.
  const double w[4] = {-p * (p - 1) * (p - 2) / 6, (p + 1) * (p - 1) * (p - 2) / 2,
                       -(p + 1) * p * (p - 2) / 2, (p + 1) * p * (p - 1) / 6};
  // These pointers stay valid while later nodes are filled, because nodes_ keeps its size after
  // construction.
  const ApparentPlace* n[4] = {&Node(k - 1), &Node(k), &Node(k + 1), &Node(k + 2)};
  ApparentPlace out;
  for (int i = 0; i < 4; ++i) {
    out.RA += w[i] * Unwrapped(n[i]->RA, n[0]->RA, 24);
    out.Lambda += w[i] * Unwrapped(n[i]->Lambda, n[0]->Lambda, 360);
    out.Dec += w[i] * n[i]->Dec;
    out.Parallax += w[i] * n[i]->Parallax;
    out.DeltaPsi += w[i] * n[i]->DeltaPsi;
    out.Epsilon += w[i] * n[i]->Epsilon;
  }
  out.RA = std::fmod(out.RA, 24.0);
  if (out.RA < 0) out.RA += 24;
  out.Lambda = std::fmod(out.Lambda, 360.0);
  if (out.Lambda < 0) out.Lambda += 360;
  return out;
}

double HourAngleFrom(const Place& place, const ApparentPlace& sky, astro::JulianDate utc) {
  const double theta = astro::SiderealTime(utc, sky.Epsilon, sky.DeltaPsi);  // UT: no Delta T
  // Hours become degrees at 15 each, and longitude is subtracted because it counts west positive.
  double h = std::fmod((theta - sky.RA) * 15.0 - place.Longitude, 360.0);
  if (h > 180) h -= 360;
  if (h <= -180) h += 360;
  return h;
}

double AltitudeFrom(const Place& place, const ApparentPlace& sky, astro::JulianDate utc) {
  const double h = HourAngleFrom(place, sky, utc) * kRad;
  const double phi = place.Latitude * kRad, d = sky.Dec * kRad;
  return std::asin(std::sin(phi) * std::sin(d) + std::cos(phi) * std::cos(d) * std::cos(h)) / kRad;
}

LocalView ViewFrom(const Place& place, const ApparentPlace& sky, astro::JulianDate utc) {
  const double h = HourAngleFrom(place, sky, utc);
  const double phi = place.Latitude * kRad, d = sky.Dec * kRad, hr = h * kRad;
  LocalView v;
  v.HourAngle = h;
  v.Altitude =
      std::asin(std::sin(phi) * std::sin(d) + std::cos(phi) * std::cos(d) * std::cos(hr)) / kRad;
  // On the meridian at latitude 47, declination 0 gives 0 (south) and declination 80 makes the
  // second argument negative, giving 180 (north).
  double a =
      std::atan2(std::sin(hr), std::cos(hr) * std::sin(phi) - std::tan(d) * std::cos(phi)) / kRad;
  if (a < 0) a += 360;
  v.Azimuth = a;
  return v;
}

Event MakeEvent(Track& track, const Place& place, double t, EventKind kind) {
  // The same t sets both the interpolated place and the sidereal time.
  const LocalView v = ViewFrom(place, track.At(t), t);
  Event e;
  e.Utc = t;
  e.Kind = kind;
  e.Subject = track.Subject();
  e.Azimuth = v.Azimuth;
  e.Altitude = v.Altitude;
  return e;
}

}  // namespace almanac
