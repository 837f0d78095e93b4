// Heliocentric positions of the Earth and the planets from the truncated VSOP87D series, Pluto
// from its periodic series, and the apparent geocentric places of the Sun and the planets.
#include "astro/planets.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/batch.h"
#include "astro/planets_internal.h"
#include "astro/series_eval.h"

namespace astro {

namespace detail {

// In: one body's series set, tau. Out: the sum of each of its 18 series, each series' terms added
// in table order (the series advance side by side, rank by rank).
void SumVsopSeries(const VsopSeriesSet& set, double tau, bool scalar, double sums[18]) {
  // The longest set (Saturn, high precision) has 529 terms, padded to 536 with zero terms.
  double values[536];
  if (scalar)
    EvaluateTermsScalar(set.A, set.B, set.C, set.PaddedCount, tau, values);
  else
    EvaluateTerms(set.A, set.B, set.C, set.PaddedCount, tau, values);
  double acc[24] = {};
  AccumulateRanks(values, set.Active, set.RankCount, acc);
  for (int j = 0; j < 18; ++j) sums[set.Order[j]] = acc[j];
}

// In: set, series s, term i < Counts[s]. Out: that term, found in the rank-by-rank storage.
VsopTerm SeriesTerm(const VsopSeriesSet& set, int s, int i) {
  int j = 0;
  while (set.Order[j] != s) ++j;
  int k = j;
  for (int r = 0; r < i; ++r) k += set.Active[r];
  return VsopTerm{set.A[k], set.B[k], set.C[k]};
}

namespace {
// X0 + X1 tau + ... + X5 tau^5 in the order of the power summation.
double PowerSum(const double* x, double tau) {
  const double t2 = tau * tau;
  return x[0] + x[1] * tau + x[2] * t2 + x[3] * t2 * tau + x[4] * t2 * t2 + x[5] * t2 * t2 * tau;
}
}  // namespace

namespace {

// The powers of tau and the units: L (degrees, reduced), B (degrees), R (AU) from the 18 sums.
HelioCoords FromSums(const double sums[18], double tau) {
  HelioCoords out;
  out.L = PowerSum(sums, tau) * DegreesPerRadian;
  NormalizeDegrees(out.L);
  out.B = PowerSum(sums + 6, tau) * DegreesPerRadian;
  out.R = PowerSum(sums + 12, tau);
  return out;
}

// The low-precision Earth series have no latitude or radius terms: the Earth sits in the ecliptic
// at exactly 1 AU.
void FixLowPrecisionEarth(Planet body, bool high_precision, HelioCoords& p) {
  if (body == Planet::kEarth && !high_precision) {
    p.B = 0;
    p.R = 1;
  }
}

}  // namespace

// In: series set, tau. Out: L in degrees (0 <= L < 360), B in degrees, R in AU.
HelioCoords EvaluateVsop(const VsopSeriesSet& set, double tau, bool scalar) {
  double sums[18];
  SumVsopSeries(set, tau, scalar, sums);
  return FromSums(sums, tau);
}

// In: n bodies with their instants, precision. Out: their heliocentric positions.
void HeliocentricPositionMany(const Planet* bodies, const JulianDate* jd, int n,
                              bool high_precision, HelioCoords* out) {
  int pending = -1;  // a series body waiting for a partner
  double values_a[536], values_b[536];
  for (int i = 0; i < n; ++i) {
    if (bodies[i] == Planet::kPluto) {
      out[i] = PlutoPosition(jd[i], high_precision);
      continue;
    }
    if (pending < 0) {
      pending = i;
      continue;
    }
    // Two series bodies: evaluate both, sum them side by side.
    const int a = pending, b = i;
    pending = -1;
    const VsopSeriesSet& sa = (high_precision ? kVsopHigh : kVsopLow)[static_cast<int>(bodies[a])];
    const VsopSeriesSet& sb = (high_precision ? kVsopHigh : kVsopLow)[static_cast<int>(bodies[b])];
    const double ta = (jd[a] - kJ2000) / kDaysPerJulianMillennium;
    const double tb = (jd[b] - kJ2000) / kDaysPerJulianMillennium;
    EvaluateTerms(sa.A, sa.B, sa.C, sa.PaddedCount, ta, values_a);
    EvaluateTerms(sb.A, sb.B, sb.C, sb.PaddedCount, tb, values_b);
    double acc_a[24] = {}, acc_b[24] = {};
    AccumulateRanksPair(values_a, sa.Active, sa.RankCount, acc_a, values_b, sb.Active, sb.RankCount,
                        acc_b);
    double sums_a[18], sums_b[18];
    for (int j = 0; j < 18; ++j) {
      sums_a[sa.Order[j]] = acc_a[j];
      sums_b[sb.Order[j]] = acc_b[j];
    }
    out[a] = FromSums(sums_a, ta);
    out[b] = FromSums(sums_b, tb);
    FixLowPrecisionEarth(bodies[a], high_precision, out[a]);
    FixLowPrecisionEarth(bodies[b], high_precision, out[b]);
  }
  if (pending >= 0)
    out[pending] = HeliocentricPosition(bodies[pending], jd[pending], high_precision);
}

}  // namespace detail

// In: body, UTC Julian Day, precision. Out: heliocentric L, B (degrees), R (AU) of the date.
HelioCoords HeliocentricPosition(Planet body, JulianDate jd, bool high_precision) {
  if (body == Planet::kPluto) return PlutoPosition(jd, high_precision);
  const int index = static_cast<int>(body);
  const double tau = (jd - kJ2000) / kDaysPerJulianMillennium;
  const detail::VsopSeriesSet& set =
      high_precision ? detail::kVsopHigh[index] : detail::kVsopLow[index];
  HelioCoords out = detail::EvaluateVsop(set, tau, false);
  detail::FixLowPrecisionEarth(body, high_precision, out);
  return out;
}

namespace detail {

const PlutoTerm kPlutoTerms[kPlutoTermCount] = {
    {0, 0, 1, -19798886, 19848454, -5453098, -14974876, 66867334, 68955876},
    {0, 0, 2, 897499, -4955707, 3527363, 1672673, -11826086, -333765},
    {0, 0, 3, 610820, 1210521, -1050939, 327763, 1593657, -1439953},
    {0, 0, 4, -341639, -189719, 178691, -291925, -18948, 482443},
    {0, 0, 5, 129027, -34863, 18763, 100448, -66634, -85576},
    {0, 0, 6, -38215, 31061, -30594, -25838, 30841, -5765},
    {0, 1, -1, 20349, -9886, 4965, 11263, -6140, 22254},
    {0, 1, 0, -4045, -4904, 310, -132, 4434, 4443},
    {0, 1, 1, -5885, -3238, 2036, -947, -1518, 641},
    {0, 1, 2, -3812, 3011, -2, -674, -5, 792},
    {0, 1, 3, -601, 3468, -329, -563, 518, 518},
    {0, 2, -2, 1237, 463, -64, 39, -13, -221},
    {0, 2, -1, 1086, -911, -94, 210, 837, -494},
    {0, 2, 0, 595, -1229, -8, -160, -281, 616},
    {1, -1, 0, 2484, -485, -177, 259, 260, -395},
    {1, -1, 1, 839, -1414, 17, 234, -191, -396},
    {1, 0, -3, -964, 1059, 582, -285, -3218, 370},
    {1, 0, -2, -2303, -1038, -298, 692, 8019, -7869},
    {1, 0, -1, 7049, 747, 157, 201, 105, 45637},
    {1, 0, 0, 1179, -358, 304, 825, 8623, 8444},
    {1, 0, 1, 393, -63, -124, -29, -896, -801},
    {1, 0, 2, 111, -268, 15, 8, 208, -122},
    {1, 0, 3, -52, -154, 7, 15, -133, 65},
    {1, 0, 4, -78, -30, 2, 2, -16, 1},
    {1, 1, -3, -34, -26, 4, 2, -22, 7},
    {1, 1, -2, -43, 1, 3, 0, -8, 16},
    {1, 1, -1, -15, 21, 1, -1, 2, 9},
    {1, 1, 0, -1, 15, 0, -2, 12, 5},
    {1, 1, 1, 4, 7, 1, 0, 1, -3},
    {1, 1, 3, 1, 5, 1, -1, 1, 0},
    {2, 0, -6, 8, 3, -2, -3, 9, 5},
    {2, 0, -5, -3, 6, 1, 2, 2, -1},
    {2, 0, -4, 6, -13, -8, 2, 14, 10},
    {2, 0, -3, 10, 22, 10, -7, -65, 12},
    {2, 0, -2, -57, -32, 0, 21, 126, -233},
    {2, 0, -1, 157, -46, 8, 5, 270, 1068},
    {2, 0, 0, 12, -18, 13, 16, 254, 155},
    {2, 0, 1, -4, 8, -2, -3, -26, -2},
    {2, 0, 2, -5, 0, 0, 0, 7, 0},
    {2, 0, 3, 3, 4, 0, 1, -11, 4},
    {3, 0, -2, -1, -1, 0, 1, 4, -14},
    {3, 0, -1, 6, -3, 0, 0, 18, 35},
    {3, 0, 0, -1, -2, 0, 1, 13, 3},
};

}  // namespace detail

namespace {

// Sines and cosines of k x for k = -kmax ... kmax, by the angle-addition recurrence from one sine
// and one cosine: s[kmax + k] = sin kx, c[kmax + k] = cos kx (k = 0 gives 0 and 1, a negative k
// the negated sine).
void MultipleAngles(double sinx, double cosx, int kmax, double* s, double* c) {
  s[kmax] = 0;
  c[kmax] = 1;
  s[kmax + 1] = sinx;
  c[kmax + 1] = cosx;
  for (int k = 2; k <= kmax; ++k) {
    s[kmax + k] = s[kmax + k - 1] * cosx + c[kmax + k - 1] * sinx;
    c[kmax + k] = c[kmax + k - 1] * cosx - s[kmax + k - 1] * sinx;
  }
  for (int k = 1; k <= kmax; ++k) {
    s[kmax - k] = -s[kmax + k];
    c[kmax - k] = c[kmax + k];
  }
}

}  // namespace

// In: UTC Julian Day (the precision flag is ignored). Out: heliocentric L (0 <= L < 360), B in
// degrees and R in AU, J2000 ecliptic. Three sines and cosines; the rest by recurrence.
HelioCoords PlutoPosition(JulianDate jd, bool /*highPrecision*/) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  constexpr double kTwoPi = 6.283185307179586;
  // 1. Mean longitudes of Jupiter, Saturn and Pluto in radians.
  const double t = (jd - kJ2000) / kDaysPerJulianCentury;
  double x[8] = {(34.35 + 3034.9057 * t) * kRadiansPerDegree,
                 (50.08 + 1222.1138 * t) * kRadiansPerDegree,
                 (238.96 + 144.96 * t) * kRadiansPerDegree,
                 0,
                 0,
                 0,
                 0,
                 0};
  double sx[8], cx[8];
  detail::SinCos(x, 8, sx, cx);
  // 2. Multiple-angle tables.
  double s_j[7], c_j[7], s_s[5], c_s[5], s_p[13], c_p[13];
  MultipleAngles(sx[0], cx[0], 3, s_j, c_j);
  MultipleAngles(sx[1], cx[1], 2, s_s, c_s);
  MultipleAngles(sx[2], cx[2], 6, s_p, c_p);

  // 3-4. Each row's sine and cosine by angle addition over j, s, p, then the three sums. A zero
  // multiplier turns by (sin 0, cos 0) = (0, 1), which leaves the values exactly as they are, so
  // the first non-zero multiplier gives the start values as it should.
  double sum_l = 0, sum_b = 0, sum_r = 0;
  for (const detail::PlutoTerm& row : detail::kPlutoTerms) {
    double sa = s_j[3 + row.J], ca = c_j[3 + row.J];
    const double ss = s_s[2 + row.S], cs = c_s[2 + row.S];
    double ns = sa * cs + ca * ss;
    double nc = ca * cs - sa * ss;
    sa = ns;
    ca = nc;
    const double sp = s_p[6 + row.P], cp = c_p[6 + row.P];
    ns = sa * cp + ca * sp;
    nc = ca * cp - sa * sp;
    sa = ns;
    ca = nc;
    sum_l = sum_l + row.LSin * sa + row.LCos * ca;
    sum_b = sum_b + row.BSin * sa + row.BCos * ca;
    sum_r = sum_r + row.RSin * sa + row.RCos * ca;
  }

  // 5-7. Longitude reduced in radians, latitude, radius vector.
  HelioCoords out;
  double l = (238.956785 + 144.96 * t + sum_l * 0.000001) / DegreesPerRadian;
  l = l - kTwoPi * std::trunc(l / kTwoPi);
  if (l < 0) l = l + kTwoPi;
  out.L = l * DegreesPerRadian;
  out.B = -3.908202 + sum_b * 0.000001;
  out.R = 40.7247248 + sum_r * 0.0000001;
  return out;
}

// In: the Earth's heliocentric L0, B0 (degrees), R0 (AU), nutation in longitude (arcseconds).
// Out: the Sun's apparent longitude (0 <= lambda < 360) and latitude; Delta = R0.
GeocentricCoords SunPosition(double L0, double B0, double R0, double delta_psi) {
  GeocentricCoords out;
  out.Lambda = L0 + 180 + delta_psi / 3600 - 0.005705277777777778 * R0;
  NormalizeDegrees(out.Lambda);
  out.Beta = -B0;
  out.Delta = R0;
  return out;
}

namespace detail {

namespace {

constexpr double kLightTimePerAu = 0.0057755183;  // days
constexpr double kKappa = 20.49552;               // constant of aberration, arcseconds

// Step 1 for n planets: geocentric rectangular ecliptic vectors and distances.
void GeocentricVectors(const HelioCoords* p, const HelioCoords& earth, int n, double* x, double* y,
                       double* z, double* delta) {
  const double l0 = earth.L / DegreesPerRadian, b0 = earth.B / DegreesPerRadian;
  const double cb0 = std::cos(b0), sb0 = std::sin(b0), cl0 = std::cos(l0), sl0 = std::sin(l0);
  double l[kMaxBatch], b[kMaxBatch], sl[kMaxBatch], cl[kMaxBatch], sb[kMaxBatch], cb[kMaxBatch];
  for (int i = 0; i < n; ++i) {
    l[i] = p[i].L / DegreesPerRadian;
    b[i] = p[i].B / DegreesPerRadian;
  }
  PadLanes(l, n);
  SinCos(l, Lanes(n), sl, cl);
  PadLanes(b, n);
  SinCos(b, Lanes(n), sb, cb);
  for (int i = 0; i < n; ++i) {
    x[i] = p[i].R * cb[i] * cl[i] - earth.R * cb0 * cl0;
    y[i] = p[i].R * cb[i] * sl[i] - earth.R * cb0 * sl0;
    z[i] = p[i].R * sb[i] - earth.R * sb0;
    delta[i] = std::sqrt(x[i] * x[i] + y[i] * y[i] + z[i] * z[i]);
  }
}

}  // namespace

// In: n planets' heliocentric L, B, R at jd with their PlanetNumbers, the Earth's L0, B0, R0 at
// jd, nutation in longitude (arcseconds), light-time switch. Out: apparent lambda, beta (degrees)
// and Delta (AU) of each.
void ApparentPlanetPositionMany(const HelioCoords* planets, const int* planet_numbers, int n,
                                const HelioCoords& earth, JulianDate jd, double delta_psi,
                                bool light_time, GeocentricCoords* out) {
  for (; n > kMaxBatch;
       n -= kMaxBatch, planets += kMaxBatch, planet_numbers += kMaxBatch, out += kMaxBatch)
    ApparentPlanetPositionMany(planets, planet_numbers, kMaxBatch, earth, jd, delta_psi, light_time,
                               out);
  // 1. Geocentric vectors.
  double x[kMaxBatch], y[kMaxBatch], z[kMaxBatch], delta[kMaxBatch], jd_light[kMaxBatch];
  GeocentricVectors(planets, earth, n, x, y, z, delta);
  for (int i = 0; i < n; ++i) jd_light[i] = jd;
  // 2. One light-time pass: each planet where it was when the light left it, always from the
  // long series; the Earth stays where it is.
  if (light_time) {
    HelioCoords retarded[kMaxBatch];
    Planet bodies[kMaxBatch];
    for (int i = 0; i < n; ++i) {
      jd_light[i] = jd - kLightTimePerAu * delta[i];
      bodies[i] = static_cast<Planet>(planet_numbers[i]);
    }
    HeliocentricPositionMany(bodies, jd_light, n, true, retarded);
    GeocentricVectors(retarded, earth, n, x, y, z, delta);
  }
  // 3. Longitude and latitude from the vector.
  double q1[kMaxBatch], q2[kMaxBatch], a1[kMaxBatch], a2[kMaxBatch];
  for (int i = 0; i < n; ++i) {
    q1[i] = y[i] / x[i];
    q2[i] = z[i] / std::sqrt(x[i] * x[i] + y[i] * y[i]);
  }
  PadLanes(q1, n);
  ArcTangents(q1, Lanes(n), a1);
  PadLanes(q2, n);
  ArcTangents(q2, Lanes(n), a2);
  double lambda[kMaxBatch], beta[kMaxBatch], tl[kMaxBatch], pl[kMaxBatch], b[kMaxBatch],
      e[kMaxBatch];
  const double theta = NormalizedDegrees(earth.L + 180);  // geometric longitude of the Sun
  for (int i = 0; i < n; ++i) {
    lambda[i] = a1[i] * DegreesPerRadian;
    if (x[i] < 0) lambda[i] += 180;
    NormalizeDegrees(lambda[i]);
    beta[i] = a2[i] * DegreesPerRadian;
    // 4. Annual aberration at the light-time instant.
    const double t = (jd_light[i] - kJ2000) / kDaysPerJulianCentury;
    e[i] = 0.016708617 - 0.000042037 * t - 0.0000001236 * t * t;
    const double pi = 102.93735 + 0.71953 * t + 0.00046 * t * t;
    tl[i] = (theta - lambda[i]) / DegreesPerRadian;
    pl[i] = (pi - lambda[i]) / DegreesPerRadian;
    b[i] = beta[i] / DegreesPerRadian;
  }
  double stl[kMaxBatch], ctl[kMaxBatch], spl[kMaxBatch], cpl[kMaxBatch], sb[kMaxBatch],
      cb[kMaxBatch];
  PadLanes(tl, n);
  SinCos(tl, Lanes(n), stl, ctl);
  PadLanes(pl, n);
  SinCos(pl, Lanes(n), spl, cpl);
  PadLanes(b, n);
  SinCos(b, Lanes(n), sb, cb);
  for (int i = 0; i < n; ++i) {
    const double d_lambda = (-kKappa * ctl[i] + e[i] * kKappa * cpl[i]) / cb[i];
    const double d_beta = -kKappa * sb[i] * (stl[i] - e[i] * spl[i]);
    // 5. Nutation; lambda is not reduced again.
    out[i].Lambda = lambda[i] + d_lambda / 3600 + delta_psi / 3600;
    out[i].Beta = beta[i] + d_beta / 3600;
    out[i].Delta = delta[i];
  }
}

}  // namespace detail

// In: the planet's heliocentric L, B, R and the Earth's L0, B0, R0 at jd (degrees, AU), UTC
// Julian Day, nutation in longitude (arcseconds), PlanetNumber 1 ... 8, light-time switch.
// Out: apparent geocentric lambda, beta (degrees) and distance Delta (AU).
GeocentricCoords ApparentPlanetPosition(double L, double B, double R, double L0, double B0,
                                        double R0, JulianDate jd, double delta_psi,
                                        int planet_number, bool light_time) {
  const HelioCoords planet{L, B, R};
  const HelioCoords earth{L0, B0, R0};
  GeocentricCoords out;
  detail::ApparentPlanetPositionMany(&planet, &planet_number, 1, earth, jd, delta_psi, light_time,
                                     &out);
  return out;
}

}  // namespace astro
