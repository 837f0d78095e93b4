// The events of Jupiter's four moons: transits and occultations (the moon's centre crossing
// Jupiter's limb as the Earth sees it, in front of or behind the disc), shadows on the disc and
// eclipses (the same as the Sun sees it: the shadow's centre entering or leaving the disc, the
// moon's centre entering or leaving Jupiter's shadow).
//
// The limb is Jupiter's oblate outline: a moon at X, Y (Jupiter radii, Y along the rotation
// axis) is on the disc when g = X^2 + (Y / 0.935)^2 - 1 < 0. How no event is missed: g is sampled
// every 10 minutes; each sign change between neighbouring samples holds one crossing, refined
// by Brent's method. A moon crosses the sky at most 0.0146 radii a minute (Io: 2 pi 5.9 radii in
// 1.77 days), so over one step g rises from its minimum by at most (0.146)^2 = 0.021 and a pass
// over the disc of less than one step (a grazing one) shows as a local minimum of the samples
// below 0.25: there the true minimum is found between the neighbours (golden section) and, when
// it lies on the disc, the two crossings on either side of it. Two passes of one moon are an
// orbit apart, so a step never holds more than one.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "almanac/delta_t.h"
#include "almanac/events.h"
#include "almanac/jupiter_moons.h"
#include "almanac/roots.h"
#include "almanac/track.h"

namespace almanac {

namespace {

constexpr double kStep = 10.0 / 1440;        // days between the samples
constexpr double kTolerance = 0.02 / 86400;  // days: roots to 0.02 s
constexpr double kGrazeLevel = 0.25;         // a sampled minimum below this is examined
constexpr Body kMoons[4] = {Body::kIo, Body::kEuropa, Body::kGanymede, Body::kCallisto};

using Function = std::function<double(double)>;

// The file's searches refine to kTolerance (roots.h).
double Root(const Function& f, double a, double b, double fa, double fb) {
  return BrentRoot(f, a, b, fa, fb, kTolerance);
}

// The minimum of f in [a, b] by golden section, to about a second.
double Minimum(const Function& f, double a, double b) {
  return GoldenSectionMinimum(f, a, b, 1e-5);
}

double Disc(const MoonOffset& m) {
  const double y = m.Y / kJupiterFlattening;
  return m.X * m.X + y * y - 1;
}

// One moon as the Earth (from_sun false) or the Sun sees it at the UTC Julian Day `utc`.
MoonOffset Seen(int moon, bool from_sun, double utc) {
  const JupiterMoonsView v = JupiterMoonsAt(TerrestrialTime(utc));
  return (from_sun ? v.FromSun : v.FromEarth)[static_cast<size_t>(moon)];
}

EventKind KindOf(bool from_sun, bool behind, bool entering) {
  if (from_sun) {
    if (behind) return entering ? EventKind::kEclipseStart : EventKind::kEclipseEnd;
    return entering ? EventKind::kShadowStart : EventKind::kShadowEnd;
  }
  if (behind) return entering ? EventKind::kOccultationStart : EventKind::kOccultationEnd;
  return entering ? EventKind::kTransitStart : EventKind::kTransitEnd;
}

}  // namespace

void FindJupiterMoons(const Request& r, Result& result) {
  if (!(r.To > r.From)) return;
  const int steps = std::max(1, static_cast<int>(std::ceil((r.To - r.From) / kStep)));
  std::vector<double> times(static_cast<size_t>(steps) + 1);
  std::vector<JupiterMoonsView> views(times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    times[i] = i == times.size() - 1 ? r.To : r.From + static_cast<double>(i) * kStep;
    views[i] = JupiterMoonsAt(TerrestrialTime(times[i]));
  }
  Track jupiter(Body::kJupiter, r.From, r.To), sun(Body::kSun, r.From, r.To);
  const bool profile = r.Horizon != nullptr && !r.Horizon->Empty();
  const double h0 = RisingAltitude(Body::kJupiter, 0);

  auto add = [&](double t, int moon, bool from_sun, bool entering) {
    if (t < r.From || t >= r.To) return;
    const MoonOffset m = Seen(moon, from_sun, t);
    const LocalView v = ViewFrom(r.Where, jupiter.At(t), t);
    Event e;
    e.Utc = t;
    e.Kind = KindOf(from_sun, m.Z > 0, entering);
    e.Subject = kMoons[moon];
    e.Azimuth = v.Azimuth;
    e.Altitude = v.Altitude;
    const double horizon =
        profile ? r.Horizon->AltitudeAt(std::fmod(v.Azimuth + 180.0, 360.0)) : 0.0;
    e.HasObservable = true;
    e.Observable = v.Altitude - h0 > horizon && AltitudeFrom(r.Where, sun.At(t), t) < -6;
    result.Events.push_back(e);
  };

  for (int moon = 0; moon < 4; ++moon) {
    for (bool from_sun : {false, true}) {
      const Function g = [&, moon, from_sun](double t) { return Disc(Seen(moon, from_sun, t)); };
      std::vector<double> sampled(times.size());
      for (size_t i = 0; i < times.size(); ++i)
        sampled[i] = Disc((from_sun ? views[i].FromSun : views[i].FromEarth)[moon]);
      for (size_t i = 1; i < times.size(); ++i) {
        const double a = times[i - 1], b = times[i], ga = sampled[i - 1], gb = sampled[i];
        if ((ga < 0) != (gb < 0)) add(Root(g, a, b, ga, gb), moon, from_sun, gb < 0);
        // A sampled minimum off the disc but near it: a grazing pass between the neighbours?
        if (i + 1 < times.size() && gb >= 0 && gb < kGrazeLevel && gb <= ga &&
            gb <= sampled[i + 1]) {
          const double c = times[i + 1], gc = sampled[i + 1];
          const double t_min = Minimum(g, a, c);
          const double g_min = g(t_min);
          if (g_min < 0) {
            add(Root(g, a, t_min, ga, g_min), moon, from_sun, true);
            add(Root(g, t_min, c, g_min, gc), moon, from_sun, false);
          }
        }
      }
    }
  }
}

}  // namespace almanac
