// Vectorised term evaluation. This file alone is built with -fopenmp-simd and the relaxed maths
// that lets the compiler call the C library's vector cosine and sine (libmvec); one clone per
// instruction set is chosen when the program starts.
#include "astro/series_eval.h"

#include <cmath>

namespace astro::detail {

// In: term arrays of length n, tau in Julian millennia. Out: the n term values.
__attribute__((target_clones("avx512f", "avx2", "default"))) void EvaluateTerms(
    const double* A, const double* B, const double* C, int n, double tau, double* out) {
#pragma omp simd
  for (int i = 0; i < n; ++i) out[i] = A[i] * std::cos(B[i] + C[i] * tau);
}

// In: n arguments in radians. Out: their sines and cosines (two loops, each one vector call per
// group of lanes).
__attribute__((target_clones("avx512f", "avx2", "default"))) void SinCos(const double* x, int n,
                                                                         double* s, double* c) {
#pragma omp simd
  for (int i = 0; i < n; ++i) s[i] = std::sin(x[i]);
#pragma omp simd
  for (int i = 0; i < n; ++i) c[i] = std::cos(x[i]);
}

}  // namespace astro::detail
