// Galilean moons: a published reference instant, the ranges of u, X and Y over many
// instants, and the rhythm of Io's and Callisto's passages.
#include "views/galilean_moons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace views {
namespace {

// 1992 December 16, 0h UT (JD 2448972.50068). The published low-accuracy positions of that
// instant give X toward the west and Y toward the north; here Y is positive to the south,
// so the signs of Y are turned.
TEST(GalileanMoons, MatchesPublishedPositionsOfOneInstant) {
  const GalileanMoons m = ComputeGalileanMoons(2448972.50068);
  const double X[4] = {-3.44, 7.44, 1.24, 7.08};
  const double Y[4] = {-0.21, -0.25, -0.65, -1.10};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_NEAR(m[k].X, X[k], 0.03);
    EXPECT_NEAR(m[k].Y, Y[k], 0.03);
  }
  // Io and Ganymede stand before the disc side (u near 0), Europa at 52 degrees.
  EXPECT_NEAR(m[0].U, 324.38, 0.05);
  EXPECT_NEAR(m[1].U, 52.31, 0.05);
  EXPECT_NEAR(m[2].U, 4.70, 0.05);
  EXPECT_NEAR(m[3].U, 15.70, 0.05);
}

TEST(GalileanMoons, RadiiStayNearTheMeanOrbitRadii) {
  for (double jd = 2415020.0; jd < 2415020.0 + 60.0; jd += 0.37) {
    const GalileanMoons m = ComputeGalileanMoons(jd);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(m[k].R, MoonOrbitRadius[k], 0.2);
  }
}

// u in [0, 360) whatever the size of the sum; |X| <= r; |Y| <= r |sin De| < 0.062 r.
TEST(GalileanMoons, AnglesAndOffsetsStayInRangeOverCenturies) {
  const double days[] = {2415020.0, 0.0, 1000000.0, 2451545.0, 2488069.5, 5373484.0, -100.25};
  for (double base : days) {
    for (int i = 0; i < 200; ++i) {
      const double jd = base + i * 13.7;
      const GalileanMoons m = ComputeGalileanMoons(jd);
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(jd);
        EXPECT_GE(m[k].U, 0.0);
        EXPECT_LT(m[k].U, 360.0);
        EXPECT_LE(std::fabs(m[k].X), m[k].R + 1e-12);
        EXPECT_LE(std::fabs(m[k].Y), 0.062 * m[k].R);
        // X follows the reduced angle too (to the digits the long angle sums keep).
        if (std::fabs(jd - 2415020.0) < 1e5) {
          EXPECT_NEAR(m[k].X, m[k].R * std::sin(m[k].U * 0.0174532925), 5e-3);
        }
      }
    }
  }
}

// Mean time between sign changes of X over 40 days, in days.
double HalfPeriod(int k) {
  std::vector<double> crossings;
  const double start = 2451545.0, step = 0.01;
  double previous = ComputeGalileanMoons(start)[k].X;
  for (double jd = start + step; jd < start + 40.0; jd += step) {
    const double x = ComputeGalileanMoons(jd)[k].X;
    if ((x < 0) != (previous < 0)) crossings.push_back(jd);
    previous = x;
  }
  if (crossings.size() < 2) return 0;
  return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

TEST(GalileanMoons, IoCrossesJupiterEveryTwentyOneHoursAndCallistoEveryEightDays) {
  EXPECT_NEAR(HalfPeriod(0) * 24.0, 21.2, 0.3);
  EXPECT_NEAR(HalfPeriod(3), 8.35, 0.15);
}

}  // namespace
}  // namespace views
