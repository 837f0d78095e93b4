// The floor of the series work: a bare sum of A cos(B + C t) over n terms.
#pragma once

// Plain scalar cosine.
double FloorSumScalar(const double* A, const double* B, const double* C, int n, double t);
// Vector cosines (libmvec), one clone per instruction set like the engine's evaluator.
double FloorSumVector(const double* A, const double* B, const double* C, int n, double t);
