// Stored forms of the location and diary fields.
#include "place/place_fields.h"

#include <gtest/gtest.h>

namespace place {
namespace {

TEST(StoredAngles, ToDegrees) {
  struct Case {
    const char* stored;
    double degrees;
  } longitudes[] = {
      {"+0081236", 8.21}, {"-0081236", -8.21}, {"+1800000", 180.0}, {"+0000000", 0.0},
      {"-0000036", -0.01}, {"+0x81236", 0.2100}, {"+08 1236", 0.21}, {"", 0.0},
  };
  for (const Case& c : longitudes) {
    EXPECT_NEAR(StoredLongitudeDegrees(c.stored), c.degrees, 1e-9) << c.stored;
  }
  EXPECT_NEAR(StoredLatitudeDegrees("+472512"), 47.42, 1e-9);
  EXPECT_NEAR(StoredLatitudeDegrees("-335124"), -33.8566666666667, 1e-9);
}

TEST(StoredZone, SignAndHours) {
  EXPECT_EQ(StoredZoneHours(" -  5 "), -5);
  EXPECT_EQ(StoredZoneHours(" - 05 "), -5);
  EXPECT_EQ(StoredZoneHours(" + 12 "), 12);
  EXPECT_EQ(StoredZoneHours(" +  0 "), 0);
  EXPECT_EQ(StoredZoneHours("+ 0"), 0);     // a new place's start value, never edited
  EXPECT_EQ(StoredZoneHours(" - 5  "), 0);  // "5 " does not parse
}

TEST(ShownAngles, Layout) {
  EXPECT_EQ(ShownLongitude("+0081236"), " + 008\xF8 12' 36\"");
  EXPECT_EQ(ShownLatitude("-472500"), " -  47\xF8 25' 00\"");
  EXPECT_EQ(ShownLongitude("+1"), " + 1  \xF8   '   \"");
}

TEST(EntryToStored, LongitudeLatitudeZone) {
  EXPECT_EQ(LongitudeFromEntry(" - 008\xF8 12' 36\" ", "+0000000"), "-0081236");
  EXPECT_EQ(LongitudeFromEntry(" - 008  12' 36\" ", "+1111111"), "+1111111");
  EXPECT_EQ(LatitudeFromEntry(" +  47\xF8 25' 12\" ", "+000000"), "+472512");
  EXPECT_EQ(ZoneFromEntry(" -  5 ", 6), " -  5 ");
  EXPECT_EQ(ZoneFromEntry("+ 0", 6), " + 0");
  EXPECT_EQ(ZoneFromEntry("-  5  ", 6), " -  5 ");
}

TEST(Diary, SortDateAndSearchKey) {
  EXPECT_EQ(SortDate("01/02/1995", "21:05:09"), "19950102210509");
  EXPECT_EQ(SortDate("", ""), std::string(14, ' '));
  EXPECT_EQ(DateSearchKey("01/02/1995"), "19950102000000");
  EXPECT_EQ(DiaryDate("20261220"), "12/20/2026");
}

}  // namespace
}  // namespace place
