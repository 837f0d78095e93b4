// Angle functions, angle texts, nutation and obliquity, sidereal time and the coordinate
// transformations.
#include "astro/angles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "astro/batch.h"
#include "astro/series_eval.h"

namespace astro {

namespace {

double Int(double x) { return std::trunc(x); }
double CosD(double deg) { return std::cos(deg / DegreesPerRadian); }

// Limit value of the arc functions at |x| >= 1: a truncated decimal, not pi/2.
constexpr double kHalfPiLimit = 1.57079;
constexpr double kPiLimit = 3.141;

// Right-aligns a decimal in `width` characters, blank-filled.
std::string RightAligned(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*d", width, v);
  return buf;
}

constexpr char kDegreeSign = static_cast<char>(248);  // code page 437

}  // namespace

// In/out: angle in degrees, reduced to 0 <= a < 360.
void NormalizeDegrees(double& a) {
  if (a >= 0 && a < 360) return;  // the reduction would leave it exactly as it is
  a = a - 360.0 * Int(a / 360.0);
  if (a < 0) a = a + 360.0;
}

// In: x in radians. Out: sin x / cos x.
double Tan(double x) { return std::sin(x) / std::cos(x); }

// In: x. Out: arc sine in radians, +-1.57079 for |x| >= 1.
double ArcSin(double x) {
  if (std::fabs(x) < 1.0) return std::atan(x / std::sqrt(1.0 - x * x));
  return x >= 0 ? kHalfPiLimit : -kHalfPiLimit;
}

// In: x. Out: arc cosine in radians, 0 or 3.141 for |x| >= 1.
double ArcCos(double x) {
  if (std::fabs(x) < 1.0) return kHalfPiLimit - std::atan(x / std::sqrt(1.0 - x * x));
  return x >= 0 ? 0.0 : kPiLimit;
}

// In: degrees or hours. Out: whole degrees, minutes, seconds, hundredths, all >= 0, unrounded.
Sexagesimal SplitSexagesimal(double x) {
  const double ip = Int(x);
  const double m = std::fabs(Int((x - ip) * 60.0));
  const double s = std::fabs(((std::fabs(x) - std::fabs(ip)) * 60.0 - m) * 60.0);
  const double h = (s - Int(s)) * 100.0;
  Sexagesimal out;
  out.Deg = static_cast<int16_t>(static_cast<int32_t>(std::fabs(ip)));
  out.Min = static_cast<int16_t>(static_cast<int32_t>(m));
  out.Sec = static_cast<int16_t>(static_cast<int32_t>(s));
  out.Hundredths = static_cast<int16_t>(static_cast<int32_t>(h));
  return out;
}

// In: a mode and a value (degrees or hours). Out: the text in code page 437 bytes; any other
// mode value leaves `text` as it was.
void FormatAngle(AngleText mode, double x, std::string& text) {
  if (mode == AngleText::kUnsignedDegrees || mode == AngleText::kDegrees ||
      mode == AngleText::kHours) {
    const Sexagesimal p = SplitSexagesimal(x);
    const std::string s_d = RightAligned(p.Deg, 3);
    std::string s_m = RightAligned(p.Min, 2);
    std::string s_s = RightAligned(p.Sec, 2);
    const std::string s_h =
        ((p.Hundredths < 10 ? "0" : "") + std::to_string(p.Hundredths)).substr(0, 2);
    const std::string sign = x < 0 ? "-" : " ";
    switch (mode) {
      case AngleText::kUnsignedDegrees:
        if (s_m[0] == ' ') s_m[0] = '0';
        if (s_s[0] == ' ') s_s[0] = '0';
        text = s_d + kDegreeSign + " " + s_m + "'" + " " + s_s + "\"";
        break;
      case AngleText::kDegrees:
        text = sign + s_d + kDegreeSign + " " + s_m + "'" + " " + s_s + "." + s_h + "\"";
        break;
      default: text = " " + s_d + "h " + s_m + "m " + s_s + "." + s_h + "s"; break;
    }
  } else if (mode == AngleText::kDecimal) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2.5f", x);
    text = buf;
  } else if (mode == AngleText::kRounded) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%7lld", std::llround(x));
    text = buf;
  }
}

std::string FormatAngle(AngleText mode, double x) {
  std::string text;
  FormatAngle(mode, x, text);
  return text;
}

// In: UTC Julian Day. Out: nutation in longitude (arcseconds) and true obliquity (degrees), from
// the low-accuracy series with the angles unreduced.
NutationObliquity NutationAndObliquity(JulianDate jd) {
  const double t = (jd - kJ2000) / kDaysPerJulianCentury;
  const double omega = 125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000.0;
  const double l = 280.4665 + 36000.7698 * t;
  const double lm = 218.3165 + 481267.8813 * t;
  // The four arguments' sines and cosines in one vector pass.
  double arg[8] = {omega / DegreesPerRadian,
                   2 * l / DegreesPerRadian,
                   2 * lm / DegreesPerRadian,
                   2 * omega / DegreesPerRadian,
                   0,
                   0,
                   0,
                   0};
  double sn[8], cs[8];
  detail::SinCos(arg, 8, sn, cs);
  const double dpsi = -17.20 * sn[0] - 1.32 * sn[1] - 0.23 * sn[2] + 0.21 * sn[3];
  const double deps = 9.20 * cs[0] + 0.57 * cs[1] + 0.10 * cs[2] - 0.09 * cs[3];
  const double eps0 = 84381.448 - 46.815 * t - 0.00059 * t * t + 0.001813 * t * t * t;
  NutationObliquity out;
  out.DeltaPsi = dpsi;
  out.Epsilon = (eps0 + deps) / 3600.0;
  return out;
}

// In: UTC Julian Day, true obliquity (degrees), nutation in longitude (arcseconds).
// Out: apparent Greenwich sidereal time in hours, 0 <= theta < 24.
double SiderealTime(JulianDate jd, double epsilon, double delta_psi) {
  const double t = (jd - kJ2000) / kDaysPerJulianCentury;
  const double theta0 =
      280.46061837 + 360.98564736629 * (jd - kJ2000) + 0.000387933 * t * t - t * t * t / 38710000.0;
  double theta = theta0 + (delta_psi / 15.0) * CosD(epsilon) * 0.00416666667;
  NormalizeDegrees(theta);
  if (theta < 0) theta += 360.0;
  return theta / 15.0;
}

namespace detail {

namespace {

// ArcSin for n values at once: the arc tangents of all values inside (-1, 1) in one vector call,
// the limit values elsewhere.
void ArcSinMany(const double* x, int n, double* out) {
  double q[kMaxBatch], a[kMaxBatch];
  for (int i = 0; i < kMaxBatch; ++i)
    q[i] = (i < n && std::fabs(x[i]) < 1.0) ? x[i] / std::sqrt(1.0 - x[i] * x[i]) : 0;
  ArcTangents(q, Lanes(n), a);
  for (int i = 0; i < n; ++i)
    out[i] = std::fabs(x[i]) < 1.0 ? a[i] : (x[i] >= 0 ? kHalfPiLimit : -kHalfPiLimit);
}

// ArcCos for n values at once.
void ArcCosMany(const double* x, int n, double* out) {
  double q[kMaxBatch], a[kMaxBatch];
  for (int i = 0; i < kMaxBatch; ++i)
    q[i] = (i < n && std::fabs(x[i]) < 1.0) ? x[i] / std::sqrt(1.0 - x[i] * x[i]) : 0;
  ArcTangents(q, Lanes(n), a);
  for (int i = 0; i < n; ++i)
    out[i] = std::fabs(x[i]) < 1.0 ? kHalfPiLimit - a[i] : (x[i] >= 0 ? 0.0 : kPiLimit);
}

}  // namespace

// In: n ecliptic positions and the obliquity in degrees. Out: RA in hours, Dec in degrees.
void EclipticToEquatorialMany(const double* lambda, const double* beta, double epsilon, int n,
                              double* ra, double* dec) {
  for (; n > kMaxBatch;
       n -= kMaxBatch, lambda += kMaxBatch, beta += kMaxBatch, ra += kMaxBatch, dec += kMaxBatch)
    EclipticToEquatorialMany(lambda, beta, epsilon, kMaxBatch, ra, dec);
  const double ee = epsilon / DegreesPerRadian;
  const double se = std::sin(ee), ce = std::cos(ee);
  // Longitudes and latitudes in radians side by side, their sines and cosines in one pass.
  double x[2 * kMaxBatch], sx[2 * kMaxBatch], cx[2 * kMaxBatch];
  for (int i = 0; i < n; ++i) {
    x[i] = lambda[i] / DegreesPerRadian;
    x[n + i] = beta[i] / DegreesPerRadian;
  }
  PadLanes(x, 2 * n);
  SinCos(x, Lanes(2 * n), sx, cx);
  const double *sl = sx, *cl = cx, *sb = sx + n, *cb = cx + n;
  // 1. alpha from the plain one-argument arc tangent.
  double q[kMaxBatch], alpha[kMaxBatch], d[kMaxBatch];
  for (int i = 0; i < n; ++i) q[i] = (sl[i] * ce - (sb[i] / cb[i]) * se) / cl[i];
  PadLanes(q, n);
  ArcTangents(q, Lanes(n), alpha);
  for (int i = 0; i < n; ++i) {
    double a = alpha[i] * DegreesPerRadian;
    // 2. Quadrant from lambda alone. At exactly 270 degrees the cosine of lambda is a tiny
    // negative number and the arc tangent lands on the wrong side, so 270 belongs with the half
    // circle that gets 180 added.
    if (lambda[i] > 90 && lambda[i] <= 270) a += 180;
    if (lambda[i] > 270 && lambda[i] < 360) a += 360;
    // 3. Hours.
    ra[i] = a / 15.0;
    q[i] = sb[i] * ce + cb[i] * se * sl[i];
  }
  // 4. Declination.
  ArcSinMany(q, n, d);
  for (int i = 0; i < n; ++i) dec[i] = d[i] * DegreesPerRadian;
}

// In: observer (degrees, west positive), n equatorial positions, sidereal time (hours).
// Out: azimuth from the south through the west, geometric altitude (degrees).
void EquatorialToHorizontalMany(double longitude, double latitude, const double* ra,
                                const double* dec, double theta, int n, double* azimuth,
                                double* altitude) {
  for (; n > kMaxBatch; n -= kMaxBatch, ra += kMaxBatch, dec += kMaxBatch, azimuth += kMaxBatch,
                        altitude += kMaxBatch)
    EquatorialToHorizontalMany(longitude, latitude, ra, dec, theta, kMaxBatch, azimuth, altitude);
  const double phi = latitude / DegreesPerRadian;
  const double sphi = std::sin(phi), cphi = std::cos(phi);
  // Declinations and hour angles in radians side by side, their sines and cosines in one pass.
  double x[2 * kMaxBatch], sx[2 * kMaxBatch], cx[2 * kMaxBatch];
  for (int i = 0; i < n; ++i) {
    // 1. Hour angle, folded once each way.
    double h = (theta - ra[i]) * 15.0 - longitude;
    if (h > 360) h -= 360;
    if (h < 0) h += 360;
    x[i] = dec[i] / DegreesPerRadian;
    x[n + i] = h / DegreesPerRadian;
  }
  PadLanes(x, 2 * n);
  SinCos(x, Lanes(2 * n), sx, cx);
  const double *sd = sx, *cd = cx, *sh = sx + n, *ch = cx + n;
  // 2. Altitude.
  double q[kMaxBatch], alt[kMaxBatch], calt[kMaxBatch];
  for (int i = 0; i < kMaxBatch; ++i) q[i] = i < n ? sphi * sd[i] + cphi * cd[i] * ch[i] : 0;
  ArcSinMany(q, n, alt);
  PadLanes(alt, n);
  Cosines(alt, Lanes(n), calt);
  // 3-4. Cosine and sine of the azimuth, their arcs.
  double X[kMaxBatch], Y[kMaxBatch], a1[kMaxBatch], a2[kMaxBatch];
  for (int i = 0; i < n; ++i) {
    altitude[i] = alt[i] * DegreesPerRadian;
    X[i] = (sphi * cd[i] * ch[i] - cphi * sd[i]) / calt[i];
    Y[i] = cd[i] * sh[i] / calt[i];
  }
  ArcCosMany(X, n, a1);
  ArcSinMany(Y, n, a2);
  // 5. The quadrant; X >= 1 means azimuth 0.
  for (int i = 0; i < n; ++i) {
    if (X[i] >= 1) {
      azimuth[i] = 0;
      continue;
    }
    const double A1 = a1[i] * DegreesPerRadian, A2 = a2[i] * DegreesPerRadian;
    double az;
    if (X[i] > 0)
      az = A2;
    else if (Y[i] > 0)
      az = 180 - A2;
    else
      az = 360 - A1;
    if (az < 0) az += 360;
    azimuth[i] = az;
  }
}

}  // namespace detail

// In: ecliptic longitude, latitude and obliquity in degrees. Out: RA in hours, Dec in degrees.
// The quadrant follows lambda alone; a longitude a little outside 0..360 gets no correction.
EquatorialCoords EclipticToEquatorial(double lambda, double beta, double epsilon) {
  EquatorialCoords out;
  detail::EclipticToEquatorialMany(&lambda, &beta, epsilon, 1, &out.RA, &out.Dec);
  return out;
}

// In: observer longitude (west positive) and latitude in degrees, RA (hours), Dec (degrees),
// sidereal time (hours). Out: azimuth from the south through the west and geometric altitude.
HorizontalCoords EquatorialToHorizontal(double longitude, double latitude, double ra, double dec,
                                        double theta) {
  HorizontalCoords out;
  detail::EquatorialToHorizontalMany(longitude, latitude, &ra, &dec, theta, 1, &out.Azimuth,
                                     &out.Altitude);
  return out;
}

}  // namespace astro
