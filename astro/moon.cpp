// The Moon's apparent geocentric position from the truncated lunar theory.
#include "astro/moon.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/moon_tables.h"
#include "astro/series_eval.h"

namespace astro {

namespace {

// The multipliers of D, M, M' and F of both tables as columns of reals, for the vector pass
// that forms the rows' arguments.
struct Multipliers {
  double A[4][64];
  double B[4][64];
};

const Multipliers& TheMultipliers() {
  static const Multipliers kColumns = [] {
    Multipliers k{};
    for (int i = 0; i < 60; ++i) {
      const detail::MoonTermLR& a = detail::kMoonTableA[i];
      const detail::MoonTermB& b = detail::kMoonTableB[i];
      k.A[0][i] = a.D, k.A[1][i] = a.M, k.A[2][i] = a.Mp, k.A[3][i] = a.F;
      k.B[0][i] = b.D, k.B[1][i] = b.M, k.B[2][i] = b.Mp, k.B[3][i] = b.F;
    }
    return k;
  }();
  return kColumns;
}

}  // namespace

// In: UTC Julian Day, nutation in longitude (arcseconds), precision. Out: apparent longitude
// (0 <= lambda < 360) and latitude in degrees, distance in km, horizontal parallax in degrees.
MoonCoords MoonPosition(JulianDate jd, double delta_psi, bool high_precision) {
  const double t = (jd - kJ2000) / kDaysPerJulianCentury;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  // Mean elements in degrees, left unreduced.
  const double lp =
      218.3164591 + 481267.88134236 * t - 0.0013268 * t2 + t3 / 538841 - t4 / 65194000;
  const double d = 297.8502042 + 445267.1115168 * t - 0.00163 * t2 + t3 / 545868 - t4 / 113065000;
  const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
  const double mp = 134.9634114 + 477198.8676313 * t + 0.008997 * t2 + t3 / 69699 - t4 / 14712000;
  const double f = 93.2720993 + 483202.0175273 * t - 0.0034029 * t2 - t3 / 3526000 + t4 / 863310000;

  const int n = high_precision ? 60 : 5;
  // Working arrays in whole groups of 8 lanes (64 for the 60 rows); the lanes past n are 0.
  const int lanes = (n + 7) & ~7;
  const Multipliers& k = TheMultipliers();
  double arg_a[64], arg_b[64], sin_a[64], cos_a[64], sin_b[64];
  // Arguments in radians (the zero multipliers past row 60 give 0), one plain loop over the
  // columns per table, then their sines and cosines in one vector pass per table.
  for (int i = 0; i < lanes; ++i)
    arg_a[i] = (k.A[0][i] * d + k.A[1][i] * m + k.A[2][i] * mp + k.A[3][i] * f) / DegreesPerRadian;
  for (int i = 0; i < lanes; ++i)
    arg_b[i] = (k.B[0][i] * d + k.B[1][i] * m + k.B[2][i] * mp + k.B[3][i] * f) / DegreesPerRadian;
  detail::SinCos(arg_a, lanes, sin_a, cos_a);
  detail::Sines(arg_b, lanes, sin_b);

  // Longitude (no eccentricity factor on rows with M).
  double sl = 0;
  for (int i = 0; i < n; ++i) sl = sl + detail::kMoonTableA[i].L * sin_a[i];
  // The additive terms' nine sines (high precision), taken together.
  double add[16] = {}, add_sin[16];
  if (high_precision) {
    const double a1 = 119.75 + 131.849 * t;
    const double a2 = 53.09 + 479264.29 * t;
    const double a3 = 313.45 + 481266.484 * t;
    const double args[9] = {a1, lp - f, a2, lp, a3, a1 - f, a1 + f, lp - mp, lp + mp};
    for (int i = 0; i < 9; ++i) add[i] = args[i] / DegreesPerRadian;
    detail::Sines(add, 16, add_sin);
    sl = sl + 3958 * add_sin[0] + 1962 * add_sin[1] + 318 * add_sin[2];
  }
  MoonCoords out;
  out.Lambda = lp + sl / 1000000 + delta_psi / 3600;
  NormalizeDegrees(out.Lambda);

  // Distance and parallax.
  double sr = 0;
  for (int i = 0; i < n; ++i) sr = sr + detail::kMoonTableA[i].R * cos_a[i];
  out.Distance = 385000.56 + sr / 1000;
  out.Parallax = ArcSin(6378.14 / out.Distance) * DegreesPerRadian;

  // Latitude.
  double sb = 0;
  for (int i = 0; i < n; ++i) sb = sb + detail::kMoonTableB[i].B * sin_b[i];
  if (high_precision) {
    sb = sb - 2235 * add_sin[3] + 382 * add_sin[4] + 175 * add_sin[5] + 175 * add_sin[6] +
         127 * add_sin[7] - 115 * add_sin[8];
  }
  out.Beta = sb / 1000000;
  return out;
}

}  // namespace astro
