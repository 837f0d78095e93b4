// zenitharo-ephem: prints the computed positions of the Sun, the Moon and the planets for one
// instant or for a range of instants, for an observer's place and time zone.
//
//   zenitharo-ephem --date 2000-01-01 --time 13:00:00 --zone 1 --lon -8.21 --lat 47.42
//                   [--low] [--to DATE[THH:MM:SS] --step 1h] [--format table|csv|json] [--cp437]
//
// Exit codes: 0 success, 1 output that could not be written (a full disk; one line on
// standard error), 2 bad arguments (one line on standard error naming the argument).
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "astro/angles.h"
#include "astro/ephemeris.h"
#include "astro/time.h"
#include "platform/std_streams.h"

namespace {

constexpr const char* Usage =
    "Usage: zenitharo-ephem --date YYYY-MM-DD [options]\n"
    "Prints the apparent positions of the Sun, the Moon and Mercury ... Pluto.\n"
    "\n"
    "  --date YYYY-MM-DD     local civil date (years 1 to 9998)\n"
    "  --time HH:MM[:SS]     local civil time (default 00:00:00)\n"
    "  --zone HOURS          time zone, local = UTC + zone (default 0; e.g. 1, -5, 5.5)\n"
    "  --lon DEGREES         observer's longitude, POSITIVE WEST of Greenwich (default 0;\n"
    "                        8.21 degrees east is --lon -8.21)\n"
    "  --lat DEGREES         observer's latitude, positive north (default 0)\n"
    "  --low                 low precision (short series, no light time); default high\n"
    "  --to DATE[THH:MM:SS]  last instant of a range (same time of day as --time unless given)\n"
    "  --step N{s|m|h|d}     interval of the range, 1 to 32000 seconds, minutes, hours or days\n"
    "                        (default 1d)\n"
    "  --format table|csv|json   table: the data tables' texts (default); csv, json: numbers\n"
    "                        in full precision\n"
    "  --cp437               table texts in code page 437 bytes instead of UTF-8\n"
    "  --help                this text\n"
    "\n"
    "Angles in degrees, right ascension and sidereal time in hours, distances in astronomical\n"
    "units (the Moon's in kilometres). Azimuth counts from the SOUTH through the west.\n"
    "No delta T: the UTC instant is the time argument of every theory.\n"
    "\n"
    "Exit codes: 0 done, 1 the output could not be written, 2 bad usage.\n";

// A bad argument: reported on one line, exit code 2.
[[noreturn]] void Fail(const std::string& argument, const std::string& problem) {
  std::fprintf(stderr, "zenitharo-ephem: %s: %s\n", argument.c_str(), problem.c_str());
  std::exit(2);
}

struct Options {
  astro::CalendarDate Start;
  bool HaveDate = false;
  bool HaveTo = false;
  astro::CalendarDate End;
  bool EndHasTime = false;
  int StepCount = 1;
  char StepUnit = 'd';
  double Zone = 0, Longitude = 0, Latitude = 0;
  bool High = true;
  bool Cp437 = false;
  std::string Format = "table";
};

// Whole number of digits only, within [lo, hi].
bool ParseInt(std::string_view s, int lo, int hi, int& out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// A finite decimal number within [lo, hi], nothing after it.
bool ParseReal(const std::string& s, double lo, double hi, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi)
    return false;
  out = v;
  return true;
}

// YYYY-MM-DD naming a day that exists (no day that the calendar change skipped).
void ParseDate(const std::string& arg, std::string_view s, astro::CalendarDate& d) {
  int y, m, day;
  const size_t a = s.find('-'), b = s.find('-', a == s.npos ? a : a + 1);
  if (a == s.npos || b == s.npos || !ParseInt(s.substr(0, a), 1, 9998, y) ||
      !ParseInt(s.substr(a + 1, b - a - 1), 1, 12, m) || !ParseInt(s.substr(b + 1), 1, 31, day))
    Fail(arg,
         "expected a date YYYY-MM-DD with a year from 1 to 9998, got \"" + std::string(s) + "\"");
  const astro::CalendarDate back = astro::JulianToCalendar(astro::CalendarToJulian(
      static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(day), 12, 0, 0));
  if (back.Year != y || back.Month != m || back.Day != day)
    Fail(arg, "no such day " + std::string(s));
  d.Year = static_cast<int16_t>(y);
  d.Month = static_cast<int16_t>(m);
  d.Day = static_cast<int16_t>(day);
}

// HH:MM or HH:MM:SS.
void ParseTime(const std::string& arg, std::string_view s, astro::CalendarDate& d) {
  int h, m, sec = 0;
  const size_t a = s.find(':');
  const size_t b = a == s.npos ? s.npos : s.find(':', a + 1);
  const bool ok = a != s.npos && ParseInt(s.substr(0, a), 0, 23, h) &&
                  ParseInt(s.substr(a + 1, b == s.npos ? s.npos : b - a - 1), 0, 59, m) &&
                  (b == s.npos || ParseInt(s.substr(b + 1), 0, 59, sec));
  if (!ok) Fail(arg, "expected a time HH:MM[:SS], got \"" + std::string(s) + "\"");
  d.Hour = static_cast<int16_t>(h);
  d.Minute = static_cast<int16_t>(m);
  d.Second = static_cast<int16_t>(sec);
}

Options ParseArguments(int argc, char** argv) {
  Options o;
  bool haveTime = false;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    bool inlineValue = false;
    if (name.rfind("--", 0) == 0) {
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        inlineValue = true;
      }
    }
    if (name == "--help" || name == "-h") {
      platform::WriteStdout(Usage);
      std::exit(platform::CloseStandardOutput("zenitharo-ephem", 0));
    }
    if (name == "--low" || name == "--cp437") {
      if (inlineValue) Fail(name, "takes no value");
      if (name == "--low")
        o.High = false;
      else
        o.Cp437 = true;
      continue;
    }
    static const char* const valued[] = {"--date", "--time", "--zone", "--lon",
                                         "--lat",  "--to",   "--step", "--format"};
    bool known = false;
    for (const char* v : valued) known = known || name == v;
    if (!known) Fail(name, "unknown argument (see --help)");
    if (!inlineValue) {
      if (i + 1 >= argc) Fail(name, "needs a value");
      value = argv[++i];
    }
    if (name == "--date") {
      ParseDate(name, value, o.Start);
      o.HaveDate = true;
    } else if (name == "--time") {
      ParseTime(name, value, o.Start);
      haveTime = true;
    } else if (name == "--zone") {
      if (!ParseReal(value, -14, 14, o.Zone))
        Fail(name, "expected hours from -14 to 14, got \"" + value + "\"");
    } else if (name == "--lon") {
      if (!ParseReal(value, -180, 180, o.Longitude))
        Fail(name, "expected degrees from -180 to 180 (west positive), got \"" + value + "\"");
    } else if (name == "--lat") {
      if (!ParseReal(value, -90, 90, o.Latitude))
        Fail(name, "expected degrees from -90 to 90, got \"" + value + "\"");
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
    } else {  // --format
      if (value != "table" && value != "csv" && value != "json")
        Fail(name, "expected table, csv or json, got \"" + value + "\"");
      o.Format = value;
    }
  }
  if (!o.HaveDate) Fail("--date", "is required (see --help)");
  if (!haveTime) o.Start.Hour = o.Start.Minute = o.Start.Second = 0;
  if (o.HaveTo && !o.EndHasTime) {
    o.End.Hour = o.Start.Hour;
    o.End.Minute = o.Start.Minute;
    o.End.Second = o.Start.Second;
  }
  if (o.HaveTo && astro::CalendarToJulian(o.End) < astro::CalendarToJulian(o.Start))
    Fail("--to", "lies before --date");
  return o;
}

const char* const PlanetNames[astro::PlanetCount] = {"Mercury", "Venus",  "Mars",    "Jupiter",
                                                     "Saturn",  "Uranus", "Neptune", "Pluto"};

// ---------------------------------------------------------------- output

// The text as printf would write it.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

void Line(const std::string& text) { platform::WriteStdout(text + "\n"); }

// ---------------------------------------------------------------- table

std::string Text(int mode, double x, bool cp437) {
  std::string t = astro::FormatAngle(mode, x);
  if (cp437) return t;
  std::string out;
  for (char c : t) {
    if (static_cast<unsigned char>(c) == 248)
      out += "\xC2\xB0";  // the degree sign in UTF-8
    else
      out += c;
  }
  return out;
}

void PrintTable(const astro::Ephemeris& e, bool cp437, bool first) {
  if (!first) Line("");
  Line(Format("Local %s %s   UTC %s %s   JD(UTC) %.6f   Sidereal time %s", e.LocalDate.c_str(),
              e.LocalTime.c_str(), e.UtcDate.c_str(), e.UtcTime.c_str(), e.Instant,
              Text(2, e.SiderealHours, cp437).c_str()));
  Line(
      "Body      Helio. longitude  Helio. latitude  Radius     Longitude         Latitude         "
      "Distance   Right ascension   Declination       Azimuth           Altitude");
  // Columns padded by characters shown, not bytes (the UTF-8 degree sign takes two).
  auto cell = [](std::string t, size_t width) {
    size_t shown = 0;
    for (char c : t) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (shown < width) t.append(width - shown, ' ');
    return t;
  };
  auto row = [&](const char* name, const std::string& l, const std::string& b, const std::string& r,
                 double lambda, double beta, const std::string& delta, double ra, double dec,
                 double az, double alt) {
    const std::string line = cell(name, 10) + cell(l, 18) + cell(b, 17) + cell(r, 11) +
                             cell(Text(1, lambda, cp437), 18) + cell(Text(1, beta, cp437), 17) +
                             cell(delta, 11) + cell(Text(2, ra, cp437), 18) +
                             cell(Text(1, dec, cp437), 18) + cell(Text(1, az, cp437), 18) +
                             Text(1, alt, cp437);
    Line(line);
  };
  const astro::SunGroup& s = e.Sun;
  row("Sun", Text(1, s.EarthL, cp437), Text(1, s.EarthB, cp437), Text(3, s.EarthR, cp437), s.Lambda,
      s.Beta, Text(3, s.EarthR, cp437), s.RA, s.Dec, s.Azimuth, s.Altitude);
  const astro::MoonGroup& m = e.Moon;
  row("Moon", "", "", "", m.Lambda, m.Beta, Text(4, m.Distance, cp437) + " km", m.RA, m.Dec,
      m.Azimuth, m.Altitude);
  for (int p = 1; p <= astro::PlanetCount; ++p) {
    const astro::BodyPosition& b = e.Planet(p);
    row(PlanetNames[p - 1], Text(1, b.L, cp437), Text(1, b.B, cp437), Text(3, b.R, cp437), b.Lambda,
        b.Beta, Text(3, b.Delta, cp437), b.RA, b.Dec, b.Azimuth, b.Altitude);
  }
  Line(Format("Moon parallax %s   (Sun row: heliocentric columns are the Earth's)",
              Text(1, m.Parallax, cp437).c_str()));
}

// ---------------------------------------------------------------- csv and json

std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

struct Field {
  std::string Name;
  double Value;
};

// Every number of the record, in record order, with group-qualified names.
std::vector<Field> Numbers(const astro::Ephemeris& e) {
  std::vector<Field> f = {{"Instant", e.Instant}, {"SiderealHours", e.SiderealHours}};
  const astro::MoonGroup& m = e.Moon;
  for (const Field& x : std::initializer_list<Field>{{"Lambda", m.Lambda},
                                                     {"Beta", m.Beta},
                                                     {"Distance", m.Distance},
                                                     {"Parallax", m.Parallax},
                                                     {"RA", m.RA},
                                                     {"Dec", m.Dec},
                                                     {"Azimuth", m.Azimuth},
                                                     {"Altitude", m.Altitude}})
    f.push_back({"Moon." + x.Name, x.Value});
  const astro::SunGroup& s = e.Sun;
  for (const Field& x : std::initializer_list<Field>{{"EarthL", s.EarthL},
                                                     {"EarthB", s.EarthB},
                                                     {"EarthR", s.EarthR},
                                                     {"Lambda", s.Lambda},
                                                     {"Beta", s.Beta},
                                                     {"RA", s.RA},
                                                     {"Dec", s.Dec},
                                                     {"Azimuth", s.Azimuth},
                                                     {"Altitude", s.Altitude}})
    f.push_back({"Sun." + x.Name, x.Value});
  for (int p = 1; p <= astro::PlanetCount; ++p) {
    const astro::BodyPosition& b = e.Planet(p);
    for (const Field& x : std::initializer_list<Field>{{"L", b.L},
                                                       {"B", b.B},
                                                       {"R", b.R},
                                                       {"Lambda", b.Lambda},
                                                       {"Beta", b.Beta},
                                                       {"Delta", b.Delta},
                                                       {"RA", b.RA},
                                                       {"Dec", b.Dec},
                                                       {"Azimuth", b.Azimuth},
                                                       {"Altitude", b.Altitude}})
      f.push_back({std::string(PlanetNames[p - 1]) + "." + x.Name, x.Value});
  }
  return f;
}

void PrintCsv(const astro::Ephemeris& e, bool first) {
  const std::vector<Field> f = Numbers(e);
  if (first) {
    std::string head = "LocalDate,LocalTime,UtcDate,UtcTime";
    for (const Field& x : f) head += "," + x.Name;
    Line(head);
  }
  std::string line =
      "\"" + e.LocalDate + "\",\"" + e.LocalTime + "\",\"" + e.UtcDate + "\",\"" + e.UtcTime + "\"";
  for (const Field& x : f) line += "," + Number(x.Value);
  Line(line);
}

void PrintJson(const astro::Ephemeris& e, bool first) {
  std::string out = first ? "[\n" : ",\n";
  out += "  {\"LocalDate\": \"" + e.LocalDate + "\", \"LocalTime\": \"" + e.LocalTime +
         "\", \"UtcDate\": \"" + e.UtcDate + "\", \"UtcTime\": \"" + e.UtcTime + "\"";
  std::string group;
  for (const Field& x : Numbers(e)) {
    const size_t dot = x.Name.find('.');
    const std::string g = dot == std::string::npos ? "" : x.Name.substr(0, dot);
    const std::string key = dot == std::string::npos ? x.Name : x.Name.substr(dot + 1);
    if (g != group) {
      if (!group.empty()) out += "}";
      if (!g.empty()) out += ",\n   \"" + g + "\": {";
      group = g;
    } else if (!g.empty()) {
      out += ", ";
    }
    if (g.empty()) out += ", ";
    out += "\"" + key + "\": " + Number(x.Value);
  }
  if (!group.empty()) out += "}";
  out += "}";
  platform::WriteStdout(out);
}

}  // namespace

int main(int argc, char** argv) {
  platform::OpenStandardDescriptors();
  const Options o = ParseArguments(argc, argv);
  astro::CalendarDate t = o.Start;
  const double endJd = astro::CalendarToJulian(o.HaveTo ? o.End : o.Start);
  astro::Ephemeris e;
  bool first = true;
  for (;;) {
    astro::ComputeEphemeris(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, o.Longitude,
                            o.Latitude, o.Zone, o.High, e);
    if (o.Format == "table")
      PrintTable(e, o.Cp437, first);
    else if (o.Format == "csv")
      PrintCsv(e, first);
    else
      PrintJson(e, first);
    first = false;
    if (!o.HaveTo || platform::OutputFailed()) break;
    // The next instant: the step added to its field; the next computation normalises it.
    switch (o.StepUnit) {
      case 's':
        t.Second = static_cast<int16_t>(t.Second + o.StepCount);
        break;
      case 'm':
        t.Minute = static_cast<int16_t>(t.Minute + o.StepCount);
        break;
      case 'h':
        t.Hour = static_cast<int16_t>(t.Hour + o.StepCount);
        break;
      default:
        t.Day = static_cast<int16_t>(t.Day + o.StepCount);
        break;
    }
    const astro::CalendarDate n = astro::JulianToCalendar(astro::CalendarToJulian(t));
    if (astro::CalendarToJulian(n) > endJd + 1e-9 || n.Year > 9998) break;
    t = n;
  }
  if (o.Format == "json") platform::WriteStdout("\n]\n");
  return platform::CloseStandardOutput("zenitharo-ephem", 0);
}
