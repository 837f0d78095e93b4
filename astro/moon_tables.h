// The Moon's periodic term tables (generated into moon_tables.cpp).
#pragma once

#include <cstdint>

namespace astro::detail {

// One row of the longitude/distance table: multipliers of D, M, M', F; sine coefficient of the
// longitude (1e-6 degree) and cosine coefficient of the distance (1e-3 km).
struct MoonTermLR {
  int8_t d, m, mp, f;
  int32_t l, r;
};

// One row of the latitude table: multipliers and the sine coefficient (1e-6 degree).
struct MoonTermB {
  int8_t d, m, mp, f;
  int32_t b;
};

extern const MoonTermLR MoonTableA[60];
extern const MoonTermB MoonTableB[60];

}  // namespace astro::detail
