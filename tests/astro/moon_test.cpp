// The Moon: its term tables and its position in both precisions.
#include "astro/moon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/angles.h"
#include "astro/moon_tables.h"

namespace {

using namespace astro;

TEST(MoonTables, RowsInThePublishedOrder) {
  const detail::MoonTermLR& a0 = detail::kMoonTableA[0];
  EXPECT_EQ(a0.D * 1000 + a0.M * 100 + a0.Mp * 10 + a0.F, 10);
  EXPECT_EQ(a0.L, 6288774);
  EXPECT_EQ(a0.R, -20905355);
  EXPECT_EQ(detail::kMoonTableA[1].L, 1274027);
  EXPECT_EQ(detail::kMoonTableA[1].R, -3699111);
  EXPECT_EQ(detail::kMoonTableA[2].L, 658314);
  EXPECT_EQ(detail::kMoonTableA[2].R, -2955968);
  const detail::MoonTermLR& a59 = detail::kMoonTableA[59];
  EXPECT_EQ(a59.D, 2);
  EXPECT_EQ(a59.M, 0);
  EXPECT_EQ(a59.Mp, -1);
  EXPECT_EQ(a59.F, -2);
  EXPECT_EQ(a59.L, 0);
  EXPECT_EQ(a59.R, 8752);
  EXPECT_EQ(detail::kMoonTableB[0].F, 1);
  EXPECT_EQ(detail::kMoonTableB[0].B, 5128122);
  EXPECT_EQ(detail::kMoonTableB[1].B, 280602);
  const detail::MoonTermB& b59 = detail::kMoonTableB[59];
  EXPECT_EQ(b59.D, 2);
  EXPECT_EQ(b59.M, -2);
  EXPECT_EQ(b59.Mp, 0);
  EXPECT_EQ(b59.F, 1);
  EXPECT_EQ(b59.B, 107);
}

// The book's worked example for 1992 April 12, 0h, with its rounded arguments and with the
// eccentricity factor E on the rows with M (which the engine itself does not apply): the sums
// come out as the book prints them, which checks all 120 rows at once.
TEST(MoonTables, ReproduceTheWorkedExampleSums) {
  const double D = 113.842304, M = 97.643514, Mp = 5.150833, F = 219.889721, Lp = 134.290182;
  const double A1 = 109.57, A2 = 123.78, A3 = 229.53, E = 1.000194;
  auto s = [](double deg) { return std::sin(deg / DegreesPerRadian); };
  double sl = 0, sr = 0, sb = 0;
  for (const detail::MoonTermLR& row : detail::kMoonTableA) {
    const double a = row.D * D + row.M * M + row.Mp * Mp + row.F * F;
    const double e = std::pow(E, std::abs(row.M));
    sl += row.L * e * s(a);
    sr += row.R * e * std::cos(a / DegreesPerRadian);
  }
  for (const detail::MoonTermB& row : detail::kMoonTableB)
    sb += row.B * std::pow(E, std::abs(row.M)) * s(row.D * D + row.M * M + row.Mp * Mp + row.F * F);
  sl += 3958 * s(A1) + 1962 * s(Lp - F) + 318 * s(A2);
  sb += -2235 * s(Lp) + 382 * s(A3) + 175 * s(A1 - F) + 175 * s(A1 + F) + 127 * s(Lp - Mp) -
        115 * s(Lp + Mp);
  EXPECT_NEAR(sl, -1127527, 0.5);
  EXPECT_NEAR(sb, -3229126, 0.5);
  EXPECT_NEAR(sr, -16590875, 0.5);
}

struct MoonCase {
  double Jd, Dpsi;
  bool High;
  double Lambda, Beta, Distance, Parallax;
};

TEST(MoonPosition, ReferenceValues) {
  // Longitude and latitude in high precision are those of the published tables (the book's
  // printed figures differ from them in the fifth decimal); distance, parallax and the low
  // precision are the printed figures.
  const MoonCase cases[] = {
      {2448724.5, 16.483, true, 133.1672697, -3.2291253, 368409.6, 0.991990},
      {2448724.5, 16.483, false, 133.36602, -3.25062, 368328.2, NAN},
      {2451545.0, -14.031, true, 223.3148235, 5.1712800, 402444.8, 0.908089},
  };
  for (const MoonCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Jd << " " << c.High);
    const double dpsi = NutationAndObliquity(c.Jd).DeltaPsi;
    EXPECT_NEAR(dpsi, c.Dpsi, 5e-4);
    const MoonCoords m = MoonPosition(c.Jd, dpsi, c.High);
    EXPECT_NEAR(m.Lambda, c.Lambda, c.High ? 5e-7 : 5e-6);
    EXPECT_NEAR(m.Beta, c.Beta, c.High ? 5e-7 : 5e-6);
    EXPECT_NEAR(m.Distance, c.Distance, 0.05);
    if (!std::isnan(c.Parallax)) {
      EXPECT_NEAR(m.Parallax, c.Parallax, 5e-7);
    }
  }
}

TEST(MoonPosition, LowPrecisionIgnoresTheAdditiveTerms) {
  // The low-precision latitude is the sum of the first five rows of the latitude table alone.
  const double jd = 2460000.5;
  const double t = (jd - kJ2000) / 36525;
  const double d = 297.8502042 + 445267.1115168 * t - 0.00163 * t * t + t * t * t / 545868 -
                   t * t * t * t / 113065000;
  const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t * t + t * t * t / 24490000;
  const double mp = 134.9634114 + 477198.8676313 * t + 0.008997 * t * t + t * t * t / 69699 -
                    t * t * t * t / 14712000;
  const double f = 93.2720993 + 483202.0175273 * t - 0.0034029 * t * t - t * t * t / 3526000 +
                   t * t * t * t / 863310000;
  double sb = 0;
  for (int i = 0; i < 5; ++i) {
    const detail::MoonTermB& r = detail::kMoonTableB[i];
    sb += r.B * std::sin((r.D * d + r.M * m + r.Mp * mp + r.F * f) / DegreesPerRadian);
  }
  EXPECT_NEAR(MoonPosition(jd, 0, false).Beta, sb / 1e6, 1e-9);
  EXPECT_GT(std::fabs(MoonPosition(jd, 0, true).Beta - sb / 1e6), 1e-4);
}

TEST(MoonPosition, LongitudeInRange) {
  for (double jd = 1721423.5; jd < 5373484.5; jd += 9876.5) {
    for (bool high : {false, true}) {
      const MoonCoords m = MoonPosition(jd, 17, high);
      ASSERT_GE(m.Lambda, 0);
      ASSERT_LT(m.Lambda, 360);
    }
  }
}

}  // namespace
