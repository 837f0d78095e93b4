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

// One set's accumulators and its place in the values, for the side-by-side forms below.
struct Avx512Set {
  __m512d A0, A1, A2;
  const double* V;
  const int16_t* Active;
  int Ranks;
  double* Acc;
};

__attribute__((target("avx512f"))) inline Avx512Set LoadSet(const double* values,
                                                            const int16_t* active, int ranks,
                                                            double* acc) {
  return Avx512Set{_mm512_loadu_pd(acc),
                   _mm512_loadu_pd(acc + 8),
                   _mm512_loadu_pd(acc + 16),
                   values,
                   active,
                   ranks,
                   acc};
}

__attribute__((target("avx512f"))) inline void StoreSet(const Avx512Set& s) {
  _mm512_storeu_pd(s.Acc, s.A0);
  _mm512_storeu_pd(s.Acc + 8, s.A1);
  _mm512_storeu_pd(s.Acc + 16, s.A2);
}

// Rank i of a set, when it has one.
__attribute__((target("avx512f"))) inline void RankOf(Avx512Set& s, int i) {
  if (i < s.Ranks) RankAvx512(s.A0, s.A1, s.A2, s.V, s.Active[i]);
}

// Two or four independent accumulations side by side, rank i of each in turn, so that the
// chains of additions of one overlap those of the others.
__attribute__((target("avx512f"))) void AccumulateRanksPairAvx512(const double* const* values,
                                                                  const int16_t* const* active,
                                                                  const int* ranks,
                                                                  double* const* acc) {
  Avx512Set a = LoadSet(values[0], active[0], ranks[0], acc[0]);
  Avx512Set b = LoadSet(values[1], active[1], ranks[1], acc[1]);
  const int longest = a.Ranks > b.Ranks ? a.Ranks : b.Ranks;
  for (int i = 0; i < longest; ++i) {
    RankOf(a, i);
    RankOf(b, i);
  }
  StoreSet(a);
  StoreSet(b);
}

__attribute__((target("avx512f"))) void AccumulateRanksQuadAvx512(const double* const* values,
                                                                  const int16_t* const* active,
                                                                  const int* ranks,
                                                                  double* const* acc) {
  Avx512Set a = LoadSet(values[0], active[0], ranks[0], acc[0]);
  Avx512Set b = LoadSet(values[1], active[1], ranks[1], acc[1]);
  Avx512Set c = LoadSet(values[2], active[2], ranks[2], acc[2]);
  Avx512Set d = LoadSet(values[3], active[3], ranks[3], acc[3]);
  int longest = a.Ranks > b.Ranks ? a.Ranks : b.Ranks;
  longest = longest > c.Ranks ? longest : c.Ranks;
  longest = longest > d.Ranks ? longest : d.Ranks;
  for (int i = 0; i < longest; ++i) {
    RankOf(a, i);
    RankOf(b, i);
    RankOf(c, i);
    RankOf(d, i);
  }
  StoreSet(a);
  StoreSet(b);
  StoreSet(c);
  StoreSet(d);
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

// In: n <= kMaxSetsAtOnce sets of rank-ordered values. Out: each set's sums, exactly as single
// calls give.
void AccumulateRanksMany(int n, const double* const* values, const int16_t* const* active,
                         const int* ranks, double* const* acc) {
#if ZEN_SERIES_X86
  static const bool kAvx512 = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f"));
  if (kAvx512) {
    for (; n >= 4; n -= 4, values += 4, active += 4, ranks += 4, acc += 4)
      AccumulateRanksQuadAvx512(values, active, ranks, acc);
    for (; n >= 2; n -= 2, values += 2, active += 2, ranks += 2, acc += 2)
      AccumulateRanksPairAvx512(values, active, ranks, acc);
  }
#endif
  for (int b = 0; b < n; ++b) AccumulateRanks(values[b], active[b], ranks[b], acc[b]);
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
