// The finder of the planets' phenomena: conjunctions of two bodies at their least geocentric
// separation, oppositions of Mars ... Pluto, greatest elongations of Mercury and Venus.
//
// Every search samples a function of time at a fixed step over the range (and a step beyond
// each end, so that an event near an end is bracketed too), then refines what it bracketed:
//
// - Conjunctions: the angular separation of two apparent geocentric places. Between two
//   neighbouring local maxima it has one minimum, so a sample lower than both its neighbours
//   brackets that minimum within those neighbours as long as a minimum and the next maximum are
//   several steps apart. With the Moon they are half a synodic period of the pair apart (about
//   two weeks) and the Moon moves about 13 degrees a day: sampled every 3 hours (under 2
//   degrees a step). Two planets come no closer than the stationary points of their loops
//   allow (weeks apart even for Mercury): sampled every 12 hours. The minimum is then found by
//   golden section to 0.01 s; a conjunction is reported when the least separation is below the
//   request's limit. The Sun takes no part: its conjunctions with the planets are not seen,
//   and the greatest elongations and oppositions are its phenomena here.
// - Oppositions: the apparent longitude of the planet less the Sun's. It decreases for every
//   planet beyond the Earth (the Sun moves faster in longitude than any of them does forward),
//   by under 1.5 degrees a day: sampled daily, the difference followed without ambiguity, each
//   crossing of 180 degrees bracketed alone and refined by Brent's method to 0.01 s.
// - Greatest elongations: the angular distance of Mercury or Venus from the Sun. Its maxima
//   are weeks apart from the minima (the conjunctions): sampled daily, a maximum bracketed as
//   above and found by golden section; east (an evening sky) when the planet's longitude
//   exceeds the Sun's.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "almanac/events.h"
#include "almanac/roots.h"
#include "almanac/track.h"

namespace almanac {

namespace {

constexpr double kRad = 0.017453292519943295;
constexpr double kTolerance = 0.01 / 86400;  // days
constexpr double kMoonPairStep = 3.0 / 24;   // days
constexpr double kPlanetPairStep = 0.5;      // days
constexpr double kDailyStep = 1.0;           // days

using Function = std::function<double(double)>;

double Wrap180(double a) {
  a = std::fmod(a, 360.0);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

// The angle between two places of the sky (RA hours, Dec degrees), in degrees: from the cross
// and dot products, exact at small and large angles alike.
double Separation(const ApparentPlace& p, const ApparentPlace& q) {
  const double a1 = p.RA * 15 * kRad, d1 = p.Dec * kRad, a2 = q.RA * 15 * kRad, d2 = q.Dec * kRad;
  const double x1 = std::cos(d1) * std::cos(a1), y1 = std::cos(d1) * std::sin(a1),
               z1 = std::sin(d1);
  const double x2 = std::cos(d2) * std::cos(a2), y2 = std::cos(d2) * std::sin(a2),
               z2 = std::sin(d2);
  const double cx = y1 * z2 - z1 * y2, cy = z1 * x2 - x1 * z2, cz = x1 * y2 - y1 * x2;
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), x1 * x2 + y1 * y2 + z1 * z2) / kRad;
}

double Root(const Function& f, double a, double b, double fa, double fb);

// The minimum of f in [a, b] (f unimodal there): golden section to within a minute, then the
// root of the central difference f(t + h) - f(t - h) with h = 1 minute. Near a flat minimum
// (a slow pair, a greatest elongation) the values differ by less than their rounding long
// before the time is known to a second; the difference of values a minute apart still has a
// clear sign there.
double Minimum(const Function& f, double a, double b) {
  constexpr double kH = 1.0 / 1440;
  // The minimum lies within h/2 of the middle: 2h either side the difference has its sign.
  const double m = GoldenSectionMinimum(f, a, b, kH);
  const Function slope = [&](double t) { return f(t + kH) - f(t - kH); };
  const double lo = m - 2 * kH, hi = m + 2 * kH, slope_lo = slope(lo), slope_hi = slope(hi);
  if (slope_lo >= 0 || slope_hi <= 0) return m;
  return Root(slope, lo, hi, slope_lo, slope_hi);
}

// The file's searches refine to kTolerance (roots.h).
double Root(const Function& f, double a, double b, double fa, double fb) {
  return BrentRoot(f, a, b, fa, fb, kTolerance);
}

// Each local minimum of f found from samples `step` apart over [from - step, to + step].
void Minima(const Function& f, double from, double to, double step,
            const std::function<void(double)>& found) {
  const auto count = static_cast<long>(std::ceil((to - from) / step)) + 2;
  double t0 = from - step, f0 = f(t0);
  double t1 = from, f1 = f(t1);
  for (long i = 1; i <= count; ++i) {
    const double t2 = from + static_cast<double>(i) * step, f2 = f(t2);
    if (f1 < f0 && f1 <= f2) found(Minimum(f, t0, t2));
    t0 = t1;
    f0 = f1;
    t1 = t2;
    f1 = f2;
  }
}

bool InRange(const Request& r, double t) { return t >= r.From && t < r.To; }

bool Wanted(const Request& r, Body body) {
  return std::find(r.Bodies.begin(), r.Bodies.end(), body) != r.Bodies.end();
}

}  // namespace

void FindPhenomena(const Request& r, Result& result) {
  // One track per body, shared by every search that needs it.
  std::map<Body, std::unique_ptr<Track>> tracks;
  auto track = [&](Body body) -> Track& {
    std::unique_ptr<Track>& t = tracks[body];
    if (!t) t = std::make_unique<Track>(body, r.From, r.To);
    return *t;
  };

  // Conjunctions of the Moon, the planets and Pluto, two by two; the first body in the order of
  // the bodies' list (the Moon first) is the event's, the other its Other.
  for (int i = static_cast<int>(Body::kMoon); i < kRisingBodyCount; ++i) {
    const auto first = static_cast<Body>(i);
    if (!Wanted(r, first)) continue;
    for (int j = i + 1; j < kRisingBodyCount; ++j) {
      const auto second = static_cast<Body>(j);
      if (!Wanted(r, second)) continue;
      Track& a = track(first);
      Track& b = track(second);
      const Function separation = [&](double t) { return Separation(a.At(t), b.At(t)); };
      const double step = first == Body::kMoon ? kMoonPairStep : kPlanetPairStep;
      Minima(separation, r.From, r.To, step, [&](double t) {
        if (!InRange(r, t) || separation(t) >= r.Separation) return;
        Event e = MakeEvent(a, r.Where, t, EventKind::kConjunction);
        e.HasOther = true;
        e.Other = second;
        result.Events.push_back(e);
      });
    }
  }

  // Oppositions: longitude less the Sun's through 180 degrees (it only decreases).
  for (int i = static_cast<int>(Body::kMars); i < kRisingBodyCount; ++i) {
    const auto body = static_cast<Body>(i);
    if (!Wanted(r, body)) continue;
    Track& planet = track(body);
    Track& sun = track(Body::kSun);
    auto difference = [&](double t) { return planet.At(t).Lambda - sun.At(t).Lambda; };
    const auto count = static_cast<long>(std::ceil((r.To - r.From) / kDailyStep)) + 1;
    double previous_t = r.From - kDailyStep, previous_d = Wrap180(difference(previous_t) - 180);
    for (long k = 0; k <= count; ++k) {
      const double t = r.From + static_cast<double>(k) * kDailyStep;
      const double d = Wrap180(difference(t) - 180);
      // A crossing of 180 (not of 0, where the wrapped value jumps by a whole turn).
      if ((previous_d < 0) != (d < 0) && std::fabs(d - previous_d) < 90) {
        const Function g = [&](double x) { return Wrap180(difference(x) - 180); };
        const double root = Root(g, previous_t, t, previous_d, d);
        if (InRange(r, root))
          result.Events.push_back(MakeEvent(planet, r.Where, root, EventKind::kOpposition));
      }
      previous_t = t;
      previous_d = d;
    }
  }

  // Greatest elongations of Mercury and Venus: the maxima of their distance from the Sun.
  for (Body body : {Body::kMercury, Body::kVenus}) {
    if (!Wanted(r, body)) continue;
    Track& planet = track(body);
    Track& sun = track(Body::kSun);
    const Function negative = [&](double t) { return -Separation(planet.At(t), sun.At(t)); };
    Minima(negative, r.From, r.To, kDailyStep, [&](double t) {
      if (!InRange(r, t)) return;
      const bool east = Wrap180(planet.At(t).Lambda - sun.At(t).Lambda) > 0;
      result.Events.push_back(MakeEvent(
          planet, r.Where, t,
          east ? EventKind::kGreatestElongationEast : EventKind::kGreatestElongationWest));
    });
  }
}

}  // namespace almanac
