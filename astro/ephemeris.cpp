// All bodies for one instant: normalises the instant, computes the Sun, the Moon and Mercury ...
// Pluto, and fills the Ephemeris record.
#include "astro/ephemeris.h"

#include "astro/angles.h"
#include "astro/moon.h"

namespace astro {

namespace {

// Steps common to both operations: the instant, its texts, nutation, obliquity, sidereal time
// and the Earth. Leaves the UTC Julian Day in jd.
struct InstantFrame {
  JulianDate jd = 0;
  NutationObliquity nut;
  double theta = 0;
};

InstantFrame BeginInstant(int16_t& Year, int16_t& Month, int16_t& Day, int16_t& Hour,
                          int16_t& Minute, int16_t& Second, double TimeZone, bool HighPrecision,
                          Ephemeris& eph) {
  InstantFrame fr;
  // 1-2. Local Julian Day, and the six fields written back normalised.
  fr.jd = CalendarToJulian(Year, Month, Day, Hour, Minute, Second);
  const CalendarDate n = JulianToCalendar(fr.jd);
  Year = n.Year;
  Month = n.Month;
  Day = n.Day;
  Hour = n.Hour;
  Minute = n.Minute;
  Second = n.Second;
  // 3. Local texts.
  DateTimeText local = FormatDateTime(fr.jd);
  eph.LocalDate = std::move(local.DateText);
  eph.LocalTime = std::move(local.TimeText);
  // 4-5. UTC instant and its texts.
  fr.jd = fr.jd - TimeZone / 24;
  DateTimeText utc = FormatDateTime(fr.jd);
  eph.UtcDate = std::move(utc.DateText);
  eph.UtcTime = std::move(utc.TimeText);
  // 6-7. Nutation, obliquity, sidereal time.
  fr.nut = NutationAndObliquity(fr.jd);
  fr.theta = SiderealTime(fr.jd, fr.nut.Epsilon, fr.nut.DeltaPsi);
  // 8. The Earth.
  const HelioCoords earth = HeliocentricPosition(Planet::Earth, fr.jd, HighPrecision);
  eph.Sun.EarthL = earth.L;
  eph.Sun.EarthB = earth.B;
  eph.Sun.EarthR = earth.R;
  return fr;
}

void SetHeliocentric(BodyPosition& p, const HelioCoords& h) {
  p.L = h.L;
  p.B = h.B;
  p.R = h.R;
}

void SetApparent(BodyPosition& p, int planetNumber, const InstantFrame& fr, const SunGroup& sun,
                 bool HighPrecision) {
  const GeocentricCoords g =
      ApparentPlanetPosition(p.L, p.B, p.R, sun.EarthL, sun.EarthB, sun.EarthR, fr.jd,
                             fr.nut.DeltaPsi, planetNumber, HighPrecision);
  p.Lambda = g.Lambda;
  p.Beta = g.Beta;
  p.Delta = g.Delta;
}

void SetSun(SunGroup& sun, const InstantFrame& fr) {
  const GeocentricCoords s = SunPosition(sun.EarthL, sun.EarthB, sun.EarthR, fr.nut.DeltaPsi);
  sun.Lambda = s.Lambda;
  sun.Beta = s.Beta;
}

template <typename Group>
void SetEquatorial(Group& g, const InstantFrame& fr) {
  const EquatorialCoords e = EclipticToEquatorial(g.Lambda, g.Beta, fr.nut.Epsilon);
  g.RA = e.RA;
  g.Dec = e.Dec;
}

template <typename Group>
void SetHorizontal(Group& g, const InstantFrame& fr, double Longitude, double Latitude) {
  const HorizontalCoords h = EquatorialToHorizontal(Longitude, Latitude, g.RA, g.Dec, fr.theta);
  g.Azimuth = h.Azimuth;
  g.Altitude = h.Altitude;
}

}  // namespace

// In/out: the local instant (normalised on return). In: observer (degrees, west positive),
// time zone (hours), precision. Out: every field of the record.
void ComputeEphemeris(int16_t& Year, int16_t& Month, int16_t& Day, int16_t& Hour, int16_t& Minute,
                      int16_t& Second, double Longitude, double Latitude, double TimeZone,
                      bool HighPrecision, Ephemeris& eph) {
  const InstantFrame fr =
      BeginInstant(Year, Month, Day, Hour, Minute, Second, TimeZone, HighPrecision, eph);
  // 9. The Moon.
  const MoonCoords moon = MoonPosition(fr.jd, fr.nut.DeltaPsi, HighPrecision);
  eph.Moon.Lambda = moon.Lambda;
  eph.Moon.Beta = moon.Beta;
  eph.Moon.Distance = moon.Distance;
  eph.Moon.Parallax = moon.Parallax;
  // 10. Heliocentric planets, Mercury ... Neptune, then Pluto.
  for (int p = 1; p <= 7; ++p)
    SetHeliocentric(eph.Planet(p), HeliocentricPosition(static_cast<Planet>(p), fr.jd, HighPrecision));
  SetHeliocentric(eph.Planet(Planet::Pluto), PlutoPosition(fr.jd, HighPrecision));
  // 11. The Sun.
  SetSun(eph.Sun, fr);
  // 12. Apparent places of the planets.
  for (int p = 1; p <= PlanetCount; ++p) SetApparent(eph.Planet(p), p, fr, eph.Sun, HighPrecision);
  // 13. Equatorial coordinates: Sun, Moon, Mercury ... Pluto.
  SetEquatorial(eph.Sun, fr);
  SetEquatorial(eph.Moon, fr);
  for (int p = 1; p <= PlanetCount; ++p) SetEquatorial(eph.Planet(p), fr);
  // 14. Horizontal coordinates in the same order.
  SetHorizontal(eph.Sun, fr, Longitude, Latitude);
  SetHorizontal(eph.Moon, fr, Longitude, Latitude);
  for (int p = 1; p <= PlanetCount; ++p) SetHorizontal(eph.Planet(p), fr, Longitude, Latitude);
  // 15. The instant itself.
  eph.Instant = fr.jd;
  eph.SiderealHours = fr.theta;
}

// Same arguments; fills Instant, SiderealHours, the Sun, Jupiter and the texts only.
void ComputeSunAndJupiter(int16_t& Year, int16_t& Month, int16_t& Day, int16_t& Hour,
                          int16_t& Minute, int16_t& Second, double Longitude, double Latitude,
                          double TimeZone, bool HighPrecision, Ephemeris& eph) {
  const InstantFrame fr =
      BeginInstant(Year, Month, Day, Hour, Minute, Second, TimeZone, HighPrecision, eph);
  BodyPosition& jupiter = eph.Planet(Planet::Jupiter);
  SetHeliocentric(jupiter, HeliocentricPosition(Planet::Jupiter, fr.jd, HighPrecision));
  SetSun(eph.Sun, fr);
  SetApparent(jupiter, static_cast<int>(Planet::Jupiter), fr, eph.Sun, HighPrecision);
  SetEquatorial(eph.Sun, fr);
  SetEquatorial(jupiter, fr);
  SetHorizontal(eph.Sun, fr, Longitude, Latitude);
  SetHorizontal(jupiter, fr, Longitude, Latitude);
  eph.Instant = fr.jd;
  eph.SiderealHours = fr.theta;
}

}  // namespace astro
