// The generated rules of the named time zones (zone_table.cpp, written by
// tools/gen_zones.py). Read them through zones.h.
#pragma once

#include <cstdint>

namespace zones {

// From At (UTC seconds since 1970-01-01) the zone's clock is Offset seconds
// ahead of UTC; Summer is 1 for summer time.
struct ZoneTransition {
  std::int64_t At;
  std::int32_t Offset;
  std::int8_t Summer;
};

// One change of a yearly rule: in Month (1..12), in the Week-th (1..4, 5 the
// last) Weekday (0 Sunday) of that month, at Seconds of local time (the time in
// force before the change; it may be negative or beyond one day).
struct RuleChange {
  int Month, Week, Weekday, Seconds;
};

// The rule after the last listed transition: Standard and Summer offsets in
// seconds; Start (to summer time) and End (back) have Month 0 when the zone
// keeps one offset.
struct YearlyRule {
  std::int32_t Standard, Summer;
  RuleChange Start, End;
};

// One zone's rules: kZoneTransitions[First .. First + Count), the offset in
// force before the first of them, and the rule after the last.
struct ZoneData {
  int First, Count;
  std::int32_t Initial;
  YearlyRule Later;
};

// A zone's IANA name and its rules in kZoneData; sorted by the name in lower
// case.
struct NamedZone {
  const char* Name;
  int Data;
};

extern const ZoneTransition kZoneTransitions[];
extern const ZoneData kZoneData[];
extern const NamedZone kZoneNames[];
extern const int kZoneNameCount;

}  // namespace zones
