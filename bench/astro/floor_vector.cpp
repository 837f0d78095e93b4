#include <cmath>

#include "bench/astro/floor.h"

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
}  // namespace

// In: n terms, time t. Out: the sum of A cos(B + C t), vector cosines.
__attribute__((target_clones("avx512f", "avx2", "default"))) double FloorSumVector(
    const double* A, const double* B, const double* C, int n, double t) {
  double sum = 0;
#pragma omp simd reduction(+ : sum)
  for (int i = 0; i < n; ++i) sum += A[i] * std::cos(B[i] + C[i] * t);
  return sum;
}

// In: the Moon's rows, t. Out: the sum of the longitude sines, distance cosines, latitude sines
// and additive sines, each row's argument formed from the four mean elements.
__attribute__((target_clones("avx512f", "avx2", "default"))) double FloorMoonVector(
    const MoonFloorTerms& m, double t) {
  const double d = 297.8502042 + 445267.1115168 * t, ma = 357.5291092 + 35999.0502909 * t;
  const double mp = 134.9634114 + 477198.8676313 * t, f = 93.2720993 + 483202.0175273 * t;
  // The arguments first: a sine and a cosine of one argument in one loop would become a scalar
  // sincos call.
  double a[kMoonFloorRows], b[kMoonFloorRows];
#pragma omp simd
  for (int i = 0; i < kMoonFloorRows; ++i) {
    a[i] = (m.D[i] * d + m.M[i] * ma + m.Mp[i] * mp + m.F[i] * f) * kRadiansPerDegree;
    b[i] = (m.Db[i] * d + m.Mb[i] * ma + m.Mpb[i] * mp + m.Fb[i] * f) * kRadiansPerDegree;
  }
  double sl = 0, sr = 0, sb = 0, sa = 0;
#pragma omp simd reduction(+ : sl, sb)
  for (int i = 0; i < kMoonFloorRows; ++i) {
    sl += m.L[i] * std::sin(a[i]);
    sb += m.B[i] * std::sin(b[i]);
  }
#pragma omp simd reduction(+ : sr)
  for (int i = 0; i < kMoonFloorRows; ++i) sr += m.R[i] * std::cos(a[i]);
#pragma omp simd reduction(+ : sa)
  for (int i = 0; i < kMoonFloorAdditive; ++i)
    sa += m.AddA[i] * std::sin((m.AddB[i] + m.AddC[i] * t) * kRadiansPerDegree);
  return sl + sr + sb + sa;
}

// In: Pluto's rows, t. Out: the sum of its longitude, latitude and radius terms.
__attribute__((target_clones("avx512f", "avx2", "default"))) double FloorPlutoVector(
    const PlutoFloorTerms& p, double t) {
  const double j = (34.35 + 3034.9057 * t) * kRadiansPerDegree;
  const double s = (50.08 + 1222.1138 * t) * kRadiansPerDegree;
  const double pl = (238.96 + 144.96 * t) * kRadiansPerDegree;
  double a[kPlutoFloorRows], sa[kPlutoFloorRows], ca[kPlutoFloorRows];
#pragma omp simd
  for (int i = 0; i < kPlutoFloorRows; ++i) a[i] = p.J[i] * j + p.S[i] * s + p.P[i] * pl;
#pragma omp simd
  for (int i = 0; i < kPlutoFloorRows; ++i) sa[i] = std::sin(a[i]);
#pragma omp simd
  for (int i = 0; i < kPlutoFloorRows; ++i) ca[i] = std::cos(a[i]);
  double sl = 0, sb = 0, sr = 0;
#pragma omp simd reduction(+ : sl, sb, sr)
  for (int i = 0; i < kPlutoFloorRows; ++i) {
    sl += p.LSin[i] * sa[i] + p.LCos[i] * ca[i];
    sb += p.BSin[i] * sa[i] + p.BCos[i] * ca[i];
    sr += p.RSin[i] * sa[i] + p.RCos[i] * ca[i];
  }
  return sl + sb + sr;
}
