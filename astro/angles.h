// Angle conventions, elementary angle functions with fixed limit values, nutation and obliquity,
// sidereal time, and the ecliptic -> equatorial -> horizontal transformations. Angles are in
// degrees, right ascension and sidereal time in hours. Azimuth counts from the SOUTH through the
// west; the observer's longitude is positive WEST of Greenwich.
#pragma once

#include <cstdint>
#include <string>

#include "astro/time.h"

namespace astro {

inline constexpr double DegreesPerRadian = 57.29577951308232;  // 180/pi

// Reduces an angle in degrees to 0 <= a < 360 (in place).
void NormalizeDegrees(double& a);
// The same, returning the reduced value.
inline double NormalizedDegrees(double a) {
  NormalizeDegrees(a);
  return a;
}

// sin x / cos x for x in radians.
double Tan(double x);
// Arc sine in radians; for |x| >= 1 the limit value +-1.57079 (the decimal, not pi/2).
double ArcSin(double x);
// Arc cosine in radians; for |x| >= 1 the limit value 0 (x >= 0) or 3.141 (x < 0).
double ArcCos(double x);

// Degrees (or hours) split into whole degrees, minutes, seconds and hundredths of a second,
// all >= 0 (the sign is lost, nothing is rounded).
struct Sexagesimal {
  int16_t Deg = 0;
  int16_t Min = 0;
  int16_t Sec = 0;
  int16_t Hundredths = 0;
};
Sexagesimal SplitSexagesimal(double x);

// The texts FormatAngle writes, in code page 437 bytes (degree sign = byte 248):
enum class AngleText : int {
  kUnsignedDegrees = 0,  // unsigned angle, whole seconds:   "  5\xF8 00' 00\""
  kDegrees = 1,          // signed angle with hundredths:    "- 12\xF8 30'  0.00\""
  kHours = 2,            // hours, sign ignored:             "  18h 30m  0.00s"
  kDecimal = 3,          // plain decimal, 5 decimals:       "12.50000"
  kRounded = 4,          // rounded whole number, width 7:   "     13"
};

// The text of an angle or an hour value in `mode`. Any other mode value leaves
// `text` unchanged (the returning form then gives an empty text).
void FormatAngle(AngleText mode, double x, std::string& text);
std::string FormatAngle(AngleText mode, double x);

// Nutation in longitude (arcseconds) and true obliquity of the ecliptic (degrees).
struct NutationObliquity {
  double DeltaPsi = 0;  // arcseconds
  double Epsilon = 0;   // degrees
};
NutationObliquity NutationAndObliquity(JulianDate jd);

// Apparent sidereal time at Greenwich in hours, 0 <= theta < 24. epsilon in degrees, delta_psi in
// arcseconds.
double SiderealTime(JulianDate jd, double epsilon, double delta_psi);

struct EquatorialCoords {
  double RA = 0;   // hours; may be slightly below 0 or at/above 24 for bodies far off the ecliptic
  double Dec = 0;  // degrees
};
// Ecliptic longitude/latitude and obliquity (degrees) -> right ascension (hours), declination.
EquatorialCoords EclipticToEquatorial(double lambda, double beta, double epsilon);

struct HorizontalCoords {
  double Azimuth = 0;   // degrees from the south through the west, 0 <= A < 360
  double Altitude = 0;  // degrees, geometric (no refraction)
};
// Observer Longitude (degrees, west positive), Latitude (degrees), RA (hours), Dec (degrees) and
// sidereal time theta (hours) -> azimuth and altitude.
HorizontalCoords EquatorialToHorizontal(double longitude, double latitude, double ra, double dec,
                                        double theta);

}  // namespace astro
