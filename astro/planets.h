// Heliocentric positions of the Earth, the planets (truncated VSOP87D series in two precisions)
// and Pluto (43-term periodic series), and their apparent geocentric places.
#pragma once

#include "astro/time.h"

namespace astro {

// Series sets of the engine. The planets carry their PlanetNumber 1 (Mercury) ... 8 (Pluto);
// the Earth has no number of its own (0 here only to address its tables).
enum class Planet : int {
  kEarth = 0,
  kMercury = 1,
  kVenus = 2,
  kMars = 3,
  kJupiter = 4,
  kSaturn = 5,
  kUranus = 6,
  kNeptune = 7,
  kPluto = 8,
};
inline constexpr int kPlanetCount = 8;  // PlanetNumber runs 1 ... kPlanetCount

// Heliocentric ecliptic spherical coordinates of the date.
struct HelioCoords {
  double L = 0;  // longitude, degrees, 0 <= L < 360
  double B = 0;  // latitude, degrees
  double R = 0;  // radius vector, AU
};

// Geometric heliocentric position of a body at the UTC Julian Day jd (no light time, aberration,
// nutation or frame correction). highPrecision chooses the long or the short series; Pluto
// ignores it. The low-precision Earth has B = 0 and R = 1 exactly.
HelioCoords HeliocentricPosition(Planet body, JulianDate jd, bool high_precision);

// Pluto from its 43-term series (J2000 ecliptic), the precision flag accepted and ignored.
HelioCoords PlutoPosition(JulianDate jd, bool high_precision = true);

// Apparent geocentric ecliptic place.
struct GeocentricCoords {
  double Lambda = 0;  // degrees; may leave 0..360 by a few tens of arcseconds
  double Beta = 0;    // degrees
  double Delta = 0;   // distance from the Earth, AU
};

// Apparent place of the Sun from the Earth's heliocentric L0, B0 (degrees), R0 (AU) and the
// nutation in longitude delta_psi (arcseconds). Delta is set to R0.
GeocentricCoords SunPosition(double L0, double B0, double R0, double delta_psi);

// Apparent place of planet `planet_number` (1 ... 8) from its heliocentric L, B, R and the Earth's
// L0, B0, R0 at jd (degrees, AU), with one light-time pass through the high-precision series
// when light_time is true, then annual aberration and nutation in longitude.
GeocentricCoords ApparentPlanetPosition(double L, double B, double R, double L0, double B0,
                                        double R0, JulianDate jd, double delta_psi,
                                        int planet_number, bool light_time);

}  // namespace astro
