// The command-line parsing that the tools share: numbers, degrees with a hemisphere letter,
// dates and times, and the one-line report of a bad argument (exit code 2).
#pragma once

#include <string>
#include <string_view>

#include "astro/time.h"

namespace cli {

// The program name that opens every report of a bad argument ("zenitharo-ephem", ...).
void SetProgramName(const char* name);

// A bad argument: "PROGRAM: ARGUMENT: PROBLEM" on standard error, exit code 2.
[[noreturn]] void Fail(const std::string& argument, const std::string& problem);

// One item of the command line: "--name=value" split at its first '=' (Inline true), any
// other item whole as its Name.
struct Argument {
  std::string Name;
  std::string Value;
  bool Inline = false;
};
Argument ReadArgument(const char* item);

// --help and -h write `usage`, --version the version text, to standard output and end the
// program (exit code 0, 1 when standard output could not be written); other names return.
void AnswerHelpAndVersion(const std::string& name, const char* usage);

// The value of option `name` given as the next item of argv: argv[i + 1], with i moved on;
// none left → "needs a value".
std::string NextValue(const std::string& name, int argc, char** argv, int& i);

// Whole number of digits only, within [lo, hi].
bool ParseInt(std::string_view s, int lo, int hi, int& out);

// A finite decimal number within [lo, hi], nothing after it.
bool ParseReal(const std::string& s, double lo, double hi, double& out);

// Degrees as a signed number, or unsigned with a hemisphere letter after it: `positive` (E or
// N, say) keeps the sign, `negative` turns it. Longitudes count west positive, so for them
// "8.21E" is -8.21: the caller passes 'W' as the letter that keeps the sign.
bool ParseDegrees(const std::string& s, double limit, char positive, char negative, double& out);

// YYYY-MM-DD naming a day that exists (no day that the calendar change skipped), years 1 to
// 9998; fails naming `arg` otherwise. Sets Year, Month and Day of `d`.
void ParseDate(const std::string& arg, std::string_view s, astro::CalendarDate& d);

// HH:MM or HH:MM:SS; fails naming `arg` otherwise. Sets Hour, Minute and Second of `d`.
void ParseTime(const std::string& arg, std::string_view s, astro::CalendarDate& d);

// --zone: hours from -14 to 14 in whole minutes; fails naming `arg` otherwise.
double ParseZone(const std::string& arg, const std::string& value);
// --tz: an IANA zone name that the program's zone table knows (zones/zones.h), in any letter
// case; fails naming `arg` otherwise. Returns the zone.
int ParseTzName(const std::string& arg, const std::string& value);
// The offset in hours of a named zone at an instant given as a UTC Julian Day, or as a local
// Julian Day (a local time shown twice: its first occurrence; one the clock skips: the offset
// before the change, so that it names the instant of that time moved forward by the gap).
double TzHoursAtUtc(int zone, double utc_julian_day);
double TzHoursAtLocal(int zone, double local_julian_day);
// --lon: degrees west positive, or with E or W; fails naming `arg` otherwise.
double ParseLongitude(const std::string& arg, const std::string& value);
// --lat: degrees north positive, or with N or S; fails naming `arg` otherwise.
double ParseLatitude(const std::string& arg, const std::string& value);

// The number of threads a tool runs when --jobs is not given: the processors the process may
// run on, at most kMaxDefaultJobs (more gain little), and half of that (rounded up) on a busy
// machine, one whose load average of the last minute leaves less than one processor idle.
constexpr int kMaxDefaultJobs = 8;
int DefaultJobs(int usable_processors, int online_processors, double load_average);
// The same for this process on this machine (its CPU affinity, the online processors, the
// one-minute load average).
int DefaultJobs();

}  // namespace cli
