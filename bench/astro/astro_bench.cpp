// Cost of one all-bodies computation in both precisions and of the Sun-and-Jupiter computation,
// beside the floor: a bare loop over as many A cos(B + C t) terms as one computation sums, with
// the scalar and with the vector cosine.
#include <benchmark/benchmark.h>

#include <vector>

#include "astro/ephemeris.h"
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

BENCHMARK_MAIN();
