// The bodies of the almanac and their apparent places for an instant, computed from the engine's
// theories at TT = UTC + Delta T: only what a search needs, body by body.
#pragma once

#include <optional>
#include <string_view>

#include "astro/time.h"

namespace almanac {

// Every body an event can name. The four moons of Jupiter are named here so that their events
// fit in; their places are not computed by this layer yet.
enum class Body : int {
  kSun,
  kMoon,
  kMercury,
  kVenus,
  kMars,
  kJupiter,
  kSaturn,
  kUranus,
  kNeptune,
  kPluto,
  kIo,
  kEuropa,
  kGanymede,
  kCallisto,
};
inline constexpr int kBodyCount = 14;
// The bodies that rise and set: the Sun, the Moon, Mercury ... Pluto.
inline constexpr int kRisingBodyCount = 10;

// "Sun", "Moon", "Mercury" ... "Callisto".
std::string_view BodyName(Body body);
// The body of a name as BodyName writes it (letter case ignored), or nothing.
std::optional<Body> BodyFromName(std::string_view name);

// The apparent geocentric place of a body, of the true equator and equinox of the date.
struct ApparentPlace {
  double RA = 0;        // hours, 0 <= RA < 24
  double Dec = 0;       // degrees
  double Lambda = 0;    // apparent ecliptic longitude, degrees, 0 <= lambda < 360
  double Parallax = 0;  // equatorial horizontal parallax, degrees (the Moon's; 0 for others)
  double DeltaPsi = 0;  // nutation in longitude, arcseconds
  double Epsilon = 0;   // true obliquity, degrees
};

// The place of a rising body (Sun ... Pluto) at the UTC Julian Day `utc`; the theories are
// evaluated at TT. Pluto's series, referred to the equinox of J2000.0, is precessed to the date.
ApparentPlace PlaceOf(Body body, astro::JulianDate utc);

// Heliocentric ecliptic coordinates of J2000.0 -> those of the ecliptic and equinox of the TT
// Julian Day `tt` (IAU 1976 precession, Lieske's ecliptic angles), degrees in and out.
void PrecessEclipticFromJ2000(double& longitude, double& latitude, astro::JulianDate tt);

// Ecliptic longitude and latitude and obliquity (degrees) -> right ascension (hours, 0 <= RA <
// 24) and declination (degrees), by the quadrant-safe arc tangent.
void EclipticToEquatorial(double lambda, double beta, double epsilon, double& ra, double& dec);

}  // namespace almanac
