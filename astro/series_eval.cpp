// Vectorised term evaluation. This file alone is built with -fopenmp-simd and the relaxed maths
// that lets the compiler call the C library's vector cosine and sine (libmvec) where the C library
// has them. On x86 one clone per instruction set is chosen when the program starts, and the sums
// have hand-written AVX2 and AVX-512 forms. Elsewhere (aarch64, WebAssembly) the same loops are
// built for the target alone: they call the vector functions where the C library declares them
// and the scalar ones otherwise, and the sums take the plain form, vectorised lane by lane.
#include "astro/series_eval.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEN_SERIES_X86 1
// One clone per instruction set, picked at start-up.
#define ZEN_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ZEN_SERIES_X86 0
#define ZEN_CLONES
#endif

#include <cmath>

namespace astro::detail {

// In: term arrays of length n, tau in Julian millennia. Out: the n term values.
ZEN_CLONES void EvaluateTerms(const double* A, const double* B, const double* C, int n, double tau,
                              double* out) {
#pragma omp simd
  for (int i = 0; i < n; ++i) out[i] = A[i] * std::cos(B[i] + C[i] * tau);
}

namespace {

// The rank-by-rank sums, one form per instruction set. Each rank adds the values of its live
// series lane by lane (masked-off lanes add +0), so every form gives the same sums.

#if ZEN_SERIES_X86
// One rank of an AVX-512 accumulation: the m values at v join the lanes of a0, a1, a2.
__attribute__((target("avx512f"))) inline void RankAvx512(__m512d& a0, __m512d& a1, __m512d& a2,
                                                          const double*& v, int m) {
  const __mmask8 k0 = static_cast<__mmask8>(m >= 8 ? 0xFF : (1u << m) - 1);
  a0 = _mm512_add_pd(a0, _mm512_maskz_loadu_pd(k0, v));
  if (m > 8) {
    const __mmask8 k1 = static_cast<__mmask8>(m >= 16 ? 0xFF : (1u << (m - 8)) - 1);
    a1 = _mm512_add_pd(a1, _mm512_maskz_loadu_pd(k1, v + 8));
    if (m > 16) {
      const __mmask8 k2 = static_cast<__mmask8>((1u << (m - 16)) - 1);
      a2 = _mm512_add_pd(a2, _mm512_maskz_loadu_pd(k2, v + 16));
    }
  }
  v += m;
}

__attribute__((target("avx512f"))) void AccumulateRanksAvx512(const double* values,
                                                              const int16_t* active, int ranks,
                                                              double* acc) {
  __m512d a0 = _mm512_loadu_pd(acc), a1 = _mm512_loadu_pd(acc + 8), a2 = _mm512_loadu_pd(acc + 16);
  const double* v = values;
  for (int i = 0; i < ranks; ++i) RankAvx512(a0, a1, a2, v, active[i]);
  _mm512_storeu_pd(acc, a0);
  _mm512_storeu_pd(acc + 8, a1);
  _mm512_storeu_pd(acc + 16, a2);
}

// Two independent accumulations side by side, so that the chains of additions of one overlap
// those of the other.
__attribute__((target("avx512f"))) void AccumulateRanksPairAvx512(
    const double* values_a, const int16_t* active_a, int ranks_a, double* acc_a,
    const double* values_b, const int16_t* active_b, int ranks_b, double* acc_b) {
  __m512d a0 = _mm512_loadu_pd(acc_a), a1 = _mm512_loadu_pd(acc_a + 8),
          a2 = _mm512_loadu_pd(acc_a + 16);
  __m512d b0 = _mm512_loadu_pd(acc_b), b1 = _mm512_loadu_pd(acc_b + 8),
          b2 = _mm512_loadu_pd(acc_b + 16);
  const double* va = values_a;
  const double* vb = values_b;
  const int common = ranks_a < ranks_b ? ranks_a : ranks_b;
  int i = 0;
  for (; i < common; ++i) {
    RankAvx512(a0, a1, a2, va, active_a[i]);
    RankAvx512(b0, b1, b2, vb, active_b[i]);
  }
  for (int j = i; j < ranks_a; ++j) RankAvx512(a0, a1, a2, va, active_a[j]);
  for (int j = i; j < ranks_b; ++j) RankAvx512(b0, b1, b2, vb, active_b[j]);
  _mm512_storeu_pd(acc_a, a0);
  _mm512_storeu_pd(acc_a + 8, a1);
  _mm512_storeu_pd(acc_a + 16, a2);
  _mm512_storeu_pd(acc_b, b0);
  _mm512_storeu_pd(acc_b + 8, b1);
  _mm512_storeu_pd(acc_b + 16, b2);
}

// Lane masks for 0 ... 4 live lanes of a 4-lane block.
alignas(32) constexpr int64_t kLaneMasks[5][4] = {
    {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};

__attribute__((target("avx2"))) void AccumulateRanksAvx2(const double* values,
                                                         const int16_t* active, int ranks,
                                                         double* acc) {
  __m256d a[6];
  for (int b = 0; b < 6; ++b) a[b] = _mm256_loadu_pd(acc + 4 * b);
  const double* v = values;
  for (int i = 0; i < ranks; ++i) {
    const int m = active[i];
    for (int b = 0; b < 6 && 4 * b < m; ++b) {
      const int live = m - 4 * b >= 4 ? 4 : m - 4 * b;
      const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneMasks[live]));
      a[b] = _mm256_add_pd(a[b], _mm256_maskload_pd(v + 4 * b, mask));
    }
    v += m;
  }
  for (int b = 0; b < 6; ++b) _mm256_storeu_pd(acc + 4 * b, a[b]);
}

#endif  // ZEN_SERIES_X86

void AccumulateRanksPlain(const double* values, const int16_t* active, int ranks, double* acc) {
  const double* v = values;
  for (int i = 0; i < ranks; ++i) {
    const int m = active[i];
    // Lane by lane: each sum still takes its terms one at a time, in table order.
#pragma omp simd
    for (int j = 0; j < m; ++j) acc[j] = acc[j] + v[j];
    v += m;
  }
}

using AccumulateFn = void (*)(const double*, const int16_t*, int, double*);

AccumulateFn ChooseAccumulate() {
#if ZEN_SERIES_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return AccumulateRanksAvx512;
  if (__builtin_cpu_supports("avx2")) return AccumulateRanksAvx2;
#endif
  return AccumulateRanksPlain;
}

}  // namespace

// In: term values rank by rank, the number of live series per rank (at most 24). Out: per-series
// sums in acc[0 .. 23] (series order of the ranks), each series' terms added in table order.
void AccumulateRanks(const double* values, const int16_t* active, int ranks, double* acc) {
  static const AccumulateFn kFn = ChooseAccumulate();
  kFn(values, active, ranks, acc);
}

// In: two sets of rank-ordered values. Out: both sets of sums, exactly as two single calls give.
void AccumulateRanksPair(const double* values_a, const int16_t* active_a, int ranks_a,
                         double* acc_a, const double* values_b, const int16_t* active_b,
                         int ranks_b, double* acc_b) {
#if ZEN_SERIES_X86
  static const bool kAvx512 = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f"));
  if (kAvx512) {
    AccumulateRanksPairAvx512(values_a, active_a, ranks_a, acc_a, values_b, active_b, ranks_b,
                              acc_b);
    return;
  }
#endif
  AccumulateRanks(values_a, active_a, ranks_a, acc_a);
  AccumulateRanks(values_b, active_b, ranks_b, acc_b);
}

bool AccumulateRanksForm(int form, const double* values, const int16_t* active, int ranks,
                         double* acc) {
#if ZEN_SERIES_X86
  __builtin_cpu_init();
  if (form == 2 && __builtin_cpu_supports("avx512f")) {
    AccumulateRanksAvx512(values, active, ranks, acc);
    return true;
  }
  if (form == 1 && __builtin_cpu_supports("avx2")) {
    AccumulateRanksAvx2(values, active, ranks, acc);
    return true;
  }
#endif
  if (form == 0) {
    AccumulateRanksPlain(values, active, ranks, acc);
    return true;
  }
  return false;
}

// In: n arguments in radians. Out: their sines and cosines (two loops, each one vector call per
// group of lanes).
ZEN_CLONES void SinCos(const double* x, int n, double* s, double* c) {
#pragma omp simd
  for (int i = 0; i < n; ++i) s[i] = std::sin(x[i]);
#pragma omp simd
  for (int i = 0; i < n; ++i) c[i] = std::cos(x[i]);
}

// In: n arguments in radians. Out: their sines.
ZEN_CLONES void Sines(const double* x, int n, double* s) {
#pragma omp simd
  for (int i = 0; i < n; ++i) s[i] = std::sin(x[i]);
}

// In: n arguments in radians. Out: their cosines.
ZEN_CLONES void Cosines(const double* x, int n, double* c) {
#pragma omp simd
  for (int i = 0; i < n; ++i) c[i] = std::cos(x[i]);
}

// In: n numbers. Out: their arc tangents in radians.
ZEN_CLONES void ArcTangents(const double* x, int n, double* a) {
#pragma omp simd
  for (int i = 0; i < n; ++i) a[i] = std::atan(x[i]);
}

}  // namespace astro::detail
