// zenitharo-ephem: prints the computed positions of the Sun, the Moon and the planets for one
// instant or for a range of instants, for an observer's place and time zone.
//
//   zenitharo-ephem --date 2000-01-01 --time 13:00:00 --zone 1 --lon 8.21E --lat 47.42N
//                   [--low] [--to DATE[THH:MM:SS] --step 1h] [--format table|csv|json] [--cp437]
//                   [--jobs N] [--delta-t auto|SECONDS] [--topocentric]
//
// A range is computed on several threads, chunks of consecutive instants at a time, and written
// in its order: the output is the same for any number of threads. On a terminal a long range
// shows its progress on standard error (when the output goes elsewhere).
//
// CSV and JSON give each instant's UTC and local time also in ISO 8601 (UtcIso, LocalIso), in
// the proleptic Gregorian calendar that ISO 8601 counts in: before 1582-10-15 they name the
// same instant as the date texts, which are in the Julian calendar there.
//
// Exit codes: 0 done, 1 output that could not be written (a full disk; one line on
// standard error), standard output closed at the start (one line, nothing done) or a
// reader of the output that went away (no message), 2 bad arguments (one line on standard
// error naming the argument).
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "almanac/delta_t.h"
#include "app/cli_args.h"
#include "app/number_text.h"
#include "astro/angles.h"
#include "astro/ephemeris.h"
#include "astro/time.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/progress.h"
#include "platform/std_streams.h"
#include "zones/zones.h"

namespace {

constexpr const char* kUsage =
    "Usage: zenitharo-ephem --date YYYY-MM-DD [options]\n"
    "Prints the apparent positions of the Sun, the Moon and Mercury ... Pluto.\n"
    "\n"
    "Options:\n"
    "  --date YYYY-MM-DD     local civil date (years 1 to 9998), or \"now\": the\n"
    "                        computer's clock (UTC) in the zone given\n"
    "  --time HH:MM[:SS]     local civil time (default 00:00:00)\n"
    "  --zone HOURS          time zone, local = UTC + zone, in whole minutes\n"
    "                        (default 0; e.g. 1, -5, 5.5, 5.75)\n"
    "  --tz NAME             named time zone instead of --zone (IANA, e.g. Europe/Zurich):\n"
    "                        its offset in force at --date, summer time included\n"
    "  --lon DEGREES         observer's longitude, POSITIVE WEST of Greenwich, or with\n"
    "                        E or W (default 0; 8.21 degrees east is 8.21E or -8.21)\n"
    "  --lat DEGREES         observer's latitude, positive north, or with N or S\n"
    "                        (default 0; 33.9S is -33.9)\n"
    "  --low                 low precision (short series, no light time); default high\n"
    "  --to DATE[THH:MM:SS]  last instant of a range (same time of day as --time unless given)\n"
    "  --step N{s|m|h|d}     interval of the range, 1 to 32000 seconds, minutes, hours or days\n"
    "                        (default 1d)\n"
    "  --format table|csv|json   table: the data tables' texts (default); csv, json: numbers\n"
    "                        in the shortest text that reads back the same value\n"
    "  --cp437               table texts in code page 437 bytes instead of UTF-8\n"
    "  --jobs N              threads computing a range, 1 to 256 (default: one per\n"
    "                        processor it may use, at most 8, half that on a\n"
    "                        busy machine); the output does not depend on it\n"
    "  --delta-t auto|SECONDS   the theories at UTC + delta T: auto, the almanac's\n"
    "                        delta T of the instant, or seconds (default 0: the UTC\n"
    "                        instant itself, as the views take it)\n"
    "  --topocentric         right ascension, declination, azimuth and altitude as seen\n"
    "                        from the observer (parallax; the Moon's up to a degree)\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Angles in degrees, right ascension and sidereal time in hours, distances in astronomical\n"
    "units (the Moon's in kilometres). Azimuth counts from the SOUTH through the west.\n"
    "By default no delta T (the UTC instant is the time argument of every theory) and\n"
    "geocentric places. CSV and JSON also give the times in ISO 8601 (UtcIso, LocalIso;\n"
    "Gregorian calendar); with --delta-t or --topocentric they end with DeltaT (seconds)\n"
    "and Topocentric (CSV yes or no, JSON true or false), the table says them too.\n"
    "On a terminal, a range of 2000 instants or more shows its progress on standard\n"
    "error while the output goes to a file or a pipe.\n"
    "\n"
    "When the reader of the output goes away (| head -1), the output stops quietly.\n"
    "\n"
    "Exit codes: 0 done, 1 failure (the output could not be written, standard\n"
    "output closed or its reader gone), 2 bad usage.\n";

using cli::Fail;
using cli::ParseDate;
using cli::ParseInt;
using cli::ParseTime;

struct Options {
  astro::CalendarDate Start;
  bool HaveDate = false;
  bool DateNow = false;  // --date now: Start is taken from the clock once --zone is known
  bool HaveTo = false;
  astro::CalendarDate End;
  bool EndHasTime = false;
  int StepCount = 1;
  char StepUnit = 'd';
  double Zone = 0, Longitude = 0, Latitude = 0;
  bool HaveZone = false;
  int Tz = zones::kNoZone;  // --tz: the zone whose offset at the start becomes Zone
  bool High = true;
  bool Cp437 = false;
  std::string Format = "table";
  int Jobs = 1;
  std::string ZoneOffset = "+00:00";  // the zone as an ISO 8601 offset
  bool DeltaTAuto = false;            // --delta-t auto
  double DeltaT = 0;                  // --delta-t SECONDS
  bool Topocentric = false;
  bool SayTimeAndCentre = false;  // either option given: the output says what was used
};

constexpr int kMaxJobs = 256;

Options ParseArguments(int argc, char** argv) {
  Options o;
  o.Jobs = cli::DefaultJobs();
  bool have_time = false;
  for (int i = 1; i < argc; ++i) {
    const cli::Argument argument = cli::ReadArgument(argv[i]);
    const std::string& name = argument.Name;
    std::string value = argument.Value;
    const bool inline_value = argument.Inline;
    cli::AnswerHelpAndVersion(name, kUsage);
    if (name == "--low" || name == "--cp437" || name == "--topocentric") {
      if (inline_value) Fail(name, "takes no value");
      if (name == "--low")
        o.High = false;
      else if (name == "--cp437")
        o.Cp437 = true;
      else
        o.Topocentric = o.SayTimeAndCentre = true;
      continue;
    }
    static const char* const kValued[] = {"--date", "--time", "--zone",   "--lon",
                                          "--lat",  "--to",   "--step",   "--format",
                                          "--jobs", "--tz",   "--delta-t"};
    bool known = false;
    for (const char* v : kValued) known = known || name == v;
    if (!known) Fail(name, "unknown argument (see --help)");
    if (!inline_value) value = cli::NextValue(name, argc, argv, i);
    if (name == "--date") {
      o.DateNow = value == "now";
      if (!o.DateNow) ParseDate(name, value, o.Start);
      o.HaveDate = true;
    } else if (name == "--time") {
      ParseTime(name, value, o.Start);
      have_time = true;
    } else if (name == "--zone") {
      o.Zone = cli::ParseZone(name, value);
      o.HaveZone = true;
    } else if (name == "--tz") {
      o.Tz = cli::ParseTzName(name, value);
    } else if (name == "--lon") {
      o.Longitude = cli::ParseLongitude(name, value);
    } else if (name == "--lat") {
      o.Latitude = cli::ParseLatitude(name, value);
    } else if (name == "--to") {
      const size_t t = value.find('T');
      ParseDate(name, std::string_view(value).substr(0, t), o.End);
      if (t != std::string::npos) {
        ParseTime(name, std::string_view(value).substr(t + 1), o.End);
        o.EndHasTime = true;
      }
      o.HaveTo = true;
    } else if (name == "--step") {
      const char unit = value.empty() ? '\0' : value.back();
      if ((unit != 's' && unit != 'm' && unit != 'h' && unit != 'd') ||
          !ParseInt(std::string_view(value).substr(0, value.size() - 1), 1, 32000, o.StepCount))
        Fail(name, "expected 1 to 32000 followed by s, m, h or d, got \"" + value + "\"");
      o.StepUnit = unit;
    } else if (name == "--delta-t") {
      o.DeltaTAuto = value == "auto";
      if (!o.DeltaTAuto && !cli::ParseReal(value, -86400, 86400, o.DeltaT))
        Fail(name, "expected auto or seconds from -86400 to 86400, got \"" + value + "\"");
      o.SayTimeAndCentre = true;
    } else if (name == "--jobs") {
      if (!ParseInt(value, 1, kMaxJobs, o.Jobs))
        Fail(name, "expected a number of threads from 1 to " + std::to_string(kMaxJobs) +
                       ", got \"" + value + "\"");
    } else {  // --format
      if (value != "table" && value != "csv" && value != "json")
        Fail(name, "expected table, csv or json, got \"" + value + "\"");
      o.Format = value;
    }
  }
  if (!o.HaveDate) Fail("--date", "is required (see --help)");
  if (o.DateNow && have_time) Fail("--time", "cannot be given with --date now");
  if (o.Tz != zones::kNoZone) {
    if (o.HaveZone) Fail("--tz", "cannot be given with --zone");
    if (o.DateNow) {
      const platform::DateTime utc = platform::HostUtcNow();
      o.Zone = cli::TzHoursAtUtc(
          o.Tz, astro::CalendarToJulian(astro::CalendarDate{
                    static_cast<int16_t>(utc.Year), static_cast<int16_t>(utc.Month),
                    static_cast<int16_t>(utc.Day), static_cast<int16_t>(utc.Hour),
                    static_cast<int16_t>(utc.Minute), static_cast<int16_t>(utc.Second)}));
    } else {
      astro::CalendarDate local = o.Start;
      if (!have_time) local.Hour = local.Minute = local.Second = 0;
      o.Zone = cli::TzHoursAtLocal(o.Tz, astro::CalendarToJulian(local));
    }
  }
  const int zone_minutes = static_cast<int>(std::lround(o.Zone * 60));
  char offset[16];
  std::snprintf(offset, sizeof offset, "%c%02d:%02d", zone_minutes < 0 ? '-' : '+',
                std::abs(zone_minutes) / 60, std::abs(zone_minutes) % 60);
  o.ZoneOffset = offset;
  if (o.DateNow) {
    // The computer's UTC in the zone, as the program's clock reads it (to the second).
    const platform::DateTime now = platform::FromMilliseconds(
        platform::ToMilliseconds(platform::HostUtcNow()) + platform::ZoneMilliseconds(o.Zone));
    o.Start = {static_cast<int16_t>(now.Year),   static_cast<int16_t>(now.Month),
               static_cast<int16_t>(now.Day),    static_cast<int16_t>(now.Hour),
               static_cast<int16_t>(now.Minute), static_cast<int16_t>(now.Second)};
    have_time = true;
  }
  if (!have_time) o.Start.Hour = o.Start.Minute = o.Start.Second = 0;
  if (o.HaveTo && !o.EndHasTime) {
    o.End.Hour = o.Start.Hour;
    o.End.Minute = o.Start.Minute;
    o.End.Second = o.Start.Second;
  }
  if (o.HaveTo && astro::CalendarToJulian(o.End) < astro::CalendarToJulian(o.Start))
    Fail("--to", "lies before --date");
  return o;
}

const char* const kPlanetNames[astro::kPlanetCount] = {"Mercury", "Venus",  "Mars",    "Jupiter",
                                                       "Saturn",  "Uranus", "Neptune", "Pluto"};

// ---------------------------------------------------------------- delta T and the observer

// The delta T of the run for the local instant `t`, in seconds.
double DeltaTOf(const astro::CalendarDate& t, const Options& o) {
  if (!o.DeltaTAuto) return o.DeltaT;
  return almanac::DeltaTSeconds(almanac::DecimalYear(astro::CalendarToJulian(t) - o.Zone / 24));
}

constexpr double kRad = 0.017453292519943295;  // radians per degree
// The Sun's equatorial horizontal parallax at 1 AU, degrees.
constexpr double kSolarParallax = 8.794148 / 3600;

// A geocentric place as the observer (at sea level) sees it: right ascension and declination
// moved by the parallax whose sine is `sin_parallax` (the rigorous formulas of Meeus,
// Astronomical Algorithms, chapter 40, with the Earth's flattening 1/298.257), then azimuth and
// altitude from them.
void ToTopocentric(double sin_parallax, const Options& o, double theta, double& ra, double& dec,
                   double& azimuth, double& altitude) {
  const double phi = o.Latitude * kRad;
  const double u = std::atan(0.99664719 * std::tan(phi));
  const double rho_sin = 0.99664719 * std::sin(u), rho_cos = std::cos(u);
  const double h = (theta * 15 - o.Longitude - ra * 15) * kRad, d = dec * kRad;
  const double below = std::cos(d) - rho_cos * sin_parallax * std::cos(h);
  const double shift = std::atan2(-rho_cos * sin_parallax * std::sin(h), below);
  const double geocentric_ra = ra;
  ra += shift / kRad / 15;
  if (ra < 0 && geocentric_ra >= 0) ra += 24;
  if (ra >= 24 && geocentric_ra < 24) ra -= 24;
  dec = std::atan2((std::sin(d) - rho_sin * sin_parallax) * std::cos(shift), below) / kRad;
  const astro::HorizontalCoords hc =
      astro::EquatorialToHorizontal(o.Longitude, o.Latitude, ra, dec, theta);
  azimuth = hc.Azimuth;
  altitude = hc.Altitude;
}

// Every body's equatorial and horizontal coordinates as the observer sees them; the ecliptic
// coordinates and the distances stay geocentric.
void ApplyTopocentric(astro::Ephemeris& e, const Options& o) {
  const double theta = e.SiderealHours;
  astro::SunGroup& s = e.Sun;
  ToTopocentric(std::sin(kSolarParallax * kRad) / s.EarthR, o, theta, s.RA, s.Dec, s.Azimuth,
                s.Altitude);
  astro::MoonGroup& m = e.Moon;
  ToTopocentric(std::sin(m.Parallax * kRad), o, theta, m.RA, m.Dec, m.Azimuth, m.Altitude);
  for (int p = 1; p <= astro::kPlanetCount; ++p) {
    astro::BodyPosition& b = e.Planet(p);
    ToTopocentric(std::sin(kSolarParallax * kRad) / b.Delta, o, theta, b.RA, b.Dec, b.Azimuth,
                  b.Altitude);
  }
}

// ---------------------------------------------------------------- numbers as text
//
// Every text of an instant is appended to one buffer that is reused from instant to instant;
// numbers go through std::to_chars (no format parsing, no locale, no string per field). The
// numbers of CSV and JSON are the shortest texts that read back as the same doubles
// (cli::AppendShortest); the table's are those of the data tables, in fixed decimals.

// As printf's "%.6f".
void AppendFixed6(std::string& out, double v) {
  char buf[400];  // room for any double in fixed notation
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  out.append(buf, r.ptr);
}

// The texts one after the other.
void Append(std::string& out, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) out += t;
}

// ---------------------------------------------------------------- ISO 8601 times

// Appends n >= 0 in exactly `width` digits (with leading zeros).
void AppendDigits(std::string& out, int n, int width) {
  char buf[8];
  for (int i = width - 1; i >= 0; --i, n /= 10) buf[i] = static_cast<char>('0' + n % 10);
  out.append(buf, static_cast<size_t>(width));
}

// The instant's date and time in the engine's calendar (Julian before 1582-10-15, Gregorian
// from then on) as "YYYY-MM-DDTHH:MM:SS" of the proleptic Gregorian calendar, then `zone`.
void AppendIso(std::string& out, const astro::CalendarDate& d, std::string_view zone) {
  // Days from 0001-01-01 of the proleptic Gregorian calendar (Julian Day 1721425.5).
  const double midnight = astro::CalendarToJulian(d.Year, d.Month, d.Day, 0, 0, 0);
  const std::int64_t days = std::llround(midnight - 1721425.5);
  const platform::DateTime g = platform::FromMilliseconds(days * 86'400'000);
  AppendDigits(out, g.Year, 4);
  out += '-';
  AppendDigits(out, g.Month, 2);
  out += '-';
  AppendDigits(out, g.Day, 2);
  out += 'T';
  AppendDigits(out, d.Hour, 2);
  out += ':';
  AppendDigits(out, d.Minute, 2);
  out += ':';
  AppendDigits(out, d.Second, 2);
  out += zone;
}

// UtcIso and LocalIso of the local instant `t` (normalised) as CSV fields or JSON members. The
// UTC fields are those the engine writes its UTC texts of.
void AppendIsoTimes(std::string& out, const astro::CalendarDate& t, const Options& o, bool json) {
  const astro::CalendarDate utc = astro::JulianToCalendar(astro::CalendarToJulian(t) - o.Zone / 24);
  out += json ? ", \"UtcIso\": \"" : ",\"";
  AppendIso(out, utc, "Z");
  out += json ? "\", \"LocalIso\": \"" : "\",\"";
  AppendIso(out, t, o.ZoneOffset);
  out += '"';
}

// ---------------------------------------------------------------- table

// The data tables' text of a value (an astro::FormatAngle mode), with the degree sign in
// UTF-8 unless code page 437 bytes are wanted. `scratch` holds the text between calls.
void AppendText(std::string& out, astro::AngleText mode, double x, bool cp437,
                std::string& scratch) {
  astro::FormatAngle(mode, x, scratch);
  if (cp437) {
    out += scratch;
    return;
  }
  for (char c : scratch) {
    if (static_cast<unsigned char>(c) == 248)
      out += "\xC2\xB0";  // the degree sign in UTF-8
    else
      out += c;
  }
}

// Pads what was appended since `from` to `width` characters shown, not bytes (the UTF-8
// degree sign takes two).
void PadCell(std::string& out, size_t from, size_t width) {
  size_t shown = 0;
  for (size_t i = from; i < out.size(); ++i)
    shown += (static_cast<unsigned char>(out[i]) & 0xC0) != 0x80;
  if (shown < width) out.append(width - shown, ' ');
}

// One body's row: name, heliocentric L, B, R (FormatAngle modes, or none), the geocentric
// columns; the distance text is the kDecimal value, or the Moon's kilometres (kRounded).
struct TableRow {
  const char* Name;
  bool Helio;
  double L, B, R;
  double Lambda, Beta;
  astro::AngleText DistanceMode;
  double Distance;
  double RA, Dec, Azimuth, Altitude;
};

void AppendRow(std::string& out, const TableRow& r, bool cp437, std::string& scratch) {
  size_t at = out.size();
  auto cell = [&](size_t width) {
    PadCell(out, at, width);
    at = out.size();
  };
  out += r.Name;
  cell(10);
  if (r.Helio) AppendText(out, astro::AngleText::kDegrees, r.L, cp437, scratch);
  cell(18);
  if (r.Helio) AppendText(out, astro::AngleText::kDegrees, r.B, cp437, scratch);
  cell(17);
  if (r.Helio) AppendText(out, astro::AngleText::kDecimal, r.R, cp437, scratch);
  cell(11);
  AppendText(out, astro::AngleText::kDegrees, r.Lambda, cp437, scratch);
  cell(18);
  AppendText(out, astro::AngleText::kDegrees, r.Beta, cp437, scratch);
  cell(17);
  AppendText(out, r.DistanceMode, r.Distance, cp437, scratch);
  if (r.DistanceMode == astro::AngleText::kRounded) out += " km";
  cell(11);
  AppendText(out, astro::AngleText::kHours, r.RA, cp437, scratch);
  cell(18);
  AppendText(out, astro::AngleText::kDegrees, r.Dec, cp437, scratch);
  cell(18);
  AppendText(out, astro::AngleText::kDegrees, r.Azimuth, cp437, scratch);
  cell(18);
  AppendText(out, astro::AngleText::kDegrees, r.Altitude, cp437, scratch);
  out += '\n';
}

void AppendTable(std::string& out, const astro::Ephemeris& e, const Options& o, double delta_t,
                 bool first, std::string& scratch) {
  const bool cp437 = o.Cp437;
  Append(out, {first ? "" : "\n", "Local ", e.LocalDate, " ", e.LocalTime, "   UTC ", e.UtcDate,
               " ", e.UtcTime, "   JD(UTC) "});
  AppendFixed6(out, e.Instant);
  out += "   Sidereal time ";
  AppendText(out, astro::AngleText::kHours, e.SiderealHours, cp437, scratch);
  if (o.SayTimeAndCentre) {
    out += "   Delta T ";
    cli::AppendShortest(out, delta_t);
    out += o.Topocentric ? " s   topocentric" : " s   geocentric";
  }
  out +=
      "\nBody      Helio. longitude  Helio. latitude  Radius     Longitude         Latitude        "
      " "
      "Distance   Right ascension   Declination       Azimuth           Altitude\n";
  const astro::SunGroup& s = e.Sun;
  AppendRow(out,
            {"Sun", true, s.EarthL, s.EarthB, s.EarthR, s.Lambda, s.Beta,
             astro::AngleText::kDecimal, s.EarthR, s.RA, s.Dec, s.Azimuth, s.Altitude},
            cp437, scratch);
  const astro::MoonGroup& m = e.Moon;
  AppendRow(out,
            {"Moon", false, 0, 0, 0, m.Lambda, m.Beta, astro::AngleText::kRounded, m.Distance, m.RA,
             m.Dec, m.Azimuth, m.Altitude},
            cp437, scratch);
  for (int p = 1; p <= astro::kPlanetCount; ++p) {
    const astro::BodyPosition& b = e.Planet(p);
    AppendRow(out,
              {kPlanetNames[p - 1], true, b.L, b.B, b.R, b.Lambda, b.Beta,
               astro::AngleText::kDecimal, b.Delta, b.RA, b.Dec, b.Azimuth, b.Altitude},
              cp437, scratch);
  }
  out += "Moon parallax ";
  AppendText(out, astro::AngleText::kDegrees, m.Parallax, cp437, scratch);
  out += "   (Sun row: heliocentric columns are the Earth's)\n";
}

// ---------------------------------------------------------------- csv and json

// The numbers of the record in record order: Instant, SiderealHours, then the groups Moon,
// Sun, Mercury ... Pluto, each member named as in the record.
template <class Group>
struct Member {
  const char* Key;
  double Group::*Value;
};

constexpr Member<astro::MoonGroup> kMoonMembers[] = {{"Lambda", &astro::MoonGroup::Lambda},
                                                     {"Beta", &astro::MoonGroup::Beta},
                                                     {"Distance", &astro::MoonGroup::Distance},
                                                     {"Parallax", &astro::MoonGroup::Parallax},
                                                     {"RA", &astro::MoonGroup::RA},
                                                     {"Dec", &astro::MoonGroup::Dec},
                                                     {"Azimuth", &astro::MoonGroup::Azimuth},
                                                     {"Altitude", &astro::MoonGroup::Altitude}};
constexpr Member<astro::SunGroup> kSunMembers[] = {
    {"EarthL", &astro::SunGroup::EarthL},    {"EarthB", &astro::SunGroup::EarthB},
    {"EarthR", &astro::SunGroup::EarthR},    {"Lambda", &astro::SunGroup::Lambda},
    {"Beta", &astro::SunGroup::Beta},        {"RA", &astro::SunGroup::RA},
    {"Dec", &astro::SunGroup::Dec},          {"Azimuth", &astro::SunGroup::Azimuth},
    {"Altitude", &astro::SunGroup::Altitude}};
constexpr Member<astro::BodyPosition> kPlanetMembers[] = {
    {"L", &astro::BodyPosition::L},
    {"B", &astro::BodyPosition::B},
    {"R", &astro::BodyPosition::R},
    {"Lambda", &astro::BodyPosition::Lambda},
    {"Beta", &astro::BodyPosition::Beta},
    {"Delta", &astro::BodyPosition::Delta},
    {"RA", &astro::BodyPosition::RA},
    {"Dec", &astro::BodyPosition::Dec},
    {"Azimuth", &astro::BodyPosition::Azimuth},
    {"Altitude", &astro::BodyPosition::Altitude}};

constexpr int kNumberCount = 2 + std::size(kMoonMembers) + std::size(kSunMembers) +
                             astro::kPlanetCount * std::size(kPlanetMembers);

// The group ("" for the two instant numbers) and the key of each number, in record order.
struct NumberName {
  std::string Group, Key;
};

std::vector<NumberName> NumberNames() {
  std::vector<NumberName> names = {{"", "Instant"}, {"", "SiderealHours"}};
  for (const auto& m : kMoonMembers) names.push_back({"Moon", m.Key});
  for (const auto& m : kSunMembers) names.push_back({"Sun", m.Key});
  for (const char* planet : kPlanetNames)
    for (const auto& m : kPlanetMembers) names.push_back({planet, m.Key});
  return names;
}

void NumberValues(const astro::Ephemeris& e, double* v) {
  *v++ = e.Instant;
  *v++ = e.SiderealHours;
  for (const auto& m : kMoonMembers) *v++ = e.Moon.*m.Value;
  for (const auto& m : kSunMembers) *v++ = e.Sun.*m.Value;
  for (int p = 1; p <= astro::kPlanetCount; ++p)
    for (const auto& m : kPlanetMembers) *v++ = e.Planet(p).*m.Value;
}

// The fixed texts around the numbers of one CSV line or JSON object: Before[i] precedes
// number i, After follows the last one.
struct RecordLayout {
  std::string Header;  // CSV only: the line of column names
  std::vector<std::string> Before;
  std::string After;  // JSON only: CSV lines end with the ISO times
};

RecordLayout CsvLayout(const Options& o) {
  RecordLayout l;
  l.Header = "LocalDate,LocalTime,UtcDate,UtcTime";
  for (const NumberName& n : NumberNames()) {
    l.Header += "," + (n.Group.empty() ? n.Key : n.Group + "." + n.Key);
    l.Before.push_back(",");
  }
  l.Header += o.SayTimeAndCentre ? ",UtcIso,LocalIso,DeltaT,Topocentric\n" : ",UtcIso,LocalIso\n";
  return l;
}

// One object per instant: the texts and the two instant numbers on its first line, then one
// line per group.
RecordLayout JsonLayout() {
  RecordLayout l;
  std::string group;
  for (const NumberName& n : NumberNames()) {
    std::string before;
    if (n.Group != group) {
      if (!group.empty()) before += "}";
      before += ",\n   \"" + n.Group + "\": {";
      group = n.Group;
    } else {
      before += ", ";
    }
    l.Before.push_back(before + "\"" + n.Key + "\": ");
  }
  l.After = group.empty() ? "}" : "}}";
  return l;
}

void AppendRecord(std::string& out, const RecordLayout& l, const astro::Ephemeris& e) {
  double v[kNumberCount];
  NumberValues(e, v);
  for (int i = 0; i < kNumberCount; ++i) {
    out += l.Before[static_cast<size_t>(i)];
    cli::AppendShortest(out, v[i]);
  }
  out += l.After;
}

// The local instant `t` is the one computed, normalised.
void AppendCsv(std::string& out, const RecordLayout& l, const astro::Ephemeris& e,
               const astro::CalendarDate& t, const Options& o, double delta_t, bool first) {
  Append(out, {first ? std::string_view(l.Header) : "", "\"", e.LocalDate, "\",\"", e.LocalTime,
               "\",\"", e.UtcDate, "\",\"", e.UtcTime, "\""});
  AppendRecord(out, l, e);
  AppendIsoTimes(out, t, o, false);
  if (o.SayTimeAndCentre) {
    out += ',';
    cli::AppendShortest(out, delta_t);
    out += o.Topocentric ? ",yes" : ",no";
  }
  out += '\n';
}

void AppendJson(std::string& out, const RecordLayout& l, const astro::Ephemeris& e,
                const astro::CalendarDate& t, const Options& o, double delta_t, bool first) {
  Append(out,
         {first ? "[\n" : ",\n", "  {\"LocalDate\": \"", e.LocalDate, "\", \"LocalTime\": \"",
          e.LocalTime, "\", \"UtcDate\": \"", e.UtcDate, "\", \"UtcTime\": \"", e.UtcTime, "\""});
  AppendIsoTimes(out, t, o, true);
  AppendRecord(out, l, e);
  if (o.SayTimeAndCentre) {
    out.pop_back();  // the object's closing brace, after these last members
    out += ", \"DeltaT\": ";
    cli::AppendShortest(out, delta_t);
    out += o.Topocentric ? ", \"Topocentric\": true}" : ", \"Topocentric\": false}";
  }
}

// ---------------------------------------------------------------- the instants of a run

// The instants of the run in order: --date, then each one the step after the one before (the
// step added to its field, the sum normalised), up to --to.
class Instants {
 public:
  explicit Instants(const Options& o)
      : o_(o), next_(o.Start), end_jd_(astro::CalendarToJulian(o.HaveTo ? o.End : o.Start)) {}

  // The next instant as the computation is handed it (it normalises the fields itself).
  bool Take(astro::CalendarDate& t) {
    if (done_) return false;
    t = next_;
    if (!o_.HaveTo) {
      done_ = true;
      return true;
    }
    // The fields as the computation writes them back, then the step.
    astro::CalendarDate s = astro::JulianToCalendar(astro::CalendarToJulian(next_));
    switch (o_.StepUnit) {
      case 's': s.Second = static_cast<int16_t>(s.Second + o_.StepCount); break;
      case 'm': s.Minute = static_cast<int16_t>(s.Minute + o_.StepCount); break;
      case 'h': s.Hour = static_cast<int16_t>(s.Hour + o_.StepCount); break;
      default: s.Day = static_cast<int16_t>(s.Day + o_.StepCount); break;
    }
    const astro::CalendarDate n = astro::JulianToCalendar(astro::CalendarToJulian(s));
    if (astro::CalendarToJulian(n) > end_jd_ + 1e-9 || n.Year > 9998)
      done_ = true;
    else
      next_ = n;
    return true;
  }

  // About how many instants the run has in all (for the number of workers).
  double Estimate() const {
    if (!o_.HaveTo) return 1;
    const double unit = o_.StepUnit == 's'   ? 1.0 / 86400
                        : o_.StepUnit == 'm' ? 1.0 / 1440
                        : o_.StepUnit == 'h' ? 1.0 / 24
                                             : 1.0;
    return (end_jd_ - astro::CalendarToJulian(o_.Start)) / (unit * o_.StepCount) + 1;
  }

 private:
  const Options& o_;
  astro::CalendarDate next_;
  const double end_jd_;
  bool done_ = false;
};

// A run of consecutive instants and, once computed, their output text.
struct Chunk {
  std::vector<astro::CalendarDate> At;
  bool First = false;  // holds the run's first instant
  std::string Text;
  bool Ready = false;
};

constexpr size_t kChunkInstants = 128;
// A range of this many instants or more shows its progress.
constexpr double kProgressInstants = 2000;

// Fills the chunk with the next instants; false when none were left.
bool Fill(Instants& instants, Chunk& c, bool first) {
  c.At.clear();
  c.First = first;
  astro::CalendarDate t;
  while (c.At.size() < kChunkInstants && instants.Take(t)) c.At.push_back(t);
  return !c.At.empty();
}

// What one thread needs to turn instants into text: its own result record (the engine keeps
// no state of its own, so threads with their own records never share anything it writes).
struct Renderer {
  const Options& O;
  const RecordLayout& Layout;
  astro::Ephemeris Eph;
  std::string Scratch;

  void Render(Chunk& c) {
    c.Text.clear();
    bool first = c.First;
    for (astro::CalendarDate t : c.At) {
      const double delta_t = DeltaTOf(t, O);
      astro::ComputeEphemeris(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, O.Longitude,
                              O.Latitude, O.Zone, O.High, Eph, delta_t);
      if (O.Topocentric) ApplyTopocentric(Eph, O);
      if (O.Format == "table")
        AppendTable(c.Text, Eph, O, delta_t, first, Scratch);
      else if (O.Format == "csv")
        AppendCsv(c.Text, Layout, Eph, t, O, delta_t, first);
      else
        AppendJson(c.Text, Layout, Eph, t, O, delta_t, first);
      first = false;
    }
  }
};

// One thread: compute a chunk, write it, next chunk. The progress counts instants written.
void RunSerial(Instants& instants, Renderer& r, platform::ProgressLine& progress) {
  Chunk c;
  int64_t written = 0;
  for (bool first = true; Fill(instants, c, first); first = false) {
    r.Render(c);
    if (!platform::WriteStdout(c.Text)) return;
    progress.Update(written += static_cast<int64_t>(c.At.size()));
  }
}

// `jobs` worker threads compute chunks while this thread hands them out and writes them in
// their order. At most two chunks per worker are on the way at once.
void RunParallel(Instants& instants, const Options& o, const RecordLayout& layout, int jobs,
                 platform::ProgressLine& progress) {
  std::vector<Chunk> ring(2 * static_cast<size_t>(jobs));
  std::mutex lock;
  std::condition_variable work, done;
  std::deque<Chunk*> queue;
  bool stop = false;

  std::vector<std::thread> workers;
  auto worker_loop = [&] {
    Renderer r{o, layout, {}, {}};
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      work.wait(held, [&] { return stop || !queue.empty(); });
      if (queue.empty()) return;
      Chunk* c = queue.front();
      queue.pop_front();
      held.unlock();
      r.Render(*c);
      held.lock();
      c->Ready = true;
      done.notify_one();
    }
  };
  // As many workers as the system gives, down to none: then this thread computes alone.
  for (int i = 0; i < jobs; ++i) {
    try {
      workers.emplace_back(worker_loop);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (workers.empty()) {
    Renderer r{o, layout, {}, {}};
    RunSerial(instants, r, progress);
    return;
  }

  uint64_t handed_out = 0, written = 0;
  int64_t instants_written = 0;
  bool more = true;
  for (;;) {
    while (more && handed_out - written < ring.size()) {
      Chunk& c = ring[handed_out % ring.size()];
      c.Ready = false;  // no worker holds this chunk now
      more = Fill(instants, c, handed_out == 0);
      if (!more) break;
      {
        const std::lock_guard<std::mutex> held(lock);
        queue.push_back(&c);
      }
      work.notify_one();
      ++handed_out;
    }
    if (written == handed_out) break;
    Chunk& c = ring[written % ring.size()];
    {
      std::unique_lock<std::mutex> held(lock);
      done.wait(held, [&] { return c.Ready; });
    }
    ++written;
    if (!platform::WriteStdout(c.Text)) {
      // Nothing more can be written: drop what is waiting and let the workers end.
      const std::lock_guard<std::mutex> held(lock);
      queue.clear();
      break;
    }
    progress.Update(instants_written += static_cast<int64_t>(c.At.size()));
  }
  {
    const std::lock_guard<std::mutex> held(lock);
    stop = true;
  }
  work.notify_all();
  for (std::thread& w : workers) w.join();
}

}  // namespace

int main(int argc, char** argv) {
  cli::SetProgramName("zenitharo-ephem");
  platform::OpenStandardDescriptors();
  if (platform::StandardOutputWasClosed())
    return platform::RefuseClosedStandardOutput("zenitharo-ephem");
  const Options o = ParseArguments(argc, argv);
  const RecordLayout layout = o.Format == "json" ? JsonLayout() : CsvLayout(o);
  Instants instants(o);
  // No more workers than chunks.
  const double chunks = std::ceil(instants.Estimate() / kChunkInstants);
  const int jobs = chunks < o.Jobs ? static_cast<int>(chunks) : o.Jobs;
  // A long range shows how far it got, where that is seen (see platform/progress.h).
  const double estimate = instants.Estimate();
  platform::ProgressLine progress(
      "zenitharo-ephem", "instants",
      estimate >= kProgressInstants ? static_cast<int64_t>(estimate) : 0,
      platform::ProgressLine::kNotOverTerminalOutput);
  if (estimate < kProgressInstants) progress.Finish();
  if (jobs <= 1) {
    Renderer r{o, layout, {}, {}};
    RunSerial(instants, r, progress);
  } else {
    RunParallel(instants, o, layout, jobs, progress);
  }
  progress.Finish();
  if (o.Format == "json") platform::WriteStdout("\n]\n");
  return platform::CloseStandardOutput("zenitharo-ephem", 0);
}
