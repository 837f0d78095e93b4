// Angle functions, angle texts, nutation and obliquity, sidereal time and the coordinate
// transformations.
#include "astro/angles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace astro {

namespace {

double Int(double x) { return std::trunc(x); }
double SinD(double deg) { return std::sin(deg / DegreesPerRadian); }
double CosD(double deg) { return std::cos(deg / DegreesPerRadian); }

// Limit value of the arc functions at |x| >= 1: a truncated decimal, not pi/2.
constexpr double HalfPiLimit = 1.57079;
constexpr double PiLimit = 3.141;

// Right-aligns a decimal in `width` characters, blank-filled.
std::string RightAligned(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*d", width, v);
  return buf;
}

constexpr char DegreeSign = static_cast<char>(248);  // code page 437

}  // namespace

// In/out: angle in degrees, reduced to 0 <= a < 360.
void NormalizeDegrees(double& a) {
  a = a - 360.0 * Int(a / 360.0);
  if (a < 0) a = a + 360.0;
}

// In: x in radians. Out: sin x / cos x.
double Tan(double x) { return std::sin(x) / std::cos(x); }

// In: x. Out: arc sine in radians, +-1.57079 for |x| >= 1.
double ArcSin(double x) {
  if (std::fabs(x) < 1.0) return std::atan(x / std::sqrt(1.0 - x * x));
  return x >= 0 ? HalfPiLimit : -HalfPiLimit;
}

// In: x. Out: arc cosine in radians, 0 or 3.141 for |x| >= 1.
double ArcCos(double x) {
  if (std::fabs(x) < 1.0) return HalfPiLimit - std::atan(x / std::sqrt(1.0 - x * x));
  return x >= 0 ? 0.0 : PiLimit;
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

// In: mode 0 ... 4 and a value (degrees or hours). Out: the text in code page 437 bytes; any other
// mode leaves `text` as it was.
void FormatAngle(int mode, double x, std::string& text) {
  if (mode >= 0 && mode <= 2) {
    const Sexagesimal p = SplitSexagesimal(x);
    const std::string sD = RightAligned(p.Deg, 3);
    std::string sM = RightAligned(p.Min, 2);
    std::string sS = RightAligned(p.Sec, 2);
    const std::string sH = ((p.Hundredths < 10 ? "0" : "") + std::to_string(p.Hundredths)).substr(0, 2);
    const std::string sign = x < 0 ? "-" : " ";
    switch (mode) {
      case 0:
        if (sM[0] == ' ') sM[0] = '0';
        if (sS[0] == ' ') sS[0] = '0';
        text = sD + DegreeSign + " " + sM + "'" + " " + sS + "\"";
        break;
      case 1:
        text = sign + sD + DegreeSign + " " + sM + "'" + " " + sS + "." + sH + "\"";
        break;
      default:
        text = " " + sD + "h " + sM + "m " + sS + "." + sH + "s";
        break;
    }
  } else if (mode == 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2.5f", x);
    text = buf;
  } else if (mode == 4) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%7lld", std::llround(x));
    text = buf;
  }
}

std::string FormatAngle(int mode, double x) {
  std::string text;
  FormatAngle(mode, x, text);
  return text;
}

// In: UTC Julian Day. Out: nutation in longitude (arcseconds) and true obliquity (degrees), from
// the low-accuracy series with the angles unreduced.
NutationObliquity NutationAndObliquity(JulianDate jd) {
  const double t = (jd - J2000) / DaysPerJulianCentury;
  const double omega = 125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000.0;
  const double l = 280.4665 + 36000.7698 * t;
  const double lm = 218.3165 + 481267.8813 * t;
  const double dpsi =
      -17.20 * SinD(omega) - 1.32 * SinD(2 * l) - 0.23 * SinD(2 * lm) + 0.21 * SinD(2 * omega);
  const double deps =
      9.20 * CosD(omega) + 0.57 * CosD(2 * l) + 0.10 * CosD(2 * lm) - 0.09 * CosD(2 * omega);
  const double eps0 = 84381.448 - 46.815 * t - 0.00059 * t * t + 0.001813 * t * t * t;
  NutationObliquity out;
  out.DeltaPsi = dpsi;
  out.Epsilon = (eps0 + deps) / 3600.0;
  return out;
}

// In: UTC Julian Day, true obliquity (degrees), nutation in longitude (arcseconds).
// Out: apparent Greenwich sidereal time in hours, 0 <= theta < 24.
double SiderealTime(JulianDate jd, double epsilon, double deltaPsi) {
  const double t = (jd - J2000) / DaysPerJulianCentury;
  const double theta0 = 280.46061837 + 360.98564736629 * (jd - J2000) + 0.000387933 * t * t -
                        t * t * t / 38710000.0;
  double theta = theta0 + (deltaPsi / 15.0) * CosD(epsilon) * 0.00416666667;
  NormalizeDegrees(theta);
  if (theta < 0) theta += 360.0;
  return theta / 15.0;
}

// In: ecliptic longitude, latitude and obliquity in degrees. Out: RA in hours, Dec in degrees.
// The quadrant follows lambda alone; a longitude a little outside 0..360 gets no correction.
EquatorialCoords EclipticToEquatorial(double lambda, double beta, double epsilon) {
  const double le = lambda / DegreesPerRadian;
  const double be = beta / DegreesPerRadian;
  const double ee = epsilon / DegreesPerRadian;
  double alpha =
      std::atan((std::sin(le) * std::cos(ee) - Tan(be) * std::sin(ee)) / std::cos(le)) *
      DegreesPerRadian;
  // At exactly 270 degrees the cosine of lambda is a tiny negative number and the arc tangent
  // lands on the wrong side, so 270 belongs with the half circle that gets 180 added.
  if (lambda > 90 && lambda <= 270) alpha += 180;
  if (lambda > 270 && lambda < 360) alpha += 360;
  EquatorialCoords out;
  out.RA = alpha / 15.0;
  out.Dec =
      ArcSin(std::sin(be) * std::cos(ee) + std::cos(be) * std::sin(ee) * std::sin(le)) *
      DegreesPerRadian;
  return out;
}

// In: observer longitude (west positive) and latitude in degrees, RA (hours), Dec (degrees),
// sidereal time (hours). Out: azimuth from the south through the west and geometric altitude.
HorizontalCoords EquatorialToHorizontal(double Longitude, double Latitude, double ra, double dec,
                                        double theta) {
  double h = (theta - ra) * 15.0 - Longitude;
  if (h > 360) h -= 360;
  if (h < 0) h += 360;
  const double phi = Latitude / DegreesPerRadian;
  const double d = dec / DegreesPerRadian;
  const double ha = h / DegreesPerRadian;
  HorizontalCoords out;
  const double alt =
      ArcSin(std::sin(phi) * std::sin(d) + std::cos(phi) * std::cos(d) * std::cos(ha));
  out.Altitude = alt * DegreesPerRadian;
  const double x =
      (std::sin(phi) * std::cos(d) * std::cos(ha) - std::cos(phi) * std::sin(d)) / std::cos(alt);
  if (x >= 1) {
    out.Azimuth = 0;
    return out;
  }
  const double a1 = ArcCos(x) * DegreesPerRadian;
  const double y = std::cos(d) * std::sin(ha) / std::cos(alt);
  const double a2 = ArcSin(y) * DegreesPerRadian;
  double az;
  if (x > 0)
    az = a2;
  else if (y > 0)
    az = 180 - a2;
  else
    az = 360 - a1;
  if (az < 0) az += 360;
  out.Azimuth = az;
  return out;
}

}  // namespace astro
