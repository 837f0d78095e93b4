// Scalar term evaluation with the ordinary library functions (reference for the vector forms).
#include <cmath>

#include "astro/angles.h"
#include "astro/series_eval.h"

namespace astro::detail {

// In: term arrays of length n, tau in Julian millennia. Out: the n term values.
void EvaluateTermsScalar(const double* A, const double* B, const double* C, int n, double tau,
                         double* out) {
  for (int i = 0; i < n; ++i) out[i] = A[i] * std::cos(B[i] + C[i] * tau);
}

// In: n arguments in degrees. Out: their sines and cosines.
void SinCosDegreesScalar(const double* arg, int n, double* s, double* c) {
  for (int i = 0; i < n; ++i) {
    s[i] = std::sin(arg[i] / DegreesPerRadian);
    c[i] = std::cos(arg[i] / DegreesPerRadian);
  }
}

}  // namespace astro::detail
