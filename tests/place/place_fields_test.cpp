// Stored forms of the location and diary fields.
#include "place/place_fields.h"

#include <gtest/gtest.h>

#include <cmath>

namespace place {
namespace {

// Pins how place and diary fields turn from stored text into numbers, screen layouts and sort
// keys, and how typed entries turn back into stored text. Bad input counts as much as good:
// unreadable parts read as zero, and a refused entry leaves the old stored text.
TEST(StoredAngles, ToDegrees) {
  struct Case {
    const char* Stored;
    double Degrees;
  } longitudes[] = {
      {"+0081236", 8.21},  {"-0081236", -8.21},  {"+1800000", 180.0}, {"+0000000", 0.0},
      {"-0000036", -0.01}, {"+0x81236", 0.2100}, {"+08 1236", 0.21},  {"", 0.0},
  };
  // +0081236 is 8 + 12/60 + 36/3600 = 8.21. In +0x81236 the degrees group is no number and counts
  // as 0, but minutes and seconds still add 0.21.
  for (const Case& c : longitudes) {
    EXPECT_NEAR(StoredLongitudeDegrees(c.Stored), c.Degrees, 1e-9) << c.Stored;
  }
  EXPECT_NEAR(StoredLatitudeDegrees("+472512"), 47.42, 1e-9);
  EXPECT_NEAR(StoredLatitudeDegrees("-335124"), -33.8566666666667, 1e-9);
}

// Blanks may stand anywhere and a missing sign means plus, but a letter, a second sign or point,
// or no digit at all gives 0.
TEST(StoredZone, ReadByValue) {
  struct Case {
    const char* Stored;
    double Hours;
  } cases[] = {
      {" -  5 ", -5},  {" - 05 ", -5},   {" + 12 ", 12},   {" +  0 ", 0},
      {"+ 0", 0},      {" - 5  ", -5},  // the hours left of their old place
      {" +5.5 ", 5.5}, {" +5.75", 5.75}, {" -3.5 ", -3.5}, {" +14  ", 14},
      {"-  8  ", -8},  {"+5.5  ", 5.5},  // a rewritten table lost the leading blank
      {"8", 8},        {"   .5 ", 0.5},  {"", 0},          {" + x5 ", 0},
      {" +5-1 ", 0},   {" + .  ", 0},    {" +5.5.", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredZoneHours(c.Stored), c.Hours) << c.Stored;
}

TEST(StoredZone, TextFromHours) {
  struct Case {
    double Hours;
    const char* Stored;
  } cases[] = {
      {1, " +1   "},      {-8, " -8   "},       {0, " +0   "},     {-0.001, " +0   "},
      {14, " +14  "},     {-12, " -12  "},      {5.5, " +5.5 "},   {5.75, " +5.75"},
      {-3.5, " -3.5 "},   {9.499999, " +9.5 "}, {12.75, "+12.75"}, {-9.5, " -9.5 "},
      {-10.75, "-10.75"},  // too wide for the blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredZoneText(c.Hours), c.Stored) << c.Hours;
    // The text keeps two decimals, so 9.499999 comes back as 9.5.
    EXPECT_EQ(StoredZoneHours(StoredZoneText(c.Hours)), std::round(c.Hours * 100) / 100 + 0.0);
  }
  // The second argument is the field width: " +5.75" is cut after four characters.
  EXPECT_EQ(StoredZoneText(5.75, 4), " +5.");
}

TEST(ShownAngles, Layout) {
  EXPECT_EQ(ShownLongitude("+0081236"), " + 008\xF8 12' 36\"");
  EXPECT_EQ(ShownLatitude("-472500"), " -  47\xF8 25' 00\"");
  EXPECT_EQ(ShownLongitude("+1"), " + 1  \xF8   '   \"");
}

TEST(EntryToStored, LongitudeLatitudeZone) {
  EXPECT_EQ(LongitudeFromEntry(" - 008\xF8 12' 36\" ", "+0000000"), "-0081236");
  // With a blank where the degree sign belongs, the entry is refused and the old value returned.
  EXPECT_EQ(LongitudeFromEntry(" - 008  12' 36\" ", "+1111111"), "+1111111");
  EXPECT_EQ(LatitudeFromEntry(" +  47\xF8 25' 12\" ", "+000000"), "+472512");
  EXPECT_EQ(ZoneFromEntry(" -  5 ", " +1   ", 6), " -5   ");
  EXPECT_EQ(ZoneFromEntry(" +1   ", " -  8 ", 6), " +1   ");
  EXPECT_EQ(ZoneFromEntry(" +5.75", " +1   ", 6), " +5.75");
  EXPECT_EQ(ZoneFromEntry(" +14  ", " +1   ", 6), " +14  ");
  EXPECT_EQ(ZoneFromEntry(" -12  ", " +1   ", 6), " -12  ");
  // Out of range: the place keeps its zone.
  EXPECT_EQ(ZoneFromEntry(" +15  ", " +1   ", 6), " +1   ");
  // The old text comes back untouched, not rewritten as " -8   ".
  EXPECT_EQ(ZoneFromEntry(" -13  ", " -  8 ", 6), " -  8 ");
}

TEST(Diary, SortDateAndSearchKey) {
  EXPECT_EQ(SortDate("01/02/1995", "21:05:09"), "19950102210509");
  EXPECT_EQ(SortDate("", ""), std::string(14, ' '));
  // Time zero puts the key at or before every entry of that day.
  EXPECT_EQ(DateSearchKey("01/02/1995"), "19950102000000");
  EXPECT_EQ(DiaryDate("20261220"), "12/20/2026");
}

}  // namespace
}  // namespace place
