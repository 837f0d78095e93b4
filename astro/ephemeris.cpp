// All bodies for one instant: normalises the instant, computes the Sun, the Moon and Mercury ...
// Pluto, and fills the Ephemeris record.
#include "astro/ephemeris.h"

#include <utility>

#include "astro/angles.h"
#include "astro/batch.h"
#include "astro/moon.h"
#include "astro/planets_internal.h"

namespace astro {

namespace {

// What the steps common to both operations leave for the rest: the UTC Julian Day, nutation and
// obliquity, apparent sidereal time.
struct InstantFrame {
  JulianDate Jd = 0;
  JulianDate Tt = 0;  // the theories' time argument: Jd + delta T (Jd itself by default)
  NutationObliquity Nut;
  double Theta = 0;
};

// Steps 1 to 7: normalises the instant, writes the four texts, nutation and sidereal time.
InstantFrame BeginInstant(int16_t& year, int16_t& month, int16_t& day, int16_t& hour,
                          int16_t& minute, int16_t& second, double time_zone, Ephemeris& eph,
                          double delta_t_seconds = 0) {
  InstantFrame fr;
  // 1-2. Local Julian Day, and the six fields written back normalised.
  fr.Jd = CalendarToJulian(year, month, day, hour, minute, second);
  const CalendarDate n = JulianToCalendar(fr.Jd);
  year = n.Year;
  month = n.Month;
  day = n.Day;
  hour = n.Hour;
  minute = n.Minute;
  second = n.Second;
  // 3. Local texts (of the same Julian Day, so of the fields just written back).
  DateTimeText local = FormatCalendar(n);
  eph.LocalDate = std::move(local.DateText);
  eph.LocalTime = std::move(local.TimeText);
  // 4-5. UTC instant and its texts.
  fr.Jd = fr.Jd - time_zone / 24;
  DateTimeText utc = FormatDateTime(fr.Jd);
  eph.UtcDate = std::move(utc.DateText);
  eph.UtcTime = std::move(utc.TimeText);
  // 6-7. Nutation, obliquity, sidereal time (of the UTC instant, the theories' time for the
  // rest).
  fr.Tt = fr.Jd + delta_t_seconds / 86400;
  fr.Nut = NutationAndObliquity(fr.Tt);
  fr.Theta = SiderealTime(fr.Jd, fr.Nut.Epsilon, fr.Nut.DeltaPsi);
  return fr;
}

// Steps 8 and 10 for the Earth and a list of planets, all at the instant: the series of two bodies
// at a time are summed side by side (each result is exactly that of its own computation).
void SetHeliocentric(Ephemeris& eph, const Planet* planets, int n, const InstantFrame& fr,
                     bool high_precision) {
  Planet bodies[1 + kPlanetCount] = {Planet::kEarth};
  JulianDate jd[1 + kPlanetCount];
  HelioCoords h[1 + kPlanetCount];
  for (int i = 0; i < n; ++i) bodies[1 + i] = planets[i];
  for (int i = 0; i <= n; ++i) jd[i] = fr.Tt;
  detail::HeliocentricPositionMany(bodies, jd, 1 + n, high_precision, h);
  eph.Sun.EarthL = h[0].L;
  eph.Sun.EarthB = h[0].B;
  eph.Sun.EarthR = h[0].R;
  for (int i = 0; i < n; ++i) {
    BodyPosition& p = eph.Planet(planets[i]);
    p.L = h[1 + i].L;
    p.B = h[1 + i].B;
    p.R = h[1 + i].R;
  }
}

void SetSun(SunGroup& sun, const InstantFrame& fr) {
  const GeocentricCoords s = SunPosition(sun.EarthL, sun.EarthB, sun.EarthR, fr.Nut.DeltaPsi);
  sun.Lambda = s.Lambda;
  sun.Beta = s.Beta;
}

// Steps 12 to 14 for a list of bodies: the planets among them get their apparent places, then
// every body its equatorial and horizontal coordinates, in list order.
struct BodyRef {
  double* Lambda;
  double* Beta;
  double* RA;
  double* Dec;
  double* Azimuth;
  double* Altitude;
};

template <typename Group>
BodyRef Ref(Group& g) {
  return BodyRef{&g.Lambda, &g.Beta, &g.RA, &g.Dec, &g.Azimuth, &g.Altitude};
}

void SetApparent(Ephemeris& eph, const int* numbers, int n, const InstantFrame& fr,
                 bool high_precision) {
  HelioCoords helio[detail::kMaxBatch];
  GeocentricCoords geo[detail::kMaxBatch];
  for (int i = 0; i < n; ++i) {
    const BodyPosition& p = eph.Planet(numbers[i]);
    helio[i] = HelioCoords{p.L, p.B, p.R};
  }
  const HelioCoords earth{eph.Sun.EarthL, eph.Sun.EarthB, eph.Sun.EarthR};
  detail::ApparentPlanetPositionMany(helio, numbers, n, earth, fr.Tt, fr.Nut.DeltaPsi,
                                     high_precision, geo);
  for (int i = 0; i < n; ++i) {
    BodyPosition& p = eph.Planet(numbers[i]);
    p.Lambda = geo[i].Lambda;
    p.Beta = geo[i].Beta;
    p.Delta = geo[i].Delta;
  }
}

void SetEquatorialAndHorizontal(const BodyRef* bodies, int n, const InstantFrame& fr,
                                double longitude, double latitude) {
  double lambda[detail::kMaxBatch], beta[detail::kMaxBatch], ra[detail::kMaxBatch],
      dec[detail::kMaxBatch], az[detail::kMaxBatch], alt[detail::kMaxBatch];
  for (int i = 0; i < n; ++i) {
    lambda[i] = *bodies[i].Lambda;
    beta[i] = *bodies[i].Beta;
  }
  detail::EclipticToEquatorialMany(lambda, beta, fr.Nut.Epsilon, n, ra, dec);
  detail::EquatorialToHorizontalMany(longitude, latitude, ra, dec, fr.Theta, n, az, alt);
  for (int i = 0; i < n; ++i) {
    *bodies[i].RA = ra[i];
    *bodies[i].Dec = dec[i];
    *bodies[i].Azimuth = az[i];
    *bodies[i].Altitude = alt[i];
  }
}

}  // namespace

// In/out: the local instant (normalised on return). In: observer (degrees, west positive),
// time zone (hours), precision. Out: every field of the record.
void ComputeEphemeris(int16_t& year, int16_t& month, int16_t& day, int16_t& hour, int16_t& minute,
                      int16_t& second, double longitude, double latitude, double time_zone,
                      bool high_precision, Ephemeris& eph, double delta_t_seconds) {
  const InstantFrame fr =
      BeginInstant(year, month, day, hour, minute, second, time_zone, eph, delta_t_seconds);
  // 8 and 10. The Earth, then Mercury ... Neptune from their series and Pluto from its own (the
  // Moon of step 9 depends on none of them).
  const Planet planets[kPlanetCount] = {Planet::kMercury, Planet::kVenus,  Planet::kMars,
                                        Planet::kJupiter, Planet::kSaturn, Planet::kUranus,
                                        Planet::kNeptune, Planet::kPluto};
  SetHeliocentric(eph, planets, kPlanetCount, fr, high_precision);
  // 9. The Moon.
  const MoonCoords moon = MoonPosition(fr.Tt, fr.Nut.DeltaPsi, high_precision);
  eph.Moon.Lambda = moon.Lambda;
  eph.Moon.Beta = moon.Beta;
  eph.Moon.Distance = moon.Distance;
  eph.Moon.Parallax = moon.Parallax;
  // 11. The Sun.
  SetSun(eph.Sun, fr);
  // 12. Apparent places of the planets, PlanetNumber 1 ... 8.
  const int numbers[kPlanetCount] = {1, 2, 3, 4, 5, 6, 7, 8};
  SetApparent(eph, numbers, kPlanetCount, fr, high_precision);
  // 13-14. Equatorial, then horizontal coordinates: Sun, Moon, Mercury ... Pluto.
  BodyRef bodies[2 + kPlanetCount] = {Ref(eph.Sun), Ref(eph.Moon)};
  for (int p = 1; p <= kPlanetCount; ++p) bodies[1 + p] = Ref(eph.Planet(p));
  SetEquatorialAndHorizontal(bodies, 2 + kPlanetCount, fr, longitude, latitude);
  // 15. The instant itself.
  eph.Instant = fr.Jd;
  eph.SiderealHours = fr.Theta;
}

// Same arguments; fills Instant, SiderealHours, the Sun, Jupiter and the texts only.
void ComputeSunAndJupiter(int16_t& year, int16_t& month, int16_t& day, int16_t& hour,
                          int16_t& minute, int16_t& second, double longitude, double latitude,
                          double time_zone, bool high_precision, Ephemeris& eph) {
  const InstantFrame fr = BeginInstant(year, month, day, hour, minute, second, time_zone, eph);
  const Planet jupiter_only[1] = {Planet::kJupiter};
  SetHeliocentric(eph, jupiter_only, 1, fr, high_precision);
  BodyPosition& jupiter = eph.Planet(Planet::kJupiter);
  SetSun(eph.Sun, fr);
  const int number = static_cast<int>(Planet::kJupiter);
  SetApparent(eph, &number, 1, fr, high_precision);
  const BodyRef bodies[2] = {Ref(eph.Sun), Ref(jupiter)};
  SetEquatorialAndHorizontal(bodies, 2, fr, longitude, latitude);
  eph.Instant = fr.Jd;
  eph.SiderealHours = fr.Theta;
}

}  // namespace astro
