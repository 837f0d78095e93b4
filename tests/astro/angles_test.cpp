// Angle functions with their limit values, angle texts, sidereal time and the transformations.
#include "astro/angles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace astro;

// Covers a negative angle, several whole turns either way, and 360 itself, which must become 0
// because the upper end is excluded.
TEST(NormalizeDegrees, ReducesIntoZeroTo360) {
  const std::pair<double, double> cases[] = {{-30, 330},    {360, 0},       {720, 0}, {-720, 0},
                                             {-0.5, 359.5}, {725.25, 5.25}, {0, 0}};
  for (auto [in, out] : cases) {
    double a = in;
    NormalizeDegrees(a);
    EXPECT_DOUBLE_EQ(a, out) << in;
  }
}

// At and beyond 1 the functions return fixed shortened constants, hence the exact comparisons.
// ArcCos(-1) is a constant of its own: 1.57079 + 1.57079 would give 3.14158, not 3.141.
TEST(ArcFunctions, GiveTruncatedLimitValuesAtAndBeyondOne) {
  EXPECT_EQ(ArcSin(1), 1.57079);
  EXPECT_EQ(ArcSin(-1.2), -1.57079);
  EXPECT_EQ(ArcCos(1), 0);
  EXPECT_EQ(ArcCos(-1), 3.141);
  EXPECT_EQ(ArcCos(0), 1.57079);
  EXPECT_NEAR(ArcSin(0.5), 0.5235987755982988, 1e-15);
  // Away from the limits ArcCos is the shortened quarter turn minus the arc sine, so it differs
  // from the true arc cosine by about 0.000006.
  EXPECT_NEAR(ArcCos(0.5), 1.57079 - 0.5235987755982988, 1e-15);
  EXPECT_NEAR(Tan(0.5), 0.5463024898437905, 1e-15);
}

// Callers that need the sign must take it from the angle itself, since -12.5 and 12.5 split into
// the same parts.
TEST(SplitSexagesimal, DropsTheSignAndRoundsNothing) {
  const Sexagesimal p = SplitSexagesimal(-12.5);
  EXPECT_EQ(p.Deg, 12);
  EXPECT_EQ(p.Min, 30);
  EXPECT_EQ(p.Sec, 0);
  EXPECT_EQ(p.Hundredths, 0);
  const Sexagesimal q = SplitSexagesimal(10.0 + 20.0 / 60 + 30.999 / 3600);  // 10 20 30.999
  EXPECT_EQ(q.Deg, 10);
  EXPECT_EQ(q.Min, 20);
  EXPECT_EQ(q.Sec, 30);
  // 30.999 seconds stay 30 and 99 hundredths; rounding would give 31.00 and could carry on into
  // the minutes.
  EXPECT_EQ(q.Hundredths, 99);
}

TEST(FormatAngle, WritesTheFiveModes) {
  // Character 248 is the degree sign in code page 437, a single byte, which the length check at
  // the end relies on.
  const std::string deg(1, static_cast<char>(248));
  struct Case {
    AngleText Mode;
    double X;
    std::string Text;
  };
  // Only the kDegrees and kDecimal rows keep a minus sign on a nonzero angle; kUnsignedDegrees and
  // kHours drop it. Seconds are cut, not rounded: 5.065 prints as 5.06, and 8.21 gets 1e-9 added
  // so that a representation error cannot turn 36.00 into 35.99. kRounded takes 2.5 up to 3.
  const Case cases[] = {
      {AngleText::kUnsignedDegrees, 5.0, "  5" + deg + " 00' 00\""},
      {AngleText::kUnsignedDegrees, -47.42, " 47" + deg + " 25' 12\""},
      {AngleText::kDegrees, -12.5, "- 12" + deg + " 30'  0.00\""},
      {AngleText::kDegrees, 8.21 + 1e-9, "   8" + deg + " 12' 36.00\""},
      {AngleText::kDegrees, 123.0 + 4.0 / 60 + 5.065 / 3600, " 123" + deg + "  4'  5.06\""},
      {AngleText::kHours, 18.5, "  18h 30m  0.00s"},
      {AngleText::kHours, -1.25, "   1h 15m  0.00s"},
      {AngleText::kDecimal, 12.5, "12.50000"},
      {AngleText::kDecimal, -0.000004, "-0.00000"},
      {AngleText::kDecimal, 1.0, "1.00000"},
      {AngleText::kRounded, 402444.8, " 402445"},
      {AngleText::kRounded, -0.4, "      0"},
      {AngleText::kRounded, 2.5, "      3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatAngle(c.Mode, c.X), c.Text) << static_cast<int>(c.Mode) << " " << c.X;
  // Three digits, the degree sign, and four characters each for minutes and seconds make a fixed
  // width of 12.
  EXPECT_EQ(FormatAngle(AngleText::kUnsignedDegrees, 5.0).size(), 12u);
}

TEST(FormatAngle, OtherModesLeaveTheTextAlone) {
  // A recognisable starting text shows whether the call wrote anything. The values 5 and -1 are no
  // valid modes; the closing kDecimal call proves that this overload does replace the text
  // otherwise.
  std::string text = "keep";
  FormatAngle(static_cast<AngleText>(5), 1.0, text);
  EXPECT_EQ(text, "keep");
  FormatAngle(static_cast<AngleText>(-1), 1.0, text);
  EXPECT_EQ(text, "keep");
  FormatAngle(AngleText::kDecimal, 1.0, text);
  EXPECT_EQ(text, "1.00000");
}

TEST(NutationAndObliquity, MatchesKnownValues) {
  // 1987 April 10, 0h; 1992 December 20 and J2000 as used by the planetary cases.
  const NutationObliquity a = NutationAndObliquity(2446895.5);
  // DeltaPsi is in seconds of arc, Epsilon in degrees. This date allows half a second; the three
  // dates below hold the nutation to 0.0005, so a changed term shows there first.
  EXPECT_NEAR(a.DeltaPsi, -3.788, 0.5);
  EXPECT_NEAR(a.Epsilon, 23.44357, 0.0002);
  EXPECT_NEAR(NutationAndObliquity(2448976.5).DeltaPsi, 16.786, 0.0005);
  EXPECT_NEAR(NutationAndObliquity(2451545.0).DeltaPsi, -14.031, 0.0005);
  EXPECT_NEAR(NutationAndObliquity(2448724.5).DeltaPsi, 16.483, 0.0005);
}

TEST(SiderealTime, MeanAndApparent) {
  // The result is in hours, and zero nutation makes it mean sidereal time. Multiplying by 15, as
  // two lines below, turns it into degrees.
  EXPECT_NEAR(SiderealTime(2451545.0, 23.44, 0), 18.697374558, 1e-9);
  EXPECT_NEAR(SiderealTime(2446895.5, 23.44, 0), 13.1795463, 1e-7);
  EXPECT_NEAR(SiderealTime(2446895.5, 23.44, 0) * 15, 197.693195, 1e-6);
  // The equation of the equinoxes: 15" of nutation at obliquity 0 add one second of time.
  EXPECT_NEAR(SiderealTime(2451545.0, 0, 15) - SiderealTime(2451545.0, 0, 0), 1.0 / 3600, 1e-9);
  // Dates before and after 2451545 over a wide span: whichever sign the elapsed days have, the
  // result must be reduced to 0 up to but not including 24.
  for (double jd : {1721423.5, 2299160.5, 2451545.0, 5373484.5, 2451544.9}) {
    const double t = SiderealTime(jd, 23.44, -17);
    EXPECT_GE(t, 0);
    EXPECT_LT(t, 24);
  }
}

TEST(EclipticToEquatorial, QuadrantRulesFollowTheLongitude) {
  struct Case {
    double Lambda, Beta, Ra, Dec;
  };
  const Case cases[] = {
      {10, 5, 0.48041, 8.55599},     {200, 3, 13.30679, -5.03983},
      {1, 5, -0.07177, 4.98410},      // slightly negative: no correction near 0
      {359, -5, 24.07177, -4.98410},  // at or above 24 h near 360
      {90, 0, 6.0, 23.44},           {270, 0, 18.0, -23.44},
      {180, 0, 12.0, 0.0},
  };
  for (const Case& c : cases) {
    // Longitude, latitude and declination are degrees, right ascension is hours. The rows for 1
    // and 359 show that RA may fall slightly outside 0 to 24, so code using it must not assume
    // that range.
    const EquatorialCoords e = EclipticToEquatorial(c.Lambda, c.Beta, 23.44);
    EXPECT_NEAR(e.RA, c.Ra, 5e-6) << c.Lambda;
    EXPECT_NEAR(e.Dec, c.Dec, 5e-6) << c.Lambda;
  }
}

TEST(EquatorialToHorizontal, AzimuthFromTheSouthThroughTheWest) {
  struct Case {
    double Lat, Ra, Dec, Theta, Az, Alt;
  };
  const Case cases[] = {
      {45, 0, 20, 4, 83.66226, 35.03497},   // hour angle 60
      {45, 4, 20, 0, 276.33774, 35.03497},  // hour angle 300
      {45, 0, -10, 0, 0, 35},               // meridian, south of the zenith
      {45, 0, 0, 6, 89.99964, 0},           // western horizon: the 1.57079 limit shows
      {45, 0, 70, 0, 180.00036, 65},        // meridian, north of the zenith
  };
  for (const Case& c : cases) {
    // The hour angle is (Theta - RA) * 15 minus the west longitude: 4 - 0 hours gives 60 degrees,
    // and 0 - 4 gives -60, that is 300. Those two rows mirror each other, so their azimuths add up
    // to 360.
    const HorizontalCoords h = EquatorialToHorizontal(0, c.Lat, c.Ra, c.Dec, c.Theta);
    EXPECT_NEAR(h.Azimuth, c.Az, 5e-6) << c.Dec << " " << c.Theta;
    EXPECT_NEAR(h.Altitude, c.Alt, 5e-6) << c.Dec << " " << c.Theta;
  }
}

TEST(EquatorialToHorizontal, WestLongitudeIsPositive) {
  // An observer 15 degrees west sees the object one hour later in hour angle.
  const HorizontalCoords west = EquatorialToHorizontal(15, 45, 0, 20, 5);
  // Both calls reach the same hour angle: 5 * 15 - 15 = 60 in the west and 4 * 15 = 60 at
  // Greenwich.
  const HorizontalCoords greenwich = EquatorialToHorizontal(0, 45, 0, 20, 4);
  EXPECT_NEAR(west.Azimuth, greenwich.Azimuth, 1e-9);
  EXPECT_NEAR(west.Altitude, greenwich.Altitude, 1e-9);
  // Hour angles beyond 360 and below 0 fold back once.
  const HorizontalCoords folded = EquatorialToHorizontal(-360, 45, 0, 20, 4);
  // Here the hour angle is 60 + 360 = 420, which must fold to 60 and give the azimuth of the plain
  // case.
  EXPECT_NEAR(folded.Azimuth, 83.66226, 5e-6);
}

TEST(EquatorialToHorizontal, AzimuthStaysInRangeAllRound) {
  // Steps of 0.37 hours, or 5.55 degrees, go once round the sky. At latitude 47.42, declination 80
  // never sets and -80 never rises, so objects below the horizon are covered too.
  for (double ha = 0; ha < 24; ha += 0.37) {
    for (double dec : {-80.0, -30.0, 0.0, 30.0, 80.0}) {
      const HorizontalCoords h = EquatorialToHorizontal(0, 47.42, 0, dec, ha);
      EXPECT_GE(h.Azimuth, 0);
      EXPECT_LT(h.Azimuth, 360);
    }
  }
}

}  // namespace
