// The four sky views. A view's kind chooses its time keys and dialog places,
// its data table and its help panel; the numbers are the views' own (the main
// menu lists the views in this order).
#pragma once

#include <cstdint>

namespace views {

enum class ViewKind : std::uint8_t {
  kHeliocentric = 1,
  kEquatorial = 2,
  kHorizon = 3,
  kJupiterMoons = 4,
};

}  // namespace views
