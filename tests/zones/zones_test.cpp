#include "zones/zones.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zones {
namespace {

std::int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
  return SecondsOfCivil(y, mo, d, h, mi, s);
}

TEST(Zones, NamesAreFoundInAnyCaseAndUnknownOnesAreNot) {
  const int zurich = FindZone("Europe/Zurich");
  ASSERT_NE(zurich, kNoZone);
  EXPECT_STREQ(ZoneName(zurich), "Europe/Zurich");
  EXPECT_EQ(FindZone("EUROPE/ZURICH"), zurich);
  EXPECT_EQ(FindZone("Europe/Zurichx"), kNoZone);
  EXPECT_EQ(FindZone(""), kNoZone);
  EXPECT_EQ(FindZone("Mars/Olympus_Mons"), kNoZone);
}

struct OffsetCase {
  const char* Zone;
  std::int64_t Utc;
  int Offset;
};

TEST(Zones, OffsetsFollowTheRulesOfEachEra) {
  const OffsetCase cases[] = {
      {"Europe/Zurich", Utc(2026, 7, 1, 12, 0, 0), 7200},
      {"Europe/Zurich", Utc(2026, 1, 1, 12, 0, 0), 3600},
      // Spring 2026: 01:00Z the clocks go from 02:00 to 03:00.
      {"Europe/Zurich", Utc(2026, 3, 29, 0, 59, 59), 3600},
      {"Europe/Zurich", Utc(2026, 3, 29, 1, 0, 0), 7200},
      // Switzerland kept no summer time in 1980, its neighbours did.
      {"Europe/Zurich", Utc(1980, 7, 1, 12, 0, 0), 3600},
      // Before the first transition: the first rule's standard offset, not local mean time.
      {"Europe/Zurich", Utc(1800, 1, 1, 0, 0, 0), 1786},
      {"Australia/Adelaide", Utc(2026, 1, 15, 0, 0, 0), 37800},
      // Ireland writes winter time as the negative saving: still +0 in January.
      {"Europe/Dublin", Utc(2026, 1, 15, 0, 0, 0), 0},
      {"Europe/Dublin", Utc(2026, 7, 15, 0, 0, 0), 3600},
      // After 2037 the yearly rule: New York, 2040, second Sunday of March at 07:00Z.
      {"America/New_York", Utc(2040, 3, 11, 6, 59, 59), -18000},
      {"America/New_York", Utc(2040, 3, 11, 7, 0, 0), -14400},
      {"America/New_York", Utc(2040, 11, 4, 6, 0, 0), -18000},
      // Southern hemisphere after 2037: summer across the new year.
      {"Australia/Sydney", Utc(2050, 1, 1, 0, 0, 0), 39600},
      {"Australia/Sydney", Utc(2050, 7, 1, 0, 0, 0), 36000},
  };
  for (const OffsetCase& c : cases) {
    EXPECT_EQ(OffsetAt(FindZone(c.Zone), c.Utc), c.Offset) << c.Zone << " at " << c.Utc;
  }
}

TEST(Zones, AmbiguousLocalTimesTakeTheFirstUnlessTheLaterIsPreferred) {
  const int zurich = FindZone("Europe/Zurich");
  // 25 October 2026: 03:00 CEST becomes 02:00 CET; 02:30 is shown twice.
  const std::int64_t local = Utc(2026, 10, 25, 2, 30, 0);
  EXPECT_EQ(UtcOfLocal(zurich, local), Utc(2026, 10, 25, 0, 30, 0));
  EXPECT_EQ(UtcOfLocal(zurich, local, 3600), Utc(2026, 10, 25, 1, 30, 0));
  EXPECT_EQ(UtcOfLocal(zurich, local, 7200), Utc(2026, 10, 25, 0, 30, 0));
}

TEST(Zones, MissingLocalTimesMoveForwardByTheGap) {
  const int zurich = FindZone("Europe/Zurich");
  // 29 March 2026: 02:30 does not exist; it is read as 03:30 CEST (01:30Z).
  EXPECT_EQ(UtcOfLocal(zurich, Utc(2026, 3, 29, 2, 30, 0)), Utc(2026, 3, 29, 1, 30, 0));
  EXPECT_EQ(UtcOfLocal(zurich, Utc(2026, 3, 29, 3, 0, 0)), Utc(2026, 3, 29, 1, 0, 0));
}

TEST(Zones, CivilSecondsCarryFieldsOutOfRange) {
  EXPECT_EQ(SecondsOfCivil(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(SecondsOfCivil(2026, 13, 1, 0, 0, 0), SecondsOfCivil(2027, 1, 1, 0, 0, 0));
  EXPECT_EQ(SecondsOfCivil(2026, 1, 1, 0, -1, 0), SecondsOfCivil(2025, 12, 31, 23, 59, 0));
  const Civil c = CivilOfSeconds(SecondsOfCivil(1600, 2, 29, 23, 59, 58));
  EXPECT_EQ(c.Year, 1600);
  EXPECT_EQ(c.Month, 2);
  EXPECT_EQ(c.Day, 29);
  EXPECT_EQ(c.Second, 58);
}

}  // namespace
}  // namespace zones
