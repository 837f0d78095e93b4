#include <cmath>

#include "bench/astro/floor.h"

// In: n terms, time t. Out: the sum of A cos(B + C t), scalar cosine.
double FloorSumScalar(const double* A, const double* B, const double* C, int n, double t) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += A[i] * std::cos(B[i] + C[i] * t);
  return sum;
}
