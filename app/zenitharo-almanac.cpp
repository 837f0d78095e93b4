// zenitharo-almanac: the events at a place over a time range: rise, transit and set of the Sun,
// the Moon, the planets and Pluto (against the flat horizon and, if asked, the local horizon
// profile), civil, nautical and astronomical twilight, and the Moon's phases, in UTC with
// Delta T applied, as a table, CSV, JSON or an iCalendar file.
//
//   zenitharo-almanac [--from WHEN] [--to WHEN | --days N] (--lon L --lat B --zone Z | --dir DIR)
//                     [--horizon flat|profile|FILE] [--events KINDS] [--bodies LIST]
//                     [--separation DEG] [--format table|csv|json|ics]
//
// Exit codes: 0 done, 1 output that could not be written (one line on standard error),
// standard output closed at the start, or a reader of the output that went away (no message),
// 2 bad arguments (one line on standard error naming the argument).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "almanac/events.h"
#include "app/cli_args.h"
#include "app/number_text.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/progress.h"
#include "platform/std_streams.h"
#include "shell/config.h"
#include "shell/state.h"
#include "views/horizon_profile.h"
#include "zones/zones.h"

namespace {

// Turns the command line into a place, a UTC range and a choice of events, has the almanac library
// find the events, and writes them in one of four formats. ParseArguments settles the place and
// its zone first, because UtcOf can turn a local time into a UTC Julian Day only once the zone is
// known. Compute then gathers events and day notes into one Result, and a writer turns that into
// text with the small text functions. Two conventions run through the code: longitude is positive
// west, and times inside are UTC Julian Days with the zone added just for display.
constexpr const char* kProgram = "zenitharo-almanac";

constexpr const char* kUsage =
    "Usage: zenitharo-almanac [--from WHEN] [--to WHEN | --days N]\n"
    "                         (--lon L --lat B --zone Z | --dir DIR) [options]\n"
    "Lists the events at a place over a time range: rise, transit and set, twilight,\n"
    "the Moon's phases and the planets' phenomena, in UTC with delta T applied.\n"
    "\n"
    "Options:\n"
    "  --from WHEN           start of the range (default now)\n"
    "  --to WHEN             end of the range (not included)\n"
    "  --days N              length of the range in days (default 1)\n"
    "                        WHEN: YYYY-MM-DD (local midnight of the place),\n"
    "                        YYYY-MM-DDTHH:MM[:SS] (local time of the place), the same\n"
    "                        ending in Z or +HH:MM / -HH:MM (an instant), or now;\n"
    "                        Gregorian calendar, years 1 to 9998; at most 200 years\n"
    "  --lon DEGREES         longitude, POSITIVE WEST of Greenwich, or with E or W\n"
    "  --lat DEGREES         latitude, positive north, or with N or S\n"
    "  --zone HOURS          time zone, local = UTC + zone, in whole minutes (e.g. 5.5)\n"
    "  --tz NAME             named time zone instead of --zone (IANA, e.g. Europe/Zurich):\n"
    "                        its offset in force at --from, summer time included\n"
    "  --dir DIR             the place of DIR/Location.cfg instead of --lon/--lat/--zone\n"
    "  --horizon flat|profile|FILE   flat (default); profile: DIR/HORIZONT.DAT (needs\n"
    "                        --dir); FILE: a horizon file. With a profile the crossings\n"
    "                        of the profile are listed too (horizon-rise, horizon-set)\n"
    "  --events KINDS        comma list of rise-set, twilight, phases, jupiter,\n"
    "                        phenomena (default all); jupiter: the events of Jupiter's\n"
    "                        four moons\n"
    "  --bodies LIST         comma list of Sun, Moon, Mercury ... Pluto for rise-set and\n"
    "                        phenomena (default all)\n"
    "  --separation DEG      least separation of a conjunction (phenomena; default 5)\n"
    "  --format table|csv|json|ics   table (default): one block per local day;\n"
    "                        csv, json: UtcIso, LocalIso, Event, Body, Other, Azimuth,\n"
    "                        Altitude, Observable; ics: an iCalendar file (RFC 5545)\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Rise and set: the upper limb of the Sun and the Moon, the centre of the others, on\n"
    "the horizon with 34' of refraction (h0 = -0 deg 50' for the Sun, 0.7275 parallax\n"
    "- 0 deg 34' for the Moon, -0 deg 34' for the others). Twilight: the Sun's centre at\n"
    "-6, -12, -18 degrees. Phases: the Moon's geocentric apparent longitude less the\n"
    "Sun's at 0, 90, 180, 270 degrees. Phenomena: conjunctions of two of the Moon,\n"
    "the planets and Pluto at their least geocentric separation when it is below\n"
    "--separation (Other: the second body), oppositions of Mars ... Pluto (longitude\n"
    "less the Sun's at 180 degrees), greatest elongations of Mercury and Venus from\n"
    "the Sun (east: evening). Azimuth counts from the SOUTH through the west;\n"
    "altitude is geometric and geocentric.\n"
    "\n"
    "When the reader of the output goes away (| head -1), the output stops quietly.\n"
    "\n"
    "Exit codes: 0 done, 1 failure (the output could not be written, standard\n"
    "output closed or its reader gone), 2 bad usage.\n";

using cli::Fail;

// 24 * 3600 * 1000 milliseconds; a double, so that dividing by it keeps the fraction of the day.
constexpr double kMsPerDay = 86'400'000.0;
constexpr double kJdOfEpoch = 1721425.5;  // 0001-01-01T00:00 of the proleptic Gregorian calendar
// 73048.5 days, from the mean length of the Gregorian year. The limit is a length in days and does
// not follow calendar dates.
constexpr double kMaxDays = 200 * 365.2425;

// A time of the command line: an instant, or a local time of the place (known later).
struct When {
  // When set, the other fields keep their defaults and UtcOf reads the clock instead.
  bool Now = false;
  bool Instant = false;  // ended in Z or an offset
  std::int64_t Ms = 0;   // milliseconds from 0001-01-01 (as written; local or UTC)
  // Signed minutes ahead of UTC, read by UtcOf only when Instant is set: "+05:30" gives 330, "Z"
  // leaves 0.
  int OffsetMinutes = 0;
};

// Plain scaling without a zone, so a local time put in gives a local Julian Day. 43,200,000 ms,
// noon of the first day, gives 1721426.0: Julian Days change at noon and midnights end in .5.
double JulianOfMs(double ms) { return kJdOfEpoch + ms / kMsPerDay; }

// Eats the text from the front: ten characters of date, six of "THH:MM", three of ":SS", then Z or
// an offset. The result stays as written, without a change to UTC, because --zone, --tz or --dir
// may still follow on the command line.
When ParseWhen(const std::string& arg, const std::string& value) {
  When w;
  if (value == "now") {
    w.Now = true;
    return w;
  }
  // The code after a call to bad() indexes and uses the parsed numbers without further tests, so
  // it relies on Fail ending the program.
  const auto bad = [&]() {
    Fail(arg,
         "expected YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS] with an optional Z or +HH:MM, or now, "
         "got \"" +
             value + "\"");
  };
  std::string_view s = value;
  // The length is tested first, so that s[4] and s[7] exist when they are read.
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') bad();
  // A date alone keeps the zeros and so means midnight.
  int y, m, d, hh = 0, mm = 0, ss = 0;
  // Days up to 31 pass here for each month; the length of the month is tested at the end of the
  // function.
  if (!cli::ParseInt(s.substr(0, 4), 1, 9998, y) || !cli::ParseInt(s.substr(5, 2), 1, 12, m) ||
      !cli::ParseInt(s.substr(8, 2), 1, 31, d))
    bad();
  s.remove_prefix(10);
  if (!s.empty()) {
    // Six characters are "THH:MM". A zone directly after the date, as in 2024-05-01Z, fails here
    // because the T is missing.
    if (s[0] != 'T' || s.size() < 6 || s[3] != ':') bad();
    if (!cli::ParseInt(s.substr(1, 2), 0, 23, hh) || !cli::ParseInt(s.substr(4, 2), 0, 59, mm))
      bad();
    s.remove_prefix(6);
    if (!s.empty() && s[0] == ':') {
      if (s.size() < 3 || !cli::ParseInt(s.substr(1, 2), 0, 59, ss)) bad();
      s.remove_prefix(3);
    }
    if (s == "Z") {
      w.Instant = true;
    } else if (!s.empty()) {
      int oh, om;
      // An offset is exactly six characters, so "+0530" and "+5:30" are refused, as is text left
      // over behind it.
      if (s.size() != 6 || (s[0] != '+' && s[0] != '-') || s[3] != ':' ||
          !cli::ParseInt(s.substr(1, 2), 0, 14, oh) || !cli::ParseInt(s.substr(4, 2), 0, 59, om))
        bad();
      w.Instant = true;
      // The sign is taken from the character and applied to the sum, so "-03:30" gives -210 and
      // "-00:30" gives -30; a sign carried by the hours alone would be lost at zero.
      w.OffsetMinutes = (s[0] == '-' ? -1 : 1) * (oh * 60 + om);
    }
  }
  platform::DateTime t;
  t.Year = y;
  t.Month = m;
  t.Day = d;
  t.Hour = hh;
  t.Minute = mm;
  t.Second = ss;
  w.Ms = platform::ToMilliseconds(t);
  // A day the month lacks, such as 2023-02-30, cannot come back from the millisecond count as it
  // was written, so the round trip finds it without a table of month lengths or a leap year rule
  // here.
  const platform::DateTime back = platform::FromMilliseconds(w.Ms);
  if (back.Year != y || back.Month != m || back.Day != d)
    Fail(arg, "no such day " + value.substr(0, 10));
  return w;
}

struct Options {
  When From, To;
  // The flags tell a given option from a default, which the values cannot do: longitude 0 and one
  // day are also valid input.
  bool HaveFrom = false, HaveTo = false, HaveDays = false;
  double Days = 1;
  // HaveZone is set by --tz as well as by --zone; Tz tells which of the two it was.
  bool HaveLon = false, HaveLat = false, HaveZone = false;
  int Tz = zones::kNoZone;  // --tz: the zone whose offset at --from becomes the zone
  almanac::Place Where;
  std::string Dir;
  std::string Horizon = "flat";
  // Groups and Bodies are empty only until ParseArguments ends: an option that was not given is
  // filled with the full choice there.
  std::vector<almanac::EventGroup> Groups;
  std::vector<almanac::Body> Bodies;
  double Separation = 5;
  std::string Format = "table";
};

// Keeps empty pieces: "Sun,,Moon" gives three names with an empty one in the middle, and an empty
// string gives one empty name. The caller thus looks up a stray comma as a name, and the result
// has at least one element.
std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma == s.npos ? s.npos : comma - start));
    if (comma == s.npos) break;
    start = comma + 1;
  }
  return out;
}

// Location.cfg of DIR, as the program reads it.
void ReadLocation(const std::string& dir, almanac::Place& where) {
  const std::string path = dir + "/Location.cfg";
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("--dir", "cannot read " + path);
  // Defaults go into the shared shell::Sky before the file is read, so a setting that the file
  // leaves out keeps its default. Longitude -8.21 is east of Greenwich.
  shell::Sky.PlaceName = shell::kDefaultPlaceName;
  shell::Sky.Longitude = -8.21;
  shell::Sky.Latitude = 47.42;
  shell::Sky.TimeZone = 1;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the CR of a CR LF ending is still there; it goes
    // before the line is cut to its greatest length.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    shell::ParseConfigLine(line.substr(0, shell::kConfigLineLength));
  }
  where.Longitude = shell::Sky.Longitude;
  where.Latitude = shell::Sky.Latitude;
  where.TimeZone = shell::Sky.TimeZone;
}

// A horizon file read with the horizon view's rules, as points from the north.
almanac::HorizonProfile ReadHorizon(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("--horizon", "cannot read " + path);
  std::vector<almanac::HorizonPoint> points;
  std::string line;
  // The limit counts accepted points, not lines: a line that ParseHorizonLine refuses is skipped
  // and uses up no place.
  while (std::getline(in, line) && static_cast<int>(points.size()) < views::kHorizonFilePoints) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::uint16_t azimuth = 0, altitude = 0;
    if (!views::ParseHorizonLine(line, azimuth, altitude)) continue;
    // The file's whole numbers are hundredths of a degree: 4550 becomes 45.5.
    points.push_back({azimuth / 100.0, altitude / 100.0});
  }
  // A file without one usable line gives a flat horizon at altitude 0, not an error.
  if (points.empty()) points.push_back({0, 0});
  // Closes the circle: the last point, at the azimuth limit, takes the altitude of the first, so
  // that the profile has no step where it meets its own start.
  points.push_back({views::kHorizonAzimuthLimit / 100.0, points.front().Altitude});
  return almanac::HorizonProfile(std::move(points));
}

// Declared ahead of its definition because ParseArguments needs it to find the offset of a named
// zone.
double UtcOf(const When& w, double zone);

// Works in two passes. The loop reads the options in whatever order they come and checks each
// value alone; the steps after it fill in defaults, test combinations and settle the place and the
// zone, which need the whole command line.
Options ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const cli::Argument argument = cli::ReadArgument(argv[i]);
    const std::string& name = argument.Name;
    std::string value = argument.Value;
    const bool inline_value = argument.Inline;
    // Comes before the test against kValued, since --help and --version are not in that list and
    // would be refused as unknown.
    cli::AnswerHelpAndVersion(name, kUsage);
    // A new option needs an entry here and a branch of its own below: the last else takes whatever
    // known name is left for --format.
    static const char* const kValued[] = {
        "--from",    "--to",     "--days",   "--lon",        "--lat",    "--zone", "--dir",
        "--horizon", "--events", "--bodies", "--separation", "--format", "--tz"};
    bool known = false;
    for (const char* v : kValued) known = known || name == v;
    if (!known) Fail(name, "unknown argument (see --help)");
    if (!inline_value) value = cli::NextValue(name, argc, argv, i);
    if (name == "--from") {
      o.From = ParseWhen(name, value);
      o.HaveFrom = true;
    } else if (name == "--to") {
      o.To = ParseWhen(name, value);
      o.HaveTo = true;
    } else if (name == "--days") {
      // The range of ParseReal lets 0 in, so the second test shuts it out. The upper bound is
      // loose; main holds the range to 200 years.
      if (!cli::ParseReal(value, 0, 1e9, o.Days) || o.Days <= 0)
        Fail(name, "expected a number of days above 0, got \"" + value + "\"");
      o.HaveDays = true;
    } else if (name == "--lon") {
      o.Where.Longitude = cli::ParseLongitude(name, value);
      o.HaveLon = true;
    } else if (name == "--lat") {
      o.Where.Latitude = cli::ParseLatitude(name, value);
      o.HaveLat = true;
    } else if (name == "--zone") {
      // Tests Tz and not HaveZone, so that a second --zone is accepted and replaces the first.
      if (o.Tz != zones::kNoZone) Fail(name, "cannot be given with --tz");
      o.Where.TimeZone = cli::ParseZone(name, value);
      o.HaveZone = true;
    } else if (name == "--tz") {
      if (o.HaveZone) Fail(name, "cannot be given with --zone");
      o.Tz = cli::ParseTzName(name, value);
      o.HaveZone = true;
    } else if (name == "--dir") {
      if (value.empty()) Fail(name, "needs a folder");
      o.Dir = value;
    } else if (name == "--horizon") {
      if (value.empty()) Fail(name, "expected flat, profile or a file name");
      o.Horizon = value;
    } else if (name == "--events") {
      // A second --events replaces the first list and does not add to it.
      o.Groups.clear();
      for (const std::string& kind : SplitList(value)) {
        std::optional<almanac::EventGroup> group;
        for (int g = 0; g < almanac::kEventGroupCount; ++g) {
          if (almanac::EventGroupName(static_cast<almanac::EventGroup>(g)) == kind)
            group = static_cast<almanac::EventGroup>(g);
        }
        if (!group)
          Fail(name,
               "unknown kind \"" + kind + "\" (rise-set, twilight, phases, jupiter, phenomena)");
        // A group may have a name but no finder. Asked for by name it is an error; the default
        // choice below just leaves it out.
        if (almanac::FinderOf(*group) == nullptr)
          Fail(name, "\"" + kind + "\" is not available in this version");
        // Repeated names are dropped, as a group listed twice would be requested twice; the order
        // given is kept.
        if (std::find(o.Groups.begin(), o.Groups.end(), *group) == o.Groups.end())
          o.Groups.push_back(*group);
      }
    } else if (name == "--bodies") {
      o.Bodies.clear();
      for (const std::string& b : SplitList(value)) {
        const std::optional<almanac::Body> body = almanac::BodyFromName(b);
        // BodyFromName is not limited to the bodies this option takes, so the number is tested
        // against kRisingBodyCount too.
        if (!body || static_cast<int>(*body) >= almanac::kRisingBodyCount)
          Fail(name, "unknown body \"" + b + "\" (Sun, Moon, Mercury ... Pluto)");
        if (std::find(o.Bodies.begin(), o.Bodies.end(), *body) == o.Bodies.end())
          o.Bodies.push_back(*body);
      }
    } else if (name == "--separation") {
      if (!cli::ParseReal(value, 0, 180, o.Separation) || o.Separation <= 0)
        Fail(name, "expected degrees above 0 up to 180, got \"" + value + "\"");
    } else {  // --format
      if (value != "table" && value != "csv" && value != "json" && value != "ics")
        Fail(name, "expected table, csv, json or ics, got \"" + value + "\"");
      o.Format = value;
    }
  }
  // Empty here means that --events was not given: a given list has at least one name, and each
  // name is either added or ends the program.
  if (o.Groups.empty()) {
    for (int g = 0; g < almanac::kEventGroupCount; ++g) {
      const auto group = static_cast<almanac::EventGroup>(g);
      if (almanac::FinderOf(group) != nullptr) o.Groups.push_back(group);
    }
  }
  if (o.Bodies.empty()) {
    for (int b = 0; b < almanac::kRisingBodyCount; ++b)
      o.Bodies.push_back(static_cast<almanac::Body>(b));
  }
  if (!o.Dir.empty()) {
    if (o.HaveLon || o.HaveLat || o.HaveZone)
      Fail("--dir", "cannot be given with --lon, --lat, --zone or --tz");
    // Must come before ZoneName is looked at, because reading the file is what fills shell::Sky.
    ReadLocation(o.Dir, o.Where);
    // A named zone of Location.cfg (TZ=) gives its offset as --tz does.
    if (!shell::Sky.ZoneName.empty()) o.Tz = zones::FindZone(shell::Sky.ZoneName);
  } else if (!o.HaveLon || !o.HaveLat || !o.HaveZone) {
    // Names the first missing option in the order --lon, --lat, --zone.
    Fail(!o.HaveLon   ? "--lon"
         : !o.HaveLat ? "--lat"
                      : "--zone",
         "is required unless --dir gives the place (see --help)");
  }
  // Waits for the end of the loop because --from may follow --tz. One offset then holds for the
  // whole range: an event after a change of summer time is still shown with the offset of the
  // start.
  if (o.Tz != zones::kNoZone) {
    // The offset in force at the start of the range.
    if (!o.HaveFrom || o.From.Now || o.From.Instant) {
      // The zone passed to UtcOf is 0 because it is not used for now or for an instant; When{true}
      // sets Now, the first field.
      o.Where.TimeZone = cli::TzHoursAtUtc(o.Tz, UtcOf(o.HaveFrom ? o.From : When{true}, 0));
    } else {
      // A local start cannot pass through UtcOf, which would need the very offset being looked
      // for, so the lookup gets the local time itself.
      o.Where.TimeZone = cli::TzHoursAtLocal(o.Tz, JulianOfMs(static_cast<double>(o.From.Ms)));
    }
  }
  if (o.Horizon == "profile" && o.Dir.empty()) Fail("--horizon", "profile needs --dir");
  if (o.HaveTo && o.HaveDays) Fail("--days", "cannot be given with --to");
  return o;
}

// UTC Julian Day of a time of the command line.
double UtcOf(const When& w, double zone) {
  // Integer division and multiplication drop the milliseconds, so a range starting now starts on a
  // whole second: 1,234,567 becomes 1,234,000.
  if (w.Now) {
    return JulianOfMs(
        static_cast<double>(platform::ToMilliseconds(platform::HostUtcNow()) / 1000 * 1000));
  }
  // The offset is subtracted because local = UTC + zone: 12:00+05:30 is 06:30 UTC. The place's
  // zone is rounded to whole minutes, which removes the rounding error of hours such as 5.75 held
  // as a fraction.
  const double offset_minutes = w.Instant ? w.OffsetMinutes : std::round(zone * 60);
  return JulianOfMs(static_cast<double>(w.Ms) - offset_minutes * 60000.0);
}

// ---------------------------------------------------------------- texts

// n >= 0 in exactly `width` digits (leading zeros).
std::string Digits(int n, int width) {
  // Fills from the right, so 7 in two digits is "07"; a number too large loses its leading digits,
  // 12345 in four digits giving "2345".
  std::string out(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, n /= 10)
    out[static_cast<size_t>(i)] = static_cast<char>('0' + n % 10);
  return out;
}

// Rounds to the nearest second before splitting into fields, so the carry reaches the minute, the
// hour and the date: 23:59:59.6 becomes 00:00:00 of the next day. It also keeps a midnight stored
// a hair too low from showing the day before.
platform::DateTime CivilOf(double jd) {
  return platform::FromMilliseconds(std::llround((jd - kJdOfEpoch) * 86400.0) * 1000);
}

// Splits the absolute number of minutes and writes the sign separately: 5.75 gives "+05:45" and
// -0.5 gives "-00:30".
std::string OffsetText(double zone) {
  const int minutes = static_cast<int>(std::lround(zone * 60));
  return std::string(minutes < 0 ? "-" : "+") + Digits(std::abs(minutes) / 60, 2) + ":" +
         Digits(std::abs(minutes) % 60, 2);
}

std::string DateText(const platform::DateTime& t) {
  return Digits(t.Year, 4) + "-" + Digits(t.Month, 2) + "-" + Digits(t.Day, 2);
}
std::string ClockText(const platform::DateTime& t) {
  return Digits(t.Hour, 2) + ":" + Digits(t.Minute, 2) + ":" + Digits(t.Second, 2);
}

std::string UtcIso(double jd) {
  const platform::DateTime t = CivilOf(jd);
  return DateText(t) + "T" + ClockText(t) + "Z";
}
// The zone is in hours and Julian Days are in days, hence the division by 24. With the offset
// behind it, the text names the same instant as UtcIso.
std::string LocalIso(double jd, double zone) {
  const platform::DateTime t = CivilOf(jd + zone / 24);
  return DateText(t) + "T" + ClockText(t) + OffsetText(zone);
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// An azimuth rounded to `decimals`, 360 written as 0.
std::string AzimuthText(double azimuth, int decimals) {
  // The test is made on the rounded text, since 359.96 is below 360 but becomes "360.0" with one
  // decimal.
  std::string t = Fixed(azimuth, decimals);
  if (std::stod(t) >= 360) t = Fixed(0, decimals);
  return t;
}

std::string OtherName(const almanac::Event& e) {
  return e.HasOther ? std::string(almanac::BodyName(e.Other)) : std::string();
}

// Observable has a meaning for Jupiter's moons only (Jupiter above the horizon or the profile,
// the Sun below -6 degrees): empty for the other events.
std::string ObservableText(const almanac::Event& e) {
  return e.HasObservable ? (e.Observable ? "yes" : "no") : "";
}

// False means that the output cannot go on. The writers then just return; the exit code is left to
// CloseStandardOutput in main.
bool Write(const std::string& s) { return platform::WriteStdout(s); }

// Numbers are written in full, without the rounding of the table. The day notes have no row here,
// so a body that stays up or down all day does not show.
void WriteCsv(const almanac::Result& r, const Options& o) {
  if (!Write("UtcIso,LocalIso,Event,Body,Other,Azimuth,Altitude,Observable\n")) return;
  for (const almanac::Event& e : r.Events) {
    const std::string line = UtcIso(e.Utc) + "," + LocalIso(e.Utc, o.Where.TimeZone) + "," +
                             std::string(almanac::EventName(e.Kind)) + "," +
                             std::string(almanac::BodyName(e.Subject)) + "," + OtherName(e) + "," +
                             cli::ShortestText(e.Azimuth) + "," + cli::ShortestText(e.Altitude) +
                             "," + ObservableText(e) + "\n";
    if (!Write(line)) return;
  }
}

std::string NoteState(const almanac::DayNote& n) {
  return n.AlwaysUp ? "always up" : "always down";
}

void WriteJson(const almanac::Result& r, const Options& o) {
  std::string out = "{\"Place\": {\"Longitude\": " + cli::ShortestText(o.Where.Longitude) +
                    ", \"Latitude\": " + cli::ShortestText(o.Where.Latitude) +
                    ", \"Zone\": " + cli::ShortestText(o.Where.TimeZone) + "},\n\"Events\": [";
  for (size_t i = 0; i < r.Events.size(); ++i) {
    const almanac::Event& e = r.Events[i];
    // The comma goes before an item and is decided by the index, not by whether out is empty,
    // since out is also empty after a flush in mid-list.
    out += std::string(i == 0 ? "\n" : ",\n") + "  {\"UtcIso\": \"" + UtcIso(e.Utc) +
           "\", \"LocalIso\": \"" + LocalIso(e.Utc, o.Where.TimeZone) + "\", \"Event\": \"" +
           std::string(almanac::EventName(e.Kind)) + "\", \"Body\": \"" +
           std::string(almanac::BodyName(e.Subject)) + "\", \"Other\": \"" + OtherName(e) +
           "\", \"Azimuth\": " + cli::ShortestText(e.Azimuth) +
           ", \"Altitude\": " + cli::ShortestText(e.Altitude) + ", \"Observable\": \"" +
           ObservableText(e) + "\"}";
    // Sends the text in pieces of about 64 KiB, so that a long range does not build up as one
    // string; the Write at the end sends the rest.
    if (out.size() > 65536) {
      if (!Write(out)) return;
      out.clear();
    }
  }
  out += "\n],\n\"Notes\": [";
  for (size_t i = 0; i < r.Notes.size(); ++i) {
    const almanac::DayNote& n = r.Notes[i];
    out += std::string(i == 0 ? "\n" : ",\n") + "  {\"Date\": \"" +
           DateText(CivilOf(n.LocalMidnightUtc + o.Where.TimeZone / 24)) + "\", \"Body\": \"" +
           std::string(almanac::BodyName(n.Subject)) + "\", \"State\": \"" + NoteState(n) + "\"}";
  }
  out += "\n]}\n";
  Write(out);
}

// Text longer than the width is kept whole and pushes the rest of its line to the right.
std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Merges two lists, the events and the day notes, into blocks by local date. It goes through both
// once from front to back, so both must be in order of time.
void WriteTable(const almanac::Result& r, const Options& o) {
  // Here zone is in days, ready to add to a Julian Day, unlike Where.TimeZone, which is in hours.
  const double zone = o.Where.TimeZone / 24;
  std::string out = "Events at " + Fixed(std::fabs(o.Where.Longitude), 4) +
                    (o.Where.Longitude > 0 ? "W" : "E") + " " +
                    Fixed(std::fabs(o.Where.Latitude), 4) + (o.Where.Latitude < 0 ? "S" : "N") +
                    ", local time UTC" + OffsetText(o.Where.TimeZone) + "\n";
  std::string day;
  size_t note = 0;
  // Writes a heading only when the date changes, so a day with neither an event nor a note does
  // not appear.
  auto start_day = [&](const std::string& d) {
    if (d == day) return;
    day = d;
    out += "\n" + d + "\n";
  };
  // Prints the notes that lie before the given time. The index note lives outside the lambda, so a
  // later call goes on where the last one stopped and no note is printed twice.
  auto flush_notes = [&](double until) {
    for (; note < r.Notes.size() && r.Notes[note].LocalMidnightUtc < until; ++note) {
      const almanac::DayNote& n = r.Notes[note];
      start_day(DateText(CivilOf(std::max(n.LocalMidnightUtc, 0.0) + zone)));
      out += "  --:--:--  " + Padded(std::string(almanac::BodyName(n.Subject)), 8) + " " +
             NoteState(n) + "\n";
    }
  };
  for (const almanac::Event& e : r.Events) {
    const platform::DateTime local = CivilOf(e.Utc + zone);
    flush_notes(e.Utc - (local.Hour * 3600 + local.Minute * 60 + local.Second) / 86400.0 + 1e-9);
    start_day(DateText(local));
    out += "  " + ClockText(local) + "  " + Padded(std::string(almanac::BodyName(e.Subject)), 8) +
           " " + Padded(std::string(almanac::EventName(e.Kind)), 18) + "  az " +
           Padded(AzimuthText(e.Azimuth, 1), 5) + "  alt " + Fixed(e.Altitude, 2) + "\n";
    if (out.size() > 65536) {
      if (!Write(out)) return;
      out.clear();
    }
  }
  // 1e300 is later than any Julian Day, so this prints the notes left after the last event, or the
  // whole list when there are no events.
  flush_notes(1e300);
  Write(out);
}

// iCalendar text: backslash, semicolon and comma escaped.
std::string IcsText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

// One content line, folded at 75 octets (RFC 5545, 3.1), ended by CR LF.
std::string IcsLine(const std::string& line) {
  // A line of 200 octets comes out as 75, 74 and 51, with a blank before the second and third; one
  // of exactly 75 is not folded.
  std::string out;
  size_t pos = 0, limit = 75;
  while (line.size() - pos > limit) {
    out += line.substr(pos, limit) + "\r\n ";
    pos += limit;
    limit = 74;  // the leading blank of a continuation line counts
  }
  return out + line.substr(pos) + "\r\n";
}

std::string IcsStamp(double jd) {
  const platform::DateTime t = CivilOf(jd);
  return Digits(t.Year, 4) + Digits(t.Month, 2) + Digits(t.Day, 2) + "T" + Digits(t.Hour, 2) +
         Digits(t.Minute, 2) + Digits(t.Second, 2) + "Z";
}

void WriteIcs(const almanac::Result& r, const Options& o) {
  // The clock is read once, so the events of one file share the same DTSTAMP.
  const std::string stamp = IcsStamp(JulianOfMs(
      static_cast<double>(platform::ToMilliseconds(platform::HostUtcNow()) / 1000 * 1000)));
  const std::string place = Fixed(o.Where.Longitude, 4) + "_" + Fixed(o.Where.Latitude, 4);
  std::string out = IcsLine("BEGIN:VCALENDAR") + IcsLine("VERSION:2.0") +
                    IcsLine("PRODID:-//Zenitharo//zenitharo-almanac//EN") +
                    IcsLine("CALSCALE:GREGORIAN");
  for (const almanac::Event& e : r.Events) {
    const std::string kind(almanac::EventName(e.Kind));
    const std::string body(almanac::BodyName(e.Subject));
    const std::string when = IcsStamp(e.Utc);
    const std::string summary = body + " " + kind + (e.HasOther ? " " + OtherName(e) : "");
    out += IcsLine("BEGIN:VEVENT");
    // Stable: the same event at the same place has the same identifier in every run.
    out += IcsLine("UID:" + when + "-" + kind + "-" + body +
                   (e.HasOther ? "-" + OtherName(e) : "") + "-" + place + "@zenitharo-almanac");
    out += IcsLine("DTSTAMP:" + stamp);
    out += IcsLine("DTSTART:" + when);
    // The end equals the start, as an event is a moment without length; together with
    // TRANSP:TRANSPARENT it does not mark time as busy in a calendar.
    out += IcsLine("DTEND:" + when);
    out += IcsLine("SUMMARY:" + IcsText(summary));
    out += IcsLine("DESCRIPTION:" + IcsText("azimuth " + AzimuthText(e.Azimuth, 1) +
                                            " deg from the south through the west, altitude " +
                                            Fixed(e.Altitude, 2) + " deg"));
    // GEO wants latitude first and longitude positive east, so the sign is turned: -8.21 is
    // written as 8.210000. The semicolon separates the two values here and must not pass through
    // IcsText.
    out += IcsLine("GEO:" + Fixed(o.Where.Latitude, 6) + ";" + Fixed(-o.Where.Longitude, 6));
    out += IcsLine("TRANSP:TRANSPARENT");
    out += IcsLine("END:VEVENT");
    if (out.size() > 65536) {
      if (!Write(out)) return;
      out.clear();
    }
  }
  out += IcsLine("END:VCALENDAR");
  Write(out);
}

// The events of the range; a range of more than a year in pieces of a year (each starting at a
// local midnight), with its progress shown on a terminal.
almanac::Result Compute(const Options& o, double from, double to,
                        const almanac::HorizonProfile* profile) {
  almanac::Request request;
  request.Where = o.Where;
  request.Groups = o.Groups;
  request.Bodies = o.Bodies;
  request.Horizon = profile;
  request.Separation = o.Separation;
  almanac::Result all;
  const double zone = o.Where.TimeZone / 24;
  // An estimate for the progress line, as if the pieces were 366 days long; how often the loop
  // runs depends on start < to. An empty range gives 0 and an empty result.
  const auto pieces = static_cast<std::int64_t>(std::ceil((to - from) / 366));
  platform::ProgressLine progress("zenitharo-almanac", "years", pieces,
                                  platform::ProgressLine::kNotOverTerminalOutput);
  double start = from;
  // With zone 0 and a start at noon, 2460000.0, the formula gives floor(2460365.5) + 0.5 =
  // 2460365.5, the last midnight within 366 days. Pieces after the first begin at a local midnight
  // and run 366 days, so no local day is cut between two of them.
  for (std::int64_t k = 0; start < to; ++k) {
    // The first local midnight a year or more after the start.
    double end = std::floor(start + 366 + zone - 0.5) + 0.5 - zone;
    // Cuts the last piece at the end of the range and keeps a range of up to 366 days in one
    // piece.
    if (end > to || pieces <= 1) end = to;
    request.From = start;
    request.To = end;
    almanac::Result part = almanac::FindEvents(request);
    // Pieces are appended in order of time, which the day blocks of WriteTable depend on.
    all.Events.insert(all.Events.end(), part.Events.begin(), part.Events.end());
    all.Notes.insert(all.Notes.end(), part.Notes.begin(), part.Notes.end());
    progress.Update(k + 1);
    // The next piece starts exactly where this one ended. As the end of a range is not included,
    // an event on the border belongs to one piece.
    start = end;
  }
  progress.Finish();
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before files are opened: a file opened while a standard descriptor is closed could take
  // that descriptor's number.
  platform::OpenStandardDescriptors();
  if (platform::StandardOutputWasClosed()) return platform::RefuseClosedStandardOutput(kProgram);
  // Set before the arguments are read, the first step that can end in an error message.
  cli::SetProgramName(kProgram);
  const Options o = ParseArguments(argc, argv);
  // Needs the zone that ParseArguments settled: with zone 1, 2024-05-01 starts at 2024-04-30T23:00
  // UTC.
  const double from = o.HaveFrom ? UtcOf(o.From, o.Where.TimeZone) : UtcOf(When{true}, 0);
  double to = from + o.Days;
  if (o.HaveTo) {
    to = UtcOf(o.To, o.Where.TimeZone);
    // An end equal to the start passes and gives output without events.
    if (to < from) Fail("--to", "lies before --from");
  }
  if (to - from > kMaxDays)
    Fail(o.HaveTo ? "--to" : "--days", "the range is longer than 200 years");
  // The bound is the first moment of 9999 in UTC, and an end exactly there passes because the end
  // is not included.
  if (to > JulianOfMs(static_cast<double>(platform::ToMilliseconds({9999, 1, 1}))))
    Fail(o.HaveTo ? "--to" : "--days", "the range ends after the year 9998");
  // Stays empty for a flat horizon, which Compute receives as nullptr. The object lives here in
  // main because the request holds just a pointer to it during the search.
  std::optional<almanac::HorizonProfile> profile;
  if (o.Horizon == "profile")
    profile = ReadHorizon(o.Dir + "/HORIZONT.DAT");
  else if (o.Horizon != "flat")
    profile = ReadHorizon(o.Horizon);
  const almanac::Result r = Compute(o, from, to, profile ? &*profile : nullptr);
  if (o.Format == "csv")
    WriteCsv(r, o);
  else if (o.Format == "json")
    WriteJson(r, o);
  else if (o.Format == "ics")
    WriteIcs(r, o);
  else
    WriteTable(r, o);
  // The writers report nothing back, so this call decides between exit code 0 and the one for
  // output that failed.
  return platform::CloseStandardOutput(kProgram, 0);
}
