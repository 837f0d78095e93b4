// The Moon's apparent geocentric position from the truncated lunar theory.
#include "astro/moon.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/moon_tables.h"
#include "astro/series_eval.h"

namespace astro {

// In: UTC Julian Day, nutation in longitude (arcseconds), precision. Out: apparent longitude
// (0 <= lambda < 360) and latitude in degrees, distance in km, horizontal parallax in degrees.
MoonCoords MoonPosition(JulianDate jd, double deltaPsi, bool highPrecision) {
  const double t = (jd - J2000) / DaysPerJulianCentury;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  // Mean elements in degrees, left unreduced.
  const double lp =
      218.3164591 + 481267.88134236 * t - 0.0013268 * t2 + t3 / 538841 - t4 / 65194000;
  const double d = 297.8502042 + 445267.1115168 * t - 0.00163 * t2 + t3 / 545868 - t4 / 113065000;
  const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
  const double mp = 134.9634114 + 477198.8676313 * t + 0.008997 * t2 + t3 / 69699 - t4 / 14712000;
  const double f = 93.2720993 + 483202.0175273 * t - 0.0034029 * t2 - t3 / 3526000 + t4 / 863310000;

  const int n = highPrecision ? 60 : 5;
  // Working arrays in whole groups of 8 lanes (64 for the 60 rows); the lanes past n are 0.
  double argA[64], argB[64], sinA[64], cosA[64], sinB[64];
  for (int i = 0; i < n; ++i) {
    const detail::MoonTermLR& row = detail::MoonTableA[i];
    argA[i] = (row.d * d + row.m * m + row.mp * mp + row.f * f) / DegreesPerRadian;
    const detail::MoonTermB& rowB = detail::MoonTableB[i];
    argB[i] = (rowB.d * d + rowB.m * m + rowB.mp * mp + rowB.f * f) / DegreesPerRadian;
  }
  // Arguments in radians; their sines and cosines in one vector pass per table.
  const int lanes = (n + 7) & ~7;
  for (int i = n; i < lanes; ++i) argA[i] = argB[i] = 0;
  detail::SinCos(argA, lanes, sinA, cosA);
  detail::Sines(argB, lanes, sinB);

  // Longitude (no eccentricity factor on rows with M).
  double sl = 0;
  for (int i = 0; i < n; ++i) sl = sl + detail::MoonTableA[i].l * sinA[i];
  // The additive terms' nine sines (high precision), taken together.
  double add[16] = {}, addSin[16];
  if (highPrecision) {
    const double a1 = 119.75 + 131.849 * t;
    const double a2 = 53.09 + 479264.29 * t;
    const double a3 = 313.45 + 481266.484 * t;
    const double args[9] = {a1, lp - f, a2, lp, a3, a1 - f, a1 + f, lp - mp, lp + mp};
    for (int i = 0; i < 9; ++i) add[i] = args[i] / DegreesPerRadian;
    detail::Sines(add, 16, addSin);
    sl = sl + 3958 * addSin[0] + 1962 * addSin[1] + 318 * addSin[2];
  }
  MoonCoords out;
  out.Lambda = lp + sl / 1000000 + deltaPsi / 3600;
  NormalizeDegrees(out.Lambda);

  // Distance and parallax.
  double sr = 0;
  for (int i = 0; i < n; ++i) sr = sr + detail::MoonTableA[i].r * cosA[i];
  out.Distance = 385000.56 + sr / 1000;
  out.Parallax = ArcSin(6378.14 / out.Distance) * DegreesPerRadian;

  // Latitude.
  double sb = 0;
  for (int i = 0; i < n; ++i) sb = sb + detail::MoonTableB[i].b * sinB[i];
  if (highPrecision) {
    sb = sb - 2235 * addSin[3] + 382 * addSin[4] + 175 * addSin[5] + 175 * addSin[6] +
         127 * addSin[7] - 115 * addSin[8];
  }
  out.Beta = sb / 1000000;
  return out;
}

}  // namespace astro
