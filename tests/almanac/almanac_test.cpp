// The almanac layer: delta T, event times against published and peer values, a polar day and
// night, and the crossings of a horizon profile against a brute-force scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "almanac/delta_t.h"
#include "almanac/events.h"
#include "almanac/track.h"
#include "astro/time.h"

namespace {

using almanac::Body;
using almanac::EventKind;

// UTC Julian Day of a Gregorian date and time (years after 1582).
double Utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  // The 0.000005 day taken off is 0.432 second, small beside the tolerances of 5 seconds and more
  // on the published times.
  return astro::CalendarToJulian(static_cast<int16_t>(y), static_cast<int16_t>(m),
                                 static_cast<int16_t>(d), static_cast<int16_t>(hh),
                                 static_cast<int16_t>(mm), static_cast<int16_t>(ss)) -
         0.000005;
}

// Wraps one FindEvents call over the span of the given days. The horizon is passed on as a
// pointer, so the profile must live until the call returns; null stands for no profile.
almanac::Result Find(const almanac::Place& place, double from, double days,
                     std::vector<almanac::EventGroup> groups, std::vector<Body> bodies,
                     const almanac::HorizonProfile* horizon = nullptr) {
  almanac::Request r;
  r.Where = place;
  r.From = from;
  r.To = from + days;
  r.Groups = std::move(groups);
  r.Bodies = std::move(bodies);
  r.Horizon = horizon;
  return almanac::FindEvents(r);
}

TEST(DeltaT, KnownValues) {
  struct Case {
    double Year, Seconds, Tolerance;
  };
  // Measured values (Astronomical Almanac, IERS) and the model far from them.
  const Case kCases[] = {
      {-500, 17190, 60}, {1600, 120, 5},    {1700, 9, 2},      {1800, 13.7, 1},   {1900, -2.7, 0.5},
      {1950, 29.1, 0.3}, {1980, 50.5, 0.1}, {2000, 63.8, 0.1}, {2020, 69.4, 0.1}, {2100, 203, 10},
  };
  for (const Case& c : kCases)
    EXPECT_NEAR(almanac::DeltaTSeconds(c.Year), c.Seconds, c.Tolerance) << c.Year;
}

TEST(DeltaT, NoJumpWhereTheTableEnds) {
  // The two years compared lie about a minute apart, so even a slope of several seconds a year
  // changes delta T by only about 0.00001 second; a difference above 0.05 can only come from a
  // break.
  for (double y : {1955.0, 2024.0, 2050.0}) {
    EXPECT_NEAR(almanac::DeltaTSeconds(y - 1e-6), almanac::DeltaTSeconds(y + 1e-6), 0.05) << y;
  }
}

TEST(Precession, GeneralPrecessionInLongitudeOverACentury) {
  double lon = 10, lat = 0;
  almanac::PrecessEclipticFromJ2000(lon, lat, astro::kJ2000 + astro::kDaysPerJulianCentury);
  EXPECT_NEAR(lon - 10, 5029.1 / 3600, 2.0 / 3600);
  // At J2000 itself no precession has built up, so both coordinates, here off the ecliptic, must
  // come back unchanged.
  double same_lon = 123.4, same_lat = -5.6;
  almanac::PrecessEclipticFromJ2000(same_lon, same_lat, astro::kJ2000);
  EXPECT_NEAR(same_lon, 123.4, 1e-9);
  EXPECT_NEAR(same_lat, -5.6, 1e-9);
}

// The first event of a kind and body, or 0.
double First(const almanac::Result& r, EventKind kind, Body body) {
  for (const almanac::Event& e : r.Events) {
    if (e.Kind == kind && e.Subject == body) return e.Utc;
  }
  // The published times are Julian Days around 2.45 million, so a missing event, returned as 0,
  // fails the comparison with them.
  return 0;
}

TEST(Events, PublishedAndPeerTimes) {
  // The Moon's phases as the almanac offices publish them (to the minute), and Zurich's
  // 2024-03-20 from PyEphem (pressure 0, horizon -0:34, upper limb).
  struct Case {
    double Lon, Lat, From;
    EventKind Kind;
    Body Subject;
    double Expected, ToleranceSeconds;
  };
  // Longitude counts west positive, so -8.54 is east of Greenwich. The Zurich searches start at
  // 23:00 UTC, midnight in zone +1, so that the first event of a kind is the one on 20 March.
  const Case kCases[] = {
      {0, 0, Utc(2000, 1, 15), EventKind::kFullMoon, Body::kMoon, Utc(2000, 1, 21, 4, 40), 60},
      {0, 0, Utc(2024, 3, 20), EventKind::kFullMoon, Body::kMoon, Utc(2024, 3, 25, 7, 0), 60},
      {0, 0, Utc(2024, 4, 1), EventKind::kNewMoon, Body::kMoon, Utc(2024, 4, 8, 18, 21), 60},
      {-8.54, 47.37, Utc(2024, 3, 19, 23), EventKind::kRise, Body::kSun, Utc(2024, 3, 20, 5, 28, 9),
       5},
      {-8.54, 47.37, Utc(2024, 3, 19, 23), EventKind::kSet, Body::kSun, Utc(2024, 3, 20, 17, 39, 2),
       5},
      {-8.54, 47.37, Utc(2024, 3, 19, 23), EventKind::kTransit, Body::kSun,
       Utc(2024, 3, 20, 11, 33, 9), 5},
      {-8.54, 47.37, Utc(2024, 3, 19, 23), EventKind::kRise, Body::kMoon,
       Utc(2024, 3, 20, 12, 33, 8), 5},
      {-8.54, 47.37, Utc(2024, 3, 19, 23), EventKind::kSet, Body::kMoon,
       Utc(2024, 3, 20, 3, 59, 55), 5},
      {-8.54, 47.37, Utc(2024, 3, 19, 23), EventKind::kCivilDawn, Body::kSun,
       Utc(2024, 3, 20, 4, 57, 36), 5},
  };
  for (const Case& c : kCases) {
    // Twenty days reach every expected time but are shorter than a lunar month, so a given phase
    // can occur only once.
    const almanac::Result r = Find({c.Lon, c.Lat, 0}, c.From, 20,
                                   {almanac::EventGroup::kRiseSet, almanac::EventGroup::kTwilight,
                                    almanac::EventGroup::kPhases},
                                   {Body::kSun, Body::kMoon});
    const double t = First(r, c.Kind, c.Subject);
    EXPECT_NEAR((t - c.Expected) * 86400, 0, c.ToleranceSeconds)
        << almanac::EventName(c.Kind) << " " << almanac::BodyName(c.Subject);
  }
}

TEST(Events, PolarDayAndNightHaveNoSunriseAndSayWhy) {
  const almanac::Place tromso{-18.96, 69.65, 1};
  struct Case {
    double From;
    bool AlwaysUp;
  };
  // Both starts are midnight in zone +1, so the two days searched are whole local days, one pair
  // under the midnight sun and one in the polar night.
  for (const Case c : {Case{Utc(2024, 6, 20, 23), true}, Case{Utc(2024, 12, 20, 23), false}}) {
    const almanac::Result r =
        Find(tromso, c.From, 2, {almanac::EventGroup::kRiseSet}, {Body::kSun});
    for (const almanac::Event& e : r.Events) EXPECT_EQ(e.Kind, EventKind::kTransit);
    // The Sun still crosses the meridian once a day when it stays up or down, so two days give two
    // transits; the loop above rules out any other kind.
    EXPECT_EQ(std::count_if(r.Events.begin(), r.Events.end(),
                            [](const almanac::Event& e) { return e.Kind == EventKind::kTransit; }),
              2);
    // One note is expected for each day without a rise and set, telling whether the Sun stayed up
    // or down.
    ASSERT_EQ(r.Notes.size(), 2u);
    for (const almanac::DayNote& n : r.Notes) EXPECT_EQ(n.AlwaysUp, c.AlwaysUp);
  }
  // A day that has both (the spring equinox) gets no note.
  const almanac::Result r =
      Find(tromso, Utc(2024, 3, 19, 23), 1, {almanac::EventGroup::kRiseSet}, {Body::kSun});
  EXPECT_TRUE(r.Notes.empty());
  // A rise, a transit and a set.
  EXPECT_EQ(r.Events.size(), 3u);
}

TEST(Events, RegistryHasTheFindersOfThisVersionOnly) {
  // These are EXPECT checks, so every group listed that lacks a finder is reported in one run.
  EXPECT_NE(almanac::FinderOf(almanac::EventGroup::kRiseSet), nullptr);
  EXPECT_NE(almanac::FinderOf(almanac::EventGroup::kTwilight), nullptr);
  EXPECT_NE(almanac::FinderOf(almanac::EventGroup::kPhases), nullptr);
  EXPECT_NE(almanac::FinderOf(almanac::EventGroup::kJupiter), nullptr);
  EXPECT_NE(almanac::FinderOf(almanac::EventGroup::kPhenomena), nullptr);
}

// The profile crossings against a scan of the same altitudes at one-second steps.
TEST(Horizon, CrossingsMatchABruteForceScan) {
  // A jagged profile (azimuth from the north): a hill in the east, a narrow spike at 100
  // degrees, a wall in the west; closed at 360 with the first point's altitude.
  const almanac::HorizonProfile profile({{0, 2},
                                         {60, 3},
                                         {85, 9},
                                         {95, 2},
                                         {99.5, 2},
                                         {100, 14},
                                         {100.5, 2},
                                         {120, 5},
                                         {250, 4},
                                         {265, 22},
                                         {280, 6},
                                         {360, 2}});
  const almanac::Place place{-8.54, 47.37, 1};
  const double from = Utc(2024, 3, 19, 23);
  for (Body body : {Body::kSun, Body::kMoon}) {
    const almanac::Result r =
        Find(place, from, 1, {almanac::EventGroup::kRiseSet}, {body}, &profile);
    std::vector<double> found;
    for (const almanac::Event& e : r.Events) {
      if (e.Kind == EventKind::kHorizonRise || e.Kind == EventKind::kHorizonSet)
        found.push_back(e.Utc);
    }
    almanac::Track track(body, from, from + 1);
    // Height of the body above the profile, less its rising altitude, so the sign changes at a
    // crossing. The view counts azimuth from the south and the profile from the north, hence the
    // 180 degrees.
    auto g = [&](double t) {
      const almanac::ApparentPlace sky = track.At(t);
      const almanac::LocalView v = almanac::ViewFrom(place, sky, t);
      return v.Altitude - almanac::RisingAltitude(body, sky.Parallax) -
             profile.AltitudeAt(v.Azimuth + 180);
    };
    std::vector<double> scanned;
    double previous = g(from);
    for (int s = 1; s <= 86400; ++s) {
      // Computed from s each time, so rounding errors do not add up over the 86400 steps.
      const double t = from + s / 86400.0;
      const double value = g(t);
      // Catches crossings in both directions. The time noted is the end of the step, up to a
      // second after the true crossing, which the 2-second tolerance below covers.
      if ((previous < 0) != (value < 0)) scanned.push_back(t);
      previous = value;
    }
    // The sizes must agree before the lists are compared by index; at least two crossings are
    // demanded so that two empty lists cannot pass.
    ASSERT_EQ(found.size(), scanned.size()) << almanac::BodyName(body);
    ASSERT_GE(found.size(), 2u);
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_NEAR((found[i] - scanned[i]) * 86400, 0, 2) << almanac::BodyName(body) << " " << i;
  }
}

TEST(Horizon, AFlatProfileCrossesWhereTheBodyRisesAndSets) {
  // With the profile at altitude 0 all round, the crossing condition is the same as for an
  // ordinary rise or set, so each pair must agree to 0.1 second.
  const almanac::HorizonProfile flat({{0, 0}, {360, 0}});
  const almanac::Result r = Find({-8.54, 47.37, 1}, Utc(2024, 3, 19, 23), 1,
                                 {almanac::EventGroup::kRiseSet}, {Body::kMoon}, &flat);
  EXPECT_NEAR(First(r, EventKind::kHorizonRise, Body::kMoon),
              First(r, EventKind::kRise, Body::kMoon), 0.1 / 86400);
  EXPECT_NEAR(First(r, EventKind::kHorizonSet, Body::kMoon), First(r, EventKind::kSet, Body::kMoon),
              0.1 / 86400);
}

}  // namespace
