// Cost of one all-bodies computation in both precisions and of the Sun-and-Jupiter computation,
// beside the floor: a bare loop over as many A cos(B + C t) terms as one computation sums, with
// the scalar and with the vector cosine, and, for the high precision, the floor of its whole
// series work (those terms, the Moon's rows and additive terms, Pluto's rows) timed in the same
// run as the computation itself, alternating, so that the ratio of the two is the figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "astro/ephemeris.h"
#include "astro/moon.h"
#include "astro/moon_tables.h"
#include "astro/planets_internal.h"
#include "astro/vsop87_tables.h"
#include "bench/astro/floor.h"

namespace {

// Instants spread over 1900 ... 2100 (local time, zone 1), observer 47.42 N, 8.21 E.
struct Instant {
  int16_t Y, Mo, D, H, Mi, S;
};

std::vector<Instant> Instants() {
  std::vector<Instant> v;
  for (int i = 0; i < 997; ++i) {
    v.push_back(Instant{static_cast<int16_t>(1900 + (i * 37) % 200),
                        static_cast<int16_t>(1 + i % 12), static_cast<int16_t>(1 + (i * 7) % 28),
                        static_cast<int16_t>((i * 5) % 24), static_cast<int16_t>((i * 13) % 60),
                        static_cast<int16_t>((i * 17) % 60)});
  }
  return v;
}

template <bool SunAndJupiterOnly>
void RunEphemeris(benchmark::State& state, bool high) {
  const std::vector<Instant> instants = Instants();
  astro::Ephemeris eph;
  size_t k = 0;
  for (auto _ : state) {
    Instant i = instants[k];
    if (++k == instants.size()) k = 0;
    if (SunAndJupiterOnly)
      astro::ComputeSunAndJupiter(i.Y, i.Mo, i.D, i.H, i.Mi, i.S, -8.21, 47.42, 1, high, eph);
    else
      astro::ComputeEphemeris(i.Y, i.Mo, i.D, i.H, i.Mi, i.S, -8.21, 47.42, 1, high, eph);
    benchmark::DoNotOptimize(eph.Moon.Azimuth);
    benchmark::DoNotOptimize(eph.Planets[7].Altitude);
  }
}

void BM_ComputeEphemerisHigh(benchmark::State& s) { RunEphemeris<false>(s, true); }
void BM_ComputeEphemerisLow(benchmark::State& s) { RunEphemeris<false>(s, false); }
void BM_ComputeSunAndJupiterHigh(benchmark::State& s) { RunEphemeris<true>(s, true); }
void BM_ComputeSunAndJupiterLow(benchmark::State& s) { RunEphemeris<true>(s, false); }

// The terms one computation sums: the Earth once and every planet twice (light time) in high
// precision; the Earth and the planets once in low precision. Real coefficients, one array.
struct Terms {
  std::vector<double> A, B, C;
};

Terms Collect(bool high) {
  Terms t;
  const astro::detail::VsopSeriesSet* sets =
      high ? astro::detail::kVsopHigh : astro::detail::kVsopLow;
  for (int body = 0; body < 8; ++body) {
    const int times = (high && body > 0) ? 2 : 1;
    for (int r = 0; r < times; ++r)
      for (int i = 0; i < sets[body].TermCount; ++i) {
        t.A.push_back(sets[body].A[i]);
        t.B.push_back(sets[body].B[i]);
        t.C.push_back(sets[body].C[i]);
      }
  }
  return t;
}

template <bool Vector>
void RunFloor(benchmark::State& state, bool high) {
  const Terms t = Collect(high);
  const int n = static_cast<int>(t.A.size());
  double tau = -0.1;
  for (auto _ : state) {
    const double s = Vector ? FloorSumVector(t.A.data(), t.B.data(), t.C.data(), n, tau)
                            : FloorSumScalar(t.A.data(), t.B.data(), t.C.data(), n, tau);
    benchmark::DoNotOptimize(s);
    tau += 1e-6;
  }
  state.counters["terms"] = n;
}

// The Moon's 60 + 60 rows and nine additive terms, Pluto's 43 rows, from the engine's tables.
MoonFloorTerms MoonTerms() {
  MoonFloorTerms m{};
  for (int i = 0; i < 60; ++i) {
    const astro::detail::MoonTermLR& a = astro::detail::kMoonTableA[i];
    const astro::detail::MoonTermB& b = astro::detail::kMoonTableB[i];
    m.D[i] = a.D, m.M[i] = a.M, m.Mp[i] = a.Mp, m.F[i] = a.F, m.L[i] = a.L, m.R[i] = a.R;
    m.Db[i] = b.D, m.Mb[i] = b.M, m.Mpb[i] = b.Mp, m.Fb[i] = b.F, m.B[i] = b.B;
  }
  // Amplitude, and the argument's value at J2000 and rate per century: A1, L' - F, A2, L', A3,
  // A1 - F, A1 + F, L' - M', L' + M'.
  const double lp0 = 218.3164591, lp1 = 481267.88134236, f0 = 93.2720993, f1 = 483202.0175273;
  const double mp0 = 134.9634114, mp1 = 477198.8676313, a0 = 119.75, a1 = 131.849;
  const double add[9][3] = {
      {3958, a0, a1},          {1962, lp0 - f0, lp1 - f1},  {318, 53.09, 479264.29},
      {-2235, lp0, lp1},       {382, 313.45, 481266.484},   {175, a0 - f0, a1 - f1},
      {175, a0 + f0, a1 + f1}, {127, lp0 - mp0, lp1 - mp1}, {-115, lp0 + mp0, lp1 + mp1}};
  for (int i = 0; i < 9; ++i) m.AddA[i] = add[i][0], m.AddB[i] = add[i][1], m.AddC[i] = add[i][2];
  return m;
}

PlutoFloorTerms PlutoTerms() {
  PlutoFloorTerms p{};
  for (int i = 0; i < astro::detail::kPlutoTermCount; ++i) {
    const astro::detail::PlutoTerm& r = astro::detail::kPlutoTerms[i];
    p.J[i] = r.J, p.S[i] = r.S, p.P[i] = r.P;
    p.LSin[i] = r.LSin, p.LCos[i] = r.LCos, p.BSin[i] = r.BSin, p.BCos[i] = r.BCos;
    p.RSin[i] = r.RSin, p.RCos[i] = r.RCos;
  }
  return p;
}

// The whole series work of one high-precision computation at tau (Julian millennia).
struct HighWork {
  Terms Vsop = Collect(true);
  MoonFloorTerms Moon = MoonTerms();
  PlutoFloorTerms Pluto = PlutoTerms();
  double Run(double tau) const {
    const int n = static_cast<int>(Vsop.A.size());
    return FloorSumVector(Vsop.A.data(), Vsop.B.data(), Vsop.C.data(), n, tau) +
           FloorMoonVector(Moon, tau * 10) + FloorPlutoVector(Pluto, tau * 10);
  }
};

void BM_FloorVectorHighWork(benchmark::State& state) {
  const HighWork work;
  double tau = -0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(work.Run(tau));
    tau += 1e-6;
  }
  state.counters["terms"] = static_cast<double>(work.Vsop.A.size());
}

// The high-precision computation and the floor of its work in alternating blocks (each block
// first in turn); the medians of the block times per call and their ratio.
void BM_HighOverFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBlock = 64;
  const std::vector<Instant> instants = Instants();
  const HighWork work;
  astro::Ephemeris eph;
  size_t k = 0;
  double tau = -0.1;
  std::vector<double> engine_us, floor_us;
  auto engine_block = [&] {
    const Clock::time_point t0 = Clock::now();
    for (int j = 0; j < kBlock; ++j) {
      Instant i = instants[k];
      if (++k == instants.size()) k = 0;
      astro::ComputeEphemeris(i.Y, i.Mo, i.D, i.H, i.Mi, i.S, -8.21, 47.42, 1, true, eph);
      benchmark::DoNotOptimize(eph.Planets[7].Altitude);
    }
    engine_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                        kBlock);
  };
  auto floor_block = [&] {
    const Clock::time_point t0 = Clock::now();
    for (int j = 0; j < kBlock; ++j) {
      benchmark::DoNotOptimize(work.Run(tau));
      tau += 1e-6;
    }
    floor_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                       kBlock);
  };
  bool engine_first = true;
  for (auto _ : state) {
    if (engine_first) {
      engine_block();
      floor_block();
    } else {
      floor_block();
      engine_block();
    }
    engine_first = !engine_first;
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const double e = median(engine_us), f = median(floor_us);
  state.counters["engine_us"] = e;
  state.counters["floor_us"] = f;
  state.counters["ratio"] = e / f;
}

// Where the computation's time goes beside the floor: the first pass of the series (the Earth,
// Mercury ... Neptune and Pluto at one instant), the light-time pass (the seven planets again),
// the Moon.
void BM_PartHeliocentricAll(benchmark::State& state) {
  const astro::Planet bodies[9] = {
      astro::Planet::kEarth,  astro::Planet::kMercury, astro::Planet::kVenus,
      astro::Planet::kMars,   astro::Planet::kJupiter, astro::Planet::kSaturn,
      astro::Planet::kUranus, astro::Planet::kNeptune, astro::Planet::kPluto};
  const int first = state.range(0);  // 0: all nine bodies, 1: the seven planets alone
  const int n = first == 0 ? 9 : 7;
  double jd = 2451545.0;
  for (auto _ : state) {
    double when[9];
    astro::HelioCoords out[9];
    for (double& w : when) w = jd;
    astro::detail::HeliocentricPositionMany(bodies + first, when, n, true, out);
    benchmark::DoNotOptimize(out[3].L);
    jd += 0.37;
  }
}

void BM_PartMoonHigh(benchmark::State& state) {
  double jd = 2451545.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(astro::MoonPosition(jd, 10, true).Lambda);
    jd += 0.37;
  }
}

void BM_FloorScalarHighTerms(benchmark::State& s) { RunFloor<false>(s, true); }
void BM_FloorVectorHighTerms(benchmark::State& s) { RunFloor<true>(s, true); }
void BM_FloorScalarLowTerms(benchmark::State& s) { RunFloor<false>(s, false); }
void BM_FloorVectorLowTerms(benchmark::State& s) { RunFloor<true>(s, false); }

}  // namespace

BENCHMARK(BM_ComputeEphemerisHigh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeEphemerisLow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeSunAndJupiterHigh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeSunAndJupiterLow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorScalarHighTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorVectorHighTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorScalarLowTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorVectorLowTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorVectorHighWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighOverFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartHeliocentricAll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartMoonHigh)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
