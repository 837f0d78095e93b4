// The Moon's apparent geocentric position from the truncated lunar theory (60-row periodic term
// tables for longitude/distance and for latitude, plus the additive terms).
#pragma once

#include "astro/time.h"

namespace astro {

struct MoonCoords {
  double Lambda = 0;    // apparent geocentric longitude, degrees, 0 <= lambda < 360
  double Beta = 0;      // geocentric latitude, degrees
  double Distance = 0;  // Earth-Moon distance, KILOMETRES
  double Parallax = 0;  // equatorial horizontal parallax, degrees
};

// Moon at the UTC Julian Day jd with nutation in longitude delta_psi (arcseconds). High
// precision: all 60 rows and the additive terms; low precision: the first 5 rows only.
MoonCoords MoonPosition(JulianDate jd, double delta_psi, bool high_precision);

}  // namespace astro
