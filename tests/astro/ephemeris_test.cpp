// The all-bodies computation: normalisation of the instant, texts, precision and the reference
// instant.
#include "astro/ephemeris.h"

#include <gtest/gtest.h>

#include "astro/angles.h"

namespace {

using namespace astro;

// Field types match the 16-bit references ComputeEphemeris takes, so it can write the normalised
// values straight back.
struct Instant {
  int16_t Y, Mo, D, H, Mi, S;
};

// Takes the instant by reference on purpose: the tests look at the caller's fields after the call.
Ephemeris Compute(Instant& i, double lon, double lat, double zone, bool high) {
  Ephemeris e;
  ComputeEphemeris(i.Y, i.Mo, i.D, i.H, i.Mi, i.S, lon, lat, zone, high, e);
  return e;
}

TEST(ComputeEphemeris, ReferenceInstantInHighPrecision) {
  // 13:00 in zone 1 is 12:00 UTC, Julian date 2451545.0. The longitude is negative because the
  // place lies east of Greenwich.
  Instant i{2000, 1, 1, 13, 0, 0};
  const Ephemeris e = Compute(i, -8.21, 47.42, 1, true);
  // The expected instant lies 0.000005 day, about 0.43 seconds, after the exact noon value; the
  // tolerance is tight enough to notice if that offset changes.
  EXPECT_NEAR(e.Instant, 2451545.000005, 1e-9);
  EXPECT_NEAR(e.SiderealHours, 18.69726, 5e-6);
  EXPECT_NEAR(e.Sun.Lambda, 280.36827, 5e-6);
  EXPECT_NEAR(e.Sun.RA, 18.75185, 5e-6);
  EXPECT_NEAR(e.Sun.Dec, -23.03253, 5e-6);
  EXPECT_NEAR(e.Sun.Azimuth, 7.20304, 5e-6);
  EXPECT_NEAR(e.Sun.Altitude, 19.23320, 5e-6);
  EXPECT_NEAR(e.Sun.EarthR, 0.983328, 5e-7);
  // The Moon's longitude and latitude (and so its RA, Dec, azimuth, altitude) are those of the
  // published tables; the distance is the printed figure.
  EXPECT_NEAR(e.Moon.Distance, 402444.8, 0.05);
  EXPECT_NEAR(e.Moon.RA, 14.82958, 5e-6);
  EXPECT_NEAR(e.Moon.Lambda, 223.3148836, 5e-7);
  EXPECT_NEAR(e.Moon.Beta, 5.1712791, 5e-7);
  EXPECT_NEAR(e.Moon.Dec, -10.8975307, 5e-7);
  EXPECT_NEAR(e.Moon.Azimuth, 64.9804913, 5e-7);
  EXPECT_NEAR(e.Moon.Altitude, 7.3915836, 5e-7);
  const BodyPosition& j = e.Planet(Planet::kJupiter);
  EXPECT_NEAR(j.Lambda, 25.25319, 5e-6);
  EXPECT_NEAR(j.Beta, -1.26219, 5e-6);
  EXPECT_NEAR(j.Delta, 4.621191, 5e-7);
  EXPECT_NEAR(j.RA, 1.59120, 5e-6);
  EXPECT_NEAR(j.Dec, 8.59430, 5e-6);
  EXPECT_NEAR(j.Azimuth, 260.36999, 5e-6);
  EXPECT_NEAR(j.Altitude, 2.83218, 5e-6);
  // Day and month are padded with blanks to a fixed width, while the times are padded with zeros.
  EXPECT_EQ(e.LocalDate, " 1.  1 2000");
  EXPECT_EQ(e.LocalTime, "13:00:00");
  EXPECT_EQ(e.UtcDate, " 1.  1 2000");
  EXPECT_EQ(e.UtcTime, "12:00:00");
  // Holds for every planet: heliocentric longitude reduced to one turn and a plausible distance
  // from the Earth.
  for (int p = 1; p <= kPlanetCount; ++p) {
    EXPECT_GE(e.Planet(p).L, 0);
    EXPECT_LT(e.Planet(p).L, 360);
    EXPECT_GT(e.Planet(p).Delta, 0.2);
  }
}

TEST(ComputeEphemeris, NormalisesTheCallersFields) {
  // Minute 1460 is 24 hours and 20 minutes, what a 1440-minute step leaves when added to minute
  // 20. It must carry through the hour into the day, giving 2 January, 00:20.
  Instant i{1996, 1, 1, 0, 1460, 0};
  const Ephemeris e = Compute(i, 0, 0, 0, false);
  EXPECT_EQ(i.Y, 1996);
  EXPECT_EQ(i.Mo, 1);
  EXPECT_EQ(i.D, 2);
  EXPECT_EQ(i.H, 0);
  EXPECT_EQ(i.Mi, 20);
  EXPECT_EQ(i.S, 0);
  EXPECT_EQ(e.LocalDate, " 2.  1 1996");
  EXPECT_EQ(e.LocalTime, "00:20:00");
}

TEST(ComputeEphemeris, TimeZoneGivesTheUtcInstantAndTexts) {
  // Half past midnight minus one hour falls on the previous day, so the UTC texts must change the
  // date as well as the hour.
  Instant i{1996, 3, 5, 0, 30, 0};
  const Ephemeris e = Compute(i, 0, 0, 1, false);
  EXPECT_EQ(e.UtcDate, " 4.  3 1996");
  EXPECT_EQ(e.UtcTime, "23:30:00");
  EXPECT_EQ(e.LocalDate, " 5.  3 1996");
  EXPECT_EQ(e.LocalTime, "00:30:00");
  // The Julian instant is built from UTC, not from the local fields.
  EXPECT_NEAR(e.Instant, CalendarToJulian(1996, 3, 4, 23, 30, 0), 1e-9);
}

TEST(ComputeEphemeris, LowPrecisionPutsTheEarthAtOneAU) {
  Instant i{1992, 12, 20, 0, 0, 0};
  const Ephemeris e = Compute(i, 0, 0, 0, false);
  EXPECT_EQ(e.Sun.EarthB, 0);
  EXPECT_EQ(e.Sun.EarthR, 1);
  // Venus' distance is then measured from an Earth at 1 AU, without light time.
  const BodyPosition& v = e.Planet(Planet::kVenus);
  // Repeats the geocentric step with the Earth's latitude 0 and distance 1 passed as literals;
  // agreement shows that the full computation used these and not a more exact Earth.
  const GeocentricCoords g =
      ApparentPlanetPosition(v.L, v.B, v.R, e.Sun.EarthL, 0, 1, e.Instant,
                             NutationAndObliquity(e.Instant).DeltaPsi, 2, false);
  EXPECT_NEAR(v.Delta, g.Delta, 1e-14);
  EXPECT_NEAR(v.Lambda, g.Lambda, 1e-12);
  // The heliocentric values in the record are those of the instant itself.
  const HelioCoords h = HeliocentricPosition(Planet::kVenus, e.Instant, false);
  // Exact equality is meant: the same function with the same arguments must give the same bits.
  EXPECT_EQ(v.L, h.L);
}

TEST(ComputeEphemeris, HighPrecisionReportsTheHeliocentricPlaceWithoutLightTime) {
  Instant i{1992, 12, 20, 0, 0, 0};
  const Ephemeris e = Compute(i, 0, 0, 0, true);
  const HelioCoords h = HeliocentricPosition(Planet::kSaturn, e.Instant, true);
  // The record keeps the position at the instant itself. A light-time correction belongs to the
  // geocentric values only, and would make this exact comparison fail if it leaked into L.
  EXPECT_EQ(e.Planet(Planet::kSaturn).L, h.L);
  EXPECT_NEAR(e.Planet(Planet::kSaturn).L, 319.31826, 5e-6);
}

TEST(ComputeSunAndJupiter, LeavesTheOtherBodiesAlone) {
  Instant first{2000, 1, 1, 13, 0, 0};
  Ephemeris e;
  ComputeEphemeris(first.Y, first.Mo, first.D, first.H, first.Mi, first.S, -8.21, 47.42, 1, true,
                   e);
  // A full copy of the record, the yardstick for what the partial update may and may not change.
  const Ephemeris before = e;
  // 12 hours plus 600 minutes is 22:00, so this also shows that the partial computation normalises
  // the caller's fields.
  Instant later{2000, 1, 1, 12, 600, 0};  // 22:00 local
  ComputeSunAndJupiter(later.Y, later.Mo, later.D, later.H, later.Mi, later.S, -8.21, 47.42, 1,
                       false, e);
  EXPECT_EQ(later.H, 22);
  EXPECT_EQ(later.Mi, 0);
  EXPECT_EQ(e.LocalTime, "22:00:00");
  EXPECT_EQ(e.UtcTime, "21:00:00");
  EXPECT_NE(e.Instant, before.Instant);
  EXPECT_NE(e.SiderealHours, before.SiderealHours);
  EXPECT_NE(e.Sun.Azimuth, before.Sun.Azimuth);
  EXPECT_EQ(e.Sun.EarthR, 1);  // low precision
  EXPECT_NE(e.Planet(Planet::kJupiter).Azimuth, before.Planet(Planet::kJupiter).Azimuth);
  // Exact comparisons, because these values must not be recomputed at all. The Moon and the other
  // planets thus still belong to the earlier instant, even though the texts and sidereal time have
  // moved on.
  EXPECT_EQ(e.Moon.Lambda, before.Moon.Lambda);
  EXPECT_EQ(e.Moon.Azimuth, before.Moon.Azimuth);
  for (int p = 1; p <= kPlanetCount; ++p) {
    // Jupiter is the one planet that is recomputed, so it is left out of the unchanged check.
    if (p == static_cast<int>(Planet::kJupiter)) continue;
    EXPECT_EQ(e.Planet(p).L, before.Planet(p).L) << p;
    EXPECT_EQ(e.Planet(p).Azimuth, before.Planet(p).Azimuth) << p;
  }
  // The Sun and Jupiter equal what the full computation gives for the same instant.
  Instant again{2000, 1, 1, 22, 0, 0};
  Ephemeris full;
  // Uses low precision like the partial call above; with different precision the two results could
  // not be compared this closely.
  ComputeEphemeris(again.Y, again.Mo, again.D, again.H, again.Mi, again.S, -8.21, 47.42, 1, false,
                   full);
  // (Two bodies or ten at a time may take their sines from different vector widths: an ulp.)
  EXPECT_NEAR(e.Sun.Altitude, full.Sun.Altitude, 1e-12);
  EXPECT_NEAR(e.Planet(Planet::kJupiter).Altitude, full.Planet(Planet::kJupiter).Altitude, 1e-12);
}

}  // namespace
