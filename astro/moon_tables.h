// The Moon's periodic term tables (generated into moon_tables.cpp).
#pragma once

#include <cstdint>

namespace astro::detail {

// One row of the longitude/distance table: multipliers of D, M, M', F; sine coefficient of the
// longitude (1e-6 degree) and cosine coefficient of the distance (1e-3 km).
struct MoonTermLR {
  int8_t D, M, Mp, F;
  int32_t L, R;
};

// One row of the latitude table: multipliers and the sine coefficient (1e-6 degree).
struct MoonTermB {
  int8_t D, M, Mp, F;
  int32_t B;
};

extern const MoonTermLR kMoonTableA[60];
extern const MoonTermB kMoonTableB[60];

}  // namespace astro::detail
