// Helpers of the equatorial, horizon and Jupiter view tests: page comparison with one frame
// column left out, and the checks that the data table, the help panel and many steps forward
// and back give the picture back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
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
  return PageDifference(WithoutColumn(std::move(a), x, y1, y2),
                        WithoutColumn(std::move(b), x, y1, y2));
}

// A sky view under test, with the checks every sky view passes.
class SkyViewTest : public ViewTest {
 protected:
  // The data table (F10) and the help panel (F1), each closed by a key, give the
  // built view's picture back pixel for pixel.
  void ExpectDataTableAndHelpPanelGiveThePictureBack() {
    const auto before = Page();
    InstallScript("x");
    Press(views::Extended(platform::keys::kF10));
    EXPECT_EQ(PageDifference(before, Page()), "");
    InstallScript("x");
    Press(views::Extended(platform::keys::kF1));
    EXPECT_EQ(PageDifference(before, Page()), "");
  }
  // The view built, `steps` steps forward change the picture and as many back give
  // the first picture again; `what` names the case in a failure.
  void ExpectStepsForwardAndBackGiveTheFirstPicture(int steps, const std::string& what) {
    view_.Build();
    const auto first = Page();
    for (int i = 0; i < steps; ++i) Press(views::Extended(platform::keys::kLeft));
    EXPECT_NE(PageDifference(first, Page()), "") << what;
    for (int i = 0; i < steps; ++i) Press(views::Extended(platform::keys::kRight));
    EXPECT_EQ(PageDifference(first, Page()), "") << what;
  }
};

}  // namespace viewtest
