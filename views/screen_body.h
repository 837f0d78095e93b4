// The bodies as the screens number them, and where each one's coordinates are
// found in the all-bodies record.
//
// The numbers are those of the body symbols, the legend rows, Sky.BodyColour and
// the symbol layer's tables. Number 3 is the Sun in the geocentric views and
// tables and the Earth in the heliocentric ones; both are drawn with symbol 3,
// and both are read from the record's Sun group (the Earth's heliocentric
// coordinates are kept there).
#pragma once

#include <cstdint>

#include "astro/ephemeris.h"
#include "astro/planets.h"

namespace views {

enum class ScreenBody : int {
  kMercury = 1,
  kVenus = 2,
  kSun = 3,
  kEarth = 3,  // the heliocentric view's name for number 3
  kMars = 4,
  kJupiter = 5,
  kSaturn = 6,
  kUranus = 7,
  kNeptune = 8,
  kPluto = 9,  // the last body of the heliocentric view
  kMoon = 10,  // the last body of the geocentric views
};

// The body's number, the index of its entry in the body tables.
constexpr int BodyNumber(ScreenBody body) { return static_cast<int>(body); }

// The group of astro::Ephemeris that holds a screen body's coordinates.
enum class EphemerisGroup : std::uint8_t { kSun, kMoon, kPlanet };
struct EphemerisEntry {
  EphemerisGroup Group = EphemerisGroup::kSun;
  astro::Planet Planet = astro::Planet::kEarth;  // the planet's group (kPlanet only)
  friend bool operator==(const EphemerisEntry&, const EphemerisEntry&) = default;
};

// Body 3 -> the Sun group, body 10 -> the Moon group, the others -> the group of
// their planet (Mercury, Venus as numbered; Mars ... Pluto one number lower).
EphemerisEntry EphemerisEntryOf(ScreenBody body);

// A screen body's coordinates as the views and tables read them.
struct ScreenBodyCoords {
  double L = 0, B = 0, R = 0;  // heliocentric (body 3: the Earth's; the Moon: 0)
  double RA = 0, Dec = 0;      // hours, degrees
  double Azimuth = 0, Altitude = 0;
  double Distance = 0;  // from the Earth: AU (body 3: the Sun's), the Moon's in km
};

// The coordinates of `body` in `eph`, read from its EphemerisEntryOf.
ScreenBodyCoords CoordsOf(const astro::Ephemeris& eph, ScreenBody body);

}  // namespace views
