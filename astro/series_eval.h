// Term evaluator of the periodic series: many cosines (and sines) at once. The vectorised forms
// live in series_eval.cpp, the one source compiled with vector maths; the scalar forms give the
// same values term by term with the ordinary library functions.
#pragma once

#include <cstdint>

namespace astro::detail {

// out[i] := A[i] cos(B[i] + C[i] tau) for 0 <= i < n, with vector cosines.
void EvaluateTerms(const double* A, const double* B, const double* C, int n, double tau,
                   double* out);
// The same with the scalar cosine.
void EvaluateTermsScalar(const double* A, const double* B, const double* C, int n, double tau,
                         double* out);

// Sums term values stored rank by rank (see VsopSeriesSet): for each rank i, acc[j] += values[k+j]
// for j < active[i] <= 24. Each accumulator receives its series' terms in table order. acc holds
// 24 sums.
void AccumulateRanks(const double* values, const int16_t* active, int ranks, double* acc);
// Two accumulations at once (their additions interleaved where the processor allows), with the
// same sums as two calls of AccumulateRanks.
void AccumulateRanksPair(const double* values_a, const int16_t* active_a, int ranks_a,
                         double* acc_a, const double* values_b, const int16_t* active_b,
                         int ranks_b, double* acc_b);
// One instruction-set form of AccumulateRanks (0 plain, 1 AVX2, 2 AVX-512), for the tests;
// false when this processor lacks it.
bool AccumulateRanksForm(int form, const double* values, const int16_t* active, int ranks,
                         double* acc);

// s[i] := sin(x[i]) and c[i] := cos(x[i]) for 0 <= i < n, x in radians, with vector sines and
// cosines.
void SinCos(const double* x, int n, double* s, double* c);
// s[i] := sin(x[i]), c[i] := cos(x[i]) and a[i] := atan(x[i]), with vector functions.
void Sines(const double* x, int n, double* s);
void Cosines(const double* x, int n, double* c);
void ArcTangents(const double* x, int n, double* a);
void SinCosScalar(const double* x, int n, double* s, double* c);

}  // namespace astro::detail
