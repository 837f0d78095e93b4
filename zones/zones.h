// Named time zones: the IANA zone of a place and its offset from UTC at any
// instant, summer time included, with the rules in force in that year.
//
// The rules are the program's own (zone_table.cpp, generated from Debian's
// tzdata by tools/gen_zones.py): every zone the city table uses, all its
// transitions up to 2037 and its yearly rule after that. Before a zone's first
// transition its first standard offset holds (never local mean time). The host's
// zone files play no part, so the window, headless runs, the tools and the web
// edition give the same local times.
//
// This folder stands on nothing of the program, so the shell, the views, the
// place screens and the command-line tools all reach it.
#pragma once

#include <cstdint>
#include <string_view>

namespace zones {

// A zone: an index into the table, kNoZone for none.
inline constexpr int kNoZone = -1;

// The zone of an IANA name ("Europe/Zurich"), in any letter case; kNoZone when
// the table does not know it.
int FindZone(std::string_view name);
// The zone's name as the table spells it ("" for kNoZone).
const char* ZoneName(int zone);
// How many zones the table knows; zones are 0 .. ZoneCount() - 1.
int ZoneCount();

// The offset from UTC in seconds (local = UTC + offset) at `utc`, seconds since
// 1970-01-01T00:00:00Z; 0 for kNoZone.
int OffsetAt(int zone, std::int64_t utc);
// The same in hours.
double OffsetHoursAt(int zone, std::int64_t utc);
// True when summer time is in force at `utc`.
bool SummerAt(int zone, std::int64_t utc);

// The instant (UTC seconds) of a local civil time `local` (seconds since
// 1970-01-01T00:00:00 local). A local time that the clock shows twice (when the
// clock goes back) gives its first occurrence, unless `preferred_offset` (in
// seconds) is the offset of the later one; a local time that the clock skips
// (when it goes forward) moves forward by the gap.
std::int64_t UtcOfLocal(int zone, std::int64_t local, int preferred_offset);
// UtcOfLocal without a preferred offset: the first occurrence.
std::int64_t UtcOfLocal(int zone, std::int64_t local);

// The standard offset in seconds of the year of `utc`: the smaller of the
// offsets in mid-January and mid-July (also where a zone writes its winter time
// as a negative saving, as Ireland does).
int StandardOffsetAt(int zone, std::int64_t utc);

// Civil date and time <-> seconds since 1970-01-01T00:00:00 (proleptic
// Gregorian). The fields may be outside their ranges (minute 75 is 1:15 later).
std::int64_t SecondsOfCivil(std::int64_t year, std::int64_t month, std::int64_t day,
                            std::int64_t hour, std::int64_t minute, std::int64_t second);
struct Civil {
  int Year, Month, Day, Hour, Minute, Second;
};
Civil CivilOfSeconds(std::int64_t seconds);

}  // namespace zones
