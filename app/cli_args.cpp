// The command-line parsing that the tools share.
#include "app/cli_args.h"

#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/launcher.h"
#include "platform/std_streams.h"
#include "zones/zones.h"

namespace cli {

namespace {
// The name that opens the reports, set once by main.
const char*& ProgramName() {
  static const char* name = "zenitharo";
  return name;
}
}  // namespace

void SetProgramName(const char* name) { ProgramName() = name; }

void Fail(const std::string& argument, const std::string& problem) {
  std::fprintf(stderr, "%s: %s: %s\n", ProgramName(), argument.c_str(), problem.c_str());
  std::exit(2);
}

Argument ReadArgument(const char* item) {
  Argument a;
  a.Name = item;
  if (a.Name.rfind("--", 0) == 0) {
    const size_t eq = a.Name.find('=');
    if (eq != std::string::npos) {
      a.Value = a.Name.substr(eq + 1);
      a.Name = a.Name.substr(0, eq);
      a.Inline = true;
    }
  }
  return a;
}

void AnswerHelpAndVersion(const std::string& name, const char* usage) {
  if (name == "--help" || name == "-h") {
    platform::WriteStdout(usage);
    std::exit(platform::CloseStandardOutput(ProgramName(), 0));
  }
  if (name == "--version") {
    platform::WriteStdout(platform::VersionText(ProgramName()));
    std::exit(platform::CloseStandardOutput(ProgramName(), 0));
  }
}

std::string NextValue(const std::string& name, int argc, char** argv, int& i) {
  if (i + 1 >= argc) Fail(name, "needs a value");
  return argv[++i];
}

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

bool ParseDegrees(const std::string& s, double limit, char positive, char negative, double& out) {
  const char last =
      s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
  if (last != positive && last != negative) return ParseReal(s, -limit, limit, out);
  const std::string number = s.substr(0, s.size() - 1);
  if (number.empty() ||
      !(std::isdigit(static_cast<unsigned char>(number[0])) || number[0] == '.') ||
      !ParseReal(number, 0, limit, out))
    return false;
  if (last == negative && out != 0) out = -out;
  return true;
}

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

double ParseZone(const std::string& arg, const std::string& value) {
  // In whole minutes, as a zone offset is written.
  double zone = 0;
  if (!ParseReal(value, -14, 14, zone) || std::fabs(zone * 60 - std::round(zone * 60)) > 1e-6)
    Fail(arg, "expected hours from -14 to 14 in whole minutes, got \"" + value + "\"");
  return zone;
}

int ParseTzName(const std::string& arg, const std::string& value) {
  const int zone = zones::FindZone(value);
  if (value.empty() || zone == zones::kNoZone)
    Fail(arg, "unknown time zone \"" + value + "\" (an IANA name such as Europe/Zurich)");
  return zone;
}

namespace {
// Seconds since 1970-01-01T00:00:00 of a Julian Day, to the nearest second (the tools'
// instants are whole seconds; a Julian Day holds them to a few microseconds).
std::int64_t UnixSecondsOf(double julian_day) {
  return std::llround((julian_day - 2440587.5) * 86400);
}
}  // namespace

double TzHoursAtUtc(int zone, double utc_julian_day) {
  return zones::OffsetHoursAt(zone, UnixSecondsOf(utc_julian_day));
}

double TzHoursAtLocal(int zone, double local_julian_day) {
  // A skipped time gives the instant of the time moved forward by the gap: local less the
  // offset before the change.
  const std::int64_t local = UnixSecondsOf(local_julian_day);
  return static_cast<double>(local - zones::UtcOfLocal(zone, local)) / 3600;
}

double ParseLongitude(const std::string& arg, const std::string& value) {
  double lon = 0;
  if (!ParseDegrees(value, 180, 'W', 'E', lon))
    Fail(arg, "expected degrees from -180 to 180 (west positive) or 0 to 180 with E or W, got \"" +
                  value + "\"");
  return lon;
}

double ParseLatitude(const std::string& arg, const std::string& value) {
  double lat = 0;
  if (!ParseDegrees(value, 90, 'N', 'S', lat))
    Fail(arg, "expected degrees from -90 to 90 or 0 to 90 with N or S, got \"" + value + "\"");
  return lat;
}

int DefaultJobs(int usable_processors, int online_processors, double load_average) {
  const int most = usable_processors < kMaxDefaultJobs ? usable_processors : kMaxDefaultJobs;
  // Busy: the others' load leaves less than one processor idle. Threads then wait for a
  // processor, and the output, written in order, waits for the slowest of them: half as many
  // leave the others room. Short of that, fewer threads only lose the share of time the
  // machine gives them (measured: with 2 of 15 processors idle, 8 threads ran faster than 4
  // or 15).
  const bool busy = load_average >= 0 && online_processors - load_average < 1;
  const int jobs = busy ? (most + 1) / 2 : most;
  return jobs < 1 ? 1 : jobs;
}

int DefaultJobs() {
  int usable = 0;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) usable = CPU_COUNT(&set);
  if (usable <= 0) usable = static_cast<int>(std::thread::hardware_concurrency());
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online < usable) online = usable;
  double load[1];
  // No load average known (getloadavg fails): the processors alone decide.
  if (getloadavg(load, 1) != 1) load[0] = -1;
  return DefaultJobs(usable, static_cast<int>(online), load[0]);
}

}  // namespace cli
