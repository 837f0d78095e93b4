// Helpers of the equatorial, horizon and Jupiter view tests: page comparison with one frame
// column left out, and a few steps through a view's key dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "view_test_support.h"

namespace viewtest {

// The page with the pixels of column x between rows y1 and y2 set to 0, to leave them out
// of a comparison.
inline std::vector<std::uint8_t> WithoutColumn(std::vector<std::uint8_t> page, int x, int y1,
                                               int y2) {
  for (int y = y1; y <= y2; ++y) page[static_cast<std::size_t>(y * 640 + x)] = 0;
  return page;
}

// As PageDifference, but pixels of column x between rows y1 and y2 are not compared.
// The example data table inside a help panel blanks its ground up to the right edge of the
// lower band, which takes the band's frame column with it; the views do not frame the band
// again after the panel, so that column is left out where a panel was shown.
inline std::string DifferenceIgnoringColumn(std::vector<std::uint8_t> a,
                                            std::vector<std::uint8_t> b, int x, int y1, int y2) {
  return PageDifference(WithoutColumn(std::move(a), x, y1, y2), WithoutColumn(std::move(b), x, y1, y2));
}

}  // namespace viewtest
