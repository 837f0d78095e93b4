// The finders of rise, transit and set (against the flat horizon and a profile), twilight and
// the Moon's phases, and the registry that runs them.
//
// How no event is missed. A body's hour angle grows steadily (the Moon's by 347 to 358 degrees a
// day, the others' by about 360), so each
// culmination (hour angle 0, upper; 180, lower) lies between two neighbouring samples and is
// found there by Brent's method (sampled every two hours: 28 to 30 degrees, so the hour angle is
// followed without ambiguity and each multiple of 180 degrees is bracketed alone). Between two culminations the altitude is monotonic, but for the
// shift of its extremum by the change of declination, (tan latitude - tan dec) dDec/dH: at most a
// few degrees of hour angle below 80 degrees of latitude, worth a few hundredths of a degree of
// altitude. So where a culmination passes within 1 degree of the level sought, the true extremum
// is found (golden section within 2.4 hours) and sampled too. With the hourly samples, the
// culminations and those extrema as sample points, the altitude is monotonic between neighbours:
// each crossing of a level lies alone between two samples of opposite sign and is refined there
// by Brent's method to 0.02 s. A day on which a body stays above or below its level has no sign
// change and gets no event.
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "almanac/events.h"
#include "almanac/roots.h"
#include "almanac/track.h"

namespace almanac {

namespace {

constexpr double kSampleStep = 2.0 / 24;  // days between the regular samples
constexpr double kMinute = 1.0 / 1440;
constexpr double kTolerance = 0.02 / 86400;  // days: root-finding stops within 0.02 s
constexpr double kRefraction = 34.0 / 60;

using Function = std::function<double(double)>;

// The file's searches refine to kTolerance (roots.h).
double Brent(const Function& f, double a, double b, double fa, double fb) {
  return BrentRoot(f, a, b, fa, fb, kTolerance);
}

// The maximum (sign +1) or minimum (sign -1) of f in [a, b] by golden section.
double Extremum(const Function& f, double a, double b, double sign) {
  return GoldenSectionMinimum([&](double t) { return -sign * f(t); }, a, b, 1e-6);
}

double Wrap180(double a) {
  a = std::fmod(a, 360.0);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

struct Culmination {
  double Utc;
  bool Upper;
};

// The regular samples of [from, to] (both ends included) and the culminations within.
void Culminations(Track& track, const Place& place, double from, double to,
                  std::vector<double>& samples, std::vector<Culmination>& culminations) {
  auto hour_angle = [&](double t) { return HourAngleFrom(place, track.At(t), t); };
  const int steps = std::max(1, static_cast<int>(std::ceil((to - from) / kSampleStep)));
  double previous_t = from, previous_h = hour_angle(from);
  samples.push_back(from);
  for (int i = 1; i <= steps; ++i) {
    const double t = i == steps ? to : from + i * kSampleStep;
    const double h = previous_h + Wrap180(hour_angle(t) - previous_h);  // continuous
    samples.push_back(t);
    // Each multiple of 180 degrees in (previous_h, h].
    for (double m = std::floor(previous_h / 180) + 1; m * 180 <= h; ++m) {
      const double target = m * 180, base = previous_h;
      const Function g = [&, target, base](double x) {
        return base + Wrap180(hour_angle(x) - base) - target;
      };
      const double root = Brent(g, previous_t, t, previous_h - target, h - target);
      const bool upper = static_cast<long long>(std::llround(m)) % 2 == 0;
      culminations.push_back({root, upper});
    }
    previous_t = t;
    previous_h = h;
  }
}

// The crossings of f through zero between neighbouring samples (sorted): rising (- to +) and
// setting (+ to -).
void Crossings(const Function& f, const std::vector<double>& samples,
               const std::function<void(double, bool)>& found) {
  double previous_t = samples.front(), previous_f = f(previous_t);
  for (size_t i = 1; i < samples.size(); ++i) {
    const double t = samples[i];
    if (t <= previous_t) continue;
    const double value = f(t);
    if ((previous_f < 0) != (value < 0)) {
      const double root = Brent(f, previous_t, t, previous_f, value);
      found(root, value >= 0);
    }
    previous_t = t;
    previous_f = value;
  }
}

// The samples of a level search: the regular samples and culminations, with the true extremum
// beside each culmination that passes within 1 degree of the level (f = altitude - level).
std::vector<double> LevelSamples(const Function& f, double from, double to,
                                 const std::vector<double>& hourly,
                                 const std::vector<Culmination>& culminations) {
  std::vector<double> samples = hourly;
  for (const Culmination& c : culminations) {
    samples.push_back(c.Utc);
    if (std::fabs(f(c.Utc)) < 1.0) {
      const double a = std::max(from, c.Utc - 0.1), b = std::min(to, c.Utc + 0.1);
      if (b > a) samples.push_back(Extremum(f, a, b, c.Upper ? 1 : -1));
    }
  }
  std::sort(samples.begin(), samples.end());
  return samples;
}

bool InRange(const Request& r, double t) { return t >= r.From && t < r.To; }

// The local days overlapping the range on which `body` got no rise and no set.
void AddDayNotes(const Request& r, Body body, const Function& f, Result& result,
                 const std::vector<double>& crossings) {
  const double zone = r.Where.TimeZone / 24;
  double day = std::floor(r.From + zone - 0.5) + 0.5 - zone;  // local midnight at or before From
  for (; day < r.To; day += 1) {
    const double a = std::max(day, r.From), b = std::min(day + 1, r.To);
    if (b <= a) continue;
    const bool crossed =
        std::any_of(crossings.begin(), crossings.end(), [&](double t) { return t >= a && t < b; });
    if (!crossed) result.Notes.push_back({day, body, f(a) > 0});
  }
}

// Rise, transit and set of one body, and with a profile its crossings of the profile.
void RiseSetOf(const Request& r, Body body, Result& result) {
  Track track(body, r.From, r.To);
  const Place& place = r.Where;
  std::vector<double> hourly;
  std::vector<Culmination> culminations;
  Culminations(track, place, r.From, r.To, hourly, culminations);
  for (const Culmination& c : culminations) {
    if (c.Upper && InRange(r, c.Utc))
      result.Events.push_back(MakeEvent(track, place, c.Utc, EventKind::kTransit));
  }
  const Function f = [&](double t) {
    const ApparentPlace sky = track.At(t);
    return AltitudeFrom(place, sky, t) - RisingAltitude(body, sky.Parallax);
  };
  const std::vector<double> samples = LevelSamples(f, r.From, r.To, hourly, culminations);
  std::vector<double> crossings;
  Crossings(f, samples, [&](double t, bool rising) {
    if (!InRange(r, t)) return;
    crossings.push_back(t);
    result.Events.push_back(
        MakeEvent(track, place, t, rising ? EventKind::kRise : EventKind::kSet));
  });
  AddDayNotes(r, body, f, result, crossings);

  if (r.Horizon == nullptr || r.Horizon->Empty()) return;
  // The profile: f less the profile's altitude under the body. Where the body's altitude (less
  // h0) comes within the profile's span, it is sampled every minute and at each time its azimuth
  // passes a point of the profile, so that between neighbouring samples the profile is one
  // straight piece and the difference has no hidden pair of crossings.
  const HorizonProfile& profile = *r.Horizon;
  auto azimuth_north = [&](double t) {
    return std::fmod(ViewFrom(place, track.At(t), t).Azimuth + 180.0, 360.0);
  };
  const Function g = [&](double t) { return f(t) - profile.AltitudeAt(azimuth_north(t)); };
  std::vector<double> fine;
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    const double a = samples[i], b = samples[i + 1];
    if (b <= a) continue;
    const double fa = f(a), fb = f(b);
    fine.push_back(a);
    if (std::max(fa, fb) < profile.Lowest() - 0.01 || std::min(fa, fb) > profile.Highest() + 0.01)
      continue;
    const int steps = std::max(1, static_cast<int>(std::ceil((b - a) / kMinute)));
    double previous_t = a, previous_az = azimuth_north(a);
    for (int k = 1; k <= steps; ++k) {
      const double t = k == steps ? b : a + (b - a) * k / steps;
      const double az = azimuth_north(t);
      // The profile points between the two azimuths (the shorter way round).
      const double turn = Wrap180(az - previous_az);
      for (const HorizonPoint& p : profile.Points()) {
        const double along = Wrap180(p.Azimuth - previous_az);
        if (turn != 0 && along / turn > 0 && along / turn < 1)
          fine.push_back(previous_t + (t - previous_t) * along / turn);
      }
      if (k < steps) fine.push_back(t);
      previous_t = t;
      previous_az = az;
    }
  }
  fine.push_back(samples.back());
  std::sort(fine.begin(), fine.end());
  Crossings(g, fine, [&](double t, bool rising) {
    if (InRange(r, t))
      result.Events.push_back(
          MakeEvent(track, place, t, rising ? EventKind::kHorizonRise : EventKind::kHorizonSet));
  });
}

}  // namespace

double RisingAltitude(Body body, double parallax_degrees) {
  if (body == Body::kSun) return -50.0 / 60;
  if (body == Body::kMoon) return 0.7275 * parallax_degrees - kRefraction;
  return -kRefraction;
}

void FindRiseSet(const Request& r, Result& result) {
  for (Body body : r.Bodies) {
    if (static_cast<int>(body) < kRisingBodyCount) RiseSetOf(r, body, result);
  }
}

void FindTwilight(const Request& r, Result& result) {
  Track track(Body::kSun, r.From, r.To);
  std::vector<double> hourly;
  std::vector<Culmination> culminations;
  Culminations(track, r.Where, r.From, r.To, hourly, culminations);
  struct Level {
    double Altitude;
    EventKind Dawn, Dusk;
  };
  static constexpr Level kLevels[] = {
      {-6, EventKind::kCivilDawn, EventKind::kCivilDusk},
      {-12, EventKind::kNauticalDawn, EventKind::kNauticalDusk},
      {-18, EventKind::kAstronomicalDawn, EventKind::kAstronomicalDusk},
  };
  for (const Level& level : kLevels) {
    const Function f = [&](double t) {
      return AltitudeFrom(r.Where, track.At(t), t) - level.Altitude;
    };
    const std::vector<double> samples = LevelSamples(f, r.From, r.To, hourly, culminations);
    Crossings(f, samples, [&](double t, bool rising) {
      if (InRange(r, t))
        result.Events.push_back(MakeEvent(track, r.Where, t, rising ? level.Dawn : level.Dusk));
    });
  }
}

// The elongation in longitude of the Moon from the Sun grows by 10 to 15 degrees a day: sampled
// daily, each quarter (a multiple of 90 degrees) lies alone between two samples.
void FindPhases(const Request& r, Result& result) {
  Track moon(Body::kMoon, r.From, r.To), sun(Body::kSun, r.From, r.To);
  auto elongation = [&](double t) { return moon.At(t).Lambda - sun.At(t).Lambda; };
  static constexpr EventKind kKinds[4] = {EventKind::kNewMoon, EventKind::kFirstQuarter,
                                          EventKind::kFullMoon, EventKind::kLastQuarter};
  const int steps = std::max(1, static_cast<int>(std::ceil(r.To - r.From)));
  double previous_t = r.From, previous_d = elongation(r.From);
  for (int i = 1; i <= steps; ++i) {
    const double t = i == steps ? r.To : r.From + i;
    const double d = previous_d + Wrap180(elongation(t) - previous_d);
    for (double m = std::floor(previous_d / 90) + 1; m * 90 <= d; ++m) {
      const double target = m * 90, base = previous_d;
      const Function g = [&, target, base](double x) {
        return base + Wrap180(elongation(x) - base) - target;
      };
      const double root = Brent(g, previous_t, t, previous_d - target, d - target);
      if (!InRange(r, root)) continue;
      const auto quarter = static_cast<size_t>(((std::llround(m) % 4) + 4) % 4);
      result.Events.push_back(MakeEvent(moon, r.Where, root, kKinds[quarter]));
    }
    previous_t = t;
    previous_d = d;
  }
}

Finder FinderOf(EventGroup group) {
  // The registry: one finder per group; the groups without one are not built yet.
  static constexpr Finder kFinders[kEventGroupCount] = {FindRiseSet, FindTwilight, FindPhases,
                                                        FindJupiterMoons, FindPhenomena};
  return kFinders[static_cast<int>(group)];
}

Result FindEvents(const Request& request) {
  Result result;
  for (EventGroup group : request.Groups) {
    if (const Finder finder = FinderOf(group)) finder(request, result);
  }
  std::sort(result.Events.begin(), result.Events.end(), [](const Event& a, const Event& b) {
    return std::make_tuple(a.Utc, static_cast<int>(a.Kind), static_cast<int>(a.Subject)) <
           std::make_tuple(b.Utc, static_cast<int>(b.Kind), static_cast<int>(b.Subject));
  });
  std::stable_sort(
      result.Notes.begin(), result.Notes.end(),
      [](const DayNote& a, const DayNote& b) { return a.LocalMidnightUtc < b.LocalMidnightUtc; });
  return result;
}

}  // namespace almanac
