// Apparent places of the Sun, the Moon, the planets and Pluto at TT, from the engine's theories.
#include "almanac/bodies.h"

#include <array>
#include <cctype>
#include <cmath>

#include "almanac/delta_t.h"
#include "astro/angles.h"
#include "astro/moon.h"
#include "astro/planets.h"

namespace almanac {

namespace {

// Turns a body and a UTC instant into an apparent geocentric place, and maps bodies to and from
// their names. PlaceOf moves the instant to TT, takes nutation and obliquity once, then branches
// by body to get an ecliptic longitude and latitude. The branches meet again at the end, where
// EclipticToEquatorial yields right ascension and declination. Pluto alone is precessed from J2000
// here and given an explicit light-time step. Angles pass between functions in degrees and become
// radians only inside the formulas.
constexpr double kRad = 0.017453292519943295;     // radians per degree
constexpr double kLightTimePerAu = 0.0057755183;  // days

// Indexed by the integer value of Body, so the order must match the enum exactly.
constexpr std::array<std::string_view, kBodyCount> kNames = {
    "Sun",    "Moon",    "Mercury", "Venus", "Mars",   "Jupiter",  "Saturn",
    "Uranus", "Neptune", "Pluto",   "Io",    "Europa", "Ganymede", "Callisto"};

double Reduced(double degrees) {
  double a = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its argument, so -30 stays -30 and becomes 330 here.
  if (a < 0) a += 360.0;
  return a;
}

// The heliocentric rectangular ecliptic vector of spherical L, B (degrees), R.
struct Vector {
  double X, Y, Z;
};
Vector Rectangular(const astro::HelioCoords& h) {
  const double l = h.L * kRad, b = h.B * kRad;
  return {h.R * std::cos(b) * std::cos(l), h.R * std::cos(b) * std::sin(l), h.R * std::sin(b)};
}

// Pluto's heliocentric place of the date at TT `tt`.
astro::HelioCoords PlutoOfDate(astro::JulianDate tt) {
  astro::HelioCoords p = astro::PlutoPosition(tt);
  // Changes L and B in place; the distance R is unaffected by a rotation of the axes.
  PrecessEclipticFromJ2000(p.L, p.B, tt);
  return p;
}

}  // namespace

std::string_view BodyName(Body body) { return kNames[static_cast<size_t>(body)]; }

std::optional<Body> BodyFromName(std::string_view name) {
  for (int i = 0; i < kBodyCount; ++i) {
    const std::string_view n = kNames[static_cast<size_t>(i)];
    if (n.size() != name.size()) continue;
    bool same = true;
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    for (size_t k = 0; k < n.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(n[k])) ==
             std::tolower(static_cast<unsigned char>(name[k]));
    if (same) return static_cast<Body>(i);
  }
  return std::nullopt;
}

void PrecessEclipticFromJ2000(double& longitude, double& latitude, astro::JulianDate tt) {
  const double t = (tt - astro::kJ2000) / astro::kDaysPerJulianCentury;
  // The polynomials give arcseconds for t in Julian centuries, hence the division by 3600 before
  // kRad. At t = 0 both eta and p vanish and the longitude comes back unchanged.
  const double eta = (47.0029 * t - 0.03302 * t * t + 0.000060 * t * t * t) / 3600 * kRad;
  const double pi = (174.876384 + (-869.8089 * t + 0.03536 * t * t) / 3600) * kRad;
  const double p = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) / 3600 * kRad;
  const double l0 = longitude * kRad, b0 = latitude * kRad;
  const double a = std::cos(eta) * std::cos(b0) * std::sin(pi - l0) - std::sin(eta) * std::sin(b0);
  const double b = std::cos(b0) * std::cos(pi - l0);
  const double c = std::cos(eta) * std::sin(b0) + std::sin(eta) * std::cos(b0) * std::sin(pi - l0);
  // a and b both carry the cosine of the new latitude as a factor, which cancels in atan2.
  longitude = Reduced((p + pi - std::atan2(a, b)) / kRad);
  latitude = std::asin(c) / kRad;
}

void EclipticToEquatorial(double lambda, double beta, double epsilon, double& ra, double& dec) {
  const double l = lambda * kRad, b = beta * kRad, e = epsilon * kRad;
  // Dividing both arguments by cos(beta), which is positive off the poles, leaves the quadrant
  // intact. With lambda 90 and beta 0 the angle is 90 degrees, so RA is 6 hours and Dec equals
  // epsilon.
  ra = Reduced(std::atan2(std::sin(l) * std::cos(e) - std::tan(b) * std::sin(e), std::cos(l)) /
               kRad) /
       15.0;
  dec = std::asin(std::sin(b) * std::cos(e) + std::cos(b) * std::sin(e) * std::sin(l)) / kRad;
}

ApparentPlace PlaceOf(Body body, astro::JulianDate utc) {
  const astro::JulianDate tt = TerrestrialTime(utc);
  const astro::NutationObliquity nut = astro::NutationAndObliquity(tt);
  ApparentPlace out;
  out.DeltaPsi = nut.DeltaPsi;
  out.Epsilon = nut.Epsilon;
  double lambda = 0, beta = 0;
  if (body == Body::kMoon) {
    const astro::MoonCoords m = astro::MoonPosition(tt, nut.DeltaPsi, true);
    lambda = m.Lambda;
    beta = m.Beta;
    // The Earth's equatorial radius over the distance, both in kilometres: 384400 km gives about
    // 0.95 degrees. Other bodies keep the default 0.
    out.Parallax = std::asin(6378.14 / m.Distance) / kRad;
  } else {
    const astro::HelioCoords earth = astro::HeliocentricPosition(astro::Planet::kEarth, tt, true);
    if (body == Body::kSun) {
      const astro::GeocentricCoords s = astro::SunPosition(earth.L, earth.B, earth.R, nut.DeltaPsi);
      lambda = s.Lambda;
      beta = s.Beta;
    } else if (body == Body::kPluto) {
      // Light time from the geometric distance, then Pluto where the light left it, precessed
      // to the date; aberration and nutation as for the planets.
      const Vector e = Rectangular(earth);
      const Vector p = Rectangular(PlutoOfDate(tt));
      const double delta = std::sqrt((p.X - e.X) * (p.X - e.X) + (p.Y - e.Y) * (p.Y - e.Y) +
                                     (p.Z - e.Z) * (p.Z - e.Z));
      // A single pass: at 30 AU the light left about 0.173 days earlier. The Earth stays at tt.
      const astro::HelioCoords retarded = PlutoOfDate(tt - kLightTimePerAu * delta);
      const astro::GeocentricCoords g = astro::ApparentPlanetPosition(
          retarded.L, retarded.B, retarded.R, earth.L, earth.B, earth.R, tt, nut.DeltaPsi,
          static_cast<int>(astro::Planet::kPluto), false);
      lambda = g.Lambda;
      beta = g.Beta;
    } else {
      const int number = static_cast<int>(body) - static_cast<int>(Body::kMercury) + 1;
      const astro::HelioCoords h =
          astro::HeliocentricPosition(static_cast<astro::Planet>(number), tt, true);
      const astro::GeocentricCoords g = astro::ApparentPlanetPosition(
          h.L, h.B, h.R, earth.L, earth.B, earth.R, tt, nut.DeltaPsi, number, true);
      lambda = g.Lambda;
      beta = g.Beta;
    }
  }
  // Beta is not stored in the result; it only feeds the conversion below.
  out.Lambda = Reduced(lambda);
  EclipticToEquatorial(out.Lambda, beta, nut.Epsilon, out.RA, out.Dec);
  return out;
}

}  // namespace almanac
