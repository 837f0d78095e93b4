// Coefficient tables of the truncated VSOP87D series (generated into vsop87_tables.cpp).
#pragma once

#include <cstdint>

namespace astro::detail {

// One body in one precision. Series 0..17 are L0..L5, B0..B5, R0..R5; each series holds its
// leading terms in the order of decreasing amplitude. The terms (A in radians or AU, B in radians,
// C in radians per Julian millennium) are stored rank by rank: rank i holds term i of every series
// with more than i terms, in the series order Order[0], Order[1], ... (by decreasing count), so
// that rank i covers exactly the series Order[0 .. Active[i]-1].
struct VsopSeriesSet {
  int16_t Counts[18];  // terms of each series (0 = series not used)
  int8_t Order[18];    // series by decreasing count
  int TermCount;       // sum of Counts
  int PaddedCount;     // TermCount rounded up to a multiple of 8; the arrays end in zero terms
  int RankCount;       // largest count
  const int16_t* Active;
  const double* A;
  const double* B;
  const double* C;
};

// Index 0 Earth, 1 Mercury ... 7 Neptune.
extern const VsopSeriesSet kVsopHigh[8];
extern const VsopSeriesSet kVsopLow[8];

}  // namespace astro::detail
