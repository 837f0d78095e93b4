// Scalar term evaluation with the ordinary library functions (reference for the vector forms).
#include <cmath>

#include "astro/series_eval.h"

namespace astro::detail {

// In: term arrays of length n, tau in Julian millennia. Out: the n term values.
void EvaluateTermsScalar(const double* A, const double* B, const double* C, int n, double tau,
                         double* out) {
  for (int i = 0; i < n; ++i) out[i] = A[i] * std::cos(B[i] + C[i] * tau);
}

// In: n arguments in radians. Out: their sines and cosines.
void SinCosScalar(const double* x, int n, double* s, double* c) {
  for (int i = 0; i < n; ++i) {
    s[i] = std::sin(x[i]);
    c[i] = std::cos(x[i]);
  }
}

}  // namespace astro::detail
