// Coefficient tables of the truncated VSOP87D series (generated into vsop87_tables.cpp).
#pragma once

#include <cstdint>

namespace astro::detail {

// One body in one precision: the terms of L0..L5, B0..B5, R0..R5 stored one series after the
// other (A in radians or AU, B in radians, C in radians per Julian millennium).
struct VsopSeriesSet {
  int16_t Counts[18];  // terms of L0..L5, B0..B5, R0..R5 in storage order
  int TermCount;       // sum of Counts
  const double* A;
  const double* B;
  const double* C;
};

// Index 0 Earth, 1 Mercury ... 7 Neptune.
extern const VsopSeriesSet VsopHigh[8];
extern const VsopSeriesSet VsopLow[8];

}  // namespace astro::detail
