// Planetary series, Pluto and the apparent places of the Sun and the planets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "astro/angles.h"
#include "astro/planets.h"
#include "astro/planets_internal.h"
#include "astro/series_eval.h"

namespace {

using namespace astro;

struct HelioCase {
  Planet Body;
  double Jd;
  bool High;
  double L, B, R;
};

TEST(HeliocentricPosition, ReferenceValues) {
  const HelioCase cases[] = {
      {Planet::kEarth, 2451545.0, true, 100.37778, -0.00019, 0.983328},
      {Planet::kEarth, 2451545.0, false, 100.38033, 0, 1},
      {Planet::kVenus, 2448976.5, true, 26.11428, -2.62070, 0.724604},
      {Planet::kVenus, 2448976.5, false, 26.11236, -2.59255, 0.723349},
      {Planet::kSaturn, 2448976.5, true, 319.31826, -1.08016, 9.866974},
      {Planet::kPluto, 2448908.5, true, 232.74009, 14.58769, 29.711383},
      {Planet::kPluto, 2451545.0, true, 250.54546, 11.16139, 30.223583},
      {Planet::kPluto, 2451545.0, false, 250.54546, 11.16139, 30.223583},
  };
  for (const HelioCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Body) << " " << c.Jd << " " << c.High);
    const HelioCoords p = HeliocentricPosition(c.Body, c.Jd, c.High);
    EXPECT_NEAR(p.L, c.L, 5e-6);
    EXPECT_NEAR(p.B, c.B, 5e-6);
    EXPECT_NEAR(p.R, c.R, 5e-7);
  }
}

TEST(HeliocentricPosition, TablesStartWithTheLargestTerms) {
  using detail::SeriesTerm;
  const detail::VsopSeriesSet& earth = detail::kVsopHigh[0];
  EXPECT_EQ(SeriesTerm(earth, 0, 0).A, 1.75347045673);
  EXPECT_EQ(SeriesTerm(earth, 0, 1).A, 0.03341656456);
  EXPECT_EQ(SeriesTerm(earth, 0, 1).B, 4.66925680417);
  EXPECT_NEAR(SeriesTerm(earth, 0, 1).C, 6283.07585, 1e-5);
  EXPECT_NEAR(SeriesTerm(earth, 1, 0).A, 6283.31966747, 1e-8);  // L1
  EXPECT_EQ(SeriesTerm(earth, 1, 0).B, 0);
  EXPECT_NEAR(SeriesTerm(detail::kVsopHigh[3], 0, 0).A, 6.2034771158, 1e-10);  // Mars L0
  EXPECT_NEAR(SeriesTerm(detail::kVsopHigh[4], 0, 0).A, 0.5995469149, 1e-10);  // Jupiter L0
  // Within every series the amplitudes decrease.
  for (const detail::VsopSeriesSet* sets : {detail::kVsopHigh, detail::kVsopLow})
    for (int body = 0; body < 8; ++body)
      for (int s = 0; s < 18; ++s)
        for (int i = 1; i < sets[body].Counts[s]; ++i) {
          if (body == 0 && (s == 4 || s == 5)) continue;  // the Earth's L4 and L5, below
          ASSERT_LE(std::fabs(SeriesTerm(sets[body], s, i).A),
                    std::fabs(SeriesTerm(sets[body], s, i - 1).A))
              << body << " " << s << " " << i;
        }
  // The Earth's L4: the three leading terms, then 8.78e-9 cos(pi); L5 the single 1e-8 cos(3.14).
  EXPECT_EQ(earth.Counts[4], 4);
  EXPECT_EQ(SeriesTerm(earth, 4, 0).A, 1.14084e-6);
  EXPECT_EQ(SeriesTerm(earth, 4, 1).A, 7.717e-8);
  EXPECT_EQ(SeriesTerm(earth, 4, 2).A, 7.65e-9);
  EXPECT_EQ(SeriesTerm(earth, 4, 2).C, 12566.1516999828);
  EXPECT_EQ(SeriesTerm(earth, 4, 3).A, 8.78e-9);
  EXPECT_NEAR(SeriesTerm(earth, 4, 3).B, 3.141592653589793, 1e-15);
  EXPECT_EQ(earth.Counts[5], 1);
  EXPECT_EQ(SeriesTerm(earth, 5, 0).A, 1e-8);
  EXPECT_EQ(SeriesTerm(earth, 5, 0).B, 3.14);
  EXPECT_EQ(detail::kVsopLow[0].Counts[5], 1);
  EXPECT_EQ(detail::kVsopLow[0].Counts[4], 1);
  EXPECT_EQ(detail::kVsopHigh[5].TermCount, 529);
  EXPECT_EQ(detail::kVsopLow[5].TermCount, 28);
}

TEST(HeliocentricPosition, AtJ2000OnlyTheConstantSeriesCount) {
  // At tau = 0 each series is the sum of A cos B; the longitude, latitude and radius come from
  // L0, B0, R0 alone.
  for (int body = 0; body < 8; ++body) {
    const detail::VsopSeriesSet& set = detail::kVsopHigh[body];
    double sum[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < set.Counts[6 * c]; ++i) {
        const detail::VsopTerm t = detail::SeriesTerm(set, 6 * c, i);
        sum[c] += t.A * std::cos(t.B);
      }
    const HelioCoords p = HeliocentricPosition(static_cast<Planet>(body), kJ2000, true);
    EXPECT_NEAR(p.L, NormalizedDegrees(sum[0] * DegreesPerRadian), 1e-10) << body;
    EXPECT_NEAR(p.B, sum[1] * DegreesPerRadian, 1e-10) << body;
    EXPECT_NEAR(p.R, sum[2], 1e-12) << body;
  }
}

TEST(HeliocentricPosition, LowPrecisionEarthSitsInTheEclipticAtOneAU) {
  for (double jd : {1721423.5, 2299160.5, 2451545.0, 2460000.25, 5373484.5}) {
    const HelioCoords e = HeliocentricPosition(Planet::kEarth, jd, false);
    EXPECT_EQ(e.B, 0);
    EXPECT_EQ(e.R, 1);
  }
}

TEST(HeliocentricPosition, LongitudeInRangeBeforeAndAfterJ2000) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jd(1721423.5, 5373484.5);  // years 1 ... 9998
  for (int i = 0; i < 300; ++i) {
    const double t = jd(rng);
    for (int body = 0; body <= 8; ++body)
      for (bool high : {false, true}) {
        const HelioCoords p = HeliocentricPosition(static_cast<Planet>(body), t, high);
        ASSERT_GE(p.L, 0);
        ASSERT_LT(p.L, 360);
      }
  }
}

TEST(TermEvaluator, VectorSumsAgreeWithScalarSums) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> tau(-7.3, 8.0);
  for (int i = 0; i < 200; ++i) {
    const double t = tau(rng);
    for (const detail::VsopSeriesSet* sets : {detail::kVsopHigh, detail::kVsopLow})
      for (int body = 0; body < 8; ++body) {
        double vec[18], sca[18];
        detail::SumVsopSeries(sets[body], t, false, vec);
        detail::SumVsopSeries(sets[body], t, true, sca);
        double scale = 0;
        for (int s = 0; s < 18; ++s) scale = std::fmax(scale, std::fabs(sca[s]));
        for (int s = 0; s < 18; ++s) ASSERT_NEAR(vec[s], sca[s], 1e-12 * scale) << body << " " << s;
      }
  }
  // Sines and cosines of the Moon's arguments (up to about 1e6 radians in the years 1 ... 9998).
  double arg[64], s1[64], c1[64], s2[64], c2[64];
  for (int i = 0; i < 64; ++i) arg[i] = -1.0e6 + i * 3.3e4 + i * 0.123;
  detail::SinCos(arg, 64, s1, c1);
  detail::SinCosScalar(arg, 64, s2, c2);
  for (int i = 0; i < 64; ++i) {
    ASSERT_NEAR(s1[i], s2[i], 1e-15);
    ASSERT_NEAR(c1[i], c2[i], 1e-15);
  }
}

TEST(TermEvaluator, EveryInstructionSetFormSumsAlike) {
  // The rank-by-rank sums add each series' terms in table order whatever the vector width, so
  // every form gives the same bits as the one-by-one sums.
  for (const detail::VsopSeriesSet* sets : {detail::kVsopHigh, detail::kVsopLow})
    for (int body = 0; body < 8; ++body) {
      const detail::VsopSeriesSet& set = sets[body];
      double values[536];
      detail::EvaluateTermsScalar(set.A, set.B, set.C, set.PaddedCount, 0.731, values);
      double plain[24] = {};
      ASSERT_TRUE(detail::AccumulateRanksForm(0, values, set.Active, set.RankCount, plain));
      // The same sums series by series, straight from the table.
      for (int s = 0; s < 18; ++s) {
        double sum = 0;
        for (int i = 0; i < set.Counts[s]; ++i) {
          const detail::VsopTerm t = detail::SeriesTerm(set, s, i);
          sum = sum + t.A * std::cos(t.B + t.C * 0.731);
        }
        int j = 0;
        while (set.Order[j] != s) ++j;
        ASSERT_EQ(plain[j], sum) << body << " " << s;
      }
      for (int form = 1; form <= 2; ++form) {
        double acc[24] = {};
        if (!detail::AccumulateRanksForm(form, values, set.Active, set.RankCount, acc)) continue;
        for (int j = 0; j < 24; ++j) ASSERT_EQ(acc[j], plain[j]) << form << " " << body << " " << j;
      }
    }
}

TEST(HeliocentricPosition, ManyBodiesAtOnceGiveEachBodysOwnResult) {
  // Mixed bodies and instants, Pluto among them, the Earth twice; every length of list, so that
  // the series bodies are summed in pairs, with one left alone or none, Pluto anywhere.
  const Planet bodies[] = {Planet::kEarth,   Planet::kSaturn, Planet::kPluto,   Planet::kMercury,
                           Planet::kVenus,   Planet::kMars,   Planet::kJupiter, Planet::kUranus,
                           Planet::kNeptune, Planet::kEarth,  Planet::kSaturn};
  constexpr int kMax = sizeof bodies / sizeof bodies[0];
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> jd(1721423.5, 5373484.5);
  for (int round = 0; round < 50 * kMax; ++round) {
    const int n = 1 + round % kMax;
    double when[kMax];
    for (double& w : when) w = jd(rng);
    for (bool high : {false, true}) {
      HelioCoords many[kMax];
      detail::HeliocentricPositionMany(bodies, when, n, high, many);
      for (int i = 0; i < n; ++i) {
        const HelioCoords one = HeliocentricPosition(bodies[i], when[i], high);
        ASSERT_EQ(many[i].L, one.L) << n << " " << i;
        ASSERT_EQ(many[i].B, one.B) << i;
        ASSERT_EQ(many[i].R, one.R) << i;
      }
    }
  }
}

TEST(SunPosition, ApparentSunAtJ2000) {
  const HelioCoords e = HeliocentricPosition(Planet::kEarth, kJ2000, true);
  const GeocentricCoords s = SunPosition(e.L, e.B, e.R, NutationAndObliquity(kJ2000).DeltaPsi);
  EXPECT_NEAR(s.Lambda, 280.36827, 5e-6);
  EXPECT_NEAR(s.Beta, 0.00019, 5e-6);
  EXPECT_NEAR(s.Delta, 0.983328, 5e-7);
}

TEST(ApparentPlanetPosition, VenusWithLightTime) {
  const double jd = 2448976.5;
  const double dpsi = NutationAndObliquity(jd).DeltaPsi;
  EXPECT_NEAR(dpsi, 16.786, 5e-4);
  const HelioCoords e = HeliocentricPosition(Planet::kEarth, jd, true);
  const HelioCoords v = HeliocentricPosition(Planet::kVenus, jd, true);
  const GeocentricCoords g =
      ApparentPlanetPosition(v.L, v.B, v.R, e.L, e.B, e.R, jd, dpsi, 2, true);
  EXPECT_NEAR(g.Lambda, 313.08159, 5e-6);
  EXPECT_NEAR(g.Beta, -2.08490, 5e-6);
  EXPECT_NEAR(g.Delta, 0.910947, 5e-7);
  // The light-time pass always uses the long series: starting from the short-series Venus it
  // ends at the same light-time position, only the first distance (and so JD') differs a little.
  const HelioCoords vl = HeliocentricPosition(Planet::kVenus, jd, false);
  const GeocentricCoords gl =
      ApparentPlanetPosition(vl.L, vl.B, vl.R, e.L, e.B, e.R, jd, dpsi, 2, true);
  EXPECT_NEAR(gl.Lambda, g.Lambda, 2e-5);
  EXPECT_NEAR(gl.Delta, g.Delta, 1e-6);
  // Without light time the given position is used as it stands.
  const GeocentricCoords g0 =
      ApparentPlanetPosition(vl.L, vl.B, vl.R, e.L, e.B, e.R, jd, dpsi, 2, false);
  EXPECT_GT(std::fabs(g0.Lambda - g.Lambda), 1e-3);
}

TEST(ApparentPlanetPosition, GeocentricLongitudeInTheRightHalfCircle) {
  // Earth at L0 = 0 (x = 1 AU); a planet at 5 AU towards 120, 180 and 240 degrees lies in the
  // half circle with x < 0 seen from the Earth.
  for (double L : {120.0, 180.0, 240.0, 60.0, 300.0}) {
    const GeocentricCoords g = ApparentPlanetPosition(L, 0, 5, 0, 0, 1, kJ2000, 0, 4, false);
    const double x = 5 * std::cos(L / DegreesPerRadian) - 1;
    const double y = 5 * std::sin(L / DegreesPerRadian);
    const double want = NormalizedDegrees(std::atan2(y, x) * DegreesPerRadian);
    EXPECT_NEAR(g.Lambda, want, 0.01) << L;  // aberration is below 21 arcseconds
  }
}

}  // namespace
