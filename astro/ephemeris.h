// All bodies for one instant: the Ephemeris record and the two operations that fill it.
//
// The engine keeps no state of its own. The caller owns the Ephemeris instance (the program keeps
// one global record) and passes the six local-time instant fields of its program state by
// reference, so that they come back normalised, together with the observer and the precision:
//
//   astro::ComputeEphemeris(sky.Year, sky.Month, sky.Day, sky.Hour, sky.Minute, sky.Second,
//                           sky.Longitude, sky.Latitude, sky.TimeZone, sky.HighPrecision, eph);
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "astro/planets.h"
#include "astro/time.h"

namespace astro {

// The Moon group of the record.
struct MoonGroup {
  double Lambda = 0;    // apparent geocentric longitude, degrees, 0 <= lambda < 360
  double Beta = 0;      // degrees
  double Distance = 0;  // KILOMETRES
  double Parallax = 0;  // degrees
  double RA = 0;        // hours
  double Dec = 0;       // degrees
  double Azimuth = 0;   // degrees from the south through the west
  double Altitude = 0;  // degrees, geometric and geocentric
};

// The Sun group: the Earth's heliocentric coordinates (the Sun's distance is EarthR) and the
// Sun's apparent place.
struct SunGroup {
  double EarthL = 0;  // degrees
  double EarthB = 0;  // degrees
  double EarthR = 0;  // AU
  double Lambda = 0;  // degrees
  double Beta = 0;    // degrees
  double RA = 0;      // hours
  double Dec = 0;     // degrees
  double Azimuth = 0;
  double Altitude = 0;
};

// One planet's group: heliocentric position at the instant (no light time), apparent geocentric
// place, equatorial and horizontal coordinates.
struct BodyPosition {
  double L = 0;  // heliocentric longitude, degrees, 0 <= L < 360
  double B = 0;  // heliocentric latitude, degrees
  double R = 0;  // radius vector, AU
  double Lambda = 0;
  double Beta = 0;
  double Delta = 0;  // distance from the Earth, AU
  double RA = 0;     // hours (may be slightly outside 0..24 far off the ecliptic)
  double Dec = 0;
  double Azimuth = 0;
  double Altitude = 0;
};

// Result of the last computation: groups in the order Moon, Sun, Mercury ... Pluto, then texts.
struct Ephemeris {
  double Instant = 0;        // UTC Julian Day (no delta T)
  double SiderealHours = 0;  // apparent Greenwich sidereal time, 0 <= theta < 24
  MoonGroup Moon;
  SunGroup Sun;
  std::array<BodyPosition, kPlanetCount> Planets;  // index PlanetNumber - 1
  std::string UtcDate;
  std::string UtcTime;
  std::string LocalDate;
  std::string LocalTime;

  // The group of PlanetNumber 1 (Mercury) ... 8 (Pluto).
  BodyPosition& Planet(int planet_number) {
    return Planets[static_cast<size_t>(planet_number - 1)];
  }
  const BodyPosition& Planet(int planet_number) const {
    return Planets[static_cast<size_t>(planet_number - 1)];
  }
  BodyPosition& Planet(astro::Planet p) { return Planet(static_cast<int>(p)); }
  const BodyPosition& Planet(astro::Planet p) const { return Planet(static_cast<int>(p)); }
};

// Normalises the local instant Year ... Second in place, and computes every body for it.
// Longitude in degrees WEST positive, Latitude north positive, TimeZone in hours
// (local = UTC + TimeZone). HighPrecision chooses the long series and the light-time pass.
// delta_t_seconds: the theories are evaluated at UTC + delta T (sidereal time stays that of
// UTC); 0, the views' rule, takes the UTC instant itself.
void ComputeEphemeris(int16_t& year, int16_t& month, int16_t& day, int16_t& hour, int16_t& minute,
                      int16_t& second, double longitude, double latitude, double time_zone,
                      bool high_precision, Ephemeris& eph, double delta_t_seconds = 0);

// Same arguments; fills only Instant, SiderealHours, the Sun, Jupiter and the four texts. Every
// other field keeps its previous value.
void ComputeSunAndJupiter(int16_t& year, int16_t& month, int16_t& day, int16_t& hour,
                          int16_t& minute, int16_t& second, double longitude, double latitude,
                          double time_zone, bool high_precision, Ephemeris& eph);

}  // namespace astro
