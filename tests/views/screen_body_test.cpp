// The screen bodies and the groups of the all-bodies record they are read from:
// every body's group, and its coordinates taken from that group's fields.
#include "views/screen_body.h"

#include <gtest/gtest.h>

namespace {

using astro::Planet;
using views::EphemerisGroup;
using views::ScreenBody;

// A record whose every group holds its own values: group g has g + 0.1 in its
// first heliocentric field, g + 0.4 in its right ascension and so on, with g 100
// for the Sun, 200 for the Moon and the PlanetNumber for each planet.
astro::Ephemeris MarkedRecord() {
  astro::Ephemeris e;
  e.Sun = {100.1, 100.2, 100.3, 100.9, 100.9, 100.4, 100.5, 100.6, 100.7};
  e.Moon = {200.9, 200.9, 200.8, 200.9, 200.4, 200.5, 200.6, 200.7};
  for (int p = 1; p <= astro::kPlanetCount; ++p)
    e.Planet(p) = {p + 0.1, p + 0.2, p + 0.3, p + 0.9, p + 0.9,
                   p + 0.8, p + 0.4, p + 0.5, p + 0.6, p + 0.7};
  return e;
}

TEST(ScreenBody, EachBodyReadsItsOwnGroup) {
  struct Case {
    ScreenBody Body;
    EphemerisGroup Group;
    astro::Planet Planet;  // for the planets' groups
    double Mark;           // the group's values in MarkedRecord
  };
  const Case cases[] = {
      {ScreenBody::kMercury, EphemerisGroup::kPlanet, Planet::kMercury, 1},
      {ScreenBody::kVenus, EphemerisGroup::kPlanet, Planet::kVenus, 2},
      {ScreenBody::kSun, EphemerisGroup::kSun, Planet::kEarth, 100},
      {ScreenBody::kMars, EphemerisGroup::kPlanet, Planet::kMars, 3},
      {ScreenBody::kJupiter, EphemerisGroup::kPlanet, Planet::kJupiter, 4},
      {ScreenBody::kSaturn, EphemerisGroup::kPlanet, Planet::kSaturn, 5},
      {ScreenBody::kUranus, EphemerisGroup::kPlanet, Planet::kUranus, 6},
      {ScreenBody::kNeptune, EphemerisGroup::kPlanet, Planet::kNeptune, 7},
      {ScreenBody::kPluto, EphemerisGroup::kPlanet, Planet::kPluto, 8},
      {ScreenBody::kMoon, EphemerisGroup::kMoon, Planet::kEarth, 200},
  };
  const astro::Ephemeris e = MarkedRecord();
  for (const Case& c : cases) {
    const int n = views::BodyNumber(c.Body);
    const views::EphemerisEntry entry = views::EphemerisEntryOf(c.Body);
    EXPECT_EQ(entry.Group, c.Group) << "body " << n;
    if (c.Group == EphemerisGroup::kPlanet) {
      EXPECT_EQ(entry.Planet, c.Planet) << "body " << n;
    }

    const views::ScreenBodyCoords got = views::CoordsOf(e, c.Body);
    EXPECT_DOUBLE_EQ(got.RA, c.Mark + 0.4) << "body " << n;
    EXPECT_DOUBLE_EQ(got.Dec, c.Mark + 0.5) << "body " << n;
    EXPECT_DOUBLE_EQ(got.Azimuth, c.Mark + 0.6) << "body " << n;
    EXPECT_DOUBLE_EQ(got.Altitude, c.Mark + 0.7) << "body " << n;
    // The Moon has no heliocentric place; the Sun's number gives the Earth's.
    const bool helio = c.Group != EphemerisGroup::kMoon;
    EXPECT_DOUBLE_EQ(got.L, helio ? c.Mark + 0.1 : 0) << "body " << n;
    EXPECT_DOUBLE_EQ(got.B, helio ? c.Mark + 0.2 : 0) << "body " << n;
    EXPECT_DOUBLE_EQ(got.R, helio ? c.Mark + 0.3 : 0) << "body " << n;
    // The distance from the Earth: the Sun's is the Earth's radius vector.
    EXPECT_DOUBLE_EQ(got.Distance, c.Mark + (c.Group == EphemerisGroup::kSun ? 0.3 : 0.8))
        << "body " << n;
  }
}

}  // namespace
