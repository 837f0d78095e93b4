/*
 * Sorts a screen body into the Sun, Moon or planet group, then copies that group's fields into one
 * common layout.
 */
#include "views/screen_body.h"

namespace views {

EphemerisEntry EphemerisEntryOf(ScreenBody body) {
  switch (body) {
    case ScreenBody::kSun: return {EphemerisGroup::kSun, astro::Planet::kEarth};
    case ScreenBody::kMoon: return {EphemerisGroup::kMoon, astro::Planet::kEarth};
    default: break;
  }
  // The planets keep their order on screen, with the Sun's number 3 left out.
  const int number = BodyNumber(body);
  // Mars, 4 on screen, becomes 3 and Pluto 9 becomes 8; Mercury 1 and Venus 2 stay.
  const int planet = number < BodyNumber(ScreenBody::kSun) ? number : number - 1;
  return {EphemerisGroup::kPlanet, static_cast<astro::Planet>(planet)};
}

// Each return fills ScreenBodyCoords by position, all doubles, so two swapped values would still
// compile.
ScreenBodyCoords CoordsOf(const astro::Ephemeris& eph, ScreenBody body) {
  const EphemerisEntry entry = EphemerisEntryOf(body);
  switch (entry.Group) {
    case EphemerisGroup::kSun: {
      const astro::SunGroup& s = eph.Sun;
      // EarthR serves twice, as R from the Sun and as Distance from the Earth.
      return {s.EarthL, s.EarthB, s.EarthR, s.RA, s.Dec, s.Azimuth, s.Altitude, s.EarthR};
    }
    case EphemerisGroup::kMoon: {
      const astro::MoonGroup& m = eph.Moon;
      return {0, 0, 0, m.RA, m.Dec, m.Azimuth, m.Altitude, m.Distance};
    }
    case EphemerisGroup::kPlanet:
    default: {
      const astro::BodyPosition& p = eph.Planet(entry.Planet);
      return {p.L, p.B, p.R, p.RA, p.Dec, p.Azimuth, p.Altitude, p.Delta};
    }
  }
}

}  // namespace views
