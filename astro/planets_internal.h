// Internal pieces of the planetary series, open to the tests.
#pragma once

#include <cstdint>

#include "astro/planets.h"
#include "astro/vsop87_tables.h"

namespace astro::detail {

// One row of Pluto's periodic terms: multipliers of J, S, P and the sine and cosine coefficients
// of longitude and latitude (1e-6 degree) and radius vector (1e-7 AU).
struct PlutoTerm {
  int8_t J, S, P;
  double LSin, LCos, BSin, BCos, RSin, RCos;  // whole numbers, kept as reals for the sums
};
inline constexpr int kPlutoTermCount = 43;
extern const PlutoTerm kPlutoTerms[kPlutoTermCount];

// Sums the series of one body and precision at tau (Julian millennia from J2000.0) and returns
// L (degrees, reduced), B (degrees), R (AU). scalar chooses the scalar cosine.
HelioCoords EvaluateVsop(const VsopSeriesSet& set, double tau, bool scalar);

// Term i (from 0, in table order) of series s (0..17 for L0..L5, B0..B5, R0..R5) of a set.
struct VsopTerm {
  double A, B, C;
};
VsopTerm SeriesTerm(const VsopSeriesSet& set, int s, int i);

// Raw sums of the 18 series (L0..L5, B0..B5, R0..R5) in table order.
void SumVsopSeries(const VsopSeriesSet& set, double tau, bool scalar, double sums[18]);

// Heliocentric positions of n bodies (Earth, Mercury ... Pluto, in any mix) at their own UTC
// Julian Days, each exactly as HeliocentricPosition gives it; the series of two bodies at a time
// are summed side by side.
void HeliocentricPositionMany(const Planet* bodies, const JulianDate* jd, int n,
                              bool high_precision, HelioCoords* out);

}  // namespace astro::detail
